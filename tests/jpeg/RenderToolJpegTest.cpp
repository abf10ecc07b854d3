// mirelune-render on JPEG pictures: the decoding options reach the JPEG image, --progress
// prints the reports of the decoding, and the crafted hostile files end in the message the
// application's box would show, in every setting.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <jerror.h>

namespace {

struct Result {
  int status = -1;
  std::string out;
};

Result RunTool(const std::string& args) {
  const std::string png = ::testing::TempDir() + "jpeg-render.png";
  const std::string cmd = std::string(MIRELUNE_RENDER) + " " + args + " '" + png + "' 2>&1";
  Result r;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    r.status = pclose(p);
  }
  std::remove(png.c_str());
  return r;
}

std::string Fixture(const char* name) { return std::string("'") + MIRELUNE_TEST_DATA + "/jpeg/" + name + "'"; }

TEST(RenderToolJpegTest, OptionsReachTheJpegImage) {
  struct Case {
    const char* options;
    const char* printed;
  };
  for (const Case& c : {Case{"", "640x480 Bits24\n"}, Case{"--scale 8", "80x60 Bits24\n"},
                        Case{"--scale 2 --pixel-format 8", "320x240 Bits8\n"}, Case{"--grey --speed", "640x480 Bits8\n"},
                        Case{"--scale 4 --progressive", "160x120 Bits24\n"}}) {
    const Result r = RunTool(Fixture("colour-640x480-progressive.jpg") + " " + c.options);
    EXPECT_EQ(r.status, 0) << c.options;
    EXPECT_EQ(r.out, c.printed) << c.options;
  }
}

TEST(RenderToolJpegTest, ProgressPrintsTheReportsOfTheDecoding) {
  const Result r = RunTool(Fixture("red-16x16.jpg") + " --progress");
  EXPECT_EQ(r.status, 0);
  // The end report asks for a repaint when the palette is new; the view's palette check has
  // already settled it for a 24-bit picture, which has none.
  EXPECT_EQ(r.out, "progress Starting 0 0 0,0,0,0\nprogress Ending 100 0 0,0,0,0\n16x16 Bits24\n");
}

TEST(RenderToolJpegTest, ARejectedFileIsTheJpegError) {
  const Result r = RunTool(Fixture("not-jpeg.jpg"));
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out.rfind("Erreur JPEG #", 0), 0u) << r.out;
}

// The machine's memory, from /proc/meminfo (bytes; 0 when unknown).
uint64_t MemoryOfTheMachine() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  while (in >> key >> kb)
    if (key == "MemTotal:") return kb * 1024;
  return 0;
}

// The largest frame's coefficients (65500 x 65500 x 6 bytes) fit only a machine with more.
bool MachineCouldDecode(const std::string& name) {
  return name.find("65500x65500") != std::string::npos && MemoryOfTheMachine() >= uint64_t{65500} * 65500 * 6;
}

// What the viewer says of each crafted file, by the start of its name.
std::string ExpectedMessage(const std::string& name) {
  if (name.find("-components") != std::string::npos) return "Erreur JPEG #" + std::to_string(JERR_CONVERSION_NOTIMPL) + ".";
  if (name.find("-scans") != std::string::npos || name.find("-scan-") != std::string::npos)
    return "Image JPEG progressive refusée : plus de 64 passes.";
  if (name.find("65500x65500") != std::string::npos) return "Ressources système insuffisantes.";
  return "(no expectation for this file)";
}

TEST(RenderToolJpegTest, EveryHostileFileEndsInItsMessageInEverySetting) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MIRELUNE_TEST_DATA) + "/hostile")) {
    if (entry.path().extension() != ".jpg") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    if (MachineCouldDecode(name)) continue;
    for (const char* options : {"", "--pixel-format 8 --progressive --progress", "--grey --speed",
                                "--scale 8 --progressive", "--scale 2 --pixel-format 8 --speed --progressive"}) {
      const Result r = RunTool("'" + entry.path().string() + "' --view 320x240 " + options);
      EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << name << " " << options << ": " << r.out;
      const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
      EXPECT_EQ(last, ExpectedMessage(name) + "\n") << name << " " << options;
    }
  }
  EXPECT_GE(files, 6);
}

}  // namespace
