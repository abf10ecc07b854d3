/*
 * Rewrites an enhanced or a placeable Windows metafile into two copies: one without its text
 * records, one whose text records are each wrapped in save state, transparent background mode, the
 * record without its opaque flag, and restore state. Each parser walks records by their size
 * fields and gives up if any size runs outside the data or the end record never comes. Once the
 * copies are built, their header size and count fields are patched to match. MakeTextVariants
 * picks the format from the enhanced header and turns any exception thrown while reading into
 * none.
 */
#include "tools/metafile-text-variants/TextVariants.h"

#include <cstring>

#include "platform/rtl/ByteReader.h"

namespace {

constexpr uint32_t kEmrHeader = 1, kEmrEof = 14, kEmrSetBkMode = 18, kEmrSaveDc = 33, kEmrRestoreDc = 34;
constexpr uint32_t kEmrExtTextOutA = 83, kEmrExtTextOutW = 84, kEmrSmallTextOut = 108;
constexpr uint16_t kMetaSaveDc = 0x001E, kMetaSetBkMode = 0x0102, kMetaRestoreDc = 0x0127;
constexpr uint16_t kMetaTextOut = 0x0521, kMetaExtTextOut = 0x0A32, kMetaEof = 0;
constexpr uint32_t kTransparent = 1;
constexpr uint32_t kEtoOpaque = 2, kEtoClipped = 4;
// The placeable header and the standard Windows-metafile header, in bytes.
constexpr size_t kPlaceable = 22, kWmfHeader = 18;

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void Append(std::vector<uint8_t>& b, std::span<const uint8_t> s) { b.insert(b.end(), s.begin(), s.end()); }

bool IsEmf(std::span<const uint8_t> m) {
  // An enhanced file starts with a header record of type 1 and carries its signature word at
  // offset 40.
  return m.size() > 100 && ByteReader::U32At(m, 0) == kEmrHeader && ByteReader::U32At(m, 40) == 0x464D4520;
}

void EmfRecord(std::vector<uint8_t>& b, uint32_t type, std::initializer_list<uint32_t> words) {
  Put32(b, type);
  // The size in bytes counts type, size and words: SetBkMode with one word is 12.
  Put32(b, static_cast<uint32_t>(8 + 4 * words.size()));
  for (uint32_t w : words) Put32(b, w);
}

std::optional<TTextVariants> EmfVariants(std::span<const uint8_t> m) {
  // The header's byte total bounds the walk, and it may not exceed the data.
  const uint32_t total = ByteReader::U32At(m, 48);
  if (total > m.size()) return std::nullopt;
  TTextVariants v;
  uint32_t recordsWithout = 0, recordsClear = 0;
  size_t pos = 0;
  bool ended = false;
  while (!ended && pos + 8 <= total) {
    const uint32_t type = ByteReader::U32At(m, pos), size = ByteReader::U32At(m, pos + 4);
    // A record must be at least its 8-byte head, a multiple of 4, and end within the total;
    // otherwise the bytes are refused.
    if (size < 8 || size % 4 || size > total - pos) return std::nullopt;
    const auto record = m.subspan(pos, size);
    pos += size;
    ended = type == kEmrEof;
    const bool text = type == kEmrExtTextOutA || type == kEmrExtTextOutW || type == kEmrSmallTextOut;
    if (!text) {
      Append(v.WithoutText, record);
      Append(v.ClearText, record);
      ++recordsWithout;
      ++recordsClear;
      continue;
    }
    ++v.TextRecords;
    std::vector<uint8_t> clear(record.begin(), record.end());
    // The options: at 60 in ExtTextOut (after bounds, mode, scales, reference, count and the
    // string's offset), at 20 in SmallTextOut.
    const size_t options = type == kEmrSmallTextOut ? 20 : 60;
    // Only the opaque flag is cleared, so clipping and every other option stays.
    if (clear.size() >= options + 4) Set32(clear, options, ByteReader::U32At(clear, options) & ~kEtoOpaque);
    EmfRecord(v.ClearText, kEmrSaveDc, {});
    EmfRecord(v.ClearText, kEmrSetBkMode, {kTransparent});
    Append(v.ClearText, clear);
    // RestoreDC with -1 returns to the state saved just before, so the transparent mode ends with
    // this text.
    EmfRecord(v.ClearText, kEmrRestoreDc, {static_cast<uint32_t>(-1)});
    // Each text record becomes four records in the clear copy; the copy without text simply drops
    // it.
    recordsClear += 4;
  }
  if (!ended) return std::nullopt;
  Set32(v.WithoutText, 48, static_cast<uint32_t>(v.WithoutText.size()));
  // Both copies changed length and record count, so the header's byte total at 48 and record count
  // at 52 are rewritten.
  Set32(v.WithoutText, 52, recordsWithout);
  Set32(v.ClearText, 48, static_cast<uint32_t>(v.ClearText.size()));
  Set32(v.ClearText, 52, recordsClear);
  return v;
}

void WmfRecord(std::vector<uint8_t>& b, uint16_t function, std::initializer_list<uint16_t> params) {
  // Sizes are in 16-bit words: 3 for size and function plus one per parameter, so SetBkMode is 4
  // words, 8 bytes.
  Put32(b, static_cast<uint32_t>(3 + params.size()));
  Put16(b, function);
  for (uint16_t p : params) Put16(b, p);
}

// A Windows-metafile text record without its opaque box: ExtTextOut loses the flag, and the
// rectangle too when nothing else needs it.
std::vector<uint8_t> ClearWmfText(std::span<const uint8_t> record) {
  std::vector<uint8_t> r(record.begin(), record.end());
  // ExtTextOut holds size, function, y, x and count, then options at byte 12, then an 8-byte
  // rectangle from byte 14.
  if (ByteReader::U16At(record, 4) != kMetaExtTextOut || record.size() < 14) return r;
  const uint16_t options = ByteReader::U16At(record, 12);
  if (!(options & kEtoOpaque)) return r;
  const uint16_t left = options & ~kEtoOpaque;
  r[12] = static_cast<uint8_t>(left);
  r[13] = static_cast<uint8_t>(left >> 8);
  if (!(left & kEtoClipped) && r.size() >= 22) {
    r.erase(r.begin() + 14, r.begin() + 22);  // the rectangle
    // Dropping the rectangle shortens the record by 4 words, so its size field is rewritten.
    Set32(r, 0, static_cast<uint32_t>(r.size() / 2));
  }
  return r;
}

std::optional<TTextVariants> WmfVariants(std::span<const uint8_t> m) {
  // The placeable header must carry its key in the first four bytes.
  if (m.size() < kPlaceable + kWmfHeader || ByteReader::U32At(m, 0) != 0x9AC6CDD7) return std::nullopt;
  TTextVariants v;
  Append(v.WithoutText, m.first(kPlaceable + kWmfHeader));
  Append(v.ClearText, m.first(kPlaceable + kWmfHeader));
  size_t pos = kPlaceable + kWmfHeader;
  bool ended = false;
  while (!ended && pos + 6 <= m.size()) {
    // Record sizes are in words; widening to 64 bits keeps the doubling from overflowing.
    const uint64_t size = uint64_t{ByteReader::U32At(m, pos)} * 2;
    const uint16_t function = ByteReader::U16At(m, pos + 4);
    if (size < 6 || size > m.size() - pos) return std::nullopt;
    const auto record = m.subspan(pos, static_cast<size_t>(size));
    pos += static_cast<size_t>(size);
    ended = function == kMetaEof;
    if (function != kMetaTextOut && function != kMetaExtTextOut) {
      Append(v.WithoutText, record);
      Append(v.ClearText, record);
      continue;
    }
    ++v.TextRecords;
    WmfRecord(v.ClearText, kMetaSaveDc, {});
    WmfRecord(v.ClearText, kMetaSetBkMode, {kTransparent});
    Append(v.ClearText, ClearWmfText(record));
    // 0xFFFF is -1 as a 16-bit value: restore the state saved just before.
    WmfRecord(v.ClearText, kMetaRestoreDc, {0xFFFF});
  }
  if (!ended) return std::nullopt;
  // The header's size in 16-bit words; its largest record stays an upper bound.
  for (std::vector<uint8_t>* b : {&v.WithoutText, &v.ClearText})
    Set32(*b, kPlaceable + 6, static_cast<uint32_t>((b->size() - kPlaceable) / 2));
  return v;
}

}  // namespace

std::optional<TTextVariants> MakeTextVariants(std::span<const uint8_t> metafile) {
  try {
    // Any std::exception thrown while reading either format gives none instead of escaping.
    return IsEmf(metafile) ? EmfVariants(metafile) : WmfVariants(metafile);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
