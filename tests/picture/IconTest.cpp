// The icon graphic: reading, the choice of an image, drawing and the size it reports.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "picture/Icon.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/IconHandle.h"
#include "platform/rtl/Exceptions.h"
#include "tests/picture/IconBuilder.h"
#include "tests/picture/GraphicTestSupport.h"

namespace {

using namespace icontest;

using graphictest::MessageOf;

// Runs the shared byte loader for TIcon, so a read error thrown while loading reaches the
// MessageOf checks below unchanged.
std::unique_ptr<TIcon> Load(const std::vector<uint8_t>& bytes) { return graphictest::LoadFromBytes<TIcon>(bytes); }

// Sets the simulated screen depth for one scope and puts 0 back when it ends, so a depth chosen by
// one case does not carry over into later tests.
class ScreenBits {
 public:
  explicit ScreenBits(int bits) { gdi::SetScreenBitsPerPixel(bits); }
  ~ScreenBits() { gdi::SetScreenBitsPerPixel(0); }
};

// ---- Which image is drawn: each entry is filled with its own colour.

struct ChoiceCase {
  const char* name;
  std::vector<std::tuple<int, int, uint16_t>> entries;  // width, height, colour word
  // Screen depth in bits per pixel, set before loading and drawing.
  int screenBits;
  // Index into entries of the image the rule must draw and whose size the icon must then report.
  size_t chosen;
};

class IconChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Gives each entry its own fill: index 0 gives 0x102030, index 1 gives 0x204060, index 2 gives
// 0x306090, so the colour found at (0,0) names the entry that was drawn.
uint32_t EntryColor(size_t i) { return 0x102030u * static_cast<uint32_t>(i + 1); }

// Draws on a 64 x 64 surface, larger than any entry here, so pixel (0,0) always falls inside
// whichever entry was chosen.
TEST_P(IconChoice, DrawsTheChosenEntryAndTakesItsSize) {
  const ChoiceCase& c = GetParam();
  ScreenBits bits(c.screenBits);
  std::vector<Entry> entries;
  for (size_t i = 0; i < c.entries.size(); ++i) {
    const auto [w, h, colors] = c.entries[i];
    entries.push_back(Solid(w, h, colors, EntryColor(i)));
  }
  auto icon = Load(File(1, entries));
  Surface s(64, 64, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 64, 64});
  EXPECT_EQ(s.At(0, 0), EntryColor(c.chosen));
  EXPECT_EQ(icon->Width(), std::get<0>(c.entries[c.chosen]));
  EXPECT_EQ(icon->Height(), std::get<1>(c.entries[c.chosen]));
}

// With equal colour words the cases expect a 32-pixel target: 16, 32 and 48 give 32, while 24 and
// 40, each 8 away, give the smaller one in either order. A colour word of 0 beats 16 on a 32-bit
// screen but not on an 8-bit one, 16 never replaces 256, and of two identical entries the later
// one is drawn.
INSTANTIATE_TEST_SUITE_P(
    Rule, IconChoice,
    ::testing::Values(
        ChoiceCase{"NearestOfThree", {{16, 16, 16}, {32, 32, 16}, {48, 48, 16}}, 32, 1},
        ChoiceCase{"SmallerOfTwoEquallyFar", {{24, 24, 16}, {40, 40, 16}}, 32, 0},
        ChoiceCase{"SmallerOfTwoEquallyFarListedSecond", {{40, 40, 16}, {24, 24, 16}}, 32, 1},
        ChoiceCase{"UnlimitedColoursOnTrueColour", {{32, 32, 16}, {32, 32, 0}}, 32, 1},
        ChoiceCase{"ColourLimitOfAn8BitScreen", {{32, 32, 16}, {32, 32, 0}}, 8, 0},
        ChoiceCase{"FewerColoursNeverReplaceMore", {{32, 32, 256}, {32, 32, 16}}, 32, 0},
        ChoiceCase{"LaterEntryWinsATie", {{48, 48, 0}, {48, 48, 0}}, 32, 1},
        ChoiceCase{"FirstEntryStandsWhenNoneIsNearer", {{32, 32, 0}, {16, 16, 0}, {48, 48, 0}}, 32, 0},
        ChoiceCase{"NearerButBiggerLoses", {{64, 64, 0}, {16, 16, 0}}, 32, 1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// With 16 set as both width and height before drawing, the 16 x 16 entry is drawn instead of the
// 32 x 32 one. Once drawn, a new width or height is refused with EInvalidGraphicOperation.
TEST(IconChoice, RequestedSizeReplacesTheSystemSize) {
  auto icon = Load(File(1, {Solid(16, 16, 0, 0x112233), Solid(32, 32, 0, 0x445566)}));
  icon->SetWidth(16);
  icon->SetHeight(16);
  Surface s(40, 40, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 40, 40});
  EXPECT_EQ(s.At(0, 0), 0x112233u);
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { icon->SetWidth(48); }),
            "Impossible de modifier la taille d'une icône");
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { icon->SetHeight(48); }),
            "Impossible de modifier la taille d'une icône");
}

