/*
 * Turns what the measurement library reads into the tool's own Series, and its errors into
 * Failure. The public readers all end in read(), which makes the one call of readCapture; those
 * for text get there through readText, which translates layout and columns into capture options.
 * Messages about a finished series then take their place from where() and whereOf().
 */
#include "input.h"

#include <utility>

#include "failure.h"

namespace tolvux::internal {
namespace {

namespace measure = tolvuxu::measure;

std::vector<Series> read(const std::string& path, const measure::CaptureOptions& options) {
  std::vector<measure::Series> captured;
  try {
    captured = measure::readCapture(path, options);
  } catch (const measure::Error& error) {
    // The message is passed on with no place added, as there is no series yet to name a line of.
    throw Failure(exitStatusFor(error.code()), error.what());
  }
  std::vector<Series> series;
  series.reserve(captured.size());
  for (measure::Series& one : captured) {
    Series made;
    made.values = std::move(one.samples);
    made.source = std::move(one.source);
    made.lastLine = one.lastLine;
    made.firstNonFiniteLine = one.firstNonFiniteLine;
    made.fullScale = one.fullScale;
    made.sampleRate = one.sampleRate;
    made.headerLine = one.headerLine;
    made.header = std::move(one.header);
    made.truncated = one.truncated;
    // -1 marks a count that was not declared, which keeps it apart from a declared count of 0.
    made.declaredCount = one.declaredCount ? *one.declaredCount : -1;
    series.push_back(std::move(made));
  }
  return series;
}

std::vector<Series> readText(const std::string& path, const TextLayout& layout, const std::vector<ColumnChoice>& columns) {
  measure::CaptureOptions options;
  // An .npy array's columns are read by number as a text's are; the library refuses text's layout for it.
  options.kind = measure::captureKindOf(path) == measure::CaptureKind::kNpy ? measure::CaptureKind::kNpy : measure::CaptureKind::kText;
  options.delimiter = layout.delimiter;
  options.skipLines = layout.skip;
  options.decimalComma = layout.decimalComma;
  for (const ColumnChoice& column : columns) options.columns.push_back({column.number, column.name});
  return read(path, options);
}

}  // namespace

std::string Series::where() const { return lastLine > 0 ? source + ":" + std::to_string(lastLine) : source; }

std::string Series::whereOf(const tolvuxu::measure::Error& error) const {
  // The sample named is the series' first that is not finite, whose line the capture kept.
  if (error.sample() >= 0 && firstNonFiniteLine > 0) return source + ":" + std::to_string(firstNonFiniteLine);
  return where();
}

Series readSeries(const std::string& path, const TextLayout& layout, const ColumnChoice& column) {
  std::vector<ColumnChoice> columns;
  // An empty list is how every number is asked for; a choice of number 0 and no name must not be
  // passed on as a column.
  if (!column.everyNumber()) columns.push_back(column);
  return std::move(readText(path, layout, columns).front());
}

std::vector<Series> readColumns(const std::string& path, const TextLayout& layout,
                                const std::vector<ColumnChoice>& columns) {
  return readText(path, layout, columns);
}

Series readCapturedSeries(const std::string& path, const tolvuxu::measure::CaptureOptions& options) {
  return std::move(read(path, options).front());
}

}  // namespace tolvux::internal
