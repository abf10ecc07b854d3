// Stepping through a folder with ">>" and "<<" in the main window while the next file in the
// direction of travel is decoded ahead: what the user sees is what a decoding on show gives
// (same pixels, reports without percentages when the store was ready), never a stale picture,
// never a wait for a file the user did not ask for, and nothing kept for another folder or
// after the window.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShownPicture.h"
#include "Uapropos/Form2.h"
#include "jpeg/DecodeAhead.h"
#include "jpeg/JPEGImage.h"
#include "picture/Bitmap.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "test1/Form1.h"
#include "test1/StepAhead.h"
#include "tests/HeldWorkerClock.h"
#include "tests/JpegKindEnvironment.h"
#include "tests/MouseClick.h"

namespace fs = std::filesystem;

namespace {

const auto* const kJpegKind = testing::AddGlobalTestEnvironment(new JpegKindEnvironment);  // owned by gtest

// Four JPEG files in the list's order, then a bitmap.
const char* const kFiles[] = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"};
const char* const kSources[] = {"colour-640x480.jpg", "colour-1000x750.jpg", "colour-640x480-progressive.jpg",
                                "grey-64x48.jpg"};

// What the view's receivers see of a decoding: reports and change notifications, in order.
struct Seen {
  char kind;  // 'P' a report (with the title after it), 'C' a change of the picture
  TProgressStage stage = TProgressStage::Starting;
  int percent = 0;
  std::string title;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.kind << static_cast<int>(s.stage) << "/" << s.percent << " \"" << s.title << "\"";
}

class StepAheadTest : public testing::Test {
 public:
  void CloseWindow() {
    if (!form_) return;
    form_->BeforeDestruction();
    form_.reset();
    Form1 = nullptr;
  }

 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("mirelune-step-ahead-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(Folder());
    fs::create_directories(root_ / "other");
    fs::create_directories(root_ / "config");
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    for (size_t i = 0; i < std::size(kFiles); ++i)
      fs::copy_file(fs::path(MIRELUNE_TEST_DATA) / "jpeg" / kSources[i], Folder() / kFiles[i]);
    fs::copy_file(fs::path(MIRELUNE_TEST_DATA) / "jpeg" / kSources[0], root_ / "other" / "q1.jpg");
    if (!Form2) Application->CreateForm(Form2);
    Application->MessageHook = [](TMessageKind, const std::string& caption, const std::string& text) {
      ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    };
    ahead_ = std::make_unique<TDecodeAhead>();
    ASSERT_EQ(TDecodeAhead::Current(), ahead_.get());
  }
  void TearDown() override {
    CloseWindow();
    ahead_->WaitIdle();
    ahead_.reset();
    Application->ClearTerminated();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }

  fs::path Folder() const { return root_ / "pictures"; }
  std::string PathOf(const char* name) const { return (Folder() / name).string(); }

  TForm1& Start() {
    Application->SetCommandLine({"mirelune"});
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    form_->FileListBox1->SetDirectory(Folder().string());
    QCoreApplication::processEvents();
    return *form_;
  }
  // The view's pending paint, as the loop runs it; then the worker's work, done.
  void PaintAndLinger() {
    QCoreApplication::processEvents();
    form_->Image1->Update();
    ahead_->WaitIdle();
  }
  void Pick(const char* name) {
    const int line = form_->FileListBox1->Items().IndexOf(name);
    ASSERT_GE(line, 0) << name;
    form_->FileListBox1->SelectByUser(line);
  }
  // A mouse click on the button, as the window system delivers it.
  void Click(TButton& button) {
    QWidget* w = button.Widget();
    ClickAt(w, QPointF(w->width() / 2.0, w->height() / 2.0));
  }
  std::string Selected() const {
    const TFileListBox& list = *form_->FileListBox1;
    return list.ItemIndex() < 0 ? std::string() : list.Items()[list.ItemIndex()];
  }
  TJPEGImage* ShownJpeg() { return dynamic_cast<TJPEGImage*>(form_->Image1->Picture().Graphic()); }

  // Records what the view's receivers see from now on.
  void Record() {
    TImage& view = *form_->Image1;
    const TProgressEvent progress = view.OnProgress;
    view.OnProgress = [this, progress](TObject* s, TProgressStage st, uint8_t p, bool r, const TRect& rc,
                                       const std::string& m) {
      progress(s, st, p, r, rc, m);
      seen_.push_back({'P', st, p, form_->Caption()});
    };
    const TNotifyEvent change = view.Picture().OnChange;
    view.Picture().OnChange = [this, change](TObject* s) {
      change(s);
      seen_.push_back({'C', TProgressStage::Starting, 0, ""});
    };
  }

  void ExpectShownIsDecodingOf(const std::string& path) { ExpectShowsDecodingOf(ShownJpeg(), path); }

