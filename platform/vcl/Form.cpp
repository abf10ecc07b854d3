/*
 * Implements a top-level window over a Qt widget whose geometry is the client area, while the
 * form's bounds include the window manager's frame. The frame is measured once the window is
 * framed, and the outer bounds are rebuilt around the inside. Close requests, drops of local
 * files, moves, resizes and activation come in through the widget and reach the form's events
 * through SafeCall. Close runs the close query and OnClose and hides the form, ending the
 * application when it is the main form. ShowModal runs a nested loop until a modal result is set,
 * and Escape or Return click the Cancel or Default button.
 */
#include "platform/vcl/Form.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/QtBridge.h"

using namespace vcl::bridge;

namespace {

// The local files a drag carries; none when it carries anything else as well.
std::vector<std::string> DraggedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // One non-local URL refuses the whole drag: two files and a web link give no paths.
    if (!url.isLocalFile()) return {};
    paths.push_back(S(url.toLocalFile()));
  }
  return paths;
}

class FormWidget : public ControlWidget<QWidget> {
 public:
  explicit FormWidget(TForm* form) : ControlWidget<QWidget>(form, nullptr, Qt::Window) {
    setAutoFillBackground(true);
  }
  TForm* Form() const { return static_cast<TForm*>(control_); }

 private:
  void ScheduleFrameCheck() {
    // Several events in a row schedule a single check; the flag stays set until the posted check
    // runs.
    if (frameCheckPending_) return;
    frameCheckPending_ = true;
    PostToLoop(this, [this] {
      frameCheckPending_ = false;
      Form()->CheckFrame();
    });
  }
  bool frameCheckPending_ = false;

  void AnswerDrag(QDropEvent* e) {
    const std::vector<std::string> paths = DraggedFiles(e->mimeData());
    // Taken only with files and an OnDropFiles handler; OnDragFiles may still refuse, and if it
    // throws, the answer stays yes.
    bool wanted = !paths.empty() && Form()->OnDropFiles;
    if (wanted && Form()->OnDragFiles) SafeCall([&] { wanted = Form()->OnDragFiles(Form(), paths); });
    if (wanted)
      e->acceptProposedAction();
    else
      e->ignore();
  }

 protected:

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override { AnswerDrag(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { AnswerDrag(e); }
  void dropEvent(QDropEvent* e) override {
    const std::vector<std::string> paths = DraggedFiles(e->mimeData());
    if (paths.empty() || !Form()->OnDropFiles) {
      e->ignore();
      return;
    }
    // Accepted before the handler runs, so a failing handler still leaves the drop accepted.
    e->acceptProposedAction();
    SafeCall([&] { Form()->OnDropFiles(Form(), paths); });
  }
  void closeEvent(QCloseEvent* e) override {
    // Close may refuse, keep, minimize or hide the form; a modal form only gets mrCancel.
    e->ignore();  // the form decides, and hides itself
    SafeCall([this] { Form()->HandleCloseRequest(); });
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    // geometry() is the client's position; the form subtracts the measured frame to get its Left
    // and Top.
    SafeCall([this] { Form()->HandleFrameMoved(geometry().x(), geometry().y()); });
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    const QSize size = e->size();
    SafeCall([&] { Form()->HandleClientResized(size.width(), size.height()); });
  }
  bool event(QEvent* e) override {
    // The window manager tells the frame it draws some time after the window is mapped,
    // without a move or resize of the client: look again after such events.
    switch (e->type()) {
      case QEvent::Paint:
      case QEvent::ActivationChange:
      case QEvent::WindowStateChange:
      case QEvent::Show: ScheduleFrameCheck(); break;
      default: break;
    }
    return ControlWidget<QWidget>::event(e);
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    // Only gaining activation raises OnActivate; losing it raises nothing.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Form()->OnActivate)
      SafeCall([this] { Form()->OnActivate(Form()); });
  }
};

// States in which the window system, not the program, owns the window's geometry.
constexpr Qt::WindowStates kAside = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

void FindButtons(const TWinControl& parent, TButton*& cancel, TButton*& def) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c); b && b->Visible() && b->Enabled()) {
      // The first visible, enabled Cancel and Default buttons in depth-first order win; the
      // children of a hidden or disabled container are still searched.
      if (b->Cancel() && !cancel) cancel = b;
      if (b->Default() && !def) def = b;
    }
    if (auto* w = dynamic_cast<TWinControl*>(c)) FindButtons(*w, cancel, def);
  }
}

