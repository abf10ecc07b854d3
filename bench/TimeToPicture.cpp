// Time to picture: the real viewer, started under Xvfb with a 24-megapixel JPEG, against the
// bare library's decode of the same file at the same settings, in the same run.
//
//   bench/time-to-picture.sh        (builds the viewer with its paint trace and runs this)
//
// The viewer built with MIRELUNE_PAINT_TRACE prints "mirelune-trace paint MS" on standard
// error, MS being CLOCK_MONOTONIC in milliseconds, each time a paint of a non-empty picture
// has reached the screen.  Measured: from the fork of the viewer to its first such line, and
// from a click on the next file of the file list to the next line.  Beside it, a bare Qt
// window (bench_bare_qt_window) started the same way gives the toolkit's own start-up time:
// a start can be no faster than that plus the decode unless the two overlap.
#include <thread>

#include "ViewerTrace.h"

using namespace benchtrace;

namespace {

// A bare `djpeg` process on the file (float DCT, to /dev/null): from the fork to its exit.
double BareDjpegProcessMs(const fs::path& photo) {
  const double t0 = NowMs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("djpeg", "djpeg", "-dct", "float", "-outfile", "/dev/null", photo.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? NowMs() - t0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MIRELUNE_WITH_TRACE PHOTO.jpg [RUNS [BARE_QT_WINDOW]]\n", argv[0]);
    return 2;
  }
  const std::string binary = argv[1];
  const fs::path photo = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string bareWindow = argc > 4 ? argv[4] : "";

  const fs::path dir = fs::temp_directory_path() / ("mirelune-ttp-" + std::to_string(::getpid()));
  fs::create_directories(dir / "config");
  fs::copy_file(photo, dir / "a.jpg", fs::copy_options::overwrite_existing);
  fs::copy_file(photo, dir / "b.jpg", fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> bytes = ReadFile(photo);

  const std::string display = ":71";
  pid_t xvfb = ::fork();
  if (xvfb == 0) {
    ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X71"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));

  std::vector<double> first, next, bare, floor, djpeg;
  // Per mark of the start-up: its times after the fork, one a run.
  std::vector<std::pair<std::string, std::vector<double>>> breakdown;
  for (int r = 0; r < runs; ++r) {
    bare.push_back(BareDecodeMs(bytes));
    if (const double d = BareDjpegProcessMs(photo); d >= 0) djpeg.push_back(d);
    if (!bareWindow.empty()) {
      Viewer w;
      const double t0 = StartViewer(w, bareWindow, dir, display, dir / "config", dir / "a.jpg");
      if (const auto painted = w.NextPaint(30000)) floor.push_back(*painted - t0);
    }
    Viewer v;
    const double t0 = StartViewer(v, binary, dir, display, dir / "config", dir / "a.jpg");
    const auto painted = v.NextPaint(30000);
    if (!painted) {
      std::fprintf(stderr, "run %d: no paint trace (is the viewer built with MIRELUNE_PAINT_TRACE?)\n", r);
      continue;
    }
    first.push_back(*painted - t0);
    for (const auto& [name, ms] : v.marks) {
      auto it = std::find_if(breakdown.begin(), breakdown.end(), [&](const auto& b) { return b.first == name; });
      if (it == breakdown.end()) it = breakdown.insert(breakdown.end(), {name, {}});
      it->second.push_back(ms - t0);
    }
    // The window's client origin, then a click on the second line of the file list.
    const std::string id = Shell("DISPLAY=" + display + " xdotool search --onlyvisible --class mirelune | head -n 1");
    const std::string geo = Shell("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + id);
    int x = 0, y = 0;
    if (const auto px = geo.find("X="); px != std::string::npos) std::sscanf(geo.c_str() + px, "X=%d", &x);
    if (const auto py = geo.find("Y="); py != std::string::npos) std::sscanf(geo.c_str() + py, "Y=%d", &y);
    const double t1 = NowMs();
    Shell("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x + 40) + " " + std::to_string(y + 33 + 148 + 2 + 13 + 6) +
          " click 1");
    if (const auto again = v.NextPaint(30000)) next.push_back(*again - t1);
  }
  ::kill(xvfb, SIGTERM);
  ::waitpid(xvfb, nullptr, 0);
  fs::remove_all(dir);

  const double b = Median(bare), f = Median(first), n = Median(next);
  std::printf("file: %s (%zu bytes), %d runs, medians\n", photo.c_str(), bytes.size(), runs);
  std::printf("  bare libjpeg-turbo decode 1:1 BGR float DCT : %8.1f ms\n", b);
  std::printf("  start to picture on screen                  : %8.1f ms  (%.2fx the bare decode)\n", f, f / b);
  if (!djpeg.empty()) {
    const double d = Median(djpeg);
    std::printf("  bare djpeg process, fork to exit            : %8.1f ms  (start to picture: %.2fx it)\n", d, f / d);
  }
  std::printf("  click on the next file to picture on screen : %8.1f ms  (%.2fx the bare decode)\n", n, n / b);
  if (!floor.empty()) {
    const double q = Median(floor);
    std::printf("  bare Qt window, start to first paint        : %8.1f ms\n", q);
    std::printf("  start to picture vs bare Qt start + decode  : %8.2fx\n", f / (q + b));
  }
  if (!breakdown.empty()) {
    std::printf("  start-up breakdown (ms after the fork, medians; \"worker-\" marks run beside the others):\n");
    for (const auto& [name, times] : breakdown) std::printf("    %-28s %8.1f\n", name.c_str(), Median(times));
    std::printf("    %-28s %8.1f\n", "picture-on-screen", f);
  }
  return first.empty() ? 1 : 0;
}
