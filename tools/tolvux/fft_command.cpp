// tolvux fft: the real FFT of one series, bin by bin.
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

std::vector<Report> runFft(const CommandLine& commandLine) {
  FftSettings settings;
  settings.rate = readRate(commandLine);
  settings.nanPolicy = readNanPolicy(commandLine);
  const Series samples = readSamples(commandLine);
  if (!settings.rate) settings.rate = samples.sampleRate;
  return {fftReport(samples, settings)};
}

}  // namespace

const Command kFftCommand = {
    "fft",
    "FILE",
    "real FFT, bin by bin",
    "The forward, unnormalised transform Xk of N samples, N a power of two: the real and imaginary\n"
    "parts of bins 0 to N/2 (the bins above N/2 are their complex conjugates). With --rate each bin's\n"
    "frequency k * rate / N is shown.",
    withSampleOptions({kRateOption}),
    runFft,
};

Report fftReport(const Series& samples, const FftSettings& settings) {
  const int64_t count = static_cast<int64_t>(samples.values.size());
  // A NaN or an infinity spreads over every bin: the library's rule for one, before the transform.
  callMeasure(samples, [&] { tolvuxu::measure::checkNanPolicy(samples.values, settings.nanPolicy, "fft"); });
  // The transform refuses a count that is no power of two.
  const std::vector<double> packed =
      callLibrary(samples.where(), countOf(samples.values.size(), "sample") + " (it takes a power of two)",
                  [&] { return tolvuxu::realFFT(samples.values, tolvuxu::NanPolicy::kPropagate); });

  // The packed half-spectrum Re X0, Re X1, ..., Re X(N/2), Im X(N/2-1), ..., Im X1, unpacked into
  // bins; bins 0 and N/2 are real.
  const int64_t half = count / 2;
  std::vector<double> re(packed.begin(), packed.begin() + half + 1);
  std::vector<double> im(static_cast<size_t>(half + 1), 0.0);
  for (int64_t k = 1; k < half; ++k) im[static_cast<size_t>(k)] = packed[static_cast<size_t>(count - k)];

  Report report = reportOn("fft", "real FFT of", samples);
  report.fields = {{"samples", "samples", count}};
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.tableKey = "bins";
  report.tableTitle = "bins from 0 to N/2";
  const std::vector<int64_t> bins = indicesBelow(half + 1);
  report.columns.push_back(binColumn(bins));
  if (settings.rate) report.columns.push_back(frequencyColumn(bins, count, *settings.rate));
  report.columns.push_back({"re", "re", std::move(re)});
  report.columns.push_back({"im", "im", std::move(im)});
  return report;
}

}  // namespace tolvux::internal
