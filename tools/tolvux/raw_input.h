// Raw binary captures: frames of interleaved channels, each sample a float or a two's-complement
// integer of a fixed width and byte order, with no header. Integer samples are scaled to full
// scale 1.0 (divided by 2^(bits - 1), an exact step); floats are kept as they are.
#ifndef TOLVUX_RAW_INPUT_H
#define TOLVUX_RAW_INPUT_H

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

#include "input.h"

namespace tolvux::internal {

struct RawFormat {
  bool isFloat = false;
  int32_t bytes = 8;
  bool bigEndian = false;
  std::string name;  // as --format names it: "s24le"
};

// f64le, f32le, s16le, s24le, s32le and their big-endian forms ending in "be".
std::optional<RawFormat> rawFormatNamed(std::string_view name);
extern const char* const kRawFormatNames;  // "f64le|f32le|s16le|s24le|s32le (or ...be)"

// Channel `channel` (from 1) of the frames of `channels` samples in the file at `path`, or in
// standard input for "-". A part of a frame at the end, or no frame at all, is bad input.
Series readRaw(const std::string& path, const RawFormat& format, int32_t channels, int32_t channel);

}  // namespace tolvux::internal

#endif  // TOLVUX_RAW_INPUT_H
