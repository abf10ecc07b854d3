#pragma once
// The order and the case-blind matching of names, as the lists show and search them.
//
// Order: the collation of the user's locale (LC_ALL, LC_COLLATE or LANG).  The C and POSIX
// locales, C.UTF-8 and locales that are not installed have no order for people: theirs is
// the code-point order, which puts "Éclair" after "Zèbre" and cannot even ignore the case
// of an accented capital.  Under them the lists keep a built-in order: letters compared
// without case and accents first, then with their accents.  Either way case only tells
// nothing apart: texts that differ only in case are equal.
//
// Matching: Unicode case folding, whatever the locale ("É" matches "é", not "e").
//
// Texts are UTF-8; bytes that are not UTF-8 (a file name may hold any) are kept as they
// are and compared as bytes.

#include <string>
#include <string_view>
#include <vector>

#include <locale.h>

namespace rtl {

class TCollation {
 public:
  // The collation of a locale name; "" takes the environment's.
  explicit TCollation(const std::string& localeName = "");
  ~TCollation();
  TCollation(const TCollation&) = delete;
  TCollation& operator=(const TCollation&) = delete;

  // Whether the order is the locale's own (false: the built-in order).
  bool LocaleOrder() const { return locale_ != nullptr; }

  // Negative, zero or positive as a sorts before, with or after b; zero only for texts equal
  // ignoring case.
  int Compare(std::string_view a, std::string_view b) const;
  // A byte string whose plain comparison orders texts as Compare does: sorting many names
  // by their keys costs one collation per name instead of one per comparison.
  std::string SortKey(std::string_view text) const;
  // The positions of the texts in their order (equal texts keep theirs), by their keys.
  std::vector<size_t> Order(const std::vector<std::string_view>& texts) const;

 private:
  locale_t locale_ = nullptr;
};

// The process's collation, made from the environment on first use.
const TCollation& Collation();

// Unicode simple case folding of a text.
std::string FoldCase(std::string_view text);
// Whether two texts are equal ignoring case by Unicode folding.
bool SameTextFolded(std::string_view a, std::string_view b);
// The characters of a text; a byte that is not UTF-8 becomes U+DC80 to U+DCFF, so that it
// stays apart from every character.
std::u32string Characters(std::string_view text);
// The first character of a text (its UTF-8 bytes, or its first byte when that is not UTF-8).
std::string_view FirstCharacter(std::string_view text);

}  // namespace rtl
