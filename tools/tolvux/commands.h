// The subcommands of tolvux. Each one reads its command line into settings and its input into series,
// and hands both to a report function that calls the library; `demo` calls the same report functions
// on data of its own.
#ifndef TOLVUX_COMMANDS_H
#define TOLVUX_COMMANDS_H

#include <stdint.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "input.h"
#include "message_text.h"
#include "report.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {

// One file of a batch to its report, with the settings of the command line already read.
using FileReport = std::function<Report(const std::string& path)>;

struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them: "FILE"
  std::string_view summary;   // one line for the list of subcommands
  std::string_view details;   // what --help adds below the usage line
  std::vector<OptionSpec> options;
  std::vector<Report> (*run)(const CommandLine& commandLine);
  // For the commands that take batches: reads the settings and returns what makes a file's report.
  FileReport (*batch)(const CommandLine& commandLine) = nullptr;
  // For a command that prints a text of its own and chooses its exit status (validate): in place of
  // `run`, fills `output` and returns the status.
  int (*runToText)(const CommandLine& commandLine, std::string& output) = nullptr;
};

extern const Command kStatsCommand;
extern const Command kSpectrumCommand;
extern const Command kFftCommand;
extern const Command kWindowCommand;
extern const Command kFitCommand;
extern const Command kSineCommand;
extern const Command kPulseCommand;
extern const Command kVersionCommand;
extern const Command kDemoCommand;
extern const Command kValidateCommand;

