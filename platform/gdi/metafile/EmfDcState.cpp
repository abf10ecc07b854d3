/*
 * Keeps the mapping state of a metafile's device context and turns it into a transform from
 * logical to device units. The mapping mode decides the effective extents: fixed metric and
 * English modes derive them from the reference device's pixels per millimetre, and text mode is
 * one to one. Only isotropic and anisotropic modes use the stored extents, and the setters change
 * them only in those modes. PageToDevice combines the effective extents with the two origins, and
 * a new state starts with the stock black pen, white brush and device default font.
 */
#include "platform/gdi/metafile/EmfDcState.h"

#include <cmath>

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfObjectTable.h"

namespace gdi::emf {

namespace {

// Logical units per millimetre of the fixed mapping modes.
double UnitsPerMm(int mode) {
  // MM_LOENGLISH gives 100 / 25.4, about 3.94 units per millimetre; 0 marks the modes without a
  // fixed unit.
  switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    default: return 0;
  }
}

// Zero or non-finite extents are refused, since they become divisors in the scale.
bool Usable(QSizeF s) { return s.width() != 0 && s.height() != 0 && std::isfinite(s.width()) && std::isfinite(s.height()); }

}  // namespace

EmfDcState::EmfDcState() {
  pen = EmfObjectTable::Stock(BLACK_PEN).pen;
  brush = EmfObjectTable::Stock(WHITE_BRUSH).brush;
  font = EmfObjectTable::Stock(DEVICE_DEFAULT_FONT).font;
}

QSizeF EmfDcState::EffectiveWindowExt(const EmfReference& ref) const {
  const double u = UnitsPerMm(mapMode_);
  if (u > 0) return QSizeF(u, u);  // one millimetre, over the viewport's pixels for it
  if (mapMode_ == MM_TEXT) return QSizeF(1, 1);
  (void)ref;
  return windowExt_;
}

QSizeF EmfDcState::EffectiveViewportExt(const EmfReference& ref) const {
  // The negative height flips y. Under MM_HIMETRIC with 4 pixels per mm, the scale is 4/100 = 0.04
  // across and -0.04 down.
  if (UnitsPerMm(mapMode_) > 0) return QSizeF(ref.pixelsPerMmX, -ref.pixelsPerMmY);
  if (mapMode_ == MM_TEXT) return QSizeF(1, 1);
  if (mapMode_ == MM_ISOTROPIC && Usable(windowExt_)) {
    // Same unit size both ways: the smaller scale wins, each axis keeps its sign.
    const double sx = viewportExt_.width() / windowExt_.width();
    const double sy = viewportExt_.height() / windowExt_.height();
    const double s = std::min(std::fabs(sx), std::fabs(sy));
    // A window of 100 x 100 and a viewport of 400 x -200 give scales 4 and -2; the smaller
    // magnitude, 2, yields 200 x -200.
    return QSizeF(std::copysign(s, sx) * windowExt_.width(), std::copysign(s, sy) * windowExt_.height());
  }
  return viewportExt_;
}

void EmfDcState::SetMapMode(int mode, const EmfReference& ref) {
  // Unknown modes are ignored and the current mode stays.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
  if (mode == MM_ISOTROPIC) {
    // The system starts an isotropic mapping from the extents of MM_LOMETRIC.
    windowExt_ = QSizeF(10, 10);
    viewportExt_ = QSizeF(ref.pixelsPerMmX, -ref.pixelsPerMmY);
  } else if (mode == MM_ANISOTROPIC && mapMode_ != MM_ISOTROPIC) {
    windowExt_ = EffectiveWindowExt(ref);
    viewportExt_ = EffectiveViewportExt(ref);
  }
  mapMode_ = mode;
}

void EmfDcState::SetWindowExt(QSizeF s) {
  if ((mapMode_ == MM_ISOTROPIC || mapMode_ == MM_ANISOTROPIC) && Usable(s)) windowExt_ = s;
}

void EmfDcState::SetViewportExt(QSizeF s) {
  if ((mapMode_ == MM_ISOTROPIC || mapMode_ == MM_ANISOTROPIC) && Usable(s)) viewportExt_ = s;
}

void EmfDcState::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
  // A zero denominator leaves the extents as they are; the scaled size still passes SetWindowExt's
  // mode and usability checks.
  if (xDen == 0 || yDen == 0) return;
  SetWindowExt(QSizeF(windowExt_.width() * xNum / xDen, windowExt_.height() * yNum / yDen));
}

void EmfDcState::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
  if (xDen == 0 || yDen == 0) return;
  SetViewportExt(QSizeF(viewportExt_.width() * xNum / xDen, viewportExt_.height() * yNum / yDen));
}

QTransform EmfDcState::PageToDevice(const EmfReference& ref) const {
  const QSizeF we = EffectiveWindowExt(ref);
  const QSizeF ve = EffectiveViewportExt(ref);
  // Unusable window extents fall back to scale 1 rather than dividing by zero. With windowOrg
  // (100, 0), viewportOrg (10, 0) and sx 2, logical x 100 maps to 10.
  const double sx = Usable(we) ? ve.width() / we.width() : 1;
  const double sy = Usable(we) ? ve.height() / we.height() : 1;
  // device = (logical - windowOrg) * scale + viewportOrg
  return QTransform(sx, 0, 0, sy, viewportOrg_.x() - windowOrg_.x() * sx, viewportOrg_.y() - windowOrg_.y() * sy);
}

}  // namespace gdi::emf
