#include "platform/gdi/metafile/EmfRegion.h"

#include <cmath>

namespace gdi::emf {

namespace {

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
  const auto coord = [axis](const QPointF& p) { return axis == 0 ? p.x() : p.y(); };
  const auto inside = [&](const QPointF& p) { return low ? coord(p) <= limit : coord(p) >= limit; };
  const auto crossing = [&](const QPointF& a, const QPointF& b) {
    const double t = (limit - coord(a)) / (coord(b) - coord(a));
    return axis == 0 ? QPointF(limit, a.y() + t * (b.y() - a.y())) : QPointF(a.x() + t * (b.x() - a.x()), limit);
  };
  QPolygonF out;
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

}  // namespace

QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRect& area) {
  const QRectF bounds = QRectF(area).adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin);
  QPolygonF cut;
  for (const QPointF& p : polygon)
    if (std::isfinite(p.x()) && std::isfinite(p.y())) cut << p;
  cut = CutAtLine(cut, 0, bounds.left(), false);
  cut = CutAtLine(cut, 0, bounds.right(), true);
  cut = CutAtLine(cut, 1, bounds.top(), false);
  cut = CutAtLine(cut, 1, bounds.bottom(), true);
  if (cut.size() < 3) return QRegion();
  return QRegion(cut.toPolygon(), rule);
}

}  // namespace gdi::emf
