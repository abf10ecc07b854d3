#pragma once
// Internal to the control library: conversions between the controls' values and Qt's, the
// link from a widget back to its control, the widget template that forwards keys, mouse
// buttons and focus changes to the control, and the guard that every entry from Qt into the
// program passes: SafeCall (Application.h) for events, signals, timers and posted work, and
// GuardedPaint for paints.  Qt's own frames are built without exception support, so nothing
// may leave our code towards them: an exception that did would skip Qt's clean-up on its way
// and end the program.

#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/gdi/Dib.h"
#include "platform/rtl/Trace.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/WinControl.h"

namespace vcl::bridge {

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }
// Whether a key's text is one printable character (a surrogate pair counts as one).
inline bool OneCharacter(const QString& text) {
  const bool single = text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
  return single && text.toUcs4().front() >= 0x20 && text[0].category() != QChar::Other_Control;
}
inline QColor ToQColor(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }
QFont ToQFont(const TFont& font);
Qt::CursorShape ToQtCursor(TCursor cursor);
// 0 when the key has no virtual code here.
uint16_t VirtualKey(const QKeyEvent& event);
TShiftState Shift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// Fills an area of a widget during its paint event.
void FillArea(QWidget* target, const QRect& area, const QColor& color);
// A view of a 32-bit top-down store as an image (no copy; the store must outlive it).
QImage SurfaceImage(gdi::Dib& surface);
// Makes sure the store is a 32-bit top-down one of that size (at least 1 x 1).
void EnsureSurface(std::unique_ptr<gdi::Dib>& surface, int width, int height);

void Link(QWidget* widget, TControl* control);
TControl* ControlOf(const QObject* object);

// Whether a key event reaching this widget is its first delivery: the widget has the focus, or
// nothing has and it is a window (Qt passes a key that its receiver leaves on to the parents).
bool FirstDelivery(const QWidget* receiver);

// Runs the work from the message loop, under the guard; nothing when the context object is
// gone by then.
void PostToLoop(QObject* context, std::function<void()> work);

// Calls f with the arguments when it takes them, else without.
template <class F, class... A>
void CallWithOrWithout(const F& f, const A&... args) {
  if constexpr (std::is_invocable_v<const F&, const A&...>)
    f(args...);
  else
    f();
}

// Connects a signal to program code under the guard (the code may take the signal's arguments
// or none).
template <class Sender, class Signal, class F>
void ConnectGuarded(Sender* sender, Signal signal, F f) {
  QObject::connect(sender, signal, sender, [f = std::move(f)](auto... args) -> void {
    SafeCall([&] { CallWithOrWithout(f, args...); });
  });
}

// A paint of `painted` raised: the exception goes to the application object from the loop,
// once the paint is over (a modal box inside a paint would paint again inside it).  While the
// same widget keeps failing with the same message it is reported once, not at every exposure.
void ReportPaintFailure(QObject* painted, std::exception_ptr e);
// A paint of `painted` went through: its next failure is reported again.
void PaintSucceeded(QObject* painted);

// Runs a paint under the guard.  A paint that raises leaves its area in the background colour,
// so that the widget shows something sensible and paints afresh at the next paint.
template <class F>
void GuardedPaint(QWidget* target, const QRect& area, const QColor& background, F&& paint) {
  try {
    paint();
    PaintSucceeded(target);
  } catch (...) {
    FillArea(target, area, background);
    ReportPaintFailure(target, std::current_exception());
  }
}

// A widget of the given Qt kind that reports keys, mouse buttons and focus to its control.
template <class Base>
class ControlWidget : public Base {
 public:
  template <class... Args>
  explicit ControlWidget(TControl* control, Args&&... args) : Base(std::forward<Args>(args)...), control_(control) {
    Link(this, control);
  }
  TControl* Control() const { return control_; }

 protected:
  // A control's keys stop at the control, whether it used them or not: they do not go on to
  // the parent controls (the window sees them first, through its key preview, when it asks).
  void keyPressEvent(QKeyEvent* e) override {
    if (!KeyPressed(*e)) Base::keyPressEvent(e);
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    bool consumed = false;
    SafeCall([&] { consumed = KeyReleased(*e); });
    if (!consumed) Base::keyReleaseEvent(e);
    e->accept();
  }
  void mousePressEvent(QMouseEvent* e) override {
    TraceMark("mouse-press");
    Base::mousePressEvent(e);
    Mouse(control_->OnMouseDown, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Base::mouseReleaseEvent(e);
    Mouse(control_->OnMouseUp, e);
  }
  void focusInEvent(QFocusEvent* e) override {
    Base::focusInEvent(e);
    if (auto* wc = dynamic_cast<TWinControl*>(control_); wc && wc->OnEnter) SafeCall([&] { wc->OnEnter(wc); });
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    if (auto* wc = dynamic_cast<TWinControl*>(control_); wc && wc->OnExit) SafeCall([&] { wc->OnExit(wc); });
  }

  TControl* control_;

 private:
  // The key, then its character, as the control sees them (each under the guard, as two
  // messages would be); answers whether the control stopped the key (set it to 0).
  bool KeyPressed(const QKeyEvent& e) {
    auto* wc = dynamic_cast<TWinControl*>(control_);
    if (!wc) return false;
    uint16_t key = VirtualKey(e);
    if (key != 0) {
      SafeCall([&] { wc->KeyDown(key, Shift(e.modifiers())); });
      if (key == 0) return true;
    }
    const QString text = e.text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) {
      char ch = static_cast<char>(text[0].unicode());
      SafeCall([&] { wc->KeyPress(ch); });
      if (ch == 0) return true;
    }
    if (OneCharacter(text)) {
      bool used = false;
      SafeCall([&] { used = wc->CharacterTyped(S(text)); });
      if (used) return true;
    }
    return false;
  }
  bool KeyReleased(const QKeyEvent& e) {
    auto* wc = dynamic_cast<TWinControl*>(control_);
    uint16_t key = VirtualKey(e);
    if (!wc || key == 0) return false;
    wc->KeyUp(key, Shift(e.modifiers()));
    return key == 0;
  }
  void Mouse(const TMouseEvent& handler, QMouseEvent* e) {
    if (!handler) return;
    TMouseButton b = e->button() == Qt::RightButton    ? TMouseButton::mbRight
                     : e->button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                       : TMouseButton::mbLeft;
    const QPoint p = e->position().toPoint();
    SafeCall([&] { handler(control_, b, Shift(e->modifiers(), e->buttons()), p.x(), p.y()); });
  }
};

}  // namespace vcl::bridge
