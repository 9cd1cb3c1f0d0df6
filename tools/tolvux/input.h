// The numbers of an input file or of standard input, as the measurement library's capture readers
// give them: text with a header line, delimiters and columns, WAV files and raw binary frames. A
// failure of the library becomes the tool's, with the exit status for its code.
#ifndef TOLVUX_INPUT_H
#define TOLVUX_INPUT_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tolvuxu_measure.hpp"

namespace tolvux::internal {

// Numbers read from one input, with the place where they end for messages about them as a whole.
struct Series {
  std::vector<double> values;
  std::string source;
  int64_t lastLine = 1;  // the line of the last number; 0 for binary input, which has no lines
  bool fullScale = false;  // samples of a sound file, scaled so that full scale is 1.0, or --full-scale's
  std::optional<double> fullScaleAmplitude;  // --full-scale X: a sine of amplitude X is full scale
  std::optional<double> sampleRate;  // the rate a sound file states
  int64_t headerLine = 0;  // the header line passed over; 0 when there is none
  std::string header;      // its names joined by ","
  bool truncated = false;  // a WAV file shorter than its header declares, read as --allow-truncated asks
  int64_t declaredCount = -1;  // the frames such a file's header declares

  int64_t firstNonFiniteLine = 0;  // the line of the first NaN or infinity; 0: none, or binary input

  // "source:line" of the last number (the source alone for binary input), the place that messages
  // about the whole series name.
  std::string where() const;
  // The place of a failure of the measurement library on these samples: the line of the sample it
  // names (a NaN or an infinity refused), else where().
  std::string whereOf(const tolvuxu::measure::Error& error) const;
};

// A column by its number, counted from 1, or by its name in the header line. Neither: every number.
struct ColumnChoice {
  int32_t number = 0;
  std::string name;

  bool everyNumber() const { return number == 0 && name.empty(); }
};

// How the fields of a line are told apart, and how many lines come before the data.
struct TextLayout {
  // Absent: any run of white space and commas. ' ': any run of blanks. Else one field per
  // delimiter, blanks around a number ignored.
  std::optional<char> delimiter;
  int64_t skip = 0;  // lines passed over whole before the header line or the first number
  bool decimalComma = false;  // "1,5" is 1.5, and the default delimiter is white space alone
};

// The numbers of the file at `path`, or of standard input for "-": every number in order, or with a
// column chosen that column of every line that holds numbers (a line without it is bad input). No
// number at all is bad input. An .npy array is read as its columns by number.
Series readSeries(const std::string& path, const TextLayout& layout, const ColumnChoice& column);

// Several columns of one input in one pass; one series is read for each.
std::vector<Series> readColumns(const std::string& path, const TextLayout& layout,
                                const std::vector<ColumnChoice>& columns);

// The one series of a WAV file or of raw frames, as `options` choose it.
Series readCapturedSeries(const std::string& path, const tolvuxu::measure::CaptureOptions& options);

}  // namespace tolvux::internal

#endif  // TOLVUX_INPUT_H
