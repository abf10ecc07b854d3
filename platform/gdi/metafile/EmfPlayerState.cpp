// Records that change the device-context state (mapping, modes, colours, saved states,
// world transform) and those that create, select and delete objects.
#include "platform/gdi/metafile/EmfPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/metafile/EmfBitmap.h"
#include "platform/gdi/metafile/EmfConstants.h"
#include "platform/gdi/metafile/EmfFields.h"

namespace gdi::emf {

namespace {

// Saved states beyond this only come from damaged records.
constexpr size_t kMaxSavedStates = 4096;

}  // namespace

void EmfPlayer::Header(const EmfRecord&, ByteReader&) {}
// Marks the end of playback.
void EmfPlayer::Eof(const EmfRecord&, ByteReader&) { ended_ = true; }

void EmfPlayer::SaveDC(const EmfRecord&, ByteReader&) {
  // The whole state is copied. Saves beyond the cap are dropped, so a later restore reaches an
  // older state.
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

void EmfPlayer::RestoreDC(const EmfRecord&, ByteReader& r) {
  const int32_t relative = r.I32();
  // Only negative values, which count back from the newest save, are honoured. Zero and positive
  // values are ignored.
  if (relative >= 0) return;
  const uint64_t back = static_cast<uint64_t>(-static_cast<int64_t>(relative));
  // Example: with 3 saves, -2 restores saved_[1] and leaves 1 entry. Going deeper than the stack
  // is ignored.
  if (back > saved_.size()) return;
  state_ = saved_[saved_.size() - back];
  saved_.resize(saved_.size() - back);
  // The restored state carries its own clip, so the painter's clip is rebuilt.
  ApplyClip();
}

void EmfPlayer::SetMapMode(const EmfRecord&, ByteReader& r) { state_.SetMapMode(r.I32(), reference_); }
void EmfPlayer::SetWindowExtEx(const EmfRecord&, ByteReader& r) {
  const QPointF p = ReadPointL(r);
  state_.SetWindowExt(QSizeF(p.x(), p.y()));
}
void EmfPlayer::SetViewportExtEx(const EmfRecord&, ByteReader& r) {
  const QPointF p = ReadPointL(r);
  state_.SetViewportExt(QSizeF(p.x(), p.y()));
}
void EmfPlayer::SetWindowOrgEx(const EmfRecord&, ByteReader& r) { state_.SetWindowOrg(ReadPointL(r)); }
void EmfPlayer::SetViewportOrgEx(const EmfRecord&, ByteReader& r) { state_.SetViewportOrg(ReadPointL(r)); }
void EmfPlayer::ScaleViewportExtEx(const EmfRecord&, ByteReader& r) {
  // Numerators and denominators are passed to the state as doubles.
  const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
  state_.ScaleViewportExt(xn, xd, yn, yd);
}
void EmfPlayer::ScaleWindowExtEx(const EmfRecord&, ByteReader& r) {
  const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
  state_.ScaleWindowExt(xn, xd, yn, yd);
}
void EmfPlayer::SetBkMode(const EmfRecord&, ByteReader& r) { state_.bkMode = r.I32(); }
void EmfPlayer::SetPolyFillMode(const EmfRecord&, ByteReader& r) { state_.polyFillMode = r.I32(); }
void EmfPlayer::SetRop2(const EmfRecord&, ByteReader& r) { state_.rop2 = r.I32(); }
void EmfPlayer::SetStretchBltMode(const EmfRecord&, ByteReader& r) { state_.stretchMode = r.I32(); }
void EmfPlayer::SetTextAlign(const EmfRecord&, ByteReader& r) { state_.textAlign = r.U32(); }
// Only the low 24 bits are kept as the colour.
void EmfPlayer::SetTextColor(const EmfRecord&, ByteReader& r) { state_.textColor = r.U32() & 0xFFFFFF; }
void EmfPlayer::SetBkColor(const EmfRecord&, ByteReader& r) { state_.bkColor = r.U32() & 0xFFFFFF; }
void EmfPlayer::SetArcDirection(const EmfRecord&, ByteReader& r) { state_.arcDirection = r.I32(); }

void EmfPlayer::SetWorldTransform(const EmfRecord&, ByteReader& r) {
  const QTransform x = ReadXform(r);
  // A singular matrix is ignored, so the world transform always stays invertible.
  if (x.isInvertible()) state_.world = x;
}

void EmfPlayer::ModifyWorldTransform(const EmfRecord&, ByteReader& r) {
  const QTransform x = ReadXform(r);
  const int32_t mode = r.I32();
  QTransform result = state_.world;
  switch (mode) {
    case MWT_IDENTITY: result = QTransform(); break;
    // Row-vector order: left multiply applies x before the old world transform, right multiply
    // after it.
    case MWT_LEFTMULTIPLY: result = x * state_.world; break;
    case MWT_RIGHTMULTIPLY: result = state_.world * x; break;
    case MWT_SET: result = x; break;
    default: return;
  }
  // Unknown modes and singular results leave the world transform as it was.
  if (result.isInvertible()) state_.world = result;
}

void EmfPlayer::SelectObject(const EmfRecord&, ByteReader& r) {
  const EmfObject o = objects_.Get(r.U32());
  // Palettes and any other kind of object leave the selection unchanged.
  switch (o.kind) {
    case EmfObjectKind::Pen: state_.pen = o.pen; break;
    case EmfObjectKind::Brush: state_.brush = o.brush; break;
    case EmfObjectKind::Font: state_.font = o.font; break;
    default: break;
  }
}

void EmfPlayer::DeleteObject(const EmfRecord&, ByteReader& r) { objects_.Remove(r.U32()); }

void EmfPlayer::CreatePen(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  auto pen = std::make_shared<EmfPen>();
  pen->style = r.U32();
  // The width is the x of a point; the y that follows is skipped.
  const int32_t width = r.I32();
  r.Skip(4);
  pen->color = r.U32() & 0xFFFFFF;
  // The sign of the width is dropped. A width of zero marks a cosmetic pen. Example: -3 becomes a
  // geometric pen 3 units wide.
  pen->width = std::abs(static_cast<double>(width));
  pen->cosmetic = width == 0;
  objects_.Put(index, EmfObject{EmfObjectKind::Pen, std::move(pen), {}, {}});
}

void EmfPlayer::ExtCreatePen(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  r.Skip(16);  // the pattern bitmap of a pen is drawn as the pen's colour
  auto pen = std::make_shared<EmfPen>();
  pen->style = r.U32();
  const uint32_t width = r.U32();
  const uint32_t brushStyle = r.U32();
  pen->color = r.U32() & 0xFFFFFF;
  r.Skip(4);
  const uint32_t entries = r.U32();
  // Any pen type other than geometric is cosmetic and has width 0.
  pen->cosmetic = (pen->style & PS_TYPE_MASK) != PS_GEOMETRIC;
  pen->width = pen->cosmetic ? 0 : static_cast<double>(width);
  // A null brush turns the line style into PS_NULL while keeping the end cap and join bits.
  if (brushStyle == BS_NULL) pen->style = (pen->style & ~PS_STYLE_MASK) | PS_NULL;
  // User dash lengths are read only for PS_USERSTYLE, at most 16 and only while data remains.
  // Otherwise the list is empty and the pen draws solid.
  if (pen->Style() == PS_USERSTYLE && entries <= r.Remaining() / 4 && entries <= 16)
    for (uint32_t i = 0; i < entries; ++i) pen->userDashes.push_back(r.U32());
  objects_.Put(index, EmfObject{EmfObjectKind::Pen, std::move(pen), {}, {}});
}

void EmfPlayer::CreateBrushIndirect(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  auto brush = std::make_shared<EmfBrush>();
  brush->style = r.U32();
  brush->color = r.U32() & 0xFFFFFF;
  brush->hatch = r.U32();
  objects_.Put(index, EmfObject{EmfObjectKind::Brush, {}, std::move(brush), {}});
}

void EmfPlayer::CreateDibPatternBrush(const EmfRecord& rec, ByteReader& r) {
  const uint32_t index = r.U32();
  EmfBitmapFields f;
  f.usage = r.U32();
  ReadBitmapPlacement(r, f);
  auto brush = std::make_shared<EmfBrush>();
  brush->style = BS_DIBPATTERNPT;
  brush->pattern = EmfBitmap::Decode(rec.bytes, f);
  // Only the monochrome brush record with a two-colour bitmap takes the text and background
  // colours.
  brush->monochrome = rec.type == EMR_CREATEMONOBRUSH && EmfBitmap::IsMonochrome(rec.bytes, f);
  // Black is used only if the pattern fails to decode.
  brush->color = kBlack;
  objects_.Put(index, EmfObject{EmfObjectKind::Brush, {}, std::move(brush), {}});
}

void EmfPlayer::CreatePalette(const EmfRecord&, ByteReader& r) {
  // Kept so that the slot is taken; playback draws in true colour.
  objects_.Put(r.U32(), EmfObject{EmfObjectKind::Palette, {}, {}, {}});
}

void EmfPlayer::ExtCreateFontIndirectW(const EmfRecord&, ByteReader& r) {
  const uint32_t index = r.U32();
  auto font = std::make_shared<EmfFont>();
  font->height = r.I32();
  font->width = r.I32();
  font->escapement = r.I32();
  r.Skip(4);  // orientation
  font->weight = r.I32();
  font->italic = r.U8() != 0;
  font->underline = r.U8() != 0;
  font->strikeOut = r.U8() != 0;
  font->charSet = r.U8();
  r.Skip(4);
  char16_t face[32] = {};
  int n = 0;
  // The face name is up to 32 UTF-16 units and stops at a zero unit or at the end of the data.
  for (; n < 32 && r.Remaining() >= 2; ++n) {
    face[n] = r.U16();
    if (!face[n]) break;
  }
  font->faceName = QString::fromUtf16(face, n);
  // INT32_MIN has no positive counterpart in int32_t, so it is replaced by a height of 0.
  if (font->height == INT32_MIN) font->height = 0;
  objects_.Put(index, EmfObject{EmfObjectKind::Font, {}, {}, std::move(font)});
}

}  // namespace gdi::emf
