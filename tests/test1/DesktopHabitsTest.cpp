// Full screen and files dropped on the main window, driven by the toolkit's own key, mouse
// and drag events delivered to the shown windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ViewerTestFolder.h"
#include "jpeg/JPEGImage.h"
#include "picture/Bitmap.h"
#include "platform/rtl/TickCount.h"
#include "platform/vcl/Application.h"
#include "test1/Form1.h"
#include "test1/FullScreenForm.h"
#include "tests/JpegKindEnvironment.h"
#include "tests/PrivateConfigFolder.h"

namespace fs = std::filesystem;
using namespace viewertest;

namespace {

// Registering the environment during static initialisation makes gtest set it up before any test
// of this binary runs; the pointer is kept only so that the call is made, and gtest deletes the
// environment itself.
const auto* const kJpegKind = testing::AddGlobalTestEnvironment(new JpegKindEnvironment);  // owned by gtest

// Every control of the main window with its bounds, to compare before and after.
std::vector<std::pair<std::string, TRect>> Layout(const TWinControl& parent) {
  std::vector<std::pair<std::string, TRect>> out;
  // The walk is depth-first, with each control listed before its own children, so two layouts
  // compare equal only when the same controls appear in the same order with the same bounds.
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const TControl* c = parent.Controls(i);
    out.emplace_back(c->Name(), c->BoundsRect());
    // Only windowed controls can hold children, so the recursion stops at plain controls.
    if (const auto* w = dynamic_cast<const TWinControl*>(c)) {
      auto inner = Layout(*w);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

class DesktopHabitsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the folder name keeps concurrent runs apart; remove_all then clears
    // anything left by an earlier run that had the same id.
    root_ = fs::temp_directory_path() / ("mirelune-desktop-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // A failure here is only recorded; each test's SetUp reports it, so every test fails instead
    // of the suite crashing.
    haveData_ = MakeViewerFolder(root_ / "pictures");
    // A second folder, with one picture and files the viewer does not read.
    fs::create_directories(root_ / "ailleurs" / "sous-dossier");
    // The error_code overloads keep a failed copy from throwing; a test that needs a missing file
    // then fails on its own checks.
    std::error_code error;
    // Photo.bmp and photo.bmp differ only in case, and the second holds JPEG data under a .bmp
    // name, which the first drop test relies on.
    fs::copy_file(root_ / "pictures" / kBitmap, root_ / "ailleurs" / "Photo.bmp", error);
    fs::copy_file(root_ / "pictures" / kBaseline, root_ / "ailleurs" / "photo.bmp", error);
    // A file the viewer does not read, used by the refused-drop test.
    std::ofstream(root_ / "ailleurs" / "notes.txt") << "texte\n";
  }
  static void TearDownTestSuite() {
    // The working directory is moved out of root_ first, in case a test left the process standing
    // inside the folder about to be removed.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }

  void SetUp() override {
    // A fatal failure in SetUp ends SetUp, and gtest then skips the test body.
    if (!haveData_) FAIL() << "sample pictures missing under " << MIRELUNE_TESTDATA;
    // Message boxes are recorded instead of shown, so a test can check that messages_ stayed
    // empty.
    Application->MessageHook = [this](TMessageKind, const std::string&, const std::string& text) {
      messages_.push_back(text);
    };
    // There is no file argument, so the form starts with no picture to open.
    Application->SetCommandLine({"mirelune"});
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    // The list shows the sample folder, so its line indices match the table given before the
    // step-test instantiation.
    form_->FileListBox1->SetDirectory((root_ / "pictures").string());
    // Pending events from the show and the directory change are handled before the test acts.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // Teardown calls BeforeDestruction, then destroys the form.
    form_->BeforeDestruction();
    form_.reset();
    // After the form is freed, the global is cleared so that it does not point at freed memory.
    Form1 = nullptr;
    // One test replaces the tick source, so the default clock is restored after every test.
    rtl::SetTickCountSource(nullptr);
    // The terminated flag is cleared in case the test closed the main window.
    Application->ClearTerminated();
    // Once the fixture is gone, any message box is reported as a failure; this also drops the hook
    // that captured this.
    Application->MessageHook = [](TMessageKind, const std::string& caption, const std::string& text) {
      ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    };
  }

  void Pick(const char* name) {
    // IndexOf gives a negative index for a name that is not listed; the ASSERT returns from Pick
    // only, so the calling test goes on.
    const int line = form_->FileListBox1->Items().IndexOf(name);
    ASSERT_GE(line, 0) << name;
    // Selecting as a user would runs the list's click, which loads the file into the view.
    form_->FileListBox1->SelectByUser(line);
  }
  TGraphic* Shown() { return form_->Image1->Picture().Graphic(); }

  // A key pressed in the window that is active, as the keyboard delivers it.
  static void Press(QWidget* window, Qt::Key key) {
    // Keys go to the widget that has the focus, as the keyboard delivers them, or to the window
    // when nothing in it has the focus.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    // Work queued by the key runs before the caller makes its checks.
    QCoreApplication::processEvents();
  }
  void DoubleClickView() {
    QWidget* view = form_->Image1->Widget();
    // The centre in view coordinates; the global position is derived from it so that both
    // positions in the event agree.
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &click);
    QCoreApplication::processEvents();
  }
  void EnterFullScreen() {
    // F11 enters full screen; both the full-screen form and its Lent() state must then be in
    // place, or the tests that follow would dereference null.
    Press(form_->Widget(), Qt::Key_F11);
    ASSERT_NE(form_->FullScreen, nullptr);
    ASSERT_TRUE(form_->FullScreen->Lent());
  }

  // A drag of these URLs over the main window: whether it took it, and then the drop.
  bool Drag(const std::vector<QUrl>& urls) {
    // The data lives on the stack. The events hold only its address, and sendEvent is synchronous,
    // so the data outlives both events.
    QMimeData data;
    data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
    QWidget* w = form_->Widget();
    const QPoint at(w->width() / 2, w->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    // As in a real drag, a refused enter means no drop follows.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    QCoreApplication::processEvents();
    // The result is whether the drop event itself was accepted.
    return drop.isAccepted();
  }
  static QUrl File(const fs::path& p) { return QUrl::fromLocalFile(QString::fromStdString(p.string())); }

  // These statics are shared by every test of the suite, including the parameterised subclasses,
  // and are filled once in SetUpTestSuite.
  static inline fs::path root_;
  static inline bool haveData_ = false;
  // Each test starts as a first run: no settings file of the developer's or of an earlier test.
  const PrivateConfigFolder config_;
  std::unique_ptr<TForm1> form_;
  // Filled by the hook set in SetUp.
  std::vector<std::string> messages_;
};

// ---- full screen ----

enum class Way { Escape, F11, DoubleClick };

// The test runs once for each way of leaving full screen.
class FullScreenLeaveTest : public DesktopHabitsTest, public testing::WithParamInterface<Way> {};

TEST_P(FullScreenLeaveTest, ThePictureFillsABlackScreenAndTheWindowComesBackAsItWas) {
  TForm1& f = *form_;
  Pick(kLarge);
  f.FileListBox1->SetFocus();
  // The layout, view bounds and focus are captured before entering full screen and compared after
  // leaving it.
  const auto before = Layout(f);
  const TRect viewBefore = f.Image1->BoundsRect();
  QWidget* focusBefore = QApplication::focusWidget();

  EnterFullScreen();
  TFullScreenForm& full = *f.FullScreen;
  const QRect screen = full.Widget()->screen()->geometry();
  EXPECT_TRUE(full.FullScreen());
  EXPECT_TRUE(full.Widget()->isVisible());
  EXPECT_EQ(f.Image1->Parent(), &full);
  EXPECT_EQ(f.Image1->Width(), screen.width());
  EXPECT_EQ(f.Image1->Height(), screen.height());
  // The 2000 x 3008 picture is fitted with its proportions, centred on black.
  f.Image1->Update();
  // For example, on a 1920 x 1080 screen the target is 1080 high and 1080 × 2000 / 3008 ≈ 718
  // wide, with its left edge at (1920 − 718) / 2 = 601.
  const TRect target = f.Image1->TargetRect();
  EXPECT_EQ(target.Bottom - target.Top, screen.height());
  EXPECT_NEAR(double(target.Right - target.Left) / (target.Bottom - target.Top), 2000.0 / 3008.0, 0.01);
  EXPECT_EQ(target.Left, (screen.width() - (target.Right - target.Left)) / 2);
  const QImage shown = f.Image1->Widget()->grab().toImage();
  // The corner and right-edge samples, taken two or three pixels in from the edge, must be black
  // margin; the centre must be picture.
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() / 2), QColor(Qt::black));
  EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::black));
  EXPECT_TRUE(f.Widget()->isVisible()) << "the main window stays where it is, beneath";

  switch (GetParam()) {
    case Way::Escape: Press(full.Widget(), Qt::Key_Escape); break;
    case Way::F11: Press(full.Widget(), Qt::Key_F11); break;
    case Way::DoubleClick: DoubleClickView(); break;
  }
  // After leaving, the view is back in the main window with its old bounds, the layout, caption
  // and focus are unchanged, and the picture is kept.
  EXPECT_FALSE(full.Lent());
  EXPECT_FALSE(full.Widget()->isVisible());
  EXPECT_EQ(f.Image1->Parent(), &f);
  EXPECT_EQ(f.Image1->BoundsRect(), viewBefore);
  EXPECT_FALSE(f.Image1->Center());
  EXPECT_EQ(Layout(f), before);
  EXPECT_EQ(f.Caption(), "Mirelune");
  EXPECT_EQ(QApplication::focusWidget(), focusBefore);
  EXPECT_NE(Shown(), nullptr) << "the picture stays";
  EXPECT_TRUE(messages_.empty());
}

