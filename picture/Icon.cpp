/*
 * Keeps an icon file's bytes as loaded and builds a drawable handle only when the icon is first
 * rendered. LoadStream checks only the 6-byte directory header and drops any handle already built.
 * Render then calls MakeHandle, which reads the directory, chooses the entry nearest the wanted
 * size within the screen's colour depth, and builds it from PNG data or from a colour image and
 * mask. Width and Height give the system icon size until the handle exists, and sizes can be
 * requested only before then.
 */
#include "picture/Icon.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "picture/IconDib.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/IconHandle.h"
#include "platform/rtl/ByteReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Messages.h"

namespace {

using icon::IconDib;
using icon::ZeroPadded;

constexpr uint16_t kTypeApplication = 0;
constexpr uint16_t kTypeIcon = 1;
constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kEntrySize = 16;
// ColorValue maps an entry's colour count of 0 to this value, so such an entry ranks above every
// counted one.
constexpr uint64_t kUnlimitedColors = std::numeric_limits<uint64_t>::max();

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(msg::SInvalidIcon); }

struct IconEntry {
  uint8_t width = 0, height = 0;
  uint16_t colors = 0;
  uint32_t bytes = 0, offset = 0;
};

std::vector<IconEntry> ReadEntries(const ZeroPadded& file, uint16_t count) {
  std::vector<IconEntry> entries(count);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t at = kDirectoryHeaderSize + i * kEntrySize;
    // Each 16-byte entry holds the width at 0, the height at 1, the colour count at 2, the byte
    // count at 8 and the offset at 12.
    entries[i] = IconEntry{file.U8(at), file.U8(at + 1), file.U16(at + 2), file.U32(at + 8), file.U32(at + 12)};
  }
  return entries;
}

uint64_t ColorValue(uint16_t colors) { return colors == 0 ? kUnlimitedColors : colors; }

// Whether a candidate's side is at least as near the wanted one as the best's, the smaller
// of two equally far winning.
bool AsNear(int candidate, int best, int wanted) {
  const int dn = candidate - wanted, db = best - wanted;
  // With wanted 32, a candidate of 48 against a best of 16 ties at distance 16 and loses, so the
  // smaller side stays; a candidate of 48 against a best of 64 wins (16 <= 32).
  return std::abs(dn) <= std::abs(db) && (dn <= 0 || dn <= db);
}

size_t ChooseEntry(const std::vector<IconEntry>& entries, int wantedWidth, int wantedHeight) {
  const int bits = gdi::ScreenBitsPerPixel();
  // An 8-bit screen allows at most 256 colours; at more than 8 bits there is no limit.
  const uint64_t limit = bits <= 8 ? (uint64_t{1} << std::max(bits, 0)) : kUnlimitedColors;
  size_t best = 0;
  // Entry 0 is the starting choice even when it exceeds the limit; a later entry replaces it only
  // by fitting the limit, having at least as many colours and being as near on both sides, so ties
  // go to the later entry.
  for (size_t i = 1; i < entries.size(); ++i) {
    const IconEntry& e = entries[i];
    const IconEntry& b = entries[best];
    if (ColorValue(e.colors) <= limit && ColorValue(e.colors) >= ColorValue(b.colors) &&
        AsNear(e.width, b.width, wantedWidth) && AsNear(e.height, b.height, wantedHeight))
      best = i;
  }
  return best;
}

// Copies the entry's colour image and mask, scaled, onto images of the given size and makes
// the icon of them.
gdi::HICON BuildFromDib(const IconDib& image, int32_t width, int32_t height) {
  // An entry side of 0 takes the image's own side.
  if (width == 0) width = image.Width();
  if (height == 0) height = image.Height();
  if (width == 0 || height == 0 || width > gdi::kMaxIconSide || height > gdi::kMaxIconSide) InvalidIcon();
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> color(count);
  std::vector<uint8_t> mask(count);
  bool alpha = false;
  // An image without pixels (its data lies past the end of the file and reads as zeros)
  // leaves the icon's new images as they start: black, and kept by the mask.
  const int32_t drawnHeight = image.Width() > 0 && image.Height() > 0 ? height : 0;
  for (int32_t y = 0; y < drawnHeight; ++y) {
    // Nearest-neighbour scaling: a 16-row image drawn onto 32 rows reads row 5 from source row
    // 5*16/32 = 2.
    const auto sy = static_cast<int32_t>(static_cast<int64_t>(y) * image.Height() / height);
    for (int32_t x = 0; x < width; ++x) {
      const auto sx = static_cast<int32_t>(static_cast<int64_t>(x) * image.Width() / width);
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      color[i] = image.Pixel(sx, sy);
      mask[i] = image.MaskBit(sx, sy);
      alpha = alpha || (color[i] >> 24) != 0;
    }
  }
  // A 32-bit image whose alpha bytes are all 0 carries no alpha: its mask counts.
  alpha = alpha && image.MayHaveAlpha();
  // Without alpha the top bytes are cleared, so the icon is built from colour and mask alone.
  if (!alpha)
    for (uint32_t& c : color) c &= 0x00FFFFFF;
  gdi::HICON icon = gdi::CreateIcon(width, height, std::move(color), std::move(mask), alpha);
  if (!icon) throw EOutOfResources();
  return icon;
}

