// The profile file: the integer rule, the value rules, edits that keep the rest of the file,
// the resolution in the configuration folder and writes that never leave a broken file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IniText.h"

namespace fs = std::filesystem;

namespace {

// ---- the integer rule -------------------------------------------------------------------

struct IntCase {
  const char* text;
  // No value means the text must be rejected as a whole.
  std::optional<int32_t> value;
};

class IniIntegerRule : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniIntegerRule, ReadsOnlyWhatTheRuleAllows) {
  EXPECT_EQ(rtl::IniStrToInt(GetParam().text), GetParam().value) << "text: [" << GetParam().text << "]";
}

// In hex all 32 bits are taken and wrap: "$FFFFFFFF" gives -1 and "0x80000000" gives INT32_MIN.
// The limit is on the value, not the digit count: "$0000000010" is 16, while "$100000000" needs 33
// bits and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, IniIntegerRule,
    ::testing::Values(
        // decimal, with sign and the 32-bit limits
        IntCase{"0", 0}, IntCase{"42", 42}, IntCase{"007", 7}, IntCase{"+7", 7}, IntCase{"-7", -7},
        IntCase{"-0", 0}, IntCase{"2147483647", INT32_MAX}, IntCase{"-2147483648", INT32_MIN},
        IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
        IntCase{"99999999999999999999", std::nullopt},
        // leading blanks allowed, nothing after the digits
        IntCase{"  12", 12}, IntCase{"\t-3", -3}, IntCase{"12 ", std::nullopt}, IntCase{"12a", std::nullopt},
        IntCase{"1.5", std::nullopt}, IntCase{"1e3", std::nullopt}, IntCase{"- 1", std::nullopt},
        IntCase{"", std::nullopt}, IntCase{"   ", std::nullopt}, IntCase{"+", std::nullopt},
        IntCase{"-", std::nullopt}, IntCase{"++1", std::nullopt}, IntCase{"True", std::nullopt},
        // hexadecimal after each prefix, all 32 bits, no sign
        IntCase{"$10", 16}, IntCase{"x1F", 31}, IntCase{"X1f", 31}, IntCase{"0x10", 16}, IntCase{"0XfF", 255},
        IntCase{" 0x10", 16}, IntCase{"$FFFFFFFF", -1}, IntCase{"0x80000000", INT32_MIN},
        IntCase{"$0000000010", 16}, IntCase{"$100000000", std::nullopt}, IntCase{"$", std::nullopt},
        IntCase{"0x", std::nullopt}, IntCase{"x", std::nullopt}, IntCase{"-$10", std::nullopt},
        IntCase{"+0x10", std::nullopt}, IntCase{"0x1g", std::nullopt}, IntCase{"00x10", std::nullopt},
        IntCase{"$ 1", std::nullopt}, IntCase{"0x10 ", std::nullopt}));

// ---- the value rules --------------------------------------------------------------------

struct ValueCase {
  // Cases hold the text placed after "Key=" and the value Find should return.
  const char* raw;  // what follows "Key=" in the file
  const char* read;
};

class IniValueRule : public ::testing::TestWithParam<ValueCase> {};

// Blanks are trimmed first, then one pair of matching quotes is removed: "\"\"x\"\"" reads as
// "\"x\"", and mismatched or lone quotes stay as they are.
TEST_P(IniValueRule, TrimsThenRemovesOneEnclosingPairOfQuotes) {
  const rtl::TIniText text(std::string("[S]\nKey=") + GetParam().raw + "\n");
  // The "<missing>" fallback keeps a missing key apart from an empty value, which reads as "".
  EXPECT_EQ(text.Find("S", "Key").value_or("<missing>"), GetParam().read) << "raw: [" << GetParam().raw << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniValueRule,
    ::testing::Values(ValueCase{"abc", "abc"}, ValueCase{"  abc \t ", "abc"}, ValueCase{"", ""},
                      ValueCase{"   ", ""}, ValueCase{"\"abc\"", "abc"}, ValueCase{"'abc'", "abc"},
                      ValueCase{"  \"a b\"  ", "a b"}, ValueCase{"\" padded \"", " padded "},
                      ValueCase{"\"\"", ""}, ValueCase{"''", ""}, ValueCase{"\"", "\""}, ValueCase{"'", "'"},
                      ValueCase{"\"abc'", "\"abc'"}, ValueCase{"'abc\"", "'abc\""},
                      ValueCase{"\"\"x\"\"", "\"x\""}, ValueCase{"\"a\" b\"", "a\" b"},
                      ValueCase{"\"abc", "\"abc"}, ValueCase{"a=b=c", "a=b=c"}, ValueCase{"1, 2,,3", "1, 2,,3"}));

