/*
 * Shows the current folder as a path of lines (the volume's root, each ancestor, the folder
 * itself) followed by its visible subfolders, and moves the working folder when a line is opened.
 * BuildList reads the volumes to set drive_ and the case rules, has TFolderLines build the lines,
 * and stores a glyph pointer with each item for DrawItem to read. SetDirectory goes through the
 * linked drive combo when the target lies on another volume; the combo calls back DriveChange, and
 * crossingDrives_ keeps that call from rebuilding before the folder itself is entered. Change
 * hands the new folder to the linked file list, then raises OnChange.
 */
#include "browser/DirectoryListBox.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "browser/DriveComboBox.h"
#include "browser/FileListBox.h"
#include "browser/Hourglass.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/FileSearch.h"
#include "platform/win/Volumes.h"
#include "platform/win/WorkingFolder.h"

namespace {

// realpath with a null buffer returns memory from malloc, so it must be released with free rather
// than delete.
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// Where a path leads once links are followed, to find the volume it lies on; the path
// itself when it does not exist (entering it will say why).
std::string Resolved(const std::string& path) {
  // A null result, for a missing path or any other failure, falls back to the path as given.
  std::unique_ptr<char, FreeDeleter> real(realpath(path.c_str(), nullptr));
  return real ? std::string(real.get()) : path;
}

// Names come back in the order read; TFolderLines::Build sorts them.
std::vector<std::string> VisibleSubfolders(const std::string& folder) {
  std::vector<win::TFolderEntry> entries;
  std::vector<std::string> names;
  // A nonzero result counts as a failed read: the list then shows no subfolders rather than
  // failing.
  if (win::ReadFolder(folder, entries) != 0) return names;  // a folder we may enter but not read
  for (win::TFolderEntry& e : entries)
    if (e.Kind == win::TEntryKind::Directory && !win::IsHiddenName(e.Name)) names.push_back(std::move(e.Name));
  return names;
}

}  // namespace

// The items hold raw pointers to these glyphs, so the glyphs must live as long as the list does.
TDirectoryListBox::TDirectoryListBox(TComponent* AOwner)
    : TCustomListBox(AOwner),
      openFolder_(LoadGlyph("OPENFOLDER")),
      closedFolder_(LoadGlyph("CLOSEDFOLDER")),
      currentFolder_(LoadGlyph("CURRENTFOLDER")) {
  directory_ = win::GetCurrentDir();
  drive_ = DriveOfPath(directory_);
  UpdateItemHeight();
}

// Clears the back links so neither control later calls into this destroyed list.
TDirectoryListBox::~TDirectoryListBox() {
  if (driveCombo_) driveCombo_->dirList_ = nullptr;
  if (fileList_) fileList_->dirList_ = nullptr;
}

void TDirectoryListBox::SetFileList(TFileListBox* value) {
  if (fileList_ == value) return;
  if (fileList_) fileList_->dirList_ = nullptr;
  fileList_ = value;
  if (fileList_) {
    // A file list follows one folder list only, so a previous folder list loses its forward link
    // and stops pushing folders to it.
    if (fileList_->dirList_ && fileList_->dirList_ != this) fileList_->dirList_->fileList_ = nullptr;
    fileList_->dirList_ = this;
  }
}

void TDirectoryListBox::CreateWnd() { BuildList(); }

void TDirectoryListBox::UpdateItemHeight() {
  // The line is at least one pixel taller than the glyph: with text 13 high and a glyph 16 high
  // the height is 17.
  SetItemHeight(std::max(vcl::TextHeight(Font()), openFolder_->Height() + 1));
}

void TDirectoryListBox::FontChanged() {
  TCustomListBox::FontChanged();
  UpdateItemHeight();
}

void TDirectoryListBox::BuildList() {
  THourglass hourglass;  // a folder on a network mount may take seconds to list
  hourglass.Show();
  const std::vector<win::TVolume> volumes = win::ReadVolumes();
  const win::TVolume* volume = win::VolumeOfPath(volumes, directory_);
  // "/" stands in when no volume holds the folder, the same fallback as DriveOfPath.
  drive_ = volume ? volume->MountPoint : std::string("/");
  const std::string fsType = volume ? volume->FsType : std::string();
  // SetDirectory and the file list compare paths by caseSensitive_; DrawItem lowers the text when
  // preserveCase_ is false.
  preserveCase_ = win::KeepsCase(fsType);
  caseSensitive_ = !win::FoldsCase(fsType);

  lines_.Build(directory_, drive_, VisibleSubfolders(directory_));
  std::vector<std::pair<std::string, TObject*>> items;
  items.reserve(lines_.Lines().size());
  for (const TFolderLine& line : lines_.Lines()) {
    TGlyph* glyph = line.Kind == TFolderLineKind::Ancestor  ? openFolder_.get()
                    : line.Kind == TFolderLineKind::Current ? currentFolder_.get()
                                                            : closedFolder_.get();
    items.emplace_back(line.Text, glyph);
  }
  Items().Assign(std::move(items));
  // The current folder's line is selected, not the first line.
  SetItemIndex(lines_.CurrentIndex());
}

