// The numbers of an input file or of standard input. The whole input is read at once, then scanned in
// one pass: numbers are separated by white space, commas and new lines, and a '#' starts a comment
// that runs to the end of its line.
#ifndef TOLVUX_INPUT_H
#define TOLVUX_INPUT_H

#include <stdint.h>

#include <string>
#include <vector>

namespace tolvux::internal {

struct Input {
  std::string name;  // as messages name it: the path as given, or <stdin>
  std::string text;
};

// The file at `path`, or standard input for "-".
Input readInput(const std::string& path);

// Numbers read from one input, with the place where they end for messages about them as a whole.
struct Series {
  std::vector<double> values;
  std::string source;
  int64_t lastLine = 1;  // the line of the last number

  // "source:line" of the last number, the place that messages about the whole series name.
  std::string where() const;
};

// Every number of the input in order, whatever the lines, or with a `column` above 0 that column
// (see readColumns). No number at all is bad input.
Series readSeries(const Input& input, int32_t column = 0);

// Column `column` (counted from 1) of every line that holds numbers: a line with fewer numbers is
// bad input, a line with more is fine. `columns` names several; one series is read for each.
std::vector<Series> readColumns(const Input& input, const std::vector<int32_t>& columns);

}  // namespace tolvux::internal

#endif  // TOLVUX_INPUT_H
