// The drawing and state records of a Windows metafile, each written as its enhanced
// equivalent.
#include "platform/gdi/metafile/WmfConverter.h"

#include <algorithm>

namespace gdi::wmf {

char16_t Ansi(uint8_t c) {
  static constexpr char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // In Windows-1252 only bytes 0x80 to 0x9F differ from their Unicode code points, so only those
  // come from the table.
  return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : static_cast<char16_t>(c);
}

TRect ReadReversedRect(ByteReader& r) {
  TRect rect;
  rect.Bottom = r.I16();
  rect.Right = r.I16();
  rect.Top = r.I16();
  rect.Left = r.I16();
  return rect;
}

void WmfConverter::Points(uint32_t type, ByteReader& r) {
  const uint16_t count = r.U16();
  // Both formats store points as signed 16-bit x, y pairs, so the bytes are copied unchanged and
  // only the bounds are computed.
  std::span<const uint8_t> points = r.Take(size_t{count} * 4);
  TRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < count; ++i) {
    const int32_t x = static_cast<int16_t>(ByteReader::U16At(points, i * 4));
    const int32_t y = static_cast<int16_t>(ByteReader::U16At(points, i * 4 + 2));
    bounds = TRect{std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x),
                   std::max(bounds.Bottom, y)};
  }
  // With no points the start values would remain inverted, so an empty rectangle is written
  // instead.
  if (count == 0) bounds = TRect{0, 0, -1, -1};
  w_.Begin(type);
  w_.Rect(bounds);
  w_.U32(count);
  w_.Bytes(points);
  w_.End();
}

void WmfConverter::PolyPolygon(ByteReader& r) {
  const uint16_t polygons = r.U16();
  std::span<const uint8_t> counts = r.Take(size_t{polygons} * 2);
  // The total is summed in 64 bits: two polygons of 3 and 4 points give 7 points and 28 point
  // bytes.
  uint64_t total = 0;
  for (size_t i = 0; i < polygons; ++i) total += ByteReader::U16At(counts, i * 2);
  std::span<const uint8_t> points = r.Take(static_cast<size_t>(total) * 4);
  w_.Begin(EMR_POLYPOLYGON16);
  w_.Rect(TRect{0, 0, -1, -1});
  w_.U32(polygons);
  w_.U32(static_cast<uint32_t>(total));
  // Each 16-bit point count is widened to the 32 bits the enhanced record stores; the bounds stay
  // empty.
  for (size_t i = 0; i < polygons; ++i) w_.U32(ByteReader::U16At(counts, i * 2));
  w_.Bytes(points);
  w_.End();
}

void WmfConverter::Box(uint32_t type, ByteReader& r) {
  const TRect box = ReadReversedRect(r);
  w_.Begin(type);
  w_.Rect(box);
  w_.End();
}

void WmfConverter::ArcLike(uint32_t type, ByteReader& r) {
  // The record stores end point, start point, then the box, all reversed; the enhanced record
  // wants box, start, end.
  const int32_t yEnd = r.I16(), xEnd = r.I16(), yStart = r.I16(), xStart = r.I16();
  const TRect box = ReadReversedRect(r);
  w_.Begin(type);
  w_.Rect(box);
  w_.I32(xStart);
  w_.I32(yStart);
  w_.I32(xEnd);
  w_.I32(yEnd);
  w_.End();
}

void WmfConverter::Text(int32_t x, int32_t y, uint32_t options, const TRect& clip, std::span<const uint8_t> string,
                        std::span<const uint8_t> dx) {
  constexpr uint32_t kFixed = 76;
  const auto count = static_cast<uint32_t>(string.size());
  // The string is padded to 4 bytes and the advances follow it, so 5 characters take 10 bytes
  // padded to 12, putting the advances at 76 + 12 = 88.
  const uint32_t stringBytes = (count * 2 + 3) / 4 * 4;
  // Advances: one 16-bit value per character, or with ETO_PDY a horizontal and a vertical
  // one; the flag stays only when the pairs are there, as the player reads pairs then.
  const bool pairs = (options & kEtoPdy) && dx.size() >= size_t{count} * 4;
  // Advances are written only when there is at least one 16-bit value per character; otherwise
  // their offset is 0.
  const bool spacing = dx.size() >= size_t{count} * 2;
  if (!pairs) options &= ~uint32_t{kEtoPdy};
  // The converted record always holds its rectangle.
  options &= ~uint32_t{kEtoNoRect};
  w_.Begin(EMR_EXTTEXTOUTW);
  w_.Rect(TRect{0, 0, -1, -1});
  w_.U32(1);  // compatible graphics mode
  // Both scale factors are 0.
  w_.F32(0);
  w_.F32(0);
  w_.I32(x);
  w_.I32(y);
  w_.U32(count);
  w_.U32(kFixed);
  w_.U32(options);
  w_.Rect(clip);
  w_.U32(spacing ? kFixed + stringBytes : 0);
  // Under a symbol charset the bytes are widened as they are; otherwise they are decoded as
  // Windows-1252.
  for (uint8_t c : string) w_.U16(dc_.charset == kSymbolCharset ? c : Ansi(c));
  w_.Zeros(stringBytes - count * 2);
  if (spacing) {
    const size_t values = pairs ? size_t{count} * 2 : count;
    // Each 16-bit advance is sign-extended to 32 bits.
    for (size_t i = 0; i < values; ++i) w_.I32(static_cast<int16_t>(ByteReader::U16At(dx, i * 2)));
  }
  w_.End();
}

