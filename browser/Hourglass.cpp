#include "browser/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

THourglass::~THourglass() {
  if (shown_ && qGuiApp) QGuiApplication::restoreOverrideCursor();
}

void THourglass::Show() {
  if (shown_ || !qGuiApp) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  QGuiApplication::sync();
  shown_ = true;
}
