#include "platform/vcl/Graphics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/vcl/QtBridge.h"

using namespace vcl::bridge;

namespace vcl {

namespace {

// The printable characters of the fonts' character set (the Windows Latin-1 code page):
// ASCII, the Latin-1 letters and signs, and the code page's own extras.
QString CharacterSet() {
  QString s;
  for (char16_t c = 0x21; c < 0x7F; ++c) s.append(QChar(c));
  for (char16_t c = 0xA1; c <= 0xFF; ++c) s.append(QChar(c));
  s.append(QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"));
  return s;
}

// The toolkit rounds a font's ascent and descent to the nearest pixel, and a font's accents
// and underscore may reach past its own ascent and descent: the cell takes the larger of
// the rounded-up metrics and the ink of the character set's glyphs, as the system's
// character cell does.
const TFont::TCell& Cell(const TFont& font) {
  std::optional<TFont::TCell>& cell = font.CellCache();
  if (!cell) {
    const QFontMetricsF m(ToQFont(font));
    static const QString characters = CharacterSet();
    const QRectF ink = m.tightBoundingRect(characters);
    cell = TFont::TCell{static_cast<int>(std::ceil(std::max(m.ascent(), -ink.top()))),
                        static_cast<int>(std::ceil(std::max(m.descent(), ink.bottom())))};
  }
  return *cell;
}

}  // namespace

void TextOut(gdi::TCanvas& canvas, int x, int y, std::string_view text, const TFont& font, gdi::COLORREF color) {
  gdi::Dib& surface = canvas.Surface();
  QImage image = SurfaceImage(surface);
  QPainter p(&image);
  const TRect clip = canvas.ClipRect;
  p.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
  const QFont f = ToQFont(font);
  p.setFont(f);
  p.setPen(ToQColor(color));
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  p.drawText(QPoint(x + canvas.Origin.X, y + canvas.Origin.Y + Cell(font).Ascent), s);
}

void DrawPlainItem(gdi::TCanvas& canvas, const TRect& rect, std::string_view text, const TFont& font,
                   gdi::COLORREF background, bool selected) {
  canvas.FillRect(rect, selected ? clHighlight : background);
  TextOut(canvas, rect.Left + 2, rect.Top, text, font, selected ? clHighlightText : font.Color());
}

int TextWidth(const TFont& font, std::string_view text) {
  const QFontMetrics m(ToQFont(font));
  return m.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int TextHeight(const TFont& font) {
  const TFont::TCell& cell = Cell(font);
  return cell.Ascent + cell.Descent;
}

void DrawTransparent(gdi::TCanvas& canvas, int x, int y, const gdi::Dib& glyph, gdi::COLORREF transparent) {
  gdi::Dib& surface = canvas.Surface();
  const TRect clip = canvas.ClipRect;
  const int left = std::max(clip.Left, 0), top = std::max(clip.Top, 0);
  const int right = std::min<int>(clip.Right, surface.Width()), bottom = std::min<int>(clip.Bottom, surface.Height());
  for (int gy = 0; gy < glyph.Height(); ++gy) {
    const int sy = y + canvas.Origin.Y + gy;
    if (sy < top || sy >= bottom) continue;
    auto* row = reinterpret_cast<uint32_t*>(surface.PictureRow(sy));
    for (int gx = 0; gx < glyph.Width(); ++gx) {
      const int sx = x + canvas.Origin.X + gx;
      if (sx < left || sx >= right) continue;
      const gdi::COLORREF c = glyph.PixelColor(gx, gy);
      if (c == transparent) continue;
      row[sx] = 0xFF000000u | (uint32_t{gdi::GetRValue(c)} << 16) | (uint32_t{gdi::GetGValue(c)} << 8) |
                gdi::GetBValue(c);
    }
  }
}

gdi::COLORREF BottomLeftColor(const gdi::Dib& glyph) {
  return glyph.Height() > 0 ? glyph.PixelColor(0, glyph.Height() - 1) : gdi::kBlack;
}

}  // namespace vcl
