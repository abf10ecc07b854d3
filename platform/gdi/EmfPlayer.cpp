/*
 * Plays an enhanced metafile's records onto a QPainter. Play walks the records, leaves out unknown
 * types and records shorter than their fixed fields, and calls the member that Handlers maps each
 * type to, with a reader already past the type and size. The handlers share the drawing state
 * (state_: transforms, pen, brush, font, colours, modes, current point and clip), a bounded stack
 * of saved states, a table of created objects sized by the header, and a path bracket (path_) that
 * collects figures instead of drawing them while open. Logical coordinates reach output pixels
 * through ToOutput, and the painter's clip is rebuilt by ApplyClip after every clip change. A read
 * past a record's end throws EReadError, and that stops the whole playback.
 */
#include "platform/gdi/EmfPlayer.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

#include "platform/gdi/EmfBitmap.h"
#include "platform/gdi/EmfConstants.h"
#include "platform/rtl/ByteReader.h"

namespace gdi::emf {

namespace {

// Saved states and polygon counts beyond these only come from damaged records.
constexpr size_t kMaxSavedStates = 4096;
// A pen wider than this many output pixels covers any picture anyway.
constexpr double kMaxPenWidth = 8192;

// Takes the low three bytes of a COLORREF as red, green and blue; the top byte is ignored.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Two signed 32-bit coordinates, x first.
QPointF ReadPointL(ByteReader& r) {
  const double x = r.I32();
  const double y = r.I32();
  return QPointF(x, y);
}

// Where a record keeps its bitmap: the header's offset and size, the bits' offset and size.
void ReadBitmapPlacement(ByteReader& r, EmfBitmapFields& f) {
  // Read in this order: header offset, header size, bits offset, bits size. The records that use
  // it read their usage field before or after, as each record's layout puts it.
  f.offBmi = r.U32();
  f.cbBmi = r.U32();
  f.offBits = r.U32();
  f.cbBits = r.U32();
}

// Built from two corners, so right and bottom are kept as given. Example: 0, 0, 10, 5 gives a
// rectangle 10 wide and 5 high, and a reversed pair gives negative sizes until normalized.
QRectF ReadRectL(ByteReader& r) {
  const double l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
  return QRectF(QPointF(l, t), QPointF(rt, b));
}

// A NaN or infinite float becomes 0, so a transform built from record data stays finite.
float ReadFloat(ByteReader& r) {
  const uint32_t bits = r.U32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return std::isfinite(f) ? f : 0.0f;
}

// Six floats in the order eM11, eM12, eM21, eM22, eDx, eDy, which is also QTransform's argument
// order.
QTransform ReadXform(ByteReader& r) {
  const double m11 = ReadFloat(r), m12 = ReadFloat(r), m21 = ReadFloat(r), m22 = ReadFloat(r);
  const double dx = ReadFloat(r), dy = ReadFloat(r);
  return QTransform(m11, m12, m21, m22, dx, dy);
}

// count points of 16 or 32 bits each; the count is checked against the data first.
QPolygonF ReadPoints(ByteReader& r, uint32_t count, bool small) {
  // The count is compared by division, so count × size cannot overflow. Example: 10 bytes left
  // with 32-bit points allows 1 point, and a count of 2 throws.
  const size_t size = small ? 4 : 8;
  if (count > r.Remaining() / size) throw EReadError();
  QPolygonF points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (small) {
      const double x = r.I16();
      const double y = r.I16();
      points.push_back(QPointF(x, y));
    } else {
      points.push_back(ReadPointL(r));
    }
  }
  return points;
}

// Codes not listed, among them R2_COPYPEN, draw normally. R2_NOP never reaches this, because
// FillPath and StrokePath return before drawing.
QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// True only for scales and translations, under which a rectangle maps to a rectangle.
bool AxisAligned(const QTransform& t) { return t.m12() == 0 && t.m21() == 0 && !t.isRotating(); }

// Qt builds no region from a polygon spanning more than about a hundred thousand pixels (it
// answers an empty one and leaks its working memory), and its time grows with the square of
// the rows a slanted edge crosses.  So a polygon is first cut to the drawing's area, widened a
// little so that no edge of the cut falls on a pixel that is drawn.  Cutting to a convex area
// keeps the winding number of every point inside it, so both fill rules keep the same inside.
// (An offset applied later brings in nothing from beyond the area: nothing was kept there.)
constexpr int kRegionMargin = 2;

// The part of a polygon on one side of the line `axis` = `limit` (x for axis 0, y for 1):
// the low side when `low`, else the high side.
QPolygonF CutAtLine(const QPolygonF& in, int axis, double limit, bool low) {
  // Picks the coordinate that the cut line tests.
  const auto coord = [axis](const QPointF& p) { return axis == 0 ? p.x() : p.y(); };
  // A point on the line counts as inside, so edges lying on the limit are kept.
  const auto inside = [&](const QPointF& p) { return low ? coord(p) <= limit : coord(p) >= limit; };
  const auto crossing = [&](const QPointF& a, const QPointF& b) {
    // Called only for an edge with one end inside and one outside, so the two coordinates differ
    // and the division is never by zero.
    const double t = (limit - coord(a)) / (coord(b) - coord(a));
    return axis == 0 ? QPointF(limit, a.y() + t * (b.y() - a.y())) : QPointF(a.x() + t * (b.x() - a.x()), limit);
  };
  QPolygonF out;
  // Each edge runs from the previous vertex, wrapping to the last, to the current one. Example,
  // keeping x ≤ 5: an edge from (0,0) to (10,10) adds its crossing (5,5). An empty input gives an
  // empty output.
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QPointF& prev = in[(i + in.size() - 1) % in.size()];
    const QPointF& cur = in[i];
    if (inside(cur)) {
      if (!inside(prev)) out << crossing(prev, cur);
      out << cur;
    } else if (inside(prev)) {
      out << crossing(prev, cur);
    }
  }
  return out;
}

QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRect& area) {
  // Widened by kRegionMargin on each side of the drawing's bounds.
  const QRectF bounds = QRectF(area).adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin);
  QPolygonF cut;
  for (const QPointF& p : polygon)
    if (std::isfinite(p.x()) && std::isfinite(p.y())) cut << p;
  cut = CutAtLine(cut, 0, bounds.left(), false);
  cut = CutAtLine(cut, 0, bounds.right(), true);
  cut = CutAtLine(cut, 1, bounds.top(), false);
  cut = CutAtLine(cut, 1, bounds.bottom(), true);
  // Fewer than three points after cutting enclose nothing.
  if (cut.size() < 3) return QRegion();
  // Rounded to whole pixels here; the fill rule decides which parts are inside.
  return QRegion(cut.toPolygon(), rule);
}

}  // namespace

// The reference device's pixels per millimetre come from the header, and stay at their defaults
// when either size is not positive. The object table gets the number of handles the header
// declares.
EmfPlayer::EmfPlayer(QPainter& painter, const EnhMetaHeader& header, const QTransform& deviceToOutput,
                     const QRegion& baseClip)
    : painter_(painter), header_(header), deviceToOutput_(deviceToOutput), baseClip_(baseClip), objects_(header.handles) {
  if (header.millimetersCx > 0 && header.deviceCx > 0)
    reference_.pixelsPerMmX = static_cast<double>(header.deviceCx) / header.millimetersCx;
  if (header.millimetersCy > 0 && header.deviceCy > 0)
    reference_.pixelsPerMmY = static_cast<double>(header.deviceCy) / header.millimetersCy;
}

