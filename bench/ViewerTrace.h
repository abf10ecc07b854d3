#pragma once
// What the viewer benchmarks share: the monotonic clock, medians, the bare library's decode
// of a file, the viewer started under Xvfb with its paint trace read from standard error, and
// a shell command's output.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs size_t and FILE

namespace benchtrace {

namespace fs = std::filesystem;

inline double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bare library: 1:1, blue-green-red output, the viewer's default quality settings
// (floating-point DCT), into a fresh buffer.
inline double BareDecodeMs(const std::vector<uint8_t>& bytes) {
  const double t0 = NowMs();
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  cinfo.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&cinfo);
  const size_t stride = (static_cast<size_t>(cinfo.output_width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> pixels(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + stride * (cinfo.output_height - 1 - cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return NowMs() - t0;
}

struct Viewer {
  pid_t pid = -1;
  int err = -1;
  std::string pending;
  // The start-up's named moments ("mirelune-trace mark MS NAME"), in the order they came.
  std::vector<std::pair<std::string, double>> marks;

  // The next trace time, or none after the limit.
  std::optional<double> NextPaint(double limitMs) {
    const double end = NowMs() + limitMs;
    while (NowMs() < end) {
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        double ms = 0;
        char kind[64] = {};
        if (std::sscanf(line.c_str(), "mirelune-trace paint %lf %63s", &ms, kind) == 2 && std::string(kind) == "TImage")
          return ms;
        if (std::sscanf(line.c_str(), "mirelune-trace mark %lf %63s", &ms, kind) == 2) marks.emplace_back(kind, ms);
      }
      pollfd p{err, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char buf[4096];
        const ssize_t n = ::read(err, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        pending.append(buf, static_cast<size_t>(n));
      }
    }
    return std::nullopt;
  }
  ~Viewer() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (err >= 0) ::close(err);
  }
};

// Starts the program in the folder with the picture as its argument; answers the fork's time.
inline double StartViewer(Viewer& v, const std::string& binary, const fs::path& dir, const std::string& display,
                          const fs::path& config, const fs::path& picture) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const double t0 = NowMs();
  v.pid = ::fork();
  if (v.pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    if (::chdir(dir.c_str()) != 0) _exit(126);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::execl(binary.c_str(), binary.c_str(), picture.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  v.err = fds[0];
  return t0;
}

inline std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}


}  // namespace benchtrace