// One instance per way of leaving.
INSTANTIATE_TEST_SUITE_P(EveryWayBack, FullScreenLeaveTest, testing::Values(Way::Escape, Way::F11, Way::DoubleClick));

TEST_F(DesktopHabitsTest, ADoubleClickOnTheViewEntersFullScreen) {
  Pick(kBitmap);
  DoubleClickView();
  ASSERT_NE(form_->FullScreen, nullptr);
  EXPECT_TRUE(form_->FullScreen->Lent());
  EXPECT_EQ(form_->Image1->Parent(), form_->FullScreen);
  // A picture smaller than the screen keeps its own size, in the middle.
  form_->Image1->Update();
  const TRect target = form_->Image1->TargetRect();
  // A picture smaller than the screen keeps its own size; a positive left and top show that it
  // sits inside margins rather than at the corner.
  EXPECT_EQ(target.Right - target.Left, 127);
  EXPECT_EQ(target.Bottom - target.Top, 64);
  EXPECT_GT(target.Left, 0);
  EXPECT_GT(target.Top, 0);
}

// A negative from or to stands for the last line of the list.
struct StepCase {
  const char* name;
  Qt::Key key;
  int from, to;
};

class FullScreenStepTest : public DesktopHabitsTest, public testing::WithParamInterface<StepCase> {};