// ---- Reading.

TEST(IconRead, ShortFilesAreReadErrors) {
  // Every length here is shorter than the 6 bytes that come before the first directory entry
  // (entries start at offset 6, see WithEntryField), so each one must fail as a stream read error.
  for (size_t n : {0u, 1u, 3u, 5u}) {
    const std::vector<uint8_t> bytes(n, 0);
    EXPECT_EQ(MessageOf<EReadError>([&] { Load(bytes); }), "Erreur de lecture du flux") << n << " bytes";
  }
}

// Types 2, 3 and 0xFFFF fail while loading, not at the first drawing as damaged images do. Type 1
// is the ordinary icon, and type 0 is covered by TypeZeroDrawsTheApplicationIcon.
TEST(IconRead, CursorsAndLaterTypesAreRefusedAtLoading) {
  for (uint16_t type : {2, 3, 0xFFFF}) {
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { Load(File(type, {Solid(32, 32, 0, 0)})); }), "Image icône incorrecte")
        << "type " << type;
  }
}

// Three filler bytes come before the file. Loading from position 3 must succeed and send exactly
// one change notification, and nothing else about the stream is checked.
TEST(IconRead, KeepsTheBytesFromTheStreamPositionAndChecksNothingElse) {
  std::vector<uint8_t> bytes = {9, 9, 9};
  const std::vector<uint8_t> file = File(1, {Solid(16, 16, 0, 0xABCDEF)});
  bytes.insert(bytes.end(), file.begin(), file.end());
  TIcon icon;
  EXPECT_TRUE(icon.IsEmpty());
  EXPECT_TRUE(icon.Transparent());
  int changes = 0;
  icon.OnChange = [&](TObject*) { ++changes; };
  TMemoryStream s(bytes);
  // Skips the filler; the file is read from the current position, not from the start of the
  // stream.
  s.SetPosition(3);
  icon.LoadStream(s);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(icon.IsEmpty());
  Surface surface(16, 16, 0);
  icon.Render(surface.Canvas(), TRect{0, 0, 16, 16});
  // The bottom-right pixel shows the whole 16 x 16 image arrived, not only its first rows.
  EXPECT_EQ(surface.At(15, 15), 0xABCDEFu);
}

// ---- The size before and after the first drawing, and the place of the drawing.

TEST(IconDraw, ReportsTheSystemSizeUntilDrawnThenItsOwn) {
  // Until the first Render the icon reports the system icon size, although its only entry is 48 x
  // 48. Drawing then switches it to the entry's own size.
  auto icon = Load(File(1, {Solid(48, 48, 0, 0x00FF00)}));
  EXPECT_EQ(icon->Width(), gdi::SystemIconWidth());
  EXPECT_EQ(icon->Height(), gdi::SystemIconHeight());
  Surface s(100, 100, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 100, 100});
  EXPECT_EQ(icon->Width(), 48);
  EXPECT_EQ(icon->Height(), 48);
}

// A 32-pixel image at (10,20) covers x 10..41 and y 20..51 (10 + 32 − 1 = 41), so the pixels at 42
// and 52 and everything further out keep the white background.
TEST(IconDraw, DrawsAtItsOwnSizeAtTheTopLeftOfABiggerRectangle) {
  auto icon = Load(File(1, {Solid(32, 32, 0, 0xFF0000)}));
  Surface s(300, 300, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{10, 20, 290, 280});
  EXPECT_EQ(s.At(10, 20), 0xFF0000u);
  EXPECT_EQ(s.At(41, 51), 0xFF0000u);
  EXPECT_EQ(s.At(42, 51), 0xFFFFFFu);
  EXPECT_EQ(s.At(41, 52), 0xFFFFFFu);
  EXPECT_EQ(s.At(9, 20), 0xFFFFFFu);
  EXPECT_EQ(s.At(200, 200), 0xFFFFFFu);
}

