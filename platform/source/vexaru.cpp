// The vexaru stand-in: the platform operations the module imports, with the bookkeeping that lets the
// test suites fail allocations and inspect what the module asked for. The bookkeeping runs only while
// a suite records (vexaru_test_control.h): otherwise the stand-in keeps nothing, and an allocation
// costs one relaxed load of the recording switch besides malloc.
#include "vexaru.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "vexaru_test_control.h"

namespace {

constexpr int32_t kStatusOutOfMemory = -50352;

// Every block carries its byte count in front, and whether a recording counted it, so that
// _memDelete can keep the live totals of the counted blocks only; the prefix is 16 bytes so that the
// caller's storage keeps malloc's alignment.
constexpr size_t kBlockPrefix = 16;
constexpr uint64_t kCounted = 0x636F756E74656421;  // "counted!"

struct BlockPrefix {
  uint64_t bytes;
  uint64_t counted;  // kCounted for a block granted while recording, 0 otherwise
};
static_assert(sizeof(BlockPrefix) == kBlockPrefix);

// A list of records that keeps at most `capacity` of them and counts the ones it turned away.
template <typename Record>
struct BoundedRecords {
  std::vector<Record> kept;

  void add(Record record, size_t capacity, uint64_t& dropped) {
    if (kept.size() < capacity) {
      kept.push_back(std::move(record));
    } else {
      ++dropped;
    }
  }
};

struct PlatformState {
  // Read without the lock on every call; written under it. Relaxed is enough: a suite switches it on
  // the thread that then calls, or before it starts the threads that do.
  std::atomic<bool> recording{false};
  std::mutex mutex;
  size_t capacity = 0;
  uint64_t dropped = 0;
  vexaru::test::AllocationCounts counts;
  uint64_t failOnce = 0;    // request number (since reset) that fails once; 0 for none
  uint64_t failFrom = 0;    // first request number (since reset) of a persistent failure; 0 for none
  BoundedRecords<uint64_t> requestedSizes;
  BoundedRecords<std::string> diagnosticLines;
  BoundedRecords<vexaru::test::EventLogCall> eventLogCalls;
  BoundedRecords<vexaru::test::LogRecord> logRecords;

  bool recordingNow() const { return recording.load(std::memory_order_relaxed); }

  // Forgets the records, the counts and the planned failures; blocks still live stay counted, so that
  // a leak stays visible across a reset. Called under the lock.
  void forget() {
    const uint64_t liveBlocks = counts.liveBlocks;
    const uint64_t liveBytes = counts.liveBytes;
    counts = vexaru::test::AllocationCounts{};
    counts.liveBlocks = liveBlocks;
    counts.liveBytes = liveBytes;
    failOnce = 0;
    failFrom = 0;
    dropped = 0;
    // Swapped out rather than cleared, so that a recording's storage goes back with it.
    std::vector<uint64_t>().swap(requestedSizes.kept);
    std::vector<std::string>().swap(diagnosticLines.kept);
    std::vector<vexaru::test::EventLogCall>().swap(eventLogCalls.kept);
    std::vector<vexaru::test::LogRecord>().swap(logRecords.kept);
  }
};

// Never destroyed: a module unloaded at process exit still reports to it after static destructors ran.
PlatformState& state() {
  static PlatformState* instance = new PlatformState;
  return *instance;
}

// Whether VEXARU_TRACE was set at the stand-in's first call. Read once: glibc's getenv walks the whole
// environment, which cost a third of a short estimator call when every allocation asked it again. A
// suite switches it with vexaru::test::setTracing.
std::atomic<bool>& traceSwitch() {
  static std::atomic<bool> on{getenv("VEXARU_TRACE") != nullptr};
  return on;
}

bool tracing() { return traceSwitch().load(std::memory_order_relaxed); }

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

// malloc's block with its prefix filled in, or null; the caller's storage follows the prefix.
void* newBlock(uint64_t bytes, bool counted) {
  if (bytes > SIZE_MAX - kBlockPrefix) return nullptr;
  auto* block = static_cast<BlockPrefix*>(malloc(static_cast<size_t>(bytes) + kBlockPrefix));
  if (block == nullptr) return nullptr;
  block->bytes = bytes;
  block->counted = counted ? kCounted : 0;
  return reinterpret_cast<unsigned char*>(block) + kBlockPrefix;
}

// An allocation while recording: counted, its size recorded, and refused where a failure is planned.
void* newRecordedBlock(PlatformState& platform, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(platform.mutex);
  if (!platform.recordingNow()) return newBlock(bytes, false);
  const uint64_t number = ++platform.counts.requests;
  platform.requestedSizes.add(bytes, platform.capacity, platform.dropped);
  if (number == platform.failOnce || (platform.failFrom != 0 && number >= platform.failFrom) ||
      bytes > SIZE_MAX - kBlockPrefix) {
    ++platform.counts.refused;
    return nullptr;
  }
  void* storage = newBlock(bytes, true);
  if (storage != nullptr) {
    ++platform.counts.granted;
    ++platform.counts.liveBlocks;
    platform.counts.liveBytes += bytes;
  }
  return storage;
}

}  // namespace

