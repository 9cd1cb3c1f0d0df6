// What the subcommands that read one series share: the input operand and its layout options, the
// title of a report and the columns of frequency bins.
#include "commands.h"

#include <math.h>
#include <stdio.h>

#include <charconv>

#include "failure.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// One leading sign may stand before at least one digit, so "-2" and "+3" pass, while "-", "1.5"
// and "+-3" do not. Passing says nothing of the range: columnNamed checks that.
bool isWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A column as --column and --columns name it: a whole number counts columns from 1, anything else is
// a name in the header line.
ColumnChoice columnNamed(const CommandLine& commandLine, std::string_view option, std::string_view text) {
  ColumnChoice choice;
  // An empty piece comes from a list such as "1,,3" or one ending in a comma. Without this test it
  // would pass for a column whose name is empty.
  if (text.empty()) commandLine.fail(std::string(option) + " takes a column's number or its name, not \"\"");
  if (!isWholeNumber(text)) {
    choice.name = std::string(text);
    return choice;
  }
  int32_t number = 0;
  // from_chars takes a leading '-' but not a '+', so a '+' is stepped over first. Thus "+3" gives
  // 3, "-2" parses and is then refused for being below 1, and 2147483648 comes back as out of
  // range. The text is known to be digits from there on, so no unread tail needs checking.
  const std::from_chars_result result = std::from_chars(text.data() + (text.front() == '+'), text.data() + text.size(), number);
  if (result.ec != std::errc() || number < 1) {
    commandLine.fail(std::string(option) + " takes a whole number from 1 to 2147483647 or a name, not " + quoted(text));
  }
  choice.number = number;
  return choice;
}

}  // namespace

const OptionSpec kColumnOption = {"--column", "N|NAME",
                                  "read column N (from 1), or the column the header line names NAME, of every line"};

const OptionSpec kRateOption = {"--rate", "HZ", "sample rate, for the frequency of each bin"};

// The names added here have to stay the same as the strings readLayout and readColumn look up.
// With column false, --column is left out and the other three remain.
std::vector<OptionSpec> withTextOptions(std::vector<OptionSpec> options, bool column) {
  if (column) options.push_back(kColumnOption);
  options.push_back({"--delimiter", "D", "fields are split at D only: comma, semicolon, tab or space"});
  options.push_back({"--skip", "N", "pass over the first N lines of the input whole"});
  options.push_back({"--decimal-comma", "", "read 1,5 as 1.5; fields are then split at white space, or at --delimiter (not comma)"});
  return options;
}

const OptionSpec kNanPolicyOption = {
    "--nan-policy", "P",
    "a NaN or an infinity among the samples: raise (default: refuse, naming the first), propagate (let it "
    "through), or omit (drop it; stats and fit only)"};

tolvuxu::measure::NanPolicy readNanPolicy(const CommandLine& commandLine) {
  const std::optional<std::string_view> policy = commandLine.text("--nan-policy");
  if (!policy || *policy == "raise") return tolvuxu::measure::NanPolicy::kRaise;
  if (*policy == "propagate") return tolvuxu::measure::NanPolicy::kPropagate;
  if (*policy == "omit") return tolvuxu::measure::NanPolicy::kOmit;
  // No return follows, so this function, like the other readers here, relies on fail never coming
  // back to its caller.
  commandLine.fail("--nan-policy takes raise, propagate or omit, not " + quoted(*policy));
}

// The vector is moved into withTextOptions and taken back with its additions, so the entries keep
// one order: the caller's own, the NaN policy, the text options, then those for binary and WAV
// input.
std::vector<OptionSpec> withSampleOptions(std::vector<OptionSpec> options) {
  options.push_back(kNanPolicyOption);
  options = withTextOptions(std::move(options), true);
  options.push_back({"--format", "F", "raw binary samples: f64le, f32le, s16le, s24le, s32le (or ...be)"});
  options.push_back({"--channels", "N", "raw binary: N interleaved channels a frame (default 1)"});
  options.push_back({"--channel", "N", "of a WAV file or raw binary frames: read channel N (default 1)"});
  options.push_back({"--allow-truncated", "", "read a WAV file shorter than its header declares, with a warning"});
  return options;
}

// isBatch takes the presence of either option as a request for a batch, even with a single file.
// runBatch reads --jobs with 0 standing for an absent option, which it turns into the number of
// cores.
std::vector<OptionSpec> withBatchOptions(std::vector<OptionSpec> options) {
  options.push_back({"--jobs", "N", "with several files or a folder: N files at a time (also -j N; default: every core)"});
  options.push_back({"--csv", "", "one row a file as comma-separated values, under a heading line"});
  return options;
}

