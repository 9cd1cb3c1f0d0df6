// The text reader: the input is parsed as it streams in, 64 KiB at a time, so that memory holds the
// numbers kept and little else. Numbers are separated by white space and commas (or by the one
// delimiter asked for), new lines end rows, and a '#' starts a comment that runs to the end of its
// line. A first line whose first field does not start as a number does is the header line, whose
// fields name the columns. Without a column chosen, a text of several columns is refused.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>

#include "boundary.h"
#include "capture.h"
#include "message_text.h"
#include "number_text.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace tolvuxu::measure::internal {

using namespace tolvuxu::measure::text;
namespace {

constexpr int kEndOfInput = -1;

// The bytes of one input in blocks of a fixed size: the text is never held whole.
class ByteStream {
 public:
  explicit ByteStream(const std::string& path) : buffer_(std::make_unique<char[]>(kBlock)) {
    if (path == "-") {
#if defined(_WIN32)
      // The bytes as they are: no CR LF translation, and no end of input at a Ctrl-Z.
      _setmode(_fileno(stdin), _O_BINARY);
#endif
      name_ = "<stdin>";
      file_ = stdin;
      return;
    }
    name_ = path;
    file_ = fopen(path.c_str(), "rb");
    if (file_ == nullptr) fail(TOLVM_ERROR_BAD_INPUT, path + ": cannot be opened: " + strerror(errno));
    owned_ = true;
  }
  ~ByteStream() {
    if (owned_) fclose(file_);
  }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  const std::string& name() const { return name_; }

  int next() {
    if (at_ == end_ && !refill()) return kEndOfInput;
    return static_cast<unsigned char>(buffer_[at_++]);
  }

  // The bytes read but not yet taken, and taking `count` of them: a run of digits is copied at once.
  std::string_view buffered() const { return {buffer_.get() + at_, end_ - at_}; }
  void take(size_t count) { at_ += count; }

 private:
  static constexpr size_t kBlock = size_t{1} << 16;

  bool refill() {
    if (finished_) return false;
    at_ = 0;
    end_ = fread(buffer_.get(), 1, kBlock, file_);
    if (end_ < kBlock) {
      if (ferror(file_)) fail(TOLVM_ERROR_BAD_INPUT, name_ + ": cannot be read: " + strerror(errno));
      finished_ = true;
    }
    return end_ != 0;
  }

  std::unique_ptr<char[]> buffer_;
  std::string name_;
  FILE* file_ = nullptr;
  bool owned_ = false;
  bool finished_ = false;
  size_t at_ = 0;
  size_t end_ = 0;
};

enum class ByteClass : unsigned char {
  kNumber,     // can belong to a number: digits, letters, signs, the point
  kText,       // printable but never in a number: it may stand in a header line's names
  kControl,    // never in text
  kSeparator,  // ends a field
  kBlank,      // around a field, ignored
  kNewLine,
  kComment,
};

using ByteClasses = std::array<ByteClass, 256>;

ByteClasses classesFor(const TextLayout& layout) {
  ByteClasses classes{};
  for (int c = 0; c < 256; ++c) {
    classes[c] = c < 0x20 || c == 0x7F ? ByteClass::kControl : ByteClass::kText;
  }
  for (int c = '0'; c <= '9'; ++c) classes[c] = ByteClass::kNumber;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = ByteClass::kNumber;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = ByteClass::kNumber;
  for (unsigned char c : {'+', '-', '.', '_', '(', ')'}) classes[c] = ByteClass::kNumber;
  if (layout.decimalComma) classes[','] = ByteClass::kNumber;
  classes['\n'] = ByteClass::kNewLine;
  classes['#'] = ByteClass::kComment;
  const std::optional<char>& delimiter = layout.delimiter;
  if (!delimiter && !layout.decimalComma) {
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f', ','}) classes[c] = ByteClass::kSeparator;
  } else if (!delimiter || *delimiter == ' ') {
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) classes[c] = ByteClass::kSeparator;
  } else {
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) classes[c] = ByteClass::kBlank;
    classes[static_cast<unsigned char>(*delimiter)] = ByteClass::kSeparator;
  }
  return classes;
}

// A field longer than this is not a number, and a field with a byte that no number holds is known
// not to be one once it is as long as a message shows: neither is read further.
constexpr size_t kLongestField = 4096;
constexpr size_t kShownField = 41;
constexpr size_t kLongestHeader = size_t{1} << 20;
constexpr size_t kListedNames = 8;  // the names a message lists of a header line

std::string place(const std::string& name, int64_t line) { return name + ":" + std::to_string(line); }

