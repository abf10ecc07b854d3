// The browser's models without any window: folder lines, masks, file lines, the
// hourglass position, drive lines and glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "browser/DriveLines.h"
#include "browser/FileLines.h"
#include "browser/FileMask.h"
#include "browser/FolderLines.h"
#include "browser/Glyphs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace {

using K = TFolderLineKind;

// Flattens one folder line together with its glyph indent and full path, so each test compares all
// four at once; the defaulted == checks every field, and << prints the kind as a number so a
// failing EXPECT_EQ shows readable lines.
struct LineView {
  std::string text;
  K kind;
  int glyphLeft;
  std::string path;
  friend bool operator==(const LineView&, const LineView&) = default;
  friend std::ostream& operator<<(std::ostream& os, const LineView& l) {
    return os << "{" << l.text << ", " << static_cast<int>(l.kind) << ", " << l.glyphLeft << ", " << l.path << "}";
  }
};

// Reads each line by index and asks the model for GlyphLeft(i) and PathOf(i), so indent and path
// are checked through the same calls the list uses.
std::vector<LineView> View(const TFolderLines& lines) {
  std::vector<LineView> out;
  for (int i = 0; i < lines.Count(); ++i)
    out.push_back({lines.Lines()[static_cast<size_t>(i)].Text, lines.Lines()[static_cast<size_t>(i)].Kind,
                   lines.GlyphLeft(i), lines.PathOf(i)});
  return out;
}

// Subfolders are sorted without regard to case: "Boot" falls between "bin" and "etc". At the root
// the current line is indented 2 and its subfolders 10.
TEST(FolderLines, AtTheRootOneCurrentLineThenTheSortedSubfolders) {
  TFolderLines lines;
  lines.Build("/", "/", {"usr", "Boot", "etc", "bin"});
  const std::vector<LineView> expected{{"/", K::Current, 2, "/"},
                                       {"bin", K::Subfolder, 10, "/bin"},
                                       {"Boot", K::Subfolder, 10, "/Boot"},
                                       {"etc", K::Subfolder, 10, "/etc"},
                                       {"usr", K::Subfolder, 10, "/usr"}};
  EXPECT_EQ(View(lines), expected);
  EXPECT_EQ(lines.CurrentIndex(), 0);
  EXPECT_EQ(lines.Depth(), 1);
}

// Each ancestor is 4 pixels further in than the one before (2, 6, 10, 14), the current folder
// follows at 18 and its subfolders at 22; "Ete" sorts between "automne" and "noel", again ignoring
// case.
TEST(FolderLines, DeepInATreeEachAncestorOneStepFurtherIn) {
  TFolderLines lines;
  lines.Build("/home/anne/Photos/2004", "/", {"noel", "Ete", "automne"});
  const std::vector<LineView> expected{{"/", K::Ancestor, 2, "/"},
                                       {"home", K::Ancestor, 6, "/home"},
                                       {"anne", K::Ancestor, 10, "/home/anne"},
                                       {"Photos", K::Ancestor, 14, "/home/anne/Photos"},
                                       {"2004", K::Current, 18, "/home/anne/Photos/2004"},
                                       {"automne", K::Subfolder, 22, "/home/anne/Photos/2004/automne"},
                                       {"Ete", K::Subfolder, 22, "/home/anne/Photos/2004/Ete"},
                                       {"noel", K::Subfolder, 22, "/home/anne/Photos/2004/noel"}};
  EXPECT_EQ(View(lines), expected);
  EXPECT_EQ(lines.CurrentIndex(), 4);
  EXPECT_EQ(lines.Depth(), 4);
}

// The mount point is a single line whose text is its whole path, and the steps below it are
// counted from there, so "Photos" sits at 6 rather than 10.
TEST(FolderLines, OnAnotherVolumeTheMountPointIsTheRootLine) {
  TFolderLines lines;
  lines.Build("/media/cle/Photos/2004", "/media/cle", {"b"});
  const std::vector<LineView> expected{{"/media/cle", K::Ancestor, 2, "/media/cle"},
                                       {"Photos", K::Ancestor, 6, "/media/cle/Photos"},
                                       {"2004", K::Current, 10, "/media/cle/Photos/2004"},
                                       {"b", K::Subfolder, 14, "/media/cle/Photos/2004/b"}};
  EXPECT_EQ(View(lines), expected);

  lines.Build("/media/cle", "/media/cle", {"DCIM"});
  const std::vector<LineView> atRoot{{"/media/cle", K::Current, 2, "/media/cle"},
                                     {"DCIM", K::Subfolder, 10, "/media/cle/DCIM"}};
  EXPECT_EQ(View(lines), atRoot);
  // Indexes outside 0..Count()-1, here -1 and 2 for two lines, give an empty path.
  EXPECT_EQ(lines.PathOf(-1), "");
  EXPECT_EQ(lines.PathOf(2), "");
}

