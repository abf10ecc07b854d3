// The three linked lists on temporary folder trees: what they show, how they open
// folders, the events they raise and what stays after a refusal.

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>

#include "browser/FolderLines.h"
#include "browser/Hourglass.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/FileSearch.h"
#include "platform/win/WorkingFolder.h"
#include "tests/browser/BrowserFixture.h"

namespace browser_test {
namespace {

using K = TFolderLineKind;

// Collects each folder line's kind in list order, so a test can compare the whole ancestor,
// current and subfolder pattern in one assertion.
std::vector<K> Kinds(const TDirectoryListBox& dirs) {
  std::vector<K> kinds;
  for (const TFolderLine& l : dirs.FolderLines().Lines()) kinds.push_back(l.Kind);
  return kinds;
}

// One glyph offset per line, from index 0 to Count() - 1, read through GlyphLeft.
std::vector<int> GlyphLefts(const TDirectoryListBox& dirs) {
  std::vector<int> lefts;
  for (int i = 0; i < dirs.Items().Count(); ++i) lefts.push_back(dirs.GlyphLeft(i));
  return lefts;
}

// Splits a path into its folder names without the root: iterating "/tmp/t/Photos" gives "/",
// "tmp", "t" and "Photos", and the "/" element is dropped. These are the ancestor lines that the
// folder list shows under "/".
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  for (const auto& p : std::filesystem::path(path))
    if (p != "/") parts.push_back(p.string());
  return parts;
}

// The expected subfolders come from the real root folder, so the test holds for whatever the
// machine has there.
TEST_F(BrowserTest, AtTheRootTheFolderListShowsTheRootThenItsSortedSubfolders) {
  Build("/");
  ASSERT_GE(dirs->Items().Count(), 1);
  EXPECT_EQ(dirs->Items()[0], "/");
  EXPECT_EQ(dirs->ItemIndex(), 0);
  EXPECT_EQ(dirs->FolderLines().Lines()[0].Kind, K::Current);
  EXPECT_EQ(dirs->GlyphLeft(0), 2);

  std::vector<std::string> expected;
  // is_directory follows links, so a link to a folder is counted as a folder here too. Names
  // starting with '.' are left out, as the list leaves them out.
  for (const auto& e : std::filesystem::directory_iterator("/")) {
    const std::string name = e.path().filename().string();
    if (e.is_directory() && name[0] != '.') expected.push_back(name);
  }
  // Sorted with the same collation the list uses; stable_sort keeps names that compare equal in
  // the directory's own order.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return rtl::Collation().Compare(a, b) < 0; });
  // The first shown line is the root itself, so it is removed before comparing with the subfolder
  // names.
  std::vector<std::string> shown = Lines(dirs->Items());
  shown.erase(shown.begin());
  EXPECT_EQ(shown, expected);
  // At the root, each subfolder's glyph is expected at 10.
  for (int i = 1; i < dirs->Items().Count(); ++i) EXPECT_EQ(dirs->GlyphLeft(i), 10);
  // Building the lists at "/" leaves the working folder there, and the file list follows the
  // folder list.
  EXPECT_EQ(win::GetCurrentDir(), "/");
  EXPECT_EQ(files->Directory(), "/");
}

TEST_F(BrowserTest, DeepInATreeEachAncestorIsOneStepFurtherInAndHiddenFoldersAreLeftOut) {
  const std::string deep = tree.MakeDir("Photos/2004/Noel");
  // ".cache" is a hidden folder and must not be listed.
  for (const char* sub : {"zeta", "Alpha", "beta", ".cache"}) tree.MakeDir(std::string("Photos/2004/Noel/") + sub);
  tree.MakeFile("Photos/2004/Noel/notes.txt");
  tree.MakeSymlink(tree.Path("Photos"), "Photos/2004/Noel/Gamma");  // a link to a folder is a folder
  Build(deep);

  // For a tree under /tmp/t, the expected lines are "/", "tmp", "t", "Photos", "2004" and "Noel",
  // so current is 5, the index of "Noel".
  std::vector<std::string> expected{"/"};
  for (const std::string& part : PathParts(deep)) expected.push_back(part);
  const int current = static_cast<int>(expected.size()) - 1;
  // Case is ignored in the order: "Alpha", "beta", "Gamma", "zeta". Gamma is the link made above.
  for (const char* sub : {"Alpha", "beta", "Gamma", "zeta"}) expected.push_back(sub);
  EXPECT_EQ(Lines(dirs->Items()), expected);
  EXPECT_EQ(dirs->ItemIndex(), current);

  // Every line before the current one is an ancestor, then one current line, then the four
  // subfolders.
  std::vector<K> kinds(static_cast<size_t>(current), K::Ancestor);
  kinds.push_back(K::Current);
  kinds.insert(kinds.end(), 4, K::Subfolder);
  EXPECT_EQ(Kinds(*dirs), kinds);

  std::vector<int> lefts;
  for (int i = 0; i <= current; ++i) lefts.push_back(4 * i + 2);
  lefts.insert(lefts.end(), 4, 4 * current + 6);  // one slash a level below "/"
  EXPECT_EQ(GlyphLefts(*dirs), lefts);
  EXPECT_EQ(files->Directory(), deep);
}

// Paints one line and compares the glyph's pixels where they must land: the glyph's own
// colours where it is opaque, the list's background where it is transparent; the text
// starts 4 pixels after the glyph.
void ExpectGlyphDrawnAt(TDirectoryListBox& dirs, int index, const TGlyph& glyph, int left) {
  // The origin is reset and the clip is set to the line's rectangle, so DrawItem paints only this
  // line, at the list's own coordinates.
  const TRect r = dirs.ItemRect(index);
  gdi::TCanvas& canvas = dirs.Canvas();
  canvas.Origin = TPoint{0, 0};
  canvas.ClipRect = r;
  dirs.DrawItem(index, r, 0);
  // The glyph's transparent colour is its bottom-left pixel.
  const gdi::COLORREF transparent = vcl::BottomLeftColor(glyph.Bitmap());
  const int top = r.Top + (r.Height() - glyph.Height()) / 2;
  for (int y = 0; y < glyph.Height(); ++y)
    for (int x = 0; x < glyph.Width(); ++x) {
      const gdi::COLORREF g = glyph.Bitmap().PixelColor(x, y);
      // Where the glyph is transparent, the list's background must show through.
      const gdi::COLORREF want = g == transparent ? dirs.Color() : g;
      ASSERT_EQ(canvas.Surface().PixelColor(left + x, top + y), want) << "line " << index << " at " << x << "," << y;
    }
  // Nothing is drawn between the line's edge and the glyph.
  for (int x = 0; x < left; ++x) ASSERT_EQ(canvas.Surface().PixelColor(x, top + 7), dirs.Color()) << x;
}

TEST_F(BrowserTest, StartedFortyLevelsDeepTheCurrentFoldersLineIsInView) {
  std::string path = "deep";
  // "deep" plus level01 to level39 makes 40 folder names, so the current line sits far below the
  // first screenful.
  for (int i = 1; i < 40; ++i) path += rtl::Format("/level%02d", i);
  const std::string deep = tree.MakeDir(path);
  tree.MakeDir(path + "/sub");
  Build(deep);
  const int current = dirs->ItemIndex();
  ASSERT_EQ(dirs->Items()[current], "level39");
  // The current line lies beyond the first screen, so the list must have scrolled, and the next
  // two checks require it to be visible.
  EXPECT_GT(current, dirs->VisibleLines());
  EXPECT_LE(dirs->TopIndex(), current);
  EXPECT_LT(current, dirs->TopIndex() + dirs->VisibleLines());
}

TEST_F(BrowserTest, LinesAreDrawnWithTheirGlyphsAtTheirIndent) {
  const std::string deep = tree.MakeDir("a/b");
  tree.MakeDir("a/b/c");
  Build(deep);
  dirs->SetHeight(400);
  const int current = dirs->ItemIndex();
  // Each line kind has its own glyph: the open folder for ancestors, a current-folder glyph, and
  // the closed folder for subfolders.
  const auto open = LoadGlyph("OPENFOLDER"), here = LoadGlyph("CURRENTFOLDER"), closed = LoadGlyph("CLOSEDFOLDER");
  ExpectGlyphDrawnAt(*dirs, 0, *open, 2);
  ExpectGlyphDrawnAt(*dirs, 1, *open, 6);
  ExpectGlyphDrawnAt(*dirs, current, *here, 4 * current + 2);
  ExpectGlyphDrawnAt(*dirs, current + 1, *closed, 4 * current + 6);
  // A line is at least 16 pixels high, the glyph's height, and taller when the font's text is
  // taller.
  EXPECT_EQ(dirs->ItemHeight(), std::max(16, vcl::TextHeight(dirs->Font())));
}

TEST_F(BrowserTest, ASingleClickOnlySelectsADoubleClickOpens) {
  const std::string top = tree.MakeDir("top");
  tree.MakeDir("top/inner");
  tree.MakeFile("top/inner/PHOTO.JPG");
  Build(top);
  // The only subfolder is the line right after the current one.
  const int inner = dirs->ItemIndex() + 1;
  ClickLine(dirs, inner);
  EXPECT_EQ(dirs->ItemIndex(), inner);
  // A single click changes the selection but not the folder, and raises only OnClick.
  EXPECT_EQ(dirs->Directory(), top);
  EXPECT_EQ(events, (std::vector<std::string>{"dirs click"}));

  events.clear();
  // ClickAt sends a press, a release, the double-click event and a second release.
  ClickLine(dirs, inner, true);
  const std::string opened = top + "/inner";
  EXPECT_EQ(dirs->Directory(), opened);
  // Opening a folder also changes the process's working folder.
  EXPECT_EQ(win::GetCurrentDir(), opened);
  EXPECT_EQ(files->Directory(), opened);
  EXPECT_EQ(Lines(files->Items()), (std::vector<std::string>{"PHOTO.JPG"}));
  // After the refill, no file is selected.
  EXPECT_EQ(files->ItemIndex(), -1);
  // The double click's first press on the selected line is a click of its own.
  EXPECT_EQ(events,
            (std::vector<std::string>{"dirs click", "dirs dblclick", "files change", "dirs change " + opened}));
  // The new current line is the opened folder.
  EXPECT_EQ(dirs->Items()[dirs->ItemIndex()], "inner");
}

TEST_F(BrowserTest, EnterOpensTheSelectedLineAndArrowsOnlyMove) {
  const std::string base = tree.MakeDir("base");
  tree.MakeDir("base/one");
  tree.MakeDir("base/two");
  Build(base);
  dirs->SetFocus();
  const int current = dirs->ItemIndex();
  SendKey(dirs->Widget(), Qt::Key_Down);
  SendKey(dirs->Widget(), Qt::Key_Down);
  // Each arrow move raises its own OnClick, as the events below show, but opens nothing.
  EXPECT_EQ(dirs->ItemIndex(), current + 2);
  EXPECT_EQ(dirs->Directory(), base);
  SendKey(dirs->Widget(), Qt::Key_Return);
  EXPECT_EQ(dirs->Directory(), base + "/two");
  // Enter opens the selected line. The file list is refilled, and its OnChange fires before the
  // folder list's own OnChange.
  EXPECT_EQ(events, (std::vector<std::string>{"dirs click", "dirs click", "files change", "dirs change " + base + "/two"}));
}

TEST_F(BrowserTest, OpeningAnAncestorGoesUpAndOpeningTheCurrentLineDoesNothing) {
  const std::string deep = tree.MakeDir("x/y/z");
  Build(deep);
  const int current = dirs->ItemIndex();
  // Setting the index in code raises no events, and opening the line that is already current
  // changes nothing.
  dirs->SetItemIndex(current);
  dirs->OpenCurrent();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(dirs->Directory(), deep);

  // With the lines ending "x", "y", "z" and "z" current, current - 2 is "x".
  dirs->SetItemIndex(current - 2);  // the line of "x"
  dirs->OpenCurrent();
  EXPECT_EQ(dirs->Directory(), tree.Path("x"));
  EXPECT_EQ(dirs->Items()[dirs->ItemIndex()], "x");
  // After going up to "x", its only subfolder "y" is the last line.
  EXPECT_EQ(Lines(dirs->Items()).back(), "y");
  EXPECT_EQ(win::GetCurrentDir(), tree.Path("x"));

  dirs->SetItemIndex(0);
  dirs->OpenCurrent();
  EXPECT_EQ(dirs->Directory(), "/");
  EXPECT_EQ(files->Directory(), "/");
}

TEST_F(BrowserTest, TheFileListShowsPlainMatchingFilesSortedIgnoringCase) {
  const std::string folder = tree.MakeDir("pics");
  // ".hidden.jpg" and "notes.txt" are left out, and "photo.jpeg" does not match the default mask.
  // Below, "album.jpg" is a folder and "dangling.jpg" a broken link, so only "link.jpg" of those
  // three is listed.
  for (const char* name : {"PHOTO.JPG", "b.jpg", "Alpha.BMP", "c.ico", "d.wmf", "e.EMF", "notes.txt", ".hidden.jpg",
                           "photo.jpeg"})
    tree.MakeFile(std::string("pics/") + name);
  tree.MakeDir("pics/album.jpg");
  tree.MakeSymlink(tree.Path("pics/b.jpg"), "pics/link.jpg");
  tree.MakeSymlink(tree.Path("pics/missing.jpg"), "pics/dangling.jpg");
  Build(folder);
  EXPECT_EQ(Lines(files->Items()),
            (std::vector<std::string>{"Alpha.BMP", "b.jpg", "c.ico", "d.wmf", "e.EMF", "link.jpg", "PHOTO.JPG"}));
  // With no file selected, FileName is empty.
  EXPECT_EQ(files->FileName(), "");

  // Each pattern adds its own matches, so a name matching two patterns is listed twice. PHOTO*
  // also takes "photo.jpeg", because case is ignored.
  files->SetMask("*.jpg;PHOTO*");  // PHOTO.JPG matches both patterns
  // Case is ignored in the order: "photo.jpeg" comes before "PHOTO.JPG" because 'e' sorts before
  // 'g'.
  EXPECT_EQ(Lines(files->Items()),
            (std::vector<std::string>{"b.jpg", "link.jpg", "photo.jpeg", "PHOTO.JPG", "PHOTO.JPG"}));
}

TEST_F(BrowserTest, TheSelectedFilesPathJoinsTheFolderWithOneSeparator) {
  const std::string folder = tree.MakeDir("sel");
  tree.MakeFile("sel/a.jpg");
  tree.MakeFile("sel/b.jpg");
  Build(folder);
  files->SetFocus();
  // From no selection (index -1), Down selects the first line.
  SendKey(files->Widget(), Qt::Key_Down);
  EXPECT_EQ(files->ItemIndex(), 0);
  // The folder and the name are joined with a single "/".
  EXPECT_EQ(files->FileName(), folder + "/a.jpg");
  ClickLine(files, 1);
  EXPECT_EQ(files->FileName(), folder + "/b.jpg");
  // Each selection, by key or by mouse, raises OnClick and then OnChange.
  EXPECT_EQ(events, (std::vector<std::string>{"files click " + folder + "/a.jpg", "files change",
                                              "files click " + folder + "/b.jpg", "files change"}));
}

// A typed character picks the next line starting with it, ignoring case (an accented
// capital and its small letter alike, a letter without the accent not), and wraps round.
TEST_F(BrowserTest, TypingACharacterPicksTheNextLineStartingWithIt) {
  const std::string folder = tree.MakeDir("typed");
  for (const char* name : {"Zèbre.jpg", "étoile.jpg", "eau.jpg", "Été.jpg", "apple.jpg", "banana.jpg"})
    tree.MakeFile(std::string("typed/") + name);
  tree.MakeDir("typed/Été");
  tree.MakeDir("typed/Alpha");
  Build(folder);
  // Sorted ignoring case and accents' case: "eau", "Été", "étoile".
  ASSERT_EQ(Lines(files->Items()),
            (std::vector<std::string>{"apple.jpg", "banana.jpg", "eau.jpg", "Été.jpg", "étoile.jpg", "Zèbre.jpg"}));
  files->SetFocus();
  // processEvents lets the focus change take effect before focusWidget is checked.
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), files->Widget());

  const auto picked = [&](const char* character) {
    events.clear();
    TypeOnFocus(character);
    // An empty string means no line is selected.
    return files->ItemIndex() < 0 ? std::string() : files->Items()[files->ItemIndex()];
  };
  // With no selection, "é" finds the first line starting with é or É, which is "Été.jpg" at index
  // 3.
  EXPECT_EQ(picked("é"), "Été.jpg");
  EXPECT_EQ(events, (std::vector<std::string>{"files click " + folder + "/Été.jpg", "files change"}));
  // The search starts after the selected line, so "É" moves on to "étoile.jpg", and the next "é"
  // wraps back to "Été.jpg".
  EXPECT_EQ(picked("É"), "étoile.jpg");
  EXPECT_EQ(picked("é"), "Été.jpg");  // round again
  EXPECT_EQ(picked("e"), "eau.jpg");
  EXPECT_EQ(picked("Z"), "Zèbre.jpg");
  // When the only match is already selected, no event is raised. When nothing matches, as with
  // "q", nothing is raised either.
  EXPECT_EQ(picked("z"), "Zèbre.jpg");  // the only one: nothing happens
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(picked("q"), "Zèbre.jpg");
  EXPECT_TRUE(events.empty());
  // Only the typed character is matched: "p" after "A" looks for a line starting with "p", finds
  // none, and leaves "apple.jpg" selected.
  EXPECT_EQ(picked("A"), "apple.jpg");  // one character at a time: "a" then "p" is no prefix
  EXPECT_EQ(picked("p"), "apple.jpg");

  // The folder list moves its selection the same way, without opening the line.
  dirs->SetFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), dirs->Widget());
  // In the folder list, typing selects "Été" but does not open it: Directory stays the same.
  TypeOnFocus("é");
  EXPECT_EQ(dirs->Items()[dirs->ItemIndex()], "Été");
  EXPECT_EQ(dirs->Directory(), folder);
}

