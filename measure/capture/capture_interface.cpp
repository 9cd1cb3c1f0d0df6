// The C entry points of the captures: the options checked before anything is opened, the reader the
// kind chooses, and the handle that owns what it read.
#include <math.h>
#include <stddef.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boundary.h"
#include "capture.h"
#include "message_text.h"

// A read runs one way: tolvm_capture_read takes the caller's options into a local struct,
// readCapture settles the kind and refuses options that do not belong to it, and the chosen
// reader's series end up in this handle. The accessors then find a series by its index from 0
// through seriesAt. They hand out pointers into the handle rather than copies, and nothing here
// changes the series after the read, so those pointers hold until tolvm_capture_free.
struct tolvm_capture {
  std::vector<tolvuxu::measure::internal::CapturedSeries> series;
};

namespace tolvuxu::measure::internal {
namespace {

constexpr const char* kRead = "tolvm_capture_read";

// It does not return, so callers may rely on the checked condition in the lines that follow, as
// columnsOf does when it indexes options.columns after its null check.
[[noreturn]] void failOption(const std::string& message) {
  fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kRead) + ": " + message);
}

// The first versions' sizes: a caller's struct may be larger, never smaller.
constexpr size_t kCaptureOptionsFirstSize = offsetof(tolvm_capture_options, allow_truncated);
// The offset of the first field outside that version is the length of everything before it.
constexpr size_t kCaptureInfoFirstSize = offsetof(tolvm_capture_info, header_line);

// Asked for WAV and raw captures only; .npy arrays take columns, so readCapture tests their
// options one by one. A columns pointer with a column_count of 0 counts as not given.
bool textOptionsGiven(const tolvm_capture_options& options) {
  return options.delimiter != 0 || options.skip_lines != 0 || options.column_count != 0 || options.decimal_comma != 0;
}

// The value comes back so that the check can stand inside an expression. A 2 is refused, not taken
// for true.
int32_t flagOf(int32_t value, const char* name) {
  if (value != 0 && value != 1) failOption(std::string("options->") + name + " is " + std::to_string(value) + ", not 0 or 1");
  return value;
}

TextLayout layoutOf(const tolvm_capture_options& options) {
  TextLayout layout;
  const char delimiter = options.delimiter;
  if (delimiter != 0 && delimiter != ',' && delimiter != ';' && delimiter != '\t' && delimiter != ' ') {
    // Plain char may be signed: without the cast, byte 0xE9 could be printed as -23 instead of
    // 233.
    failOption("options->delimiter is byte " + std::to_string(static_cast<unsigned char>(delimiter)) +
               ", not ',', ';', '\\t' or ' '");
  }
  // A 0 must leave the optional empty, which selects the default splitting; stored, it would name
  // the NUL byte as the delimiter.
  if (delimiter != 0) layout.delimiter = delimiter;
  layout.decimalComma = flagOf(options.decimal_comma, "decimal_comma") != 0;
  // Only an explicit ',' clashes. With delimiter 0 the decimal comma is accepted, since the
  // default splitting then leaves commas alone.
  if (layout.decimalComma && delimiter == ',') {
    failOption("options->decimal_comma with the delimiter ',': a comma cannot both split fields and be the decimal point");
  }
  if (options.skip_lines < 0) failOption("options->skip_lines is " + std::to_string(options.skip_lines) + ", below 0");
  layout.skip = options.skip_lines;
  return layout;
}

std::vector<ColumnChoice> columnsOf(const tolvm_capture_options& options) {
  std::vector<ColumnChoice> columns;
  // An empty result means that no column was chosen. The columns pointer is not looked at in this
  // case, so it may be null.
  if (options.column_count == 0) return columns;
  if (options.columns == nullptr) failOption("options->columns is null, with a column_count of " + std::to_string(options.column_count));
  for (size_t i = 0; i < options.column_count; ++i) {
    const tolvm_column& column = options.columns[i];
    const std::string which = "options->columns[" + std::to_string(i) + "]";
    if (column.number < 0) failOption(which + ".number is " + std::to_string(column.number) + ", below 0");
    if (column.number == 0 && (column.name == nullptr || column.name[0] == '\0')) {
      failOption(which + " has neither a number nor a name");
    }
    ColumnChoice choice;
    choice.number = column.number;
    // A number wins over a name: {2, "volts"} chooses column 2 and drops the name. The name may be
    // null beside a number, and building a std::string from null is undefined, so it is read only
    // when the number is 0, where the check above has ruled null out.
    if (column.number == 0) choice.name = column.name;
    columns.push_back(std::move(choice));
  }
  return columns;
}