TextLayout readLayout(const CommandLine& commandLine) {
  TextLayout layout;
  if (const std::optional<std::string_view> delimiter = commandLine.text("--delimiter")) {
    // Each delimiter is known by its word and by the character itself, so "tab" and a literal tab
    // give the same layout. The entries differ from one another, so at most one matches and the
    // loop needs no early exit.
    const std::pair<std::string_view, char> known[] = {{"comma", ','}, {",", ','},   {"semicolon", ';'}, {";", ';'},
                                                       {"tab", '\t'},  {"\t", '\t'}, {"space", ' '},     {" ", ' '}};
    for (const auto& [word, character] : known) {
      if (*delimiter == word) layout.delimiter = character;
    }
    if (!layout.delimiter) commandLine.fail("--delimiter takes comma, semicolon, tab or space, not " + quoted(*delimiter));
  }
  layout.skip = commandLine.integer("--skip", 0, 0);
  layout.decimalComma = commandLine.has("--decimal-comma");
  // This waits until both settings are read. "comma" and "," have both become ',' by now, so one
  // comparison covers either spelling; 1,5 would otherwise be two fields and the number 1.5 at
  // once.
  if (layout.decimalComma && layout.delimiter == ',') {
    commandLine.fail("--decimal-comma with --delimiter comma: a comma cannot both split fields and be the decimal point");
  }
  return layout;
}

ColumnChoice readColumn(const CommandLine& commandLine) {
  const std::optional<std::string_view> text = commandLine.text("--column");
  return text ? columnNamed(commandLine, "--column", *text) : ColumnChoice{};
}

// An empty result means the option was not given; when it is given, the list has at least one
// entry. Order and duplicates are kept as typed. A header name that itself holds a comma cannot be
// given this way, as it would be split.
std::vector<ColumnChoice> readColumnList(const CommandLine& commandLine, std::string_view option) {
  std::vector<ColumnChoice> columns;
  const std::optional<std::string_view> text = commandLine.text(option);
  if (!text) return columns;
  size_t start = 0;
  // For "2,time,5" the loop takes "2" (comma at 1), then "time" (comma at 6), and stops with start
  // at 7. The last piece, "5", has no comma after it and is added below the loop; a list without
  // commas goes there whole.
  for (size_t comma; (comma = text->find(',', start)) != std::string_view::npos; start = comma + 1) {
    columns.push_back(columnNamed(commandLine, option, text->substr(start, comma - start)));
  }
  columns.push_back(columnNamed(commandLine, option, text->substr(start)));
  return columns;
}

std::optional<double> readRate(const CommandLine& commandLine) {
  const std::optional<double> rate = commandLine.number("--rate");
  // The test is put as "not above 0 and finite" so that a NaN, which compares false with
  // everything, is refused along with 0, negative numbers and infinities.
  if (rate && !(*rate > 0.0 && isfinite(*rate))) commandLine.fail("--rate takes a finite number above 0");
  return rate;
}

const OptionSpec kFullScaleOption = {"--full-scale", "X",
                                     "text or float input: a sine of amplitude X is full scale, 0 dBFS (WAV, raw integers: 1.0)"};

// Records the amplitude without rescaling the values. It has to run before decibelReferenceFor,
// which picks its wording from the two fields set here.
void readFullScale(const CommandLine& commandLine, Series& samples) {
  const std::optional<double> amplitude = commandLine.number("--full-scale");
  if (!amplitude) return;
  if (!(*amplitude > 0.0 && isfinite(*amplitude))) commandLine.fail("--full-scale takes a finite number above 0");
  // A reader that scaled the samples has set this flag already. Since the flag is also set below,
  // a second call on the same series with the option given ends here too.
  if (samples.fullScale) {
    commandLine.fail("--full-scale is for text and floating-point input: the samples of " + samples.source +
                     " are scaled to full scale 1.0 already");
  }
  samples.fullScale = true;
  samples.fullScaleAmplitude = amplitude;
}

const OptionSpec kLengthOption = {"--length", "L",
                                  "a count that is no power of two: prefix (the largest power-of-two prefix) or zero-pad"};

// padding tells whether the calling command accepts zero-pad. Where it does not, the word still
// gets a message of its own with the reason, and the general message leaves it out of the choices.
tolvuxu::measure::Length readLength(const CommandLine& commandLine, bool padding) {
  const std::optional<std::string_view> length = commandLine.text("--length");
  if (!length) return tolvuxu::measure::Length::kExact;
  if (*length == "prefix") return tolvuxu::measure::Length::kPrefix;
  if (*length == "zero-pad" && padding) return tolvuxu::measure::Length::kZeroPad;
  if (*length == "zero-pad") {
    commandLine.fail("--length zero-pad is the spectrum's: padded bins share their noise, which the sine-wave test measures "
                     "bin by bin; take --length prefix");
  }
  commandLine.fail(std::string("--length takes prefix") + (padding ? " or zero-pad" : "") + ", not " + quoted(*length));
}

