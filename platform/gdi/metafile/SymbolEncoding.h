#pragma once
// Characters of symbol fonts.  Text written with a symbol font carries its codes either as
// bytes 0x20-0xFF (a font with the symbol character set) or as U+F020-U+F0FF (the same
// codes, where the recording system put them for Unicode text).  A font here that is itself
// symbol-encoded draws its symbols at the byte codes; any other font needs the Unicode
// character that the symbol font shows at that code.

#include <QString>
#include <cstdint>

namespace gdi::emf {

enum class SymbolFont : uint8_t { None, Symbol, Wingdings };

// The symbol font a face name asks for ("Symbol", "Wingdings", "Wingdings 2", ...); None for
// any other face.
SymbolFont SymbolFontOf(const QString& faceName);

// The byte code of a symbol-font character: U+F020-U+F0FF give their low byte, and with a
// symbol character set so do U+0020-U+00FF; 0 for any other character.
uint8_t SymbolCode(char16_t c, bool symbolCharset);

// The Unicode character that the font shows at a byte code; 0 when unknown.
char16_t SymbolToUnicode(SymbolFont font, uint8_t code);

}  // namespace gdi::emf
