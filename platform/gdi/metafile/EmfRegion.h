#pragma once
// Regions of output pixels built from the metafile's shapes.

#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <QTransform>

namespace gdi::emf {

// True when the mapping keeps the axes (no rotation or shear): rectangles stay rectangles.
inline bool AxisAligned(const QTransform& t) { return t.m12() == 0 && t.m21() == 0 && !t.isRotating(); }

// The region inside a polygon (output pixels), cut to `area` first.
QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRect& area);

}  // namespace gdi::emf
