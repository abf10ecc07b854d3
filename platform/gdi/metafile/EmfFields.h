#pragma once
// Readers of the fields that enhanced-metafile records share: points, rectangles, floats,
// transforms, point lists and where a record keeps its bitmap.  Every read goes through the
// bounds-checked reader, so a short record raises EReadError.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gdi/Color.h"
#include "platform/gdi/metafile/EmfBitmap.h"
#include "platform/rtl/ByteReader.h"

namespace gdi::emf {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

inline QPointF ReadPointL(ByteReader& r) {
  const double x = r.I32();
  const double y = r.I32();
  return QPointF(x, y);
}

// Where a record keeps its bitmap: the header's offset and size, the bits' offset and size.
inline void ReadBitmapPlacement(ByteReader& r, EmfBitmapFields& f) {
  f.offBmi = r.U32();
  f.cbBmi = r.U32();
  f.offBits = r.U32();
  f.cbBits = r.U32();
}

inline QRectF ReadRectL(ByteReader& r) {
  const double l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
  return QRectF(QPointF(l, t), QPointF(rt, b));
}

inline float ReadFloat(ByteReader& r) {
  const uint32_t bits = r.U32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return std::isfinite(f) ? f : 0.0f;
}

inline QTransform ReadXform(ByteReader& r) {
  const double m11 = ReadFloat(r), m12 = ReadFloat(r), m21 = ReadFloat(r), m22 = ReadFloat(r);
  const double dx = ReadFloat(r), dy = ReadFloat(r);
  return QTransform(m11, m12, m21, m22, dx, dy);
}

// count points of 16 or 32 bits each; the count is checked against the data first.
inline QPolygonF ReadPoints(ByteReader& r, uint32_t count, bool small) {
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

}  // namespace gdi::emf
