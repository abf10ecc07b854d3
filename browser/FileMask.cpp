#include "browser/FileMask.h"

#include <optional>
#include <utility>

#include "platform/rtl/Collation.h"

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsPlainAscii(std::string_view s) { return IsAscii(s) && s.find_first_of("*?[") == std::string_view::npos; }

bool EndsWithIgnoringCase(std::string_view name, std::string_view lowerSuffix) {
  if (name.size() < lowerSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - lowerSuffix.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (AsciiLower(tail[i]) != lowerSuffix[i]) return false;
  return true;
}

// A bracket expression at pattern[p] ("[abc]", "[a-z]", "[!0-9]"): whether it takes c, and
// where it ends; none when it is not closed (the "[" then stands for itself).
std::optional<std::pair<bool, size_t>> Bracket(const std::u32string& pattern, size_t p, char32_t c) {
  size_t i = p + 1;
  const bool negated = i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^');
  if (negated) ++i;
  bool taken = false;
  for (bool first = true; i < pattern.size(); first = false) {
    if (pattern[i] == U']' && !first) return std::make_pair(taken != negated, i + 1);
    const char32_t low = pattern[i];
    if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
      taken = taken || (low <= c && c <= pattern[i + 2]);
      i += 3;
    } else {
      taken = taken || low == c;
      i += 1;
    }
  }
  return std::nullopt;
}

// '*' stands for any run of characters, '?' for one, a bracket expression for one of a set,
// anything else for itself; both texts are folded already.  A '*' that fails moves on by one
// character and tries again from the last '*' only, so the cost stays the product of the
// two lengths at most.
bool MatchFolded(const std::u32string& pattern, const std::u32string& name) {
  size_t p = 0, n = 0;
  size_t starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      starP = ++p;
      starN = n;
      continue;
    }
    size_t next = std::u32string::npos;
    if (p < pattern.size()) {
      if (pattern[p] == U'?') {
        next = p + 1;
      } else if (const auto set = pattern[p] == U'[' ? Bracket(pattern, p, name[n]) : std::nullopt; set) {
        if (set->first) next = set->second;
      } else if (pattern[p] == name[n]) {
        next = p + 1;
      }
    }
    if (next != std::u32string::npos) {
      p = next;
      ++n;
    } else if (starP != std::u32string::npos) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

TFileMask::TFileMask(std::string_view mask) {
  size_t start = 0;
  while (true) {
    const size_t semi = mask.find(';', start);
    patterns_.push_back(Compile(std::string(mask.substr(start, semi == std::string_view::npos ? semi : semi - start))));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
}

// The usual "*.ext" patterns are matched by a plain comparison of an ASCII name's end: a
// long refill tests every name against every pattern, and this is what keeps it close to
// a bare listing.  Other names and patterns are folded and matched in full.
TFileMask::Compiled TFileMask::Compile(std::string text) {
  Compiled c{std::move(text), Kind::Wildcards, {}, {}};
  if (c.text.empty()) {
    c.kind = Kind::Nothing;
  } else if (c.text == "*" || c.text == "*.*") {
    c.kind = Kind::Everything;
  } else if (c.text.front() == '*' && IsPlainAscii(std::string_view(c.text).substr(1))) {
    c.kind = Kind::Suffix;
    for (char ch : std::string_view(c.text).substr(1)) c.suffix.push_back(AsciiLower(ch));
  }
  c.folded = rtl::Characters(rtl::FoldCase(c.text));
  return c;
}

bool TFileMask::Matches(int i, const std::string& name) const {
  const Compiled& c = patterns_[static_cast<size_t>(i)];
  switch (c.kind) {
    case Kind::Nothing: return false;
    case Kind::Everything: return true;
    case Kind::Suffix:
      // A letter beyond ASCII may fold to an ASCII one (the Kelvin sign to "k").
      if (IsAscii(name)) return EndsWithIgnoringCase(name, c.suffix);
      break;
    case Kind::Wildcards: break;
  }
  return MatchFolded(c.folded, rtl::Characters(rtl::FoldCase(name)));
}