void WmfConverter::Translate(uint16_t function, ByteReader& r) {
  // The picture's own map mode decides this, not any mode the records set.
  const bool scalable = Scalable(mapMode_);
  switch (function) {
    case META_SETBKCOLOR: return w_.Record(EMR_SETBKCOLOR, r.U32());
    case META_SETTEXTCOLOR: return w_.Record(EMR_SETTEXTCOLOR, r.U32());
    case META_SETMAPPERFLAGS: return w_.Record(EMR_SETMAPPERFLAGS, r.U32());
    // 16-bit parameters are widened to the 32 bits the enhanced records hold.
    case META_SETBKMODE: return w_.Record(EMR_SETBKMODE, uint32_t{r.U16()});
    case META_SETROP2: return w_.Record(EMR_SETROP2, uint32_t{r.U16()});
    case META_SETPOLYFILLMODE: return w_.Record(EMR_SETPOLYFILLMODE, uint32_t{r.U16()});
    case META_SETSTRETCHBLTMODE: return w_.Record(EMR_SETSTRETCHBLTMODE, uint32_t{r.U16()});
    case META_SETTEXTALIGN: return w_.Record(EMR_SETTEXTALIGN, uint32_t{r.U16()});
    case META_SETLAYOUT: return w_.Record(EMR_SETLAYOUT, uint32_t{r.U16()});
    case META_SETMAPMODE: {
      const uint16_t mode = r.U16();
      // A scalable picture keeps its scaling: only the scalable modes pass.
      if (!scalable || Scalable(mode)) w_.Record(EMR_SETMAPMODE, uint32_t{mode});
      return;
    }
    case META_SETWINDOWORG: {
      // Records with a point store y before x.
      const int32_t y = r.I16(), x = r.I16();
      // The origin is tracked so that an offset can be written as an absolute EMR_SETWINDOWORGEX.
      dc_.windowOrg = TPoint{x, y};
      return w_.Record(EMR_SETWINDOWORGEX, x, y);
    }
    case META_SETWINDOWEXT: {
      const int32_t y = r.I16(), x = r.I16();
      return w_.Record(EMR_SETWINDOWEXTEX, x, y);
    }
    case META_OFFSETWINDOWORG: {
      const int32_t y = r.I16(), x = r.I16();
      dc_.windowOrg = TPoint{dc_.windowOrg.X + x, dc_.windowOrg.Y + y};
      return w_.Record(EMR_SETWINDOWORGEX, dc_.windowOrg.X, dc_.windowOrg.Y);
    }
    case META_SCALEWINDOWEXT: {
      const int32_t yDenom = r.I16(), yNum = r.I16(), xDenom = r.I16(), xNum = r.I16();
      w_.Begin(EMR_SCALEWINDOWEXTEX);
      // The record is read in reverse order and written as numerator then denominator, for x and
      // then y.
      for (int32_t v : {xNum, xDenom, yNum, yDenom}) w_.I32(v);
      return w_.End();
    }
    // The viewport belongs to whoever places a scalable picture.
    case META_SETVIEWPORTORG: {
      if (scalable) return;
      const int32_t y = r.I16(), x = r.I16();
      dc_.viewportOrg = TPoint{x, y};
      return w_.Record(EMR_SETVIEWPORTORGEX, x, y);
    }
    case META_SETVIEWPORTEXT: {
      if (scalable) return;
      const int32_t y = r.I16(), x = r.I16();
      return w_.Record(EMR_SETVIEWPORTEXTEX, x, y);
    }
    case META_OFFSETVIEWPORTORG: {
      if (scalable) return;
      const int32_t y = r.I16(), x = r.I16();
      dc_.viewportOrg = TPoint{dc_.viewportOrg.X + x, dc_.viewportOrg.Y + y};
      return w_.Record(EMR_SETVIEWPORTORGEX, dc_.viewportOrg.X, dc_.viewportOrg.Y);
    }
    case META_SCALEVIEWPORTEXT: {
      if (scalable) return;
      const int32_t yDenom = r.I16(), yNum = r.I16(), xDenom = r.I16(), xNum = r.I16();
      w_.Begin(EMR_SCALEVIEWPORTEXTEX);
      for (int32_t v : {xNum, xDenom, yNum, yDenom}) w_.I32(v);
      return w_.End();
    }
    case META_SAVEDC:
      // The tracked origins and charset are pushed so META_RESTOREDC can bring them back.
      saved_.push_back(dc_);
      return w_.Record(EMR_SAVEDC);
    case META_RESTOREDC: {
      // A negative value counts back from the newest save, and a positive one names a depth from
      // 1. With three saves, -1 restores saved_[2] and 1 restores saved_[0], dropping it and every
      // later save.
      const int32_t which = r.I16();
      size_t depth = saved_.size();
      if (which < 0 && static_cast<size_t>(-which) <= saved_.size())
        depth = saved_.size() + static_cast<size_t>(which);
      else if (which > 0 && static_cast<size_t>(which) <= saved_.size())
        depth = static_cast<size_t>(which) - 1;
      // Out-of-range values, 0 included, restore no tracked state, but the record is still
      // written.
      if (depth < saved_.size()) {
        dc_ = saved_[depth];
        saved_.resize(depth);
      }
      return w_.Record(EMR_RESTOREDC, static_cast<uint32_t>(which));
    }
    case META_MOVETO:
    case META_LINETO: {
      const int32_t y = r.I16(), x = r.I16();
      return w_.Record(function == META_MOVETO ? EMR_MOVETOEX : EMR_LINETO, x, y);
    }
    case META_SETPIXEL: {
      const uint32_t color = r.U32();
      const int32_t y = r.I16(), x = r.I16();
      w_.Begin(EMR_SETPIXELV);
      w_.I32(x);
      w_.I32(y);
      w_.U32(color);
      return w_.End();
    }
    case META_FLOODFILL:
    case META_EXTFLOODFILL: {
      // A plain flood fill has no mode word and is written with mode 0.
      const uint32_t mode = function == META_EXTFLOODFILL ? r.U16() : 0;
      const uint32_t color = r.U32();
      const int32_t y = r.I16(), x = r.I16();
      w_.Begin(EMR_EXTFLOODFILL);
      w_.I32(x);
      w_.I32(y);
      w_.U32(color);
      w_.U32(mode);
      return w_.End();
    }
    case META_EXCLUDECLIPRECT: return Box(EMR_EXCLUDECLIPRECT, r);
    case META_INTERSECTCLIPRECT: return Box(EMR_INTERSECTCLIPRECT, r);
    case META_OFFSETCLIPRGN: {
      const int32_t y = r.I16(), x = r.I16();
      return w_.Record(EMR_OFFSETCLIPRGN, x, y);
    }
    case META_ELLIPSE: return Box(EMR_ELLIPSE, r);
    case META_RECTANGLE: return Box(EMR_RECTANGLE, r);
    case META_ROUNDRECT: {
      // The record stores corner height before corner width; the enhanced record stores width
      // first.
      const int32_t h = r.I16(), w = r.I16();
      const TRect box = ReadReversedRect(r);
      w_.Begin(EMR_ROUNDRECT);
      w_.Rect(box);
      w_.I32(w);
      w_.I32(h);
      return w_.End();
    }
    case META_ARC: return ArcLike(EMR_ARC, r);
    case META_PIE: return ArcLike(EMR_PIE, r);
    case META_CHORD: return ArcLike(EMR_CHORD, r);
    case META_POLYGON: return Points(EMR_POLYGON16, r);
    case META_POLYLINE: return Points(EMR_POLYLINE16, r);
    case META_POLYPOLYGON: return PolyPolygon(r);
    case META_TEXTOUT: {
      // The length is in bytes. The string is padded to a 16-bit boundary, and the pad byte is
      // skipped only when bytes remain.
      const uint16_t length = r.U16();
      const std::span<const uint8_t> string = r.Take(length);
      if (length % 2 && !r.AtEnd()) r.Skip(1);
      const int32_t y = r.I16(), x = r.I16();
      return Text(x, y, 0, TRect{0, 0, -1, -1}, string, {});
    }
    case META_EXTTEXTOUT: {
      const int32_t y = r.I16(), x = r.I16();
      const uint16_t length = r.U16(), options = r.U16();
      TRect clip{0, 0, -1, -1};
      // The clip rectangle is present only with ETO_OPAQUE or ETO_CLIPPED, and it is stored left,
      // top, right, bottom, unlike the reversed rectangles.
      if (options & (kEtoOpaque | kEtoClipped)) {
        clip.Left = r.I16();
        clip.Top = r.I16();
        clip.Right = r.I16();
        clip.Bottom = r.I16();
      }
      const std::span<const uint8_t> string = r.Take(length);
      if (length % 2 && !r.AtEnd()) r.Skip(1);
      // Everything after the string is taken as the advances; Text writes them only when they are
      // long enough.
      return Text(x, y, options, clip, string, r.Take(r.Remaining()));
    }
    case META_SELECTOBJECT: return Select(r.U16());
    case META_DELETEOBJECT: return Delete(r.U16());
    case META_SELECTPALETTE: {
      const uint16_t index = r.U16();
      const Slot* slot = SlotAt(index);
      // Only a palette slot can be selected. Its index is then used by the palette-entry and
      // resize records, which write nothing while none is selected.
      if (!slot || slot->kind != Kind::Palette) return;
      selectedPalette_ = index;
      return w_.Record(EMR_SELECTPALETTE, uint32_t{index} + 1);
    }
    case META_REALIZEPALETTE: return w_.Record(EMR_REALIZEPALETTE);
    case META_SETPALENTRIES: {
      const uint16_t start = r.U16(), count = r.U16();
      const std::span<const uint8_t> entries = r.Take(size_t{count} * 4);
      if (selectedPalette_ < 0) return;
      w_.Begin(EMR_SETPALETTEENTRIES);
      w_.U32(static_cast<uint32_t>(selectedPalette_) + 1);
      w_.U32(start);
      w_.U32(count);
      w_.Bytes(entries);
      return w_.End();
    }
    case META_RESIZEPALETTE: {
      const uint16_t count = r.U16();
      if (selectedPalette_ < 0) return;
      w_.Begin(EMR_RESIZEPALETTE);
      w_.U32(static_cast<uint32_t>(selectedPalette_) + 1);
      w_.U32(count);
      return w_.End();
    }
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_INVERTREGION:
    case META_PAINTREGION:
    case META_SELECTCLIPREGION: return TranslateRegion(function, r);
    case META_PATBLT: return TranslateBitmap(function, r, false);
    case META_BITBLT:
    case META_DIBBITBLT:
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT: {
      // The forms without a bitmap are exactly as long as their parameters.
      const bool withBitmap = r.Size() != (size_t{function} >> 8) * 2;
      return TranslateBitmap(function, r, withBitmap);
    }
    case META_STRETCHDIB: return TranslateBitmap(function, r, true);
    case META_SETDIBTODEV: {
      const uint32_t usage = r.U16();
      // The record stores usage, scan count, start scan, source origin, size and destination. The
      // enhanced record wants destination, source origin and size first, then the offsets, usage,
      // start and scan count.
      const int32_t scans = r.U16(), start = r.U16(), ySrc = r.I16(), xSrc = r.I16();
      const int32_t h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
      const auto parts = SplitDib(r.Take(r.Remaining()), usage);
      if (!parts) return;
      constexpr uint32_t kFixed = 76;
      // The bits start after 76 fixed bytes and the info block padded to 4 bytes.
      const auto infoBytes = static_cast<uint32_t>((parts->info.size() + 3) / 4 * 4);
      w_.Begin(EMR_SETDIBITSTODEVICE);
      w_.Rect(TRect{0, 0, -1, -1});
      for (int32_t v : {x, y, xSrc, ySrc, w, h}) w_.I32(v);
      w_.U32(kFixed);
      w_.U32(static_cast<uint32_t>(parts->info.size()));
      w_.U32(kFixed + infoBytes);
      w_.U32(static_cast<uint32_t>(parts->bits.size()));
      w_.U32(usage);
      w_.I32(start);
      w_.I32(scans);
      w_.Bytes(parts->info);
      w_.Zeros(infoBytes - parts->info.size());
      w_.Bytes(parts->bits);
      return w_.End();
    }
    case META_ESCAPE: return;
    default:
      // Every function whose low byte is 0xF7 or above creates an object.
      if ((function & 0xFF) >= 0xF7) return TranslateObject(function, r);
      // This function's low byte is 0x42, so it needs its own test.
      if (function == META_DIBCREATEPATTERNBRUSH) return TranslateObject(function, r);
      return;
  }
}

}  // namespace gdi::wmf
