#pragma once
// The rows of a four-component file (CMYK or YCCK), which the library delivers as Adobe's
// inverted CMYK and converts no further: turned into blue, green, red, into grey levels, or
// into palette indices, as the settings ask.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "jpeg/ColorQuantizer.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/PixelMemory.h"

enum class JpegRowConversion : uint8_t { None, CmykToBgr, CmykToGrey, CmykToPalette };

// Palette entries of a grey output: as many levels as the library would quantise grey to.
inline constexpr int kGreyLevels = 236;
// The grey level of index i of that palette.
uint8_t ConvertedGreyLevel(int index);

class CmykRows {
 public:
  // `held`: the palette the image was given, mapped to with error diffusion.  Otherwise a
  // palette output uses the colour cube with ordered dithering, except for the final pass at
  // best quality (`twoPass`), whose colours are chosen for the picture.
  CmykRows(JpegRowConversion conversion, size_t width, size_t height, bool twoPass, gdi::HPALETTE held);

  // The palette the bitmap starts with (grey levels, the held palette, the colour cube); none
  // for blue-green-red output.
  gdi::HPALETTE FirstPalette() const;

  // Converts one row of a pass, counted from the top, into the bitmap's row.
  void ConvertRow(const uint8_t* cmyk, uint8_t* out, size_t row);

  // Whether the final pass is kept whole and its palette chosen before any row is written:
  // KeepRow for each row, then ChoosePalette, then MapKeptRow for each row.
  bool ChoosesFinalPalette() const { return choose_; }
  // Raises EOutOfResources when there is no memory for the whole picture.
  // Rows are kept in order from the top; MapKeptRow takes rows below KeptRows() only.
  void KeepRow(const uint8_t* cmyk);
  size_t KeptRows() const { return keptRows_; }
  gdi::HPALETTE ChoosePalette();
  void MapKeptRow(size_t row, uint8_t* out);

  // Bytes that a final pass whose palette is chosen keeps besides the bitmap.
  static uint64_t KeptBytes(uint64_t width, uint64_t height) { return width * height * 3; }

 private:
  JpegRowConversion conversion_;
  size_t width_, height_;
  bool choose_;
  gdi::HPALETTE held_;
  std::vector<uint8_t> bgr_;  // one converted row
  std::unique_ptr<DiffusionMapper> mapper_;
  std::unique_ptr<ColorHistogram> histogram_;
  std::unique_ptr<gdi::PixelMemory> kept_;
  size_t keptRows_ = 0;
};