void TDirectoryListBox::DriveChange(const std::string& drive) {
  if (drive == drive_) return;
  // directory_ is read back from the working folder, so it is whatever folder the change of drive
  // left current.
  win::ChangeDir(drive);
  directory_ = win::GetCurrentDir();
  drive_ = DriveOfPath(directory_);
  // While SetDirectory crosses volumes it enters the target folder itself and rebuilds once, so
  // this call stops here.
  if (crossingDrives_) return;
  BuildList();
  Change();
}

void TDirectoryListBox::EnterFolder(const std::string& path) {
  // Returning to the shown folder first makes a relative path resolve from it; this is skipped
  // when that folder no longer exists, so a removed folder does not block the move.
  if (win::DirectoryExists(directory_)) win::ChangeDir(directory_);
  win::ChangeDir(path);
  directory_ = win::GetCurrentDir();
  drive_ = DriveOfPath(directory_);
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
  // Paths are compared by the case rule of the volume currently shown.
  if (path.empty() || SamePath(path, directory_, caseSensitive_)) return;
  // Resolving links first means a link that leads onto another volume counts as a crossing.
  const std::string newDrive = DriveOfPath(Resolved(path));
  if (newDrive != drive_) {
    const std::string oldDirectory = directory_, oldDrive = drive_;
    const std::string comboDrive = driveCombo_ ? driveCombo_->Drive() : std::string();
    crossingDrives_ = true;
    try {
      // Going through the combo keeps its selection in step; its ApplyDrive calls DriveChange
      // here.
      if (driveCombo_)
        driveCombo_->SetDrive(newDrive);
      else
        DriveChange(newDrive);
      crossingDrives_ = false;
      EnterFolder(path);
    } catch (...) {
      // The lines still show the old folder: so must the rest.
      crossingDrives_ = false;
      directory_ = oldDirectory;
      drive_ = oldDrive;
      // RestoreDrive reselects the old line without calling DriveChange again.
      if (driveCombo_) driveCombo_->RestoreDrive(comboDrive);
      if (win::DirectoryExists(oldDirectory)) {
        try {
          win::ChangeDir(oldDirectory);
        } catch (const EInOutError&) {
        }
      }
      // The caller still gets the original error once the old state is back.
      throw;
    }
  } else {
    EnterFolder(path);
  }
  BuildList();
  Change();
}

void TDirectoryListBox::OpenCurrent() {
  // An index of -1 means no line is selected, and nothing happens.
  if (ItemIndex() >= 0) SetDirectory(GetItemPath(ItemIndex()));
}

void TDirectoryListBox::Change() {
  if (fileList_) fileList_->SetDirectory(directory_);
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::DblClick() {
  TCustomListBox::DblClick();
  OpenCurrent();
}

void TDirectoryListBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomListBox::KeyDown(Key, Shift);
  if (Key == VK_RETURN) {
    // Zeroing the key marks Enter as handled, so it goes no further.
    Key = 0;
    OpenCurrent();
  }
}

void TDirectoryListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  gdi::TCanvas& canvas = Canvas();
  const bool selected = (State & odSelected) != 0;
  canvas.FillRect(Rect, selected ? vcl::clHighlight : Color());
  // The object slot holds the glyph pointer that BuildList stored.
  const auto* glyph = static_cast<const TGlyph*>(Items().Objects(Index));
  int textLeft = Rect.Left + GlyphLeft(Index);
  if (glyph) {
    vcl::DrawTransparent(canvas, textLeft, Rect.Top + (Rect.Height() - glyph->Height()) / 2, glyph->Bitmap(),
                         vcl::BottomLeftColor(glyph->Bitmap()));
    textLeft += glyph->Width();
  }
  const std::string& text = Items().Strings(Index);
  // The text starts 4 pixels after the glyph and is lowered when the volume does not keep case.
  vcl::TextOut(canvas, textLeft + 4, Rect.Top, preserveCase_ ? text : rtl::LowerCase(text), Font(),
               selected ? vcl::clHighlightText : Font().Color());
}
