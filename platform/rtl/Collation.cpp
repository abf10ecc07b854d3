#include "platform/rtl/Collation.h"

#include <QChar>
#include <QString>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace rtl {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length of the UTF-8 character at text[i] and its code point; 0 when the bytes there
// are not one (a stray continuation byte, a cut or overlong sequence, a surrogate).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length;
  char32_t min;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Walks a text character by character: f(code point) for UTF-8, raw(byte) for the rest.
template <class Char, class Raw>
void ForEachCharacter(std::string_view text, Char&& f, Raw&& raw) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) {
      raw(text[i]);
      i += 1;
    } else {
      f(cp);
      i += n;
    }
  }
}

bool IsMark(char32_t cp) {
  const QChar::Category c = QChar::category(cp);
  return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

// The letter an accented character is built on: its canonical decomposition's first
// character, down to the end.
char32_t BaseCharacter(char32_t cp) {
  while (cp >= 0x80 && QChar::decompositionTag(cp) == QChar::Canonical) {
    const QString d = QChar::decomposition(cp);
    if (d.isEmpty()) break;
    const char32_t first = d.at(0).isHighSurrogate() && d.size() > 1 ? QChar::surrogateToUcs4(d.at(0), d.at(1))
                                                                     : d.at(0).unicode();
    if (first == cp) break;
    cp = first;
  }
  return cp;
}

// Letters that stand for two, or for a plain letter with a stroke, sort as those letters.
const char* Expansion(char32_t folded) {
  switch (folded) {
    case 0x00E6: return "ae";  // æ
    case 0x0153: return "oe";  // œ
    case 0x00DF: return "ss";  // ß
    case 0x00F8: return "o";   // ø
    case 0x0111: return "d";   // đ
    case 0x0142: return "l";   // ł
    case 0x0131: return "i";   // ı
    case 0x00F0: return "d";   // ð
    case 0x00FE: return "th";  // þ
    default: return nullptr;
  }
}

// The built-in order's first level: letters without case or accents.
void AppendPrimary(std::string& key, std::string_view text) {
  ForEachCharacter(
      text,
      [&](char32_t cp) {
        if (cp < 0x80) {
          key.push_back(AsciiLower(static_cast<char>(cp)));
          return;
        }
        if (IsMark(cp)) return;
        const char32_t folded = QChar::toCaseFolded(BaseCharacter(cp));
        if (const char* letters = Expansion(folded))
          key.append(letters);
        else
          AppendUtf8(key, folded);
      },
      [&](char byte) { key.push_back(byte); });
}

std::string EnvironmentLocale() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

// The locales whose order is the code points'.
bool CodePointOrder(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

int CompareBytes(std::string_view a, std::string_view b) { return a.compare(b) < 0 ? -1 : a == b ? 0 : 1; }

}  // namespace

TCollation::TCollation(const std::string& localeName) {
  const std::string name = localeName.empty() ? EnvironmentLocale() : localeName;
  if (!CodePointOrder(name)) locale_ = newlocale(LC_COLLATE_MASK, name.c_str(), nullptr);  // none when not installed
}

TCollation::~TCollation() {
  if (locale_) freelocale(locale_);
}

// Case is left out by folding the texts first: the locale's collation then sees no case to
// tell apart, and the folded texts break the ties it leaves.
int TCollation::Compare(std::string_view a, std::string_view b) const {
  if (locale_) {
    const std::string fa = FoldCase(a), fb = FoldCase(b);
    const int order = strcoll_l(fa.c_str(), fb.c_str(), locale_);
    if (order != 0) return order < 0 ? -1 : 1;
    return CompareBytes(fa, fb);
  }
  return CompareBytes(SortKey(a), SortKey(b));
}

std::string TCollation::SortKey(std::string_view text) const {
  const std::string folded = FoldCase(text);
  std::string key;
  if (locale_) {
    key.resize(folded.size() * 4 + 16);
    size_t n = strxfrm_l(key.data(), folded.c_str(), key.size(), locale_);
    if (n >= key.size()) {
      key.resize(n + 1);
      n = strxfrm_l(key.data(), folded.c_str(), key.size(), locale_);
    }
    key.resize(n);
  } else {
    key.reserve(text.size() * 2 + 1);
    AppendPrimary(key, text);
  }
  // No byte of the first part is 0, so a shorter first part still sorts first.
  key.push_back('\0');
  key.append(folded);
  return key;
}

std::vector<size_t> TCollation::Order(const std::vector<std::string_view>& texts) const {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) keys.emplace_back(SortKey(texts[i]), i);
  std::sort(keys.begin(), keys.end());  // equal keys are equal texts: the position keeps their order
  std::vector<size_t> order;
  order.reserve(keys.size());
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

const TCollation& Collation() {
  static const TCollation collation;
  return collation;
}

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (IsAscii(text)) {
    for (char c : text) out.push_back(AsciiLower(c));
    return out;
  }
  ForEachCharacter(
      text, [&](char32_t cp) { AppendUtf8(out, QChar::toCaseFolded(cp)); }, [&](char byte) { out.push_back(byte); });
  return out;
}

bool SameTextFolded(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

std::u32string Characters(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  ForEachCharacter(
      text, [&](char32_t cp) { out.push_back(cp); },
      [&](char byte) { out.push_back(0xDC00 + static_cast<unsigned char>(byte)); });
  return out;
}

std::string_view FirstCharacter(std::string_view text) {
  if (text.empty()) return text;
  char32_t cp = 0;
  const size_t n = DecodeUtf8(text, 0, cp);
  return text.substr(0, n == 0 ? 1 : n);
}

}  // namespace rtl
