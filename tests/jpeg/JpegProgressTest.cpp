// Progress reports: the monitor's rules on the library's counters (driven through a tick
// clock of the test's own), and the reports a decoding sends in each way it can end.

#include <jerror.h>

#include "JpegTestSupport.h"
#include "jpeg/JpegErrors.h"
#include "jpeg/JpegProgress.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TickCount.h"

namespace {

// One progress report as the receiver saw it; percent is widened from the uint8_t the callback
// receives.
struct Report {
  TProgressStage stage;
  int percent;
  bool redrawNow;
  TRect r;
};

// Records every report and change notification of an image, in order.
struct Recorder {
  std::vector<Report> reports;
  std::vector<std::string> events;  // "S", "R", "E", "C"
  // Optional hook run after each report is recorded, so a test can throw from inside the receiver
  // (EAbort or another exception), draw the image or change its settings during the decoding.
  std::function<void(const Report&)> onReport;

  void Attach(TJPEGImage& image) {
    // Every report must come from this image with an empty message; any stage other than Starting
    // and Running is recorded as "E".
    image.OnProgress = [this, &image](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw,
                                      const TRect& r, const std::string& msg) {
      EXPECT_EQ(sender, &image);
      EXPECT_TRUE(msg.empty());
      reports.push_back({stage, percent, redraw, r});
      events.push_back(stage == TProgressStage::Starting ? "S" : stage == TProgressStage::Running ? "R" : "E");
      if (onReport) onReport(reports.back());
    };
    // Change notifications go into the same list, so tests can check whether "C" comes after "E".
    image.OnChange = [this](TObject*) { events.push_back("C"); };
  }
  int Count(TProgressStage stage) const {
    int n = 0;
    // Each match adds 1, since a bool converts to 0 or 1.
    for (const auto& r : reports) n += r.stage == stage;
    return n;
  }
};

// A clock that moves by a fixed step at every reading.
void StepClock(uint32_t start, uint32_t step) {
  // The counter lives in a shared_ptr so the tick source lambda keeps it alive after StepClock
  // returns; each reading returns the current value and then advances it, wrapping modulo 2^32.
  auto now = std::make_shared<uint32_t>(start);
  rtl::SetTickCountSource([now, step] {
    const uint32_t t = *now;
    *now += step;
    return t;
  });
}

// A decompressor-shaped record for driving the monitor by hand.
class ProgressHookTest : public JpegTest {
 protected:
  // Builds just enough of a decompressor for ProgressHook: an error manager, the decompressor
  // flag, a 640x768 output size, and a progress record whose Instance ties the hook to image_,
  // whose reports the recorder collects.
  void SetUp() override {
    d_.err = &error_.Manager;
    d_.is_decompressor = TRUE;
    d_.output_width = 640;
    d_.output_height = 768;
    record_.Manager.progress_monitor = ProgressHook;
    record_.Instance = &image_;
    d_.progress = &record_.Manager;
    recorder_.Attach(image_);
  }
  // One monitor call at tick `now` with the counters given.
  void Call(uint32_t now, long counter, long limit, int completed, int total, unsigned scanline) {
    // The clock is fixed at now for this call, so the hook reads exactly the tick given.
    rtl::SetTickCountSource([now] { return now; });
    record_.Manager.pass_counter = counter;
    record_.Manager.pass_limit = limit;
    record_.Manager.completed_passes = completed;
    record_.Manager.total_passes = total;
    d_.output_scanline = scanline;
    // The hook gets the decompressor as a common pointer, as progress_monitor is called.
    ProgressHook(reinterpret_cast<j_common_ptr>(&d_));
  }

