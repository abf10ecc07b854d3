// The real Windows metafiles of the shared test pictures: what loading does, the size, and
// the drawing compared with libwmf's rendering (wmf2gd) at the same size.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "picture/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "tests/picture/IconBuilder.h"
#include "tests/SampleCatalog.h"

namespace {

namespace fs = std::filesystem;

struct CatalogLine {
  std::string path, expected;
};

std::vector<CatalogLine> WmfLines() {
  std::vector<CatalogLine> lines;
  for (const auto& cols : SampleCatalogRows(MIRELUNE_TESTDATA, "wmf/"))
    if (cols.size() >= 6) lines.push_back({cols[0], cols[5]});
  return lines;
}

// libwmf fits the bounding box of what is drawn to its picture; the viewer shows the
// records' window, as the original system's conversion does.  Where the drawing does not
// fill the window the two differ by more than rendering details.
const std::map<std::string, const char*> kKnownDifferences = {
    {"wmf/dotnet/telescope_01.wmf", "the drawing fills 91% of the window's width"},
    {"wmf/libwmf/fjftest.wmf", "the drawing leaves the window's right and bottom margins empty"},
    {"wmf/pillow/drawing.wmf", "the drawing reaches past the window's right and bottom edges"},
};

bool HaveWmf2gd() { return std::system("command -v wmf2gd >/dev/null 2>&1") == 0; }

// libwmf's rendering over white; null when it fails.
QImage Reference(const fs::path& file, const fs::path& out) {
  const std::string cmd = "wmf2gd -t png -o '" + out.string() + "' '" + file.string() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  QImage image(QString::fromStdString(out.string()));
  if (image.isNull()) return {};
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const double a = c.alphaF();
      flat.setPixelColor(x, y, QColor(int(c.red() * a + 255 * (1 - a) + 0.5), int(c.green() * a + 255 * (1 - a) + 0.5),
                                      int(c.blue() * a + 255 * (1 - a) + 0.5)));
    }
  return flat;
}

double MatchingShare(icontest::Surface& ours, const QImage& ref) {
  int matching = 0;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const uint32_t a = ours.At(x, y), b = ref.pixel(x, y) & 0xFFFFFF;
      bool same = true;
      for (int shift : {0, 8, 16}) same = same && std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 16;
      matching += same;
    }
  return static_cast<double>(matching) / (ref.width() * ref.height());
}

TEST(WmfFiles, LoadSizeAndDrawAsTheReferenceDoes) {
  const auto lines = WmfLines();
  ASSERT_FALSE(lines.empty()) << "no test pictures";
  const bool wmf2gd = HaveWmf2gd();
  const fs::path out = fs::temp_directory_path() / ("mirelune-wmf-" + std::to_string(::getpid()));
  fs::create_directories(out);
  const std::regex shows("shows ([0-9]+)x([0-9]+) px");
  int compared = 0;
  for (const CatalogLine& line : lines) {
    SCOPED_TRACE(line.path);
    const fs::path file = fs::path(MIRELUNE_TESTDATA) / line.path;
    if (!fs::exists(file)) continue;
    TMetafile mf;
    if (line.expected.find("MetaFichier incorrect") != std::string::npos) {
      EXPECT_THROW(mf.LoadFile(file.string()), EInvalidGraphic);
      continue;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line.expected, m, shows)) << line.expected;
    ASSERT_NO_THROW(mf.LoadFile(file.string()));
    EXPECT_EQ(mf.Width(), std::stoi(m[1]));
    EXPECT_EQ(mf.Height(), std::stoi(m[2]));
    if (!wmf2gd) continue;
    const QImage ref = Reference(file, out / (file.stem().string() + ".png"));
    if (ref.isNull()) continue;
    icontest::Surface s(ref.width(), ref.height(), 0xFFFFFF);
    mf.Render(s.Canvas(), TRect{0, 0, ref.width(), ref.height()});
    if (std::getenv("MIRELUNE_WMF_OUT")) {
      QImage(s.Pixels().Bits(), ref.width(), ref.height(), static_cast<qsizetype>(s.Pixels().Stride()),
             QImage::Format_RGB32)
          .save(QString::fromStdString((fs::path(std::getenv("MIRELUNE_WMF_OUT")) / (file.stem().string() + ".png")).string()));
      ref.save(QString::fromStdString((fs::path(std::getenv("MIRELUNE_WMF_OUT")) / (file.stem().string() + "-ref.png")).string()));
    }
    const double share = MatchingShare(s, ref);
    std::printf("%-40s %dx%d: %.4f of the pixels match\n", line.path.c_str(), ref.width(), ref.height(), share);
    if (auto known = kKnownDifferences.find(line.path); known != kKnownDifferences.end()) {
      std::printf("%-40s not held to the reference: %s\n", line.path.c_str(), known->second);
      continue;
    }
    // Fonts and gradients come out a little differently; the shapes and their places agree.
    EXPECT_GE(share, 0.75);
    ++compared;
  }
  fs::remove_all(out);
  if (wmf2gd) {
    EXPECT_GT(compared, 10);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The damaged enhanced metafiles that the reference renderer cannot draw
// (tests/data/emf/not-compared.tsv): each is refused with the message box's text, or plays
// at its size without fault.
struct NotCompared {
  std::string file, outcome, detail;
};

std::vector<NotCompared> NotComparedFiles() {
  std::vector<NotCompared> rows;
  std::ifstream in(fs::path(MIRELUNE_SOURCE_DIR) / "tests/data/emf/not-compared.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    NotCompared r;
    std::getline(s, r.file, '\t');
    std::getline(s, r.outcome, '\t');
    std::getline(s, r.detail);
    rows.push_back(r);
  }
  return rows;
}

class DamagedEmf : public ::testing::TestWithParam<NotCompared> {};

TEST_P(DamagedEmf, IsRefusedWithItsTextOrPlaysWithoutFault) {
  const NotCompared& c = GetParam();
  const fs::path file = fs::path(MIRELUNE_TESTDATA) / "emf" / c.file;
  TMetafile mf;
  if (c.outcome == "refused") {
    try {
      mf.LoadFile(file.string());
      ADD_FAILURE() << "read without error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.detail);
    }
    EXPECT_TRUE(mf.IsEmpty());
    return;
  }
  ASSERT_EQ(c.outcome, "plays");
  ASSERT_NO_THROW(mf.LoadFile(file.string()));
  EXPECT_EQ(std::to_string(mf.Width()) + "x" + std::to_string(mf.Height()), c.detail);
  // Drawn as the main view draws it: shrunk into a window-sized view, and at a small size.
  for (const TRect target : {TRect{0, 0, 300, 200}, TRect{0, 0, 7, 5}}) {
    icontest::Surface s(300, 200, 0xF0F0F0);
    EXPECT_NO_THROW(mf.Render(s.Canvas(), target));
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, DamagedEmf, ::testing::ValuesIn(NotComparedFiles()), [](const auto& info) {
  std::string n = fs::path(info.param.file).stem().string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
