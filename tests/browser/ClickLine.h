#pragma once
// A mouse click on a line of a list, as the window system delivers it.

#include <QAbstractScrollArea>

#include "platform/vcl/ListBox.h"
#include "tests/MouseClick.h"

namespace browser_test {

// Clicks (or double-clicks) the middle of a line of a list, as the mouse does.
inline void ClickLine(TCustomListBox* list, int index, bool doubleClick = false) {
  const TRect r = list->ItemRect(index);
  ClickAt(static_cast<QAbstractScrollArea*>(list->Widget())->viewport(), QPointF(r.Left + 20, (r.Top + r.Bottom) / 2),
          doubleClick);
}

}  // namespace browser_test
