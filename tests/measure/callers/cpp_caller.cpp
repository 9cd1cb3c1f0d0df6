// A C++ program on tolvuxu_measure.hpp alone: reads a capture as `tolvux` does and prints the figures
// of stats, spectrum, sine or fit as one JSON object with the tool's members (numbers as %a, "nan"
// and "inf" as strings), so that its bits can be held to the tool's. Takes the options of c_caller.c.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tolvuxu_measure.hpp"

namespace {

namespace measure = tolvuxu::measure;

// The parsed command line. Options stay as raw text keyed by their full spelling, and each command
// converts what it needs. A flag is stored with an empty value, so has() is the test for both
// kinds of option.
struct Arguments {
  std::string command;
  std::string path;
  std::map<std::string, std::string> values;  // "--bins" -> "50"
  bool has(const std::string& option) const { return values.count(option) != 0; }
  // Throws std::out_of_range for an option that was not given, so callers check has() first.
  const std::string& at(const std::string& option) const { return values.at(option); }
  // Callers mostly pass a field's own default as `otherwise`, so an absent option leaves the
  // library's default in place.
  int32_t integer(const std::string& option, int32_t otherwise) const {
    return has(option) ? static_cast<int32_t>(std::stol(at(option))) : otherwise;
  }
};

// Exits with 2, the status exitStatus gives an invalid argument. Being [[noreturn]], it lets
// callers carry on after a failed check without a return of their own.
[[noreturn]] void usage(const std::string& why) {
  fprintf(stderr, "measure_cpp_caller: %s\nusage: measure_cpp_caller stats|spectrum|sine|fit FILE [options]\n", why.c_str());
  exit(2);
}

// Sorts the arguments into options and operands in one pass, so options may stand before, between
// or after COMMAND and FILE. A repeated option keeps its last value. Whether an option means
// anything to the chosen command is not checked here.
Arguments parse(int argc, char** argv) {
  static const char* const valued[] = {"--column", "--columns", "--format", "--channel", "--bins",
                                       "--peaks", "--rate", "--window", "--harmonics", "--order",
                                       "--method", "--frequency", "--full-scale"};
  static const char* const flags[] = {"--hanning", "--all", "--no-interpolate", "--bin-power", "--residuals", "--scaled"};
  Arguments given;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    // A copy, because i moves on when a value is taken while this name is still compared with the
    // remaining options.
    const std::string argument = argv[i];
    bool known = false;
    for (const char* option : valued) {
      if (argument != option) continue;
      if (i + 1 == argc) usage("an option without its value");
      // Takes the next argument whatever it looks like, even one starting with "--". In "--bins
      // 50", i ends on "50", so the outer loop does not see 50 as an operand.
      given.values[argument] = argv[++i];
      known = true;
    }
    for (const char* flag : flags) {
      if (argument == flag) given.values[argument] = "";
      known = known || argument == flag;
    }
    if (known) continue;
    // Only a double dash marks an unknown option; an argument such as "-x" is kept as an operand.
    if (argument.rfind("--", 0) == 0) usage("an option it does not know: " + argument);
    operands.push_back(argument);
  }
  if (operands.size() != 2) usage("expects COMMAND FILE");
  given.command = operands[0];
  given.path = operands[1];
  return given;
}

// A column as the tool names it: a whole number from 1, anything else the header line's name.
measure::Column columnNamed(const std::string& text) {
  // The empty check matters: find_first_not_of also returns npos for empty text, which would then
  // reach stol and throw. So "3" becomes {3, {}}, while "time", "-1" and "" become {0, text}.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    return {static_cast<int32_t>(std::stol(text)), {}};
  }
  return {0, text};
}

// Turns the options into a capture request. The callers rely on the series coming back in the
// order of `columns`: fit takes the first as x and the second as y.
std::vector<measure::Series> readCapture(const Arguments& given, const std::vector<std::string>& columns) {
  measure::CaptureOptions options;
  // Giving a format is what selects a raw capture; without it the library's default kind stands.
  if (given.has("--format")) {
    options.kind = measure::CaptureKind::kRaw;
    options.rawFormat = given.at("--format");
  }
  options.channel = given.integer("--channel", options.channel);
  for (const std::string& column : columns) options.columns.push_back(columnNamed(column));
  return measure::readCapture(given.path, options);
}

