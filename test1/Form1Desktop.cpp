// What a desktop user reaches for besides the toolbar: the picture alone on the screen (F11
// or a double click on the view), and a picture or a folder dropped from a file manager.
// These sit beside the window's own handlers and change none of them.

#include <filesystem>

#include "browser/FileMask.h"
#include "platform/win/WorkingFolder.h"
#include "test1/Form1.h"
#include "test1/FullScreenForm.h"

namespace {

// The file's line: its exact name first (two names that differ only in case are two files
// on most volumes), else the one the list takes for it.
int LineOfFile(const TStrings& lines, const std::string& name) {
  for (int i = 0; i < lines.Count(); ++i)
    if (lines[i] == name) return i;
  return lines.IndexOf(name);
}

}  // namespace

void TForm1::BindDesktopHabits() {
  // F11 comes after the window's own key handler, which leaves every key but F1 alone.
  const TKeyEvent ownKeys = OnKeyDown;
  OnKeyDown = [this, ownKeys](TObject* s, uint16_t& k, TShiftState sh) {
    if (ownKeys) ownKeys(s, k, sh);
    if (k == VK_F11 && sh == 0) {
      k = 0;
      ToggleFullScreen();
    }
  };
  Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };
  SetAcceptFiles(true);
  OnDragFiles = [this](TObject* s, const std::vector<std::string>& p) { return FormDragFiles(s, p); };
  OnDropFiles = [this](TObject* s, const std::vector<std::string>& p) { FormDropFiles(s, p); };
}

void TForm1::ToggleFullScreen() {
  if (!FullScreen) FullScreen = new TFullScreenForm(this);  // owned by the window
  if (FullScreen->Lent())
    FullScreen->Leave();
  else
    FullScreen->Enter();
}

void TForm1::Image1DblClick(TObject*) { ToggleFullScreen(); }

bool TForm1::Listable(const std::string& path) const {
  const std::string name = std::filesystem::path(path).filename().string();
  const TFileMask mask(FileListBox1->Mask());
  for (int i = 0; i < mask.Count(); ++i)
    if (mask.Matches(i, name)) return true;
  return false;
}

bool TForm1::FormDragFiles(TObject*, const std::vector<std::string>& Paths) {
  // Several files: the first is the one taken, so it alone decides.
  const std::string& first = Paths.front();
  if (win::DirectoryExists(first)) return true;
  std::error_code error;
  return std::filesystem::is_regular_file(first, error) && Listable(first);
}

void TForm1::FormDropFiles(TObject* Sender, const std::vector<std::string>& Paths) {
  if (Paths.empty() || !FormDragFiles(Sender, Paths)) return;
  const std::string& first = Paths.front();
  if (win::DirectoryExists(first)) {
    DirectoryListBox1->SetDirectory(first);
    return;
  }
  const std::filesystem::path file(first);
  DirectoryListBox1->SetDirectory(file.parent_path().string());
  const std::string name = file.filename().string();
  int line = LineOfFile(FileListBox1->Items(), name);
  if (line < 0) {
    // The folder was already shown, from before the file came into it.
    FileListBox1->ReadFileNames();
    line = LineOfFile(FileListBox1->Items(), name);
  }
  // The line picked as a click picks it: the list raises its click event, which loads it.
  if (line >= 0) FileListBox1->SelectByUser(line);
}
