// The main window's behaviour over a folder of real pictures: the two loading roads, the
// option controls and what they enable, the progress in the title and the toolbar.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShownPicture.h"
#include "Uapropos/Form2.h"
#include "ViewerTestFolder.h"
#include "jpeg/DecodeAhead.h"
#include "jpeg/JPEGImage.h"
#include "picture/Bitmap.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TickCount.h"
#include "platform/vcl/Application.h"
#include "platform/win/ModuleFileName.h"
#include "test1/Form1.h"
#include "test1/StoredOptions.h"
#include "tests/JpegKindEnvironment.h"
#include "tests/PrivateConfigFolder.h"
#include "tests/browser/ClickLine.h"

namespace fs = std::filesystem;
using namespace viewertest;

namespace {

// One message box the application would have shown, as the hook in SetUp records it instead of
// showing it.
struct Message {
  TMessageKind Kind;
  std::string Caption, Text;
};

// Holding the result makes the registration run during static initialisation, before any test of
// the suite starts.
const auto* const kJpegKind = testing::AddGlobalTestEnvironment(new JpegKindEnvironment);  // owned by gtest

// Which of the five JPEG controls are enabled.
struct Enabled {
  // Field order matches the order Controls reads the five controls in, so the constants below can
  // be written positionally.
  bool Scale, PixelFormat, ColorSpace, Performance, Progressive;
};

// Every test of the suite shares one sample folder, built once per suite. Each test builds its own
// window through Start, and TearDown destroys that window before the next test runs.
class ViewerTest : public testing::Test {
 protected:
  // The folder is built once for the whole suite. A test that deletes or adds files in it must put
  // the folder back as it was, or a later test sees a different list.
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("mirelune-viewer-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    haveData_ = MakeViewerFolder(root_ / "pictures");
    if (!Form2) Application->CreateForm(Form2);
  }
  // Runs after the last test, when no window holds the folder any longer.
  static void TearDownTestSuite() {
    // The file list made the folder the working folder: leave it before removing it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }

  // A fatal failure here skips the test body. The hook below turns every message box of the test
  // into an entry of messages_, so tests can count boxes and read their text without a modal loop.
  void SetUp() override {
    if (!haveData_) FAIL() << "sample pictures missing under " << MIRELUNE_TESTDATA;
    messages_.clear();
    Application->MessageHook = [this](TMessageKind kind, const std::string& caption, const std::string& text) {
      messages_.push_back({kind, caption, text});
    };
  }
  // The window gets BeforeDestruction before it is freed. Then every global a test may have
  // altered is reset: the Form1 pointer, the tick source, the module file name, the terminated
  // flag from Quit, and the message hook. After this, a message box raised outside a test fails
  // that test.
  void TearDown() override {
    if (form_) {
      form_->BeforeDestruction();
      form_.reset();
    }
    Form1 = nullptr;
    rtl::SetTickCountSource(nullptr);
    win::SetModuleFileNameForTesting("");
    Application->ClearTerminated();
    Application->MessageHook = [](TMessageKind, const std::string& caption, const std::string& text) {
      ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    };
  }

  // The main window started with the given arguments, shown, listing the picture folder.
  // `beforeShow` runs on the window built and not yet shown.
  TForm1& Start(std::vector<std::string> args = {}, const std::function<void(TForm1&)>& beforeShow = {}) {
    // The program name goes first, so a test's arguments start at the first real argument, as on a
    // real command line.
    args.insert(args.begin(), "mirelune");
    Application->SetCommandLine(args);
    form_ = std::make_unique<TForm1>(nullptr);
    if (beforeShow) beforeShow(*form_);
    form_->Show();
    form_->FileListBox1->SetDirectory(Folder().string());
    QCoreApplication::processEvents();
    return *form_;
  }
  static fs::path Folder() { return root_ / "pictures"; }
  static std::string PathOf(const char* name) { return (Folder() / name).string(); }

  // Selects a line as a user's pick does (the list raises its click event).
  void Pick(const char* name) {
    // A name missing from the list fails the pick here instead of selecting line -1.
    const int line = form_->FileListBox1->Items().IndexOf(name);
    ASSERT_GE(line, 0) << name;
    form_->FileListBox1->SelectByUser(line);
  }
  // Null when the view is empty. ShownJpeg is also null when the picture is not a JPEG, so tests
  // use it to check the kind of the loaded picture.
  TGraphic* Shown() { return form_->Image1->Picture().Graphic(); }
  TJPEGImage* ShownJpeg() { return dynamic_cast<TJPEGImage*>(Shown()); }
  // Runs the view's pending paint now (a JPEG picture decodes here).
  void Paint() { form_->Image1->Update(); }

  // A snapshot of the enabled state of the five JPEG option controls. The incremental display box
  // is not included.
  Enabled Controls() {
    return {form_->Scale->Enabled(), form_->PixelFormat->Enabled(), form_->ColorSpace->Enabled(),
            form_->Performance->Enabled(), form_->ProgressiveDisplay->Enabled()};
  }
  // Each field is checked on its own, so a failure names the control that differs.
  void ExpectControls(Enabled e) {
    const Enabled c = Controls();
    EXPECT_EQ(c.Scale, e.Scale);
    EXPECT_EQ(c.PixelFormat, e.PixelFormat);
    EXPECT_EQ(c.ColorSpace, e.ColorSpace);
    EXPECT_EQ(c.Performance, e.Performance);
    EXPECT_EQ(c.Progressive, e.Progressive);
  }

  // Static so the suite set-up and tear-down, which run without an instance, can reach the folder.
  static inline fs::path root_;
  static inline bool haveData_ = false;
  // Each test starts as a first run: no settings file of the developer's or of an earlier test.
  const PrivateConfigFolder config_;
  std::unique_ptr<TForm1> form_;
  std::vector<Message> messages_;
};

// A progressive JPEG differs from a baseline one only in also enabling the pass-by-pass box.
constexpr Enabled kAllOff{false, false, false, false, false};
constexpr Enabled kBaselineJpeg{true, true, true, true, false};
constexpr Enabled kProgressiveJpeg{true, true, true, true, true};

// ---- loading from the file list and what the option controls allow ----

TEST_F(ViewerTest, StartedWithoutArgumentTheViewIsEmptyAndOnlyIncrementalDisplayIsEnabled) {
  TForm1& f = Start();
  EXPECT_EQ(Shown(), nullptr);
  ExpectControls(kAllOff);
  EXPECT_TRUE(f.IncrementalDisplay->Enabled());
  // Going by the expectation below, only incremental display is enabled in an empty view.
  EXPECT_EQ(f.FileListBox1->Items().Count(), 7) << "the mask lists every sample";
}

TEST_F(ViewerTest, ABaselineJpegEnablesTheFourListsAndAProgressiveOneAlsoPassByPassDisplay) {
  Start();
  Pick(kBaseline);
  ASSERT_NE(ShownJpeg(), nullptr);
  EXPECT_FALSE(ShownJpeg()->MultiScan());
  ExpectControls(kBaselineJpeg);

  Pick(kProgressive);
  ASSERT_NE(ShownJpeg(), nullptr);
  EXPECT_TRUE(ShownJpeg()->MultiScan());
  ExpectControls(kProgressiveJpeg);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerTest, ABitmapAfterAJpegDisablesTheFiveControlsAndKeepsTheirLines) {
  TForm1& f = Start();
  Pick(kProgressive);
  f.Scale->SelectByUser(2);
  f.ColorSpace->SelectByUser(1);
  f.ProgressiveDisplay->HandleToggled(true);

  Pick(kBitmap);
  ASSERT_NE(dynamic_cast<TBitmap*>(Shown()), nullptr);
  EXPECT_EQ(Shown()->Width(), 127);
  ExpectControls(kAllOff);
  EXPECT_EQ(f.Scale->ItemIndex(), 2);
  EXPECT_EQ(f.PixelFormat->ItemIndex(), 0);
  EXPECT_EQ(f.ColorSpace->ItemIndex(), 1);
  EXPECT_EQ(f.Performance->ItemIndex(), 0);
  EXPECT_TRUE(f.ProgressiveDisplay->Checked());

  // And they apply to the next JPEG picture.
  Pick(kBaseline);
  ASSERT_NE(ShownJpeg(), nullptr);
  // The bitmap in between did not reset the lines, so the new JPEG takes the quarter scale, grey
  // output and pass-by-pass display chosen earlier.
  EXPECT_EQ(ShownJpeg()->Scale(), TJPEGScale::jsQuarter);
  EXPECT_TRUE(ShownJpeg()->GreyOutput());
  EXPECT_TRUE(ShownJpeg()->ProgressiveDisplay());
}

struct OptionLines {
  int Scale, PixelFormat, ColorSpace, Performance;
  bool Progressive;
  TJPEGScale WantScale;
  TJPEGPixelFormat WantPixelFormat;
  bool WantGrey;
  TJPEGPerformance WantPerformance;
};

class OptionTableTest : public ViewerTest, public testing::WithParamInterface<OptionLines> {};

TEST_P(OptionTableTest, EachLineBecomesTheSettingOfItsIndex) {
  const OptionLines& o = GetParam();
  TForm1& f = Start();
  // Lines as the settings file restores them, before the picture is picked.
  f.Scale->SetItemIndex(o.Scale);
  // SetItemIndex, unlike SelectByUser, raises no change event. So the settings reach the picture
  // only when it is picked.
  f.PixelFormat->SetItemIndex(o.PixelFormat);
  f.ColorSpace->SetItemIndex(o.ColorSpace);
  f.Performance->SetItemIndex(o.Performance);
  f.ProgressiveDisplay->SetChecked(o.Progressive);
  Pick(kProgressive);
  TJPEGImage* jpeg = ShownJpeg();
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Scale(), o.WantScale);
  EXPECT_EQ(jpeg->PixelFormat(), o.WantPixelFormat);
  EXPECT_EQ(jpeg->GreyOutput(), o.WantGrey);
  EXPECT_EQ(jpeg->Performance(), o.WantPerformance);
  EXPECT_EQ(jpeg->ProgressiveDisplay(), o.Progressive);
}

using S = TJPEGScale;
using P = TJPEGPixelFormat;
using Q = TJPEGPerformance;
// Line index to setting: Scale 0 to 3 gives full, half, quarter, eighth. PixelFormat 0 and 1 give
// 24 and 8 bits. ColorSpace 1 gives grey. Performance 0 and 1 give quality and speed. The last row
// shows the picture's own settings.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionTableTest,
    testing::Values(OptionLines{0, 0, 0, 0, false, S::jsFullSize, P::jf24Bit, false, Q::jpBestQuality},
                    OptionLines{1, 1, 1, 1, true, S::jsHalf, P::jf8Bit, true, Q::jpBestSpeed},
                    OptionLines{2, 0, 1, 0, false, S::jsQuarter, P::jf24Bit, true, Q::jpBestQuality},
                    OptionLines{3, 1, 0, 1, true, S::jsEighth, P::jf8Bit, false, Q::jpBestSpeed},
                    // A box without a selection (a stored value outside its list) leaves the
                    // picture's own setting as it is.
                    OptionLines{-1, -1, -1, -1, false, S::jsFullSize, P::jf24Bit, false, Q::jpBestQuality}));

