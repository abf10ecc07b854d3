/*
 * Reduces blue-green-red pixels to palette indices. ColorHistogram counts pixels per 5-6-5 cell,
 * and MedianCut splits boxes of cells and gives each box's mean colour. DiffusionMapper caches the
 * nearest entry per cell and carries Floyd-Steinberg errors from row to row, so rows must come in
 * order from row 0. ColorCube and MapRowToCube give a fixed 216-colour palette with a stateless 4
 * x 4 ordered dither.
 */
#include "jpeg/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Cells of the histogram: 5 bits of red, 6 of green, 5 of blue.
constexpr int kBits[3] = {5, 6, 5};  // red, green, blue
constexpr int kCells[3] = {1 << kBits[0], 1 << kBits[1], 1 << kBits[2]};
// 32 x 64 x 32 = 65536 cells, the size of the histogram and of the nearest-entry cache.
constexpr int kCellCount = kCells[0] * kCells[1] * kCells[2];
// How much a step in each colour counts (the eye tells green apart best, blue least).
constexpr int kWeight[3] = {2, 3, 1};

// Red takes the top five bits, green the next six, blue the low five: cell (1,2,3) is 1<<11 | 2<<5
// | 3 = 2115.
int CellIndex(int r, int g, int b) { return (r << (kBits[1] + kBits[2])) | (g << kBits[2]) | b; }
int CellOf(uint8_t red, uint8_t green, uint8_t blue) {
  return CellIndex(red >> (8 - kBits[0]), green >> (8 - kBits[1]), blue >> (8 - kBits[2]));
}
// The middle of a cell's range of values.
int CellCentre(int axis, int cell) { return (cell << (8 - kBits[axis])) + (1 << (7 - kBits[axis])); }

struct Box {
  std::array<int, 3> lo{}, hi{};  // inclusive, in cells
  uint64_t population = 0;

  // Side length in 0-255 units: red cells 3 to 5 give 3<<3 = 24.
  int Extent(int axis) const { return (hi[axis] - lo[axis] + 1) << (8 - kBits[axis]); }
  // The longest side that is more than one cell long (the box is splittable).
  int LongestAxis() const {
    int best = -1;
    for (int a = 0; a < 3; ++a)
      if (hi[a] > lo[a] && (best < 0 || Extent(a) * kWeight[a] > Extent(best) * kWeight[best])) best = a;
    return best;
  }
  int64_t Size() const {
    int64_t s = 0;
    // Sum of squared weighted sides, used to pick the widest box once population no longer
    // decides.
    for (int a = 0; a < 3; ++a) s += int64_t{Extent(a) * kWeight[a]} * (Extent(a) * kWeight[a]);
    return s;
  }
  // A tight box has lo <= hi on each side, so differing corners mean some side spans more than one
  // cell.
  bool Splittable() const { return lo != hi; }
};

template <class F>
void ForEachCell(const Box& box, F f) {
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) f(r, g, b, CellIndex(r, g, b));
}

// The box shrunk to the cells that occur in it, with its population.
Box Tight(const Box& box, const std::vector<uint32_t>& counts) {
  Box t;
  // Bounds start inverted so the first occupied cell sets them; a box with no occupied cell keeps
  // them inverted, with population 0.
  t.lo = {INT_MAX, INT_MAX, INT_MAX};
  t.hi = {-1, -1, -1};
  ForEachCell(box, [&](int r, int g, int b, int i) {
    if (!counts[i]) return;
    const int at[3] = {r, g, b};
    for (int a = 0; a < 3; ++a) {
      t.lo[a] = std::min(t.lo[a], at[a]);
      t.hi[a] = std::max(t.hi[a], at[a]);
    }
    t.population += counts[i];
  });
  return t;
}

