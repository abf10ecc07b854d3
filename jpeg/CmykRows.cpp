/*
 * Turns rows of inverted CMYK into blue-green-red bytes, grey indices or palette indices, as the
 * conversion asks. Palette output maps each row as it comes, to the held palette by diffusion or
 * to the cube by dither. When ChoosesFinalPalette holds, the final pass is kept whole while its
 * colours are counted, and a palette is cut from the counts before the kept rows are mapped.
 */
#include "jpeg/CmykRows.h"

#include "platform/gdi/Dib.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Adobe's CMYK as stored in JPEG files is inverted: 255 is no ink.
inline uint8_t InkToLight(unsigned inverted, unsigned k) { return static_cast<uint8_t>((inverted * k + 127) / 255); }

// Cyan, magenta and yellow give red, green and blue, each scaled by black, written blue first.
// Example: C,M,Y,K = 255,128,0,255 gives red 255, green (128*255+127)/255 = 128, blue 0.
void CmykRowToBgr(const uint8_t* in, uint8_t* out, size_t width) {
  for (size_t x = 0; x < width; ++x, in += 4, out += 3) {
    out[0] = InkToLight(in[2], in[3]);
    out[1] = InkToLight(in[1], in[3]);
    out[2] = InkToLight(in[0], in[3]);
  }
}

// The luma weights 77+150+29 sum to 256, so the shift keeps 0 to 255, which is then scaled to
// indices 0 to kGreyLevels-1; white gives (255*235+127)/255 = 235.
inline uint8_t GreyIndex(unsigned r, unsigned g, unsigned b) {
  const unsigned y = (r * 77 + g * 150 + b * 29 + 128) >> 8;
  return static_cast<uint8_t>((y * (kGreyLevels - 1) + 127) / 255);
}

void CmykRowToGrey(const uint8_t* in, uint8_t* out, size_t width) {
  for (size_t x = 0; x < width; ++x, in += 4)
    out[x] = GreyIndex(InkToLight(in[0], in[3]), InkToLight(in[1], in[3]), InkToLight(in[2], in[3]));
}

constexpr size_t kChosenColors = 236;  // as many as the library chooses for colour files

}  // namespace

// Undoes GreyIndex's scaling with rounding: index 0 gives 0, index 235 gives (59925+117)/235 =
// 255.
uint8_t ConvertedGreyLevel(int index) {
  return static_cast<uint8_t>((index * 255 + (kGreyLevels - 1) / 2) / (kGreyLevels - 1));
}

// A palette is chosen only for palette output at two passes with none held; a held palette is
// dropped for any other output.
CmykRows::CmykRows(JpegRowConversion conversion, size_t width, size_t height, bool twoPass, gdi::HPALETTE held)
    : conversion_(conversion),
      width_(width),
      height_(height),
      choose_(conversion == JpegRowConversion::CmykToPalette && twoPass && !held),
      held_(conversion == JpegRowConversion::CmykToPalette ? std::move(held) : nullptr),
      bgr_(width * 3) {
  if (held_) mapper_ = std::make_unique<DiffusionMapper>(gdi::GetPaletteEntries(held_), width);
}

gdi::HPALETTE CmykRows::FirstPalette() const {
  switch (conversion_) {
    case JpegRowConversion::CmykToGrey: {
      std::vector<gdi::PaletteEntry> levels;
      for (int i = 0; i < kGreyLevels; ++i) {
        const uint8_t v = ConvertedGreyLevel(i);
        levels.push_back({v, v, v, 0});
      }
      return gdi::CreatePalette(std::move(levels));
    }
    case JpegRowConversion::CmykToPalette:
      return held_ ? gdi::CopyPalette(held_) : gdi::CreatePalette(ColorCube());
    default:
      return nullptr;
  }
}

void CmykRows::ConvertRow(const uint8_t* cmyk, uint8_t* out, size_t row) {
  switch (conversion_) {
    case JpegRowConversion::CmykToBgr:
      CmykRowToBgr(cmyk, out, width_);
      break;
    case JpegRowConversion::CmykToGrey:
      CmykRowToGrey(cmyk, out, width_);
      break;
    default:
      // Palette rows pass through bgr_; mapper_ is the held palette's, or the chosen one once
      // ChoosePalette has run, otherwise the cube is used.
      CmykRowToBgr(cmyk, bgr_.data(), width_);
      if (mapper_)
        mapper_->MapRow(bgr_.data(), out, row);
      else
        MapRowToCube(bgr_.data(), out, width_, row);
      break;
  }
}

void CmykRows::KeepRow(const uint8_t* cmyk) {
  if (!kept_) {
    const uint64_t bytes = KeptBytes(width_, height_);
    if (bytes > gdi::kMaxPixelStoreBytes) throw EOutOfResources();
    kept_ = gdi::PixelMemory::ToBeWritten(static_cast<size_t>(bytes), false);
    if (!kept_) throw EOutOfResources();
    histogram_ = std::make_unique<ColorHistogram>();
  }
  // Rows past the height are ignored, so the store is never overrun.
  if (keptRows_ == height_) return;
  uint8_t* bgr = kept_->Data() + keptRows_++ * width_ * 3;
  CmykRowToBgr(cmyk, bgr, width_);
  histogram_->AddRow(bgr, width_);
}

gdi::HPALETTE CmykRows::ChoosePalette() {
  std::vector<gdi::PaletteEntry> colors = histogram_ ? histogram_->MedianCut(kChosenColors) : ColorCube();
  // With no rows kept, or no colour counted, the cube is used, so the mapper always gets entries.
  if (colors.empty()) colors = ColorCube();
  mapper_ = std::make_unique<DiffusionMapper>(colors, width_);
  return gdi::CreatePalette(std::move(colors));
}

void CmykRows::MapKeptRow(size_t row, uint8_t* out) {
  if (row < keptRows_ && mapper_) mapper_->MapRow(kept_->Data() + row * width_ * 3, out, row);
}
