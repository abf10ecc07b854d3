// Loads the bytes as a JPEG image and decodes them as the viewer would, with settings taken
// from the input's own last two bytes (which the library, reading up to the end-of-image
// marker, mostly never sees), so that every combination can be reached; each bit below is
// the bit's difference from the marker's bytes FF D9:
//   last byte:   bits 0-1 scale, 2 8-bit, 3 grey, 4 best speed, 5 pass by pass,
//                6 a handler that reads each band it is told about and draws the image,
//                7 a held palette (the library maps to given colours)
//   byte before: bits 0-3 cancel at that running report (15: at the starting report),
//                bit 4 a second decoding at another scale, bits 5-6 how fast the clock runs
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "jpeg/JPEGImage.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Palette.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TickCount.h"

namespace {

struct Settings {
  TJPEGScale scale;
  bool eight, grey, speed, passByPass, incremental, heldPalette;
  int cancelAt;  // running report that cancels (0: none, 15: the starting report)
  bool rescale;
  uint32_t clockStep;

  static Settings From(const uint8_t* data, size_t size) {
    // Taken relative to the end-of-image marker (FF D9), so that a whole file decodes with
    // the default settings and bytes after it choose others.
    const uint8_t a = size > 0 ? data[size - 1] ^ 0xD9 : 0;
    const uint8_t b = size > 1 ? data[size - 2] ^ 0xFF : 0;
    return {static_cast<TJPEGScale>(a & 3), (a & 4) != 0,  (a & 8) != 0,  (a & 16) != 0,
            (a & 32) != 0,                  (a & 64) != 0, (a & 128) != 0, b & 15,
            (b & 16) != 0,                  uint32_t{130} << ((b >> 5) & 3)};
  }
};

volatile unsigned gSink;

// Reads every byte of the rows [top, bottom) that the bitmap has.
void ReadRows(TBitmap& bitmap, int top, int bottom) {
  const int bytes = bitmap.Width() * (bitmap.PixelFormat() == TPixelFormat::Bits8 ? 1 : 3);
  unsigned sum = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, bitmap.Height()); ++y) {
    const uint8_t* row = bitmap.ScanRow(y);
    for (int x = 0; x < bytes; ++x) sum += row[x];
  }
  gSink = gSink + sum;
}

// What the picture view does with the reports, and a receiver that cancels.
class Receiver {
 public:
  Receiver(TJPEGImage& image, const Settings& s) : image_(image), s_(s) {
    gdi::DibHeader h;
    h.width = 32;
    h.height = -32;
    h.bitCount = 32;
    surface_ = gdi::Dib::Create(h);
    image.OnProgress = [this](TObject*, TProgressStage stage, uint8_t, bool redraw, const TRect& r,
                              const std::string&) { Report(stage, redraw, r); };
  }
  void Draw() {
    gdi::TCanvas canvas(*surface_);
    image_.Render(canvas, TRect{0, 0, 32, 32});
  }

 private:
  void Report(TProgressStage stage, bool redraw, const TRect& r) {
    if (stage == TProgressStage::Starting && s_.cancelAt == 15) throw EAbort();
    if (stage != TProgressStage::Running) return;
    if (++running_ == s_.cancelAt) throw EAbort();
    if (!s_.incremental) return;
    if (TBitmap* bitmap = image_.DecodedBitmap()) ReadRows(*bitmap, r.Top, r.Bottom);
    if (redraw) Draw();
  }

  TJPEGImage& image_;
  const Settings& s_;
  std::unique_ptr<gdi::Dib> surface_;
  int running_ = 0;
};

void Decode(TJPEGImage& image) {
  try {
    TBitmap* bitmap = image.Bitmap();
    ReadRows(*bitmap, 0, bitmap->Height());
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TJPEGImage image;
  TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  try {
    image.LoadStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  // Large pictures cost time, not coverage: decode them reduced, or not at all.
  const uint64_t pixels = uint64_t(image.Data()->HeaderWidth) * uint64_t(image.Data()->HeaderHeight);
  if (pixels > (uint64_t{1} << 20)) return 0;
  Settings s = Settings::From(data, size);
  // Pass-by-pass display runs a pass over the picture per scan.
  if (pixels > (uint64_t{1} << 16)) s.passByPass = false;

  auto now = std::make_shared<uint32_t>(1);
  rtl::SetTickCountSource([now, step = s.clockStep] { return *now += step; });
  image.SetScale(s.scale);
  image.SetPixelFormat(s.eight ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
  image.SetGreyOutput(s.grey);
  image.SetPerformance(s.speed ? TJPEGPerformance::jpBestSpeed : TJPEGPerformance::jpBestQuality);
  image.SetProgressiveDisplay(s.passByPass);
  if (s.heldPalette) image.SetPalette(gdi::CreateHalftonePalette());
  Receiver receiver(image, s);
  Decode(image);
  try {
    receiver.Draw();
  } catch (const Exception&) {
  }
  if (s.rescale) {
    image.SetScale(static_cast<TJPEGScale>((static_cast<int>(s.scale) + 1) & 3));
    (void)image.Width();
    Decode(image);
  }
  rtl::SetTickCountSource(nullptr);
  return 0;
}
