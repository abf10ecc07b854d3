/*
 * Draws a panel on a plain Qt widget: an optional sunken border, then an outer and an inner bevel,
 * then the caption centred in the space that is left. Frame3D draws one pixel ring and shrinks the
 * rectangle, so each ring sits just inside the one before. AlignRect applies the bevel insets to
 * the client rectangle that the children align in, and each setter realigns and repaints.
 */
#include "platform/vcl/Panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/QtBridge.h"

using namespace vcl::bridge;

namespace {

// Draws the top and left edges in the first colour and the bottom and right edges in the second.
// Light first looks raised; shadow first looks sunken.
void Frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.setPen(topLeft);
  p.drawLine(r.left(), r.bottom(), r.left(), r.top());
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.setPen(bottomRight);
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
  r.adjust(1, 1, -1, -1);
}

class PanelWidget : public ControlWidget<QWidget> {
 public:
  explicit PanelWidget(TPanel* panel) : ControlWidget<QWidget>(panel) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    GuardedPaint(this, e->rect(), ToQColor(control_->Color()), [this] { PaintPanel(); });
  }

 private:
  void PaintPanel() {
    auto* panel = static_cast<TPanel*>(control_);
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, ToQColor(panel->Color()));
    const QColor light = ToQColor(vcl::clBtnHighlight), shadow = ToQColor(vcl::clBtnShadow);
    if (panel->BorderStyle() == TBorderStyle::bsSingle) {
      Frame3D(p, r, shadow, light);
      // The single border is two sunken rings, 2 pixels a side: an outer ring in the button
      // colours and an inner one in darker and lighter grays.
      Frame3D(p, r, QColor(105, 105, 105), QColor(227, 227, 227));
    }
    auto bevel = [&](TPanelBevel b) {
      if (b == TPanelBevel::bvNone) return;
      for (int i = 0; i < panel->BevelWidth(); ++i) {
        if (b == TPanelBevel::bvRaised)
          Frame3D(p, r, light, shadow);
        else if (b == TPanelBevel::bvLowered)
          Frame3D(p, r, shadow, light);
        else
          r.adjust(1, 1, -1, -1);
      }
    };
    bevel(panel->BevelOuter());
    bevel(panel->BevelInner());
    if (!panel->Caption().empty()) {
      p.setPen(ToQColor(panel->Font().Color()));
      // The caption is centred in the rectangle left after the border and both bevels.
      p.drawText(r, Qt::AlignCenter, Q(panel->Caption()));
    }
  }
};

}  // namespace

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  AttachWidget(new PanelWidget(this));
  SetAccessibleRole(TAccessibleRole::arPane);
  SetBounds(0, 0, 185, 41);
}

TRect TPanel::AlignRect() const {
  TRect r = ClientRect();
  int inset = 0;
  if (bevelOuter_ != TPanelBevel::bvNone) inset += bevelWidth_;
  if (bevelInner_ != TPanelBevel::bvNone) inset += bevelWidth_;
  // Each bevel that is not none adds bevelWidth_: a width of 1 with both bevels set insets the
  // children by 2 pixels a side.
  return Rect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
}

void TPanel::SetBevelOuter(TPanelBevel value) {
  bevelOuter_ = value;
  Realign();
  Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel value) {
  bevelInner_ = value;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int value) {
  bevelWidth_ = value;
  Realign();
  Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  // Called before Realign, so that the alignment works on the geometry as the new border leaves
  // it.
  ChildrenGeometryChanged();
  Realign();
  Invalidate();
}
