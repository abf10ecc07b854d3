// The settings file as the running viewer restores it: the input is Mirelune.ini; the real main
// window (with its settings component) is created and shown offscreen, as at start-up, then
// closed, which saves.  Checks that no box was shown (reading never fails), that the window
// came up with room for the picture view and the lists and the splitters within reach, and
// that what the run saved comes back unchanged from the next run.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/common/OffscreenApplication.h"
#include "platform/vcl/Application.h"
#include "test1/Form1.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The smallest inside in which the layout gives every part its minimum: the left column (20),
// its splitter (3) and the view (30) across; the top bar (33), the column's border and bevel (6),
// the folder list (25), its splitter (3) and the file list (30) down.
constexpr int kRoomyWidth = 20 + 3 + 30;
constexpr int kRoomyHeight = 33 + 6 + 25 + 3 + 30;

void CheckUsable(const TForm1& form) {
  fuzz::Require(form.Showing(), "the window is not shown");
  if (form.WindowState() == TWindowState::wsMinimized) return;
  fuzz::Require(form.ClientWidth() > 0 && form.ClientHeight() > 0, "the window has no inside");
  if (form.ClientWidth() >= kRoomyWidth) {
    fuzz::Require(form.Splitter2->Left() + form.Splitter2->Width() < form.ClientWidth(),
                  "the column's splitter is out of reach");
    fuzz::Require(form.Image1->Width() > 0, "the picture view has no room");
  }
  if (form.ClientHeight() >= kRoomyHeight) {
    fuzz::Require(form.Splitter1->Top() + form.Splitter1->Height() < form.Panel1->ClientHeight(),
                  "the folder list's splitter is out of reach");
    fuzz::Require(form.FileListBox1->Height() > 0, "the file list has no room");
  }
}

// One run of the program: start, check, quit with "Quitter".
void RunOnce() {
  Application->CreateForm(Form1);
  Form1->Show();
  fuzz::Settle();
  CheckUsable(*Form1);
  Form1->Button5->Click();
  Application->ClearTerminated();
  Application->DestroyForms();
  fuzz::Require(fuzz::Boxes().empty(), "a message box was shown");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& scratch = fuzz::StartOffscreenApplication("fuzz_settings");
  const fuzz::InFolder inScratch(scratch);
  const std::string ini = scratch + "/Mirelune.ini";
  std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
  fuzz::ClearBoxes();
  RunOnce();
  const std::string saved = ReadFile(ini);
  RunOnce();
  fuzz::Require(ReadFile(ini) == saved, "the next run saved something else");
  return 0;
}
