// Mapping logical units to output pixels, pens and brushes, clip application, and the
// filling and stroking every shape record ends in.
#include "platform/gdi/metafile/EmfPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"
#include "platform/gdi/metafile/EmfRegion.h"

namespace gdi::emf {

namespace {

// A pen wider than this many output pixels covers any picture anyway.
constexpr double kMaxPenWidth = 8192;

// Maps the binary raster-operation code to Qt's raster composition modes. R2_COPYPEN and any
// unknown code fall back to plain source-over. R2_NOP never gets here from FillPath or StrokePath,
// because both return before applying it.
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

}  // namespace

// QTransform multiplies row vectors, so the leftmost factor applies first: logical point, then
// world space, then page-to-device, then device-to-output pixels.
QTransform EmfPlayer::ToOutput() const { return state_.world * state_.PageToDevice(reference_) * deviceToOutput_; }

// Axis-aligned mappings round each mapped edge to whole pixels, clamped to ±1e8 so the int cast
// stays in range. QRect's right and bottom edges are inclusive, so one is subtracted. Example:
// logical (0,0,10,10) under identity gives QRect (0,0)-(9,9), which is 10 pixels wide.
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
  // A rotated or sheared rectangle becomes a polygon, rasterised only within the bounds of the
  // base clip.
  return PolygonRegion(t.map(QPolygonF(logical)), Qt::OddEvenFill, baseClip_.boundingRect());
}

// A box shape's outline in output pixels.  The system draws right and bottom edges one pixel
// inside the box, so the box shrinks by one output pixel when the mapping keeps axes.
QPainterPath EmfPlayer::BoxPath(const QRectF& logical, bool shrink) const {
  const QTransform t = ToOutput();
  QPainterPath p;
  if (AxisAligned(t)) {
    QRectF r = t.mapRect(logical.normalized());
    // Shrinks only outside a path bracket. Boxes under one pixel keep their size so the width
    // never goes negative. Example: a 10-pixel-wide box becomes 9 wide.
    if (shrink && !path_.Open()) r.adjust(0, 0, r.width() >= 1 ? -1 : 0, r.height() >= 1 ? -1 : 0);
    p.addRect(r);
  } else {
    // Rotated or sheared mappings get the exact mapped corners, with no shrinking.
    p.addPolygon(t.map(QPolygonF(logical.normalized())));
    p.closeSubpath();
  }
  return p;
}

QPen EmfPlayer::MakePen() const {
  const EmfPen* pen = state_.pen.get();
  if (!pen || pen->IsNull()) return QPen(Qt::NoPen);
  const QTransform t = ToOutput();
  // The geometric mean of the two axis scales. Example: x scale 2 and y scale 8 give a determinant
  // of 16 and a scale of 4, so a 3-unit pen becomes 12 pixels.
  const double scale = std::sqrt(std::fabs(t.determinant()));
  double width = pen->cosmetic ? 0 : std::round(pen->width * scale);
  width = std::min(width, kMaxPenWidth);
  QPen q(ToQColor(pen->color));
  // Cosmetic pens, and geometric pens that round to one pixel or less, are drawn as Qt's one-pixel
  // cosmetic pen with flat caps.
  const bool thin = width <= 1;
  q.setWidthF(thin ? 0 : width);  // zero: one pixel, whatever the transform
  const uint32_t cap = pen->style & PS_ENDCAP_MASK, join = pen->style & PS_JOIN_MASK;
  q.setCapStyle(thin ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
  q.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
  // Set by SetMiterLimit; it only matters for miter joins.
  q.setMiterLimit(miterLimit_);
  // Dash lengths: in pixels for cosmetic pens, in pen widths for geometric ones.
  QList<qreal> dashes;
  switch (pen->Style()) {
    // Qt measures dash patterns in pen widths. Thin pens therefore get pixel lengths directly, and
    // wide pens get lengths already expressed in widths.
    case PS_DASH: dashes = thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1}; break;
    case PS_DOT: dashes = thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1}; break;
    case PS_DASHDOT: dashes = thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1}; break;
    case PS_DASHDOTDOT: dashes = thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1}; break;
    case PS_ALTERNATE: dashes = {1, 1}; break;
    case PS_USERSTYLE:
      // User lengths are logical units. For thin pens they are scaled to pixels; for wide pens
      // they are divided by the pen width (at least 1) so Qt scales them back. 0.1 keeps any entry
      // from being zero.
      for (double d : pen->userDashes) dashes.push_back(std::max(0.1, thin ? d * scale : d / std::max(1.0, pen->width)));
      // Qt needs dash/gap pairs, so an odd count repeats the last entry. Example: {4,2,1} becomes
      // {4,2,1,1}.
      if (dashes.size() % 2) dashes.push_back(dashes.back());
      break;
    default: break;
  }
  if (!dashes.isEmpty()) {
    q.setDashPattern(dashes);
    // Flat caps keep wide dashes from growing into their gaps.
    if (!thin) q.setCapStyle(Qt::FlatCap);
  }
  return q;
}

