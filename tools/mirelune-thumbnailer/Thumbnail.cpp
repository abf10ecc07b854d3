#include "tools/mirelune-thumbnailer/Thumbnail.h"

#include <QFile>
#include <algorithm>
#include <memory>

#include "picture/FileFormatsList.h"
#include "picture/Icon.h"
#include "picture/Picture.h"
#include "picture/TargetRect.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Dib.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "tools/mirelune-thumbnailer/ContentKind.h"

namespace {

constexpr qint64 kHeadBytes = 64;

std::string ExtensionFromContent(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = file.read(kHeadBytes);
  return ExtensionByContent(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(head.constData()), static_cast<size_t>(head.size())));
}

const TGraphicClass& KindOf(const std::string& path) {
  const std::string ext = GraphicExtension(path);
  if (const TGraphicClass* kind = FormatRegistry().FindByExt(ext)) return *kind;
  if (const TGraphicClass* kind = FormatRegistry().FindByExt(ExtensionFromContent(path))) return *kind;
  throw EInvalidGraphic(rtl::Format(msg::SUnknownExtension, ext.c_str()));
}

std::unique_ptr<gdi::Dib> Surface(int32_t w, int32_t h, gdi::COLORREF color) {
  gdi::DibHeader header;
  header.width = w;
  header.height = -h;  // top-down, as a window surface
  header.bitCount = 32;
  auto surface = gdi::Dib::CreateFilled(header, {}, color);
  if (!surface) throw EOutOfResources();
  return surface;
}

QImage ImageOf(const gdi::Dib& surface) {
  return QImage(surface.Bits(), surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Stride()),
                QImage::Format_RGB32)
      .copy();
}

QImage Drawn(TGraphic& graphic, const TRect& target, gdi::COLORREF background) {
  auto surface = Surface(target.Right - target.Left, target.Bottom - target.Top, background);
  gdi::TCanvas canvas(*surface);
  graphic.Render(canvas, target);
  return ImageOf(*surface);
}

// What the picture drew over black and over white gives each pixel's colour and coverage:
// over black a pixel reads c·a, over white c·a + 255·(1 − a).
QImage WithCoverage(const QImage& overBlack, const QImage& overWhite) {
  QImage out(overBlack.size(), QImage::Format_ARGB32);
  bool opaque = true;
  for (int y = 0; y < out.height(); ++y) {
    const auto* b = reinterpret_cast<const QRgb*>(overBlack.constScanLine(y));
    const auto* w = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int spread = std::max({qRed(w[x]) - qRed(b[x]), qGreen(w[x]) - qGreen(b[x]), qBlue(w[x]) - qBlue(b[x]), 0});
      const int alpha = 255 - std::min(spread, 255);
      if (alpha < 255) opaque = false;
      if (alpha == 0) {
        o[x] = 0;
        continue;
      }
      auto unblend = [alpha](int c) { return std::min(255, (c * 255 + alpha / 2) / alpha); };
      o[x] = qRgba(unblend(qRed(b[x])), unblend(qGreen(b[x])), unblend(qBlue(b[x])), alpha);
    }
  }
  return opaque ? out.convertToFormat(QImage::Format_RGB32) : out;
}

}  // namespace

QImage MakeThumbnail(const std::string& path, int size) {
  std::unique_ptr<TGraphic> graphic = KindOf(path).Create();
  graphic->LoadFile(path);
  // Icons keep their own size whatever rectangle they are given, and choose the image they
  // show when first drawn: draw once to know that size, draw them whole, then shrink.
  const bool ownSize = graphic->ClassType().InheritsFrom(TIcon::StaticClass());
  if (ownSize) Drawn(*graphic, TRect{0, 0, 1, 1}, gdi::kBlack);
  const int32_t w = graphic->Width(), h = graphic->Height();
  if (w <= 0 || h <= 0) return {};
  const TRect fit = ImageTargetRect(w, h, size, size, false, true, false);
  const TRect target = ownSize ? TRect{0, 0, w, h} : fit;
  QImage image = WithCoverage(Drawn(*graphic, target, gdi::kBlack), Drawn(*graphic, target, gdi::kWhite));
  if (image.width() != fit.Right || image.height() != fit.Bottom)
    image = image.scaled(fit.Right, fit.Bottom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}
