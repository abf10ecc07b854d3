// Objects of a Windows metafile: the object table (lowest free slot first), pens, brushes,
// fonts, palettes and regions, and the region records.
#include "platform/gdi/metafile/WmfConverter.h"

#include <algorithm>

namespace gdi::wmf {

// Reuses the lowest freed index before growing the table, so indices follow the order the records
// name them. Returns -1 once 0xFFFF slots exist and none is free.
int WmfConverter::AddSlot(Kind kind) {
  size_t index;
  if (!freeSlots_.empty()) {
    index = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  } else {
    if (slots_.size() >= kMaxObjects) return -1;
    index = slots_.size();
    slots_.emplace_back();
  }
  // Resetting the slot means a reused index keeps no rectangles or charset from its earlier
  // object.
  slots_[index] = Slot{};
  slots_[index].kind = kind;
  // Holds one past the highest index ever handed out; deleting a slot never lowers it.
  highestSlot_ = std::max(highestSlot_, index + 1);
  return static_cast<int>(index);
}

// Null for an index past the table or a freed slot.
const WmfConverter::Slot* WmfConverter::SlotAt(uint16_t index) const {
  if (index >= slots_.size() || slots_[index].kind == Kind::Free) return nullptr;
  return &slots_[index];
}

void WmfConverter::Select(uint16_t index) {
  const Slot* slot = SlotAt(index);
  if (!slot) return;
  // A region has no enhanced object of its own, so its rectangles are written inline in the clip
  // record.
  if (slot->kind == Kind::Region) {
    // Selecting a region sets the clip region.
    w_.Begin(EMR_EXTSELECTCLIPRGN);
    w_.U32(RegionDataSize(*slot));
    w_.U32(kRgnCopy);
    RegionData(*slot);
    w_.End();
    return;
  }
  if (slot->kind == Kind::Font) dc_.charset = slot->charset;
  // Enhanced handles are the slot index plus one, as index 0 of the enhanced handle table stands
  // for the metafile itself. A selected font also sets the charset that Text decodes with.
  w_.Record(EMR_SELECTOBJECT, uint32_t{index} + 1);
}

void WmfConverter::Delete(uint16_t index) {
  const Slot* slot = SlotAt(index);
  if (!slot) return;
  // Only non-region slots were created as enhanced objects, so only they get EMR_DELETEOBJECT.
  if (slot->kind != Kind::Region) w_.Record(EMR_DELETEOBJECT, uint32_t{index} + 1);
  // Clearing the selection makes later palette-entry and resize records write nothing.
  if (selectedPalette_ == index) selectedPalette_ = -1;
  slots_[index] = Slot{};
  freeSlots_.insert(index);
}

// Writes the region data: a 32-byte header (its size, type 1 for rectangles, count, rectangle
// bytes, bound), then 16 bytes per rectangle. This matches RegionDataSize, so three rectangles
// make 32 + 48 = 80 bytes.
void WmfConverter::RegionData(const Slot& region) {
  w_.U32(32);
  w_.U32(1);  // rectangles
  w_.U32(static_cast<uint32_t>(region.rects.size()));
  w_.U32(static_cast<uint32_t>(16 * region.rects.size()));
  w_.Rect(region.bound);
  for (const TRect& r : region.rects) w_.Rect(r);
}

void WmfConverter::TranslateRegion(uint16_t function, ByteReader& r) {
  // Every region record starts with the region's table index.
  const Slot* region = SlotAt(r.U16());
  if (function == META_SELECTCLIPREGION) {
    if (region && region->kind == Kind::Region) {
      w_.Begin(EMR_EXTSELECTCLIPRGN);
      w_.U32(RegionDataSize(*region));
      w_.U32(kRgnCopy);
      RegionData(*region);
      w_.End();
    } else {
      w_.Begin(EMR_EXTSELECTCLIPRGN);  // no region: the clip is reset
      w_.U32(0);
      w_.U32(kRgnCopy);
      w_.End();
    }
    return;
  }
  if (!region || region->kind != Kind::Region) return;
  // Any function other than fill, frame or invert becomes EMR_PAINTRGN.
  const uint32_t type = function == META_FILLREGION     ? EMR_FILLRGN
                        : function == META_FRAMEREGION  ? EMR_FRAMERGN
                        : function == META_INVERTREGION ? EMR_INVERTRGN
                                                        : EMR_PAINTRGN;
  uint16_t brush = 0;
  int32_t height = 0, width = 0;
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) brush = r.U16();
  // A frame record stores height before width; the enhanced record wants width first.
  if (type == EMR_FRAMERGN) height = r.I16(), width = r.I16();
  w_.Begin(type);
  w_.Rect(region->bound);
  w_.U32(RegionDataSize(*region));
  // The brush handle uses the same index-plus-one mapping as every other object.
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) w_.U32(uint32_t{brush} + 1);
  if (type == EMR_FRAMERGN) {
    w_.I32(width);
    w_.I32(height);
  }
  RegionData(*region);
  w_.End();
}

