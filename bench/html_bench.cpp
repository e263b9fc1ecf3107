// Web page benchmark: `taplog-tool export --format html` of a generated
// catalogue (10,000 records unless a size is given), then the page in
// headless Chromium: how long it takes to load, and to answer a keystroke
// in the filter box, a click on a column head and a click on a row.
//
//   html_bench              10,000 records
//   html_bench 50k          another size (k and M suffixes allowed)
//   html_bench --keep ...   leave the folder with the page in $TMPDIR
//
// The catalogue is the demonstration catalogue at benchmark size
// (demo_catalogue.h). The export is timed here; the browser part is
// html_page_bench.py (the DevTools protocol over a pipe, Python's standard
// library alone), which says what it measures. Without python3 or
// Chromium the browser part is left out with one line saying so.
// Target: a filter keystroke answered in under 100 ms.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_catalogue.h"
#include "tool_cli.h"

namespace taplog::bench {
namespace {

double ExportPage(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw BenchFailure("cannot write " + path);
  const char* argv[] = {"taplog-tool", "--base", kDemoBaseName, "export", "--format", "html"};
  tool::ToolEnvironment env;
  env.out = out;
  const auto start = std::chrono::steady_clock::now();
  const int status = tool::RunTaplogTool(6, argv, env);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(out);
  if (status != 0) throw BenchFailure("export --format html ended with exit status " +
                                      std::to_string(status));
  return seconds;
}

int Main(int argc, char** argv) {
  uint32_t records = 0;
  bool keep = false;
  if (!ReadDemoArguments(argc, argv, "html_bench", records, keep)) return 2;
  bool sizeGiven = false;
  for (int a = 1; a < argc; ++a) sizeGiven |= std::string(argv[a]) != "--keep";
  if (!sizeGiven) records = 10000;
  BenchFolder folder{"html_bench", "", keep};
  PrepareDemoFolder(folder, records);
  const std::string page = folder.path + "/catalogue.html";
  const double seconds = ExportPage(page);
  std::printf("web page of %u records\n", records);
  std::printf("  export       %8.3f s   %8.1f us/record   %6.1f MB page\n", seconds,
              seconds * 1e6 / records,
              static_cast<double>(std::filesystem::file_size(page)) / (1 << 20));
  std::fflush(stdout);
  const std::string command = "python3 '" TAPLOG_SOURCE_DIR "/bench/html_page_bench.py' '" + page + "'";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    std::printf("  browser part left out: python3 is not installed\n");
    return 0;
  }
  return WEXITSTATUS(status);
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) {
  return taplog::bench::RunDemoBench("html_bench", [&] { return taplog::bench::Main(argc, argv); });
}