struct StatsSettings {
  int32_t bins = 100;
  std::optional<double> threshold;  // the midpoint of the state levels when absent
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report statsReport(const Series& samples, const StatsSettings& settings);

struct SpectrumSettings {
  tolvuxu::measure::Window window = tolvuxu::measure::Window::kNone;
  bool binPower = false;       // each peak's bin power rather than its tone's
  tolvuxu::measure::Length length = tolvuxu::measure::Length::kExact;
  std::optional<double> rate;  // samples per second, for a frequency column
  bool all = false;            // every bin rather than the strongest
  int32_t peaks = 5;           // how many of the strongest peaks above DC
  bool interpolate = true;     // each peak at its position between bins
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report spectrumReport(const Series& samples, const SpectrumSettings& settings);

struct FftSettings {
  std::optional<double> rate;
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report fftReport(const Series& samples, const FftSettings& settings);

struct WindowSettings {
  bool hanning = false;
  std::vector<double> coefficients;  // a0, a1, ... of the cosine sum, when not the Hanning window
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report windowReport(const Series& samples, const WindowSettings& settings);

struct FitSettings {
  std::optional<int32_t> order;  // a polynomial of this degree; the straight line when absent
  bool residuals = false;        // a second report that lists every point's residual
  bool scaled = false;           // the polynomial fitted with x mapped onto [-1, 1]
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report fitReport(const Series& x, const Series& y, const FitSettings& settings);
std::vector<Report> fitReports(const Series& x, const Series& y, const FitSettings& settings);

struct SineSettings {
  tolvuxu::measure::Window window = tolvuxu::measure::Window::kBlackmanHarris7;
  int32_t harmonics = 5;  // harmonics 2 .. harmonics + 1 make the distortion
  std::optional<double> rate;
  bool fit = false;                  // --method fit: the time-domain sine fit in place of the spectrum
  std::optional<double> frequency;   // the fit's known frequency (Hz with a rate); absent: four-parameter
  std::optional<double> fundamental;  // Hz with a rate, else bins; absent: the strongest lobe
  bool skipAliased = false;           // harmonics above the Nyquist frequency left out
  int32_t records = 1;                // equal records whose power spectra are averaged
  tolvuxu::measure::Length length = tolvuxu::measure::Length::kExact;
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report sineReport(const Series& samples, const SineSettings& settings);
// tolvux sine --method spectral|fit and the fit's --frequency, and the report of the fit
// (sine_fit_report.cpp).
void readSineFitSettings(const CommandLine& commandLine, SineSettings& settings);
Report sineFitReport(const Series& samples, const SineSettings& settings);

struct PulseSettings {
  int32_t bins = 100;
  std::vector<double> levels;                 // LOW,HIGH in place of the histogram's; none when empty
  std::vector<double> references{10, 50, 90};  // percent of the amplitude above the low state
  double stateBand = 2.0;                     // percent of the amplitude either side of a state level
  int64_t window = 0;                         // samples beyond each side for the aberrations; 0: to the neighbours
  std::optional<double> rate;
  tolvuxu::measure::NanPolicy nanPolicy = tolvuxu::measure::NanPolicy::kRaise;  // --nan-policy
};
Report pulseReport(const Series& samples, const PulseSettings& settings);

struct VersionRange {
  uint32_t oldest;
  uint32_t newest;
};
struct VersionSettings {
  std::optional<VersionRange> check;
};
Report versionReport(const VersionSettings& settings);

// ---- Shared by the subcommands that read one series -------------------------------------------

// --column N|NAME, taken by every subcommand that reads one series.
extern const OptionSpec kColumnOption;

// `options` and after them those of the text input: --column (when `column`), --delimiter, --skip.
std::vector<OptionSpec> withTextOptions(std::vector<OptionSpec> options, bool column = true);
// `options` with the text options and those of binary samples: --format, --channels, --channel.
std::vector<OptionSpec> withSampleOptions(std::vector<OptionSpec> options);
// `options` with those of batches: --jobs (-j) and --csv.
std::vector<OptionSpec> withBatchOptions(std::vector<OptionSpec> options);
TextLayout readLayout(const CommandLine& commandLine);
// --nan-policy raise|propagate|omit, taken with the options of samples and by fit: what the library
// does with a NaN or an infinity among them (raise when it is absent).
extern const OptionSpec kNanPolicyOption;
tolvuxu::measure::NanPolicy readNanPolicy(const CommandLine& commandLine);
// --column as a number or a name; every number when it is absent.
ColumnChoice readColumn(const CommandLine& commandLine);
// An option's columns separated by commas ("1,3", "time_s,volts"); none when it is absent.
std::vector<ColumnChoice> readColumnList(const CommandLine& commandLine, std::string_view option);

// --rate HZ, taken by the subcommands whose bins have a frequency: a finite number above 0.
extern const OptionSpec kRateOption;
std::optional<double> readRate(const CommandLine& commandLine);

// --full-scale X of the spectral commands: a sine of amplitude X in the samples' units is 0 dBFS.
// Taken for text and floating-point raw input, whose full scale is unknown; refused for a WAV file
// and raw integers, whose samples are scaled to full scale 1.0 already.
extern const OptionSpec kFullScaleOption;
void readFullScale(const CommandLine& commandLine, Series& samples);

// --length prefix|zero-pad of the spectral commands, for a count that is not a power of two (zero
// padding when `padding`, the spectrum's alone); exact when absent. And the report's words for it.
extern const OptionSpec kLengthOption;
tolvuxu::measure::Length readLength(const CommandLine& commandLine, bool padding);
// "the first 32768 of 48000 samples", "48000 samples padded with zeros to 65536": the samples
// that `transformed`, the library's count of the transform (of a record), came from.
std::optional<std::string> lengthWords(tolvuxu::measure::Length length, int64_t count, int64_t transformed);

// --window W of the spectral commands: blackman-harris-7, blackman-harris-4 (or blackman-harris),
// hanning or none; absent when not given. And the window's name in a report.
std::optional<tolvuxu::measure::Window> readWindow(const CommandLine& commandLine);
const char* windowName(tolvuxu::measure::Window window);

// The series of the one FILE operand: all its numbers, or the column that --column chooses.
// A WAV file is known by its first bytes, raw binary samples by --format.
Series readSamples(const CommandLine& commandLine);
Series readSamplesOf(const CommandLine& commandLine, const std::string& path);

// The numbers 0 .. count - 1: the indices of samples, the bins of a transform.
std::vector<int64_t> indicesBelow(int64_t count);
// The column of a transform's bins, and for a rate their frequencies, n the number of samples
// transformed.
Column binColumn(const std::vector<int64_t>& bins);
Column frequencyColumn(const std::vector<int64_t>& bins, int64_t n, double rate);

// How a report names the reference of its decibels: re 1 unit^2 for numbers in a file, and re full
// scale for the samples of a sound file (the library gives the power it stands for).
struct DecibelReference {
  std::string name;     // "re 1 unit^2", "re full scale (dBFS)"
  std::string heading;  // "dB", "dBFS"
};
DecibelReference decibelReferenceFor(const Series& samples);

// "1 sample", "6 samples": a count and its noun, for messages.
using tolvuxu::measure::text::countOf;

// Says on standard error, a line a reason, which figures of the report on `source` have no value:
// the run succeeds with the others, and a script that reads only the exit status is still told.
void noteUnavailable(const std::string& source, const Report& report);

// The start of a report on a series: its command, its source, and the title "what source".
Report reportOn(std::string_view command, std::string_view what, const Series& samples);

}  // namespace tolvux::internal

#endif  // TOLVUX_COMMANDS_H
