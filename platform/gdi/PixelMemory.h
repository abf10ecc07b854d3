#pragma once
// The bytes of one pixel store.
//
// A large picture's store is tens of megabytes; taking it page by page from the kernel while
// a decoder writes its rows costs about a third of a JPEG decode (every first write of a page
// faults).  So a large store comes straight from the kernel, and when its owner is about to
// write every byte, a helper thread asks the kernel to put the pages in ahead of the writer,
// in the order the writer goes, on the other core.  The helper only populates page tables: it
// never reads or writes a byte of the store, so the writer sees nothing of it.  Small stores,
// and every store in sanitizer builds (whose checks need the allocator), use plain malloc.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace gdi {

class PixelMemory {
 public:
  // Every byte 0, pages taken lazily: for stores that may be written in part only.
  static std::unique_ptr<PixelMemory> Zeroed(size_t size);
  // Bytes unset, for an owner about to write every byte; `descending` when it writes from
  // the end of the store toward its start (a bottom-up picture filled from the top).
  static std::unique_ptr<PixelMemory> ToBeWritten(size_t size, bool descending);

  // Stores from this size on come from the kernel and may be populated ahead.
  static constexpr size_t kLargeStoreBytes = size_t{8} << 20;

  ~PixelMemory();
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Whether the bytes are a mapping of their own rather than a heap block.
  bool Mapped() const { return mappedSize_ != 0; }

 private:
  PixelMemory(uint8_t* data, size_t size, size_t mappedSize) : data_(data), size_(size), mappedSize_(mappedSize) {}
  static std::unique_ptr<PixelMemory> Map(size_t size);
  void StartPopulating(bool descending);

  uint8_t* data_;
  size_t size_;
  size_t mappedSize_;  // 0 for a heap block
  std::atomic<bool> stop_{false};
  std::thread populate_;
};

}  // namespace gdi