  TJPEGImage image_;
  JpegErrorState error_;
  jpeg_decompress_struct d_{};
  // Value-initialised, so LastTick, LastPercent and LastScanline start at zero before the first
  // call.
  ProgressRecord record_{};
  Recorder recorder_;
};

TEST_F(ProgressHookTest, FirstCallOnlyStartsTheClock) {
  // Although the counters stand at 99 of 100, the first call only records its tick and keeps
  // percent and row at zero.
  Call(5000, 99, 100, 0, 1, 300);
  EXPECT_TRUE(recorder_.reports.empty());
  EXPECT_EQ(record_.LastTick, 5000u);
  EXPECT_EQ(record_.LastPercent, 0);
  EXPECT_EQ(record_.LastScanline, 0u);
}

TEST_F(ProgressHookTest, CallsWithin500MsOfTheLastPassingOneAreIgnored) {
  Call(5000, 0, 100, 0, 1, 0);
  // 499 ms after the last passing call is ignored, and LastTick stays 5000, so the window runs
  // from the last call that passed, not from the last call made.
  Call(5499, 50, 100, 0, 1, 10);
  EXPECT_TRUE(recorder_.reports.empty());
  EXPECT_EQ(record_.LastTick, 5000u);
  // Exactly 500 ms is enough.
  Call(5500, 50, 100, 0, 1, 10);
  ASSERT_EQ(recorder_.reports.size(), 1u);
  EXPECT_EQ(record_.LastTick, 5500u);
}

TEST_F(ProgressHookTest, TheFilterWorksAcrossTheTickCountWrap) {
  // The elapsed time has to be an unsigned difference: 0x100 - 0xFFFFFF00 wraps to 0x200, which is
  // 512.
  Call(0xFFFFFF00u, 0, 100, 0, 1, 0);
  Call(0x00000100u, 50, 100, 0, 1, 10);  // 512 ms later
  EXPECT_EQ(recorder_.reports.size(), 1u);
  Call(0x80000000u, 60, 100, 0, 1, 20);  // far past 2^31: still a running clock
  EXPECT_EQ(recorder_.reports.size(), 2u);
}

struct CounterCase {
  long counter, limit;
  int completed, total;
  int percent;
};
class PercentTest : public ProgressHookTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(PercentTest, FollowsTheLibrarysCountersTruncated) {
  const CounterCase& c = GetParam();
  // The first call only starts the clock; the second one, 1000 ms later, is the one that reports.
  Call(1000, 0, 1, 0, 1, 0);
  Call(2000, c.counter, c.limit, c.completed, c.total, 100);
  ASSERT_EQ(recorder_.reports.size(), 1u);
  EXPECT_EQ(recorder_.reports[0].stage, TProgressStage::Running);
  EXPECT_EQ(recorder_.reports[0].percent, c.percent);
  EXPECT_EQ(record_.LastPercent, c.percent);
}

// The expected values fit (completed + counter / limit) / total * 100, truncated: 1/3 of one pass
// gives 33, (1 + 2/3) / 2 gives 83.3 and so 83, 999/1000 gives 99.9 and so 99, (2 + 1/2) / 3 gives
// 83.3 and so 83.
INSTANTIATE_TEST_SUITE_P(Counters, PercentTest,
                         ::testing::Values(CounterCase{1, 3, 0, 1, 33}, CounterCase{2, 3, 1, 2, 83},
                                           CounterCase{999, 1000, 0, 1, 99}, CounterCase{1, 2, 2, 3, 83}));

TEST_F(ProgressHookTest, ARepeatedPercentageMovesTheClockButNotTheRow) {
  Call(1000, 0, 3, 0, 1, 0);
  Call(2000, 1, 3, 0, 1, 256);
  ASSERT_EQ(recorder_.reports.size(), 1u);
  EXPECT_EQ(record_.LastScanline, 256u);
  // The same 33 percent at a later tick sends nothing: LastTick moves to 3000, so the next window
  // starts here, but LastScanline stays at 256, so the next band still starts at the last reported
  // row.
  Call(3000, 1, 3, 0, 1, 300);  // still 33
  EXPECT_EQ(recorder_.reports.size(), 1u);
  EXPECT_EQ(record_.LastTick, 3000u);
  EXPECT_EQ(record_.LastScanline, 256u);
}

TEST_F(ProgressHookTest, NoCountersNoReport) {
  // The first call starts the clock; the second has a zero pass limit and the third zero total
  // passes, and neither may report.
  Call(1000, 0, 0, 0, 0, 0);
  Call(2000, 5, 0, 0, 1, 10);
  Call(3000, 5, 10, 0, 0, 10);
  EXPECT_TRUE(recorder_.reports.empty());
}

// The row reported last, the current output scanline, the band expected and the redraw flag
// expected with it.
struct BandCase {
  unsigned lastRow, row;
  TRect band;
  bool redrawNow;
};
class BandTest : public ProgressHookTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandTest, CoversTheRowsSinceTheLastReport) {
  const BandCase& c = GetParam();
  // Two passes keep the second call's percentage (400/768 of the first half, so 26) different from
  // the 0 of the first call, so that call reports.
  Call(1000, 0, 768, 0, 2, 0);
  // Set by hand after the clock-starting call, so the band starts at this row.
  record_.LastScanline = c.lastRow;
  Call(2000, 400, 768, 0, 2, c.row);
  ASSERT_EQ(recorder_.reports.size(), 1u);
  EXPECT_EQ(recorder_.reports[0].r, c.band);
  EXPECT_EQ(recorder_.reports[0].redrawNow, c.redrawNow);
  EXPECT_EQ(record_.LastScanline, c.row);
}

