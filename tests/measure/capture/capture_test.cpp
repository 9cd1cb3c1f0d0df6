// The captures through the C interface: text, raw frames, WAV files and .npy arrays written here as
// fixtures, the facts tolvm_capture_info gives of them, and the errors, each with its code and its
// message.
#include <gtest/gtest.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

#if defined(CAPTURE_TEST_WRITES_WAV)
#  include <sndfile.h>
#endif

namespace {

using tolvuxu::test::sameBits;

// Writes the bytes unchanged, in binary mode, to a file in the working directory and returns its
// name, so a call can stand where a path is expected. An existing file is overwritten, which lets
// the cases of a table share one name. The name comes back even when the file cannot be opened for
// writing.
std::string fixture(const std::string& name, const std::string& bytes) {
  FILE* file = fopen(name.c_str(), "wb");
  if (file == nullptr) return name;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  return name;
}

// Tests start from here and change only the fields they are about. The init call also fills in
// size, without which the read would refuse the struct.
tolvm_capture_options defaults() {
  tolvm_capture_options options;
  tolvm_capture_options_init(&options);
  return options;
}

// Holds the outcome of one read and frees its handle at the end of the scope; after a failed read
// the handle is still null, which the free call accepts. Pass it by reference only: a copy would
// hold the same handle and free it a second time.
struct Read {
  tolvm_error code = TOLVM_OK;
  std::string message;
  tolvm_capture* capture = nullptr;
  ~Read() { tolvm_capture_free(capture); }

  // Copies the samples out, so the vector stays valid after the capture is freed. A null pointer,
  // as for a series the capture does not hold, becomes an empty vector, and expectSamples then
  // reports a size mismatch instead of reading through null.
  std::vector<double> samples(size_t series) const {
    int64_t count = 0;
    const double* values = tolvm_capture_samples(capture, series, &count);
    return values == nullptr ? std::vector<double>{} : std::vector<double>(values, values + count);
  }
  // Sets size before the call, as the library requires. A refusal is recorded as a test failure
  // but does not end the test, since a function that returns a value cannot use the ASSERT macros.
  tolvm_capture_info info(size_t series) const {
    tolvm_capture_info info{};
    info.size = sizeof info;
    EXPECT_EQ(tolvm_capture_info_of(capture, series, &info), TOLVM_OK) << tolvm_last_error_message();
    return info;
  }
};

// Give each call a fresh Read: the handle is written over without freeing an earlier one. The
// message is copied at once into a string, so later calls on this thread cannot change what the
// test compares.
void read(Read& into, const std::string& path, const tolvm_capture_options& options) {
  into.code = tolvm_capture_read(path.c_str(), &options, &into.capture);
  if (into.code != TOLVM_OK) into.message = tolvm_last_error_message();
}

// The sizes are asserted first so that the loop cannot index past the end of actual. That
// assertion returns from this helper only, and the calling test goes on. Values are compared by
// their bits with no tolerance, so an expected number must be the exact double.
void expectSamples(const std::vector<double>& expected, const std::vector<double>& actual, const std::string& label) {
  ASSERT_EQ(expected.size(), actual.size()) << label;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameBits(expected[i], actual[i])) << label << " [" << i << "]";
}

TEST(Capture, TextColumnsByNameAndNumberCarryTheHeaderNames) {
  const std::string path = fixture("columns.csv", "t,\"volts\",amps\n0,1.5,2\n# a note\n1,-0.25,3\n");
  // Series come back in the order of this array, not of the file. Numbers count from 1, so 3 is
  // amps, and that series still takes its name from the header although it was chosen by number.
  const tolvm_column columns[] = {{0, "volts"}, {3, nullptr}};
  tolvm_capture_options options = defaults();
  options.columns = columns;
  options.column_count = 2;
  Read capture;
  read(capture, path, options);
  ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
  ASSERT_EQ(tolvm_capture_series_count(capture.capture), 2u);
  // The hexadecimal constants are 1.5 and -0.25.
  expectSamples({0x1.8p+0, -0x1p-2}, capture.samples(0), "volts");
  expectSamples({2.0, 3.0}, capture.samples(1), "amps");
  const tolvm_capture_info volts = capture.info(0);
  EXPECT_EQ(volts.count, 2);
  EXPECT_EQ(volts.last_line, 4);
  EXPECT_EQ(volts.kind, TOLVM_CAPTURE_TEXT);
  EXPECT_EQ(volts.full_scale, 0);
  EXPECT_TRUE(isnan(volts.sample_rate));
  EXPECT_STREQ(volts.source, "columns.csv");
  EXPECT_STREQ(volts.name, "volts");
  EXPECT_STREQ(capture.info(1).name, "amps");

  // Every number, of a file without a header line: one series with no name.
  Read every;
  // With no delimiter set, blanks and commas both split fields. The lines hold three numbers and
  // one, so they are read in order as a single listing: 1, 2, 3, 4.
  read(every, fixture("plain.txt", "1 2,3\n4\n"), defaults());
  ASSERT_EQ(every.code, TOLVM_OK) << every.message;
  expectSamples({1, 2, 3, 4}, every.samples(0), "every number");
  EXPECT_STREQ(every.info(0).name, "");
}

TEST(Capture, DelimiterAndSkippedLines) {
  // The skipped line would otherwise be taken for a header line.
  const std::string path = fixture("semicolons.txt", "made by a logger, 2 columns\n1;2\n3 ; 4\n");
  tolvm_capture_options options = defaults();
  const tolvm_column second = {2, nullptr};
  options.delimiter = ';';
  options.skip_lines = 1;
  options.columns = &second;
  options.column_count = 1;
  Read capture;
  read(capture, path, options);
  ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
  // Blanks around the delimiter do not belong to the field: "3 ; 4" gives 4 for column 2.
  expectSamples({2, 4}, capture.samples(0), "column 2");
  EXPECT_STREQ(capture.info(0).name, "");
  EXPECT_EQ(capture.info(0).last_line, 3);
}

