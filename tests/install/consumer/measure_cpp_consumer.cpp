// A C++ program of someone else's that uses an installed measurement library through
// tolvuxu_measure.hpp alone, built as C++17 with every conversion warning an error.
#include <stdio.h>

#include <array>
#include <string>

#include <tolvuxu_measure.hpp>

int main() {
  // A cosine at bin 2 of 8 samples, a rate of 1000 a second: its peak at 250.
  const std::array<double, 8> cosine = {1.0, 0.0, -1.0, 0.0, 1.0, 0.0, -1.0, 0.0};
  tolvuxu::measure::SpectrumOptions options;
  options.peaks = 1;
  options.sampleRate = 1000.0;
  const tolvuxu::measure::Spectrum spectrum = tolvuxu::measure::findPeaks(cosine, options);

  std::string refusal = "nothing";
  try {
    (void)tolvuxu::measure::findPeaks(std::array<double, 6>{}, options);
  } catch (const tolvuxu::measure::Error& error) {
    refusal = std::string(error.codeName()) + ", " + tolvuxu::measure::describeStatus(error.status());
  }
  printf("tolvuxu measure %s from C++: peak at %.17g, 6 samples refused with %s\n", tolvm_version(),
         spectrum.peaks.at(0).frequency, refusal.c_str());
  return 0;
}