// Example: 1920 device pixels over 480 mm give px = 0.04 per hundredth of a millimetre. A frame
// from 0 to 10000 spans 400 units; an output rect from 0 to 199 is 200 wide, so sx = 0.5 and dx =
// 0. A zero-width frame, or no millimetre size, gives scale 1.
QTransform EmfPlayer::FrameToRect(const EnhMetaHeader& h, const TRect& rect) {
  // The frame is in hundredths of a millimetre; the reference device turns it into the
  // recording's device units.
  const double px = h.millimetersCx > 0 ? static_cast<double>(h.deviceCx) / (h.millimetersCx * 100.0) : 0;
  const double py = h.millimetersCy > 0 ? static_cast<double>(h.deviceCy) / (h.millimetersCy * 100.0) : 0;
  const double fx0 = h.frame.Left * px, fx1 = h.frame.Right * px;
  const double fy0 = h.frame.Top * py, fy1 = h.frame.Bottom * py;
  // The output rectangle's edges are inclusive, hence the + 1.
  const double outW = static_cast<double>(rect.Right) - rect.Left + 1;
  const double outH = static_cast<double>(rect.Bottom) - rect.Top + 1;
  const double sx = fx1 != fx0 ? outW / (fx1 - fx0) : 1;
  const double sy = fy1 != fy0 ? outH / (fy1 - fy0) : 1;
  return QTransform(sx, 0, 0, sy, rect.Left - fx0 * sx, rect.Top - fy0 * sy);
}

// Built once, on first use, as a function-local static. Types at 128 or above and empty slots are
// skipped by Play.
const std::array<EmfPlayer::Handler, 128>& EmfPlayer::Handlers() {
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

// The bytes of each record's fixed fields, the 8-byte type and size included, and 8 for records
// with no parameters. Example: a polyline needs 8 + 16 (bounds) + 4 (count) = 28, and a
// polypolygon 4 more for its second count.
const std::array<uint16_t, 128>& EmfPlayer::MinimumSizes() {
  static const std::array<uint16_t, 128> table = [] {
    std::array<uint16_t, 128> t{};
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
    t[EMR_EXTTEXTOUTA] = t[EMR_EXTTEXTOUTW] = 76;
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

// Antialiasing is off, so shapes and text land on whole pixels. The base clip is applied before
// the first record. The loop ends at the EOF record, at the last record, or at the first read
// error.
void EmfPlayer::Play(std::span<const uint8_t> bytes) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  ApplyClip();
  EmfRecordReader records(bytes);
  EmfRecord record;
  const auto& handlers = Handlers();
  while (!ended_ && records.Next(record)) {
    // Handlers is indexed by type, so larger types, and types without a handler, are skipped
    // without reading.
    if (record.type >= handlers.size() || !handlers[record.type]) continue;
    // A record too short for its own fixed fields is left out, as one of an unknown type.
    if (record.bytes.size() < MinimumSizes()[record.type]) continue;
    ByteReader r(record.bytes);
    // Handlers start after the type and size fields.
    r.Seek(8);
    try {
      (this->*handlers[record.type])(record, r);
    } catch (const EReadError&) {
      break;  // counts or offsets past the record: the rest is not trusted
    }
  }
}

// ---- geometry ----------------------------------------------------------------------------

QTransform EmfPlayer::ToOutput() const { return state_.world * state_.PageToDevice(reference_) * deviceToOutput_; }

// An axis-aligned mapping gives one rectangle in rounded output pixels, with the right and bottom
// edges left out. Example: logical (0,0) to (10,10) under the identity covers pixels 0 to 9. The
// clamp keeps lround within int. Any other mapping goes through PolygonRegion, cut to the base
// clip's bounds.
QRegion EmfPlayer::RectRegion(const QRectF& logical) const {
  const QTransform t = ToOutput();
  if (AxisAligned(t)) {
    const QRectF r = t.mapRect(logical.normalized());
    const int l = static_cast<int>(std::lround(std::clamp(r.left(), -1e8, 1e8)));
    const int tp = static_cast<int>(std::lround(std::clamp(r.top(), -1e8, 1e8)));
    const int rt = static_cast<int>(std::lround(std::clamp(r.right(), -1e8, 1e8)));
    const int b = static_cast<int>(std::lround(std::clamp(r.bottom(), -1e8, 1e8)));
    return QRegion(QRect(QPoint(l, tp), QPoint(rt - 1, b - 1)));
  }
  return PolygonRegion(t.map(QPolygonF(logical)), Qt::OddEvenFill, baseClip_.boundingRect());
}

// A box shape's outline in output pixels.  The system draws right and bottom edges one pixel
// inside the box, so the box shrinks by one output pixel when the mapping keeps axes.
QPainterPath EmfPlayer::BoxPath(const QRectF& logical, bool shrink) const {
  const QTransform t = ToOutput();
  QPainterPath p;
  if (AxisAligned(t)) {
    QRectF r = t.mapRect(logical.normalized());
    // Inside a path bracket the box is kept at full size. A side under one pixel is not shrunk.
    // Example: a 10 × 10 box is drawn as 9 × 9.
    if (shrink && !path_.Open()) r.adjust(0, 0, r.width() >= 1 ? -1 : 0, r.height() >= 1 ? -1 : 0);
    p.addRect(r);
  } else {
    p.addPolygon(t.map(QPolygonF(logical.normalized())));
    p.closeSubpath();
  }
  return p;
}

// A geometric width is scaled by the square root of the transform's area factor. Example: a
// uniform scale of 2 gives a determinant of 4, so a width of 3 becomes 6. Cosmetic pens have width
// 0, and widths are capped at kMaxPenWidth.
QPen EmfPlayer::MakePen() const {
  const EmfPen* pen = state_.pen.get();
  if (!pen || pen->IsNull()) return QPen(Qt::NoPen);
  const QTransform t = ToOutput();
  const double scale = std::sqrt(std::fabs(t.determinant()));
  double width = pen->cosmetic ? 0 : std::round(pen->width * scale);
  width = std::min(width, kMaxPenWidth);
  QPen q(ToQColor(pen->color));
  // Widths up to one pixel draw as Qt's one-pixel pen with flat ends.
  const bool thin = width <= 1;
  q.setWidthF(thin ? 0 : width);  // zero: one pixel, whatever the transform
  const uint32_t cap = pen->style & PS_ENDCAP_MASK, join = pen->style & PS_JOIN_MASK;
  q.setCapStyle(thin ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
  q.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
  // miterLimit_ is the value from SetMiterLimit; it is not part of the saved state.
  q.setMiterLimit(miterLimit_);
  // Dash lengths: in pixels for cosmetic pens, in pen widths for geometric ones.
  QList<qreal> dashes;
  switch (pen->Style()) {
    case PS_DASH: dashes = thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1}; break;
    case PS_DOT: dashes = thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1}; break;
    case PS_DASHDOT: dashes = thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1}; break;
    case PS_DASHDOTDOT: dashes = thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1}; break;
    case PS_ALTERNATE: dashes = {1, 1}; break;
    case PS_USERSTYLE:
      // Each dash is at least 0.1. For a thin pen the user lengths are scaled into pixels; for a
      // geometric pen they are divided by the pen width, since Qt counts dashes in widths.
      for (double d : pen->userDashes) dashes.push_back(std::max(0.1, thin ? d * scale : d / std::max(1.0, pen->width)));
      // Qt wants dash and gap pairs, so an odd list repeats its last value. Example: {4, 2, 6}
      // becomes {4, 2, 6, 6}.
      if (dashes.size() % 2) dashes.push_back(dashes.back());
      break;
    default: break;
  }
  if (!dashes.isEmpty()) {
    q.setDashPattern(dashes);
    // Flat ends keep each dash at its pattern length; round or square ends would lengthen it.
    if (!thin) q.setCapStyle(Qt::FlatCap);
  }
  return q;
}