TEST(IconDraw, MaskKeepsTheBackgroundAndXorsTheColourIntoIt) {
  // Left half opaque red; right half masked, black on the top rows and white below.
  auto pixel = [](int x, int y) -> uint32_t { return x < 8 ? 0xFF0000 : (y < 8 ? 0x000000 : 0xFFFFFF); };
  // Marks the right half, columns 8 to 15, as masked; the left half is opaque.
  auto masked = [](int x, int) { return x >= 8; };
  auto icon = Load(File(1, {Entry{16, 16, 0, Dib(16, 16, 24, pixel, masked)}}));
  Surface s(16, 16, 0x336699);
  icon->Render(s.Canvas(), TRect{0, 0, 16, 16});
  EXPECT_EQ(s.At(3, 3), 0xFF0000u);
  EXPECT_EQ(s.At(12, 3), 0x336699u);             // transparent
  // Where the mask is set, the colour is XORed into the background: black leaves 0x336699 as it
  // is, and white turns it into 0xCC9966.
  EXPECT_EQ(s.At(12, 12), 0x336699u ^ 0xFFFFFF);  // inverted screen
}

TEST(IconDraw, ThirtyTwoBitImagesBlendByTheirAlpha) {
  // The top byte acts as alpha. 0xFF draws pure 0x0000FF. 0x80 over white keeps 255 − 128 = 127 in
  // red and green, giving 0x7F7FFF. 0 leaves the white background.
  auto pixel = [](int x, int) -> uint32_t { return x < 4 ? 0xFF0000FF : (x < 8 ? 0x800000FF : 0x000000FF); };
  // The mask says opaque everywhere: the alpha channel wins over it.
  auto icon = Load(File(1, {Entry{12, 4, 0, Dib(12, 4, 32, pixel)}}));
  Surface s(12, 4, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 12, 4});
  EXPECT_EQ(s.At(0, 0), 0x0000FFu);
  EXPECT_EQ(s.At(5, 0), 0x7F7FFFu);
  EXPECT_EQ(s.At(10, 0), 0xFFFFFFu);
}

// Every alpha byte is 0 here, so the image counts as having no alpha and its mask decides: columns
// 0 to 3 are opaque and the rest XOR, 0xFFFFFF ^ 0x123456 = 0xEDCBA9.
TEST(IconDraw, ThirtyTwoBitImagesWithoutAlphaUseTheirMask) {
  auto icon = Load(File(1, {Entry{8, 8, 0, Dib(8, 8, 32, [](int, int) { return 0x00123456u; },
                                                [](int x, int) { return x >= 4; })}}));
  Surface s(8, 8, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 8, 8});
  EXPECT_EQ(s.At(0, 0), 0x123456u);
  EXPECT_EQ(s.At(6, 0), 0xFFFFFFu ^ 0x123456u);
}

// A type 0 file with no entries must match, pixel for pixel, the application icon drawn by the
// platform call at (0,0). It keeps reporting the system size.
TEST(IconDraw, TypeZeroDrawsTheApplicationIcon) {
  auto icon = Load(File(0, {}));
  Surface s(64, 64, 0x808080);
  Surface expected(64, 64, 0x808080);
  icon->Render(s.Canvas(), TRect{0, 0, 64, 64});
  gdi::DrawIconEx(expected.Canvas(), 0, 0, gdi::LoadApplicationIcon());
  int differing = 0, drawn = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      differing += s.At(x, y) != expected.At(x, y);
      drawn += s.At(x, y) != 0x808080;
    }
  EXPECT_EQ(differing, 0);
  // Requiring more than 500 changed pixels makes sure the equality above did not just compare two
  // blank surfaces.
  EXPECT_GT(drawn, 500);
  EXPECT_EQ(icon->Width(), gdi::SystemIconWidth());
  EXPECT_EQ(icon->Height(), gdi::SystemIconHeight());
}

