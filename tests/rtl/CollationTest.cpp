// The order and the case-blind matching of names: the built-in order of the locales
// without one, a real locale's own order, and Unicode case folding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/Collation.h"

namespace {

std::vector<std::string> Sorted(const rtl::TCollation& collation, const std::vector<std::string>& names) {
  std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<std::string> out;
  for (size_t i : collation.Order(views)) out.push_back(names[i]);
  return out;
}

// In arrival order; "ecole" and "Ecole" differ only in case and keep it.
const std::vector<std::string> kNames{"Zèbre.jpg", "zoo.jpg", "Éclair.jpg", "ecole.jpg", "École.jpg", "Ecole.jpg",
                                      "eau.jpg",   "abc.jpg", "Œuvre.jpg",  "a-c.jpg",   "ab.jpg"};

class BuiltInOrder : public testing::TestWithParam<const char*> {};

TEST_P(BuiltInOrder, PutsAccentedCapitalsAmongTheirLettersAndIgnoresCase) {
  const rtl::TCollation collation(GetParam());
  EXPECT_FALSE(collation.LocaleOrder());
  EXPECT_EQ(Sorted(collation, kNames),
            (std::vector<std::string>{"a-c.jpg", "ab.jpg", "abc.jpg", "eau.jpg", "Éclair.jpg", "ecole.jpg", "Ecole.jpg",
                                      "École.jpg", "Œuvre.jpg", "Zèbre.jpg", "zoo.jpg"}));
  EXPECT_LT(collation.Compare("Éclair.jpg", "Zèbre.jpg"), 0);
  EXPECT_EQ(collation.Compare("ÉCOLE", "école"), 0);
  EXPECT_GT(collation.Compare("école", "ecole"), 0);  // the accent tells them apart after the letters
}

// The locales whose own order is the code points', and one that is not installed.
INSTANTIATE_TEST_SUITE_P(Locales, BuiltInOrder, testing::Values("C", "POSIX", "C.UTF-8", "xx_YY.UTF-8"));

// The order of a real locale, compiled for the test from the system's locale sources.
class LocaleOrder : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("mirelune-locales-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const std::string command = "localedef -i fr_FR -f UTF-8 " + (folder_ / "fr_FR.UTF-8").string() + " >/dev/null 2>&1";
    compiled_ = std::system(command.c_str()) == 0;
    if (compiled_) setenv("LOCPATH", folder_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void SetUp() override { ASSERT_TRUE(compiled_) << "localedef could not compile fr_FR.UTF-8 (package locales)"; }

  static inline std::filesystem::path folder_;
  static inline bool compiled_ = false;
};

TEST_F(LocaleOrder, IsTheLocalesOwn) {
  const rtl::TCollation collation("fr_FR.UTF-8");
  ASSERT_TRUE(collation.LocaleOrder());
  // The French order passes over the dot and the hyphen where the built-in one sorts them as
  // characters ("abc.jpg" reads "abcjpg" first, and comes before "abjpg").
  EXPECT_EQ(Sorted(collation, kNames),
            (std::vector<std::string>{"abc.jpg", "ab.jpg", "a-c.jpg", "eau.jpg", "Éclair.jpg", "ecole.jpg", "Ecole.jpg",
                                      "École.jpg", "Œuvre.jpg", "Zèbre.jpg", "zoo.jpg"}));
  EXPECT_EQ(collation.Compare("ÉCOLE", "école"), 0);
  // The keys order as the comparison does.
  for (const std::string& a : kNames)
    for (const std::string& b : kNames) {
      const int keys = collation.SortKey(a).compare(collation.SortKey(b));
      EXPECT_EQ((keys > 0) - (keys < 0), collation.Compare(a, b)) << a << " / " << b;
    }
}

struct FoldCase {
  const char* a;
  const char* b;
  bool same;
};

class Folding : public testing::TestWithParam<FoldCase> {};

TEST_P(Folding, MatchesCaseVariantsOnly) {
  EXPECT_EQ(rtl::SameTextFolded(GetParam().a, GetParam().b), GetParam().same) << GetParam().a << " / " << GetParam().b;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Folding,
    testing::Values(FoldCase{"Été.JPG", "été.jpg", true}, FoldCase{"É", "e", false}, FoldCase{"ŒUVRE", "œuvre", true},
                    FoldCase{"ΣΟΦΊΑ", "σοφία", true}, FoldCase{"ПРИВЕТ", "привет", true},
                    FoldCase{"\u212A", "k", true},  // the Kelvin sign folds to k
                    FoldCase{"photo", "photos", false},
                    // Bytes that are not UTF-8 match themselves only.
                    FoldCase{"a\xff", "a\xff", true}, FoldCase{"a\xff", "A\xff", true}, FoldCase{"a\xff", "a\xfe", false},
                    FoldCase{"\xc3", "\xc3\xa9", false}));

TEST(Folding, KeepsBytesThatAreNotUtf8) {
  EXPECT_EQ(rtl::FoldCase("ÉTÉ \xff\xc3 X"), "été \xff\xc3 x");
  EXPECT_EQ(rtl::Characters("é\xff"), (std::u32string{0xE9, 0xDCFF}));
  EXPECT_EQ(rtl::FirstCharacter("Été"), "É");
  EXPECT_EQ(rtl::FirstCharacter("\xc3("), "\xc3");
  EXPECT_EQ(rtl::FirstCharacter(""), "");
}

}  // namespace