TEST_F(BrowserTest, ARefillRaisesOnChangeOnceAndNoClick) {
  const std::string folder = tree.MakeDir("refill");
  tree.MakeFile("refill/a.jpg");
  tree.MakeFile("refill/b.bmp");
  Build(folder);
  // Selecting a line in code raises nothing. The refill below then clears the selection and raises
  // OnChange once.
  files->SetItemIndex(1);
  files->SetMask("*.bmp");
  EXPECT_EQ(Lines(files->Items()), (std::vector<std::string>{"b.bmp"}));
  EXPECT_EQ(files->ItemIndex(), -1);
  EXPECT_EQ(events, (std::vector<std::string>{"files change"}));

  events.clear();
  // Neither the same mask nor the same folder refills the list, so neither raises an event.
  files->SetMask("*.bmp");  // the same mask: nothing
  files->SetDirectory(folder);
  EXPECT_TRUE(events.empty());
  files->SetFocus();
  SendKey(files->Widget(), Qt::Key_Down);
  // At the last line, Down neither moves the selection nor raises an event.
  SendKey(files->Widget(), Qt::Key_Down);  // already on the last line: no move
  EXPECT_EQ(events, (std::vector<std::string>{"files click " + folder + "/b.bmp", "files change"}));
}

TEST_F(BrowserTest, AFolderRemovedAfterListingIsRefusedAndBothListsStay) {
  const std::string base = tree.MakeDir("keep");
  tree.MakeDir("keep/gone");
  tree.MakeFile("keep/a.jpg");
  Build(base);
  const auto dirLines = Lines(dirs->Items());
  const auto fileLines = Lines(files->Items());
  // The folder is removed after the list has shown it, so opening its line fails.
  std::filesystem::remove(tree.Path("keep/gone"));
  ClickLine(dirs, dirs->ItemIndex() + 1, true);
  // The refusal is shown through the application's message hook, which the fixture records in
  // boxes.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nom de fichier incorrect."}));
  EXPECT_EQ(dirs->Directory(), base);
  EXPECT_EQ(Lines(dirs->Items()), dirLines);
  EXPECT_EQ(Lines(files->Items()), fileLines);
  EXPECT_EQ(files->Directory(), base);
  EXPECT_EQ(win::GetCurrentDir(), base);
}

