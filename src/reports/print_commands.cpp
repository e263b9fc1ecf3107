/*
 * Runs a print command from its question to its end report in one window. The Print functions open
 * the dialog, read one key and, if it asks for printing, hand a printout and a walk over the
 * records to TestAndPrint; that function opens and tests the port, runs RunPrintout, closes the
 * port and shows how it ended. Nothing opens the port before the user agrees. The window stays
 * open through each path and is closed once at the end of the command.
 */
#include "reports/print_commands.h"

#include <memory>
#include <string>

#include "console/base/text.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"
#include "reports/catalogue_printout.h"
#include "reports/insurance_report.h"
#include "reports/record_sources.h"

namespace taplog {
namespace {

// Corners of the frame itself; the text area lies one in, rows 8-13 and columns 31-53.
constexpr int kTop = 7, kLeft = 30, kBottom = 14, kRight = 54;
constexpr int kInside = kLeft + 1;   // column 31
constexpr int kInsideWidth = 23;     // columns 31-53

const char* const kFinished = "Print Finished!       ";
const char* const kStopped = "Print Stopped by Key! ";
const char* const kPrinterError = "Printer Error";
const char* const kReadError = "Error Reading DataBase";

struct DialogText {
  std::string title;     // row 8
  std::string stock;     // row 11
  std::string question;  // row 13
};

int Attr(const PrintContext& ctx, int f) { return Colour(ctx.colours, f, 1); }

Window OpenPrintDialog(PrintContext& ctx, const DialogText& text) {
  const int plain = Attr(ctx, 7);
  Window window = OpenWindow(ctx.con, kTop, kLeft, kBottom, kRight, kSingleLine, plain, plain);
  const std::string rule(kInsideWidth, char(196));
  PrintAt(ctx.con, text.title, 8, kInside, Attr(ctx, 14));
  PrintAt(ctx.con, rule, 9, kInside, plain);
  PrintAt(ctx.con, "      Printer On?      ", 10, kInside, Attr(ctx, 12));
  PrintAt(ctx.con, text.stock, 11, kInside, Attr(ctx, 12));
  PrintAt(ctx.con, rule, 12, kInside, plain);
  PrintAt(ctx.con, text.question, 13, kInside, Attr(ctx, 15));
  JoinWindowFrame(ctx.con, window);  // the rules meet the frame
  return window;
}

// One line of the end report at (11, 31) over the count, then a key.
void ShowOutcome(PrintContext& ctx, const std::string& text, bool alert) {
  if (alert) PlayTune(ctx.con, kAlertTune);
  // The whole row is blanked first, because the running count stands in it at column 40.
  FillArea(ctx.con, 11, kInside, 11, kInside + kInsideWidth - 1, Attr(ctx, 7), ' ');
  PrintAt(ctx.con, text, 11, kInside, Attr(ctx, 7));
  WaitKey(ctx.con);
}

void ReportEnd(PrintContext& ctx, PrintEnd end) {
  switch (end) {
    case PrintEnd::Complete: ShowOutcome(ctx, kFinished, false); break;
    case PrintEnd::StoppedByKey: ShowOutcome(ctx, kStopped, false); break;
    case PrintEnd::PrinterFailed: ShowOutcome(ctx, kPrinterError, true); break;
    case PrintEnd::ReadFailed: ShowOutcome(ctx, kReadError, true); break;
  }
}

// The printer test and the printout, in the open dialog. The port is closed
// before the end report waits for its key, so a spooler reading a FIFO sees
// the end of the printout at once.
void TestAndPrint(PrintContext& ctx, Printout printout, std::function<int(PrintItem&)> next,
                  const PrinterOpener& opener, const std::string& itemName) {
  const int plain = Attr(ctx, 7);
  FillArea(ctx.con, 8, kInside, 13, kInside + kInsideWidth - 1, plain, ' ');
  JoinFrame(ctx.con, kTop, kLeft, kBottom, kRight, kSingleLine);  // the rules are gone
  PrintAt(ctx.con, "Testing Printer Connect", 9, kInside, plain);
  PrinterPort printer = opener(ctx.settings.PrinterPort);
  if (printer.ready() != -1) {
    // With a port from PortOpener, the empty one drops the functions that hold the job, which
    // closes it before the wait for a key.
    printer = PrinterPort{};
    ShowOutcome(ctx, "Printer Failure", true);
    return;
  }
  PrintAt(ctx.con, "      Printing ...     ", 9, kInside, plain);
  PrintSource source;
  source.next = std::move(next);
  source.stopRequested = [&ctx] { return ReadKey(ctx.con) != kNoKey; };
  source.showCount = [&ctx, plain](int count) {
    PrintAt(ctx.con, " " + std::to_string(count), 11, 40, plain);
  };
  int printed = 0;
  // RunPrintout sets printed through the pointer, and the count is shown for stopped and failed
  // runs as well.
  const PrintEnd end = RunPrintout(printout, source, printer.link, &printed);
  printer = PrinterPort{};
  PrintAt(ctx.con,
          Centred(Counted(printed, itemName) + " printed",
                  kInsideWidth),
          13, kInside, plain);
  ReportEnd(ctx, end);
}

bool IsYes(int key) { return key == 'y' || key == 'Y'; }

// A job that closes its port when the last link to it goes.
struct HeldJob {
  // The job is closed by the destructor, so HeldJob must not be copied: a copy going away would
  // close a job still in use. PortOpener shares one by pointer.
  PrinterJob job;
  ~HeldJob() { ClosePrinterJob(job); }
};

}  // namespace

PrinterOpener PortOpener() {
  return [](int port) {
    // ready and link.write each keep a share of the job, so the port stays open while either
    // exists and closes when both are gone, copies included.
    auto held = std::make_shared<HeldJob>();
    held->job = OpenPrinterJob(port);
    PrinterPort printer;
    printer.ready = [held] { return PrinterJobReady(held->job); };
    printer.link.write = [held](const std::string& text) {
      int result = -1;
      PrinterJobWrite(held->job, text, result);
      return result;
    };
    return printer;
  };
}

void PrintCatalogue(PrintContext& ctx, const PrinterOpener& printer) {
  Window window = OpenPrintDialog(
      ctx, {"     CATALOG (full)    ", "      Paper ready?     ", "     Begin? (Y/N): "});
  if (IsYes(WaitKey(ctx.con))) {
    // Index 2 gives title order; the other commands walk index 1, in tape order.
    TestAndPrint(ctx, CataloguePrintout(ctx.settings, ctx.codes),
                 IndexWalk(ctx.engine, ctx.files, ctx.current, 2, ItemGrouping::OneRecord),
                 printer, "record");
  }
  CloseWindow(ctx.con, window);
}

void PrintInsuranceReport(PrintContext& ctx, const PrinterOpener& printer) {
  Window window = OpenPrintDialog(
      ctx, {Centred("INSURANCE REPORT", kInsideWidth), "      Paper ready?     ",
            "     Begin? (Y/N): "});
  if (IsYes(WaitKey(ctx.con))) {
    // InsurancePrintout counts tapes by changes of number, so this walk must keep index 1: in
    // title order one tape would be counted again at each return.
    TestAndPrint(ctx, InsurancePrintout(ctx.settings, ctx.codes),
                 IndexWalk(ctx.engine, ctx.files, ctx.current, 1, ItemGrouping::OneRecord),
                 printer, "record");
  }
  CloseWindow(ctx.con, window);
}

namespace {

std::string LabelTitle(LabelKind kind) {
  switch (kind) {
    case LabelKind::Spine: return "SPINE LABEL";
    case LabelKind::Face: return "FACE LABEL";
    case LabelKind::OverUnder: return "OVER-UNDER LABEL";
    case LabelKind::Card3x5: return "3x5 ROLODEX CARD";
    case LabelKind::Card4x6: return "4x6 ROLODEX CARD";
  }
  return "";
}

}  // namespace

// Cards print one recording per item and labels a whole tape, which grouping carries to either
// walk. T on a card kind therefore prints a card for each recording of the tape, not just the
// highlighted one.
void PrintLabels(PrintContext& ctx, LabelKind kind, uint32_t highlighted,
                 const PrinterOpener& printer) {
  const std::string stock = IsCard(kind) ? "Cards loaded?" : "Labels loaded?";
  Window window = OpenPrintDialog(
      ctx, {Centred(LabelTitle(kind), kInsideWidth), Centred(stock, kInsideWidth),
            " (T)his tape or (A)ll: "});
  const int key = WaitKey(ctx.con);
  const ItemGrouping grouping = IsCard(kind) ? ItemGrouping::OneRecord : ItemGrouping::OneTape;
  Printout printout = LabelPrintout(kind, ctx.settings, ctx.codes);
  const std::string itemName = IsCard(kind) ? "card" : "label";
  if (key == 'a' || key == 'A') {
    TestAndPrint(ctx, printout, IndexWalk(ctx.engine, ctx.files, ctx.current, 1, grouping),
                 printer, itemName);
  } else if ((key == 't' || key == 'T') && highlighted == 0) {
    // Record 0 means no row is highlighted; it must be caught before ReadRecord asks for it.
    ShowOutcome(ctx, Centred("No tape highlighted", kInsideWidth), false);
  } else if (key == 't' || key == 'T') {
    std::string buffer(kRecordLength, ' ');
    int status = 0;
    ReadRecord(ctx.engine, ctx.files.tableHandle, status, highlighted, buffer);
    if (status != kStatusOk) {
      ShowOutcome(ctx, kReadError, true);
    } else {
      // The image goes into ctx.current so that the tape number can be read from it; the walk is
      // given that number, so any recording of the tape may be highlighted. What current held
      // before is replaced.
      ctx.current.SetImage(buffer);
      TestAndPrint(
          ctx, printout,
          TapeWalk(ctx.engine, ctx.files, ctx.current, ctx.current.Get(FieldId::TAPENO), grouping),
          printer, itemName);
    }
  }
  CloseWindow(ctx.con, window);
}

}  // namespace taplog
