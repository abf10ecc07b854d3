#include "platform/win/SystemMetrics.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/gdi/DeviceCaps.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

namespace {

// The classic frame of a window: a one-pixel border, a three-pixel dialog frame and a
// four-pixel sizing frame.
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;

QWidget* MainWidget() {
  if (Application == nullptr || Application->MainForm() == nullptr) return nullptr;
  return Application->MainForm()->Widget();
}

}  // namespace

int GetSystemMetrics(int index) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  switch (index) {
    case SM_CXSCREEN:
      return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
      return screen ? screen->geometry().height() : 0;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kSizingFrame;
    case SM_CXMINTRACK:
      return kMinTrackWidth;
    case SM_CYMINTRACK:
      return kMinTrackHeight;
    case SM_CXMAXIMIZED:
      return screen ? screen->availableGeometry().width() + 2 * kSizingFrame : 0;
    case SM_CYMAXIMIZED:
      return screen ? screen->availableGeometry().height() + 2 * kSizingFrame : 0;
    default:
      return 0;
  }
}

int ScreenPixelsPerInch() { return gdi::ScreenLogPixelsY(); }

bool IsApplicationMinimized() {
  const QWidget* w = MainWidget();
  return w != nullptr && w->isVisible() && w->isMinimized();
}

namespace {

// How long a window is waited for before it is minimized all the same.
constexpr int kMapWaitMs = 5000;

// Minimizes a window once the window system shows it.  A window manager drops a request to
// iconify a window it has not taken in yet (the window is still being mapped), so the request
// waits for the window's first exposure.  Owned by the window.
class MinimizeOnceShown : public QObject {
 public:
  explicit MinimizeOnceShown(QWidget* target) : QObject(target), target_(target) {
    target->windowHandle()->installEventFilter(this);
    QTimer::singleShot(kMapWaitMs, this, [this] { Minimize(); });
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Expose) QTimer::singleShot(0, this, [this] { Minimize(); });
    return false;
  }

 private:
  void Minimize() {
    if (done_) return;
    done_ = true;
    if (target_->isVisible()) target_->showMinimized();
    deleteLater();
  }
  QWidget* target_;
  bool done_ = false;
};

}  // namespace

void PostApplicationMinimize() {
  QPointer<QWidget> target = MainWidget();
  QTimer::singleShot(0, qApp, [target] {
    if (!target || !target->isVisible()) return;
    if (target->windowHandle() && !target->windowHandle()->isExposed())
      new MinimizeOnceShown(target);  // owned by the window
    else
      target->showMinimized();
  });
}