void WmfConverter::TranslateObject(uint16_t function, ByteReader& r) {
  switch (function) {
    case META_CREATEPENINDIRECT: {
      const uint16_t style = r.U16();
      const int16_t width = r.I16();
      // The pen width is a point whose y value is skipped; the enhanced pen is written with y as
      // 0.
      r.I16();
      const uint32_t color = r.U32();
      const int slot = AddSlot(Kind::Object);
      if (slot < 0) return;
      w_.Begin(EMR_CREATEPEN);
      w_.U32(static_cast<uint32_t>(slot) + 1);
      w_.U32(style);
      w_.I32(width);
      w_.I32(0);
      w_.U32(color);
      w_.End();
      return;
    }
    case META_CREATEBRUSHINDIRECT: {
      uint32_t style = r.U16();
      const uint32_t color = r.U32();
      // The hatch word is read only when it is present.
      const uint32_t hatch = r.Remaining() >= 2 ? r.U16() : 0;
      // The pattern style and any style above 6 become a solid brush of the given colour.
      if (style == kBsPattern || style > 6) style = kBsSolid;
      const int slot = AddSlot(Kind::Object);
      if (slot < 0) return;
      w_.Begin(EMR_CREATEBRUSHINDIRECT);
      w_.U32(static_cast<uint32_t>(slot) + 1);
      w_.U32(style);
      w_.U32(color);
      w_.U32(hatch);
      w_.End();
      return;
    }
    case META_CREATEFONTINDIRECT: {
      const int16_t height = r.I16(), width = r.I16(), escapement = r.I16(), orientation = r.I16();
      const int16_t weight = r.I16();
      uint8_t flags[8];
      r.Read(flags, sizeof flags);  // italic .. pitch and family
      std::u16string face;
      // The face name is decoded from Windows-1252 and stops at its terminating zero or at 31
      // characters. The 32-unit field is zero-filled after it.
      while (face.size() < 31 && !r.AtEnd()) {
        const uint8_t c = r.U8();
        if (c == 0) break;
        face.push_back(Ansi(c));
      }
      const int slot = AddSlot(Kind::Font);
      if (slot < 0) return;
      // flags[3] is the charset byte, kept with the slot so selecting the font can set
      // dc_.charset.
      slots_[static_cast<size_t>(slot)].charset = flags[3];
      w_.Begin(EMR_EXTCREATEFONTINDIRECTW);
      w_.U32(static_cast<uint32_t>(slot) + 1);
      for (int32_t v : {int32_t{height}, int32_t{width}, int32_t{escapement}, int32_t{orientation}, int32_t{weight}})
        w_.I32(v);
      for (uint8_t f : flags) w_.U8(f);
      for (size_t i = 0; i < 32; ++i) w_.U16(i < face.size() ? face[i] : 0);
      // Pads the record to 332 bytes in all. The 104 bytes already written are the 8-byte record
      // header, the handle, five 32-bit values, eight flag bytes and 64 bytes of face.
      w_.Zeros(332 - 104);  // the rest of the extended description
      w_.End();
      return;
    }
    case META_CREATEPALETTE: {
      r.U16();  // version
      const uint16_t count = r.U16();
      std::span<const uint8_t> entries = r.Take(size_t{count} * 4);
      const int slot = AddSlot(Kind::Palette);
      if (slot < 0) return;
      w_.Begin(EMR_CREATEPALETTE);
      w_.U32(static_cast<uint32_t>(slot) + 1);
      // The palette version is always written as 0x300, whatever version the record holds.
      w_.U16(0x300);
      w_.U16(count);
      w_.Bytes(entries);
      w_.End();
      // Each distinct entry, with its four bytes compared as one 32-bit value, is added to
      // palette_ once, in the order it is first seen.
      for (size_t i = 0; i < count; ++i) {
        const uint32_t key = ByteReader::U32At(entries, i * 4);
        if (paletteSeen_.insert(key).second)
          palette_.push_back(PaletteEntry{entries[i * 4], entries[i * 4 + 1], entries[i * 4 + 2], entries[i * 4 + 3]});
      }
      return;
    }
    case META_DIBCREATEPATTERNBRUSH: {
      const uint16_t style = r.U16();
      const uint32_t usage = r.U16();
      std::vector<uint8_t> converted;
      // A BS_PATTERN brush holds an old 1-bit bitmap; any other style holds a packed
      // device-independent bitmap.
      const std::span<const uint8_t> dib = RecordDib(r, style == kBsPattern, converted);
      // The slot is taken before the bitmap is checked, so even an unreadable bitmap keeps its
      // index.
      const int slot = AddSlot(Kind::Object);
      if (slot < 0) return;
      const auto parts = SplitDib(dib, usage);
      if (!parts) {
        w_.Begin(EMR_CREATEBRUSHINDIRECT);  // keeps the object's place
        w_.U32(static_cast<uint32_t>(slot) + 1);
        w_.U32(kBsNull);
        w_.U32(0);
        w_.U32(0);
        w_.End();
        return;
      }
      // The 32 fixed bytes are the record header, handle, usage and the four offset and size
      // fields. The bits follow the info block padded to 4 bytes.
      constexpr uint32_t kFixed = 32;
      const auto infoBytes = static_cast<uint32_t>((parts->info.size() + 3) / 4 * 4);
      w_.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
      w_.U32(static_cast<uint32_t>(slot) + 1);
      w_.U32(usage);
      w_.U32(kFixed);
      w_.U32(static_cast<uint32_t>(parts->info.size()));
      w_.U32(kFixed + infoBytes);
      w_.U32(static_cast<uint32_t>(parts->bits.size()));
      w_.Bytes(parts->info);
      w_.Zeros(infoBytes - parts->info.size());
      w_.Bytes(parts->bits);
      w_.End();
      return;
    }
    case META_CREATEREGION: {
      // Each scan then holds a count of x values, its top and bottom, count/2 left-right pairs,
      // and the count again.
      r.Skip(2 + 2 + 4 + 2);  // next in chain, object type, object count, region size
      const uint16_t scans = r.U16();
      r.U16();  // largest scan
      Slot region;
      region.kind = Kind::Region;
      region.bound.Left = r.I16();
      region.bound.Top = r.I16();
      region.bound.Right = r.I16();
      region.bound.Bottom = r.I16();
      for (size_t s = 0; s < scans; ++s) {
        const uint16_t count = r.U16();
        const int32_t top = r.I16(), bottom = r.I16();
        // Each pair becomes one rectangle spanning the scan. With count 4, top 0, bottom 10 and
        // pairs 0–5 and 8–12, the scan gives {0,0,5,10} and {8,0,12,10}.
        for (size_t i = 0; i < count / 2; ++i) {
          const int32_t left = r.I16(), right = r.I16();
          region.rects.push_back(TRect{left, top, right, bottom});
        }
        r.U16();  // count again
      }
      const int slot = AddSlot(Kind::Region);
      // The parsed region replaces the fresh slot; when no slot is left, the region is dropped and
      // no record is written.
      if (slot >= 0) slots_[static_cast<size_t>(slot)] = std::move(region);
      return;
    }
    default: {
      // Any other object (an old pattern brush, a bitmap): its place in the table is kept
      // with a hollow brush.
      const int slot = AddSlot(Kind::Object);
      if (slot < 0) return;
      w_.Begin(EMR_CREATEBRUSHINDIRECT);
      w_.U32(static_cast<uint32_t>(slot) + 1);
      w_.U32(kBsNull);
      w_.U32(0);
      w_.U32(0);
      w_.End();
      return;
    }
  }
}

}  // namespace gdi::wmf
