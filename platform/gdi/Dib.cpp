/*
 * Sizes device-independent pixel stores, creates them, and reads and writes their pixels at every
 * supported depth. Each public creator goes through Make. Make checks the description against the
 * format rules and the memory ceiling, asks PixelMemory for bytes prepared in the way the creator
 * needs, and trims the colour table to what the depth can index. PixelColor and FillRows convert
 * between pixels and COLORREF: through the colour table at 8 bits or fewer, and through the masks
 * from EffectiveMasks at 16 and 32 bits. WidenChannel and a rounding inverse in FillRows move each
 * channel between its mask width and 8 bits.
 */
#include "platform/gdi/Dib.h"

#include <bit>
#include <algorithm>
#include <cstring>

#include "platform/gdi/Palette.h"

namespace gdi {

// Rounds the row's bit count up to a multiple of 32, then gives bytes. Example: width 3 at 24 bits
// gives 72 + 31 = 103, which rounds down to a multiple of 32 as 96, so 12 bytes. The products are
// 64-bit, so INT32_MAX × 32 cannot overflow.
uint64_t DibStride(int64_t width, int bitCount) {
  if (width <= 0 || bitCount <= 0) return 0;
  return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) & ~uint64_t{31}) / 8;
}

namespace {
bool ValidBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Expands a masked channel to 8 bits.
uint8_t Channel(uint32_t value, uint32_t mask) { return WidenChannel(value, mask); }
}  // namespace

// Height INT32_MIN is refused along with zero sizes and bad depths; the RLE compressions are
// refused too, since their size is not rows × stride. Example: width 3, height -2, 24 bits gives
// 12 × 2 = 24 bytes.
uint64_t DibImageSize(const DibHeader& h) {
  if (!ValidBitCount(h.bitCount) || h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return 0;
  if (h.compression != BI_RGB && h.compression != BI_BITFIELDS) return 0;
  const uint64_t rows = static_cast<uint64_t>(h.height < 0 ? -static_cast<int64_t>(h.height) : h.height);
  return DibStride(h.width, h.bitCount) * rows;
}

// A size of 0 means the description was invalid, so it fails here as well as the ceiling does.
bool DibFits(const DibHeader& h) {
  const uint64_t size = DibImageSize(h);
  return size > 0 && size <= kMaxPixelStoreBytes;
}

// The colour table is cut to what the depth can index. Example: 4 bits with 20 colours keeps 16.
// Deeper stores keep at most 256 entries. When PixelMemory cannot provide the bytes, no store is
// made.
std::unique_ptr<Dib> Dib::Make(const DibHeader& header, std::vector<RGBQuad> colors, Bytes bytes) {
  if (!DibFits(header)) return nullptr;
  const size_t size = static_cast<size_t>(DibImageSize(header));
  // Zeroed memory is for Create. The other two kinds are told whether the writer begins at the
  // last stored byte, as a bottom-up store's picture row 0 does.
  auto memory = bytes == Bytes::Zeroed ? PixelMemory::Zeroed(size)
                                       : PixelMemory::ToBeWritten(size, bytes == Bytes::WrittenFromTheEnd);
  if (!memory) return nullptr;
  if (header.bitCount <= 8 && colors.size() > (size_t{1} << header.bitCount)) colors.resize(size_t{1} << header.bitCount);
  if (header.bitCount > 8 && colors.size() > 256) colors.resize(256);
  return std::unique_ptr<Dib>(new Dib(header, std::move(colors), static_cast<size_t>(DibStride(header.width, header.bitCount)),
                                      std::move(memory)));
}

std::unique_ptr<Dib> Dib::Create(const DibHeader& header, std::vector<RGBQuad> colors) {
  return Make(header, std::move(colors), Bytes::Zeroed);
}

std::unique_ptr<Dib> Dib::CreateUninitialized(const DibHeader& header, std::vector<RGBQuad> colors) {
  // Its writer starts at picture row 0: the last stored row of a bottom-up store.
  return Make(header, std::move(colors), header.height > 0 ? Bytes::WrittenFromTheEnd : Bytes::WrittenFromTheStart);
}

// Rows are written as they lie in memory, so the writer always starts at the first stored byte,
// whichever way up the store is.
std::unique_ptr<Dib> Dib::CreateInStoredOrder(const DibHeader& header, std::vector<RGBQuad> colors) {
  return Make(header, std::move(colors), Bytes::WrittenFromTheStart);
}

std::unique_ptr<Dib> Dib::CreateFilled(const DibHeader& header, std::vector<RGBQuad> colors, COLORREF color) {
  // Filled in one sweep from the first stored byte.
  auto dib = Make(header, std::move(colors), Bytes::WrittenFromTheStart);
  if (dib) dib->Fill(color);
  return dib;
}

// The copy's memory is prepared for a writer from the start because memcpy then writes all
// ByteSize bytes in that order, padding included.
std::unique_ptr<Dib> Dib::Clone() const {
  auto copy = Make(header_, colors_, Bytes::WrittenFromTheStart);
  if (copy) std::memcpy(copy->Bits(), Bits(), ByteSize());
  return copy;
}

// BI_BITFIELDS uses the header's own masks. A plain 16-bit store uses 5-5-5 (the top bit unused),
// and anything else uses 8-8-8 in the low three bytes.
void EffectiveMasks(const DibHeader& h, uint32_t& red, uint32_t& green, uint32_t& blue) {
  if (h.compression == BI_BITFIELDS) {
    red = h.redMask;
    green = h.greenMask;
    blue = h.blueMask;
  } else if (h.bitCount == 16) {
    red = 0x7C00;
    green = 0x03E0;
    blue = 0x001F;
  } else {
    red = 0x00FF0000;
    green = 0x0000FF00;
    blue = 0x000000FF;
  }
}

// Example: mask 0x7C00 and value 0x7C00 give shift 10, v = 31 and bits = 5. The loop then ORs 31
// << 3 = 248 and 31 >> 2 = 7, giving 255. A 1-bit channel is copied eight times, so 1 gives 0xFF.
// A zero mask gives 0.
uint8_t WidenChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t m = mask >> shift;
  const uint32_t v = (value & mask) >> shift;
  const int bits = std::bit_width(m);
  if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
  uint32_t out = 0;
  for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? (v << at) : (v >> -at);
  return static_cast<uint8_t>(out);
}

