/*
 * Moves graphics between this program's handles and the toolkit clipboard's MIME data, and fails
 * quietly when no QGuiApplication exists, because every path starts from Board() or Content() and
 * stops on null. A bitmap goes out as a QImage: ToImage copies a 32-bit top-down plain store as it
 * is and sends any other store through CreateDeviceBitmap first. It comes back through FromImage
 * as a new top-down 32-bit store. An enhanced metafile travels as its raw bytes under both
 * metafile names, and a palette as four bytes per entry under its own name. SetClipboardData
 * builds one complete QMimeData before handing it over, so a refused handle leaves the old content
 * in place.
 */
#include "platform/gdi/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <span>
#include <vector>

#include "platform/gdi/Raster.h"
#include "platform/rtl/ByteReader.h"

namespace gdi {

namespace {

// The desktop's name for enhanced metafiles, and the older one some programs still offer.
const QString kEmfType = QStringLiteral("image/emf");
const QString kEmfTypeOld = QStringLiteral("image/x-emf");
// A palette beside the data: red, green, blue and flags of each entry.
const QString kPaletteType = QStringLiteral("application/x-mirelune-palette");

// The same limit as an 8-bit colour table; PaletteFromBytes refuses data describing more entries.
constexpr size_t kMaxPaletteEntries = 256;

// qGuiApp is null until a QGuiApplication exists, so the clipboard is never asked for before that;
// callers read null as no clipboard.
QClipboard* Board() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

// Answers a null QImage when the device copy or the image cannot be allocated; SetClipboardData
// then refuses the bitmap.
QImage ToImage(const Dib& bitmap) {
  HBITMAP device;
  const Dib* source = &bitmap;
  // Only a top-down 32-bit BI_RGB store has rows that already match Format_RGB32 byte for byte.
  // Any other depth, a bottom-up store or a BI_BITFIELDS store goes through a device bitmap, which
  // is 32-bit and top-down.
  if (bitmap.BitCount() != 32 || bitmap.Header().compression != BI_RGB || !bitmap.TopDown()) {
    device = CreateDeviceBitmap(bitmap);
    if (!device) return {};
    // device is declared outside the branch, so the store that source points to lives until the
    // copy ends.
    source = device.get();
  }
  QImage image(source->Width(), source->Height(), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int32_t y = 0; y < source->Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Width * 4 bytes is one row of 32-bit pixels, without the row padding. PictureRow counts from
    // the top, as scanLine does.
    std::memcpy(row, source->PictureRow(y), static_cast<size_t>(source->Width()) * 4);
    for (int32_t x = 0; x < source->Width(); ++x) row[x] |= 0xFF000000u;  // the fourth byte is no alpha
  }
  return image;
}

// Negative height makes the store top-down, so stored order equals picture order and
// CreateInStoredOrder fits a writer going row 0 on. An empty image gives width or height 0, which
// DibImageSize turns into 0, so no store is made.
HBITMAP FromImage(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  DibHeader h;
  h.width = image.width();
  h.height = -image.height();
  h.bitCount = 32;
  std::unique_ptr<Dib> store = Dib::CreateInStoredOrder(h);  // none when empty or over the ceiling
  if (!store) return {};
  for (int32_t y = 0; y < store->Height(); ++y)
    std::memcpy(store->PictureRow(y), image.constScanLine(y), static_cast<size_t>(store->Width()) * 4);
  // The unique store becomes the shared, const handle; nothing writes to it after this.
  return HBITMAP(std::move(store));
}

// Writes red, green, blue and flags for each entry, the order PaletteFromBytes reads back. It
// dereferences the handle, so it is called only after a check that the palette is not null.
QByteArray PaletteBytes(const HPALETTE& palette) {
  QByteArray bytes;
  for (const PaletteEntry& e : palette->Entries()) {
    bytes.append(static_cast<char>(e.red));
    bytes.append(static_cast<char>(e.green));
    bytes.append(static_cast<char>(e.blue));
    bytes.append(static_cast<char>(e.flags));
  }
  return bytes;
}

// Another program may have put anything under the palette's name: only whole entries, at
// most 256, make a palette.
HPALETTE PaletteFromBytes(const QByteArray& data) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.constData()),
                                       static_cast<size_t>(data.size()));
  // Example: 12 bytes make 3 entries; 10 bytes are refused (not whole entries); 1028 bytes would
  // make 257 entries and are refused; empty data is refused.
  if (bytes.empty() || bytes.size() % 4 != 0 || bytes.size() / 4 > kMaxPaletteEntries) return {};
  ByteReader r(bytes);
  // One entry per four bytes; the reader cannot run short because the size was checked just
  // before.
  std::vector<PaletteEntry> entries(bytes.size() / 4);
  for (PaletteEntry& e : entries) {
    e.red = r.U8();
    e.green = r.U8();
    e.blue = r.U8();
    e.flags = r.U8();
  }
  return CreatePalette(std::move(entries));
}

