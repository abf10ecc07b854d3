#pragma once
// The picture alone on a black full-screen window.  The main window lends it its picture
// view, which keeps drawing (and decoding, and reporting progress) as it always does, only
// centred on black; the view goes back to its place when the window closes.  The keys of a
// full-screen viewer step through the main window's file list.

#include <string>

#include "picture/Graphic.h"
#include "platform/vcl/Form.h"

class TForm1;
class TImage;

class TFullScreenForm : public TForm {
 public:
  explicit TFullScreenForm(TForm1* AOwner);
  ~TFullScreenForm() override;

  std::string ClassName() const override { return "TFullScreenForm"; }

  // Borrows the main window's view and fills the screen with it.
  void Enter();
  // Gives the view back where it was and returns to the main window.
  void Leave();
  bool Lent() const { return lent_; }

  void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

 private:
  // Moves the file list's selection with one of the list's own keys (a pick by the user).
  void Step(uint16_t listKey);
  void GiveViewBack();

  TForm1* main_;
  TImage* view_ = nullptr;
  TWinControl* parent_ = nullptr;
  bool lent_ = false;
  // Where the view was, to put it back exactly there.
  TAlign align_ = TAlign::alNone;
  TRect bounds_{};
  bool center_ = false;
  TProgressEvent progress_;
  TWinControl* focused_ = nullptr;
};