// Pixels outside the store and indexes past the colour table both answer 0, that is black.
COLORREF Dib::PixelColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  const uint8_t* row = PictureRow(y);
  auto fromTable = [&](unsigned index) -> COLORREF {
    if (index >= colors_.size()) return 0;
    const RGBQuad& q = colors_[index];
    return RGB(q.red, q.green, q.blue);
  };
  switch (header_.bitCount) {
    // The leftmost pixel is the byte's top bit. Example: x = 10 reads byte 1 and shifts right by 7
    // - 2 = 5.
    case 1: return fromTable((row[x >> 3] >> (7 - (x & 7))) & 1);
    // An even x is the high nibble and an odd x the low one.
    case 4: return fromTable((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    case 8: return fromTable(row[x]);
    case 24: {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      // Stored blue, green, red, so the bytes are reversed into RGB.
      return RGB(p[2], p[1], p[0]);
    }
    case 16:
    case 32: {
      uint32_t v = 0;
      if (header_.bitCount == 16) {
        // Two bytes, low byte first, as the store keeps them.
        v = static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
      } else {
        std::memcpy(&v, row + 4 * static_cast<size_t>(x), 4);
      }
      uint32_t rm, gm, bm;
      EffectiveMasks(header_, rm, gm, bm);
      return RGB(Channel(v, rm), Channel(v, gm), Channel(v, bm));
    }
    default: return 0;
  }
}

// Builds one stored row for the colour, then copies it over the run of stored rows that the
// clamped picture rows cover. A range that is empty after clamping writes nothing.
void Dib::FillRows(int32_t first, int32_t end, COLORREF color) {
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const int32_t w = Width(), h = Height();
  first = std::max(first, 0);
  end = std::min(end, h);
  if (w <= 0 || first >= end) return;
  // Starts zeroed, so the padding of 16-, 24- and 32-bit rows stays 0. The indexed depths
  // overwrite the whole stride, padding included.
  std::vector<uint8_t> row(stride_, 0);
  switch (header_.bitCount) {
    case 1:
    case 4:
    case 8: {
      const int index = NearestPaletteIndex(colors_, r, g, b);
      uint8_t byte = 0;
      if (header_.bitCount == 8) byte = static_cast<uint8_t>(index);
      if (header_.bitCount == 4) byte = static_cast<uint8_t>((index << 4) | index);
      // One bit per pixel can hold only indexes 0 and 1, so any nonzero index sets every bit.
      if (header_.bitCount == 1) byte = index ? 0xFF : 0x00;
      std::memset(row.data(), byte, stride_);
      break;
    }
    case 24:
      for (int32_t x = 0; x < w; ++x) {
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
      }
      break;
    case 16:
    case 32: {
      uint32_t rm, gm, bm;
      EffectiveMasks(header_, rm, gm, bm);
      auto put = [](uint8_t c, uint32_t mask) -> uint32_t {
        if (!mask) return 0;
        const int shift = std::countr_zero(mask);
        const uint32_t m = mask >> shift;
        // Scales an 8-bit channel to the mask's width, rounding to nearest. Example: mask 0x7C00
        // gives m = 31, and c = 128 gives (3968 + 127) / 255 = 16, shifted to bit 10.
        return ((static_cast<uint32_t>(c) * m + 127) / 255) << shift;
      };
      const uint32_t v = put(r, rm) | put(g, gm) | put(b, bm);
      for (int32_t x = 0; x < w; ++x) {
        if (header_.bitCount == 16) {
          row[2 * x] = static_cast<uint8_t>(v);
          row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        } else {
          std::memcpy(row.data() + 4 * static_cast<size_t>(x), &v, 4);
        }
      }
      break;
    }
    default: return;
  }
  // The picture rows are one run of stored rows, whichever way up the store is.
  const size_t storedFirst = TopDown() ? static_cast<size_t>(first) : static_cast<size_t>(h - end);
  const size_t count = static_cast<size_t>(end - first);
  uint8_t* block = memory_->Data() + stride_ * storedFirst;
  // Whole-white stores are the common case: one memset.
  bool uniform = true;
  // The check covers the padding bytes too. A 24-bit white row whose stride holds zero padding is
  // therefore not uniform and takes the row-by-row copy.
  for (size_t i = 1; i < stride_ && uniform; ++i) uniform = row[i] == row[0];
  if (uniform) {
    std::memset(block, row[0], stride_ * count);
    return;
  }
  for (size_t y = 0; y < count; ++y) std::memcpy(block + stride_ * y, row.data(), stride_);
}

}  // namespace gdi