// Bands span the full width from the last reported row to the current one: a band 4 rows high asks
// for a redraw and one 3 rows high does not, an empty band at row 0 does not, and a current row
// above the last one gives a band from the last row to the output height 768.
INSTANTIATE_TEST_SUITE_P(Bands, BandTest,
                         ::testing::Values(BandCase{100, 103, TRect{0, 100, 640, 103}, false},
                                           BandCase{100, 104, TRect{0, 100, 640, 104}, true},
                                           BandCase{0, 0, TRect{0, 0, 640, 0}, false},
                                           // a new pass began at the top since the last report
                                           BandCase{700, 50, TRect{0, 700, 640, 768}, true}));

TEST_F(ProgressHookTest, NoInstanceOrNoProgressNoReport) {
  // Without an Instance the hook neither reports nor records the tick, so LastTick stays 0.
  record_.Instance = nullptr;
  Call(1000, 0, 3, 0, 1, 0);
  Call(2000, 1, 3, 0, 1, 10);
  EXPECT_TRUE(recorder_.reports.empty());
  EXPECT_EQ(record_.LastTick, 0u);
}

// Reports of whole decodings.

TEST_F(JpegTest, FastDecodingSendsOneStartingAndOneEndingReport) {
  // A clock that never advances lets no Running report through the 500 ms filter, leaving only
  // Starting and Ending.
  rtl::SetTickCountSource([] { return 7000u; });  // the clock never moves on
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  // Clearing the flag makes the Ending report's redrawNow depend on this decoding alone; the next
  // test shows that a flag left by the load turns it on.
  image->SetPaletteDirty(false);
  Recorder rec;
  rec.Attach(*image);
  image->Bitmap();
  // With the palette flag cleared, no change notification follows the Ending report.
  ASSERT_EQ(rec.events, (std::vector<std::string>{"S", "E"}));
  EXPECT_EQ(rec.reports[0].percent, 0);
  EXPECT_FALSE(rec.reports[0].redrawNow);
  EXPECT_EQ(rec.reports[0].r, TRect{});
  EXPECT_EQ(rec.reports[1].percent, 100);
  EXPECT_FALSE(rec.reports[1].redrawNow);
  EXPECT_EQ(rec.reports[1].r, TRect{});
}

TEST_F(JpegTest, EndingCarriesPaletteDirtyAndIsFollowedByTheChangeNotification) {
  rtl::SetTickCountSource([] { return 7000u; });
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  // 8-bit output makes the decoding build a palette, which sets the flag again.
  image->SetPixelFormat(TJPEGPixelFormat::jf8Bit);
  image->SetPaletteDirty(false);
  Recorder rec;
  rec.Attach(*image);
  image->Bitmap();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"S", "E", "C"}));
  EXPECT_TRUE(rec.reports[1].redrawNow) << "the decoding built a palette";

  // A flag left set by the load is reported too.
  auto loaded = LoadImage(Fixture("colour-640x480.jpg"));
  Recorder rec2;
  rec2.Attach(*loaded);
  loaded->Bitmap();
  EXPECT_EQ(rec2.events, (std::vector<std::string>{"S", "E", "C"}));
  EXPECT_TRUE(rec2.reports[1].redrawNow);
}

