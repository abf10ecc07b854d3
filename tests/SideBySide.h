#pragma once
// Three renderings of one size side by side on grey (ours, a reference, their differences),
// saved as a PNG for looking at.

#include <QImage>
#include <QPainter>
#include <QString>
#include <filesystem>

inline void SaveSideBySide(const QImage& ours, const QImage& ref, const QImage& third,
                           const std::filesystem::path& out) {
  QImage all(ours.width() * 3 + 8, ours.height(), QImage::Format_RGB32);
  all.fill(qRgb(128, 128, 128));
  QPainter p(&all);
  p.drawImage(0, 0, ours);
  p.drawImage(ours.width() + 4, 0, ref);
  p.drawImage(2 * ours.width() + 8, 0, third);
  p.end();
  all.save(QString::fromStdString(out.string()));
}
