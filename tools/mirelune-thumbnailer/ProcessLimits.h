#pragma once
// The limits a thumbnailer sets on itself: a file manager runs it on whatever file a folder
// holds, so a hostile picture must end in no thumbnail, never in a hang or a swamped machine.

#include <cstdint>

struct TProcessLimits {
  unsigned Seconds = 20;                  // CPU and wall-clock time
  uint64_t AddressSpace = 2ull << 30;     // bytes of virtual memory
};

// Sets an alarm (the process ends on it) and the CPU-time and address-space limits.  The
// address-space limit is left out in sanitizer builds, whose shadow memory needs far more.
void ApplyProcessLimits(const TProcessLimits& limits);
