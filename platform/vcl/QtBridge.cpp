/*
 * Implements the bridge: it converts fonts, cursors, keys and modifiers to and from Qt's terms,
 * makes the 32-bit pixel stores that controls paint into along with their image views, and reports
 * paint failures for the guard. A widget's control is stored as a raw pointer in a dynamic
 * property, which ControlOf reads back. A paint failure's message is kept in another property, so
 * the same failure on the same widget is reported once.
 */
#include "platform/vcl/QtBridge.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QVariant>

#include "platform/gdi/DeviceCaps.h"

namespace vcl::bridge {

namespace {
constexpr const char* kControlProperty = "mireluneControl";
// The message of the paint failure last reported for a widget, until one of its paints works.
constexpr const char* kPaintFailureProperty = "mirelunePaintFailure";

// Library Exceptions give their message and standard exceptions their what(); anything else gives
// an empty string, so two unknown failures count as the same message.
QString MessageOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    return Q(x.Message());
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QString();
  }
}
}  // namespace

QFont ToQFont(const TFont& font) {
  QFont f(Q(font.Name()));
  // A negative height is the character height (the em size); a positive one the cell height,
  // of which the em takes about 80 percent for the usual faces.
  const int h = font.Height();
  // A cell height of 20 gives (80 + 2) / 5 = 16 pixels, rounded to the nearest; -12 gives 12; 0
  // gives 0, which is raised to 1 below.
  const int px = h < 0 ? -h : (h * 4 + 2) / 5;
  f.setPixelSize(px > 0 ? px : 1);
  f.setBold(font.Bold());
  f.setItalic(font.Italic());
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

Qt::CursorShape ToQtCursor(TCursor cursor) {
  switch (cursor) {
    case TCursor::crHourGlass: return Qt::WaitCursor;
    case TCursor::crHSplit: return Qt::SplitHCursor;
    case TCursor::crVSplit: return Qt::SplitVCursor;
    case TCursor::crSizeWE: return Qt::SizeHorCursor;
    case TCursor::crSizeNS: return Qt::SizeVerCursor;
    case TCursor::crHandPoint: return Qt::PointingHandCursor;
    case TCursor::crDefault:
    case TCursor::crArrow: break;
  }
  return Qt::ArrowCursor;
}

uint16_t VirtualKey(const QKeyEvent& event) {
  const int k = event.key();
  // Letters and digits have the same codes as the virtual keys, so they pass through unchanged.
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<uint16_t>(k);
  // F1 to F12 run consecutively in both sets, so an offset maps them.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<uint16_t>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Shift-tab becomes tab; the shift still arrives through the modifiers.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

TShiftState Shift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

QImage SurfaceImage(gdi::Dib& surface) {
  // The image shares the store's bytes and row stride.
  return QImage(surface.Bits(), surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Stride()),
                QImage::Format_RGB32);
}

void EnsureSurface(std::unique_ptr<gdi::Dib>& surface, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A store of the same size is kept, so a canvas bound to it stays valid; any other size makes a
  // new store.
  if (surface && surface->Width() == width && surface->Height() == height) return;
  gdi::DibHeader h;
  h.width = width;
  // A negative height makes the rows top-down, the order QImage expects.
  h.height = -height;
  h.bitCount = 32;
  surface = gdi::Dib::Create(h);
  // A failed creation throws, so callers never get a null store.
  if (!surface) throw EOutOfResources();
}

void FillArea(QWidget* target, const QRect& area, const QColor& color) {
  QPainter p(target);
  p.fillRect(area, color);
}

void PostToLoop(QObject* context, std::function<void()> work) {
  // With a context object, Qt drops the call if that object is deleted first; a zero delay runs
  // the work on a later turn of the loop.
  QTimer::singleShot(0, context, [work = std::move(work)] { SafeCall(work); });
}

void ReportPaintFailure(QObject* painted, std::exception_ptr e) {
  const QString message = MessageOf(e);
  const QVariant last = painted->property(kPaintFailureProperty);
  // The same message again on the same widget reports nothing until PaintSucceeded clears it.
  if (last.isValid() && last.toString() == message) return;
  painted->setProperty(kPaintFailureProperty, message);
  // The exception is rethrown from the loop under SafeCall, after the paint has returned.
  PostToLoop(qApp, [e] { std::rethrow_exception(e); });
}

void PaintSucceeded(QObject* painted) {
  // Clears the property only when it is set, so that a paint that works writes nothing.
  if (painted->property(kPaintFailureProperty).isValid()) painted->setProperty(kPaintFailureProperty, QVariant());
}

bool FirstDelivery(const QWidget* receiver) {
  const QWidget* focus = QApplication::focusWidget();
  return receiver == focus || (!focus && receiver->isWindow());
}

void Link(QWidget* widget, TControl* control) {
  // Stored as void*; ControlOf casts it back to TControl*, so the property must hold a control.
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
}

TControl* ControlOf(const QObject* object) {
  if (!object) return nullptr;
  const QVariant v = object->property(kControlProperty);
  return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

}  // namespace vcl::bridge