// A field that would be a number with its comma read as the decimal point ("1,5" under the delimiter
// ';') is named as such: read as two numbers, or passed over, it would give a wrong answer.
[[noreturn]] void failNotANumber(const std::string& name, int64_t line, std::string_view text,
                                 DecimalMark mark = DecimalMark::kPoint) {
  std::string message = place(name, line) + ": " + quoted(text) + " is not a number";
  if (mark == DecimalMark::kPoint && text.find(',') != std::string_view::npos &&
      parseNumber(text, DecimalMark::kComma).error == NumberError::kNone) {
    message += "; for a decimal comma, read it with --decimal-comma";
  }
  fail(TOLVM_ERROR_BAD_INPUT, message);
}

double numberOf(const std::string& name, int64_t line, std::string_view text, DecimalMark mark) {
  const ParsedNumber number = parseNumber(text, mark);
  if (number.error == NumberError::kNotANumber) failNotANumber(name, line, text, mark);
  if (number.error == NumberError::kOutOfRange) {
    fail(TOLVM_ERROR_BAD_INPUT, place(name, line) + ": " + quoted(text) + " is out of the range of doubles");
  }
  return number.value;
}

// A header field as it names a column: without the blanks and the double quotes around it.
std::string nameOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// What the scanner finds, kept as the columns ask: every number, or the chosen columns of each line.
class Collector {
 public:
  Collector(std::string name, std::vector<ColumnChoice> columns)
      : name_(std::move(name)), choices_(std::move(columns)), series_(std::max<size_t>(1, choices_.size())),
        onThisLine_(choices_.size()), seen_(choices_.size()) {
    for (CapturedSeries& one : series_) one.source = name_;
    for (const ColumnChoice& choice : choices_) numbers_.push_back(choice.number);
  }

