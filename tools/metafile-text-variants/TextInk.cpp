/*
 * Builds a 1-bit mask of glyph ink from three renderings of one metafile: clear text, no text, and
 * as it is. LoadOnWhite first composites each PNG onto white so that transparency cannot count as
 * a difference. A pixel is ink when clear and no-text differ strongly and the as-it-is rendering
 * stays close to clear.
 */
#include "tools/metafile-text-variants/TextInk.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A channel difference above this is ink; below it, an antialiased fringe or rounding.
constexpr int kInkThreshold = 96;
// The rendering as it is shows a glyph's pixel when it is this close to the clear variant's.
constexpr int kShownTolerance = 48;

int Difference(QRgb a, QRgb b) {
  // The largest per-channel gap, so a change in a single channel is enough.
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

QImage LoadOnWhite(const QString& path) {
  const QImage image(path);
  if (image.isNull()) return {};
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const int a = qAlpha(in[x]);
      // Alpha blend onto white, rounded: alpha 128 over black gives (255 times 127 plus 127)
      // divided by 255, that is 127.
      auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      out[x] = qRgb(blend(qRed(in[x])), blend(qGreen(in[x])), blend(qBlue(in[x])));
    }
  }
  return flat;
}

QImage TextInk(const QImage& clearText, const QImage& withoutText, const QImage& asItIs) {
  const QImage a = clearText.convertToFormat(QImage::Format_RGB32);
  // The other renderings are scaled to the clear one's size, so each pixel is read at the same x
  // and y.
  const QImage b = withoutText.convertToFormat(QImage::Format_RGB32).scaled(a.size());
  const QImage c = asItIs.convertToFormat(QImage::Format_RGB32).scaled(a.size());
  QImage ink(a.size(), QImage::Format_Mono);
  // Index 0 is white and 1 is black; filling with 0 starts the mask with no ink.
  ink.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  ink.fill(0);
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    const auto* pc = reinterpret_cast<const QRgb*>(c.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (Difference(pa[x], pb[x]) > kInkThreshold && Difference(pa[x], pc[x]) <= kShownTolerance) ink.setPixel(x, y, 1);
  }
  return ink;
}