// For the commands that work on a single series. Without --column the list stays empty, which
// leaves the choice of column to the library, and the first series returned is used. front() needs
// at least one series to be there.
measure::Series readOne(const Arguments& given) {
  std::vector<std::string> columns;
  if (given.has("--column")) columns.push_back(given.at("--column"));
  return readCapture(given, columns).front();
}

// The rate given, or the one the capture states.
std::optional<double> rateOf(const Arguments& given, const measure::Series& series) {
  // The option wins over the capture's own rate. The result can be empty, and the commands then
  // leave out the rate and each figure in frequency units.
  return given.has("--rate") ? std::optional<double>(std::stod(given.at("--rate"))) : series.sampleRate;
}

// --full-scale X: a sine of amplitude X is full scale; absent, the capture's own full scale, 1.0.
std::optional<double> fullScaleOf(const Arguments& given) {
  return given.has("--full-scale") ? std::optional<double>(std::stod(given.at("--full-scale"))) : std::nullopt;
}

// ---- JSON as the tool's --json --exact writes it ----

std::string numberText(double value) {
  // NaN and the infinities are handled before %a because the C library may spell them differently,
  // for example with a sign on a NaN.
  if (isnan(value)) return "\"nan\"";
  if (isinf(value)) return value < 0 ? "\"-inf\"" : "\"inf\"";
  char text[64];
  // Hexadecimal floating point writes the exact binary value, so two results compare equal as text
  // only if their bits agree; 0.5 commonly prints as 0x1p-1. JSON has no such number syntax, hence
  // the quotes around it.
  snprintf(text, sizeof text, "\"%a\"", value);
  return text;
}

// Makes a JSON string, quotes included. Bytes from 0x80 up pass through unchanged, so UTF-8 text
// stays as it was.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast keeps bytes from 0x80 up out of this branch where char is signed, since they
      // would otherwise be negative and compare below 0x20.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Collects one JSON object piece by piece as text that is already encoded; json() joins the
// pieces. Members appear in the order they were added, so the order of calls in each command is
// the order of the output. After the members come "unavailable", if anything was noted there, and
// then the table, if a column was added.
class Object {
 public:
  // The object's head, as the tool's: the command, the source, and the header line passed over.
  Object(const std::string& command, const measure::Series& series) {
    // These two members are added unconditionally, so members_ is never empty and json() can begin
    // the later sections with a comma.
    text("command", command);
    text("source", series.source);
    if (series.headerLine != 0) {
      integer("header_line", series.headerLine);
      text("header", series.header);
    }
  }
  void text(const std::string& key, const std::string& value) { member(key, quoted(value)); }
  void number(const std::string& key, double value) { member(key, numberText(value)); }
  void integer(const std::string& key, int64_t value) { member(key, std::to_string(value)); }
  // A figure that may have no value: null, and named with `why` in "unavailable"; why is empty when
  // it has one.
  void figure(const std::string& key, double value, const std::string& why) {
    // The value is looked at only when there is no reason against it; with a reason, whatever the
    // result holds in that field is ignored.
    if (why.empty()) return number(key, value);
    member(key, "null");
    unavailable_.push_back(quoted(key) + ": " + quoted(why));
  }

  // One column of the object's table, under `table`.
  // Cells without a value are null, with `why` in "unavailable".
  template <typename Row, typename Cell>
  void column(const std::string& table, const std::string& key, const std::vector<Row>& rows, Cell cell,
              const std::string& why = "") {
    // One reason covers the whole column and is filed under the column's key, not the table's
    // name.
    if (!why.empty()) unavailable_.push_back(quoted(key) + ": " + quoted(why));
    std::string cells = "[";
    // The type the cell function returns picks the cellText overload: a double becomes a quoted %a
    // string, an integer a plain number. With a reason given, the cell function is not called and
    // each row gives null, so three rows become [null, null, null]. No rows give [].
    for (size_t i = 0; i < rows.size(); ++i) cells += (i == 0 ? "" : ", ") + (why.empty() ? cellText(cell(rows[i])) : "null");
    columns_.push_back(quoted(key) + ": " + cells + "]");
    // An object has room for one table: each call overwrites the name, so all columns of an object
    // must be given the same one. A second table needs a second Object, as in fit.
    table_ = table;
  }

