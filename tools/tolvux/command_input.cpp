// What the subcommands that read one series share: the input operand, --column, the title of a
// report and the columns of frequency bins.
#include "commands.h"

#include <math.h>

namespace tolvux::internal {

const OptionSpec kColumnOption = {"--column", "N", "read column N (from 1) of every line, not every number"};

const OptionSpec kRateOption = {"--rate", "HZ", "sample rate, for the frequency of each bin"};

std::optional<double> readRate(const CommandLine& commandLine) {
  const std::optional<double> rate = commandLine.number("--rate");
  if (rate && !(*rate > 0.0 && isfinite(*rate))) commandLine.fail("--rate takes a finite number above 0");
  return rate;
}

Series readSamples(const CommandLine& commandLine) {
  commandLine.requireOperands(1, "one FILE");
  const int32_t column = commandLine.integer("--column", 0, 1);
  return readSeries(readInput(commandLine.operands().front()), column);
}

std::vector<int64_t> indicesBelow(int64_t count) {
  std::vector<int64_t> bins(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) bins[static_cast<size_t>(k)] = k;
  return bins;
}

Column binColumn(const std::vector<int64_t>& bins) { return {"bin", "bin", bins}; }

Column frequencyColumn(const std::vector<int64_t>& bins, int64_t n, double rate) {
  std::vector<double> frequencies;
  frequencies.reserve(bins.size());
  for (const int64_t k : bins) frequencies.push_back(static_cast<double>(k) * rate / static_cast<double>(n));
  return {"frequency", "frequency (Hz)", std::move(frequencies)};
}

std::string countOf(size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

Report reportOn(std::string_view command, std::string_view what, const Series& samples) {
  Report report;
  report.command = command;
  report.source = samples.source;
  report.title = std::string(what) + " " + samples.source;
  return report;
}

}  // namespace tolvux::internal
