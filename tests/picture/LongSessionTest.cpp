// A long session: thousands of pictures of every kind loaded, decoded at changing settings,
// painted through the view and dropped in one process.  Memory must come back to where it
// stood after the first hundred; LeakSanitizer (in the sanitizer build) checks the rest.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jpeg/JPEGImage.h"
#include "jpeg/JpegEncoder.h"
#include "jpeg/JpegModule.h"
#include "picture/Bitmap.h"
#include "picture/Image.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Form.h"

namespace fs = std::filesystem;

namespace {

// Resident memory in KiB, after giving freed heap pages back to the system.
long ResidentKiB() {
  ::malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<fs::path> SessionFiles() {
  std::vector<fs::path> files;
  const fs::path src = MIRELUNE_SOURCE_DIR;
  for (const char* dir : {"fuzz/corpus/bmp", "fuzz/corpus/ico", "fuzz/corpus/wmf", "fuzz/corpus/emf",
                          "fuzz/corpus/jpeg", "tests/data/jpeg"}) {
    if (!fs::is_directory(src / dir)) continue;
    for (const auto& e : fs::directory_iterator(src / dir)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".bmp" || ext == ".ico" || ext == ".wmf" || ext == ".emf" || ext == ".jpg") files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Large pictures (3000 x 2000: stores of 18 MB, mapped outside the heap) written into `dir`: a
// bitmap, a baseline and a progressive JPEG.
std::vector<fs::path> LargeFiles(const fs::path& dir) {
  TBitmap big;
  big.SetPixelFormat(TPixelFormat::Bits24);
  big.SetWidth(3000);
  big.SetHeight(2000);
  for (int y = 0; y < 2000; ++y) {
    uint8_t* row = big.ScanRow(y);
    for (int x = 0; x < 3000; ++x) {
      row[3 * x] = static_cast<uint8_t>(x / 12);
      row[3 * x + 1] = static_cast<uint8_t>(y / 8);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 0xFF);
    }
  }
  std::vector<fs::path> files = {dir / "large.bmp", dir / "large.jpg", dir / "large-progressive.jpg"};
  big.SaveFile(files[0].string());
  for (bool progressive : {false, true}) {
    const std::vector<uint8_t> bytes = EncodeBitmap(big, 85, false, progressive);
    std::ofstream(files[progressive ? 2 : 1], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                       static_cast<std::streamsize>(bytes.size()));
  }
  return files;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(LongSessionTest, TwoThousandPicturesLeaveMemoryWhereItWas) {
  TJpegModule jpeg;
  const std::vector<fs::path> files = SessionFiles();
  ASSERT_GE(files.size(), 20u) << "the seed pictures are missing";
  const fs::path scratch = fs::temp_directory_path() / ("mirelune-session-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const std::vector<fs::path> large = LargeFiles(scratch);

  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 500);
  auto* view = new TImage(&form);  // owned by the form
  view->SetParent(&form);
  view->SetBounds(0, 0, 640, 480);
  view->SetProportional(true);

  const int kPictures = kSanitized ? 600 : 2000;
  long afterHundred = 0;
  int shown = 0, refused = 0, decodedJpegs = 0, largeShown = 0;
  for (int i = 0; i < kPictures; ++i) {
    // Every 97th picture is a large one.
    const bool isLarge = i % 97 == 96;
    const fs::path& file =
        isLarge ? large[static_cast<size_t>(i / 97) % large.size()] : files[static_cast<size_t>(i) % files.size()];
    try {
      view->Picture().LoadFile(file.string());
      if (auto* jpg = dynamic_cast<TJPEGImage*>(view->Picture().Graphic())) {
        jpg->SetScale(static_cast<TJPEGScale>(i % 4));
        jpg->SetPixelFormat(static_cast<TJPEGPixelFormat>((i / 4) % 2));
        jpg->SetGreyOutput((i / 8) % 3 == 0);
        jpg->SetPerformance(static_cast<TJPEGPerformance>((i / 3) % 2));
        jpg->SetProgressiveDisplay(i % 5 == 0);
      }
      view->PaintView();
      ++shown;
      if (isLarge) ++largeShown;
      if (auto* jpg = dynamic_cast<TJPEGImage*>(view->Picture().Graphic()))
        if (jpg->DecodedBitmap() && !jpg->DecodedBitmap()->IsEmpty()) ++decodedJpegs;
    } catch (const Exception&) {
      ++refused;  // damaged seeds are part of the session
      view->Picture().SetGraphic(nullptr);
    }
    if (i % 50 == 49) view->Picture().SetGraphic(nullptr);
    if (i == 99) afterHundred = ResidentKiB();
  }
  view->Picture().SetGraphic(nullptr);
  const long atEnd = ResidentKiB();
  fs::remove_all(scratch);

  EXPECT_GT(shown, kPictures / 2);
  EXPECT_GT(decodedJpegs, kPictures / 10);
  EXPECT_EQ(largeShown, kPictures / 97);
  RecordProperty("resident_after_100_kib", std::to_string(afterHundred));
  RecordProperty("resident_at_end_kib", std::to_string(atEnd));
  std::printf("resident memory: %ld KiB after 100 pictures, %ld KiB after %d (%d shown, %d of them large, %d refused)\n",
              afterHundred, atEnd, kPictures, shown, largeShown, refused);
  if (!kSanitized) {
    EXPECT_LT(atEnd - afterHundred, 8 * 1024) << "memory grew over the session";
  }
}

}  // namespace
