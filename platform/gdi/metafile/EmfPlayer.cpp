// The player's frame: construction, the table of record handlers and the playing loop.
#include "platform/gdi/metafile/EmfPlayer.h"

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/rtl/ByteReader.h"

namespace gdi::emf {

// header.handles sizes the object table, which clamps that count and grows past it if records use
// more slots.
EmfPlayer::EmfPlayer(QPainter& painter, const EnhMetaHeader& header, const QTransform& deviceToOutput,
                     const QRegion& baseClip)
    : painter_(painter), header_(header), deviceToOutput_(deviceToOutput), baseClip_(baseClip), objects_(header.handles) {
  // Pixels per millimetre of the recording device: 1920 pixels over 320 mm gives 6. A zero or
  // negative size on either side leaves the value as EmfReference initialises it.
  if (header.millimetersCx > 0 && header.deviceCx > 0)
    reference_.pixelsPerMmX = static_cast<double>(header.deviceCx) / header.millimetersCx;
  if (header.millimetersCy > 0 && header.deviceCy > 0)
    reference_.pixelsPerMmY = static_cast<double>(header.deviceCy) / header.millimetersCy;
}

// Worked example: deviceCx 1920 over millimetersCx 320 gives px 0.06 device units per hundredth of
// a millimetre, so a frame from 0 to 32000 spans device x 0 .. 1920. A rect from 10 to 969 is 960
// pixels wide, giving sx 0.5 and dx 10, so device x 0 lands on 10 and 1920 on 970, just past the
// inclusive right edge.
QTransform EmfPlayer::FrameToRect(const EnhMetaHeader& h, const TRect& rect) {
  // The frame is in hundredths of a millimetre; the reference device turns it into the
  // recording's device units.
  const double px = h.millimetersCx > 0 ? static_cast<double>(h.deviceCx) / (h.millimetersCx * 100.0) : 0;
  // px or py is 0 when the millimetre size is missing, which collapses the frame on that axis to a
  // point; the scale then falls back to 1 below.
  const double py = h.millimetersCy > 0 ? static_cast<double>(h.deviceCy) / (h.millimetersCy * 100.0) : 0;
  const double fx0 = h.frame.Left * px, fx1 = h.frame.Right * px;
  const double fy0 = h.frame.Top * py, fy1 = h.frame.Bottom * py;
  // Right and bottom are inclusive, so Left 10 and Right 969 give 960 pixels.
  const double outW = static_cast<double>(rect.Right) - rect.Left + 1;
  const double outH = static_cast<double>(rect.Bottom) - rect.Top + 1;
  // An empty frame on an axis keeps scale 1 instead of dividing by zero, and the frame's start is
  // still moved to the rectangle's corner.
  const double sx = fx1 != fx0 ? outW / (fx1 - fx0) : 1;
  const double sy = fy1 != fy0 ? outH / (fy1 - fy0) : 1;
  return QTransform(sx, 0, 0, sy, rect.Left - fx0 * sx, rect.Top - fy0 * sy);
}

// Indexed by record type; types left out stay null and Play skips them. Several types share a
// handler, such as each 16-bit point variant with its 32-bit one, and the shared handler gets the
// record, whose type tells the variants apart.
const std::array<EmfPlayer::Handler, 128>& EmfPlayer::Handlers() {
  // Built once, on first use, by the initialising lambda; later calls return the same table.
  static const std::array<Handler, 128> table = [] {
    std::array<Handler, 128> t{};
    t[EMR_HEADER] = &EmfPlayer::Header;
    t[EMR_EOF] = &EmfPlayer::Eof;
    t[EMR_POLYBEZIER] = t[EMR_POLYBEZIER16] = &EmfPlayer::PolyBezier;
    t[EMR_POLYBEZIERTO] = t[EMR_POLYBEZIERTO16] = &EmfPlayer::PolyBezierTo;
    t[EMR_POLYGON] = t[EMR_POLYGON16] = &EmfPlayer::Polygon;
    t[EMR_POLYLINE] = t[EMR_POLYLINE16] = &EmfPlayer::Polyline;
    t[EMR_POLYLINETO] = t[EMR_POLYLINETO16] = &EmfPlayer::PolylineTo;
    t[EMR_POLYPOLYLINE] = t[EMR_POLYPOLYLINE16] = &EmfPlayer::PolyPolyline;
    t[EMR_POLYPOLYGON] = t[EMR_POLYPOLYGON16] = &EmfPlayer::PolyPolygon;
    t[EMR_POLYDRAW] = t[EMR_POLYDRAW16] = &EmfPlayer::PolyDraw;
    t[EMR_SETWINDOWEXTEX] = &EmfPlayer::SetWindowExtEx;
    t[EMR_SETWINDOWORGEX] = &EmfPlayer::SetWindowOrgEx;
    t[EMR_SETVIEWPORTEXTEX] = &EmfPlayer::SetViewportExtEx;
    t[EMR_SETVIEWPORTORGEX] = &EmfPlayer::SetViewportOrgEx;
    t[EMR_SCALEVIEWPORTEXTEX] = &EmfPlayer::ScaleViewportExtEx;
    t[EMR_SCALEWINDOWEXTEX] = &EmfPlayer::ScaleWindowExtEx;
    t[EMR_SETMAPMODE] = &EmfPlayer::SetMapMode;
    t[EMR_SETBKMODE] = &EmfPlayer::SetBkMode;
    t[EMR_SETPOLYFILLMODE] = &EmfPlayer::SetPolyFillMode;
    t[EMR_SETROP2] = &EmfPlayer::SetRop2;
    t[EMR_SETSTRETCHBLTMODE] = &EmfPlayer::SetStretchBltMode;
    t[EMR_SETTEXTALIGN] = &EmfPlayer::SetTextAlign;
    t[EMR_SETTEXTCOLOR] = &EmfPlayer::SetTextColor;
    t[EMR_SETBKCOLOR] = &EmfPlayer::SetBkColor;
    t[EMR_SETARCDIRECTION] = &EmfPlayer::SetArcDirection;
    t[EMR_SETPIXELV] = &EmfPlayer::SetPixelV;
    t[EMR_MOVETOEX] = &EmfPlayer::MoveToEx;
    t[EMR_LINETO] = &EmfPlayer::LineTo;
    t[EMR_SAVEDC] = &EmfPlayer::SaveDC;
    t[EMR_RESTOREDC] = &EmfPlayer::RestoreDC;
    t[EMR_SETWORLDTRANSFORM] = &EmfPlayer::SetWorldTransform;
    t[EMR_MODIFYWORLDTRANSFORM] = &EmfPlayer::ModifyWorldTransform;
    t[EMR_SELECTOBJECT] = &EmfPlayer::SelectObject;
    t[EMR_DELETEOBJECT] = &EmfPlayer::DeleteObject;
    t[EMR_CREATEPEN] = &EmfPlayer::CreatePen;
    t[EMR_EXTCREATEPEN] = &EmfPlayer::ExtCreatePen;
    t[EMR_CREATEBRUSHINDIRECT] = &EmfPlayer::CreateBrushIndirect;
    // Monochrome and DIB pattern brushes go through one handler and share one minimum size below.
    t[EMR_CREATEDIBPATTERNBRUSHPT] = t[EMR_CREATEMONOBRUSH] = &EmfPlayer::CreateDibPatternBrush;
    t[EMR_CREATEPALETTE] = &EmfPlayer::CreatePalette;
    t[EMR_EXTCREATEFONTINDIRECTW] = &EmfPlayer::ExtCreateFontIndirectW;
    t[EMR_RECTANGLE] = &EmfPlayer::Rectangle;
    t[EMR_ROUNDRECT] = &EmfPlayer::RoundRect;
    t[EMR_ELLIPSE] = &EmfPlayer::Ellipse;
    t[EMR_ARC] = &EmfPlayer::Arc;
    t[EMR_ARCTO] = &EmfPlayer::ArcTo;
    t[EMR_CHORD] = &EmfPlayer::Chord;
    t[EMR_PIE] = &EmfPlayer::Pie;
    t[EMR_ANGLEARC] = &EmfPlayer::AngleArc;
    t[EMR_BEGINPATH] = &EmfPlayer::BeginPath;
    t[EMR_ENDPATH] = &EmfPlayer::EndPath;
    t[EMR_CLOSEFIGURE] = &EmfPlayer::CloseFigure;
    t[EMR_ABORTPATH] = &EmfPlayer::AbortPath;
    t[EMR_FILLPATH] = &EmfPlayer::FillPathRecord;
    t[EMR_STROKEPATH] = &EmfPlayer::StrokePathRecord;
    t[EMR_STROKEANDFILLPATH] = &EmfPlayer::StrokeAndFillPath;
    t[EMR_SELECTCLIPPATH] = &EmfPlayer::SelectClipPath;
    t[EMR_INTERSECTCLIPRECT] = &EmfPlayer::IntersectClipRect;
    t[EMR_EXCLUDECLIPRECT] = &EmfPlayer::ExcludeClipRect;
    t[EMR_OFFSETCLIPRGN] = &EmfPlayer::OffsetClipRgn;
    t[EMR_EXTSELECTCLIPRGN] = &EmfPlayer::ExtSelectClipRgn;
    t[EMR_FILLRGN] = &EmfPlayer::FillRgn;
    t[EMR_PAINTRGN] = &EmfPlayer::PaintRgn;
    t[EMR_EXTTEXTOUTW] = &EmfPlayer::ExtTextOutW;
    t[EMR_EXTTEXTOUTA] = &EmfPlayer::ExtTextOutA;
    t[EMR_BITBLT] = &EmfPlayer::BitBlt;
    t[EMR_STRETCHBLT] = &EmfPlayer::StretchBlt;
    t[EMR_STRETCHDIBITS] = &EmfPlayer::StretchDIBits;
    t[EMR_SETDIBITSTODEVICE] = &EmfPlayer::SetDIBitsToDevice;
    t[EMR_ALPHABLEND] = &EmfPlayer::AlphaBlend;
    t[EMR_TRANSPARENTBLT] = &EmfPlayer::TransparentBlt;
    t[EMR_GRADIENTFILL] = &EmfPlayer::GradientFill;
    t[EMR_SMALLTEXTOUT] = &EmfPlayer::SmallTextOut;
    t[EMR_SETMITERLIMIT] = &EmfPlayer::SetMiterLimit;
    t[EMR_SETMETARGN] = &EmfPlayer::SetMetaRgn;
    t[EMR_INVERTRGN] = &EmfPlayer::InvertRgn;
    t[EMR_FRAMERGN] = &EmfPlayer::FrameRgn;
    return t;
  }();
  return table;
}

// Sizes are bytes of the whole record. Play checks them before a handler runs, so a handler can
// read its fixed fields without running past the record. Variable parts such as point lists are
// still bounded by the reader, whose EReadError Play catches.
const std::array<uint16_t, 128>& EmfPlayer::MinimumSizes() {
  static const std::array<uint16_t, 128> table = [] {
    std::array<uint16_t, 128> t{};
    // 8 is just the type and size words: the default for records with no fixed fields of their own
    // and for types without a handler.
    t.fill(8);
    for (uint32_t type : {EMR_POLYBEZIER, EMR_POLYGON, EMR_POLYLINE, EMR_POLYBEZIERTO, EMR_POLYLINETO, EMR_POLYBEZIER16,
                          EMR_POLYGON16, EMR_POLYLINE16, EMR_POLYBEZIERTO16, EMR_POLYLINETO16, EMR_ANGLEARC,
                          EMR_POLYDRAW, EMR_POLYDRAW16})
      t[type] = 28;
    for (uint32_t type : {EMR_POLYPOLYLINE, EMR_POLYPOLYGON, EMR_POLYPOLYLINE16, EMR_POLYPOLYGON16, EMR_ROUNDRECT})
      t[type] = 32;
    for (uint32_t type : {EMR_SETWINDOWEXTEX, EMR_SETWINDOWORGEX, EMR_SETVIEWPORTEXTEX, EMR_SETVIEWPORTORGEX,
                          EMR_OFFSETCLIPRGN, EMR_MOVETOEX, EMR_LINETO, EMR_EXTSELECTCLIPRGN})
      t[type] = 16;
    for (uint32_t type : {EMR_SETMAPMODE, EMR_SETBKMODE, EMR_SETPOLYFILLMODE, EMR_SETROP2, EMR_SETSTRETCHBLTMODE,
                          EMR_SETTEXTALIGN, EMR_SETTEXTCOLOR, EMR_SETBKCOLOR, EMR_RESTOREDC, EMR_SELECTOBJECT,
                          EMR_DELETEOBJECT, EMR_SETARCDIRECTION, EMR_SELECTCLIPPATH, EMR_SETMITERLIMIT,
                          EMR_CREATEPALETTE})
      t[type] = 12;
    for (uint32_t type : {EMR_EXCLUDECLIPRECT, EMR_INTERSECTCLIPRECT, EMR_SCALEVIEWPORTEXTEX, EMR_SCALEWINDOWEXTEX,
                          EMR_CREATEBRUSHINDIRECT, EMR_ELLIPSE, EMR_RECTANGLE})
      t[type] = 24;
    for (uint32_t type : {EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE, EMR_FRAMERGN}) t[type] = 40;
    t[EMR_HEADER] = 88;
    t[EMR_EOF] = 20;
    t[EMR_SETPIXELV] = 20;
    t[EMR_SETWORLDTRANSFORM] = 32;
    t[EMR_MODIFYWORLDTRANSFORM] = 36;
    t[EMR_CREATEPEN] = 28;
    t[EMR_EXTCREATEPEN] = 52;
    t[EMR_CREATEMONOBRUSH] = t[EMR_CREATEDIBPATTERNBRUSHPT] = 32;
    t[EMR_EXTCREATEFONTINDIRECTW] = 104;
    // 76 with the rectangle, which ETO_NO_RECT leaves out
    t[EMR_EXTTEXTOUTA] = t[EMR_EXTTEXTOUTW] = 60;
    t[EMR_SMALLTEXTOUT] = 36;
    t[EMR_FILLRGN] = 32;
    t[EMR_INVERTRGN] = t[EMR_PAINTRGN] = 28;
    t[EMR_BITBLT] = 100;
    t[EMR_STRETCHBLT] = t[EMR_ALPHABLEND] = t[EMR_TRANSPARENTBLT] = 108;
    t[EMR_SETDIBITSTODEVICE] = 76;
    t[EMR_STRETCHDIBITS] = 80;
    t[EMR_GRADIENTFILL] = 36;
    return t;
  }();
  return table;
}

// Plays until the reader runs out, ended_ is set, or a handler throws a read error. Drawing done
// before a throw stays on the painter.
void EmfPlayer::Play(std::span<const uint8_t> bytes) {
  // Render hints are switched off so lines, text and scaled bitmaps land on whole pixels, without
  // blended edges.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // The base clip goes on before any record draws.
  ApplyClip();
  EmfRecordReader records(bytes);
  EmfRecord record;
  const auto& handlers = Handlers();
  // ended_ is checked before each record, so no record after the point it is set is read.
  while (!ended_ && records.Next(record)) {
    // The range check comes first because it also keeps the MinimumSizes lookup on the next line
    // inside its 128 entries.
    if (record.type >= handlers.size() || !handlers[record.type]) continue;
    // A record too short for its own fixed fields is left out, as one of an unknown type.
    if (record.bytes.size() < MinimumSizes()[record.type]) continue;
    // Each handler gets a fresh reader over its own record, positioned past the type and size
    // words at offset 8.
    ByteReader r(record.bytes);
    r.Seek(8);
    try {
      (this->*handlers[record.type])(record, r);
    } catch (const EReadError&) {
      break;  // counts or offsets past the record: the rest is not trusted
    }
  }
}

}  // namespace gdi::emf