TEST_F(JpegTest, RunningReportsOfASlowDecodingAreOrderedAndNeverRepeatAPercentage) {
  // Every reading moves 600 ms, more than the 500 ms window, so the time filter lets calls through
  // and reports are held back only by repeated percentages.
  StepClock(1000, 600);
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  Recorder rec;
  rec.Attach(*image);
  image->Bitmap();
  ASSERT_GE(rec.Count(TProgressStage::Running), 10);
  EXPECT_EQ(rec.reports.front().stage, TProgressStage::Starting);
  EXPECT_EQ(rec.reports.back().stage, TProgressStage::Ending);
  EXPECT_EQ(rec.reports.back().percent, 100);
  int last = -1;
  int32_t lastBottom = 0;
  // Skips the first and last reports, which are Starting and Ending.
  for (size_t i = 1; i + 1 < rec.reports.size(); ++i) {
    const Report& r = rec.reports[i];
    ASSERT_EQ(r.stage, TProgressStage::Running);
    EXPECT_NE(r.percent, last);
    // The first band starts at row 0 and each later one where the previous ended.
    EXPECT_EQ(r.r.Top, lastBottom) << "bands follow one another";
    EXPECT_EQ(r.r.Right, 640);
    // A redraw is asked for exactly when the band is at least four rows high.
    EXPECT_EQ(r.redrawNow, r.r.Height() >= 4);
    last = r.percent;
    lastBottom = r.r.Bottom;
  }
}

TEST_F(JpegTest, DecodingThatFailsInItsMiddleEndsWithZeroThenRaises) {
  auto image = LoadImage(Fixture("bad-later-scan.jpg"));
  Recorder rec;
  rec.Attach(*image);
  // The library's error surfaces as EJPEG, after an Ending report at 0 percent.
  EXPECT_THROW(image->Bitmap(), EJPEG);
  ASSERT_GE(rec.reports.size(), 2u);
  EXPECT_EQ(rec.reports.front().stage, TProgressStage::Starting);
  EXPECT_EQ(rec.reports.back().stage, TProgressStage::Ending);
  EXPECT_EQ(rec.reports.back().percent, 0);
  EXPECT_EQ(rec.events.back(), "C") << "the load left PaletteDirty set";
}

TEST_F(JpegTest, RejectedHeaderAtDecodingSendsNoReport) {
  TJPEGImage image;
  TMemoryStream empty;
  // Loading an empty stream does not throw; the header is refused only when Bitmap() decodes,
  // before any Starting report.
  image.LoadStream(empty);
  Recorder rec;
  rec.Attach(image);
  EXPECT_THROW(image.Bitmap(), EJPEG);
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(JpegTest, CancelAtTheFirstRunningReportKeepsAFullSizeBitmapFilledToThatRow) {
  // Steps of 1000 ms let the first monitor call after the clock start pass the filter.
  StepClock(1000, 1000);
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  Recorder rec;
  rec.Attach(*image);
  rec.onReport = [](const Report& r) {
    // An EAbort from the receiver cancels the decoding: Bitmap() returns normally with the bitmap
    // as far as it got.
    if (r.stage == TProgressStage::Running) throw EAbort();
  };
  TBitmap* bitmap = nullptr;
  ASSERT_NO_THROW(bitmap = image->Bitmap());
  ASSERT_EQ(rec.Count(TProgressStage::Running), 1);
  EXPECT_EQ(rec.reports.back().stage, TProgressStage::Ending);
  EXPECT_EQ(rec.reports.back().percent, 0);
  ASSERT_EQ(bitmap->Width(), 640);
  ASSERT_EQ(bitmap->Height(), 480);

  // reports[1] is the only Running report; its band bottom is the number of rows written before
  // the cancel.
  const int filled = rec.reports[1].r.Bottom;
  ASSERT_GT(filled, 0);
  ASSERT_LT(filled, 480);
  // The reference decoding with default parameters (float DCT, 24-bit BGR) that the filled rows
  // must match byte for byte.
  const BareImage bare = BareDecode(ReadFileBytes(Fixture("colour-640x480.jpg")), BareParams{});
  for (int y = 0; y < 480; ++y) {
    const uint8_t* row = bitmap->ScanRow(y);
    if (y < filled) {
      ASSERT_EQ(0, std::memcmp(row, bare.pixels.data() + y * 640 * 3, 640 * 3)) << "row " << y;
    } else {
      for (int x = 0; x < 640 * 3; ++x) ASSERT_EQ(row[x], 0xFF) << "row " << y << " is what a new bitmap holds";
    }
  }
  // Drawn that way from then on, without decoding again.
  EXPECT_EQ(image->Bitmap(), bitmap);
  // Still one Starting report: the second Bitmap() returned the kept bitmap without decoding
  // again.
  EXPECT_EQ(rec.Count(TProgressStage::Starting), 1);
}

TEST_F(JpegTest, CancelAtTheStartingReportLeavesAFormatButNoSizeAndNoEnding) {
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  Recorder rec;
  rec.Attach(*image);
  rec.onReport = [](const Report& r) {
    // Cancelling at Starting sends no Ending report and no change notification; the bitmap has its
    // 24-bit format but still a 0x0 size.
    if (r.stage == TProgressStage::Starting) throw EAbort();
  };
  TBitmap* bitmap = nullptr;
  ASSERT_NO_THROW(bitmap = image->Bitmap());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"S"}));
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::Bits24);
  EXPECT_EQ(bitmap->Width(), 0);
  EXPECT_EQ(bitmap->Height(), 0);
}

