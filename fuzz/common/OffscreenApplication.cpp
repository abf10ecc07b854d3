#include "fuzz/common/OffscreenApplication.h"

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/vcl/Application.h"

namespace fuzz {

namespace {

std::vector<std::string> boxes;

// In memory where the system has such a folder: saving the settings flushes every write.
std::string MakeScratch(const char* programName) {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
  std::string pattern = std::string(base) + programName + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

}  // namespace

const std::string& StartOffscreenApplication(const char* programName) {
  static const std::string scratch = [programName] {
    std::string dir = MakeScratch(programName);
    const std::string screens = dir + "/screens.json";
    // No frame: with one, the offscreen platform moves a window whose left or top lies within the
    // frame's width of the screen's edge by that width, so a window placed there drifts a little
    // at every start and the saved placement is never the one read.  A window manager keeps a
    // placement it was given; so does the offscreen platform without a frame.
    std::ofstream(screens) << R"({"windowFrameMargins": false,)"
                              R"( "screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    static int argc = 1;
    static char name[64];
    std::snprintf(name, sizeof name, "%s", programName);
    static char* argv[] = {name, nullptr};
    // The toolkit lives until the process ends and is never torn down: some of its own statics
    // are made after it starts and go before the application object at exit.
    static QApplication* toolkit = new QApplication(argc, argv);
    (void)toolkit;
    Application->Initialize(argc, argv);
    Application->SetTitle("Mirelune");
    Application->MessageHook = [](TMessageKind, const std::string&, const std::string& text) {
      boxes.push_back(text);
    };
    return dir;
  }();
  return scratch;
}

const std::vector<std::string>& Boxes() { return boxes; }
void ClearBoxes() { boxes.clear(); }

InFolder::InFolder(const std::string& folder) {
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr || ::chdir(folder.c_str()) != 0) std::abort();
  previous_ = here;
}

InFolder::~InFolder() {
  if (::chdir(previous_.c_str()) != 0) std::abort();
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace fuzz