  void header(int64_t line, const std::vector<std::string>& fields) {
    headerLine_ = line;
    std::string joined;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (f != 0) joined += ',';
      joined += nameOf(fields[f]);
    }
    for (CapturedSeries& one : series_) {
      one.headerLine = line;
      one.header = joined;
    }
    if (choices_.empty() && fields.size() > 1) {
      std::string listed;
      for (size_t f = 0; f < fields.size() && f < kListedNames; ++f) {
        if (f != 0) listed += ", ";
        listed += quoted(nameOf(fields[f]));
      }
      if (fields.size() > kListedNames) listed += ", ...";
      fail(TOLVM_ERROR_BAD_INPUT, place(name_, line) + ": the header line names " + std::to_string(fields.size()) +
                                       " columns (" + listed + "); choose one with --column");
    }
    for (size_t i = 0; i < choices_.size(); ++i) {
      if (choices_[i].name.empty()) continue;
      int32_t found = 0;
      for (size_t f = 0; f < fields.size(); ++f) {
        if (nameOf(fields[f]) != choices_[i].name) continue;
        if (found != 0) {
          fail(TOLVM_ERROR_BAD_INPUT, place(name_, line) + ": the header line names " + choices_[i].describe() +
                                           " twice, as columns " + std::to_string(found) + " and " +
                                           std::to_string(f + 1));
        }
        found = static_cast<int32_t>(f + 1);
      }
      if (found == 0) {
        std::string names;
        for (const std::string& field : fields) names += (names.empty() ? "" : ", ") + quoted(nameOf(field));
        fail(TOLVM_ERROR_BAD_INPUT,
             place(name_, line) + ": the header line has no " + choices_[i].describe() + " (it names " + names + ")");
      }
      numbers_[i] = found;
    }
    for (size_t i = 0; i < choices_.size(); ++i) {
      const size_t at = static_cast<size_t>(numbers_[i]) - 1;
      if (at < fields.size()) series_[i].name = nameOf(fields[at]);
    }
  }

  // Whether the field at `index` of a line is read: every one for every number, else the chosen
  // ones, so that a column of time stamps or notes beside them is passed over.
  bool wants(int64_t index) const {
    if (choices_.empty()) return true;
    for (const int32_t number : numbers_) {
      if (number == 0 || number == index + 1) return true;
    }
    return false;
  }

  void field(int64_t line, int64_t index, std::optional<double> value) {
    if (choices_.empty()) {
      if (value) keep(series_[0], *value, line);
      return;
    }
    if (!namesResolved()) {
      fail(TOLVM_ERROR_BAD_INPUT, place(name_, line) + ": no header line names the columns, so " +
                                       unresolved().describe() + " cannot be found");
    }
    for (size_t i = 0; i < numbers_.size(); ++i) {
      if (numbers_[i] != index + 1) continue;
      if (!value) fail(TOLVM_ERROR_BAD_INPUT, place(name_, line) + ": " + choices_[i].describe() + " is empty");
      onThisLine_[i] = *value;
      seen_[i] = true;
    }
  }

  void lineEnd(int64_t line, int64_t fields, std::string_view noun, bool delimited) {
    if (fields == 0) return;
    if (choices_.empty()) {
      if (fieldsALine_ == 0) {
        fieldsALine_ = fields;
        firstLineOfNumbers_ = line;
      }
      listing_ = listing_ || fields != fieldsALine_ || !delimited;
      ++linesOfNumbers_;
      return;
    }
    for (size_t i = 0; i < numbers_.size(); ++i) {
      if (!seen_[i]) {
        std::string which = "no " + choices_[i].describe();
        if (!choices_[i].name.empty()) which += " (column " + std::to_string(numbers_[i]) + ")";
        fail(TOLVM_ERROR_BAD_INPUT, place(name_, line) + ": " + which + ": the line holds " + std::to_string(fields) +
                                         " " + std::string(noun) + (fields == 1 ? "" : "s"));
      }
    }
    for (size_t i = 0; i < numbers_.size(); ++i) {
      keep(series_[i], onThisLine_[i], line);
      seen_[i] = false;
    }
  }

  std::vector<CapturedSeries> finish(int64_t lastLine) {
    // Lines that all hold the same count of fields, more than one, split by commas, semicolons or
    // tabs are columns: read as one series they would be interleaved. A single line ("1,2,3,4"), lines
    // of varying counts and numbers split by blanks alone (a listing wrapped over lines) are one series.
    if (choices_.empty() && linesOfNumbers_ > 1 && fieldsALine_ > 1 && !listing_) {
      fail(TOLVM_ERROR_BAD_INPUT, place(name_, firstLineOfNumbers_) + ": " + std::to_string(fieldsALine_) +
                                       " columns per line; choose one with --column");
    }
    if (series_.front().values.empty()) {
      const std::string what =
          headerLine_ != 0 ? "the input holds no numbers below its header line" : "the input holds no numbers";
      fail(TOLVM_ERROR_BAD_INPUT, place(name_, lastLine) + ": " + what);
    }
    return std::move(series_);
  }

 private:
  bool namesResolved() const {
    for (int32_t number : numbers_) {
      if (number == 0) return false;
    }
    return true;
  }
  const ColumnChoice& unresolved() const {
    for (size_t i = 0; i < numbers_.size(); ++i) {
      if (numbers_[i] == 0) return choices_[i];
    }
    return choices_.front();
  }

  // Grows the series' storage by doubling, so that it holds about 8 bytes a number, and says what the
  // storage was for when it cannot be had.
  void keep(CapturedSeries& series, double value, int64_t line) {
    std::vector<double>& values = series.values;
    if (values.size() == values.capacity()) {
      const size_t wanted = values.empty() ? size_t{1} << 12 : values.capacity() * 2;
      try {
        values.reserve(wanted);
      } catch (const std::bad_alloc&) {
        fail(TOLVM_ERROR_OUT_OF_MEMORY, place(name_, line) + ": out of memory: " + std::to_string(wanted * sizeof(double)) +
                                         " bytes for the numbers read, " + std::to_string(values.size()) + " so far");
      } catch (const std::length_error&) {
        fail(TOLVM_ERROR_OUT_OF_MEMORY, place(name_, line) + ": more numbers than memory can hold (" +
                                         std::to_string(values.size()) + " so far)");
      }
    }
    values.push_back(value);
    series.lastLine = line;
    // Where a refusal of a NaN or an infinity among the samples can name the line it stands on.
    if (series.firstNonFiniteLine == 0 && !isfinite(value)) series.firstNonFiniteLine = line;
  }

  std::string name_;
  std::vector<ColumnChoice> choices_;
  std::vector<int32_t> numbers_;  // the chosen columns by number, 0 for a name not yet found
  std::vector<CapturedSeries> series_;
  std::vector<double> onThisLine_;
  std::vector<bool> seen_;
  int64_t headerLine_ = 0;
  // Without a column chosen: the fields of the first line of numbers, whether the lines make a
  // listing rather than columns, and how many lines hold numbers.
  int64_t fieldsALine_ = 0;
  int64_t firstLineOfNumbers_ = 0;
  bool listing_ = false;  // a line of another count, or one split by blanks alone
  int64_t linesOfNumbers_ = 0;
};

