/*
 * Lists the mounted volumes, with drives_ holding each line's mount point in step with the items.
 * A pick by the user goes from Change to SetDrive to ApplyDrive, which selects the line, calls
 * DriveChange on the linked folder list and raises the base class's change. RestoreDrive only
 * reselects a line; the folder list uses it to undo a refused move across volumes. The link with
 * the folder list is kept in both directions and is cleared by whichever side is destroyed.
 */
#include "browser/DriveComboBox.h"

#include <algorithm>

#include "browser/DirectoryListBox.h"
#include "browser/DriveLines.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Volumes.h"
#include "platform/win/WorkingFolder.h"

// Falls back to "/" when no volume holds the path; the folder list relies on the same fallback.
std::string DriveOfPath(const std::string& path) {
  const std::vector<win::TVolume> volumes = win::ReadVolumes();
  const win::TVolume* v = win::VolumeOfPath(volumes, path);
  return v ? v->MountPoint : std::string("/");
}

TDriveComboBox::TDriveComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner),
      floppy_(LoadGlyph("FLOPPY")),
      hard_(LoadGlyph("HARD")),
      network_(LoadGlyph("NETWORK")),
      cdrom_(LoadGlyph("CDROM")),
      ram_(LoadGlyph("RAM")) {
  // Owner-drawn fixed style makes every line go through DrawItem.
  SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  // The combo starts on the drive of the process's working folder.
  drive_ = DriveOfPath(win::GetCurrentDir());
  UpdateItemHeight();
}

TDriveComboBox::~TDriveComboBox() {
  if (dirList_) dirList_->driveCombo_ = nullptr;
}

void TDriveComboBox::SetDirList(TDirectoryListBox* value) {
  if (dirList_ == value) return;
  if (dirList_) dirList_->driveCombo_ = nullptr;
  dirList_ = value;
  if (dirList_) {
    // A folder list links to one combo only, so a previous combo loses its link.
    if (dirList_->driveCombo_ && dirList_->driveCombo_ != this) dirList_->driveCombo_->dirList_ = nullptr;
    dirList_->driveCombo_ = this;
  }
}

void TDriveComboBox::SetTextCase(TTextCase value) {
  if (value == textCase_) return;
  textCase_ = value;
  // Before the window exists there are no lines to rebuild; CreateWnd builds them.
  if (HandleAllocated()) BuildList();
}

const TGlyph* TDriveComboBox::GlyphFor(int kind) const {
  switch (static_cast<TDriveGlyphKind>(kind)) {
    case TDriveGlyphKind::Floppy: return floppy_.get();
    case TDriveGlyphKind::Hard: return hard_.get();
    case TDriveGlyphKind::Network: return network_.get();
    case TDriveGlyphKind::CDROM: return cdrom_.get();
    case TDriveGlyphKind::RAM: return ram_.get();
  }
  // An unknown kind gets no glyph, and DrawItem then keeps the default text indent.
  return nullptr;
}

// Mount points are paths and keep their case whatever the text case: shown as stored.
void TDriveComboBox::BuildList() {
  const std::vector<TDriveLine> lines = BuildDriveLines(win::ReadVolumes());
  std::vector<std::pair<std::string, TObject*>> items;
  drives_.clear();
  for (const TDriveLine& line : lines) {
    // Items store a TObject*, so constness is cast away here; DrawItem casts it back to const.
    items.emplace_back(line.Text, const_cast<TGlyph*>(GlyphFor(static_cast<int>(line.Glyph))));
    drives_.push_back(line.Drive);
  }
  Items().Assign(std::move(items));
  // Reapplying the kept drive reselects its line in the new list and notifies the folder list,
  // whose DriveChange returns at once when the drive is unchanged.
  ApplyDrive(drive_);
}

void TDriveComboBox::CreateWnd() { BuildList(); }

int TDriveComboBox::LineOfDrive(const std::string& drive) const {
  // -1 means no line, and SetItemIndex(-1) then leaves nothing selected.
  if (drive.empty()) return -1;
  const auto it = std::find(drives_.begin(), drives_.end(), drive);
  return it == drives_.end() ? -1 : static_cast<int>(it - drives_.begin());
}

void TDriveComboBox::SetDrive(const std::string& drive) {
  // With no line selected the same drive is still applied, for example when it was missing from an
  // earlier list.
  if (ItemIndex() >= 0 && drive == drive_) return;
  ApplyDrive(drive);
}

void TDriveComboBox::ApplyDrive(const std::string& drive) {
  drive_ = drive;
  SetItemIndex(LineOfDrive(drive_));
  // An empty drive is not passed on, so the folder list stays where it is.
  if (dirList_ && !drive_.empty()) dirList_->DriveChange(drive_);
  TCustomComboBox::Change();
}

void TDriveComboBox::RestoreDrive(const std::string& drive) {
  drive_ = drive;
  SetItemIndex(LineOfDrive(drive_));
}

void TDriveComboBox::Change() {
  // A change that leaves no line selected is ignored.
  if (ItemIndex() >= 0) SetDrive(LineDrive(ItemIndex()));
}

bool TDriveComboBox::CharacterTyped(const std::string& text) {
  // The search starts from the selected line, so typing the same character again steps through the
  // lines that start with it; with no match the selection stays as it is.
  const int line = Items().NextStartingWith(ItemIndex(), text);
  if (line >= 0) SelectByUser(line);
  return true;
}

void TDriveComboBox::UpdateItemHeight() { SetItemHeight(std::max(vcl::TextHeight(Font()), floppy_->Height())); }

void TDriveComboBox::FontChanged() {
  TCustomComboBox::FontChanged();
  UpdateItemHeight();
  if (HandleAllocated()) BuildList();
}

void TDriveComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  gdi::TCanvas& canvas = Canvas();
  const bool selected = (State & odSelected) != 0;
  canvas.FillRect(Rect, selected ? vcl::clHighlight : Color());
  const auto* glyph = static_cast<const TGlyph*>(Items().Objects(Index));
  // Without a glyph, the text keeps the indent a glyph 16 pixels wide would give it, so all lines
  // line up.
  int textLeft = Rect.Left + 16 + 6;
  if (glyph) {
    vcl::DrawTransparent(canvas, Rect.Left + 2, Rect.Top + (Rect.Height() - glyph->Height()) / 2, glyph->Bitmap(),
                         vcl::BottomLeftColor(glyph->Bitmap()));
    textLeft = Rect.Left + glyph->Width() + 6;
  }
  // The text is centred vertically in the line.
  vcl::TextOut(canvas, textLeft, Rect.Top + (Rect.Height() - vcl::TextHeight(Font())) / 2, Items().Strings(Index),
               Font(), selected ? vcl::clHighlightText : Font().Color());
}
