#pragma once
// A mouse click on a line of a list, as the window system delivers it.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>

#include "platform/vcl/ListBox.h"

namespace browser_test {

// Clicks (or double-clicks) the middle of a line of a list, as the mouse does.
inline void ClickLine(TCustomListBox* list, int index, bool doubleClick = false) {
  QWidget* viewport = static_cast<QAbstractScrollArea*>(list->Widget())->viewport();
  const TRect r = list->ItemRect(index);
  const QPointF at(r.Left + 20, (r.Top + r.Bottom) / 2);
  const QPointF global = viewport->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
  if (doubleClick) {
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dbl);
    QApplication::sendEvent(viewport, &release);
  }
}

}  // namespace browser_test
