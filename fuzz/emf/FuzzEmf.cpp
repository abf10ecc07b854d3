// Enhanced-metafile handles and playback on untrusted bytes: the header check, the palette
// of the end record and every record the player knows.  The surface, the rectangle, the
// canvas's origin and clip come from the input's last bytes (fuzz/MetafileDrawSettings.h).

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/MetafileDrawSettings.h"
#include "platform/gdi/metafile/EnhMetaFile.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Text needs the application's font database.
void EnsureApplication() {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_emf";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  const MetafileDrawSettings settings(data, size);
  try {
    const gdi::HENHMETAFILE emf = gdi::SetEnhMetaFileBits(settings.bytes);
    if (!emf) return 0;
    (void)gdi::GetEnhMetaFilePaletteEntries(emf);
    auto surface = settings.MakeSurface();
    if (!surface) return 0;
    gdi::TCanvas canvas(*surface);
    settings.Prepare(canvas);
    gdi::PlayEnhMetaFile(canvas, emf, settings.rect);
  } catch (const Exception&) {
  }
  return 0;
}
