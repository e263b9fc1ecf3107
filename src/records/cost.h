// COST, what a recording cost: one reading of the stored text for every
// place that shows or adds it (the record form, the statistics, the
// insurance report), so a recording is worth the same everywhere.
//
// The value of a COST text is the number it begins with (LeadingNumberText:
// blanks in front skipped, a sign, digits with one point, an exponent),
// rounded half up to cents; a text that does not begin with a number is
// worth 0.
#pragma once

#include <cstdint>
#include <string>

namespace taplog {

// COST as the form shows and stores it: the value in the picture "####.##";
// a value too large for it begins with "%".
std::string CostText(const std::string& text);

// The value in cents, as CostText shows it but without its limit: a value
// of 10,000,000 or more either way (more than the seven characters of COST
// hold without an exponent) counts as 0, so that no total of the 2^32 - 1
// records a catalogue may have can overflow.
int64_t CostInCents(const std::string& text);

// Cents as text, right-justified in mask ("####.##", ",#######.##"); a value
// too wide for it is marked with "%" (FormatNumber).
std::string CentsText(int64_t cents, const std::string& mask);

}  // namespace taplog