// A hatch index above 5 fills solid.
QBrush EmfPlayer::MakeBrush() const {
  const EmfBrush* b = state_.brush.get();
  if (!b || b->IsNull()) return QBrush(Qt::NoBrush);
  switch (b->style) {
    case BS_HATCHED: {
      static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      return QBrush(ToQColor(b->color), b->hatch < 6 ? kHatch[b->hatch] : Qt::SolidPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
      if (!b->pattern.isNull()) {
        if (!b->monochrome) return QBrush(b->pattern);
        // A two-colour pattern takes the text and background colours.
        QImage p = b->pattern.convertToFormat(QImage::Format_Indexed8);
        // The pattern is used as it is unless its conversion to indexed colour yields at least one
        // colour entry.
        if (p.colorCount() >= 1) {
          QImage mono = b->pattern;
          for (int y = 0; y < mono.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(mono.scanLine(y));
            // A pixel whose grey level is below 128 takes the text colour and any other the
            // background colour, read at drawing time.
            for (int x = 0; x < mono.width(); ++x)
              row[x] = (qGray(row[x]) < 128 ? ToQColor(state_.textColor) : ToQColor(state_.bkColor)).rgb();
          }
          return QBrush(mono);
        }
      }
      // A pattern that did not decode fills with the brush's colour.
      return QBrush(ToQColor(b->color));
    default: return QBrush(ToQColor(b->color));
  }
}

// Opaque background mode and its colour fill the gaps of hatches and dashes; transparent mode
// leaves them.
void EmfPlayer::ApplyRop2() {
  painter_.setCompositionMode(Rop2Mode(state_.rop2));
  painter_.setBackgroundMode(state_.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(ToQColor(state_.bkColor));
}

// The painter's clip is the base clip, narrowed by the meta region and then by the metafile's clip
// when each exists.
void EmfPlayer::ApplyClip() {
  QRegion region = state_.metaClip ? baseClip_.intersected(*state_.metaClip) : baseClip_;
  if (state_.clip) region = region.intersected(*state_.clip);
  painter_.setClipRegion(region);
}

// Without a clip of its own, the metafile combines with the meta region, or else with the base
// clip. Example: RGN_OR with no clip yet unites the base clip with the region. An unknown mode
// changes nothing.
void EmfPlayer::CombineClip(const QRegion& region, int mode) {
  const QRegion current = state_.clip ? *state_.clip : state_.metaClip ? *state_.metaClip : baseClip_;
  switch (mode) {
    case RGN_AND: state_.clip = current.intersected(region); break;
    case RGN_OR: state_.clip = current.united(region); break;
    case RGN_XOR: state_.clip = current.xored(region); break;
    case RGN_DIFF: state_.clip = current.subtracted(region); break;
    case RGN_COPY: state_.clip = region; break;
    default: return;
  }
  ApplyClip();
}

// The fill rule comes from the polygon fill mode: WINDING gives Qt's winding rule, anything else
// odd-even.
void EmfPlayer::FillPath(const QPainterPath& path) {
  if (state_.rop2 == R2_NOP) return;
  ApplyRop2();
  QPainterPath p = path;
  p.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  painter_.fillPath(p, MakeBrush());
}

// A null pen draws nothing, and the raster operation is set only when something will be drawn.
void EmfPlayer::StrokePath(const QPainterPath& path) {
  if (state_.rop2 == R2_NOP) return;
  const QPen pen = MakePen();
  if (pen.style() == Qt::NoPen) return;
  ApplyRop2();
  painter_.strokePath(path, pen);
}

// While a bracket is open the figure joins the path and nothing is drawn. Fill comes before
// stroke, so the outline lies on top.
void EmfPlayer::DrawClosed(const QPainterPath& figure, bool fill) {
  if (path_.Open()) {
    path_.AddClosed(figure);
    return;
  }
  if (fill) FillPath(figure);
  StrokePath(figure);
}

void EmfPlayer::DrawOpen(const QPainterPath& figure) {
  if (path_.Open()) {
    path_.AddOpen(figure);
    return;
  }
  StrokePath(figure);
}

// closeKind: 0 open arc, 1 chord, 2 pie.  connect: start with a line from the current point.
QPainterPath EmfPlayer::ArcPath(const QRectF& boxIn, QPointF start, QPointF end, int closeKind, bool connect) const {
  const QRectF box = boxIn.normalized();
  const QPointF c = box.center();
  const double rx = box.width() / 2, ry = box.height() / 2;
  auto angleOf = [&](QPointF p) {
    if (rx <= 0 || ry <= 0) return 0.0;
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
  };
  const double a0 = angleOf(start), a1 = angleOf(end);
  // Counter-clockwise as the output shows it: a mapping that flips one axis turns it.
  bool ccw = state_.arcDirection != AD_CLOCKWISE;
  // A mapping that mirrors one axis, through page or world, turns the direction seen on output.
  if (state_.PageToDevice(reference_).determinant() * state_.world.determinant() < 0) ccw = !ccw;
  // The sweep is brought into (0, 360], so equal start and end angles draw a full ellipse.
  double sweep = ccw ? a1 - a0 : a0 - a1;
  while (sweep <= 0) sweep += 360;
  while (sweep > 360) sweep -= 360;
  // Qt's positive angles run counter-clockwise, so a clockwise arc takes a negative sweep.
  if (!ccw) sweep = -sweep;
  QPainterPath p;
  const QPointF first(c.x() + rx * std::cos(a0 * M_PI / 180), c.y() - ry * std::sin(a0 * M_PI / 180));
  // ArcTo draws a line from the current point to the arc's start; a pie starts at the centre.
  if (connect) {
    p.moveTo(state_.current);
    p.lineTo(first);
  } else if (closeKind == 2) {
    p.moveTo(c);
    p.lineTo(first);
  } else {
    p.moveTo(first);
  }
  p.arcTo(box, a0, sweep);
  if (closeKind == 2) p.lineTo(c);
  if (closeKind != 0) p.closeSubpath();
  // The path is built in logical units and mapped as a whole, so a rotating transform turns the
  // ellipse too.
  return ToOutput().map(p);
}

// ---- header, end, states -----------------------------------------------------------------

void EmfPlayer::Header(const EmfRecord&, ByteReader&) {}
// Play checks ended_ before reading the next record, so nothing after EOF is played.
void EmfPlayer::Eof(const EmfRecord&, ByteReader&) { ended_ = true; }

// A save beyond kMaxSavedStates is dropped. A later restore then finds an older state than the
// record intended.
void EmfPlayer::SaveDC(const EmfRecord&, ByteReader&) {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

// Only negative counts restore. Example: with three saves, -2 restores the second and leaves one
// on the stack. A count beyond the stack, zero or a positive count is ignored. The clip is part of
// the state, so it is reapplied.
void EmfPlayer::RestoreDC(const EmfRecord&, ByteReader& r) {
  const int32_t relative = r.I32();
  if (relative >= 0) return;
  const uint64_t back = static_cast<uint64_t>(-static_cast<int64_t>(relative));
  if (back > saved_.size()) return;
  state_ = saved_[saved_.size() - back];
  saved_.resize(saved_.size() - back);
  ApplyClip();
}

// The reference device is passed so that physical map modes can turn millimetres into its pixels.
void EmfPlayer::SetMapMode(const EmfRecord&, ByteReader& r) { state_.SetMapMode(r.I32(), reference_); }
void EmfPlayer::SetWindowExtEx(const EmfRecord&, ByteReader& r) {
  const QPointF p = ReadPointL(r);
  state_.SetWindowExt(QSizeF(p.x(), p.y()));
}
void EmfPlayer::SetViewportExtEx(const EmfRecord&, ByteReader& r) {
  const QPointF p = ReadPointL(r);
  state_.SetViewportExt(QSizeF(p.x(), p.y()));
}
void EmfPlayer::SetWindowOrgEx(const EmfRecord&, ByteReader& r) { state_.SetWindowOrg(ReadPointL(r)); }
void EmfPlayer::SetViewportOrgEx(const EmfRecord&, ByteReader& r) { state_.SetViewportOrg(ReadPointL(r)); }
void EmfPlayer::ScaleViewportExtEx(const EmfRecord&, ByteReader& r) {
  // Numerator and denominator pairs for x, then for y.
  const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
  state_.ScaleViewportExt(xn, xd, yn, yd);
}
void EmfPlayer::ScaleWindowExtEx(const EmfRecord&, ByteReader& r) {
  const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
  state_.ScaleWindowExt(xn, xd, yn, yd);
}
void EmfPlayer::SetBkMode(const EmfRecord&, ByteReader& r) { state_.bkMode = r.I32(); }
void EmfPlayer::SetPolyFillMode(const EmfRecord&, ByteReader& r) { state_.polyFillMode = r.I32(); }
void EmfPlayer::SetRop2(const EmfRecord&, ByteReader& r) { state_.rop2 = r.I32(); }
void EmfPlayer::SetStretchBltMode(const EmfRecord&, ByteReader& r) { state_.stretchMode = r.I32(); }
void EmfPlayer::SetTextAlign(const EmfRecord&, ByteReader& r) { state_.textAlign = r.U32(); }
// Only the low three bytes are kept as the colour.
void EmfPlayer::SetTextColor(const EmfRecord&, ByteReader& r) { state_.textColor = r.U32() & 0xFFFFFF; }
void EmfPlayer::SetBkColor(const EmfRecord&, ByteReader& r) { state_.bkColor = r.U32() & 0xFFFFFF; }
void EmfPlayer::SetArcDirection(const EmfRecord&, ByteReader& r) { state_.arcDirection = r.I32(); }

void EmfPlayer::SetWorldTransform(const EmfRecord&, ByteReader& r) {
  const QTransform x = ReadXform(r);
  // A transform that cannot be inverted is ignored and the old one stays.
  if (x.isInvertible()) state_.world = x;
}

void EmfPlayer::ModifyWorldTransform(const EmfRecord&, ByteReader& r) {
  const QTransform x = ReadXform(r);
  // The mode follows the six floats.
  const int32_t mode = r.I32();
  QTransform result = state_.world;
  switch (mode) {
    case MWT_IDENTITY: result = QTransform(); break;
    // In Qt's order, x * world applies x before the current world transform.
    case MWT_LEFTMULTIPLY: result = x * state_.world; break;
    case MWT_RIGHTMULTIPLY: result = state_.world * x; break;
    case MWT_SET: result = x; break;
    default: return;
  }
  if (result.isInvertible()) state_.world = result;
}

// ---- objects -----------------------------------------------------------------------------

void EmfPlayer::SelectObject(const EmfRecord&, ByteReader& r) {
  // An index that holds no pen, brush or font (empty, deleted or a palette) leaves the state as it
  // is.
  const EmfObject o = objects_.Get(r.U32());
  switch (o.kind) {
    case EmfObjectKind::Pen: state_.pen = o.pen; break;
    case EmfObjectKind::Brush: state_.brush = o.brush; break;
    case EmfObjectKind::Font: state_.font = o.font; break;
    default: break;
  }
}

void EmfPlayer::DeleteObject(const EmfRecord&, ByteReader& r) { objects_.Remove(r.U32()); }

// Reads the index, style, the pen width's x (its y is skipped) and the colour. Width 0 makes a
// cosmetic pen, and a negative width counts by its size.
void EmfPlayer::CreatePen(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  auto pen = std::make_shared<EmfPen>();
  pen->style = r.U32();
  const int32_t width = r.I32();
  r.Skip(4);
  pen->color = r.U32() & 0xFFFFFF;
  pen->width = std::abs(static_cast<double>(width));
  pen->cosmetic = width == 0;
  objects_.Put(index, EmfObject{EmfObjectKind::Pen, std::move(pen), {}, {}});
}

void EmfPlayer::ExtCreatePen(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  r.Skip(16);  // the pattern bitmap of a pen is drawn as the pen's colour
  auto pen = std::make_shared<EmfPen>();
  pen->style = r.U32();
  const uint32_t width = r.U32();
  const uint32_t brushStyle = r.U32();
  pen->color = r.U32() & 0xFFFFFF;
  r.Skip(4);
  const uint32_t entries = r.U32();
  // Only a geometric pen keeps its width; any other type is cosmetic.
  pen->cosmetic = (pen->style & PS_TYPE_MASK) != PS_GEOMETRIC;
  pen->width = pen->cosmetic ? 0 : static_cast<double>(width);
  // A pen whose brush is null draws nothing, so its style becomes PS_NULL.
  if (brushStyle == BS_NULL) pen->style = (pen->style & ~PS_STYLE_MASK) | PS_NULL;
  // User dashes are read only when the record holds them all, and 16 at most; otherwise the pen
  // has none.
  if (pen->Style() == PS_USERSTYLE && entries <= r.Remaining() / 4 && entries <= 16)
    for (uint32_t i = 0; i < entries; ++i) pen->userDashes.push_back(r.U32());
  objects_.Put(index, EmfObject{EmfObjectKind::Pen, std::move(pen), {}, {}});
}

void EmfPlayer::CreateBrushIndirect(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  auto brush = std::make_shared<EmfBrush>();
  brush->style = r.U32();
  brush->color = r.U32() & 0xFFFFFF;
  brush->hatch = r.U32();
  objects_.Put(index, EmfObject{EmfObjectKind::Brush, {}, std::move(brush), {}});
}

// The usage field comes before the bitmap placement in these records.
void EmfPlayer::CreateDibPatternBrush(const EmfRecord& rec, ByteReader& r) {
  const uint32_t index = r.U32();
  EmfBitmapFields f;
  f.usage = r.U32();
  ReadBitmapPlacement(r, f);
  auto brush = std::make_shared<EmfBrush>();
  brush->style = BS_DIBPATTERNPT;
  brush->pattern = EmfBitmap::Decode(rec.bytes, f);
  // Only a mono-brush record whose bitmap EmfBitmap::IsMonochrome accepts takes the text and
  // background colours.
  brush->monochrome = rec.type == EMR_CREATEMONOBRUSH && EmfBitmap::IsMonochrome(rec.bytes, f);
  // The colour MakeBrush falls back to when the pattern did not decode.
  brush->color = kBlack;
  objects_.Put(index, EmfObject{EmfObjectKind::Brush, {}, std::move(brush), {}});
}

// Without this entry, selecting the index would act on whatever object was there before.
void EmfPlayer::CreatePalette(const EmfRecord&, ByteReader& r) {
  // Kept so that the slot is taken; playback draws in true colour.
  objects_.Put(r.U32(), EmfObject{EmfObjectKind::Palette, {}, {}, {}});
}

// Reads the logical font's fields in record order.
void EmfPlayer::ExtCreateFontIndirectW(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  auto font = std::make_shared<EmfFont>();
  font->height = r.I32();
  font->width = r.I32();
  font->escapement = r.I32();
  r.Skip(4);  // orientation
  font->weight = r.I32();
  font->italic = r.U8() != 0;
  font->underline = r.U8() != 0;
  font->strikeOut = r.U8() != 0;
  font->charSet = r.U8();
  // Skips the four one-byte fields after the character set.
  r.Skip(4);
  char16_t face[32] = {};
  int n = 0;
  // Up to 32 UTF-16 units, stopping at a NUL or at the end of the record; n leaves the NUL out.
  for (; n < 32 && r.Remaining() >= 2; ++n) {
    face[n] = r.U16();
    if (!face[n]) break;
  }
  font->faceName = QString::fromUtf16(face, n);
  // INT32_MIN is replaced by 0.
  if (font->height == INT32_MIN) font->height = 0;
  objects_.Put(index, EmfObject{EmfObjectKind::Font, {}, {}, std::move(font)});
}

// ---- lines and shapes --------------------------------------------------------------------

void EmfPlayer::MoveToEx(const EmfRecord&, ByteReader& r) {
  // The current point stays in logical units; the path bracket receives it mapped.
  state_.current = ReadPointL(r);
  if (path_.Open()) path_.MoveTo(Map(state_.current));
}

void EmfPlayer::LineTo(const EmfRecord&, ByteReader& r) {
  const QPointF to = ReadPointL(r);
  if (path_.Open()) {
    // The bracket also gets the mapped start point.
    path_.LineTo(Map(to), Map(state_.current));
  } else {
    QPainterPath p(Map(state_.current));
    p.lineTo(Map(to));
    StrokePath(p);
  }
  // Moves in a bracket and out of it alike, so the next line starts where this one ended.
  state_.current = to;
}

void EmfPlayer::Polyline(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  // Skips the bounds. A polyline of one point draws nothing.
  const QPolygonF pts = ReadPoints(r, r.U32(), rec.type == EMR_POLYLINE16);
  if (pts.size() < 2) return;
  QPainterPath p;
  p.addPolygon(ToOutput().map(pts));
  DrawOpen(p);
}

void EmfPlayer::PolylineTo(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ReadPoints(r, r.U32(), rec.type == EMR_POLYLINETO16);
  if (pts.isEmpty()) return;
  const QTransform t = ToOutput();
  if (path_.Open()) {
    // Each point becomes one line in the bracket, given with the mapped current point as well.
    for (const QPointF& q : pts) path_.LineTo(t.map(q), t.map(state_.current));
  } else {
    QPainterPath p(t.map(state_.current));
    for (const QPointF& q : pts) p.lineTo(t.map(q));
    StrokePath(p);
  }
  // The current point becomes the last point, in logical units.
  state_.current = pts.back();
}

// The first point, then curves of three points each; points left over are ignored. Example: 7
// points make 2 curves, and 6 points make 1 curve with the last 2 unused.
void EmfPlayer::PolyBezier(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ToOutput().map(ReadPoints(r, r.U32(), rec.type == EMR_POLYBEZIER16));
  if (pts.size() < 4) return;
  QPainterPath p(pts[0]);
  for (qsizetype i = 1; i + 2 < pts.size(); i += 3) p.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
  DrawOpen(p);
}

void EmfPlayer::PolyBezierTo(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF logical = ReadPoints(r, r.U32(), rec.type == EMR_POLYBEZIERTO16);
  if (logical.size() < 3) return;
  const QPolygonF pts = ToOutput().map(logical);
  const QPointF start = Map(state_.current);
  if (path_.Open()) {
    for (qsizetype i = 0; i + 2 < pts.size(); i += 3) path_.CubicTo(pts[i], pts[i + 1], pts[i + 2], start);
  } else {
    QPainterPath p(start);
    for (qsizetype i = 0; i + 2 < pts.size(); i += 3) p.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    StrokePath(p);
  }
  // The last point of the last whole curve. Example: 7 points give index 7 / 3 × 3 - 1 = 5.
  state_.current = logical[(logical.size() / 3) * 3 - 1];
}

void EmfPlayer::Polygon(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ReadPoints(r, r.U32(), rec.type == EMR_POLYGON16);
  // Two points still make a closed figure, drawn as a line there and back.
  if (pts.size() < 2) return;
  QPainterPath p;
  p.addPolygon(ToOutput().map(pts));
  p.closeSubpath();
  DrawClosed(p, true);
}

// PolyPolygon and PolyPolyline: counts first, then every figure's points.
void EmfPlayer::Polys(ByteReader& r, bool small, bool closed) {
  r.Skip(16);
  const uint32_t figures = r.U32();
  const uint32_t total = r.U32();
  // Each count takes 4 bytes, so the figure count is checked against the data before the vector is
  // sized.
  if (figures > r.Remaining() / 4) throw EReadError();
  std::vector<uint32_t> counts(figures);
  uint64_t sum = 0;
  for (auto& c : counts) sum += (c = r.U32());
  // The counts are summed in 64 bits, so many large counts cannot wrap past the declared total.
  if (sum > total) throw EReadError();
  const QTransform t = ToOutput();
  QPainterPath p;
  for (uint32_t c : counts) {
    const QPolygonF pts = t.map(ReadPoints(r, c, small));
    // Figures with no points add nothing.
    if (pts.isEmpty()) continue;
    p.addPolygon(pts);
    if (closed) p.closeSubpath();
  }
  if (closed)
    DrawClosed(p, true);
  else
    DrawOpen(p);
}

void EmfPlayer::PolyPolyline(const EmfRecord& rec, ByteReader& r) { Polys(r, rec.type == EMR_POLYPOLYLINE16, false); }
void EmfPlayer::PolyPolygon(const EmfRecord& rec, ByteReader& r) { Polys(r, rec.type == EMR_POLYPOLYGON16, true); }

// Points, then one type byte for each: move, line or Bézier point, possibly closing the figure.
void EmfPlayer::PolyDraw(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const uint32_t count = r.U32();
  const QPolygonF logical = ReadPoints(r, count, rec.type == EMR_POLYDRAW16);
  // One type byte for each point, read right after the points.
  const auto types = r.Take(count);
  const QTransform t = ToOutput();
  // The figure starts at the current point, as a line or Bézier type may need it.
  QPainterPath p(t.map(state_.current));
  QPointF current = state_.current;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t kind = types[i] & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      p.moveTo(t.map(logical[i]));
    } else if (kind == PT_LINETO) {
      p.lineTo(t.map(logical[i]));
    } else if (kind == PT_BEZIERTO && i + 2 < count) {
      p.cubicTo(t.map(logical[i]), t.map(logical[i + 1]), t.map(logical[i + 2]));
      i += 2;
    } else {
      return;  // a type the record may not hold: the system refuses the whole record
    }
    // After a Bézier, i stands on its third point. Example: types move, line, bezier, bezier,
    // bezier make a curve through points 2 to 4 and leave the current point at point 4.
    current = logical[i];
    if (types[i] & PT_CLOSEFIGURE) p.closeSubpath();
  }
  // The current point changes only when the whole record is accepted.
  state_.current = current;
  DrawOpen(p);
}

// Drawn one pixel inside on the right and bottom when the mapping keeps axes.
void EmfPlayer::Rectangle(const EmfRecord&, ByteReader& r) { DrawClosed(BoxPath(ReadRectL(r), true), true); }

void EmfPlayer::RoundRect(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r).normalized();
  const double cx = r.I32(), cy = r.I32();
  QPainterPath p;
  // Corner width and height are halved into radii, then capped at half the box, so oversized
  // corners make an ellipse.
  p.addRoundedRect(box, std::min(std::fabs(cx) / 2, box.width() / 2), std::min(std::fabs(cy) / 2, box.height() / 2));
  DrawClosed(ToOutput().map(p), true);
}

void EmfPlayer::Ellipse(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r).normalized();
  const QTransform t = ToOutput();
  QPainterPath p;
  // Shrunk like BoxPath, for output matching Rectangle. Inside a bracket, or under a rotating
  // mapping, the full ellipse is kept.
  if (AxisAligned(t) && !path_.Open()) {
    QRectF o = t.mapRect(box);
    o.adjust(0, 0, o.width() >= 1 ? -1 : 0, o.height() >= 1 ? -1 : 0);
    p.addEllipse(o);
  } else {
    QPainterPath l;
    l.addEllipse(box);
    p = t.map(l);
  }
  DrawClosed(p, true);
}