// Gives nothing when the whole series was transformed, whichever length was asked for: 1024
// samples under zero-pad need no words. For 1000 samples, padding would make transformed 1024 and
// a prefix 512.
std::optional<std::string> lengthWords(tolvuxu::measure::Length length, int64_t count, int64_t transformed) {
  if (transformed == count) return std::nullopt;
  if (length == tolvuxu::measure::Length::kZeroPad) {
    return countOf(count, "sample") + " padded with zeros to " + std::to_string(transformed) +
           " (an interpolated spectrum: no finer resolution)";
  }
  return "the first " + std::to_string(transformed) + " of " + countOf(count, "sample");
}

// An absent option gives nullopt, distinct from an explicit "none", so the caller can apply a
// default of its own without overriding a user who wants no window.
std::optional<tolvuxu::measure::Window> readWindow(const CommandLine& commandLine) {
  const std::optional<std::string_view> window = commandLine.text("--window");
  if (!window) return std::nullopt;
  if (*window == "blackman-harris-7") return tolvuxu::measure::Window::kBlackmanHarris7;
  if (*window == "blackman-harris-4" || *window == "blackman-harris") return tolvuxu::measure::Window::kBlackmanHarris;
  if (*window == "hanning") return tolvuxu::measure::Window::kHanning;
  if (*window == "none") return tolvuxu::measure::Window::kNone;
  commandLine.fail("--window takes blackman-harris-7, blackman-harris-4, hanning or none, not " + quoted(*window));
}

const char* windowName(tolvuxu::measure::Window window) {
  // There is no default label, so a compiler that checks switches over enums can point out a
  // window added without a name here.
  switch (window) {
    case tolvuxu::measure::Window::kHanning:
      return "Hanning";
    case tolvuxu::measure::Window::kBlackmanHarris:
      return "Blackman-Harris (4 terms)";
    case tolvuxu::measure::Window::kBlackmanHarris7:
      return "Blackman-Harris (7 terms)";
    case tolvuxu::measure::Window::kNone:
      break;
  }
  return "none";
}


Series readSamples(const CommandLine& commandLine) {
  // The count is checked first because front() on an empty list of operands is undefined.
  commandLine.requireOperands(1, "one FILE");
  return readSamplesOf(commandLine, commandLine.operands().front());
}