TEST_F(ViewerTest, AnEmptyComboBoxLeavesTheSettingThePictureAlreadyHas) {
  TForm1& f = Start();
  Pick(kBaseline);
  f.Scale->SelectByUser(3);
  ASSERT_EQ(ShownJpeg()->Scale(), TJPEGScale::jsEighth);
  // The box loses its selection without a change event. SetJPEGOptions is then called directly,
  // the way an option change would call it.
  f.Scale->SetItemIndex(-1);
  f.SetJPEGOptions(&f);
  EXPECT_EQ(ShownJpeg()->Scale(), TJPEGScale::jsEighth);
  ExpectControls(kBaselineJpeg);
}

// Decoding happens at paint time. The test follows one decode, one re-decode after a real change,
// and no work at all when the same line is picked again.
TEST_F(ViewerTest, ChangingTheScaleDecodesAgainAtHalfSizeAndPickingTheSameLineDoesNothing) {
  TForm1& f = Start();
  Pick(kBaseline);
  Paint();
  ASSERT_NE(ShownJpeg()->DecodedBitmap(), nullptr);
  EXPECT_EQ(ShownJpeg()->DecodedBitmap()->Width(), 227);
  const int cycles = f.Image1->PaintCycles();

  f.Scale->SelectByUser(1);
  EXPECT_EQ(ShownJpeg()->DecodedBitmap(), nullptr) << "the old decoding is dropped";
  EXPECT_TRUE(f.Image1->PaintScheduled());
  Paint();
  ASSERT_NE(ShownJpeg()->DecodedBitmap(), nullptr);
  // At half scale the decoded width rounds up: 227 / 2 = 113.5 gives 114.
  EXPECT_EQ(ShownJpeg()->DecodedBitmap()->Width(), 114);
  EXPECT_EQ(ShownJpeg()->DecodedBitmap()->Height(), 75);
  // The re-decode took exactly one more paint cycle.
  EXPECT_EQ(f.Image1->PaintCycles(), cycles + 1);

  const TBitmap* decoded = ShownJpeg()->DecodedBitmap();
  // Picking the line already selected schedules no paint and keeps the same decoded store.
  f.Scale->SelectByUser(1);
  EXPECT_FALSE(f.Image1->PaintScheduled());
  EXPECT_EQ(ShownJpeg()->DecodedBitmap(), decoded);
}