TEST_F(BrowserTest, AFolderWithoutPermissionIsRefusedAndBothListsStay) {
  const std::string base = tree.MakeDir("perm");
  tree.MakeDir("perm/closed");
  tree.MakeFile("perm/a.jpg");
  // The folder is locked before Build. Reading it is refused only while TUnprivileged is in
  // effect.
  tree.Lock("perm/closed");
  Build(base);
  const auto dirLines = Lines(dirs->Items());
  const auto fileLines = Lines(files->Items());
  TUnprivileged unprivileged;
  if (!unprivileged.Active()) GTEST_SKIP() << "running as root and cannot act as an unprivileged user";
  ClickLine(dirs, dirs->ItemIndex() + 1, true);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Accès au fichier refusé."}));
  EXPECT_EQ(dirs->Directory(), base);
  EXPECT_EQ(Lines(dirs->Items()), dirLines);
  EXPECT_EQ(Lines(files->Items()), fileLines);
}

TEST_F(BrowserTest, ARefillThatCannotEnterItsFolderKeepsItsLines) {
  const std::string folder = tree.MakeDir("vanish");
  tree.MakeFile("vanish/a.jpg");
  Build(folder);
  // Moving the working folder out first means the only failure comes from the list's own folder.
  win::ChangeDir(tree.Root());
  std::filesystem::remove_all(folder);
  try {
    // The refill enters the removed folder, fails with EInOutError and leaves the old lines in
    // place.
    files->SetMask("*.*");
    ADD_FAILURE() << "refilled a folder that is gone";
  } catch (const EInOutError& e) {
    // The error's message has no final period, unlike the text of the message box.
    EXPECT_EQ(e.Message(), "Nom de fichier incorrect");
  }
  EXPECT_EQ(Lines(files->Items()), (std::vector<std::string>{"a.jpg"}));
}

