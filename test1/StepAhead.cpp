#include "test1/StepAhead.h"

#include "browser/FolderLines.h"
#include "jpeg/DecodeAhead.h"
#include "test1/Form1.h"
#include "test1/StoredOptions.h"

TStepAhead::TStepAhead(TForm1& form) : form_(form) {
  TFileListBox& list = *form.FileListBox1;
  folder_ = list.Directory();
  lastLine_ = list.ItemIndex();
  const TNotifyEvent change = list.OnChange;
  list.OnChange = [this, change](TObject* s) {
    if (change) change(s);
    ListChanged();
  };
  const TNotifyEvent pick = list.OnClick;
  list.OnClick = [this, pick](TObject* s) {
    if (pick) pick(s);
    PictureLoaded();
  };
  form.Image1->OnPainted = [this](TObject*) { PictureShown(); };
  const TCloseEvent close = form.OnClose;
  form.OnClose = [close](TObject* s, TCloseAction& action) {
    if (close) close(s, action);
    if (TDecodeAhead* ahead = TDecodeAhead::Current()) ahead->Drop();
  };
}

TStepAhead::~TStepAhead() {
  form_.Image1->OnPainted = nullptr;
  if (TDecodeAhead* ahead = TDecodeAhead::Current()) ahead->Drop();
}

void TStepAhead::ListChanged() {
  const TFileListBox& list = *form_.FileListBox1;
  if (list.Directory() != folder_) {
    folder_ = list.Directory();
    lastLine_ = -1;
    forward_ = true;
    // Another folder (or volume): what was decoded ahead belongs to the old one.  Only what
    // stepping asked for: the start-up picture is shown whatever folder the lists show.
    DropStepping();
    return;
  }
  const int line = list.ItemIndex();
  if (line >= 0 && lastLine_ >= 0 && line != lastLine_) forward_ = line > lastLine_;
  lastLine_ = line;
}

void TStepAhead::DropStepping() {
  if (!stepping_) return;
  stepping_ = false;
  if (TDecodeAhead* ahead = TDecodeAhead::Current()) ahead->Drop();
}

void TStepAhead::PictureLoaded() {
  // A picture the user will watch decode must not come from the worker finished.
  if (form_.IncrementalDisplay->Checked()) DropStepping();
}

std::string TStepAhead::NextFile() const {
  const TFileListBox& list = *form_.FileListBox1;
  const int lines = list.Items().Count();
  const int line = list.ItemIndex();
  // Nothing selected: either step selects the first line.
  const int next = line < 0 ? 0 : forward_ ? line + 1 : line - 1;
  if (next < 0 || next >= lines) return {};
  return JoinPath(list.Directory(), list.Items().Strings(next));
}

TJpegDecodeSettings TStepAhead::SettingsOfControls() const {
  TStoredOptions options;
  options.Scale = form_.Scale->ItemIndex();
  options.PixelFormat = form_.PixelFormat->ItemIndex();
  options.ColorSpace = form_.ColorSpace->ItemIndex();
  options.Performance = form_.Performance->ItemIndex();
  options.ProgressiveDisplay = form_.ProgressiveDisplay->Checked();
  options.IncrementalDisplay = form_.IncrementalDisplay->Checked();
  return JpegSettingsOf(options);
}

void TStepAhead::PictureShown() {
  TDecodeAhead* ahead = TDecodeAhead::Current();
  if (!ahead) return;
  // Only once the picture on show is decoded: until then the worker may still be at work on
  // it (the start-up picture), and a new file would drop that work.
  TGraphic* shown = form_.Image1->Picture().Graphic();
  if (!shown) return;
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(shown); jpeg && !jpeg->DecodedBitmap()) return;
  const std::string next = NextFile();
  if (next.empty() || form_.IncrementalDisplay->Checked() || !LoadsAsJpeg(next)) {
    DropStepping();
    return;
  }
  ahead->Start(next, SettingsOfControls());
  stepping_ = true;
}
