/*
 * Writes records as JSON objects and reads an array of them as a stream, without building the
 * document in memory. ReadJson puts the file behind a ChunkedInput, CountingIterator passes its
 * characters to nlohmann's parser, and RowHandler turns the parser's events into columns, rows and
 * row faults for the RowSink. The iterators count lines in the same ChunkedInput that the handler
 * reads its line numbers from. A handler method that returns false stops the parse and has set the
 * error text first.
 */
#include "json_io.h"

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace taplog::tool {
namespace {

using Json = nlohmann::json;

// The file in chunks, counting the lines of what the parser has taken.
struct ChunkedInput {
  std::FILE* file = nullptr;
  std::vector<char> buffer = std::vector<char>(1 << 16);
  size_t at = 0;
  size_t size = 0;
  int line = 1;
  bool failed = false;

  bool AtEnd() const { return at >= size; }
  // A read of nothing leaves at and size both 0, which AtEnd takes for the end; failed tells an
  // error from a true end.
  void Fill() {
    at = 0;
    size = std::fread(buffer.data(), 1, buffer.size(), file);
    if (size == 0 && std::ferror(file)) failed = true;
  }
};

// An input iterator over ChunkedInput for nlohmann's iterator adapter; every
// copy shares the one input, the end iterator has none.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  explicit CountingIterator(ChunkedInput* input = nullptr) : input_(input) {}
  reference operator*() const { return input_->buffer[input_->at]; }
  CountingIterator& operator++() {
    // The line break has to be counted before the step below, as Fill overwrites the buffer.
    if (input_->buffer[input_->at] == '\n') ++input_->line;
    // Refills as soon as the last character is passed, so at reaches size only when the file has
    // no more to give.
    if (++input_->at == input_->size) input_->Fill();
    return *this;
  }
  // Compares only whether both have ended, not their places. That is enough for the parser's test
  // against the end iterator.
  bool operator==(const CountingIterator& other) const { return Ended() == other.Ended(); }
  bool operator!=(const CountingIterator& other) const { return !(*this == other); }

 private:
  bool Ended() const { return input_ == nullptr || input_->AtEnd(); }
  ChunkedInput* input_;
};

// The nlohmann message without its "[json.exception...] parse error at line
// L, column C: " head, as the line is given in front of it anyway.
std::string ShortParseMessage(const std::string& what) {
  const size_t column = what.find("column ");
  const size_t colon = column == std::string::npos ? what.find(": ") : what.find(": ", column);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Follows the nesting by depth_: 1 is inside the outer array, 2 inside a record, and anything
// deeper is passed over. Faults in a record are gathered and reported at its end, so the reading
// goes on with the next.
class RowHandler : public nlohmann::json_sax<Json> {
 public:
  RowHandler(RowSink& sink, const ChunkedInput& input) : sink_(sink), input_(input) {}

  bool null() override { return Value(std::string()); }
  bool boolean(bool value) override { return NotText(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override { return Value(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Value(std::to_string(value)); }
  // Takes the number as written in the file, so 1.50 stays "1.50" and is not rounded or
  // reformatted.
  bool number_float(number_float_t, const string_t& text) override { return Value(text); }
  bool string(string_t& value) override { return Value(value); }
  bool binary(binary_t&) override { return NotText("binary data"); }

  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 1) return TopLevelNotArray();
    if (depth_ == 2) {
      row_.line = input_.line;
      // Counts elements of the array that are no objects too, so the number is the element's place
      // in the list.
      row_.number = ++rowNumber_;
      row_.columns.clear();
      row_.values.clear();
      rowFault_.clear();
      return true;
    }
    return Nested("an object");
  }
  bool end_object() override {
    // Depth 1 after the step down means a record has closed; a nested object closes at depth 2 or
    // more and only ends the skipping below.
    if (--depth_ == 1 && skipDepth_ == 0) EndRow();
    if (skipDepth_ > depth_) skipDepth_ = 0;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    if (depth_ == 1) {
      sawArray_ = true;
      return true;
    }
    if (depth_ == 2) {
      ++rowNumber_;
      sink_.RowFault(input_.line, rowNumber_, "an element that is a list, not a record object");
      // The fault is already reported; marking this depth keeps everything inside the list quiet
      // until it closes.
      skipDepth_ = depth_;
      return true;
    }
    return Nested("a list");
  }
  bool end_array() override {
    if (skipDepth_ == depth_) skipDepth_ = 0;
    --depth_;
    if (skipDepth_ > depth_) skipDepth_ = 0;
    return true;
  }
  bool key(string_t& name) override {
    if (InSkipped()) return true;
    auto found = columns_.find(name);
    if (found == columns_.end()) {
      // Columns are numbered by first appearance in the whole file, so a later record can still
      // add one. After TAPENO (0) and TITLE (1), a new name gets 2 and is announced before its
      // row.
      found = columns_.emplace(name, static_cast<int>(columns_.size())).first;
      seenInRow_.push_back(0);
      sink_.Column(found->second, name, input_.line);
    }
    key_ = found->second;
    // Pointers to the map's keys stay valid when it grows.
    keyName_ = &found->first;
    // The row number stands in for a flag, so nothing has to be cleared between records. Rows
    // count from 1, so the starting 0 matches none.
    if (seenInRow_[static_cast<size_t>(key_)] == rowNumber_) Fault(*keyName_ + " is given twice");
    seenInRow_[static_cast<size_t>(key_)] = rowNumber_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error_ = "line " + std::to_string(input_.line) + ": not JSON: " + ShortParseMessage(ex.what());
    return false;
  }

  bool SawArray() const { return sawArray_; }
  const std::string& Error() const { return error_; }

 private:
  bool InSkipped() const { return skipDepth_ != 0 && depth_ >= skipDepth_; }

  bool Value(const std::string& text) {
    if (depth_ == 0) return TopLevelNotArray();
    if (InSkipped()) return true;
    if (depth_ == 1) {
      ++rowNumber_;
      sink_.RowFault(input_.line, rowNumber_, "an element that is a value, not a record object");
      return true;
    }
    row_.columns.push_back(key_);
    row_.values.push_back(text);
    return true;
  }
  bool NotText(const std::string& what) {
    if (depth_ == 0) return TopLevelNotArray();
    if (InSkipped()) return true;
    // Value reports a bare element of the outer array and does not use the text there.
    if (depth_ == 1) return Value(what);
    Fault(*keyName_ + ": " + what + " is not a text");
    return true;
  }
  bool Nested(const char* what) {
    if (!InSkipped()) {
      Fault(*keyName_ + ": " + what + " is not a text");
      // Only the outermost list or object is a fault: {"A":[1,[2]]} gives one message for A, not
      // one for each level.
      skipDepth_ = depth_;
    }
    return true;
  }
  bool TopLevelNotArray() {
    error_ = "line " + std::to_string(input_.line) +
             ": the file holds no list of records (a JSON array of objects)";
    return false;
  }
  void Fault(const std::string& message) {
    if (!rowFault_.empty()) rowFault_ += "; ";
    rowFault_ += message;
  }
  void EndRow() {
    if (rowFault_.empty()) {
      sink_.Row(row_);
    } else {
      sink_.RowFault(row_.line, row_.number, rowFault_);
    }
  }

  RowSink& sink_;
  const ChunkedInput& input_;
  std::unordered_map<std::string, int> columns_;
  SourceRow row_;
  std::string rowFault_;
  std::string error_;
  std::vector<int> seenInRow_;  // per column: the last row that gave it
  // Points at some string from the start, so it is never null; key() sets it before a member's
  // value arrives.
  const std::string* keyName_ = &error_;
  int key_ = 0;
  int depth_ = 0;
  int skipDepth_ = 0;  // depth of a list or object being passed over
  int rowNumber_ = 0;
  bool sawArray_ = false;
};

void AppendHex4(unsigned value, std::string& out) {
  static const char* const kHex = "0123456789abcdef";
  out += "\\u00";
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

}  // namespace

void AppendJsonString(const std::string& text, std::string& out) {
  out += '"';
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
    // control characters.
    const auto code = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (code < 0x20) {
          AppendHex4(code, out);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendJsonObject(const std::vector<std::string>& columns,
                      const std::vector<std::string>& values, std::string& out) {
  out += '{';
  // Stops at the shorter of the two lists; what the longer one has beyond that is left out.
  for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(columns[i], out);
    out += ':';
    AppendJsonString(values[i], out);
  }
  out += '}';
}

bool ReadJson(std::FILE* file, RowSink& sink, std::string& error) {
  ChunkedInput input;
  input.file = file;
  // Needed before the iterator is made: with at and size both 0 the input would look ended at
  // once.
  input.Fill();
  RowHandler handler(sink, input);
  const bool parsed =
      Json::sax_parse(CountingIterator(&input), CountingIterator(), &handler);
  // Asked before the parse result, because a failed read looks to the parser like a file that
  // breaks off and would be reported as bad JSON.
  if (input.failed) {
    error = "the file cannot be read";
    return false;
  }
  if (!parsed) {
    error = handler.Error();
    return false;
  }
  if (!handler.SawArray()) {
    error = "line 1: the file holds no list of records (a JSON array of objects)";
    return false;
  }
  return true;
}

}  // namespace taplog::tool
