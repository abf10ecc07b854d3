// Bitmap records (bit-block transfers, device-independent bits, alpha and transparent
// blends) and gradient fills.
#include "platform/gdi/metafile/EmfPlayer.h"

#include <QLinearGradient>

#include "platform/gdi/metafile/EmfBitmap.h"
#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"
#include "platform/gdi/metafile/EmfRegion.h"

namespace gdi::emf {

// Where a bitmap goes: in output pixels when the mapping keeps the axes, mirrored here when
// the destination or the mapping turns an axis (Qt's raster engine crashes on some mirroring
// transforms of small images); through the painter's transform otherwise.  The painter's
// transform is set accordingly.
EmfPlayer::PlacedBitmap EmfPlayer::Place(const QImage& image, const QRectF& destLogical, const QRectF& src) {
  const QTransform t = ToOutput();
  PlacedBitmap p{image, destLogical, src};
  const bool axisAligned = AxisAligned(t);
  const bool mx = (destLogical.width() < 0) != (axisAligned && t.m11() < 0);
  const bool my = (destLogical.height() < 0) != (axisAligned && t.m22() < 0);
  if (!image.isNull() && (mx || my)) {
    p.image = image.copy(src.toAlignedRect()).mirrored(mx, my);
    p.src = QRectF(0, 0, p.image.width(), p.image.height());
  }
  if (axisAligned) {
    p.dest = t.mapRect(destLogical.normalized());
    painter_.resetTransform();
  } else {
    p.dest = destLogical.normalized();
    painter_.setTransform(t);
  }
  return p;
}

void EmfPlayer::DrawBitmap(const QImage& image, const QRectF& destLogical, const QRectF& src, uint32_t rop) {
  if (destLogical.width() == 0 || destLogical.height() == 0) return;
  painter_.save();
  const PlacedBitmap p = Place(image, destLogical, src);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  EmfBitmap::Blit(painter_, p.image, p.dest, p.src, rop, MakeBrush());
  painter_.restore();
}

// BitBlt and StretchBlt: a source bitmap (or none, for pattern operations) with its own
// transform, which these records rarely use beyond offsets.
void EmfPlayer::BlitRecord(const EmfRecord& rec, ByteReader& r, bool stretch, bool transparent) {
  r.Skip(16);
  const double x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  uint32_t rop = r.U32();
  const double xSrc = r.I32(), ySrc = r.I32();
  r.Skip(24 + 4);  // source transform, source background colour
  EmfBitmapFields f;
  f.usage = r.U32();
  ReadBitmapPlacement(r, f);
  double cxSrc = cx, cySrc = cy;
  if (stretch) {
    cxSrc = r.I32();
    cySrc = r.I32();
  }
  QImage image = f.cbBmi ? EmfBitmap::Decode(rec.bytes, f) : QImage();
  if (f.cbBmi && image.isNull()) return;
  if (transparent) {
    // The field of the raster operation holds the colour that is left out.
    if (image.isNull()) return;
    image = EmfBitmap::WithoutColour(image, qRgb(GetRValue(rop), GetGValue(rop), GetBValue(rop)));
    rop = SRCCOPY;
  }
  DrawBitmap(image, QRectF(x, y, cx, cy), QRectF(xSrc, ySrc, cxSrc, cySrc), rop & 0xFFFFFF);
}

void EmfPlayer::TransparentBlt(const EmfRecord& rec, ByteReader& r) { BlitRecord(rec, r, true, true); }

// Vertices with 16-bit colours, then rectangles (two vertex indexes) or triangles (three).
void EmfPlayer::GradientFill(const EmfRecord&, ByteReader& r) {
  r.Skip(16);
  const uint32_t vertices = r.U32();
  const uint32_t shapes = r.U32();
  const uint32_t mode = r.U32();
  if (vertices > r.Remaining() / 16) throw EReadError();
  struct Vertex {
    QPointF p;
    QColor c;
  };
  std::vector<Vertex> v(vertices);
  const QTransform t = ToOutput();
  for (auto& e : v) {
    e.p = t.map(ReadPointL(r));
    const int red = r.U16() >> 8, green = r.U16() >> 8, blue = r.U16() >> 8;
    r.Skip(2);
    e.c = QColor(red, green, blue);
  }
  const uint32_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
  if (shapes > r.Remaining() / (4 * per)) throw EReadError();
  painter_.save();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setPen(Qt::NoPen);
  for (uint32_t i = 0; i < shapes; ++i) {
    uint32_t idx[3] = {0, 0, 0};
    for (uint32_t k = 0; k < per; ++k) idx[k] = r.U32();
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
  f.usage = r.U32();
  const uint32_t rop = r.U32();
  const double cx = r.I32(), cy = r.I32();
  bool bottomUp = false;
  const QImage image = f.cbBmi ? EmfBitmap::Decode(rec.bytes, f, false, &bottomUp) : QImage();
  if (f.cbBmi && image.isNull()) return;
  // The source rectangle counts rows from the bitmap's bottom for a bottom-up bitmap; the
  // decoded image is top-down, so the rectangle turns over.
  QRectF src(xSrc, ySrc, cxSrc, cySrc);
  if (bottomUp) src.moveTop(image.height() - ySrc - cySrc);
  DrawBitmap(image, QRectF(x, y, cx, cy), src, rop & 0xFFFFFF);
}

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
  QImage image = EmfBitmap::Decode(rec.bytes, f, perPixel);
  if (image.isNull()) return;
  if (perPixel) {
    // Source pixels are premultiplied already in the record.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (cx == 0 || cy == 0) return;
  painter_.save();
  const PlacedBitmap p = Place(image, QRectF(x, y, cx, cy), QRectF(xSrc, ySrc, cxSrc, cySrc));
  painter_.setOpacity(constantAlpha / 255.0);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.drawImage(p.dest, p.image, p.src);
  painter_.restore();
}

}  // namespace gdi::emf
