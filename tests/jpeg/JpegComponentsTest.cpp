// Frames of every component count the library accepts (1 to 10), baseline and progressive,
// decoded in every combination of the settings, with and without a progress handler that
// reads the rows it is told about and draws the image meanwhile, as the view does.  Each
// decoding gives a picture (with the pixels the bare library gives, where it can decode the
// file itself) or the library's own error, and never shows memory that nobody wrote.

#include <jerror.h>
#include <malloc.h>

#include <string>

#include "JpegTestSupport.h"
#include "jpeg/JpegErrors.h"
#include "picture/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Dib.h"
#include "platform/rtl/TickCount.h"
#include "tools/hostile-jpeg/JpegWriter.h"

namespace {

// One combination of the settings a decoding can have.
struct Settings {
  int scale;
  bool eight, grey, speed, passByPass, incremental;

  static constexpr int kCount = 128;
  static Settings At(int i) {
    return {i & 3, (i & 4) != 0, (i & 8) != 0, (i & 16) != 0, (i & 32) != 0, (i & 64) != 0};
  }
  std::string Name() const {
    return "1:" + std::to_string(1 << scale) + (eight ? " 8-bit" : " 24-bit") + (grey ? " grey" : "") +
           (speed ? " speed" : " quality") + (passByPass ? " pass-by-pass" : "") +
           (incremental ? " incremental" : "");
  }
  // The bare library asked for the same thing (decoded in one pass).
  BareParams Bare() const {
    BareParams p;
    p.scaleDenom = 1u << scale;
    p.grey = grey;
    p.quantize = eight;
    if (speed) {
      p.dct = JDCT_IFAST;
      p.twoPass = false;
      p.dither = JDITHER_ORDERED;
    }
    return p;
  }
};

// A handler that does what the picture view does with the reports: reads the rows of each
// running report's band and, when the band asks for it, draws the image.
class ViewLikeHandler {
 public:
  explicit ViewLikeHandler(TJPEGImage& image) : image_(image) {
    gdi::DibHeader h;
    h.width = 24;
    h.height = -24;
    h.bitCount = 32;
    surface_ = gdi::Dib::Create(h);
    image.OnProgress = [this](TObject*, TProgressStage stage, uint8_t, bool redraw, const TRect& r,
                              const std::string&) {
      if (stage == TProgressStage::Running) OnRunning(redraw, r);
    };
  }
  int Bands() const { return bands_; }
  int Draws() const { return draws_; }

 private:
  void OnRunning(bool redraw, const TRect& r) {
    TBitmap* bitmap = image_.DecodedBitmap();
    ASSERT_NE(bitmap, nullptr);
    // Bands also come while the library prescans the picture for its colours, before the
    // bitmap has its size: only the rows the bitmap has are read.
    ASSERT_GE(r.Top, 0);
    ASSERT_LE(r.Top, r.Bottom);
    const int bottom = std::min(r.Bottom, bitmap->Height());
    const int bytes = bitmap->Width() * (bitmap->PixelFormat() == TPixelFormat::Bits8 ? 1 : 3);
    unsigned sum = 0;
    for (int y = r.Top; y < bottom; ++y) {
      const uint8_t* row = bitmap->ScanRow(y);
      for (int x = 0; x < bytes; ++x) sum += row[x];
    }
    sink_ += sum;
    ++bands_;
    if (redraw) {
      gdi::TCanvas canvas(*surface_);
      image_.Render(canvas, TRect{0, 0, 24, 24});
      ++draws_;
    }
  }