// Needs options.channel to be at least 1 already, which readCapture checks; with the tests here
// that gives 1 <= channel <= channels.
RawFormat rawFormatOf(const tolvm_capture_options& options) {
  if (options.raw_format == nullptr) failOption("options->raw_format is null, and a raw capture needs one");
  const std::optional<RawFormat> format = rawFormatNamed(options.raw_format);
  if (!format) failOption("raw_format takes " + std::string(kRawFormatNames) + ", not " + text::quoted(options.raw_format));
  // Tested before the channel, so that channels 0 with channel 1 is reported as a bad channels and
  // not as a channel beyond the frame.
  if (options.channels < 1) failOption("options->channels is " + std::to_string(options.channels) + ", below 1");
  if (options.channel > options.channels) {
    failOption("options->channel is " + std::to_string(options.channel) + ", beyond the " +
               std::to_string(options.channels) + " channels of a frame");
  }
  return *format;
}

// The kind that AUTO stands for: a WAV or .npy file by its first bytes, else text.
tolvm_capture_kind autoKindOf(const std::string& path) {
  // Raw is never the answer, since raw frames have no header to know them by; a caller has to ask
  // for that kind.
  if (isWavFile(path)) return TOLVM_CAPTURE_WAV;
  return isNpyFile(path) ? TOLVM_CAPTURE_NPY : TOLVM_CAPTURE_TEXT;
}

tolvm_capture_kind kindOf(const std::string& path, const tolvm_capture_options& options) {
  // The range test relies on AUTO being the lowest enumerator and NPY the highest; a kind added
  // outside them would be refused here.
  if (options.kind < TOLVM_CAPTURE_AUTO || options.kind > TOLVM_CAPTURE_NPY) {
    failOption("options->kind is " + std::to_string(options.kind) + ", not a tolvm_capture_kind");
  }
  const auto kind = static_cast<tolvm_capture_kind>(options.kind);
  if (kind != TOLVM_CAPTURE_AUTO) return kind;
  return autoKindOf(path);
}

// Each kind takes its own options: one given to a kind that has no use for it is refused rather than
// passed over, so that a caller never reads the wrong samples without a word.
std::vector<CapturedSeries> readCapture(const std::string& path, const tolvm_capture_options& options) {
  // Settled first because the checks below depend on it. Under AUTO the file's first bytes
  // therefore decide which options are allowed: a delimiter accepted for a text file is refused
  // for a WAV file.
  const tolvm_capture_kind kind = kindOf(path, options);
  if (options.channel < 1) failOption("options->channel is " + std::to_string(options.channel) + ", below 1");
  if (kind != TOLVM_CAPTURE_RAW && options.raw_format != nullptr) failOption("options->raw_format goes with TOLVM_CAPTURE_RAW only");
  // The default of 1 stands for "not given", so a struct filled with zeros instead of initialised
  // is refused, already by the channel check above.
  if (kind != TOLVM_CAPTURE_RAW && options.channels != 1) failOption("options->channels goes with TOLVM_CAPTURE_RAW only");
  // The && keeps flagOf from running for WAV, where the call to readWav below checks the same
  // flag.
  if (kind != TOLVM_CAPTURE_WAV && flagOf(options.allow_truncated, "allow_truncated") != 0) {
    failOption("options->allow_truncated goes with TOLVM_CAPTURE_WAV only");
  }
  if (kind == TOLVM_CAPTURE_TEXT) {
    if (options.channel != 1) failOption("options->channel goes with a WAV file or a raw capture, not text");
    const TextLayout layout = layoutOf(options);
    return readText(path, layout, columnsOf(options));
  }
  if (kind == TOLVM_CAPTURE_NPY) {
    if (options.channel != 1) failOption("options->channel goes with a WAV file or a raw capture, not an .npy array");
    if (options.delimiter != 0 || options.skip_lines != 0 || options.decimal_comma != 0) {
      failOption("options->delimiter, skip_lines and decimal_comma go with text only");
    }
    return readNpy(path, columnsOf(options));
  }
  if (textOptionsGiven(options)) failOption("options->delimiter, skip_lines, columns and decimal_comma go with text only");
  std::vector<CapturedSeries> series;
  if (kind == TOLVM_CAPTURE_WAV) {
    series.push_back(readWav(path, options.channel, flagOf(options.allow_truncated, "allow_truncated") != 0));
  } else {
    // Arguments are evaluated before the call, so every check in rawFormatOf has passed before
    // readRaw starts.
    series.push_back(readRaw(path, rawFormatOf(options), options.channels, options.channel));
  }
  return series;
}