// The cap counts characters, not bytes. 2047 "é" of two bytes each give 4094 bytes, and the cut
// falls between characters, never inside one. The 3000 quoted "a" lose their quotes before being
// cut to 2047.
TEST(IniValueLength, ReadsAtMost2047CharactersWithoutSplittingOne) {
  const std::string ascii(3000, 'a');
  std::string accents;
  for (int i = 0; i < 3000; ++i) accents += "\xC3\xA9";  // é, two bytes each
  const rtl::TIniText text("[S]\nA=" + ascii + "\nE=" + accents + "\nQ=\"" + ascii + "\"\nX=" +
                           std::string(2047, 'b') + "\n");
  EXPECT_EQ(text.Find("S", "A")->size(), 2047u);
  const std::string e = *text.Find("S", "E");
  EXPECT_EQ(e.size(), 2 * 2047u);
  EXPECT_EQ(e.substr(e.size() - 2), "\xC3\xA9");
  EXPECT_EQ(*text.Find("S", "Q"), std::string(2047, 'a')) << "the quotes go before the cut";
  EXPECT_EQ(*text.Find("S", "X"), std::string(2047, 'b'));
}

TEST(IniNames, SectionsAndKeysMatchWithoutRegardToCaseAndTheFirstWins) {
  const rtl::TIniText text(
      "Stray=before any section\n"
      "[tform1]\n"
      "PANEL1_WIDTH=5\n"
      "  Scale_ItemIndex =  2\n"
      "panel1_width=6\n"
      "; Comment=1\n"
      "=orphan\n"
      "no equals sign\n"
      "[TFORM1]\n"
      "Other=1\n");
  // Section and key names match without regard to case and after trimming, and the first key of a
  // name wins, so the later "panel1_width=6" is never read.
  EXPECT_EQ(text.Find("TForm1", "Panel1_Width"), "5");
  EXPECT_EQ(text.Find(" TForm1 ", "scale_itemindex"), "2");
  // Only the first section of a name is searched; keys in a later one with the same name stay out
  // of reach.
  EXPECT_EQ(text.Find("TForm1", "Other"), std::nullopt) << "a later section of the same name is never reached";
  // Comment lines, keys above the first section and lines without '=' yield no keys.
  EXPECT_EQ(text.Find("TForm1", "; Comment"), std::nullopt);
  EXPECT_EQ(text.Find("TForm1", "Stray"), std::nullopt);
  EXPECT_EQ(text.Find("TForm1", "no equals sign"), std::nullopt);
  EXPECT_EQ(text.Find("TForm2", "Panel1_Width"), std::nullopt);
}

// ---- edits that keep the rest of the file -----------------------------------------------

constexpr const char* kOtherSections =
    "; written by hand\r\n"
    "[Autre]\r\n"
    "NormPos=1,2,3,4\r\n"
    "\r\n"
    "[tform1]\r\n"
    "; keep me\r\n"
    "formversion = 0\r\n"
    "Panel1_Width=145\r\n"
    "\r\n"
    "[Dernier]\r\n"
    "Cle=\"valeur\"";  // no line break at the end

TEST(IniEdits, ReplacingAValueChangesOnlyItsLine) {
  rtl::TIniText text(kOtherSections);
  // Setting rewrites the whole line as key=value and keeps the key as the file spells it, so
  // "formversion = 0" becomes "formversion=0" even though the value is unchanged.
  text.Set("TForm1", "Panel1_Width", "200");
  text.Set("TFORM1", "FormVersion", "0");
  std::string expected = kOtherSections;
  // 16 and 15 are the lengths of the replaced texts "Panel1_Width=145" and "formversion = 0".
  expected.replace(expected.find("Panel1_Width=145"), 16, "Panel1_Width=200");
  expected.replace(expected.find("formversion = 0"), 15, "formversion=0");
  EXPECT_EQ(text.Text(), expected);
}