  // Can be called at any point and leaves the object unchanged.
  std::string json() const {
    std::string out = "{";
    for (size_t i = 0; i < members_.size(); ++i) out += (i == 0 ? "\n  " : ",\n  ") + members_[i];
    if (!unavailable_.empty()) {
      out += ",\n  \"unavailable\": {";
      for (size_t i = 0; i < unavailable_.size(); ++i) out += (i == 0 ? "\n    " : ",\n    ") + unavailable_[i];
      out += "\n  }";
    }
    if (!columns_.empty()) {
      out += ",\n  " + quoted(table_) + ": {";
      for (size_t i = 0; i < columns_.size(); ++i) out += (i == 0 ? "\n    " : ",\n    ") + columns_[i];
      out += "\n  }";
    }
    return out + "\n}";
  }

 private:
  void member(const std::string& key, const std::string& value) { members_.push_back(quoted(key) + ": " + value); }
  // One overload for each type the cell functions return, so int32_t and int64_t cells convert
  // without ambiguity.
  static std::string cellText(double value) { return numberText(value); }
  static std::string cellText(int64_t value) { return std::to_string(value); }
  static std::string cellText(int32_t value) { return std::to_string(value); }

  std::vector<std::string> members_;
  std::vector<std::string> unavailable_;
  std::string table_;
  std::vector<std::string> columns_;
};

// ---- The commands ----

std::string stats(const Arguments& given) {
  const measure::Series series = readOne(given);
  measure::StatisticsOptions options;
  options.bins = given.integer("--bins", options.bins);
  const measure::Statistics result = measure::statistics(series.samples, options);
  Object out("stats", series);
  out.integer("samples", result.samples);
  // The library keeps a reason for each figure, indexed by its enumerator. An empty one means the
  // figure has a value, which is how Object::figure reads it.
  const auto why = [&result](tolvm_statistics_figure figure) { return result.unavailable[figure]; };
  out.figure("mean", result.mean, why(TOLVM_STATISTICS_MEAN));
  out.figure("deviation", result.deviation, why(TOLVM_STATISTICS_DEVIATION));
  out.figure("dc", result.dc, why(TOLVM_STATISTICS_DC));
  out.figure("ac", result.ac, why(TOLVM_STATISTICS_AC));
  out.integer("bins", result.bins);
  out.figure("low", result.low, why(TOLVM_STATISTICS_LOW));
  out.figure("high", result.high, why(TOLVM_STATISTICS_HIGH));
  out.figure("amplitude", result.amplitude, why(TOLVM_STATISTICS_AMPLITUDE));
  out.figure("threshold", result.threshold, why(TOLVM_STATISTICS_THRESHOLD));
  out.figure("duty_cycle", result.dutyCycle, why(TOLVM_STATISTICS_DUTY_CYCLE));
  out.figure("sample_deviation", result.sampleDeviation, why(TOLVM_STATISTICS_SAMPLE_DEVIATION));
  out.figure("mean_uncertainty", result.meanUncertainty, why(TOLVM_STATISTICS_MEAN_UNCERTAINTY));
  out.integer("degrees_of_freedom", result.degreesOfFreedom);
  return out.json();
}

// The window --window names (--hanning for the Hanning window), else `otherwise`.
measure::Window windowOf(const Arguments& given, measure::Window otherwise) {
  // --hanning is tested first, so it wins over --window, whose text is then not looked at.
  if (given.has("--hanning")) return measure::Window::kHanning;
  if (!given.has("--window")) return otherwise;
  const std::string& window = given.at("--window");
  if (window == "hanning") return measure::Window::kHanning;
  if (window == "none") return measure::Window::kNone;
  if (window == "blackman-harris-4" || window == "blackman-harris") return measure::Window::kBlackmanHarris;
  // Tested with != so that unknown names stop here and only the seven-term name reaches the last
  // return.
  if (window != "blackman-harris-7") usage("--window takes blackman-harris-7, blackman-harris-4, hanning or none");
  return measure::Window::kBlackmanHarris7;
}