TEST_F(JpegTest, OtherErrorsOfReceiversGoOnAfterTheReportsTheyAllow) {
  // From a running report: the ending report, then the error.
  {
    // Any exception other than EAbort from a Running report leaves Bitmap() only after the Ending
    // report at 0 percent.
    StepClock(1000, 1000);
    auto image = LoadImage(Fixture("colour-640x480.jpg"));
    Recorder rec;
    rec.Attach(*image);
    rec.onReport = [](const Report& r) {
      if (r.stage == TProgressStage::Running) throw Exception("receiver");
    };
    EXPECT_THROW(image->Bitmap(), Exception);
    EXPECT_EQ(rec.reports.back().stage, TProgressStage::Ending);
    EXPECT_EQ(rec.reports.back().percent, 0);
  }
  // From the starting report: at once, no ending.
  {
    auto image = LoadImage(Fixture("colour-640x480.jpg"));
    Recorder rec;
    rec.Attach(*image);
    rec.onReport = [](const Report& r) {
      if (r.stage == TProgressStage::Starting) throw Exception("receiver");
    };
    EXPECT_THROW(image->Bitmap(), Exception);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"S"}));
  }
  // From the ending report: no change notification; an EAbort there is absorbed.
  rtl::SetTickCountSource([] { return 7000u; });
  // From the Ending report an EAbort is absorbed and Bitmap() returns, while any other exception
  // propagates; either way no "C" follows and the bitmap is complete.
  for (bool abort : {false, true}) {
    auto image = LoadImage(Fixture("colour-640x480.jpg"));
    Recorder rec;
    rec.Attach(*image);
    rec.onReport = [abort](const Report& r) {
      if (r.stage != TProgressStage::Ending) return;
      if (abort) throw EAbort();
      throw Exception("receiver");
    };
    if (abort)
      EXPECT_NO_THROW(image->Bitmap());
    else
      EXPECT_THROW(image->Bitmap(), Exception);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"S", "E"}));
    EXPECT_EQ(image->Bitmap()->Width(), 640) << "the rows are all there";
  }
}

TEST_F(JpegTest, AReceiverMayDrawThePartlyFilledImageWithoutASecondDecoding) {
  StepClock(1000, 1000);
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  Recorder rec;
  rec.Attach(*image);
  int draws = 0;
  gdi::DibHeader header{64, -48, 1, 32};
  auto surface = gdi::Dib::Create(header);
  gdi::TCanvas canvas(*surface);
  rec.onReport = [&](const Report& r) {
    // Draws the image during the decoding at each report that asks for a redraw; the single
    // Starting report shows that rendering did not begin a second decoding.
    if (r.stage == TProgressStage::Running && r.redrawNow) {
      image->Render(canvas, TRect{0, 0, 64, 48});
      ++draws;
    }
  };
  image->Bitmap();
  EXPECT_GT(draws, 0);
  EXPECT_EQ(rec.Count(TProgressStage::Starting), 1);
}

TEST_F(JpegTest, AReceiverCannotChangeTheImageBeingDecoded) {
  StepClock(1000, 1000);
  auto image = LoadImage(Fixture("colour-640x480.jpg"));
  Recorder rec;
  rec.Attach(*image);
  rec.onReport = [&](const Report& r) {
    // Changing the scale from a receiver throws EInvalidGraphicOperation out of Bitmap(), and the
    // scale and the decoded width stay as they were.
    if (r.stage == TProgressStage::Running) image->SetScale(TJPEGScale::jsHalf);
  };
  EXPECT_THROW(image->Bitmap(), EInvalidGraphicOperation);
  EXPECT_EQ(image->Scale(), TJPEGScale::jsFullSize);
  EXPECT_EQ(image->DecodedBitmap()->Width(), 640);
  // Once the decoding is over, settings change again.
  image->SetScale(TJPEGScale::jsHalf);
  // After the decoding the same change takes effect: half of 640 is 320.
  EXPECT_EQ(image->Width(), 320);
}

