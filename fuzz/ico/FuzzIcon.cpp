// Reads bytes as an icon file and draws it, which builds the chosen image: the directory,
// the entries, the image data (device-independent or PNG) and the mask.  The input's last
// bytes choose the screen's depth (which entry wins), the size asked of the icon (none, the
// usual ones or any), and where the canvas puts it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/common/InputSettings.h"
#include "picture/Icon.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/Dib.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr int kScreenBits[] = {32, 24, 16, 8, 4, 1};
constexpr int kUsualSides[] = {0, 0, 16, 24, 32, 48, 64, 256};

struct DrawSettings {
  int screenBits;
  int width, height;  // 0: the system's icon size
  TPoint origin;
  TPoint at;

  static DrawSettings From(InputSettings& in) {
    DrawSettings s{};
    s.screenBits = in.Pick(kScreenBits);
    const bool anySize = (in.Byte() & 7) == 0;
    s.width = anySize ? in.Between(-2, 300) : in.Pick(kUsualSides);
    s.height = anySize ? in.Between(-2, 300) : s.width;
    s.origin = TPoint{in.Between(-40, 40), in.Between(-40, 40)};
    s.at = TPoint{in.Between(-300, 80), in.Between(-300, 60)};
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputSettings in(data, size);
  const DrawSettings settings = DrawSettings::From(in);
  gdi::SetScreenBitsPerPixel(settings.screenBits);
  TIcon icon;
  try {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    icon.LoadStream(s);
    if (settings.width != 0 || settings.height != 0) {
      icon.SetWidth(settings.width);
      icon.SetHeight(settings.height);
    }
    auto surface = gdi::Dib::Create(gdi::DibHeader{64, -48, 1, 32});
    gdi::TCanvas canvas(*surface);
    canvas.Origin = settings.origin;
    icon.Render(canvas, Rect(settings.at.X, settings.at.Y, 64, 48));
    icon.Render(canvas, Rect(-5, -3, 64, 48));
    (void)icon.Width();
    (void)icon.Height();
    TMemoryStream out;
    icon.SaveStream(out);
  } catch (const Exception&) {
  }
  gdi::SetScreenBitsPerPixel(0);
  return 0;
}
