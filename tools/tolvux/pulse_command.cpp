// tolvux pulse: the transitions and pulses of a two-level waveform by IEEE Std 181, as the
// measurement library finds them.
#include <string>
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// Starts from the defaults of PulseSettings and overwrites what the command line gives, so an
// option left out keeps its default. Both runPulse and pulseOfFile read their settings here, which
// keeps a single run and a batch alike.
PulseSettings readSettings(const CommandLine& commandLine) {
  PulseSettings settings;
  settings.bins = commandLine.integer("--bins", settings.bins, INT32_MIN);
  // pulseReport hands levels to the library only when there are exactly two, so any other count
  // has to be refused here rather than dropped there without a word.
  if (const std::optional<std::vector<double>> levels = commandLine.numbers("--levels")) {
    if (levels->size() != 2) commandLine.fail("--levels takes two numbers, LOW,HIGH");
    settings.levels = *levels;
  }
  // pulseReport reads entries 0, 1 and 2 of references without looking at the size, so
  // settings.references must hold three values.
  if (const std::optional<std::vector<double>> references = commandLine.numbers("--reference-levels")) {
    if (references->size() != 3) commandLine.fail("--reference-levels takes three percentages, LOW,MID,HIGH");
    settings.references = *references;
  }
  if (const std::optional<double> band = commandLine.number("--state-band")) settings.stateBand = *band;
  // Without the option the window is 0, which the help text describes as seeking aberrations up to
  // the neighbouring transitions.
  settings.window = commandLine.integer("--window", 0, 0);
  // A rate that was not given has to stay empty, because pulseOf takes the file's rate only when
  // this one is unset.
  settings.rate = readRate(commandLine);
  settings.nanPolicy = readNanPolicy(commandLine);
  return settings;
}

// The pulses of one file, at the rate it states when the command line gives none.
Report pulseOf(const CommandLine& commandLine, const std::string& path, PulseSettings settings) {
  const Series samples = readSamplesOf(commandLine, path);
  // settings is this call's own copy, so the rate of one file does not carry over to the next file
  // of a batch. A rate from the command line wins over the file's; when neither gives one, the
  // rate stays empty and the report leaves out its figures in seconds.
  if (!settings.rate) settings.rate = samples.sampleRate;
  return pulseReport(samples, settings);
}

// The run on a single file: the options are read first, then the operands are checked, and only
// then is front() taken, which needs at least one operand.
std::vector<Report> runPulse(const CommandLine& commandLine) {
  const PulseSettings settings = readSettings(commandLine);
  commandLine.requireOperands(1, "one FILE");
  return {pulseOf(commandLine, commandLine.operands().front(), settings)};
}

// The options are read once, and the returned function is then called with each path. It holds its
// own copy of the settings but only a reference to commandLine, which must therefore outlive it.
FileReport pulseOfFile(const CommandLine& commandLine) {
  const PulseSettings settings = readSettings(commandLine);
  return [&commandLine, settings](const std::string& path) { return pulseOf(commandLine, path, settings); };
}

}  // namespace

// The initialisers are matched to the members of Command by position, so their order matters. Of
// the two functions at the end, runPulse makes the report of one file and pulseOfFile returns a
// function to be applied to a path. The defaults quoted in the help are plain text: a default
// changed in PulseSettings or in the library has to be changed here as well.
const Command kPulseCommand = {
    "pulse",
    "FILE... | FOLDER",
    "transitions and pulses by IEEE Std 181: durations, slew rates, aberrations, widths, period",
    "The transitions and pulses of a two-level waveform by IEEE Std 181. The low and high state levels\n"
    "come from a histogram of --bins bins (each the centre of its most populated bin), or are given by\n"
    "--levels. Each state has a band of --state-band percent of the amplitude either side of its level;\n"
    "a transition runs from the last sample in one state's band to the first in the other's. The\n"
    "reference levels (10, 50 and 90 percent of the amplitude above the low state by default) are\n"
    "crossed at instants interpolated linearly between the samples around them: the first crossing of\n"
    "the mid level, and of the others the ones nearest it. The transition duration runs from the low\n"
    "reference instant to the high one (or back), the slew rate is the levels' difference over it.\n"
    "Preshoot, overshoot and undershoot are the extremes beyond the initial state before a transition,\n"
    "and beyond and short of the final state after it, in percent of the amplitude, sought up to the\n"
    "neighbouring transitions or over --window samples beyond each side. A pulse's width runs from a\n"
    "transition's mid instant to the next one's, a period to the next like one's. Times are in samples,\n"
    "and in seconds with --rate (or a WAV file's rate).",
    withBatchOptions(withSampleOptions({{"--bins", "N", "histogram bins for the state levels (default 100, at most 16777216)"},
                                        {"--levels", "LOW,HIGH", "the state levels, in place of the histogram's"},
                                        {"--reference-levels", "L,M,H", "reference levels, percent of the amplitude (default 10,50,90)"},
                                        {"--state-band", "P", "each state's band, percent of the amplitude either side (default 2)"},
                                        {"--window", "N", "aberrations over N samples beyond each side (default: to the neighbours)"},
                                        {"--rate", "HZ", "sample rate, for times in seconds"}})),
    runPulse,
    pulseOfFile,
};