TEST_F(BrowserTest, OpeningAFolderOnAnotherVolumeSwitchesTheDriveListAndRebuildsOnce) {
  const std::string usb = tree.MakeDir("usb");
  tree.MakeDir("usb/DCIM");
  tree.MakeFile("usb/x.jpg");
  // The mount table makes the tree's "usb" folder a vfat volume of its own, so it is listed as a
  // second drive.
  SetMountTable("/dev/fake1 " + usb + " vfat rw 0 0\n");
  Build(tree.Root());
  EXPECT_EQ(Lines(drives->Items()), (std::vector<std::string>{"/ []", usb + " []"}));
  EXPECT_EQ(drives->Drive(), "/");
  EXPECT_EQ(drives->ItemIndex(), 0);

  int usbLine = -1;
  for (int i = 0; i < dirs->Items().Count(); ++i)
    if (dirs->Items()[i] == "usb") usbLine = i;
  ASSERT_GT(usbLine, dirs->ItemIndex());
  dirs->SetItemIndex(usbLine);
  dirs->OpenCurrent();
  // Opening a folder on another volume switches the drive list first, then refills the files, then
  // raises the folder list's OnChange.
  EXPECT_EQ(events, (std::vector<std::string>{"drives change " + usb, "files change", "dirs change " + usb}));
  EXPECT_EQ(drives->Drive(), usb);
  EXPECT_EQ(drives->ItemIndex(), 1);
  // The new volume's root becomes the first line and the current one, with no "/" above it.
  EXPECT_EQ(Lines(dirs->Items()), (std::vector<std::string>{usb, "DCIM"}));
  EXPECT_EQ(dirs->FolderLines().Lines()[0].Kind, K::Current);
  EXPECT_EQ(Lines(files->Items()), (std::vector<std::string>{"x.jpg"}));
  EXPECT_FALSE(dirs->CaseSensitive());  // a vfat volume

  events.clear();
  // The vfat volume ignores case, so "USB" is the same folder and raises nothing.
  dirs->SetDirectory(tree.Path("USB"));  // the same folder on a volume that ignores case
  EXPECT_TRUE(events.empty());

  // A drop-down pick raises the drive's click, the refills, and the drive's OnChange last, in the
  // opposite order from opening through the folder list.
  SafeCall([&] { drives->SelectByUser(0); });  // back to "/", as a pick in the drop-down
  EXPECT_EQ(dirs->Directory(), "/");
  EXPECT_EQ(events, (std::vector<std::string>{"drives click", "files change", "dirs change /", "drives change /"}));
  // Back on "/", which is ext4, case matters again.
  EXPECT_TRUE(dirs->CaseSensitive());
}

