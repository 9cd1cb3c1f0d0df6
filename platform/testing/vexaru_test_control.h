// Test-only controls of the vexaru stand-in: failing allocations on purpose, counting what was
// requested and released, and reading back the text calls it received. Not part of the platform's
// interface; only the test suites include it.
#ifndef VEXARU_TEST_CONTROL_H
#define VEXARU_TEST_CONTROL_H

#include <stdint.h>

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

// Forgets every count, size, captured call and planned failure.
VEXARU_API void reset();

// Makes the nth request from now fail (1 is the next one), once.
VEXARU_API void failAllocation(uint64_t nth);
// Makes the nth request from now and every later one fail, until reset().
VEXARU_API void failAllocationsFrom(uint64_t nth);

VEXARU_API AllocationCounts allocationCounts();
// Byte counts of the requests since the last reset, in order, granted or not.
VEXARU_API std::vector<uint64_t> requestedSizes();

VEXARU_API std::vector<std::string> diagnosticLines();
VEXARU_API std::vector<EventLogCall> eventLogCalls();
VEXARU_API std::vector<LogRecord> logRecords();

}  // namespace vexaru::test

#endif  // VEXARU_TEST_CONTROL_H
