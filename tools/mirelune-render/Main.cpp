// mirelune-render INPUT OUTPUT.png [options]: shows a picture through the viewer's own
// pipeline (PictureRenderer.h), headless, at its own size or in a view of a given client
// size, writes the view's pixels as a PNG and prints "WIDTHxHEIGHT FORMAT".
#include <QImage>
#include <QtGlobal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "tools/mirelune-render/PictureRenderer.h"
#include "tools/mirelune-render/RenderOptions.h"

namespace {

const char* StageName(TProgressStage s) {
  switch (s) {
    case TProgressStage::Starting: return "Starting";
    case TProgressStage::Running: return "Running";
    case TProgressStage::Ending: return "Ending";
  }
  return "Running";
}

// The text of the application's message box: a "." is appended when the last character's
// code is greater than that of ".".
std::string BoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) return message + ".";
  return message;
}

int Run(const TRenderOptions& options) {
  TProgressEvent progress;
  if (options.Progress) {
    progress = [](TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r, const std::string&) {
      std::printf("progress %s %u %d %d,%d,%d,%d\n", StageName(stage), static_cast<unsigned>(percent), redraw ? 1 : 0,
                  r.Left, r.Top, r.Right, r.Bottom);
    };
  }
  const TRendering rendering = RenderPicture(options, progress);
  if (!rendering.Pixels.save(QString::fromStdString(options.Output), "PNG")) {
    std::fprintf(stderr, "Impossible d'écrire %s.\n", options.Output.c_str());
    return 1;
  }
  std::printf("%dx%d %s\n", rendering.Width, rendering.Height, rendering.Format.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The output is the PNG, the size line and the message box's text: the toolkit's own
  // notices (a missing runtime folder and the like) stay out of it.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  std::string error;
  const auto options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  int status = 1;
  try {
    status = Run(*options);
  } catch (const Exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", BoxText(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", BoxText(e.what()).c_str());
  }
  Application->Shutdown();  // the window first, then the toolkit
  return status;
}