TEST_F(BrowserTest, EachArrowKeyOnTheDriveListIsAChoiceAndARefusedDriveStaysChosen) {
  // The mount table lists this folder, but it is never created.
  const std::string gone = tree.Path("cdrom");  // listed by the mount table, not there
  SetMountTable("/dev/sr9 " + gone + " iso9660 ro 0 0\n");
  const std::string base = tree.MakeDir("here");
  Build(base);
  ASSERT_EQ(Lines(drives->Items()), (std::vector<std::string>{"/ []", gone + " []"}));
  drives->SetFocus();
  SendKey(drives->Widget(), Qt::Key_Down);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nom de fichier incorrect."}));
  // The refused drive stays chosen in the drive list, while the folder list, the file list and the
  // working folder stay where they were. Only OnClick is raised, not OnChange.
  EXPECT_EQ(drives->Drive(), gone);
  EXPECT_EQ(drives->ItemIndex(), 1);
  EXPECT_EQ(dirs->Directory(), base);
  EXPECT_EQ(files->Directory(), base);
  EXPECT_EQ(win::GetCurrentDir(), base);
  EXPECT_EQ(events, (std::vector<std::string>{"drives click"}));

  boxes.clear();
  events.clear();
  // Choosing the drive that is already chosen neither shows the box again nor raises OnChange.
  SafeCall([&] { drives->SelectByUser(1); });  // the same drive again: nothing more
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"drives click"}));

  // Back to the drive the folder list never left: it stays where it is.
  events.clear();
  SendKey(drives->Widget(), Qt::Key_Up);
  EXPECT_EQ(drives->Drive(), "/");
  EXPECT_EQ(dirs->Directory(), base);
  // Returning to "/" raises the drive's OnChange. The folder list never left "/"'s volume, so it
  // stays in its folder.
  EXPECT_EQ(events, (std::vector<std::string>{"drives click", "drives change /"}));
}

