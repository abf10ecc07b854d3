// Saving the main window's seventeen keys through the profile file (each write a complete,
// renamed copy of the file under the folder lock, the last one flushed) against one bare,
// flushed rewrite of the same text, and reading them back against one bare read and parse.
// The argument is how many bytes of other sections the file holds besides the window's own
// (0, or 10 MB as a file that other programs or a user filled): the ratio is what the safety
// of every single write, and reading key by key, cost at each start and close.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/IniText.h"

namespace {

const std::vector<std::pair<std::string, std::string>>& Keys() {
  static const std::vector<std::pair<std::string, std::string>> keys = {
      {"FormVersion", "0"}, {"Flags", "0"}, {"ShowCmd", "1"}, {"PixelsPerInch", "96"},
      {"MinMaxPos(1280x1024)", "-1,-1,-4,-4"}, {"MinMaxPos", "-1,-1,-4,-4"},
      {"NormPos(1280x1024)", "65,96,1215,927"}, {"NormPos", "65,96,1215,927"}, {"Visible", "0"},
      {"Panel1_Width", "145"}, {"DirectoryListBox1_Height", "144"}, {"Scale_ItemIndex", "0"},
      {"PixelFormat_ItemIndex", "0"}, {"ColorSpace_ItemIndex", "0"}, {"Performance_ItemIndex", "0"},
      {"ProgressiveDisplay_Checked", "False"}, {"IncrementalDisplay_Checked", "False"}};
  return keys;
}

// A scratch folder for the run, removed at its end.
struct ScratchFolder {
  std::string path;
  ScratchFolder() : path((std::filesystem::temp_directory_path() / "mirelune-bench-XXXXXX").string()) {
    if (::mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::string Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

// Other sections of about `bytes` bytes, in front of the window's own.
std::string Filler(int64_t bytes) {
  std::string text;
  for (int64_t i = 0; static_cast<int64_t>(text.size()) < bytes; ++i) {
    if (i % 100 == 0) text += "[Other" + std::to_string(i / 100) + "]\n";
    text += "Key" + std::to_string(i) + "=some value that another program keeps here\n";
  }
  return text;
}

std::string WindowSection() {
  std::string text = "[TForm1]\n";
  for (const auto& [k, v] : Keys()) text += k + "=" + v + "\n";
  return text;
}

void WriteFile(const std::string& path, const std::string& text, bool flush) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  if (flush) ::fsync(fd);
  ::close(fd);
  if (std::rename(temp.c_str(), path.c_str()) != 0) std::abort();
}

// The second argument 1 changes every value at every save (a window moved and every option
// changed); 0 saves what the file already holds, as most closes do.
void BM_SaveThroughIniFile(benchmark::State& state) {
  const std::string path = Folder() + "/Mirelune-save-" + std::to_string(state.range(0)) + ".ini";
  WriteFile(path, Filler(state.range(0)) + WindowSection(), false);
  const bool change = state.range(1) != 0;
  int round = 0;
  for (auto _ : state) {
    const std::string suffix = change ? std::to_string(++round % 2) : "";
    TIniFile ini(path);
    for (const auto& [k, v] : Keys()) ini.WriteString("TForm1", k, v + suffix);
  }
}
BENCHMARK(BM_SaveThroughIniFile)->ArgsProduct({{0, 10 << 20}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_BareRewriteOnce(benchmark::State& state) {
  const std::string path = Folder() + "/bare-" + std::to_string(state.range(0)) + ".ini";
  const std::string text = Filler(state.range(0)) + WindowSection();
  for (auto _ : state) WriteFile(path, text, true);
}
BENCHMARK(BM_BareRewriteOnce)->Arg(0)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_RestoreThroughIniFile(benchmark::State& state) {
  const std::string path = Folder() + "/Mirelune-restore-" + std::to_string(state.range(0)) + ".ini";
  WriteFile(path, Filler(state.range(0)) + WindowSection(), false);
  for (auto _ : state) {
    TIniFile ini(path);
    for (const auto& [k, v] : Keys()) benchmark::DoNotOptimize(ini.ReadString("TForm1", k, ""));
  }
}
BENCHMARK(BM_RestoreThroughIniFile)->Arg(0)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_BareReadAndParseOnce(benchmark::State& state) {
  const std::string path = Folder() + "/bare-read-" + std::to_string(state.range(0)) + ".ini";
  WriteFile(path, Filler(state.range(0)) + WindowSection(), false);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const rtl::TIniText text(bytes);
    for (const auto& [k, v] : Keys()) benchmark::DoNotOptimize(text.Find("TForm1", k));
  }
}
BENCHMARK(BM_BareReadAndParseOnce)->Arg(0)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
