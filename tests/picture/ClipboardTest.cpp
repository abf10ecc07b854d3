// The graphics' clipboard slots through the toolkit's clipboard: what a copy leaves there for
// other programs, what a paste takes from them, and what each kind refuses.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "MetafileBuilder.h"
#include "jpeg/JPEGImage.h"
#include "picture/Bitmap.h"
#include "picture/GraphicClipboard.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "tests/picture/GraphicTestSupport.h"
#include "tests/picture/IconBuilder.h"

using graphictest::MessageOf;

namespace {

// The toolkit's one application-wide clipboard. Every test reads and writes it directly, so each
// fixture clears it in SetUp; otherwise one test's content would still be there when the next one
// pastes.
QClipboard& Board() { return *QGuiApplication::clipboard(); }

// A bitmap of the given depth whose pixel (x, y) has colour index or value x + 3y.
std::unique_ptr<TBitmap> Picture(TPixelFormat format) {
  // The pixel format is set before the size. The bit-packed cases below OR each pixel into its
  // byte, so the pattern comes out as x + 3y only if the new rows start at zero.
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetWidth(5);
  b->SetHeight(4);
  for (int32_t y = 0; y < 4; ++y) {
    uint8_t* row = b->ScanRow(y);
    for (int32_t x = 0; x < 5; ++x) {
      const auto v = static_cast<uint8_t>(x + 3 * y);
      switch (format) {
        // At 1 bit, all five pixels share byte 0 with the leftmost in the high bit. Pixel x takes
        // bit 7 - x and keeps only the low bit of x + 3y: for y = 1, x = 2, v = 5 and bit 5 is
        // set.
        case TPixelFormat::Bits1: row[0] = static_cast<uint8_t>(row[0] | ((v & 1) << (7 - x))); break;
        // At 4 bits, two pixels share a byte, with even x in the high nibble. For x = 3, y = 1, v
        // = 6 goes into the low nibble of row[1]. The largest v is 4 + 9 = 13, which still fits a
        // nibble.
        case TPixelFormat::Bits4: row[x / 2] = static_cast<uint8_t>(row[x / 2] | (v << (x % 2 ? 0 : 4))); break;
        // At 8 bits the index is v * 9. The largest is 13 * 9 = 117, which stays within a byte.
        case TPixelFormat::Bits8: row[x] = static_cast<uint8_t>(v * 9); break;
        default:
          // The remaining parameter, Bits24, stores three bytes per pixel. Each depends on x, y or
          // v, so every pixel differs; the largest values are 160, 180 and 13.
          row[3 * x] = static_cast<uint8_t>(40 * x);
          row[3 * x + 1] = static_cast<uint8_t>(60 * y);
          row[3 * x + 2] = v;
      }
    }
  }
  return b;
}

// Compares by resolved colour, row by row, so a paste in another depth still equals its original.
// A Device-format result can match a 1-bit source.
std::vector<gdi::COLORREF> Pixels(TBitmap& b) {
  std::vector<gdi::COLORREF> out;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) out.push_back(b.Store()->PixelColor(x, y));
  return out;
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { Board().clear(); }
};

class BitmapClipboardTest : public ::testing::TestWithParam<TPixelFormat> {
 protected:
  void SetUp() override { Board().clear(); }
};

TEST_P(BitmapClipboardTest, ACopyIsAnImageForEveryProgramAndPastesBackToTheSamePixelsAndPalette) {
  auto original = Picture(GetParam());
  CopyToClipboard(*original);

  // This is what any other program sees after the copy. Each pixel must equal the original's
  // colour as resolved through its palette, not its raw index.
  const QImage shared = Board().image();
  ASSERT_EQ(shared.size(), QSize(5, 4));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const gdi::COLORREF c = original->Store()->PixelColor(x, y);
      EXPECT_EQ(shared.pixelColor(x, y), QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)))
          << x << "," << y;
    }

  TBitmap pasted;
  // Counts OnChange so the paste is shown to signal exactly one change.
  int changes = 0;
  pasted.OnChange = [&](TObject*) { ++changes; };
  PasteFromClipboard(pasted, gdi::CF_BITMAP);
  EXPECT_EQ(changes, 1);
  // Whatever depth was copied, the paste comes back in Device format, so equality is checked by
  // colour only.
  EXPECT_EQ(pasted.PixelFormat(), TPixelFormat::Device);
  EXPECT_EQ(Pixels(pasted), Pixels(*original));
  // Of the four depths, only Bits24 has no palette. For the others the pasted palette is marked
  // dirty and is a separate handle with equal entries.
  const bool paletted = GetParam() != TPixelFormat::Bits24;
  EXPECT_EQ(pasted.PaletteDirty(), paletted);
  if (paletted) {
    ASSERT_NE(pasted.Palette(), nullptr);
    EXPECT_NE(pasted.Palette(), original->Palette());  // a copy, not the same handle
    EXPECT_EQ(pasted.Palette()->Entries(), original->Palette()->Entries());
  }
}

