#include "platform/gdi/metafile/EmfText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"
#include "platform/gdi/metafile/SymbolEncoding.h"

namespace gdi::emf {

namespace {

// Glyphs beyond this size are not worth rasterising (and damaged records ask for them).
constexpr double kMaxPixelSize = 2000;
constexpr int kDefaultPixelSize = 12;
constexpr uint8_t kSymbolCharset = 2;
// Draws the symbols a substituted symbol font lacks: it has Greek, arrows, mathematical
// signs, geometric shapes and dingbats.
const QString kSymbolFallbackFace = QStringLiteral("DejaVu Sans");

// The average character width the system's font mapper matches a recorded width against:
// lowercase letters and the space weighted by their frequency in text, as the fonts of that
// system state it.  Fonts here may state another kind of average, so it is measured.
double AverageWidth(const QFontMetricsF& m) {
  static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                       56, 56, 17, 4,  49, 56, 71, 31, 10, 18, 3, 18, 2};
  double sum = 166 * m.horizontalAdvance(QChar(' '));
  for (int i = 0; i < 26; ++i) sum += kWeights[i] * m.horizontalAdvance(QChar('a' + i));
  return sum / 1000.0;
}

}  // namespace

QFont EmfText::MakeFont(const EmfFont& font, int pixelSize, int stretch) const {
  QFont f(font.faceName.isEmpty() ? QStringLiteral("Arial") : font.faceName);
  f.setPixelSize(std::max(1, pixelSize));
  if (stretch > 0) f.setStretch(stretch);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight ? font.weight : 400, 1, 1000)));
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  f.setKerning(false);
  f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::PreferMatch));
  return f;
}

const EmfText::Face& EmfText::FaceFor(const EmfFont& font, int pixelSize, int stretch) {
  const QFont f = MakeFont(font, pixelSize, stretch);
  const QString key = f.key();
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  Face face;
  face.raw = QRawFont::fromFont(f);
  const QFontMetricsF m(MakeFont(font, 256));
  const double cell = m.ascent() + m.descent();
  if (cell > 0) face.cellToEm = 256.0 / cell;
  face.averageWidth = AverageWidth(QFontMetricsF(MakeFont(font, pixelSize)));
  face.symbolEncoded = QFontDatabase::writingSystems(face.raw.familyName()).contains(QFontDatabase::Symbol);
  return faces_.emplace(key, std::move(face)).first->second;
}

// A symbol font's character: a symbol-encoded font here draws it at its byte code; any other
// font (fontconfig's stand-in for a symbol font it lacks) is asked for the Unicode character
// the symbol font shows there, and the fallback face draws it when that font has none.
EmfText::Glyph EmfText::SymbolGlyph(const EmfFont& font, const Face& face, int pixelSize, int stretch, uint8_t code) {
  if (face.symbolEncoded) return Glyph{face.raw.glyphIndexesForString(QString(QChar(code))).value(0), &face};
  const char16_t unicode = SymbolToUnicode(SymbolFontOf(font.faceName), code);
  if (!unicode) return Glyph{0, &face};
  const QString text(QChar(static_cast<ushort>(unicode)));
  if (const quint32 g = face.raw.glyphIndexesForString(text).value(0)) return Glyph{g, &face};
  EmfFont fallback = font;
  fallback.faceName = kSymbolFallbackFace;
  const Face& other = FaceFor(fallback, pixelSize, stretch);
  return Glyph{other.raw.glyphIndexesForString(text).value(0), &other};
}

std::vector<EmfText::Glyph> EmfText::GlyphsOf(const EmfFont& font, const Face& face, int pixelSize, int stretch,
                                              const EmfTextRun& run) {
  std::vector<Glyph> glyphs;
  if (run.options & ETO_GLYPH_INDEX) {
    for (QChar c : run.text) glyphs.push_back(Glyph{c.unicode(), &face});
    return glyphs;
  }
  const QList<quint32> indexes = face.raw.glyphIndexesForString(run.text);
  for (quint32 g : indexes) glyphs.push_back(Glyph{g, &face});
  // Symbol characters are looked at one by one, where each character has its own glyph.
  if (indexes.size() != run.text.size()) return glyphs;
  const bool symbolCharset = font.charSet == kSymbolCharset;
  const bool symbolFace = face.symbolEncoded || SymbolFontOf(font.faceName) != SymbolFont::None;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const char16_t c = run.text[static_cast<qsizetype>(i)].unicode();
    const uint8_t code = SymbolCode(c, symbolCharset);
    if (!code) continue;
    const bool privateUse = c >= 0xF000;
    // A byte code in a font that is no symbol font keeps the glyph that font has for it.
    if (!privateUse && !symbolFace) continue;
    if (privateUse && glyphs[i].index != 0) continue;  // the font has the character itself
    glyphs[i] = SymbolGlyph(font, face, pixelSize, stretch, code);
  }
  return glyphs;
}

