// How long the worst progressive files the decoder accepts keep the window busy, against a
// real photograph of the same pixel count (the shared 12-megapixel one, as it is and made
// progressive losslessly), in each decoding mode.  The crafted files have exactly as many
// scans as the decoder accepts (or the number given):
//   repeated-refine-flat   the refinement of all 63 AC coefficients of a flat picture's
//                          luminance, repeated: a few bytes a scan, 63 steps a block a scan
//   repeated-refine-photo  the same scan of the photograph itself, whose nonzero coefficients
//                          each cost a bit a scan
//   finest-valid           a valid progression of the photograph, one coefficient a scan
// and files of one scan more are checked to be refused.
//
//   bench_jpeg_scan_limit [SCANS]

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jpeg/JPEGImage.h"
#include "jpeg/ScanLimit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "tools/hostile-jpeg/JpegWriter.h"

namespace {

struct Mode {
  const char* name;
  bool eight, passByPass;
};
constexpr Mode kModes[] = {{"24-bit", false, false},
                           {"8-bit", true, false},
                           {"24-bit pass-by-pass", false, true},
                           {"8-bit pass-by-pass", true, true}};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The fastest of three decodings, in CPU milliseconds; negative when the decoder refused.
double DecodeMs(const std::vector<uint8_t>& file, const Mode& m, std::string* refusal = nullptr) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    TJPEGImage image;
    TMemoryStream stream(file);
    image.LoadStream(stream);
    image.SetPixelFormat(m.eight ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
    image.SetProgressiveDisplay(m.passByPass);
    const double start = ThreadCpuMs();
    try {
      image.Bitmap();
    } catch (const Exception& e) {
      if (refusal) *refusal = e.Message();
      return -(ThreadCpuMs() - start);
    }
    best = std::min(best, ThreadCpuMs() - start);
  }
  return best;
}

jpeg_scan_info Scan(std::initializer_list<int> components, int Ss, int Se, int Ah, int Al) {
  jpeg_scan_info s{};
  for (int c : components) s.component_index[s.comps_in_scan++] = c;
  s.Ss = Ss;
  s.Se = Se;
  s.Ah = Ah;
  s.Al = Al;
  return s;
}

// DC, each component's AC coefficients at half precision, then the luminance's last bit: the
// last scan is the one that gets repeated.
const std::vector<jpeg_scan_info> kRefineLast = {Scan({0, 1, 2}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 1),
                                                 Scan({1}, 1, 63, 0, 0), Scan({2}, 1, 63, 0, 0),
                                                 Scan({0}, 1, 63, 1, 0)};

std::vector<uint8_t> WithScans(const std::vector<uint8_t>& fiveScans, size_t scans) {
  return hostile::RepeatLastScan(fiveScans, scans - kRefineLast.size());
}

}  // namespace

int main(int argc, char** argv) {
  const size_t limit = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : static_cast<size_t>(kMaxScans);
  const std::string path = std::string(MIRELUNE_TESTDATA) + "/jpeg/photos/012mp-bus.jpg";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> photo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (photo.empty()) {
    std::fprintf(stderr, "missing %s\n", path.c_str());
    return 1;
  }
  const std::vector<uint8_t> progressive = hostile::Reencode(photo, nullptr);

  hostile::Frame flat;
  flat.width = 4032;
  flat.height = 3024;
  flat.flat = true;
  const std::vector<uint8_t> flatFive = hostile::Reencode(hostile::Encode(flat), &kRefineLast);
  const std::vector<uint8_t> photoFive = hostile::Reencode(photo, &kRefineLast);
  const std::vector<jpeg_scan_info> finest = hostile::FinestProgression(3, limit);
  struct File {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<File> files = {
      {"photo (baseline)", photo},
      {"photo (progressive)", progressive},
      {"repeated-refine-flat", WithScans(flatFive, limit)},
      {"repeated-refine-photo", WithScans(photoFive, limit)},
      {"finest-valid", hostile::Reencode(photo, &finest)},
  };
  for (const File& f : files)
    if (f.bytes.empty()) {
      std::fprintf(stderr, "could not make %s\n", f.name.c_str());
      return 1;
    }

  std::printf("4032x3024 pictures; scan limit %d, crafted files of %zu scans; CPU ms, fastest of 3\n\n", kMaxScans,
              limit);
  std::printf("%-24s %9s %6s", "file", "bytes", "scans");
  for (const Mode& m : kModes) std::printf(" %21s", m.name);
  std::printf("\n");
  std::vector<double> reference(std::size(kModes));
  for (const File& f : files) {
    std::printf("%-24s %9zu %6zu", f.name.c_str(), f.bytes.size(), hostile::CountScans(f.bytes));
    for (size_t i = 0; i < std::size(kModes); ++i) {
      const double ms = DecodeMs(f.bytes, kModes[i]);
      if (f.name == "photo (progressive)") reference[i] = ms;
      if (ms < 0)
        std::printf(" %12s %8.0f", "refused in", -ms);
      else if (reference[i] > 0)
        std::printf(" %12.0f (%5.2fx)", ms, ms / reference[i]);
      else
        std::printf(" %21.0f", ms);
    }
    std::printf("\n");
  }
  std::printf("\nratios: to the progressive photograph in the same mode\n");

  // One scan more than the limit: refused, and quickly.
  std::string refusal;
  const double over = DecodeMs(WithScans(flatFive, static_cast<size_t>(kMaxScans) + 1), kModes[0], &refusal);
  std::printf("repeated-refine-flat of %d scans: %s after %.0f ms (\"%s\")\n", kMaxScans + 1,
              over < 0 ? "refused" : "ACCEPTED", over < 0 ? -over : over, refusal.c_str());
  return 0;
}
