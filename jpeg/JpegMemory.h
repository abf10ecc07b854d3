#pragma once
// How much working memory the library may take for one decoding: what the machine can give
// at that moment, less the bitmap the decoding is about to fill.  A file that needs more is
// refused with the same message as a pixel store over the ceiling, where a fixed cap refused
// large pictures that the machine could decode, and no cap would leave a hostile file to the
// system's out-of-memory killer.

#include <cstdint>
#include <optional>

// What the system says about memory, each figure when it says it (bytes).
struct MemoryFigures {
  std::optional<uint64_t> Available;    // memory the kernel can give without swapping, plus free swap
  std::optional<uint64_t> AddressRoom;  // address-space limit less the address space in use
  std::optional<uint64_t> DataRoom;     // data-segment limit less the data in use
  std::optional<uint64_t> GroupRoom;    // the control group's memory limit less its use

  static MemoryFigures Current();
};

// The library's max_memory_to_use: the least room of all the figures, less `reserved` bytes
// that the decoding takes besides (its bitmap), at least 1 (0 would mean no limit); the
// largest value the field takes when no figure is known.
long JpegMemoryLimit(const MemoryFigures& figures, uint64_t reserved);