// A trailing separator on the folder is not doubled. The third argument of SamePath chooses
// case-sensitive comparison when true.
TEST(Paths, JoinWithOneSeparatorAndCompareByTheVolumesRule) {
  EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
  EXPECT_EQ(JoinPath("/home", "a.jpg"), "/home/a.jpg");
  EXPECT_EQ(JoinPath("/home/", "a.jpg"), "/home/a.jpg");
  EXPECT_TRUE(SamePath("/a/B", "/a/B", true));
  EXPECT_FALSE(SamePath("/a/B", "/a/b", true));
  EXPECT_TRUE(SamePath("/a/B", "/a/b", false));
}

struct MaskCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// Each MaskCase is one pattern with no semicolon, one name and whether Matches should accept it.
class MaskMatching : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskMatching, IgnoresCaseAndFollowsTheWildcards) {
  const TFileMask mask(GetParam().pattern);
  ASSERT_EQ(mask.Count(), 1);
  EXPECT_EQ(mask.Matches(0, GetParam().name), GetParam().matches) << GetParam().pattern << " " << GetParam().name;
}

// A pattern must cover the whole name: "*.jpg" rejects "photo.jpg.txt" and "photo.jpeg". An empty
// pattern matches nothing. An accent is not dropped, so "e*" misses "Été", while the Kelvin sign
// folds to "k".
INSTANTIATE_TEST_SUITE_P(
    Patterns, MaskMatching,
    testing::Values(MaskCase{"*.jpg", "photo.jpg", true}, MaskCase{"*.jpg", "PHOTO.JPG", true},
                    MaskCase{"*.jpg", "photo.JpG", true}, MaskCase{"*.jpg", "photo.jpeg", false},
                    MaskCase{"*.jpg", "photo.jpg.txt", false}, MaskCase{"*.jpg", "jpg", false},
                    MaskCase{"*.*", "README", true}, MaskCase{"*", "a.b", true}, MaskCase{"", "a", false},
                    MaskCase{"IMG_????.jpg", "img_0042.JPG", true}, MaskCase{"IMG_????.jpg", "img_42.jpg", false},
                    MaskCase{"*.[jb]*", "a.BMP", true}, MaskCase{"*.[jb]*", "a.png", false},
                    MaskCase{"photo*", "Photo-1.png", true}, MaskCase{"*été.jpg", "un été.jpg", true},
                    MaskCase{"*.jp?", "a.JPE", true},
                    // Case beyond ASCII, and "?" for one character however many bytes it takes.
                    MaskCase{"é*", "Été.jpg", true}, MaskCase{"*.JPG", "ÉTÉ.jpg", true}, MaskCase{"e*", "Été.jpg", false},
                    MaskCase{"?té.jpg", "Été.jpg", true}, MaskCase{"??té.jpg", "Été.jpg", false},
                    MaskCase{"*.k", "a.\u212A", true}, MaskCase{"[é]*", "Été", true}));

// The empty piece between ";;" is kept as pattern 2 so later indexes keep their places, and it
// matches no name.
TEST(Mask, SplitsAtSemicolonsKeepingTheOrder) {
  const TFileMask mask("*.jpg;*.bmp;;*.ico");
  ASSERT_EQ(mask.Count(), 4);
  EXPECT_EQ(mask.Pattern(0), "*.jpg");
  EXPECT_EQ(mask.Pattern(1), "*.bmp");
  EXPECT_EQ(mask.Pattern(2), "");
  EXPECT_EQ(mask.Pattern(3), "*.ico");
  EXPECT_TRUE(mask.Matches(1, "x.BMP"));
  EXPECT_FALSE(mask.Matches(2, "x.bmp"));
}

std::vector<std::string> Texts(const std::vector<TFileLine>& lines) {
  std::vector<std::string> t;
  for (const auto& l : lines) t.push_back(l.Text);
  return t;
}

// Results go pattern by pattern in mask order, and within one pattern in entry order, unsorted:
// "b.jpg" comes before "A.JPG". "d.jpg.bmp" matches both "*.bmp" and "*.JPG.*", so it appears
// twice. ".cache.jpg" matches "*.jpg" but is left out. With attributes 0, the directory and the
// Other entry are skipped too.
TEST(FileLines, PlainMatchingFilesPatternByPatternAndTwiceWhenTwoMatch) {
  using win::TEntryKind;
  const std::vector<win::TFolderEntry> entries{
      {"b.jpg", TEntryKind::File},    {"NOTES.TXT", TEntryKind::File}, {"A.JPG", TEntryKind::File},
      {".cache.jpg", TEntryKind::File}, {"dir.jpg", TEntryKind::Directory}, {"fifo.jpg", TEntryKind::Other},
      {"c.bmp", TEntryKind::File},    {"d.jpg.bmp", TEntryKind::File}};
  const auto lines = CollectFileLines(entries, TFileMask("*.bmp;*.jpg;*.JPG.*"), 0);
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"c.bmp", "d.jpg.bmp", "b.jpg", "A.JPG", "d.jpg.bmp"}));
  for (const auto& l : lines) EXPECT_EQ(l.Glyph, TFileGlyphKind::Unknown);

  // Asking for faDirectory adds the matching directory, its name in brackets and with the Folder
  // glyph.
  const auto withFolders = CollectFileLines(entries, TFileMask("*.jpg"), win::faDirectory);
  EXPECT_EQ(Texts(withFolders), (std::vector<std::string>{"b.jpg", "A.JPG", "[dir.jpg]"}));
  EXPECT_EQ(withFolders[2].Glyph, TFileGlyphKind::Folder);
}