void RealisePalettes(TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    // Every control of the tree, at any depth, realises its foreground palette; the answers are
    // not used.
    c->PaletteChanged(true);
    if (auto* w = dynamic_cast<TWinControl*>(c)) RealisePalettes(*w);
  }
}

}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  // The base version runs before the widget exists, so only the flag is cleared and no OnHide
  // runs.
  TControl::SetVisible(false);
  AttachWidget(new FormWidget(this));
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
  // The form keeps the font just set instead of following a parent.
  SetParentFont(false);
  SetColor(gdi::kButtonFace);
  QPalette pal = Widget()->palette();
  pal.setColor(QPalette::Window, ToQColor(Color()));
  Widget()->setPalette(pal);
  SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
  MarkDestroying();
  // Owned components are freed here, while the form's TForm and TWinControl parts still exist.
  DestroyComponents();
}

void TForm::BeforeDestruction() {
  // OnDestroy runs at most once, however often this is called.
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) SafeCall([this] { OnDestroy(this); });
}

void TForm::DoCreate() {
  if (created_) return;
  created_ = true;
  if (OnCreate) SafeCall([this] { OnCreate(this); });
}

// Forms skip the parent realignment of TControl::SetBounds and store the bounds directly.
void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) { SetBoundsRaw(ALeft, ATop, AWidth, AHeight); }

// Client size is the bounds less the frame, never below 0: a 320 by 240 form with a 4-pixel border
// and a 30-pixel title has a 312 by 206 client.
int TForm::ClientWidth() const { return std::max(Width() - frame_.Left - frame_.Right, 0); }
int TForm::ClientHeight() const { return std::max(Height() - frame_.Top - frame_.Bottom, 0); }
void TForm::SetClientWidth(int value) { SetWidth(value + frame_.Left + frame_.Right); }
void TForm::SetClientHeight(int value) { SetHeight(value + frame_.Top + frame_.Bottom); }

bool TForm::FixedSize() const {
  return borderStyle_ == TFormBorderStyle::bsToolWindow || borderStyle_ == TFormBorderStyle::bsDialog ||
         borderStyle_ == TFormBorderStyle::bsSingle;
}

void TForm::ApplyGeometry() {
  if (!Widget()) return;
  // While minimized or maximized the window system owns the geometry: pushing the bounds
  // back would drop the state and the size the window returns to.
  if (Widget()->isVisible() && (Widget()->windowState() & kAside)) return;
  // With frame left 4 and top 30, a form at (100, 100) puts its client at (104, 130).
  const QRect wanted(Left() + frame_.Left, Top() + frame_.Top, ClientWidth(), ClientHeight());
  // A window that the user may not resize keeps the size the program gives it.
  if (FixedSize() && Widget()->minimumSize() != wanted.size()) Widget()->setFixedSize(wanted.size());
  if (Widget()->geometry() != wanted) Widget()->setGeometry(wanted);
}

bool TForm::MeasureFrame() {
  QWidget* w = Widget();
  if (!w || !w->isVisible()) return false;
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  if (outer == inner) return false;  // not framed (yet): keep the assumed frame
  TFrameExtents f;
  f.Left = inner.left() - outer.left();
  f.Top = inner.top() - outer.top();
  f.Right = outer.right() - inner.right();
  f.Bottom = outer.bottom() - inner.bottom();
  if (f.Left == frame_.Left && f.Top == frame_.Top && f.Right == frame_.Right && f.Bottom == frame_.Bottom)
    return false;
  FrameChanged(f);
  return true;
}

void TForm::CheckFrame() { MeasureFrame(); }

void TForm::FrameChanged(const TFrameExtents& frame) {
  // The inside is what the program placed (and what a stored placement restores, under any
  // window manager): it stays where it is, and the outer bounds take the real frame around it.
  // A shown window's inside is where the window system has it (it may have just moved, or
  // have been maximized: the controls are laid out in the maximized window).
  QRect inside(Left() + frame_.Left, Top() + frame_.Top, ClientWidth(), ClientHeight());
  if (Widget() && Widget()->isVisible() && !Widget()->isMinimized()) inside = Widget()->geometry();
  frame_ = frame;
  // The outer bounds grow around the kept inside: an inside at (104, 130), 312 by 206, with a new
  // frame of 5, 25, 5, 5 gives bounds (99, 105), 322 by 236.
  SetBoundsRaw(inside.x() - frame_.Left, inside.y() - frame_.Top, inside.width() + frame_.Left + frame_.Right,
               inside.height() + frame_.Top + frame_.Bottom);
  Realign();
}