extern "C" {

void* _memNewUsingCRT(uint64_t bytes, tMemAllocationFlags flags, int32_t* status) {
  PlatformState& platform = state();
  void* const storage = platform.recordingNow() ? newRecordedBlock(platform, bytes) : newBlock(bytes, false);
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
  auto* block = reinterpret_cast<BlockPrefix*>(static_cast<unsigned char*>(storage) - kBlockPrefix);
  // A block a recording counted leaves the live totals when it goes, whether or not one is on now.
  if (block->counted == kCounted) {
    PlatformState& platform = state();
    std::lock_guard<std::mutex> lock(platform.mutex);
    ++platform.counts.releases;
    --platform.counts.liveBlocks;
    platform.counts.liveBytes -= block->bytes;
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
  if (platform.recordingNow()) {
    std::lock_guard<std::mutex> lock(platform.mutex);
    if (platform.recordingNow()) platform.diagnosticLines.add(std::move(line), platform.capacity, platform.dropped);
  }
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
  if (platform.recordingNow()) {
    std::lock_guard<std::mutex> lock(platform.mutex);
    if (platform.recordingNow()) {
      platform.eventLogCalls.add({phase, orNull(moduleName), orNull(buildIdentification), orNull(entryName), entry},
                                 platform.capacity, platform.dropped);
    }
  }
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
  if (platform.recordingNow()) {
    std::lock_guard<std::mutex> lock(platform.mutex);
    if (platform.recordingNow()) {
      platform.logRecords.add({orNull(component), orNull(location), level, orNull(text), std::move(message)},
                              platform.capacity, platform.dropped);
    }
  }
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

void setTracing(bool on) { traceSwitch().store(on, std::memory_order_relaxed); }

namespace {

// The test controls that plan failures count the requests, which only a recording does: planning one
// outside a recording is a suite's mistake, stopped here rather than left to pass unnoticed.
void requireRecording(const PlatformState& platform, const char* control) {
  if (platform.recordingNow()) return;
  fprintf(stderr, "vexaru: %s outside a recording: hold a vexaru::test::Recording first\n", control);
  abort();
}

}  // namespace

void startRecording(size_t capacity) {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  if (platform.recordingNow()) {
    fputs("vexaru: a recording started while another one runs\n", stderr);
    abort();
  }
  platform.forget();
  platform.capacity = capacity;
  platform.recording.store(true, std::memory_order_relaxed);
}

void stopRecording() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.recording.store(false, std::memory_order_relaxed);
  platform.forget();
}

void reset() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  platform.forget();
}

void failAllocation(uint64_t nth) {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  requireRecording(platform, "failAllocation");
  platform.failOnce = platform.counts.requests + nth;
}

void failAllocationsFrom(uint64_t nth) {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  requireRecording(platform, "failAllocationsFrom");
  platform.failFrom = platform.counts.requests + nth;
}

AllocationCounts allocationCounts() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.counts;
}

uint64_t droppedRecords() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.dropped;
}

std::vector<uint64_t> requestedSizes() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.requestedSizes.kept;
}

std::vector<std::string> diagnosticLines() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.diagnosticLines.kept;
}

std::vector<EventLogCall> eventLogCalls() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.eventLogCalls.kept;
}

std::vector<LogRecord> logRecords() {
  PlatformState& platform = state();
  std::lock_guard<std::mutex> lock(platform.mutex);
  return platform.logRecords.kept;
}

}  // namespace vexaru::test