// Reports either the strongest bins or interpolated tones, depending on the options. Both paths
// share the settings and the table name but call different library functions and print different
// columns.
std::string spectrum(const Arguments& given) {
  const measure::Series series = readOne(given);
  measure::SpectrumOptions options;
  // Without a window option the spectrum is taken unwindowed, whereas sine falls back on the
  // library's own default window.
  options.window = windowOf(given, measure::Window::kNone);
  options.peaks = given.integer("--peaks", options.peaks);
  options.interpolate = !given.has("--no-interpolate");
  options.everyBin = given.has("--all");
  options.sampleRate = rateOf(given, series);
  const std::optional<double> fullScale = fullScaleOf(given);
  // Full scale applies if the capture states one or the option gives one. With --full-scale 2 the
  // amplitude is 2.0; with only the capture's, it is 1.0. The optional is tested for presence
  // here, not for its value.
  options.fullScale = series.fullScale || fullScale;
  options.fullScaleAmplitude = fullScale.value_or(1.0);
  Object out("spectrum", series);
  if (fullScale) out.number("full_scale", *fullScale);
  const std::string table = options.everyBin ? "bins" : "peaks";
  // Without a position between bins, or with every bin, the powers are the bins'.
  if (given.has("--bin-power") || options.everyBin || !options.interpolate) {
    const measure::Spectrum result = measure::findPeaks(series.samples, options);
    out.integer("samples", result.samples);
    if (options.sampleRate) out.number("rate", *options.sampleRate);
    out.number("dc_power", result.dcPower);
    using Peak = measure::Peak;
    out.column(table, "bin", result.peaks, [](const Peak& peak) { return peak.bin; });
    // Within this branch this holds only for --bin-power used without --all or --no-interpolate:
    // positions are then still interpolated, while the powers remain those of the bins.
    if (!options.everyBin && options.interpolate) {
      out.column(table, "position", result.peaks, [](const Peak& peak) { return peak.position; });
    }
    if (options.sampleRate) out.column(table, "frequency", result.peaks, [](const Peak& peak) { return peak.frequency; });
    out.column(table, "power", result.peaks, [](const Peak& peak) { return peak.power; });
    out.column(table, "db", result.peaks, [](const Peak& peak) { return peak.decibels; });
    return out.json();
  }
  // The default path. Each tone carries two powers, its bin's and its own, so the table has
  // "bin_power" beside "power".
  const measure::Tones result = measure::findTones(series.samples, options);
  out.integer("samples", result.samples);
  if (options.sampleRate) out.number("rate", *options.sampleRate);
  out.number("dc_power", result.dcPower);
  using Tone = measure::Tone;
  out.column(table, "bin", result.tones, [](const Tone& tone) { return tone.bin; });
  out.column(table, "position", result.tones, [](const Tone& tone) { return tone.position; });
  if (options.sampleRate) out.column(table, "frequency", result.tones, [](const Tone& tone) { return tone.frequency; });
  out.column(table, "bin_power", result.tones, [](const Tone& tone) { return tone.binPower; });
  out.column(table, "power", result.tones, [](const Tone& tone) { return tone.power; });
  out.column(table, "db", result.tones, [](const Tone& tone) { return tone.decibels; });
  return out.json();
}

