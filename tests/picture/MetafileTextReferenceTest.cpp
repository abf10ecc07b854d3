// Metafile text against a reference renderer that draws text as the formats define it: the
// office suite's renderings of the text-bearing samples, kept in tests/data/metafile-text by
// scripts/make-text-references.py.  Text is isolated on both sides the same way: the glyphs'
// ink is where a variant with clear text differs from a variant without text, and where the
// metafile as it is shows what the clear variant shows (TextInk.h).  For each file:
// recall (the share of the reference's ink that ours covers within 2 pixels), precision (the
// share of our ink within 2 pixels of the reference's) and the share of all pixels that
// match.  Each must stay at or above its floor in floors.tsv.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "picture/Metafile.h"
#include "tests/picture/GraphicTestSupport.h"
#include "tests/SideBySide.h"
#include "tests/picture/IconBuilder.h"
#include "tools/metafile-text-variants/TextInk.h"
#include "tools/metafile-text-variants/TextVariants.h"

namespace fs = std::filesystem;

namespace {

// How far ink may lie from the other side's ink and still count.
constexpr int kReach = 2;
// Channel difference still counted as a match: the reference is antialiased.
constexpr int kTolerance = 48;

fs::path RefDir() { return fs::path(MIRELUNE_SOURCE_DIR) / "tests/data/metafile-text"; }

struct Floor {
  std::string name;  // the reference's name: the sample's path with '/' as '_'
  double recall = 0, precision = 0, match = 0;
};

std::vector<Floor> Floors() {
  std::vector<Floor> floors;
  std::ifstream in(RefDir() / "floors.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Floor f;
    if (s >> f.name >> f.recall >> f.precision >> f.match) floors.push_back(f);
  }
  return floors;
}

// The sample a reference was made from, found by its flattened path.
fs::path SampleOf(const std::string& name) {
  for (const auto& e : fs::recursive_directory_iterator(MIRELUNE_TESTDATA)) {
    std::string flat = fs::relative(e.path(), MIRELUNE_TESTDATA).string();
    std::replace(flat.begin(), flat.end(), '/', '_');
    if (flat == name) return e.path();
  }
  return {};
}

std::vector<uint8_t> Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

QImage Render(const std::vector<uint8_t>& bytes, int w, int h) {
  auto mf = graphictest::LoadFromBytes<TMetafile>(bytes);
  icontest::Surface s(w, h, 0xFFFFFF);
  mf->Render(s.Canvas(), TRect{0, 0, w, h});
  const gdi::Dib& d = s.Pixels();
  return QImage(d.Bits(), w, h, static_cast<qsizetype>(d.Stride()), QImage::Format_RGB32).copy();
}

// The share of a's ink that has b's ink within kReach pixels; 1 when a has none.
double Covered(const QImage& a, const QImage& b) {
  int64_t ink = 0, near = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixelIndex(x, y) != 1) continue;
      ++ink;
      bool found = false;
      for (int dy = -kReach; dy <= kReach && !found; ++dy)
        for (int dx = -kReach; dx <= kReach && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && b.pixelIndex(u, v) == 1;
        }
      near += found;
    }
  return ink ? static_cast<double>(near) / static_cast<double>(ink) : 1.0;
}

double Matching(const QImage& a, const QImage& b) {
  int64_t same = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      same += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) <=
              kTolerance;
    }
  return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

// The two inks over each other: ours red, the reference's blue, both black.
QImage InkOverlay(const QImage& ourInk, const QImage& refInk) {
  QImage inks(ourInk.size(), QImage::Format_RGB32);
  inks.fill(Qt::white);
  for (int y = 0; y < inks.height(); ++y)
    for (int x = 0; x < inks.width(); ++x) {
      const bool o = ourInk.pixelIndex(x, y) == 1, r = refInk.pixelIndex(x, y) == 1;
      if (o || r) inks.setPixel(x, y, o && r ? qRgb(0, 0, 0) : o ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
    }
  return inks;
}

class MetafileTextReference : public testing::TestWithParam<Floor> {};

TEST_P(MetafileTextReference, GlyphsLandWhereTheReferenceDrawsThem) {
  const Floor& floor = GetParam();
  const fs::path sample = SampleOf(floor.name);
  ASSERT_FALSE(sample.empty()) << "no sample for " << floor.name;
  const QImage ref = LoadOnWhite(QString::fromStdString((RefDir() / (floor.name + ".png")).string()));
  const QImage refInk(QString::fromStdString((RefDir() / (floor.name + ".ink.png")).string()));
  ASSERT_FALSE(ref.isNull());
  ASSERT_EQ(refInk.size(), ref.size());
  const QImage refMask = refInk.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)});

  const std::vector<uint8_t> bytes = Slurp(sample);
  const auto variants = MakeTextVariants(bytes);
  ASSERT_TRUE(variants);
  const int w = ref.width(), h = ref.height();
  const QImage ours = Render(bytes, w, h);
  const QImage ourInk = TextInk(Render(variants->ClearText, w, h), Render(variants->WithoutText, w, h), ours);

  const double recall = Covered(refMask, ourInk), precision = Covered(ourInk, refMask), match = Matching(ours, ref);
  std::printf("[ text ] %-70s recall %5.1f %%  precision %5.1f %%  match %5.1f %%  (%dx%d)\n", floor.name.c_str(),
              recall * 100, precision * 100, match * 100, w, h);
  if (const char* out = std::getenv("MIRELUNE_TEXT_OUT"))
    SaveSideBySide(ours, ref, InkOverlay(ourInk, refMask), fs::path(out) / (floor.name + ".png"));
  EXPECT_GE(recall, floor.recall);
  EXPECT_GE(precision, floor.precision);
  EXPECT_GE(match, floor.match);
}

INSTANTIATE_TEST_SUITE_P(Samples, MetafileTextReference, testing::ValuesIn(Floors()), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// Every reference kept is held to a floor, and every floor has its reference.
TEST(MetafileTextReferences, EveryReferenceHasAFloor) {
  std::vector<std::string> refs, floors;
  for (const auto& e : fs::directory_iterator(RefDir())) {
    const std::string f = e.path().filename().string();
    if (f.size() > 8 && f.ends_with(".png") && !f.ends_with(".ink.png")) refs.push_back(f.substr(0, f.size() - 4));
  }
  for (const Floor& f : Floors()) floors.push_back(f.name);
  std::sort(refs.begin(), refs.end());
  std::sort(floors.begin(), floors.end());
  EXPECT_EQ(refs, floors);
  EXPECT_FALSE(refs.empty());
}

}  // namespace