TEST_F(BrowserTest, TypingOnTheDriveListPicksTheNextLineStartingWithTheCharacter) {
  const std::string usb = tree.MakeDir("usb");
  SetMountTable("/dev/fake1 " + usb + " vfat rw 0 0\n");
  Build(tree.Root());
  drives->SetFocus();
  TypeChar(drives->Widget(), 'x');  // no line starts with it: nothing
  EXPECT_TRUE(events.empty());
  TypeChar(drives->Widget(), 'z');
  // Both lines start with '/', and the search starts after the current "/ []" line, so the usb
  // line is picked.
  TypeChar(drives->Widget(), '/');
  EXPECT_EQ(drives->Drive(), usb);
  EXPECT_EQ(dirs->Directory(), usb);
  EXPECT_EQ(events, (std::vector<std::string>{"drives click", "files change", "dirs change " + usb, "drives change " + usb}));
  TypeChar(drives->Widget(), '/');  // and round again
  EXPECT_EQ(drives->Drive(), "/");
}

TEST_F(BrowserTest, LinksAreClearedWhenALinkedListIsDestroyed) {
  const std::string base = tree.MakeDir("links");
  tree.MakeDir("links/sub");
  Build(base);
  // The form no longer owns the deleted list. Deleting it must clear the folder list's link to it,
  // or the next SetDirectory would use a freed list.
  delete files;  // the form no longer owns it
  files = nullptr;
  EXPECT_EQ(dirs->FileList(), nullptr);
  dirs->SetDirectory(base + "/sub");
  EXPECT_EQ(dirs->Directory(), base + "/sub");
  delete dirs;
  dirs = nullptr;
  EXPECT_EQ(drives->DirList(), nullptr);
  // With no folder list left, a drive pick shows no message box.
  SafeCall([&] { drives->SelectByUser(0); });
  EXPECT_TRUE(boxes.empty());
}

