// Labels and index cards for continuous tractor-feed stock at 6 lines an
// inch. Every item takes exactly its stock's pitch in lines, each ending in
// CR LF (the paper is never advanced with a form feed), and no line is
// wider than the stock holds: NORMAL prints at 10 characters an inch,
// COMPRESSED at about 17, and then sends the LabelCodes first.
//
//   stock              size (in)      pitch  text lines  width N / C
//   spine label        5.75 x 0.67      4        3          55 / 95
//   face label         3.06 x 1.83     11       10          29 / 50
//   over-under label   spine over face 15    3 + 1 + 10     55 / 95
//   3x5 index card     5 x 3           18       15          48 / 82
//   4x6 index card     6 x 4           24       21          58 / 100
//
// A label is made for one tape, from all its recordings in tape-counter
// order; a card for one recording. The last lines of a card stay free for
// the card file's notch. Control characters in the fields print as blanks.
#pragma once

#include <string>
#include <vector>

#include "config/configuration.h"
#include "records/code_tables.h"
#include "reports/printout.h"

namespace taplog {

enum class LabelKind { Spine, Face, OverUnder, Card3x5, Card4x6 };

struct LabelStock {
  int pitch;      // lines from the top of one item to the next
  int textLines;  // lines that may hold text, from the top
  int width;      // characters a line may hold
};

LabelStock StockOf(LabelKind kind, LabelFormatKind format);

// True for the cards, which are made one per recording.
bool IsCard(LabelKind kind);

// The pitch lines of one item (without line ends): a tape's recordings for a
// label, one recording for a card.
std::vector<std::string> LabelLines(LabelKind kind, const std::vector<TapeRecord>& records,
                                    const CodeTables& codes, LabelFormatKind format);

// The printout: the PrinterCodes, in COMPRESSED the LabelCodes after them,
// then the items; nothing closes it.
Printout LabelPrintout(LabelKind kind, const Settings& settings, const CodeTables& codes);

// Pieces the labels, the cards and the insurance report share.
// A category or origin name as a label shows it: "(S)ci-Fi" -> "Sci-Fi".
std::string DisplayName(const std::string& name);
// The rating code as a short text: G, PG, PG-13, R, X, NR.
std::string ShortRating(char code);
// A field's text, blanks at both ends removed, control characters blanked.
std::string FieldText(const TapeRecord& record, FieldId field);
// The words of text in lines of at most width, at most maxLines of them; a
// word longer than a line is cut.
std::vector<std::string> WrapText(const std::string& text, int width, int maxLines);

}  // namespace taplog
