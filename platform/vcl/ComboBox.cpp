/*
 * Shows a drop-down list of items through a Qt combo box, with the selected index kept by the
 * control rather than the widget. A change to the items list rebuilds the widget's entries through
 * ItemsChanged. A user's pick arrives as SelectByUser, which raises Click and then Change. In the
 * owner-drawn style the closed box and each line of the open list are painted through PaintItem.
 * PaintItem has DrawItem draw onto an offscreen surface and copies that surface to the Qt painter.
 */
#include "platform/vcl/ComboBox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/QtBridge.h"

using namespace vcl::bridge;

namespace {

// Draws the lines of the open list through the control.
class ItemDelegate : public QAbstractItemDelegate {
 public:
  ItemDelegate(TCustomComboBox* combo, QObject* parent) : QAbstractItemDelegate(parent), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Qt's selected and focus states become the owner-draw flags handed to DrawItem.
    TOwnerDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= odSelected;
    if (option.state & QStyle::State_HasFocus) state |= odFocused;
    const QRect r = option.rect;
    // The open list paints its lines through here, inside its own paint: the guard is here.
    QObject* comboWidget = parent();
    try {
      // Right and bottom are left plus width and top plus height, one past the last pixel, unlike
      // QRect::right().
      combo_->PaintItem(painter, index.row(), Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                        state);
      PaintSucceeded(comboWidget);
    } catch (...) {
      // A failed line is filled with the control's colour so no half-drawn line stays, and the
      // failure is reported against the combo widget.
      painter->fillRect(r, ToQColor(combo_->Color()));
      ReportPaintFailure(comboWidget, std::current_exception());
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), combo_->ItemHeight());
  }

 private:
  TCustomComboBox* combo_;
};

class ComboWidget : public ControlWidget<QComboBox> {
 public:
  explicit ComboWidget(TCustomComboBox* combo) : ControlWidget<QComboBox>(combo) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    // Only activated is followed, so only a user's choice reaches SelectByUser; setCurrentIndex
    // from the program does not emit it.
    ConnectGuarded(this, &QComboBox::activated, [combo](int index) { combo->SelectByUser(index); });
  }
  TCustomComboBox* Combo() const { return static_cast<TCustomComboBox*>(control_); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // Only the owner-drawn style paints the closed box itself; every other style is left to Qt.
    if (Combo()->Style() != TComboBoxStyle::csOwnerDrawFixed) {
      QComboBox::paintEvent(e);
      return;
    }
    GuardedPaint(this, e->rect(), palette().color(QPalette::Button), [this] { PaintOwnerDrawn(); });
  }

 private:
  void PaintOwnerDrawn() {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are cleared so the style draws only the frame and arrow; the selected item is
    // then drawn by PaintItem into the edit field.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (Combo()->ItemIndex() >= 0) {
      TOwnerDrawState state = odComboBoxEdit;
      if (hasFocus()) state |= odSelected | odFocused;
      Combo()->PaintItem(&p, Combo()->ItemIndex(),
                         Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), state);
    }
  }
};

}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  auto* w = new ComboWidget(this);
  AttachWidget(w);
  items_.OnChange = [this] { ItemsChanged(); };
  SetColor(gdi::kWhite);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
}

// Unhooked first so no change notice from the list, which is destroyed after this body, reaches
// ItemsChanged on a half-destroyed control.
TCustomComboBox::~TCustomComboBox() { items_.OnChange = nullptr; }

std::string TCustomComboBox::Text() const { return itemIndex_ >= 0 ? items_.Strings(itemIndex_) : std::string(); }

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  auto* w = static_cast<QComboBox*>(Widget());
  if (value == TComboBoxStyle::csOwnerDrawFixed)
    w->setItemDelegate(new ItemDelegate(this, w));  // owned by the widget
  Widget()->update();
}

void TCustomComboBox::SetItemHeight(int value) {
  // At least one pixel, as PaintItem skips lines with no height.
  itemHeight_ = std::max(value, 1);
  Widget()->update();
}

void TCustomComboBox::SyncWidgetItems() {
  auto* w = static_cast<QComboBox*>(Widget());
  // Signals blocked so clearing and refilling the widget sends nothing back into the control.
  QSignalBlocker block(w);
  w->clear();
  QStringList texts;
  for (int i = 0; i < items_.Count(); ++i) texts << Q(items_.Strings(i));
  w->addItems(texts);
  w->setCurrentIndex(itemIndex_);
}

void TCustomComboBox::ItemsChanged() {
  // An index past the end of a shrunk list is dropped, not clamped: with 2 items left, index 3
  // becomes -1.
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  SyncWidgetItems();
}

void TCustomComboBox::SetItemIndex(int value) {
  // Out-of-range values such as -2, or 5 with 3 items, select nothing; signals are blocked, so
  // neither Click nor Change is raised.
  if (value < -1 || value >= items_.Count()) value = -1;
  itemIndex_ = value;
  auto* w = static_cast<QComboBox*>(Widget());
  QSignalBlocker block(w);
  w->setCurrentIndex(value);
  w->update();
}

void TCustomComboBox::SelectByUser(int index) {
  if (index < 0 || index >= items_.Count()) return;
  itemIndex_ = index;
  Click();
  Change();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

bool TCustomComboBox::DroppedDown() const {
  const auto* w = static_cast<const QComboBox*>(Widget());
  return w->view() && w->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool value) {
  auto* w = static_cast<QComboBox*>(Widget());
  if (value)
    w->showPopup();
  else
    w->hidePopup();
}

gdi::TCanvas& TCustomComboBox::Canvas() {
  // A 1 by 1 surface is made on demand so Canvas works before any line is painted; the canvas is
  // rebuilt whenever the surface was replaced.
  if (!surface_) EnsureSurface(surface_, 1, 1);
  if (!canvas_ || &canvas_->Surface() != surface_.get()) canvas_ = std::make_unique<gdi::TCanvas>(*surface_);
  return *canvas_;
}

void TCustomComboBox::PaintItem(QPainter* painter, int index, const TRect& rect, TOwnerDrawState state) {
  if (index < 0 || index >= items_.Count() || rect.Width() <= 0 || rect.Height() <= 0) return;
  EnsureSurface(surface_, rect.Width(), rect.Height());
  gdi::TCanvas& canvas = Canvas();
  // The line is drawn in its own coordinates of the list and lands on a surface of its size.
  canvas.Origin = TPoint{-rect.Left, -rect.Top};
  canvas.ClipRect = Rect(0, 0, rect.Width(), rect.Height());
  DrawItem(index, rect, state);
  painter->drawImage(rect.Left, rect.Top, SurfaceImage(*surface_), 0, 0, rect.Width(), rect.Height());
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  // Without a handler the line is drawn as plain text, highlighted when selected.
  vcl::DrawPlainItem(Canvas(), Rect, items_.Strings(Index), Font(), Color(), (State & odSelected) != 0);
}

void TCustomComboBox::FontChanged() {
  TWinControl::FontChanged();
  Widget()->update();
}