// Reads the stream field by field. The first line that holds anything after the skipped ones is told
// a header line or a line of numbers by its first field, once that field has ended; every field of a
// line of numbers is parsed when it ends, and a header line's fields are kept as its names.
class Scanner {
 public:
  Scanner(ByteStream& stream, const TextLayout& layout, Collector& collector)
      : stream_(stream), classes_(classesFor(layout)), everyDelimiterCounts_(layout.delimiter && *layout.delimiter != ' '),
        mark_(layout.decimalComma ? DecimalMark::kComma : DecimalMark::kPoint), skip_(layout.skip), collector_(collector) {}

  int64_t run() {
    int c = stream_.next();
    // The byte-order mark that spreadsheets write at the start of a UTF-8 file.
    if (c == 0xEF) {
      const int second = stream_.next();
      const int third = second == 0xBB ? stream_.next() : kEndOfInput;
      if (second != 0xBB || third != 0xBF) failNotANumber(stream_.name(), 1, "\xEF");
      c = stream_.next();
    }
    for (; c != kEndOfInput; c = stream_.next()) {
      lineHasBytes_ = true;
      if (skip_ > 0) {
        if (c == '\n') endLine();
        continue;
      }
      switch (classes_[static_cast<size_t>(c)]) {
        case ByteClass::kNumber: {
          const std::string_view rest = stream_.buffered();
          size_t length = 0;
          while (length < rest.size() && classes_[static_cast<unsigned char>(rest[length])] == ByteClass::kNumber) ++length;
          const char first = static_cast<char>(c);
          addToField(std::string_view(&first, 1));
          if (length != 0) addToField(rest.substr(0, length));
          stream_.take(length);
          break;
        }
        case ByteClass::kText:
        case ByteClass::kControl: {
          const char byte = static_cast<char>(c);
          foreign_ = true;
          // A header line's names may hold any printable text, never a control byte.
          control_ = control_ || classes_[static_cast<size_t>(c)] == ByteClass::kControl;
          addToField(std::string_view(&byte, 1));
          break;
        }
        case ByteClass::kBlank:
          if (fieldStarted_) ++pendingBlanks_;
          break;
        case ByteClass::kSeparator:
          lineDelimited_ = lineDelimited_ || (lineHasFields_ && (c == ',' || c == ';' || c == '\t'));
          if (everyDelimiterCounts_ || fieldStarted_) endField();
          lineHasFields_ = lineHasFields_ || everyDelimiterCounts_;
          break;
        case ByteClass::kNewLine:
          endLine();
          break;
        case ByteClass::kComment:
          endFieldsOfLine();
          while ((c = stream_.next()) != kEndOfInput && c != '\n') {
          }
          if (c == '\n') endLine();
          if (c == kEndOfInput) return finish();
          break;
      }
    }
    return finish();
  }

 private:
  // What the line being read is: the first one is undecided until its first field that holds
  // anything has ended.
  enum class LineKind { kUndecided, kHeader, kNumbers };

  void addToField(std::string_view bytes) {
    lineHasFields_ = true;
    fieldStarted_ = true;
    if (lineKind_ == LineKind::kNumbers && !collector_.wants(fields_)) return;
    if (pendingBlanks_ != 0) {
      field_.append(pendingBlanks_, ' ');
      pendingBlanks_ = 0;
      foreign_ = true;
    }
    field_ += bytes;
    if (lineKind_ == LineKind::kNumbers || control_) {
      if ((foreign_ && field_.size() >= kShownField) || field_.size() > kLongestField) {
        failNotANumber(stream_.name(), line_, field_);
      }
    } else if (headerBytes_ + field_.size() > kLongestHeader) {
      // Too long for a header line's names: what it is, its first field decides.
      if (lineKind_ == LineKind::kUndecided && startsAsNumber(field_)) failNotANumber(stream_.name(), line_, field_);
      fail(TOLVM_ERROR_BAD_INPUT, place(stream_.name(), line_) + ": a header line longer than " +
                                       std::to_string(kLongestHeader) + " bytes");
    }
  }

  void endField() {
    pendingBlanks_ = 0;
    if (control_) failNotANumber(stream_.name(), line_, field_);
    if (lineKind_ == LineKind::kUndecided && !field_.empty()) decideFirstLine();
    if (lineKind_ == LineKind::kHeader) {
      headerBytes_ += field_.size() + 1;
      headerNames_.push_back(field_);
    } else if (lineKind_ == LineKind::kNumbers) {
      numberField();
    }
    ++fields_;
    field_.clear();
    fieldStarted_ = false;
    foreign_ = false;
    control_ = false;
  }

