// What a subcommand found, kept apart from how it is printed: labelled values, and at most one table
// of columns. One report is printed as an aligned table for people or as a JSON object for programs.
#ifndef TOLVUX_REPORT_H
#define TOLVUX_REPORT_H

#include <stdint.h>

#include <string>
#include <variant>
#include <vector>

#include "numbers.h"

namespace tolvux::internal {

struct Field {
  std::string key;    // the JSON member
  std::string label;  // the table's words for it
  std::variant<double, int64_t, std::string> value;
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
  std::vector<Field> fields;
  std::string tableKey;    // the JSON member that holds the columns
  std::string tableTitle;  // the line above the table
  std::vector<Column> columns;  // all of the same length
};

struct OutputStyle {
  bool json = false;
  Notation notation = Notation::kShortest;
};

// The reports as text for standard output: tables one after another, or in JSON one object for a
// single report and an array of them for several.
std::string render(const std::vector<Report>& reports, OutputStyle style);

}  // namespace tolvux::internal

#endif  // TOLVUX_REPORT_H
