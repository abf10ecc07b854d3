// Decoding ahead on a worker thread: the GUI thread's decoding takes the worker's store only
// when it was decoded from the very bytes at the very settings, and then sends the reports of
// a decoding that finished at once; in every other case it decodes as it always did.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "JpegTestSupport.h"
#include "tests/HeldWorkerClock.h"
#include "jpeg/DecodeAhead.h"
#include "jpeg/JpegErrors.h"
#include "picture/Bitmap.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TickCount.h"

namespace fs = std::filesystem;

namespace {

// What a receiver of the image sees: its reports and its change notifications, in order.
struct Event {
  char kind;  // 'P' a report, 'C' a change
  TProgressStage stage = TProgressStage::Starting;
  int percent = 0;
  bool redraw = false;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
  *os << e.kind << static_cast<int>(e.stage) << "/" << e.percent << (e.redraw ? "r" : "");
}

struct Decoded {
  std::vector<Event> events;
  bool failed = false;
  TPixelFormat format = TPixelFormat::Device;
  int width = 0, height = 0;
  std::vector<uint8_t> rows, palette;
};

// Decodes the image as the view's paint does, recording what its receivers see.
Decoded DecodeRecorded(TJPEGImage& image) {
  Decoded d;
  image.OnProgress = [&d](TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect&,
                          const std::string&) { d.events.push_back({'P', stage, percent, redraw}); };
  image.OnChange = [&d](TObject*) { d.events.push_back({'C'}); };
  try {
    image.Bitmap();
  } catch (const EJPEG&) {
    d.failed = true;
  }
  TBitmap& b = *image.DecodedBitmap();
  d.format = b.PixelFormat();
  d.width = b.Width();
  d.height = b.Height();
  if (!b.IsEmpty()) {
    d.rows = BitmapRows(b);
    d.palette = PaletteBytes(b);
  }
  image.OnProgress = nullptr;
  image.OnChange = nullptr;
  return d;
}

// The same decoding with no worker at all; its running reports depend on the machine's speed
// and are left out.
Decoded PlainDecoding(const std::vector<uint8_t>& bytes, const TJpegDecodeSettings& s) {
  auto image = LoadBytesImage(bytes);
  s.ApplyTo(*image);
  Decoded d = DecodeRecorded(*image);
  std::erase_if(d.events, [](const Event& e) { return e.kind == 'P' && e.stage == TProgressStage::Running; });
  return d;
}

void ExpectSamePicture(const Decoded& got, const Decoded& want) {
  EXPECT_EQ(got.failed, want.failed);
  EXPECT_EQ(got.format, want.format);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_TRUE(got.rows == want.rows) << "pixels differ";
  EXPECT_EQ(got.palette, want.palette);
}

constexpr TJpegDecodeSettings kDefaults{};
constexpr TJpegDecodeSettings Settings(TJPEGScale scale, TJPEGPixelFormat format, bool grey,
                                       TJPEGPerformance performance, bool progressive = false) {
  return TJpegDecodeSettings{scale, format, grey, performance, progressive};
}
constexpr auto k1 = TJPEGScale::jsFullSize;
constexpr auto k2 = TJPEGScale::jsHalf;
constexpr auto k4 = TJPEGScale::jsQuarter;
constexpr auto k24 = TJPEGPixelFormat::jf24Bit;
constexpr auto k8 = TJPEGPixelFormat::jf8Bit;
constexpr auto kQuality = TJPEGPerformance::jpBestQuality;
constexpr auto kSpeed = TJPEGPerformance::jpBestSpeed;

class DecodeAheadTest : public JpegTest {};

// ---- the store is handed over: same pixels, reports of a decoding finished at once ----

struct SameCase {
  const char* name;
  const char* file;
  TJpegDecodeSettings settings;
};

class DecodeAheadHandOver : public DecodeAheadTest, public testing::WithParamInterface<SameCase> {};

TEST_P(DecodeAheadHandOver, ThePictureIsTheOneDecodedHereAndItsReportsHaveNoRunningStage) {
  const SameCase& c = GetParam();
  const std::string path = Fixture(c.file);
  REQUIRE_FILE(path);
  const Decoded want = PlainDecoding(ReadFileBytes(path), c.settings);

  TDecodeAhead ahead;
  ahead.Start(path, c.settings);
  // At once, as the view's first paint may come while the worker is still at work: the
  // decoding waits for it instead of starting another.
  auto image = LoadImage(path);
  c.settings.ApplyTo(*image);
  const Decoded got = DecodeRecorded(*image);

  EXPECT_TRUE(ahead.HandedOver());
  ExpectSamePicture(got, want);
  EXPECT_EQ(got.events, want.events);
  ASSERT_GE(got.events.size(), 2u);
  EXPECT_EQ(got.events.front(), (Event{'P', TProgressStage::Starting, 0, false}));
  EXPECT_EQ(got.events[1].stage, TProgressStage::Ending);
  EXPECT_EQ(got.events[1].percent, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeAheadHandOver,
    testing::Values(SameCase{"Colour24BitFullSize", "colour-640x480.jpg", kDefaults},
                    SameCase{"Colour8BitChoosesItsPalette", "colour-640x480.jpg", Settings(k1, k8, false, kQuality)},
                    SameCase{"QuarterSizeBestSpeed", "colour-1000x750.jpg", Settings(k4, k24, false, kSpeed)},
                    SameCase{"GreyOutputHalfSize", "colour-1000x750.jpg", Settings(k2, k24, true, kQuality)},
                    SameCase{"GreyFile", "grey-64x48.jpg", kDefaults},
                    SameCase{"ProgressiveFileNotShownPassByPass", "colour-640x480-progressive.jpg", kDefaults},
                    SameCase{"BaselineFileWithPassByPassAsked", "colour-640x480.jpg",
                             Settings(k1, k24, false, kQuality, true)}),
    [](const testing::TestParamInfo<SameCase>& i) { return i.param.name; });

// The worker at work on a colour file at the default settings, and the shown image of that file.
class DecodeAheadOnColour : public DecodeAheadTest {
 protected:
  std::unique_ptr<TJPEGImage> ShownWhileDecodedAhead() {
    EXPECT_TRUE(Exists(path_)) << path_;
    ahead_.Start(path_, kDefaults);
    return LoadImage(path_);
  }
  const std::string path_ = Fixture("colour-640x480.jpg");
  TDecodeAhead ahead_;
};

TEST_F(DecodeAheadOnColour, AReceiverThatCancelsAtTheStartingReportGetsTheEmptyBitmapOfACancelledDecoding) {
  auto image = ShownWhileDecodedAhead();
  std::vector<TProgressStage> stages;
  image->OnProgress = [&](TObject*, TProgressStage stage, uint8_t, bool, const TRect&, const std::string&) {
    stages.push_back(stage);
    if (stage == TProgressStage::Starting) throw EAbort();
  };
  TBitmap* b = image->Bitmap();
  EXPECT_TRUE(ahead_.HandedOver());
  EXPECT_EQ(stages, std::vector<TProgressStage>{TProgressStage::Starting}) << "no ending report after a cancel there";
  EXPECT_EQ(b->PixelFormat(), TPixelFormat::Bits24);
  EXPECT_TRUE(b->IsEmpty());
  // Drawn again, it stays as it was (a cancelled decoding is not redone).
  EXPECT_EQ(image->Bitmap(), b);
}

TEST_F(DecodeAheadOnColour, TheWorkServesOneDecodingOnly) {
  auto image = ShownWhileDecodedAhead();
  image->Bitmap();
  ASSERT_TRUE(ahead_.HandedOver());
  // A second image of the same file at the same settings decodes for itself: no stale store
  // is kept for it.
  auto second = LoadImage(path_);
  EXPECT_FALSE(ahead_.Take(*second).has_value());
  ExpectSamePicture(DecodeRecorded(*second), PlainDecoding(ReadFileBytes(path_), kDefaults));
}

// ---- nothing stale: the GUI thread decodes for itself ----

struct StaleCase {
  const char* name;
  const char* file;            // decoded ahead
  TJpegDecodeSettings ahead;   // at these settings
  const char* shownFile;       // the bytes the shown image holds (none: the same file)
  TJpegDecodeSettings shown;   // at these settings
  bool flipByte = false;       // one byte of the shown bytes changed (a file rewritten, same size)
  bool heldPalette = false;    // the shown image has a palette assigned
};

class DecodeAheadStale : public DecodeAheadTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(DecodeAheadStale, TheShownPictureIsDecodedFromItsOwnBytesAtItsOwnSettings) {
  const StaleCase& c = GetParam();
  const std::string path = Fixture(c.file);
  REQUIRE_FILE(path);
  std::vector<uint8_t> shownBytes = ReadFileBytes(Fixture(c.shownFile ? c.shownFile : c.file));
  ASSERT_FALSE(shownBytes.empty());
  if (c.flipByte) shownBytes[shownBytes.size() * 3 / 4] ^= 0x5A;  // inside the entropy-coded data

  std::unique_ptr<TJPEGImage> plain = LoadBytesImage(shownBytes);
  c.shown.ApplyTo(*plain);
  if (c.heldPalette) plain->SetPalette(gdi::CreateHalftonePalette());
  Decoded want = DecodeRecorded(*plain);
  std::erase_if(want.events, [](const Event& e) { return e.kind == 'P' && e.stage == TProgressStage::Running; });

  TDecodeAhead ahead;
  ahead.Start(path, c.ahead);
  std::unique_ptr<TJPEGImage> image = LoadBytesImage(shownBytes);
  c.shown.ApplyTo(*image);
  if (c.heldPalette) image->SetPalette(gdi::CreateHalftonePalette());
  Decoded got = DecodeRecorded(*image);
  std::erase_if(got.events, [](const Event& e) { return e.kind == 'P' && e.stage == TProgressStage::Running; });

  EXPECT_FALSE(ahead.HandedOver());
  ExpectSamePicture(got, want);
  EXPECT_EQ(got.events, want.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeAheadStale,
    testing::Values(
        StaleCase{"ScaleChanged", "colour-640x480.jpg", kDefaults, nullptr, Settings(k2, k24, false, kQuality)},
        StaleCase{"PixelFormatChanged", "colour-640x480.jpg", kDefaults, nullptr, Settings(k1, k8, false, kQuality)},
        StaleCase{"GreyChanged", "colour-640x480.jpg", kDefaults, nullptr, Settings(k1, k24, true, kQuality)},
        StaleCase{"PerformanceChanged", "colour-640x480.jpg", Settings(k1, k8, false, kQuality), nullptr,
                  Settings(k1, k8, false, kSpeed)},
        StaleCase{"FileRewrittenSameSize", "colour-640x480.jpg", kDefaults, nullptr, kDefaults, true},
        StaleCase{"FileReplacedByAnother", "colour-640x480.jpg", kDefaults, "colour-640x480-progressive.jpg",
                  kDefaults},
        StaleCase{"HeldPaletteAt8Bits", "colour-640x480.jpg", Settings(k1, k8, false, kQuality), nullptr,
                  Settings(k1, k8, false, kQuality), false, true},
        // Watched pass by pass: left to the GUI thread, which shows the passes.
        StaleCase{"ProgressiveShownPassByPass", "colour-640x480-progressive.jpg",
                  Settings(k1, k24, false, kQuality, true), nullptr, Settings(k1, k24, false, kQuality, true)},
        // Fails on the worker: the error comes from the GUI thread's decoding, after its reports.
        StaleCase{"CorruptLaterScan", "bad-later-scan.jpg", kDefaults, nullptr, kDefaults}),
    [](const testing::TestParamInfo<StaleCase>& i) { return i.param.name; });

TEST_F(DecodeAheadTest, AFileThatCannotBeReadStartsNoWorkAndTakesNothing) {
  TDecodeAhead ahead;
  ahead.Start((fs::temp_directory_path() / "mirelune-no-such-picture.jpg").string(), kDefaults);
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  EXPECT_FALSE(ahead.Take(*image).has_value());
}

}  // namespace

// ---- one file at a time: another file drops the one at hand, and nothing is waited for ----

namespace {

struct InterruptCase {
  const char* name;
  bool startAnother;  // the GUI thread asks for another file ahead (else: decodes another itself)
};

class DecodeAheadInterrupted : public DecodeAheadTest, public testing::WithParamInterface<InterruptCase> {};

TEST_P(DecodeAheadInterrupted, TheWorkAtHandIsStoppedAtItsNextStepAndFreedWithoutWaitingForIt) {
  const std::string large = Fixture("colour-1000x750.jpg"), other = Fixture("colour-640x480.jpg");
  REQUIRE_FILE(large);
  REQUIRE_FILE(other);
  const Decoded want = PlainDecoding(ReadFileBytes(other), kDefaults);
  HeldWorkerClock clock;
  TDecodeAhead ahead;
  ahead.Start(large, kDefaults);
  ASSERT_TRUE(clock.WaitUntilHeld());

  auto image = LoadImage(other);
  if (GetParam().startAnother) ahead.Start(other, kDefaults);
  // Drawn while the worker is still held: the decoding of the large file was not waited for.
  const Decoded got = DecodeRecorded(*image);
  EXPECT_TRUE(clock.StillHeld());
  ExpectSamePicture(got, want);

  clock.Release();
  ahead.WaitIdle();
  EXPECT_EQ(clock.LooksAfterRelease(), 0) << "the large file's decoding went on";
  EXPECT_EQ(ahead.PicturesHeld(), 0);
  EXPECT_FALSE(ahead.HandedOver());
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeAheadInterrupted,
                         testing::Values(InterruptCase{"AnotherFileDecodedHere", false},
                                         InterruptCase{"AnotherFileAskedAhead", true}),
                         [](const testing::TestParamInfo<InterruptCase>& i) { return i.param.name; });

TEST_F(DecodeAheadTest, SteppingHandsOverEachFileInTurnAndHoldsOnlyTheOneAhead) {
  const std::vector<std::string> files = {Fixture("colour-640x480.jpg"), Fixture("colour-1000x750.jpg"),
                                          Fixture("colour-640x480-progressive.jpg"), Fixture("grey-64x48.jpg")};
  TDecodeAhead ahead;
  for (const std::string& path : files) {
    REQUIRE_FILE(path);
    ahead.Start(path, kDefaults);
    ahead.Start(path, kDefaults);  // asked again at each paint: the work goes on
    ahead.WaitIdle();
    EXPECT_TRUE(ahead.Holds(path, kDefaults));
    EXPECT_EQ(ahead.PicturesHeld(), 1) << path;
    auto image = LoadImage(path);
    const Decoded got = DecodeRecorded(*image);
    ExpectSamePicture(got, PlainDecoding(ReadFileBytes(path), kDefaults));
    ahead.WaitIdle();
    EXPECT_EQ(ahead.PicturesHeld(), 0) << "the worker's copy of the bytes is freed once handed over";
  }
  EXPECT_EQ(ahead.HandOvers(), static_cast<int>(files.size()));

  ahead.Start(files[0], kDefaults);
  ahead.WaitIdle();
  EXPECT_EQ(ahead.PicturesHeld(), 1);
  ahead.Drop();
  ahead.WaitIdle();
  EXPECT_EQ(ahead.PicturesHeld(), 0);
  EXPECT_FALSE(ahead.Holds(files[0], kDefaults));
}

// ---- the budget: no store over 256 MiB is decoded ahead ----

// A file whose header says 9600 x 9600 (276 MB of pixels at 24 bits) over a small picture's
// scan: its header reads, and at 1:8 it decodes (to what the scan gives).
std::string HugeHeaderFile() {
  std::vector<uint8_t> bytes = ReadFileBytes(Fixture("colour-640x480.jpg"));
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = bytes[i + 7] = 0x25;  // height and width 0x2580
      bytes[i + 6] = bytes[i + 8] = 0x80;
      break;
    }
  const fs::path path = fs::temp_directory_path() / ("mirelune-huge-header-" + std::to_string(::getpid()) + ".jpg");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

struct BudgetCase {
  const char* name;
  TJpegDecodeSettings settings;
  bool decodedAhead;
};

class DecodeAheadBudget : public DecodeAheadTest, public testing::WithParamInterface<BudgetCase> {};

TEST_P(DecodeAheadBudget, AStoreOverTheBudgetIsLeftToTheDecodingOnShow) {
  const BudgetCase& c = GetParam();
  const std::string path = HugeHeaderFile();
  {
    TDecodeAhead ahead;
    ahead.Start(path, c.settings);
    ahead.WaitIdle();
    EXPECT_EQ(ahead.PicturesHeld(), c.decodedAhead ? 1 : 0) << "a file not decoded ahead keeps none of its bytes";
    auto image = LoadImage(path);
    ASSERT_EQ(image->Width(), 9600);
    c.settings.ApplyTo(*image);
    std::optional<TDecodedAhead> done = ahead.Take(*image);
    EXPECT_EQ(done.has_value(), c.decodedAhead);
    if (done) {
      EXPECT_EQ(done->Bitmap->Width(), 1200);
    }
    ahead.WaitIdle();
    EXPECT_EQ(ahead.PicturesHeld(), 0);
  }
  fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeAheadBudget,
                         testing::Values(BudgetCase{"FullSize24Bits", kDefaults, false},
                                         BudgetCase{"EighthSize", Settings(TJPEGScale::jsEighth, k24, false, kQuality),
                                                    true}),
                         [](const testing::TestParamInfo<BudgetCase>& i) { return i.param.name; });

}  // namespace