  // The field just ended of a line of numbers: parsed when its column is read, passed over when not.
  void numberField() {
    if (!collector_.wants(fields_)) return;
    if (field_.empty()) {
      collector_.field(line_, fields_, std::nullopt);
      return;
    }
    if (foreign_) failNotANumber(stream_.name(), line_, field_, mark_);
    collector_.field(line_, fields_, numberOf(stream_.name(), line_, field_, mark_));
  }

  // A header line is a line of names whose first field does not start as a number does: a name that
  // happens to be a number ("ch,1,2") stays a name, and a malformed number ("1e", "+-1") on the
  // first line is refused as on any other. "inf" and "nan" are numbers, not names.
  void decideFirstLine() {
    const bool numbers = startsAsNumber(field_) || parseNumber(field_, mark_).error != NumberError::kNotANumber;
    if (!numbers) {
      lineKind_ = LineKind::kHeader;
      headerNames_.assign(static_cast<size_t>(fields_), std::string());
      headerBytes_ = static_cast<size_t>(fields_);
      return;
    }
    lineKind_ = LineKind::kNumbers;
    // The empty fields before this one, which a delimiter counts, are fields of a line of numbers.
    const std::string first = std::move(field_);
    const int64_t firstIndex = fields_;
    field_.clear();
    for (fields_ = 0; fields_ < firstIndex; ++fields_) numberField();
    field_ = first;
    if (!collector_.wants(fields_)) field_.clear();  // a field not read is never looked into
  }

  static bool startsAsNumber(std::string_view text) {
    const char c = text.empty() ? '\0' : text.front();
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  }

  // The last field of a line ends with it: with one delimiter a line "1;" holds an empty second field.
  void endFieldsOfLine() {
    if (fieldStarted_ || (everyDelimiterCounts_ && lineHasFields_)) endField();
  }

  void endLine() {
    if (skip_ > 0) {
      --skip_;
    } else {
      endFieldsOfLine();
      if (lineKind_ == LineKind::kHeader) {
        collector_.header(line_, headerNames_);
        headerNames_ = {};
        lineKind_ = LineKind::kNumbers;
      } else if (lineKind_ == LineKind::kUndecided && fields_ != 0) {
        // A first line of empty fields alone (";;"): a line of numbers without any.
        const int64_t count = fields_;
        lineKind_ = LineKind::kNumbers;
        for (fields_ = 0; fields_ < count; ++fields_) numberField();
        collector_.lineEnd(line_, fields_, "field", lineDelimited_);
      } else if (lineKind_ == LineKind::kNumbers) {
        collector_.lineEnd(line_, fields_, everyDelimiterCounts_ ? "field" : "number", lineDelimited_);
      }
    }
    ++line_;
    fields_ = 0;
    lineHasBytes_ = false;
    lineHasFields_ = false;
    lineDelimited_ = false;
  }

  // The line that messages about the whole input name: the last one that holds anything.
  int64_t finish() {
    if (lineHasBytes_) {
      endLine();
      return line_ - 1;
    }
    return line_ > 1 ? line_ - 1 : 1;
  }

  ByteStream& stream_;
  const ByteClasses classes_;
  const bool everyDelimiterCounts_;
  const DecimalMark mark_;
  int64_t skip_;
  Collector& collector_;
  std::string field_;  // the bytes of the field being read, when it is read
  bool fieldStarted_ = false;
  size_t pendingBlanks_ = 0;
  bool foreign_ = false;  // the field holds a byte that no number holds
  bool control_ = false;  // the field holds a byte that no text holds
  int64_t line_ = 1;
  int64_t fields_ = 0;  // fields ended on this line
  bool lineHasBytes_ = false;
  bool lineHasFields_ = false;
  bool lineDelimited_ = false;  // a comma, semicolon or tab stood between fields of the line
  LineKind lineKind_ = LineKind::kUndecided;
  std::vector<std::string> headerNames_;
  size_t headerBytes_ = 0;
};

std::vector<CapturedSeries> scan(const std::string& path, const TextLayout& layout, std::vector<ColumnChoice> columns) {
  ByteStream stream(path);
  Collector collector(stream.name(), std::move(columns));
  Scanner scanner(stream, layout, collector);
  const int64_t lastLine = scanner.run();
  return collector.finish(lastLine);
}

}  // namespace

std::string ColumnChoice::describe() const {
  return name.empty() ? "column " + std::to_string(number) : "column " + quoted(name);
}

std::vector<CapturedSeries> readText(const std::string& path, const TextLayout& layout, std::vector<ColumnChoice> columns) {
  return scan(path, layout, std::move(columns));
}

}  // namespace tolvuxu::measure::internal