TEST_P(FullScreenStepTest, KeysStepThroughTheFileListAsTheButtonsDo) {
  const StepCase& c = GetParam();
  TForm1& f = *form_;
  const int last = f.FileListBox1->Items().Count() - 1;
  // For example, with the seven listed lines, last is 6, so a -1 becomes 6.
  const int from = c.from < 0 ? last : c.from, to = c.to < 0 ? last : c.to;
  // The starting line is selected before entering full screen; only the key is pressed while in
  // full screen.
  f.FileListBox1->SelectByUser(from);
  EnterFullScreen();
  Press(f.FullScreen->Widget(), c.key);
  EXPECT_EQ(f.FileListBox1->ItemIndex(), to);
  EXPECT_TRUE(f.FullScreen->Lent()) << "stepping stays in full screen";
  EXPECT_EQ(f.Image1->Parent(), f.FullScreen);
  // What the view shows is the file now selected, loaded by the list's click.
  const std::string name = f.FileListBox1->Items()[to];
  // The graphic expected in the view depends on the name of the line now selected.
  if (name == kBitmap) {
    ASSERT_NE(dynamic_cast<TBitmap*>(Shown()), nullptr);
  } else if (name == kFake) {
    EXPECT_EQ(Shown(), nullptr) << "a file that is no picture empties the view, as a click does";
  } else {
    EXPECT_NE(dynamic_cast<TJPEGImage*>(Shown()), nullptr) << name;
  }
  // The Scale box is enabled exactly when a JPEG is shown.
  EXPECT_EQ(f.Scale->Enabled(), dynamic_cast<TJPEGImage*>(Shown()) != nullptr);
}

