// What a subcommand found, kept apart from how it is printed: labelled values, and at most one table
// of columns. One report is printed as an aligned table for people or as a JSON object for programs.
#ifndef TOLVUX_REPORT_H
#define TOLVUX_REPORT_H

#include <stdint.h>

#include <string>
#include <variant>
#include <vector>

#include "json_text.h"
#include "number_text.h"

namespace tolvux::internal {

using tolvuxu::measure::text::appendNumber;
using tolvuxu::measure::text::formatNumber;
using tolvuxu::measure::text::Notation;

struct Field {
  using Value = std::variant<double, int64_t, std::string>;
  std::string key;    // the JSON member
  std::string label;  // the table's words for it
  Value value;
};

struct Column {
  std::string key;
  std::string heading;
  std::variant<std::vector<double>, std::vector<int64_t>> cells;
};

struct Report {
  std::string command;
  std::string source;  // where the data came from; JSON only, as the title names it
  std::string title;
  int64_t headerLine = 0;  // the input's header line that was passed over; 0 when it had none
  std::string header;      // its names joined by ","
  std::vector<Field> fields;
  std::string tableKey;    // the JSON member that holds the columns
  std::string tableTitle;  // the line above the table
  std::vector<Column> columns;  // all of the same length
};

struct OutputStyle {
  bool json = false;
  Notation notation = Notation::kShortest;
  bool csv = false;  // rows of comma-separated values, as a batch of files prints them
};

// The reports as text for standard output: tables one after another, or in JSON one object for a
// single report and an array of them for several.
std::string render(const std::vector<Report>& reports, OutputStyle style);

// One file of a batch: the fields of its report, or the message of its failure.
struct Row {
  std::string file;
  std::vector<Field> fields;
  std::string error;
};

// A batch's rows: an aligned table under one heading of the members' keys, a JSON object a line
// with --json, or with --csv a heading line and a line a file (RFC 4180 quoting). The columns are
// every key in the order first met; a failed file has its message in the column "error".
std::string renderRows(const std::vector<Row>& rows, OutputStyle style);

using tolvuxu::measure::text::appendJsonString;

}  // namespace tolvux::internal

#endif  // TOLVUX_REPORT_H
