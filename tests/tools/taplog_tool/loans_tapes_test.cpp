// loans and tapes: the date and time forms, and the two listings on small
// catalogues.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar.h"
#include "tape_map.h"
#include "tool_fixture.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;

// Each row pairs a typed text with whether it is read and the date it gives. The refused rows mark
// the edges: a leap day in a common year, month 13, day 32, mixed separators, a missing year and a
// three-digit month.
TEST(LoanDate, ReadsTheFormsADateIsTypedIn) {
  struct Case {
    const char* text;
    bool read;
    CalendarDate date;
  } cases[] = {
      {"03/14/95", true, {1995, 3, 14}},
      {"3/4/95", true, {1995, 3, 4}},
      {" 12/31/24 ", true, {2024, 12, 31}},
      {"05/31/25", true, {2025, 5, 31}},    // two-digit years: not after today (2025-06-01)
      {"06/02/25", true, {1925, 6, 2}},
      {"1/2/2024", true, {2024, 1, 2}},
      {"03-14-95", true, {1995, 3, 14}},
      {"03.14.95", true, {1995, 3, 14}},
      {"2024-1-2", true, {2024, 1, 2}},
      {"031495", true, {1995, 3, 14}},
      {"19950314", true, {1995, 3, 14}},
      {"02/29/24", true, {2024, 2, 29}},
      {"02/29/23", false, {}},
      {"13/01/95", false, {}},
      {"03/32/95", false, {}},
      {"03/14-95", false, {}},
      {"3/14", false, {}},
      {"last week", false, {}},
      {"", false, {}},
      {"123/4/95", false, {}},
  };
  for (const Case& c : cases) {
    CalendarDate date;
    EXPECT_EQ(ParseLoanDate(c.text, kToday, date), c.read) << c.text;
    // For a refused text only the return value counts; what date holds afterwards is left
    // unchecked.
    if (!c.read) continue;
    EXPECT_TRUE(date.year == c.date.year && date.month == c.date.month && date.day == c.date.day)
        << c.text << " gave " << date.year << "-" << date.month << "-" << date.day;
  }
  // Day numbers count from 1970-01-01 as day 0; the listing's days out are differences of such
  // days.
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  // 365 and not 366, because the leap day of 2024 falls before June 1 and so outside the span.
  EXPECT_EQ(DayNumber({2025, 6, 1}) - DayNumber({2024, 6, 1}), 365);
  // February 29 lies between the two dates, which makes the difference 2 where a common year gives
  // 1.
  EXPECT_EQ(DayNumber({2024, 3, 1}) - DayNumber({2024, 2, 28}), 2);
}

