// Pixel stores' memory: zeroed or left for the writer, small from the heap, large mapped and
// populated ahead of the writer by a helper that must never change a byte.
#include "platform/gdi/PixelMemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/Dib.h"

namespace {

using gdi::PixelMemory;

constexpr size_t kLarge = PixelMemory::kLargeStoreBytes;

#ifdef MIRELUNE_SANITIZED
constexpr bool kLargeStoresMapped = false;  // the sanitizer's allocator keeps every store
#else
constexpr bool kLargeStoresMapped = true;
#endif

// Writes every byte in the given order, one 18,000-byte row at a time as a decoder does.
void WriteRows(PixelMemory& m, bool descending) {
  constexpr size_t kRow = 18000;
  const size_t rows = (m.Size() + kRow - 1) / kRow;
  for (size_t i = 0; i < rows; ++i) {
    const size_t r = descending ? rows - 1 - i : i;
    const size_t begin = r * kRow, n = std::min(kRow, m.Size() - begin);
    for (size_t k = 0; k < n; ++k) m.Data()[begin + k] = static_cast<uint8_t>((begin + k) * 7 + 3);
  }
}

size_t FirstWrongByte(const PixelMemory& m) {
  for (size_t k = 0; k < m.Size(); ++k)
    if (m.Data()[k] != static_cast<uint8_t>(k * 7 + 3)) return k;
  return m.Size();
}

struct Case {
  size_t size;
  bool zeroed;
  bool descending;
};

class PixelMemoryTest : public ::testing::TestWithParam<Case> {};

TEST_P(PixelMemoryTest, HoldsWhatTheWriterPutThere) {
  const Case c = GetParam();
  auto m = c.zeroed ? PixelMemory::Zeroed(c.size) : PixelMemory::ToBeWritten(c.size, c.descending);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Size(), c.size);
  EXPECT_EQ(m->Mapped(), kLargeStoresMapped && c.size >= kLarge);
  if (c.zeroed) {
    for (size_t k = 0; k < c.size; k += 4093) ASSERT_EQ(m->Data()[k], 0) << k;
    EXPECT_EQ(m->Data()[c.size - 1], 0);
  }
  WriteRows(*m, c.descending);
  EXPECT_EQ(FirstWrongByte(*m), c.size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelMemoryTest,
                         ::testing::Values(Case{1, true, false}, Case{4095, false, false}, Case{kLarge - 1, false, true},
                                           Case{kLarge, true, false}, Case{kLarge, false, true},
                                           Case{3 * kLarge + 12345, false, false}, Case{3 * kLarge + 12345, false, true},
                                           Case{3 * kLarge + 12345, true, true}));

TEST(PixelMemory, NothingForAnEmptyStore) {
  EXPECT_EQ(PixelMemory::Zeroed(0), nullptr);
  EXPECT_EQ(PixelMemory::ToBeWritten(0, true), nullptr);
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * 4096;
}

TEST(PixelMemory, AStoreDroppedWhileItsPagesAreStillComingIsReleasedCleanly) {
  // The helper may still be populating when the owner gives the store up (a decoding that
  // fails at once): destruction waits for it, and every page goes back.
  const size_t before = ResidentBytes();
  for (int i = 0; i < 20; ++i) {
    auto m = PixelMemory::ToBeWritten(size_t{64} << 20, i % 2 == 0);
    ASSERT_NE(m, nullptr);
    m->Data()[i] = 1;
  }
  // 1.25 GiB went through; the sanitizer's allocator keeps freed blocks in quarantine.
  if (kLargeStoresMapped) {
    EXPECT_LT(ResidentBytes(), before + (size_t{16} << 20));
  }
}

// The process's address space in bytes, from /proc.
size_t MappedBytes() {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(pages) * 4096;
}

// Caps the address space at what is mapped now plus `room`.
void LimitAddressSpace(size_t room) {
  const rlim_t cap = MappedBytes() + room;
  const rlimit limit{cap, cap};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

TEST(PixelMemory, NoAddressSpaceLeftGivesNoStoreRatherThanACrash) {
  // Both refusals a large store can meet, in a child process whose address space is capped:
  // no mapping at all (the store is refused and the picture reports it), and a mapping but no
  // room for the helper thread's stack (the writer then takes its pages itself).
  if (!kLargeStoresMapped) GTEST_SKIP() << "the sanitizer's allocator needs its address space";
  EXPECT_EXIT(
      {
        LimitAddressSpace(size_t{4} << 20);
        const bool refused = PixelMemory::ToBeWritten(size_t{64} << 20, false) == nullptr &&
                             PixelMemory::Zeroed(size_t{64} << 20) == nullptr;
        gdi::DibHeader h;
        h.width = 4096;
        h.height = 4096;
        h.bitCount = 32;
        std::_Exit(refused && gdi::Dib::CreateUninitialized(h) == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        // Room for the store and some, not for a thread's 8 MiB stack as well.
        LimitAddressSpace(kLarge + (size_t{4} << 20));
        auto m = PixelMemory::ToBeWritten(kLarge, true);
        if (!m) std::_Exit(2);
        WriteRows(*m, true);
        std::_Exit(FirstWrongByte(*m) == kLarge ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PixelMemory, ALargeBottomUpStoreFilledFromItsTopRowReadsBackEveryPixel) {
  // 2000 x 1600 at 24 bits: 9.6 MB, written picture row 0 first as the JPEG decoder does.
  gdi::DibHeader h;
  h.width = 2000;
  h.height = 1600;
  h.bitCount = 24;
  auto dib = gdi::Dib::CreateUninitialized(h);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->OutsideHeap(), kLargeStoresMapped);
  for (int32_t y = 0; y < 1600; ++y) {
    uint8_t* row = dib->PictureRow(y);
    for (int32_t x = 0; x < 2000; ++x) {
      row[3 * x] = static_cast<uint8_t>(x);
      row[3 * x + 1] = static_cast<uint8_t>(y);
      row[3 * x + 2] = static_cast<uint8_t>(x + y);
    }
  }
  for (int32_t y : {0, 1, 799, 1599})
    for (int32_t x : {0, 1, 1000, 1999})
      EXPECT_EQ(dib->PixelColor(x, y), gdi::RGB(static_cast<uint8_t>(x + y), static_cast<uint8_t>(y), static_cast<uint8_t>(x)))
          << x << "," << y;
  auto copy = dib->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy->Bits(), dib->Bits(), dib->ByteSize()), 0);
}

}  // namespace