TEST_F(ViewerTest, TogglingPassByPassDisplayRedrawsNothingAndAppliesAtTheNextDecoding) {
  TForm1& f = Start();
  Pick(kProgressive);
  Paint();
  const TBitmap* decoded = ShownJpeg()->DecodedBitmap();
  ASSERT_NE(decoded, nullptr);

  // The setting reaches the picture at once, but the decoded store stays, so pass-by-pass display
  // takes effect only at the next decoding.
  f.ProgressiveDisplay->HandleToggled(true);
  EXPECT_TRUE(ShownJpeg()->ProgressiveDisplay());
  EXPECT_FALSE(f.Image1->PaintScheduled());
  EXPECT_EQ(ShownJpeg()->DecodedBitmap(), decoded);
}

TEST_F(ViewerTest, IncrementalDisplayFollowsItsBoxOnlyAtTheNextLoadOrOptionChange) {
  TForm1& f = Start();
  // The view's own flag lags the box. It changes only when a picture is loaded, and stays as it
  // was between loads, as the two checks after each toggle show.
  f.IncrementalDisplay->HandleToggled(true);
  EXPECT_FALSE(f.Image1->IncrementalDisplay());
  Pick(kBitmap);
  EXPECT_TRUE(f.Image1->IncrementalDisplay()) << "whatever the kind of picture";
  f.IncrementalDisplay->HandleToggled(false);
  EXPECT_TRUE(f.Image1->IncrementalDisplay());
  Pick(kBaseline);
  EXPECT_FALSE(f.Image1->IncrementalDisplay());
}

// A picture that fails to load empties the view and turns every option control off, with no
// message box.
TEST_F(ViewerTest, AFileThatIsNotWhatItsExtensionSaysEmptiesTheViewWithoutAMessage) {
  Start();
  Pick(kBaseline);
  ASSERT_NE(Shown(), nullptr);
  Pick(kFake);
  EXPECT_EQ(Shown(), nullptr);
  ExpectControls(kAllOff);
  EXPECT_TRUE(messages_.empty());
}