void EmfPlayer::Arc(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  DrawOpen(ArcPath(box, s, e, 0, false));
}

// The new current point is the arc's end, mapped back from output into logical units.
void EmfPlayer::ArcTo(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  const QPainterPath p = ArcPath(box, s, e, 0, true);
  DrawOpen(p);
  const QTransform inv = ToOutput().inverted();
  state_.current = inv.map(p.currentPosition());
}

void EmfPlayer::Chord(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  DrawClosed(ArcPath(box, s, e, 1, false), true);
}

void EmfPlayer::Pie(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  DrawClosed(ArcPath(box, s, e, 2, false), true);
}

// QPainterPath::arcTo joins the current point to the arc's start with a line. The sweep is clamped
// to ten turns either way, and the radius is unsigned, so it is never negative.
void EmfPlayer::AngleArc(const EmfRecord&, ByteReader& r) {
  const QPointF c = ReadPointL(r);
  const double radius = r.U32();
  const double start = ReadFloat(r), sweep = ReadFloat(r);
  const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
  QPainterPath l(state_.current);
  l.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
  state_.current = l.currentPosition();
  DrawOpen(ToOutput().map(l));
}

// One output pixel at the floored mapped point, always drawn over, whatever the raster operation.
void EmfPlayer::SetPixelV(const EmfRecord&, ByteReader& r) {
  const QPointF p = Map(ReadPointL(r));
  const COLORREF c = r.U32() & 0xFFFFFF;
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), ToQColor(c));
}

