#include "platform/vcl/GraphicControl.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include <QPaintEvent>
#include <QPainter>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/rtl/Trace.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/WinControl.h"

using namespace vcl::bridge;

namespace {

// Shows the control's surface; never draws the control itself.
class SurfaceWidget : public ControlWidget<QWidget> {
 public:
  SurfaceWidget(TGraphicControl* control, std::function<const gdi::Dib*()> surface)
      : ControlWidget<QWidget>(control), surface_(std::move(surface)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) SafeCall([this] { control_->DblClick(); });
  }
  void paintEvent(QPaintEvent* e) override {
    auto* control = static_cast<TGraphicControl*>(control_);
    const TWinControl* parent = control->Parent();
    const QColor background = ToQColor(parent ? parent->Color() : control->Color());
    GuardedPaint(this, e->rect(), background, [&] {
      control->Exposed();
      const gdi::Dib* s = surface_();
      QPainter p(this);
      if (s && s->Width() >= control->PixelWidth() && s->Height() >= control->PixelHeight()) {
        const QImage image(s->Bits(), s->Width(), s->Height(), static_cast<qsizetype>(s->Stride()),
                           QImage::Format_RGB32);
        const double ratio = control->PixelRatio();
        if (ratio == 1.0) {
          p.drawImage(e->rect(), image, e->rect());
        } else {
          // The logical rectangle from the same rectangle of device pixels: one to one.
          const QRectF r(e->rect());
          p.drawImage(r, image, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
        }
      } else {
        // Not painted at this size yet: the parent's colour until the cycle has run.
        p.fillRect(e->rect(), background);
        control->SurfaceMissing();
      }
    });
  }

 private:
  std::function<const gdi::Dib*()> surface_;
};

}  // namespace

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  AttachWidget(new SurfaceWidget(this, [this]() -> const gdi::Dib* { return surface_.get(); }));
}

TGraphicControl::~TGraphicControl() { *alive_ = false; }

void TGraphicControl::SetDevicePixels(bool value) {
  if (value == devicePixels_) return;
  devicePixels_ = value;
  Invalidate();
}

double TGraphicControl::PixelRatio() const {
  return devicePixels_ && Widget() ? Widget()->devicePixelRatioF() : 1.0;
}

int TGraphicControl::PixelWidth() const { return static_cast<int>(std::lround(Width() * PixelRatio())); }
int TGraphicControl::PixelHeight() const { return static_cast<int>(std::lround(Height() * PixelRatio())); }

void TGraphicControl::EnsureSurface() {
  const gdi::Dib* before = surface_.get();
  vcl::bridge::EnsureSurface(surface_, PixelWidth(), PixelHeight());
  if (surface_.get() != before || !canvas_) canvas_ = std::make_unique<gdi::TCanvas>(*surface_);
  canvas_->Origin = TPoint{0, 0};
  canvas_->ClipRect = Rect(0, 0, surface_->Width(), surface_->Height());
}

gdi::TCanvas& TGraphicControl::Canvas() {
  EnsureSurface();
  return *canvas_;
}

const gdi::Dib& TGraphicControl::Surface() {
  EnsureSurface();
  return *surface_;
}

void TGraphicControl::Invalidate() {
  cycleFailed_ = false;
  if (scheduled_) return;
  scheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  PostToLoop(qApp, [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    if (AwaitsExposure()) {
      // A shown window that the window system has not put on the screen yet: the cycle
      // (which may decode a large picture and paint while doing it) waits for its first
      // paint, so that the whole window is on the screen before the picture comes.
      scheduled_ = false;
      heldForExposure_ = true;
      return;
    }
    Update();
  });
}

bool TGraphicControl::AwaitsExposure() const {
  const QWidget* w = Widget();
  if (!w || !w->isVisible()) return false;  // hidden: painted off the screen, as asked
  const QWindow* h = w->window()->windowHandle();
  return !h || !h->isExposed();
}

void TGraphicControl::SurfaceMissing() {
  // A cycle that failed for want of a surface would fail again at once: the next change of
  // the control (or of its size) tries again, not every exposure.
  if (!cycleFailed_) Invalidate();
}

void TGraphicControl::Exposed() {
  if (!heldForExposure_) return;
  heldForExposure_ = false;
  Invalidate();
}

void TGraphicControl::Update() {
  if (!scheduled_) return;
  RunPaintCycle();
}

void TGraphicControl::RunPaintCycle() {
  scheduled_ = false;
  ++paintCycles_;
  cycleFailed_ = !SafeCall([this] {
    EnsureSurface();
    if (!opaque_) {
      const TWinControl* parent = Parent();
      canvas_->FillRect(Rect(0, 0, PixelWidth(), PixelHeight()), parent ? parent->Color() : Color());
    }
    Paint();
  });
  TraceMark("view-drawn");
  Present();
  if (OnPainted) SafeCall([this] { OnPainted(this); });
}

void TGraphicControl::Present() {
  ++presents_;
  if (Widget() && Widget()->isVisible()) {
    Widget()->repaint();
#ifdef MIRELUNE_PAINT_TRACE
    // Benchmark builds only: when a paint reached the screen, on the monotonic clock.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "mirelune-trace paint %.3f %s\n", ts.tv_sec * 1e3 + ts.tv_nsec / 1e6, ClassName().c_str());
#endif
  }
}

void TGraphicControl::Resized() { Invalidate(); }
