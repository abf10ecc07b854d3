// The picture container and the registry of extensions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "picture/Bitmap.h"
#include "picture/FileFormatsList.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A graphic kind for the tests: reads any file; "bad" content raises EInvalidGraphic.
class TTestGraphic : public TGraphic {
  MIRELUNE_GRAPHIC_KIND()

 public:
  void Render(gdi::TCanvas&, const TRect&) override {}
  // Width is the number of bytes loaded and IsEmpty is true when none were, so the tests can tell
  // what a load read: "abc" gives 3 and "hello" gives 5.
  bool IsEmpty() override { return bytes.empty(); }
  int32_t Width() override { return static_cast<int32_t>(bytes.size()); }
  int32_t Height() override { return 1; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  // Takes every remaining byte and only then checks them, so the content exactly equal to "bad"
  // raises after this object has already stored it; the container test relies on the previous
  // graphic staying in place, not on this object.
  void LoadStream(TStream& s) override {
    bytes = ReadRest(s);
    if (std::string(bytes.begin(), bytes.end()) == "bad") throw EInvalidGraphic("mauvais contenu");
  }
  // Writes the bytes alone, with no length or name; the class name seen at the front of the stored
  // form in the round-trip test is written by the picture, not here.
  void SaveStream(TStream& s) override { s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }
  void LoadClipboardData(gdi::TClipboardFormat, const gdi::HCLIPDATA&, const gdi::HPALETTE&) override {}
  void SaveClipboardData(gdi::TClipboardFormat&, gdi::HCLIPDATA&, gdi::HPALETTE&) override {}
  std::vector<uint8_t> bytes;
};
// TGraphic is given as the parent kind; the derived kind below names this one as its parent, which
// is what lets removing this kind also remove the derived one.
MIRELUNE_DEFINE_GRAPHIC_KIND(TTestGraphic, TGraphic)

class TDerivedTestGraphic : public TTestGraphic {
  MIRELUNE_GRAPHIC_KIND()
};
MIRELUNE_DEFINE_GRAPHIC_KIND(TDerivedTestGraphic, TTestGraphic)

class PictureTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after the process id, so runs in separate processes do not share
  // files, and it gets a fresh "tst" row, because several tests unregister the kind.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("mirelune-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    RegisterFormat("tst", "test", TTestGraphic::StaticClass());
    // Counts every change notice and checks that its sender is the container itself, even when the
    // change starts in the held graphic.
    picture_.OnChange = [this](TObject* sender) {
      ++changes_;
      EXPECT_EQ(sender, &picture_);
    };
  }
  void TearDown() override {
    // Removes the test kind so that later tests start from the built-in rows; this also covers a
    // derived kind registered during the test.
    UnregisterGraphicKind(TTestGraphic::StaticClass());
    std::filesystem::remove_all(dir_);
  }
  // Creates any missing parent folders, writes the content as is, and returns the full path for
  // LoadFile.
  std::string Write(const std::string& name, const std::string& content) {
    const auto path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path dir_;
  TPicture picture_;
  int changes_ = 0;
};

TEST_F(PictureTest, BuiltInRowsComeFirstInOrder) {
  const auto& e = FormatRegistry().Entries();
  // Guards the indexing below; extra rows, such as "tst" from SetUp, may follow the four built-in
  // ones.
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(e[0].Ext, "wmf");
  EXPECT_EQ(e[0].DescText, "Métafichiers");
  EXPECT_EQ(e[0].Kind, &TMetafile::StaticClass());
  EXPECT_EQ(e[1].Ext, "emf");
  EXPECT_EQ(e[1].DescText, "Métafichiers évolués");
  EXPECT_EQ(e[2].Ext, "ico");
  EXPECT_EQ(e[2].Kind, &TIcon::StaticClass());
  EXPECT_EQ(e[3].Ext, "bmp");
  EXPECT_EQ(e[3].DescText, "Bitmaps");
  EXPECT_EQ(e[3].Kind, &TBitmap::StaticClass());
}

struct ExtCase {
  const char* name;
  const char* ext;
};

class ExtensionTest : public ::testing::TestWithParam<ExtCase> {};

// The extension is the text after the last dot, but only when no separator comes after that dot:
// "vacances.2003.bmp" gives "bmp", while "/mes.photos/image" and "c:image" give "", and so does a
// name ending in a dot.
TEST_P(ExtensionTest, TakesTextAfterLastDotUnlessASeparatorFollows) {
  EXPECT_EQ(GraphicExtension(GetParam().name), GetParam().ext);
}

