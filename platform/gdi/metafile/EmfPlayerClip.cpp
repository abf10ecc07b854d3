// Clipping records and the region records (fill, paint, frame, invert).
#include "platform/gdi/metafile/EmfPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"

namespace gdi::emf {

void EmfPlayer::IntersectClipRect(const EmfRecord&, ByteReader& r) { CombineClip(RectRegion(ReadRectL(r)), RGN_AND); }
void EmfPlayer::ExcludeClipRect(const EmfRecord&, ByteReader& r) { CombineClip(RectRegion(ReadRectL(r)), RGN_DIFF); }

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
  if (mode == RGN_COPY && size < 32) {
    state_.clip.reset();  // back to no clipping of the metafile's own
    ApplyClip();
    return;
  }
  CombineClip(ReadRegion(r, size), mode);
}

// The current clip becomes part of the meta region, and the clip itself starts over.
void EmfPlayer::SetMetaRgn(const EmfRecord&, ByteReader&) {
  if (state_.clip) state_.metaClip = state_.metaClip ? state_.metaClip->intersected(*state_.clip) : *state_.clip;
  state_.clip.reset();
  ApplyClip();
}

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
  const int dx = std::max(1, static_cast<int>(std::lround(std::min(std::fabs(w * t.m11()), 1e4))));
  const int dy = std::max(1, static_cast<int>(std::lround(std::min(std::fabs(h * t.m22()), 1e4))));
  // The frame: the region less the region shrunk by the stroke on every side.
  QRegion inner = region;
  inner &= region.translated(dx, 0);
  inner &= region.translated(-dx, 0);
  inner &= region.translated(0, dy);
  inner &= region.translated(0, -dy);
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
  FillPath(p);
}

}  // namespace gdi::emf
