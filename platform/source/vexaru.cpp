// The vexaru stand-in: the platform operations the module imports, with the bookkeeping that lets the
// test suites fail allocations and inspect what the module asked for.
#include "vexaru.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "vexaru_test_control.h"

namespace {

constexpr int32_t kStatusOutOfMemory = -50352;

// Every block carries its byte count in front, so that _memDelete can keep the live totals; the prefix
// is 16 bytes so that the caller's storage keeps malloc's alignment.
constexpr size_t kBlockPrefix = 16;

struct PlatformState {
  std::mutex mutex;
  vexaru::test::AllocationCounts counts;
  std::vector<uint64_t> requestedSizes;
  uint64_t failOnce = 0;    // request number (since reset) that fails once; 0 for none
  uint64_t failFrom = 0;    // first request number (since reset) of a persistent failure; 0 for none
  std::vector<std::string> diagnosticLines;
  std::vector<vexaru::test::EventLogCall> eventLogCalls;
  std::vector<vexaru::test::LogRecord> logRecords;
};

// Never destroyed: a module unloaded at process exit still reports to it after static destructors ran.
PlatformState& state() {
  static PlatformState* instance = new PlatformState;
  return *instance;
}

bool tracing() { return getenv("VEXARU_TRACE") != nullptr; }

std::string formatV(const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  const int length = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<size_t>(length));
  return text;
}

const char* orNull(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

extern "C" {

void* _memNewUsingCRT(uint64_t bytes, tMemAllocationFlags flags, int32_t* status) {
  PlatformState& platform = state();
  void* storage = nullptr;
  bool refused;
  {
    std::lock_guard<std::mutex> lock(platform.mutex);
    const uint64_t number = ++platform.counts.requests;
    platform.requestedSizes.push_back(bytes);
    refused = number == platform.failOnce || (platform.failFrom != 0 && number >= platform.failFrom) ||
              bytes > SIZE_MAX - kBlockPrefix;
    if (!refused) {
      auto* block = static_cast<unsigned char*>(malloc(static_cast<size_t>(bytes) + kBlockPrefix));
      if (block != nullptr) {
        *reinterpret_cast<uint64_t*>(block) = bytes;
        storage = block + kBlockPrefix;
        ++platform.counts.granted;
        ++platform.counts.liveBlocks;
        platform.counts.liveBytes += bytes;
      }
    } else {
      ++platform.counts.refused;
    }
  }
  if (storage == nullptr && status != nullptr && *status >= 0) *status = kStatusOutOfMemory;
  if (tracing()) {
    fprintf(stderr, "vexaru: _memNewUsingCRT bytes=%llu flags=%u result=%p\n", static_cast<unsigned long long>(bytes),
            static_cast<unsigned>(flags), storage);
  }
  return storage;
}

void _memDelete(void* storage) {
  if (tracing()) fprintf(stderr, "vexaru: _memDelete storage=%p\n", storage);
  if (storage == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(storage) - kBlockPrefix;
  const uint64_t bytes = *reinterpret_cast<uint64_t*>(block);
  {
    PlatformState& platform = state();
    std::lock_guard<std::mutex> lock(platform.mutex);
    ++platform.counts.releases;
    --platform.counts.liveBlocks;
    platform.counts.liveBytes -= bytes;
  }
  free(block);
}

int32_t ssprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string line = formatV(format, arguments);
  va_end(arguments);
  if (tracing()) fprintf(stderr, "vexaru: ssprintf format=\"%s\"\n", orNull(format));
  fputs(line.c_str(), stderr);
  fflush(stderr);
  const auto length = static_cast<int32_t>(line.size());
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.diagnosticLines.push_back(std::move(line));
  return length;
}

int32_t pkgModulePackageEventLog(int32_t phase, const char* moduleName, const char* buildIdentification,
                                 const char* entryName, tPackageEntryFunction entry) {
  if (tracing()) {
    fprintf(stderr, "vexaru: pkgModulePackageEventLog phase=%d module=%s build=\"%s\" entry=%s function=%p\n",
            static_cast<int>(phase), orNull(moduleName), orNull(buildIdentification), orNull(entryName),
            reinterpret_cast<void*>(entry));
  }
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.eventLogCalls.push_back(
      {phase, orNull(moduleName), orNull(buildIdentification), orNull(entryName), entry});
  return 0;
}

int32_t _vxrLogEvent(const char* component, const char* location, int32_t level, const char* text,
                     const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string message = formatV(format, arguments);
  va_end(arguments);
  if (tracing()) {
    fprintf(stderr, "vexaru: _vxrLogEvent component=%s location=\"%s\" level=%d text=\"%s\" message=\"%s\"\n",
            orNull(component), orNull(location), static_cast<int>(level), orNull(text), message.c_str());
  }
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.logRecords.push_back({orNull(component), orNull(location), level, orNull(text), std::move(message)});
  return 0;
}

}  // extern "C"

void tSSVersion::toString(char* text) const {
  static const char kStages[] = {'d', 'a', 'b', 'f'};
  const unsigned major = code_ >> 24;
  const unsigned minor = (code_ >> 20) & 0xFu;
  const unsigned update = (code_ >> 16) & 0xFu;
  const unsigned stage = (code_ >> 14) & 0x3u;
  const unsigned build = code_ & 0x3FFFu;
  snprintf(text, kTextSize, "%u.%u.%u%c%u", major, minor, update, kStages[stage], build);
}

namespace vexaru::test {

void reset() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  // Blocks still live stay counted: a leak must stay visible across a reset.
  const uint64_t liveBlocks = platform.counts.liveBlocks;
  const uint64_t liveBytes = platform.counts.liveBytes;
  platform.counts = AllocationCounts{};
  platform.counts.liveBlocks = liveBlocks;
  platform.counts.liveBytes = liveBytes;
  platform.requestedSizes.clear();
  platform.failOnce = 0;
  platform.failFrom = 0;
  platform.diagnosticLines.clear();
  platform.eventLogCalls.clear();
  platform.logRecords.clear();
}

void failAllocation(uint64_t nth) {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.failOnce = platform.counts.requests + nth;
}

void failAllocationsFrom(uint64_t nth) {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.failFrom = platform.counts.requests + nth;
}

AllocationCounts allocationCounts() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.counts;
}

std::vector<uint64_t> requestedSizes() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.requestedSizes;
}

std::vector<std::string> diagnosticLines() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.diagnosticLines;
}

std::vector<EventLogCall> eventLogCalls() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.eventLogCalls;
}

std::vector<LogRecord> logRecords() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.logRecords;
}

}  // namespace vexaru::test
