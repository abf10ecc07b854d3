/*
 * Puts the list control on a Qt scroll area. The widget turns Qt's paints, resizes, clicks and
 * scroll-bar moves into calls on TCustomListBox, which keeps the selection (itemIndex_), the first
 * shown line (topIndex_) and the fixed line height. A paint draws every visible line through
 * DrawItem into an off-screen 32-bit surface, copies that surface to the viewport, and then adds
 * the dotted focus rectangle. The scroll bar and topIndex_ follow each other both ways, and
 * changes to the lines come back through the OnChange hook set in the constructor.
 */
#include "platform/vcl/ListBox.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/QtBridge.h"

using namespace vcl::bridge;

namespace {

// Repaints only the viewport, where the lines are, not the frame around it.
void RefreshView(QWidget* w) { static_cast<QAbstractScrollArea*>(w)->viewport()->update(); }

class ListWidget : public ControlWidget<QAbstractScrollArea> {
 public:
  explicit ListWidget(TCustomListBox* list) : ControlWidget<QAbstractScrollArea>(list) {
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each paint fills the whole viewport itself (the background, then each line), so Qt need not
    // clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar's value is the top line. SetTopIndex clamps it and sets the bar back only when the
    // two differ, so the round trip stops after one step.
    ConnectGuarded(verticalScrollBar(), &QScrollBar::valueChanged, [list](int v) { list->SetTopIndex(v); });
  }
  TCustomListBox* List() const { return static_cast<TCustomListBox*>(control_); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    GuardedPaint(viewport(), e->rect(), ToQColor(List()->Color()), [&] { List()->PaintLines(viewport()); });
  }
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    SafeCall([this] { List()->ViewportResized(); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      const QPoint p = e->position().toPoint();
      // Only the left button picks a line; the base handler still runs afterwards, so OnMouseDown
      // sees every button.
      SafeCall([&] { List()->HandleMouseDown(p.x(), p.y(), false); });
    }
    ControlWidget<QAbstractScrollArea>::mousePressEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      const QPoint p = e->position().toPoint();
      SafeCall([&] { List()->HandleMouseDown(p.x(), p.y(), true); });
    }
  }
};

}  // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  AttachWidget(new ListWidget(this));
  SetAccessibleRole(TAccessibleRole::arList);
  // The hook runs on every change to the lines, so that the selection, the scroll range and the
  // picture follow.
  items_.OnChange = [this] { ItemsChanged(); };
  SetColor(gdi::kWhite);
  SetTabStop(true);
  SetBorder3D(true);
  SetBounds(0, 0, 121, 97);
}

// Clears the hook so that items_ cannot call back into the list once its destruction has begun.
TCustomListBox::~TCustomListBox() { items_.OnChange = nullptr; }

void TCustomListBox::SetBorder3D(bool value) {
  border3D_ = value;
  auto* w = static_cast<QAbstractScrollArea*>(Widget());
  if (value) {
    w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    w->setLineWidth(2);
  } else {
    w->setFrameStyle(QFrame::NoFrame);
  }
}

int TCustomListBox::VisibleLines() const {
  const auto* w = static_cast<const QAbstractScrollArea*>(Widget());
  const int h = w->viewport()->height();
  // Integer division counts whole lines only. The line height is floored at 1 so it is never zero,
  // and the result is at least 1: a 100-pixel viewport with 13-pixel lines gives 7, and a 5-pixel
  // one gives 1.
  return std::max(h / std::max(itemHeight_, 1), 1);
}