// Null when there is no application or the clipboard offers no MIME data.
const QMimeData* Content() {
  QClipboard* board = Board();
  return board ? board->mimeData() : nullptr;
}

}  // namespace

// The copy is a zeroed top-down 32-bit store of the same width and height, and CopyPixels fills it
// from the source. Example: a 1000 × 1000 source needs 4,000,000 bytes; a store over
// kMaxPixelStoreBytes is refused by Dib::Create, so the handle is empty.
HBITMAP CreateDeviceBitmap(const Dib& store) {
  DibHeader h;
  h.width = store.Width();
  h.height = -store.Height();
  h.bitCount = 32;
  std::unique_ptr<Dib> device = Dib::Create(h);
  if (!device) return {};
  CopyPixels(*device, store);
  return HBITMAP(std::move(device));
}

// A monostate handle with any format places only the palette, or an empty QMimeData when there is
// no palette. That is how emptiness replaces the content.
bool SetClipboardData(TClipboardFormat format, const HCLIPDATA& data, const HPALETTE& palette) {
  QClipboard* board = Board();
  if (!board) return false;
  auto content = std::make_unique<QMimeData>();
  if (format == CF_BITMAP) {
    const auto* bitmap = std::get_if<HBITMAP>(&data);
    // Both a handle of another kind and a null bitmap refuse the call before the clipboard is
    // touched.
    if (!bitmap || !*bitmap) return false;
    const QImage image = ToImage(**bitmap);
    if (image.isNull()) return false;
    content->setImageData(image);
  } else if (format == CF_ENHMETAFILE) {
    const auto* emf = std::get_if<HENHMETAFILE>(&data);
    if (!emf || !*emf) return false;
    const std::vector<uint8_t>& bytes = (*emf)->Bytes();
    const QByteArray copy(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Stored under both names, so a program that asks for either one can read it.
    content->setData(kEmfType, copy);
    content->setData(kEmfTypeOld, copy);
  } else if (!std::holds_alternative<std::monostate>(data)) {
    return false;
  }
  // The palette rides beside whatever the handle put in, under its own type.
  if (palette) content->setData(kPaletteType, PaletteBytes(palette));
  board->setMimeData(content.release());  // the clipboard owns it from here
  return true;
}

// Answers only for the three formats this file writes; any other format answers false, even when
// the clipboard holds something.
bool IsClipboardFormatAvailable(TClipboardFormat format) {
  const QMimeData* content = Content();
  if (!content) return false;
  switch (format) {
    case CF_BITMAP: return content->hasImage();
    case CF_ENHMETAFILE: return content->hasFormat(kEmfType) || content->hasFormat(kEmfTypeOld);
    case CF_PALETTE: return content->hasFormat(kPaletteType);
    default: return false;
  }
}

// A conversion that fails (no store for the image, bytes that are no metafile) falls through to
// the empty variant. A format other than bitmap or metafile gives it too.
HCLIPDATA GetClipboardData(TClipboardFormat format) {
  const QMimeData* content = Content();
  if (!content) return {};
  if (format == CF_BITMAP && content->hasImage()) {
    // The image data arrives as a QVariant and is converted to QImage before it is written into a
    // new store.
    HBITMAP bitmap = FromImage(qvariant_cast<QImage>(content->imageData()));
    if (bitmap) return bitmap;
  } else if (format == CF_ENHMETAFILE) {
    // The newer name comes first. When neither name is present, the older name's data is empty,
    // and SetEnhMetaFileBits receives an empty span.
    const QByteArray bytes = content->data(content->hasFormat(kEmfType) ? kEmfType : kEmfTypeOld);
    // Checked as any metafile's bytes are: a valid header record or nothing.
    HENHMETAFILE emf = SetEnhMetaFileBits(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    if (emf) return emf;
  }
  return {};
}

// The palette's bytes go through PaletteFromBytes, so malformed data from another program gives no
// palette rather than a partial one.
HPALETTE GetClipboardPalette() {
  const QMimeData* content = Content();
  if (!content || !content->hasFormat(kPaletteType)) return {};
  return PaletteFromBytes(content->data(kPaletteType));
}

}  // namespace gdi
