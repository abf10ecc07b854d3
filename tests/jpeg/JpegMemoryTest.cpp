// The library's working memory follows what the machine can give; a picture that needs more
// is refused with the pixel stores' message, not with the library's number for it.

#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "JpegTestSupport.h"
#include "jpeg/JpegMemory.h"
#include "platform/rtl/Exceptions.h"
#include "tools/hostile-jpeg/JpegWriter.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr uint64_t kMiB = uint64_t{1} << 20;

struct LimitCase {
  const char* name;
  MemoryFigures figures;
  uint64_t reserved;
  long expected;
};

const LimitCase kLimitCases[] = {
    {"NothingKnownMeansNoLimit", {}, 100 * kMiB, LONG_MAX},
    {"AvailableMemoryLessTheBitmap", {20000 * kMiB, {}, {}, {}}, 100 * kMiB, long(19900 * kMiB)},
    {"MoreThanTheOldFixedCap", {3000 * kMiB, {}, {}, {}}, 0, long(3000 * kMiB)},
    {"AddressSpaceLimitWins", {20000 * kMiB, 500 * kMiB, {}, {}}, 100 * kMiB, long(400 * kMiB)},
    {"DataLimitWins", {20000 * kMiB, 900 * kMiB, 300 * kMiB, {}}, 0, long(300 * kMiB)},
    {"ControlGroupWins", {20000 * kMiB, {}, {}, 64 * kMiB}, 0, long(64 * kMiB)},
    {"NoRoomLeftStillLimits", {50 * kMiB, {}, {}, {}}, 100 * kMiB, 1},
};

class MemoryLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MemoryLimitTest, TheLeastRoomLessWhatTheDecodingTakesBesides) {
  const LimitCase& c = GetParam();
  EXPECT_EQ(JpegMemoryLimit(c.figures, c.reserved), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Figures, MemoryLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryFigures, ThisMachineReportsItsAvailableMemory) {
  const MemoryFigures f = MemoryFigures::Current();
  ASSERT_TRUE(f.Available.has_value());
  EXPECT_GT(*f.Available, 16 * kMiB);
}

// A progressive 4:4:4 frame whose whole-picture coefficient buffer takes `width` x `height` x
// 6 bytes, with the scans of a small picture.
std::vector<uint8_t> ProgressiveFrame(uint16_t width, uint16_t height) {
  hostile::Frame f;
  f.width = 16;
  f.height = 16;
  f.progressive = true;
  return hostile::WithFrameSize(hostile::Encode(f), width, height);
}

// Caps the address space at what is mapped now plus `room`.
void LimitAddressSpace(uint64_t room) {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + room;
  const rlimit limit{cap, cap};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

// Decodes at 1:8 and answers the message, or "decoded".
std::string Outcome(const std::vector<uint8_t>& file) {
  auto image = LoadBytesImage(file);
  image->SetScale(TJPEGScale::jsEighth);
  try {
    image->Bitmap();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "decoded";
}

TEST(JpegMemory, ACappedAddressSpaceRefusesWhatItCannotHoldWithThePixelStoresMessage) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator needs its address space";
  // 6000 x 6000 needs 216 MB of coefficients, 1500 x 1500 needs 13.5 MB; the child has 64 MB.
  const auto large = ProgressiveFrame(6000, 6000);
  const auto small = ProgressiveFrame(1500, 1500);
  EXPECT_EXIT(
      {
        LimitAddressSpace(64 * kMiB);
        const bool refused = Outcome(large) == "Ressources système insuffisantes";
        const bool decoded = Outcome(small) == "decoded";
        std::_Exit(refused && decoded ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(JpegMemory, APictureBeyondTheMachinesMemoryIsRefusedWithThePixelStoresMessage) {
  // The largest frame a file can declare needs 25.7 GB of coefficients before any scan is
  // read; a machine that could give that much would decode it (and take it all).
  constexpr uint16_t kSide = 65500;
  constexpr uint64_t kNeeded = uint64_t{kSide} * kSide * 6;
  const MemoryFigures f = MemoryFigures::Current();
  if (f.Available && *f.Available >= kNeeded) GTEST_SKIP() << "this machine can give " << *f.Available << " bytes";
  EXPECT_EQ(Outcome(ProgressiveFrame(kSide, kSide)), "Ressources système insuffisantes");
}

}  // namespace