TEST(IconDraw, PngEntriesAreDecodedAndBlended) {
  QImage png(20, 10, QImage::Format_ARGB32);
  png.fill(QColor(0, 200, 0, 255));
  // Makes the last column, x = 19, fully transparent, so the drawn area stops before it.
  for (int y = 0; y < 10; ++y) png.setPixelColor(19, y, QColor(0, 0, 0, 0));
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(png.save(&buffer, "PNG"));
  const std::vector<uint8_t> data(encoded.begin(), encoded.end());
  // Size bytes 0 stand for the image's own size.
  auto icon = Load(File(1, {Entry{0, 0, 0, data}}));
  Surface s(30, 30, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 30, 30});
  // 200 is 0xC8, so the opaque green arrives unchanged.
  EXPECT_EQ(s.At(0, 0), 0x00C800u);
  EXPECT_EQ(s.At(19, 0), 0xFFFFFFu);
  // Row 10 lies below the 10-row image, so nothing is drawn there.
  EXPECT_EQ(s.At(0, 10), 0xFFFFFFu);
  // Because the entry's size bytes are 0, the size reported after drawing comes from the PNG
  // itself.
  EXPECT_EQ(icon->Width(), 20);
  EXPECT_EQ(icon->Height(), 10);
}

TEST(IconDraw, ImageSmallerThanItsEntryIsScaledToTheEntrySize) {
  // The 8 x 8 image is stretched to its 16 x 16 entry: red columns 0 to 3 become 0 to 7 and blue
  // starts at 8, checked on the bottom row, 15.
  auto icon = Load(File(1, {Entry{16, 16, 0, Dib(8, 8, 24, [](int x, int) { return x < 4 ? 0xFF0000u : 0x0000FFu; })}}));
  Surface s(16, 16, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 16, 16});
  EXPECT_EQ(s.At(7, 15), 0xFF0000u);
  EXPECT_EQ(s.At(8, 15), 0x0000FFu);
  EXPECT_EQ(icon->Width(), 16);
}

// ---- Damaged icons load and fail at their first drawing, every time.

struct DamageCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
};

class IconDamage : public ::testing::TestWithParam<DamageCase> {};

// Loading succeeds, and every Render throws, including the second one. The icon keeps the system
// size and leaves the surface untouched.
TEST_P(IconDamage, LoadsAndIsRefusedAtEachDrawing) {
  auto icon = Load(GetParam().make());
  Surface s(32, 32, 0xFFFFFF);
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { icon->Render(s.Canvas(), TRect{0, 0, 32, 32}); }),
              "Image icône incorrecte");
  EXPECT_EQ(icon->Width(), gdi::SystemIconWidth());
  EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
}

// Bitwise CRC-32 as PNG chunks carry it, so the built header passes its check and only the
// intended damage remains.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG with a header of the given size and, after it, the given bytes.
std::vector<uint8_t> Png(uint32_t side, const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Writes the same side as width and then height, each big-endian.
  for (int pass = 0; pass < 2; ++pass)
    for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(side >> shift));
  for (uint8_t b : std::vector<uint8_t>{8, 6, 0, 0, 0}) png.push_back(b);
  // The check covers the chunk type at offset 12 plus its 13 data bytes: 4 + 13 = 17.
  const uint32_t crc = Crc32(png.data() + 12, 17);
  for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(crc >> shift));
  png.insert(png.end(), rest.begin(), rest.end());
  return png;
}