// A mouse click on the line of the selected file loads it again: a file that failed to open
// and was mended since, or that changed on disk, is shown as it is now.
TEST_F(ViewerTest, ClickingTheSelectedFileLoadsItAgain) {
  TForm1& f = Start();
  // Its own folder, so overwriting the file leaves the shared sample folder untouched.
  const fs::path folder = root_ / "reload";
  fs::create_directories(folder);
  fs::copy_file(Folder() / kFake, folder / "picture.jpg", fs::copy_options::overwrite_existing);
  f.FileListBox1->SetDirectory(folder.string());
  const auto click = [&] { browser_test::ClickLine(f.FileListBox1, 0); };
  click();
  ASSERT_EQ(f.FileListBox1->ItemIndex(), 0);
  EXPECT_EQ(Shown(), nullptr) << "text is no picture";

  fs::copy_file(Folder() / kBaseline, folder / "picture.jpg", fs::copy_options::overwrite_existing);
  click();
  ASSERT_NE(ShownJpeg(), nullptr) << "the mended file is shown";
  EXPECT_EQ(Shown()->Width(), 227);
  ExpectControls(kBaselineJpeg);

  fs::copy_file(Folder() / kProgressive, folder / "picture.jpg", fs::copy_options::overwrite_existing);
  click();
  ASSERT_NE(ShownJpeg(), nullptr);
  EXPECT_EQ(Shown()->Width(), 320) << "the file as it is on disk now";
  ExpectControls(kProgressiveJpeg);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerTest, NoSelectionTakesTheUnknownExtensionRoadAndEmptiesTheView) {
  TForm1& f = Start();
  Pick(kBitmap);
  ASSERT_NE(Shown(), nullptr);
  // With no line selected, FileName is empty. The double-click handler is called directly to take
  // the road for an unknown extension.
  f.FileListBox1->SetItemIndex(-1);
  ASSERT_EQ(f.FileListBox1->FileName(), "");
  f.FileListBox1DblClick(f.FileListBox1);
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerTest, AFileDeletedAfterListingIsReportedAndThePreviousPictureStays) {
  TForm1& f = Start();
  Pick(kBaseline);
  TGraphic* before = Shown();
  ASSERT_NE(before, nullptr);
  // The list still shows the file, so the pick reaches a path that no longer opens.
  fs::remove(Folder() / kDoomed);

  // The pick arrives from the toolkit, whose calls into the program end in the
  // application's box.
  SafeCall([&] { Pick(kDoomed); });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Kind, TMessageKind::Critical);
  EXPECT_EQ(messages_[0].Caption, "Mirelune");
  EXPECT_EQ(messages_[0].Text, "Impossible d'ouvrir le fichier " + PathOf(kDoomed) + ".");
  EXPECT_EQ(Shown(), before);
  ExpectControls(kBaselineJpeg);
  EXPECT_EQ(f.FileListBox1->FileName(), PathOf(kDoomed));
  // The deleted file is restored, because later tests of the suite share this folder and expect
  // its full list.
  MakeViewerFolder(Folder());
}

// A copy of a picture of the folder whose header declares 65500 x 65500 pixels, far over
// the pixel ceiling: a bitmap (patched info header) or a JPEG (patched frame header).
std::string WriteOversized(const fs::path& folder, const char* from, const char* name) {
  // The whole file is read into memory, then patched and written under a new name beside the
  // source.
  std::ifstream in(folder / from, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Writes the low bytesWide bytes of v at offset at, most significant first when bigEndian. For
  // example, 65500 over two big-endian bytes is 0xFF then 0xDC.
  const auto put = [&](size_t at, int bytesWide, uint32_t v, bool bigEndian) {
    for (int i = 0; i < bytesWide; ++i)
      bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * (bigEndian ? bytesWide - 1 - i : i)));
  };
  if (fs::path(name).extension() == ".bmp") {
    // In a BMP info header, width and height are little-endian 32-bit values at file offsets 18
    // and 22, right after the 14-byte file header and the header's size field.
    put(18, 4, 65500, false);
    put(22, 4, 65500, false);
  } else {
    // Scanning starts after the two-byte start marker. The bound keeps the last byte written, at i
    // + 8, inside the buffer.
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
      if (static_cast<uint8_t>(bytes[i]) == 0xFF && static_cast<uint8_t>(bytes[i + 1]) == 0xC0) {
        // After an FF C0 marker come the length (2 bytes) and the precision (1 byte), then a
        // big-endian height at marker + 5 and a width at marker + 7. Only the first such marker is
        // patched. A file without one is written back unchanged.
        put(i + 5, 2, 65500, true);
        put(i + 7, 2, 65500, true);
        break;
      }
  }
  std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return name;
}

TEST_F(ViewerTest, PicturesOverThePixelCeilingAreReportedAlikeAndThePreviousPictureStays) {
  // Both files are written before Start, so the list shows them. They are removed at the end so
  // the shared folder keeps its count of seven.
  const std::string bmp = WriteOversized(Folder(), kBitmap, "h_oversized.bmp");
  const std::string jpg = WriteOversized(Folder(), kBaseline, "h_oversized.jpg");
  Start();
  Pick(kBitmap);
  TGraphic* before = Shown();
  ASSERT_NE(before, nullptr);

  // A bitmap is read whole when it loads: the refusal comes from the pick.
  SafeCall([&] { Pick(bmp.c_str()); });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text, "Ressources système insuffisantes.");
  EXPECT_EQ(Shown(), before);

  // A JPEG reads its header only: the refusal comes from its first drawing.
  Pick(jpg.c_str());
  // Picking the oversized JPEG still loads it. No box appears until the paint decodes it.
  ASSERT_NE(ShownJpeg(), nullptr);
  Paint();
  ASSERT_EQ(messages_.size(), 2u);
  // Both over-ceiling refusals give the same text, whichever road raised them.
  EXPECT_EQ(messages_[1].Text, messages_[0].Text);
  fs::remove(Folder() / bmp);
  fs::remove(Folder() / jpg);
}

