// Reads bytes as a bitmap file and, when they load, draws the picture in the draw modes that
// the input's last bytes choose (the screen's depth, the canvas's origin, clip and copy mode,
// two target rectangles, transparency), then reshapes it to a chosen pixel format and size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/common/InputSettings.h"
#include "picture/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/Dib.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr int kScreenBits[] = {32, 24, 16, 8, 4, 1};
constexpr uint32_t kCopyModes[] = {gdi::SRCCOPY,  gdi::SRCPAINT,    gdi::SRCAND,   gdi::SRCINVERT, gdi::SRCERASE,
                                   gdi::NOTSRCCOPY, gdi::MERGEPAINT, gdi::PATCOPY, gdi::DSTINVERT, gdi::BLACKNESS};
constexpr TPixelFormat kFormats[] = {TPixelFormat::Bits1,  TPixelFormat::Bits4,  TPixelFormat::Bits8,
                                     TPixelFormat::Bits15, TPixelFormat::Bits16, TPixelFormat::Bits24,
                                     TPixelFormat::Bits32, TPixelFormat::Device};
constexpr int kSurfaceWidth = 48, kSurfaceHeight = 40;

struct DrawSettings {
  int screenBits;
  uint32_t copyMode;
  TPoint origin;
  TRect clip;
  TRect target;         // on the picture's own size when ownSize
  bool ownSize;
  bool transparent;
  TPixelFormat reshape;
  int newWidth;

  static DrawSettings From(InputSettings& in) {
    DrawSettings s{};
    s.screenBits = in.Pick(kScreenBits);
    s.copyMode = in.Pick(kCopyModes);
    s.origin = TPoint{in.Between(-8, 8), in.Between(-8, 8)};
    s.clip = Rect(in.Between(-4, kSurfaceWidth), in.Between(-4, kSurfaceHeight), in.Between(0, kSurfaceWidth + 4),
                  in.Between(0, kSurfaceHeight + 4));
    // Negative extents mirror; targets larger than the picture stretch it, smaller ones shrink it.
    s.target = Rect(in.Between(-64, 64), in.Between(-64, 64), in.Between(-128, 128), in.Between(-128, 128));
    s.ownSize = in.Flag();
    s.transparent = in.Flag();
    s.reshape = in.Pick(kFormats);
    s.newWidth = in.Between(0, 200);
    return s;
  }
};

void Draw(TBitmap& b, const DrawSettings& s) {
  auto surface = gdi::Dib::Create(gdi::DibHeader{kSurfaceWidth, -kSurfaceHeight, 1, 32});
  gdi::TCanvas canvas(*surface);
  canvas.Origin = s.origin;
  canvas.ClipRect = s.clip;
  canvas.CopyMode = s.copyMode;
  const int32_t w = b.Width(), h = b.Height();
  b.SetTransparent(s.transparent);
  b.Render(canvas, s.ownSize ? Rect(s.target.Left, s.target.Top, s.target.Left + w, s.target.Top + h) : s.target);
  // The other transparency on the whole surface, which shrinks or enlarges most pictures.
  b.SetTransparent(!s.transparent);
  b.Render(canvas, Rect(0, 0, kSurfaceWidth, kSurfaceHeight));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputSettings in(data, size);
  const DrawSettings settings = DrawSettings::From(in);
  gdi::SetScreenBitsPerPixel(settings.screenBits);
  TBitmap b;
  try {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    b.LoadStream(s);
    // Drawing reads every pixel of the image for the mask: keep the run short.
    if (!b.IsEmpty() && static_cast<int64_t>(b.Width()) * b.Height() <= (int64_t{1} << 14)) {
      Draw(b, settings);
      b.SetPixelFormat(settings.reshape);
      b.SetWidth(settings.newWidth);
      if (b.Height() > 0) b.ScanRow(b.Height() - 1);
      (void)b.Palette();
      TMemoryStream out;
      b.WriteStoredData(out);
    }
  } catch (const Exception&) {
  }
  gdi::SetScreenBitsPerPixel(0);
  return 0;
}
