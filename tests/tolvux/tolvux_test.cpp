// tolvux run as a user runs it: the built program in a process of its own, given files and standard
// input, judged by its exit status, its standard output and its messages. Results printed with
// --exact are compared bit for bit with the library's own results for the same numbers.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <ctype.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nist_accuracy.h"
#include "run_tool.h"
#include "support/bit_exact.h"
#include "tolvuxu.h"

namespace {

using tolvux::test::runTool;
using tolvux::test::ToolRun;
using tolvuxu::test::sameBits;

// The exit statuses the cases expect. Status 1 goes with input that cannot be read or measured, 2
// with a command line or option value that is rejected, and 3 with counts, data or version ranges
// that the library refuses. A validation record with failed checks also ends in 3.
constexpr int kExitSuccess = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;

// Writes `text` to tolvux_cases/NAME below the current folder and returns that path, which is how
// the tool's messages name the file.
std::string caseFile(const std::string& name, const std::string& text) {
  // Does nothing when the folder is already there, so a test can run alone or in any order. It
  // makes this one folder: a name such as batch/capture0.txt needs its subfolder created by the
  // caller first.
  std::filesystem::create_directories("tolvux_cases");
  const std::string path = "tolvux_cases/" + name;
  // Binary mode keeps LF, CR LF and raw sample bytes as given on Windows too. Truncation lets a
  // name be used again, as the loops below do with sine.txt and peaks.txt, so a case must be run
  // before the next one writes the same name.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Returning destroys the stream, which flushes and closes the file, so the tool started next
  // finds the whole text.
  return path;
}

// Joins the words with blanks for a failure message. Nothing is quoted, so an argument that
// contains a blank or a new line cannot be told apart here. The text is for reading and is not
// run.
std::string describe(const std::vector<std::string>& arguments) {
  std::string text = "tolvux";
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

// A double as --exact writes it: [-]0x<hexadecimal digits>p<exponent>.
double fromExact(std::string_view text) {
  // The sign stands before the 0x, and std::from_chars accepts no 0x in hexadecimal format, so
  // both are taken off by hand. For "-0x1.8p+1" the parser sees "1.8p+1", which is 1.5 * 2 = 3,
  // and the result is -3.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // ADD_FAILURE records the failure and goes on, so the next line may meet a text shorter than two
  // characters. Its std::min is needed because removing more characters than a string_view holds
  // is undefined.
  if (text.substr(0, 2) != "0x") ADD_FAILURE() << "not a hexadecimal float: " << text;
  text.remove_prefix(std::min<size_t>(2, text.size()));
  double magnitude = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::hex);
  // Negating the magnitude keeps the sign of zero: "-0x0p+0" becomes -0.0, which a comparison of
  // bits tells from 0.0.
  return negative ? -magnitude : magnitude;
}

// The values of the JSON member `key` in the output of --json --exact: one string, or an array of
// them ("key": "0x1p+0" or "key": ["0x1p+0", "-0x1.8p+1"]).
std::vector<double> exactMember(const std::string& json, const std::string& key) {
  // The quotes and the colon belong to the search text, so "low" does not match a longer name that
  // contains it. The first match is taken: in output with several objects, the values come from
  // the first object that has the member.
  const std::string opening = "\"" + key + "\": ";
  const size_t at = json.find(opening);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no member " << key << " in\n" << json;
    return {};
  }
  size_t p = at + opening.size();
  // The character after the colon decides the form. An array is read up to its bracket, anything
  // else as one string.
  const bool isArray = json[p] == '[';
  std::vector<double> values;
  while (p < json.size()) {
    // When no quote is left, `open` is npos and open + 1 wraps round to 0. That is harmless, since
    // the test below looks at `open` itself before a value is taken.
    const size_t open = json.find('"', p);
    const size_t close = json.find('"', open + 1);
    const size_t arrayEnd = json.find(']', p);
    // A closing bracket before the next quote means that the quote belongs to a later member. In
    // ["0x1p+0"], "im": the second pass finds the bracket first and stops with one value. An empty
    // array ends the same way with none.
    if (open == std::string::npos || close == std::string::npos || (isArray && arrayEnd < open)) break;
    values.push_back(fromExact(std::string_view(json).substr(open + 1, close - open - 1)));
    p = close + 1;
    if (!isArray) break;
  }
  return values;
}

// The numbers of the JSON member `key` as --json prints them without --exact: one or an array.
std::vector<double> jsonNumbers(const std::string& json, const std::string& key) {
  const std::string opening = "\"" + key + "\": ";
  size_t at = json.find(opening);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no member " << key << " in\n" << json;
    return {};
  }
  at += opening.size();
  // A single number ends at the comma, new line or brace that follows it, and an array at its
  // bracket. In "rate": 44100, the end is the comma, so the parser is given just 44100.
  const size_t end = json[at] == '[' ? json.find(']', at) : json.find_first_of(",\n}", at);
  std::vector<double> values;
  const char* p = json.data() + at + (json[at] == '[' ? 1 : 0);
  const char* const last = json.data() + end;
  // The inner loop skips quotes as well as blanks and commas, because the tool writes infinities
  // and NaNs as strings. For "inf" the opening quote is passed over, std::from_chars reads inf,
  // and the closing quote is skipped on the next pass.
  while (p < last) {
    while (p < last && (*p == ' ' || *p == ',' || *p == '"')) ++p;
    if (p >= last) break;
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(p, last, value);
    // On an error std::from_chars returns a pointer to where it started, so going on would meet
    // the same text for ever. The break ends the loop after recording the failure.
    if (result.ec != std::errc()) {
      ADD_FAILURE() << "not a number in " << key << ": " << std::string(p, last);
      break;
    }
    values.push_back(value);
    p = result.ptr;
  }
  return values;
}

::testing::AssertionResult sameBitsThroughout(const std::vector<double>& expected, const std::vector<double>& actual) {
  // Returns an AssertionResult, so that callers can wrap it in EXPECT_TRUE and a failure names the
  // first value that differs. Sizes are compared first, since the loop reads both vectors by the
  // length of `expected`.
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << expected.size() << " values expected, " << actual.size() << " printed";
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    const ::testing::AssertionResult same = sameBits(expected[i], actual[i]);
    if (!same) return ::testing::AssertionFailure() << "value " << i << ": " << same.message();
  }
  return ::testing::AssertionSuccess();
}