TEST(Capture, RawFramesDecodeToTheBit) {
  struct Case {
    const char* label;
    const char* format;
    int32_t channels;
    int32_t channel;
    std::string bytes;
    std::vector<double> expected;
    // 1 for the integer formats, whose samples are divided by 2^(bits - 1) so that the range
    // starts at -1.0: in 16 bits, -32768 gives -1.0 and 32767 gives 32767/32768, which is
    // 0x1.fffcp-1. It is 0 for floats, which are taken as stored.
    int32_t fullScale;
  };
  // Each byte string is built with an explicit length because it contains zero bytes; built from
  // the bare literal it would end at the first one. The length must be kept in step when a case
  // changes.
  const std::vector<Case> cases = {
      {"s16le at both ends", "s16le", 1, 1, std::string("\x00\x80\xff\x7f", 4), {-1.0, 0x1.fffcp-1}, 1},
      {"s24be, second of two channels", "s24be", 2, 2, std::string("\x00\x00\x01\x80\x00\x00\x7f\xff\xff\x00\x00\x01", 12),
       {-1.0, 0x1p-23}, 1},
      {"f32le as stored", "f32le", 1, 1, std::string("\x00\x00\xc0\x3f\xcd\xcc\xcc\xbd", 8), {0x1.8p+0, -0x1.99999ap-4}, 0},
  };
  for (const Case& c : cases) {
    tolvm_capture_options options = defaults();
    options.kind = TOLVM_CAPTURE_RAW;
    options.raw_format = c.format;
    options.channels = c.channels;
    options.channel = c.channel;
    Read capture;
    // The format is part of the file name, so each case here writes a file of its own.
    read(capture, fixture(std::string("raw_") + c.format + ".bin", c.bytes), options);
    ASSERT_EQ(capture.code, TOLVM_OK) << c.label << ": " << capture.message;
    expectSamples(c.expected, capture.samples(0), c.label);
    const tolvm_capture_info info = capture.info(0);
    EXPECT_EQ(info.kind, TOLVM_CAPTURE_RAW) << c.label;
    EXPECT_EQ(info.full_scale, c.fullScale) << c.label;
    // Raw frames have no lines, and 0 says so.
    EXPECT_EQ(info.last_line, 0) << c.label;
  }
}