// sine --method fit: the time-domain sine fit.
std::string sineFit(const Arguments& given) {
  const measure::Series series = readOne(given);
  measure::SineFitOptions options;
  // Assigned only when given; otherwise the field keeps the library's default.
  if (given.has("--frequency")) options.frequency = std::stod(given.at("--frequency"));
  options.sampleRate = rateOf(given, series);
  const std::optional<double> fullScale = fullScaleOf(given);
  options.fullScale = series.fullScale || fullScale;
  options.fullScaleAmplitude = fullScale.value_or(1.0);
  const measure::SineFit result = measure::sineFit(series.samples, options);
  // The object carries the command name "sine", just as the spectral test's does; the two differ
  // in their members.
  Object out("sine", series);
  out.integer("samples", result.samples);
  if (options.sampleRate) out.number("rate", *options.sampleRate);
  // The frequency in cycles per sample needs no sample rate, so it is always written; the one in
  // hertz follows only when a rate is known.
  out.number("frequency_cycles_per_sample", result.frequency);
  if (options.sampleRate) out.number("frequency_hz", result.frequencyHz);
  out.integer("iterations", result.iterations);
  out.number("amplitude", result.amplitude);
  out.number("offset", result.offset);
  out.number("phase_radians", result.phase);
  out.number("cosine_term", result.a);
  out.number("sine_term", result.b);
  out.number("residual_rms", result.residualRms);
  out.number("enob_re_amplitude", result.enob);
  if (options.fullScale) out.number("enob_re_full_scale", result.enobFullScale);
  return out.json();
}

// The spectral sine test, used when --method is not "fit". Its table has one row per harmonic, and
// the figures relative to full scale appear only when a full scale is known.
std::string sine(const Arguments& given) {
  const measure::Series series = readOne(given);
  measure::SineOptions options;
  options.window = windowOf(given, options.window);
  options.harmonics = given.integer("--harmonics", options.harmonics);
  options.sampleRate = rateOf(given, series);
  const std::optional<double> fullScale = fullScaleOf(given);
  options.fullScale = series.fullScale || fullScale;
  options.fullScaleAmplitude = fullScale.value_or(1.0);
  const measure::SineTest result = measure::sineTest(series.samples, options);
  Object out("sine", series);
  // Written only when the option was given; a full scale stated by the capture alone turns on the
  // dBFS figures further down but adds no member here.
  if (fullScale) out.number("full_scale", *fullScale);
  out.integer("samples", result.samples);
  out.integer("lobe_bins", result.lobeBins);
  if (options.sampleRate) out.number("rate", *options.sampleRate);
  out.number("fundamental_bin", result.fundamentalBin);
  if (options.sampleRate) out.number("fundamental_frequency", result.fundamentalFrequency);
  out.number("amplitude", result.amplitude);
  out.number("fundamental_db", result.fundamentalDb);
  out.number("thd_db", result.thdDb);
  out.number("snr_db", result.snrDb);
  out.number("sinad_db", result.sinadDb);
  out.number("enob", result.enob);
  out.number("sfdr_db", result.sfdrDb);
  if (options.fullScale) {
    out.number("sinad_dbfs", result.sinadDbfs);
    out.number("snr_dbfs", result.snrDbfs);
    out.number("enob_fs", result.enobFs);
  }
  out.integer("noise_bins", result.noiseBins);
  out.number("noise_floor_db", result.noiseFloorDb);
  using Harmonic = measure::Harmonic;
  out.column("harmonics", "order", result.harmonics, [](const Harmonic& harmonic) { return harmonic.order; });
  out.column("harmonics", "position", result.harmonics, [](const Harmonic& harmonic) { return harmonic.position; });
  if (options.sampleRate) {
    out.column("harmonics", "frequency", result.harmonics, [](const Harmonic& harmonic) { return harmonic.frequency; });
  }
  out.column("harmonics", "power", result.harmonics, [](const Harmonic& harmonic) { return harmonic.power; });
  out.column("harmonics", "dbc", result.harmonics, [](const Harmonic& harmonic) { return harmonic.dbc; });
  return out.json();
}