// Names each instance with PixelFormatName, giving one test per depth.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapClipboardTest,
                         ::testing::Values(TPixelFormat::Bits1, TPixelFormat::Bits4, TPixelFormat::Bits8,
                                           TPixelFormat::Bits24),
                         [](const auto& info) { return std::string(PixelFormatName(info.param)); });

// An ARGB32 image placed by another program pastes at its own size and colours. No palette is
// taken because the clipboard carries none here.
TEST_F(ClipboardTest, AnImageAnotherProgramCopiedPastesIntoABitmap) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  image.setPixelColor(2, 1, QColor(200, 100, 0));
  Board().setImage(image);
  TBitmap b;
  PasteFromClipboard(b, gdi::CF_BITMAP);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Store()->PixelColor(0, 0), gdi::RGB(10, 20, 30));
  EXPECT_EQ(b.Store()->PixelColor(2, 1), gdi::RGB(200, 100, 0));
  EXPECT_EQ(b.Palette(), nullptr);
}

TEST_F(ClipboardTest, AMetafileTravelsAsItsOwnBytesWithItsPalette) {
  const std::vector<uint8_t> file = metatest::Emf(5000, 2500, {}, 3);
  auto original = graphictest::LoadFromBytes<TMetafile>(file);
  CopyToClipboard(*original);
  // A metafile copy leaves the file's exact bytes under the image/emf type, not a re-encoding.
  const QByteArray shared = Board().mimeData()->data("image/emf");
  EXPECT_EQ(std::vector<uint8_t>(shared.begin(), shared.end()), file);

  TMetafile pasted;
  PasteFromClipboard(pasted, gdi::CF_ENHMETAFILE);
  EXPECT_EQ(pasted.MMWidth(), 5000);
  EXPECT_EQ(pasted.Width(), original->Width());
  EXPECT_EQ(pasted.Height(), original->Height());
  // The palette built into the file, with three entries, comes back with the paste and is marked
  // dirty.
  EXPECT_TRUE(pasted.PaletteDirty());
  ASSERT_NE(pasted.Palette(), nullptr);
  EXPECT_EQ(pasted.Palette()->Size(), 3u);
}

TEST_F(ClipboardTest, CopyingAJpegImageDecodesItAndPastingIntoOneReplacesItsPicture) {
  std::ifstream in(std::string(MIRELUNE_SOURCE_DIR) + "/tests/data/jpeg/red-16x16.jpg", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto jpeg = graphictest::LoadFromBytes<TJPEGImage>(file);
  // A freshly loaded JPEG has no decoded bitmap yet; copying must decode it first.
  ASSERT_EQ(jpeg->DecodedBitmap(), nullptr);
  CopyToClipboard(*jpeg);
  ASSERT_NE(jpeg->DecodedBitmap(), nullptr);
  EXPECT_EQ(Board().image().size(), QSize(16, 16));
  const QColor red = Board().image().pixelColor(8, 8);
  // Loose bounds on red and green allow for lossy decoding of the red sample.
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 60);

  QImage blue(7, 3, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 255));
  Board().setImage(blue);
  int changes = 0;
  jpeg->OnChange = [&](TObject*) { ++changes; };
  // Pasting into the JPEG replaces its picture with the 7 x 3 blue image and raises one change.
  PasteFromClipboard(*jpeg, gdi::CF_BITMAP);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(jpeg->Width(), 7);
  EXPECT_EQ(jpeg->Height(), 3);
  EXPECT_EQ(jpeg->Data()->Bytes, nullptr);  // the file's bytes would show the old picture
  EXPECT_EQ(jpeg->Bitmap()->Store()->PixelColor(6, 2), gdi::RGB(0, 0, 255));
}

// Pastes a graphic refuses, and the graphic stays as it was.
struct RefusalCase {
  // Also used as the suffix of each instance's test name.
  const char* name;
  // Runs before the graphic is made and decides what the clipboard holds.
  std::function<void()> fillClipboard;
  std::function<std::unique_ptr<TGraphic>()> make;
  gdi::TClipboardFormat format;
  const char* message;
};

