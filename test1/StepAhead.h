#pragma once
// Stepping ahead: once a picture is on the screen, the file next to it in the file list, in
// the direction the user travels (forward until the user first steps back), is decoded on the
// decode-ahead worker at the settings the option controls will give it, so that ">>" or "<<"
// shows it at once.  Only JPEG files are decoded ahead, and none that the user will watch
// decode (incremental display on; pass by pass is left out by the worker itself).  What is
// decoded ahead is dropped when the lists go to another folder and when the window goes.

#include <string>

class TForm1;
struct TJpegDecodeSettings;

class TStepAhead {
 public:
  // Binds itself to the file list's change and click events and to the view's paint cycle,
  // after the window's own handlers.
  explicit TStepAhead(TForm1& form);
  ~TStepAhead();
  TStepAhead(const TStepAhead&) = delete;
  TStepAhead& operator=(const TStepAhead&) = delete;

  // The file a step in the direction of travel would show, "" when there is none.
  std::string NextFile() const;
  bool Forward() const { return forward_; }

 private:
  void ListChanged();
  void PictureLoaded();
  void PictureShown();
  TJpegDecodeSettings SettingsOfControls() const;
  // Drops the file at hand when stepping asked for it (not the start-up picture's).
  void DropStepping();

  TForm1& form_;
  std::string folder_;
  int lastLine_ = -1;
  bool forward_ = true;
  bool stepping_ = false;  // the file at hand, if any, is one this asked for
};