// The points from two columns of one file, --columns X,Y (the first two by default).
std::string fit(const Arguments& given) {
  std::vector<std::string> columns = {"1", "2"};
  if (given.has("--columns")) {
    const std::string& both = given.at("--columns");
    const size_t comma = both.find(',');
    if (comma == std::string::npos) usage("--columns takes X,Y");
    // Splits at the first comma: "1,2" gives "1" and "2", while "a,b,c" gives "a" and "b,c". Each
    // half may be a number or a header name, as columnNamed decides.
    columns = {both.substr(0, comma), both.substr(comma + 1)};
  }
  const std::vector<measure::Series> xy = readCapture(given, columns);
  measure::FitOptions options;
  // The fallback 0 is never used, because the option is known to be present. Without --order the
  // library's default stands, and result.order below tells which kind of fit was made.
  if (given.has("--order")) options.order = given.integer("--order", 0);
  options.points = given.has("--residuals");
  options.scaled = given.has("--scaled");
  const measure::Fit result = measure::fit(xy[0].samples, xy[1].samples, options);
  Object out("fit", xy[0]);
  out.integer("points", result.points);
  // Without an order the fit is a line, reported as slope and intercept. With one, the
  // coefficients go in a table instead, as their number depends on the order.
  if (!result.order) {
    out.number("slope", result.slope);
    out.number("intercept", result.intercept);
  } else {
    out.integer("order", *result.order);
  }
  if (result.scaled) {
    out.number("scaled_low", result.scaledLow);
    out.number("scaled_high", result.scaledHigh);
  }
  out.number("residual_rms", result.residualRms);
  out.number("largest_residual", result.largestResidual);
  out.number("largest_residual_x", result.largestResidualX);
  out.figure("r_squared", result.rSquared, result.rSquaredUnavailable);
  // The standard error, the slope and intercept uncertainties and the coefficients' uncertainty
  // column share this one reason, so they turn null together.
  out.figure("residual_standard_error", result.residualStandardError, result.uncertaintyUnavailable);
  out.integer("degrees_of_freedom", result.degreesOfFreedom);
  if (!result.order) {
    out.figure("slope_uncertainty", result.slopeUncertainty, result.uncertaintyUnavailable);
    out.figure("intercept_uncertainty", result.interceptUncertainty, result.uncertaintyUnavailable);
  }
  out.number("condition_number", result.conditionNumber);
  if (result.order) {
    const auto same = [](double value) { return value; };
    std::vector<int64_t> powers;
    // A coefficient's index is its power of x, so three coefficients give the powers 0, 1 and 2.
    for (size_t k = 0; k < result.coefficients.size(); ++k) powers.push_back(static_cast<int64_t>(k));
    out.column("coefficients", "power", powers, [](int64_t power) { return power; });
    out.column("coefficients", "coefficient", result.coefficients, same);
    out.column("coefficients", "uncertainty", result.uncertainties, same, result.uncertaintyUnavailable);
    if (result.scaled) out.column("coefficients", "scaled_coefficient", result.scaledCoefficients, same);
  }
  if (!options.points) return out.json();
  // The points need a table of their own and an Object holds only one, so they go in a second
  // object with the same head. The output is then an array of the two instead of a single object.
  Object listed("fit", xy[0]);
  const auto same = [](double value) { return value; };
  listed.column("residuals", "x", xy[0].samples, same);
  listed.column("residuals", "y", xy[1].samples, same);
  listed.column("residuals", "fitted", result.fitted, same);
  listed.column("residuals", "residual", result.residuals, same);
  return "[\n" + out.json() + ",\n" + listed.json() + "\n]";
}

// Separates a refused measurement (3) from a bad argument (2), so a script can tell them apart;
// any other library error gives 1.
int exitStatus(tolvm_error code) {
  if (code == TOLVM_ERROR_REFUSED) return 3;
  if (code == TOLVM_ERROR_INVALID_ARGUMENT) return 2;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments given = parse(argc, argv);
  // The whole text is built before anything is printed, so a command that fails leaves standard
  // output empty.
  std::string json;
  try {
    if (given.command == "stats") {
      json = stats(given);
    } else if (given.command == "spectrum") {
      // The fit method has to be tested before plain "sine", which would otherwise match first.
      json = spectrum(given);
    } else if (given.command == "sine" && given.has("--method") && given.at("--method") == "fit") {
      json = sineFit(given);
    } else if (given.command == "sine") {
      json = sine(given);
    } else if (given.command == "fit") {
      json = fit(given);
    } else {
      usage("COMMAND is stats, spectrum, sine or fit");
    }
  } catch (const measure::Error& error) {
    fprintf(stderr, "measure_cpp_caller: %s\n", error.what());
    return exitStatus(error.code());
  }
  printf("%s\n", json.c_str());
  // printf may only fill the buffer, so a failed write, such as to a full disk, can first show up
  // at the flush; it becomes exit status 1.
  return fflush(stdout) == 0 ? 0 : 1;
}