// Cuts a box in two along its longest side where half its population lies on either side.
std::pair<Box, Box> Split(const Box& box, const std::vector<uint32_t>& counts) {
  const int axis = box.LongestAxis();
  std::vector<uint64_t> slices(static_cast<size_t>(box.hi[axis] - box.lo[axis] + 1));
  ForEachCell(box, [&](int r, int g, int b, int i) {
    const int at[3] = {r, g, b};
    slices[static_cast<size_t>(at[axis] - box.lo[axis])] += counts[i];
  });
  uint64_t below = 0;
  size_t cut = 0;  // the last slice of the lower box
  while (cut + 2 < slices.size() && (below + slices[cut]) * 2 < box.population) below += slices[cut++];
  Box lower = box, upper = box;
  // Both halves hold pixels: the tight box's end slices are occupied, and the lower half gets the
  // first, the upper the last.
  lower.hi[axis] = box.lo[axis] + static_cast<int>(cut);
  upper.lo[axis] = lower.hi[axis] + 1;
  return {Tight(lower, counts), Tight(upper, counts)};
}

gdi::PaletteEntry MeanColour(const Box& box, const std::vector<uint32_t>& counts) {
  uint64_t sum[3] = {0, 0, 0};
  ForEachCell(box, [&](int r, int g, int b, int i) {
    const int at[3] = {r, g, b};
    for (int a = 0; a < 3; ++a) sum[a] += uint64_t{counts[i]} * static_cast<uint64_t>(CellCentre(a, at[a]));
  });
  // Each cell counts at its centre, weighted by its pixels; n is at least 1, so an empty box
  // causes no division by zero.
  const uint64_t n = std::max<uint64_t>(box.population, 1);
  gdi::PaletteEntry e;
  e.red = static_cast<uint8_t>((sum[0] + n / 2) / n);
  e.green = static_cast<uint8_t>((sum[1] + n / 2) / n);
  e.blue = static_cast<uint8_t>((sum[2] + n / 2) / n);
  return e;
}

constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// One of the cube's six levels for a value, with the dither's threshold (0 to 15) added.
int CubeLevel(int value, int threshold) { return (value * 5 * 32 + (2 * threshold + 1) * 255) / (255 * 32); }

}  // namespace

ColorHistogram::ColorHistogram() : counts_(kCellCount) {}

void ColorHistogram::AddRow(const uint8_t* bgr, size_t width) {
  for (size_t x = 0; x < width; ++x, bgr += 3) {
    uint32_t& n = counts_[static_cast<size_t>(CellOf(bgr[2], bgr[1], bgr[0]))];
    // Counts saturate instead of wrapping.
    if (n != UINT32_MAX) ++n;
  }
}

std::vector<gdi::PaletteEntry> ColorHistogram::MedianCut(size_t colors) const {
  Box all;
  all.hi = {kCells[0] - 1, kCells[1] - 1, kCells[2] - 1};
  std::vector<Box> boxes{Tight(all, counts_)};
  // No pixels were counted, so the caller gets an empty palette.
  if (boxes[0].population == 0) return {};
  while (boxes.size() < colors) {
    // The first half of the boxes go to the crowded colours, the rest to the wide ranges.
    const bool byPopulation = boxes.size() * 2 < colors;
    int chosen = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (!boxes[i].Splittable()) continue;
      if (chosen < 0 || (byPopulation ? boxes[i].population > boxes[static_cast<size_t>(chosen)].population
                                      : boxes[i].Size() > boxes[static_cast<size_t>(chosen)].Size()))
        chosen = static_cast<int>(i);
    }
    if (chosen < 0) break;  // every box is a single cell
    auto [lower, upper] = Split(boxes[static_cast<size_t>(chosen)], counts_);
    // The split box is replaced by its lower half, so the count of boxes grows by one each step.
    boxes[static_cast<size_t>(chosen)] = lower;
    boxes.push_back(upper);
  }
  std::vector<gdi::PaletteEntry> palette;
  palette.reserve(boxes.size());
  for (const Box& box : boxes) palette.push_back(MeanColour(box, counts_));
  return palette;
}

DiffusionMapper::DiffusionMapper(std::vector<gdi::PaletteEntry> palette, size_t width)
    : palette_(std::move(palette)),
      width_(width),
      nearest_(kCellCount, -1),
      thisRow_((width + 2) * 3),
      nextRow_((width + 2) * 3) {}

