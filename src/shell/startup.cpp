#include "shell/startup.h"

#include "console/base/program_end.h"
#include "shell/app.h"
#include "shell/catalogue_screen.h"

namespace taplog {

namespace {

const char* const kTitleLine = "TAPLOG  -  the video tape catalogue";
const char* const kLoadingTitleLine = "TAPLOG  -  the video tape catalogue: opening the catalogue";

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

// The first entry of the title order becomes the page anchor; on an empty
// catalogue the anchor stays empty.
void AnchorAtFirstTitle(App& app) {
  BrowserState& b = app.browser;
  b.order = kTitleOrder;
  std::string key;
  uint32_t recordNumber = 0;
  int status = 0;
  PositionIndex(app.engine, app.files.indexHandles[kTitleOrder - 1], status, key, recordNumber,
                PositionMode::FIRST);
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
  // Both boxes share row 23, the bottom of this one and the top of the other, so its corners at
  // columns 1 and 80 are replaced below by T-junctions, which must be drawn last.
  DrawBox(con, 2, 1, 23, 80, kSingleLine, frame);
  // 78 blanks from column 2 end at column 79, leaving the side lines intact.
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
  ClaimCatalogue(app.files);

  LoadBuiltInCodeTables(app.codes);
  app.settings.PrinterPort = 1;
  LoadConfiguration(con, app.baseName, app.settings, app.codes);
  FillColourTable(app.colours, app.settings.ColourOn);
  SetUpMenuBar(app.menuBar, MenuColoursFrom(app.colours));
  BuildBrowserColours(app);

  // The first-run question, the reason for a rebuild and its count go on
  // under the title.
  ScreenCatalogueUser user(con);
  if (!CheckDatabaseFiles(user, app.engine, app.files)) {
    Flush(con);
    EndProgram(0);  // declined: no file was touched
  }
  OpenDatabaseFiles(user, app.engine, app.files);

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