  fs::path root_;
  std::unique_ptr<TDecodeAhead> ahead_;
  std::unique_ptr<TForm1> form_;
  std::vector<Seen> seen_;
};

// ---- a step onto a file decoded ahead ----

struct StepCase {
  const char* name;
  const char* first;     // picked in the list
  const char* clicks;    // '>' for ">>", '<' for "<<"
  int pixelFormatLine;   // 0: 24 bits, 1: 8 bits
  const char* shown;     // the file shown after the clicks
  int handOvers;         // steps onto a file decoded ahead
};

class StepOntoDecodedAhead : public StepAheadTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepOntoDecodedAhead, ThePictureComesWithAStartingAndAnEndingReportAndNoPercentage) {
  const StepCase& c = GetParam();
  TForm1& f = Start();
  Pick(c.first);
  if (c.pixelFormatLine != 0) f.PixelFormat->SelectByUser(c.pixelFormatLine);
  PaintAndLinger();
  Record();
  for (const char* k = c.clicks; *k; ++k) {
    seen_.clear();
    Click(*k == '>' ? *f.Button2 : *f.Button1);
    PaintAndLinger();
  }
  EXPECT_EQ(Selected(), c.shown);
  EXPECT_EQ(ahead_->HandOvers(), c.handOvers);
  ExpectShownIsDecodingOf(PathOf(c.shown));
  // The last step: the load's change (and at 8 bits the change of the new picture's pixel
  // format), then the paint's reports, of which a store finished ahead has no running one,
  // then at 8 bits the change of the palette the decoding chose.
  const Seen change{'C', TProgressStage::Starting, 0, ""};
  std::vector<Seen> want = {change};
  if (c.pixelFormatLine == 1) want.push_back(change);
  want.push_back({'P', TProgressStage::Starting, 0, "Mirelune"});
  want.push_back({'P', TProgressStage::Ending, 100, "Mirelune"});
  if (c.pixelFormatLine == 1) want.push_back(change);
  EXPECT_EQ(seen_, want);
  EXPECT_EQ(f.Caption(), "Mirelune");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepOntoDecodedAhead,
    testing::Values(StepCase{"Next", "p1.jpg", ">", 0, "p2.jpg", 1},
                    StepCase{"NextTwice", "p1.jpg", ">>", 0, "p3.jpg", 2},
                    StepCase{"NextAt8BitsWithItsPalette", "p1.jpg", ">", 1, "p2.jpg", 1},
                    // The first "<<" finds the next file ahead, not the previous one: from then
                    // on the previous one is decoded ahead.
                    StepCase{"PreviousTwice", "p3.jpg", "<<", 0, "p1.jpg", 1}),
    [](const testing::TestParamInfo<StepCase>& i) { return i.param.name; });

TEST_F(StepAheadTest, ALargePictureSteppedAwayFromIsFreedByTheWorker) {
  // 6 megapixels: an 18 MB store, given back to the system off the GUI thread.
  fs::copy_file(fs::path(MIRELUNE_TESTDATA) / "jpeg" / "photos" / "006mp-cathedral.jpg", Folder() / "p5.jpg");
  TForm1& f = Start();
  Pick("p4.jpg");
  PaintAndLinger();
  Click(*f.Button2);
  PaintAndLinger();
  ASSERT_EQ(Selected(), "p5.jpg");
  EXPECT_EQ(ahead_->HandOvers(), 1);
  EXPECT_EQ(ahead_->StoresDisposed(), 0) << "p4's store is a small one";

  Pick("p1.jpg");
  PaintAndLinger();
  EXPECT_EQ(ahead_->StoresDisposed(), 1) << "p5's store";
  ExpectShownIsDecodingOf(PathOf("p1.jpg"));
}

// ---- a change between the decoding ahead and the click ----

struct ChangeCase {
  const char* name;
  std::function<void(TForm1&, const fs::path& next)> change;
  bool handedOver;      // the file ahead (decoded again at the new settings) is handed over
  int widthDivisor = 1;  // of the shown picture, against the file's own width
};

void RewriteOneByte(const fs::path& file) {
  const auto stamp = fs::last_write_time(file);
  std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
  io.seekg(0, std::ios::end);
  const auto at = static_cast<std::streamoff>(io.tellg()) * 3 / 4;  // inside the scan
  io.seekg(at);
  const char byte = static_cast<char>(io.get() ^ 0x5A);
  io.seekp(at);
  io.put(byte);
  io.close();
  fs::last_write_time(file, stamp);  // the same size and time: only the bytes tell
}

class ChangeBeforeTheStep : public StepAheadTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeBeforeTheStep, TheStepShowsTheFileAsItIsNowAtTheSettingsOfNow) {
  const ChangeCase& c = GetParam();
  TForm1& f = Start();
  Pick("p1.jpg");
  PaintAndLinger();
  ASSERT_EQ(ahead_->PicturesHeld(), 1) << "p2 decoded ahead";

