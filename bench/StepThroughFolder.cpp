// Stepping through a folder of large JPEG files as a user does, in the real viewer under
// Xvfb: started with the folder's first file, then ">>" clicked through the rest with a pause
// longer than a decode before each click, then "<<" clicked back through them without pause.
// Each step's latency (the click to the picture on the screen) is printed beside the bare
// library's decode of the same file in the same run, with the viewer's peak memory.
//
//   bench/step-through-folder.sh    (builds the viewer with its paint trace, makes the folder,
//                                    runs this)
//
// The viewer built with MIRELUNE_PAINT_TRACE writes "mirelune-trace mark MS NAME" at named
// moments (the mouse press on a control, the file read, the decode asked, a store decoded
// ahead taken) and "mirelune-trace paint MS TImage" when a paint of the view has reached the
// screen.  The latency runs from the viewer's mouse press to that paint; "outside" runs from
// the moment this program starts xdotool for the click, and so also holds xdotool's own start.
// With STEP_TRACE set, each step's moments are written to standard error as well.
#include <thread>

#include "ViewerTrace.h"

using namespace benchtrace;

namespace {

struct Step {
  std::string file;
  bool paused = false;
  double latency = -1, outside = -1, bare = 0;
  bool ahead = false;  // the store came from the worker
  // Milliseconds after the mouse press of the moments of this step.
  std::vector<std::pair<std::string, double>> moments;
};

long PeakMemoryKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The window's origin on the screen.
std::pair<int, int> WindowOrigin(const std::string& display) {
  const std::string id = Shell("DISPLAY=" + display + " xdotool search --onlyvisible --class mirelune | head -n 1");
  const std::string geo = Shell("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + id);
  int x = 0, y = 0;
  if (const auto px = geo.find("X="); px != std::string::npos) std::sscanf(geo.c_str() + px, "X=%d", &x);
  if (const auto py = geo.find("Y="); py != std::string::npos) std::sscanf(geo.c_str() + py, "Y=%d", &y);
  return {x, y};
}

// Clicks at the point and reads the step from the trace.
Step ClickAndWait(Viewer& v, const std::string& display, int x, int y) {
  Step s;
  v.marks.clear();
  const double t0 = NowMs();
  Shell("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  const auto painted = v.NextPaint(30000);
  if (!painted) return s;
  s.outside = *painted - t0;
  double press = -1;
  for (const auto& [name, ms] : v.marks)
    if (name == "mouse-press" && press < 0) press = ms;
  if (press < 0) return s;
  s.latency = *painted - press;
  if (std::getenv("STEP_TRACE"))
    for (const auto& [name, ms] : v.marks) std::fprintf(stderr, "  %-22s %8.2f\n", name.c_str(), ms - press);
  if (std::getenv("STEP_TRACE")) std::fprintf(stderr, "  paint %8.2f\n", *painted - press);
  for (const auto& [name, ms] : v.marks) {
    if (name == "decoded-ahead-taken") s.ahead = true;
    if (ms >= press && name.rfind("worker-", 0) != 0) s.moments.emplace_back(name, ms - press);
  }
  return s;
}

void PrintPhase(const char* title, const std::vector<Step>& steps) {
  std::printf("%s\n", title);
  std::printf("  %-10s %10s %10s %10s %8s %s\n", "file", "click->pic", "outside", "bare dec.", "ratio", "store");
  std::vector<double> lat, bare, ratio;
  for (const Step& s : steps) {
    std::printf("  %-10s %8.1fms %8.1fms %8.1fms %7.2fx %s\n", fs::path(s.file).filename().c_str(), s.latency,
                s.outside, s.bare, s.latency / s.bare, s.ahead ? "ahead" : "decoded on click");
    if (s.latency >= 0) {
      lat.push_back(s.latency);
      bare.push_back(s.bare);
      ratio.push_back(s.latency / s.bare);
    }
  }
  std::printf("  %-10s %8.1fms %10s %8.1fms %7.2fx   (medians; worst %.1f ms)\n", "median", Median(lat), "",
              Median(bare), Median(ratio), lat.empty() ? 0.0 : *std::max_element(lat.begin(), lat.end()));
}

// Where the time of the paused steps went: each moment's median time after the press.
void PrintMoments(const std::vector<Step>& steps) {
  std::vector<std::pair<std::string, std::vector<double>>> table;
  for (const Step& s : steps)
    for (const auto& [name, ms] : s.moments) {
      auto it = std::find_if(table.begin(), table.end(), [&](const auto& t) { return t.first == name; });
      if (it == table.end()) it = table.insert(table.end(), {name, {}});
      it->second.push_back(ms);
    }
  std::printf("  after the mouse press (medians of the steps above, ms):\n");
  for (const auto& [name, times] : table) std::printf("    %-22s %7.2f\n", name.c_str(), Median(times));
  std::vector<double> lat;
  for (const Step& s : steps) lat.push_back(s.latency);
  std::printf("    %-22s %7.2f\n", "picture-on-screen", Median(lat));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MIRELUNE_WITH_TRACE FOLDER\n", argv[0]);
    return 2;
  }
  // Both absolute: the viewer starts in the folder.
  const std::string binary = fs::absolute(argv[1]).string();
  const fs::path folder = fs::absolute(argv[2]);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".jpg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.size() < 2) {
    std::fprintf(stderr, "%s: fewer than two .jpg files\n", folder.c_str());
    return 2;
  }
  // The bare decode of each file, in this run (the median of three).
  std::vector<double> bare;
  for (const fs::path& f : files) {
    const std::vector<uint8_t> bytes = ReadFile(f);
    bare.push_back(Median({BareDecodeMs(bytes), BareDecodeMs(bytes), BareDecodeMs(bytes)}));
  }

  const fs::path config = fs::temp_directory_path() / ("mirelune-step-" + std::to_string(::getpid()));
  fs::create_directories(config);
  // An X server on a free display (it writes the display's number when it is ready).
  int ready[2];
  if (::pipe(ready) != 0) return 2;
  const pid_t xvfb = ::fork();
  if (xvfb == 0) {
    ::close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(ready[1]);
  char number[32] = {};
  // The read end stays open while the server runs: it may write the line in parts.
  const ssize_t got = ::read(ready[0], number, sizeof number - 1);
  if (got <= 0) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 2;
  }
  const std::string display = ":" + std::to_string(std::atoi(number));

  int status = 0;
  {
    Viewer v;
    StartViewer(v, binary, folder, display, config, files.front());
    if (!v.NextPaint(30000)) {
      std::fprintf(stderr, "no paint trace on %s (is the viewer built with MIRELUNE_PAINT_TRACE?)\n%s\n",
                   display.c_str(), v.pending.c_str());
      status = 1;
    } else {
      const auto [x, y] = WindowOrigin(display);
      // The buttons "<<" and ">>" in the top bar (their centres, in the window's pixels).
      const int previousX = x + 635 + 12, nextX = x + 662 + 12, buttonY = y + 4 + 11;
      // Nothing is selected yet: the first ">>" selects the first line, the file on show.
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(3 * bare.front()) + 300));
      ClickAndWait(v, display, nextX, buttonY);
      std::vector<Step> paused, rushed;
      for (size_t i = 1; i < files.size(); ++i) {
        // Longer than a decode of the next file, on a machine shared with others.
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(3 * bare[i]) + 300));
        Step s = ClickAndWait(v, display, nextX, buttonY);
        s.file = files[i].string();
        s.bare = bare[i];
        s.paused = true;
        paused.push_back(s);
      }
      for (size_t i = files.size() - 1; i-- > 0;) {
        Step s = ClickAndWait(v, display, previousX, buttonY);
        s.file = files[i].string();
        s.bare = bare[i];
        rushed.push_back(s);
      }
      const long peak = PeakMemoryKiB(v.pid);
      std::printf("folder: %s, %zu files, 1:1 24 bits best quality (the viewer's defaults)\n", folder.c_str(),
                  files.size());
      PrintPhase("\">>\" after a pause longer than three bare decodes:", paused);
      PrintMoments(paused);
      PrintPhase("\"<<\" without pause (the next click as soon as the picture is on the screen):", rushed);
      std::printf("viewer's peak memory (VmHWM) over the run: %.1f MiB\n", peak / 1024.0);
    }
  }
  ::kill(xvfb, SIGTERM);
  ::waitpid(xvfb, nullptr, 0);
  ::close(ready[0]);
  fs::remove_all(config);
  return status;
}