gdi::HICON BuildEntry(std::span<const uint8_t> file, const IconEntry& entry) {
  // Image data that runs past the end of the file, or starts there, reads as zeros.
  const size_t start = std::min<size_t>(entry.offset, file.size());
  const size_t available = std::min<size_t>(entry.bytes, file.size() - start);
  const ZeroPadded data(file.subspan(start, available));
  static constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.StartsWith(kPngSignature)) {
    gdi::HICON icon = gdi::CreateIconFromPng(data.Available(), entry.width, entry.height);
    if (!icon) InvalidIcon();
    return icon;
  }
  return BuildFromDib(IconDib(data), entry.width, entry.height);
}

}  // namespace

struct TIcon::Impl {
  // The whole file as loaded; MakeHandle builds from it and SaveStream writes it back.
  std::vector<uint8_t> bytes;
  // Empty until the first Render; each load resets it.
  gdi::HICON handle;
  int32_t width = 0, height = 0;                   // of the chosen image, 0 until it is built
  int32_t requestedWidth = 0, requestedHeight = 0;  // 0: the system's icon size

  void MakeHandle() {
    const ZeroPadded file(bytes);
    const uint16_t type = file.U16(2);
    if (type == kTypeApplication) {
      handle = gdi::LoadApplicationIcon();
      return;
    }
    if (type != kTypeIcon) InvalidIcon();
    const std::vector<IconEntry> entries = ReadEntries(file, file.U16(4));
    if (entries.empty()) InvalidIcon();
    // A request on either side replaces both sides, so a side left at 0 is itself wanted as 0.
    const bool requested = requestedWidth != 0 || requestedHeight != 0;
    const int wantedWidth = requested ? requestedWidth : gdi::SystemIconWidth();
    const int wantedHeight = requested ? requestedHeight : gdi::SystemIconHeight();
    const IconEntry& entry = entries[ChooseEntry(entries, wantedWidth, wantedHeight)];
    gdi::HICON icon = BuildEntry(bytes, entry);
    // Taken from the built icon, so Width and Height change from the system size to the real one
    // after the first Render.
    width = icon->Width();
    height = icon->Height();
    handle = std::move(icon);
  }
};

MIRELUNE_DEFINE_GRAPHIC_KIND(TIcon, TGraphic)

TIcon::TIcon() : impl_(std::make_unique<Impl>()) { transparent_ = true; }
TIcon::~TIcon() = default;

void TIcon::Render(gdi::TCanvas& Canvas, const TRect& Rect) {
  if (!impl_->handle) {
    if (impl_->bytes.empty()) return;
    impl_->MakeHandle();
  }
  // Only the rectangle's top-left corner is passed; the icon is not scaled to the rectangle.
  gdi::DrawIconEx(Canvas, Rect.Left, Rect.Top, impl_->handle);
}

bool TIcon::IsEmpty() { return impl_->bytes.empty() && !impl_->handle; }
int32_t TIcon::Width() { return impl_->width != 0 ? impl_->width : gdi::SystemIconWidth(); }
int32_t TIcon::Height() { return impl_->height != 0 ? impl_->height : gdi::SystemIconHeight(); }

void TIcon::SetWidth(int32_t Value) {
  // Once a handle exists the size is fixed; a request only takes effect when it comes before the
  // first Render.
  if (impl_->handle) throw EInvalidGraphicOperation(msg::SChangeIconSize);
  impl_->requestedWidth = Value;
}

void TIcon::SetHeight(int32_t Value) {
  if (impl_->handle) throw EInvalidGraphicOperation(msg::SChangeIconSize);
  impl_->requestedHeight = Value;
}

void TIcon::LoadStream(TStream& Stream) {
  std::vector<uint8_t> bytes = ReadRest(Stream);
  ByteReader reader(bytes);
  // Bytes 2 and 3 of the header hold the type; any type above 1 is refused before the current
  // bytes are replaced, so a refused load leaves the icon as it was.
  const std::span<const uint8_t> directory = reader.Take(kDirectoryHeaderSize);  // EReadError when shorter
  if (ByteReader::U16At(directory, 2) >= 2) InvalidIcon();
  impl_->bytes = std::move(bytes);
  // Dropping the handle and the sizes makes the next Render rebuild from the new bytes.
  impl_->handle.reset();
  impl_->width = impl_->height = 0;
  NotifyChanged(this);
}

void TIcon::LoadClipboardData(gdi::TClipboardFormat, const gdi::HCLIPDATA&, const gdi::HPALETTE&) {
  throw EInvalidGraphic(msg::SIconToClipboard);
}

void TIcon::SaveClipboardData(gdi::TClipboardFormat&, gdi::HCLIPDATA&, gdi::HPALETTE&) {
  throw EInvalidGraphic(msg::SIconToClipboard);
}

void TIcon::SaveStream(TStream& Stream) {
  // Writes the loaded bytes unchanged, whatever size was requested or built; an icon never loaded
  // writes nothing.
  Stream.WriteBuffer(impl_->bytes.data(), static_cast<int64_t>(impl_->bytes.size()));
}
