// The main window as built: docking results, captions, enabled states, fonts, tab order
// and the events bound.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTextDocument>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "test1/Form1.h"

namespace {

class Form1Test : public testing::Test {
 protected:
  // Each test builds a fresh form under a known application title and a command line with no file.
  void SetUp() override {
    Application->SetTitle("Mirelune");
    Application->SetCommandLine({"mirelune"});
    form_ = std::make_unique<TForm1>(nullptr);
  }
  // ClearTerminated resets the flag that the close-box test sets.
  void TearDown() override {
    form_->BeforeDestruction();
    form_.reset();
    Application->ClearTerminated();
  }
  std::unique_ptr<TForm1> form_;
};

// Width and height are converted to right and bottom when compared.
struct Bounds {
  const char* name;
  int left, top, width, height;
};

TEST_F(Form1Test, DockingGivesTheDesignedLayout) {
  TForm1& f = *form_;
  // The client size is asserted first, since every bound below depends on it; the frame adds 1150
  // − 1142 = 8 across and 831 − 797 = 34 down.
  ASSERT_EQ(f.ClientWidth(), 1142);
  ASSERT_EQ(f.ClientHeight(), 797);
  EXPECT_EQ(f.Width(), 1150);
  EXPECT_EQ(f.Height(), 831);
  // The docking adds up: Panel3 takes the top 33 rows, Panel1 gets 797 − 33 = 764 below it,
  // Splitter2 sits at 145, and Image1 starts at 148 with 1142 − 148 = 994 left. Inside Panel1, the
  // directory list ends at 1 + 144 = 145, where Splitter1 starts.
  const Bounds expected[] = {
      {"Panel3", 0, 0, 1142, 33},          {"Panel1", 0, 33, 145, 764},
      {"Splitter2", 145, 33, 3, 764},      {"Image1", 148, 33, 994, 764},
      {"DirectoryListBox1", 1, 1, 139, 144}, {"Splitter1", 1, 145, 139, 3},
      {"FileListBox1", 1, 148, 139, 611},  {"DriveComboBox1", 5, 7, 188, 19},
      {"Scale", 198, 6, 58, 21},           {"PixelFormat", 261, 6, 67, 21},
      {"ColorSpace", 332, 6, 72, 21},      {"Performance", 409, 6, 75, 21},
      {"ProgressiveDisplay", 491, 2, 124, 14}, {"IncrementalDisplay", 491, 17, 137, 14},
      {"Button1", 635, 4, 25, 22},         {"Button2", 662, 4, 25, 22},
      {"Button3", 689, 4, 25, 22},         {"Button4", 716, 4, 25, 22},
      {"Button5", 743, 4, 44, 22},
  };
  for (const Bounds& b : expected) {
    // A name that is missing or is not a control gives null and stops the test.
    auto* c = dynamic_cast<TControl*>(f.FindComponent(b.name));
    ASSERT_NE(c, nullptr) << b.name;
    EXPECT_EQ(c->BoundsRect(), Rect(b.left, b.top, b.left + b.width, b.top + b.height)) << b.name;
  }
  // The widgets sit where the bounds say: inside Panel1's 2-pixel border.
  EXPECT_EQ(f.FileListBox1->Widget()->geometry(), QRect(3, 150, 139, 611));
  EXPECT_EQ(f.Image1->Widget()->geometry(), QRect(148, 33, 994, 764));
}

TEST_F(Form1Test, ControlsHaveTheirDesignSettings) {
  TForm1& f = *form_;
  EXPECT_EQ(f.Caption(), "Mirelune");
  // The four option boxes start disabled, on their first line, as drop-down lists.
  for (TComboBox* c : {f.Scale, f.PixelFormat, f.ColorSpace, f.Performance}) {
    EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(c->ItemIndex(), 0) << c->Name();
    EXPECT_EQ(c->Style(), TComboBoxStyle::csDropDownList);
  }
  EXPECT_EQ(f.Scale->Items().Texts(), (std::vector<std::string>{"1:1", "1:2", "1:4", "1:8"}));
  EXPECT_EQ(f.PixelFormat->Text(), "24 bits");
  EXPECT_EQ(f.ColorSpace->Text(), "Couleur");
  EXPECT_EQ(f.Performance->Text(), "Qualité");
  EXPECT_EQ(f.ProgressiveDisplay->Caption(), "JPEG Progressif");
  EXPECT_FALSE(f.ProgressiveDisplay->Enabled());
  EXPECT_FALSE(f.ProgressiveDisplay->Checked());
  EXPECT_EQ(f.IncrementalDisplay->Caption(), "Visualisation incrémentale");
  EXPECT_TRUE(f.IncrementalDisplay->Enabled());
  EXPECT_FALSE(f.IncrementalDisplay->Checked());
  // The two check-box font names differ in case and are compared as stored.
  EXPECT_EQ(f.IncrementalDisplay->Font().Name(), "Arial");
  EXPECT_EQ(f.IncrementalDisplay->Font().Height(), -9);
  EXPECT_EQ(f.ProgressiveDisplay->Font().Name(), "arial");
  EXPECT_EQ(f.Font().Name(), "MS Sans Serif");
  EXPECT_EQ(f.Button4->Caption(), "©");
  EXPECT_EQ(f.Button3->Hint(), "Aide (F1)");
  EXPECT_EQ(f.DirectoryListBox1->Hint(), "Double-cliquer\r\nsur un dossier");
  EXPECT_TRUE(f.Button1->EffectiveShowHint());
  // The hint reaches the button's tooltip.
  EXPECT_EQ(f.Button1->Widget()->toolTip().contains("Précédente"), true);
  EXPECT_TRUE(f.KeyPreview());
  EXPECT_TRUE(f.Image1->Proportional());
  EXPECT_FALSE(f.Image1->Stretch());
  EXPECT_FALSE(f.Image1->Center());
  EXPECT_FALSE(f.Image1->IncrementalDisplay());
  EXPECT_EQ(f.Panel1->Constraints().MinWidth, 20);
  EXPECT_EQ(f.DirectoryListBox1->Constraints().MinHeight, 25);
  EXPECT_EQ(f.DirectoryListBox1->ItemHeight(), 16);
  EXPECT_EQ(f.FileListBox1->ItemHeight(), 13);
  // The global Form1 points at the form most recently built.
  EXPECT_EQ(Form1, &f);
}

// One line of the main window's table: every control with its kind, parent, docking, texts,
// enabled state, tab order and click handler.  The texts are checked as the user sees them: the
// caption on the widget, the lines of the drop-down list, the hint in the tooltip.
struct ControlRow {
  const char* name;
  const char* kind;
  const char* parent;
  TAlign align;
  const char* hint;
  // nullptr means the control has no caption.
  const char* caption;  // nullptr: the control has none
  std::vector<std::string> items;
  bool enabled;
  int tabOrder;  // -1: not a windowed control that takes the focus
  bool onClick;
};

// gtest prints the row by its name in failure messages and parameter listings instead of dumping
// its bytes.
std::ostream& operator<<(std::ostream& os, const ControlRow& r) { return os << r.name; }

class ControlTableTest : public Form1Test, public testing::WithParamInterface<ControlRow> {};

// The tooltip's text as shown (markup taken away), or empty.
std::string TooltipText(const QWidget* w) {
  // The tooltip is parsed as HTML so that markup is removed; an empty tooltip gives an empty
  // string.
  QTextDocument doc;
  doc.setHtml(w->toolTip());
  return w->toolTip().isEmpty() ? std::string() : doc.toPlainText().toStdString();
}

TEST_P(ControlTableTest, EachControlIsAsTheTableDescribesIt) {
  const ControlRow& row = GetParam();
  auto* c = dynamic_cast<TControl*>(form_->FindComponent(row.name));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassName(), row.kind);
  ASSERT_NE(c->Parent(), nullptr);
  EXPECT_EQ(c->Parent()->Name(), row.parent);
  EXPECT_EQ(c->Align(), row.align);
  EXPECT_EQ(c->Hint(), row.hint);
  // Hints show as tooltips (the window shows hints); line breaks are the hint's own.
  std::string shownHint = row.hint;
  // Each pass replaces one "\r\n" with "\n"; for example, "Double-cliquer\r\nsur un dossier" needs
  // one pass.
  for (size_t at; (at = shownHint.find("\r\n")) != std::string::npos;) shownHint.replace(at, 2, "\n");
  EXPECT_EQ(TooltipText(c->Widget()), shownHint);
  // A row with a caption requires a button widget that shows the same text.
  if (row.caption) {
    EXPECT_EQ(c->Caption(), row.caption);
    auto* button = qobject_cast<QAbstractButton*>(c->Widget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), row.caption);
  } else {
    EXPECT_EQ(c->Caption(), "");
  }
  // The class-name test limits the item check to exact TComboBox controls, since dynamic_cast also
  // accepts derived classes.
  if (auto* combo = dynamic_cast<TComboBox*>(c); combo && c->ClassName() == "TComboBox") {
    EXPECT_EQ(combo->Items().Texts(), row.items);
    auto* box = qobject_cast<QComboBox*>(c->Widget());
    ASSERT_NE(box, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < box->count(); ++i) shown.push_back(box->itemText(i).toStdString());
    EXPECT_EQ(shown, row.items);
  } else {
    EXPECT_TRUE(row.items.empty());
  }
  // Both the control's flag and its widget's state must match.
  EXPECT_EQ(c->Enabled(), row.enabled);
  EXPECT_EQ(c->Widget()->isEnabled(), row.enabled);
  // Rows with a negative tab order skip the check.
  if (row.tabOrder >= 0) {
    auto* w = dynamic_cast<TWinControl*>(c);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TabOrder(), row.tabOrder);
  }
  // OnClick tests true only when a handler is bound.
  EXPECT_EQ(static_cast<bool>(c->OnClick), row.onClick);
}

