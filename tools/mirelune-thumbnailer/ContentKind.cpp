/*
 * Guesses a picture's extension from its first bytes, testing bitmap, placeable metafile, enhanced
 * metafile and icon directory in that order, each only once the bytes are long enough.
 */
#include "tools/mirelune-thumbnailer/ContentKind.h"

#include "platform/rtl/ByteReader.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfHeaderType = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// The enhanced-metafile test needs 44 bytes: the header type at offset 0 and the four-byte
// signature at offset 40.
constexpr size_t kEmfSignatureOffset = 40;

// Guards each fixed-offset read, so a short head fails that test instead of reading past its end.
bool Has(std::span<const uint8_t> d, size_t size) { return d.size() >= size; }

}  // namespace

std::string ExtensionByContent(std::span<const uint8_t> head) {
  if (Has(head, 2) && head[0] == 'B' && head[1] == 'M') return "bmp";
  if (Has(head, 4) && ByteReader::U32At(head, 0) == kPlaceableKey) return "wmf";
  if (Has(head, kEmfSignatureOffset + 4) && ByteReader::U32At(head, 0) == kEmfHeaderType &&
      ByteReader::U32At(head, kEmfSignatureOffset) == kEmfSignature)
    return "emf";
  // An icon directory: reserved 0, type 1, at least one entry.
  if (Has(head, 6) && ByteReader::U16At(head, 0) == 0 && ByteReader::U16At(head, 2) == 1 &&
      ByteReader::U16At(head, 4) > 0)
    return "ico";
  // An empty head, or bytes that match none of the tests, gives an empty string.
  return {};
}
