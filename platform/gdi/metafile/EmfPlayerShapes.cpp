// Lines, curves, polygons, boxes and arcs, and the path bracket they may be gathered in.
#include "platform/gdi/metafile/EmfPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"
#include "platform/gdi/metafile/EmfRegion.h"

namespace gdi::emf {

// The current point is kept in logical units; only the path bracket receives the mapped point.
void EmfPlayer::MoveToEx(const EmfRecord&, ByteReader& r) {
  state_.current = ReadPointL(r);
  if (path_.Open()) path_.MoveTo(Map(state_.current));
}

void EmfPlayer::LineTo(const EmfRecord&, ByteReader& r) {
  const QPointF to = ReadPointL(r);
  if (path_.Open()) {
    // The bracket also receives the mapped current point along with the line's end.
    path_.LineTo(Map(to), Map(state_.current));
  } else {
    QPainterPath p(Map(state_.current));
    p.lineTo(Map(to));
    StrokePath(p);
  }
  state_.current = to;
}

// The 16-bit form is chosen by record type. Fewer than two points draws nothing, and the current
// point is not moved.
void EmfPlayer::Polyline(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ReadPoints(r, r.U32(), rec.type == EMR_POLYLINE16);
  if (pts.size() < 2) return;
  QPainterPath p;
  p.addPolygon(ToOutput().map(pts));
  DrawOpen(p);
}

// Drawing starts at the current point, which then moves to the last logical point.
void EmfPlayer::PolylineTo(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ReadPoints(r, r.U32(), rec.type == EMR_POLYLINETO16);
  if (pts.isEmpty()) return;
  const QTransform t = ToOutput();
  if (path_.Open()) {
    for (const QPointF& q : pts) path_.LineTo(t.map(q), t.map(state_.current));
  } else {
    QPainterPath p(t.map(state_.current));
    for (const QPointF& q : pts) p.lineTo(t.map(q));
    StrokePath(p);
  }
  state_.current = pts.back();
}

void EmfPlayer::PolyBezier(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ToOutput().map(ReadPoints(r, r.U32(), rec.type == EMR_POLYBEZIER16));
  // Drawing needs a start point plus one group of three. Trailing points that do not complete a
  // group are ignored. Example: 6 points give one curve, and the last two are dropped.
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
  // The current point moves to the end of the last complete group. Example: 5 points give
  // (5/3)*3-1 = index 2.
  state_.current = logical[(logical.size() / 3) * 3 - 1];
}

void EmfPlayer::Polygon(const EmfRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPolygonF pts = ReadPoints(r, r.U32(), rec.type == EMR_POLYGON16);
  // Fewer than two points draws nothing; otherwise the figure is closed, filled and outlined.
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
  // Rejects a count too large for the remaining data before the vector is allocated.
  if (figures > r.Remaining() / 4) throw EReadError();
  std::vector<uint32_t> counts(figures);
  uint64_t sum = 0;
  for (auto& c : counts) sum += (c = r.U32());
  // Counts adding up to more than the header's total reject the record.
  if (sum > total) throw EReadError();
  const QTransform t = ToOutput();
  // All figures share one path, so the fill rule decides overlaps between them, such as a hole
  // under alternate fill.
  QPainterPath p;
  for (uint32_t c : counts) {
    const QPolygonF pts = t.map(ReadPoints(r, c, small));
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
  // The type bytes follow all of the points.
  const auto types = r.Take(count);
  const QTransform t = ToOutput();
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
    // Tracks the last point reached. An early return leaves the device's current point untouched
    // and draws nothing.
    current = logical[i];
    if (types[i] & PT_CLOSEFIGURE) p.closeSubpath();
  }
  state_.current = current;
  // Drawn as open figures even when subpaths are closed, so the result is outlined and never
  // filled.
  DrawOpen(p);
}

// Shrinks like the system rectangle: right and bottom edges one output pixel inside the box.
void EmfPlayer::Rectangle(const EmfRecord&, ByteReader& r) { DrawClosed(BoxPath(ReadRectL(r), true), true); }

void EmfPlayer::RoundRect(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r).normalized();
  const double cx = r.I32(), cy = r.I32();
  QPainterPath p;
  // The record gives the corner ellipse's full width and height, so they are halved to radii and
  // capped at half the box. Example: 20 across on a 30-wide box gives a radius of 10.
  p.addRoundedRect(box, std::min(std::fabs(cx) / 2, box.width() / 2), std::min(std::fabs(cy) / 2, box.height() / 2));
  DrawClosed(ToOutput().map(p), true);
}

