// The thumbnailer as a file manager runs it: the command line of the installed
// mirelune.thumbnailer entry, its codes substituted, the program found on the PATH, under a
// time and memory limit.  Its PNG is checked against mirelune-render's drawing at the same
// size.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The value of a key of the entry's one group.
std::string EntryValue(const std::string& key) {
  std::istringstream in(Slurp(MIRELUNE_THUMBNAILER_ENTRY));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// The Exec line split into words, each code replaced as the freedesktop thumbnailer convention has it.
std::vector<std::string> ExpandExec(int size, const fs::path& input, const fs::path& output) {
  std::vector<std::string> words;
  std::istringstream in(EntryValue("Exec"));
  std::string word;
  while (in >> word) {
    std::string expanded;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%' || i + 1 == word.size()) {
        expanded += word[i];
        continue;
      }
      switch (word[++i]) {
        case 's': expanded += std::to_string(size); break;
        case 'i': expanded += input.string(); break;
        case 'u': expanded += "file://" + input.string(); break;
        case 'o': expanded += output.string(); break;
        case '%': expanded += '%'; break;
        default: ADD_FAILURE() << "unknown code %" << word[i]; break;
      }
    }
    words.push_back(expanded);
  }
  return words;
}

struct Limits {
  int seconds = 30;
  long addressSpaceMiB = 2048;
};

struct Outcome {
  int status = -1;  // 124 or 137: the time limit ended it
  std::string err;
};

class ThumbnailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / ("mirelune-thumbnailer-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Output() const { return dir_ / "thumbnail.png"; }

  // Runs the entry's command with the program's folder first on the PATH.
  Outcome Thumbnail(const fs::path& input, int size, const Limits& limits = {}) {
    std::string cmd = "PATH=" + Quoted(fs::path(MIRELUNE_THUMBNAILER).parent_path().string()) + ":\"$PATH\" timeout -s KILL " +
                      std::to_string(limits.seconds) + " prlimit --cpu=" + std::to_string(limits.seconds);
#ifndef MIRELUNE_SANITIZED
    cmd += " --as=" + std::to_string(limits.addressSpaceMiB * 1024 * 1024);
#endif
    cmd += " --";
    for (const std::string& w : ExpandExec(size, input, Output())) cmd.append(" ").append(Quoted(w));
    cmd += " 2>" + Quoted((dir_ / "err").string());
    Outcome o;
    const int raw = std::system(cmd.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.err = Slurp(dir_ / "err");
    return o;
  }

  // mirelune-render's drawing in a size x size view.
  QImage Rendered(const fs::path& input, int size) {
    const fs::path png = dir_ / "render.png";
    const std::string cmd = Quoted(MIRELUNE_RENDER) + " " + Quoted(input.string()) + " " + Quoted(png.string()) +
                            " --view " + std::to_string(size) + "x" + std::to_string(size) + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  }

  fs::path dir_;
};

fs::path Sample(const std::string& relative) { return fs::path(MIRELUNE_TESTDATA) / relative; }

constexpr int kButtonFace = 240;  // the render tool's background, grey on every channel

int OverButtonFace(int c, int alpha) { return (c * alpha + kButtonFace * (255 - alpha) + 127) / 255; }

TEST(ThumbnailerEntryTest, NamesACommandOnThePathAndTheKindsItDraws) {
  EXPECT_EQ(EntryValue("TryExec"), "mirelune-thumbnailer");
  const std::string words = EntryValue("Exec");
  for (const char* code : {"%s", "%i", "%o"}) EXPECT_NE(words.find(code), std::string::npos) << code;
  const std::string types = std::string(";").append(EntryValue("MimeType"));
  for (const char* type : {"image/emf", "image/wmf", "image/vnd.microsoft.icon", "image/bmp", "image/x-icon"})
    EXPECT_NE(types.find(std::string(";") + type + ";"), std::string::npos) << type;
}

struct Case {
  const char* file;
  int size;
  int width, height;  // of the thumbnail
};

class ThumbnailOfEachKind : public ThumbnailerTest, public ::testing::WithParamInterface<Case> {};

// The thumbnail is the render tool's drawing in a size x size view, cut to the picture:
// pixels the picture covers are the same, those it leaves are transparent in the thumbnail
// and the window's colour in the drawing.
TEST_P(ThumbnailOfEachKind, HasTheFittedSizeAndTheViewersPixels) {
  const Case& c = GetParam();
  const Outcome o = Thumbnail(Sample(c.file), c.size);
  ASSERT_EQ(o.status, 0) << o.err;
  const QImage thumbnail = QImage(QString::fromStdString(Output().string())).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(thumbnail.size(), QSize(c.width, c.height));
  const QImage drawn = Rendered(Sample(c.file), c.size);
  ASSERT_EQ(drawn.size(), QSize(c.size, c.size));
  int differing = 0, covered = 0;
  for (int y = 0; y < c.size; ++y) {
    for (int x = 0; x < c.size; ++x) {
      const QRgb d = drawn.pixel(x, y);
      if (x >= c.width || y >= c.height) {
        if (d != qRgb(kButtonFace, kButtonFace, kButtonFace) && ++differing <= 5)
          ADD_FAILURE() << "the drawing reaches " << x << "," << y << " outside the thumbnail";
        continue;
      }
      const QRgb t = thumbnail.pixel(x, y);
      const int a = qAlpha(t);
      if (a > 0) ++covered;
      const int slack = a == 255 ? 0 : 2;  // colours taken back from a blend are rounded
      const bool same = std::abs(OverButtonFace(qRed(t), a) - qRed(d)) <= slack &&
                        std::abs(OverButtonFace(qGreen(t), a) - qGreen(d)) <= slack &&
                        std::abs(OverButtonFace(qBlue(t), a) - qBlue(d)) <= slack;
      if (!same && ++differing <= 5)
        ADD_FAILURE() << "at " << x << "," << y << ": thumbnail " << std::hex << t << " alpha " << std::dec << a
                      << ", drawing " << std::hex << d;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(covered, 0) << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ThumbnailOfEachKind,
    ::testing::Values(
        // Shrunk to fit, landscape and portrait; at its own size when it fits.
        Case{"emf/libemf2svg/emf/test-008.emf", 32, 32, 31},
        Case{"emf/libemf2svg/emf/test-008.emf", 256, 55, 54},
        Case{"emf/dotnet/milkmateya01.emf", 128, 90, 128},
        Case{"wmf/libwmf/ant.wmf", 128, 128, 83},
        Case{"wmf/libwmf/ant.wmf", 256, 211, 137},
        // Metafiles with text: glyphs at the picture's own size and shrunk with it.
        Case{"wmf/libwmf/formula2.wmf", 256, 175, 61},
        Case{"wmf/libwmf/Eg.wmf", 128, 128, 64},
        Case{"emf/libemf2svg/emf-ea/EA-test-file-003.emf", 256, 185, 256},
        Case{"emf/libemf2svg/emf/test-067.emf", 256, 256, 160},
        // Icons: a mask leaves transparent pixels, an alpha channel partly covered ones.
        Case{"ico/dotnet/48x48_one_entry_1bit.ico", 128, 48, 48},
        Case{"ico/image-rs/good/bmp-32bpp-alpha.ico", 128, 32, 32},
        Case{"bmp/bmpsuite/g/rgb24.bmp", 64, 64, 32},
        Case{"bmp/bmpsuite/g/pal8.bmp", 256, 127, 64},
        Case{"bmp/dotnet/non-inverted.bmp", 64, 64, 42}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = fs::path(info.param.file).stem().string() + "_" + std::to_string(info.param.size);
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Mean colour of an image laid over the render tool's background.
std::array<double, 3> MeanOverButtonFace(const QImage& image) {
  std::array<double, 3> sum{};
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = argb.pixel(x, y);
      sum[0] += OverButtonFace(qRed(p), qAlpha(p));
      sum[1] += OverButtonFace(qGreen(p), qAlpha(p));
      sum[2] += OverButtonFace(qBlue(p), qAlpha(p));
    }
  for (double& s : sum) s /= argb.width() * argb.height();
  return sum;
}

// An icon larger than the thumbnail draws at its own size: it is drawn whole, then shrunk,
// so the thumbnail's colours are on average the whole icon's.
TEST_F(ThumbnailerTest, LargeIconIsShrunkWhole) {
  const fs::path icon = Sample("ico/dotnet/96x96_one_entry_8bit.ico");
  const Outcome o = Thumbnail(icon, 48);
  ASSERT_EQ(o.status, 0) << o.err;
  const QImage thumbnail(QString::fromStdString(Output().string()));
  ASSERT_EQ(thumbnail.size(), QSize(48, 48));
  const auto shrunk = MeanOverButtonFace(thumbnail);
  const auto whole = MeanOverButtonFace(Rendered(icon, 96));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shrunk[c], whole[c], 2.0) << "channel " << c;
}

struct Unnamed {
  const char* kind;
  const char* sample;
  const char* name;  // the copy's name: no extension, or one the viewer does not know
  int width, height;  // of a 128-pixel thumbnail
};

class NameWithoutKnownExtension : public ThumbnailerTest, public ::testing::WithParamInterface<Unnamed> {};

// A file manager may pick the thumbnailer by content for a file whose name does not say what
// it holds: the first bytes choose the reader.
TEST_P(NameWithoutKnownExtension, IsReadByContent) {
  const Unnamed& u = GetParam();
  const fs::path copy = dir_ / u.name;
  fs::copy_file(Sample(u.sample), copy);
  const Outcome o = Thumbnail(copy, 128);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(QImage(QString::fromStdString(Output().string())).size(), QSize(u.width, u.height));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NameWithoutKnownExtension,
                         ::testing::Values(Unnamed{"Wmf", "wmf/libwmf/ant.wmf", "ant", 128, 83},
                                           Unnamed{"Emf", "emf/libemf2svg/emf/test-067.emf", "chart.dat", 128, 80},
                                           Unnamed{"Icon", "ico/dotnet/48x48_one_entry_1bit.ico", "favicon", 48, 48},
                                           Unnamed{"Bitmap", "bmp/bmpsuite/g/rgb24.bmp", "scan.bin", 127, 64}),
                         [](const ::testing::TestParamInfo<Unnamed>& info) { return std::string(info.param.kind); });

// A small BMP whose header asks for 14000 x 14000 pixels of 24 bits (588 MB).
std::string HugeBitmapHeader() {
  std::string b(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  put32(18, 14000);
  put32(22, 14000);
  b[26] = 1;
  b[28] = 24;
  return b + std::string(16, '\x7f');
}

struct Hostile {
  const char* name;
  std::string bytes;  // written to a file of that name when not empty, else a sample
  const char* sample;
  bool refusedByTheMemoryLimit = false;  // readable, but not within 512 MiB
};

class HostileFileGivesNoThumbnail : public ThumbnailerTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFileGivesNoThumbnail, EndsInTimeWithoutOutput) {
  const Hostile& h = GetParam();
#ifdef MIRELUNE_SANITIZED
  if (h.refusedByTheMemoryLimit) GTEST_SKIP() << "no address-space limit beside the sanitizer's shadow memory";
#endif
  fs::path input = dir_ / h.name;
  if (h.sample)
    fs::copy_file(Sample(h.sample), input);
  else
    std::ofstream(input, std::ios::binary) << h.bytes;
  const Outcome o = Thumbnail(input, 256, Limits{30, 512});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.status, 124) << "ended by the time limit";
  EXPECT_NE(o.status, 137) << "ended by the time limit";
  EXPECT_FALSE(fs::exists(Output()));
  EXPECT_NE(o.err, "") << "no word of why";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileGivesNoThumbnail,
    ::testing::Values(Hostile{"absurd-size.bmp", "", "bmp/bmpsuite/b/reallybig.bmp"},
                      Hostile{"too-big-for-the-memory-limit.bmp", HugeBitmapHeader(), nullptr, true},
                      Hostile{"empty.ico", "", "ico/dotnet/invalid.ico"},
                      Hostile{"truncated.emf", std::string("\x01\0\0\0\x6c\0\0\0", 8), nullptr},
                      Hostile{"not-a-picture", "plain text, no picture", nullptr}),
    [](const ::testing::TestParamInfo<Hostile>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