// ---- paths -------------------------------------------------------------------------------

void EmfPlayer::SetMiterLimit(const EmfRecord&, ByteReader& r) {
  const uint32_t limit = r.U32();
  // Limits outside 1 to 1000 are ignored.
  if (limit >= 1 && limit <= 1000) miterLimit_ = limit;
}

void EmfPlayer::BeginPath(const EmfRecord&, ByteReader&) { path_.Begin(); }
void EmfPlayer::EndPath(const EmfRecord&, ByteReader&) { path_.End(); }
void EmfPlayer::CloseFigure(const EmfRecord&, ByteReader&) { path_.CloseFigure(); }
void EmfPlayer::AbortPath(const EmfRecord&, ByteReader&) { path_.Abort(); }

// Nothing happens while the bracket is open or empty. The last figure is closed before filling.
void EmfPlayer::FillPathRecord(const EmfRecord&, ByteReader&) {
  if (path_.Open() || !path_.HasPath()) return;
  QPainterPath p = path_.Take();
  p.closeSubpath();
  FillPath(p);
}

void EmfPlayer::StrokePathRecord(const EmfRecord&, ByteReader&) {
  if (path_.Open() || !path_.HasPath()) return;
  StrokePath(path_.Take());
}

void EmfPlayer::StrokeAndFillPath(const EmfRecord&, ByteReader&) {
  if (path_.Open() || !path_.HasPath()) return;
  QPainterPath p = path_.Take();
  p.closeSubpath();
  FillPath(p);
  StrokePath(p);
}

