// The viewer's own main window with its settings component: what its first run writes and
// what the next start gives back to its controls.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/rtl/IniFile.h"
#include "platform/vcl/Application.h"
#include "platform/win/WindowPlacement.h"
#include "settings/Placement.h"
#include "test1/Form1.h"

namespace fs = std::filesystem;

namespace {

class MainWindowSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" MIRELUNE_SCREEN_CONFIG, 0);
    std::string pattern = "/tmp/mirelune-main-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldXdg_ = old;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    StartApplication();
  }
  void TearDown() override {
    Application->Shutdown();
    Application->MessageHook = nullptr;
    if (!oldXdg_.empty()) {
      ::setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void StartApplication() {
    static int argc = 1;
    static char name[] = "mirelune";
    static char* argv[] = {name, nullptr};
    Application->Initialize(argc, argv);
    Application->SetTitle("Mirelune");
    Application->MessageHook = [this](TMessageKind, const std::string&, const std::string& text) {
      boxes_.push_back(text);
    };
  }
  TForm1* Start() {
    TForm1* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return form;
  }
  // Quits with "Quitter", then the program ends and a fresh application waits for the next start.
  void Quit(TForm1* form) {
    form->Button5->Click();
    Application->Shutdown();
    StartApplication();
  }
  std::string Value(const std::string& key) const {
    return TIniFile((root_ / "Mirelune.ini").string()).ReadString("TForm1", key, "<missing>");
  }
  void WriteIni(const std::string& text) const { std::ofstream(root_ / "Mirelune.ini") << text; }

  fs::path root_;
  std::string oldXdg_;
  std::vector<std::string> boxes_;
};

TEST_F(MainWindowSettings, TheFirstRunWritesTheSeventeenKeysWithTheDesignValues) {
  Quit(Start());
  EXPECT_EQ(TIniFile((root_ / "Mirelune.ini").string()).Load().Keys("TForm1"),
            (std::vector<std::string>{"FormVersion", "Flags", "ShowCmd", "PixelsPerInch",
                                      "MinMaxPos" + ScreenSizeSuffix(), "MinMaxPos", "NormPos" + ScreenSizeSuffix(),
                                      "NormPos", "Visible", "Panel1_Width", "DirectoryListBox1_Height",
                                      "Scale_ItemIndex", "PixelFormat_ItemIndex", "ColorSpace_ItemIndex",
                                      "Performance_ItemIndex", "ProgressiveDisplay_Checked",
                                      "IncrementalDisplay_Checked"}));
  EXPECT_EQ(Value("FormVersion"), "0");
  EXPECT_EQ(Value("Visible"), "0");
  EXPECT_EQ(Value("Panel1_Width"), "145");
  EXPECT_EQ(Value("Scale_ItemIndex"), "0") << "FormCreate's first line";
  EXPECT_EQ(Value("ProgressiveDisplay_Checked"), "False");
  EXPECT_TRUE(boxes_.empty());
}

// A logout asks the main window whether it may close, as the close box would: the settings are
// written then, and the window stays open while the session decides.  A window never shown
// writes nothing, as at close.
TEST_F(MainWindowSettings, TheEndOfTheSessionSavesTheSettingsAndLeavesTheWindowOpen) {
  TForm1* form = nullptr;
  Application->CreateForm(form);
  Application->EndSession();
  EXPECT_FALSE(fs::exists(root_ / "Mirelune.ini"));
  form->Show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  form->Scale->SetItemIndex(2);
  form->IncrementalDisplay->SetChecked(true);
  Application->EndSession();
  EXPECT_EQ(Value("Scale_ItemIndex"), "2");
  EXPECT_EQ(Value("IncrementalDisplay_Checked"), "True");
  EXPECT_EQ(Value("Visible"), "0");
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowSettings, TheNextStartGivesTheControlsBackWhatTheLastRunLeft) {
  TForm1* form = Start();
  form->Panel1->SetWidth(230);
  form->DirectoryListBox1->SetHeight(260);
  form->Scale->SetItemIndex(3);
  form->PixelFormat->SetItemIndex(1);
  form->ColorSpace->SetItemIndex(1);
  form->Performance->SetItemIndex(1);
  form->ProgressiveDisplay->SetChecked(true);
  form->IncrementalDisplay->SetChecked(true);
  Quit(form);

  form = Start();
  EXPECT_EQ(form->Panel1->Width(), 230);
  EXPECT_EQ(form->DirectoryListBox1->Height(), 260);
  EXPECT_EQ(form->Scale->ItemIndex(), 3);
  EXPECT_EQ(form->PixelFormat->ItemIndex(), 1);
  EXPECT_EQ(form->ColorSpace->ItemIndex(), 1);
  EXPECT_EQ(form->Performance->ItemIndex(), 1);
  EXPECT_TRUE(form->ProgressiveDisplay->Checked());
  EXPECT_TRUE(form->IncrementalDisplay->Checked());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowSettings, UnreadableAndOutOfRangeValuesFollowTheRules) {
  WriteIni("[TForm1]\nPanel1_Width=large\nDirectoryListBox1_Height=0x10\nScale_ItemIndex=7\n"
           "ProgressiveDisplay_Checked=true\nIncrementalDisplay_Checked=1\n");
  TForm1* form = Start();
  EXPECT_EQ(form->Panel1->Width(), 20);
  EXPECT_EQ(form->DirectoryListBox1->Height(), 25) << "16 is below the list's minimum";
  EXPECT_EQ(form->Scale->ItemIndex(), -1);
  EXPECT_TRUE(form->ProgressiveDisplay->Checked());
  EXPECT_FALSE(form->IncrementalDisplay->Checked());
}

TEST_F(MainWindowSettings, AWindowThatWasNeverShownWritesNothing) {
  TForm1* form = nullptr;
  Application->CreateForm(form);
  Application->Shutdown();
  StartApplication();
  EXPECT_FALSE(fs::exists(root_ / "Mirelune.ini"));
}

// ---- damaged settings files ---------------------------------------------------------------

// What the window does with a damaged file (tests/data/damaged-settings/NAME.ini, which the
// real-window test starts the viewer with too): placed as stored (a rectangle in work-area
// coordinates) or, for a rectangle no window could be used in, centred at its created size;
// the left column and the folder list at the sizes given.
struct DamagedCase {
  const char* name;
  std::optional<TRect> placed;  // none: centred at 1150 x 831
  int panelWidth, listHeight;
  TWindowState state = TWindowState::wsNormal;
};

class DamagedSettings : public MainWindowSettings, public ::testing::WithParamInterface<DamagedCase> {};

// The parts of the window a user needs: the picture view and the three lists have room and lie
// inside the window's client area, the splitters inside too.
// (A window smaller than its controls' minimum sizes cannot give them all room; the cases
// here are larger.)
void ExpectUsable(const TForm1& form) {
  EXPECT_TRUE(form.Widget()->isVisible());
  EXPECT_LT(form.Splitter2->Left() + form.Splitter2->Width(), form.ClientWidth()) << "the splitter within reach";
  EXPECT_GT(form.Image1->Width(), 0) << "the picture view shows";
  EXPECT_EQ(form.Image1->Left() + form.Image1->Width(), form.ClientWidth()) << "laid out in the whole window";
  EXPECT_GE(form.DirectoryListBox1->Height(), 25);
  EXPECT_LT(form.Splitter1->Top() + form.Splitter1->Height(), form.Panel1->ClientHeight());
  EXPECT_GT(form.FileListBox1->Height(), 0) << "the file list shows";
  EXPECT_LE(form.FileListBox1->Top() + form.FileListBox1->Height(), form.Panel1->ClientHeight());
  EXPECT_EQ(form.Panel1->Top() + form.Panel1->Height(), form.ClientHeight()) << "laid out in the whole window";
}

TEST_P(DamagedSettings, TheWindowComesUpUsable) {
  const DamagedCase& c = GetParam();
  fs::copy_file(fs::path(MIRELUNE_DAMAGED_SETTINGS) / (std::string(c.name) + ".ini"), root_ / "Mirelune.ini");
  TForm1* form = Start();
  if (c.placed) {
    EXPECT_EQ(form->Position(), TPosition::poDesigned);
    EXPECT_EQ(GetWindowPlacement(*form).rcNormalPosition, *c.placed);
  } else {
    // Centred by the platform at the size FormCreate gave (the inside of 1150 x 831).
    EXPECT_EQ(form->Position(), TPosition::poScreenCenter) << "not placed by the file";
    if (c.state == TWindowState::wsNormal) {
      EXPECT_EQ(form->ClientWidth(), 1142);
      EXPECT_EQ(form->ClientHeight(), 797);
    }
  }
  EXPECT_EQ(form->WindowState(), c.state);
  EXPECT_EQ(form->Panel1->Width(), c.panelWidth);
  EXPECT_EQ(form->DirectoryListBox1->Height(), c.listHeight);
  ExpectUsable(*form);
  EXPECT_TRUE(boxes_.empty());
  // What this run saves, the next start restores as it is.
  Quit(form);
  form = Start();
  EXPECT_EQ(form->Panel1->Width(), c.panelWidth);
  EXPECT_EQ(form->DirectoryListBox1->Height(), c.listHeight);
  ExpectUsable(*form);
}

// The screen is 1280 x 1024 (the test's offscreen screen, as the real-window tests' X server).
// The created window's client area is 1142 x 797; below the 33-pixel top bar, the left column
// (764 high, 758 inside its border and bevel) holds the folder list, a 3-pixel splitter and
// the file list.  A drag can give the left column 1142 - 3 - 30 = 1109 pixels and the folder
// list 758 - 3 - 30 = 725.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSettings,
    ::testing::Values(
        // Column and folder list of 100000 pixels; of the largest integers; negative.
        DamagedCase{"column_and_list_of_100000_pixels", std::nullopt, 1109, 725},
        DamagedCase{"largest_integers", std::nullopt, 1109, 725},
        DamagedCase{"negative_sizes", std::nullopt, 20, 25},
        // The largest sizes a drag gives are kept as they are.
        DamagedCase{"valid_sizes_stay", std::nullopt, 1109, 725},
        // Normal rectangles no window could be used in.
        DamagedCase{"inverted_rectangle", std::nullopt, 145, 144},
        DamagedCase{"empty_height", std::nullopt, 145, 144},
        DamagedCase{"wholly_above_and_left", std::nullopt, 145, 144},
        DamagedCase{"wholly_right_and_below", std::nullopt, 145, 144},
        DamagedCase{"far_larger_than_the_desktop", std::nullopt, 145, 144},
        DamagedCase{"widest_integers", std::nullopt, 145, 144},
        DamagedCase{"maximized_with_an_inverted_rectangle", std::nullopt, 1109, 144, TWindowState::wsMaximized},
        // Smaller than the smallest window the window system keeps (136 x 39).
        DamagedCase{"two_pixels", std::nullopt, 145, 144},
        DamagedCase{"one_row_short", std::nullopt, 145, 144},
        // A window taller than a maximized one (the 1024-line screen's 1032) but no taller than
        // the screen with its frame: kept, and the folder list is held to what shows once it
        // is maximized too.
        DamagedCase{"taller_than_maximized", Rect(0, 0, 1200, 1050), 145, 1050 - 34 - 33 - 6 - 33 - (1050 - 1032)},
        // In a smaller stored window the column and the list are held to that window.
        DamagedCase{"small_window_wide_column", Rect(100, 100, 500, 400), 392 - 33, 300 - 34 - 33 - 6 - 33},
        // Maximized at a valid rectangle: kept, and laid out in the maximized window.
        DamagedCase{"maximized", Rect(65, 96, 1215, 927), 145, 144, TWindowState::wsMaximized},
        // Partly on the screen: kept as stored.
        DamagedCase{"partly_off_the_screen", Rect(500, 300, 1300, 900), 145, 144},
        // Words that are no numbers: the window's current rectangle (at 0, 0 before it is
        // shown), a column and a list of 0, held to their minimums.
        DamagedCase{"unreadable_words", Rect(0, 0, 1150, 831), 20, 25},
        // Bytes of all kinds around a section whose words read no better.
        DamagedCase{"binary_noise", Rect(0, 0, 1150, 831), 20, 25}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

}  // namespace