TEST(Capture, WavFilesStateTheirRate) {
  // The content stops one letter short of the tag "RIFF". A file that is no WAV file, the name "-"
  // and a null path are all answered with 0, not with an error.
  const std::string text = fixture("not_a_wav.txt", "RIF\n");
  EXPECT_EQ(tolvm_capture_is_wav(text.c_str()), 0);
  EXPECT_EQ(tolvm_capture_is_wav("-"), 0);
  EXPECT_EQ(tolvm_capture_is_wav(nullptr), 0);
  const std::string path = "stereo.wav";
#if defined(CAPTURE_TEST_WRITES_WAV)
  // The macro this test is built with and the library must agree on WAV support: 1 is expected
  // here and 0 in the other branch, so a mismatched build stops at this assertion.
  ASSERT_EQ(tolvm_capture_reads_wav(), 1);
  // libsndfile takes the rate, the channels and the format from this struct when it opens a file
  // for writing, so they are set before sf_open; the rest stays zero.
  SF_INFO format{};
  format.samplerate = 48000;
  format.channels = 2;
  format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Samples are interleaved, so these are two frames of two channels: (0, -32768) and (16384,
  // 32767). Channel 2 is therefore -32768 and 32767, read as -1.0 and 0x1.fffcp-1.
  const short frames[] = {0, -32768, 16384, 32767};
  // The count passed and returned is of frames, 2, not of the four samples.
  ASSERT_EQ(sf_writef_short(file, frames, 2), 2);
  // Closing completes the header and flushes the data, so it must come before the file is read
  // back.
  sf_close(file);
  EXPECT_EQ(tolvm_capture_is_wav(path.c_str()), 1);

  tolvm_capture_options options = defaults();  // AUTO: known by its first bytes
  options.channel = 2;
  Read capture;
  read(capture, path, options);
  ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
  expectSamples({-1.0, 0x1.fffcp-1}, capture.samples(0), "channel 2");
  const tolvm_capture_info info = capture.info(0);
  EXPECT_EQ(info.kind, TOLVM_CAPTURE_WAV);
  EXPECT_EQ(info.full_scale, 1);
  EXPECT_TRUE(sameBits(48000.0, info.sample_rate));

  Read third;
  // How many channels there are is known only from the file, so asking for too many is BAD_INPUT.
  // For raw frames both numbers come from the options, and the same mistake is INVALID_ARGUMENT.
  options.channel = 3;
  read(third, path, options);
  EXPECT_EQ(third.code, TOLVM_ERROR_BAD_INPUT);
  EXPECT_EQ(third.message, "stereo.wav: no channel 3: the file holds 2 channels");
#else
  ASSERT_EQ(tolvm_capture_reads_wav(), 0);
  tolvm_capture_options options = defaults();
  options.kind = TOLVM_CAPTURE_WAV;
  Read capture;
  // The kind is demanded outright, and the file holds no more than the tag. The answer is that WAV
  // is unsupported, not that this file is malformed.
  read(capture, fixture(path, "RIFF"), options);
  EXPECT_EQ(capture.code, TOLVM_ERROR_UNSUPPORTED);
#endif
}

// Each case changes a valid set of options or a small file in one respect and states the code and
// message it must give. BAD_INPUT stands for what the file holds or for a file that cannot be
// opened, INVALID_ARGUMENT for options that are wrong in themselves or do not go with the kind of
// file.
TEST(Capture, ErrorsNameTheirPlaceAndLeaveTheHandleUnwritten) {
  const std::string two = fixture("two.txt", "1\n2\n");
  const std::string raw = fixture("six.s16", "abcdef");
  // Sets the least that a raw capture needs, so that the case's own change is what gets refused.
  // The lambdas that call it capture it by reference, so it has to outlive the table.
  const auto rawOf = [&](tolvm_capture_options& o) {
    o.kind = TOLVM_CAPTURE_RAW;
    o.raw_format = "s16le";
  };
  // The options keep only a pointer to a column, which must still be valid when the read runs,
  // after the case's lambda has returned; hence static. Being static, the columns can also be
  // named in lambdas that capture nothing.
  static const tolvm_column kBlankColumn = {0, ""};
  static const tolvm_column kSecond = {2, nullptr};
  struct Case {
    const char* label;
    std::string path;
    std::function<void(tolvm_capture_options&)> set;
    tolvm_error code;
    std::string message;  // the whole message, or its start where the system's words follow
  };
  // The fixture calls among the entries run while the table is built, so the files exist before
  // the first case is read. The files "two.txt" and "six.s16" are shared, and no case writes to
  // them.
  const std::vector<Case> cases = {
      {"a file that is not there", "nowhere.txt", [](tolvm_capture_options&) {}, TOLVM_ERROR_BAD_INPUT,
       "nowhere.txt: cannot be opened: "},
      {"not a number", fixture("word.txt", "1\n2x\n"), [](tolvm_capture_options&) {}, TOLVM_ERROR_BAD_INPUT,
       "word.txt:2: \"2x\" is not a number"},
      {"a name the header lacks", fixture("header.csv", "t,v\n1,2\n"),
       [](tolvm_capture_options& o) {
         // Static for the same reason as kSecond: a plain local would be gone by the time the read
         // follows the pointer.
         static const tolvm_column amps = {0, "amps"};
         o.columns = &amps;
         o.column_count = 1;
       },
       TOLVM_ERROR_BAD_INPUT, "header.csv:1: the header line has no column \"amps\" (it names \"t\", \"v\")"},
      {"a line without the column", two,
       [](tolvm_capture_options& o) {
         o.columns = &kSecond;
         o.column_count = 1;
       },
       TOLVM_ERROR_BAD_INPUT, "two.txt:1: no column 2: the line holds 1 number"},
      {"a part of a frame", raw,
       [&](tolvm_capture_options& o) {
         rawOf(o);
         // Two channels of 2-byte samples make a frame of 4 bytes, so the 6 bytes of the file
         // leave 2 over.
         o.channels = 2;
       },
       TOLVM_ERROR_BAD_INPUT, "six.s16: 2 bytes at the end, less than a frame of 2 s16le samples"},
      {"an unknown format", raw, [](tolvm_capture_options& o) { o.kind = TOLVM_CAPTURE_RAW, o.raw_format = "s8"; },
       TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: raw_format takes f64le, f32le, s16le, s24le, s32le, or f64be ... s32be, not \"s8\""},
      {"raw without a format", raw, [](tolvm_capture_options& o) { o.kind = TOLVM_CAPTURE_RAW; },
       TOLVM_ERROR_INVALID_ARGUMENT, "tolvm_capture_read: options->raw_format is null, and a raw capture needs one"},
      {"a channel beyond the frame", raw,
       [&](tolvm_capture_options& o) {
         rawOf(o);
         o.channels = 2;
         o.channel = 3;
       },
       TOLVM_ERROR_INVALID_ARGUMENT, "tolvm_capture_read: options->channel is 3, beyond the 2 channels of a frame"},
      {"channel 0", raw, [&](tolvm_capture_options& o) { rawOf(o), o.channel = 0; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->channel is 0, below 1"},
      {"a column of raw frames", raw,
       [&](tolvm_capture_options& o) {
         rawOf(o);
         o.columns = &kSecond;
         o.column_count = 1;
       },
       TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->delimiter, skip_lines, columns and decimal_comma go with text only"},
      {"a decimal comma of raw frames", raw, [&](tolvm_capture_options& o) { rawOf(o), o.decimal_comma = 1; },
       TOLVM_ERROR_INVALID_ARGUMENT, "tolvm_capture_read: options->delimiter, skip_lines, columns and decimal_comma go"},
      {"a comma both delimiter and decimal point", two,
       [](tolvm_capture_options& o) {
         o.delimiter = ',';
         o.decimal_comma = 1;
       },
       TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->decimal_comma with the delimiter ',': a comma cannot both split fields and be the "
       "decimal point"},
      {"a truncated read of text", two, [](tolvm_capture_options& o) { o.allow_truncated = 1; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->allow_truncated goes with TOLVM_CAPTURE_WAV only"},
      {"a flag that is not 0 or 1", two, [](tolvm_capture_options& o) { o.decimal_comma = 2; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->decimal_comma is 2, not 0 or 1"},
      {"a channel of text", two, [](tolvm_capture_options& o) { o.channel = 2; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->channel goes with a WAV file or a raw capture, not text"},
      {"a format for text", two, [](tolvm_capture_options& o) { o.raw_format = "s16le"; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->raw_format goes with TOLVM_CAPTURE_RAW only"},
      {"an unknown delimiter", two, [](tolvm_capture_options& o) { o.delimiter = '|'; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->delimiter is byte 124, not ',', ';', '\\t' or ' '"},
      {"lines skipped below 0", two, [](tolvm_capture_options& o) { o.skip_lines = -1; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->skip_lines is -1, below 0"},
      {"a column of no number and no name", two,
       [](tolvm_capture_options& o) {
         o.columns = &kBlankColumn;
         o.column_count = 1;
       },
       TOLVM_ERROR_INVALID_ARGUMENT, "tolvm_capture_read: options->columns[0] has neither a number nor a name"},
      {"columns null with a count", two, [](tolvm_capture_options& o) { o.column_count = 1; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->columns is null, with a column_count of 1"},
      {"an unknown kind", two, [](tolvm_capture_options& o) { o.kind = 9; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->kind is 9, not a tolvm_capture_kind"},
      {"options of a size below the first version's", two, [](tolvm_capture_options& o) { o.size = 8; },
       TOLVM_ERROR_INVALID_ARGUMENT,
       "tolvm_capture_read: options->size is 8, below the " + std::to_string(offsetof(tolvm_capture_options, allow_truncated)) +
           " bytes of its first version"},
  };
  for (const Case& c : cases) {
    tolvm_capture_options options = defaults();
    c.set(options);
    int sentinel = 0;
    // The handle starts as an address the library could not have handed out, so finding it
    // unchanged shows that the failed read wrote nothing, not even null. It is neither followed
    // nor freed, which is why this loop does not use Read: its destructor would free it.
    tolvm_capture* capture = reinterpret_cast<tolvm_capture*>(&sentinel);
    const tolvm_error code = tolvm_capture_read(c.path.c_str(), &options, &capture);
    EXPECT_EQ(code, c.code) << c.label << ": " << tolvm_last_error_message();
    EXPECT_EQ(tolvm_last_error_code(), c.code) << c.label;
    // Only as many characters as the case gives are compared, because the text after "cannot be
    // opened: " comes from the system and differs between platforms.
    EXPECT_EQ(std::string(tolvm_last_error_message()).substr(0, c.message.size()), c.message) << c.label;
    EXPECT_EQ(capture, reinterpret_cast<tolvm_capture*>(&sentinel)) << c.label;
  }
}

TEST(Capture, NullArgumentsAndSeriesItDoesNotHold) {
  tolvm_capture* capture = nullptr;
  EXPECT_EQ(tolvm_capture_read(nullptr, nullptr, &capture), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(tolvm_last_error_message(), "tolvm_capture_read: path is null");
  EXPECT_EQ(tolvm_capture_read("two.txt", nullptr, nullptr), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(tolvm_last_error_message(), "tolvm_capture_read: capture is null");
  // These calls have no result to check; the test is that they return when given null. The
  // parentheses around the next name keep a function-like macro from expanding, so the function
  // itself is called.
  tolvm_capture_options_init_size(nullptr, sizeof(tolvm_capture_options));
  (tolvm_capture_options_init)(nullptr);
  tolvm_capture_free(nullptr);
  EXPECT_EQ(tolvm_capture_series_count(nullptr), 0u);

  Read read;
  // Null options stand for the defaults. Three numbers on one line are a listing, so the capture
  // holds a single series and 0 is its only valid index.
  read.code = tolvm_capture_read(fixture("three.txt", "1 2 3\n").c_str(), nullptr, &read.capture);
  ASSERT_EQ(read.code, TOLVM_OK);
  // Starts at -1 so that the 0 checked below must have been written by the call, even though it
  // returned null.
  int64_t count = -1;
  EXPECT_EQ(tolvm_capture_samples(read.capture, 1, &count), nullptr);
  EXPECT_EQ(count, 0);
  // The count may be left out; the samples are returned all the same.
  EXPECT_NE(tolvm_capture_samples(read.capture, 0, nullptr), nullptr);

  tolvm_capture_info info{};
  info.size = sizeof info;
  EXPECT_EQ(tolvm_capture_info_of(read.capture, 1, &info), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(tolvm_last_error_message(), "tolvm_capture_info_of: series 1 of a capture of 1");
  EXPECT_EQ(tolvm_capture_info_of(nullptr, 0, &info), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(tolvm_capture_info_of(read.capture, 0, nullptr), TOLVM_ERROR_INVALID_ARGUMENT);
  // A size that covers no more than one size_t is too small for the facts and is refused, where a
  // struct that merely ends early is filled in part.
  info.size = sizeof(size_t);
  EXPECT_EQ(tolvm_capture_info_of(read.capture, 0, &info), TOLVM_ERROR_INVALID_ARGUMENT);

  // A caller built against the first version: its options read the later fields as 0, its info is
  // written as far as it reaches.
  tolvm_capture_options first = defaults();
  // The offset of allow_truncated is the size of a struct that ends just before that field, so the
  // library must treat it and what follows as absent.
  first.size = offsetof(tolvm_capture_options, allow_truncated);
  // A flag other than 0 or 1 is refused, so the read can only succeed if the 7 was ignored.
  first.decimal_comma = 7;  // beyond the caller's struct: never read
  Read firstRead;
  firstRead.code = tolvm_capture_read("three.txt", &first, &firstRead.capture);
  ASSERT_EQ(firstRead.code, TOLVM_OK) << tolvm_last_error_message();
  tolvm_capture_info firstInfo{};
  firstInfo.size = offsetof(tolvm_capture_info, header_line);
  // This field lies just past the stated size. The marker must still be there after the call,
  // while count, which lies within the size, is filled in.
  firstInfo.header_line = -5;
  ASSERT_EQ(tolvm_capture_info_of(firstRead.capture, 0, &firstInfo), TOLVM_OK) << tolvm_last_error_message();
  EXPECT_EQ(firstInfo.count, 3);
  EXPECT_EQ(firstInfo.header_line, -5);

  // A caller built against a later version: its struct is written as far as this version knows it.
  struct {
    tolvm_capture_info info;
    uint64_t later;
  } grown{};
  // The size claims more than the library knows about. It has to fill in its own fields, leave the
  // marker behind them alone and return size as the caller set it.
  grown.info.size = sizeof grown;
  grown.later = 0x5eed;
  ASSERT_EQ(tolvm_capture_info_of(read.capture, 0, &grown.info), TOLVM_OK);
  EXPECT_EQ(grown.info.size, sizeof grown);
  EXPECT_EQ(grown.info.count, 3);
  EXPECT_EQ(grown.later, 0x5eedu);
}

// The first line is a header line only when its first field does not start as a number does: a
// malformed number there is refused with its line, as on any other, and a header's fields are names
// whatever they hold.
TEST(Capture, AHeaderLineIsKnownByItsFirstFieldAndNamedInTheInfo) {
  struct Case {
    const char* label;
    std::string text;
    const char* column;  // by name, or a number's digits; null: every number
    char delimiter;
    std::vector<double> expected;
    // The line of the header, counted from 1 with skipped lines included, or 0 when the file has
    // none. The loop also works out skip_lines from it.
    int64_t headerLine;
    // The names are joined with commas whatever split them in the file: "t;v" comes back as "t,v".
    const char* header;
    std::string message;  // the error, when there is one
  };
  // "1e" starts as a number does, so it is refused instead of being taken for a name. "ch,1,2"
  // starts with a letter, so the whole line is a header, its "1" and "2" are names, and column 2
  // gives 6 and 9. An empty first field makes a header too. In "12:00:01 1.5" the first field
  // starts with a digit, so there is no header, and since only column 2 is read the time is not
  // refused.
  const std::vector<Case> cases = {
      {"an exponent without digits", "1e\n2\n3\n4\n", nullptr, 0, {}, 0, "", "first.txt:1: \"1e\" is not a number"},
      {"the same, alone", "1e\n", nullptr, 0, {}, 0, "", "first.txt:1: \"1e\" is not a number"},
      {"two signs", "+-1\n2\n", nullptr, 0, {}, 0, "", "first.txt:1: \"+-1\" is not a number"},
      {"a hexadecimal infinity", "0xinf\n2\n", nullptr, 0, {}, 0, "", "first.txt:1: \"0xinf\" is not a number"},
      {"a point alone", ".\n2\n", nullptr, 0, {}, 0, "", "first.txt:1: \".\" is not a number"},
      {"a no-break space inside a number", "1\xC2\xA0" "2\n3\n", nullptr, 0, {}, 0, "",
       "first.txt:1: \"1\\xC2\\xA02\" is not a number"},
      {"a malformed number in a chosen column", "0,1e\n1,2\n", "2", 0, {}, 0, "", "first.txt:1: \"1e\" is not a number"},
      {"names that are numbers", "ch,1,2\n5,6,7\n8,9,10\n", "2", 0, {6, 9}, 1, "ch,1,2", ""},
      {"an empty first name, as an index column leaves it", ",time,volts\n0,1,2\n1,3,4\n", "volts", ',', {2, 4}, 1,
       ",time,volts", ""},
      {"infinity and NaN are numbers", "inf\n2\n", nullptr, 0, {INFINITY, 2}, 0, "", ""},
      {"a header below skipped lines", "logger 7\nt;v\n1;2\n3;4\n", "v", ';', {2, 4}, 2, "t,v", ""},
      {"a header of one name", "volts\n1\n2\n", nullptr, 0, {1, 2}, 1, "volts", ""},
      {"a field not read need not be a number", "12:00:01 1.5\n12:00:02 2.5\n", "2", 0, {1.5, 2.5}, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tolvm_capture_options options = defaults();
    tolvm_column column = {0, c.column};
    // A digit at the start turns the text into a column number, so "2" becomes {2, nullptr}. Only
    // that one character is used, which limits the table to columns 1 to 9 and to names that do
    // not start with a digit.
    if (c.column != nullptr && c.column[0] >= '0' && c.column[0] <= '9') column = {c.column[0] - '0', nullptr};
    // With no column given, the options keep their null columns and the read takes every number.
    if (c.column != nullptr) {
      options.columns = &column;
      options.column_count = 1;
    }
    options.delimiter = c.delimiter;
    options.skip_lines = c.headerLine > 1 ? c.headerLine - 1 : 0;
    Read capture;
    read(capture, fixture("first.txt", c.text), options);
    if (!c.message.empty()) {
      EXPECT_EQ(capture.code, TOLVM_ERROR_BAD_INPUT);
      EXPECT_EQ(capture.message, c.message);
      // A refused file has no capture to inspect. Going on, rather than returning, lets the
      // remaining cases run.
      continue;
    }
    ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
    expectSamples(c.expected, capture.samples(0), c.label);
    EXPECT_EQ(capture.info(0).header_line, c.headerLine);
    EXPECT_STREQ(capture.info(0).header, c.header);
  }
}

// Several columns without one chosen would be read interleaved as one series: refused, naming them.
// Numbers split by blanks alone, and a single line, are one listing.
TEST(Capture, SeveralColumnsWithoutOneChosenAreRefused) {
  struct Case {
    const char* label;
    std::string text;
    char delimiter;
    std::vector<double> expected;
    // Empty when the read is to succeed; the loop then compares expected instead.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a header of two names", "time,volts\n0,0.5\n1,0.25\n", 0, {},
       "cols.txt:1: the header line names 2 columns (\"time\", \"volts\"); choose one with --column"},
      {"a header of two names above one line", "t v\n0 1\n", 0, {},
       "cols.txt:1: the header line names 2 columns (\"t\", \"v\"); choose one with --column"},
      {"pairs split by commas", "0,0.5\n1,0.25\n", 0, {}, "cols.txt:1: 2 columns per line; choose one with --column"},
      {"triples split by tabs, below a comment", "# run 4\n0\t1\t2\n3\t4\t5\n", 0, {},
       "cols.txt:2: 3 columns per line; choose one with --column"},
      {"pairs split by the delimiter", "1;2\n3;4\n", ';', {}, "cols.txt:1: 2 columns per line; choose one with --column"},
      {"one number a line", "1\n2\n3\n", 0, {1, 2, 3}, ""},
      {"one line of numbers", "1,2,3,4\n", 0, {1, 2, 3, 4}, ""},
      {"a listing wrapped over lines of blanks", "1 2\n3 4\n", 0, {1, 2, 3, 4}, ""},
      {"lines of varying counts", "1,2\n3\n", 0, {1, 2, 3}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tolvm_capture_options options = defaults();
    options.delimiter = c.delimiter;
    Read capture;
    read(capture, fixture("cols.txt", c.text), options);
    if (!c.message.empty()) {
      EXPECT_EQ(capture.code, TOLVM_ERROR_BAD_INPUT);
      EXPECT_EQ(capture.message, c.message);
      continue;
    }
    ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
    expectSamples(c.expected, capture.samples(0), c.label);
  }
}

// With a decimal comma "1,5" is 1.5, the same double as "1.5"; without one, such a field is refused
// under a delimiter that is not a comma, naming the option.
TEST(Capture, DecimalCommasReadOnlyWhenAsked) {
  struct Case {
    const char* label;
    std::string text;
    char delimiter;
    bool decimalComma;
    // Counted from 1; 0 means that no column is chosen.
    int32_t column;
    std::vector<double> expected;
    std::string message;
  };
  // With the option on, a comma belongs to the number and no longer splits fields: "1,5 2,6" is
  // two numbers, 1.5 and 2.6, and "-4,25e1" is -42.5. "1,2,3" is then one field with two decimal
  // commas and is refused, and so is a number written with a point.
  const std::vector<Case> cases = {
      {"semicolons, the second column", "1,5;2,6\n3,5;-4,25e1\n", ';', true, 2, {2.6, -42.5}, ""},
      {"white space by default", "1,5 2,6\n0,1\n", 0, true, 0, {1.5, 2.6, 0.1}, ""},
      {"a comma under semicolons without the option", "1,5;2,6\n", ';', false, 0, {},
       "comma.txt:1: \"1,5\" is not a number; for a decimal comma, read it with --decimal-comma"},
      {"the same on a later line", "1;2\n3,5;4\n", ';', false, 1, {},
       "comma.txt:2: \"3,5\" is not a number; for a decimal comma, read it with --decimal-comma"},
      {"a point with a decimal comma", "1.5\n", 0, true, 0, {}, "comma.txt:1: \"1.5\" is not a number"},
      {"two commas", "1,2,3\n", 0, true, 0, {}, "comma.txt:1: \"1,2,3\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tolvm_capture_options options = defaults();
    const tolvm_column column = {c.column, nullptr};
    // A column with neither number nor name is refused as an invalid argument, so the array is
    // attached only when the case chooses one.
    if (c.column != 0) {
      options.columns = &column;
      options.column_count = 1;
    }
    options.delimiter = c.delimiter;
    options.decimal_comma = c.decimalComma ? 1 : 0;
    Read capture;
    read(capture, fixture("comma.txt", c.text), options);
    if (!c.message.empty()) {
      EXPECT_EQ(capture.code, TOLVM_ERROR_BAD_INPUT);
      EXPECT_EQ(capture.message, c.message);
      continue;
    }
    ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
    expectSamples(c.expected, capture.samples(0), c.label);
  }
}

#if defined(CAPTURE_TEST_WRITES_WAV)
// Puts the lowest byte first whatever the byte order of the machine: 8000 is 0x1F40, so in four
// bytes it becomes 40 1F 00 00. At most 8 bytes can be asked for, since a shift must stay below
// the 64 bits of value.
std::string littleEndian(uint64_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

// A mono 16-bit PCM file whose data chunk declares `frames` frames and holds the first `held`, with a
// chunk of its own before the data, as recorders write one.
std::string pcmFile(int64_t frames, int64_t held) {
  std::string data;
  // Sample k has the value k * 8, so a sample tells its own position. It fits a signed 16-bit
  // sample up to k = 4095, well above the 1000 frames used here.
  for (int64_t k = 0; k < held; ++k) data += littleEndian(static_cast<uint64_t>(k * 8), 2);
  // The chunk declares the 5 bytes of "INFOx"; the zero byte after them is padding to an even
  // length and is not counted. A reader that steps by the declared size alone would miss the start
  // of the data chunk.
  const std::string list = "LIST" + littleEndian(5, 4) + "INFOx" + '\0';  // an odd size, padded
  // The format fields must agree with each other: one channel of 16 bits makes 2 bytes a frame,
  // and 8000 frames a second make 16000 bytes. The data size is computed from frames, not held,
  // which is what makes the file look cut short.
  const std::string body = "WAVEfmt " + littleEndian(16, 4) + littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(8000, 4) +
                           littleEndian(16000, 4) + littleEndian(2, 2) + littleEndian(16, 2) + list + "data" +
                           littleEndian(static_cast<uint64_t>(frames * 2), 4) + data;
  // The outer size also counts the bytes that were left out, as if the recording had been cut
  // after its header was written: with 1000 frames declared and 478 held, it is 522 * 2 = 1044
  // bytes more than the body has.
  return "RIFF" + littleEndian(body.size() + (frames - held) * 2, 4) + body;
}

TEST(Capture, AWavFileCutShortIsRefusedUnlessAsked) {
  const std::string cut = fixture("cut.wav", pcmFile(1000, 478));
  Read refused;
  read(refused, cut, defaults());
  EXPECT_EQ(refused.code, TOLVM_ERROR_BAD_INPUT);
  EXPECT_EQ(refused.message,
            "cut.wav: the WAV file is cut short: its header declares 1000 frames, and it holds 478 (--allow-truncated reads them)");

  tolvm_capture_options options = defaults();
  options.allow_truncated = 1;
  Read asked;
  read(asked, cut, options);
  ASSERT_EQ(asked.code, TOLVM_OK) << asked.message;
  const std::vector<double> samples = asked.samples(0);
  ASSERT_EQ(samples.size(), 478u);
  // The last frame held is k = 477, so its sample is 3816 / 32768. This shows that reading stops
  // at the last frame present, with no zeros added up to the declared 1000.
  EXPECT_TRUE(sameBits(477 * 8 * 0x1p-15, samples.back()));
  EXPECT_EQ(asked.info(0).truncated, 1);
  // The header's count is kept as declared, so a caller can see how much is lost.
  EXPECT_EQ(asked.info(0).declared_count, 1000);

  Read whole;
  // The options still allow truncation here: the flag permits a short file but does not mark a
  // complete one as truncated.
  read(whole, fixture("whole.wav", pcmFile(1000, 1000)), options);
  ASSERT_EQ(whole.code, TOLVM_OK) << whole.message;
  EXPECT_EQ(whole.info(0).count, 1000);
  EXPECT_EQ(whole.info(0).truncated, 0);
  EXPECT_EQ(whole.info(0).declared_count, 1000);
  Read text;
  read(text, fixture("listing.txt", "1 2 3\n"), defaults());
  // Text declares no number of samples in advance, and -1 tells this apart from a declared 0.
  EXPECT_EQ(text.info(0).declared_count, -1);

  // The big-endian RIFX and the 64-bit RF64, as libsndfile writes them, cut short as the first was.
  for (const int container : {SF_FORMAT_WAV | SF_ENDIAN_BIG, static_cast<int>(SF_FORMAT_RF64)}) {
    SCOPED_TRACE(container);
    SF_INFO format{};
    format.samplerate = 8000;
    format.channels = 2;
    format.format = container | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open("written.wav", SFM_WRITE, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // 300 frames of two channels, all of one value, because only the frame counts matter below.
    const std::vector<int> frames(2 * 300, 1 << 20);
    ASSERT_EQ(sf_writef_int(file, frames.data(), 300), 300);
    sf_close(file);
    FILE* written = fopen("written.wav", "rb");
    ASSERT_NE(written, nullptr);
    // 4096 bytes hold the whole file: 300 frames of 6 bytes are 1800, plus the header. It must all
    // be read, because the cut is measured from the end. The string is then trimmed to what fread
    // returned.
    std::string bytes(1 << 12, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), written));
    fclose(written);
    // Counting from the end takes the bytes out of the samples and leaves the header as it was, so
    // 300 frames are declared and 200 remain.
    const size_t cutAt = bytes.size() - 6 * 100;  // 100 frames of two 24-bit samples short
    Read short100;
    read(short100, fixture("written_cut.wav", bytes.substr(0, cutAt)), defaults());
    EXPECT_EQ(short100.code, TOLVM_ERROR_BAD_INPUT);
    EXPECT_EQ(short100.message, "written_cut.wav: the WAV file is cut short: its header declares 300 frames, and it holds 200 "
                                "(--allow-truncated reads them)");
    Read kept;
    // The uncut file has to read without complaint, which shows that the refusal above came from
    // the cut and not from the container.
    read(kept, "written.wav", defaults());
    ASSERT_EQ(kept.code, TOLVM_OK) << kept.message;
    EXPECT_EQ(kept.info(0).declared_count, 300);
  }
}
#endif

// Copies the bytes as they lie in memory, so the '<' dtypes below match them on a little-endian
// machine.
std::string bytesOf(const void* data, size_t count) { return std::string(static_cast<const char*>(data), count); }

// An .npy file of `major`.0 with the header dict `dict`, padded with blanks to a new line as numpy
// pads it, and the data bytes.
std::string npyFile(int major, const std::string& dict, const std::string& data) {
  std::string header = dict;
  // What comes before the header: 6 bytes of magic, 2 of version, and a length field of 2 bytes in
  // version 1 or 4 bytes in the others. The blanks bring lead, header and new line to a multiple
  // of 64. For "<f8" with shape (3,) the dict has 57 characters, so 10 + 57 + 1 = 68 and 60 blanks
  // bring it to 128.
  const size_t lead = 6 + 2 + (major == 1 ? 2 : 4);
  while ((lead + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::string length;
  // The length is written lowest byte first and covers the padding and the new line but not the
  // lead, so it can only be taken once the header is complete.
  for (int i = 0; i < (major == 1 ? 2 : 4); ++i) length += static_cast<char>((header.size() >> (8 * i)) & 0xFF);
  // The minor version is appended as a single character, because a zero byte inside a literal
  // would end the string there.
  return std::string("\x93NUMPY") + static_cast<char>(major) + '\0' + length + header + data;
}

// Gives the three keys in one fixed order. Cases about another order, an extra key or a descr that
// is not a string spell out their dict instead.
std::string dictOf(const std::string& descr, const std::string& shape, const char* fortran = "False") {
  return "{'descr': '" + descr + "', 'fortran_order': " + fortran + ", 'shape': " + shape + ", }";
}

// Arrays as numpy.save writes them: floats as stored, integers as their values in either byte order,
// columns of a 2-D array by number; and what a capture cannot be, refused with its reason.
TEST(Capture, NpyArraysReadAsNumpyWroteThem) {
  // The middle value is the smallest subnormal double with a negative sign, which is kept only if
  // the samples are copied without any arithmetic.
  const double f8[] = {1.5, -0x1p-1074, 0.1};
  const std::string bigI2("\xff\xfe\x00\x07\x80\x00\x7f\xff\x00\x00\x00\x01", 12);  // (3, 2) of >i2
  // INT64_MAX itself has no exact double. INT64_MAX - 1023 is 2^63 - 1024, the largest 64-bit
  // signed value that has one, and equals 0x1.fffffffffffffp62.
  const int64_t i8[] = {INT64_MIN, INT64_MAX - 1023, -3};
  const float f4[] = {0.1f, -2.0f};
  struct Case {
    const char* label;
    std::string bytes;
    int32_t column;
    std::vector<double> expected;
    std::string message;
  };
  // Rows are stored one after the other and columns count from 1, so column 2 of the (3, 2) array
  // is 7, 32767, 1. An array of shape (2, 1) has a single column and needs no choice. The 64-bit
  // case is 2^53 + 1, which lies between two doubles and is refused instead of rounded. Each
  // refusal in the table is BAD_INPUT.
  const std::vector<Case> cases = {
      {"<f8, version 1.0", npyFile(1, dictOf("<f8", "(3,)"), bytesOf(f8, sizeof f8)), 0, {1.5, -0x1p-1074, 0.1}, ""},
      {"<f4, version 3.0", npyFile(3, dictOf("<f4", "(2,)"), bytesOf(f4, sizeof f4)), 0, {0x1.99999ap-4, -2.0}, ""},
      {">i2, column 2 of three rows, version 2.0", npyFile(2, dictOf(">i2", "(3, 2)"), bigI2), 2, {7, 32767, 1}, ""},
      {">i2, column 1", npyFile(2, dictOf(">i2", "(3, 2)"), bigI2), 1, {-2, -32768, 0}, ""},
      {"<i8 at its extremes", npyFile(1, dictOf("<i8", "(3,)"), bytesOf(i8, sizeof i8)), 0, {-0x1p63, 0x1.fffffffffffffp62, -3}, ""},
      {"|u1", npyFile(1, dictOf("|u1", "(2,)"), std::string("\x00\xff", 2)), 0, {0, 255}, ""},
      {"one column of a 2-D array", npyFile(1, "{'shape': (2, 1), 'fortran_order': False, 'descr': '<f8'}", bytesOf(f8, 16)), 0,
       {1.5, -0x1p-1074}, ""},
      {"Fortran order", npyFile(1, dictOf("<f8", "(3,)", "True"), bytesOf(f8, sizeof f8)), 0, {},
       "array.npy: a Fortran-order array (fortran_order True); save it in C order (numpy.ascontiguousarray)"},
      {"an object array", npyFile(1, dictOf("|O", "(3,)"), bytesOf(f8, sizeof f8)), 0, {},
       "array.npy: an array of dtype \"|O\": a capture is of floats (f4, f8) or integers (i1 to i8, u1 to u8)"},
      {"a data length other than the shape's", npyFile(1, dictOf("<f8", "(3,)"), bytesOf(f8, 16)), 0, {},
       "array.npy: the shape (3,) of <f8 takes 24 bytes of data, and the file holds 16"},
      {"a 64-bit integer no double holds", npyFile(1, dictOf("<u8", "(1,)"), std::string("\x01\x00\x00\x00\x00\x00\x20\x00", 8)),
       0, {}, "array.npy: element 0, 9007199254740993, has no double of its exact value"},
      {"several columns and none chosen", npyFile(2, dictOf(">i2", "(3, 2)"), bigI2), 0, {},
       "array.npy: 2 columns per row (shape (3, 2)); choose one with --column"},
      {"a column beyond the row", npyFile(2, dictOf(">i2", "(3, 2)"), bigI2), 3, {},
       "array.npy: no column 3: the array of shape (3, 2) has 2 columns"},
      {"three dimensions", npyFile(1, dictOf("<f8", "(1, 1, 3)"), bytesOf(f8, sizeof f8)), 0, {},
       "array.npy: an array of shape (1, 1, 3): a capture is a 1-D array or a 2-D array of columns"},
      {"no elements", npyFile(1, dictOf("<f8", "(0,)"), ""), 0, {}, "array.npy: the array of shape (0,) holds no samples"},
      {"a version numpy never wrote", npyFile(4, dictOf("<f8", "(3,)"), bytesOf(f8, sizeof f8)), 0, {},
       "array.npy: an .npy file of version 4.0, not 1.0, 2.0 or 3.0"},
      {"a key of its own", npyFile(1, "{'descr': '<f8', 'fortran_order': False, 'shape': (3,), 'x': 1}", bytesOf(f8, sizeof f8)), 0,
       {}, "array.npy: the .npy header holds an unknown key \"x\""},
      {"a structured dtype", npyFile(1, "{'descr': [('a', '<f8')], 'fortran_order': False, 'shape': (3,)}", bytesOf(f8, sizeof f8)),
       0, {}, "array.npy: the .npy header holds a descr that is not a string: a structured dtype is not a capture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = fixture("array.npy", c.bytes);
    // Holds for the refused cases as well, even those with an unknown version or dtype: the kind
    // does not depend on whether the array can be read.
    EXPECT_EQ(tolvm_capture_kind_of(path.c_str()), TOLVM_CAPTURE_NPY);
    tolvm_capture_options options = defaults();
    const tolvm_column column = {c.column, nullptr};
    if (c.column != 0) {
      options.columns = &column;
      options.column_count = 1;
    }
    Read capture;
    read(capture, path, options);
    if (!c.message.empty()) {
      EXPECT_EQ(capture.code, TOLVM_ERROR_BAD_INPUT);
      EXPECT_EQ(capture.message, c.message);
      continue;
    }
    ASSERT_EQ(capture.code, TOLVM_OK) << capture.message;
    expectSamples(c.expected, capture.samples(0), c.label);
    EXPECT_EQ(capture.info(0).kind, TOLVM_CAPTURE_NPY);
    // Integers from an array keep their values, unlike those of raw and WAV captures: -32768 stays
    // -32768 and does not become -1.0.
    EXPECT_EQ(capture.info(0).full_scale, 0);
  }
  EXPECT_EQ(tolvm_capture_kind_of(fixture("numbers.txt", "1\n").c_str()), TOLVM_CAPTURE_TEXT);
  // A name or pointer with no file to look into gets the kind for text, not an error.
  EXPECT_EQ(tolvm_capture_kind_of("-"), TOLVM_CAPTURE_TEXT);
  EXPECT_EQ(tolvm_capture_kind_of(nullptr), TOLVM_CAPTURE_TEXT);
}

TEST(Capture, EachThreadKeepsItsLastError) {
  std::string other;
  std::thread thread([&] {
    tolvm_capture* capture = nullptr;
    tolvm_capture_read("nowhere_else.txt", nullptr, &capture);
    // Copied into a string while the thread is still running, because the message belongs to that
    // thread and must not be reached through its pointer after the thread has ended.
    other = tolvm_last_error_message();
  });
  tolvm_capture* capture = nullptr;
  tolvm_capture_read(fixture("empty.txt", "").c_str(), nullptr, &capture);
  // Makes it valid to read other, and ensures that both reads have failed before this thread looks
  // at its own error. The two failures differ, a missing file and an empty one, so a message from
  // the wrong thread would show.
  thread.join();
  EXPECT_EQ(other.rfind("nowhere_else.txt: cannot be opened: ", 0), 0u) << other;
  EXPECT_STREQ(tolvm_last_error_message(), "empty.txt:1: the input holds no numbers");
  EXPECT_EQ(tolvm_last_error_code(), TOLVM_ERROR_BAD_INPUT);
}

TEST(Capture, CppLayerReadsSeriesAndThrowsTheCode) {
  namespace measure = tolvuxu::measure;
  measure::CaptureOptions options;
  options.columns = {{0, "v"}};
  const std::vector<measure::Series> series = measure::readCapture(fixture("cpp.csv", "t,v\n0,0.5\n1,0.75\n"), options);
  ASSERT_EQ(series.size(), 1u);
  expectSamples({0x1p-1, 0x1.8p-1}, series[0].samples, "v");
  EXPECT_EQ(series[0].name, "v");
  EXPECT_EQ(series[0].lastLine, 3);
  EXPECT_EQ(series[0].kind, measure::CaptureKind::kText);
  // Where the C struct has NaN for an unknown rate, this layer gives a value that tests as false.
  EXPECT_FALSE(series[0].sampleRate);

  // Reads the file written above again and changes only the column, so the missing name is the one
  // reason to fail.
  options.columns = {{0, "amps"}};
  try {
    measure::readCapture("cpp.csv", options);
    // Reached only if the call returns; without it the test would pass when nothing is thrown.
    ADD_FAILURE() << "no error for a missing column";
  } catch (const measure::Error& error) {
    // The exception carries the same code and the same message that the C interface gives for a
    // name the header lacks.
    EXPECT_EQ(error.code(), TOLVM_ERROR_BAD_INPUT);
    EXPECT_STREQ(error.what(), "cpp.csv:1: the header line has no column \"amps\" (it names \"t\", \"v\")");
  }
}

}  // namespace