TEST(IniEdits, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEndOfTheFile) {
  rtl::TIniText text(kOtherSections);
  text.Set("TForm1", "Visible", "0");
  text.Set("Nouveau", "A", "1");
  text.Set("Dernier", "Deux", "2");
  // A new key follows the last key of its section, before any blank line. New lines use the file's
  // CRLF. The last line, which lacked a break, gets one, and a new section is appended after a
  // blank line.
  EXPECT_EQ(text.Text(),
            "; written by hand\r\n"
            "[Autre]\r\n"
            "NormPos=1,2,3,4\r\n"
            "\r\n"
            "[tform1]\r\n"
            "; keep me\r\n"
            "formversion = 0\r\n"
            "Panel1_Width=145\r\n"
            "Visible=0\r\n"
            "\r\n"
            "[Dernier]\r\n"
            "Cle=\"valeur\"\r\n"
            "Deux=2\r\n"
            "\r\n"
            "[Nouveau]\r\n"
            "A=1\r\n");
  // Sections and Keys return names as the file spells them ("tform1"), while the lookup in Keys
  // ignores case.
  EXPECT_EQ(text.Sections(), (std::vector<std::string>{"Autre", "tform1", "Dernier", "Nouveau"}));
  EXPECT_EQ(text.Keys("TForm1"), (std::vector<std::string>{"formversion", "Panel1_Width", "Visible"}));
}

TEST(IniEdits, AByteOrderMarkStaysAndDoesNotHideTheFirstSection) {
  // The byte order mark must not become part of the first section's name and must survive an edit.
  rtl::TIniText text("\xEF\xBB\xBF[TForm1]\nA=1\n");
  EXPECT_EQ(text.Find("TForm1", "A"), "1");
  text.Set("TForm1", "A", "2");
  EXPECT_EQ(text.Text(), "\xEF\xBB\xBF[TForm1]\nA=2\n");
}

// ---- the file ---------------------------------------------------------------------------

