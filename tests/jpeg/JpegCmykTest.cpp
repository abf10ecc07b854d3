// Four-component files at 8 bits: the same quality as their colour twin.  A photograph is
// written as CMYK and as YCCK (as Adobe's programs write them) and as an ordinary colour file;
// each is decoded at 24 bits and at 8 bits, and the 8-bit pictures are compared with the
// 24-bit ones: the four-component ones must come as close as the colour twin does through the
// library's own quantiser.

#include <cmath>
#include <set>

#include "JpegTestSupport.h"
#include "picture/Bitmap.h"
#include "tools/hostile-jpeg/JpegWriter.h"

namespace {

struct Photo {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue, top-down
  std::vector<uint8_t> cmyk, ycck, colour;
};

// The shared photograph at 1:4, written three ways (progressive when asked).
const Photo& PhotoFiles(bool progressive) {
  static Photo photos[2];
  Photo& p = photos[progressive];
  if (!p.rgb.empty()) return p;
  BareParams params;
  params.scaleDenom = 4;
  const BareImage bare = BareDecode(ReadFileBytes(Sample("photos/012mp-bus.jpg")), params);
  p.width = bare.width;
  p.height = bare.height;
  p.rgb = bare.pixels;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) std::swap(p.rgb[i], p.rgb[i + 2]);  // from blue, green, red
  p.cmyk = hostile::EncodeInk(p.rgb, p.width, p.height, false, progressive);
  p.ycck = hostile::EncodeInk(p.rgb, p.width, p.height, true, progressive);
  p.colour = hostile::EncodeColour(p.rgb, p.width, p.height, false);
  return p;
}

// Red, green, blue of every pixel of a decoded bitmap, through its palette at 8 bits.
std::vector<uint8_t> Colours(TBitmap& bitmap) {
  std::vector<uint8_t> out;
  const auto palette = gdi::GetPaletteEntries(bitmap.Palette());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanRow(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.PixelFormat() == TPixelFormat::Bits8) {
        const auto& e = palette.at(row[x]);
        out.insert(out.end(), {e.red, e.green, e.blue});
      } else {
        out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      }
    }
  }
  return out;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / a.size();
}

struct Decoded {
  std::vector<uint8_t> colours;
  size_t paletteSize = 0, used = 0;
  std::vector<gdi::PaletteEntry> palette;
};

Decoded Decode(const std::vector<uint8_t>& file, bool eight, bool speed, bool passByPass, bool held) {
  auto image = LoadBytesImage(file);
  image->SetPixelFormat(eight ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
  image->SetPerformance(speed ? TJPEGPerformance::jpBestSpeed : TJPEGPerformance::jpBestQuality);
  image->SetProgressiveDisplay(passByPass);
  if (held) image->SetPalette(gdi::CreateHalftonePalette());
  TBitmap* bitmap = image->Bitmap();
  Decoded d;
  d.colours = Colours(*bitmap);
  if (bitmap->PixelFormat() == TPixelFormat::Bits8) {
    d.palette = gdi::GetPaletteEntries(bitmap->Palette());
    d.paletteSize = d.palette.size();
    std::set<uint8_t> used;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) used.insert(bitmap->ScanRow(y)[x]);
    d.used = used.size();
  }
  return d;
}

struct InkCase {
  const char* name;
  bool ycck, progressive, speed, held;
  double within;  // the four-component error over the colour twin's, at most
};
const InkCase kInkCases[] = {
    {"CmykQuality", false, false, false, false, 1.15},
    {"YcckQuality", true, false, false, false, 1.15},
    {"CmykQualityPassByPass", false, true, false, false, 1.15},
    {"YcckQualityPassByPass", true, true, false, false, 1.15},
    {"CmykSpeed", false, false, true, false, 1.3},
    {"YcckSpeedPassByPass", true, true, true, false, 1.3},
    {"CmykHeldPalette", false, false, false, true, 1.15},
    {"YcckHeldPalettePassByPass", true, true, false, true, 1.15},
};

class InkAtEightBitsTest : public JpegTest, public ::testing::WithParamInterface<InkCase> {};

TEST_P(InkAtEightBitsTest, ComesAsCloseToTheTrueColourPictureAsTheColourTwin) {
  const InkCase& c = GetParam();
  REQUIRE_FILE(Sample("photos/012mp-bus.jpg"));
  const Photo& photo = PhotoFiles(c.progressive);
  const std::vector<uint8_t>& ink = c.ycck ? photo.ycck : photo.cmyk;
  ASSERT_FALSE(ink.empty());
  ASSERT_FALSE(photo.colour.empty());

  const Decoded inkTrue = Decode(ink, false, c.speed, c.progressive, false);
  const Decoded inkEight = Decode(ink, true, c.speed, c.progressive, c.held);
  const Decoded twinTrue = Decode(photo.colour, false, c.speed, false, false);
  const Decoded twinEight = Decode(photo.colour, true, c.speed, false, c.held);
  // The four-component file is the photograph: its 24-bit decoding is close to the twin's.
  EXPECT_LT(MeanDifference(inkTrue.colours, twinTrue.colours), 3.0);

  const double inkError = MeanDifference(inkEight.colours, inkTrue.colours);
  const double twinError = MeanDifference(twinEight.colours, twinTrue.colours);
  RecordProperty("ink_error", std::to_string(inkError));
  RecordProperty("twin_error", std::to_string(twinError));
  RecordProperty("colours_used", std::to_string(inkEight.used));
  EXPECT_LE(inkError, twinError * c.within) << "ink " << inkError << ", colour twin " << twinError;
  if (c.held) {
    EXPECT_EQ(inkEight.palette, gdi::GetPaletteEntries(gdi::CreateHalftonePalette()));
  } else if (!c.speed) {
    EXPECT_LE(inkEight.paletteSize, 236u);
    EXPECT_GE(inkEight.used, 220u) << "colours used";
  }
}

INSTANTIATE_TEST_SUITE_P(Photograph, InkAtEightBitsTest, ::testing::ValuesIn(kInkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
