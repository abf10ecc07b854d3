#pragma once
// Two variants of a metafile that isolate its text: one without its text records, and one
// whose text is drawn on a transparent background (no opaque box, no background mode).  The
// pixels where the two differ are the glyphs' ink, whatever renders them.  Both formats:
// enhanced metafiles and placeable Windows metafiles.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct TTextVariants {
  std::vector<uint8_t> WithoutText;
  std::vector<uint8_t> ClearText;
  int TextRecords = 0;
};

// None when the bytes are neither format or their records do not walk to the end record.
std::optional<TTextVariants> MakeTextVariants(std::span<const uint8_t> metafile);