// ---- the start-up road ----

TEST_F(ViewerTest, StartUpLoadsTheArgumentAndEmptiesTheStartupName) {
  Start({PathOf(kProgressive)});
  ASSERT_NE(ShownJpeg(), nullptr);
  ExpectControls(kProgressiveJpeg);
  // The start-up name is cleared only after a load from it has run.
  EXPECT_EQ(StartupFileName, "");
  EXPECT_TRUE(form_->DirectoryListBox1->Focused());
}

TEST_F(ViewerTest, StartUpWithOnlyBlanksLoadsNothingAndKeepsTheName) {
  // A name of blanks only loads nothing, yet the name itself is left as given.
  Start({"   "});
  EXPECT_EQ(Shown(), nullptr);
  ExpectControls(kAllOff);
  EXPECT_EQ(StartupFileName, "   ");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerTest, StartUpWithABlankAfterTheExtensionKeepsItSoTheViewStaysEmpty) {
  // The trailing blank stays in the name, so the extension does not match and nothing loads. The
  // name is still cleared here.
  Start({PathOf(kBaseline) + " "});
  EXPECT_EQ(Shown(), nullptr);
  ExpectControls(kAllOff);
  EXPECT_EQ(StartupFileName, "");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerTest, StartUpWithAMissingFileReportsItAndKeepsTheName) {
  const std::string missing = PathOf("absent.jpg");
  Start({missing});
  // The missing start-up file gives one box and leaves both the name and an empty view.
  EXPECT_EQ(Shown(), nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text, "Impossible d'ouvrir le fichier " + missing + ".");
  EXPECT_EQ(StartupFileName, missing);
  EXPECT_TRUE(form_->Visible()) << "the window shows all the same";
}

// ---- the title during decoding ----

// Records the caption after each progress report has been handled.
class TitleRecorder {
 public:
  // The form's own handler runs first, so each recorded title is the one it left. The destructor
  // puts the old handler back, so the recorder must not outlive the form.
  explicit TitleRecorder(TForm1& f) : form_(f), handler_(f.Image1->OnProgress) {
    f.Image1->OnProgress = [this](TObject* s, TProgressStage st, uint8_t p, bool r, const TRect& rc,
                                  const std::string& m) {
      handler_(s, st, p, r, rc, m);
      Titles.push_back(form_.Caption());
    };
  }
  ~TitleRecorder() { form_.Image1->OnProgress = handler_; }
  std::vector<std::string> Titles;

 private:
  TForm1& form_;
  TProgressEvent handler_;
};

int PercentOf(const std::string& title) {
  // Returns -1 for any title that is not digits followed by a percent sign and at least two
  // characters long. atoi reads the leading digits, so "37%" gives 37.
  if (title.size() < 2 || title.back() != '%') return -1;
  return std::atoi(title.c_str());
}

TEST_F(ViewerTest, ASlowDecodingShowsRisingPercentagesBetweenTwoPlainTitles) {
  // A clock that moves 600 ms at each look makes every progress check due.
  uint32_t now = 1000;
  // Each read of the tick source moves the clock 600 ms forward, so every progress check finds its
  // interval passed. This way the test gets running reports without a slow machine.
  rtl::SetTickCountSource([&now] { return now += 600; });
  TForm1& f = Start();
  TitleRecorder recorder(f);
  Pick(kLarge);
  f.Scale->SelectByUser(2);  // a quarter: quicker, the same reports
  Paint();
  const auto& titles = recorder.Titles;
  // At least a starting report, an ending report and two running reports between them.
  ASSERT_GE(titles.size(), 4u);
  EXPECT_EQ(titles.front(), "Mirelune");
  EXPECT_EQ(titles.back(), "Mirelune");
  int last = -1;
  // Only the titles between the first and last are checked, and each must rise strictly above the
  // one before.
  for (size_t i = 1; i + 1 < titles.size(); ++i) {
    const int percent = PercentOf(titles[i]);
    ASSERT_GE(percent, 0) << titles[i];
    EXPECT_GT(percent, last) << "a one-scan picture only goes up";
    last = percent;
  }
  EXPECT_EQ(f.Caption(), "Mirelune");
}

TEST_F(ViewerTest, AFailedDecodingEndsOnThePlainTitle) {
  TForm1& f = Start();
  Pick(kUndecodable);
  ASSERT_NE(ShownJpeg(), nullptr);
  // A stale percentage is put in the title first, so a final plain title shows the failure path
  // reset it.
  f.SetCaption("42%");
  TitleRecorder recorder(f);
  // The recorder is installed after the pick, so only the paint's reports are counted.
  SafeCall([&] { Paint(); });  // the paint's failure ends in the application's box
  ASSERT_FALSE(recorder.Titles.empty());
  EXPECT_EQ(recorder.Titles.back(), "Mirelune");
  EXPECT_EQ(f.Caption(), "Mirelune");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "Mirelune");
}

