// The text codec and the CSV and JSON writers and readers.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "csv_io.h"
#include "json_io.h"
#include "text_codec.h"

namespace taplog::tool {
namespace {

// ---------------------------------------------------------------- codec

TEST(TextCodec, CodePageBytesAndUtf8GoBothWays) {
  // Each pair is checked in both directions, so bytes and utf8 must be exact counterparts; a
  // character that only comes in as a plainer one does not belong here.
  struct Case {
    std::string bytes, utf8;
  } cases[] = {
      {"plain ASCII ~", "plain ASCII ~"},
      {"caf\x82", "caf\xC3\xA9"},                      // é
      {"\x94\x81\xE1", "\xC3\xB6\xC3\xBC\xC3\x9F"},    // ö ü ß
      {"\xAB\xAC", "\xC2\xBD\xC2\xBC"},                // ½ ¼
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
      {"\x9C\xF8\xFF", "\xC2\xA3\xC2\xB0\xC2\xA0"},    // £ ° no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8) << c.utf8;
    std::string back, error;
    EXPECT_TRUE(Utf8ToCp437(c.utf8, back, error)) << error;
    EXPECT_EQ(back, c.bytes) << c.utf8;
  }
  // Every byte but the control bytes goes out and comes back.
  std::string all;
  // The counter is an int because a char could not reach 256 and the loop would not end. Leaving
  // out 0x00 to 0x1F and 0x7F makes 223 bytes; that they come back the same shows that no two of
  // them share a character.
  for (int code = 0x20; code < 256; ++code)
    if (code != 0x7F) all += static_cast<char>(code);
  std::string back, error;
  ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(all), back, error)) << error;
  EXPECT_EQ(back, all);
}

// Control bytes another program stored leave as the screen shows them, so
// no control character is written; a NUL is a blank.
TEST(TextCodec, ControlBytesLeaveAsTheirGlyphsAndANulAsABlank) {
  EXPECT_EQ(Cp437ToUtf8("\x1B[2J\x07"), "\u2190[2J\u2022");
  EXPECT_EQ(Cp437ToUtf8("line\nbreak\ttab\r"), "line\u25D9break\u25CBtab\u266A");
  // The length 11 is given because a plain literal would end at the NUL: 3 letters, the NUL, 6
  // letters and 0x7F.
  EXPECT_EQ(Cp437ToUtf8(std::string("nul\0inside\x7F", 11)), "nul inside\u2302");
  for (int code = 0; code < 256; ++code) {
    const std::string out = Cp437ToUtf8(std::string(1, static_cast<char>(code)));
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would pass
    // as less than 0x20; ch >= 0 keeps them out of the check.
    for (char ch : out) EXPECT_FALSE((ch >= 0 && ch < 0x20) || ch == 0x7F) << code;
  }
}

// Nothing read gives a control byte: neither a control character nor a
// glyph that stands for one.
TEST(TextCodec, RefusesControlCharactersAndTheGlyphsOfControlBytes) {
  struct Case {
    // A control character is named by its code point, with a word for the commoner ones. A glyph
    // is refused with the byte it stands for: U+266A would be stored as 0x0D, a carriage return
    // inside a field.
    std::string utf8, error;
  } cases[] = {
      {std::string("nul\0", 4), "U+0000 (NUL) is a control character; no field holds one"},
      {"a\tb", "U+0009 (tab) is a control character; no field holds one"},
      {"two\nlines", "U+000A (line break) is a control character; no field holds one"},
      {"cr\r", "U+000D (line break) is a control character; no field holds one"},
      {"\x1B[2J", "U+001B (escape) is a control character; no field holds one"},
      {"bell\x07", "U+0007 is a control character; no field holds one"},
      {"del\x7F", "U+007F is a control character; no field holds one"},
      {"caf\xC3\xA9\x1F", "U+001F is a control character; no field holds one"},
      {"\u263A", "U+263A \"\u263A\" stands for the control byte 0x01 in code page 437; no field holds one"},
      {"la \u266A", "U+266A \"\u266A\" stands for the control byte 0x0D in code page 437; no field holds one"},
      {"\u2190", "U+2190 \"\u2190\" stands for the control byte 0x1B in code page 437; no field holds one"},
      {"\u00A7 4", "U+00A7 \"\u00A7\" stands for the control byte 0x15 in code page 437; no field holds one"},
      {"\u2302", "U+2302 \"\u2302\" stands for the control byte 0x7F in code page 437; no field holds one"},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(Utf8ToCp437(c.utf8, bytes, error)) << c.utf8;
    EXPECT_EQ(error, c.error);
  }
  // Starts at 1 because a NUL leaves as a blank, which is read back as an ordinary blank. The
  // other control bytes leave as glyphs, and those are refused, so a field that holds one can be
  // written out but not read in again. 0x7F is covered by the U+2302 case above.
  for (int code = 1; code < 0x20; ++code) {
    std::string bytes, error;
    EXPECT_FALSE(Utf8ToCp437(Cp437ToUtf8(std::string(1, static_cast<char>(code))), bytes, error))
        << code;
  }
}

