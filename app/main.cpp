// The program's entry: the application object, the main window, the message loop.

#include "Uapropos/Form2.h"
#include "jpeg/DecodeAhead.h"
#include "jpeg/JpegModule.h"
#include "platform/rtl/Trace.h"
#include "platform/vcl/Application.h"
#include "test1/Form1.h"
#include "test1/StoredOptions.h"

int main(int argc, char** argv) {
  TraceMark("main");
  // First of all: the JPEG kind joins the picture registry (and leaves it at the end).
  const TJpegModule jpegModule;
  // The command-line picture decodes on a worker while the windows are built; the view's
  // first paint takes it.
  TDecodeAhead startupDecode;
  if (argc > 1) DecodeStartupPictureAhead(startupDecode, argv[1]);
  TraceMark("settings-read");
  Application->Initialize(argc, argv);
  TraceMark("qt-initialised");
  Application->SetIcon(":/MAINICON.png");
  Application->SetTitle("Mirelune");
  Application->CreateForm(Form1);
  TraceMark("main-window-built");
  Application->CreateForm(Form2);  // the about box, hidden until asked for
  TraceMark("about-box-built");
  Application->Run();
  Application->Shutdown();
  return 0;
}
