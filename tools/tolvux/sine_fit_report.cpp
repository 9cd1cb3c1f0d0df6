// tolvux sine --method fit: the time-domain sine fit of IEEE Std 1057 and 1241, three-parameter at a
// known frequency or four-parameter, as the measurement library computes it.
#include <string>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {

// Handles the time-domain half of the sine command: it checks which options belong to the fit,
// then runs the library's fit and reports it. readSineFitSettings runs for both methods and sets
// the flag by which the command later chooses sineFitReport. Whether a frequency was given decides
// the kind of fit: with one, the three-parameter fit; without, the four-parameter fit, which finds
// it.
void readSineFitSettings(const CommandLine& commandLine, SineSettings& settings) {
  if (const std::optional<std::string_view> method = commandLine.text("--method")) {
    if (*method == "fit") {
      settings.fit = true;
    } else if (*method != "spectral") {
      commandLine.fail("--method takes spectral or fit, not " + quoted(*method));
    }
  }
  settings.frequency = commandLine.number("--frequency");
  if (settings.fit) {
    // Asks whether each option was given, not what it holds: --harmonics 5 is refused although it
    // equals the default, as the fit would otherwise ignore it without a word.
    for (const char* spectral : {"--window", "--harmonics", "--fundamental", "--no-aliased-harmonics", "--records", "--length"}) {
      if (commandLine.has(spectral)) commandLine.fail(std::string(spectral) + " is the spectral method's; --method fit takes none");
    }
  } else if (settings.frequency) {
    commandLine.fail("--frequency is the fit's: give it with --method fit");
  }
}

Report sineFitReport(const Series& samples, const SineSettings& settings) {
  tolvuxu::measure::SineFitOptions options;
  options.frequency = settings.frequency;
  options.sampleRate = settings.rate;
  options.fullScale = samples.fullScale;
  options.fullScaleAmplitude = samples.fullScaleAmplitude.value_or(1.0);
  options.nanPolicy = settings.nanPolicy;
  const tolvuxu::measure::SineFit fit =
      callMeasure(samples, [&] { return tolvuxu::measure::sineFit(samples.values, options); });

  // Taken from the result and not from the settings, so the heading names the fit that was done.
  const char* method = fit.fourParameter ? "four-parameter" : "three-parameter";
  Report report = reportOn("sine", std::string("sine fit (IEEE Std 1057 and 1241, ") + method + ") of", samples);
  report.fields = {
      {"samples", "samples", fit.samples},
      {"method", "method", std::string(method) + " fit"},
  };
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"frequency_cycles_per_sample", "frequency (cycles a sample)", fit.frequency});
  if (settings.rate) report.fields.push_back({"frequency_hz", "frequency (Hz)", fit.frequencyHz});
  report.fields.push_back({"iterations", "frequency steps", int64_t{fit.iterations}});
  report.fields.push_back({"amplitude", "amplitude", fit.amplitude});
  report.fields.push_back({"offset", "offset", fit.offset});
  report.fields.push_back({"phase_radians", "phase (radians, of the cosine)", fit.phase});
  // A and B determine the amplitude and phase above: A = 3 and B = 4 give the amplitude 5 and the
  // phase -0.927, the angle of 3 - 4i.
  report.fields.push_back({"cosine_term", "cosine term A", fit.a});
  report.fields.push_back({"sine_term", "sine term B", fit.b});
  report.fields.push_back({"residual_rms", "residual RMS", fit.residualRms});
  report.fields.push_back({"enob_re_amplitude", "ENOB (bits, re the fitted peak to peak)", fit.enob});
  if (samples.fullScale) report.fields.push_back({"enob_re_full_scale", "ENOB (bits, re full scale)", fit.enobFullScale});
  return report;
}

}  // namespace tolvux::internal
