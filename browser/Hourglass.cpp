#include "browser/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

THourglass::~THourglass() {
  if (shown_ && qGuiApp) QGuiApplication::restoreOverrideCursor();
}

namespace {

bool AWindowIsOnTheScreen() {
  const QWindowList windows = QGuiApplication::topLevelWindows();
  return std::any_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isExposed(); });
}

}  // namespace

void THourglass::Show() {
  if (shown_ || !qGuiApp) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // Only a window on the screen can show it.  The lists are first filled while the main
  // window is being built and mapped, when a round trip to the window system would only
  // delay the first picture.
  if (AWindowIsOnTheScreen()) QGuiApplication::sync();
  shown_ = true;
}
