#pragma once
// The system clipboard as graphics use it: one handle of a format, with a palette beside it.
// On this platform it is the toolkit's clipboard (the desktop's, under a window system): a
// bitmap travels as an image every program can paste, an enhanced metafile as its bytes
// under "image/emf", and a palette as this program's own data next to them.

#include <cstdint>
#include <memory>
#include <variant>

#include "platform/gdi/Dib.h"
#include "platform/gdi/metafile/EnhMetaFile.h"
#include "platform/gdi/Palette.h"

namespace gdi {

using TClipboardFormat = uint16_t;
inline constexpr TClipboardFormat CF_BITMAP = 2;
inline constexpr TClipboardFormat CF_PALETTE = 9;
inline constexpr TClipboardFormat CF_ENHMETAFILE = 14;

// A device-dependent bitmap: a 32-bit store of the screen's kind, never changed once made.
using HBITMAP = std::shared_ptr<const Dib>;

// What a graphic hands to the clipboard or takes from it: a bitmap for CF_BITMAP, an
// enhanced metafile for CF_ENHMETAFILE, or nothing.
using HCLIPDATA = std::variant<std::monostate, HBITMAP, HENHMETAFILE>;

// A device-dependent copy of a store's pixels (its colours through its table); none over
// the pixel ceiling.
HBITMAP CreateDeviceBitmap(const Dib& store);

// Replaces the clipboard's content by one handle and, when given, its palette; nothing
// replaces it by emptiness.  Answers false when there is no clipboard (no application) or
// the handle is not of the format.
bool SetClipboardData(TClipboardFormat format, const HCLIPDATA& data, const HPALETTE& palette = {});

// Whether the clipboard holds something of the format.
bool IsClipboardFormatAvailable(TClipboardFormat format);
// The clipboard's data of a format (CF_BITMAP or CF_ENHMETAFILE), or nothing when it has
// none or what it has does not read as such.
HCLIPDATA GetClipboardData(TClipboardFormat format);
// The palette put beside the clipboard's data, or none.
HPALETTE GetClipboardPalette();

}  // namespace gdi