using A = TAlign;
// Tab orders count within each parent. For example, under Form1, Panel1 is 0 and Panel3 is 1,
// which puts the left column first in the keyboard chain.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ControlTableTest,
    testing::Values(
        ControlRow{"Panel3", "TPanel", "Form1", A::alTop, "", nullptr, {}, true, 1, false},
        ControlRow{"DriveComboBox1", "TDriveComboBox", "Panel3", A::alNone, "Choisir un disque", nullptr, {}, true, 0,
                   false},
        ControlRow{"Scale", "TComboBox", "Panel3", A::alNone, "Taille", nullptr, {"1:1", "1:2", "1:4", "1:8"}, false, 1,
                   true},
        ControlRow{"PixelFormat", "TComboBox", "Panel3", A::alNone, "Format Pixel", nullptr, {"24 bits", "8 bits"},
                   false, 2, true},
        ControlRow{"ColorSpace", "TComboBox", "Panel3", A::alNone, "Couleur ou gris", nullptr, {"Couleur", "Gris"},
                   false, 3, true},
        ControlRow{"Performance", "TComboBox", "Panel3", A::alNone, "Performance", nullptr, {"Qualité", "Rapidité"},
                   false, 4, true},
        ControlRow{"ProgressiveDisplay", "TCheckBox", "Panel3", A::alNone, "", "JPEG Progressif", {}, false, 5, true},
        ControlRow{"IncrementalDisplay", "TCheckBox", "Panel3", A::alNone, "", "Visualisation incrémentale", {}, true,
                   6, false},
        ControlRow{"Button1", "TButton", "Panel3", A::alNone, "Précédente", "<<", {}, true, 7, true},
        ControlRow{"Button2", "TButton", "Panel3", A::alNone, "Suivante", ">>", {}, true, 8, true},
        ControlRow{"Button3", "TButton", "Panel3", A::alNone, "Aide (F1)", "?", {}, true, 9, true},
        ControlRow{"Button4", "TButton", "Panel3", A::alNone, "CopyRight", "©", {}, true, 10, true},
        ControlRow{"Button5", "TButton", "Panel3", A::alNone, "Quitter", "Quitter", {}, true, 11, true},
        ControlRow{"Panel1", "TPanel", "Form1", A::alLeft, "", nullptr, {}, true, 0, false},
        ControlRow{"DirectoryListBox1", "TDirectoryListBox", "Panel1", A::alTop, "Double-cliquer\r\nsur un dossier",
                   nullptr, {}, true, 0, false},
        ControlRow{"Splitter1", "TSplitter", "Panel1", A::alTop, "", nullptr, {}, true, -1, false},
        ControlRow{"FileListBox1", "TFileListBox", "Panel1", A::alClient, "", nullptr, {}, true, 1, true},
        ControlRow{"Splitter2", "TSplitter", "Form1", A::alLeft, "", nullptr, {}, true, -1, false},
        ControlRow{"Image1", "TImage", "Form1", A::alClient, "", nullptr, {}, true, -1, false}));

