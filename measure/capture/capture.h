// Captures read into series of samples: text streamed in blocks, with headers, delimiters and columns
// (text_capture.cpp); raw binary frames (raw_capture.cpp); WAV files through libsndfile
// (wav_capture.cpp); NumPy's .npy arrays (npy_capture.cpp). The readers write the place of what they refuse into their messages ("path:line:"
// for text, the path for binary input).
#ifndef TOLVUXU_MEASURE_CAPTURE_CAPTURE_H
#define TOLVUXU_MEASURE_CAPTURE_CAPTURE_H

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// The samples of one series, with the place where they end for messages about them as a whole.
struct CapturedSeries {
  std::vector<double> values;
  std::string source;  // the path, or "<stdin>"
  std::string name;    // the chosen column's name in the header line; "" when there is none
  int64_t lastLine = 1;  // the line of the last number; 0 for binary input, which has no lines
  int64_t firstNonFiniteLine = 0;  // the line of the first number that is a NaN or an infinity; 0: none
  bool fullScale = false;  // samples scaled so that full scale is 1.0
  std::optional<double> sampleRate;  // the rate a WAV file states
  tolvm_capture_kind kind = TOLVM_CAPTURE_TEXT;
  int64_t headerLine = 0;  // the header line passed over; 0 when there is none
  std::string header;      // its names joined by ","
  bool truncated = false;  // a WAV file shorter than its header declares, read as asked
  int64_t declaredCount = -1;  // the frames a WAV file's header declares; -1 when it declares none
};

// A column by its number, counted from 1, or (number 0) by its name in the header line.
struct ColumnChoice {
  int32_t number = 0;
  std::string name;

  std::string describe() const;  // "column 2", "column \"volts\""
};

// How the fields of a line are told apart, and how many lines come before the data.
struct TextLayout {
  // Absent: any run of white space and commas. ' ': any run of blanks. Else one field per
  // delimiter, blanks around a number ignored.
  std::optional<char> delimiter;
  int64_t skip = 0;  // lines passed over whole before the header line or the first number
  // A comma is the decimal point: never a delimiter, and the default delimiter is white space alone.
  bool decimalComma = false;
};

// The numbers of the text at `path`, or of standard input for "-": every number in order (one
// series), or one series a chosen column, of every line that holds numbers (a line without it is bad
// input). No number at all is bad input, and so is a text of several columns without one chosen: a
// header line of more than one name, or more than one line, all of the same count of fields above one,
// split by commas, semicolons or tabs. Numbers split by blanks alone are a listing, one series.
std::vector<CapturedSeries> readText(const std::string& path, const TextLayout& layout, std::vector<ColumnChoice> columns);

// Raw frames of interleaved channels, each sample a float or a two's-complement integer of a fixed
// width and byte order, with no header. Integer samples are scaled to full scale 1.0 (divided by
// 2^(bits - 1), an exact step); floats are kept as they are.
struct RawFormat {
  bool isFloat = false;
  int32_t bytes = 8;
  bool bigEndian = false;
  std::string name;  // "s24le"
};

// f64le, f32le, s16le, s24le, s32le and their big-endian forms ending in "be".
std::optional<RawFormat> rawFormatNamed(std::string_view name);
extern const char* const kRawFormatNames;  // "f64le, f32le, s16le, s24le, s32le, or f64be ... s32be"

// Channel `channel` (from 1) of the frames of `channels` samples in the file at `path`, or in
// standard input for "-". A part of a frame at the end, or no frame at all, is bad input.
CapturedSeries readRaw(const std::string& path, const RawFormat& format, int32_t channels, int32_t channel);

// The unsigned integer of `width` bytes (1 to 8) at `bytes`, in the byte order given.
uint64_t unsignedAt(const unsigned char* bytes, int32_t width, bool bigEndian);

// The IEEE float of 4 bytes or double of 8 whose bits are `bits`, as a double.
double floatOfBits(uint64_t bits, int32_t width);

// Whether the file at `path` is a regular file that starts as a RIFF, RIFX or RF64 file does;
// standard input and pipes are never looked into.
bool isWavFile(const std::string& path);

// Whether this build reads WAV files: libsndfile was found where it was built.
bool readsWav();

// Channel `channel` (from 1) of the WAV file at `path`, with the sample rate that it states: PCM of 8
// to 32 bits scaled to full scale 1.0, float and double samples as they are. A file that holds fewer
// frames than its data chunk declares is bad input unless `allowTruncated`; then the frames there are
// read, and the series says it was cut short.
CapturedSeries readWav(const std::string& path, int32_t channel, bool allowTruncated);

// Whether the file at `path` is a regular file that starts as an .npy file does ("\x93NUMPY").
bool isNpyFile(const std::string& path);

// The .npy array at `path` ("-": standard input), of versions 1.0 to 3.0: a 1-D array as one series,
// or the columns chosen by number of a 2-D array in C order, one series each (none chosen: the one
// column of an array of one). Floats as they are, integers as their values. Fortran order, dtypes
// other than f4, f8, i1 to i8 and u1 to u8, and data of another length than the shape's are bad input.
std::vector<CapturedSeries> readNpy(const std::string& path, const std::vector<ColumnChoice>& columns);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_CAPTURE_CAPTURE_H