// The mode is read first, as it comes first in the record. Each fill polygon becomes a region cut
// to the base clip's bounds, and xoring them keeps separate figures and holes apart.
void EmfPlayer::SelectClipPath(const EmfRecord&, ByteReader& r) {
  const int32_t mode = r.I32();
  if (path_.Open() || !path_.HasPath()) return;
  QPainterPath p = path_.Take();
  p.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  const Qt::FillRule rule = p.fillRule();
  const QRect area = baseClip_.boundingRect();
  QRegion region;
  for (const QPolygonF& poly : p.toFillPolygons()) region = region.xored(PolygonRegion(poly, rule, area));
  CombineClip(region, mode);
}

// ---- clipping ----------------------------------------------------------------------------

void EmfPlayer::IntersectClipRect(const EmfRecord&, ByteReader& r) { CombineClip(RectRegion(ReadRectL(r)), RGN_AND); }
void EmfPlayer::ExcludeClipRect(const EmfRecord&, ByteReader& r) { CombineClip(RectRegion(ReadRectL(r)), RGN_DIFF); }

// Mapping both the offset and the origin removes the translation. Example: scale 2 with
// translation 100 turns an offset of 5 into 10 pixels. With no clip of its own, the offset does
// nothing.
void EmfPlayer::OffsetClipRgn(const EmfRecord&, ByteReader& r) {
  const QPointF d = ReadPointL(r);
  if (!state_.clip) return;
  const QTransform t = ToOutput();
  const QPointF o = t.map(d) - t.map(QPointF(0, 0));
  state_.clip->translate(static_cast<int>(std::lround(std::clamp(o.x(), -1e8, 1e8))),
                         static_cast<int>(std::lround(std::clamp(o.y(), -1e8, 1e8))));
  ApplyClip();
}

// Region data: a 32-byte header (size, type, count, size of the rectangles, bounds) and the
// rectangles, in the recording's device units.
QRegion EmfPlayer::ReadRegion(ByteReader& r, uint32_t size) const {
  // size counts the 32-byte header too. Example: size 64 allows at most 2 rectangles. The
  // rectangles are in device units, so only deviceToOutput_ maps them, never the world or page
  // transforms.
  if (size < 32 || size > r.Remaining()) throw EReadError();
  r.Skip(8);
  const uint32_t count = r.U32();
  r.Skip(20);
  if (count > (size - 32) / 16) throw EReadError();
  QList<QRect> rects;
  rects.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const QRectF d = deviceToOutput_.mapRect(ReadRectL(r).normalized());
    const int l = static_cast<int>(std::lround(std::clamp(d.left(), -1e8, 1e8)));
    const int t = static_cast<int>(std::lround(std::clamp(d.top(), -1e8, 1e8)));
    const int rt = static_cast<int>(std::lround(std::clamp(d.right(), -1e8, 1e8)));
    const int b = static_cast<int>(std::lround(std::clamp(d.bottom(), -1e8, 1e8)));
    // Rectangles empty after rounding are dropped.
    if (rt > l && b > t) rects.push_back(QRect(QPoint(l, t), QPoint(rt - 1, b - 1)));
  }
  QRegion region;
  region.setRects(rects.constData(), static_cast<int>(rects.size()));
  // setRects wants sorted, non-overlapping bands; uniting one by one is the safe way.
  if (region.rectCount() != rects.size()) {
    region = QRegion();
    for (const QRect& q : rects) region += q;
  }
  return region;
}

void EmfPlayer::ExtSelectClipRgn(const EmfRecord&, ByteReader& r) {
  const uint32_t size = r.U32();
  const int32_t mode = r.I32();
  // Any other mode with a short region reaches ReadRegion, which throws and ends playback.
  if (mode == RGN_COPY && size < 32) {
    state_.clip.reset();  // back to no clipping of the metafile's own
    ApplyClip();
    return;
  }
  CombineClip(ReadRegion(r, size), mode);
}