class ClipboardRefusal : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override { Board().clear(); }
};

// Width and a change count are taken before the failing paste. A paste that changed the graphic
// before raising would show up in either.
TEST_P(ClipboardRefusal, RaisesAndLeavesTheGraphicAlone) {
  const RefusalCase& c = GetParam();
  c.fillClipboard();
  std::unique_ptr<TGraphic> graphic = c.make();
  const int32_t width = graphic->Width();
  int changes = 0;
  graphic->OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { PasteFromClipboard(*graphic, c.format); }), c.message);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(graphic->Width(), width);
}

// A 5 x 4 picture at 24 bits.
std::unique_ptr<TGraphic> SmallBitmap() { return Picture(TPixelFormat::Bits24); }
std::unique_ptr<TGraphic> SmallMetafile() { return graphictest::LoadFromBytes<TMetafile>(metatest::Emf(5000, 2500)); }
void AnImage() { Board().setImage(QImage(2, 2, QImage::Format_RGB32)); }
void Nothing() {}
// Puts bytes that are not in the named format under that MIME type. release() hands the data to
// the clipboard, which takes ownership.
void Junk(const char* type) {
  auto content = std::make_unique<QMimeData>();
  content->setData(type, QByteArray("not what the name says"));
  Board().setMimeData(content.release());
}

// The cases cover four refusals: no data; the wrong format for the graphic's kind; junk under a
// real type name; and an icon, which refuses any paste with its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardRefusal,
    ::testing::Values(
        RefusalCase{"EmptyClipboardIntoABitmap", Nothing, SmallBitmap, gdi::CF_BITMAP,
                    "Format de presse-papiers non supporté"},
        RefusalCase{"MetafileFormatIntoABitmap", AnImage, SmallBitmap, gdi::CF_ENHMETAFILE,
                    "Format de presse-papiers non supporté"},
        RefusalCase{"ImageIntoAMetafile", AnImage, SmallMetafile, gdi::CF_BITMAP,
                    "Format de presse-papiers non supporté"},
        RefusalCase{"JunkCalledAMetafile", [] { Junk("image/emf"); }, SmallMetafile, gdi::CF_ENHMETAFILE,
                    "Format de presse-papiers non supporté"},
        RefusalCase{"JunkCalledAnImage", [] { Junk("image/png"); }, SmallBitmap, gdi::CF_BITMAP,
                    "Format de presse-papiers non supporté"},
        RefusalCase{"ImageIntoAnIcon", AnImage,
                    [] { return graphictest::LoadFromBytes<TIcon>(icontest::File(1, {icontest::Solid(16, 16, 0, 0)})); },
                    gdi::CF_BITMAP, "Le presse-papiers ne prend pas les icônes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, AnIconIsNotCopiedAndTheClipboardKeepsWhatItHad) {
  AnImage();
  // Copying an icon raises before the clipboard is touched, so the 2 x 2 image from AnImage is
  // still there.
  auto icon = graphictest::LoadFromBytes<TIcon>(icontest::File(1, {icontest::Solid(16, 16, 0, 0)}));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { CopyToClipboard(*icon); }), "Le presse-papiers ne prend pas les icônes");
  EXPECT_EQ(Board().image().size(), QSize(2, 2));
}

// A palette beside the data comes from whatever program filled the clipboard: only whole
// entries, 1 to 256 of them, make one.
TEST_F(ClipboardTest, APaletteIsTakenOnlyFromWholeEntries) {
  // Puts raw bytes under the palette type and reads them back through GetClipboardPalette.
  const auto paletteOf = [](QByteArray bytes) {
    auto content = std::make_unique<QMimeData>();
    content->setData("application/x-mirelune-palette", bytes);
    Board().setMimeData(content.release());
    return gdi::GetClipboardPalette();
  };
  // Eight bytes make two four-byte entries; the second one is checked field by field.
  const gdi::HPALETTE two = paletteOf(QByteArray("\x01\x02\x03\x00\x04\x05\x06\x00", 8));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Entries()[1], (gdi::PaletteEntry{4, 5, 6, 0}));
  // Refused cases: no bytes, 7 bytes (not a whole entry) and 257 entries (one too many).
  EXPECT_EQ(paletteOf(QByteArray()), nullptr);
  EXPECT_EQ(paletteOf(QByteArray(7, '\x01')), nullptr);
  EXPECT_EQ(paletteOf(QByteArray(4 * 257, '\x01')), nullptr);
}

}  // namespace
