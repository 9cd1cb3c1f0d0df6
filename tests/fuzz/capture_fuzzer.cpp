// Fuzzes the capture readers, the library's surface for files from anywhere: text (header lines,
// delimiters, decimal commas, columns by number and by name), raw frames of every format, .npy arrays
// and WAV files. The first bytes choose the reader and its options, the rest is the file. Whatever it
// holds, a read either fails with a message or gives series whose samples, count and info agree.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "tolvuxu_measure.h"

using namespace tolvuxu::fuzz;

namespace {

// One file for every run of this process, rewritten each time.
const std::string& capturePath() {
  static const std::string path = [] {
    char name[] = "/tmp/tolvuxu_capture_fuzz_XXXXXX";
    const int descriptor = mkstemp(name);
    if (descriptor < 0) abort();
    close(descriptor);
    return std::string(name);
  }();
  return path;
}

const char* const kRawFormats[] = {"f64le", "f32le", "s16le", "s24le", "s32le", "f64be", "s16be", "s32be"};
const char kDelimiters[] = {0, ',', ';', '\t', ' '};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  tolvm_capture_options options;
  tolvm_capture_options_init(&options);
  options.kind = input.byte() % 5;  // auto, text, WAV, raw, .npy
  options.delimiter = kDelimiters[input.byte() % sizeof kDelimiters];
  options.skip_lines = input.byte() % 4;
  options.decimal_comma = input.flag() ? 1 : 0;
  options.allow_truncated = input.flag() ? 1 : 0;
  const char* format = kRawFormats[input.byte() % (sizeof kRawFormats / sizeof kRawFormats[0])];
  if (options.kind == TOLVM_CAPTURE_RAW) options.raw_format = format;
  const int32_t channels = 1 + input.byte() % 4;
  const int32_t channel = 1 + input.byte() % 4;
  if (options.kind == TOLVM_CAPTURE_RAW) options.channels = channels;
  if (options.kind == TOLVM_CAPTURE_RAW || options.kind == TOLVM_CAPTURE_WAV) options.channel = channel;
  tolvm_column columns[2] = {{1 + input.byte() % 3, nullptr}, {0, "b"}};
  const int choice = input.byte() % 4;  // every number, column 1..3, a column by name, both
  if (choice != 0) {
    options.columns = choice == 2 ? columns + 1 : columns;
    options.column_count = choice == 3 ? 2 : 1;
  }
  const size_t header = 12;
  const uint8_t* body = size > header ? data + header : data;
  const size_t bodySize = size > header ? size - header : 0;
  FILE* file = fopen(capturePath().c_str(), "wb");
  if (file == nullptr) abort();
  if (bodySize != 0 && fwrite(body, 1, bodySize, file) != bodySize) abort();
  fclose(file);

  tolvm_capture* capture = nullptr;
  const tolvm_error code = tolvm_capture_read(capturePath().c_str(), &options, &capture);
  if (code != TOLVM_OK) {
    if (capture != nullptr || tolvm_last_error_message()[0] == '\0') abort();
    return 0;
  }
  const size_t series = tolvm_capture_series_count(capture);
  if (series == 0) abort();
  for (size_t s = 0; s < series; ++s) {
    int64_t count = -1;
    const double* samples = tolvm_capture_samples(capture, s, &count);
    tolvm_capture_info info;
    info.size = sizeof info;
    if (tolvm_capture_info_of(capture, s, &info) != TOLVM_OK || info.count != count || count < 0) abort();
    if (count > 0 && samples == nullptr) abort();
    double sum = 0.0;  // every sample readable
    for (int64_t i = 0; i < count; ++i) sum += samples[i];
    (void)sum;
  }
  tolvm_capture_free(capture);
  return 0;
}