TEST_F(ViewerTest, ABitmapLeavesTheTitleAlone) {
  TForm1& f = Start();
  // A bitmap raises no progress reports, so the recorder stays empty and the preset title
  // survives.
  f.SetCaption("7%");
  TitleRecorder recorder(f);
  Pick(kBitmap);
  Paint();
  EXPECT_TRUE(recorder.Titles.empty());
  EXPECT_EQ(f.Caption(), "7%");
}

struct ReportCase {
  TProgressStage Stage;
  int Percent;
  const char* Title;
};

class ProgressTitleTest : public ViewerTest, public testing::WithParamInterface<ReportCase> {};

TEST_P(ProgressTitleTest, TheTitleShowsTheBarePercentageOnlyWhileRunning) {
  TForm1& f = Start();
  f.SetCaption("x");
  // ProgressUpdate is called directly with one report, without any decoding. Only the Running
  // stage writes the bare percentage; Starting and Ending write the plain title.
  f.ProgressUpdate(nullptr, GetParam().Stage, static_cast<uint8_t>(GetParam().Percent), true, Rect(0, 0, 1, 1), "");
  EXPECT_EQ(f.Caption(), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Reports, ProgressTitleTest,
                         testing::Values(ReportCase{TProgressStage::Running, 0, "0%"},
                                         ReportCase{TProgressStage::Running, 37, "37%"},
                                         ReportCase{TProgressStage::Running, 100, "100%"},
                                         ReportCase{TProgressStage::Starting, 0, "Mirelune"},
                                         ReportCase{TProgressStage::Ending, 100, "Mirelune"}));

// ---- the toolbar ----

TEST_F(ViewerTest, PreviousOnTheFirstFileKeepsItAndLeavesTheFocusOnTheList) {
  TForm1& f = Start();
  Pick(kBaseline);
  TGraphic* before = Shown();
  f.Button1->SetFocus();
  f.Button1->Click();
  EXPECT_EQ(f.FileListBox1->ItemIndex(), 0);
  EXPECT_EQ(Shown(), before);
  // The list takes the focus back from the clicked button.
  EXPECT_TRUE(f.FileListBox1->Focused());
}

TEST_F(ViewerTest, NextInTheMiddleShowsTheNextFileAndTheListKeepsTheFocus) {
  TForm1& f = Start();
  Pick(kProgressive);
  f.Button2->SetFocus();
  f.Button2->Click();
  // Going by these expectations, the list order runs from the progressive sample to the bitmap and
  // then to the fake file.
  EXPECT_EQ(f.FileListBox1->Items()[f.FileListBox1->ItemIndex()], kBitmap);
  EXPECT_NE(dynamic_cast<TBitmap*>(Shown()), nullptr);
  EXPECT_TRUE(f.FileListBox1->Focused());
  // A further down-arrow goes on through the list.
  f.Button2->Click();
  EXPECT_EQ(f.FileListBox1->Items()[f.FileListBox1->ItemIndex()], kFake);
  EXPECT_EQ(Shown(), nullptr);
}

TEST_F(ViewerTest, HelpWithoutAFileBesideTheProgramGivesItsPathAndIntrouvable) {
  TForm1& f = Start();
  // The module path has no extension. The expected text shows the help path is that path with
  // ".chm" added.
  win::SetModuleFileNameForTesting((Folder() / "bin" / "mirelune").string());
  f.Button3->Click();
  uint16_t key = VK_F1;
  // Ctrl+F1 reaches the form's key handler directly. Together with the button this makes two
  // requests and so two boxes.
  f.FormKeyDown(&f, key, ssCtrl);
  EXPECT_EQ(key, VK_F1) << "the key is not consumed";
  ASSERT_EQ(messages_.size(), 2u);
  for (const Message& m : messages_) {
    EXPECT_EQ(m.Kind, TMessageKind::Plain);
    EXPECT_EQ(m.Caption, "Mirelune");
    EXPECT_EQ(m.Text, (Folder() / "bin" / "mirelune.chm").string() + " introuvable.");
  }
}

TEST_F(ViewerTest, HelpThatNoProgramOpensGivesImpossibleDAfficher) {
  TForm1& f = Start();
  // A help file that exists, but a desktop without any program for it.
  const fs::path bin = Folder() / "bin";
  // Going by the expected texts, the help path is the module name with its last extension replaced
  // by ".chm". So "viewer.bin" gives "viewer.chm", which exists, and "mirelune.chm.d" gives
  // "mirelune.chm.chm", which does not.
  fs::create_directories(bin / "mirelune.chm.d");
  std::ofstream(bin / "viewer.chm") << "ITSF";
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const std::string savedDirs = dataDirs ? dataDirs : "";
  // Both data folders point at a folder holding no applications, so nothing on the desktop can
  // open the help file.
  setenv("XDG_DATA_DIRS", (root_ / "no-applications").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ / "no-applications").c_str(), 1);
  win::SetModuleFileNameForTesting((bin / "viewer.bin").string());
  uint16_t key = VK_F1;
  f.FormKeyDown(&f, key, ssShift);
  // A folder named like the help file does not count.
  win::SetModuleFileNameForTesting((bin / "mirelune.chm.d").string());
  f.Button3->Click();
  // The environment is put back before any assertion, so a failed check leaves no changed
  // variables behind for later tests.
  if (dataDirs) setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1); else unsetenv("XDG_DATA_DIRS");
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].Kind, TMessageKind::Plain);
  EXPECT_EQ(messages_[0].Text, "Impossible d'afficher le fichier " + (bin / "viewer.chm").string());
  EXPECT_EQ(messages_[1].Text, (bin / "mirelune.chm.chm").string() + " introuvable.");
}