// The kind of input is settled first, and each kind then refuses the options that mean nothing to
// it before its samples are read, so an option is not silently ignored. A new option has to be
// added to the checks of the kinds that do not take it.
Series readSamplesOf(const CommandLine& commandLine, const std::string& path) {
  using tolvuxu::measure::CaptureKind;
  // --format decides alone: with it the path is not examined, so even a file named .npy is read as
  // raw samples.
  const CaptureKind kind = commandLine.has("--format") ? CaptureKind::kRaw : tolvuxu::measure::captureKindOf(path);
  const bool text = kind == CaptureKind::kText;
  if (kind == CaptureKind::kNpy) {
    if (commandLine.has("--delimiter") || commandLine.has("--skip") || commandLine.has("--decimal-comma")) {
      commandLine.fail("--delimiter, --skip and --decimal-comma go with text, not an .npy array");
    }
    if (commandLine.has("--channels") || commandLine.has("--channel") || commandLine.has("--allow-truncated")) {
      commandLine.fail("--channel, --channels and --allow-truncated go with a WAV file or --format, not an .npy array");
    }
    tolvuxu::measure::CaptureOptions options;
    options.kind = CaptureKind::kNpy;
    const ColumnChoice column = readColumn(commandLine);
    // The list stays empty unless --column picked one, which leaves the choice of columns to the
    // reader.
    if (!column.everyNumber()) options.columns.push_back({column.number, column.name});
    return readCapturedSeries(path, options);
  }
  const bool textOptions = commandLine.has("--column") || commandLine.has("--delimiter") || commandLine.has("--skip") ||
                           commandLine.has("--decimal-comma");
  if (text) {
    if (commandLine.has("--channels") || commandLine.has("--channel")) {
      commandLine.fail("--channel and --channels go with a WAV file or --format, not text");
    }
    if (commandLine.has("--allow-truncated")) commandLine.fail("--allow-truncated goes with a WAV file, not text");
    // C++ does not fix which of the two arguments is evaluated first, so with both a bad layout
    // and a bad column either may be the one reported.
    return readSeries(path, readLayout(commandLine), readColumn(commandLine));
  }
  if (textOptions) commandLine.fail("--column, --delimiter, --skip and --decimal-comma go with text, not a WAV file or --format");
  tolvuxu::measure::CaptureOptions options;
  options.channel = commandLine.integer("--channel", 1, 1);
  if (!commandLine.has("--format")) {
    if (commandLine.has("--channels")) commandLine.fail("--channels goes with --format; a WAV file states its own");
    options.kind = tolvuxu::measure::CaptureKind::kWav;
    options.allowTruncated = commandLine.has("--allow-truncated");
    Series series = readCapturedSeries(path, options);
    if (series.truncated) {
      // One channel is read, so the number of values is also the number of frames, and the two
      // counts can be compared.
      const std::string line = "tolvux: " + series.source + ": warning: the WAV file is cut short: its header declares " +
                               std::to_string(series.declaredCount) + " frames, and " +
                               std::to_string(series.values.size()) + " were read\n";
      fputs(line.c_str(), stderr);
    }
    return series;
  }
  if (commandLine.has("--allow-truncated")) commandLine.fail("--allow-truncated goes with a WAV file, not --format");
  options.kind = tolvuxu::measure::CaptureKind::kRaw;
  // The option is known to be present here, as the branch without --format has returned, so the
  // optional holds a value.
  options.rawFormat = *commandLine.text("--format");
  options.channels = commandLine.integer("--channels", 1, 1);
  // Channels count from 1 and --channels defaults to 1, so --channel 2 without --channels is
  // refused.
  if (options.channel > options.channels) {
    commandLine.fail("--channel " + std::to_string(options.channel) + " of " +
                     countOf(static_cast<size_t>(options.channels), "channel"));
  }
  try {
    return readCapturedSeries(path, options);
  } catch (const Failure& failure) {
    // The library names the format's field and the formats it takes; the tool names its option.
    const std::string_view message = failure.what();
    // The match starts at the space before "takes", so the remainder joins straight on to
    // "--format". A failure of another status, or without that word, is rethrown unchanged with
    // its own message and status.
    const size_t takes = message.find(" takes ");
    if (failure.status() != kExitUsage || takes == std::string_view::npos) throw;
    commandLine.fail("--format" + std::string(message.substr(takes)));
  }
}

// Gives 0 to count - 1, and an empty list for 0. The count must not be negative: the cast to
// size_t would turn it into an enormous size.
std::vector<int64_t> indicesBelow(int64_t count) {
  std::vector<int64_t> bins(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) bins[static_cast<size_t>(k)] = k;
  return bins;
}

Column binColumn(const std::vector<int64_t>& bins) { return {"bin", "bin", bins}; }

// Holds one frequency for each entry of bins, in the same order, so it lines up row by row with
// binColumn of the same list. The bins need not be consecutive.
Column frequencyColumn(const std::vector<int64_t>& bins, int64_t n, double rate) {
  std::vector<double> frequencies;
  frequencies.reserve(bins.size());
  for (const int64_t k : bins) frequencies.push_back(tolvuxu::measure::binFrequency(static_cast<double>(k), n, rate));
  return {"frequency", "frequency (Hz)", std::move(frequencies)};
}

DecibelReference decibelReferenceFor(const Series& samples) {
  // The amplitude is tested first because readFullScale sets both fields; the other way round, a
  // scale given by the user would be described as the input's own.
  if (samples.fullScaleAmplitude) return {"re full scale (a sine of the full scale's amplitude is 0 dBFS)", "dBFS"};
  if (samples.fullScale) return {"re full scale (a full-scale sine is 0 dBFS)", "dBFS"};
  return {"re 1 unit^2", "dB"};
}

// Fills in what identifies the series and leaves the figures to the caller. The words in what run
// on into the source after a space, so they should end ready for a file name.
Report reportOn(std::string_view command, std::string_view what, const Series& samples) {
  Report report;
  report.command = command;
  report.source = samples.source;
  report.title = std::string(what) + " " + samples.source;
  report.headerLine = samples.headerLine;
  report.header = samples.header;
  return report;
}

void noteUnavailable(const std::string& source, const Report& report) {
  std::string note;
  // Figures that lack a value for the same reason share one line, their names joined by commas.
  // With no such group the note stays empty and nothing is written.
  for (const UnavailableGroup& group : unavailableGroups(figuresOf(report), false)) {
    std::string names;
    for (const std::string& name : group.names) names += (names.empty() ? "" : ", ") + name;
    note += "tolvux: " + oneLine(source) + ": no value for " + names + ": " + oneLine(group.reason) + "\n";
  }
  // One write, so that the notes of a batch's files running at once do not interleave.
  if (!note.empty()) fputs(note.c_str(), stderr);
}

}  // namespace tolvux::internal
