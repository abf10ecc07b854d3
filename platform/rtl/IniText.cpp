/*
 * Splits profile text into lines that keep their own terminators, so Text() gives back the bytes
 * read plus only what Set changed. Nothing is parsed ahead: Parse reads one line on demand and
 * returns views into that line's stored text. FindSection, SectionEnd and FindKey build on Parse,
 * and Find, Set and Keys build on those. The free helpers trim blanks, read integers and clean
 * read values.
 */
#include "platform/rtl/IniText.h"

#include <initializer_list>

#include "platform/rtl/Format.h"

namespace rtl {

namespace {

// Any byte at or below a space counts as blank, control characters included; bytes of UTF-8
// sequences are above 0x7F once unsigned, so they are never blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value is kept in 64 bits and refused as soon as it passes 32 bits, so nine significant
// digits fail while leading zeros do not.
std::optional<int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  // All 32 bits count: "$FFFFFFFF" is -1.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The negative limit is one larger so that "-2147483648" is accepted; negating it in 64 bits
  // then gives exactly the lowest 32-bit value. A sign with no digits ("-") is refused.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Length in bytes of the first n UTF-8 characters of s (continuation bytes do not start one).
size_t PrefixOfChars(std::string_view s, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence; every other byte starts a character.
    const bool starts = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    if (starts) {
      // Returns where character n+1 starts, so the cut falls on a boundary: for "éa" with n = 1,
      // byte 0 starts the first character and byte 2 starts the second, giving 2.
      if (chars == n) return i;
      ++chars;
    }
  }
  return s.size();
}

// Appends the parts into one string.  (GCC 12 at -O3 sees a false overlap in
// `"[" + std::string(...)` and warns with -Wrestrict; appending avoids that path.)
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

}  // namespace

// Only leading blanks are skipped: "12 " fails because the space is not a digit, and "$" alone
// fails on empty digits. "0x1F" is not caught by the "x" test because its first character is '0'.
std::optional<int32_t> IniStrToInt(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  text.remove_prefix(b);
  if (text.empty()) return std::nullopt;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ParseHex(text.substr(1));
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseHex(text.substr(2));
  return ParseDecimal(text);
}

std::string IniCleanValue(std::string_view raw) {
  std::string_view v = TrimView(raw);
  // Quotes go only when both ends hold the same kind and there are at least two characters, so a
  // lone quote stays; blanks inside the quotes are kept.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v.substr(0, PrefixOfChars(v, kIniMaxValueChars)));
}

TIniText::TIniText(std::string_view content) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // The byte-order mark is kept apart in bom_ so that Text() writes it again and line parsing
  // never sees it.
  if (content.substr(0, kBom.size()) == kBom) {
    bom_ = kBom;
    content.remove_prefix(kBom.size());
  }
  bool eolChosen = false;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = pos;
    while (end < content.size() && content[end] != '\n' && content[end] != '\r') ++end;
    Line line{std::string(content.substr(pos, end - pos)), {}};
    if (end < content.size()) {
      // "\r\n" is one terminator; a lone "\r" or "\n" is one on its own. A final line without any
      // keeps an empty eol, and empty content gives no lines.
      const size_t len = (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1;
      line.eol = std::string(content.substr(end, len));
      end += len;
      // The first terminator in the text becomes the one for added lines; a text with none keeps
      // "\n".
      if (!eolChosen) {
        eol_ = line.eol;
        eolChosen = true;
      }
    }
    lines_.push_back(std::move(line));
    pos = end;
  }
}

// The returned views point into lines_[index].text, so they hold only until that line changes or
// lines_ grows.
TIniText::Parsed TIniText::Parse(size_t index) const {
  std::string_view t = TrimView(lines_[index].text);
  Parsed p;
  if (t.empty() || t[0] == ';') return p;
  if (t[0] == '[') {
    const size_t close = t.find(']');
    p.kind = Kind::Section;
    // A header without "]" takes the rest of the line as its name: "[ab" names "ab".
    p.name = TrimView(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return p;
  }
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  // "=x" is a key with an empty name, which FindKey and Keys skip.
  p.kind = Kind::Key;
  p.name = TrimView(t.substr(0, eq));
  p.value = t.substr(eq + 1);
  return p;
}

std::optional<size_t> TIniText::FindSection(std::string_view section) const {
  const std::string_view wanted = TrimView(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = Parse(i);
    if (p.kind == Kind::Section && SameText(p.name, wanted)) return i;
  }
  return std::nullopt;
}

size_t TIniText::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && Parse(i).kind != Kind::Section) ++i;
  return i;
}

std::optional<size_t> TIniText::FindKey(size_t header, std::string_view key) const {
  const std::string_view wanted = TrimView(key);
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    const Parsed p = Parse(i);
    if (p.kind == Kind::Key && !p.name.empty() && SameText(p.name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> TIniText::Find(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto line = FindKey(*header, key);
  if (!line) return std::nullopt;
  return IniCleanValue(Parse(*line).value);
}

void TIniText::Insert(size_t at, std::string text) {
  // The line before the new one must end, or the two would run together.
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), eol_});
}

bool TIniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view sectionName = TrimView(section);
  const std::string_view keyName = TrimView(key);
  const auto header = FindSection(sectionName);
  if (!header) {
    // A blank line separates the new section from a non-blank last line; an empty text gets none.
    const bool needsGap = !lines_.empty() && !TrimView(lines_.back().text).empty();
    if (needsGap) Insert(lines_.size(), std::string());
    Insert(lines_.size(), Joined({"[", sectionName, "]"}));
    Insert(lines_.size(), Joined({keyName, "=", value}));
    return true;
  }
  if (const auto line = FindKey(*header, keyName)) {
    // The line is rewritten from the trimmed name as the file spells it, so spaces around "=" and
    // the old value's spacing go.
    std::string text = Joined({Parse(*line).name, "=", value});
    if (text == lines_[*line].text) return false;
    lines_[*line].text = std::move(text);
    return true;
  }
  // After the section's last non-blank line, so that blank lines before the next
  // section stay where they are.
  size_t at = SectionEnd(*header);
  while (at > *header + 1 && TrimView(lines_[at - 1].text).empty()) --at;
  // With a header at 0, a key at 1, a blank at 2 and the next header at 3, SectionEnd gives 3, the
  // walk back stops at 2, and the key goes in at 2, ahead of the blank.
  Insert(at, Joined({keyName, "=", value}));
  return true;
}

std::vector<std::string> TIniText::Sections() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = Parse(i);
    // Later duplicates are listed here even though Find and Keys reach only the first.
    if (p.kind == Kind::Section) out.emplace_back(p.name);
  }
  return out;
}

std::vector<std::string> TIniText::Keys(std::string_view section) const {
  std::vector<std::string> out;
  const auto header = FindSection(section);
  if (!header) return out;
  const size_t end = SectionEnd(*header);
  for (size_t i = *header + 1; i < end; ++i) {
    const Parsed p = Parse(i);
    if (p.kind == Kind::Key && !p.name.empty()) out.emplace_back(p.name);
  }
  return out;
}

std::string TIniText::Text() const {
  // The mark, then each line with its own terminator, so an unchanged text comes back byte for
  // byte.
  std::string out = bom_;
  for (const Line& l : lines_) {
    out += l.text;
    out += l.eol;
  }
  return out;
}

}  // namespace rtl
