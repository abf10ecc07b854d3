#pragma once
// A left-button click on a widget, as the window system delivers it: a press and a release at
// one point (and, for a double click, the double-click event and a second release).

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

inline void ClickAt(QWidget* target, QPointF at, bool doubleClick = false) {
  const QPointF global = target->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  if (doubleClick) {
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dbl);
    QApplication::sendEvent(target, &release);
  }
}
