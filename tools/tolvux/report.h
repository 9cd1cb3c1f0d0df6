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
  // Why the figure has no value, in the library's words; empty when it has one. Such a figure is null
  // in JSON, "no value" in a table, and its reason is printed beside the report's figures.
  std::string unavailable = {};
};

struct Column {
  std::string key;
  std::string heading;
  std::variant<std::vector<double>, std::vector<int64_t>> cells;
  // Why the column's cells have no value; empty when they have. Such cells are null in JSON and
  // "no value" in a table, and the reason is printed with those of the fields.
  std::string unavailable = {};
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

// The figures without a value, those of one reason together in the order first met: each group's
// keys (or labels) joined by ", ", and the reason.
struct UnavailableGroup {
  std::vector<std::string> names;
  std::string reason;
};
std::vector<UnavailableGroup> unavailableGroups(const std::vector<Field>& fields, bool labels);
// The report's fields, and after them a field for each column without a value (its key, its heading
// for a label, and its reason): what the groups above are formed from.
std::vector<Field> figuresOf(const Report& report);

// One file of a batch: its report, or the message of its failure.
struct Row {
  std::string file;
  Report report;
  std::string error;
};

// A batch's rows. With --json one object a line: the object that a run on that file alone prints,
// table included, with the member "file" first (a failed file: "file", "command" and "error").
// Otherwise an aligned table under one heading of the members' keys, or with --csv a heading line
// and a line a file (RFC 4180 quoting), a report's table summed up in members of their own (a
// polynomial's coefficients c0, c1, ... and their uncertainties u0, ...; a spectrum's strongest
// peak). The columns are every key in the order first met; the figures without a value have their
// reasons in the column "unavailable", and a failed file its message in the column "error".
std::string renderRows(const std::vector<Row>& rows, OutputStyle style);

using tolvuxu::measure::text::appendJsonString;

}  // namespace tolvux::internal

#endif  // TOLVUX_REPORT_H
