#include "platform/gdi/metafile/WinMetaFile.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/MulDiv.h"
#include "platform/gdi/metafile/WmfConverter.h"

namespace gdi {
namespace wmf {

bool WmfConverter::ValidHeader() const {
  if (wmf_.size() < kWmfHeaderSize) return false;
  const uint16_t type = ByteReader::U16At(wmf_, 0);
  return (type == 1 || type == 2) && ByteReader::U16At(wmf_, 2) == kWmfHeaderWords;
}

// Calls f(function, parameters) for each record up to the end record; a record whose size
// does not fit ends the walk.
template <typename F>
void WmfConverter::ForEachRecord(F&& f) const {
  size_t pos = kWmfHeaderSize;
  while (wmf_.size() - pos >= 6) {
    const uint64_t bytes = uint64_t{ByteReader::U32At(wmf_, pos)} * 2;
    const uint16_t function = ByteReader::U16At(wmf_, pos + 4);
    if (bytes < 6 || bytes > wmf_.size() - pos || function == META_EOF) return;
    ByteReader params(wmf_.subspan(pos + 6, static_cast<size_t>(bytes) - 6));
    f(function, params);
    pos += static_cast<size_t>(bytes);
  }
}

void WmfConverter::FindWindow(const std::optional<TRect>& bounds) {
  bool haveOrg = false;
  ForEachRecord([&](uint16_t function, ByteReader& r) {
    if (r.Remaining() < 4) return;
    if (function == META_SETWINDOWEXT && !windowExt_) {
      const int16_t y = r.I16(), x = r.I16();
      windowExt_ = Extent{x, y};
    } else if (function == META_SETWINDOWORG && !haveOrg) {
      windowOrg_.Y = r.I16();
      windowOrg_.X = r.I16();
      haveOrg = true;
    }
  });
  // A picture that sets no window extent (bitmap copies only, say) is framed by the bounds
  // it was given, so that what it draws lands in the picture.
  if (!windowExt_ && bounds && bounds->Right != bounds->Left && bounds->Bottom != bounds->Top) {
    windowExt_ = Extent{bounds->Right - bounds->Left, bounds->Bottom - bounds->Top};
    if (!haveOrg) windowOrg_ = TPoint{bounds->Left, bounds->Top};
  }
}

// Maps the picture's window onto px x py pixels of the reference device at 0, 0.
void WmfConverter::Prelude(int32_t px, int32_t py) {
  w_.Record(EMR_SETMAPMODE, static_cast<uint32_t>(mapMode_));
  if (!Scalable(mapMode_)) return;
  w_.Record(EMR_SETWINDOWORGEX, windowOrg_.X, windowOrg_.Y);
  if (windowExt_)
    w_.Record(EMR_SETWINDOWEXTEX, windowExt_->cx, windowExt_->cy);
  else
    w_.Record(EMR_SETWINDOWEXTEX, px, py);
  w_.Record(EMR_SETVIEWPORTORGEX, 0, 0);
  w_.Record(EMR_SETVIEWPORTEXTEX, px, py);
  dc_.windowOrg = windowOrg_;
}

std::optional<std::vector<uint8_t>> WmfConverter::Run(int xExt, int yExt, const std::optional<TRect>& bounds) {
  if (!ValidHeader() || mapMode_ < kMM_TEXT || mapMode_ > kMM_ANISOTROPIC) return std::nullopt;
  FindWindow(bounds);

  // The reference device: the screen, at its logical resolution.
  const int32_t ppi = ScreenLogPixelsY();
  const int32_t devCx = std::max(PrimaryScreenWidth(), 1), devCy = std::max(PrimaryScreenHeight(), 1);
  const int32_t mmCx = std::max(MulDiv(devCx, 254, ppi * 10), 1), mmCy = std::max(MulDiv(devCy, 254, ppi * 10), 1);
  auto toPixelsX = [&](int32_t himetric) { return MulDiv(himetric, devCx, mmCx * 100); };
  auto toPixelsY = [&](int32_t himetric) { return MulDiv(himetric, devCy, mmCy * 100); };
  auto toHimetricX = [&](int32_t pixels) { return MulDiv(pixels, mmCx * 100, devCx); };
  auto toHimetricY = [&](int32_t pixels) { return MulDiv(pixels, mmCy * 100, devCy); };

  int32_t px = 0, py = 0, fx = 0, fy = 0;  // size in pixels and in hundredths of a millimetre
  if (Scalable(mapMode_) && xExt > 0 && yExt > 0) {
    fx = xExt, fy = yExt;
    px = toPixelsX(fx), py = toPixelsY(fy);
  } else if (mapMode_ == kMM_TEXT && xExt != 0 && yExt != 0) {
    px = std::abs(xExt), py = std::abs(yExt);
    fx = toHimetricX(px), fy = toHimetricY(py);
  } else if (!Scalable(mapMode_) && mapMode_ != kMM_TEXT && xExt != 0 && yExt != 0) {
    // Hundredths of a millimetre per unit, times 100: lometric, himetric, loenglish, hienglish, twips.
    static constexpr int32_t kScale[] = {1000, 100, 2540, 254, 0};
    const int64_t ax = std::abs(static_cast<int64_t>(xExt)), ay = std::abs(static_cast<int64_t>(yExt));
    const int32_t scale = kScale[mapMode_ - kMM_LOMETRIC];
    auto convert = [&](int64_t v) {
      const int64_t h = scale ? v * scale / 100 : v * 2540 / 1440;
      return static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
    };
    fx = convert(ax), fy = convert(ay);
    px = toPixelsX(fx), py = toPixelsY(fy);
  } else if (windowExt_ && windowExt_->cx != 0 && windowExt_->cy != 0) {
    px = std::abs(windowExt_->cx), py = std::abs(windowExt_->cy);
    fx = toHimetricX(px), fy = toHimetricY(py);
  } else {
    px = devCx, py = devCy;
    fx = mmCx * 100, fy = mmCy * 100;
  }
  px = std::max(px, 1), py = std::max(py, 1), fx = std::max(fx, 1), fy = std::max(fy, 1);

  // Converted records take about twice the room of the originals (fonts and text more).
  w_.Reserve(wmf_.size() * 2 + 1024);
  Prelude(px, py);
  ForEachRecord([&](uint16_t function, ByteReader& r) {
    try {
      Translate(function, r);
    } catch (const EReadError&) {
      // A record too short for its parameters is left out, as a player skips it.
    }
  });

  EmfWriter::Description d;
  d.bounds = TRect{0, 0, px - 1, py - 1};
  d.frame = TRect{0, 0, fx, fy};
  d.handles = static_cast<uint16_t>(std::min<size_t>(highestSlot_ + 1, 0xFFFF));
  d.deviceCx = devCx, d.deviceCy = devCy, d.millimetersCx = mmCx, d.millimetersCy = mmCy;
  return w_.Finish(d, palette_);
}

}  // namespace wmf

std::optional<std::vector<uint8_t>> ConvertWinMetaFile(std::span<const uint8_t> wmfRecords, int mapMode, int xExt,
                                                       int yExt, const std::optional<TRect>& bounds) {
  return wmf::WmfConverter(wmfRecords, mapMode).Run(xExt, yExt, bounds);
}

HENHMETAFILE SetWinMetaFileBits(std::span<const uint8_t> wmfRecords, int mapMode, int xExt, int yExt,
                                const std::optional<TRect>& bounds) {
  auto bytes = ConvertWinMetaFile(wmfRecords, mapMode, xExt, yExt, bounds);
  if (!bytes) return nullptr;
  return SetEnhMetaFileBits(*bytes);
}

}  // namespace gdi
