// The three lists in the main window: in their places, linked, with the window's settings,
// and filled for the working folder once the window shows.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Volumes.h"
#include "platform/win/WorkingFolder.h"
#include "test1/Form1.h"
#include "tests/win/TempTree.h"

namespace {

using testing_support::TTempTree;
using testing_support::TWorkingFolderGuard;

class MainWindowLists : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = win::VolumeEnvironment();
    win::VolumeEnvironment().MountTable = tree_.MakeFile("mounts", "/dev/root / ext4 rw 0 0\n");
    win::VolumeEnvironment().LabelFolder = tree_.Path("none");
    folder_ = tree_.MakeDir("Photos");
    tree_.MakeDir("Photos/2004");
    for (const char* name : {"b.JPG", "a.bmp", "c.wmf", "d.emf", "e.ico", "f.png", "g.txt"})
      tree_.MakeFile(std::string("Photos/") + name);
    win::ChangeDir(folder_);
    Application->SetTitle("Mirelune");
    Application->SetCommandLine({"mirelune"});
    form_ = std::make_unique<TForm1>(nullptr);
  }
  void TearDown() override {
    form_->BeforeDestruction();
    form_.reset();
    Application->ClearTerminated();
    win::VolumeEnvironment() = saved_;
  }

  TWorkingFolderGuard workingFolder_;
  TTempTree tree_;
  std::string folder_;
  win::TVolumeEnvironment saved_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(MainWindowLists, StandInTheirPlacesLinkedBothWays) {
  TForm1& f = *form_;
  EXPECT_EQ(dynamic_cast<TDriveComboBox*>(f.FindComponent("DriveComboBox1")), f.DriveComboBox1);
  EXPECT_EQ(dynamic_cast<TDirectoryListBox*>(f.FindComponent("DirectoryListBox1")), f.DirectoryListBox1);
  EXPECT_EQ(dynamic_cast<TFileListBox*>(f.FindComponent("FileListBox1")), f.FileListBox1);
  EXPECT_EQ(f.DriveComboBox1->DirList(), f.DirectoryListBox1);
  EXPECT_EQ(f.DirectoryListBox1->DriveCombo(), f.DriveComboBox1);
  EXPECT_EQ(f.DirectoryListBox1->FileList(), f.FileListBox1);
  EXPECT_EQ(f.FileListBox1->DirList(), f.DirectoryListBox1);
  EXPECT_EQ(f.FileListBox1->Mask(), "*.jpg;*.bmp;*.wmf;*.emf;*.ico");
  EXPECT_EQ(f.DriveComboBox1->TextCase(), tcLowerCase);
  EXPECT_FALSE(f.FileListBox1->ShowGlyphs());
  EXPECT_EQ(f.FileListBox1->FileType(), TFileType{ftNormal});
  EXPECT_EQ(f.DirectoryListBox1->Constraints().MinHeight, 25);
  EXPECT_EQ(f.FileListBox1->Constraints().MinHeight, 20);
  EXPECT_EQ(f.DirectoryListBox1->ItemHeight(), 16);
  EXPECT_EQ(f.DriveComboBox1->ItemHeight(), std::max(11, vcl::TextHeight(f.DriveComboBox1->Font())));
}

TEST_F(MainWindowLists, ShowTheWorkingFolderOnceTheWindowShows) {
  TForm1& f = *form_;
  EXPECT_EQ(f.FileListBox1->Items().Count(), 0);  // no window yet: nothing listed
  f.Show();
  EXPECT_EQ(f.DriveComboBox1->Drive(), "/");
  EXPECT_EQ(f.DriveComboBox1->Text(), "/ []");
  EXPECT_EQ(f.DirectoryListBox1->Directory(), folder_);
  EXPECT_EQ(f.DirectoryListBox1->Items()[f.DirectoryListBox1->ItemIndex()], "Photos");
  EXPECT_EQ(f.DirectoryListBox1->Items().Texts().back(), "2004");
  EXPECT_EQ(f.FileListBox1->Directory(), folder_);
  EXPECT_EQ(f.FileListBox1->Items().Texts(), (std::vector<std::string>{"a.bmp", "b.JPG", "c.wmf", "d.emf", "e.ico"}));
  EXPECT_EQ(f.FileListBox1->ItemIndex(), -1);
}