// Borrowers are ordered by their oldest loan, so Sam (12/25/24) comes before Pat (05/01/25), and
// Jo, with no date at all, comes last. "Pat" and "PAT" are one borrower, headed by the spelling
// "Pat". Within a borrower an unreadable date goes below the dated loans.
TEST(Loans, GroupedByBorrowerOldestFirstUnreadableDatesListedAsSuch) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew().Lent("Pat", "05/01/25"),
                             Record("2", "TWO").AsNew().Lent("Sam", "01/01/25"),
                             Record("3", "THREE").AsNew().Lent("PAT", "05/21/25"),
                             Record("4", "FOUR").AsNew().Lent("Pat", "soon"),
                             Record("5", "FIVE").AsNew().Lent("Jo", ""),
                             Record("6", "AT HOME").AsNew(),
                             Record("7", "SEVEN").AsNew().Lent("Sam", "12/25/24")});
  const ToolRun run = RunTool({"loans"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Days out run from the loan date to kToday, 2025-06-01: 12/25/24 gives 7 days to January 1 and
  // 151 more to June 1, 158 in all.
  EXPECT_EQ(run.out,
            "       Tape#  Title                                Loaned    Days out\n"
            "Sam (2)\n"
            "           7  SEVEN                                12/25/24     158\n"
            "           2  TWO                                  01/01/25     151\n"
            "Pat (3)\n"
            "           1  ONE                                  05/01/25      31\n"
            "           3  THREE                                05/21/25      11\n"
            "           4  FOUR                                 soon           ?  date not readable\n"
            "Jo (1)\n"
            "           5  FIVE                                                ?  no loan date\n"
            "6 recordings on loan to 3 borrowers\n");
  // The limit of 30 keeps ONE at 31 days and drops THREE at 11. Loans without a usable date stay,
  // since their age cannot be told. The counts in the headings and the last line cover only what
  // is listed, so Pat falls from 3 to 2.
  const ToolRun overdue = RunTool({"loans", "--overdue", "30"});
  EXPECT_EQ(overdue.out,
            "       Tape#  Title                                Loaned    Days out\n"
            "Sam (2)\n"
            "           7  SEVEN                                12/25/24     158\n"
            "           2  TWO                                  01/01/25     151\n"
            "Pat (2)\n"
            "           1  ONE                                  05/01/25      31\n"
            "           4  FOUR                                 soon           ?  date not readable\n"
            "Jo (1)\n"
            "           5  FIVE                                                ?  no loan date\n"
            "5 recordings on loan to 3 borrowers, out longer than 30 days or undated\n");
  // --today replaces the fixture's date, so each loan is one day older than above: 159 and 152
  // still exceed 150, while ONE at 32 does not.
  const ToolRun later = RunTool({"loans", "--overdue", "150", "--today", "2025-06-02"});
  EXPECT_NE(later.out.find("SEVEN                                12/25/24     159"), std::string::npos);
  EXPECT_NE(later.out.find("TWO                                  01/01/25     152"), std::string::npos);
  // No other title contains "ONE", so finding it nowhere proves that loan was left out.
  EXPECT_EQ(later.out.find("ONE"), std::string::npos);
}

TEST(Loans, NoLoansSaysSo) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "AT HOME").AsNew()});
  // The whole output is compared: with nothing to list, the column headings are left out too, and
  // zero takes the plural.
  EXPECT_EQ(RunTool({"loans"}).out, "0 recordings on loan to 0 borrowers\n");
}

TEST(Listings, CountsOfOneAreSingular) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew().Lent("PAT", "01/01/25")});
  const ToolRun loans = RunTool({"loans", "--overdue", "1"});
  // The leading newline ties the match to the start of a line, so a larger count ending in 1
  // cannot pass for it.
  EXPECT_TRUE(loans.out.find("\n1 recording on loan to 1 borrower, out longer than 1 day or "
                             "undated\n") != std::string::npos)
      << loans.out;
  const ToolRun tapes = RunTool({"tapes"});
  EXPECT_TRUE(tapes.out.find("Tape 1: 1 recording, ") == 0) << tapes.out;
  EXPECT_TRUE(tapes.out.find("\n1 of 1 tape listed (T-120 stock)\n") != std::string::npos)
      << tapes.out;
}

TEST(TapeTimes, ReadsRunningTimesTapeLengthsAndSpeeds) {
  // One variable serves all the parsing checks. Neighbouring wanted values differ, so a value left
  // over from the text before cannot pass as the next result.
  int minutes = -1;
  for (const auto& [text, want] : std::vector<std::pair<std::string, int>>{
           {"01:30", 90}, {"1:05", 65}, {" 90 ", 90}, {"2:00", 120}, {"0:00", 0}})
    EXPECT_TRUE(ParseRunningTime(text, minutes) && minutes == want) << text;
  // Minutes after the colon need two digits and must stay below 60, and the hours may not be left
  // out.
  for (const char* bad : {"", "1:5", "1:60", "1h30", ":30", "abc"})
    EXPECT_FALSE(ParseRunningTime(bad, minutes)) << bad;
  for (const auto& [text, want] : std::vector<std::pair<std::string, int>>{
           {"T-120", 120}, {"t160", 160}, {"180", 180}})
    EXPECT_TRUE(ParseTapeLength(text, minutes) && minutes == want) << text;
  // The T prefix is optional but no other letter is taken: "180" is read while "E-180" is refused.
  // A length of zero is refused as well.
  for (const char* bad : {"", "T-", "T-0", "E-180", "T-12x"}) EXPECT_FALSE(ParseTapeLength(bad, minutes)) << bad;
  // The factor multiplies the tape length: a T-120 holds 120 minutes at factor 1, 240 at 2 and 360
  // at 3.
  EXPECT_EQ(SpeedFactor(' '), 1);
  EXPECT_EQ(SpeedFactor('L'), 2);
  EXPECT_EQ(SpeedFactor('E'), 3);
  EXPECT_EQ(SpeedFactor('S'), 3);
  EXPECT_EQ(FormatMinutes(65), "1:05");
  // The sign stands before the hours, because an hour count of 0 could not show it.
  EXPECT_EQ(FormatMinutes(-20), "-0:20");
}

