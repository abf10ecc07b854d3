#pragma once
// Benchmark builds only (MIRELUNE_PAINT_TRACE): a named moment of the start-up or of a
// decoding, on the monotonic clock in milliseconds, written to standard error as
// "mirelune-trace mark MS NAME".  Other builds compile it to nothing.

#ifdef MIRELUNE_PAINT_TRACE
#include <time.h>

#include <cstdio>

inline void TraceMark(const char* name) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::fprintf(stderr, "mirelune-trace mark %.3f %s\n", ts.tv_sec * 1e3 + ts.tv_nsec / 1e6, name);
}
#else
inline void TraceMark(const char*) {}
#endif
