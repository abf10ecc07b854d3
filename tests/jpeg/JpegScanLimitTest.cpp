// Progressive files of more scans than the limit are refused with a clear error, whatever the
// settings, and the library stops reading at the first scan past the limit; files at the limit
// decode as the bare library decodes them.

#include "JpegTestSupport.h"
#include "jpeg/ScanLimit.h"
#include "platform/rtl/Exceptions.h"
#include "tools/hostile-jpeg/JpegWriter.h"

namespace {

hostile::Frame Flat() {
  hostile::Frame f;
  f.width = 200;
  f.height = 120;
  f.flat = true;
  f.progressive = true;
  return f;
}

// A valid progression of `scans` scans.
std::vector<uint8_t> Valid(size_t scans) {
  hostile::Frame f = Flat();
  f.flat = false;
  return hostile::Encode(f, hostile::FinestProgression(3, scans));
}

// A bogus progression: the last of the library's simple progression repeated to `scans`.
std::vector<uint8_t> Repeated(size_t scans) {
  const std::vector<uint8_t> base = hostile::Encode(Flat());
  return hostile::RepeatLastScan(base, scans - hostile::CountScans(base));
}

struct LimitCase {
  const char* name;
  std::vector<uint8_t> (*make)(size_t);
  size_t scans;
};
const LimitCase kCases[] = {
    {"ValidAtTheLimit", Valid, kMaxScans},      {"ValidOneOver", Valid, kMaxScans + 1},
    {"RepeatedAtTheLimit", Repeated, kMaxScans}, {"RepeatedOneOver", Repeated, kMaxScans + 1},
    {"RepeatedThousands", Repeated, 3000},
};

using ScanCase = std::tuple<int, int>;  // case, settings (bit 0: 8-bit, bit 1: pass by pass, bit 2: speed)
class ScanLimitTest : public JpegTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanLimitTest, OverTheLimitIsRefusedAndTheRestIsNotRead) {
  const LimitCase& c = kCases[std::get<0>(GetParam())];
  const int settings = std::get<1>(GetParam());
  const std::vector<uint8_t> file = c.make(c.scans);
  ASSERT_EQ(hostile::CountScans(file), c.scans);
  auto image = LoadBytesImage(file);
  EXPECT_TRUE(image->MultiScan());
  image->SetPixelFormat(settings & 1 ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
  image->SetProgressiveDisplay((settings & 2) != 0);
  image->SetPerformance(settings & 4 ? TJPEGPerformance::jpBestSpeed : TJPEGPerformance::jpBestQuality);
  if (c.scans <= static_cast<size_t>(kMaxScans)) {
    TBitmap* bitmap = nullptr;
    ASSERT_NO_THROW(bitmap = image->Bitmap());
    BareParams p;
    p.quantize = (settings & 1) != 0;
    if (settings & 4) {
      p.dct = JDCT_IFAST;
      p.twoPass = false;
      p.dither = JDITHER_ORDERED;
    }
    const BareImage bare = BareDecode(file, p);
    ASSERT_FALSE(bare.failed);
    EXPECT_TRUE(BitmapRows(*bitmap) == bare.pixels);
    return;
  }
  try {
    image->Bitmap();
    ADD_FAILURE() << "accepted";
  } catch (const EJPEGScanLimit& e) {
    EXPECT_EQ(e.Message(), "Image JPEG progressive refusée : plus de 64 passes");
  }
  if (c.scans > 1000) {
    // Decoding stopped at the scan past the limit, not only the passes shown.
    EXPECT_LT(image->Data()->Bytes->Position(), static_cast<int64_t>(file.size()) / 4);
  }
  EXPECT_NO_THROW(image->Bitmap());  // refused once; later drawings show what was filled
}

INSTANTIATE_TEST_SUITE_P(Files, ScanLimitTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kCases))),
                                            ::testing::Range(0, 8)),
                         [](const auto& info) {
                           const int s = std::get<1>(info.param);
                           return std::string(kCases[std::get<0>(info.param)].name) + (s & 1 ? "_8bit" : "_24bit") +
                                  (s & 2 ? "_PassByPass" : "") + (s & 4 ? "_Speed" : "_Quality");
                         });

TEST_F(JpegTest, AHundredScanFileOfCjpegIsOverTheLimit) {
  auto image = LoadImage(Fixture("many-scans-96x64.jpg"));
  EXPECT_THROW(image->Bitmap(), EJPEGScanLimit);
}

}  // namespace