// The dark pixels of a text drawn with a font, as many as the glyphs have: on a surface
// tall enough for any font, or in a line of a list.
int InkPixels(const gdi::Dib& surface, const TRect& r) {
  int n = 0;
  for (int y = std::max(r.Top, 0); y < std::min<int>(r.Bottom, surface.Height()); ++y)
    for (int x = std::max(r.Left, 0); x < std::min<int>(r.Right, surface.Width()); ++x) {
      const gdi::COLORREF c = surface.PixelColor(x, y);
      n += (gdi::GetRValue(c) * 11 + gdi::GetGValue(c) * 16 + gdi::GetBValue(c) * 5) / 32 < 160;
    }
  return n;
}

int FreeInk(const TFont& font, const std::string& text) {
  gdi::DibHeader h;
  h.width = 400;
  h.height = -120;
  h.bitCount = 32;
  auto surface = gdi::Dib::Create(h);
  gdi::TCanvas canvas(*surface);
  canvas.FillRect(Rect(0, 0, 400, 120), gdi::kWhite);
  vcl::TextOut(canvas, 10, 40, text, font, gdi::kBlack);
  return InkPixels(*surface, Rect(0, 0, 400, 120));
}

// Accented capitals above, descenders and the underscore below.
const std::string kTallText = "ÉÀÅÇÊÎÔ_gjpqy|Été";

// Each list draws a line of tall letters at the height the window gives its lines, and
// every pixel of their glyphs shows.
TEST_F(MainWindowLists, LinesShowEveryGlyphOfTheirFontWholeAtTheirHeights) {
  TForm1& f = *form_;
  f.Show();
  const int expected = FreeInk(f.FileListBox1->Font(), kTallText);
  ASSERT_GT(expected, 100);

  f.FileListBox1->Items().Assign({{kTallText, nullptr}});
  TRect r = f.FileListBox1->ItemRect(0);
  gdi::TCanvas& files = f.FileListBox1->Canvas();
  files.ClipRect = r;
  f.FileListBox1->DrawItem(0, r, 0);
  EXPECT_EQ(r.Height(), 13);
  EXPECT_EQ(InkPixels(files.Surface(), r), expected) << "file list";

  const int folderLine = f.DirectoryListBox1->Items().Count() - 1;  // a subfolder
  f.DirectoryListBox1->Items().SetString(folderLine, kTallText);
  r = f.DirectoryListBox1->ItemRect(folderLine);
  gdi::TCanvas& dirs = f.DirectoryListBox1->Canvas();
  dirs.ClipRect = r;
  f.DirectoryListBox1->DrawItem(folderLine, r, 0);
  EXPECT_EQ(r.Height(), 16);
  // The glyph beside the text has black pixels of its own: count right of it only.
  r.Left = f.DirectoryListBox1->GlyphLeft(folderLine) + 16 + 2;
  EXPECT_EQ(InkPixels(dirs.Surface(), r), expected) << "folder list";

  // The drive list draws a line where the toolkit asks, on a surface of the line's size.
  f.DriveComboBox1->Items().SetString(0, kTallText);
  const int height = f.DriveComboBox1->ItemHeight();
  QImage shot(300, height, QImage::Format_RGB32);
  shot.fill(Qt::white);
  {
    QPainter painter(&shot);
    f.DriveComboBox1->PaintItem(&painter, 0, Rect(0, 0, 300, height), 0);
  }
  int drives = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 22; x < 300; ++x) drives += qGray(shot.pixel(x, y)) < 160;
  EXPECT_EQ(drives, expected) << "drive list";
}

}  // namespace
