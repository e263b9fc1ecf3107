// The first screen, the catalogue choice, the main screen cell for cell in
// colour and monochrome, the status row, quitting, and keys that do nothing.
#include <sys/stat.h>

#include "catalogue/clean_close_note.h"
#include "console/screen/memory_backend.h"
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

const std::string kRule(78, '\xC4');

bool FileThere(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

std::string StatusText(const std::string& menuKey = "ALT") {
  return std::string(" Cursor arrows (") + "\x1B\x18\x19\x1A" +
         ") to move      <enter>=View       Press " + menuKey + " for main Menu ";
}

// Row text as the browser builds it for filled records, positions 1-78.
std::string ShownRowText(const std::string& tapeNo, const std::string& title) {
  std::string row = " \xB3" + std::string(10 - tapeNo.size(), ' ') + tapeNo + "\xB3" +
                    " *** " + "\xB3" + " PG " + "\xB3" + "(C)omedy    " + "\xB3" + "01:45" +
                    "\xB3" + title + std::string(35 - title.size(), ' ');
  return row;
}

// Where each title of the menu bar stands.
std::string MenuBarText() {
  std::string bar(80, ' ');
  const char* titles[] = {"View", "Add", "Change", "Erase", "OrderBy",
                          "Search", "Print", "Dynamics", "Info", "Quit"};
  const int columns[] = {4, 10, 15, 23, 30, 39, 47, 54, 64, 70};
  for (int i = 0; i < 10; ++i) bar.replace(columns[i] - 1, std::string(titles[i]).size(), titles[i]);
  return bar;
}

class MainScreen : public ProgramTest {};

TEST_F(MainScreen, FirstScreenAsksWhichCatalogue) {
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  ExpectText(con, 2, 1, kRule);
  ExpectRow(con, 3, "");
  ExpectRow(con, 4, "Press <ANY KEY> to use your own personal TAPLOG database ... or ...");
  ExpectRow(con, 5, "");
  ExpectRow(con, 6, "Press <D> to use the DEMONSTRATION Taplog Database.");
  ExpectRow(con, 7, "");
  ExpectRow(con, 8, "");
  ExpectRow(con, 9, "Use which Database? <D>emo or <any>personal: ");
  ExpectCursor(con, 9, 46);
  EXPECT_NE(RowText(con, 1).find("TAPLOG"), std::string::npos);
}

TEST_F(MainScreen, DChoosesTheDemonstrationCatalogueEveryOtherKeyTheOwn) {
  struct Case {
    int key;
    const char* base;
  };
  for (Case c : {Case{'d', "SAMPLE"}, Case{'D', "SAMPLE"}, Case{kKeyEnter, "TAPLOG"},
                 Case{kKeyEsc, "TAPLOG"}, Case{kKeyDown, "TAPLOG"}, Case{'x', "TAPLOG"},
                 Case{kKeyF1, "TAPLOG"}}) {
    ProgramDriver program(RunTaplog);
    program.Press(c.key);
    ASSERT_TRUE(program.WaitIdle());
    // Without a configuration file the first-run dialog names the file.
    EXPECT_TRUE(ScreenContains(program.screen(),
                               std::string("Cannot locate configuration file: ") + c.base + ".CFG"))
        << "key " << c.key << "\n" << ScreenText(program.screen());
  }
}

// Frames, menu bar, header and rows at column stop 0, in the attributes of
// the colour table's entries: frame (0, 1), header words (11, 1), status
// (15, 1), menu bar (0, 6), row columns on background 0.
void ExpectMainScreen(const Console& con, bool colour) {
  auto A = [colour](int f, int b) { return colour ? Attr(f, b) : (b == 7 ? 112 : 15); };
  const int frame = A(0, 1);
  ExpectText(con, 1, 1, MenuBarText(), A(0, 6));

  // Browser frame rows 2-23, status frame rows 23-25.
  ExpectCell(con, 2, 1, 218, frame);
  ExpectCell(con, 2, 80, 191, frame);
  for (int row = 3; row <= 22; ++row) {
    ExpectCell(con, row, 1, 179, frame);
    ExpectCell(con, row, 80, 179, frame);
  }
  ExpectCell(con, 23, 1, 195, frame);
  ExpectText(con, 23, 2, kRule, frame);
  ExpectCell(con, 23, 80, 180, frame);
  ExpectCell(con, 24, 1, 179, frame);
  ExpectCell(con, 24, 80, 179, frame);
  ExpectCell(con, 25, 1, 192, frame);
  ExpectText(con, 25, 2, kRule, frame);
  ExpectCell(con, 25, 80, 217, frame);

  // Header line: positions 1-78 at columns 2-79.
  std::string header(78, '\xC4');
  header[0] = '\xFB';
  struct Word {
    int position;
    const char* text;
  };
  for (Word w : {Word{8, "Tape#"}, Word{14, "Stars"}, Word{20, "Rate"}, Word{25, "Category"},
                 Word{39, "Time"}, Word{44, "Title"}}) {
    header.replace(w.position - 1, std::string(w.text).size(), w.text);
  }
  ExpectText(con, 2, 2, header);
  for (int column = 2; column <= 79; ++column) {
    int expected = header[column - 2] == '\xC4' ? A(0, 1) : A(11, 1);
    ExpectAttr(con, 2, column, expected);
  }

  // Status row.
  ExpectText(con, 24, 2, StatusText(), A(15, 1));
}

TEST_F(MainScreen, ColourScreenCellForCell) {
  StartSample({Record("7", "Brazil").Filled("", ""), Record("3", "Alien").Filled("", ""),
               Record("12", "Casablanca").Filled("", "")});
  const Console& con = screen();
  ExpectMainScreen(con, true);
  // Title order; row 1 under the highlight bar.
  ExpectText(con, 3, 2, ShownRowText("3", "Alien"), 112);
  ExpectText(con, 4, 2, ShownRowText("7", "Brazil"));
  ExpectText(con, 5, 2, ShownRowText("12", "Casablanca"));
  for (int row = 6; row <= 22; ++row) ExpectText(con, row, 2, std::string(78, ' '));
  // Row colours at stop 0: mark and separators (14, 0), tape number (6, 0),
  // stars (14, 0), rating (9, 0), category (3, 0), time (12, 0), title (15, 0).
  struct Run {
    int column, count, attr;
  };
  for (Run r : {Run{2, 2, Attr(14, 0)}, Run{4, 10, Attr(6, 0)}, Run{14, 1, Attr(14, 0)},
                Run{15, 5, Attr(14, 0)}, Run{20, 1, Attr(14, 0)}, Run{21, 4, Attr(9, 0)},
                Run{25, 1, Attr(14, 0)}, Run{26, 12, Attr(3, 0)},
                Run{38, 1, Attr(14, 0)}, Run{39, 5, Attr(12, 0)}, Run{44, 1, Attr(14, 0)},
                Run{45, 35, Attr(15, 0)}}) {
    for (int row : {4, 22}) ExpectAttr(con, row, r.column, r.attr, r.count);
  }
}

TEST_F(MainScreen, MonochromeScreenCellForCell) {
  StartSample({Record("3", "Alien").Filled("", "")}, false);
  const Console& con = screen();
  ExpectMainScreen(con, false);
  ExpectText(con, 3, 2, ShownRowText("3", "Alien"), 112);  // the bar stays 112
  ExpectAttr(con, 4, 2, 15, 78);
  ExpectAttr(con, 22, 2, 15, 78);
}

TEST_F(MainScreen, EmptyCatalogueShowsBlankRowsAndTheShortStatus) {
  StartSample({});
  const Console& con = screen();
  for (int row = 3; row <= 22; ++row) ExpectText(con, row, 2, std::string(78, ' '));
  ExpectText(con, 24, 2, std::string(54, ' '), Attr(0, 1));
  ExpectText(con, 24, 56, "Press ALT for main Menu ", Attr(15, 1));
  EXPECT_EQ(BarRow(), 1);
  // The Down arrow walks the bar over the blank rows to row 20, no further.
  for (int i = 0; i < 25; ++i) d().Press(kKeyDown);
  EXPECT_EQ(BarRow(), 20);
  for (int row = 3; row <= 22; ++row) ExpectText(screen(), row, 2, std::string(78, ' '));
}

TEST_F(MainScreen, WhereALoneAltIsNotSeenTheStatusRowNamesF10) {
  for (int records : {2, 0}) {
    SCOPED_TRACE(records);
    TempDir folder;
    WriteConfigurationFile("SAMPLE", true);
    CreateCatalogue("SAMPLE", NumberedRecords(records));
    ProgramDriver program(RunTaplog, [](MemoryBackend& backend) { backend.loneAltSeen = false; });
    program.Type("d");
    ASSERT_TRUE(program.WaitIdle());
    if (records == 0) {
      ExpectText(program.screen(), 24, 2, std::string(54, ' '), Attr(0, 1));
      ExpectText(program.screen(), 24, 56, "Press F10 for main Menu ", Attr(15, 1));
    } else {
      ExpectText(program.screen(), 24, 2, StatusText("F10"), Attr(15, 1));
    }
    // F10 does what the row says.
    program.Press(kKeyF10);
    ExpectText(program.screen(), 24, 2, " View:", Attr(14, 1));
  }
}

TEST_F(MainScreen, MenuCommandsWithoutAScreenLeaveNoCursorShowing) {
  // The bar shows the cursor when a menu is chosen; back on the main screen
  // it is hidden again, whatever the command did.
  StartSample(NumberedRecords(3));
  const char* commands[] = {"ot", "on", "oc", "o\x1b", "p\x1b", "d\x1b", "i\x1b"};
  for (const char* keys : commands) {
    SCOPED_TRACE(keys);
    d().Type(keys);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_FALSE(d().backend().cursorVisible);
    ExpectText(screen(), 24, 2, StatusText(), Attr(15, 1));
  }
}

TEST_F(MainScreen, PullDownsJoinTheHeaderLineTheyHangOver) {
  // The boxes hang from the bar with their top edge on the browser's header
  // line: a corner next to the line's horizontal becomes a T, one next to a
  // header word stays a corner; the Print box's separator meets its sides.
  StartSample(NumberedRecords(3));
  const std::vector<Cell> before = screen().cells;
  struct Case {
    const char* key;
    int left, right;            // the frame's columns
    int leftCorner, rightCorner;
  } cases[] = {
      {"o", 28, 38, 218, 194},  // a header word ("Category") left of OrderBy's box
      {"p", 45, 64, 194, 194},
      {"i", 62, 78, 194, 194},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    d().Type(c.key);
    ASSERT_TRUE(d().WaitIdle());
    ExpectCell(screen(), 2, c.left, c.leftCorner, Attr(7, 6));
    ExpectCell(screen(), 2, c.right, c.rightCorner, Attr(7, 6));
    ExpectCell(screen(), 2, c.left + 1, 196, Attr(7, 6));
    ExpectCell(screen(), 2, c.right + 1, before[80 + c.right].ch, before[80 + c.right].attr);
    d().Press(kKeyEsc);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
  }
  d().Type("p");
  ExpectCell(screen(), 10, 45, 195, Attr(7, 6));
  ExpectCell(screen(), 10, 64, 180, Attr(7, 6));
}

// Boxes drawn over the list keep their own edges: the list's column lines
// and header line stop at a window's frame, and only a pull-down's top edge
// (lying on the header line) joins what it hangs on.
TEST_F(MainScreen, WindowsOverTheListKeepTheirEdgesPlain) {
  StartSample(NumberedRecords(30));
  struct Case {
    const char* keys;
    int top, left, bottom, right;
    bool doubleLine;
    enum { kPlain, kHung, kHeaded } topRow;  // hung: a pull-down; headed: a title on it
  } cases[] = {
      {"s", 10, 25, 13, 59, true, Case::kPlain},    // the search box
      {"o", 2, 28, 6, 38, false, Case::kHung},      // OrderBy
      {"ds", 2, 50, 7, 69, false, Case::kPlain},    // the statistics choice
      {"dsr", 8, 20, 16, 54, false, Case::kHeaded}, // a statistics table
      {"pc", 7, 30, 14, 54, false, Case::kPlain},   // the print dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    d().Type(c.keys);
    ASSERT_TRUE(d().WaitIdle());
    const Console& con = screen();
    const char h = c.doubleLine ? '\xCD' : '\xC4';
    const std::string corners = c.doubleLine ? "\xC9\xBB\xC8\xBC" : "\xDA\xBF\xC0\xD9";
    if (c.topRow == Case::kPlain) {
      ExpectText(con, c.top, c.left,
                 corners.substr(0, 1) + std::string(c.right - c.left - 1, h) + corners.substr(1, 1));
    } else if (c.topRow == Case::kHung) {
      ExpectText(con, c.top, c.left + 1, std::string(c.right - c.left - 1, h));
    } else {
      ExpectText(con, c.top, c.left, corners.substr(0, 1));
      ExpectText(con, c.top, c.right, corners.substr(1, 1));
    }
    ExpectText(con, c.bottom, c.left,
               corners.substr(2, 1) + std::string(c.right - c.left - 1, h) + corners.substr(3, 1));
    d().Press(kKeyEsc);
    ASSERT_TRUE(d().WaitIdle());
    if (std::string(c.keys) == "dsr") d().Press(kKeyEsc);
    ASSERT_TRUE(d().WaitIdle());
  }
}

TEST_F(MainScreen, QuitKeysCloseTheCatalogueAndClearTheScreen) {
  for (int key : {int('q'), int('Q'), kKeyAltQ, kKeyAltX}) {
    SCOPED_TRACE(key);
    TempDir folder;
    WriteConfigurationFile("SAMPLE", true);
    CreateCatalogue("SAMPLE", NumberedRecords(2));
    ProgramDriver program(RunTaplog);
    program.Type("d");
    ASSERT_TRUE(program.WaitIdle());
    const std::string closed = ReadWholeFile("SAMPLE.RUN");
    CleanCloseNote note;
    ASSERT_TRUE(ParseCleanCloseNote(closed, note));
    // A run that only looks leaves the note of the last close as it is.
    program.Press(key);
    EXPECT_EQ(program.WaitEnd(), 0);
    for (int row = 1; row <= 25; ++row) ExpectRow(program.screen(), row, "");
    EXPECT_EQ(ReadWholeFile("SAMPLE.RUN"), closed);
  }
}

// The program can also be ended from outside its own course: q, Esc or
// Ctrl+C at the request for a larger window, or a signal. The catalogue is
// then closed as Quit closes it, so the next start finds it closed cleanly
// and rebuilds nothing, even after a run that changed it.
TEST_F(MainScreen, AnEndFromOutsideClosesTheCatalogueAsQuitDoes) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(2));
  MemoryBackend backend;
  Console con;
  AttachBackend(con, backend);
  backend.Type("da");
  backend.Press(kKeyTab);
  backend.Type("ADDED");
  backend.Press(kKeyF10);
  // The terminal ends the input at a signal; the program ends at that read.
  backend.whenScriptUsedUp = [&backend] { backend.keyboard.endCode = 130; };
  EXPECT_EQ(RunTaplog(con), 130);
  CatalogueFiles files;
  NameCatalogueFiles(files, "SAMPLE");
  EXPECT_EQ(FileChangedSinceClose(files, ReadWholeFile("SAMPLE.RUN")), "");
  const std::vector<TapeRecord> records = TableFileRecords("SAMPLE");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].Get(FieldId::TITLE).substr(0, 5), "ADDED");
}