// Lines: a_baseline.jpg, b_progressive.jpg, c_picture.bmp, d_fake.jpg, e_gone.bmp,
// f_broken.jpg, g_large.jpg (-1: the last line).
INSTANTIATE_TEST_SUITE_P(
    Keys, FullScreenStepTest,
    testing::Values(StepCase{"RightIsNext", Qt::Key_Right, 1, 2}, StepCase{"DownIsNext", Qt::Key_Down, 0, 1},
                    StepCase{"PageDownIsNext", Qt::Key_PageDown, 2, 3}, StepCase{"SpaceIsNext", Qt::Key_Space, 1, 2},
                    StepCase{"LeftIsPrevious", Qt::Key_Left, 2, 1}, StepCase{"UpIsPrevious", Qt::Key_Up, 1, 0},
                    StepCase{"PageUpIsPrevious", Qt::Key_PageUp, 4, 3},
                    StepCase{"PreviousOnTheFirstStays", Qt::Key_Left, 0, 0},
                    StepCase{"NextOnTheLastStays", Qt::Key_Space, -1, -1}, StepCase{"HomeIsTheFirst", Qt::Key_Home, 4, 0},
                    StepCase{"EndIsTheLast", Qt::Key_End, 1, -1}),
    [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST_F(DesktopHabitsTest, TheFullScreenTitleFollowsTheDecodeAndTheWindowKeepsItsHandlerAfter) {
  // A clock that moves 600 ms at each look makes every progress check due.
  uint32_t now = 1000;
  // Each look at the clock adds 600 and returns the new value, so consecutive looks are 600 ms
  // apart.
  rtl::SetTickCountSource([&now] { return now += 600; });
  TForm1& f = *form_;
  // Index 2 is the "1:4" line of the Scale box.
  f.Scale->SetItemIndex(2);  // a quarter: quicker, the same reports
  Pick(kBaseline);
  EnterFullScreen();
  QWidget* full = f.FullScreen->Widget();
  EXPECT_EQ(full->windowTitle(), "Mirelune");
  std::vector<QString> titles;
  // Every title change of the full-screen window is collected.
  QObject::connect(full, &QWidget::windowTitleChanged, full, [&](const QString& t) { titles.push_back(t); });
  Press(full, Qt::Key_End);  // the 2000 x 3008 picture
  f.Image1->Update();        // decodes, reporting progress
  // At least two titles are expected: one or more progress titles ending in '%', then the restored
  // application title.
  ASSERT_GE(titles.size(), 2u);
  EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](const QString& t) { return t.endsWith('%'); }));
  EXPECT_EQ(titles.back(), "Mirelune");
  EXPECT_EQ(f.Caption(), "Mirelune");

  // After leaving full screen, the full-screen window's collector must stay empty while the main
  // window's receives the titles of the next decode.
  Press(full, Qt::Key_Escape);
  titles.clear();
  std::vector<std::string> mainTitles;
  QObject::connect(f.Widget(), &QWidget::windowTitleChanged, f.Widget(),
                   [&](const QString& t) { mainTitles.push_back(t.toStdString()); });
  Pick(kProgressive);
  f.Image1->Update();
  EXPECT_TRUE(titles.empty()) << "the borrowed handler is given back";
  EXPECT_FALSE(mainTitles.empty());
}

TEST_F(DesktopHabitsTest, ClosingTheMainWindowInFullScreenFreesBothWindows) {
  Pick(kBitmap);
  EnterFullScreen();
  // The form is destroyed while still in full screen; a new one is built because TearDown calls
  // BeforeDestruction on form_.
  form_->BeforeDestruction();
  form_.reset();  // the view goes with its own window (sanitizers watch for a double free)
  form_ = std::make_unique<TForm1>(nullptr);
}