void TForm::HandleFrameMoved(int clientX, int clientY) {
  // A newly measured frame has already set the bounds from the real inside.
  if (MeasureFrame()) return;
  const int l = clientX - frame_.Left, t = clientY - frame_.Top;
  if (l != Left() || t != Top()) SetBoundsRaw(l, t, Width(), Height());
}

void TForm::HandleClientResized(int clientWidth, int clientHeight) {
  // When the frame changed, FrameChanged has already set the bounds and realigned.
  if (!MeasureFrame()) {
    const int w = clientWidth + frame_.Left + frame_.Right, h = clientHeight + frame_.Top + frame_.Bottom;
    if (w != Width() || h != Height()) SetBoundsRaw(Left(), Top(), w, h);
    Realign();
  }
  // OnResize runs on every client resize, whether or not the frame changed.
  if (OnResize) SafeCall([this] { OnResize(this); });
}

void TForm::CaptionChanged() {
  if (Widget()) Widget()->setWindowTitle(Q(Caption()));
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  QWidget* w = Widget();
  // Qt hides a shown widget when its window flags change, so the widget is shown again at the end.
  const bool shown = w->isVisible();
  Qt::WindowFlags flags = Qt::Window;
  switch (value) {
    case TFormBorderStyle::bsNone: flags |= Qt::FramelessWindowHint; break;
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
      flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
      break;
    case TFormBorderStyle::bsDialog:
      flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
      break;
    default: break;
  }
  w->setWindowFlags(flags);
  // Resizable styles drop any fixed size set earlier by ApplyGeometry.
  if (!FixedSize()) {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  ApplyGeometry();
  if (shown) w->show();
}

TWindowState TForm::WindowState() const {
  const QWidget* w = Widget();
  // A hidden window answers the state the program asked for; a shown one answers what the window
  // system has.
  if (!w || !w->isVisible()) return windowState_;
  if (w->windowState() & Qt::WindowMinimized) return TWindowState::wsMinimized;
  if (w->windowState() & Qt::WindowMaximized) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState value) {
  windowState_ = value;
  QWidget* w = Widget();
  // A hidden window only stores the state, and ShowWidget applies it when the window shows.
  if (!w || !w->isVisible()) return;
  switch (value) {
    case TWindowState::wsMinimized: w->showMinimized(); break;
    case TWindowState::wsMaximized: w->showMaximized(); break;
    case TWindowState::wsNormal: w->showNormal(); break;
  }
}

bool TForm::FullScreen() const { return Widget()->isFullScreen(); }

void TForm::SetFullScreen(bool value) {
  QWidget* w = Widget();
  if (!value) {
    // Leaving full screen goes back to the stored window state.
    if (w->isFullScreen()) SetWindowState(windowState_);
    return;
  }
  // The window's own colour around what its controls draw.
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ToQColor(Color()));
  w->setPalette(pal);
  // Set before the window shows, it shows full screen at once.
  w->setWindowState(w->windowState() | Qt::WindowFullScreen);
  // A hidden form goes through SetVisible so OnShow and the first placement run.
  if (!w->isVisible())
    SetVisible(true);
  else
    w->showFullScreen();
  w->raise();
  w->activateWindow();
}

void TForm::BringToFront() {
  Widget()->raise();
  Widget()->activateWindow();
}

bool TForm::AcceptFiles() const { return Widget()->acceptDrops(); }
void TForm::SetAcceptFiles(bool value) { Widget()->setAcceptDrops(value); }

void TForm::PlaceForFirstShow() {
  if (position_ != TPosition::poScreenCenter) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  // Centred on the primary screen at the first show only: a 320-wide form on a 1920-wide screen at
  // x 0 gets Left 800.
  SetBoundsRaw(s.x() + (s.width() - Width()) / 2, s.y() + (s.height() - Height()) / 2, Width(), Height());
}

