/*
 * Gathers how much memory the system can still give, from /proc, the resource limits and the
 * control-group files, leaving a figure empty when it cannot be read, and turns the least of them
 * into the library's limit. Room takes use from a limit and Least keeps the smaller known figure,
 * so an unknown figure never lowers the result.
 */
#include "jpeg/JpegMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The value of a "Key:   123 kB" line of a /proc file, in bytes.
std::optional<uint64_t> ProcValue(const char* path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The key must be followed at once by its colon, so a longer key that begins with it is
    // skipped.
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    uint64_t value = 0;
    std::string unit;
    if (!(fields >> value)) return std::nullopt;
    fields >> unit;
    // A "kB" value is scaled to bytes, so "MemAvailable: 2048 kB" gives 2097152; a value without a
    // unit is taken as bytes.
    return unit == "kB" ? value * 1024 : value;
  }
  return std::nullopt;
}

// A file holding one number ("max" for none).
std::optional<uint64_t> FileNumber(const std::string& path) {
  std::ifstream in(path);
  uint64_t value = 0;
  // A "max" limit does not parse, nor does a missing file, and either gives no figure.
  if (!(in >> value)) return std::nullopt;
  return value;
}

std::optional<uint64_t> Room(std::optional<uint64_t> limit, std::optional<uint64_t> used) {
  if (!limit || !used) return std::nullopt;
  // Use at or over the limit gives 0 room instead of wrapping around.
  return *limit > *used ? *limit - *used : 0;
}

std::optional<uint64_t> ResourceRoom(int resource, const char* usedKey) {
  rlimit limit{};
  // An unlimited resource gives no figure.
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return Room(uint64_t{limit.rlim_cur}, ProcValue("/proc/self/status", usedKey));
}

std::optional<uint64_t> Least(std::optional<uint64_t> a, std::optional<uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The process's own control group (version 2), and the group the hierarchy is mounted at
// (a container's, in either version).
std::optional<uint64_t> ControlGroupRoom() {
  std::optional<uint64_t> room;
  std::ifstream cgroups("/proc/self/cgroup");
  std::string line;
  while (std::getline(cgroups, line))
    if (line.rfind("0::", 0) == 0) {
      const std::string dir = "/sys/fs/cgroup" + line.substr(3);
      room = Least(room, Room(FileNumber(dir + "/memory.max"), FileNumber(dir + "/memory.current")));
    }
  room = Least(room, Room(FileNumber("/sys/fs/cgroup/memory.max"), FileNumber("/sys/fs/cgroup/memory.current")));
  room = Least(room, Room(FileNumber("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
                          FileNumber("/sys/fs/cgroup/memory/memory.usage_in_bytes")));
  return room;
}

}  // namespace

MemoryFigures MemoryFigures::Current() {
  MemoryFigures f;
  const auto available = ProcValue("/proc/meminfo", "MemAvailable");
  // Free swap counts as 0 when unknown; without MemAvailable there is no figure at all.
  if (available) f.Available = *available + ProcValue("/proc/meminfo", "SwapFree").value_or(0);
  f.AddressRoom = ResourceRoom(RLIMIT_AS, "VmSize");
  f.DataRoom = ResourceRoom(RLIMIT_DATA, "VmData");
  f.GroupRoom = ControlGroupRoom();
  return f;
}

long JpegMemoryLimit(const MemoryFigures& figures, uint64_t reserved) {
  const auto room = Least(Least(figures.Available, figures.AddressRoom), Least(figures.DataRoom, figures.GroupRoom));
  if (!room) return LONG_MAX;
  // Room of 100 MB with 30 MB reserved leaves 70 MB; room at or under the reserve gives 1, since 0
  // would mean no limit.
  const uint64_t left = *room > reserved ? *room - reserved : 1;
  return static_cast<long>(std::clamp<uint64_t>(left, 1, LONG_MAX));
}