// Valid indexes run from 0 to size - 1; a null handle and an index too large both give null, and
// callers that must tell them apart check the handle first.
const CapturedSeries* seriesAt(const tolvm_capture* capture, size_t series) {
  if (capture == nullptr || series >= capture->series.size()) return nullptr;
  return &capture->series[series];
}

}  // namespace
}  // namespace tolvuxu::measure::internal

using namespace tolvuxu::measure::internal;

extern "C" {

void tolvm_capture_options_init_size(tolvm_capture_options* options, size_t size) {
  // The braces zero the remaining fields, which readCapture takes as not given. The two channel
  // fields need 1, because 0 is refused.
  tolvm_capture_options defaults{};
  defaults.kind = TOLVM_CAPTURE_AUTO;
  defaults.channels = 1;
  defaults.channel = 1;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_capture_options_init)(tolvm_capture_options* options) {
  // The size stops short of allow_truncated, the first field such a caller's struct lacks. The
  // parentheses around the function's name keep a function-like macro of the same name from
  // expanding in this definition.
  tolvm_capture_options_init_size(options, offsetof(tolvm_capture_options, allow_truncated));
}

tolvm_error tolvm_capture_read(const char* path, const tolvm_capture_options* options, tolvm_capture** capture) {
  return guarded([&] {
    requirePointer(path, kRead, "path");
    requirePointer(capture, kRead, "capture");
    const tolvm_capture_options given =
        readStruct(options, tolvm_capture_options_init_size, kCaptureOptionsFirstSize, kRead, "options");
    // Owned here until the read succeeds: if readCapture fails, the handle is freed and the
    // caller's *capture keeps its old value.
    auto read = std::make_unique<tolvm_capture>();
    read->series = readCapture(path, given);
    *capture = read.release();
  });
}

size_t tolvm_capture_series_count(const tolvm_capture* capture) {
  return capture == nullptr ? 0 : capture->series.size();
}

// An empty series may also give a null pointer, as data() of an empty vector may be null, so
// compare the index with tolvm_capture_series_count to tell it from a series that does not exist.
const double* tolvm_capture_samples(const tolvm_capture* capture, size_t series, int64_t* count) {
  const CapturedSeries* one = seriesAt(capture, series);
  if (count != nullptr) *count = one == nullptr ? 0 : static_cast<int64_t>(one->values.size());
  return one == nullptr ? nullptr : one->values.data();
}

tolvm_error tolvm_capture_info_of(const tolvm_capture* capture, size_t series, tolvm_capture_info* info) {
  return guarded([&] {
    constexpr const char* kInfoOf = "tolvm_capture_info_of";
    requirePointer(capture, kInfoOf, "capture");
    requireResult(info, kCaptureInfoFirstSize, kInfoOf, "info");
    const CapturedSeries* one = seriesAt(capture, series);
    // The handle was checked above, so null can only mean an index out of range.
    if (one == nullptr) {
      fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kInfoOf) + ": series " + std::to_string(series) + " of a capture of " +
                                             std::to_string(capture->series.size()));
    }
    tolvm_capture_info value{};
    value.size = sizeof value;
    value.count = static_cast<int64_t>(one->values.size());
    // NAN marks a capture without a stated rate; it equals nothing, itself included, so callers
    // must test it with isnan.
    value.sample_rate = one->sampleRate ? *one->sampleRate : NAN;
    value.full_scale = one->fullScale ? 1 : 0;
    value.kind = one->kind;
    value.last_line = one->lastLine;
    value.first_non_finite_line = one->firstNonFiniteLine;
    // The strings are borrowed from the handle and must not be used after it is freed. They are
    // never null: a missing name or header is "".
    value.source = one->source.c_str();
    value.name = one->name.c_str();
    value.header_line = one->headerLine;
    value.header = one->header.c_str();
    value.truncated = one->truncated ? 1 : 0;
    value.declared_count = one->declaredCount;
    writeStruct(info, value);
  });
}

void tolvm_capture_free(tolvm_capture* capture) { delete capture; }

int32_t tolvm_capture_is_wav(const char* path) {
  if (path == nullptr) return 0;
  // An exception must not cross into C callers, so a failure gives the same 0 as a null path or a
  // file of another kind.
  try {
    return isWavFile(path) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t tolvm_capture_reads_wav(void) { return readsWav() ? 1 : 0; }

// Uses the same test as a read with AUTO, so it tells which options such a read will accept while
// the file stays unchanged. It never returns AUTO or RAW, and TEXT also covers a null path and a
// failed look.
int32_t tolvm_capture_kind_of(const char* path) {
  if (path == nullptr) return TOLVM_CAPTURE_TEXT;
  try {
    return autoKindOf(path);
  } catch (...) {
    return TOLVM_CAPTURE_TEXT;
  }
}

}  // extern "C"
