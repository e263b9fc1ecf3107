// The document viewer through the whole program: paging at the edges of a
// short and of a long document, sideways sliding, tabs, a missing document
// and printing with F4.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "screen_helpers.h"

namespace taplog::testing {
namespace {

// Lines "Line 1" .. "Line n", CR LF after each.
std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

// The tests drive the whole program and read its screen back. The frame takes rows 5 to 21 and
// columns 10 to 74, which leaves 15 rows of 63 columns for text; the helpers below depend on those
// numbers.
class DocumentViewer : public ProgramTest {
 protected:
  // Writes TAPLOG.DOC and opens Info -> Documentation on it.
  void Open(const std::string& document) {
    WriteWholeFile("TAPLOG.DOC", document);
    StartSample(NumberedRecords(2));
    // Copied before the menu opens, so that a test can check that closing the viewer puts back
    // each cell, colours included.
    mainScreen = screen().cells;
    d().Type("i").Type("d");
    ASSERT_TRUE(d().WaitIdle());
  }
  // The text of window row 1-15, trailing blanks off.
  std::string Row(int row) {
    std::string text = RowText(screen(), 5 + row).substr(10, 63);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the
    // empty string that LinesFrom uses for such rows.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The window's 15 rows.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 1; r <= 15; ++r) rows.push_back(Row(r));
    return rows;
  }
  // Rows showing "Line first" onwards, count of them, blank rows after.
  std::vector<std::string> LinesFrom(int first, int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < 15; ++i) rows.push_back(i < count ? "Line " + std::to_string(first + i) : "");
    return rows;
  }
  std::vector<std::string> After(int key) {
    d().Press(key);
    return Rows();
  }
  std::vector<Cell> mainScreen;
};

TEST_F(DocumentViewer, TheWindowItsKeysLineAndColours) {
  Open(NumberedLines(3));
  const Console& con = screen();
  ExpectCell(con, 5, 10, 218, Attr(2, 1));
  ExpectCell(con, 21, 74, 217, Attr(2, 1));
  ExpectText(con, 5, 47, "  \x18  \x19  <ESC>  <F4>print  ", Attr(14, 1));
  // Six characters and 57 blanks make the full 63 columns, so the padding is checked for its
  // colour too.
  ExpectText(con, 6, 11, "Line 1" + std::string(57, ' '), Attr(15, 1));
  ExpectAttr(con, 20, 11, Attr(15, 1), 63);
  d().Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, mainScreen));
}

TEST_F(DocumentViewer, ATenLineDocumentDoesNotMoveForward) {
  Open(NumberedLines(10));
  const std::vector<std::string> first = LinesFrom(1, 10);
  EXPECT_EQ(Rows(), first);
  // All ten lines fit in the 15 rows, so the end is in view from the start and no forward key may
  // move the top line.
  for (int key : {kKeyEnd, kKeyDown, kKeyPgDn, kKeyEnd}) EXPECT_EQ(After(key), first) << key;
  EXPECT_EQ(After(kKeyUp), first);
  EXPECT_EQ(After(kKeyDown), first);  // the mark is set again by the page drawn
}

TEST_F(DocumentViewer, AHundredLineDocumentPagesAndStopsAtItsEnd) {
  Open(NumberedLines(100));
  EXPECT_EQ(After(kKeyPgDn), LinesFrom(16, 15));
  EXPECT_EQ(After(kKeyDown), LinesFrom(17, 15));
  EXPECT_EQ(After(kKeyUp), LinesFrom(16, 15));
  EXPECT_EQ(After(kKeyPgUp), LinesFrom(1, 15));
  EXPECT_EQ(After(kKeyUp), LinesFrom(1, 15));
  const std::vector<std::string> last = LinesFrom(87, 14);
  EXPECT_EQ(After(kKeyEnd), last);
  for (int key : {kKeyEnd, kKeyPgDn, kKeyDown, kKeyEnd, kKeyPgDn}) EXPECT_EQ(After(key), last) << key;
  EXPECT_EQ(After(kKeyPgUp), LinesFrom(72, 15));
  EXPECT_EQ(After(kKeyPgDn), last);  // reaching the end on the way ends like End
  EXPECT_EQ(After(kKeyPgDn), last);
  EXPECT_EQ(After(kKeyUp), LinesFrom(86, 15));
  EXPECT_EQ(After(kKeyDown), last);
  EXPECT_EQ(After(kKeyHome), LinesFrom(1, 15));
}

TEST_F(DocumentViewer, ALastLineWithoutItsLineEndIsTheLastTopLine) {
  std::string text = NumberedLines(30);
  text.resize(text.size() - 2);
  Open(text);
  EXPECT_EQ(After(kKeyEnd), LinesFrom(17, 14));
  EXPECT_EQ(After(kKeyPgDn), LinesFrom(17, 14));
}

