// Launch to picture on screen, seen from outside the process: starts a command under the X
// server of $DISPLAY and reads one pixel of the screen until it shows the colour the picture
// gives it, as a user's eye would.  The same measure serves any viewer (Mirelune, feh), so
// they are compared on equal terms; a bare decoder process is timed from its start to its
// exit by the same clock.
//
//   bench_launch_to_colour learn SECONDS BEFORE.ppm -- CMD...
//       runs CMD, waits, and prints "X Y R G B": the most saturated pixel of the screen that
//       differs from BEFORE.ppm (the screen without the picture), as the settled screen has it
//   bench_launch_to_colour grab OUT.ppm SECONDS [-- CMD...]
//       writes the screen after SECONDS (with CMD running, when given)
//   bench_launch_to_colour at X Y R G B TIMEOUT_S -- CMD...
//       prints the milliseconds from the fork until the pixel shows that colour (within 6
//       levels a channel), or -1; the command is then killed
//   bench_launch_to_colour exit -- CMD...
//       prints the milliseconds from the fork until CMD exits
// "at" and "exit" then print the CPU time the command used (user and system, all its threads)
// in milliseconds: on a machine of few cores, what a start costs in CPU bounds how soon it
// can end, whatever runs in parallel.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Rgb {
  int R = 0, G = 0, B = 0;
};

struct Screen {
  int Width = 0, Height = 0;
  std::vector<Rgb> Pixels;
};

Rgb PixelOf(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
}

Screen Grab(Display* d) {
  const Window root = DefaultRootWindow(d);
  XWindowAttributes a{};
  XGetWindowAttributes(d, root, &a);
  Screen s;
  s.Width = a.width;
  s.Height = a.height;
  XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                            ZPixmap);
  if (!image) return s;
  s.Pixels.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) s.Pixels[static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)] = PixelOf(image, x, y);
  XDestroyImage(image);
  return s;
}

void WritePpm(const Screen& s, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << s.Width << " " << s.Height << "\n255\n";
  for (const Rgb& p : s.Pixels) {
    const char bytes[3] = {static_cast<char>(p.R), static_cast<char>(p.G), static_cast<char>(p.B)};
    out.write(bytes, 3);
  }
}

Screen ReadPpm(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Screen s;
  in >> magic >> s.Width >> s.Height >> maxValue;
  in.get();
  if (magic != "P6" || s.Width <= 0 || s.Height <= 0) return Screen{};
  s.Pixels.resize(static_cast<size_t>(s.Width) * static_cast<size_t>(s.Height));
  for (Rgb& p : s.Pixels) {
    unsigned char bytes[3] = {};
    in.read(reinterpret_cast<char*>(bytes), 3);
    p = Rgb{bytes[0], bytes[1], bytes[2]};
  }
  return s;
}

pid_t Launch(char** argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // What the command prints is not ours to show.
    if (FILE* null = std::fopen("/dev/null", "w")) {
      ::dup2(fileno(null), 1);
      ::dup2(fileno(null), 2);
    }
    ::execvp(argv[0], argv);
    _exit(127);
  }
  return pid;
}

double CpuMs(const rusage& ru) {
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// Ends the command; the CPU time it used.
double Stop(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  rusage ru{};
  ::wait4(pid, nullptr, 0, &ru);
  return CpuMs(ru);
}

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.R - b.R) <= 6 && std::abs(a.G - b.G) <= 6 && std::abs(a.B - b.B) <= 6;
}

int Saturation(const Rgb& p) { return std::max({p.R, p.G, p.B}) - std::min({p.R, p.G, p.B}); }

int Learn(Display* d, double seconds, const char* beforePath, char** command) {
  const Screen before = ReadPpm(beforePath);
  const pid_t pid = Launch(command);
  ::usleep(static_cast<useconds_t>(seconds * 1e6));
  const Screen after = Grab(d);
  Stop(pid);
  if (before.Width != after.Width || before.Height != after.Height) {
    std::fprintf(stderr, "learn: the screens differ in size\n");
    return 1;
  }
  // The most saturated changed pixel whose neighbours share its colour: picture, not a line
  // of text or an edge whose colour depends on the frame it was caught in.
  int bestX = -1, bestY = -1, best = -1;
  for (int y = 1; y + 1 < after.Height; ++y) {
    for (int x = 1; x + 1 < after.Width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(after.Width) + static_cast<size_t>(x);
      const Rgb& p = after.Pixels[i];
      if (Near(p, before.Pixels[i])) continue;
      const size_t w = static_cast<size_t>(after.Width);
      if (!Near(p, after.Pixels[i - 1]) || !Near(p, after.Pixels[i + 1]) || !Near(p, after.Pixels[i - w]) ||
          !Near(p, after.Pixels[i + w]))
        continue;
      if (const int s = Saturation(p); s > best) {
        best = s;
        bestX = x;
        bestY = y;
      }
    }
  }
  if (best < 0) {
    std::fprintf(stderr, "learn: nothing on the screen changed\n");
    return 1;
  }
  const Rgb& p = after.Pixels[static_cast<size_t>(bestY) * static_cast<size_t>(after.Width) + static_cast<size_t>(bestX)];
  std::printf("%d %d %d %d %d\n", bestX, bestY, p.R, p.G, p.B);
  return 0;
}

int At(Display* d, int x, int y, Rgb want, double timeoutS, char** command) {
  const Window root = DefaultRootWindow(d);
  const auto shows = [&] {
    XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool near = Near(PixelOf(image, 0, 0), want);
    XDestroyImage(image);
    return near;
  };
  // The previous run's window may still be on the screen for a moment after its end.
  for (int i = 0; i < 4000 && shows(); ++i) ::usleep(500);
  if (shows()) {
    std::fprintf(stderr, "at: the pixel shows the colour before the start\n");
    std::printf("-1 -1\n");
    return 1;
  }
  const double start = NowMs();
  const pid_t pid = Launch(command);
  double seen = -1;
  while (NowMs() - start < timeoutS * 1e3) {
    if (shows()) {
      seen = NowMs() - start;
      break;
    }
    ::usleep(500);
  }
  const double cpu = Stop(pid);
  std::printf("%.1f %.1f\n", seen, cpu);
  return seen < 0 ? 1 : 0;
}

int Exit(char** command) {
  const double start = NowMs();
  const pid_t pid = Launch(command);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  std::printf("%.1f %.1f\n", NowMs() - start, CpuMs(ru));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

char** CommandAfterDashes(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc) return argv + i + 1;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  char** command = CommandAfterDashes(argc, argv);
  if (mode == "exit" && command) return Exit(command);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  int status = 2;
  if (mode == "learn" && argc > 4 && command) {
    status = Learn(d, std::atof(argv[2]), argv[3], command);
  } else if (mode == "grab" && argc > 3) {
    const pid_t pid = command ? Launch(command) : 0;
    ::usleep(static_cast<useconds_t>(std::atof(argv[3]) * 1e6));
    WritePpm(Grab(d), argv[2]);
    if (pid > 0) Stop(pid);
    status = 0;
  } else if (mode == "at" && argc > 7 && command) {
    status = At(d, std::atoi(argv[2]), std::atoi(argv[3]), Rgb{std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])},
                std::atof(argv[7]), command);
  } else {
    std::fprintf(stderr, "usage: see the head of LaunchToColour.cpp\n");
  }
  XCloseDisplay(d);
  return status;
}