INSTANTIATE_TEST_SUITE_P(Names, ExtensionTest,
                         ::testing::Values(ExtCase{"/p/a.JPG", "JPG"}, ExtCase{"/p/a.Jpeg", "Jpeg"},
                                           ExtCase{"a.txt", "txt"}, ExtCase{"/p/IMAGE.GIF", "GIF"},
                                           ExtCase{"/p/sans", ""}, ExtCase{"/p/fin.", ""},
                                           ExtCase{"/mes.photos/image", ""}, ExtCase{"c:image", ""},
                                           ExtCase{"vacances.2003.bmp", "bmp"}, ExtCase{"", ""}));

// A second row for "bmp" shadows the built-in one, and removing the test kind brings the built-in
// one back. Later rows are therefore searched first, and removal drops rows rather than restoring
// a replaced one.
TEST_F(PictureTest, LookupLowersTheExtensionAndLaterRowsWin) {
  EXPECT_EQ(FormatRegistry().FindByExt("TST"), &TTestGraphic::StaticClass());
  EXPECT_EQ(FormatRegistry().FindByExt("BMP"), &TBitmap::StaticClass());
  EXPECT_EQ(FormatRegistry().FindByExt(""), nullptr);
  RegisterFormat("bmp", "override", TTestGraphic::StaticClass());
  EXPECT_EQ(FormatRegistry().FindByExt("bmp"), &TTestGraphic::StaticClass());
  FormatRegistry().RemoveKind(TTestGraphic::StaticClass());
  EXPECT_EQ(FormatRegistry().FindByExt("bmp"), &TBitmap::StaticClass());
}

TEST_F(PictureTest, FindByClassNameIsExact) {
  EXPECT_EQ(FormatRegistry().FindByClassName("TBitmap"), &TBitmap::StaticClass());
  EXPECT_EQ(FormatRegistry().FindByClassName("tbitmap"), nullptr);
}

TEST_F(PictureTest, RemoveKindRemovesDerivedKinds) {
  RegisterFormat("drv", "derived", TDerivedTestGraphic::StaticClass());
  ASSERT_EQ(FormatRegistry().FindByExt("drv"), &TDerivedTestGraphic::StaticClass());
  // Unregistering the base kind also drops the "drv" row of its derived kind, while rows of
  // unrelated kinds such as bmp stay.
  UnregisterGraphicKind(TTestGraphic::StaticClass());
  EXPECT_EQ(FormatRegistry().FindByExt("drv"), nullptr);
  EXPECT_EQ(FormatRegistry().FindByExt("tst"), nullptr);
  EXPECT_EQ(FormatRegistry().FindByExt("bmp"), &TBitmap::StaticClass());
}