// Notes the cursor each time a refill reads its folder.
class WatchedFileList : public TFileListBox {
 public:
  using TFileListBox::TFileListBox;
  // The shape at each read, in order: the override cursor's shape, or ArrowCursor when none is
  // set.
  std::vector<Qt::CursorShape> cursors;

 protected:
  // Runs inside a refill, so the recorded cursor is the one in force while the folder is read.
  void ReadEntries(const std::string& folder, std::vector<win::TFolderEntry>& entries) override {
    const QCursor* c = QGuiApplication::overrideCursor();
    cursors.push_back(c ? c->shape() : Qt::ArrowCursor);
    TFileListBox::ReadEntries(folder, entries);
  }
};

TEST_F(BrowserTest, ARefillShowsTheHourglassWhileTheFolderIsReadAndBringsBackThePreviousCursor) {
  // However few the names: a folder on a network mount can take seconds to answer.
  const std::string many = tree.MakeDir("many"), few = tree.MakeDir("few");
  tree.MakeFile("few/one.jpg");
  // rtl::Format with "%04d" gives img0000.jpg to img0499.jpg.
  for (int i = 0; i < 500; ++i) tree.MakeFile(rtl::Format("many/img%04d.jpg", i));
  win::ChangeDir(few);
  auto* list = new WatchedFileList(&form);  // owned by the form
  list->SetParent(&form);
  list->SetMask("*.jpg");
  // The test's own cursor is pushed first, so the hourglass must bring it back rather than clear
  // every cursor.
  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  form.Show();
  list->SetDirectory(many);
  EXPECT_EQ(list->Items().Count(), 500);
  // Two reads are recorded here, one for "few" after SetMask and one for "many", and the hourglass
  // was shown for each.
  EXPECT_EQ(list->cursors, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  // Popping the test's own cursor leaves none, so each refill pushed and popped exactly one
  // cursor.
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HourglassCursor, ComesBackAfterAnError) {
  QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
  try {
    THourglass hourglass;
    hourglass.Show();
    // A second Show adds no second cursor.
    hourglass.Show();  // once only
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The exception unwinds the hourglass's scope, and leaving that scope must bring back the
    // cursor from before.
    throw EInOutError("Disque plein", 101);
  } catch (const EInOutError&) {
  }
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  // After popping the test's cursor none is left, so the hourglass left no extra layer behind.
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace browser_test
