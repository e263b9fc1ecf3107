// The console on a real terminal: programs run in tmux at 80 x 25 (or
// smaller), keys are typed with send-keys, and the screen and the terminal's
// state are read back. Skipped where tmux is missing.
#include <signal.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/foreign_edit.h"
#include "support/temp_dir.h"
#include "pty_program.h"
#include "tmux_session.h"

namespace taplog {
namespace {

constexpr const char* kDemoTitle = "TAPLOG terminal demo";

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // A session running the demo, drawn.
  void StartDemo(int columns = 80, int rows = 25) {
    tmux_ = std::make_unique<TmuxSession>(columns, rows, folder_.path());
    ASSERT_TRUE(tmux_->started()) << "tmux did not start a shell";
    tmux_->StartProgram(TERMINAL_DEMO);
    if (columns >= 80 && rows >= 25) {
      ASSERT_TRUE(tmux_->WaitFor(kDemoTitle)) << tmux_->Screen();
    }
  }

  // Types one key and waits for the demo to echo it as key number count.
  void ExpectKey(const std::vector<std::string>& keys, int expectedCode, int& count) {
    tmux_->SendKeys(keys);
    std::string echo = "key #" + std::to_string(++count) + ": " + std::to_string(expectedCode) + " ";
    EXPECT_TRUE(tmux_->WaitFor(echo, 5000)) << keys[0] << " should give " << expectedCode
                                            << "\n" << tmux_->Screen();
  }

  // The program has ended with status rc and left the terminal as it was.
  void ExpectEndedAndRestored(int rc) {
    EXPECT_TRUE(tmux_->WaitFor("rc=" + std::to_string(rc))) << tmux_->Screen();
    EXPECT_EQ(tmux_->Show("#{alternate_on} #{cursor_flag}"), "0 1");
    // Line editing, echo and the signal keys are back: the settings as stty
    // shows them, counted, so an "-icanon" does not pass.
    tmux_->SendText("stty -a | tr ' ' '\\n' | grep -c -x -e icanon -e echo -e isig | sed 's/^/modes=/'");
    tmux_->SendKeys({"Enter"});
    EXPECT_TRUE(tmux_->WaitFor("modes=3")) << tmux_->Screen();
  }