  c.change(f, Folder() / "p2.jpg");
  PaintAndLinger();
  Click(*f.Button2);
  PaintAndLinger();

  EXPECT_EQ(Selected(), "p2.jpg");
  EXPECT_EQ(ahead_->HandOvers(), c.handedOver ? 1 : 0);
  ExpectShownIsDecodingOf(PathOf("p2.jpg"));
  TJPEGImage* shown = ShownJpeg();
  ASSERT_NE(shown, nullptr);
  TJPEGImage own;
  TFileStream stream(PathOf("p2.jpg"));
  own.LoadStream(stream);
  EXPECT_EQ(shown->DecodedBitmap()->Width(), (own.Width() + c.widthDivisor - 1) / c.widthDivisor);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeBeforeTheStep,
    testing::Values(
        ChangeCase{"ScaleLine", [](TForm1& f, const fs::path&) { f.Scale->SelectByUser(1); }, true, 2},
        ChangeCase{"PixelFormatLine", [](TForm1& f, const fs::path&) { f.PixelFormat->SelectByUser(1); }, true},
        ChangeCase{"ColorSpaceLine", [](TForm1& f, const fs::path&) { f.ColorSpace->SelectByUser(1); }, true},
        ChangeCase{"PerformanceLine", [](TForm1& f, const fs::path&) { f.Performance->SelectByUser(1); }, true},
        // These two repaint nothing: the file ahead was decoded at the settings of before.
        ChangeCase{"PassByPassChecked", [](TForm1& f, const fs::path&) { f.ProgressiveDisplay->HandleToggled(true); },
                   false},
        ChangeCase{"IncrementalDisplayChecked",
                   [](TForm1& f, const fs::path&) { f.IncrementalDisplay->HandleToggled(true); }, false},
        ChangeCase{"FileRewrittenSameSizeAndTime", [](TForm1&, const fs::path& next) { RewriteOneByte(next); }, false},
        ChangeCase{"FileReplacedByAnother",
                   [](TForm1&, const fs::path& next) {
                     fs::copy_file(fs::path(MIRELUNE_TEST_DATA) / "jpeg" / "colour-640x480.jpg", next,
                                   fs::copy_options::overwrite_existing);
                   },
                   false}),
    [](const testing::TestParamInfo<ChangeCase>& i) { return i.param.name; });

// ---- a click while the worker is at work on another file ----

TEST_F(StepAheadTest, AClickOnAnotherFileDuringADecodingAheadIsNotHeldBackByIt) {
  HeldWorkerClock clock;
  TForm1& f = Start();
  Pick("p1.jpg");
  QCoreApplication::processEvents();
  f.Image1->Update();
  ASSERT_TRUE(clock.WaitUntilHeld()) << "p2 is being decoded ahead";

  Pick("p4.jpg");
  QCoreApplication::processEvents();
  f.Image1->Update();
  EXPECT_TRUE(clock.StillHeld()) << "the picture came only after the worker went on";
  EXPECT_EQ(Selected(), "p4.jpg");
  ExpectShownIsDecodingOf(PathOf("p4.jpg"));

  clock.Release();
  ahead_->WaitIdle();
  EXPECT_EQ(ahead_->HandOvers(), 0);
  EXPECT_EQ(ahead_->PicturesHeld(), 0) << "p2's work is freed (p4 is the last file)";
  CloseWindow();
  ahead_->WaitIdle();
}

// ---- memory: nothing kept for another folder, nor after the window ----

struct ReleaseCase {
  const char* name;
  std::function<void(StepAheadTest&, TForm1&, const fs::path& root)> act;
};

class ReleasedWhen : public StepAheadTest, public testing::WithParamInterface<ReleaseCase> {
 protected:
  void Act() { GetParam().act(*this, *form_, root_); }
};

TEST_P(ReleasedWhen, NothingDecodedAheadIsKept) {
  Start();
  Pick("p1.jpg");
  PaintAndLinger();
  ASSERT_EQ(ahead_->PicturesHeld(), 1);
  ASSERT_TRUE(ahead_->Holds(PathOf("p2.jpg"), TJpegDecodeSettings{}));
  Act();
  ahead_->WaitIdle();
  EXPECT_EQ(ahead_->PicturesHeld(), 0);
  EXPECT_FALSE(ahead_->Holds(PathOf("p2.jpg"), TJpegDecodeSettings{}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleasedWhen,
    testing::Values(ReleaseCase{"TheFolderChanges",
                                [](StepAheadTest&, TForm1& f, const fs::path& root) {
                                  f.DirectoryListBox1->SetDirectory((root / "other").string());
                                  QCoreApplication::processEvents();
                                }},
                    ReleaseCase{"TheWindowCloses",
                                [](StepAheadTest&, TForm1& f, const fs::path&) {
                                  f.Close();
                                  QCoreApplication::processEvents();
                                }}),
    [](const testing::TestParamInfo<ReleaseCase>& i) { return i.param.name; });

}  // namespace