// Tape 1 is stored out of counter order, so a listing that merely kept the catalogue's order would
// fail. Its times add up to 160 minutes, tape 2 is 10 minutes over a T-120, and tape 3 has one
// time that cannot be read.
void MakeTapes() {
  CreateCatalogue("TAPLOG", {
      Record("1", "SECOND").AsNew().OnTape("1500", "3000", "01:00", "L"),
      Record("1", "FIRST").AsNew().OnTape("0000", "1500", "01:00", "L"),
      Record("1", "OVERLAPPING").AsNew().OnTape("2900", "3500", "00:30", "L"),
      Record("1", "NO COUNTER").AsNew().OnTape("", "", "00:10", "L"),
      Record("2", "FULL AT SP").AsNew().OnTape("0000", "6000", "02:10", " "),
      Record("3", "EP FILM").AsNew().OnTape("0", "900", "1:30", "E"),
      Record("3", "BACKWARDS").AsNew().OnTape("2000", "1000", "??", "S"),
  });
}

TEST(Tapes, RecordingsInCounterOrderWithFlagsRecordedTimeAndTimeLeft) {
  TempDir dir;
  MakeTapes();
  const ToolRun one = RunTool({"tapes", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  // SECOND starts at 1500, exactly where FIRST ends, and is no overlap; OVERLAPPING starts at
  // 2900, before 3000, and is flagged. The recording without positions goes last but its 10
  // minutes count: 240 at LP less 160 leaves 1:20.
  EXPECT_EQ(one.out,
            "Tape 1: 4 recordings, 2:40 recorded, 1:20 left at LP\n"
            "    Start    End   Time  Speed  Title\n"
            "     0000   1500  01:00  LP     FIRST\n"
            "     1500   3000  01:00  LP     SECOND\n"
            "     2900   3500  00:30  LP     OVERLAPPING                          ! overlaps the "
            "recording before (it ends at 3000)\n"
            "                  00:10  LP     NO COUNTER                           ! no counter "
            "positions\n");
  const ToolRun all = RunTool({"tapes"});
  ASSERT_EQ(all.status, 0) << all.err;
  // Tape 3 (1:30 at EP: a quarter of T-120 used), tape 1 (2:40 at LP, two
  // thirds), tape 2 (2:10 at SP: over) last.
  const size_t t3 = all.out.find("Tape 3:"), t1 = all.out.find("Tape 1:"), t2 = all.out.find("Tape 2:");
  EXPECT_LT(t3, t1);
  EXPECT_LT(t1, t2);
  // The unreadable time adds nothing: 3 times 120 less 90 leaves 270 minutes, 4:30.
  EXPECT_NE(all.out.find("Tape 3: 2 recordings, 1:30 recorded, 4:30 left at SLP\n"), std::string::npos);
  EXPECT_NE(all.out.find("BACKWARDS                            ! ends before it starts  ! running time not readable"),
            std::string::npos);
  // This also proves tape 2 is listed, since npos, the largest size_t, would satisfy the order
  // check above.
  EXPECT_NE(all.out.find("Tape 2: 1 recording, 2:10 recorded, over by 0:10 at SP (more than T-120 holds)"),
            std::string::npos);
  EXPECT_NE(all.out.find("\n3 of 3 tapes listed (T-120 stock)\n"), std::string::npos);

  // --free takes minutes and is compared with the time left at the tape's own speed: tape 1 has 2
  // times 160 less 160, so 160 minutes, and passes 150.
  const ToolRun longer = RunTool({"tapes", "--length", "T-160", "--free", "150"});
  EXPECT_NE(longer.out.find("Tape 3: 2 recordings, 1:30 recorded, 6:30 left at SLP"), std::string::npos);
  EXPECT_NE(longer.out.find("Tape 1: 4 recordings, 2:40 recorded, 2:40 left at LP"), std::string::npos);
  EXPECT_EQ(longer.out.find("Tape 2:"), std::string::npos);  // 0:30 left
  EXPECT_NE(longer.out.find("2 of 3 tapes listed (T-160 stock), those with at least 2:30 left"),
            std::string::npos);
}

// The listings are read on a terminal: a control byte stored in a field
// (another program may put one there) shows as its glyph, as on TAPLOG's
// screen, and a NUL as a blank, so nothing in a field can drive the terminal
// or cut a line short; a code page letter shows as itself.
TEST(Listings, ControlBytesInFieldsShowAsTheirGlyphs) {
  TempDir dir;
  // ESC [2J clears a terminal's screen, byte 07 rings its bell, and ESC ]0; in the borrower's name
  // sets the window title.
  TapeRecord r = Record("1", "CLEAR\x1B[2J\x07")
                     .AsNew()
                     .OnTape("0000", "1000", "01:00", "\x1B")
                     .Lent("Pat\x1B]0;x\x07", "01/01/25");
  // The length of 8 is given because a string built from the bare literal would end at the NUL.
  TapeRecord nul =
      Record("1", std::string("NUL\0HERE", 8)).AsNew().OnTape("1000", "2000", "01:00", " ");
  TapeRecord accented =
      Record("2", "ACCENTED SPEED").AsNew().OnTape("0000", "1000", "01:00", "\x82");
  CreateCatalogue("TAPLOG", {r, nul, accented});
  const ToolRun loans = RunTool({"loans"});
  const ToolRun tapes = RunTool({"tapes"});
  ASSERT_EQ(loans.status, 0) << loans.err;
  ASSERT_EQ(tapes.status, 0) << tapes.err;
  for (const std::string& out : {loans.out, tapes.out}) {
    // Where char is signed, the bytes of UTF-8 characters are negative; the test for ch >= 0 keeps
    // them from counting as control bytes.
    for (char ch : out) EXPECT_FALSE((ch >= 0 && ch < 0x20 && ch != '\n') || ch == 0x7F) << out;
  }
  EXPECT_NE(loans.out.find("Pat\u2190]0;x\u2022 (1)\n"), std::string::npos) << loans.out;
  EXPECT_NE(loans.out.find("CLEAR\u2190[2J\u2022"), std::string::npos) << loans.out;
  // A speed that is none of the known letters is shown in quotes, itself turned into its glyph.
  EXPECT_NE(tapes.out.find("\"\u2190\"    CLEAR\u2190[2J\u2022"), std::string::npos) << tapes.out;
  EXPECT_NE(tapes.out.find("NUL HERE"), std::string::npos) << tapes.out;
  // Byte 82 is an accented e in code page 437, so it comes out as that letter in UTF-8.
  EXPECT_NE(tapes.out.find("\"\u00E9\"    ACCENTED SPEED"), std::string::npos) << tapes.out;
}

// The message goes to standard error and standard output stays empty, so a script reading the
// listing gets no stray text.
TEST(Tapes, ATapeWithoutRecordingsIsExitStatusOne) {
  TempDir dir;
  MakeTapes();
  const ToolRun run = RunTool({"tapes", "99"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "taplog-tool: no recordings on tape 99 in TAPLOG\n");
}

}  // namespace
}  // namespace taplog::tool