void EmfText::Draw(QPainter& painter, EmfDcState& state, const QTransform& toOutput, const EmfTextRun& run) {
  if (!qGuiApp || !state.font) return;  // fonts need the application's font database
  const EmfFont& font = *state.font;
  const double sx = std::hypot(toOutput.m11(), toOutput.m12());
  const double sy = std::hypot(toOutput.m21(), toOutput.m22());
  double size = font.height == 0 ? kDefaultPixelSize : std::fabs(static_cast<double>(font.height)) * sy;
  if (font.height > 0) size *= FaceFor(font, 256).cellToEm;
  if (!(size >= 1) || size > kMaxPixelSize) return;
  const int pixelSize = static_cast<int>(std::lround(size));
  // A recorded character width narrows or widens the font, as the system's mapper does.
  int stretch = 0;
  if (font.width > 0) {
    const double average = FaceFor(font, pixelSize).averageWidth;
    if (average > 0) stretch = std::clamp(static_cast<int>(std::lround(100.0 * font.width * sx / average)), 25, 400);
    if (stretch == 100) stretch = 0;
  }
  const Face& face = FaceFor(font, pixelSize, stretch);
  if (!face.raw.isValid()) return;

  const std::vector<Glyph> glyphs = GlyphsOf(font, face, pixelSize, stretch, run);
  if (glyphs.empty() && !(run.options & ETO_OPAQUE)) return;
  std::vector<double> advances(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (i < run.dx.size()) {
      advances[i] = run.dx[i] * sx;
    } else {
      const QList<QPointF> natural = glyphs[i].face->raw.advancesForGlyphIndexes(QList<quint32>{glyphs[i].index});
      advances[i] = natural.value(0).x();
    }
  }
  double width = 0;
  for (double a : advances) width += a;
  // Vertical advances follow the logical y axis, which the mapping may turn upwards.
  const double ySign = toOutput.m22() < 0 ? -1 : 1;

  const bool updateCp = state.textAlign & TA_UPDATECP;
  const QPointF refOut = toOutput.map(updateCp ? state.current : run.reference);
  // The baseline's direction: the escapement turns counter-clockwise as in a y-down logical
  // space, and the mapping carries it; a mapping that turns y upwards turns it the other way,
  // which is what charts drawn that way expect of their vertical labels.  Glyphs stay upright.
  const double esc = font.escapement / 10.0 * M_PI / 180.0;
  const QPointF dir = toOutput.map(QPointF(std::cos(esc), -std::sin(esc))) - toOutput.map(QPointF(0, 0));
  const double angle = std::atan2(dir.y(), dir.x()) * 180.0 / M_PI;
  double x0 = 0;
  switch (state.textAlign & TA_HORZ_MASK) {
    case TA_RIGHT: x0 = -width; break;
    case TA_CENTER: x0 = -width / 2; break;
    default: break;
  }
  double baseline = 0;
  switch (state.textAlign & TA_VERT_MASK) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline = -face.raw.descent(); break;
    default: baseline = face.raw.ascent(); break;
  }

  painter.save();
  // The background is filled here; Qt's own opaque mode draws non-antialiased glyph runs
  // without the painter's transform, so the glyphs go in transparent mode.
  painter.setBackgroundMode(Qt::TransparentMode);
  if (run.options & (ETO_OPAQUE | ETO_CLIPPED)) {
    QPainterPath box;
    box.addPolygon(toOutput.map(QPolygonF(run.rect.normalized())));
    box.closeSubpath();
    if (run.options & ETO_OPAQUE) painter.fillPath(box, ToQColor(state.bkColor));
    if (run.options & ETO_CLIPPED) painter.setClipPath(box, Qt::IntersectClip);
  }
  painter.translate(refOut);
  painter.rotate(angle);
  if (state.bkMode == OPAQUE && width > 0)
    painter.fillRect(QRectF(x0, baseline - face.raw.ascent(), width, face.raw.ascent() + face.raw.descent()),
                     ToQColor(state.bkColor));
  // One glyph run for each face; characters that have no glyph (index 0) keep their advance
  // but draw nothing, rather than the font's box for a missing glyph.
  struct FaceRun {
    const Face* face;
    QList<quint32> indexes;
    QList<QPointF> positions;
  };
  std::vector<FaceRun> runs;
  double x = x0, y = baseline;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (g.index != 0 || (run.options & ETO_GLYPH_INDEX)) {
      auto it = std::find_if(runs.begin(), runs.end(), [&](const FaceRun& r) { return r.face == g.face; });
      if (it == runs.end()) it = runs.insert(runs.end(), FaceRun{g.face, {}, {}});
      it->indexes.push_back(g.index);
      it->positions.push_back(QPointF(x, y));
    }
    x += advances[i];
    if (i < run.dy.size()) y += run.dy[i] * sy * ySign;
  }
  painter.setPen(ToQColor(state.textColor));
  // Only runs with glyphs are drawn: Qt's glyph-run drawing crashes on an empty run with
  // decorations.
  for (const FaceRun& r : runs) {
    QGlyphRun glyphRun;
    glyphRun.setRawFont(r.face->raw);
    glyphRun.setGlyphIndexes(r.indexes);
    glyphRun.setPositions(r.positions);
    glyphRun.setUnderline(font.underline);
    glyphRun.setStrikeOut(font.strikeOut);
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
  }
  painter.restore();

  if (updateCp && sx > 0) {
    const double move = (state.textAlign & TA_HORZ_MASK) == TA_LEFT ? width : 0;
    state.current += QPointF(move / sx, 0);
  }
}

}  // namespace gdi::emf
