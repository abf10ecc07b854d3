// mirelune-make-hostile-jpegs FOLDER: writes the crafted JPEG files of the real-window tests
// (tests/data/hostile), one for each kind of hostile input the viewer must survive.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/hostile-jpeg/JpegWriter.h"

namespace {

bool Write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "%s: the compressor refused it\n", name.c_str());
    return false;
  }
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s\t%zu bytes\t%zu scans\n", name.c_str(), bytes.size(), hostile::CountScans(bytes));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;

  hostile::Frame two;
  two.components = 2;
  two.width = 160;
  two.height = 120;
  ok &= Write(folder, "jpeg-2-components.jpg", hostile::Encode(two));

  hostile::Frame seven = two;
  seven.components = 7;
  seven.progressive = true;
  ok &= Write(folder, "jpeg-7-components-progressive.jpg", hostile::Encode(seven));

  hostile::Frame ten = two;
  ten.components = 10;
  ok &= Write(folder, "jpeg-10-components.jpg", hostile::Encode(ten));

  // Every AC coefficient of a flat 3-megapixel picture sent one bit at a time: a valid file.
  hostile::Frame flat;
  flat.width = 2000;
  flat.height = 1500;
  flat.flat = true;
  flat.progressive = true;
  const auto finest = hostile::FinestProgression(3, SIZE_MAX);
  ok &= Write(folder, "jpeg-" + std::to_string(finest.size()) + "-scans.jpg", hostile::Encode(flat, finest));

  // The refinement of every AC coefficient of a 12-megapixel picture at once, repeated: each
  // repeat makes the decoder visit all 63 coefficients of every block again, for a few bytes.
  flat.width = 4000;
  flat.height = 3000;
  jpeg_scan_info dc{}, acFirst{}, acRefine{};
  dc.comps_in_scan = 3;
  dc.component_index[1] = 1;
  dc.component_index[2] = 2;
  acFirst.comps_in_scan = acRefine.comps_in_scan = 1;
  acFirst.Ss = acRefine.Ss = 1;
  acFirst.Se = acRefine.Se = 63;
  acFirst.Al = 1;
  acRefine.Ah = 1;
  const std::vector<uint8_t> refined = hostile::Encode(flat, {dc, acFirst, acRefine});
  ok &= Write(folder, "jpeg-repeated-scan-2000.jpg", hostile::RepeatLastScan(refined, 1997));

  // A progressive frame claiming the largest picture a file can declare (more memory than a
  // desktop machine has), followed by the scans of a small one: the library needs its whole-picture coefficient buffer before it reads a
  // scan.
  hostile::Frame small;
  small.width = 16;
  small.height = 16;
  small.progressive = true;
  ok &= Write(folder, "jpeg-progressive-65500x65500.jpg", hostile::WithFrameSize(hostile::Encode(small), 65500, 65500));
  return ok ? 0 : 1;
}
