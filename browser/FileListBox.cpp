/*
 * Shows a folder's entries that pass the mask and the file-type filter, each with an optional
 * glyph, in the list's sorted order. ReadFileNames makes directory_ the working folder, reads
 * entries through the overridable ReadEntries, filters them with CollectFileLines, attaches glyphs
 * and passes the lines to FillLines. SetDirectory, SetMask and SetFileType each trigger a refill,
 * and the linked folder list calls SetDirectory from its Change. lastSelection_ lets Click raise
 * OnChange only when the selected line has moved.
 */
#include "browser/FileListBox.h"

#include <algorithm>

#include "browser/DirectoryListBox.h"
#include "browser/FileLines.h"
#include "browser/FileMask.h"
#include "browser/FolderLines.h"
#include "browser/Hourglass.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/FileSearch.h"
#include "platform/win/Volumes.h"
#include "platform/win/WorkingFolder.h"

TFileListBox::TFileListBox(TComponent* AOwner)
    : TCustomListBox(AOwner),
      executable_(LoadGlyph("EXECUTABLE")),
      closedFolder_(LoadGlyph("CLOSEDFOLDER")),
      unknownFile_(LoadGlyph("UNKNOWNFILE")) {
  // Sorting is left to the list, so FillLines can pass the lines in any order.
  SetSorted(true);
  directory_ = win::GetCurrentDir();
  UpdateItemHeight();
}

TFileListBox::~TFileListBox() {
  if (dirList_) dirList_->fileList_ = nullptr;
}

void TFileListBox::UpdateItemHeight() {
  const int text = vcl::TextHeight(Font());
  // Glyphs are one pixel shorter than the line; without glyphs the line is as tall as the text.
  SetItemHeight(showGlyphs_ ? std::max(text, executable_->Height() + 1) : text);
}

void TFileListBox::FontChanged() {
  TCustomListBox::FontChanged();
  UpdateItemHeight();
}

void TFileListBox::SetShowGlyphs(bool value) {
  if (value == showGlyphs_) return;
  showGlyphs_ = value;
  UpdateItemHeight();
  Invalidate();
}

// The first fill happens here, because ReadFileNames does nothing until the window exists.
void TFileListBox::CreateWnd() { ReadFileNames(); }

// Case is ignored where the volume ignores it, as the folder list compares.
void TFileListBox::SetDirectory(const std::string& path) {
  // With no folder list linked, paths are compared exactly.
  const bool caseSensitive = !dirList_ || dirList_->CaseSensitive();
  if (SamePath(path, directory_, caseSensitive)) return;
  // As in the folder list, returning to the shown folder first makes a relative path resolve from
  // it.
  if (win::DirectoryExists(directory_)) win::ChangeDir(directory_);
  win::ChangeDir(path);
  // Reading directory_ back from the working folder keeps it a full path.
  directory_ = win::GetCurrentDir();
  ReadFileNames();
}

void TFileListBox::SetMask(const std::string& value) {
  if (value == mask_) return;
  mask_ = value;
  ReadFileNames();
}

void TFileListBox::SetFileType(TFileType value) {
  if (value == fileType_) return;
  fileType_ = value;
  ReadFileNames();
}

TGlyph* TFileListBox::GlyphFor(int kind) const {
  switch (static_cast<TFileGlyphKind>(kind)) {
    case TFileGlyphKind::Executable: return executable_.get();
    case TFileGlyphKind::Folder: return closedFolder_.get();
    case TFileGlyphKind::Unknown: return unknownFile_.get();
  }
  // An unknown kind falls back to the unknown-file glyph, so every line gets one.
  return unknownFile_.get();
}

void TFileListBox::ReadFileNames() {
  if (!HandleAllocated()) return;
  THourglass hourglass;
  hourglass.Show();
  // Entering the folder comes before any reading, so a folder that cannot be entered raises before
  // the lines are touched.
  win::ChangeDir(directory_);
  std::vector<win::TFolderEntry> entries;
  ReadEntries(directory_, entries);
  // The mask is compiled again on each refill.
  std::vector<TFileLine> found = CollectFileLines(entries, TFileMask(mask_), fileType_.AttributeFilter());

  std::vector<std::pair<std::string, TObject*>> lines;
  lines.reserve(found.size());
  for (TFileLine& line : found) lines.emplace_back(std::move(line.Text), GlyphFor(static_cast<int>(line.Glyph)));
  // FillLines clears the selection, so Change records -1 as the last selection.
  FillLines(std::move(lines));
  Change();
}

void TFileListBox::ReadEntries(const std::string& folder, std::vector<win::TFolderEntry>& entries) {
  // The result is ignored: a failed read leaves the entries empty and the list blank.
  win::ReadFolder(folder, entries);  // a folder that may be entered but not read lists nothing
}

void TFileListBox::FillLines(std::vector<std::pair<std::string, TObject*>> lines) {
  Items().Assign(std::move(lines));
  SetItemIndex(-1);
}

void TFileListBox::Change() {
  // Click compares against this value to tell a real change of selection from a repeated click.
  lastSelection_ = ItemIndex();
  if (OnChange) OnChange(this);
}

void TFileListBox::Click() {
  TCustomListBox::Click();
  if (ItemIndex() != lastSelection_) Change();
}

std::string TFileListBox::FileName() const {
  if (ItemIndex() < 0) return {};
  // JoinPath avoids a doubled "/" when directory_ is a root that ends in one.
  return JoinPath(directory_, Items().Strings(ItemIndex()));
}

void TFileListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  gdi::TCanvas& canvas = Canvas();
  const bool selected = (State & odSelected) != 0;
  canvas.FillRect(Rect, selected ? vcl::clHighlight : Color());
  const gdi::COLORREF color = selected ? vcl::clHighlightText : Font().Color();
  const auto* glyph = static_cast<const TGlyph*>(Items().Objects(Index));
  if (showGlyphs_ && glyph) {
    vcl::DrawTransparent(canvas, Rect.Left + 2, Rect.Top + (Rect.Height() - glyph->Height()) / 2, glyph->Bitmap(),
                         vcl::BottomLeftColor(glyph->Bitmap()));
    vcl::TextOut(canvas, Rect.Left + glyph->Width() + 6, Rect.Top + (Rect.Height() - vcl::TextHeight(Font())) / 2,
                 Items().Strings(Index), Font(), color);
  } else {
    // Without glyphs the text sits at the top of the line rather than centred.
    vcl::TextOut(canvas, Rect.Left + 2, Rect.Top, Items().Strings(Index), Font(), color);
  }
}
