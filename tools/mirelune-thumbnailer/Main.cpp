// mirelune-thumbnailer [-s SIZE] INPUT OUTPUT.png: the thumbnailer that file managers run
// (see mirelune.thumbnailer): draws INPUT to fit in SIZE x SIZE pixels and writes a PNG.
// Exit status 0 with a thumbnail written, 1 when the picture gives none, 2 for a wrong
// command line.
#include <QtGlobal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "tools/mirelune-thumbnailer/ProcessLimits.h"
#include "tools/mirelune-thumbnailer/Thumbnail.h"

namespace {

constexpr int kDefaultSize = 256;
constexpr int kLargestSize = 2048;

struct TArguments {
  int Size = kDefaultSize;
  std::string Input;
  std::string Output;
};

std::optional<int> ParseSize(const std::string& text) {
  int size = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d%c", &size, &tail) != 1 || size < 1 || size > kLargestSize) return std::nullopt;
  return size;
}

std::optional<TArguments> Parse(const std::vector<std::string>& args) {
  TArguments out;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-s" || args[i] == "--size") {
      if (i + 1 >= args.size()) return std::nullopt;
      const auto size = ParseSize(args[++i]);
      if (!size) return std::nullopt;
      out.Size = *size;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return std::nullopt;
  out.Input = positional[0];
  out.Output = positional[1];
  return out;
}

int Run(const TArguments& args) {
  const QImage image = MakeThumbnail(args.Input, args.Size);
  if (image.isNull()) {
    std::fprintf(stderr, "%s: no pixels to draw\n", args.Input.c_str());
    return 1;
  }
  if (!image.save(QString::fromStdString(args.Output), "PNG")) {
    std::remove(args.Output.c_str());
    std::fprintf(stderr, "%s: cannot be written\n", args.Output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!args) {
    std::fprintf(stderr, "usage: mirelune-thumbnailer [-s SIZE] INPUT OUTPUT.png (SIZE 1 to %d)\n", kLargestSize);
    return 2;
  }
  ApplyProcessLimits(TProcessLimits{});
  // What goes to stderr is why a file gives no thumbnail, not the toolkit's notices (the
  // pipeline runs it offscreen, where a file manager may have no runtime folder).
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int status = 1;
  try {
    status = Run(*args);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", args->Input.c_str(), e.Message().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", args->Input.c_str(), e.what());
  }
  Application->Shutdown();  // the window first, then the toolkit
  return status;
}
