// The WAV reader, through libsndfile where the build found it (TOLVUXU_MEASURE_READS_WAV).
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <new>
#include <vector>

#include "boundary.h"
#include "capture.h"

#if defined(TOLVUXU_MEASURE_READS_WAV)
#  include <sndfile.h>
#endif

namespace tolvuxu::measure::internal {

bool isWavFile(const std::string& path) {
  // Only a regular file is looked into: the bytes of a pipe, once read here, would be gone.
  std::error_code error;
  if (path == "-" || !std::filesystem::is_regular_file(path, error)) return false;
  const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
  char magic[4] = {};
  if (file == nullptr || fread(magic, 1, sizeof magic, file.get()) != sizeof magic) return false;
  return memcmp(magic, "RIFF", 4) == 0 || memcmp(magic, "RIFX", 4) == 0 || memcmp(magic, "RF64", 4) == 0;
}

#if defined(TOLVUXU_MEASURE_READS_WAV)

bool readsWav() { return true; }

CapturedSeries readWav(const std::string& path, int32_t channel) {
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
  if (file == nullptr) fail(TOLVM_ERROR_BAD_INPUT, path + ": cannot be read as a WAV file: " + sf_strerror(nullptr));
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      break;
    default:
      fail(TOLVM_ERROR_BAD_INPUT, path + ": a WAV file of an encoding other than PCM of 8 to 32 bits, float or double");
  }
  if (channel > info.channels) {
    fail(TOLVM_ERROR_BAD_INPUT, path + ": no channel " + std::to_string(channel) + ": the file holds " +
                                     std::to_string(info.channels) + (info.channels == 1 ? " channel" : " channels"));
  }
  // Integer samples come divided by 2^(bits - 1), an exact scaling to full scale 1.0; floats as
  // they are stored.
  sf_command(file.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  CapturedSeries series;
  series.source = path;
  series.lastLine = 0;
  series.fullScale = true;
  series.kind = TOLVM_CAPTURE_WAV;
  series.sampleRate = info.samplerate;
  // The count stated by the header, when it is one that memory could hold; the samples read decide.
  try {
    if (info.frames > 0 && static_cast<uint64_t>(info.frames) < (uint64_t{1} << 40)) {
      series.values.reserve(static_cast<size_t>(info.frames));
    }
  } catch (const std::bad_alloc&) {
    fail(TOLVM_ERROR_OUT_OF_MEMORY, path + ": out of memory: " + std::to_string(static_cast<uint64_t>(info.frames) * sizeof(double)) +
                                     " bytes for " + std::to_string(info.frames) + " samples");
  }
  constexpr sf_count_t kBlockFrames = 4096;
  std::vector<double> block(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(info.channels));
  for (sf_count_t read; (read = sf_readf_double(file.get(), block.data(), kBlockFrames)) > 0;) {
    for (sf_count_t f = 0; f < read; ++f) {
      series.values.push_back(block[static_cast<size_t>(f * info.channels + (channel - 1))]);
    }
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    fail(TOLVM_ERROR_BAD_INPUT, path + ": cannot be read as a WAV file: " + sf_strerror(file.get()));
  }
  if (series.values.empty()) fail(TOLVM_ERROR_BAD_INPUT, path + ": the WAV file holds no samples");
  return series;
}

#else

bool readsWav() { return false; }

CapturedSeries readWav(const std::string& path, int32_t) {
  fail(TOLVM_ERROR_UNSUPPORTED, path + ": a WAV file, and this build of the measurement library has no libsndfile to read it");
}

#endif

}  // namespace tolvuxu::measure::internal