TEST_F(DocumentViewer, TabsSideSlidingAndHome) {
  // Tab stops are 8 columns apart: after "ab" the tab fills 6 columns, at the start of a line all
  // 8. The third line has 71 characters, 8 more than the window shows.
  Open("ab\tc\r\n\tx\r\n" + std::string(70, 'w') + "Z\r\n");
  EXPECT_EQ(Row(1), "ab      c");
  EXPECT_EQ(Row(2), "        x");
  EXPECT_EQ(Row(3), std::string(63, 'w'));
  d().Press(kKeyRight).Press(kKeyRight).Press(kKeyRight);
  EXPECT_EQ(Row(1), "     c");
  EXPECT_EQ(Row(3), std::string(63, 'w'));
  // Eight steps right in all: the window now shows columns 9 to 71, which are 62 times w and the
  // Z.
  for (int i = 0; i < 5; ++i) d().Press(kKeyRight);
  EXPECT_EQ(Row(3), std::string(62, 'w') + "Z");
  d().Press(kKeyHome);
  EXPECT_EQ(Row(1), "ab      c");
  d().Press(kKeyLeft);  // not below the first column
  EXPECT_EQ(Row(1), "ab      c");
}

TEST_F(DocumentViewer, AHundredKilobyteDocumentPagesBothWaysThroughItsBuffer) {
  // Lines of varying length, so that page tops fall anywhere in the halves
  // of the buffer.
  std::string text;
  std::vector<std::string> lines;
  // The number of dots runs from 0 to 89 without a simple pattern: 37, 74, 21 and so on. Some
  // lines are wider than the window, which is why page() cuts them to 63.
  for (int i = 1; text.size() < 100 * 1024; ++i) {
    lines.push_back("Line " + std::to_string(i) + std::string(size_t(i * 37 % 90), '.'));
    text += lines.back() + "\r\n";
  }
  const int n = int(lines.size());
  auto page = [&](int first) {
    std::vector<std::string> rows;
    for (int i = 0; i < 15; ++i) {
      const int at = first - 1 + i;
      rows.push_back(at < n ? lines[size_t(at)].substr(0, 63) : "");
    }
    return rows;
  };
  Open(text);
  EXPECT_EQ(After(kKeyEnd), page(n - 13));
  EXPECT_EQ(After(kKeyHome), page(1));
  int top = 1;
  // Stops while a full PgDn would still fit. With 100 lines the tops would be 1, 16, 31, 46, 61,
  // 76 and 91, and the loop would end there because 91 + 17 is past 100.
  while (top + 17 <= n) {  // 17 steps forward, 2 back
    top += 15;
    ASSERT_EQ(After(kKeyPgDn), page(top)) << top;
  }
  // The last PgDn ends as End does, unless the end is in view already.
  top = top + 14 > n ? top : n - 13;
  EXPECT_EQ(After(kKeyPgDn), page(top));
  while (top > 1) {
    top = std::max(1, top - 15);
    ASSERT_EQ(After(kKeyPgUp), page(top)) << top;
  }
  // One more step after the long way back shows that the viewer's position still agrees with the
  // page drawn.
  EXPECT_EQ(After(kKeyDown), page(2));
}

TEST_F(DocumentViewer, AMissingDocumentSaysSoAndAKeyClosesIt) {
  StartSample(NumberedRecords(2));
  // Open() is not used here, since it would write a document, so the screen is copied by hand.
  mainScreen = screen().cells;
  d().Type("i").Type("f");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 7, 13, "File not found: TAPLOG.FEA", Attr(15, 1));
  d().Press('x');
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, mainScreen));
}

TEST_F(DocumentViewer, F4ThenNPrintsPlainCharactersAndCountsTheLines) {
  // The literal is split after \xba because a hex escape takes in all hex digits that follow, and
  // a and b are such digits. Two box lines and eight numbered ones give the count of 10 checked
  // below.
  Open("\xc9\xcd\xcd\xbb\r\n\xba" "ab\xba\r\n" + NumberedLines(8));
  d().Press(kKeyF4);
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 6, 20, "To Print: Documentation", Attr(14, 1));
  ExpectText(screen(), 8, 20, "print line drawing characters \xd7 \xcb \xc5   (Y/N)?: ", Attr(15, 1));
  d().Type("n");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 15, 20, " 10", Attr(15, 1));
  ExpectText(screen(), 17, 20, "Print Finished!", Attr(15, 1));
  // The double-line characters come out as +, = and |, and a form feed ends the print.
  EXPECT_EQ(ReadWholeFile("LPT1"), "+==+\r\n|ab|\r\n" + NumberedLines(8) + "\f");
  d().Press('x');
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, mainScreen));
}

TEST_F(DocumentViewer, F4ThenEscPrintsNothing) {
  Open(NumberedLines(3));
  d().Press(kKeyF4).Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, mainScreen));
  // The printer file must not exist at all; an empty one would also be wrong.
  EXPECT_NE(access("LPT1", F_OK), 0);
}

TEST_F(DocumentViewer, APrinterThatTakesNothingIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to stand for a failing printer";
  // Writes to /dev/full fail as on a full disk. The link makes the program meet that failure when
  // it prints to LPT1.
  ASSERT_EQ(symlink("/dev/full", "LPT1"), 0);
  Open(NumberedLines(3));
  d().Press(kKeyF4).Type("y");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 17, 20, "Printer Error", Attr(15, 1));
}

}  // namespace
}  // namespace taplog::testing
