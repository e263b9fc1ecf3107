/*
 * Turns a command line into one call of a command, and its outcome into an exit status. Describe
 * ties the CLI11 options to the fields of one Options value, parsing fills them, and RunCommand
 * checks what the parser let through before it hands over to the chosen subcommand. Parse errors
 * and bad values found in RunCommand both end in Usage, while exceptions from a running command
 * are caught in RunTaplogTool and give kExitFailed. Input, results and messages go through the
 * streams of ToolEnvironment.
 */
#include "tool_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <exception>
#include <sstream>
#include <string>

#include "catalogue_check.h"
#include "exit_status.h"
#include "html_export.h"
#include "loans.h"
#ifdef TAPLOG_TOOL_PDF
#include "pdf_command.h"
#endif
#include "tape_map.h"
#include "tool_catalogue.h"
#include "transfer.h"

namespace taplog::tool {
namespace {

#ifdef TAPLOG_TOOL_PDF
// Shown in the message for an unknown command; both branches must be kept in step with the
// subcommands Describe adds.
constexpr const char* kCommandList = "export, import, check, loans, tapes or pdf";
#else
constexpr const char* kCommandList = "export, import, check, loans or tapes";
#endif
// The message for a bad --base in RunCommand spells this limit out as text, so the two must change
// together.
constexpr size_t kMaxBaseName = 32;

// One set of fields serves all the subcommands. Some fields are bound by several of them, as file
// is by import and pdf, which works because a run takes exactly one subcommand.
struct Options {
  std::string base = "TAPLOG";
  // Stays empty when not given, so that FormatOf can tell that from a csv that was asked for.
  std::string format;
  std::string file;
  std::string tape;
  std::string length = "T-120";
  std::string today;
  // -1 means not given; it cannot be typed, as WholeNumberOf refuses a sign.
  int overdue = -1;
  int free = -1;
  std::string paper = "letter";
  std::string output;
};

// The base name as the files carry it: letters, digits, "_" and "-" only,
// in capitals, so it can only name files in the current folder.
bool BaseNameOf(const std::string& given, std::string& base) {
  if (given.empty() || given.size() > kMaxBaseName) return false;
  base.clear();
  for (char ch : given) {
    const auto c = static_cast<unsigned char>(ch);
    // A dot or slash is refused here, so neither a path nor an extension gets through: "../X"
    // fails at its first character.
    if (!std::isalnum(c) && ch != '_' && ch != '-') return false;
    base += static_cast<char>(std::toupper(c));
  }
  return true;
}

// A whole number, 0 or more, of what the option counts; anything else is
// named in a plain message instead of the parser's range of doubles.
CLI::Validator WholeNumberOf(const std::string& unit) {
  return CLI::Validator(
      [unit](std::string& text) -> std::string {
        // Nine digits at most keep the value, up to 999999999, within a 32-bit int when the parser
        // converts it afterwards. Leading zeros count towards the nine.
        const bool digits = !text.empty() && text.size() <= 9 &&
                            std::all_of(text.begin(), text.end(), [](char ch) {
                              return std::isdigit(static_cast<unsigned char>(ch)) != 0;
                            });
        // To CLI11 an empty result means the value is accepted; any other text is the error
        // message.
        return digits ? "" : "\"" + text + "\" is no whole number of " + unit + " (0 or more)";
      },
      "", "");
}

// Gives back the exit status, so a caller can report the mistake and return in one statement.
int Usage(std::FILE* err, const std::string& message) {
  std::fprintf(err, "taplog-tool: %s\nRun with --help for more information.\n", message.c_str());
  return kExitUsage;
}

// An explicit format wins over the file name, so "list.json" with --format csv is read as CSV.
// Export passes no name and gets CSV by default.
FileFormat FormatOf(const Options& o, const std::string& fileName) {
  if (o.format == "json") return FileFormat::Json;
  if (o.format == "csv") return FileFormat::Csv;
  return fileName.empty() ? FileFormat::Csv : FormatOfName(fileName);
}

int RunCommand(const CLI::App& app, const Options& o, const ToolEnvironment& env) {
  std::string base;
  if (!BaseNameOf(o.base, base))
    return Usage(env.err, "--base: \"" + o.base +
                              "\" is no catalogue name (letters, digits, _ and -, at most 32)");
  // This must come before the general export, because FormatOf does not know html and would
  // quietly choose CSV.
  if (app.got_subcommand("export") && o.format == "html") return RunHtmlExport(base, env.out, env.err);
  if (app.got_subcommand("export")) return RunExport(base, FormatOf(o, ""), env.out, env.err);
  if (app.got_subcommand("import"))
    return RunImport(base, o.file, FormatOf(o, o.file), env.in, env.out, env.err);
  if (app.got_subcommand("check")) return RunCheck(base, env.out, env.err);
#ifdef TAPLOG_TOOL_PDF
  if (app.got_subcommand("pdf"))
    return RunPdf({base, o.paper, o.output, o.file}, env.in, env.out, env.err);
#endif
  CalendarDate today = env.today;
  // An empty text keeps env.today. The tapes command passes through here too, but has no --today
  // option to fill the field.
  if (!o.today.empty() && !ParseIsoDate(o.today, today))
    return Usage(env.err, "--today: \"" + o.today + "\" is no date of the form YYYY-MM-DD");
  if (app.got_subcommand("loans")) return RunLoans(base, o.overdue, today, env.out, env.err);
  int stock = 0;
  // The other subcommands have returned by now, so this is tapes, the only one that takes
  // --length.
  if (!ParseTapeLength(o.length, stock))
    return Usage(env.err, "--length: \"" + o.length + "\" is no tape length (T-120, T-160 ...)");
  return RunTapes(base, o.tape, stock, o.free, env.out, env.err);
}

// The parser keeps references to the fields of o and writes to them during parsing, so o must
// outlive app's parse.
void Describe(CLI::App& app, Options& o) {
  app.add_option("--base", o.base, "Catalogue to work on, in the current folder (default TAPLOG)");
  app.require_subcommand(1, 1);

  CLI::App* exportCommand = app.add_subcommand(
      "export", "Every live record in tape-number order, one row or object per record, on standard output "
                "(html: one web page of the recordings in title order, with the statistics)");
  exportCommand->add_option("--format", o.format, "csv (default), json or html")
      ->check(CLI::IsMember({"csv", "json", "html"}));

  CLI::App* importCommand = app.add_subcommand(
      "import", "Adds every row of FILE as a new record; checks the whole file first and adds nothing when a row is wrong");
  importCommand->add_option("FILE", o.file, "CSV or JSON file (- for standard input)")->required();
  // html is not offered here: it can be exported but not read back.
  importCommand->add_option("--format", o.format, "csv or json (default: json for a .json file, csv otherwise)")
      ->check(CLI::IsMember({"csv", "json"}));

  app.add_subcommand("check", "Checks the table and the three indexes; exit status 1 when faults are found");

  CLI::App* loansCommand = app.add_subcommand(
      "loans", "Recordings on loan, grouped by borrower, oldest loans first");
  loansCommand->add_option("--overdue", o.overdue, "Only loans out longer than DAYS days (and those without a readable date)")
      ->check(WholeNumberOf("days"))
      ->type_name("DAYS");
  loansCommand->add_option("--today", o.today, "Count days out to this date (YYYY-MM-DD) instead of today");

  CLI::App* tapesCommand = app.add_subcommand(
      "tapes", "Per tape: recordings in counter order, recorded time and time left");
  tapesCommand->add_option("TAPENO", o.tape, "Only this tape");
  tapesCommand->add_option("--length", o.length, "Tape stock: T-120 (default), T-160, ... (minutes at SP)");
  tapesCommand->add_option("--free", o.free, "Only tapes with at least MINUTES minutes left at their speed")
      ->check(WholeNumberOf("minutes"))
      ->type_name("MINUTES");
#ifdef TAPLOG_TOOL_PDF
  CLI::App* pdfCommand = app.add_subcommand(
      "pdf", "What the printer would have printed: the printouts in PRINTFILE (LPT1 ...) as a PDF");
  pdfCommand->add_option("PRINTFILE", o.file, "The printer port's file (- for standard input)")
      ->required();
  // A transform rather than a check, so the value is also rewritten to the listed spelling: "A4"
  // arrives in RunPdf as "a4".
  pdfCommand->add_option("--paper", o.paper, "letter (default) or a4")
      ->transform(CLI::IsMember({"letter", "a4"}, CLI::ignore_case));
  pdfCommand->add_option("--output", o.output, "Write the PDF to FILE instead of standard output")
      ->type_name("FILE");
#endif
  // Lets --base stand after the subcommand as well as before it. The empty filter selects every
  // declared subcommand, so this has to follow the last add_subcommand.
  for (CLI::App* command : app.get_subcommands({})) command->fallthrough();
}

// The parser's message, or for a first word that names no command a plainer
// one.
std::string UnknownCommand(const CLI::App& app, int argc, const char* const* argv,
                           const std::string& message) {
  // Without a filter this gives the subcommands found on the command line. If there is one, the
  // fault lies elsewhere and the parser's message fits.
  if (!app.get_subcommands().empty()) return message;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // The word after --base is its value: in "--base OLD lst" OLD is passed over and lst is named.
    // The form --base=OLD is skipped by its dash.
    if (word.empty() || word[0] == '-' || std::string(argv[i - 1]) == "--base") continue;
#ifndef TAPLOG_TOOL_PDF
    if (word == "pdf")
      return "this taplog-tool is built without pdf: it needs cairo (libcairo2-dev)";
#endif
    return "unknown command \"" + word + "\" (" + kCommandList + ")";
  }
  // Reached when there are only options or no words at all.
  return message;
}

}  // namespace

int RunTaplogTool(int argc, const char* const* argv, const ToolEnvironment& env) {
  CLI::App app("Export, import, check, loans and tape map of a TAPLOG catalogue.", "taplog-tool");
  Options options;
  Describe(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help, with exit code 0; only other codes are mistakes.
    if (error.get_exit_code() != 0)
      return Usage(env.err, UnknownCommand(app, argc, argv, error.what()));
    // CLI11 writes to C++ streams while env holds C ones, so the text is collected here and copied
    // over.
    std::ostringstream out, err;
    app.exit(error, out, err);  // --help: the help text on out
    std::fputs(out.str().c_str(), env.out);
    std::fputs(err.str().c_str(), env.err);
    return kExitSuccess;
  }
  try {
    return RunCommand(app, options, env);
  } catch (const CatalogueFailure& failure) {
    // Handled ahead of std::exception so that the failure's own lines are printed, whatever its
    // type derives from.
    ReportCatalogueFailure(failure, env.err);
    return kExitFailed;
  } catch (const std::exception& error) {
    std::fprintf(env.err, "taplog-tool: %s\n", error.what());
    return kExitFailed;
  }
}

}  // namespace taplog::tool
