// The whole road of a file through the viewer: the input is written to a file whose extension
// one of its last bytes chooses (jpg, jpeg, bmp, ico, wmf, emf), loaded into the picture
// container of an image view shown offscreen (an unreadable picture empties the view, as the
// viewer does), given the JPEG options and the view's options that further bytes choose, and
// painted by the view's own cycle at two sizes.  Failures of the paint end in the application's
// box, as in the viewer; what the fuzzer looks for is a crash, a sanitizer report or an
// exception that escapes.
//
// A JPEG file may also take the viewer's other road: decoded ahead on the worker, as the
// start-up picture and the next file in the folder are, and handed over to the view's own
// decoding.  A further byte chooses whether it goes that way, at the settings the view then
// decodes at (the store is handed over) or at others (the worker's store is dropped), and
// whether the view asks for it while the worker is still at work or once it has finished.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/common/InputSettings.h"
#include "fuzz/common/OffscreenApplication.h"
#include "jpeg/DecodeAhead.h"
#include "jpeg/JPEGImage.h"
#include "jpeg/JpegModule.h"
#include "picture/Image.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

namespace {

constexpr const char* kExtensions[] = {"jpg", "jpeg", "bmp", "ico", "wmf", "emf"};
constexpr int kScreenBits[] = {32, 32, 24, 16, 8, 4};
constexpr TJPEGScale kScales[] = {TJPEGScale::jsFullSize, TJPEGScale::jsHalf, TJPEGScale::jsQuarter,
                                  TJPEGScale::jsEighth};
// Pictures larger than this cost time, not coverage.
constexpr int64_t kMaxPixels = int64_t{1} << 20;
constexpr int64_t kMaxPassByPassPixels = int64_t{1} << 16;

struct RoadSettings {
  const char* extension;
  int screenBits;
  int width, height, otherWidth, otherHeight;
  bool proportional, stretch, center, transparent, incremental, autoSize;
  TJPEGScale scale;
  bool eightBits, grey, speed, passByPass;

  static RoadSettings From(InputSettings& in) {
    RoadSettings s{};
    s.extension = in.Pick(kExtensions);
    s.screenBits = in.Pick(kScreenBits);
    s.width = in.Between(1, 400);
    s.height = in.Between(1, 300);
    s.otherWidth = in.Between(0, 400);
    s.otherHeight = in.Between(0, 300);
    const uint8_t view = in.Byte();
    s.proportional = view & 1;
    s.stretch = view & 2;
    s.center = view & 4;
    s.transparent = view & 8;
    s.incremental = view & 16;
    s.autoSize = view & 32;
    const uint8_t jpeg = in.Byte();
    s.scale = kScales[jpeg & 3];
    s.eightBits = jpeg & 4;
    s.grey = jpeg & 8;
    s.speed = jpeg & 16;
    s.passByPass = jpeg & 32;
    return s;
  }
};

enum class Ahead { No, AtTheViewsSettings, AtOtherSettings, FinishedFirst };
constexpr Ahead kAheads[] = {Ahead::No, Ahead::AtTheViewsSettings, Ahead::AtOtherSettings, Ahead::FinishedFirst};

struct Viewer {
  Viewer() : form(nullptr) {
    form.SetBounds(0, 0, 500, 400);
    image = new TImage(&form);  // owned by the form
    image->SetParent(&form);
    form.Show();
  }
  TForm form;
  TImage* image;
};

// Made once and kept to the end of the process, like the toolkit under it.
Viewer& TheViewer() {
  static const TJpegModule jpegModule;
  fuzz::StartOffscreenApplication("fuzz_road");
  static Viewer* viewer = new Viewer;
  return *viewer;
}

TDecodeAhead& TheWorker() {
  static TDecodeAhead* worker = new TDecodeAhead;  // registered as the one the decoder asks
  return *worker;
}

// The JPEG options the bytes chose, for the view and for the worker alike.
TJpegDecodeSettings JpegSettingsOf(const RoadSettings& s) {
  TJpegDecodeSettings j;
  j.Scale = s.scale;
  j.PixelFormat = s.eightBits ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit;
  j.GreyOutput = s.grey;
  j.Performance = s.speed ? TJPEGPerformance::jpBestSpeed : TJPEGPerformance::jpBestQuality;
  j.ProgressiveDisplay = s.passByPass;
  return j;
}

// Only files of the size the road paints go ahead: the worker would decode larger ones whole.
bool SmallJpeg(const std::string& path) {
  try {
    TFileStream file(path);
    TJPEGImage header;
    header.LoadStream(file);
    return int64_t{header.Width()} * header.Height() <= kMaxPixels;
  } catch (const Exception&) {
    return true;  // unreadable: the worker finds out as quickly
  }
}

void DecodeAhead(const std::string& path, const RoadSettings& s, Ahead ahead) {
  TDecodeAhead& worker = TheWorker();
  worker.Drop();
  const std::string extension = s.extension;
  if (ahead == Ahead::No || (extension != "jpg" && extension != "jpeg") || !SmallJpeg(path)) return;
  TJpegDecodeSettings settings = JpegSettingsOf(s);
  if (ahead == Ahead::AtOtherSettings) settings.GreyOutput = !settings.GreyOutput;
  worker.Start(path, settings);
  if (ahead == Ahead::FinishedFirst) worker.WaitIdle();
}

// As the viewer's loading handler: a file that is no picture it reads empties the view.
void Load(TImage& view, const std::string& path) {
  try {
    view.Picture().LoadFile(path);
  } catch (const EInvalidGraphic&) {
    view.Picture().SetGraphic(nullptr);
  } catch (const Exception&) {
    // shown in the box by the viewer; the picture before stays (here: none)
  }
}

void ApplyJpegOptions(TImage& view, const RoadSettings& s) {
  auto* jpeg = dynamic_cast<TJPEGImage*>(view.Picture().Graphic());
  if (!jpeg) return;
  JpegSettingsOf(s).ApplyTo(*jpeg);
  // Pass by pass costs a pass over the picture for each scan: small pictures only.
  if (int64_t{jpeg->Width()} * jpeg->Height() > kMaxPassByPassPixels) jpeg->SetProgressiveDisplay(false);
}

void Paint(TImage& view) {
  view.Invalidate();
  view.Update();
  fuzz::Settle();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Viewer& viewer = TheViewer();
  TImage& view = *viewer.image;
  InputSettings in(data, size);
  const RoadSettings s = RoadSettings::From(in);
  const Ahead ahead = in.Pick(kAheads);

  const std::string path = fuzz::StartOffscreenApplication("fuzz_road") + "/picture." + s.extension;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  gdi::SetScreenBitsPerPixel(s.screenBits);
  view.SetAutoSize(false);
  view.SetBounds(0, 0, s.width, s.height);
  DecodeAhead(path, s, ahead);
  Load(view, path);
  const int64_t pixels = int64_t{view.Picture().Width()} * view.Picture().Height();
  if (view.Picture().Graphic() != nullptr && pixels <= kMaxPixels) {
    ApplyJpegOptions(view, s);
    view.SetProportional(s.proportional);
    view.SetStretch(s.stretch);
    view.SetCenter(s.center);
    view.SetTransparent(s.transparent);
    view.SetIncrementalDisplay(s.incremental);
    view.SetAutoSize(s.autoSize);
    Paint(view);
    view.SetBounds(0, 0, s.otherWidth, s.otherHeight);
    Paint(view);
  }
  view.Picture().SetGraphic(nullptr);
  TheWorker().Drop();
  fuzz::Settle();
  fuzz::ClearBoxes();
  gdi::SetScreenBitsPerPixel(0);
  return 0;
}
