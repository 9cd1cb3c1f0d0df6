// tolvux demo: every subcommand on a waveform and a set of points of its own, so that it needs no file.
#include <stdint.h>

#include <vector>

#include "commands.h"

namespace tolvux::internal {
namespace {

constexpr int kSamples = 256;
constexpr int kHalfPeriod = 16;  // samples per level: 8 periods in the block
constexpr double kSampleRate = 1000.0;
constexpr int kExcerpt = 8;  // samples that the transform and the window are shown on
constexpr int kPoints = 11;

// Pseudo-noise from a 64-bit linear congruential generator: integers from -100 to 100 scaled to
// steps of `step`, the same on every machine since only integer arithmetic and one rounded
// multiplication make each value.
class PseudoNoise {
 public:
  double next(double step) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    const auto level = static_cast<int64_t>((state_ >> 40) % 201) - 100;
    return static_cast<double>(level) * step;
  }

 private:
  uint64_t state_ = 2025;
};

Series series(std::string source, std::vector<double> values) {
  Series made;
  made.lastLine = static_cast<int64_t>(values.size());
  made.values = std::move(values);
  made.source = std::move(source);
  return made;
}

// A two-level signal, 0.25 V and 2.75 V (a DC offset of 0.25 V under a 2.5 V step), with noise of up
// to 10 mV.
Series waveform() {
  PseudoNoise noise;
  std::vector<double> volts;
  for (int i = 0; i < kSamples; ++i) {
    const double level = (i / kHalfPeriod) % 2 == 0 ? 0.25 : 2.75;
    volts.push_back(level + noise.next(1e-4));
  }
  return series("the demo waveform", std::move(volts));
}

// A sensor's response y to stimuli x = 0 .. 10: 0.5 + 1.5 x + 0.02 x^2 with noise of up to 0.01.
std::pair<Series, Series> points() {
  PseudoNoise noise;
  std::vector<double> x;
  std::vector<double> y;
  for (int i = 0; i < kPoints; ++i) {
    const double stimulus = i;
    x.push_back(stimulus);
    y.push_back(0.5 + 1.5 * stimulus + 0.02 * stimulus * stimulus + noise.next(1e-4));
  }
  return {series("the demo points", std::move(x)), series("the demo points", std::move(y))};
}

std::vector<Report> runDemo(const CommandLine& commandLine) {
  if (!commandLine.operands().empty()) commandLine.fail("takes no FILE");
  const Series samples = waveform();
  const Series excerpt = series("the demo waveform's first " + std::to_string(kExcerpt) + " samples",
                                std::vector<double>(samples.values.begin(), samples.values.begin() + kExcerpt));
  const auto [x, y] = points();

  SpectrumSettings spectrum;
  spectrum.window = tolvuxu::measure::Window::kHanning;
  spectrum.rate = kSampleRate;
  SineSettings sine;
  sine.rate = kSampleRate;
  // Eight periods in 256 samples put the harmonics 8 bins apart: the four-term window's lobes of 4
  // bins each side keep them apart, the seven-term window's of 7 would not.
  sine.window = tolvuxu::measure::Window::kBlackmanHarris;
  FftSettings fft;
  fft.rate = kSampleRate;
  WindowSettings window;
  window.hanning = true;
  FitSettings quadratic;
  quadratic.order = 2;
  VersionSettings version;
  version.check = VersionRange{0x01004000u, 0x1260C000u};

  return {
      statsReport(samples, StatsSettings{}),
      spectrumReport(samples, spectrum),
      sineReport(samples, sine),
      fftReport(excerpt, fft),
      windowReport(excerpt, window),
      fitReport(x, y, FitSettings{}),
      fitReport(x, y, quadratic),
      versionReport(version),
  };
}

}  // namespace

const Command kDemoCommand = {
    "demo",
    "",
    "every subcommand on a built-in waveform and set of points",
    "Runs stats, spectrum (Hanning window, 1 kHz), sine (the sine-wave test through the four-term\n"
    "Blackman-Harris window, which reads the odd harmonics of the square wave as distortion), fft and\n"
    "window (on its first 8 samples) over a 256-sample two-level waveform with a DC offset and\n"
    "pseudo-noise, fit (line and quadratic) over 11 points, and version with the check of the\n"
    "library's own range. Needs no file.",
    {},
    runDemo,
};

}  // namespace tolvux::internal