// The current clip becomes part of the meta region, and the clip itself starts over.
void EmfPlayer::SetMetaRgn(const EmfRecord&, ByteReader&) {
  // The meta region narrows with each call and never widens.
  if (state_.clip) state_.metaClip = state_.metaClip ? state_.metaClip->intersected(*state_.clip) : *state_.clip;
  state_.clip.reset();
  ApplyClip();
}

// Each rectangle inverts the pixels under it. Save and restore keep the composition mode from
// reaching later drawing.
void EmfPlayer::InvertRgn(const EmfRecord&, ByteReader& r) {
  r.Skip(16);
  const uint32_t size = r.U32();
  const QRegion region = ReadRegion(r, size);
  painter_.save();
  painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  for (const QRect& q : region) painter_.fillRect(q, Qt::black);
  painter_.restore();
}

// The outline of a region in a brush, the stroke's width and height given in logical units.
void EmfPlayer::FrameRgn(const EmfRecord&, ByteReader& r) {
  r.Skip(16);
  const uint32_t size = r.U32();
  const EmfObject o = objects_.Get(r.U32());
  const double w = r.I32(), h = r.I32();
  const QRegion region = ReadRegion(r, size);
  if (o.kind != EmfObjectKind::Brush) return;
  const QTransform t = ToOutput();
  // Stroke sizes in output pixels, at least 1 and at most 10,000. Example: w = 2 with m11 = 1.5
  // gives 3. Only the scale terms count.
  const int dx = std::max(1, static_cast<int>(std::lround(std::min(std::fabs(w * t.m11()), 1e4))));
  const int dy = std::max(1, static_cast<int>(std::lround(std::min(std::fabs(h * t.m22()), 1e4))));
  // The frame: the region less the region shrunk by the stroke on every side.
  QRegion inner = region;
  // A pixel stays inner only when the region still holds it after shifting by the stroke in each
  // of the four directions.
  inner &= region.translated(dx, 0);
  inner &= region.translated(-dx, 0);
  inner &= region.translated(0, dy);
  inner &= region.translated(0, -dy);
  // The record's brush is used for this fill alone; the selected brush is put back after.
  const auto keep = state_.brush;
  state_.brush = o.brush;
  QPainterPath p;
  p.addRegion(region.subtracted(inner));
  FillPath(p);
  state_.brush = keep;
}

void EmfPlayer::FillRgn(const EmfRecord&, ByteReader& r) {
  r.Skip(16);
  const uint32_t size = r.U32();
  const EmfObject o = objects_.Get(r.U32());
  const QRegion region = ReadRegion(r, size);
  // An index that is no brush draws nothing, but the region is still read so that a damaged one
  // stops playback.
  if (o.kind != EmfObjectKind::Brush) return;
  const auto keep = state_.brush;
  state_.brush = o.brush;
  QPainterPath p;
  p.addRegion(region);
  FillPath(p);
  state_.brush = keep;
}

void EmfPlayer::PaintRgn(const EmfRecord&, ByteReader& r) {
  r.Skip(16);
  const uint32_t size = r.U32();
  QPainterPath p;
  p.addRegion(ReadRegion(r, size));
  // Filled with the selected brush.
  FillPath(p);
}

// ---- text --------------------------------------------------------------------------------