// Pass-by-pass display of a multi-scan file.

// Whether the last row of a bitmap holds anything but the white of a new bitmap.
bool LastRowFilled(TBitmap& bitmap) {
  // An empty bitmap has no last row to look at.
  if (bitmap.Height() == 0) return false;
  const uint8_t* row = bitmap.ScanRow(bitmap.Height() - 1);
  // Counts three bytes per pixel, so it reads a 24-bit bitmap.
  for (int x = 0; x < bitmap.Width() * 3; ++x)
    if (row[x] != 0xFF) return true;
  return false;
}

TEST_F(JpegTest, ProgressiveDisplayShowsACompletePictureBeforeTheEndOfTheFile) {
  // Decodes the same progressive file with pass-by-pass display on and off; only with it on may a
  // Running report find the bottom row already filled.
  for (bool progressive : {true, false}) {
    StepClock(1000, 600);
    auto image = LoadImage(Fixture("colour-640x480-progressive.jpg"));
    image->SetProgressiveDisplay(progressive);
    Recorder rec;
    rec.Attach(*image);
    bool coarseShown = false;
    rec.onReport = [&](const Report& r) {
      if (r.stage == TProgressStage::Running && LastRowFilled(*image->DecodedBitmap())) coarseShown = true;
    };
    image->Bitmap();
    EXPECT_EQ(coarseShown, progressive) << "progressive display " << progressive;
    EXPECT_GT(rec.Count(TProgressStage::Running), 0);
    EXPECT_EQ(rec.reports.back().percent, 100);
  }
}

TEST_F(JpegTest, ProgressiveDisplayBandRestartsAtEveryPass) {
  StepClock(1000, 600);
  auto image = LoadImage(Fixture("colour-640x480-progressive.jpg"));
  image->SetProgressiveDisplay(true);
  Recorder rec;
  rec.Attach(*image);
  image->Bitmap();
  // Counts Running bands that reach the bottom row 480 from a row below the top, as when a pass
  // ended or a new one began since the last report.
  int restarts = 0;
  for (size_t i = 1; i < rec.reports.size(); ++i)
    if (rec.reports[i].stage == TProgressStage::Running && rec.reports[i].r.Bottom == 480 &&
        rec.reports[i].r.Top > 0)
      ++restarts;
  EXPECT_GE(restarts, 3) << "cjpeg's progressive script has ten scans";
}

TEST_F(JpegTest, InterimPassesAtBestQualityUseOrderedDithering) {
  // Keeping two-pass quantisation possible for the final pass makes the library turn ordered
  // dithering into error diffusion when it starts; the interim passes must still be ordered.
  // The decoding stops at the first report that reaches the bottom row: the lower half of the
  // bitmap then holds the first interim pass.
  const std::string path = Fixture("colour-640x480-progressive.jpg");
  StepClock(1000, 600);
  auto image = LoadImage(path);
  image->SetPixelFormat(TJPEGPixelFormat::jf8Bit);
  image->SetProgressiveDisplay(true);
  Recorder rec;
  rec.Attach(*image);
  rec.onReport = [](const Report& r) {
    if (r.stage == TProgressStage::Running && r.r.Bottom == 480) throw EAbort();
  };
  TBitmap* bitmap = image->Bitmap();
  ASSERT_EQ(bitmap->Height(), 480);
  ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::Bits8);

  const auto bytes = ReadFileBytes(path);
  const BareImage ordered = BareFirstInterimPass(bytes, JDITHER_ORDERED);
  const BareImage diffused = BareFirstInterimPass(bytes, JDITHER_FS);
  ASSERT_FALSE(ordered.failed || diffused.failed);
  // Drops the first 240 rows of 640 one-byte pixels, keeping rows 240 to 479.
  const auto lowerHalf = [](const std::vector<uint8_t>& rows) {
    return std::vector<uint8_t>(rows.begin() + 240 * 640, rows.end());
  };
  // Without a difference here the comparison below could not tell the two dither modes apart.
  ASSERT_NE(lowerHalf(ordered.pixels), lowerHalf(diffused.pixels)) << "the two kinds must differ on this picture";
  // The lower half must match the ordered-dither reference, not the error-diffusion one.
  EXPECT_TRUE(lowerHalf(BitmapRows(*bitmap)) == lowerHalf(ordered.pixels));
}

}  // namespace
