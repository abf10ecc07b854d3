// The text-isolating tools for the reference script (scripts/make-text-references.py):
//   metafile-text-variants variants IN WITHOUT_TEXT_OUT CLEAR_TEXT_OUT
//       writes the two variants of a metafile (TextVariants.h), prints its text records
//   metafile-text-variants ink CLEAR.png WITHOUT.png AS_IT_IS.png OUT.png
//       writes the 1-bit ink mask of the renderings (TextInk.h)
//   metafile-text-variants flatten IN.png OUT.png
//       lays a rendering on white
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/metafile-text-variants/TextInk.h"
#include "tools/metafile-text-variants/TextVariants.h"

namespace {

bool Write(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Variants(const char* in, const char* without, const char* clear) {
  std::ifstream file(in, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto variants = MakeTextVariants(bytes);
  if (!variants) {
    std::fprintf(stderr, "%s: not a metafile whose records walk to their end\n", in);
    return 1;
  }
  if (!Write(without, variants->WithoutText) || !Write(clear, variants->ClearText)) return 1;
  std::printf("%d\n", variants->TextRecords);
  return 0;
}

int Ink(const char* clear, const char* without, const char* asItIs, const char* out) {
  const QImage a = LoadOnWhite(clear), b = LoadOnWhite(without), c = LoadOnWhite(asItIs);
  if (a.isNull() || b.isNull() || c.isNull()) return 1;
  return TextInk(a, b, c).save(out, "PNG") ? 0 : 1;
}

int Flatten(const char* in, const char* out) {
  const QImage image = LoadOnWhite(in);
  return !image.isNull() && image.save(out, "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "variants" && argc == 5) return Variants(argv[2], argv[3], argv[4]);
  if (command == "ink" && argc == 6) return Ink(argv[2], argv[3], argv[4], argv[5]);
  if (command == "flatten" && argc == 4) return Flatten(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: metafile-text-variants variants IN WITHOUT_TEXT_OUT CLEAR_TEXT_OUT\n"
               "       metafile-text-variants ink CLEAR.png WITHOUT.png AS_IT_IS.png OUT.png\n"
               "       metafile-text-variants flatten IN.png OUT.png\n");
  return 2;
}
