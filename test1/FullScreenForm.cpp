#include "test1/FullScreenForm.h"

#include "platform/gdi/Color.h"
#include "test1/Form1.h"

TFullScreenForm::TFullScreenForm(TForm1* AOwner) : TForm(AOwner), main_(AOwner) {
  SetName("FullScreen");
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetColor(gdi::kBlack);
  OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  // Closed by the window manager (Alt+F4): the view goes home all the same.
  OnClose = [this](TObject*, TCloseAction&) { GiveViewBack(); };
}

TFullScreenForm::~TFullScreenForm() {
  // The view belongs to the main window: it must not go with this window's widgets.
  GiveViewBack();
}

void TFullScreenForm::Enter() {
  if (lent_) return;
  TImage* view = view_ = main_->Image1;
  focused_ = main_->ActiveControl();
  parent_ = view->Parent();
  align_ = view->Align();
  bounds_ = view->BoundsRect();
  center_ = view->Center();
  progress_ = view->OnProgress;
  lent_ = true;

  SetCaption(main_->Caption());
  // The percentage shows in this window's title too while a picture decodes.
  view->OnProgress = [this](TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                            const TRect& R, const std::string& Msg) {
    if (progress_) progress_(Sender, Stage, PercentDone, RedrawNow, R, Msg);
    SetCaption(main_->Caption());
  };
  view->SetParent(this);
  view->SetAlign(TAlign::alClient);
  view->SetCenter(true);
  SetFullScreen(true);
}

void TFullScreenForm::Leave() {
  if (!lent_) return;
  Hide();
  GiveViewBack();
  if (focused_ && focused_->CanFocus()) focused_->SetFocus();
  main_->BringToFront();
}

void TFullScreenForm::GiveViewBack() {
  if (!lent_) return;
  lent_ = false;
  // Not through the main window: this may run while it is being destroyed.
  TImage* view = view_;
  view->OnProgress = progress_;
  view->SetParent(parent_);
  view->SetAlign(align_);
  view->SetBounds(bounds_.Left, bounds_.Top, bounds_.Right - bounds_.Left, bounds_.Bottom - bounds_.Top);
  view->SetCenter(center_);
}

void TFullScreenForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  if (Shift != 0) return;
  switch (Key) {
    case VK_ESCAPE:
    case VK_F11: Leave(); break;
    case VK_LEFT:
    case VK_UP:
    case VK_PRIOR: Step(VK_UP); break;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NEXT:
    case VK_SPACE: Step(VK_DOWN); break;
    case VK_HOME:
    case VK_END: Step(Key); break;
    default: return;
  }
  Key = 0;
}

void TFullScreenForm::Step(uint16_t listKey) {
  main_->FileListBox1->KeyDown(listKey, 0);
}