// An empty data chunk and the end chunk, with their check values.
const std::vector<uint8_t> kEmptyDataAndEnd{0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E,
                                            0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
// A text chunk that claims a gigabyte.
const std::vector<uint8_t> kHugeText{0x40, 0, 0, 0, 't', 'E', 'X', 't', 'a', 'b', 'c', 0, 0, 0, 0, 0};

// Offsets count from 6, the start of the first directory entry. The cases use field 8 for the byte
// size and field 12 for the data offset.
std::vector<uint8_t> WithEntryField(std::vector<uint8_t> f, size_t field, uint32_t value) {
  Put32(f, 6 + field, value);
  return f;
}
// Offsets count from 22, where the single entry's image header begins (6 + 16). The cases use 4
// for width, 8 for height, 14 for the bit count and 16 for compression.
std::vector<uint8_t> WithImageField16(std::vector<uint8_t> f, size_t field, uint16_t value) {
  Put16(f, 22 + field, value);
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, IconDamage,
    ::testing::Values(
        DamageCase{"EmptyDirectory", [] { return File(1, {}); }},
        DamageCase{"MissingDataUnderAZeroSizeEntry",
                   [] { return WithEntryField(File(1, {Solid(0, 0, 0, 0)}), 12, 100000); }},
        DamageCase{"OddBitCount", [] { return WithImageField16(File(1, {Solid(32, 32, 0, 0)}), 14, 65535); }},
        DamageCase{"RunLengthCompressed", [] { return WithImageField16(File(1, {Solid(32, 32, 0, 0)}), 16, 2); }},
        DamageCase{"HugeImageUnderAZeroSizeEntry",
                   [] {
                     auto f = File(1, {Solid(0, 0, 0, 0)});
                     // A height field of 80000, twice the 40000 width, accounts for colour rows
                     // plus mask rows, so the header describes a 40000-square image under an entry
                     // of size 0.
                     Put32(f, 22 + 4, 40000);
                     Put32(f, 22 + 8, 80000);
                     return f;
                   }},
        DamageCase{"PngDeclaringTwentyThousandPixelsASide",
                   [] { return File(1, {Entry{0, 0, 0, Png(20000, kEmptyDataAndEnd)}}); }},
        DamageCase{"PngChunkLongerThanItsData", [] { return File(1, {Entry{0, 0, 0, Png(16, kHugeText)}}); }},
        DamageCase{"PngThatDoesNotDecode",
                   [] {
                     // The signature is followed by three bytes that form no chunk, so decoding
                     // fails even though the entry gives a size.
                     return File(1, {Entry{32, 32, 0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3}}});
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Image data that lies wholly past the end of the file reads as zeros: an image of no
// pixels, which leaves the entry's size of opaque black.
class IconMissingData : public ::testing::TestWithParam<DamageCase> {};

// Each case loads, and a draw shows the entry's full 32 x 32 in black and nothing beyond column or
// row 31.
TEST_P(IconMissingData, DrawsTheEntrysSizeInBlack) {
  auto icon = Load(GetParam().make());
  Surface s(40, 40, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 40, 40});
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->Height(), 32);
  EXPECT_EQ(s.At(0, 0), 0x000000u);
  EXPECT_EQ(s.At(31, 31), 0x000000u);
  EXPECT_EQ(s.At(32, 0), 0xFFFFFFu);
  EXPECT_EQ(s.At(0, 32), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    ReadAsZeros, IconMissingData,
    ::testing::Values(
        DamageCase{"DataOffsetPastTheEnd", [] { return WithEntryField(File(1, {Solid(32, 32, 0, 0xFFFFFF)}), 12, 100000); }},
        DamageCase{"DataOffsetAtTheEnd",
                   [] {
                     auto f = File(1, {Solid(32, 32, 0, 0xFFFFFF)});
                     // An offset equal to the file size points at the first byte after the end.
                     return WithEntryField(f, 12, static_cast<uint32_t>(f.size()));
                   }},
        DamageCase{"ZeroByteSize", [] { return WithEntryField(File(1, {Solid(32, 32, 0, 0xFFFFFF)}), 8, 0); }},
        DamageCase{"DirectoryCutAfterTheSize", [] { return std::vector<uint8_t>{0, 0, 1, 0, 1, 0, 32, 32}; }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(IconDamage, ImageRunningPastTheEndReadsAsZeros) {
  std::vector<uint8_t> f = File(1, {Solid(16, 16, 0, 0xFFFFFF)});
  // Rows are stored bottom-up, so the bottom row keeps its white while the top row reads as zeros,
  // which is black.
  f.resize(f.size() - 400);  // the lower colour rows stay; the top rows and the mask are gone
  auto icon = Load(f);
  Surface s(16, 16, 0x00FF00);
  icon->Render(s.Canvas(), TRect{0, 0, 16, 16});
  EXPECT_EQ(s.At(0, 15), 0xFFFFFFu);
  EXPECT_EQ(s.At(0, 0), 0x000000u);
}

// The test only requires that drawing returns and the reported size stays at the entry's 16.
TEST(IconDamage, DecompressionBombHeaderIsSampledNotAllocated) {
  // A 16-pixel entry whose 1-bit header claims 65535 x 65535 pixels.
  auto f = File(1, {Solid(16, 16, 0, 0x0000FF)});
  Put32(f, 22 + 4, 65535);
  // A height field of 131070 = 2 × 65535 covers colour and mask rows, so the header describes a
  // 65535-square image.
  Put32(f, 22 + 8, 65535 * 2);
  Put16(f, 22 + 14, 1);
  auto icon = Load(f);
  Surface s(16, 16, 0xFFFFFF);
  icon->Render(s.Canvas(), TRect{0, 0, 16, 16});
  EXPECT_EQ(icon->Width(), 16);
}

}  // namespace