  // The demonstration catalogue in the session's folder.
  void CopySampleCatalogue() {
    for (const char* name :
         {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX", "SAMPLE.CFG"}) {
      std::filesystem::copy_file(std::string(TAPLOG_BINARY_DIR) + "/run-files/" + name,
                                 folder_.File(name),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // taplog on its main screen with the demonstration catalogue; environment
  // is put before the program ("COLORTERM=truecolor").
  void StartTaplogOnSample(const std::string& environment = "") {
    CopySampleCatalogue();
    tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
    ASSERT_TRUE(tmux_->started());
    tmux_->StartProgram("env " + environment + " " + TAPLOG_PROGRAM);
    ASSERT_TRUE(tmux_->WaitFor("<D>emo")) << tmux_->Screen();
    // The question throws away keys typed before it waits.
    ASSERT_TRUE(WaitForInput(tmux_->ProgramPid())) << "the first question never waited";
    tmux_->SendKeys({"d"});
    ASSERT_TRUE(tmux_->WaitFor("to move")) << tmux_->Screen();
  }

  taplog::testing::TempDir folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

// Every test starts a tmux server of its own; its socket goes with it, so
// test runs leave nothing behind in tmux's folder.
TEST_F(TerminalTest, ASessionLeavesNoSocketBehind) {
  std::string socket;
  {
    TmuxSession session(80, 25, folder_.path());
    ASSERT_TRUE(session.started());
    socket = session.Show("#{socket_path}");
    ASSERT_TRUE(std::filesystem::exists(socket)) << socket;
  }
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

TEST_F(TerminalTest, DrawsGlyphsAndColours) {
  StartDemo();
  std::string screen = tmux_->Screen();
  EXPECT_NE(screen.find("\xE2\x95\x94"), std::string::npos) << "double frame corner";
  EXPECT_NE(screen.find("glyphs: \xE2\x98\xBA\xE2\x98\xBB\xE2\x99\xA5"), std::string::npos)
      << "codes 1-3 as their glyphs";
  EXPECT_NE(screen.find("half: \xC2\xBD shade: \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93"),
            std::string::npos);
  EXPECT_EQ(tmux_->Show("#{alternate_on} #{cursor_flag}"), "1 0");
  std::string colours = tmux_->ScreenWithColours();
  EXPECT_NE(colours.find("\x1b[5m"), std::string::npos) << "blink";
  EXPECT_NE(colours.find("38;5;227m"), std::string::npos) << "bright yellow in 256 colours";
  EXPECT_EQ(colours.find("\x1b[1m"), std::string::npos) << "no bold";
}

TEST_F(TerminalTest, KeysReachTheProgramAsKeyCodes) {
  StartDemo();
  int count = 0;
  struct Case {
    std::vector<std::string> keys;
    int code;
  } cases[] = {
      {{"Up"}, -72},       {{"Down"}, -80},      {{"Left"}, -75},      {{"Right"}, -77},
      {{"Home"}, -71},     {{"End"}, -79},       {{"PPage"}, -73},     {{"NPage"}, -81},
      {{"IC"}, -82},       {{"DC"}, -83},        {{"BTab"}, -15},      {{"F1"}, -59},
      {{"F4"}, -62},       {{"F10"}, -68},       {{"C-Home"}, -119},   {{"C-End"}, -117},
      {{"C-Left"}, -115},  {{"C-Right"}, -116},  {{"C-PPage"}, -132},  {{"C-NPage"}, -118},
      {{"M-x"}, -45},      {{"M-c"}, -46},       {{"M-1"}, -120},      {{"Enter"}, 13},
      {{"Tab"}, 9},        {{"BSpace"}, 8},      {{"C-y"}, 25},        {{"C-n"}, 14},
      {{"C-p"}, 16},       {{"C-j"}, 10},        {{"Escape"}, 27},     {{"a"}, 97},
  };
  for (const Case& c : cases) ExpectKey(c.keys, c.code, count);

  // Ctrl-Enter as kitty / tmux extended keys and xterm's modifyOtherKeys send it.
  tmux_->SendHex("1b 5b 31 33 3b 35 75");
  EXPECT_TRUE(tmux_->WaitFor("key #" + std::to_string(++count) + ": 10 ")) << tmux_->Screen();
  tmux_->SendHex("1b 5b 32 37 3b 35 3b 31 33 7e");
  EXPECT_TRUE(tmux_->WaitFor("key #" + std::to_string(++count) + ": 10 ")) << tmux_->Screen();
  // UTF-8 text comes back as code page 437.
  tmux_->SendText("\xC2\xBD");
  EXPECT_TRUE(tmux_->WaitFor("key #" + std::to_string(++count) + ": 171 ")) << tmux_->Screen();
}

TEST_F(TerminalTest, AltPressesWhereTheTerminalReportsThem) {
  StartDemo();
  // A lone Alt press and release as the kitty keyboard protocol reports it.
  tmux_->SendHex("1b 5b 35 37 34 34 33 75 1b 5b 35 37 34 34 33 3b 33 3a 33 75");
  EXPECT_TRUE(tmux_->WaitFor("Alt presses: 1")) << tmux_->Screen();
  // Elsewhere a key that came with Alt counts as Alt held while it is handled.
  int count = 0;
  ExpectKey({"M-o"}, -24, count);
  EXPECT_TRUE(tmux_->WaitFor("Alt presses: 2")) << tmux_->Screen();
}

TEST_F(TerminalTest, WaitKeyAndTheBell) {
  StartDemo();
  int count = 0;
  ExpectKey({"b"}, 'b', count);  // the alert tune: a bell, then on
  ExpectKey({"w"}, 'w', count);
  EXPECT_TRUE(tmux_->WaitFor("waiting"));
  EXPECT_TRUE(tmux_->WaitForShow("#{cursor_flag} #{cursor_y} #{cursor_x}", "1 7 10"));
  ExpectKey({"F2"}, -60, count);
}

TEST_F(TerminalTest, QuitRestoresTheTerminal) {
  StartDemo();
  tmux_->SendKeys({"q"});
  ExpectEndedAndRestored(0);
}

struct Ending {
  const char* name;
  int signal;  // sent to the program, or 0 to type key
  const char* key;
  int rc;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class TerminalEndingTest : public TerminalTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(TerminalEndingTest, RestoresTheTerminal) {
  StartDemo();
  const Ending& e = GetParam();
  if (e.signal != 0) {
    int pid = tmux_->ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, e.signal), 0);
  } else {
    tmux_->SendKeys({e.key});
  }
  ExpectEndedAndRestored(e.rc);
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalEndingTest,
                         ::testing::Values(Ending{"EndProgram", 0, "x", 3},
                                           Ending{"Crash", 0, "c", 128 + SIGSEGV},
                                           Ending{"Sigterm", SIGTERM, "", 128 + SIGTERM},
                                           Ending{"Sigint", SIGINT, "", 128 + SIGINT},
                                           Ending{"Sighup", SIGHUP, "", 128 + SIGHUP}),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TerminalTest, SmallTerminalAsksForALargerWindow) {
  StartDemo(70, 20);
  EXPECT_TRUE(tmux_->WaitFor("at least 80 x 25 (it is 70 x 20)")) << tmux_->Screen();
  EXPECT_EQ(tmux_->Screen().find(kDemoTitle), std::string::npos);
  tmux_->Resize(80, 25);
  EXPECT_TRUE(tmux_->WaitFor(kDemoTitle)) << tmux_->Screen();
  EXPECT_TRUE(tmux_->WaitFor("pid ")) << "drawn whole:\n" << tmux_->Screen();
  int count = 0;
  ExpectKey({"Up"}, -72, count);
}

TEST_F(TerminalTest, ShrinkingAndGrowingRedrawsTheScreen) {
  StartDemo();
  tmux_->Resize(60, 20);
  EXPECT_TRUE(tmux_->WaitFor("at least 80 x 25 (it is 60 x 20)")) << tmux_->Screen();
  tmux_->Resize(100, 30);
  EXPECT_TRUE(tmux_->WaitFor(kDemoTitle)) << tmux_->Screen();
  EXPECT_TRUE(tmux_->WaitFor("glyphs: ")) << tmux_->Screen();
  int count = 0;
  ExpectKey({"Down"}, -80, count);
}

TEST_F(TerminalTest, SuspendAndResume) {
  tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
  ASSERT_TRUE(tmux_->started());
  tmux_->StartJob(TERMINAL_DEMO);
  ASSERT_TRUE(tmux_->WaitFor(kDemoTitle)) << tmux_->Screen();
  int pid = tmux_->ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  EXPECT_TRUE(tmux_->WaitForShow("#{alternate_on} #{cursor_flag}", "0 1")) << tmux_->Screen();
  EXPECT_TRUE(tmux_->WaitFor("Stopped")) << tmux_->Screen();
  tmux_->SendText("fg");
  tmux_->SendKeys({"Enter"});
  EXPECT_TRUE(tmux_->WaitForShow("#{alternate_on}", "1"));
  EXPECT_TRUE(tmux_->WaitFor(kDemoTitle)) << tmux_->Screen();
  int count = 0;
  ExpectKey({"Up"}, -72, count);
  tmux_->SendKeys({"q"});
  EXPECT_TRUE(tmux_->WaitForShow("#{alternate_on}", "0"));
  tmux_->SendText("echo rc=$?");
  tmux_->SendKeys({"Enter"});
  ExpectEndedAndRestored(0);
}

TEST_F(TerminalTest, TaplogStartsAndGivesTheTerminalBack) {
  tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
  ASSERT_TRUE(tmux_->started());
  tmux_->StartProgram(TAPLOG_PROGRAM);
  ASSERT_TRUE(tmux_->WaitForShow("#{alternate_on}", "1")) << tmux_->Screen();
  EXPECT_TRUE(tmux_->WaitFor("TAPLOG")) << tmux_->Screen();
  int pid = tmux_->ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ExpectEndedAndRestored(128 + SIGTERM);
}

// A new user's first record on a real terminal: the catalogue created, a
// record added through the form (the title pasted, so it arrives all at
// once), found in the list, erased again.
TEST_F(TerminalTest, ARecordAddedInTheFormAndErasedAgain) {
  tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
  ASSERT_TRUE(tmux_->started());
  tmux_->StartProgram(TAPLOG_PROGRAM);
  ASSERT_TRUE(tmux_->WaitFor("Use which Database?")) << tmux_->Screen();
  tmux_->SendKeys({"x"});
  for (const char* question : {"Create a new one?", "Color On?", "Create Database Files?"}) {
    ASSERT_TRUE(tmux_->WaitFor(question)) << tmux_->Screen();
    tmux_->SendKeys({"y"});
  }
  ASSERT_TRUE(tmux_->WaitFor("Press F10 for main Menu")) << tmux_->Screen();
  tmux_->SendKeys({"a"});
  ASSERT_TRUE(tmux_->WaitFor("F10-Save")) << tmux_->Screen();
  tmux_->SendText("7");
  tmux_->SendKeys({"Tab"});
  tmux_->SendText("a pasted title");
  std::vector<std::string> tabs(18, "Tab");
  tmux_->SendKeys(tabs);
  tmux_->SendText("First line of the description");
  tmux_->SendKeys({"F10"});
  ASSERT_TRUE(tmux_->WaitFor("<enter>=View")) << tmux_->Screen();  // the list is back
  EXPECT_NE(tmux_->Screen().find("\xE2\x94\x82" "A PASTED TITLE"), std::string::npos)
      << tmux_->Screen();
  tmux_->SendKeys({"e"});
  ASSERT_TRUE(tmux_->WaitFor("Permanently ERASE?")) << tmux_->Screen();
  tmux_->SendKeys({"y"});
  const std::string emptyList = "                 Press F10 for main Menu";
  ASSERT_TRUE(tmux_->WaitFor(emptyList)) << tmux_->Screen();
  EXPECT_EQ(tmux_->Screen().find("A PASTED TITLE"), std::string::npos) << tmux_->Screen();
  tmux_->SendKeys({"q"});
  ExpectEndedAndRestored(0);
}

// Letters the code page lacks, typed on a real terminal: a letter with an
// accent goes in as its base letter (and so in capitals in the title), a
// sign with no plain form is refused.
TEST_F(TerminalTest, ALetterTheCodePageLacksIsTypedAsItsBaseLetter) {
  StartTaplogOnSample();
  tmux_->SendKeys({"a"});
  ASSERT_TRUE(tmux_->WaitFor("F10-Save")) << tmux_->Screen();
  tmux_->SendKeys({"Tab"});
  // 0 Pão € Gdańsk ’n’ (the 0 puts it first in the list, Ctrl+Home shows it)
  tmux_->SendText("0 P\xC3\xA3o \xE2\x82\xAC Gda\xC5\x84sk \xE2\x80\x99n\xE2\x80\x99");
  ASSERT_TRUE(tmux_->WaitFor("0 PAO  GDANSK 'N'")) << tmux_->Screen();
  tmux_->SendKeys({"F10"});
  ASSERT_TRUE(tmux_->WaitFor("2001: A SPACE ODYSSEY")) << tmux_->Screen();
  tmux_->SendKeys({"C-Home"});
  EXPECT_TRUE(tmux_->WaitFor("\xE2\x94\x82" "0 PAO  GDANSK 'N'")) << tmux_->Screen();
  tmux_->SendKeys({"q"});
  ExpectEndedAndRestored(0);
}

TEST_F(TerminalTest, WithTermLinuxTheShellScreenComesBack) {
  tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
  ASSERT_TRUE(tmux_->started());
  tmux_->SendText("echo shell-screen-$((6 * 7))");
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitFor("shell-screen-42")) << tmux_->Screen();
  tmux_->StartProgram(std::string("env TERM=linux ") + TERMINAL_DEMO);
  ASSERT_TRUE(tmux_->WaitFor(kDemoTitle)) << tmux_->Screen();
  tmux_->SendKeys({"q"});
  ExpectEndedAndRestored(0);
  EXPECT_NE(tmux_->Screen().find("shell-screen-42"), std::string::npos) << tmux_->Screen();
}

// One row short of 80 x 25 (the default size of many terminals): the
// request for a larger window says how to get out, and q, Esc and Ctrl+C do.
struct WayOut {
  const char* name;
  const char* key;
  int rc;
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class TooSmallWindowTest : public TerminalTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(TooSmallWindowTest, TheRequestForALargerWindowCanBeLeft) {
  StartDemo(80, 24);
  ASSERT_TRUE(tmux_->WaitFor("(it is 80 x 24)")) << tmux_->Screen();
  EXPECT_TRUE(tmux_->WaitFor("q, Esc or Ctrl+C ends the program")) << tmux_->Screen();
  tmux_->SendKeys({GetParam().key});
  ExpectEndedAndRestored(GetParam().rc);
}

INSTANTIATE_TEST_SUITE_P(Keys, TooSmallWindowTest,
                         ::testing::Values(WayOut{"q", "q", 0}, WayOut{"Esc", "Escape", 0},
                                           WayOut{"CtrlC", "C-c", 130}),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                           return std::string(info.param.name);
                         });

// The same on the main screen of the demonstration catalogue: the window
// shrinks to 80 x 24 and q ends the program, closing the catalogue.
TEST_F(TerminalTest, TaplogEndsFromTheRequestForALargerWindow) {
  StartTaplogOnSample();
  tmux_->Resize(80, 24);
  ASSERT_TRUE(tmux_->WaitFor("(it is 80 x 24)")) << tmux_->Screen();
  tmux_->SendKeys({"q"});
  ExpectEndedAndRestored(0);
}

// The menu bar in selection mode (F10: tmux reports no lone Alt, and row 24
// says so): brown with bright yellow hot letters, as exact 24-bit colours
// where COLORTERM says the terminal takes them, as the nearest of the
// 256-colour palette where TERM names a 256-colour terminal (tmux's own
// tmux-256color: its indexes reach the pane), else as the 16 colours (tmux's
// default TERM, screen).
TEST_F(TerminalTest, TheMenuBarIn24BitIn256AndInSixteenColours) {
  struct Case {
    const char* environment;
    const char* brown;
    const char* hotLetter;
    std::vector<const char*> absent;
  } cases[] = {
      {"COLORTERM=truecolor", "\x1b[48;2;170;85;0m", "\x1b[38;2;255;255;85mA", {"38;5;"}},
      {"COLORTERM=24bit", "\x1b[48;2;170;85;0m", "\x1b[38;2;255;255;85mA", {"38;5;"}},
      {"TERM=tmux-256color", "\x1b[48;5;130m", "\x1b[38;5;227mA", {"38;2;", "\x1b[93m"}},
      {"TERM=screen", "\x1b[43m", "\x1b[93mA", {"38;2;", "38;5;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    StartTaplogOnSample(c.environment);
    EXPECT_NE(tmux_->Screen().find("Press F10 for main Menu"), std::string::npos)
        << tmux_->Screen();
    tmux_->SendKeys({"F10"});
    ASSERT_TRUE(tmux_->WaitFor(" View: PRESS")) << tmux_->Screen();
    std::string colours = tmux_->ScreenWithColours();
    std::string bar = colours.substr(0, colours.find('\n'));
    EXPECT_NE(bar.find(c.brown), std::string::npos) << bar;
    EXPECT_NE(bar.find(c.hotLetter), std::string::npos) << "Add's hot letter\n" << bar;
    for (const char* other : c.absent) EXPECT_EQ(colours.find(other), std::string::npos) << other;
    tmux_->SendKeys({"Escape"});
    tmux_->SendKeys({"q"});
    ExpectEndedAndRestored(0);
  }
}

// A table changed by another program (python's dbf where it is installed):
// the start says so and rebuilds the indexes, and the line with the count of
// records read reaches the pane before the main screen. The pane shows the
// main screen soon after, so what taplog wrote up to the main screen's
// first frame is recorded and shown again on the pane by itself.
TEST_F(TerminalTest, TheRebuildingLineReachesThePane) {
  CopySampleCatalogue();
  // With the note of the last clean close beside it, the edit is seen as
  // a change by another program.
  std::filesystem::copy_file(std::string(TAPLOG_BINARY_DIR) + "/run-files/SAMPLE.RUN",
                             folder_.File("SAMPLE.RUN"),
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(
      testing::EditElsewhere("SAMPLE.DBF", {2, "ZARDOZ", "99", "METROPOLIS", "A", "1", 0}));
  const std::string header = testing::ReadWholeFile("SAMPLE.DBF").substr(0, 8);
  uint32_t records = 0;
  for (int i = 0; i < 4; ++i) {
    records |= uint32_t(static_cast<unsigned char>(header[4 + i])) << (8 * i);
  }
  ASSERT_LT(records, 1000u) << "the count below is written without separators";
  const std::string all = std::to_string(records);
  tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
  ASSERT_TRUE(tmux_->started());
  tmux_->RecordOutput(folder_.File("pane.log"));
  tmux_->StartProgram(TAPLOG_PROGRAM);
  ASSERT_TRUE(tmux_->WaitFor("<D>emo")) << tmux_->Screen();
  ASSERT_TRUE(WaitForInput(tmux_->ProgramPid())) << "the first question never waited";
  tmux_->SendKeys({"d"});
  ASSERT_TRUE(tmux_->WaitFor("to move")) << tmux_->Screen();
  tmux_->SendKeys({"q"});
  ExpectEndedAndRestored(0);

  const std::string sent = tmux_->Recorded("rc=0");
  const size_t entered = sent.find("\x1b[?1049h");
  const size_t mainScreen = sent.find("for main Menu", entered);
  ASSERT_NE(mainScreen, std::string::npos) << "no main screen in the recording";
  const size_t mainFrame = sent.rfind("\x1b[?2026h", mainScreen);
  ASSERT_GT(mainFrame, entered);
  testing::WriteWholeFile(folder_.File("before-main"),
                          sent.substr(entered, mainFrame - entered));
  tmux_->SendText("clear; stty -echo; cat before-main; sleep 600");
  tmux_->SendKeys({"Enter"});
  const std::string line =
      "SAMPLE.DBF was changed by another program: rebuilding its three indexes ...";
  ASSERT_TRUE(tmux_->WaitFor(line)) << tmux_->Screen();
  EXPECT_NE(tmux_->Screen().find("\n" + line + "\n"), std::string::npos) << tmux_->Screen();
  EXPECT_NE(tmux_->Screen().find("\n" + all + " of " + all + " records\n"), std::string::npos)
      << "every record read\n" << tmux_->Screen();
}

}  // namespace
}  // namespace taplog
