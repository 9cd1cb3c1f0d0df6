// The raw reader: whole frames at a time, about 64 KiB of them, each sample decoded from its bytes.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "boundary.h"
#include "capture.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace tolvuxu::measure::internal {
namespace {

// The sample at `bytes` in the format, as a double.
double decode(const unsigned char* bytes, const RawFormat& format) {
  // The bytes become one integer first, so that both branches below work on the value and no
  // longer depend on the file's byte order.
  const uint64_t bits = unsignedAt(bytes, format.bytes, format.bigEndian);
  if (format.isFloat) return floatOfBits(bits, format.bytes);
  const int32_t width = 8 * format.bytes;
  // Two's complement of `width` bits, sign-extended through 64.
  const int64_t value = static_cast<int64_t>(bits << (64 - width)) >> (64 - width);
  // Divides by 2^(width-1), which puts integers in -1 up to just below 1: for s16, 0x8000 is
  // -32768 and gives -1, and 0x4000 gives 0.5. Values of at most 32 bits fit a double, so the
  // result is exact.
  return ldexp(static_cast<double>(value), 1 - width);
}

}  // namespace

// Reinterprets the bit pattern rather than converting the number: 0x3F800000 at width 4 gives 1.0.
// Any width other than 4 is taken as 8.
double floatOfBits(uint64_t bits, int32_t width) {
  if (width == 4) {
    // Narrowed by value first, so that memcpy copies the low 32 bits whatever the host's byte
    // order.
    const auto narrow = static_cast<uint32_t>(bits);
    float value;
    memcpy(&value, &narrow, sizeof value);
    return value;
  }
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// Shifts the bytes in from the most significant down, without sign extension: 34 12 little-endian
// takes 0x12, then 0x34, and gives 0x1234. A width above 8 would push the top bytes out.
uint64_t unsignedAt(const unsigned char* bytes, int32_t width, bool bigEndian) {
  uint64_t bits = 0;
  for (int32_t i = 0; i < width; ++i) {
    const int32_t from = bigEndian ? i : width - 1 - i;
    bits = bits << 8 | bytes[from];
  }
  return bits;
}

const char* const kRawFormatNames = "f64le, f32le, s16le, s24le, s32le, or f64be ... s32be";

std::optional<RawFormat> rawFormatNamed(std::string_view name) {
  const struct {
    std::string_view stem;
    bool isFloat;
    int32_t bytes;
  } kinds[] = {{"f64", true, 8}, {"f32", true, 4}, {"s16", false, 2}, {"s24", false, 3}, {"s32", false, 4}};
  // Must come before the substr calls: it guarantees a three-character stem and a two-character
  // order, so "s24be" splits into "s24" and "be".
  if (name.size() != 5) return std::nullopt;
  const std::string_view order = name.substr(3);
  if (order != "le" && order != "be") return std::nullopt;
  for (const auto& kind : kinds) {
    if (name.substr(0, 3) == kind.stem) return RawFormat{kind.isFloat, kind.bytes, order == "be", std::string(name)};
  }
  return std::nullopt;
}

// Keeps one channel, counted from 1, out of interleaved frames. The caller must pass channels of
// at least 1, since the frame size is a divisor below, and a channel no greater than channels.
CapturedSeries readRaw(const std::string& path, const RawFormat& format, int32_t channels, int32_t channel) {
  CapturedSeries series;
  FILE* file = stdin;
  // Stays null for stdin, which is therefore not closed here.
  std::unique_ptr<FILE, int (*)(FILE*)> owned(nullptr, fclose);
  if (path == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    series.source = "<stdin>";
  } else {
    series.source = path;
    owned.reset(fopen(path.c_str(), "rb"));
    if (owned == nullptr) fail(TOLVM_ERROR_BAD_INPUT, path + ": cannot be opened: " + strerror(errno));
    file = owned.get();
  }
  series.lastLine = 0;
  series.fullScale = !format.isFloat;
  series.kind = TOLVM_CAPTURE_RAW;
  const size_t frameBytes = static_cast<size_t>(format.bytes) * static_cast<size_t>(channels);
  // For s24 with 4 channels, channel 3 starts 6 bytes into each 12-byte frame.
  const size_t offset = static_cast<size_t>(format.bytes) * static_cast<size_t>(channel - 1);
  // Whole frames at a time, about 64 KiB of them; the bytes of a frame cut by a block's end carry over.
  // The block is left unfilled, so that a frame of many channels takes only the pages that the file's
  // bytes fill: a count of channels far beyond the file costs no more than the file.
  const size_t blockFrames = std::max<size_t>(1, (size_t{1} << 16) / frameBytes);
  const size_t blockBytes = blockFrames * frameBytes;
  const std::unique_ptr<unsigned char[]> owner(new (std::nothrow) unsigned char[blockBytes]);
  if (owner == nullptr) {
    fail(TOLVM_ERROR_OUT_OF_MEMORY, series.source + ": cannot allocate " + std::to_string(blockBytes) + " bytes for a frame of " +
                                     std::to_string(channels) + " " + format.name + " samples");
  }
  unsigned char* const block = owner.get();
  size_t carried = 0;
  for (;;) {
    // carried is less than a frame and the block holds at least one, so the count asked for is
    // never zero and a read of 0 means the end or an error.
    const size_t read = fread(block + carried, 1, blockBytes - carried, file);
    if (read == 0 && ferror(file)) fail(TOLVM_ERROR_BAD_INPUT, series.source + ": cannot be read: " + strerror(errno));
    const size_t available = carried + read;
    const size_t frames = available / frameBytes;
    // Reserving here keeps the allocation inside the try, so the push_back calls below don't
    // reallocate; at least doubling keeps copying rare over many blocks.
    if (series.values.capacity() - series.values.size() < frames) {
      const size_t wanted = std::max(series.values.size() + frames, series.values.capacity() * 2);
      try {
        series.values.reserve(wanted);
      } catch (const std::bad_alloc&) {
        fail(TOLVM_ERROR_OUT_OF_MEMORY, series.source + ": out of memory: " + std::to_string(wanted * sizeof(double)) +
                                         " bytes for the samples read, " + std::to_string(series.values.size()) + " so far");
      }
    }
    for (size_t f = 0; f < frames; ++f) series.values.push_back(decode(block + f * frameBytes + offset, format));
    carried = available - frames * frameBytes;
    // After 100 bytes of 6-byte frames, 16 frames are decoded and 4 bytes move to the front. With
    // no whole frame, source and destination coincide, which memmove allows.
    memmove(block, block + frames * frameBytes, carried);
    // Tested last: the final pass decodes nothing and leaves carried as the count of leftover
    // bytes for the check below.
    if (read == 0) break;
  }
  if (ferror(file)) fail(TOLVM_ERROR_BAD_INPUT, series.source + ": cannot be read: " + strerror(errno));
  if (carried != 0) {
    fail(TOLVM_ERROR_BAD_INPUT, series.source + ": " + std::to_string(carried) + " bytes at the end, less than a frame of " +
                                     std::to_string(channels) + " " + format.name + " samples");
  }
  if (series.values.empty()) fail(TOLVM_ERROR_BAD_INPUT, series.source + ": the input holds no samples");
  return series;
}

}  // namespace tolvuxu::measure::internal