TEST_F(MainScreen, DecliningTheFirstRunQuestionEndsWithoutCreatingFiles) {
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d").Type("n");
  EXPECT_EQ(d().WaitEnd(), 0);
  EXPECT_TRUE(ScreenContains(screen(), "No!"));
  EXPECT_FALSE(FileThere("SAMPLE.DBF"));
  EXPECT_FALSE(FileThere("SAMPLE.CFG"));
}

TEST_F(MainScreen, FirstRunCreatesAnEmptyCatalogueAndShowsTheEmptyList) {
  WriteConfigurationFile("TAPLOG", true);
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(ScreenContains(screen(), "Create Database Files? (Y/N) : "));
  d().Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(FileThere("TAPLOG.DBF"));
  ExpectText(screen(), 24, 56, "Press ALT for main Menu ", Attr(15, 1));
  ExpectCell(screen(), 23, 1, 195, Attr(0, 1));
}

TEST_F(MainScreen, ATableThatIsNoTableEndsOnTheFatalScreen) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(2));
  WriteWholeFile("SAMPLE.DBF", std::string(2000, 'x'));
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  EXPECT_EQ(d().WaitEnd(), 1);
  EXPECT_TRUE(ScreenContains(screen(), " Fatal DBF error ")) << ScreenText(screen());
  EXPECT_TRUE(ScreenContains(screen(), "Can't open database file: SAMPLE.DBF"));
}