TEST(FileLines, ProgramsGetTheExecutableGlyph) {
  // The test is on the last extension only, in any case: "a.exe.jpg" and "a.bat~" fail, ".cmd" is
  // not counted and a bare "exe" is no extension.
  for (const char* name : {"setup.exe", "RUN.BAT", "a.Com", "x.pif"}) EXPECT_TRUE(IsExecutableName(name)) << name;
  for (const char* name : {"exe", "a.exe.jpg", "a.bat~", "a.cmd"}) EXPECT_FALSE(IsExecutableName(name)) << name;
  const auto lines = CollectFileLines({{"Setup.EXE", win::TEntryKind::File}}, TFileMask("*.*"), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Glyph, TFileGlyphKind::Executable);
}

struct DriveCase {
  win::TDriveType type;
  const char* source;
  const char* label;
  const char* text;
  TDriveGlyphKind glyph;
};

class DriveLineTexts : public testing::TestWithParam<DriveCase> {};

// Every case mounts at "/media/x", so Drive must always equal the mount point whatever the text
// shows.
TEST_P(DriveLineTexts, FollowTheVolumeType) {
  const DriveCase& c = GetParam();
  const auto lines = BuildDriveLines({win::TVolume{"/media/x", c.source, "fs", c.type, c.label}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Text, c.text);
  EXPECT_EQ(lines[0].Drive, "/media/x");
  EXPECT_EQ(lines[0].Glyph, c.glyph);
}

// Fixed, CD-ROM and RAM volumes show "[label]", brackets kept even when empty. A removable volume
// with no label shows just its path. A remote one shows its source, or "[label]" when the source
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Types, DriveLineTexts,
    testing::Values(DriveCase{win::TDriveType::Fixed, "/dev/sda1", "Photos", "/media/x [Photos]", TDriveGlyphKind::Hard},
                    DriveCase{win::TDriveType::Fixed, "/dev/sda1", "", "/media/x []", TDriveGlyphKind::Hard},
                    DriveCase{win::TDriveType::Removable, "/dev/sdb1", "", "/media/x", TDriveGlyphKind::Floppy},
                    DriveCase{win::TDriveType::Remote, "//serveur/photos", "", "/media/x //serveur/photos",
                              TDriveGlyphKind::Network},
                    DriveCase{win::TDriveType::Remote, "", "Partage", "/media/x [Partage]", TDriveGlyphKind::Network},
                    DriveCase{win::TDriveType::CDROM, "/dev/sr0", "VACANCES", "/media/x [VACANCES]",
                              TDriveGlyphKind::CDROM},
                    DriveCase{win::TDriveType::RAMDisk, "tmpfs", "", "/media/x []", TDriveGlyphKind::RAM}));

// A volume of Unknown type gives no line at all, so the drive list never shows it.
TEST(DriveLines, VolumesOfUnknownTypeHaveNoLine) {
  EXPECT_TRUE(BuildDriveLines({win::TVolume{"/x", "", "", win::TDriveType::Unknown, ""}}).empty());
}

// Drive glyphs are 16 x 11 with 4 bits per pixel; folder and file glyphs are 16 x 15. The
// bottom-left pixel of each is teal, the colour the test name calls transparent.
TEST(Glyphs, EachHasItsSizeSixteenColoursAndATransparentCorner) {
  const gdi::COLORREF teal = gdi::RGB(0, 128, 128);
  for (const char* name : {"FLOPPY", "HARD", "NETWORK", "CDROM", "RAM"}) {
    const auto g = LoadGlyph(name);
    EXPECT_EQ(g->Width(), 16) << name;
    EXPECT_EQ(g->Height(), 11) << name;
    EXPECT_EQ(g->Bitmap().BitCount(), 4) << name;
    EXPECT_EQ(g->Bitmap().PixelColor(0, g->Height() - 1), teal) << name;
  }
  for (const char* name : {"OPENFOLDER", "CLOSEDFOLDER", "CURRENTFOLDER", "EXECUTABLE", "UNKNOWNFILE"}) {
    const auto g = LoadGlyph(name);
    EXPECT_EQ(g->Width(), 16) << name;
    EXPECT_EQ(g->Height(), 15) << name;
    EXPECT_EQ(g->Bitmap().PixelColor(0, g->Height() - 1), teal) << name;
    // Every glyph draws something opaque in its middle rows.
    int opaque = 0;
    // Row 7 is the middle of a 15-row glyph; more than 4 of its 16 pixels must differ from teal.
    for (int x = 0; x < 16; ++x) opaque += g->Bitmap().PixelColor(x, 7) != teal;
    EXPECT_GT(opaque, 4) << name;
  }
  // A name that is not one of the glyphs throws Exception instead of giving an empty bitmap.
  EXPECT_THROW(LoadGlyph("MAINICON"), Exception);
}

}  // namespace
