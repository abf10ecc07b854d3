#pragma once
// The converter of Windows-metafile records to enhanced-metafile records behind
// ConvertWinMetaFile: record numbers, the converter's state, and the helpers its record
// families share.  Internal to the metafile code.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <vector>

#include "platform/gdi/metafile/EmfWriter.h"
#include "platform/gdi/metafile/WinMetaFile.h"
#include "platform/rtl/ByteReader.h"

namespace gdi::wmf {

// Windows-metafile record functions.
enum : uint16_t {
  META_EOF = 0x0000, META_SAVEDC = 0x001E, META_REALIZEPALETTE = 0x0035, META_SETPALENTRIES = 0x0037, META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103, META_SETROP2 = 0x0104, META_SETPOLYFILLMODE = 0x0106, META_SETSTRETCHBLTMODE = 0x0107,
  META_RESTOREDC = 0x0127, META_INVERTREGION = 0x012A, META_PAINTREGION = 0x012B, META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E, META_RESIZEPALETTE = 0x0139,
  META_DIBCREATEPATTERNBRUSH = 0x0142, META_SETLAYOUT = 0x0149, META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9, META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E, META_OFFSETWINDOWORG = 0x020F, META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213, META_MOVETO = 0x0214, META_OFFSETCLIPRGN = 0x0220, META_FILLREGION = 0x0228,
  META_SETMAPPERFLAGS = 0x0231, META_SELECTPALETTE = 0x0234, META_CREATEPALETTE = 0x00F7,
  META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_SCALEWINDOWEXT = 0x0410, META_SCALEVIEWPORTEXT = 0x0412,
  META_EXCLUDECLIPRECT = 0x0415, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_FLOODFILL = 0x0419,
  META_RECTANGLE = 0x041B, META_SETPIXEL = 0x041F, META_FRAMEREGION = 0x0429, META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538, META_EXTFLOODFILL = 0x0548, META_ROUNDRECT = 0x061C, META_PATBLT = 0x061D,
  META_ESCAPE = 0x0626, META_CREATEREGION = 0x06FF, META_ARC = 0x0817, META_PIE = 0x081A, META_CHORD = 0x0830,
  META_BITBLT = 0x0922, META_DIBBITBLT = 0x0940, META_EXTTEXTOUT = 0x0A32, META_STRETCHBLT = 0x0B23,
  META_DIBSTRETCHBLT = 0x0B41, META_SETDIBTODEV = 0x0D33, META_STRETCHDIB = 0x0F43,
};

// Enhanced-metafile record types written here.
enum : uint32_t {
  EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12,
  EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30, EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46,
  EMR_PIE = 47, EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50,
  EMR_RESIZEPALETTE = 51, EMR_REALIZEPALETTE = 52, EMR_EXTFLOODFILL = 53, EMR_LINETO = 54, EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72, EMR_INVERTRGN = 73, EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77, EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYPOLYGON16 = 91,
  EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_SETLAYOUT = 115,
};

inline constexpr size_t kWmfHeaderSize = 18;
inline constexpr uint16_t kWmfHeaderWords = 9;
inline constexpr size_t kMaxObjects = 0xFFFF;
inline constexpr uint32_t kRgnCopy = 5;
inline constexpr uint32_t kBsSolid = 0, kBsNull = 1, kBsPattern = 3;
inline constexpr uint32_t kDibRgbColors = 0, kDibPalColors = 1;
inline constexpr uint16_t kEtoOpaque = 2, kEtoClipped = 4, kEtoNoRect = 0x100, kEtoPdy = 0x2000;
inline constexpr uint8_t kSymbolCharset = 2;

inline bool Scalable(int mapMode) { return mapMode == kMM_ANISOTROPIC || mapMode == kMM_ISOTROPIC; }

// Windows-1252, the ANSI code page of the original system, to UTF-16.
char16_t Ansi(uint8_t c);
// A Windows-metafile rectangle stored bottom, right, top, left.
TRect ReadReversedRect(ByteReader& r);

// A device-independent bitmap split into its info block (header and colour table) and bits.
struct DibParts {
  std::span<const uint8_t> info, bits;
};

// The info block and bits of a packed device-independent bitmap; none when its header is not
// one of the known sizes or its colour table does not fit.
std::optional<DibParts> SplitDib(std::span<const uint8_t> dib, uint32_t usage);
// The rest of a record as a packed device-independent bitmap: an old-style record's 1-bit
// bitmap is converted into `converted`, which must outlive the answer.
std::span<const uint8_t> RecordDib(ByteReader& r, bool oldStyle, std::vector<uint8_t>& converted);

class WmfConverter {
 public:
  WmfConverter(std::span<const uint8_t> wmf, int mapMode) : wmf_(wmf), mapMode_(mapMode) {}

  // bounds: the window to use when the records set no window extent, or none.
  std::optional<std::vector<uint8_t>> Run(int xExt, int yExt, const std::optional<TRect>& bounds);

 private:
  enum class Kind : uint8_t { Free, Object, Font, Palette, Region };
  struct Slot {
    Kind kind = Kind::Free;
    uint8_t charset = 0;
    std::vector<TRect> rects;  // a region's rectangles
    TRect bound{};
  };
  struct Extent {
    int32_t cx = 0, cy = 0;
  };
  struct DcState {
    TPoint windowOrg{}, viewportOrg{};
    uint8_t charset = 0;
  };

  bool ValidHeader() const;
  template <typename F>
  void ForEachRecord(F&& f) const;
  void FindWindow(const std::optional<TRect>& bounds);
  void Prelude(int32_t px, int32_t py);
  void Translate(uint16_t function, ByteReader& r);
  void TranslateObject(uint16_t function, ByteReader& r);
  void TranslateBitmap(uint16_t function, ByteReader& r, bool withBitmap);
  void TranslateRegion(uint16_t function, ByteReader& r);

  int AddSlot(Kind kind);
  const Slot* SlotAt(uint16_t index) const;
  void Select(uint16_t index);
  void Delete(uint16_t index);

  void Points(uint32_t type, ByteReader& r);
  void PolyPolygon(ByteReader& r);
  void Box(uint32_t type, ByteReader& r);
  void ArcLike(uint32_t type, ByteReader& r);
  void Text(int32_t x, int32_t y, uint32_t options, const TRect& clip, std::span<const uint8_t> string,
            std::span<const uint8_t> dx);
  void StretchDib(int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc, int32_t ySrc,
                  int32_t cxSrc, int32_t cySrc, uint32_t rop, uint32_t usage, const DibParts& dib);
  void Blt(uint32_t type, int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc, int32_t ySrc,
           int32_t cxSrc, int32_t cySrc, uint32_t rop, const DibParts* dib);
  void RegionData(const Slot& region);
  static uint32_t RegionDataSize(const Slot& region) {
    return static_cast<uint32_t>(32 + 16 * region.rects.size());
  }

  std::span<const uint8_t> wmf_;
  int mapMode_;
  EmfWriter w_;
  std::optional<Extent> windowExt_;
  TPoint windowOrg_{};
  std::vector<Slot> slots_;
  std::set<size_t> freeSlots_;  // the lowest is taken first
  size_t highestSlot_ = 0;
  int selectedPalette_ = -1;
  DcState dc_;
  std::vector<DcState> saved_;
  std::vector<PaletteEntry> palette_;
  std::unordered_set<uint32_t> paletteSeen_;
};

}  // namespace gdi::wmf
