// What a desktop user reaches for besides the toolbar: the picture alone on the screen (F11
// or a double click on the view), and a picture or a folder dropped from a file manager.
// These sit beside the window's own handlers and change none of them.

#include <cctype>
#include <filesystem>

#include "browser/FileMask.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Application.h"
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

// A control's name for a screen reader is its caption when the caption has words, else its
// hint ("<<" says nothing read aloud, "Précédente" does); its description is the hint, else
// the caption.  The hint's line break reads as a blank.
bool HasLetter(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x80 && std::isalpha(c)) return true;
  return false;
}

std::string OneLine(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

void NameFromCaptionAndHint(TControl& c) {
  const std::string hint = OneLine(c.Hint());
  c.SetAccessibleName(HasLetter(c.Caption()) ? c.Caption() : hint);
  c.SetAccessibleDescription(hint.empty() ? c.Caption() : hint);
}

void NameEveryControl(TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    NameFromCaptionAndHint(*c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) NameEveryControl(*w);
  }
}

void Describe(TControl& c, const char* name, const char* description) {
  c.SetAccessibleName(name);
  c.SetAccessibleDescription(description);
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
  NameControls();
  // The view says what it shows after each of the two loading roads.
  const TNotifyEvent pick = FileListBox1->OnClick;
  FileListBox1->OnClick = [this, pick](TObject* s) {
    if (pick) pick(s);
    AnnouncePicture(FileListBox1->FileName());
  };
  const TNotifyEvent show = OnShow;
  OnShow = [this, show](TObject* s) {
    if (show) show(s);
    AnnouncePicture(Application->ParamStr(1));
  };
  SetAcceptFiles(true);
  OnDragFiles = [this](TObject* s, const std::vector<std::string>& p) { return FormDragFiles(s, p); };
  OnDropFiles = [this](TObject* s, const std::vector<std::string>& p) { FormDropFiles(s, p); };
}

void TForm1::NameControls() {
  // Roles first: a screen reader takes a control's role when it first hears of it.
  Panel3->SetAccessibleRole(TAccessibleRole::arToolBar);
  Image1->SetAccessibleRole(TAccessibleRole::arGraphic);
  NameEveryControl(*this);
  // The window is named by its title, which a screen reader follows as it changes.
  SetAccessibleDescription("Visionneuse d'images");
  // Those without caption or hint, and those whose widgets would not say what they are.
  Describe(*Panel3, "Barre d'outils", "Disque, options de décodage JPEG et commandes");
  Describe(*Panel1, "Dossiers et fichiers", "Choisir un dossier, puis un fichier");
  Describe(*Splitter1, "Séparateur des dossiers et des fichiers",
       "Faire glisser pour changer la hauteur de la liste des dossiers");
  Describe(*Splitter2, "Séparateur de la colonne et de l'image",
       "Faire glisser pour changer la largeur de la colonne");
  Describe(*DirectoryListBox1, "Dossiers", OneLine(DirectoryListBox1->Hint()).c_str());
  Describe(*FileListBox1, "Fichiers", "Cliquer sur un fichier pour l'afficher");
  Describe(*Image1, "Aucune image", "");
}

void TForm1::AnnouncePicture(const std::string& FileName) {
  TGraphic* graphic = Image1->Picture().Graphic();
  if (!graphic) {
    Image1->SetAccessibleName("Aucune image");
    Image1->SetAccessibleDescription("");
    return;
  }
  Image1->SetAccessibleName(std::filesystem::path(FileName).filename().string());
  Image1->SetAccessibleDescription(rtl::Format("%d x %d pixels", graphic->Width(), graphic->Height()));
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