QBrush EmfPlayer::MakeBrush() const {
  const EmfBrush* b = state_.brush.get();
  if (!b || b->IsNull()) return QBrush(Qt::NoBrush);
  switch (b->style) {
    case BS_HATCHED: {
      static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      // Hatch indices 0 to 5 pick a Qt pattern; any other value falls back to a solid brush.
      return QBrush(ToQColor(b->color), b->hatch < 6 ? kHatch[b->hatch] : Qt::SolidPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
      if (!b->pattern.isNull()) {
        if (!b->monochrome) return QBrush(b->pattern);
        // A two-colour pattern takes the text and background colours.
        QImage p = b->pattern.convertToFormat(QImage::Format_Indexed8);
        if (p.colorCount() >= 1) {
          // Each pixel is recoloured by brightness: darker than mid-grey takes the text colour,
          // the rest the background colour. These colours are read when the brush is used, not
          // when it is created.
          QImage mono = b->pattern;
          for (int y = 0; y < mono.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(mono.scanLine(y));
            for (int x = 0; x < mono.width(); ++x)
              row[x] = (qGray(row[x]) < 128 ? ToQColor(state_.textColor) : ToQColor(state_.bkColor)).rgb();
          }
          return QBrush(mono);
        }
      }
      // A pattern that failed to decode falls back to the brush's plain colour.
      return QBrush(ToQColor(b->color));
    default: return QBrush(ToQColor(b->color));
  }
}

void EmfPlayer::ApplyRop2() {
  painter_.setCompositionMode(Rop2Mode(state_.rop2));
  // The background mode and colour let opaque mode fill the gaps of hatched brushes and dashed
  // pens.
  painter_.setBackgroundMode(state_.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(ToQColor(state_.bkColor));
}

void EmfPlayer::ApplyClip() {
  // The effective clip is the base clip, intersected with the meta region and then the current
  // clip when present. Every clip change and RestoreDC rebuild it here.
  QRegion region = state_.metaClip ? baseClip_.intersected(*state_.metaClip) : baseClip_;
  if (state_.clip) region = region.intersected(*state_.clip);
  painter_.setClipRegion(region);
}

void EmfPlayer::CombineClip(const QRegion& region, int mode) {
  // The operand is the current clip, else the meta region, else the base clip. So an RGN_OR with
  // no clip yet unites with the whole base area. An unknown mode leaves the clip untouched.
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

void EmfPlayer::FillPath(const QPainterPath& path) {
  if (state_.rop2 == R2_NOP) return;
  ApplyRop2();
  // The path is copied so the fill rule can be set without changing the caller's figure.
  QPainterPath p = path;
  p.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  painter_.fillPath(p, MakeBrush());
}

void EmfPlayer::StrokePath(const QPainterPath& path) {
  if (state_.rop2 == R2_NOP) return;
  const QPen pen = MakePen();
  if (pen.style() == Qt::NoPen) return;
  ApplyRop2();
  painter_.strokePath(path, pen);
}

// Inside an open path bracket, figures are collected and not drawn. Otherwise the fill comes
// first, so the outline lies on top of it.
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
  // Angle of a point on the ellipse scaled to a unit circle, in Qt's counter-clockwise, y-up
  // degrees. Example: box (0,0,20,10) has centre (10,5), rx 10 and ry 5; the point (10,0) gives
  // 90°. A degenerate box gives 0.
  auto angleOf = [&](QPointF p) {
    if (rx <= 0 || ry <= 0) return 0.0;
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
  };
  const double a0 = angleOf(start), a1 = angleOf(end);
  // Counter-clockwise as the output shows it: a mapping that flips one axis turns it.
  bool ccw = state_.arcDirection != AD_CLOCKWISE;
  // A negative combined determinant means one axis is flipped, which reverses how the direction
  // looks on output.
  if (state_.PageToDevice(reference_).determinant() * state_.world.determinant() < 0) ccw = !ccw;
  // The sweep is normalised into (0,360], so equal start and end points draw the full ellipse.
  // Example: counter-clockwise from 90° to 0° gives -90, which becomes 270. Clockwise gives 90,
  // which becomes -90.
  double sweep = ccw ? a1 - a0 : a0 - a1;
  while (sweep <= 0) sweep += 360;
  while (sweep > 360) sweep -= 360;
  if (!ccw) sweep = -sweep;
  QPainterPath p;
  const QPointF first(c.x() + rx * std::cos(a0 * M_PI / 180), c.y() - ry * std::sin(a0 * M_PI / 180));
  if (connect) {
    p.moveTo(state_.current);
    p.lineTo(first);
  } else if (closeKind == 2) {
    p.moveTo(c);
    p.lineTo(first);
  } else {
    p.moveTo(first);
  }
  // arcTo starts from the current position, which is already the arc's first point or the end of
  // the connecting line.
  p.arcTo(box, a0, sweep);
  if (closeKind == 2) p.lineTo(c);
  if (closeKind != 0) p.closeSubpath();
  // The arc is built in logical units and then mapped, so rotation and shear bend it correctly.
  return ToOutput().map(p);
}

}  // namespace gdi::emf
