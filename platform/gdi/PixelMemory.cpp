#include "platform/gdi/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#define MIRELUNE_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRELUNE_HEAP_ONLY 1
#endif
#endif

namespace gdi {

namespace {

#ifdef MIRELUNE_HEAP_ONLY
constexpr bool kMapLargeStores = false;
#else
constexpr bool kMapLargeStores = true;
#endif

size_t PageSize() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

// Populates [data, data + size) chunk by chunk in the writer's order until done or stopped.
// A refusal (a kernel without the request, no memory left) ends it: the writer then takes
// its pages by faulting, as it would have anyway.
void Populate(uint8_t* data, size_t size, bool descending, const std::atomic<bool>& stop) {
  constexpr size_t kChunk = size_t{1} << 20;  // a multiple of every page size in use
  size_t done = 0;
  while (done < size && !stop.load(std::memory_order_relaxed)) {
    const size_t n = std::min(kChunk, size - done);
    uint8_t* at = descending ? data + (size - done - n) : data + done;
    if (::madvise(at, n, MADV_POPULATE_WRITE) != 0) return;
    done += n;
  }
}

}  // namespace

std::unique_ptr<PixelMemory> PixelMemory::Map(size_t size) {
  const size_t page = PageSize();
  const size_t mapped = (size + page - 1) / page * page;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  return std::unique_ptr<PixelMemory>(new PixelMemory(static_cast<uint8_t*>(p), size, mapped));
}

std::unique_ptr<PixelMemory> PixelMemory::Zeroed(size_t size) {
  if (size == 0) return nullptr;
  if (kMapLargeStores && size >= kLargeStoreBytes) return Map(size);
  auto* p = static_cast<uint8_t*>(std::calloc(size, 1));
  return p ? std::unique_ptr<PixelMemory>(new PixelMemory(p, size, 0)) : nullptr;
}

std::unique_ptr<PixelMemory> PixelMemory::ToBeWritten(size_t size, bool descending) {
  if (size == 0) return nullptr;
  if (kMapLargeStores && size >= kLargeStoreBytes) {
    auto memory = Map(size);
    if (memory) memory->StartPopulating(descending);
    return memory;
  }
  auto* p = static_cast<uint8_t*>(std::malloc(size));
  return p ? std::unique_ptr<PixelMemory>(new PixelMemory(p, size, 0)) : nullptr;
}

void PixelMemory::StartPopulating(bool descending) {
  try {
    populate_ = std::thread(Populate, data_, mappedSize_, descending, std::cref(stop_));
  } catch (const std::system_error&) {
    // No thread to spare: the writer faults its pages in itself.
  }
}

PixelMemory::~PixelMemory() {
  stop_.store(true, std::memory_order_relaxed);
  if (populate_.joinable()) populate_.join();
  if (Mapped())
    ::munmap(data_, mappedSize_);
  else
    std::free(data_);
}

}  // namespace gdi
