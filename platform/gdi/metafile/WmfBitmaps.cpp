// Bitmap records of a Windows metafile: device-independent bitmaps split into their parts,
// old 1-bit bitmaps converted, and the transfers written as their enhanced equivalents.
#include "platform/gdi/metafile/WmfConverter.h"

#include <algorithm>

namespace gdi::wmf {

namespace {

// A 1-bit device-dependent bitmap of the old bitmap records as a device-independent one.
std::vector<uint8_t> MonoBitmap16ToDib(ByteReader& r) {
  // Reads the old bitmap header field by field. A bitmap that is not one plane of 1 bit, is empty,
  // or has rows shorter than its width needs gives an empty vector, which SplitDib then rejects as
  // shorter than 12 bytes.
  r.U16();  // type
  const int16_t width = r.I16(), height = r.I16();
  const uint16_t widthBytes = r.U16();
  const uint8_t planes = r.U8(), bitsPixel = r.U8();
  if (planes != 1 || bitsPixel != 1 || width <= 0 || height <= 0 || widthBytes < (width + 7) / 8) return {};
  const std::span<const uint8_t> bits = r.Take(static_cast<size_t>(widthBytes) * static_cast<size_t>(height));
  // Rows of a device-independent bitmap are padded to 4 bytes, so a width of 20 pixels gives (20 +
  // 31) / 32 * 4 = 4 bytes per row.
  const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  // The layout is a 40-byte info header, two 4-byte colour-table entries, then the bits.
  // Everything starts at zero, so header fields that are never set (compression, image size,
  // resolution) stay 0.
  std::vector<uint8_t> dib(40 + 8 + stride * static_cast<size_t>(height), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The fields are header size 40, then width, then a positive height (which makes the bitmap
  // bottom-up), then 1 plane at offset 12, 1 bit per pixel at offset 14, and 2 colours used at
  // offset 32.
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  dib[12] = 1;
  dib[14] = 1;
  put32(32, 2);
  put32(44, 0x00FFFFFF);  // table: black, white
  // Source rows run top-down, so source row y lands at row height-1-y. Only min(widthBytes,
  // stride) bytes are copied, so extra source padding is dropped, and a row shorter than the
  // stride keeps its zero tail.
  for (int32_t y = 0; y < height; ++y) {
    const size_t from = static_cast<size_t>(y) * widthBytes;
    const size_t to = 48 + static_cast<size_t>(height - 1 - y) * stride;
    std::copy_n(bits.begin() + static_cast<ptrdiff_t>(from), std::min<size_t>(widthBytes, stride),
                dib.begin() + static_cast<ptrdiff_t>(to));
  }
  return dib;
}

}  // namespace

// A colour-table entry is a 2-byte index for DIB_PAL_COLORS. Otherwise it is a 3-byte triple after
// a 12-byte core header, or a 4-byte quad after a longer header.
std::optional<DibParts> SplitDib(std::span<const uint8_t> dib, uint32_t usage) {
  if (dib.size() < 12) return std::nullopt;
  const uint32_t headerSize = ByteReader::U32At(dib, 0);
  uint64_t infoSize = 0;
  const uint64_t entrySize = usage == kDibPalColors ? 2 : (headerSize == 12 ? 3 : 4);
  if (headerSize == 12) {
    const uint16_t bits = ByteReader::U16At(dib, 10);
    // A core header has its bit count at offset 10 and a full table for 8 bits or fewer: 4 bits
    // give 12 + 16 * 3 = 60 bytes.
    infoSize = 12 + (bits <= 8 ? (uint64_t{1} << bits) * entrySize : 0);
  } else if (headerSize >= 40 && headerSize <= dib.size()) {
    const uint16_t bits = ByteReader::U16At(dib, 14);
    const uint32_t compression = ByteReader::U32At(dib, 16);
    const uint32_t used = ByteReader::U32At(dib, 32);
    const uint64_t entries = used ? used : (bits <= 8 ? (uint64_t{1} << bits) : 0);
    // A used-colour count of 0 means the full table for 8 bits or fewer. Compression 3 with a
    // 40-byte header adds three 4-byte masks, so 8 bits with 256 colours gives 40 + 0 + 1024
    // bytes.
    infoSize = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0) + entries * entrySize;
  } else {
    return std::nullopt;
  }
  if (infoSize > dib.size()) return std::nullopt;
  // Everything after the info block is taken as the bits, whatever its length.
  return DibParts{dib.first(static_cast<size_t>(infoSize)), dib.subspan(static_cast<size_t>(infoSize))};
}

// Consumes the whole rest of the record. A new-style record's packed bitmap is returned as a view
// into the record itself.
std::span<const uint8_t> RecordDib(ByteReader& r, bool oldStyle, std::vector<uint8_t>& converted) {
  const std::span<const uint8_t> dib = r.Take(r.Remaining());
  if (!oldStyle) return dib;
  ByteReader b(dib);
  converted = MonoBitmap16ToDib(b);
  return converted;
}

void WmfConverter::StretchDib(int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc,
                              int32_t ySrc, int32_t cxSrc, int32_t cySrc, uint32_t rop, uint32_t usage,
                              const DibParts& dib) {
  constexpr uint32_t kFixed = 80;
  // The info block starts right after the 80 fixed bytes and is padded to 4 bytes, so 41 info
  // bytes put the bits at 80 + 44 = 124.
  const auto infoBytes = static_cast<uint32_t>((dib.info.size() + 3) / 4 * 4);
  w_.Begin(EMR_STRETCHDIBITS);
  w_.Rect(TRect{0, 0, -1, -1});
  // The record stores destination origin, source origin and source size here; destination size
  // comes later, after the offsets, usage and raster operation.
  for (int32_t v : {xDest, yDest, xSrc, ySrc, cxSrc, cySrc}) w_.I32(v);
  w_.U32(kFixed);
  w_.U32(static_cast<uint32_t>(dib.info.size()));
  w_.U32(kFixed + infoBytes);
  w_.U32(static_cast<uint32_t>(dib.bits.size()));
  w_.U32(usage);
  w_.U32(rop);
  w_.I32(cxDest);
  w_.I32(cyDest);
  w_.Bytes(dib.info);
  w_.Zeros(infoBytes - dib.info.size());
  w_.Bytes(dib.bits);
  w_.End();
}

// A bit-block transfer (EMR_BITBLT) or a stretched one (EMR_STRETCHBLT); without a bitmap it
// only combines the brush with the destination.
void WmfConverter::Blt(uint32_t type, int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc,
                       int32_t ySrc, int32_t cxSrc, int32_t cySrc, uint32_t rop, const DibParts* dib) {
  // The fixed part is 100 bytes, or 108 for EMR_STRETCHBLT, whose source width and height follow
  // the offsets. The info block starts right after the fixed part.
  const uint32_t fixed = type == EMR_STRETCHBLT ? 108 : 100;
  const uint32_t infoBytes = dib ? static_cast<uint32_t>((dib->info.size() + 3) / 4 * 4) : 0;
  w_.Begin(type);
  w_.Rect(TRect{0, 0, -1, -1});
  for (int32_t v : {xDest, yDest, cxDest, cyDest}) w_.I32(v);
  w_.U32(rop);
  w_.I32(xSrc);
  w_.I32(ySrc);
  // These are an identity transform for the source.
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) w_.F32(v);
  w_.U32(0);  // background colour of the source
  w_.U32(kDibRgbColors);
  // Without a bitmap, all four offsets and sizes are written as 0.
  w_.U32(dib ? fixed : 0);
  w_.U32(dib ? static_cast<uint32_t>(dib->info.size()) : 0);
  w_.U32(dib ? fixed + infoBytes : 0);
  w_.U32(dib ? static_cast<uint32_t>(dib->bits.size()) : 0);
  if (type == EMR_STRETCHBLT) {
    w_.I32(cxSrc);
    w_.I32(cySrc);
  }
  if (dib) {
    w_.Bytes(dib->info);
    w_.Zeros(infoBytes - dib->info.size());
    w_.Bytes(dib->bits);
  }
  w_.End();
}

void WmfConverter::TranslateBitmap(uint16_t function, ByteReader& r, bool withBitmap) {
  // Every transfer record begins with the 32-bit raster operation, followed by its parameters from
  // the last argument to the first.
  const uint32_t rop = r.U32();
  switch (function) {
    case META_PATBLT: {
      const int32_t h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
      Blt(EMR_BITBLT, x, y, w, h, 0, 0, 0, 0, rop, nullptr);
      return;
    }
    case META_BITBLT:
    case META_DIBBITBLT: {
      const int32_t ySrc = r.I16(), xSrc = r.I16();
      // The form without a bitmap has one more 16-bit word before the destination, which is
      // skipped.
      if (!withBitmap) r.U16();
      const int32_t h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
      if (!withBitmap) return Blt(EMR_BITBLT, x, y, w, h, xSrc, ySrc, 0, 0, rop, nullptr);
      std::vector<uint8_t> converted;
      // META_BITBLT holds an old 1-bit bitmap that is converted; META_DIBBITBLT holds a packed
      // device-independent bitmap.
      const std::span<const uint8_t> dib = RecordDib(r, function == META_BITBLT, converted);
      // When the bitmap cannot be split, the record writes nothing.
      if (const auto parts = SplitDib(dib, kDibRgbColors))
        Blt(EMR_BITBLT, x, y, w, h, xSrc, ySrc, 0, 0, rop, &*parts);
      return;
    }
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT: {
      const int32_t srcH = r.I16(), srcW = r.I16(), ySrc = r.I16(), xSrc = r.I16();
      if (!withBitmap) r.U16();
      const int32_t h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
      // Without a bitmap even a stretched transfer becomes a plain EMR_BITBLT, and the source size
      // is dropped.
      if (!withBitmap) return Blt(EMR_BITBLT, x, y, w, h, xSrc, ySrc, 0, 0, rop, nullptr);
      std::vector<uint8_t> converted;
      const std::span<const uint8_t> dib = RecordDib(r, function == META_STRETCHBLT, converted);
      if (const auto parts = SplitDib(dib, kDibRgbColors))
        Blt(EMR_STRETCHBLT, x, y, w, h, xSrc, ySrc, srcW, srcH, rop, &*parts);
      return;
    }
    case META_STRETCHDIB: {
      // Only this record carries its own colour usage, passed to SplitDib and written out; the
      // other transfers split with RGB colours.
      const uint32_t usage = r.U16();
      const int32_t srcH = r.I16(), srcW = r.I16(), ySrc = r.I16(), xSrc = r.I16();
      const int32_t h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
      if (const auto parts = SplitDib(r.Take(r.Remaining()), usage))
        StretchDib(x, y, w, h, xSrc, ySrc, srcW, srcH, rop, usage, *parts);
      return;
    }
    default:
      return;
  }
}

}  // namespace gdi::wmf
