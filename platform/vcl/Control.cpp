/*
 * Implements the control base over one owned Qt widget. Bounds, visibility, font, hint and cursor
 * are stored in the control and pushed to the widget when it is attached and on each change.
 * Bounds are clamped by the constraints and offset by the parent's border inset. A docked
 * control's change of bounds or visibility makes the parent realign. Hint display and font may
 * follow the parent.
 */
#include "platform/vcl/Control.h"

#include <QAccessible>
#include <QCursor>
#include <QWidget>
#include <algorithm>

#include "platform/vcl/Form.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/WinControl.h"

using namespace vcl::bridge;

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  font_.OnChange = [this] {
    // takingParentFont_ is set only inside TakeParentFont, so copying the parent's font keeps
    // ParentFont on while any other change turns it off.
    if (!takingParentFont_) parentFont_ = false;  // a font of its own
    FontChanged();
  };
}

TControl::~TControl() {
  MarkDestroying();
  if (parent_) parent_->RemoveControl(this);
  parent_ = nullptr;
  delete widget_;  // owned; Qt takes it out of its parent widget
  widget_ = nullptr;
}

void TControl::AttachWidget(QWidget* widget) {
  widget_ = widget;
  Link(widget_, this);
  widget_->setGeometry(left_, top_, width_, height_);
  widget_->setFont(ToQFont(font_));
  ApplyStyle();
}

void TControl::SetParent(TWinControl* value) {
  if (value == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  parent_ = value;
  if (widget_) {
    widget_->setParent(parent_ ? parent_->Widget() : nullptr);
    // A control without a parent keeps its widget hidden even when Visible is true; it shows once
    // it gets a parent.
    widget_->setVisible(visible_ && parent_ != nullptr);
  }
  if (parent_) {
    if (parentFont_) TakeParentFont();
    parent_->InsertControl(this);
    ApplyGeometry();
    ApplyStyle();
  }
}

void TControl::ApplyConstraints(int& w, int& h) const {
  // A maximum of 0 means no limit, and the minimums apply after the maximums, so a minimum above
  // the maximum wins: Min 200, Max 100 and width 150 give 200.
  if (constraints_.MaxWidth > 0 && w > constraints_.MaxWidth) w = constraints_.MaxWidth;
  if (constraints_.MaxHeight > 0 && h > constraints_.MaxHeight) h = constraints_.MaxHeight;
  if (w < constraints_.MinWidth) w = constraints_.MinWidth;
  if (h < constraints_.MinHeight) h = constraints_.MinHeight;
  // Finally bounded to 0..kMaxExtent whatever the constraints, so a negative width becomes 0.
  w = std::clamp(w, 0, kMaxExtent);
  h = std::clamp(h, 0, kMaxExtent);
}

void TControl::SetBoundsRaw(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyConstraints(AWidth, AHeight);
  ALeft = std::clamp(ALeft, -kMaxOffset, kMaxOffset);
  ATop = std::clamp(ATop, -kMaxOffset, kMaxOffset);
  const bool sized = AWidth != width_ || AHeight != height_;
  const bool moved = ALeft != left_ || ATop != top_;
  // When the clamped bounds equal the current ones, nothing moves and Resized is not called.
  if (!sized && !moved) return;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  ApplyGeometry();
  Resized();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TRect before = BoundsRect();
  SetBoundsRaw(ALeft, ATop, AWidth, AHeight);
  // Only a docked control whose bounds really changed asks the parent to realign; SetBoundsRaw,
  // used by the docking code, never does.
  if (BoundsRect() != before && parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::ApplyGeometry() {
  if (!widget_) return;
  // The parent's border inset offsets the widget: a control at (5, 5) in a parent with a 2-pixel
  // inset sits at (7, 7) in the parent's widget.
  const int inset = parent_ ? parent_->BorderInset() : 0;
  widget_->setGeometry(left_ + inset, top_ + inset, width_, height_);
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  if (parent_) parent_->Realign();
}

bool TControl::Showing() const {
  // Walks up the parents: any hidden one gives false, and the topmost decides by whether its
  // widget is really shown.
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
    if (!c->parent_) return c->widget_ && c->widget_->isVisible();
  }
  return false;
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  if (widget_ && parent_) widget_->setVisible(value);
  // Showing or hiding a docked control changes the space the other docked controls get.
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (widget_) widget_->setEnabled(value);
}

void TControl::SetHint(std::string value) {
  hint_ = std::move(value);
  UpdateHint();
}

void TControl::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
  ApplyStyle();
}

void TControl::SetParentShowHint(bool value) {
  parentShowHint_ = value;
  ApplyStyle();
}

bool TControl::EffectiveShowHint() const {
  // Follows parents upward for as long as each has ParentShowHint on.
  if (parentShowHint_ && parent_) return parent_->EffectiveShowHint();
  return showHint_;
}

void TControl::UpdateHint() {
  if (!widget_) return;
  if (!EffectiveShowHint() || hint_.empty()) {
    widget_->setToolTip(QString());
    return;
  }
  QString text = Q(hint_);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Plain text, whatever it looks like, broken only where the hint itself breaks: the toolkit
  // word-wraps a tooltip that it takes for rich text, and would take "<b>" for markup.
  widget_->setToolTip(QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

void TControl::ApplyStyle() { UpdateHint(); }

void TControl::SetAccessibleName(std::string value) {
  accessibleName_ = std::move(value);
  if (widget_) widget_->setAccessibleName(Q(accessibleName_));
}

void TControl::SetAccessibleDescription(std::string value) {
  accessibleDescription_ = std::move(value);
  if (widget_) widget_->setAccessibleDescription(Q(accessibleDescription_));
}

void TControl::AccessibleNameChanged() {
  // Skipped when no screen reader is active, so no accessibility event is built for nothing.
  if (!widget_ || !QAccessible::isActive()) return;
  QAccessibleEvent event(widget_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value) TakeParentFont();
}

void TControl::TakeParentFont() {
  if (!parent_) return;
  takingParentFont_ = true;
  font_.Assign(parent_->Font());
  takingParentFont_ = false;
}

const TFont& TControl::EffectiveFont() const { return font_; }

void TControl::FontChanged() {
  if (widget_) widget_->setFont(ToQFont(font_));
}

void TControl::SetColor(gdi::COLORREF value) {
  if (value == color_) return;
  color_ = value;
  Invalidate();
}

void TControl::SetCursor(TCursor value) {
  cursor_ = value;
  if (!widget_) return;
  // crDefault removes the widget's own cursor, so the one it would inherit from its parent widget
  // shows.
  if (value == TCursor::crDefault)
    widget_->unsetCursor();
  else
    widget_->setCursor(QCursor(ToQtCursor(value)));
}

void TControl::SetCaption(std::string value) {
  if (value == caption_) return;
  caption_ = std::move(value);
  CaptionChanged();
}

void TControl::Invalidate() {
  if (widget_) widget_->update();
}

void TControl::Update() {
  if (widget_ && widget_->isVisible()) widget_->repaint();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

bool TControl::PaletteChanged(bool) { return false; }

bool TControl::CanAutoSize(int&, int&) { return true; }

TForm* GetParentForm(const TControl* control) {
  // Climbs to the topmost parent and answers it only when it is a form; a chain ending in any
  // other control gives null.
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}