uint8_t DiffusionMapper::Nearest(int red, int green, int blue) {
  int16_t& cached = nearest_[static_cast<size_t>(
      CellOf(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)))];
  // Cache hit; every value in one cell maps to the same entry.
  if (cached >= 0) return static_cast<uint8_t>(cached);
  // The entry nearest to the middle of the cell stands for the whole cell.
  const int r = CellCentre(0, red >> (8 - kBits[0])), g = CellCentre(1, green >> (8 - kBits[1])),
            b = CellCentre(2, blue >> (8 - kBits[2]));
  int64_t best = INT64_MAX;
  for (size_t i = 0; i < palette_.size(); ++i) {
    const int dr = r - palette_[i].red, dg = g - palette_[i].green, db = b - palette_[i].blue;
    const int64_t d = int64_t{kWeight[0]} * dr * dr + int64_t{kWeight[1]} * dg * dg + int64_t{kWeight[2]} * db * db;
    if (d < best) {
      best = d;
      cached = static_cast<int16_t>(i);
    }
  }
  // cached stays -1 only for an empty palette, and the max turns that into 0.
  return static_cast<uint8_t>(std::max<int16_t>(cached, 0));
}

void DiffusionMapper::MapRow(const uint8_t* bgr, uint8_t* indices, size_t row) {
  if (palette_.empty()) {
    std::fill(indices, indices + width_, 0);
    return;
  }
  // A new pass must not inherit errors left from the previous pass's last row.
  if (row == 0) std::fill(nextRow_.begin(), nextRow_.end(), 0);
  // Errors pushed into nextRow_ while mapping the previous row become this row's, and the other
  // buffer is cleared to gather errors for the row below.
  std::swap(thisRow_, nextRow_);
  std::fill(nextRow_.begin(), nextRow_.end(), 0);
  // Odd rows run right to left, so ahead and behind swap sides.
  const bool leftward = row % 2 == 1;
  const int step = leftward ? -1 : 1;
  for (size_t n = 0; n < width_; ++n) {
    const size_t x = leftward ? width_ - 1 - n : n;
    const uint8_t* in = bgr + x * 3;
    const size_t at = (x + 1) * 3;  // padded: one pixel either side
    int value[3];
    for (int c = 0; c < 3; ++c)
      value[c] = std::clamp(in[2 - c] + (thisRow_[at + static_cast<size_t>(c)] + 8) / 16, 0, 255);  // red first
    const uint8_t index = Nearest(value[0], value[1], value[2]);
    indices[x] = index;
    const gdi::PaletteEntry& e = palette_[index];
    const int chosen[3] = {e.red, e.green, e.blue};
    for (int c = 0; c < 3; ++c) {
      const int err = value[c] - chosen[c];
      const auto ahead = static_cast<size_t>(static_cast<long>(at) + 3 * step) + static_cast<size_t>(c);
      const auto behind = static_cast<size_t>(static_cast<long>(at) - 3 * step) + static_cast<size_t>(c);
      // Floyd-Steinberg weights in sixteenths: 7 to the next pixel in this row, then 3 behind, 5
      // below and 1 ahead in the next row.
      thisRow_[ahead] += err * 7;
      nextRow_[behind] += err * 3;
      nextRow_[at + static_cast<size_t>(c)] += err * 5;
      nextRow_[ahead] += err;
    }
  }
}

std::vector<gdi::PaletteEntry> ColorCube() {
  std::vector<gdi::PaletteEntry> cube;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        cube.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 0});
  return cube;
}

void MapRowToCube(const uint8_t* bgr, uint8_t* indices, size_t width, size_t row) {
  for (size_t x = 0; x < width; ++x, bgr += 3) {
    // CubeLevel spreads each value over levels 0 to 5 by threshold: value 128 gives level 2 at
    // threshold 0 and (20480+7905)/8160 = 3 at threshold 15.
    const int t = kBayer[row & 3][x & 3];
    indices[x] = static_cast<uint8_t>(CubeLevel(bgr[2], t) * 36 + CubeLevel(bgr[1], t) * 6 + CubeLevel(bgr[0], t));
  }
}