TEST_F(MainScreen, AltQWithAltHeldQuitsToo) {
  StartSample(NumberedRecords(1));
  d().PressWithAlt('q');
  EXPECT_EQ(d().WaitEnd(), 0);
}

TEST_F(MainScreen, EscAndLettersThatAreNoCommandDoNothing) {
  StartSample(NumberedRecords(3));
  const std::vector<Cell> before = screen().cells;
  for (int key : {int(kKeyEsc), int('x'), int('X'), int('z'), int('1')}) {
    d().Press(key);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_FALSE(d().ended()) << key;
    EXPECT_TRUE(SameCells(screen().cells, before)) << "key " << key << "\n" << ScreenText(screen());
  }
}

TEST_F(MainScreen, StatusRowComesBackAfterAMenuHelpLine) {
  StartSample(NumberedRecords(3));
  d().AltTap();  // selection mode: row 24 holds View's help line
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(ScreenContains(screen(), "View: PRESS the ENTER key"));
  d().Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 24, 2, StatusText(), Attr(15, 1));
}

TEST_F(MainScreen, StatusRowComesBackAfterAltWithAKeyThatIsNoMenu) {
  StartSample(NumberedRecords(3));
  d().AltDown();
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(ScreenContains(screen(), "View: PRESS the ENTER key"));
  d().Press(kKeyAltZ).AltUp();
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 24, 2, StatusText(), Attr(15, 1));
}

