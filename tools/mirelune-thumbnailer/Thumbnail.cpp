#include "tools/mirelune-thumbnailer/Thumbnail.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "picture/FileFormatsList.h"
#include "picture/Icon.h"
#include "picture/Picture.h"
#include "platform/gdi/Color.h"
#include "tools/mirelune-render/PictureRenderer.h"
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

// The name the file is read under: its own when the name says what it holds (the viewer's
// own choice), else a link named after what its first bytes announce, in a private folder
// that lives as long as `folder`.  When they announce nothing either, the name's extension is
// refused as the viewer refuses it.
std::string ReadableName(const std::string& path, QTemporaryDir& folder) {
  if (FormatRegistry().FindByExt(GraphicExtension(path))) return path;
  const std::string ext = ExtensionFromContent(path);
  if (ext.empty() || !folder.isValid()) return path;
  const QString link = folder.filePath(QStringLiteral("picture.") + QString::fromStdString(ext));
  if (!QFile::link(QDir().absoluteFilePath(QString::fromStdString(path)), link)) return path;
  return link.toStdString();
}

// Icons keep their own size whatever rectangle the view gives them.
bool DrawnAtOwnSize(const TRendering& r) {
  const TGraphicClass* kind = FormatRegistry().FindByClassName(r.Kind);
  return kind && kind->InheritsFrom(TIcon::StaticClass());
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

QImage Cut(const QImage& image, const TRect& r) { return image.copy(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

QImage MakeThumbnail(const std::string& path, int size) {
  QTemporaryDir folder;
  TRenderOptions options;
  options.Input = ReadableName(path, folder);
  options.View = std::make_pair(size, size);
  options.WindowColor = gdi::kBlack;
  TRendering overBlack = RenderPicture(options);
  const TRect fit = overBlack.Target;  // where the view puts it: at its own size, or shrunk to fit
  if (overBlack.Width <= 0 || overBlack.Height <= 0 || fit.Width() <= 0 || fit.Height() <= 0) return {};
  if (DrawnAtOwnSize(overBlack) && (fit.Width() < overBlack.Width || fit.Height() < overBlack.Height)) {
    // Larger than the view: drawn whole in a view of its own size, then shrunk.
    options.View = std::make_pair(overBlack.Width, overBlack.Height);
    overBlack = RenderPicture(options);
  }
  options.WindowColor = gdi::kWhite;
  const TRendering overWhite = RenderPicture(options);
  QImage image = Cut(WithCoverage(overBlack.Pixels, overWhite.Pixels), overBlack.Target);
  if (image.width() != fit.Width() || image.height() != fit.Height())
    image = image.scaled(fit.Width(), fit.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}