// Copies the settings into the library's options, makes the one library call through callMeasure,
// and lays the result out as a report: summary fields first, then a table with a row for each
// transition. No figure is computed here; the code only chooses keys, labels, order and which
// figures appear.
Report pulseReport(const Series& samples, const PulseSettings& settings) {
  tolvuxu::measure::PulseOptions options;
  options.bins = settings.bins;
  // Without two given levels, low and high of the options stay as the library initialises them.
  if (settings.levels.size() == 2) {
    options.low = settings.levels[0];
    options.high = settings.levels[1];
  }
  options.lowReference = settings.references[0];
  options.midReference = settings.references[1];
  options.highReference = settings.references[2];
  options.stateBand = settings.stateBand;
  options.window = settings.window;
  options.sampleRate = settings.rate;
  options.nanPolicy = settings.nanPolicy;
  const tolvuxu::measure::Pulses pulses =
      callMeasure(samples, [&] { return tolvuxu::measure::pulses(samples.values, options); });
  // This one flag decides every field and column in seconds, so they appear together or not at
  // all.
  const bool rated = settings.rate.has_value();

  Report report = reportOn("pulse", "transitions and pulses (IEEE Std 181) of", samples);
  report.fields = {{"samples", "samples", pulses.samples}};
  // A bin count above zero is taken as the sign that the histogram chose the state levels.
  // Otherwise the count is left out and the labels below say that the levels were given.
  if (pulses.bins > 0) report.fields.push_back({"bins", "histogram bins", int64_t{pulses.bins}});
  if (rated) report.fields.push_back({"rate", "sample rate", *settings.rate});
  // Only the labels depend on where the levels came from; the keys stay the same, so a program
  // reading the JSON finds "low" and "high" either way. The cast of the transition count is needed
  // because a size_t has no single alternative of Field::Value to convert to.
  const std::vector<Field> levels = {
      {"low", pulses.bins > 0 ? "low state" : "low state (given)", pulses.low},
      {"high", pulses.bins > 0 ? "high state" : "high state (given)", pulses.high},
      {"amplitude", "amplitude", pulses.amplitude},
      {"low_reference", "low reference level", pulses.lowReference},
      {"mid_reference", "mid reference level", pulses.midReference},
      {"high_reference", "high reference level", pulses.highReference},
      {"band", "state band (either side)", pulses.band},
      {"transitions", "transitions", static_cast<int64_t>(pulses.transitions.size())},
      {"rising", "rising", pulses.risingCount},
      {"falling", "falling", pulses.fallingCount},
  };
  report.fields.insert(report.fields.end(), levels.begin(), levels.end());
  // Each time in samples, followed by the same in seconds when there is a rate.
  auto time = [&](const char* key, const char* label, double inSamples, double inSeconds) {
    report.fields.push_back({key, std::string(label) + " (mean, samples)", inSamples});
    // The key "rise_time" thus gives the member "rise_time" and, with a rate, "rise_time_s" after
    // it.
    if (rated) report.fields.push_back({std::string(key) + "_s", std::string(label) + " (mean, s)", inSeconds});
  };
  time("rise_time", "rise time", pulses.riseTime, pulses.riseTimeSeconds);
  time("fall_time", "fall time", pulses.fallTime, pulses.fallTimeSeconds);
  report.fields.push_back({"rising_slew_rate", "rising slew rate (mean, a sample)", pulses.risingSlewRate});
  report.fields.push_back({"falling_slew_rate", "falling slew rate (mean, a sample)", pulses.fallingSlewRate});
  report.fields.push_back({"preshoot", "preshoot (mean, % of amplitude)", pulses.preshoot});
  report.fields.push_back({"overshoot", "overshoot (mean, % of amplitude)", pulses.overshoot});
  report.fields.push_back({"undershoot", "undershoot (mean, % of amplitude)", pulses.undershoot});
  report.fields.push_back({"positive_pulses", "positive pulses", pulses.positivePulses});
  time("positive_width", "positive width", pulses.positiveWidth, pulses.positiveWidthSeconds);
  report.fields.push_back({"negative_pulses", "negative pulses", pulses.negativePulses});
  time("negative_width", "negative width", pulses.negativeWidth, pulses.negativeWidthSeconds);
  report.fields.push_back({"periods", "periods", pulses.periods});
  time("period", "period", pulses.period, pulses.periodSeconds);
  // The key is "frequency" in both cases and only the label names the unit. A program reading the
  // JSON can tell Hz from cycles a sample by whether the member "rate" is present.
  if (rated) {
    report.fields.push_back({"frequency", "frequency (Hz)", pulses.frequencyHz});
  } else {
    report.fields.push_back({"frequency", "frequency (a sample)", pulses.frequency});
  }

  // rowFields in report.cpp sums up only tables keyed "coefficients" or "peaks", so in a batch's
  // CSV or aligned table a pulse report gives its fields alone.
  report.tableKey = "transitions";
  report.tableTitle = "transitions, instants in samples, aberrations in % of the amplitude";
  // A Column holds a whole vector, so the transitions are turned from records into one vector a
  // column. Each pass of the loop appends once to every vector, which keeps them equally long, as
  // the rendering needs. The vectors in seconds are filled even without a rate and are then not
  // added to the report.
  std::vector<int64_t> polarity, start, end;
  std::vector<double> low, mid, high, duration, durationSeconds, slew, slewSeconds, preshoot, overshoot, undershoot,
      width, period;
  for (const tolvuxu::measure::Transition& t : pulses.transitions) {
    polarity.push_back(t.polarity);
    start.push_back(t.start);
    end.push_back(t.end);
    low.push_back(t.lowInstant);
    mid.push_back(t.midInstant);
    high.push_back(t.highInstant);
    duration.push_back(t.duration);
    durationSeconds.push_back(t.durationSeconds);
    slew.push_back(t.slewRate);
    slewSeconds.push_back(t.slewRateSeconds);
    preshoot.push_back(t.preshoot);
    overshoot.push_back(t.overshoot);
    undershoot.push_back(t.undershoot);
    width.push_back(t.width);
    period.push_back(t.period);
  }
  // The order of these calls is the order of the columns in print. The element type of each vector
  // selects the alternative of cells, integers for the first three and doubles for the rest. With
  // no transitions the columns are still added, so the table prints its headings with no rows
  // under them.
  report.columns.push_back({"polarity", "polarity", std::move(polarity)});
  report.columns.push_back({"start", "start", std::move(start)});
  report.columns.push_back({"end", "end", std::move(end)});
  report.columns.push_back({"low_instant", "low instant", std::move(low)});
  report.columns.push_back({"mid_instant", "mid instant", std::move(mid)});
  report.columns.push_back({"high_instant", "high instant", std::move(high)});
  report.columns.push_back({"duration", "duration", std::move(duration)});
  if (rated) report.columns.push_back({"duration_s", "duration (s)", std::move(durationSeconds)});
  report.columns.push_back({"slew_rate", "slew rate (a sample)", std::move(slew)});
  if (rated) report.columns.push_back({"slew_rate_s", "slew rate (a second)", std::move(slewSeconds)});
  report.columns.push_back({"preshoot", "preshoot", std::move(preshoot)});
  report.columns.push_back({"overshoot", "overshoot", std::move(overshoot)});
  report.columns.push_back({"undershoot", "undershoot", std::move(undershoot)});
  report.columns.push_back({"width", "width", std::move(width)});
  report.columns.push_back({"period", "period", std::move(period)});
  return report;
}

}  // namespace tolvux::internal