struct UnknownCase {
  const char* file;
  const char* message;
};
// Combines the fixture with parameters so each case can check the container's graphic and change
// count.
class UnknownExtensionTest : public PictureTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownExtensionTest, RaisesWithTheExtensionAsWritten) {
  try {
    // None of these files exist, yet the error is about the extension, so the lookup fails before
    // any opening is attempted; the message keeps the case as written ("(.GIF)") and shows "(.)"
    // when there is no extension.
    picture_.LoadFile(GetParam().file);
    FAIL() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(picture_.Graphic(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnknownExtensionTest,
    ::testing::Values(UnknownCase{"/x/notes.txt", "Extension de fichier image inconnue (.txt)"},
                      UnknownCase{"/x/ANIM.GIF", "Extension de fichier image inconnue (.GIF)"},
                      UnknownCase{"/x/sans", "Extension de fichier image inconnue (.)"},
                      UnknownCase{"/x/fin.", "Extension de fichier image inconnue (.)"},
                      UnknownCase{"/mes.photos/image", "Extension de fichier image inconnue (.)"},
                      UnknownCase{"", "Extension de fichier image inconnue (.)"}));

TEST_F(PictureTest, LoadsThroughTheRegisteredKindInAnyCase) {
  // The lookup is case-blind and uses the last dot ("d.2003.tst" is a tst). Each successful load
  // sends exactly one change notice, four in all.
  for (const char* name : {"a.tst", "b.TST", "c.Tst", "d.2003.tst"}) {
    picture_.LoadFile(Write(name, "abc"));
    ASSERT_NE(picture_.Graphic(), nullptr);
    EXPECT_EQ(&picture_.Graphic()->ClassType(), &TTestGraphic::StaticClass());
    EXPECT_EQ(picture_.Width(), 3);
  }
  EXPECT_EQ(changes_, 4);
}

TEST_F(PictureTest, FailedLoadKeepsThePreviousGraphicAndNotifiesNothing) {
  picture_.LoadFile(Write("good.tst", "good"));
  TGraphic* before = picture_.Graphic();
  // Resets the counter after the good load so only the failed loads are counted.
  changes_ = 0;

  EXPECT_THROW(picture_.LoadFile(Write("bad.tst", "bad")), EInvalidGraphic);
  EXPECT_EQ(picture_.Graphic(), before);

  const std::string missing = (dir_ / "absent.tst").string();
  try {
    // A missing file fails on opening with the full path in the French message. Like the bad
    // content, it leaves the old graphic in place and sends no notice.
    picture_.LoadFile(missing);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + missing);
  }
  EXPECT_EQ(picture_.Graphic(), before);
  EXPECT_EQ(changes_, 0);
}

TEST_F(PictureTest, AFolderIsNoFileToOpen) {
  // A folder whose name carries a known extension passes the lookup but must fail as a file that
  // cannot be opened.
  std::filesystem::create_directories(dir_ / "dossier.tst");
  EXPECT_THROW(picture_.LoadFile((dir_ / "dossier.tst").string()), EFOpenError);
}

TEST_F(PictureTest, AssigningNoneToAnEmptyContainerNotifiesOnce) {
  // Setting no graphic on an already empty container still sends one notice.
  picture_.SetGraphic(nullptr);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(picture_.Graphic(), nullptr);
}

TEST_F(PictureTest, ProgressReachesTheOwnerUnchanged) {
  picture_.LoadFile(Write("p.tst", "x"));
  TObject* seen = nullptr;
  TRect seenRect{};
  int calls = 0;
  picture_.OnProgress = [&](TObject* s, TProgressStage st, uint8_t pct, bool redraw, const TRect& r,
                            const std::string& m) {
    ++calls;
    seen = s;
    seenRect = r;
    EXPECT_EQ(st, TProgressStage::Running);
    EXPECT_EQ(pct, 42);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(m, "m");
  };
  TGraphic* g = picture_.Graphic();
  // Unlike change notices, progress is passed on with the graphic, not the container, as sender,
  // and with every argument unchanged.
  g->ReportProgress(g, TProgressStage::Running, 42, true, TRect{1, 2, 3, 4}, "m");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, g);
  EXPECT_EQ(seenRect, (TRect{1, 2, 3, 4}));
}

TEST_F(PictureTest, GraphicChangesReachTheOwnerWithTheContainerAsSender) {
  picture_.LoadFile(Write("c.tst", "x"));
  changes_ = 0;
  picture_.Graphic()->SetTransparent(true);
  EXPECT_EQ(changes_, 1);
  // A change notice only follows a real change; the sender check in SetUp confirms the container
  // is named as sender.
  picture_.Graphic()->SetTransparent(true);  // same value: nothing
  EXPECT_EQ(changes_, 1);
}

TEST_F(PictureTest, StoredFormRoundTripsAndUnknownNamesLeaveItEmpty) {
  picture_.LoadFile(Write("s.tst", "hello"));
  TMemoryStream stored;
  picture_.WriteData(stored);
  // The stored form starts with a length byte for the class name, 12 for "TTestGraphic", which
  // ReadData uses to find the kind by exact name.
  EXPECT_EQ(stored.Bytes()[0], std::string("TTestGraphic").size());

  TPicture copy;
  stored.SetPosition(0);
  copy.ReadData(stored);
  ASSERT_NE(copy.Graphic(), nullptr);
  EXPECT_EQ(copy.Width(), 5);

  // Once the kind is unregistered, the same bytes read back to an empty container instead of
  // raising.
  UnregisterGraphicKind(TTestGraphic::StaticClass());
  stored.SetPosition(0);
  copy.ReadData(stored);
  EXPECT_EQ(copy.Graphic(), nullptr);

  TMemoryStream empty;
  // A class-name length of zero also leaves the container empty.
  const uint8_t zero = 0;
  empty.WriteBuffer(&zero, 1);
  empty.SetPosition(0);
  copy.ReadData(empty);
  EXPECT_EQ(copy.Graphic(), nullptr);
}

}  // namespace