// All the controls with actions bind OnClick; IncrementalDisplay and DriveComboBox1 bind none.
TEST_F(Form1Test, EventsAreBound) {
  TForm1& f = *form_;
  for (TControl* c : std::initializer_list<TControl*>{f.Scale, f.PixelFormat, f.ColorSpace, f.Performance,
                                                       f.ProgressiveDisplay, f.FileListBox1, f.Button1, f.Button2,
                                                       f.Button3, f.Button4, f.Button5})
    EXPECT_TRUE(static_cast<bool>(c->OnClick)) << c->Name();
  EXPECT_FALSE(static_cast<bool>(f.IncrementalDisplay->OnClick));
  EXPECT_FALSE(static_cast<bool>(f.DriveComboBox1->OnClick));
  EXPECT_TRUE(static_cast<bool>(f.Image1->OnProgress));
  EXPECT_TRUE(static_cast<bool>(f.OnShow));
  EXPECT_TRUE(static_cast<bool>(f.OnClose));
  EXPECT_TRUE(static_cast<bool>(f.OnKeyDown));
}

TEST_F(Form1Test, TabOrderFollowsTheTable) {
  TForm1& f = *form_;
  f.Show();
  // The chain the keyboard walks: the left column first, then the top bar.
  std::vector<QWidget*> order;
  QWidget* w = f.DirectoryListBox1->Widget();
  // The cap of 15 steps stops a chain that never returns to its start; the break ends the walk
  // once it comes back round.
  for (int i = 0; i < 15; ++i) {
    order.push_back(w);
    w = w->nextInFocusChain();
    while (w && (w->focusPolicy() & Qt::TabFocus) == 0) w = w->nextInFocusChain();
    if (w == f.DirectoryListBox1->Widget()) break;
  }
  const std::vector<QWidget*> expected = {
      f.DirectoryListBox1->Widget(), f.FileListBox1->Widget(), f.DriveComboBox1->Widget(), f.Scale->Widget(),
      f.PixelFormat->Widget(),       f.ColorSpace->Widget(),   f.Performance->Widget(),    f.ProgressiveDisplay->Widget(),
      f.IncrementalDisplay->Widget(), f.Button1->Widget(),     f.Button2->Widget(),        f.Button3->Widget(),
      f.Button4->Widget(),           f.Button5->Widget()};
  // The chain must reach at least the expected length, and anything beyond the first 14 widgets is
  // ignored.
  ASSERT_GE(order.size(), expected.size());
  order.resize(expected.size());
  EXPECT_EQ(order, expected);
  f.Hide();
}

TEST_F(Form1Test, StartupFileNameIsTheFirstArgument) {
  // The form reads the command line when it is constructed, so it is rebuilt after each change.
  form_.reset();
  // The whole first argument is kept, spaces included, and the second argument is ignored.
  Application->SetCommandLine({"mirelune", "/tmp/mes photos/a b.jpg", "second"});
  form_ = std::make_unique<TForm1>(nullptr);
  EXPECT_EQ(StartupFileName, "/tmp/mes photos/a b.jpg");
  form_.reset();
  Application->SetCommandLine({"mirelune"});
  form_ = std::make_unique<TForm1>(nullptr);
  EXPECT_EQ(StartupFileName, "");
}

TEST_F(Form1Test, ClosingTheWindowEndsTheProgram) {
  TForm1& f = *form_;
  f.Show();
  ASSERT_FALSE(Application->Terminated());
  // close() returns false because the close is refused: the form hides itself and marks the
  // application as terminated instead.
  ASSERT_TRUE(f.Widget()->close() == false);  // the close box: the form hides itself
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(f.Widget()->isVisible());
}

}  // namespace
