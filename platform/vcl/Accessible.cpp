#include "platform/vcl/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "platform/vcl/QtBridge.h"

namespace vcl::bridge {

namespace {

QAccessible::Role ToQtRole(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::arPane: return QAccessible::Pane;
    case TAccessibleRole::arToolBar: return QAccessible::ToolBar;
    case TAccessibleRole::arList: return QAccessible::List;
    case TAccessibleRole::arGraphic: return QAccessible::Graphic;
    case TAccessibleRole::arSplitter: return QAccessible::Splitter;
    case TAccessibleRole::arDefault: break;
  }
  return QAccessible::Client;
}

class ControlAccessible : public QAccessibleWidget {
 public:
  ControlAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    const TControl* control = ControlOf(object());
    if (control && control->Widget() == object() && !control->Destroying()) {
      // A window without a name of its own is named by its title.
      const std::string own = t == QAccessible::Name          ? control->AccessibleName()
                              : t == QAccessible::Description ? control->AccessibleDescription()
                                                              : std::string();
      if (!own.empty()) return Q(own);
    }
    return QAccessibleWidget::text(t);
  }
  // A list drawn by its control says its selected line as its name; the widgets inside it
  // (the viewport, the scroll bar) say nothing of their own.
  int childCount() const override { return role() == QAccessible::List ? 0 : QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    return role() == QAccessible::List ? nullptr : QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return role() == QAccessible::List ? -1 : QAccessibleWidget::indexOfChild(child);
  }
};

QAccessibleInterface* ControlFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  const TControl* control = ControlOf(widget);
  if (!control || control->Widget() != widget) return nullptr;
  // A form is a window to a screen reader, whatever the toolkit takes a plain widget for.
  if (control->AccessibleRole() == TAccessibleRole::arDefault && !widget->isWindow()) return nullptr;
  const QAccessible::Role role = widget->isWindow() ? QAccessible::Window : ToQtRole(control->AccessibleRole());
  return new ControlAccessible(widget, role);  // owned by the toolkit's cache
}

}  // namespace

void InstallAccessibleControls() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(ControlFactory);
}

}  // namespace vcl::bridge