void TCustomListBox::SetItemHeight(int value) {
  itemHeight_ = std::max(value, 1);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetTopIndex(int value) {
  // The highest top line is the one that leaves the last lines filling the view: 20 items with 7
  // visible give 13, and fewer items than fit give 0.
  const int maxTop = std::max(items_.Count() - VisibleLines(), 0);
  value = std::clamp(value, 0, maxTop);
  if (value != topIndex_) {
    topIndex_ = value;
    RefreshView(Widget());
  }
  auto* bar = static_cast<QAbstractScrollArea*>(Widget())->verticalScrollBar();
  // The bar's valueChanged calls back here with the same value, which then changes nothing.
  if (bar->value() != topIndex_) bar->setValue(topIndex_);
}

// The lines are built when the window is made, before the layout gives the list its size:
// a selected line in view at the old size stays in view at the new one.
void TCustomListBox::ViewportResized() {
  // Whether the selection was on screen at the size last used for the scroll range; it is taken
  // before UpdateScrollBar overwrites shownLines_.
  const bool selectionShown = itemIndex_ >= topIndex_ && itemIndex_ < topIndex_ + shownLines_;
  UpdateScrollBar();
  // Only a selection that was visible is brought back into view; one that was scrolled off stays
  // off.
  if (selectionShown) ScrollIntoView(itemIndex_);
}

void TCustomListBox::UpdateScrollBar() {
  auto* w = static_cast<QAbstractScrollArea*>(Widget());
  QScrollBar* bar = w->verticalScrollBar();
  const int visible = VisibleLines();
  shownLines_ = visible;
  bar->setRange(0, std::max(items_.Count() - visible, 0));
  bar->setPageStep(visible);
  bar->setSingleStep(1);
  // Re-clamps the top line to the new range, since fewer lines or a taller view can lower the
  // highest allowed top.
  SetTopIndex(topIndex_);
}

int TCustomListBox::ItemAtPos(int x, int y) const {
  const auto* w = static_cast<const QAbstractScrollArea*>(Widget());
  if (x < 0 || y < 0 || x >= w->viewport()->width() || y >= w->viewport()->height()) return -1;
  const int index = topIndex_ + y / std::max(itemHeight_, 1);
  return index < items_.Count() ? index : -1;
}

TRect TCustomListBox::ItemRect(int index) const {
  const auto* w = static_cast<const QAbstractScrollArea*>(Widget());
  // Lines above the top line get a negative top: index 2 with topIndex_ 5 and height 13 starts at
  // -39.
  const int top = (index - topIndex_) * itemHeight_;
  return Rect(0, top, w->viewport()->width(), top + itemHeight_);
}

void TCustomListBox::SetItemIndex(int value) {
  // Any out-of-range value, and any value on an empty list, becomes -1 (no selection).
  if (value < -1 || value >= items_.Count()) value = -1;
  if (value == itemIndex_) return;
  itemIndex_ = value;
  if (value >= 0) ScrollIntoView(value);
  RefreshView(Widget());
  AccessibleNameChanged();
}

std::string TCustomListBox::AccessibleName() const {
  if (itemIndex_ >= 0 && itemIndex_ < items_.Count()) return items_[itemIndex_];
  return TWinControl::AccessibleName();
}

void TCustomListBox::ScrollIntoView(int index) {
  if (index < topIndex_)
    SetTopIndex(index);
  else if (index >= topIndex_ + VisibleLines())
    SetTopIndex(index - VisibleLines() + 1);
}

// Unlike SetItemIndex, this does not return early for the current line, so picking the selected
// line again still runs Click.
void TCustomListBox::SelectByUser(int index) {
  if (index < 0 || index >= items_.Count()) return;
  itemIndex_ = index;
  ScrollIntoView(index);
  RefreshView(Widget());
  AccessibleNameChanged();
  Click();
}

void TCustomListBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  // The base handler runs first; if it or OnKeyDown set Key to 0, the list does nothing.
  TWinControl::KeyDown(Key, Shift);
  const int count = items_.Count();
  if (Key == 0 || count == 0) return;
  int target = itemIndex_;
  switch (Key) {
    case VK_UP: target = std::max(itemIndex_ - 1, 0); break;
    case VK_DOWN: target = std::min(itemIndex_ + 1, count - 1); break;
    case VK_PRIOR: target = std::max(itemIndex_ - (VisibleLines() - 1), 0); break;
    case VK_NEXT: target = std::min(std::max(itemIndex_, 0) + VisibleLines() - 1, count - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return;
  }
  // The key is taken even when the selection cannot move; Click runs only when the target differs.
  Key = 0;
  if (target != itemIndex_) SelectByUser(target);
}

bool TCustomListBox::CharacterTyped(const std::string& text) {
  // Returns true even when no line matched, so the character goes no further.
  const int line = items_.NextStartingWith(itemIndex_, text);
  if (line >= 0 && line != itemIndex_) SelectByUser(line);
  return true;
}

void TCustomListBox::HandleMouseDown(int x, int y, bool doubleClick) {
  const int index = ItemAtPos(x, y);
  // A double click does not select; the press that Qt delivers before it has already done so.
  if (doubleClick) {
    DblClick();
    return;
  }
  // A click on the selected line is a pick too: its click event runs again (the file list
  // then loads the file as it is now).
  if (index >= 0) SelectByUser(index);
}

gdi::TCanvas& TCustomListBox::Canvas() {
  auto* w = static_cast<QAbstractScrollArea*>(Widget());
  // The surface follows the viewport's size; when EnsureSurface makes a new one, the canvas bound
  // to the old one is rebuilt.
  EnsureSurface(surface_, w->viewport()->width(), w->viewport()->height());
  if (!canvas_ || &canvas_->Surface() != surface_.get()) canvas_ = std::make_unique<gdi::TCanvas>(*surface_);
  return *canvas_;
}

void TCustomListBox::PaintLines(QWidget* target) {
  gdi::TCanvas& canvas = Canvas();
  // Origin and clip are set afresh at each paint, because the loop below narrows the clip to one
  // line at a time.
  canvas.Origin = TPoint{0, 0};
  canvas.ClipRect = Rect(0, 0, surface_->Width(), surface_->Height());
  canvas.FillRect(canvas.ClipRect, Color());
  // One extra line covers a line only partly shown at the bottom: a 100-pixel view of 13-pixel
  // lines shows 7 whole lines and part of an eighth.
  const int visible = VisibleLines() + 1;
  const bool focused = Widget()->hasFocus();
  for (int i = topIndex_; i < std::min(items_.Count(), topIndex_ + visible); ++i) {
    TOwnerDrawState state = 0;
    if (i == itemIndex_) state |= odSelected | (focused ? odFocused : 0);
    if (!Enabled()) state |= odDisabled;
    const TRect r = ItemRect(i);
    // Each line's clip is its rectangle cut to the surface, so a DrawItem handler paints nowhere
    // else.
    canvas.ClipRect = Rect(0, std::max(r.Top, 0), surface_->Width(), std::min<int>(r.Bottom, surface_->Height()));
    DrawItem(i, r, state);
  }
  QPainter p(target);
  // The focus rectangle is drawn on the widget after the copy, not into the surface, so DrawItem
  // never sees it.
  p.drawImage(0, 0, SurfaceImage(*surface_));
  if (focused && itemIndex_ >= topIndex_ && itemIndex_ < topIndex_ + visible) {
    const TRect r = ItemRect(itemIndex_);
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
  }
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  vcl::DrawPlainItem(Canvas(), Rect, items_.Strings(Index), Font(), Color(), (State & odSelected) != 0);
}

void TCustomListBox::ItemsChanged() {
  // A selection is dropped only when its index no longer exists; a lower index is kept, even if it
  // now names another line.
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  UpdateScrollBar();
  RefreshView(Widget());
}

void TCustomListBox::Invalidate() { RefreshView(Widget()); }

void TCustomListBox::FontChanged() {
  TWinControl::FontChanged();
  RefreshView(Widget());
}
