// taplog-tool pdf on printouts the program itself sent to LPT1: the
// demonstration catalogue printed through the Print menu, read back from
// the PDF with poppler's tools (pdftotext, pdfinfo, pdffonts).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/screen/keys.h"
#include "reports/label_layouts.h"
#include "sample/sample_builder.h"
#include "shell/program.h"
#include "support/program_driver.h"
#include "support/run_command.h"
#include "support/screen_asserts.h"
#include "text_codec.h"
#include "tool_fixture.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;
using taplog::testing::CommandExists;
using taplog::testing::RunCommand;

// Skips the test unless taplog-tool has pdf and poppler's tools are there.
#define SKIP_WITHOUT_PDF_TOOLS()                                                         \
  do {                                                                                   \
    if (!kBuiltWithPdf) GTEST_SKIP() << "taplog-tool built without pdf (cairo missing)"; \
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"})                        \
      if (!CommandExists(tool)) GTEST_SKIP() << tool << " missing (poppler-utils)";      \
  } while (0)

#ifdef TAPLOG_TOOL_PDF
constexpr bool kBuiltWithPdf = true;
#else
constexpr bool kBuiltWithPdf = false;
#endif

// The demonstration catalogue in the current folder, as the build makes it.
void MakeDemonstrationCatalogue() {
  sample::SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(sample::BuildSampleCatalogue(
      std::string(TAPLOG_SOURCE_DIR) + "/data/sample_catalogue.txt", ".", sample, error))
      << error;
}

// The program on the demonstration catalogue: the Print menu's entry, then
// the answer to its question; gives what reached LPT1.
std::string PrintThroughTheProgram(const std::string& entry, const std::string& answer) {
  ProgramDriver d(RunTaplog);
  d.Type("d").Type("p").Type(entry).Type(answer);
  EXPECT_TRUE(d.WaitIdle());
  EXPECT_EQ(RowText(d.screen(), 11).substr(30, 15), "Print Finished!");
  d.Press(kKeyEnter).Press(kKeyAltX);
  EXPECT_EQ(d.WaitEnd(), 0);
  return ReadWholeFile("LPT1");
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos;
       from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// Lines without their trailing blanks, and no empty lines at the end.
std::vector<std::string> Trimmed(std::vector<std::string> lines) {
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

using Pages = std::vector<std::vector<std::string>>;

// The pages a printout sends, as its lines (code page 437): cut at the
// form feeds and the CR LF line ends.
Pages PrintedPages(const std::string& bytes) {
  Pages pages;
  for (const std::string& page : Split(bytes, "\f")) pages.push_back(Trimmed(Split(page, "\r\n")));
  if (pages.back().empty()) pages.pop_back();  // after the last form feed
  return pages;
}

// The printed lines in pieces of linesPerSheet: labels on sheets.
Pages OnSheets(const std::vector<std::string>& lines, size_t linesPerSheet) {
  Pages sheets;
  for (size_t at = 0; at < lines.size(); at += linesPerSheet)
    sheets.push_back(Trimmed({lines.begin() + long(at),
                              lines.begin() + long(std::min(lines.size(), at + linesPerSheet))}));
  return sheets;
}

std::string Unescaped(std::string text) {
  for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    for (size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, entity.size(), character);
  }
  return text;
}

double Attribute(const std::string& element, const std::string& name) {
  const size_t at = element.find(name + "=\"");
  return at == std::string::npos ? -1 : std::stod(element.substr(at + name.size() + 2));
}

// The pages as the places of their words give them (pdftotext -bbox): each
// word put at the column and line its position falls on, for characters
// advance wide from the left edge of the printer's line, 6 lines an inch
// from a sixth of an inch down.
Pages PlacedPages(const std::string& pdf, double left, double advance) {
  std::string html;
  EXPECT_EQ(RunCommand("pdftotext -bbox " + pdf + " -", html), 0);
  Pages pages;
  for (const std::string& element : Split(html, "\n")) {
    if (element.find("<page ") != std::string::npos) pages.emplace_back();
    const size_t open = element.find("<word "), close = element.find("</word>");
    if (open == std::string::npos || close == std::string::npos || pages.empty()) continue;
    const size_t textAt = element.find('>', open) + 1;
    std::string word, error;
    EXPECT_TRUE(Utf8ToCp437(Unescaped(element.substr(textAt, close - textAt)), word, error))
        << error;
    const double middle = (Attribute(element, "yMin") + Attribute(element, "yMax")) / 2;
    const size_t line = size_t((middle - 12) / 12);
    const size_t column = size_t(std::lround((Attribute(element, "xMin") - left) / advance));
    std::vector<std::string>& lines = pages.back();
    if (lines.size() <= line) lines.resize(line + 1);
    if (lines[line].size() < column + word.size()) lines[line].resize(column + word.size(), ' ');
    lines[line].replace(column, word.size(), word);
  }
  for (auto& lines : pages) lines = Trimmed(lines);
  return pages;
}

// Each line's words with one blank between them, the empty lines left out.
Pages Words(const Pages& pages) {
  Pages words;
  for (const auto& lines : pages) {
    words.emplace_back();
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string text, word;
      while (in >> word) text += (text.empty() ? "" : " ") + word;
      if (!text.empty()) words.back().push_back(text);
    }
  }
  return words;
}

// The pages pdftotext -layout reads, in UTF-8.
Pages LayoutPages(const std::string& pdf) {
  std::string text;
  EXPECT_EQ(RunCommand("pdftotext -layout " + pdf + " -", text), 0) << text;
  Pages pages;
  for (const std::string& page : Split(text, "\f")) pages.push_back(Split(page, "\n"));
  pages.pop_back();  // after the last page's form feed
  return pages;
}

Pages AsUtf8(Pages pages) {
  for (auto& lines : pages)
    for (std::string& line : lines) line = Cp437ToUtf8(line);
  return pages;
}

std::string PdfInfo(const std::string& pdf, const std::string& field) {
  std::string info;
  EXPECT_EQ(RunCommand("pdfinfo " + pdf, info), 0) << info;
  for (const std::string& line : Split(info, "\n")) {
    if (line.rfind(field + ":", 0) == 0) {
      const size_t value = line.find_first_not_of(' ', field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "";
}

// "" when the pages are the same, else where they first differ.
std::string FirstDifference(const Pages& pdf, const Pages& printed) {
  for (size_t page = 0; page < std::max(pdf.size(), printed.size()); ++page) {
    if (page >= pdf.size() || page >= printed.size())
      return "pages: " + std::to_string(pdf.size()) + " / " + std::to_string(printed.size());
    for (size_t line = 0; line < std::max(pdf[page].size(), printed[page].size()); ++line) {
      const std::string a = line < pdf[page].size() ? pdf[page][line] : "(none)";
      const std::string b = line < printed[page].size() ? printed[page][line] : "(none)";
      if (a != b)
        return "page " + std::to_string(page + 1) + " line " + std::to_string(line + 1) +
               ":\n  pdf     [" + a + "]\n  printed [" + b + "]";
    }
  }
  return "";
}

// Every font the PDF uses is DejaVu Sans Mono, embedded.
void ExpectTheFontEmbedded(const std::string& pdf) {
  std::string fonts;
  ASSERT_EQ(RunCommand("pdffonts " + pdf, fonts), 0) << fonts;
  const std::vector<std::string> lines = Split(fonts, "\n");
  ASSERT_GT(lines.size(), 3u) << fonts;  // two heading lines, then a font a line
  for (size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    EXPECT_NE(lines[i].find("+DejaVuSansMono "), std::string::npos) << fonts;
    EXPECT_NE(lines[i].find(" yes yes yes "), std::string::npos) << fonts;  // embedded subset, text
  }
}

constexpr double kLetterLeft = (612 - 576) / 2.0, kA4Left = (595.2756 - 576) / 2;

class PdfOfPrintouts : public ::testing::Test {
 protected:
  void SetUp() override { MakeDemonstrationCatalogue(); }
  TempDir dir;
};

TEST_F(PdfOfPrintouts, TheDemonstrationCatalogueGivesItsPagesWithEveryLineInItsPlace) {
  SKIP_WITHOUT_PDF_TOOLS();
  const Pages printed = PrintedPages(PrintThroughTheProgram("c", "y"));
  ASSERT_EQ(printed.size(), 52u);
  const ToolRun run = RunTool({"--base", "SAMPLE", "pdf", "LPT1", "--output", "catalogue.pdf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(PdfInfo("catalogue.pdf", "Pages"), "52");
  EXPECT_EQ(PdfInfo("catalogue.pdf", "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(FirstDifference(Words(LayoutPages("catalogue.pdf")), Words(AsUtf8(printed))), "");
  EXPECT_EQ(FirstDifference(PlacedPages("catalogue.pdf", kLetterLeft, 7.2), printed), "");
  ExpectTheFontEmbedded("catalogue.pdf");
}

// The demonstration catalogue's configuration sends no codes and keeps the
// COMPRESSED format: the labels are laid out for a printer set to
// compressed by its buttons, and drawn so.
TEST_F(PdfOfPrintouts, SpineLabelsGoOnSheetsWholeAndCompressed) {
  SKIP_WITHOUT_PDF_TOOLS();
  const std::string printout = PrintThroughTheProgram("s", "a");
  std::vector<std::string> lines = Split(printout, "\r\n");
  ASSERT_EQ(lines.back(), "");  // the last line's end
  lines.pop_back();
  const LabelStock stock = StockOf(LabelKind::Spine, LabelFormatKind::Compressed);
  ASSERT_EQ(lines.size() % size_t(stock.pitch), 0u);
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  ASSERT_GT(widest, size_t(StockOf(LabelKind::Spine, LabelFormatKind::Normal).width));
  const size_t labelsPerSheet = 64 / size_t(stock.pitch);
  const Pages sheets = OnSheets(lines, labelsPerSheet * size_t(stock.pitch));
  const ToolRun run = RunTool({"--base", "SAMPLE", "pdf", "LPT1", "--output", "spine.pdf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PdfInfo("spine.pdf", "Pages"), std::to_string(sheets.size()));
  EXPECT_EQ(FirstDifference(Words(LayoutPages("spine.pdf")), Words(AsUtf8(sheets))), "");
  EXPECT_EQ(FirstDifference(PlacedPages("spine.pdf", kLetterLeft, 4.2), sheets), "");
  ExpectTheFontEmbedded("spine.pdf");
}

TEST(PdfCommand, NoPrintoutIsOneLineAndExitStatusTwoAndWritesNoPdf) {
  if (!kBuiltWithPdf) GTEST_SKIP() << "taplog-tool built without pdf (cairo missing)";
  TempDir dir;
  WriteWholeFile("EMPTY", "");
  WriteWholeFile("TESTED", " \b \b");                   // only the printer tests
  WriteWholeFile("CODES", "\x1b@\x1b\x0f\r\n\f\x1b@");  // only codes, an empty line, a sheet
  WriteWholeFile("LPT1", "TEXT\r\n\f");
  WriteWholeFile("old.pdf", "the PDF before");
  std::filesystem::create_directory("FOLDER");
  const auto before = taplog::testing::FolderSnapshot();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"pdf", "LPT2"}, "taplog-tool: LPT2: no such file (nothing has been printed to it)\n"},
      {{"pdf", "FOLDER"}, "taplog-tool: FOLDER is a folder, not a print file\n"},
      {{"pdf", "EMPTY"}, "taplog-tool: EMPTY is empty: nothing has been printed to it\n"},
      {{"pdf", "TESTED", "--output", "old.pdf"},
       "taplog-tool: TESTED holds no printout: nothing in it would print\n"},
      {{"pdf", "CODES"}, "taplog-tool: CODES holds no printout: nothing in it would print\n"},
      {{"pdf", "LPT1", "--output", "FOLDER"}, "taplog-tool: cannot write FOLDER: Is a directory\n"},
      {{"pdf", "LPT1", "--output", "no/such.pdf"},
       "taplog-tool: cannot write no/such.pdf: No such file or directory\n"},
      {{"pdf"}, "PRINTFILE is required"},
      {{"pdf", "LPT1", "--paper", "b5"}, "b5"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(taplog::testing::FolderSnapshot(), before) << c.message;
  }
}

// Only a build without cairo has this message to show; a build with cairo
// leaves the test out, so make test names no skipped test for it.
#ifndef TAPLOG_TOOL_PDF
TEST(PdfCommand, WithoutCairoTheCommandSaysWhyItIsMissing) {
  const ToolRun run = RunTool({"pdf", "LPT1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "taplog-tool: this taplog-tool is built without pdf: it needs cairo (libcairo2-dev)");
}
#endif

// A terminal would show the PDF's bytes as noise.
TEST(PdfCommand, APdfIsNotWrittenToATerminal) {
  if (!kBuiltWithPdf) GTEST_SKIP() << "taplog-tool built without pdf (cairo missing)";
  TempDir dir;
  WriteWholeFile("LPT1", "TEXT\r\n\f");
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
    GTEST_SKIP() << "no pseudo-terminal to write to";
  std::FILE* screen = std::fopen(ptsname(terminal), "w");
  ASSERT_NE(screen, nullptr);
  char* errText = nullptr;
  size_t errSize = 0;
  std::FILE* err = open_memstream(&errText, &errSize);
  ToolEnvironment env;
  env.out = screen;
  env.err = err;
  const char* argv[] = {"taplog-tool", "pdf", "LPT1"};
  EXPECT_EQ(RunTaplogTool(3, argv, env), 2);
  std::fclose(err);
  EXPECT_EQ(std::string(errText, errSize),
            "taplog-tool: a PDF is no text for the terminal: give --output FILE or send it to a "
            "file\n");
  std::free(errText);
  std::fclose(screen);
  close(terminal);
}

// On standard output the PDF goes as the other commands' results do: a
// reader that closes the pipe early has all it wanted, and a PDF that is
// not made takes back the empty file the shell opened for it.
TEST(PdfCommand, AClosedPipeEndsQuietlyAndNoEmptyFileIsLeftBehind) {
  if (!kBuiltWithPdf) GTEST_SKIP() << "taplog-tool built without pdf (cairo missing)";
  TempDir dir;
  WriteWholeFile("LPT1", "TEXT\r\n\f");
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);  // as main does
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  std::FILE* pipeOut = fdopen(ends[1], "w");
  const ToolRun piped = RunTool({"pdf", "LPT1"}, "", kToday, pipeOut);
  std::fclose(pipeOut);
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  WriteWholeFile("EMPTY", "");
  for (const char* printFile : {"LPT2", "EMPTY"}) {
    std::FILE* out = std::fopen("catalogue.pdf", "w");
    ASSERT_NE(out, nullptr);
    const ToolRun failed = RunTool({"pdf", printFile}, "", kToday, out);
    std::fclose(out);
    EXPECT_EQ(failed.status, 2) << printFile;
    EXPECT_FALSE(std::filesystem::exists("catalogue.pdf")) << printFile;
    std::filesystem::remove("catalogue.pdf");
  }
}

TEST(PdfCommand, StandardInputAndOutputOnA4) {
  SKIP_WITHOUT_PDF_TOOLS();
  TempDir dir;
  WriteWholeFile("old.pdf", "the PDF before");
  const ToolRun run = RunTool({"pdf", "--paper", "A4", "-"}, "HELLO \xab\r\n\fPAGE TWO\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 5), "%PDF-");
  WriteWholeFile("stdout.pdf", run.out);
  EXPECT_EQ(PdfInfo("stdout.pdf", "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(PdfInfo("stdout.pdf", "Title"), "standard input");
  EXPECT_EQ(PlacedPages("stdout.pdf", kA4Left, 7.2), (Pages{{"HELLO \xab"}, {"PAGE TWO"}}));
  WriteWholeFile("LPT1", "NEW\r\n");
  ASSERT_EQ(RunTool({"pdf", "LPT1", "--output", "old.pdf"}).status, 0);
  EXPECT_EQ(PlacedPages("old.pdf", kLetterLeft, 7.2), (Pages{{"NEW"}}));
  std::set<std::string> names;  // nothing left beside old.pdf
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"LPT1", "old.pdf", "stdout.pdf"}));
}

}  // namespace
}  // namespace taplog::tool
