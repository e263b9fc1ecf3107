#include "shell/startup.h"

#include "console/widgets/progress.h"
#include "shell/app.h"

namespace taplog {

namespace {

const char* const kTitleLine = "TAPLOG  -  the video tape catalogue";
const char* const kLoadingTitleLine = "TAPLOG  -  the video tape catalogue: opening the catalogue";

constexpr int kTeletypeAttribute = 7;  // as PrintLine writes

std::string Rule() { return std::string(78, char(196)); }

MenuColours MenuColoursFrom(const ColourTable& colours) {
  MenuColours menu;
  menu.plain = Colour(colours, 0, 6);
  menu.plainHot = Colour(colours, 14, 6);
  menu.selected = Colour(colours, 0, 7);
  menu.selectedHot = Colour(colours, 14, 7);
  menu.frame = Colour(colours, 7, 6);
  menu.helpLabel = Colour(colours, 14, 1);
  menu.helpText = Colour(colours, 15, 1);
  return menu;
}

// The count of records read by a rebuild of the indexes at start, on the
// row under the line that says why it is done ("... was changed by another
// program: rebuilding its three indexes ..."). Both reach the terminal
// before the first record is read, the count again about four times a
// second and whole at the end; they stay until the main screen replaces
// them.
RebuildProgress RebuildProgressOnScreen(Console& con) {
  const int row = con.cursorRow;
  ProgressClock clock = StartProgress(con, 0);
  return [&con, row, clock](uint64_t done, uint64_t total) mutable {
    if (done != 0 && done != total && !ProgressDue(con, clock)) return;
    PrintAt(con, CountOfTotal(done, total) + " records", row, 1, kTeletypeAttribute);
    Flush(con);
  };
}

// The first entry of the title order becomes the page anchor; on an empty
// catalogue the anchor stays empty.
void AnchorAtFirstTitle(App& app) {
  BrowserState& b = app.browser;
  b.order = kTitleOrder;
  std::string key;
  uint32_t recordNumber = 0;
  int status = 0;
  PositionIndex(app.engine, app.files.indexHandles[kTitleOrder - 1], status, key,
                recordNumber, FIRST);
  if (status == kStatusOk) {
    b.anchorKey = key;
    b.anchorRecord = recordNumber;
  }
  b.fillForward = true;
}

}  // namespace

std::string ChooseCatalogue(Console& con) {
  ClearScreen(con);
  PrintLine(con, kTitleLine);
  PrintLine(con, Rule());
  PrintLine(con);
  PrintLine(con, "Press <ANY KEY> to use your own personal TAPLOG database ... or ...");
  PrintLine(con);
  PrintLine(con, "Press <D> to use the DEMONSTRATION Taplog Database.");
  PrintLine(con);
  PrintLine(con);
  PrintText(con, "Use which Database? <D>emo or <any>personal: ");
  const int key = WaitKey(con);
  return key == 'd' || key == 'D' ? "SAMPLE" : "TAPLOG";
}

void PaintMainFrames(App& app) {
  Console& con = app.con;
  const int frame = Colour(app.colours, 0, 1);
  DrawBox(con, 23, 1, 25, 80, kSingleLine, frame);
  DrawBox(con, 2, 1, 23, 80, kSingleLine, frame);
  PrintAt(con, std::string(78, ' '), 24, 2, frame);
  PrintAt(con, std::string(1, char(195)), 23, 1, frame);
  PrintAt(con, std::string(1, char(180)), 23, 80, frame);
}

void StartUp(App& app) {
  Console& con = app.con;
  app.settings.PrinterPort = 1;
  app.baseName = ChooseCatalogue(con);

  ClearScreen(con);
  PrintLine(con, kLoadingTitleLine);
  PrintLine(con, Rule());

  // The catalogue is claimed before anything is read or written, so a second
  // program on the same catalogue stops before it touches the settings too.
  NameCatalogueFiles(app.files, app.baseName);
  ClaimCatalogue(con, app.files);

  LoadBuiltInCodeTables(app.codes);
  app.settings.PrinterPort = 1;
  LoadConfiguration(con, app.baseName, app.settings, app.codes);
  FillColourTable(app.colours, app.settings.ColourOn);
  SetUpMenuBar(app.menuBar, MenuColoursFrom(app.colours));
  BuildBrowserColours(app);

  CheckDatabaseFiles(con, app.engine, app.files);
  OpenDatabaseFiles(con, app.engine, app.files, RebuildProgressOnScreen(con));

  ClearScreen(con);
  DrawMenuBar(con, app.menuBar);
  app.browser.refill = true;
  AnchorAtFirstTitle(app);
  PaintMainFrames(app);
  BuildBrowserHeader(app);

  app.browser.currentRow = 1;
  app.browser.barShown = false;
  app.browser.stopIndex = 0;
  app.statusRepaint = true;
}

}  // namespace taplog