class IniFileTest : public ::testing::Test {
 protected:
  // mkdtemp gives each test its own folder. The previous XDG_CONFIG_HOME is saved so TearDown can
  // restore it while the tests resolve bare names under root_/config.
  void SetUp() override {
    char pattern[] = "/tmp/mirelune-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) oldXdg_ = old;
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  void TearDown() override {
    if (oldXdg_) {
      ::setenv("XDG_CONFIG_HOME", oldXdg_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    // Adds the owner's rights back to root_ before removing it, because some tests take rights
    // away.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Creates missing folders so tests can place a file before TIniFile looks for it.
  static void Spit(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Names in the folder, so that a left-over temporary file shows.
  static std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Where a bare "Mirelune.ini" resolves under the XDG_CONFIG_HOME that SetUp sets.
  fs::path Ini() const { return root_ / "config" / "Mirelune.ini"; }

  fs::path root_;
  std::optional<std::string> oldXdg_;
};

TEST_F(IniFileTest, ABareNameLivesInTheConfigurationFolderWhichTheFirstWriteCreates) {
  // Removes the folder, and points the variable at a deeper one, so the first write must create
  // two levels.
  fs::remove_all(root_ / "config");
  ::setenv("XDG_CONFIG_HOME", (root_ / "config" / "deeper").c_str(), 1);
  {
    TIniFile ini("Mirelune.ini");
    EXPECT_EQ(ini.Path(), (root_ / "config" / "deeper" / "Mirelune.ini").string());
    EXPECT_EQ(ini.ReadString("TForm1", "FormVersion", "absent"), "absent");
    EXPECT_EQ(ini.ReadInteger("TForm1", "FormVersion", -5), -5);
    // Reads of an absent file return the defaults without creating anything on disk.
    EXPECT_FALSE(fs::exists(root_ / "config")) << "reading creates nothing";
    ini.WriteInteger("TForm1", "FormVersion", 0);
    ini.WriteString("TForm1", "NormPos", "10,20,1160,851");
    ini.WriteBool("TForm1", "Visible", false);
    ini.WriteInteger("TForm1", "Scale_ItemIndex", -1);
  }
  const fs::path file = root_ / "config" / "deeper" / "Mirelune.ini";
  // A new file uses "\n" line ends, and keys appear in the order they were written.
  EXPECT_EQ(Slurp(file), "[TForm1]\nFormVersion=0\nNormPos=10,20,1160,851\nVisible=0\nScale_ItemIndex=-1\n");
  EXPECT_EQ(Listing(file.parent_path()), std::vector<std::string>{"Mirelune.ini"});
  // The created configuration folder is readable and writable by its owner only.
  EXPECT_EQ(fs::status(root_ / "config").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(IniFileTest, WithoutXdgConfigHomeTheFolderIsDotConfigInHome) {
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string oldHome = home ? home : "";
  ::setenv("HOME", root_.c_str(), 1);
  // With no XDG_CONFIG_HOME, the folder is HOME/.config; a relative XDG_CONFIG_HOME is ignored the
  // same way.
  EXPECT_EQ(TIniFile::WindowsDirectory(), (root_ / ".config").string());
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(TIniFile::WindowsDirectory(), (root_ / ".config").string());
  ::setenv("HOME", oldHome.c_str(), 1);
  // A name with a folder in it is used as is, not placed in the configuration folder.
  EXPECT_EQ(TIniFile((root_ / "x.ini").string()).Path(), (root_ / "x.ini").string()) << "a path is taken as it is";
}

TEST_F(IniFileTest, ReadsAndWritesThroughTheFileAndKeepsEverythingElse) {
  Spit(Ini(), kOtherSections);
  TIniFile ini("Mirelune.ini");
  EXPECT_EQ(ini.ReadInteger("TFORM1", "PANEL1_WIDTH", 0), 145);
  EXPECT_EQ(ini.ReadString("Dernier", "Cle", ""), "valeur");
  ini.WriteInteger("TForm1", "Panel1_Width", 90);
  ini.WriteString("TForm1", "Visible", "0");
  std::string expected = kOtherSections;
  // The new Visible key lands right after the section's last key, with the CRLF the file already
  // uses.
  expected.replace(expected.find("Panel1_Width=145"), 16, "Panel1_Width=90\r\nVisible=0");
  EXPECT_EQ(Slurp(Ini()), expected);
  EXPECT_EQ(ini.ReadInteger("TForm1", "Panel1_Width", 0), 90) << "reads see the writes";
}

TEST_F(IniFileTest, ManyReadsParseTheFileOnceUntilSomeoneElseChangesIt) {
  Spit(Ini(), "[TForm1]\nA=1\nB=2\n");
  TIniFile ini("Mirelune.ini");
  // Seventeen reads of two keys parse the file once.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(ini.ReadInteger("TForm1", i % 2 ? "A" : "B", 0), i % 2 ? 1 : 2);
  EXPECT_EQ(ini.ParseCount(), 1);
  // Another program rewrites the file in place, removes it, or puts a new file there: the
  // next read sees it.
  Spit(Ini(), "[TForm1]\nA=77\nB=2\n");
  // A rewrite in place, a removal and a rename over the file are each seen by the next read.
  EXPECT_EQ(ini.ReadInteger("TForm1", "A", 0), 77);
  fs::remove(Ini());
  EXPECT_EQ(ini.ReadInteger("TForm1", "A", -1), -1) << "a file removed meanwhile reads as empty";
  Spit(root_ / "new.ini", "[TForm1]\nA=8\n");
  fs::rename(root_ / "new.ini", Ini());
  EXPECT_EQ(ini.ReadInteger("TForm1", "A", 0), 8);
  // Our own writes need no reading again; another copy's write between two of ours is kept.
  const int parses = ini.ParseCount();
  ini.WriteInteger("TForm1", "B", 3);
  EXPECT_EQ(ini.ReadInteger("TForm1", "B", 0), 3);
  EXPECT_EQ(ini.ParseCount(), parses);
  // Another object writes C between our writes, and the result keeps it, so each write is applied
  // to the file as it is now, not to the copy held since the last read.
  TIniFile("Mirelune.ini").WriteInteger("TForm1", "C", 4);
  ini.WriteInteger("TForm1", "A", 9);
  EXPECT_EQ(Slurp(Ini()), "[TForm1]\nA=9\nB=3\nC=4\n");
}

TEST_F(IniFileTest, AWriteOfWhatTheLineAlreadyReadsLeavesTheFileAlone) {
  Spit(Ini(), "[TForm1]\nShowCmd=1\nNormPos=1,2,3,4\n");
  // The inode changes if the file is replaced, so an unchanged inode shows that nothing was
  // written.
  const auto inode = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(Ini().c_str(), &st), 0);
    return st.st_ino;
  };
  const ino_t before = inode();
  {
    TIniFile ini("Mirelune.ini");
    ini.WriteInteger("TForm1", "ShowCmd", 1);
    ini.WriteString("TForm1", "NormPos", "1,2,3,4");
  }
  EXPECT_EQ(inode(), before) << "the file was replaced by the same text";
  // A different value, or the same value spelled differently in the file, is written.
  Spit(Ini(), "[TForm1]\nShowCmd= 1\n");
  // The file reads " 1" as 1 but spells it differently, so the line is rewritten as "ShowCmd=1".
  TIniFile("Mirelune.ini").WriteInteger("TForm1", "ShowCmd", 1);
  EXPECT_EQ(Slurp(Ini()), "[TForm1]\nShowCmd=1\n");
  // The checks still come first: a read-only file refuses even a write that changes nothing.
  fs::permissions(Ini(), fs::perms::owner_read);
  // Write checks happen before the same-value shortcut, so a read-only file still raises.
  EXPECT_THROW(TIniFile("Mirelune.ini").WriteInteger("TForm1", "ShowCmd", 1), EIniFileException);
}

TEST_F(IniFileTest, IntegersAndBooleansGoThroughTheirRules) {
  Spit(Ini(), "[S]\nHex=0x1F\nPadded=   42   \nBad=12px\nEmpty=\nT=1\nF=0\nOther=7\n");
  TIniFile ini("Mirelune.ini");
  // Values are trimmed before the integer rule, so "   42   " reads as 42. Any text the rule
  // refuses, empty included, gives the default.
  EXPECT_EQ(ini.ReadInteger("S", "Hex", -1), 31);
  EXPECT_EQ(ini.ReadInteger("S", "Padded", -1), 42);
  EXPECT_EQ(ini.ReadInteger("S", "Bad", -1), -1);
  EXPECT_EQ(ini.ReadInteger("S", "Empty", -1), -1);
  EXPECT_EQ(ini.ReadString("S", "Empty", "default"), "") << "an empty value is a value";
  EXPECT_TRUE(ini.ReadBool("S", "T", false));
  EXPECT_FALSE(ini.ReadBool("S", "F", true));
  // Any integer other than 0 reads as true; only a missing key gives the bool default.
  EXPECT_TRUE(ini.ReadBool("S", "Other", false));
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  ini.WriteBool("S", "T", false);
  // False is written as "0".
  EXPECT_EQ(ini.ReadString("S", "T", ""), "0");
}

TEST_F(IniFileTest, ARefusedWriteRaisesTheFrenchErrorAndLeavesTheFileAsItWas) {
  Spit(Ini(), "[TForm1]\nFormVersion=0\n");
  fs::permissions(Ini(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TIniFile ini("Mirelune.ini");
  try {
    ini.WriteInteger("TForm1", "FormVersion", 1);
    FAIL() << "a read-only file took a write";
  } catch (const EIniFileException& e) {
    // The message names the file, not its full path. The read-only file keeps its content, and no
    // temporary file is left beside it.
    EXPECT_EQ(e.Message(), "Impossible d'écrire dans Mirelune.ini");
  }
  EXPECT_EQ(Slurp(Ini()), "[TForm1]\nFormVersion=0\n");
  EXPECT_EQ(Listing(Ini().parent_path()), std::vector<std::string>{"Mirelune.ini"});

  // A folder that cannot be made (its parent is a file) refuses as well.
  Spit(root_ / "plain", "x");
  ::setenv("XDG_CONFIG_HOME", (root_ / "plain" / "sub").c_str(), 1);
  // A configuration folder whose parent is a plain file cannot be created, and the write raises
  // the same exception.
  EXPECT_THROW(TIniFile("Mirelune.ini").WriteString("S", "K", "v"), EIniFileException);
}

TEST_F(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreRefused) {
  TIniFile ini("Mirelune.ini");
  ini.WriteString("S", "K", "v");
  // Line breaks in a value, '=' or only blanks in a key, and ']' in a section name are refused
  // before writing, so the file keeps only the first write.
  EXPECT_THROW(ini.WriteString("S", "K", "two\nlines"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", "K", "cr\rhere"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", "A=B", "v"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", "  ", "v"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S]x", "K", "v"), EIniFileException);
  EXPECT_EQ(Slurp(Ini()), "[S]\nK=v\n");
}

TEST_F(IniFileTest, WritingThroughASymbolicLinkChangesItsTargetAndKeepsTheLink) {
  Spit(root_ / "real" / "settings.ini", "[S]\nK=1\n");
  fs::create_directories(Ini().parent_path());
  fs::create_symlink(root_ / "real" / "settings.ini", Ini());
  // The link's target gets the new text, and the link itself remains a link.
  TIniFile("Mirelune.ini").WriteString("S", "K", "2");
  EXPECT_TRUE(fs::is_symlink(Ini()));
  EXPECT_EQ(Slurp(root_ / "real" / "settings.ini"), "[S]\nK=2\n");
}

TEST_F(IniFileTest, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
  const std::string old = "[TForm1]\nFormVersion=0\n";
  Spit(Ini(), old);
  // A file-size limit below the new content makes the write fail as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes writes over the limit fail with an error instead of ending the test
  // process.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 64 bytes fit the old file but not the 200-digit value.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool refused = false;
  try {
    TIniFile("Mirelune.ini").WriteString("TForm1", "NormPos", std::string(200, '9'));
  } catch (const EIniFileException&) {
    refused = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(refused);
  // After the failure, the old content is whole and no partial or temporary file remains.
  EXPECT_EQ(Slurp(Ini()), old);
  EXPECT_EQ(Listing(Ini().parent_path()), std::vector<std::string>{"Mirelune.ini"});
}

TEST_F(IniFileTest, TwoCopiesWritingAtOnceLoseNothingAndNeverLeaveABrokenFile) {
  constexpr int kKeys = 150;
  // Creates the file with a first section before the children start, so every read in the loop has
  // something to check.
  TIniFile("Mirelune.ini").WriteString("Commun", "Debut", "1");
  std::vector<pid_t> children;
  for (const char* section : {"Copie1", "Copie2"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // Each child reports an exception as exit status 1 and leaves through _exit, so the child does
    // not go on to run the parent's test code.
    if (pid == 0) {
      int status = 0;
      try {
        TIniFile ini("Mirelune.ini");
        for (int i = 0; i < kKeys; ++i) ini.WriteInteger(section, "K" + std::to_string(i), i);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  // Meanwhile every read finds a whole file: it starts with the first section and ends
  // with a line break.
  int brokenReads = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string bytes = Slurp(Ini());
    // A read counts as broken if it lacks the original first section at the start or the final
    // line break at the end.
    if (bytes.rfind("[Commun]\nDebut=1\n", 0) != 0 || bytes.back() != '\n') ++brokenReads;
  }
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(brokenReads, 0);
  TIniFile ini("Mirelune.ini");
  for (const char* section : {"Copie1", "Copie2"}) {
    // Each section must hold all 150 keys, so no write by one child erased keys written by the
    // other, and the temporary files left behind are checked below.
    EXPECT_EQ(ini.Load().Keys(section).size(), static_cast<size_t>(kKeys)) << section;
    EXPECT_EQ(ini.ReadInteger(section, "K" + std::to_string(kKeys - 1), -1), kKeys - 1);
  }
  EXPECT_EQ(Listing(Ini().parent_path()), std::vector<std::string>{"Mirelune.ini"});
}

}  // namespace