void EmfPlayer::Ellipse(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r).normalized();
  const QTransform t = ToOutput();
  QPainterPath p;
  // Gets the same one-pixel shrink as BoxPath; inside a bracket or under rotation, the mapped
  // logical ellipse is used.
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

// Arc draws only the curve and leaves the current point unchanged.
void EmfPlayer::Arc(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  DrawOpen(ArcPath(box, s, e, 0, false));
}

void EmfPlayer::ArcTo(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  const QPainterPath p = ArcPath(box, s, e, 0, true);
  DrawOpen(p);
  const QTransform inv = ToOutput().inverted();
  // The path ends at the arc's end in output pixels; the inverse mapping turns it back into the
  // logical current point.
  state_.current = inv.map(p.currentPosition());
}

void EmfPlayer::Chord(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  // Chord closes with a straight line between the arc's ends. Pie instead runs both ends to the
  // centre.
  DrawClosed(ArcPath(box, s, e, 1, false), true);
}

void EmfPlayer::Pie(const EmfRecord&, ByteReader& r) {
  const QRectF box = ReadRectL(r);
  const QPointF s = ReadPointL(r), e = ReadPointL(r);
  DrawClosed(ArcPath(box, s, e, 2, false), true);
}

void EmfPlayer::AngleArc(const EmfRecord&, ByteReader& r) {
  const QPointF c = ReadPointL(r);
  // The radius is unsigned, and the angles are degrees counter-clockwise in logical space,
  // unaffected by the arc direction.
  const double radius = r.U32();
  const double start = ReadFloat(r), sweep = ReadFloat(r);
  const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
  QPainterPath l(state_.current);
  // arcTo first draws a line from the current point to the arc's start. The sweep is capped at ten
  // turns either way.
  l.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
  // The current point is taken in logical units, before mapping.
  state_.current = l.currentPosition();
  DrawOpen(ToOutput().map(l));
}

void EmfPlayer::SetPixelV(const EmfRecord&, ByteReader& r) {
  const QPointF p = Map(ReadPointL(r));
  const COLORREF c = r.U32() & 0xFFFFFF;
  // One output pixel is painted at the floored position with plain source-over; the next shape
  // calls ApplyRop2 again.
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), ToQColor(c));
}

void EmfPlayer::SetMiterLimit(const EmfRecord&, ByteReader& r) {
  const uint32_t limit = r.U32();
  // Values outside 1 to 1000 are ignored and the previous limit stays.
  if (limit >= 1 && limit <= 1000) miterLimit_ = limit;
}

void EmfPlayer::BeginPath(const EmfRecord&, ByteReader&) { path_.Begin(); }
void EmfPlayer::EndPath(const EmfRecord&, ByteReader&) { path_.End(); }
void EmfPlayer::CloseFigure(const EmfRecord&, ByteReader&) { path_.CloseFigure(); }
void EmfPlayer::AbortPath(const EmfRecord&, ByteReader&) { path_.Abort(); }

void EmfPlayer::FillPathRecord(const EmfRecord&, ByteReader&) {
  // These act only once the bracket is closed and holds a path.
  if (path_.Open() || !path_.HasPath()) return;
  QPainterPath p = path_.Take();
  // The last figure is closed so the fill covers it as a polygon.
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

void EmfPlayer::SelectClipPath(const EmfRecord&, ByteReader& r) {
  // The mode is read before the checks so the record's layout is consumed either way.
  const int32_t mode = r.I32();
  if (path_.Open() || !path_.HasPath()) return;
  QPainterPath p = path_.Take();
  p.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  const Qt::FillRule rule = p.fillRule();
  const QRect area = baseClip_.boundingRect();
  QRegion region;
  // Each fill polygon is rasterised with the fill rule within the base clip bounds and XORed in,
  // so areas where separate polygons overlap cancel out.
  for (const QPolygonF& poly : p.toFillPolygons()) region = region.xored(PolygonRegion(poly, rule, area));
  CombineClip(region, mode);
}

}  // namespace gdi::emf