void TForm::ShowWidget() {
  QWidget* w = Widget();
  switch (windowState_) {
    case TWindowState::wsMinimized: w->showMinimized(); break;
    case TWindowState::wsMaximized: w->showMaximized(); break;
    case TWindowState::wsNormal: w->show(); break;
  }
  w->raise();
  w->activateWindow();
}

void TForm::SetVisible(bool value) {
  QWidget* w = Widget();
  // When already in that state, only the flag is synced and no event runs.
  if (value == w->isVisible()) {
    TControl::SetVisible(value);
    return;
  }
  TControl::SetVisible(value);
  if (!value) {
    w->hide();
    if (OnHide) SafeCall([this] { OnHide(this); });
    return;
  }
  // OnShow runs before the first placement and ApplyGeometry, so bounds it sets take effect on
  // this show.
  HandleNeeded();
  ApplyTabOrder();
  if (OnShow) SafeCall([this] { OnShow(this); });
  if (!shownOnce_) {
    shownOnce_ = true;
    PlaceForFirstShow();
  }
  ApplyGeometry();
  ShowWidget();
  if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
}

void TForm::SetModalResult(TModalResult value) {
  modalResult_ = value;
  // Only a real result ends a running modal loop; mrNone leaves it going.
  if (modalLoop_ && value != mrNone) modalLoop_->quit();
}

TModalResult TForm::ShowModal() {
  modal_ = true;
  modalResult_ = mrNone;
  Widget()->setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  modalLoop_ = &loop;
  for (;;) {
    // The loop runs again while no result is set; once the application is terminated, the form
    // ends without its close query.
    if (modalResult_ == mrNone && !Application->Terminated()) loop.exec();
    if (Application->Terminated()) break;
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    TCloseAction action = TCloseAction::caHide;
    if (canClose && OnClose) OnClose(this, action);
    if (canClose && action != TCloseAction::caNone) break;
    // A refused close clears the result and waits for the next one.
    modalResult_ = mrNone;
  }
  modalLoop_ = nullptr;
  Hide();
  Widget()->setWindowModality(Qt::NonModal);
  modal_ = false;
  return modalResult_;
}

void TForm::Close() {
  // A modal form only gets mrCancel here; the modal loop then runs the close query and OnClose.
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  // Stops Close re-entered from its own handlers; the guard below clears the flag on every way
  // out.
  if (closing_) return;
  closing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_};
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (action == TCloseAction::caMinimize) {
    Widget()->showMinimized();
    return;
  }
  Hide();
  // Closing the main form ends the application's message loop.
  if (Application->MainForm() == this) Application->Terminate();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

bool TForm::HandleCloseRequest() {
  Close();
  // False, so the widget's close event stays ignored; the form has hidden itself if it closed.
  return false;
}

TWinControl* TForm::ActiveControl() const {
  // The widget holding Qt's focus wins; the stored control is used only when no focused widget
  // maps to a TWinControl.
  if (QWidget* f = Widget()->focusWidget())
    if (auto* c = dynamic_cast<TWinControl*>(ControlOf(f))) return c;
  return activeControl_;
}

void TForm::SetActiveControl(TWinControl* control) {
  activeControl_ = control;
  if (control && control->CanFocus()) control->SetFocus();
}

bool TForm::Active() const { return Widget()->isVisible() && Widget()->isActiveWindow(); }

void TForm::QueryNewPalette() { RealisePalettes(*this); }

void TForm::PostQueryNewPalette() {
  // Posted, so the palettes are realised after the current event has been handled.
  PostToLoop(Widget(), [this] { QueryNewPalette(); });
}

bool TForm::PreviewKeyDown(uint16_t& Key, TShiftState Shift, bool toControl) {
  // With KeyPreview, the form's OnKeyDown sees the key first, and setting Key to 0 consumes it.
  if (keyPreview_ && toControl && OnKeyDown) {
    OnKeyDown(this, Key, Shift);
    if (Key == 0) return true;
  }
  // Only with no shift state: Escape clicks the Cancel button and Return the Default one, and the
  // key is consumed.
  if ((Key == VK_ESCAPE || Key == VK_RETURN) && Shift == 0) {
    TButton* cancel = nullptr;
    TButton* def = nullptr;
    FindButtons(*this, cancel, def);
    TButton* b = Key == VK_ESCAPE ? cancel : def;
    if (b) {
      b->Click();
      Key = 0;
      return true;
    }
  }
  return false;
}