// ---- F1 as the keyboard sends it ----

// A key press and release as the keyboard sends them to the widget that has the focus.
void TypeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // sendEvent delivers at once, so the whole press and release has been handled before TypeKey
  // returns.
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "nothing has the focus";
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

struct HelpKeyCase {
  const char* focus;  // the control that has the focus when F1 is pressed
  Qt::KeyboardModifiers modifiers;
};

class HelpKeyTest : public ViewerTest, public testing::WithParamInterface<HelpKeyCase> {};

// One F1 is one request for the help, whichever control has the focus, and the control still
// gets the key afterwards.
TEST_P(HelpKeyTest, OneF1FromTheKeyboardGivesOneMessage) {
  TForm1& f = Start();
  win::SetModuleFileNameForTesting((Folder() / "bin" / "mirelune").string());
  // The control is found by its component name, so each case names a control the form owns.
  auto* focus = dynamic_cast<TWinControl*>(f.FindComponent(GetParam().focus));
  ASSERT_NE(focus, nullptr);
  focus->SetFocus();
  // Lets the focus change take effect before checking that the toolkit's focus widget is the
  // control's widget.
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), focus->Widget());
  std::vector<uint16_t> seen;
  // The control's own key handler is replaced by one that only records keys, to show it still
  // receives F1 after the window's help handling.
  focus->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { seen.push_back(key); };
  TypeKey(Qt::Key_F1, GetParam().modifiers);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text, (Folder() / "bin" / "mirelune.chm").string() + " introuvable.");
  EXPECT_EQ(seen, std::vector<uint16_t>{VK_F1}) << "the focused control receives the key after the window";
}

// A different modifier in each case shows that F1 asks for help whatever modifier is held.
INSTANTIATE_TEST_SUITE_P(Focus, HelpKeyTest,
                         testing::Values(HelpKeyCase{"DirectoryListBox1", Qt::NoModifier},
                                         HelpKeyCase{"FileListBox1", Qt::ControlModifier},
                                         HelpKeyCase{"DriveComboBox1", Qt::ShiftModifier},
                                         HelpKeyCase{"Button3", Qt::AltModifier},
                                         HelpKeyCase{"IncrementalDisplay", Qt::NoModifier}));

// The message a missing help file gives is a real modal box; an F1 pressed while it has the
// focus belongs to the box, not to the main window, and opens nothing more.
TEST_F(ViewerTest, F1InTheHelpMessageOpensNoFurtherMessage) {
  Start();
  win::SetModuleFileNameForTesting((Folder() / "bin" / "mirelune").string());
  // With no hook, a real modal QMessageBox opens and runs its own loop inside TypeKey.
  Application->MessageHook = nullptr;
  std::vector<std::string> boxes;
  // The timer fires inside the box's modal loop. Every 5 ms it looks for a visible box, records
  // its text and accepts it, so each box closes and the loop can return.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    boxes.push_back(box->text().toStdString());
    // Only inside the first box is F1 typed. A second box would be recorded as another entry and
    // fail the count below.
    if (boxes.size() == 1) {
      box->activateWindow();
      QCoreApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, box);
      TypeKey(Qt::Key_F1);  // inside the box: no second box opens within it
    }
    box->accept();
  });
  poll.start();
  TypeKey(Qt::Key_F1);
  poll.stop();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Folder() / "bin" / "mirelune.chm").string() + " introuvable.");
}

