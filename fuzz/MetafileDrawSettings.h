#pragma once
// What the metafile fuzz targets draw with, taken from the input's own last bytes, so that
// the fuzzer explores the surface's size and row order, the rectangle (reversed, empty, off
// the surface), the canvas origin and clip, and the screen's resolution, as well as the
// records.  The metafile bytes stay at the front, where the readers look for them.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/Dib.h"

struct MetafileDrawSettings {
  int32_t width = 1, height = 1;
  bool bottomUp = false;
  TRect rect{};
  TPoint origin{};
  TRect clip{};
  int ppi = 96;
  std::vector<uint8_t> bytes;  // the metafile

  explicit MetafileDrawSettings(const uint8_t* data, size_t size) {
    FuzzedDataProvider p(data, size);
    // Small surfaces keep every run quick; the rectangle may be far larger than the surface.
    width = p.ConsumeIntegralInRange<int32_t>(1, 160);
    height = p.ConsumeIntegralInRange<int32_t>(1, 120);
    bottomUp = p.ConsumeBool();
    rect = TRect{p.ConsumeIntegralInRange<int32_t>(-200, 200), p.ConsumeIntegralInRange<int32_t>(-200, 200),
                 p.ConsumeIntegralInRange<int32_t>(-200, 4000), p.ConsumeIntegralInRange<int32_t>(-200, 4000)};
    origin = TPoint{p.ConsumeIntegralInRange<int32_t>(-64, 64), p.ConsumeIntegralInRange<int32_t>(-64, 64)};
    clip = TRect{p.ConsumeIntegralInRange<int32_t>(-16, 160), p.ConsumeIntegralInRange<int32_t>(-16, 120),
                 p.ConsumeIntegralInRange<int32_t>(-16, 200), p.ConsumeIntegralInRange<int32_t>(-16, 160)};
    ppi = p.ConsumeIntegralInRange<int>(24, 384);
    bytes = p.ConsumeRemainingBytes<uint8_t>();
  }

  std::unique_ptr<gdi::Dib> MakeSurface() const {
    return gdi::Dib::Create(gdi::DibHeader{width, bottomUp ? height : -height, 1, 32});
  }

  void Prepare(gdi::TCanvas& canvas) const {
    canvas.Origin = origin;
    canvas.ClipRect = clip;
  }
};

// Sets the screen's resolution for one run and puts the usual one back.
class ScreenResolution {
 public:
  explicit ScreenResolution(int ppi) { gdi::SetScreenLogPixelsY(ppi); }
  ~ScreenResolution() { gdi::SetScreenLogPixelsY(96); }
  ScreenResolution(const ScreenResolution&) = delete;
  ScreenResolution& operator=(const ScreenResolution&) = delete;
};
