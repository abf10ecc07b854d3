// Reads bytes as a metafile file (placeable Windows metafile or enhanced metafile, told apart
// by content), which converts a Windows metafile's records twice, then takes its size and
// palette and plays it.  The surface, the rectangle, the canvas's origin and clip and the
// screen's resolution come from the input's last bytes (fuzz/MetafileDrawSettings.h).
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/MetafileDrawSettings.h"
#include "picture/Metafile.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Text needs the application's font database.
void EnsureApplication() {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  MetafileDrawSettings settings(data, size);
  const ScreenResolution resolution(settings.ppi);
  TMetafile mf;
  try {
    TMemoryStream s(std::move(settings.bytes));
    mf.LoadStream(s);
    (void)mf.Width();
    (void)mf.Height();
    (void)mf.Palette();
    auto surface = settings.MakeSurface();
    if (!surface) return 0;
    gdi::TCanvas canvas(*surface);
    settings.Prepare(canvas);
    mf.Render(canvas, settings.rect);
  } catch (const Exception&) {
  }
  return 0;
}
