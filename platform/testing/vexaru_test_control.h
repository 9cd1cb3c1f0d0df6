// Test-only controls of the vexaru stand-in: failing allocations on purpose, counting what was
// requested and released, and reading back the text calls it received. Not part of the platform's
// interface; only the test suites include it.
//
// The stand-in keeps nothing unless a suite records: a Recording switches counting and recording on
// for its lifetime, keeps at most its capacity of each kind of record, and forgets them all when it
// ends. Outside a recording nothing is counted or recorded, and planning a failure aborts.
#ifndef VEXARU_TEST_CONTROL_H
#define VEXARU_TEST_CONTROL_H

#include <stdint.h>

#include <stddef.h>

#include <string>
#include <vector>

#include "vexaru.h"

namespace vexaru::test {

struct AllocationCounts {
  uint64_t requests = 0;  // calls of _memNewUsingCRT
  uint64_t granted = 0;
  uint64_t refused = 0;   // requests failed on purpose
  uint64_t releases = 0;  // calls of _memDelete with a non-null pointer
  uint64_t liveBlocks = 0;
  uint64_t liveBytes = 0;
};

struct EventLogCall {
  int32_t phase;
  std::string moduleName;
  std::string buildIdentification;
  std::string entryName;
  tPackageEntryFunction entry;
};

struct LogRecord {
  std::string component;
  std::string location;
  int32_t level;
  std::string text;
  std::string message;  // the format with its arguments filled in
};

// Records of each kind (sizes, diagnostic lines, event log calls, log records) a recording keeps
// unless told otherwise; later ones are counted as dropped.
constexpr size_t kDefaultRecordCapacity = 4096;

// Starts counting, recording and honouring planned failures, from nothing; one recording at a time.
VEXARU_API void startRecording(size_t capacity);
// Ends the recording and forgets everything it held.
VEXARU_API void stopRecording();

// A recording for the lifetime of the object: a suite's fixture or a test holds one.
class Recording {
 public:
  explicit Recording(size_t capacity = kDefaultRecordCapacity) { startRecording(capacity); }
  ~Recording() { stopRecording(); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
};

// Switches the trace of platform calls on or off, as VEXARU_TRACE does when set before the first call.
VEXARU_API void setTracing(bool on);

// Forgets every count, size, captured call and planned failure of the recording, which goes on.
// Blocks still live stay counted, so that a leak stays visible across a reset.
VEXARU_API void reset();

// Makes the nth request from now fail (1 is the next one), once. Only while recording.
VEXARU_API void failAllocation(uint64_t nth);
// Makes the nth request from now and every later one fail, until reset() or the recording's end.
VEXARU_API void failAllocationsFrom(uint64_t nth);

// The counts of the requests made while recording, since it started or was last reset; live blocks
// are those granted while recording and not yet released.
VEXARU_API AllocationCounts allocationCounts();
// Records turned away since the last reset because their list held its capacity.
VEXARU_API uint64_t droppedRecords();
// Byte counts of the requests since the last reset, in order, granted or not.
VEXARU_API std::vector<uint64_t> requestedSizes();

VEXARU_API std::vector<std::string> diagnosticLines();
VEXARU_API std::vector<EventLogCall> eventLogCalls();
VEXARU_API std::vector<LogRecord> logRecords();

}  // namespace vexaru::test

#endif  // VEXARU_TEST_CONTROL_H