TEST_F(MainScreen, StatusRowComesBackAfterAnAltKeyFromATerminalWithoutAltEvents) {
  StartSample(NumberedRecords(3));
  // The key comes with Alt, and on the next pass Alt is gone; Left at stop 0
  // changes nothing on screen.
  d().PressWithAlt(kKeyAltZ).Press(kKeyLeft);
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 24, 2, StatusText(), Attr(15, 1));
  ExpectText(screen(), 1, 1, MenuBarText(), Attr(0, 6));
}

TEST_F(MainScreen, ASecondProgramOnAnOpenCatalogueSaysSoAndTouchesNothing) {
  StartSample(NumberedRecords(2));
  const std::string tableBefore = ReadWholeFile("SAMPLE.DBF");
  const std::string settingsBefore = ReadWholeFile("SAMPLE.CFG");

  ProgramDriver second(RunTaplog);
  second.Type("d");
  EXPECT_EQ(second.WaitEnd(), 1);
  EXPECT_TRUE(ScreenContains(second.screen(), "SAMPLE is open in taplog"))
      << ScreenText(second.screen());
  EXPECT_EQ(ReadWholeFile("SAMPLE.DBF"), tableBefore);
  EXPECT_EQ(ReadWholeFile("SAMPLE.CFG"), settingsBefore);

  // The first program goes on undisturbed and quits normally.
  d().Type("q");
  EXPECT_EQ(d().WaitEnd(), 0);
}

TEST_F(MainScreen, ASecondProgramDoesNotRunTheSettingsDialogOfAnOpenCatalogue) {
  // The first program is still at its own first-run settings dialog.
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  ASSERT_TRUE(d().WaitIdle());
  ProgramDriver second(RunTaplog);
  second.Type("d");
  EXPECT_EQ(second.WaitEnd(), 1);
  EXPECT_FALSE(FileThere("SAMPLE.CFG"));
}

}  // namespace
}  // namespace taplog::testing
