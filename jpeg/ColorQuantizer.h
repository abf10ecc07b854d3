#pragma once
// Colour reduction of blue-green-red rows to a palette, for the outputs the library cannot
// quantise itself (it quantises three components only, and four-component files reach the
// program as CMYK): a palette chosen for the picture by median cut of its colours, mapping to
// any palette with Floyd-Steinberg error diffusion, and a fixed colour cube with ordered
// dithering for quick passes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Palette.h"

// How often each colour occurs in a picture, at 5, 6 and 5 bits of red, green and blue.
class ColorHistogram {
 public:
  ColorHistogram();
  void AddRow(const uint8_t* bgr, size_t width);
  // At most `colors` colours that stand for the picture's (fewer when it has fewer): its
  // colour space cut in boxes, each time the most populous one, later the widest, at the
  // median of its population along its longest side; each box gives its mean colour.
  std::vector<gdi::PaletteEntry> MedianCut(size_t colors) const;

 private:
  std::vector<uint32_t> counts_;
};

// Maps the rows of one pass, from the top, to a palette with Floyd-Steinberg error diffusion
// in alternate directions.  A row 0 starts a new pass.
class DiffusionMapper {
 public:
  DiffusionMapper(std::vector<gdi::PaletteEntry> palette, size_t width);
  void MapRow(const uint8_t* bgr, uint8_t* indices, size_t row);

 private:
  uint8_t Nearest(int red, int green, int blue);

  std::vector<gdi::PaletteEntry> palette_;
  size_t width_;
  std::vector<int16_t> nearest_;     // by 5-6-5 cell; -1 until looked up
  std::vector<int32_t> thisRow_;     // errors to add, 16 times their value, 3 a pixel, padded
  std::vector<int32_t> nextRow_;
};

// The 6 x 6 x 6 colour cube, red the slowest.
std::vector<gdi::PaletteEntry> ColorCube();
// Maps a row to the cube with a 4 x 4 ordered dither.
void MapRowToCube(const uint8_t* bgr, uint8_t* indices, size_t width, size_t row);
