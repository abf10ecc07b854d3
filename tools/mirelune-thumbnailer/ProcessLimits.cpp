#include "tools/mirelune-thumbnailer/ProcessLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MIRELUNE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRELUNE_SANITIZED 1
#endif
#endif

namespace {

// Lowers a limit, never raises one the caller already set lower.
void Lower(int resource, rlim_t value) {
  rlimit current{};
  if (getrlimit(resource, &current) != 0) return;
  if (current.rlim_max != RLIM_INFINITY && current.rlim_max < value) value = current.rlim_max;
  if (current.rlim_cur != RLIM_INFINITY && current.rlim_cur < value) return;
  current.rlim_cur = value;
  setrlimit(resource, &current);
}

}  // namespace

void ApplyProcessLimits(const TProcessLimits& limits) {
  alarm(limits.Seconds);  // SIGALRM's default action ends the process
  Lower(RLIMIT_CPU, limits.Seconds);
#ifndef MIRELUNE_SANITIZED
  Lower(RLIMIT_AS, static_cast<rlim_t>(limits.AddressSpace));
#endif
}
