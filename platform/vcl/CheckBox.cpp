/*
 * Shows a check box through a Qt widget and keeps its own checked flag. The program's SetChecked
 * and the user's toggle both update that flag. Each raises Click once, and only when the state
 * really changes.
 */
#include "platform/vcl/CheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "platform/vcl/QtBridge.h"

using namespace vcl::bridge;

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  auto* w = new ControlWidget<QCheckBox>(this);
  ConnectGuarded(w, &QCheckBox::toggled, [this](bool on) { HandleToggled(on); });
  AttachWidget(w);
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  {
    // Blocked so setting the widget sends no toggled signal back into HandleToggled; the Click
    // below is the one notification.
    QSignalBlocker block(Widget());
    static_cast<QCheckBox*>(Widget())->setChecked(value);
  }
  Click();
}

void TCheckBox::HandleToggled(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Click();
}

void TCheckBox::CaptionChanged() { static_cast<QCheckBox*>(Widget())->setText(Q(Caption())); }

void TCheckBox::FontChanged() {
  TWinControl::FontChanged();
  QPalette pal = Widget()->palette();
  // The disabled look keeps the style's grey.
  pal.setColor(QPalette::Active, QPalette::WindowText, ToQColor(Font().Color()));
  pal.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(Font().Color()));
  Widget()->setPalette(pal);
}