// The shortest decimal that reads back as `value`, as the tool prints it.
std::string formatShortest(double value) {
  // std::to_chars without a precision gives the shortest text that reads back as the same double,
  // at most 24 characters. It writes no terminating zero, so the string is built from the range it
  // returns.
  char digits[64];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

// Seventeen significant digits are enough for a double to survive the trip through text. The tool
// therefore reads the samples a test generated without a rounding of their own, and results can be
// held to tight tolerances or to their bits.
std::string decimalLines(const std::vector<double>& values) {
  std::string text;
  char line[64];
  for (const double value : values) {
    snprintf(line, sizeof line, "%.17g\n", value);
    text += line;
  }
  return text;
}

// ---- Reading numbers ----------------------------------------------------------------------------

struct InputCase {
  const char* label;
  const char* text;
  // Inserted between the fixed arguments and the file name, so a row states just what is special
  // about its form.
  std::vector<std::string> options;
  // With true the text is fed to the process and "-" takes the place of the file name. With false
  // it is written to forms.txt.
  bool fromStandardInput;
};

// The rows spell one sequence of eight doubles in different ways, so a single expected vector
// serves them all. A new form of input is covered by adding a row that spells the same values.
TEST(TolvuxInput, EveryFormOfTheInputReadsAsTheSameDoubles) {
  // The values are chosen to show a slip in reading: 0.1 has to be rounded, -0.0 carries a sign
  // that == would ignore, and 0x1p-1074 is the smallest subnormal, which a parser that flushes to
  // zero would lose.
  const std::vector<double> expected = {1.5, -2.0, 0.1, 1e-300, -0.0, 0x1p-1074, 12345678.9, 0.25};
  // In the rows with several columns, the other columns hold values that are not in the expected
  // vector's order, so a wrong column shows. The hexadecimal forms are the exact doubles:
  // 0x1.999999999999ap-4 is the one nearest 0.1, and 0x0.0000000000001p-1022 is 0x1p-1074.
  const InputCase cases[] = {
      {"one number a line", "1.5\n-2\n0.1\n1e-300\n-0\n4.9406564584124654e-324\n12345678.9\n0.25\n", {}, false},
      {"commas and blanks on one line, no final new line",
       "1.5, -2,0.1 1e-300\t-0,4.9406564584124654e-324 , 12345678.9,0.25", {}, false},
      {"CR LF line ends, comments and empty lines",
       "# volts\r\n1.5 -2 # two readings\r\n0.1\r\n\r\n1e-300 -0\r\n4.9406564584124654e-324 12345678.9 0.25\r\n#", {}, false},
      {"plus signs, exponents and hexadecimal floats",
       "+1.5 -2e0 0x1.999999999999ap-4 0x1.56e1fc2f8f359p-997 -0x0p+0 0x0.0000000000001p-1022 "
       "+0x1.78c29dccccccdp+23 25e-2",
       {}, false},
      {"column 2 of three", "7 1.5 7\n7 -2 7\n7 0.1 7\n7 1e-300 7\n7 -0 7\n7 4.9406564584124654e-324 7\n"
                            "7 12345678.9 7\n7 0.25 7\n", {"--column", "2"}, false},
      {"standard input", "1.5 -2 0.1 1e-300 -0 4.9406564584124654e-324 12345678.9 0.25\n", {}, true},
      {"a header line above one column", "volts\n1.5\n-2\n0.1\n1e-300\n-0\n4.9406564584124654e-324\n12345678.9\n0.25\n",
       {}, false},
      {"a column named by the header line, which starts with a byte-order mark",
       "\xEF\xBB\xBFtime_s,\"volts\"\n0,1.5\n1,-2\n2,0.1\n3,1e-300\n4,-0\n5,4.9406564584124654e-324\n6,12345678.9\n7,0.25\n",
       {"--column", "volts"}, false},
      {"semicolons, blanks around numbers and an empty field",
       "t; v ;note\r\n0; 1.5 ;\r\n1;-2;x\r\n2;0.1;\r\n3;1e-300;\r\n4;-0;\r\n5;4.9406564584124654e-324;\r\n6;12345678.9;\r\n7;0.25;\r\n",
       {"--delimiter", "semicolon", "--column", "v"}, false},
      {"tabs, after lines skipped whole", "logger 7, 2026-12-24\n\x01\x02 binary preamble\n0\t1.5\n1\t-2\n2\t0.1\n3\t1e-300\n"
       "4\t-0\n5\t4.9406564584124654e-324\n6\t12345678.9\n7\t0.25\n", {"--skip", "2", "--delimiter", "tab", "--column", "2"}, false},
  };
  for (const InputCase& row : cases) {
    SCOPED_TRACE(row.label);
    // A window of the single coefficient 1.0 leaves the samples as they were read.
    std::vector<std::string> arguments = {"window", "--coefficients", "1", "--json", "--exact"};
    // The options follow the command name and come before the file, which is pushed last.
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(row.fromStandardInput ? "-" : caseFile("forms.txt", row.text));
    const ToolRun run = runTool(arguments, row.fromStandardInput ? row.text : "");
    // The ASSERT ends the whole test at the first row that fails to run, because this loop is in
    // the test's own body. The standard error printed with it says why.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(sameBitsThroughout(expected, exactMember(run.out, "value")));
  }
}

// ---- Sound files and raw binary samples ---------------------------------------------------------

// The little-endian bytes of `value`, `bytes` of them.
std::string littleEndian(uint64_t value, int bytes) {
  // Works by shifts, so the result does not depend on the byte order of the machine: 0x7FFF in 2
  // bytes gives FF 7F. Bytes above the count are dropped, which is what lets a negative integer,
  // widened to 64 bits, be written in 2, 3 or 4 bytes of two's complement.
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

// A canonical WAV file: the RIFF header, a "fmt " chunk of 16 bytes (tag 1 for PCM, 3 for IEEE
// float) and the data chunk.
std::string wavFile(const std::string& name, int tag, int bits, int channels, int rate, const std::string& data) {
  // The bytes of one frame, a sample of each channel: two channels of 16 bits make 4. At a rate of
  // 44100 the header's byte rate is then 176400.
  const int blockAlign = channels * bits / 8;
  // The RIFF size counts what follows its own field: 4 bytes for "WAVE", 8 + 16 for the fmt chunk
  // and 8 for the head of the data chunk, 36 in all, plus the data. The whole header is 44 bytes
  // long, a figure that the test of a file cut short relies on.
  std::string file = "RIFF" + littleEndian(36 + data.size(), 4) + "WAVEfmt " + littleEndian(16, 4) + littleEndian(tag, 2) +
                     littleEndian(channels, 2) + littleEndian(rate, 4) + littleEndian(uint64_t(rate) * blockAlign, 4) +
                     littleEndian(blockAlign, 2) + littleEndian(bits, 2) + "data" + littleEndian(data.size(), 4) + data;
  return caseFile(name, file);
}

// Encodes one sample as the raw and WAV cases need it. Floating-point widths go through their bit
// pattern, integers through scaling by 2^(bits - 1). The bytes are put in little-endian order
// first and reversed at the end when the format wants the opposite.
std::string bytesOf(double value, bool isFloat, int bytes, bool bigEndian) {
  uint64_t bits = 0;
  if (isFloat && bytes == 8) memcpy(&bits, &value, 8);
  if (isFloat && bytes == 4) {
    const float narrow = static_cast<float>(value);
    uint32_t word;
    memcpy(&word, &narrow, 4);
    bits = word;
  }
  // For 3 bytes, 0.5 becomes 0.5 * 2^23 = 4194304, or 0x400000. The cast goes through int64_t
  // because converting a negative double straight to an unsigned type is undefined. The value must
  // lie in [-1, 1): 1.0 in 2 bytes would give 0x8000, which reads back as -1.
  if (!isFloat) bits = static_cast<uint64_t>(static_cast<int64_t>(ldexp(value, 8 * bytes - 1)));
  std::string text = littleEndian(bits, bytes);
  if (bigEndian) std::reverse(text.begin(), text.end());
  return text;
}

// A file already written, the options to read it with and the samples expected. With several
// channels `expected` holds those of the chosen channel alone.
struct SampleFileCase {
  const char* label;
  std::vector<std::string> options;
  std::string file;
  std::vector<double> expected;
};

// The window of the single coefficient 1 prints the samples the tool read from the case's file, bit for bit.
void expectTheSamplesOf(const SampleFileCase& row) {
  // The trace is set here, so failures in this helper carry the label of the case. The ASSERT
  // below leaves just this function, and the caller's loop goes on to the other cases.
  SCOPED_TRACE(row.label);
  std::vector<std::string> arguments = {"window", "--coefficients", "1", "--json", "--exact"};
  arguments.insert(arguments.end(), row.options.begin(), row.options.end());
  arguments.push_back(row.file);
  const ToolRun run = runTool(arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(sameBitsThroughout(row.expected, exactMember(run.out, "value")));
}

TEST(TolvuxInput, BinarySamplesReadAtFullScale) {
  // Integer samples divided by 2^(bits - 1); the extremes of each width and a value in between.
  std::vector<SampleFileCase> cases;
  // Each value is a multiple of 2^-15, so it is exact in every format listed and the comparison of
  // bits needs no tolerance. The third is one step of 16 bits, the smallest that s16le can hold.
  const std::vector<double> values = {-1.0, 0.5, -0x1p-15, 0.0, 0.75, -0.125};
  const struct {
    const char* format;
    bool isFloat;
    int bytes;
    bool bigEndian;
  } formats[] = {{"f64le", true, 8, false}, {"f32be", true, 4, true}, {"s16le", false, 2, false},
                 {"s24be", false, 3, true}, {"s24le", false, 3, false}, {"s32le", false, 4, false}};
  for (const auto& format : formats) {
    // Three channels a frame: the samples in the second, their negatives in the others.
    std::string data;
    for (const double value : values) {
      // The outer channels hold -value / 2. The halving keeps them in range: for -1.0 they are
      // 0.5, where a plain negative would be 1.0, which no integer format here can hold. A reader
      // that takes the wrong channel gets different samples.
      for (const double sample : {-value / 2, value, -value / 2}) data += bytesOf(sample, format.isFloat, format.bytes, format.bigEndian);
    }
    // Each format has a file name of its own, since all files are written before the first run at
    // the end of the test.
    cases.push_back({format.format, {"--format", format.format, "--channels", "3", "--channel", "2"},
                     caseFile(std::string("raw.") + format.format, data), values});
  }
  // The greatest values of 16, 24 and 32 bits, with the least one second. 0x7FFFp-15 is 32767 /
  // 32768: the divisor is a power of two, not the largest integer, so full scale is reached below
  // zero and just missed above it.
  const std::vector<double> largest = {0x7FFFp-15, -1.0, 0x7FFFFFp-23, 0x7FFFFFFFp-31};
  cases.push_back({"s16le at its largest", {"--format", "s16le"}, caseFile("top.s16", littleEndian(0x7FFF, 2) + littleEndian(0x8000, 2)),
                   {largest[0], largest[1]}});
  cases.push_back({"s24le and s32le at their largest", {"--format", "s24le"}, caseFile("top.s24", littleEndian(0x7FFFFF, 3)), {largest[2]}});
  cases.push_back({"s32le at its largest", {"--format", "s32le"}, caseFile("top.s32", littleEndian(0x7FFFFFFF, 4)), {largest[3]}});
  for (const SampleFileCase& row : cases) expectTheSamplesOf(row);
}

TEST(TolvuxInput, WavFilesReadAtFullScaleWithTheirRate) {
  // Without the library the build has no reader of WAV files, so the test is reported as skipped
  // and not as passed.
  if (!TOLVUX_READS_WAV) GTEST_SKIP() << "this tolvux is built without libsndfile (none for mingw-w64)";
  // All are multiples of 1/8, so even 8 bits hold them exactly, and one expected vector serves the
  // six formats.
  const std::vector<double> values = {-1.0, 0.5, -0.25, 0.0, 0.75, -0.125, 0.375, 0.875};
  std::string u8, s16, s24, s32, f32, f64;
  for (const double value : values) {
    // WAV stores 8-bit samples unsigned, with 128 for silence: -1.0 is written as 0, 0.5 as 192
    // and 0.875 as 240.
    u8 += static_cast<char>(static_cast<int>(value * 128) + 128);
    // Two samples a frame. The first channel is scaled by 0x4000, half of full scale, and negated,
    // so that reading it in place of the second cannot give the expected values.
    s16 += littleEndian(static_cast<uint64_t>(static_cast<int64_t>(-value * 0x4000)), 2) +
           littleEndian(static_cast<uint64_t>(static_cast<int64_t>(value * 0x8000)), 2);
    s24 += littleEndian(static_cast<uint64_t>(static_cast<int64_t>(value * 0x800000)), 3);
    // The LL suffix makes the factor 2^31 a signed 64-bit number. For -1.0 the product is -2^31,
    // whose low four bytes are 00 00 00 80.
    s32 += littleEndian(static_cast<uint64_t>(static_cast<int64_t>(value * 0x80000000LL)), 4);
    f32 += bytesOf(value, true, 4, false);
    f64 += bytesOf(value, true, 8, false);
  }
  const SampleFileCase cases[] = {
      {"8-bit unsigned PCM", {}, wavFile("u8.wav", 1, 8, 1, 8000, u8), values},
      {"16-bit PCM, the second of two channels", {"--channel", "2"}, wavFile("s16.wav", 1, 16, 2, 44100, s16), values},
      {"24-bit PCM", {}, wavFile("s24.wav", 1, 24, 1, 96000, s24), values},
      {"32-bit PCM", {}, wavFile("s32.wav", 1, 32, 1, 48000, s32), values},
      {"float", {}, wavFile("f32.wav", 3, 32, 1, 48000, f32), values},
      {"double", {}, wavFile("f64.wav", 3, 64, 1, 48000, f64), values},
  };
  for (const SampleFileCase& row : cases) expectTheSamplesOf(row);

  // The file's rate is the default --rate, and its dB are re full scale.
  const ToolRun spectrum = runTool({"spectrum", "--json", "--channel", "2", cases[1].file});
  ASSERT_EQ(spectrum.exitStatus, 0) << spectrum.err;
  EXPECT_NE(spectrum.out.find("\"rate\": 44100"), std::string::npos) << spectrum.out;
  EXPECT_NE(spectrum.out.find("\"db_reference\": \"re full scale"), std::string::npos) << spectrum.out;
  // A rate on the command line goes before the header's, which is 8000 for this file.
  const ToolRun given = runTool({"fft", "--json", "--rate", "1000", cases[0].file});
  EXPECT_NE(given.out.find("\"rate\": 1000"), std::string::npos) << given.out;

  // A channel the file lacks is bad input, status 1, because the number of channels is learnt from
  // the file. Where the command line gives the number itself with --channels, the same mistake is
  // a usage error, status 2, as the table of failures checks.
  const ToolRun third = runTool({"stats", "--channel", "3", cases[1].file});
  EXPECT_EQ(third.exitStatus, kExitBadInput);
  EXPECT_NE(third.err.find("s16.wav: no channel 3: the file holds 2 channels"), std::string::npos) << third.err;
}

TEST(TolvuxInput, AWavFileCutShortIsRefusedOrReadWithAWarning) {
  if (!TOLVUX_READS_WAV) GTEST_SKIP() << "this tolvux is built without libsndfile (none for mingw-w64)";
  std::string data;
  // 1000 frames of one 16-bit channel, a ramp from 0 to 0x3F00 that starts again after 64 samples.
  // That is 2000 bytes of data, so the whole file has 2044.
  for (int k = 0; k < 1000; ++k) data += littleEndian(static_cast<uint64_t>(k % 64) << 8, 2);
  const std::string whole = wavFile("whole.wav", 1, 16, 1, 8000, data);
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    // Reads the file back as bytes. The braces around it close the stream before the next file is
    // written.
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The first 1000 bytes hold the 44 of the header and 956 of data, which is 478 frames of 2
  // bytes. The header still declares 1000, and both numbers appear in the messages below.
  const std::string cut = caseFile("cut.wav", bytes.substr(0, 1000));  // head -c 1000

  // By default the file is refused with nothing on standard output, so a script cannot take
  // figures of half a recording for the whole.
  const ToolRun refused = runTool({"stats", cut});
  EXPECT_EQ(refused.exitStatus, kExitBadInput);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("cut.wav: the WAV file is cut short: its header declares 1000 frames, and it holds 478"),
            std::string::npos)
      << refused.err;

  // With the option the run succeeds on the frames that are there, and the warning still tells how
  // many are missing.
  const ToolRun asked = runTool({"stats", "--json", "--allow-truncated", cut});
  ASSERT_EQ(asked.exitStatus, 0) << asked.err;
  EXPECT_NE(asked.out.find("\"samples\": 478"), std::string::npos) << asked.out;
  EXPECT_NE(asked.err.find("cut.wav: warning: the WAV file is cut short: its header declares 1000 frames, and 478 were read"),
            std::string::npos)
      << asked.err;
  // The option alone causes no warning: on a whole file standard error stays empty.
  const ToolRun full = runTool({"stats", "--allow-truncated", whole});
  EXPECT_EQ(full.exitStatus, 0) << full.err;
  EXPECT_EQ(full.err, "");
}

TEST(TolvuxInput, TheHeaderLinePassedOverIsNamed) {
  const std::string path = caseFile("named.csv", "# bench 3\ntime_s,volts\n0,1\n1,2\n2,4\n3,5\n");
  const ToolRun table = runTool({"stats", "--column", "volts", path});
  ASSERT_EQ(table.exitStatus, 0) << table.err;
  EXPECT_NE(table.out.find("\n  header line 2 passed over: time_s,volts\n"), std::string::npos) << table.out;
  // The column is chosen by number here, and the header line is still recognised and reported.
  const ToolRun json = runTool({"stats", "--json", "--column", "2", path});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  EXPECT_NE(json.out.find("\"header_line\": 2,\n  \"header\": \"time_s,volts\",\n"), std::string::npos) << json.out;
  // The search is for the bare word anywhere in the output, so the name of the file, which JSON
  // output repeats, must not contain it.
  const ToolRun none = runTool({"stats", "--json", caseFile("plain.txt", "1\n2\n4\n5\n")});
  EXPECT_EQ(none.out.find("header"), std::string::npos) << none.out;
}

TEST(TolvuxInput, AnEndlessStreamEndsAtItsFirstByteThatNoNumberHolds) {
#if defined(_WIN32)
  GTEST_SKIP() << "no /dev/zero for a Windows program";
#else
  // Read whole before parsing, /dev/zero grew a buffer until memory ran out.
  const ToolRun run = runTool({"stats", "/dev/zero"});
  EXPECT_EQ(run.exitStatus, kExitBadInput);
  // rfind with position 0 can match at the start of the text alone, so this tests for a prefix.
  // The same idiom is used throughout these tests. The zero bytes appear in the message as \x00
  // escapes.
  EXPECT_EQ(run.err.rfind("tolvux: /dev/zero:1: \"\\x00\\x00", 0), 0u) << run.err;
#endif
}

// Counts that size storage are held to their limits before any of it is asked for, so that none of
// these takes more than a few megabytes.
TEST(TolvuxInput, LargeCountsAreRefusedBeforeTheirStorageIsTaken) {
  const std::string flat = caseFile("flat_levels.txt", "2 2 2 2\n");
  // The limit of bins is 16777216, or 2^24, and the second row asks for one more than that, which
  // fixes the boundary. The first and third are far beyond their limits.
  const struct {
    std::vector<std::string> words;
    const char* message;
  } rows[] = {
      {{"stats", "--bins", "2147483647", flat}, "tolvm_statistics: options->bins is 2147483647; a histogram takes at most 16777216 bins"},
      {{"pulse", "--bins", "16777217", flat}, "tolvm_pulses: options->bins is 16777217; a histogram takes at most 16777216 bins"},
      {{"sine", "--harmonics", "100000000", flat}, "tolvm_sine_test: options->harmonics is 100000000, not 0 to 65536"},
  };
  for (const auto& row : rows) {
    const ToolRun run = runTool(row.words);
    // Nothing may be printed before the refusal, or a reader of standard output would take it for
    // a result.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.exitStatus, kExitUsage) << run.err;
  }
  // A frame of two billion channels (4 GiB) is bytes the file does not hold; where even its address
  // space cannot be had, the message says what it was for.
  const ToolRun channels = runTool({"stats", "--format", "s16le", "--channels", "2147483647", flat});
  EXPECT_EQ(channels.exitStatus, kExitBadInput);
  // Which message comes depends on whether the system grants the address space, so either passes.
  // Both state the frame that was asked for.
  const bool short_ = channels.err.find(": 8 bytes at the end, less than a frame of 2147483647 s16le samples") != std::string::npos;
  const bool named = channels.err.find(": cannot allocate 4294967294 bytes for a frame of 2147483647 s16le samples") != std::string::npos;
  EXPECT_TRUE(short_ || named) << channels.err;
}

// ---- Results ------------------------------------------------------------------------------------

// A two-level waveform with a DC offset and a ripple, and points near y = 0.5 + 2x + 0.01x².
std::vector<double> waveform() {
  std::vector<double> volts;
  // Eight samples low, eight high, four times over: 64 samples, a power of two as the transforms
  // need. The ripple is an integer from -5 to 5 times 0.001. At i = 0 it is -0.005, so the first
  // sample is 0.245.
  for (int i = 0; i < 64; ++i) volts.push_back(((i / 8) % 2 == 0 ? 0.25 : 3.0) + 0.001 * ((i * 37) % 11 - 5));
  return volts;
}

std::pair<std::vector<double>, std::vector<double>> points() {
  std::vector<double> x, y;
  for (int i = 0; i < 12; ++i) {
    x.push_back(i * 0.5);
    // The disturbance runs from -0.002 to 0.002, so neither a line nor a polynomial passes through
    // all points and the fits have residuals. At i = 1, x is 0.5, 7 % 5 - 2 is 0, and y is 0.5 + 1
    // + 0.0025 = 1.5025.
    y.push_back(0.5 + 2.0 * x.back() + 0.01 * x.back() * x.back() + 0.001 * ((i * 7) % 5 - 2));
  }
  return {x, y};
}

// One command line with the members its output must contain. The expected values are computed by
// direct calls of the library, so the tool is compared with the library and not with stored
// numbers.
struct ExactCase {
  std::string label;
  std::vector<std::string> arguments;
  // Pairs of a JSON member's name and its values, in the order in which the output lists them. A
  // figure that is a single number is a vector of one.
  std::vector<std::pair<std::string, std::vector<double>>> members;
};

// Builds the input files and the expected results together from the same doubles. The files hold
// 17 digits, so the tool and the calls here start from identical samples. A change to a command
// line below needs the same change in the library call that stands for it.
std::vector<ExactCase> exactCases() {
  const std::vector<double> volts = waveform();
  const auto count = static_cast<int32_t>(volts.size());
  const std::string voltsFile = caseFile("waveform.txt", decimalLines(volts));
  const auto [x, y] = points();
  std::string pointLines;
  for (size_t i = 0; i < x.size(); ++i) {
    char line[80];
    // The blank after the comma is deliberate input: the reader has to accept both between two
    // numbers.
    snprintf(line, sizeof line, "%.17g, %.17g\n", x[i], y[i]);
    pointLines += line;
  }
  const std::string pointsFile = caseFile("points.csv", pointLines);
  std::vector<ExactCase> cases;

  int32_t status = 0;
  double mean = 0, deviation = 0, ac = 0, dc = 0, high = 0, low = 0, amplitude = 0, duty = 0, dutyAtOne = 0;
  // The 50 elements match the 50 bins passed to the library and the --bins option of the command
  // line below.
  std::vector<int32_t> histogram(50);
  nTOLVUX100_doubleMean(volts.data(), count, &mean, &status);
  nTOLVUX100_populationStandardDeviation(volts.data(), count, &deviation, &status);
  nTOLVUX100_estimateACDC(volts.data(), count, &ac, &dc, &status);
  nTOLVUX100_findStateHisto(volts.data(), count, 50, histogram.data(), &high, &low, &amplitude, &status);
  // The default threshold of the tool is the midpoint of the state levels, so it can be computed
  // only after the histogram call. The duty cycle on the next line depends on it.
  const double midpoint = low + amplitude / 2.0;
  nTOLVUX100_doubleDutyCycleWithThreshold(volts.data(), midpoint, count, &duty, &status);
  // A second duty cycle with a threshold of its own, for the case that passes --threshold 1. It
  // has its own variable, as both values are needed in the table.
  nTOLVUX100_doubleDutyCycleWithThreshold(volts.data(), 1.0, count, &dutyAtOne, &status);
  cases.push_back({"stats",
                   {"stats", "--bins", "50", voltsFile},
                   {{"mean", {mean}},
                    {"deviation", {deviation}},
                    {"dc", {dc}},
                    {"ac", {ac}},
                    {"low", {low}},
                    {"high", {high}},
                    {"amplitude", {amplitude}},
                    {"threshold", {midpoint}},
                    {"duty_cycle", {duty}}}});
  cases.push_back({"stats with a threshold", {"stats", "--threshold", "1", voltsFile}, {{"duty_cycle", {dutyAtOne}}}});

  // The library's window and spectrum overwrite their input, so each chain starts from a fresh
  // copy of the samples. The window has to come before the spectrum.
  std::vector<double> powers = volts;
  nTOLVUX100_hanning(powers.data(), count, &status);
  nTOLVUX100_computeSpectrum(powers.data(), count, &status);
  // One-sided: the bins between DC and N/2 doubled, which keeps the library's bits in all but the
  // exponent.
  std::vector<double> oneSided(powers.begin(), powers.begin() + count / 2 + 1);
  // Bins 0 and N/2 have no mirror image and stay as they are. For 64 samples this doubles bins 1
  // to 31 of the 33 kept.
  for (int k = 1; k < count / 2; ++k) oneSided[k] *= 2.0;
  cases.push_back({"spectrum of every bin through the Hanning window",
                   {"spectrum", "--hanning", "--all", voltsFile},
                   {{"power", oneSided}, {"dc_power", {powers[0]}}}});

  std::vector<double> packed = volts;
  // The argument 6 is the base-2 logarithm of the 64 samples. If the waveform's length changes, it
  // has to change as well.
  nTOLVUX100_realFFT(packed.data(), count, 6, &status);
  std::vector<double> re(packed.begin(), packed.begin() + count / 2 + 1), im(count / 2 + 1, 0.0);
  // The real transform returns the real parts of bins 0 to N/2 in order and the imaginary parts
  // from the end backwards. For 64 samples the imaginary part of bin 1 is at index 63. Bins 0 and
  // 32 have none, and `im` keeps its zeros there.
  for (int k = 1; k < count / 2; ++k) im[k] = packed[count - k];
  cases.push_back({"fft", {"fft", voltsFile}, {{"re", re}, {"im", im}}});

  // The same decimals stand in the command line below. Both are converted to the nearest doubles,
  // so the two windows have identical coefficients.
  const double blackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};
  std::vector<double> windowed = volts;
  nTOLVUX100_genCosWin(windowed.data(), count, blackmanHarris, 4, &status);
  cases.push_back({"window of four coefficients",
                   {"window", "--coefficients", "0.35875,0.48829,0.14128,0.01168", voltsFile},
                   {{"value", windowed}}});
  std::vector<double> hanned = volts;
  nTOLVUX100_hanning(hanned.data(), count, &status);
  cases.push_back({"Hanning window", {"window", "--hanning", voltsFile}, {{"value", hanned}}});

  double slope = 0, intercept = 0;
  nTOLVUX100_linearFitCoefFor(x.data(), y.data(), static_cast<uint32_t>(x.size()), &slope, &intercept, &status);
  cases.push_back({"line fit", {"fit", pointsFile}, {{"slope", {slope}}, {"intercept", {intercept}}}});
  // An order of 3 has four coefficients, the constant term included.
  std::vector<double> cubic(4);
  nTOLVUX100_polyfit(x.data(), y.data(), static_cast<int32_t>(x.size()), cubic.data(), 3, &status);
  cases.push_back({"cubic fit", {"fit", "--order", "3", pointsFile}, {{"coefficient", cubic}}});

  EXPECT_EQ(status, 0) << "the library refused the fixture";
  return cases;
}

TEST(TolvuxOutput, ExactValuesAreTheLibrarysBits) {
  for (ExactCase& row : exactCases()) {
    SCOPED_TRACE(row.label);
    // The options go in after the command name, so the table's rows stay short. The rows are taken
    // by non-const reference for this.
    row.arguments.insert(row.arguments.begin() + 1, {"--json", "--exact"});
    const ToolRun run = runTool(row.arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const auto& [key, expected] : row.members) {
      EXPECT_TRUE(sameBitsThroughout(expected, exactMember(run.out, key))) << key;
    }
  }
}

// An .npy file (version 1.0) of the rows, each of the same count of little-endian doubles.
std::string npyOfRows(const std::string& name, const std::vector<std::vector<double>>& rows) {
  // The dictionary that describes the array. The first row gives the number of columns, so there
  // must be at least one row and all must be of one length.
  std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(rows.size()) + ", " +
                       std::to_string(rows.front().size()) + "), }";
  while ((10 + header.size() + 1) % 64 != 0) header += ' ';
  // The format wants magic, version, length and header text to fill a multiple of 64 bytes, with a
  // new line last. For 12 rows of 3 the dictionary has 60 characters. Blanks fill it up to 117,
  // the new line makes 118, and with the 10 bytes in front the data starts at 128.
  header += '\n';
  // The length 8 is passed explicitly because the literal holds a zero byte, at which the string
  // would otherwise end. The two bytes after it are the header's length, low byte first: 118 is
  // written as 76 00.
  std::string file = std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(header.size() & 0xFF) +
                     static_cast<char>(header.size() >> 8) + header;
  for (const std::vector<double>& row : rows) {
    for (const double value : row) {
      char bytes[8];
      // Copies the bytes as the machine holds them. They are what '<f8' announces on a
      // little-endian machine.
      memcpy(bytes, &value, sizeof bytes);
      file.append(bytes, sizeof bytes);
    }
  }
  return caseFile(name, file);
}

// One set of points reaches the tool by five routes, and the coefficients must agree to the last
// bit. The run on two separate files is the yardstick, and the others differ in column order,
// column names, standard input and binary input.
TEST(TolvuxOutput, FitReadsTheSamePointsFromColumnsOrFromTwoFiles) {
  const auto [x, y] = points();
  std::string swapped;
  for (size_t i = 0; i < x.size(); ++i) {
    char line[80];
    // The columns are a counter, y, a constant 0 and x, so --columns 4,2 has to pick x from the
    // fourth and y from the second. Taking them in the order of the file would fit quite different
    // points.
    snprintf(line, sizeof line, "%zu %.17g 0 %.17g\n", i, y[i], x[i]);
    swapped += line;
  }
  std::string named;
  for (size_t i = 0; i < x.size(); ++i) {
    char line[80];
    snprintf(line, sizeof line, "%zu,%.17g,%.17g\n", i, y[i], x[i]);
    named += line;
  }
  const std::string xFile = caseFile("x.txt", decimalLines(x));
  const std::string yFile = caseFile("y.txt", decimalLines(y));
  const std::string columnsFile = caseFile("swapped.txt", swapped);
  const std::string reference = runTool({"fit", "--json", "--exact", "--x", xFile, "--y", yFile}).out;
  // Checked before the loop, so that a failure of this first run is not reported four times as a
  // difference.
  ASSERT_NE(reference.find("\"slope\""), std::string::npos) << reference;
  // The second element of a pair is the text for standard input, which is empty unless one of the
  // arguments is "-".
  const std::vector<std::pair<std::vector<std::string>, std::string>> others = {
      {{"fit", "--json", "--exact", "--columns", "4,2", columnsFile}, ""},
      {{"fit", "--json", "--exact", "--column", "1", "--x", xFile, "--y", "-"}, decimalLines(y)},
      {{"fit", "--json", "--exact", "--columns", "x,y", caseFile("named.csv", "n,y,x\n" + named)}, ""},
      {{"fit", "--json", "--exact", "--columns", "3,1", npyOfRows("points.npy", [&] {
          // The rows of the array are y, 0 and x, so the columns 3,1 give x and y. The lambda
          // builds them in place, since this entry alone needs them.
          std::vector<std::vector<double>> rows;
          for (size_t i = 0; i < x.size(); ++i) rows.push_back({y[i], 0.0, x[i]});
          return rows;
        }())}, ""},
  };
  for (const auto& [arguments, standardInput] : others) {
    SCOPED_TRACE(describe(arguments));
    const ToolRun run = runTool(arguments, standardInput);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(exactMember(run.out, "slope"), exactMember(reference, "slope"));
    EXPECT_EQ(exactMember(run.out, "intercept"), exactMember(reference, "intercept"));
  }
}

// A model that the fit can represent exactly, and a disturbance that it cannot. Their sum is the
// input, so the residuals are known without doing a fit.
struct ResidualCase {
  const char* label;
  std::vector<std::string> options;
  std::vector<double> pattern;  // residuals, orthogonal to every power the model holds
  // A plain function pointer, which the lambdas in the table convert to because they capture
  // nothing.
  double (*model)(double);
};

// For the line the pattern sums to 0.01 - 0.02 + 0 + 0.02 - 0.01 = 0, and weighted with x = 0 to 4
// it gives -0.02 + 0.06 - 0.04 = 0. A least-squares line therefore keeps the model's coefficients
// and leaves the pattern as residuals. A new pattern has to pass the same sums.
TEST(TolvuxFit, ResidualsOfAKnownPatternGiveTheirClosedForms) {
  // Points on the model plus a pattern that the fit cannot take up (orthogonal to 1 and x for the
  // line, to 1, x and x^2 for the quadratic), so the residuals are that pattern.
  const ResidualCase cases[] = {
      {"line", {}, {0.01, -0.02, 0, 0.02, -0.01}, [](double x) { return 1.0 + 2.0 * x; }},
      {"quadratic", {"--order", "2"}, {0.001, -0.004, 0.006, -0.004, 0.001}, [](double x) { return 0.5 + x - 0.25 * x * x; }},
  };
  for (const ResidualCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::string text;
    double squares = 0, largest = 0, largestAt = 0, sumY = 0;
    std::vector<double> y;
    for (size_t i = 0; i < row.pattern.size(); ++i) {
      const double x = static_cast<double>(i);
      y.push_back(row.model(x) + row.pattern[i]);
      char line[64];
      snprintf(line, sizeof line, "%.17g %.17g\n", x, y.back());
      text += line;
      squares += row.pattern[i] * row.pattern[i];
      // The margin makes the first of two equal magnitudes win in spite of rounding. The line's
      // pattern has 0.02 at x = 1 and at x = 3, and the tool is expected to name x = 1.
      if (fabs(row.pattern[i]) > largest + 1e-12) {
        largest = fabs(row.pattern[i]);
        largestAt = x;
      }
      sumY += y.back();
    }
    double spread = 0;
    // The sum of squares of y about its mean, the denominator of R squared.
    for (const double value : y) spread += (value - sumY / y.size()) * (value - sumY / y.size());
    std::vector<std::string> arguments = {"fit", "--json"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(caseFile("pattern.txt", text));
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // A member that is missing gives NaN. Each comparison with NaN is false, so the EXPECT below
    // fails and no empty vector is read.
    const auto member = [&run](const char* key) {
      const std::vector<double> values = jsonNumbers(run.out, key);
      return values.empty() ? NAN : values.front();
    };
    // The mean square divides by the number of points, not by the degrees of freedom. For the line
    // the squares add up to 0.001, a fifth of that is 0.0002, and its root is about 0.01414.
    EXPECT_NEAR(member("residual_rms"), sqrt(squares / row.pattern.size()), 1e-12) << run.out;
    EXPECT_NEAR(member("largest_residual"), largest, 1e-12) << run.out;
    EXPECT_EQ(member("largest_residual_x"), largestAt) << run.out;
    EXPECT_NEAR(member("r_squared"), 1.0 - squares / spread, 1e-12) << run.out;
  }
}

TEST(TolvuxFit, ListedResidualsAreYLessTheLineAtX) {
  const auto [x, y] = points();
  std::string lines;
  for (size_t i = 0; i < x.size(); ++i) {
    char line[80];
    snprintf(line, sizeof line, "%.17g %.17g\n", x[i], y[i]);
    lines += line;
  }
  const ToolRun run = runTool({"fit", "--json", "--exact", "--residuals", caseFile("listed.txt", lines)});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // With --residuals the output is an array of two JSON objects: the fit first, then the list of
  // points. The searches for members below work across both.
  ASSERT_EQ(run.out.rfind("[\n", 0), 0u) << "the fit and its residuals, two objects:\n" << run.out;
  const double slope = exactMember(run.out, "slope").front();
  const double intercept = exactMember(run.out, "intercept").front();
  std::vector<double> fitted, residuals;
  for (size_t i = 0; i < x.size(); ++i) {
    // The test repeats the steps the tool is held to: slope times x, plus intercept, then y less
    // that sum. Another order of operations could differ in the last bit and fail the comparison.
    fitted.push_back(slope * x[i] + intercept);
    residuals.push_back(y[i] - fitted.back());
  }
  EXPECT_TRUE(sameBitsThroughout(fitted, exactMember(run.out, "fitted")));
  EXPECT_TRUE(sameBitsThroughout(residuals, exactMember(run.out, "residual")));
}

// An ill-conditioned fit still prints its figures and exits 0, with the library's warning on standard
// error in the tool's form; the scaled fit of the same points has none. --scaled needs a polynomial.
TEST(TolvuxFit, AnIllConditionedFitWarnsOnStandardError) {
  std::string lines;
  for (int i = 0; i < 21; ++i) {
    char line[80];
    // x runs from 1000000 to 1000001. Over so narrow a range 1, x and x^2 are almost proportional
    // to one another, which makes the quadratic ill-conditioned. The sine adds a disturbance, so
    // that the fit is not exact.
    const double u = i / 20.0;
    snprintf(line, sizeof line, "%.17g %.17g\n", 1e6 + u, 1.0 + 2.0 * u + 3.0 * u * u + 1e-3 * sin(1.7 * i));
    lines += line;
  }
  const std::string file = caseFile("offset_quadratic.txt", lines);
  const ToolRun raw = runTool({"fit", "--order", "2", file});
  EXPECT_EQ(raw.exitStatus, 0);
  EXPECT_NE(raw.out.find("condition number"), std::string::npos) << raw.out;
  EXPECT_EQ(raw.err.rfind("tolvux: " + file + ":21: warning: the powers of x are ill-conditioned", 0), 0u) << raw.err;
  // Scaling moves the points to a variable t, so the coefficients printed belong to powers of t,
  // and the output has to say so.
  const ToolRun scaled = runTool({"fit", "--order", "2", "--scaled", file});
  EXPECT_EQ(scaled.exitStatus, 0);
  EXPECT_EQ(scaled.err, "");
  EXPECT_NE(scaled.out.find("of t^k"), std::string::npos) << scaled.out;
  // A line fit has no --order, so the option is refused as a usage error before any figures are
  // printed.
  const ToolRun line = runTool({"fit", "--scaled", file});
  EXPECT_EQ(line.exitStatus, kExitUsage);
  EXPECT_NE(line.err.find("--scaled goes with --order K"), std::string::npos) << line.err;
}

TEST(TolvuxOutput, TableRowsLineUp) {
  // The samples range from 1e-9 to 100, so the printed numbers differ in length and a table
  // without padding would come out ragged.
  const ToolRun run = runTool({"fft", "--rate", "48000", caseFile("eight.txt", "1 -2.5 3 0.125 1e-9 -7 2 100\n")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines;
  // Collects the lines that end in a new line. `end` is assigned in the condition, and the search
  // goes on one character after it.
  for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(run.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 11u) << run.out;  // title, 2 fields, a blank line, the table's title and heading, 5 bins
  // The values of the fields start in one column; every row of the table is right-aligned to one width.
  EXPECT_EQ(lines[1].find("8"), lines[2].find("48000")) << run.out;
  // Index 5 is the table's heading and 6 to 10 are the rows of bins 0 to 4, as 8 samples have 5
  // bins. With right-aligned columns equal length means that the right edges meet.
  for (size_t i = 6; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), lines[5].size()) << run.out;
  EXPECT_NE(lines[5].find("frequency (Hz)"), std::string::npos);
}

TEST(TolvuxOutput, JsonHasNoBareNaNOrInfinity) {
  // Finite samples whose sums overflow: the transform's bin 0 is infinite and bin 2 inf - inf.
  const ToolRun run = runTool({"fft", "--json", caseFile("overflowing.txt", "1e308 1e308 1e308 1e308\n")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Four samples of 1e308 sum to 4e308, above the largest double of about 1.8e308, so bin 0 is
  // infinite. Bin 1 cancels to 0. JSON has no numbers for infinity and NaN, so both are expected
  // as strings.
  EXPECT_NE(run.out.find("\"re\": [\"inf\", 0, \"nan\"]"), std::string::npos) << run.out;
  // These two searches catch a NaN written without quotes after a member's name. The elements of
  // the array are covered by the exact text above.
  EXPECT_EQ(run.out.find(": nan"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(": -nan"), std::string::npos) << run.out;
}

TEST(TolvuxOutput, EveryNaNPrintsAsNan) {
  // NaNs of both signs: the processor's inf - inf of a transform whose sums overflow (its sign bit set
  // on x86) and the input's own, which the transform carries into every bin.
  const std::string overflowing = caseFile("overflowing.txt", "1e308 1e308 1e308 1e308\n");
  const std::string signedNaNs = caseFile("signed_nans.txt", "-nan 1\nnan 2\n");
  // Four output formats and three command lines make twelve runs. The table is built of whole
  // vectors, so a format can be empty, which stands for the plain table.
  for (const std::vector<std::string>& format : {std::vector<std::string>{}, {"--json"}, {"--exact"},
                                                 {"--json", "--exact"}}) {
    for (std::vector<std::string> arguments : {std::vector<std::string>{"fft", overflowing},
                                               {"fft", "--nan-policy", "propagate", signedNaNs},
                                               {"window", "--nan-policy", "propagate", "--hanning", signedNaNs}}) {
      // `arguments` is a copy of the row, taken by value in the loop, so inserting the format does
      // not change the table.
      arguments.insert(arguments.begin() + 1, format.begin(), format.end());
      SCOPED_TRACE(describe(arguments));
      const ToolRun run = runTool(arguments);
      ASSERT_EQ(run.exitStatus, 0) << run.err;
      EXPECT_NE(run.out.find("nan"), std::string::npos) << run.out;
      // The sign of a NaN depends on the processor and on the input, so printing it would make the
      // same data give different text on different machines.
      EXPECT_EQ(run.out.find("-nan"), std::string::npos) << run.out;
    }
  }
}

TEST(TolvuxOutput, JsonNamesAFileThatIsNotUtf8) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows file names are Unicode";
#else
  const std::string file = caseFile("caf\xE9 \xF0\x9F\x93\x88.txt", "1 2 3\n");  // Latin-1 é, then UTF-8
  const ToolRun run = runTool({"stats", "--json", file});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("\"source\": \"tolvux_cases/caf\\ufffd \xF0\x9F\x93\x88.txt\""), std::string::npos) << run.out;
#endif
}

TEST(TolvuxOutput, FrequenciesStayFiniteForTheLargestRates) {
  const std::string file = caseFile("sixteen.txt", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
  // The rate is the largest finite double, so a formula that multiplies before it divides
  // overflows.
  const ToolRun run = runTool({"fft", "--json", "--exact", "--rate", "0x1.fffffffffffffp+1023", file});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<double> expected;
  // Divides first: k / 16.0 is exact and at most 0.5, so the product stays finite. With k * rate
  // first, any k from 2 on would give infinity.
  for (int k = 0; k <= 8; ++k) expected.push_back(k / 16.0 * 0x1.fffffffffffffp+1023);
  EXPECT_TRUE(sameBitsThroughout(expected, exactMember(run.out, "frequency"))) << run.out;
}

std::vector<double> tones(int n, double dc, const std::vector<std::pair<double, double>>& binsAndAmplitudes) {
  std::vector<double> samples;
  for (int i = 0; i < n; ++i) {
    double value = dc;
    // A bin need not be whole: 100.3 gives a tone between two bins. The phase of 0.3 radians
    // applies to all tones and keeps them from starting at their crest.
    for (const auto& [bin, amplitude] : binsAndAmplitudes) value += amplitude * cos(2 * std::numbers::pi * bin * i / n + 0.3);
    samples.push_back(value);
  }
  return samples;
}

// One signal with the peaks it must show. The vectors `bins`, `positions` and, where given,
// `powers` run in parallel, in the order in which the tool prints the peaks.
struct PeakCase {
  const char* label;
  std::vector<double> samples;
  std::vector<std::string> options;
  std::vector<double> bins;       // of the peaks, strongest first
  std::vector<double> positions;  // between bins, or the frequencies with --rate
  // Zero has a second meaning below: without a rate it makes the test compare the whole bin
  // numbers, as there is no interpolated position to read.
  double positionTolerance;
  std::vector<double> powers;  // one-sided, each to within 1e-9 of itself
};

TEST(TolvuxSpectrum, PeaksAreLocalMaximaAtTheirPositionBetweenBins) {
  std::vector<double> square;
  // Sixteen samples at each level make a period of 32, so 256 samples hold 8 periods. The
  // fundamental lies on bin 8, and its odd harmonics follow at 24, 40, 56 and 72.
  for (int i = 0; i < 256; ++i) square.push_back((i / 16) % 2 == 0 ? 0.25 : 2.75);
  const PeakCase cases[] = {
      // Sines on bins 3 and 5 of 16: one-sided powers A^2 / 2, at k * rate / N.
      {"tones on bins", tones(16, 1.0, {{3, 1.0}, {5, 0.5}}), {"--no-interpolate", "--rate", "8000", "--peaks", "2"}, {3, 5}, {1500, 2500}, 0,
       {0.5, 0.125}},
      // The Hanning window spreads DC over bin 1 and each harmonic over its neighbours: only the odd
      // harmonics of the square wave (1.25 V, period 32 samples) are peaks, at 8, 24, 40 ...
      {"a square wave through the Hanning window", square, {"--hanning"}, {8, 24, 40, 56, 72}, {8, 24, 40, 56, 72}, 1e-9,
       {}},
      // Between bins: the ratio of the neighbours places each tone to a small part of a bin; the
      // power at the peak's bin is less than A^2 / 2 by the window's scalloping.
      {"tones between bins through the Hanning window", tones(4096, 0.5, {{100.3, 1.0}, {517.75, 0.1}}),
       {"--hanning", "--peaks", "2"}, {100, 518}, {100.3, 517.75}, 1e-3, {}},
      {"a tone between bins without a window", tones(4096, 0.0, {{1000.4, 1.0}}), {"--peaks", "1"}, {1000}, {1000.4}, 2e-2, {}},
  };
  for (const PeakCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> arguments = {"spectrum", "--json"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(caseFile("peaks.txt", decimalLines(row.samples)));
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Whole bin numbers, so they are compared exactly and in order. This also fixes the number of
    // peaks.
    EXPECT_EQ(jsonNumbers(run.out, "bin"), row.bins) << run.out;
    const bool hasRate = std::find(row.options.begin(), row.options.end(), "--rate") != row.options.end();
    // Chooses the member that carries the position: the frequency when the row gives a rate, the
    // bin when its tolerance is 0, and the interpolated position otherwise. In the first row bins
    // 3 and 5 of 16 at a rate of 8000 are 1500 and 2500 Hz.
    const std::vector<double> positions = jsonNumbers(run.out, hasRate ? "frequency" : row.positionTolerance == 0 ? "bin" : "position");
    ASSERT_EQ(positions.size(), row.positions.size()) << run.out;
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(positions[i], row.positions[i], row.positionTolerance) << i;
    if (!row.powers.empty()) {
      const std::vector<double> powers = jsonNumbers(run.out, "power");
      ASSERT_EQ(powers.size(), row.powers.size()) << run.out;
      // The tolerance is relative: for the power 0.125 it is 1.25e-10.
      for (size_t i = 0; i < powers.size(); ++i) EXPECT_NEAR(powers[i], row.powers[i], 1e-9 * row.powers[i]) << i;
    }
    EXPECT_NE(run.out.find("\"db_reference\": \"re 1 unit^2\""), std::string::npos) << run.out;
  }

  // Every bin of 16 samples, 0 to 8. Without a rate there is no frequency to print, and positions
  // between bins belong to peaks, so neither word may occur in the output.
  const ToolRun all = runTool({"spectrum", "--json", "--all", caseFile("tones.txt", decimalLines(tones(16, 1.0, {{3, 1.0}})))});
  ASSERT_EQ(all.exitStatus, 0) << all.err;
  EXPECT_NE(all.out.find("\"bin\": [0, 1, 2, 3, 4, 5, 6, 7, 8]"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("frequency"), std::string::npos) << "a frequency without --rate:\n" << all.out;
  EXPECT_EQ(all.out.find("position"), std::string::npos) << "positions between bins of every bin:\n" << all.out;
}

// ---- The sine-wave test -------------------------------------------------------------------------

struct SineCase {
  const char* label;
  std::vector<double> samples;
  std::vector<std::string> options;
  // The comparison takes the first value of a member. For one that is an array, such as
  // "position", that is the first entry of the table.
  std::vector<std::pair<const char*, std::pair<double, double>>> expected;  // member, value and tolerance
};

// A sine of `cycles` periods in n samples, with harmonics of the given amplitudes (the second first).
std::vector<double> sineWave(int n, double cycles, double amplitude, const std::vector<double>& harmonics = {}) {
  std::vector<double> samples;
  for (int i = 0; i < n; ++i) {
    // The start phase of 0.1 radians is also what the time-domain fit is expected to find again.
    // `cycles` may be a fraction, and then the record is not coherent.
    const double phase = 2 * std::numbers::pi * cycles * i / n + 0.1;
    double value = amplitude * sin(phase);
    // Index 0 is the second harmonic, hence h + 2. Multiplying the whole phase, offset included,
    // keeps the harmonics locked to the fundamental.
    for (size_t h = 0; h < harmonics.size(); ++h) value += harmonics[h] * sin((h + 2) * phase);
    samples.push_back(value);
  }
  return samples;
}

std::vector<double> quantised(std::vector<double> samples, int bits) {
  // The step is 2^(1 - bits), 1/128 for 8 bits: 0.3 becomes round(38.4) / 128 = 38 / 128 =
  // 0.296875. Nothing is clipped, so a value close to 1 may round up to 1.0 itself.
  for (double& value : samples) value = round(ldexp(value, bits - 1)) / ldexp(1.0, bits - 1);
  return samples;
}

// Gaussian noise of deviation sigma by Box and Muller from a fixed generator, the same everywhere.
std::vector<double> withNoise(std::vector<double> samples, double sigma) {
  uint64_t state = 12345;
  const auto uniform = [&state] {
    // A linear congruential generator on 64 bits, where the overflow of the unsigned product is
    // the reduction. It is written out here because the standard library's normal distribution may
    // give different numbers on different platforms.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Uses the upper 53 bits, as many as a double holds. Adding a half keeps the result above 0,
    // so the logarithm below stays finite.
    return (static_cast<double>(state >> 11) + 0.5) * 0x1p-53;
  };
  for (double& value : samples) value += sigma * sqrt(-2 * log(uniform())) * cos(2 * std::numbers::pi * uniform());
  return samples;
}

TEST(TolvuxSine, MeasuresSignalsWhoseAnswerIsKnownInClosedForm) {
  // With an amplitude of 0.5 the sine has a power of 0.125 and the noise 1e-6, so the
  // signal-to-noise ratio expected below is 10 log10(125000), about 50.97 dB.
  const double sigma = 1e-3;
  // Tolerances follow from the kind of case. Coherent sines without noise must agree to about
  // 1e-9, while quantised or noisy ones depend on the noise in the record and are allowed 0.1 bit
  // or 0.2 dB. In the folded case 2 * 3000 = 6000 lies above 4096, and 8192 - 6000 = 2192.
  const SineCase cases[] = {
      // Coherent: harmonics of 1 % and 0.1 % give THD 10 log10(1e-4 + 1e-6), SFDR 40 dB, no noise.
      {"harmonics, coherent and without a window", sineWave(8192, 256, 1.0, {0.01, 0.001}), {"--window", "none"},
       {{"amplitude", {1.0, 1e-12}}, {"thd_db", {10 * log10(1.01e-4), 1e-9}}, {"sfdr_db", {40.0, 1e-9}},
        {"sinad_db", {-10 * log10(1.01e-4), 1e-9}}, {"fundamental_bin", {256, 1e-9}}}},
      // The second harmonic of bin 3000 of 8192 lies at 6000, beyond N/2: it folds to 2192.
      {"a harmonic folded into the first Nyquist zone", sineWave(8192, 3000, 0.5, {0.005}), {"--window", "none"},
       {{"thd_db", {-40.0, 1e-9}}, {"position", {2192, 1e-9}}}},
      // A quantised full-scale sine, not coherent: SINAD 6.02 B + 1.76 dB, so ENOB near B.
      {"8 bits", quantised(sineWave(16384, 1234.567, 0.999), 8), {}, {{"enob", {8.0, 0.1}}}},
      {"12 bits", quantised(sineWave(16384, 1234.567, 0.999), 12), {"--rate", "48000"},
       {{"enob", {12.0, 0.1}}, {"amplitude", {0.999, 1e-4}}, {"fundamental_frequency", {1234.567 * 48000 / 16384, 1e-2}}}},
      // White noise of deviation sigma under a sine of amplitude A: SNR 10 log10(A^2 / 2 / sigma^2).
      {"noise, not coherent", withNoise(sineWave(16384, 1000.25, 0.5), sigma), {},
       {{"snr_db", {10 * log10(0.125 / (sigma * sigma)), 0.2}}, {"fundamental_bin", {1000.25, 1e-2}}, {"amplitude", {0.5, 1e-4}}}},
      // The Hanning window's side lobes, -38 dB at 2.75 bins, would count as noise off the bin.
      {"noise through the Hanning window, coherent", withNoise(sineWave(16384, 1000, 0.5), sigma), {"--window", "hanning"},
       {{"snr_db", {10 * log10(0.125 / (sigma * sigma)), 0.2}}, {"fundamental_bin", {1000, 1e-3}}, {"amplitude", {0.5, 1e-4}}}},
  };
  for (const SineCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> arguments = {"sine", "--json"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(caseFile("sine.txt", decimalLines(row.samples)));
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const auto& [key, expected] : row.expected) {
      const std::vector<double> values = jsonNumbers(run.out, key);
      // Guards the call of front() on the next line, which is undefined for an empty vector.
      ASSERT_FALSE(values.empty()) << key;
      EXPECT_NEAR(values.front(), expected.first, expected.second) << key << "\n" << run.out;
    }
  }
}

// --method fit: the time-domain fit, four-parameter from the spectral peak or three-parameter at
// --frequency, on records that need be neither coherent nor a power of two.
TEST(TolvuxSine, FitsTheSineInTheTimeDomain) {
  // The frequency given in the second row is 123.4567 / 5000 = 0.02469134 cycles a sample, so the
  // fit has nothing to search for and reports 0 iterations. For 12 bits the step is 2^-11, and
  // divided by the root of 12 it leaves a residual of about 0.000141.
  const SineCase cases[] = {
      // y = 0.7 sin(2 pi 123.4567 n / 5000 + 0.1) = 0.7 cos(... + 0.1 - pi / 2).
      {"four-parameter", sineWave(5000, 123.4567, 0.7), {"--rate", "48000"},
       {{"frequency_hz", {123.4567 * 48000 / 5000, 1e-8}}, {"amplitude", {0.7, 1e-12}}, {"offset", {0.0, 1e-12}},
        {"phase_radians", {0.1 - std::numbers::pi / 2, 1e-11}}, {"residual_rms", {0.0, 1e-13}}}},
      {"three-parameter, in cycles a sample", sineWave(5000, 123.4567, 0.7), {"--frequency", "0.02469134"},
       {{"iterations", {0, 0}}, {"amplitude", {0.7, 1e-12}}, {"frequency_cycles_per_sample", {0.02469134, 0}}}},
      // An ideal 12-bit quantiser leaves q / sqrt 12: 12 bits re full scale, less for the amplitude.
      {"12 bits", quantised(sineWave(6000, 1234.567, 0.999), 12), {},
       {{"enob_re_amplitude", {12.0 + log2(0.999), 0.05}}, {"residual_rms", {std::ldexp(1.0, -11) / sqrt(12.0), 1e-5}}}},
  };
  for (const SineCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> arguments = {"sine", "--method", "fit", "--json"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(caseFile("sine_fit.txt", decimalLines(row.samples)));
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const auto& [key, expected] : row.expected) {
      const std::vector<double> values = jsonNumbers(run.out, key);
      ASSERT_FALSE(values.empty()) << key << "\n" << run.out;
      EXPECT_NEAR(values.front(), expected.first, expected.second) << key << "\n" << run.out;
    }
  }

  // Replaces the file of the loop above, whose runs are over by now.
  const std::string file = caseFile("sine_fit.txt", decimalLines(sineWave(64, 5.5, 1.0)));
  const std::string four = caseFile("sine_fit_4.txt", "1\n0\n-1\n0\n");
  // The first four are mistakes of the command line and end with status 2. The last has a proper
  // command line but a record that is too short for the four parameters, so it is bad input with
  // status 1 and names the file's last line.
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } refusals[] = {
      {{"sine", "--method", "least-squares", file}, kExitUsage, "--method takes spectral or fit, not \"least-squares\""},
      {{"sine", "--method", "fit", "--window", "none", file}, kExitUsage, "--window is the spectral method's"},
      {{"sine", "--frequency", "1000", file}, kExitUsage, "--frequency is the fit's: give it with --method fit"},
      {{"sine", "--method", "fit", "--frequency", "0.5", file}, kExitUsage, "below the Nyquist frequency 0.5 cycles a sample"},
      {{"sine", "--method", "fit", four}, kExitBadInput, "sine_fit_4.txt:4: the four-parameter sine fit takes 5 samples or more, not 4"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    const ToolRun run = runTool(refusal.arguments);
    EXPECT_EQ(run.exitStatus, refusal.status) << run.err;
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
  }
}

// ---- Pulses -------------------------------------------------------------------------------------

// Two periods of an integer pulse with given levels 0 and 10, whose instants are exact, and the
// refusals with their exit statuses.
TEST(TolvuxPulse, PrintsTheTransitionsAndRefusesWhatHasNone) {
  // Both lines hold the same 16 samples, so the period is 16. The level 5 is reached at index 5
  // while rising, and while falling between 8 at index 11 and 4 at index 12, at 11.75. The second
  // rise comes at 5 + 16 = 21.
  const std::string pulse = caseFile("pulse.txt", "0 0 0 1 3 5 7 9 10 10 10 8 4 0 0 0\n0 0 0 1 3 5 7 9 10 10 10 8 4 0 0 0\n");
  const ToolRun run = runTool({"pulse", "--json", "--exact", "--levels", "0,10", "--rate", "4", pulse});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<double> mid = exactMember(run.out, "mid_instant");
  // Two rises and two falls. The ASSERT also protects the subscripts below.
  ASSERT_EQ(mid.size(), 4u) << run.out;
  EXPECT_TRUE(sameBits(0x1.4p+2, mid[0]));
  EXPECT_TRUE(sameBits(0x1.78p+3, mid[1]));
  EXPECT_TRUE(sameBits(0x1.5p+4, mid[2]));
  EXPECT_TRUE(sameBits(0x1p+4, exactMember(run.out, "period").front()));
  // The rate is 4 samples a second, so a period of 16 samples is 4 seconds and the frequency 0.25.
  EXPECT_TRUE(sameBits(0x1p-2, exactMember(run.out, "frequency").front()));
  // Falling, the level 9 is passed at 10.5, between 10 and 8, and the level 1 at 12.75, between 4
  // and 0. The 2.25 samples between them last 0.5625 seconds at a rate of 4.
  EXPECT_TRUE(sameBits(0x1.2p-1, exactMember(run.out, "fall_time_s").front()));

  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* message;
  } refusals[] = {
      {{"pulse", caseFile("flat.txt", "2 2 2 2\n")}, kExitRefused, "kStatusFlatSignal"},
      {{"pulse", caseFile("nan.txt", "0 10 nan 0\n")}, kExitBadInput, "sample 2 is nan"},
      {{"pulse", "--levels", "0,100", pulse}, kExitBadInput, "no transition"},
      {{"pulse", "--reference-levels", "90,50,10", pulse}, kExitUsage, "are 90, 50, 10"},
      {{"pulse", "--reference-levels", "10,90", pulse}, kExitUsage, "three percentages"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    const ToolRun failed = runTool(refusal.arguments);
    EXPECT_EQ(failed.exitStatus, refusal.exitStatus) << failed.err;
    EXPECT_NE(failed.err.find(refusal.message), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
  }
}

// A warning goes to standard error with the file named and leaves the report and exit status 0; a
// known full scale (integer samples) adds the figures re full scale; --fundamental names the tone.
TEST(TolvuxSine, WarnsOnStandardErrorAndReadsReFullScale) {
  // 256 periods in 1024 samples are 4 samples a period. Harmonic 3 would lie at bin 768, which
  // folds to 1024 - 768 = 256, the bin of the fundamental itself.
  const std::string quarter = caseFile("sine.txt", decimalLines(sineWave(1024, 256, 0.5)));
  const ToolRun warned = runTool({"sine", "--json", quarter});
  EXPECT_EQ(warned.exitStatus, 0) << warned.err;
  // The text is compared whole, so a second warning or any other line on standard error fails the
  // test.
  EXPECT_EQ(warned.err, "tolvux: " + quarter + ":1024: warning: harmonic 3 folds onto the fundamental's bins (its periods in the "
                        "record share a factor with its length)\n");
  EXPECT_FALSE(jsonNumbers(warned.out, "enob").empty()) << warned.out;
  // Numbers read from text have no known full scale, so the figures relative to it must be absent.
  EXPECT_EQ(warned.out.find("enob_fs"), std::string::npos) << warned.out;

  std::string s16;
  for (const double value : quantised(sineWave(4096, 300.37, 0.5), 16)) {
    // The samples were rounded to steps of 2^-15 above, so the product is already a whole number.
    // An amplitude of 0.5 keeps it well inside 16 bits.
    s16 += littleEndian(static_cast<uint64_t>(static_cast<int64_t>(llround(value * 32768.0))), 2);
  }
  // Raw 16-bit integers state their full scale as a WAV file does, and read so in every build.
  const ToolRun wav = runTool({"sine", "--json", "--format", "s16le", caseFile("s16.raw", s16)});
  ASSERT_EQ(wav.exitStatus, 0) << wav.err;
  EXPECT_EQ(wav.err, "");
  const double enob = jsonNumbers(wav.out, "enob").front();
  const double amplitude = jsonNumbers(wav.out, "amplitude").front();
  // 20 log10(amplitude) / 6.02 turns the distance from full scale into bits. For an amplitude of
  // 0.5 it is about -1, so the figure re full scale is one bit above the other.
  EXPECT_NEAR(jsonNumbers(wav.out, "enob_fs").front(), enob - 20.0 * log10(amplitude) / 6.02, 1e-9) << wav.out;
  EXPECT_NEAR(jsonNumbers(wav.out, "sinad_dbfs").front(), jsonNumbers(wav.out, "sinad_db").front() - 20.0 * log10(amplitude), 1e-9);
  // A sine at half of full scale uses 15 of the 16 bits. Referred to full scale the result comes
  // back to the 16 of the quantiser.
  EXPECT_NEAR(jsonNumbers(wav.out, "enob_fs").front(), 16.0, 0.1) << wav.out;

  // The tone at bin 300 is the weaker of the two, so a search for the strongest peak would settle
  // on 100.5. With 1024 samples at a rate of 1024, frequencies in Hz equal bin numbers.
  const std::string two = caseFile("sine.txt", decimalLines(tones(1024, 0.0, {{100.5, 1.0}, {300.0, 0.5}})));
  const ToolRun named = runTool({"sine", "--json", "--rate", "1024", "--fundamental", "300", two});
  ASSERT_EQ(named.exitStatus, 0) << named.err;
  EXPECT_NEAR(jsonNumbers(named.out, "fundamental_bin").front(), 300.0, 1e-6) << named.out;
  EXPECT_NEAR(jsonNumbers(named.out, "amplitude").front(), 0.5, 1e-6) << named.out;
}

// ---- Batches ------------------------------------------------------------------------------------

// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  // A last piece without a new line is left out. The output of the tool ends in one, so the number
  // of lines is the number of rows.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A JSON object over lines as a batch writes it on one: ", " between members and elements.
std::string oneLineJson(const std::string& json) {
  std::string line;
  for (size_t i = 0; i < json.size(); ++i) {
    // Characters other than a new line are copied. A new line is dropped with the indentation
    // after it, and a comma before it gets one blank, so {"a": 1,\n  "b": 2\n} becomes {"a": 1,
    // "b": 2}. JSON strings hold no raw new line, so their contents are not touched.
    if (json[i] != '\n') {
      line += json[i];
      continue;
    }
    size_t next = i + 1;
    while (next < json.size() && json[next] == ' ') ++next;
    if (!line.empty() && line.back() == ',') line += ' ';
    // The loop adds 1 again, so this resumes at the first character after the indentation.
    i = next - 1;
  }
  return line;
}

TEST(TolvuxBatch, EachRowIsWhatARunOnItsFileAloneGives) {
  // Files left by an earlier run would add rows, so the folder is emptied first. It is then made
  // anew, because caseFile does not create subfolders.
  std::filesystem::remove_all("tolvux_cases/batch");
  std::filesystem::create_directories("tolvux_cases/batch");
  std::vector<std::string> files;
  // Each file gets its own offset, main tone from bin 10 to 35 and small second tone, so rows that
  // were swapped between jobs could not match the single runs.
  for (int f = 0; f < 6; ++f) {
    files.push_back(caseFile("batch/capture" + std::to_string(f) + ".txt",
                             decimalLines(tones(256, 0.1 * f, {{10.0 + 5 * f, 1.0}, {40.5, 0.01 * f}}))));
  }
  // Sorts before the captures and fails on its second line, which checks that one bad file neither
  // stops the batch nor shifts the other rows.
  caseFile("batch/broken.txt", "1 2\nvolts\n");
  caseFile("batch/.hidden", "not a capture\n");
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> keys;
  } commands[] = {
      {{"stats", "--bins", "20"}, {"mean", "deviation", "ac", "low", "high", "duty_cycle"}},
      {{"spectrum", "--hanning"}, {"dc_power", "position", "power"}},
      {{"sine"}, {"amplitude", "thd_db", "sinad_db", "enob", "sfdr_db"}},
      {{"pulse", "--rate", "1000"}, {"low", "rise_time_s", "overshoot", "period", "frequency"}},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.options.front());
    std::vector<std::string> arguments = command.options;
    // Four jobs work at once, yet the rows are expected in the order of the names and not in that
    // of completion.
    arguments.insert(arguments.end(), {"--json", "--exact", "-j", "4", "tolvux_cases/batch"});
    const ToolRun batch = runTool(arguments);
    // One failed file makes the status of the whole batch 1, though the six others give their
    // results.
    EXPECT_EQ(batch.exitStatus, kExitBadInput) << "a file failed:\n" << batch.err;
    const std::vector<std::string> rows = linesOf(batch.out);
    // Six captures and the broken file: seven rows.
    ASSERT_EQ(rows.size(), files.size() + 1) << batch.out;
    // In the order of the names: broken.txt first, with its message; the hidden file not at all.
    EXPECT_EQ(rows[0], "{\"file\": \"tolvux_cases/batch/broken.txt\", \"command\": \"" + command.options.front() +
                           "\", \"error\": \"tolvux_cases/batch/broken.txt:2: \\\"volts\\\" is not a number\"}");
    for (size_t f = 0; f < files.size(); ++f) {
      // Runs the same options on the one file. Its object is put on one line and loses its opening
      // brace, because the batch's row begins with a brace and the file's name.
      std::vector<std::string> alone = command.options;
      alone.insert(alone.end(), {"--json", "--exact", files[f]});
      const std::string single = runTool(alone).out;
      // Makes sure that the single run has these members, since two outputs lacking the same
      // figures would compare as equal.
      for (const std::string& key : command.keys) ASSERT_FALSE(exactMember(single, key).empty()) << single;
      // The row is the single run's object, its table included, on one line with the file first.
      EXPECT_EQ(rows[f + 1], "{\"file\": \"" + files[f] + "\", " + oneLineJson(single).substr(1)) << files[f];
    }
  }
}

TEST(TolvuxBatch, RowsAsCsvAndTablesWithTheFitsCoefficients) {
  const auto [x, y] = points();
  std::string lines = "stimulus,response\n";
  // std::to_string keeps six decimals, so the points are slightly rounded. That does not matter
  // here, as the single run and the batch read the same files.
  for (size_t i = 0; i < x.size(); ++i) lines += std::to_string(x[i]) + "," + std::to_string(y[i]) + "\n";
  const std::string first = caseFile("sweep, first.csv", lines);
  const std::string second = caseFile("sweep2.csv", lines);
  const std::string single = runTool({"fit", "--json", "--order", "2", "--columns", "stimulus,response", first}).out;
  // The number of jobs attached to the short option, as a separate word and with the long option.
  // All three must give the same rows.
  for (const char* jobs : {"-j1", "-j", "--jobs=3"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> arguments = {"fit", "--csv", "--order", "2", "--columns", "stimulus,response", jobs};
    if (std::string(jobs) == "-j") arguments.push_back("2");
    arguments.insert(arguments.end(), {first, second});
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> rows = linesOf(run.out);
    // The heading and one row for each of the two files.
    ASSERT_EQ(rows.size(), 3u) << run.out;
    EXPECT_EQ(rows[0], "file,points,order,residual_rms,largest_residual,largest_residual_x,r_squared,"
                       "residual_standard_error,degrees_of_freedom,condition_number,c0,c1,c2,u0,u1,u2,error");
    // A name with a comma is quoted; the coefficients are the single run's.
    EXPECT_EQ(rows[1].rfind("\"tolvux_cases/sweep, first.csv\",12,2,", 0), 0u) << rows[1];
    const std::vector<double> coefficients = jsonNumbers(single, "coefficient");
    ASSERT_EQ(coefficients.size(), 3u) << single;
    char expected[200];
    // The commas at both ends make the match cover whole fields, so a coefficient printed with
    // more digits than the shortest form fails.
    snprintf(expected, sizeof expected, ",%s,%s,%s,", formatShortest(coefficients[0]).c_str(),
             formatShortest(coefficients[1]).c_str(), formatShortest(coefficients[2]).c_str());
    EXPECT_NE(rows[1].find(expected), std::string::npos) << rows[1] << " lacks " << expected;
  }

  // For people: the heading and one row a file, aligned; two files of fit are a batch as in CSV, and
  // --x and --y name the files of one fit.
  const ToolRun table = runTool({"stats", caseFile("a.txt", "1 2 3\n"), caseFile("b.txt", "4 5 7\n")});
  ASSERT_EQ(table.exitStatus, 0) << table.err;
  const std::vector<std::string> rows = linesOf(table.out);
  ASSERT_EQ(rows.size(), 3u) << table.out;
  EXPECT_EQ(rows[0].rfind("file  ", 0), 0u) << table.out;
  // Both sides are the position just after the last character: of the word "samples", 7 letters
  // long, and of the number 3 below it. Equal positions mean that the column is right-aligned.
  EXPECT_EQ(rows[0].find("samples") + 7, rows[1].find("3 ") + 1) << table.out;
  EXPECT_EQ(rows[0].size(), rows[1].size()) << table.out;
  EXPECT_EQ(rows[1].size(), rows[2].size()) << table.out;
  const std::string xs = caseFile("xs.txt", "1 2\n2 4\n3 7\n");
  const std::string ys = caseFile("ys.txt", "2\n4\n7\n");
  // The file for x has two columns, and --column 1 picks the first. The file for y has just one,
  // so the choice fits both.
  const ToolRun pair = runTool({"fit", "--column", "1", "--x", xs, "--y", ys});
  EXPECT_NE(pair.out.find("line fit through tolvux_cases/xs.txt, y from tolvux_cases/ys.txt"), std::string::npos) << pair.out;
  // The same file given twice is a batch of two rows. It is not taken for the x and the y of one
  // fit.
  const ToolRun two = runTool({"fit", "--json", xs, xs});
  ASSERT_EQ(two.exitStatus, 0) << two.err;
  const std::vector<std::string> jsonRows = linesOf(two.out);
  ASSERT_EQ(jsonRows.size(), 2u) << two.out;
  EXPECT_EQ(jsonRows[0].rfind("{\"file\": \"tolvux_cases/xs.txt\", \"command\": \"fit\"", 0), 0u) << two.out;
}

// A steady DC reading: every figure that exists is printed, those that cannot be formed are null and
// say why, in the table, in JSON, in a batch's rows and on standard error, and the run succeeds.
TEST(TolvuxPartial, FiguresWithoutAValueAreNamedAndTheRestStand) {
  // Four equal samples have a mean and a deviation but no spread, so a histogram between their
  // minimum and maximum cannot be formed.
  const std::string steady = caseFile("steady.txt", "5.000012\n5.000012\n5.000012\n5.000012\n");
  const std::string levels = caseFile("levels.txt", "1\n2\n3\n4\n");
  // Shared by the checks of JSON, standard error, table and CSV below, so the reason must have the
  // same words in all of them. The 100 bins are the default, as no option sets them.
  const std::string refusal = "nTOLVUX100_findStateHisto refused 4 samples in 100 bins with kStatusFlatSignal (-50150)";

  const ToolRun json = runTool({"stats", "--json", "--exact", steady});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  EXPECT_TRUE(sameBits(5.000012, exactMember(json.out, "mean").front())) << json.out;
  EXPECT_TRUE(sameBits(0.0, exactMember(json.out, "deviation").front())) << json.out;
  // The threshold and the duty cycle depend on the state levels, so they lose their values along
  // with the first three.
  for (const char* key : {"low", "high", "amplitude", "threshold", "duty_cycle"}) {
    EXPECT_NE(json.out.find("\"" + std::string(key) + "\": null"), std::string::npos) << key << "\n" << json.out;
  }
  EXPECT_NE(json.out.find("\"unavailable\": {\n    \"low\": \"" + refusal), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"duty_cycle\": \"the default threshold, the midpoint of the state levels"), std::string::npos)
      << json.out;
  // Standard error says it too, a line a reason, naming the file and no line of it.
  EXPECT_EQ(json.err, "tolvux: " + steady + ": no value for low, high, amplitude: " + refusal +
                          ": the samples have no spread: the maximum is not above the minimum\ntolvux: " + steady +
                          ": no value for threshold, duty_cycle: the default threshold, the midpoint of the state "
                          "levels, has none without them (a threshold can be given)\n");

  // A given threshold does not need the state levels, so the duty cycle has its value again: all
  // samples of 5.000012 lie above 5, which gives 1. The amplitude still has none.
  const ToolRun table = runTool({"stats", "--threshold", "5", steady});
  ASSERT_EQ(table.exitStatus, 0) << table.err;
  EXPECT_NE(table.out.find("  duty cycle               1\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("  amplitude                no value\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("  no value for low state, high state, amplitude: " + refusal), std::string::npos) << table.out;
  EXPECT_EQ(table.out.find("duty cycle: the default"), std::string::npos) << table.out;

  // In a batch the row of the steady file keeps its figures beside the one with levels.
  const ToolRun csv = runTool({"stats", "--csv", steady, levels});
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  const std::vector<std::string> rows = linesOf(csv.out);
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  EXPECT_NE(rows[0].find(",degrees_of_freedom,unavailable,error"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[1].rfind(steady + ",4,5.000012,0,", 0), 0u) << rows[1];
  // After the 100 bins come five empty fields for the five figures without a value. They stay
  // empty and are not filled with 0 or nan, so columns keep their places. The 3 degrees of freedom
  // are 4 samples less one.
  EXPECT_NE(rows[1].find(",100,,,,,,0,0,3,\"low, high, amplitude: " + refusal), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(",0.5,"), std::string::npos) << rows[2];

  // R^2 has no value where y has no variance, for the line and the polynomial alike.
  const std::string xs = caseFile("xs4.txt", "1 2 3 4\n");
  const std::string constant = caseFile("constant_y.txt", "7 7 7 7\n");
  // An empty list stands for the line fit, which takes no --order. Both kinds of fit must give the
  // same reason.
  for (const std::vector<std::string>& order : {std::vector<std::string>{}, {"--order", "2"}}) {
    std::vector<std::string> arguments = {"fit", "--json", "--x", xs, "--y", constant};
    arguments.insert(arguments.end(), order.begin(), order.end());
    const ToolRun fit = runTool(arguments);
    SCOPED_TRACE(describe(arguments));
    ASSERT_EQ(fit.exitStatus, 0) << fit.err;
    EXPECT_NE(fit.out.find("\"r_squared\": null,"), std::string::npos) << fit.out;
    EXPECT_NE(fit.out.find("\"unavailable\": {\n    \"r_squared\": \"y has no variance: sum (y - mean y)^2 is 0\"\n  }"),
              std::string::npos) << fit.out;
  }

  // As many points as coefficients leave the uncertainties without a value, in the table too.
  const ToolRun exact = runTool({"fit", "--order", "1", caseFile("two_points.txt", "1 7\n2 9\n")});
  ASSERT_EQ(exact.exitStatus, 0) << exact.err;
  EXPECT_NE(exact.out.find("  residual standard error s  no value\n"), std::string::npos) << exact.out;
  EXPECT_NE(exact.out.find("no value for residual standard error s, uncertainty: no degrees of freedom: 2 points for 2 "
                           "coefficients\n"), std::string::npos) << exact.out;
  EXPECT_NE(exact.out.find("     no value\n  1  "), std::string::npos) << exact.out;

  // Samples at -1e308 and 1e308: the midpoint of their levels is 0, not the overflowing low + amplitude / 2.
  const ToolRun wide = runTool({"stats", "--json", caseFile("wide.txt", "1e308 -1e308 1e308 -1e308\n")});
  ASSERT_EQ(wide.exitStatus, 0) << wide.err;
  // The amplitude would be 2e308, which overflows, while half of each level can still be added.
  // With the threshold at 0 two of the four samples lie above it.
  EXPECT_NE(wide.out.find("\"threshold\": 0,\n  \"duty_cycle\": 0.5,"), std::string::npos) << wide.out;
}

TEST(TolvuxBatch, AFolderWithNoFilesFails) {
  std::filesystem::remove_all("tolvux_cases/nothing");
  // The subfolder and the hidden file below are there on purpose: the folder is not empty on disk,
  // and the tool still has to report that it holds no files to read.
  std::filesystem::create_directories("tolvux_cases/nothing/below");
  caseFile("nothing/.hidden", "1 2 3\n");
  const ToolRun run = runTool({"stats", "--json", "tolvux_cases/nothing"});
  EXPECT_EQ(run.exitStatus, kExitBadInput);
  EXPECT_EQ(run.out, "");
  // An exact comparison, as the message is the only explanation the user gets for an empty output.
  EXPECT_EQ(run.err, "tolvux: tolvux_cases/nothing: the folder holds no files (its hidden files and subfolders are not read)\n");
}

// ---- Failures -----------------------------------------------------------------------------------

struct FailureCase {
  const char* label;
  std::vector<std::string> arguments;
  int exitStatus;
  const char* message;  // a part of the one line on standard error
  // Null when the row does not use standard input. The tool then gets an empty one.
  const char* standardInput = nullptr;
  bool readsWav = false;  // left out where the build reads no WAV files
};

// The files are written once at the start and shared by many rows, so a change to one of them can
// alter line numbers and counts in several messages.
TEST(TolvuxFailures, EachIsOneNamedMessageAndNoResult) {
  const std::string badWord = caseFile("bad_word.txt", "1 2\n3 volts 4\n");
  const std::string huge = caseFile("huge.txt", "1 1e999\n");
  const std::string empty = caseFile("empty.txt", "");
  const std::string comments = caseFile("comments.txt", "# nothing yet\n\n");
  const std::string ragged = caseFile("ragged.txt", "1 2\n3\n");
  const std::string six = caseFile("six.txt", "1 2 3 4 5 6\n");
  const std::string flat = caseFile("flat.txt", "2 2 2 2\n");
  const std::string x4 = caseFile("x4.txt", "0 1 2 3\n");
  const std::string y3 = caseFile("y3.txt", "1\n2\n3\n");
  const std::string two = caseFile("two.txt", "1 2\n3 4\n");
  // An escape sequence and a bell inside a word. Printed raw in a message they would act on the
  // terminal, so the row expects them as \x1B and \x07.
  const std::string escape = caseFile("escape.txt", "1\n\x1b[2J\x07 2\n");
  // A word of 5001 characters, of which the message is to quote just the beginning, followed by
  // dots.
  const std::string longWord = caseFile("long.txt", std::string(5000, '7') + "x\n");
  const std::string hexInfinity = caseFile("hex_inf.txt", "1\n0xinf\n");
  const std::string header = caseFile("header.csv", "time_s,volts\n0,1\n1,2\n");
  const std::string headerTwice = caseFile("twice.csv", "time_s,volts\ntime_s,volts\n0,1\n");
  const std::string gaps = caseFile("gaps.csv", "1,2\n3,\n");

  // Messages name the line at which the fault is noticed: a word on its own line, a missing end of
  // the data on the last. Six samples lie between two powers of two, so the refusals offer the
  // first 4 or padding to 8. In the version range 1.16.0f0 the 16 exceeds a field whose largest
  // value is 15.
  const FailureCase cases[] = {
      // Input that is not the numbers asked for.
      {"text that is not a number", {"stats", badWord}, kExitBadInput, "bad_word.txt:2: \"volts\" is not a number"},
      {"a number beyond the doubles", {"fft", huge}, kExitBadInput, "huge.txt:1: \"1e999\" is out of the range of doubles"},
      {"an empty file", {"stats", empty}, kExitBadInput, "empty.txt:1: the input holds no numbers"},
      {"comments only", {"spectrum", comments}, kExitBadInput, "comments.txt:2: the input holds no numbers"},
      {"empty standard input", {"window", "--hanning", "-"}, kExitBadInput, "<stdin>:1: the input holds no numbers", ""},
      {"a missing column", {"stats", "--column", "2", ragged}, kExitBadInput, "ragged.txt:2: no column 2: the line holds 1 number"},
      {"a point without y", {"fit", ragged}, kExitBadInput, "ragged.txt:2: no column 2"},
      {"x and y of different lengths", {"fit", "--x", x4, "--y", y3}, kExitBadInput,
       "y3.txt:3: 3 y values for the 4 x values of tolvux_cases/x4.txt"},
      {"a file that is not there", {"stats", "tolvux_cases/nowhere.txt"}, kExitBadInput, "tolvux_cases/nowhere.txt: cannot be opened"},
      {"a folder", {"fft", "tolvux_cases"}, kExitBadInput, "tolvux_cases: cannot be"},
      {"control characters", {"stats", escape}, kExitBadInput, "escape.txt:2: \"\\x1B[2J\\x07\" is not a number"},
      {"a long word", {"stats", longWord}, kExitBadInput, "long.txt:1: \"7777777777777777777777777777777777777777\"... is not a number"},
      {"a hexadecimal infinity", {"stats", hexInfinity}, kExitBadInput, "hex_inf.txt:2: \"0xinf\" is not a number"},
      {"a hexadecimal NaN", {"stats", "-"}, kExitBadInput, "<stdin>:3: \"-0xnan\" is not a number", "1\n2\n-0xnan\n"},
      {"control bytes", {"stats", "-"}, kExitBadInput, "<stdin>:2: \"\\x01\\x02\\x03\" is not a number", "1\n\x01\x02\x03"},
      {"a name that the header line lacks", {"stats", "--column", "amps", header}, kExitBadInput,
       "header.csv:1: the header line has no column \"amps\" (it names \"time_s\", \"volts\")"},
      {"a name without a header line", {"stats", "--column", "volts", two}, kExitBadInput,
       "two.txt:1: no header line names the columns, so column \"volts\" cannot be found"},
      {"text below the header line", {"stats", "--column", "2", headerTwice}, kExitBadInput, "twice.csv:2: \"volts\" is not a number"},
      {"only a header line", {"stats", "--column", "volts", caseFile("names.csv", "time_s,volts\n")}, kExitBadInput,
       "names.csv:1: the input holds no numbers below its header line"},
      {"a malformed number on the first line", {"stats", "-"}, kExitBadInput, "<stdin>:1: \"1e\" is not a number", "1e\n2\n3\n4\n"},
      {"a no-break space in the first number", {"stats", "-"}, kExitBadInput, "<stdin>:1: \"1\\xC2\\xA02\" is not a number",
       "1\xC2\xA0" "2\n"},
      {"a header of two columns and none chosen", {"sine", header}, kExitBadInput,
       "header.csv:1: the header line names 2 columns (\"time_s\", \"volts\"); choose one with --column"},
      {"pairs a line and no column chosen", {"stats", caseFile("pairs.csv", "0,1\n1,2\n")}, kExitBadInput,
       "pairs.csv:1: 2 columns per line; choose one with --column"},
      {"a decimal comma not asked for", {"stats", "--delimiter", "semicolon", "-"}, kExitBadInput,
       "<stdin>:1: \"1,5\" is not a number; for a decimal comma, read it with --decimal-comma", "1,5;2,6\n"},
      {"an empty field chosen", {"stats", "--delimiter", "comma", "--column", "2", gaps}, kExitBadInput, "gaps.csv:2: column 2 is empty"},
      {"a missing field", {"stats", "--delimiter", "comma", "--column", "3", gaps}, kExitBadInput,
       "gaps.csv:1: no column 3: the line holds 2 fields"},
      {"two numbers in one field", {"stats", "--delimiter", "semicolon", caseFile("pairs.txt", "1;2\n3 4;5\n")},
       kExitBadInput, "pairs.txt:2: \"3 4\" is not a number"},
      {"a file name with a new line", {"stats", "tolvux_cases/no\nsuch.txt"}, kExitBadInput, "tolvux_cases/no\\x0Asuch.txt: cannot be opened"},
      {"a part of a frame at the end", {"stats", "--format", "s16le", "--channels", "2", caseFile("cut.s16", "abcdef")},
       kExitBadInput, "cut.s16: 2 bytes at the end, less than a frame of 2 s16le samples"},
      {"no samples", {"stats", "--format", "f64le", empty}, kExitBadInput, "empty.txt: the input holds no samples"},
      // Counts and data that the library refuses, named by its status.
      {"a transform of six samples", {"fft", six}, kExitRefused,
       "six.txt:1: nTOLVUX100_realFFT refused 6 samples (it takes a power of two) with kStatusInvalidCount (-50008)"},
      {"a spectrum of six samples", {"spectrum", "--hanning", six}, kExitRefused,
       "six.txt:1: nTOLVUX100_computeSpectrum refused 6 samples (it takes a power of two; the length option \"prefix\" takes the "
       "first 4, \"zero-pad\" pads them with zeros to 8: bins of rate / 8, an interpolated spectrum with no finer resolution) with "
       "kStatusInvalidCount (-50008)"},
      {"a sine-wave test of a record no power of two long", {"sine", six}, kExitRefused,
       "refused 6 samples (it takes a power of two; the length option \"prefix\" takes the first 4) with kStatusInvalidCount"},
      {"zero padding for the sine-wave test", {"sine", "--length", "zero-pad", six}, kExitUsage,
       "--length zero-pad is the spectrum's: padded bins share their noise"},
      // A refusal of the whole record names the file and no line of it.
      {"no histogram bins", {"stats", "--bins", "0", two}, kExitRefused,
       "two.txt: nTOLVUX100_findStateHisto refused 4 samples in 0 bins with kStatusInvalidCount (-50008)"},
      {"fewer points than coefficients", {"fit", "--order", "2", two}, kExitRefused,
       "two.txt:2: nTOLVUX100_polyfit refused 2 points for order 2 with kStatusInvalidCount (-50008)"},
      {"the largest order, refused before any storage of its size", {"fit", "--order", "2147483647", two}, kExitRefused,
       "two.txt:2: nTOLVUX100_polyfit refused 2 points for order 2147483647 with kStatusInvalidCount (-50008)"},
      // Command lines.
      {"an unknown command", {"frobnicate"}, kExitUsage, "unknown command \"frobnicate\""},
      {"an unknown option", {"stats", "--bogus", two}, kExitUsage, "stats: unknown option \"--bogus\""},
      {"an option without its value", {"stats", two, "--bins"}, kExitUsage, "--bins needs a value N"},
      {"an option given twice", {"stats", "--bins", "5", "--bins", "6", two}, kExitUsage, "--bins is given twice"},
      {"a flag with a value", {"stats", "--json=yes", two}, kExitUsage, "--json takes no value"},
      {"a fraction for a count", {"stats", "--bins", "1.5", two}, kExitUsage, "--bins takes a 32-bit whole number, not \"1.5\""},
      {"column 0", {"stats", "--column", "0", two}, kExitUsage, "--column takes a whole number from 1 to 2147483647 or a name, not \"0\""},
      {"no file", {"stats"}, kExitUsage, "stats: expects one FILE"},
      {"two files", {"fft", two, two}, kExitUsage, "fft: expects one FILE"},
      {"residuals of a batch", {"fit", "--residuals", two, two, two}, kExitUsage, "--residuals lists the points of one file"},
      {"every bin of a batch", {"spectrum", "--all", "-j", "2", two}, kExitUsage, "--all prints every bin of one file"},
      {"a batch of nothing", {"stats", "-j", "2"}, kExitUsage, "stats: expects FILE... or a folder"},
      {"no jobs", {"stats", "-j0", two}, kExitUsage, "--jobs takes a whole number from 1"},
      {"one column for a fit", {"fit", "--columns", "2", two}, kExitUsage, "--columns takes two columns X,Y"},
      {"a negative order", {"fit", "--order", "-1", two}, kExitUsage, "--order takes a whole number from 0"},
      {"standard input for x and y", {"fit", "--x", "-", "--y", "-"}, kExitUsage, "fit: standard input can be XFILE or YFILE, not both"},
      {"x without y", {"fit", "--x", two}, kExitUsage, "fit: --x XFILE and --y YFILE go together"},
      {"a FILE beside x and y", {"fit", "--x", two, "--y", two, two}, kExitUsage, "no FILE goes beside them"},
      {"x and y in a batch", {"fit", "--csv", "--x", two, "--y", two, two}, kExitUsage, "name the two files of one fit, not a batch"},
      {"an unknown delimiter", {"stats", "--delimiter", "pipe", two}, kExitUsage,
       "--delimiter takes comma, semicolon, tab or space, not \"pipe\""},
      {"a negative skip", {"stats", "--skip", "-1", two}, kExitUsage, "--skip takes a whole number from 0"},
      {"an unknown format", {"stats", "--format", "s8", two}, kExitUsage, "--format takes f64le, f32le, s16le"},
      {"a channel of text", {"stats", "--channel", "2", two}, kExitUsage, "--channel and --channels go with a WAV file or --format"},
      {"a column of binary samples", {"stats", "--format", "s16le", "--column", "2", two}, kExitUsage,
       "--column, --delimiter, --skip and --decimal-comma go with text"},
      {"a delimiter for an .npy array",
       {"stats", "--delimiter", "comma",
        caseFile("one.npy", std::string("\x93NUMPY\x01\x00\x3a\x00", 10) + "{'descr': '<f8', 'fortran_order': False, 'shape': (1,), }\n" +
                                std::string(8, '\0'))},
       kExitUsage, "--delimiter, --skip and --decimal-comma go with text, not an .npy array"},
      {"a truncated read of text", {"stats", "--allow-truncated", two}, kExitUsage, "--allow-truncated goes with a WAV file, not text"},
      {"a comma both delimiter and decimal point", {"stats", "--decimal-comma", "--delimiter", "comma", two}, kExitUsage,
       "--decimal-comma with --delimiter comma: a comma cannot both split fields and be the decimal point"},
      {"a channel beyond the frame", {"stats", "--format", "s16le", "--channels", "2", "--channel", "3", two}, kExitUsage,
       "--channel 3 of 2 channels"},
      {"a rate of zero", {"spectrum", "--rate", "0", two}, kExitUsage, "--rate takes a finite number above 0"},
      {"--all with --peaks", {"spectrum", "--all", "--peaks", "3", two}, kExitUsage, "--all and --peaks exclude each other"},
      {"a full scale of a sound file", {"spectrum", "--full-scale", "2", wavFile("fs.wav", 1, 16, 1, 8000, std::string(8, '\1'))},
       kExitUsage, "--full-scale is for text and floating-point input: the samples of tolvux_cases/fs.wav are scaled to full scale 1.0",
       nullptr, true},
      {"a full scale of raw integers", {"sine", "--full-scale", "2", "--format", "s16le", two}, kExitUsage,
       "are scaled to full scale 1.0 already"},
      {"a full scale of zero", {"sine", "--full-scale", "0", two}, kExitUsage, "--full-scale takes a finite number above 0"},
      {"a sine-wave test of a flat signal", {"sine", caseFile("flat64.txt", decimalLines(std::vector<double>(64, 1.0)))}, kExitBadInput,
       "flat64.txt:64: no tone above DC for the sine-wave test in 64 samples"},
      {"a sine-wave test of four samples", {"sine", "--window", "none", caseFile("four.txt", "0 1 0 -1\n")}, kExitBadInput,
       "four.txt:1: a sine-wave test through no window takes records of at least 8 samples (DC's main lobe, the fundamental's"},
      {"an unknown window", {"sine", "--window", "kaiser", two}, kExitUsage, "--window takes blackman-harris-7, blackman-harris-4, hanning or none"},
      {"a window of nothing", {"window", two}, kExitUsage, "takes either --coefficients or --hanning"},
      {"two windows", {"window", "--hanning", "--coefficients", "1", two}, kExitUsage, "takes either --coefficients or --hanning"},
      {"a coefficient that is not a number", {"window", "--coefficients", "0.5,half", two}, kExitUsage,
       "\"half\" is not a number"},
      {"a version check without a range", {"version", "--check", "18.6.0f0"}, kExitUsage, "--check takes OLDEST:NEWEST"},
      {"a version beyond its fields", {"version", "--check", "1.16.0f0:18.6.0f0"}, kExitUsage, "--check takes OLDEST:NEWEST"},
      {"a file for version", {"version", two}, kExitUsage, "version: takes no FILE"},
      {"a file for the demo", {"demo", two}, kExitUsage, "demo: takes no FILE"},
  };
  for (const FailureCase& row : cases) {
    // Rows that need a WAV reader are left out in a build without one, while the rest of the table
    // still runs.
    if (row.readsWav && !TOLVUX_READS_WAV) continue;
    SCOPED_TRACE(std::string(row.label) + ": " + describe(row.arguments));
    const ToolRun run = runTool(row.arguments, row.standardInput != nullptr ? row.standardInput : "");
    EXPECT_EQ(run.exitStatus, row.exitStatus);
    EXPECT_EQ(run.out, "");
    // The prefix also rules out an empty standard error, which the check on the next line would
    // let through: both of its sides would then be the largest size_t.
    EXPECT_EQ(run.err.rfind("tolvux: ", 0), 0u) << run.err;
    // The first new line must be the last character, so the message is one complete line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line:\n" << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // Applies to every row, whatever the input holds, since an escape character could reach a
    // message by way of a file name or a quoted word.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
  }
}

// ---- NaN and infinity ---------------------------------------------------------------------------

// A NaN among the samples is refused by default, naming its index; --nan-policy lets it through or,
// where no figure depends on positions, drops it. The reported case: stats of 1 nan 2 3 printed a NaN
// mean beside a finite low state and a duty cycle of 0.75, exit 0.
TEST(TolvuxNanPolicy, RefusedByDefaultAndChosenByTheOption) {
  // In the three files the NaN stands at index 1, 2 and 4, counted from 0. The tone has eight
  // samples, a power of two, so that nothing but the NaN can be the reason for a refusal.
  const std::string withNan = caseFile("one_nan.txt", "1\nnan\n2\n3\n");
  const std::string points = caseFile("nan_points.txt", "0 1\n1 3\n2 nan\n3 7\n");
  const std::string tone = caseFile("nan_tone.txt", "0 1 0 -1 nan 1 0 -1\n");
  // Omitting is accepted where the order of samples does not matter, as for statistics and fits.
  // Spectrum, transform and pulse need evenly spaced samples, so there it is a usage error. The
  // sine test refuses even to propagate.
  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* message;  // in standard error; none for a run that succeeds
  } cases[] = {
      {{"stats", withNan}, kExitBadInput, "sample 1 is nan, not a finite number (nan_policy propagate"},
      {{"stats", "--nan-policy", "raise", withNan}, kExitBadInput, "sample 1 is nan"},
      {{"stats", "--nan-policy", "propagate", withNan}, kExitSuccess, nullptr},
      {{"stats", "--nan-policy", "omit", withNan}, kExitSuccess, nullptr},
      {{"stats", "--nan-policy", "drop", withNan}, kExitUsage, "--nan-policy takes raise, propagate or omit"},
      {{"fit", "--columns", "1,2", points}, kExitBadInput, "y 2 is nan"},
      {{"fit", "--columns", "1,2", "--nan-policy", "omit", points}, kExitSuccess, nullptr},
      {{"spectrum", tone}, kExitBadInput, "sample 4 is nan"},
      {{"spectrum", "--nan-policy", "omit", tone}, kExitUsage, "nan_policy omit is refused"},
      {{"fft", tone}, kExitBadInput, "sample 4 is nan"},
      {{"fft", "--nan-policy", "omit", tone}, kExitUsage, "fft: nan_policy omit is refused"},
      {{"window", "--hanning", tone}, kExitBadInput, "sample 4 is nan"},
      {{"sine", "--nan-policy", "propagate", tone}, kExitUsage, "nan_policy propagate is refused"},
      {{"pulse", "--nan-policy", "omit", tone}, kExitUsage, "nan_policy omit is refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    if (c.message != nullptr) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
  }
  // The refusal names the line the sample stands on, not the last line of the file.
  EXPECT_NE(runTool({"stats", withNan}).err.find(withNan + ":2: sample 1 is nan"), std::string::npos);
  EXPECT_NE(runTool({"fit", "--columns", "1,2", points}).err.find(points + ":3: y 2 is nan"), std::string::npos);

  // Omit: the figures of the three finite samples, and DC and AC, which depend on positions, nan.
  const ToolRun omitted = runTool({"stats", "--json", "--exact", "--nan-policy", "omit", withNan});
  // The same three numbers without the NaN. Omitting must give the bits of this run, and so leave
  // no trace of the dropped sample in the figures compared.
  const ToolRun finite = runTool({"stats", "--json", "--exact", caseFile("finite.txt", "1\n2\n3\n")});
  ASSERT_EQ(omitted.exitStatus, 0) << omitted.err;
  EXPECT_EQ(jsonNumbers(omitted.out, "samples"), std::vector<double>{3});
  for (const char* key : {"mean", "deviation", "low", "high", "duty_cycle"}) {
    SCOPED_TRACE(key);
    const std::vector<double> a = exactMember(omitted.out, key), b = exactMember(finite.out, key);
    // Both sizes are checked before the subscripts are used.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(sameBits(b[0], a[0]));
  }
  // DC and AC are estimated from evenly spaced samples, so dropping one leaves them without a
  // value, written as null.
  EXPECT_NE(omitted.out.find("\"dc\": null"), std::string::npos) << omitted.out;
}

// ---- The validation record ---------------------------------------------------------------------

// The record's lines but the one that says when it was made, which two runs need not share.
std::string withoutTime(const std::string& record) {
  std::string kept;
  for (size_t at = 0; at < record.size();) {
    // When no new line is left, find gives npos and the minimum chooses the last character, so the
    // final piece is still taken and the loop ends. Otherwise the line includes its new line.
    const size_t end = std::min(record.find('\n', at), record.size() - 1) + 1;
    const std::string_view line = std::string_view(record).substr(at, end - at);
    // Recognises the line in both forms of the record: at the start of a line in the text, and as
    // a member in JSON.
    if (line.rfind("validated at ", 0) != 0 && line.find("\"validated_at\": ") == std::string_view::npos) kept += line;
    at = end;
  }
  return kept;
}

// The value of the identification's line `label` ("library version    18.6.0f0"), "" without one.
std::string identificationValue(const std::string& record, const std::string& label) {
  // The new line in front and the two blanks behind make the label match as a whole: "library"
  // does not find "library version", where a single blank follows. The first line of the record
  // cannot be found this way.
  const size_t at = record.find("\n" + label + "  ");
  if (at == std::string::npos) return "";
  // The labels are padded to one width, so the value starts at the first character that is not a
  // blank.
  const size_t start = record.find_first_not_of(' ', at + 1 + label.size());
  return record.substr(start, record.find('\n', start) - start);
}

// A light check of JSON: every bracket outside strings is closed by its own kind, nothing follows
// the outermost one, and every string ends.
::testing::AssertionResult balancedJson(const std::string& json) {
  // A string used as a stack of the brackets that are open. An opening one is pushed, a closing
  // one must match the top and removes it.
  std::string open;
  bool inString = false;
  size_t outer = std::string::npos;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and an
      // escaped backslash does not hide the quote after it.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '{' || c == '[') open += c;
    if (c == '}' || c == ']') {
      if (open.empty() || open.back() != (c == '}' ? '{' : '[')) return ::testing::AssertionFailure() << "unmatched " << c << " at " << i;
      open.pop_back();
      // Remembers where the stack first became empty. Anything but blanks and new lines after that
      // place is a second value, and the check below fails.
      if (open.empty() && outer == std::string::npos) outer = i;
    }
  }
  if (inString || !open.empty()) return ::testing::AssertionFailure() << "unclosed string or bracket";
  if (outer == std::string::npos || json.find_first_not_of(" \n", outer + 1) != std::string::npos) {
    return ::testing::AssertionFailure() << "not one value";
  }
  return ::testing::AssertionSuccess();
}

TEST(TolvuxValidate, PassesOnTheBuiltLibraryAndEndsWithItsSummary) {
  const ToolRun run = runTool({"validate"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("tolvuxu validation record\n", 0), 0u) << run.out;
  // The blanks around the word are those of a check's line, so the same letters elsewhere in the
  // record do not count.
  EXPECT_EQ(run.out.find("  FAIL  "), std::string::npos) << run.out;
  // The record ends in a new line. The search starts one character before it and finds the end of
  // the line above, so this is the index at which the last line begins.
  const size_t lastLine = run.out.rfind('\n', run.out.size() - 2) + 1;
  EXPECT_EQ(run.out.compare(lastLine, 8, "PASSED: "), 0) << run.out;

  // The identification names the module this run loaded, and the build the module announces.
  EXPECT_EQ(identificationValue(run.out, "library version"), "18.6.0f0");
  // The code packs the version into 32 bits: 0x12 is 18, the next two digits are 6 and 0, and C000
  // is f0. The same scheme gives 0x01004000 for 1.0.0a0.
  EXPECT_EQ(identificationValue(run.out, "version code"), "0x1260C000");
  EXPECT_EQ(identificationValue(run.out, "oldest compatible"), "1.0.0a0");
  EXPECT_EQ(identificationValue(run.out, "build").rfind("18.6.0f0 ", 0), 0u) << run.out;
  // A path that depends on where the build is, so the checks below compare just the file name
  // after the last separator.
  const std::string library = identificationValue(run.out, "library");
#if defined(_WIN32)
  EXPECT_EQ(library.substr(library.find_last_of("\\/") + 1), "tolvuxu.dll");
#else
  EXPECT_EQ(library.substr(library.rfind('/') + 1), "libtolvuxu.so.18");
#endif
  // Values that differ from machine to machine, so it is required only that they are there and not
  // empty.
  for (const char* label : {"validated at", "processor", "vector loops", "operating system", "C runtime"}) {
    EXPECT_NE(identificationValue(run.out, label), "") << label << " missing in\n" << run.out;
  }
  // The words must not occur anywhere, so the run has to find all that it looked for.
  EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;

  const ToolRun json = runTool({"validate", "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  EXPECT_TRUE(balancedJson(json.out)) << json.out;
  // The new line and the indentation are part of the search, which fixes the depth of a member:
  // two blanks for the outermost object, four for one inside it.
  for (const char* member : {"\n  \"identification\": {", "\n  \"sections\": [", "\n  \"passed\": true,",
                             "\n  \"summary\": \"PASSED: ", "\n    \"build\": \"18.6.0f0 "}) {
    EXPECT_NE(json.out.find(member), std::string::npos) << member << " missing in\n" << json.out;
  }
}

TEST(TolvuxValidate, OutputWritesTheRecordAndPrintsItsSummary) {
  const ToolRun plain = runTool({"validate"});
  // The last line of the record with its new line, taken from a run without --output. It serves as
  // the expected output for both forms.
  const std::string summary = plain.out.substr(plain.out.rfind('\n', plain.out.size() - 2) + 1);
  std::filesystem::create_directories("tolvux_cases");
  for (const bool asJson : {false, true}) {
    SCOPED_TRACE(asJson ? "--json" : "text");
    const std::string path = asJson ? "tolvux_cases/record.json" : "tolvux_cases/record.txt";
    // Removes a record that an earlier run may have left, so the comparison below cannot succeed
    // on an old file.
    std::filesystem::remove(path);
    std::vector<std::string> arguments = {"validate", "--output", path};
    if (asJson) arguments.push_back("--json");
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The summary is plain text even with --json, because the record itself goes to the file.
    EXPECT_EQ(run.out, summary);
    std::ifstream file(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A second run, whose time may differ from that of the written record. That is why both sides
    // go through withoutTime.
    const std::string printed = asJson ? runTool({"validate", "--json"}).out : plain.out;
    EXPECT_EQ(withoutTime(written), withoutTime(printed));
  }

  // The folder does not exist, and the tool does not create it. A record that cannot be written
  // fails the run and prints no summary, so that a pass is not reported without its record.
  const ToolRun unwritable = runTool({"validate", "--output", "tolvux_cases/no_such_folder/record.txt"});
  EXPECT_EQ(unwritable.exitStatus, kExitBadInput);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_NE(unwritable.err.find("no_such_folder/record.txt"), std::string::npos) << unwritable.err;
}

TEST(TolvuxValidate, RefusesOperandsAndExact) {
  // A file, standard input and an option of the other commands: validate takes none of them.
  const std::vector<std::string> refused[] = {{"validate", "data.txt"}, {"validate", "-"}, {"validate", "--exact"}};
  for (const std::vector<std::string>& arguments : refused) {
    SCOPED_TRACE(describe(arguments));
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitStatus, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tolvux: validate: ", 0), 0u) << run.err;
  }
}

// ---- Versions, help and the demo ----------------------------------------------------------------

TEST(TolvuxVersion, PrintsTheInstalledRange) {
  const ToolRun run = runTool({"version", "--json"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("\"version\": \"18.6.0f0\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"code\": \"0x1260C000\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"oldest_compatible\": \"1.0.0a0\""), std::string::npos) << run.out;
  // 0x01 is the major version 1, the two zeros are the next fields, and 4000 is a0, where C000 in
  // the installed code is f0.
  EXPECT_NE(run.out.find("\"oldest_compatible_code\": \"0x01004000\""), std::string::npos) << run.out;
}

TEST(TolvuxVersion, ChecksARangeThroughTheLibrary) {
  struct CheckCase {
    const char* range;
    // Also decides how a row is judged: null means success with nothing on standard error, a name
    // means refusal with both lines there.
    const char* statusName;  // null for a pass
    const char* libraryLine;
  };
  // The rows sit on the edges of the installed range. 18.6.0f1 asks for one step more than is
  // there, so the library is too old, and 0x01003FFF ends one below the oldest, 0x01004000, so it
  // is too new. The third row touches the range in one version and passes. The last has its ends
  // reversed.
  const CheckCase cases[] = {
      {"1.0.0a0:18.6.0f0", nullptr, nullptr},
      {"0x01004000:0x1260C000", nullptr, nullptr},
      {"18.6.0f0:255.15.15f16383", nullptr, nullptr},
      {"18.6.0f1:255.15.15f16383", "kStatusLibraryTooOld (-50252)",
       "[tolvuxu] version check failed with status = -50252. Component 'tolvux' desires the range 18.6.0f1 - "
       "255.15.15f16383 however the installed range is 1.0.0a0 - 18.6.0f0\n"},
      {"0.0.0d0:0x01003FFF", "kStatusLibraryTooNew (-50253)",
       "[tolvuxu] version check failed with status = -50253. Component 'tolvux' desires the range 0.0.0d0 - "
       "1.0.0d16383 however the installed range is 1.0.0a0 - 18.6.0f0\n"},
      {"18.6.0f0:1.0.0a0", "kStatusBadVersionRange (-50000)",
       "[tolvuxu] version check failed with status = -50000. Component 'tolvux' desires the range 18.6.0f0 - "
       "1.0.0a0 however the installed range is 1.0.0a0 - 18.6.0f0\n"},
  };
  for (const CheckCase& row : cases) {
    SCOPED_TRACE(row.range);
    const ToolRun run = runTool({"version", "--check", row.range});
    if (row.statusName == nullptr) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_NE(run.out.find("passed"), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(run.exitStatus, kExitRefused);
    EXPECT_EQ(run.out, "");
    // The library's own diagnostic line, then the tool's.
    const std::string libraryLine = row.libraryLine;
    // The order matters: the library writes its line during the check, before the tool can report
    // the status it got back.
    EXPECT_EQ(run.err.substr(0, libraryLine.size()), libraryLine) << run.err;
    // substr throws when its start lies beyond the end. The minimum turns a short standard error
    // into an empty text, which then fails the checks below in the usual way.
    const std::string toolLine = run.err.substr(std::min(libraryLine.size(), run.err.size()));
    EXPECT_EQ(toolLine.rfind("tolvux: version check: nTOLVUX100::compareVersion refused", 0), 0u) << run.err;
    EXPECT_NE(toolLine.find(row.statusName), std::string::npos) << run.err;
  }
}

TEST(TolvuxHelp, DescribesEveryCommandAndItsOptions) {
  const ToolRun overview = runTool({"--help"});
  EXPECT_EQ(overview.exitStatus, 0);
  // For each command one option that its help must show, with its placeholder. The overview is
  // searched for the commands alone.
  const std::pair<const char*, const char*> commands[] = {
      {"stats", "--jobs N"},     {"spectrum", "--hanning"}, {"sine", "--harmonics H"}, {"fft", "--rate HZ"},  {"window", "--coefficients A0,A1,..."},
      {"fit", "--order K"},      {"version", "--check OLDEST:NEWEST"}, {"demo", "--exact"},
      {"validate", "--nist-data DIR"}};
  for (const auto& [command, option] : commands) {
    SCOPED_TRACE(command);
    // The command must stand at the start of a line after two blanks and be followed by a blank,
    // so a mention of the word within a sentence is not enough.
    EXPECT_NE(overview.out.find(std::string("\n  ") + command + " "), std::string::npos) << overview.out;
    const ToolRun help = runTool({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: tolvux ") + command, 0), 0u) << help.out;
    EXPECT_NE(help.out.find(option), std::string::npos) << help.out;
  }

  // Without a command the overview goes to standard error, and nothing to standard output.
  const ToolRun bare = runTool({});
  EXPECT_EQ(bare.exitStatus, kExitUsage);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("usage: tolvux COMMAND"), std::string::npos) << bare.err;
}

TEST(TolvuxHelp, FollowsTheGnuConventions) {
  for (const char* word : {"--version", "-V"}) {
    SCOPED_TRACE(word);
    const ToolRun run = runTool({word});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // The tool's own version comes first, with a name and a number on the first line, where
    // scripts expect it. The library's follows on the second.
    EXPECT_EQ(run.out.rfind("tolvux 18.6.0\ntolvuxu library 18.6.0f0 (oldest compatible 1.0.0a0)\n", 0), 0u) << run.out;
  }
  // The pairs are compared as whole texts, so the short option, the long one and the help command
  // cannot drift apart.
  EXPECT_EQ(runTool({"-h"}).out, runTool({"--help"}).out);
  EXPECT_EQ(runTool({"fit", "-h"}).out, runTool({"fit", "--help"}).out);
  EXPECT_EQ(runTool({"help", "fit"}).out, runTool({"fit", "--help"}).out);

  const ToolRun unknown = runTool({"help", "nosuch"});
  EXPECT_EQ(unknown.exitStatus, kExitUsage);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "tolvux: unknown command \"nosuch\" (see tolvux --help)\n");
}

// The words of `text` that are options ("--bins", "-h"), in the order met, each once.
std::vector<std::string> optionsIn(std::string_view text) {
  std::vector<std::string> options;
  for (size_t at = 0; (at = text.find('-', at)) != std::string_view::npos;) {
    // A dash counts as the start of an option at the start of the text, after a blank or after a
    // new line. This leaves out the dash inside a word and one that follows a bracket or a quote.
    const bool startsWord = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n';
    size_t end = at + 1;
    if (end < text.size() && text[end] == '-') ++end;
    const size_t nameStart = end;
    // A name runs over lower-case letters and V, and over a dash that has a letter on both sides.
    // "--jobs=3" therefore gives --jobs, and "--full-scale" is kept whole, while a trailing dash
    // is left out.
    while (end < text.size() && (islower(static_cast<unsigned char>(text[end])) || text[end] == 'V' ||
                                 (text[end] == '-' && end > nameStart && end + 1 < text.size() &&
                                  islower(static_cast<unsigned char>(text[end + 1]))))) {
      ++end;
    }
    const size_t nameLength = end - nameStart;
    const size_t dashes = nameStart - at;
    // Two dashes take a name of any length, one dash a single letter. From "-j, --jobs N" this
    // takes -j and --jobs, and a word such as -nan is passed over.
    if (startsWord && nameLength > 0 && (dashes == 2 || nameLength == 1) &&
        std::find(options.begin(), options.end(), text.substr(at, end - at)) == options.end()) {
      options.emplace_back(text.substr(at, end - at));
    }
    // `end` is at least one past `at`, so the search moves on even when nothing was taken.
    at = end;
  }
  return options;
}

// The manual page's commands (its .SS headings) with the options each describes, and under the key
// "" the options that every command takes and those of the tool itself.
std::vector<std::pair<std::string, std::vector<std::string>>> manualPage() {
  // The path is set by the build. Should the file not open, the failure is recorded and the result
  // is empty, which the caller asserts against.
  std::ifstream file(TOLVUX_MAN_PAGE);
  EXPECT_TRUE(file) << "cannot read " << TOLVUX_MAN_PAGE;
  std::vector<std::pair<std::string, std::vector<std::string>>> sections;
  std::string section;
  bool inCommands = false;
  for (std::string line; std::getline(file, line);) {
    // The page's source writes a dash as \-. Removing the backslash, as often as it occurs in the
    // line, gives the spelling that optionsIn looks for.
    for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
    if (line.rfind(".SH ", 0) == 0) {
      inCommands = line == ".SH COMMANDS";
      // The name "(other)" marks sections whose options are not collected. It also holds between
      // the COMMANDS heading and the first command, so text there is assigned to no command.
      section = line == ".SH OPTIONS" ? "" : "(other)";
      if (section.empty()) sections.emplace_back("", std::vector<std::string>{});
      continue;
    }
    // Subheadings count within COMMANDS alone. Elsewhere they do not name a command.
    if (inCommands && line.rfind(".SS ", 0) == 0) {
      section = line.substr(4);
      sections.emplace_back(section, std::vector<std::string>{});
      continue;
    }
    // An option is described where a .B, .BI or .BR line names it.
    if (section != "(other)" && !sections.empty() && line.rfind(".B", 0) == 0) {
      for (std::string& option : optionsIn(line)) {
        auto& options = sections.back().second;
        // optionsIn removes repeats within one line. This removes those between lines, as an
        // option may be named in several places of a section.
        if (std::find(options.begin(), options.end(), option) == options.end()) options.push_back(std::move(option));
      }
    }
  }
  return sections;
}

TEST(TolvuxHelp, ManualPageDescribesWhatHelpDoes) {
  const auto sections = manualPage();
  ASSERT_FALSE(sections.empty());
  std::vector<std::string> commonOptions;
  std::vector<std::string> manualCommands;
  // The entry with the empty name is the OPTIONS section. The others are commands in the order of
  // the page, which is compared with the overview's.
  for (const auto& [name, options] : sections) {
    if (name.empty()) commonOptions = options;
    else manualCommands.push_back(name);
  }
  // Compared in order, so this also fixes how the section is arranged.
  EXPECT_EQ(commonOptions, (std::vector<std::string>{"--json", "--exact", "-h", "--help", "-V", "--version"}));

  // The commands the overview lists, in its order.
  const std::string overview = runTool({"--help"}).out;
  std::vector<std::string> helpCommands;
  const size_t list = overview.find("commands:\n");
  ASSERT_NE(list, std::string::npos) << overview;
  // 10 is the length of "commands:\n". The loop takes lines while they begin with two blanks, so
  // the first line that does not ends the list.
  for (size_t at = list + 10; overview.compare(at, 2, "  ") == 0; at = overview.find('\n', at) + 1) {
    // The command is the word between the two blanks and the next one.
    helpCommands.push_back(overview.substr(at + 2, overview.find(' ', at + 2) - at - 2));
  }
  EXPECT_EQ(manualCommands, helpCommands);

  for (const auto& [name, options] : sections) {
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    std::vector<std::string> described = options;
    // The page describes these once for all commands, while each command's help repeats them.
    // --version belongs to the tool itself and is not expected in the help of a command.
    described.insert(described.end(), {"--json", "--exact", "--help", "-h"});
    std::vector<std::string> helpOptions = optionsIn(runTool({name, "--help"}).out);
    // Page and help may list their options in different orders, so both are sorted. An option that
    // is missing on either side still shows.
    std::sort(described.begin(), described.end());
    std::sort(helpOptions.begin(), helpOptions.end());
    EXPECT_EQ(described, helpOptions);
  }
}

TEST(TolvuxDemo, RunsEveryCommandForPrograms) {
  const ToolRun run = runTool({"demo", "--json", "--exact"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_EQ(run.out.rfind("[\n", 0), 0u) << run.out;
  std::vector<std::string> commands;
  for (size_t at = 0; (at = run.out.find("\"command\": \"", at)) != std::string::npos;) {
    // 12 is the length of the text searched for, its last quote included, so `at` is now the first
    // character of the name.
    at += 12;
    commands.push_back(run.out.substr(at, run.out.find('"', at) - at));
  }
  // In the order in which the demo runs them. The command fit appears twice.
  EXPECT_EQ(commands, (std::vector<std::string>{"stats", "spectrum", "sine", "fft", "window", "fit", "fit", "version"}));
  // With --exact the numbers of the demo are hexadecimal floats in quotes, too. Just the start of
  // the mean is checked, not its value.
  EXPECT_NE(run.out.find("\"mean\": \"0x1."), std::string::npos) << run.out;
}

// The checks of one section of a validation record: the lines from its title to the blank line.
std::vector<std::string> sectionChecks(const std::string& record, const std::string& title) {
  std::vector<std::string> checks;
  const size_t start = record.find("\n" + title + "\n");
  if (start == std::string::npos) return checks;
  // The offset passes the new line before the title, the title and the one after it. A new line at
  // the start of a line is the blank line that ends the section.
  for (size_t at = start + title.size() + 2; at < record.size() && record[at] != '\n';) {
    const size_t end = record.find('\n', at);
    checks.push_back(record.substr(at, end - at));
    // A last line without a new line gives npos, and adding 1 to that would start again at 0. The
    // size of the record ends the loop instead.
    at = end == std::string::npos ? record.size() : end + 1;
  }
  return checks;
}

// validate reads the NIST sets from share/tolvuxu/nist beside its own folder, here the build's copy,
// and every result through sine and cosine passes; a set missing or cut short fails its checks
// naming the file, and the record fails.
TEST(TolvuxValidate, ReadsTheNistSetsBesideItsFolderAndNamesASetItCannotRead) {
  const ToolRun run = runTool({"validate"});
  const std::vector<std::string> trigonometric = sectionChecks(run.out, "Results through sine and cosine");
  const std::vector<std::string> nist = sectionChecks(run.out, "NIST StRD accuracy");
  using namespace tolvuxu::reference;
  // Each univariate set is used for two checks, mean and deviation, and each row of the polynomial
  // table for one. The section has one line more, which must pass like the others.
  EXPECT_EQ(nist.size(), 2 * std::size(kUnivariateAccuracy) + std::size(kPolyfitAccuracy) + 1) << run.out;
  EXPECT_FALSE(trigonometric.empty()) << run.out;
  for (const std::vector<std::string>* checks : {&trigonometric, &nist}) {
    for (const std::string& check : *checks) EXPECT_EQ(check.rfind("  pass  ", 0), 0u) << check;
  }

  // The sets lie beside the folder of the program: two steps up from the program's path, then down
  // into share. The copies below are taken from there.
  const std::filesystem::path installed =
      std::filesystem::path(TOLVUX_PATH).parent_path().parent_path() / "share" / "tolvuxu" / "nist";
  const std::string folder = "tolvux_cases/nist";
  // The folder has to be new, since copy_file without options fails when the target is already
  // there.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::string> sets;
  for (const UnivariateAccuracy& row : kUnivariateAccuracy) sets.push_back(row.set);
  for (const RegressionAccuracy& row : kPolyfitAccuracy) sets.push_back(row.set);
  for (const std::string& set : sets) {
    // Lew is left out to stand for a missing set. Filip is written below in a shortened form.
    if (set != "Lew" && set != "Filip") std::filesystem::copy_file(installed / (set + ".dat"), folder + "/" + set + ".dat");
  }
  std::ifstream filip(installed / "Filip.dat", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(filip)), std::istreambuf_iterator<char>());
  // Cuts off the last line. The search begins before the final new line, so it finds the one that
  // ends the line above. One observation goes with it, leaving 81 of 82.
  text.erase(text.rfind('\n', text.size() - 2) + 1);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the tool reads it.
  std::ofstream(folder + "/Filip.dat", std::ios::binary) << text;

  const ToolRun broken = runTool({"validate", "--nist-data", folder});
  // A record with failed checks ends in status 3, although the command line was right and the tool
  // ran to its end.
  EXPECT_EQ(broken.exitStatus, kExitRefused);
  std::vector<std::string> failures;
  for (const std::string& check : sectionChecks(broken.out, "NIST StRD accuracy")) {
    if (check.rfind("  FAIL  ", 0) == 0) failures.push_back(check);
  }
  // Lew fails in its two checks and Filip in its one. The other sets must still pass, so one
  // unreadable file does not spoil the rest of the section.
  ASSERT_EQ(failures.size(), 3u) << broken.out;
  const std::pair<const char*, std::string> expected[] = {
      {"Lew: doubleMean", "cannot open " + folder + "/Lew.dat"},
      {"Lew: populationStandardDeviation", "cannot open " + folder + "/Lew.dat"},
      {"Filip: polyfit", folder + "/Filip.dat: 81 observations, n is 82"}};
  for (size_t i = 0; i < failures.size(); ++i) {
    // "  FAIL  " is 8 characters long, so the name of the check must follow it directly.
    EXPECT_EQ(failures[i].find(expected[i].first), 8u) << failures[i];
    EXPECT_NE(failures[i].find(expected[i].second), std::string::npos) << failures[i];
  }
}

}  // namespace