TEST_F(ViewerTest, OtherKeysLeaveTheHelpAlone) {
  TForm1& f = Start();
  for (uint16_t key : {uint16_t(VK_F12), uint16_t(VK_RETURN), uint16_t('P')}) f.FormKeyDown(&f, key, 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerTest, TheAboutButtonShowsTheAboutBoxModally) {
  TForm1& f = Start();
  bool shownModally = false;
  // A zero-delay timer runs inside the about box's modal loop. It records whether the box is
  // visible and modal, then closes it with its button so the click below returns.
  QTimer::singleShot(0, [&] {
    shownModally = Form2->Visible() && Form2->Modal();
    Form2->Button1->Click();
  });
  f.Button4->Click();
  EXPECT_TRUE(shownModally);
  EXPECT_FALSE(Form2->Visible());
}

TEST_F(ViewerTest, QuitClosesTheWindowAndEndsTheProgram) {
  TForm1& f = Start();
  // Quit hides the window and marks the application terminated. TearDown clears that mark for the
  // next test.
  f.Button5->Click();
  EXPECT_FALSE(f.Visible());
  EXPECT_TRUE(Application->Terminated());
}

// ---- the start-up picture decoded ahead, at the settings the window restores ----

struct StoredCase {
  const char* name;
  const char* ini;  // the section's lines; none: no settings file
  // Settings read from the file before the window exists. kOwn means the picture keeps its own.
  TJpegDecodeSettings want;
  bool wantIncremental;
};

class StoredOptionsTest : public ViewerTest, public testing::WithParamInterface<StoredCase> {
 protected:
  // Kept in the test's private config folder, so no real settings file is read or overwritten.
  fs::path IniPath() const { return fs::path(config_.Path()) / "Mirelune.ini"; }
  void SetUp() override {
    ViewerTest::SetUp();
    fs::remove(IniPath());
    // The file holds the window's section header followed by the case's lines. A null ini leaves
    // no file at all.
    if (GetParam().ini) std::ofstream(IniPath()) << "[TForm1]\n" << GetParam().ini;
  }
  void TearDown() override {
    ViewerTest::TearDown();
    // Closing the window saves a settings file, so it is removed again after the base tear-down
    // has closed the window.
    fs::remove(IniPath());  // the window saved its own at close
  }
};

TEST_P(StoredOptionsTest, ReadBeforeTheWindowExistsTheyAreTheOnesTheWindowRestores) {
  const StoredCase& c = GetParam();
  // Read with no window yet. The settings built from it must equal what the window later applies
  // to the start-up picture.
  const std::optional<TStoredOptions> stored = ReadStoredOptions();
  ASSERT_TRUE(stored.has_value());
  const TJpegDecodeSettings ahead = JpegSettingsOf(*stored);
  EXPECT_EQ(ahead, c.want);
  EXPECT_EQ(stored->IncrementalDisplay, c.wantIncremental);

  TForm1& f = Start({PathOf(kProgressive)});
  ASSERT_NE(ShownJpeg(), nullptr);
  EXPECT_EQ(TJpegDecodeSettings::Of(*ShownJpeg()), ahead);
  EXPECT_EQ(f.IncrementalDisplay->Checked(), stored->IncrementalDisplay);
}

// Default settings, which equal the settings of a picture the window has not changed.
constexpr TJpegDecodeSettings kOwn{};
INSTANTIATE_TEST_SUITE_P(
    Files, StoredOptionsTest,
    testing::Values(
        StoredCase{"NoFile", nullptr, kOwn, false},
        StoredCase{"EveryOptionStored",
                   "Scale_ItemIndex=2\nPixelFormat_ItemIndex=1\nColorSpace_ItemIndex=1\nPerformance_ItemIndex=1\n"
                   "ProgressiveDisplay_Checked=True\nIncrementalDisplay_Checked=True\n",
                   {TJPEGScale::jsQuarter, TJPEGPixelFormat::jf8Bit, true, TJPEGPerformance::jpBestSpeed, true},
                   true},
        // A line outside the list leaves the box without a selection: the picture keeps its own.
        StoredCase{"LinesOutsideTheLists", "Scale_ItemIndex=7\nPixelFormat_ItemIndex=-3\nColorSpace_ItemIndex=2\n",
                   kOwn, false},
        // Not a number: line 0.  Blanks and case around a Boolean: still read.
        StoredCase{"NotANumberAndLooseBooleans",
                   "Scale_ItemIndex=abc\nPerformance_ItemIndex= 1 \nProgressiveDisplay_Checked= tRuE \n"
                   "IncrementalDisplay_Checked=yes\n",
                   {TJPEGScale::jsFullSize, TJPEGPixelFormat::jf24Bit, false, TJPEGPerformance::jpBestSpeed, true},
                   false},
        StoredCase{"HexadecimalLine", "Scale_ItemIndex=$3\n",
                   {TJPEGScale::jsEighth, TJPEGPixelFormat::jf24Bit, false, TJPEGPerformance::jpBestQuality, false},
                   false},
        // Written by a later version of the window: nothing is restored.
        StoredCase{"LaterVersion", "FormVersion=-1\nScale_ItemIndex=2\nIncrementalDisplay_Checked=True\n", kOwn,
                   false}),
    [](const testing::TestParamInfo<StoredCase>& i) { return i.param.name; });

// The same fixture and ini handling with its own case list. Cases instantiated for
// StoredOptionsTest are not run here.
class StartupDecodeTest : public StoredOptionsTest {};

TEST_P(StartupDecodeTest, TheFirstPaintShowsThePictureDecodedWhileTheWindowWasBuilt) {
  const StoredCase& c = GetParam();
  const std::string path = PathOf(kLarge);
  // A decoder of the test's own, started on the start-up file before the window is built, at the
  // settings the stored file gives.
  TDecodeAhead ahead;
  DecodeStartupPictureAhead(ahead, path);
  std::unique_ptr<TitleRecorder> titles;
  // The recorder is installed before the window is shown, so it also sees the reports of the first
  // paint.
  Start({path}, [&](TForm1& f) { titles = std::make_unique<TitleRecorder>(f); });
  Paint();
  // Watched decoding (incremental display) is left to the GUI thread.
  EXPECT_EQ(ahead.HandedOver(), !c.wantIncremental);
  ExpectShowsDecodingOf(ShownJpeg(), path);
  // A store handed over was already finished, so the paint reports only starting and ending, both
  // with the plain title.
  if (ahead.HandedOver()) {
    EXPECT_EQ(titles->Titles, (std::vector<std::string>{"Mirelune", "Mirelune"})) << "no percentage";
  }
  EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupDecodeTest,
    testing::Values(
        StoredCase{"Defaults", nullptr, kOwn, false},
        StoredCase{"HalfSize8Bits", "Scale_ItemIndex=1\nPixelFormat_ItemIndex=1\n",
                   {TJPEGScale::jsHalf, TJPEGPixelFormat::jf8Bit, false, TJPEGPerformance::jpBestQuality, false},
                   false},
        StoredCase{"IncrementalDisplayWatched", "IncrementalDisplay_Checked=True\n", kOwn, true}),
    [](const testing::TestParamInfo<StoredCase>& i) { return i.param.name; });

}  // namespace