  TJPEGImage& image_;
  std::unique_ptr<gdi::Dib> surface_;
  unsigned sink_ = 0;
  int bands_ = 0, draws_ = 0;
};

struct Outcome {
  bool decoded = false;
  int code = 0;  // the library's code when it refused
  TPixelFormat format = TPixelFormat::Bits24;
  int width = 0, height = 0;
  std::vector<uint8_t> rows, palette;
  int bands = 0, draws = 0;
};

// Fresh heap blocks hold `fill` (where the allocator honours it): a pixel that nobody wrote
// then differs between two decodings with different fills.
Outcome Decode(const std::vector<uint8_t>& file, const Settings& s, int fill) {
  mallopt(M_PERTURB, fill);
  Outcome out;
  auto image = LoadBytesImage(file);
  image->SetScale(static_cast<TJPEGScale>(s.scale));
  image->SetPixelFormat(s.eight ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
  image->SetGreyOutput(s.grey);
  image->SetPerformance(s.speed ? TJPEGPerformance::jpBestSpeed : TJPEGPerformance::jpBestQuality);
  image->SetProgressiveDisplay(s.passByPass);
  std::unique_ptr<ViewLikeHandler> handler;
  if (s.incremental) handler = std::make_unique<ViewLikeHandler>(*image);
  try {
    TBitmap* bitmap = image->Bitmap();
    out.decoded = true;
    out.format = bitmap->PixelFormat();
    out.width = bitmap->Width();
    out.height = bitmap->Height();
    out.rows = BitmapRows(*bitmap);
    if (out.format == TPixelFormat::Bits8) out.palette = PaletteBytes(*bitmap);
  } catch (const EJPEG& e) {
    out.code = e.Code();
    out.width = image->DecodedBitmap()->Width();
  }
  if (handler) {
    out.bands = handler->Bands();
    out.draws = handler->Draws();
  }
  mallopt(M_PERTURB, 0);
  return out;
}

bool GreyLevels(const std::vector<uint8_t>& palette) {
  for (size_t i = 0; i + 2 < palette.size(); i += 3)
    if (palette[i] != palette[i + 1] || palette[i + 1] != palette[i + 2]) return false;
  return !palette.empty();
}

using ComponentCase = std::tuple<int, bool>;  // components, progressive
class ComponentCountTest : public JpegTest, public ::testing::WithParamInterface<ComponentCase> {
 protected:
  void SetUp() override {
    // A clock that passes the half-second filter at every fourth reading: running reports
    // with bands of a few rows, some of them high enough to be drawn.
    auto now = std::make_shared<uint32_t>(1000);
    rtl::SetTickCountSource([now] { return *now += 130; });
  }
};

TEST_P(ComponentCountTest, EverySettingGivesAPictureOrTheLibrarysError) {
  const auto [components, progressive] = GetParam();
  hostile::Frame frame;
  frame.components = components;
  frame.width = 61;  // not a multiple of the block size, nor of 4 bytes a row at 8 or 24 bits
  frame.height = 45;
  frame.progressive = progressive;
  const std::vector<uint8_t> file = hostile::Encode(frame);
  ASSERT_FALSE(file.empty());
  const bool colourSpace = components == 1 || components == 3 || components == 4;

  int bandsRead = 0, draws = 0;
  for (int i = 0; i < Settings::kCount; ++i) {
    const Settings s = Settings::At(i);
    SCOPED_TRACE(s.Name());
    const Outcome a = Decode(file, s, 0x00);
    if (!colourSpace) {
      // No colour space names these components: the library refuses to convert them, before
      // the bitmap has a row.
      ASSERT_FALSE(a.decoded);
      EXPECT_EQ(a.code, JERR_CONVERSION_NOTIMPL);
      EXPECT_EQ(a.width, 0);
      continue;
    }
    ASSERT_TRUE(a.decoded) << "code " << a.code;
    EXPECT_EQ(a.width, (61 + (1 << s.scale) - 1) >> s.scale);
    EXPECT_EQ(a.height, (45 + (1 << s.scale) - 1) >> s.scale);
    const bool eightBits = s.eight || s.grey || components == 1;
    EXPECT_EQ(a.format, eightBits ? TPixelFormat::Bits8 : TPixelFormat::Bits24);
    if (s.grey || components == 1) {
      EXPECT_TRUE(GreyLevels(a.palette));
    }
    bandsRead += a.bands;
    draws += a.draws;

    const Outcome b = Decode(file, s, 0xA5);
    EXPECT_TRUE(a.rows == b.rows) << "a pixel depends on what the memory held before";
    EXPECT_EQ(a.palette, b.palette);

    if (components != 4) {
      const BareImage bare = BareDecode(file, s.Bare());
      ASSERT_FALSE(bare.failed);
      EXPECT_TRUE(a.rows == bare.pixels) << "pixels differ from the bare library's";
      if (eightBits) {
        EXPECT_EQ(a.palette, bare.palette);
      }
    }
  }
  if (colourSpace) {
    EXPECT_GT(bandsRead, 0);
    EXPECT_GT(draws, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AllCounts, ComponentCountTest, ::testing::Combine(::testing::Range(1, 11), ::testing::Bool()),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "Components" +
                                  (std::get<1>(info.param) ? "Progressive" : "Baseline");
                         });

}  // namespace