// A character the code page lacks comes in as its plain form, as typed.
TEST(TextCodec, TakesAMissingLetterAsItsBaseLetterAndTypographicSignsAsPlainOnes) {
  struct Case {
    // Only what the code page lacks is replaced: the é of the last case keeps its own byte 0x82
    // while the curly quotes round it become plain ones. The literal is split before "caf" because
    // c is a hex digit and would be drawn into the escape \x9C.
    std::string utf8, bytes;
  } cases[] = {
      {"P\xC3\xA3o", "Pao"},                                  // Pão
      {"\xC5\x91\xC4\x8D\xC5\x81\xC3\x98", "ocLO"},           // őčŁØ
      {"Rock \xE2\x80\x99n\xE2\x80\x99 Roll \xE2\x80\x93 1", "Rock 'n' Roll - 1"},  // ’ –
      {"\xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D", "\"caf\x82\""},  // “café”: é is its own
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_TRUE(Utf8ToCp437(c.utf8, bytes, error)) << error;
    EXPECT_EQ(bytes, c.bytes) << c.utf8;
  }
}

// What a message shows of a file's text never acts on the terminal.
TEST(TextCodec, ShownTextNamesWhatWouldActOnTheTerminal) {
  struct Case {
    // ShownText has no error to return, so whatever it is given gets a form: a character the code
    // page lacks, such as €, stays as it is, a C1 control is named by its code point, and a byte
    // that is no UTF-8 by its value. In "\x9B" "2J\xC3" the 2J between two such bytes is kept.
    std::string utf8, shown;
  } cases[] = {
      {"TITLE", "TITLE"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // café €
      {"\x1B[2J\x07", "\u2190[2J\u2022"},                       // ESC, BEL as their glyphs
      {"\xC2\x9B" "2J", "U+009B2J"},                               // a C1 CSI
      {"\x9B" "2J\xC3", "0x9B2J0xC3"},                             // bytes that are no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.utf8), c.shown) << c.utf8;
}

TEST(TextCodec, RefusesTextTheCodePageCannotHoldAndBrokenUtf8) {
  struct Case {
    // The message repeats the character only if it can be shown. Broken UTF-8 is refused as a
    // whole, even where the bits would give a character: decoded loosely, C0 A9 would be ")", and
    // ED A0 80 would be U+D800.
    std::string utf8, error;
  } cases[] = {
      {"5 \xE2\x82\xAC", "U+20AC \"\xE2\x82\xAC\" has no code page 437 character"},  // €
      {"\xE6\x97\xA5", "U+65E5 \"\xE6\x97\xA5\" has no code page 437 character"},    // 日
      {"\xC2\x9B" "2J", "U+009B has no code page 437 character"},  // a C1 control, not echoed
      {"\xC3", "not valid UTF-8 text"},            // cut short
      {"\xC0\xA9", "not valid UTF-8 text"},        // overlong
      {"\xED\xA0\x80", "not valid UTF-8 text"},    // a surrogate
      {"\xFF", "not valid UTF-8 text"},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(Utf8ToCp437(c.utf8, bytes, error)) << c.utf8;
    EXPECT_EQ(error, c.error);
  }
}

// ---------------------------------------------------------------- readers

struct Collected : RowSink {
  // Grows with each Column call, and its size is the width of the next row, so a reader has to
  // announce a column before the first row that uses it.
  std::vector<std::string> columns;
  std::vector<int> lines;
  std::vector<std::vector<std::string>> rows;  // values by column, "<none>" when absent
  std::vector<std::string> faults;             // "line: message"
  void Column(int column, const std::string& name, int) override {
    // Columns must be numbered from 0 without a gap, because Row uses these numbers as indexes.
    EXPECT_EQ(column, static_cast<int>(columns.size()));
    columns.push_back(name);
  }
  void Row(const SourceRow& row) override {
    std::vector<std::string> values(columns.size(), "<none>");
    // values and columns run side by side: values[i] belongs in column columns[i], so a row may
    // leave columns out or give them in another order.
    for (size_t i = 0; i < row.values.size(); ++i) values[size_t(row.columns[i])] = row.values[i];
    rows.push_back(values);
    lines.push_back(row.line);
  }
  void RowFault(int line, int, const std::string& message) override {
    faults.push_back(std::to_string(line) + ": " + message);
  }
};

bool ReadText(const std::string& text, bool json, Collected& sink, std::string& error) {
  // fmemopen wants a buffer that is not const and reads from it in place, so the copy has to live
  // until the file is closed.
  std::string copy = text;
  FILE* file = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "r");
  const bool ok = json ? ReadJson(file, sink, error) : ReadCsv(file, sink, error);
  std::fclose(file);
  return ok;
}

// Each value is a trap for a writer or reader: the separator, quotes at the edge and inside, both
// kinds of line break, blanks that might be trimmed, a backslash that JSON has to escape. The NUL
// needs the explicit length 5, or "x" would be lost.
const std::vector<std::string> kAwkwardValues = {
    "plain", "", "comma, inside", "quote \" inside", "\"quoted\"", "line\nbreak",
    "crlf\r\nbreak", "  leading", "trailing  ", " ", "back\\slash", "tab\tinside",
    "caf\xC3\xA9 \xE2\x95\x94", std::string("nul\0x", 5), "=SUM(A1)"};

TEST(CsvAndJson, EveryAwkwardValueSurvivesTheWriterAndTheReader) {
  for (const bool json : {false, true}) {
    std::vector<std::string> columns;
    for (size_t i = 0; i < kAwkwardValues.size(); ++i) columns.push_back("C" + std::to_string(i));
    std::string text;
    if (json) {
      // AppendJsonObject writes a single object; the brackets and the comma between records are
      // the caller's to add.
      text = "[\n";
      AppendJsonObject(columns, kAwkwardValues, text);
      text += ",\n";
      // The column names serve as the values of a second, plain row; it shows that the reader is
      // back in step after the awkward one.
      AppendJsonObject(columns, columns, text);
      text += "\n]\n";
    } else {
      // The first record is the header, so the same call writes column names and values.
      AppendCsvRecord(columns, text);
      AppendCsvRecord(kAwkwardValues, text);
      AppendCsvRecord(columns, text);
    }
    Collected sink;
    std::string error;
    ASSERT_TRUE(ReadText(text, json, sink, error)) << error;
    EXPECT_EQ(sink.columns, columns);
    ASSERT_EQ(sink.rows.size(), 2u) << json;
    EXPECT_EQ(sink.rows[0], kAwkwardValues) << json;
    EXPECT_EQ(sink.rows[1], columns);
    // In CSV the second row begins after the line breaks inside the first.
    const std::vector<int> lines = json ? std::vector<int>{2, 3} : std::vector<int>{2, 5};
    EXPECT_EQ(sink.lines, lines);
  }
}

TEST(Csv, WritesRfc4180AndQuotesOnlyWhatNeedsIt) {
  std::string text;
  // The empty field gets no quotes, but a leading blank does. A quote inside is doubled, a line
  // break inside stays a bare \n, and only the end of the record is \r\n.
  AppendCsvRecord({"a", "b,c", "d\"e", "", " f", "g\nh"}, text);
  EXPECT_EQ(text, "a,\"b,c\",\"d\"\"e\",,\" f\",\"g\nh\"\r\n");
}

TEST(Csv, ValuesASpreadsheetWouldRunAsFormulasAreGuardedBothWays) {
  struct Case {
    // The guard is one more quote in front of a formula sign, also when quotes already stand
    // before it. Were "'=x" left alone, taking the guard off would turn it into "=x"; as "''=x" it
    // comes back whole. "'quoted" has no sign after its quote, so neither direction touches it.
    std::string value, guarded;
  } cases[] = {
      {"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"}, {"-1", "'-1"}, {"@x", "'@x"},
      {"\tx", "'\tx"},         {"\rx", "'\rx"}, {"'=x", "''=x"}, {"''-", "'''-"},
      {"plain", "plain"},      {"'quoted", "'quoted"}, {"", ""}, {"'", "'"},
      {"  =spaced", "  =spaced"}, {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GuardFormula(c.value), c.guarded) << c.value;
    EXPECT_EQ(UnguardFormula(c.guarded), c.value) << c.guarded;
  }
}

TEST(Csv, ReadsLineEndsOfEitherKindAByteOrderMarkAndSkipsEmptyLines) {
  Collected sink;
  std::string error;
  ASSERT_TRUE(ReadText("\xEF\xBB\xBFTAPENO,TITLE\n\n1,A\r\n2,\"B\"\n\n3,C", false, sink, error))
      << error;
  // A byte order mark that was not skipped would become part of the first name, and TAPENO would
  // not be found.
  EXPECT_EQ(sink.columns, (std::vector<std::string>{"TAPENO", "TITLE"}));
  EXPECT_EQ(sink.rows, (std::vector<std::vector<std::string>>{{"1", "A"}, {"2", "B"}, {"3", "C"}}));
  EXPECT_EQ(sink.lines, (std::vector<int>{3, 4, 6}));
}

TEST(Csv, NamesTheLineOfEachFault) {
  struct Case {
    std::string text;
    bool read;
    std::string error;
    std::vector<std::string> faults;
  } cases[] = {
      {"A,B\n1,2\n1,2,3\n4\n", true, "", {"3: 3 values, the header names 2 columns",
                                            "4: 1 values, the header names 2 columns"}},
      {"A,B\n1,2\n1,x\"y\n", false,
       "line 3: not CSV: a quote inside an unquoted field, or text after a closing quote", {}},
      {"A,B\n1,\"2\"x\n", false,
       "line 2: not CSV: a quote inside an unquoted field, or text after a closing quote", {}},
      {"A,B\n1,2\n3,\"open\nstill open\n", false,
       "line 3: a quoted field is not closed by the end of the file", {}},
      {"", false, "line 1: the file is empty (the first line names the columns)", {}},
  };
  for (const Case& c : cases) {
    Collected sink;
    std::string error;
    EXPECT_EQ(ReadText(c.text, false, sink, error), c.read) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(sink.faults, c.faults) << c.text;
  }
}

TEST(Json, TakesNumbersAndNullAsTextAndFaultsWhatIsNoText) {
  const std::string text =
      "[\n"
      "{\"TAPENO\": 12, \"COST\": 19.95, \"TITLE\": null},\n"
      "{\"TAPENO\": true},\n"
      "{\"TAPENO\": [1, 2], \"TITLE\": {\"x\": 1}},\n"
      "{\"TAPENO\": \"1\", \"TAPENO\": \"2\"},\n"
      "\"not an object\",\n"
      "[\"a list\"],\n"
      "{\"TAPENO\": \"fine\"}\n"
      "]";
  Collected sink;
  std::string error;
  ASSERT_TRUE(ReadText(text, true, sink, error)) << error;
  EXPECT_EQ(sink.rows, (std::vector<std::vector<std::string>>{{"12", "19.95", ""},
                                                                {"fine", "<none>", "<none>"}}));
  EXPECT_EQ(sink.lines, (std::vector<int>{2, 8}));
  EXPECT_EQ(sink.faults, (std::vector<std::string>{
                             "3: TAPENO: true is not a text",
                             "4: TAPENO: a list is not a text; TITLE: an object is not a text",
                             "5: TAPENO is given twice",
                             "6: an element that is a value, not a record object",
                             "7: an element that is a list, not a record object"}));
}

TEST(Json, StopsAtWhatIsNotJsonWithItsLine) {
  struct Case {
    std::string text;
    std::string errorStart;
  } cases[] = {
      {"[\n{\"A\": \"1\"},\n{\"A\": x}\n]", "line 3: not JSON: "},
      {"[\n{\"A\": \"1\"}\n", "line 3: not JSON: "},
      {"{\"A\": \"1\"}", "line 1: the file holds no list of records"},
      {"\"text\"", "line 1: the file holds no list of records"},
      {"", "line 1: not JSON: "},
      {"[\"\xC3\"]", "line 1: not JSON: "},  // broken UTF-8
  };
  for (const Case& c : cases) {
    Collected sink;
    std::string error;
    EXPECT_FALSE(ReadText(c.text, true, sink, error)) << c.text;
    // substr from 0 copes with an error shorter than the expected start: it returns what there is,
    // and the comparison fails without an exception.
    EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
  }
}

}  // namespace
}  // namespace taplog::tool
