// WAV files, read through libsndfile: PCM of 8 to 32 bits scaled to full scale 1.0, and float and
// double samples as they are. Built only where libsndfile is found (TOLVUX_READS_WAV).
#ifndef TOLVUX_WAV_INPUT_H
#define TOLVUX_WAV_INPUT_H

#include <stdint.h>

#include <string>

#include "input.h"

namespace tolvux::internal {

// Whether the file at `path` is a regular file that starts as a RIFF, RIFX or RF64 file does;
// standard input and pipes are read as text or by --format.
bool isWavFile(const std::string& path);

// Channel `channel` (from 1) of the WAV file at `path`, with the sample rate that it states.
Series readWav(const std::string& path, int32_t channel);

}  // namespace tolvux::internal

#endif  // TOLVUX_WAV_INPUT_H