void EmfPlayer::ExtTextOut(const EmfRecord& rec, ByteReader& r, bool wide) {
  // The string and its spacings lie at offsets measured from the record's start, so they are read
  // with fresh readers on the whole record.
  r.Skip(16 + 12);  // bounds, graphics mode, scales
  EmfTextRun run;
  run.reference = ReadPointL(r);
  const uint32_t chars = r.U32();
  const uint32_t offString = r.U32();
  run.options = r.U32();
  run.rect = ReadRectL(r);
  const uint32_t offDx = r.U32();
  const size_t charSize = wide ? 2 : 1;
  ByteReader s(rec.bytes);
  s.Seek(offString);
  // The string must fit in what follows its offset.
  if (chars > s.Remaining() / charSize) throw EReadError();
  if (wide) {
    std::u16string text(chars, u'\0');
    for (auto& c : text) c = s.U16();
    run.text = QString::fromStdU16String(text);
  } else {
    const auto bytes = s.Take(chars);
    // 8-bit characters are taken as Latin-1.
    run.text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  if (offDx != 0 && chars > 0) {
    ByteReader d(rec.bytes);
    d.Seek(offDx);
    // With ETO_PDY the spacings come in x, y pairs; only x is kept.
    const uint32_t step = (run.options & ETO_PDY) ? 2 : 1;
    // Checked by division, so chars × 8 cannot overflow.
    if (chars > d.Remaining() / (4 * step)) throw EReadError();
    run.dx.resize(chars);
    for (auto& v : run.dx) {
      v = d.I32();
      if (step == 2) d.Skip(4);
    }
  }
  DrawRun(run);
}

void EmfPlayer::DrawRun(EmfTextRun& run) {
  if (path_.Open()) return;  // text in a path bracket would add glyph outlines; not drawn
  ApplyRop2();
  // ApplyRop2 sets the background mode and colour; the glyphs themselves always draw over.
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  text_.Draw(painter_, state_, ToOutput(), run);
}

// The compact text record: reference point, count, options, then an optional rectangle and
// 8- or 16-bit characters.
void EmfPlayer::SmallTextOut(const EmfRecord&, ByteReader& r) {
  EmfTextRun run;
  run.reference = ReadPointL(r);
  const uint32_t chars = r.U32();
  run.options = r.U32();
  r.Skip(12);  // graphics mode, scales
  // The rectangle is there only when ETO_NO_RECT is clear, so the characters' position depends on
  // that flag.
  if (!(run.options & ETO_NO_RECT)) run.rect = ReadRectL(r);
  const bool small = run.options & ETO_SMALL_CHARS;
  if (chars > r.Remaining() / (small ? 1 : 2)) throw EReadError();
  if (small) {
    const auto bytes = r.Take(chars);
    run.text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  } else {
    std::u16string text(chars, u'\0');
    for (auto& c : text) c = r.U16();
    run.text = QString::fromStdU16String(text);
  }
  // These two flags describe only this record's layout, so the run is drawn as an ordinary one.
  run.options &= ~(ETO_SMALL_CHARS | ETO_NO_RECT);
  DrawRun(run);
}

void EmfPlayer::ExtTextOutW(const EmfRecord& rec, ByteReader& r) { ExtTextOut(rec, r, true); }
void EmfPlayer::ExtTextOutA(const EmfRecord& rec, ByteReader& r) { ExtTextOut(rec, r, false); }

// ---- bitmaps -----------------------------------------------------------------------------

void EmfPlayer::DrawBitmap(const QImage& image, const QRectF& destLogical, const QRectF& src, uint32_t rop) {
  // A negative width or height means a mirrored destination, and zero draws nothing.
  if (destLogical.width() == 0 || destLogical.height() == 0) return;
  painter_.save();
  const QTransform t = ToOutput();
  // The bitmap is placed through the whole mapping, mirrored when the destination is.
  painter_.setTransform(t);
  QRectF dest = destLogical;
  QImage img = image;
  QRectF s = src;
  if (!img.isNull() && (dest.width() < 0 || dest.height() < 0)) {
    const bool mx = dest.width() < 0, my = dest.height() < 0;
    // The source area is cut out and mirrored first, so the whole copy becomes the source.
    // Example: a destination width of -100 mirrors horizontally.
    img = image.copy(src.toAlignedRect()).mirrored(mx, my);
    s = QRectF(0, 0, img.width(), img.height());
    dest = dest.normalized();
  }
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The brush is passed for raster operations that combine a pattern.
  EmfBitmap::Blit(painter_, img, dest, s, rop, MakeBrush());
  painter_.restore();
}

// BitBlt and StretchBlt: a source bitmap (or none, for pattern operations) with its own
// transform, which these records rarely use beyond offsets.
void EmfPlayer::BlitRecord(const EmfRecord& rec, ByteReader& r, bool stretch, bool transparent) {
  r.Skip(16);
  const double x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  uint32_t rop = r.U32();
  const double xSrc = r.I32(), ySrc = r.I32();
  // The source transform is skipped, so the source position is used as read.
  r.Skip(24 + 4);  // source transform, source background colour
  EmfBitmapFields f;
  f.usage = r.U32();
  ReadBitmapPlacement(r, f);
  double cxSrc = cx, cySrc = cy;
  if (stretch) {
    cxSrc = r.I32();
    cySrc = r.I32();
  }
  // No bitmap header means no source, as for pattern-only operations. A header that does not
  // decode skips the record.
  QImage image = f.cbBmi ? EmfBitmap::Decode(rec.bytes, f) : QImage();
  if (f.cbBmi && image.isNull()) return;
  if (transparent) {
    // The field of the raster operation holds the colour that is left out.
    if (image.isNull()) return;
    // The colour left out is the low three bytes of the operation field, and the image is then
    // copied plainly.
    image = EmfBitmap::WithoutColour(image, qRgb(GetRValue(rop), GetGValue(rop), GetBValue(rop)));
    rop = SRCCOPY;
  }
  // Only the operation code's low three bytes are passed on.
  DrawBitmap(image, QRectF(x, y, cx, cy), QRectF(xSrc, ySrc, cxSrc, cySrc), rop & 0xFFFFFF);
}

void EmfPlayer::TransparentBlt(const EmfRecord& rec, ByteReader& r) { BlitRecord(rec, r, true, true); }

// Vertices with 16-bit colours, then rectangles (two vertex indexes) or triangles (three).
void EmfPlayer::GradientFill(const EmfRecord&, ByteReader& r) {
  r.Skip(16);
  const uint32_t vertices = r.U32();
  const uint32_t shapes = r.U32();
  const uint32_t mode = r.U32();
  // 16 bytes per vertex: two coordinates and four 16-bit channels.
  if (vertices > r.Remaining() / 16) throw EReadError();
  struct Vertex {
    QPointF p;
    QColor c;
  };
  std::vector<Vertex> v(vertices);
  const QTransform t = ToOutput();
  for (auto& e : v) {
    e.p = t.map(ReadPointL(r));
    // Each 16-bit channel keeps its high byte. Example: 0xFF00 gives 255.
    const int red = r.U16() >> 8, green = r.U16() >> 8, blue = r.U16() >> 8;
    r.Skip(2);
    e.c = QColor(red, green, blue);
  }
  const uint32_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
  // Two or three 4-byte indexes per shape, checked by division before the loop.
  if (shapes > r.Remaining() / (4 * per)) throw EReadError();
  painter_.save();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setPen(Qt::NoPen);
  for (uint32_t i = 0; i < shapes; ++i) {
    uint32_t idx[3] = {0, 0, 0};
    for (uint32_t k = 0; k < per; ++k) idx[k] = r.U32();
    // A shape with an index out of range is skipped. For rectangles the unused third index stays
    // 0.
    if (idx[0] >= vertices || idx[1] >= vertices || idx[2] >= vertices) continue;
    const Vertex &a = v[idx[0]], &b = v[idx[1]];
    if (mode == GRADIENT_FILL_TRIANGLE) {
      // Three colours: the average colour stands for the blend.
      const Vertex& c = v[idx[2]];
      painter_.setBrush(QColor((a.c.red() + b.c.red() + c.c.red()) / 3, (a.c.green() + b.c.green() + c.c.green()) / 3,
                               (a.c.blue() + b.c.blue() + c.c.blue()) / 3));
      painter_.drawPolygon(QPolygonF({a.p, b.p, c.p}));
      continue;
    }
    const QRectF box = QRectF(a.p, b.p).normalized();
    // The gradient runs from vertex a to b horizontally or vertically, filling the box that the
    // two vertices span.
    QLinearGradient g(a.p, mode == GRADIENT_FILL_RECT_H ? QPointF(b.p.x(), a.p.y()) : QPointF(a.p.x(), b.p.y()));
    g.setColorAt(0, a.c);
    g.setColorAt(1, b.c);
    painter_.fillRect(box, g);
  }
  painter_.restore();
}

void EmfPlayer::BitBlt(const EmfRecord& rec, ByteReader& r) { BlitRecord(rec, r, false); }
void EmfPlayer::StretchBlt(const EmfRecord& rec, ByteReader& r) { BlitRecord(rec, r, true); }

void EmfPlayer::StretchDIBits(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double x = r.I32(), y = r.I32(), xSrc = r.I32(), ySrc = r.I32(), cxSrc = r.I32(), cySrc = r.I32();
  EmfBitmapFields f;
  ReadBitmapPlacement(r, f);
  // In this record the usage follows the bitmap placement.
  f.usage = r.U32();
  const uint32_t rop = r.U32();
  const double cx = r.I32(), cy = r.I32();
  bool bottomUp = false;
  const QImage image = f.cbBmi ? EmfBitmap::Decode(rec.bytes, f, false, &bottomUp) : QImage();
  if (f.cbBmi && image.isNull()) return;
  // The source rectangle counts rows from the bitmap's bottom for a bottom-up bitmap; the
  // decoded image is top-down, so the rectangle turns over.
  QRectF src(xSrc, ySrc, cxSrc, cySrc);
  // Example: image height 100, ySrc 10 and cySrc 20 give a top of 70.
  if (bottomUp) src.moveTop(image.height() - ySrc - cySrc);
  DrawBitmap(image, QRectF(x, y, cx, cy), src, rop & 0xFFFFFF);
}

// The destination takes the source's own size, and the bitmap is always copied plainly.
void EmfPlayer::SetDIBitsToDevice(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double x = r.I32(), y = r.I32(), xSrc = r.I32(), ySrc = r.I32(), cx = r.I32(), cy = r.I32();
  EmfBitmapFields f;
  ReadBitmapPlacement(r, f);
  f.usage = r.U32();
  bool bottomUp = false;
  const QImage image = EmfBitmap::Decode(rec.bytes, f, false, &bottomUp);
  if (image.isNull()) return;
  QRectF src(xSrc, bottomUp ? image.height() - ySrc - cy : ySrc, cx, cy);
  DrawBitmap(image, QRectF(x, y, cx, cy), src, SRCCOPY);
}

void EmfPlayer::AlphaBlend(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  const uint32_t blend = r.U32();
  const double xSrc = r.I32(), ySrc = r.I32();
  r.Skip(24 + 4);
  EmfBitmapFields f;
  f.usage = r.U32();
  ReadBitmapPlacement(r, f);
  const double cxSrc = r.I32(), cySrc = r.I32();
  // The blend function: operation, flags, constant alpha, format (1: per-pixel alpha).
  const int constantAlpha = (blend >> 16) & 0xFF;
  const bool perPixel = ((blend >> 24) & 0xFF) == 1;
  // The per-pixel flag asks the decoder to keep the alpha channel.
  QImage image = EmfBitmap::Decode(rec.bytes, f, perPixel);
  if (image.isNull()) return;
  painter_.save();
  painter_.setTransform(ToOutput());
  painter_.setOpacity(constantAlpha / 255.0);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (perPixel) {
    // Source pixels are premultiplied already in the record.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  }
  painter_.drawImage(QRectF(x, y, cx, cy).normalized(), image, QRectF(xSrc, ySrc, cxSrc, cySrc));
  painter_.restore();
}

}  // namespace gdi::emf