// ---- files dropped from a file manager ----

TEST_F(DesktopHabitsTest, ADroppedPictureTakesTheListsToItsFolderAndLoadsItsLine) {
  TForm1& f = *form_;
  Pick(kBaseline);
  // Dropping one file moves both lists to that file's folder and selects the file.
  ASSERT_TRUE(Drag({File(root_ / "ailleurs" / "photo.bmp")}));
  EXPECT_EQ(fs::path(f.DirectoryListBox1->Directory()), root_ / "ailleurs");
  EXPECT_EQ(fs::path(f.FileListBox1->Directory()), root_ / "ailleurs");
  // The exact name, though another differs only in case.
  EXPECT_EQ(f.FileListBox1->FileName(), (root_ / "ailleurs" / "photo.bmp").string());
  // Its contents are a JPEG picture's: the extension decides, as for a click, and the
  // bitmap reader refuses it, so the view empties without a message.
  EXPECT_EQ(Shown(), nullptr);

  // With several files, only the first is taken; it is a real bitmap, so the view shows a TBitmap
  // and Scale stays disabled.
  ASSERT_TRUE(Drag({File(root_ / "ailleurs" / "Photo.bmp"), File(root_ / "pictures" / kBaseline)}));
  EXPECT_EQ(f.FileListBox1->FileName(), (root_ / "ailleurs" / "Photo.bmp").string()) << "several: the first";
  ASSERT_NE(dynamic_cast<TBitmap*>(Shown()), nullptr);
  EXPECT_FALSE(f.Scale->Enabled());

  ASSERT_TRUE(Drag({File(root_ / "pictures" / kProgressive)}));
  EXPECT_EQ(fs::path(f.DirectoryListBox1->Directory()), root_ / "pictures");
  // The selected line is the dropped file's line in the other folder.
  EXPECT_EQ(f.FileListBox1->Items()[f.FileListBox1->ItemIndex()], kProgressive);
  ASSERT_NE(dynamic_cast<TJPEGImage*>(Shown()), nullptr);
  EXPECT_TRUE(f.ProgressiveDisplay->Enabled()) << "the options applied, as after a click";
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DesktopHabitsTest, ADroppedFolderOpensInTheListsAndKeepsThePicture) {
  TForm1& f = *form_;
  Pick(kBitmap);
  TGraphic* before = Shown();
  // A folder first in the list wins: the lists open it, here empty, and the shown picture is kept
  // even though a picture follows it.
  ASSERT_TRUE(Drag({File(root_ / "ailleurs" / "sous-dossier"), File(root_ / "pictures" / kBaseline)}));
  EXPECT_EQ(fs::path(f.DirectoryListBox1->Directory()), root_ / "ailleurs" / "sous-dossier");
  EXPECT_EQ(f.FileListBox1->Items().Count(), 0);
  EXPECT_EQ(Shown(), before);
}

TEST_F(DesktopHabitsTest, AFileTheViewerDoesNotReadIsRefusedAndNothingChanges) {
  TForm1& f = *form_;
  Pick(kBitmap);
  TGraphic* before = Shown();
  const std::string folder = f.DirectoryListBox1->Directory();
  // The refused drags are an unread file, an unread file followed by a picture, a missing file, a
  // remote URL, and a picture followed by a remote URL, so one bad entry anywhere refuses the
  // whole drag.
  const std::vector<std::vector<QUrl>> refused = {
      {File(root_ / "ailleurs" / "notes.txt")},
      {File(root_ / "ailleurs" / "notes.txt"), File(root_ / "ailleurs" / "Photo.bmp")},
      {File(root_ / "ailleurs" / "absent.jpg")},
      {QUrl("https://exemple.fr/photo.jpg")},
      {File(root_ / "ailleurs" / "Photo.bmp"), QUrl("https://exemple.fr/photo.jpg")},
  };
  for (const auto& urls : refused) {
    // Each refusal must leave the folder and the shown picture as they were.
    EXPECT_FALSE(Drag(urls)) << urls.front().toString().toStdString();
    EXPECT_EQ(f.DirectoryListBox1->Directory(), folder);
    EXPECT_EQ(Shown(), before);
  }
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
