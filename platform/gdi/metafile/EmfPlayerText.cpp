// Text records: their fields read into a run that EmfText draws.
#include "platform/gdi/metafile/EmfPlayer.h"

#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"

namespace gdi::emf {

void EmfPlayer::ExtTextOut(const EmfRecord& rec, ByteReader& r, bool wide) {
  r.Skip(16 + 12);  // bounds, graphics mode, scales
  EmfTextRun run;
  run.reference = ReadPointL(r);
  const uint32_t chars = r.U32();
  const uint32_t offString = r.U32();
  run.options = r.U32();
  // The rectangle is left out of the record altogether with ETO_NO_RECT.
  if (!(run.options & ETO_NO_RECT)) run.rect = ReadRectL(r);
  const uint32_t offDx = r.U32();
  const size_t charSize = wide ? 2 : 1;
  ByteReader s(rec.bytes);
  s.Seek(offString);
  if (chars > s.Remaining() / charSize) throw EReadError();
  if (wide) {
    std::u16string text(chars, u'\0');
    for (auto& c : text) c = s.U16();
    run.text = QString::fromStdU16String(text);
  } else {
    const auto bytes = s.Take(chars);
    run.text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  if (offDx != 0 && chars > 0) {
    ByteReader d(rec.bytes);
    d.Seek(offDx);
    // With ETO_PDY every character has a horizontal and a vertical advance.
    const bool pairs = run.options & ETO_PDY;
    if (chars > d.Remaining() / (pairs ? 8 : 4)) throw EReadError();
    run.dx.resize(chars);
    if (pairs) run.dy.resize(chars);
    for (uint32_t i = 0; i < chars; ++i) {
      run.dx[i] = d.I32();
      if (pairs) run.dy[i] = d.I32();
    }
  }
  run.options &= ~ETO_NO_RECT;
  DrawRun(run);
}

void EmfPlayer::DrawRun(EmfTextRun& run) {
  if (path_.Open()) return;  // text in a path bracket would add glyph outlines; not drawn
  ApplyRop2();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  text_.Draw(painter_, state_, ToOutput(), run);
}

// The compact text record: reference point, count, options, then an optional rectangle and
// 8- or 16-bit characters.
void EmfPlayer::SmallTextOut(const EmfRecord&, ByteReader& r) {
  EmfTextRun run;
  run.reference = ReadPointL(r);
  const uint32_t chars = r.U32();
  run.options = r.U32();
  r.Skip(12);  // graphics mode, scales
  if (!(run.options & ETO_NO_RECT)) run.rect = ReadRectL(r);
  const bool small = run.options & ETO_SMALL_CHARS;
  if (chars > r.Remaining() / (small ? 1 : 2)) throw EReadError();
  if (small) {
    const auto bytes = r.Take(chars);
    run.text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  } else {
    std::u16string text(chars, u'\0');
    for (auto& c : text) c = r.U16();
    run.text = QString::fromStdU16String(text);
  }
  run.options &= ~(ETO_SMALL_CHARS | ETO_NO_RECT);
  DrawRun(run);
}

void EmfPlayer::ExtTextOutW(const EmfRecord& rec, ByteReader& r) { ExtTextOut(rec, r, true); }
void EmfPlayer::ExtTextOutA(const EmfRecord& rec, ByteReader& r) { ExtTextOut(rec, r, false); }

}  // namespace gdi::emf
