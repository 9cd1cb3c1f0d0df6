// The error half of the C interface: the names of the codes, each thread's last error, and the text
// of a core status.
#include <stdio.h>
#include <string.h>

#include <string>

#include "boundary.h"
#include "core_calls.h"
#include "tolvuxu.h"

namespace tolvuxu::measure::internal {
namespace {

// What tolvm_last_error_* report. The initial values are what a thread reads before its first
// failed call. A call that succeeds leaves the record alone, so its fields mean something only
// after a failure.
struct LastError {
  tolvm_error code = TOLVM_OK;
  int32_t status = 0;
  int64_t sample = -1;
  std::string message;
};

// The record is built at a thread's first use of it, and each thread has its own, so a failure in
// one cannot replace the message another is about to read.
LastError& lastError() {
  thread_local LastError last;
  return last;
}

}  // namespace

void setLastError(tolvm_error code, const char* message, int32_t status, int64_t sample) {
  LastError& last = lastError();
  last.code = code;
  last.status = status;
  last.sample = sample;
  try {
    // Copying the text may need memory, which can be short when the failure is itself a bad_alloc.
    // This runs in the handlers of guarded, which is noexcept, so an exception leaving here would
    // end the program. The code, status and sample are stored before it and survive.
    last.message = message;
  } catch (const std::bad_alloc&) {
    // An empty message rather than the previous failure's text beside the new code.
    last.message.clear();
  }
}

std::string describeStatus(int32_t status) {
  const char* name = tolvuxuStatusName(status);
  if (name[0] == '\0') return "status " + std::to_string(status);
  return std::string(name) + " (" + std::to_string(status) + "): " + tolvuxuStatusMeaning(status);
}

void refused(const tolvuxu::Error& error, const std::string& what) {
  // Storage that the C++ layer could not have for a result is said as what it was for.
  if (error.detail()[0] != '\0') {
    // The stored status is 0, since it was storage that failed and there is no refusal by the core
    // to report.
    throw Error(TOLVM_ERROR_OUT_OF_MEMORY, std::string(error.function()) + " for " + what + ": " + error.detail(), 0);
  }
  throw Error(TOLVM_ERROR_REFUSED, std::string(error.function()) + " refused " + what + " with " + describeStatus(error.code()),
              error.code());
}

}  // namespace tolvuxu::measure::internal

using namespace tolvuxu::measure::internal;

extern "C" {

const char* tolvm_error_name(tolvm_error code) {
  switch (code) {
    case TOLVM_OK:
      return "TOLVM_OK";
    case TOLVM_ERROR_INVALID_ARGUMENT:
      return "TOLVM_ERROR_INVALID_ARGUMENT";
    case TOLVM_ERROR_BAD_INPUT:
      return "TOLVM_ERROR_BAD_INPUT";
    case TOLVM_ERROR_REFUSED:
      return "TOLVM_ERROR_REFUSED";
    case TOLVM_ERROR_OUT_OF_MEMORY:
      return "TOLVM_ERROR_OUT_OF_MEMORY";
    case TOLVM_ERROR_UNSUPPORTED:
      return "TOLVM_ERROR_UNSUPPORTED";
  }
  return "unknown error";
}

// The pointer is into the calling thread's record: it holds until that thread's next failed call
// or its end, and the caller must not free it.
const char* tolvm_last_error_message(void) { return lastError().message.c_str(); }
tolvm_error tolvm_last_error_code(void) { return lastError().code; }
int32_t tolvm_last_error_status(void) { return lastError().status; }
int64_t tolvm_last_error_sample(void) { return lastError().sample; }

// Returns the length of the whole description without its terminator, however little was written,
// so a call with a null text tells how much room to bring. "status -7" into a capacity of 8 leaves
// "status " and returns 9.
size_t tolvm_describe_status(int32_t status, char* text, size_t capacity) {
  std::string description;
  try {
    description = describeStatus(status);
  } catch (const std::bad_alloc&) {
    description = "status";
  }
  if (text != nullptr && capacity != 0) snprintf(text, capacity, "%s", description.c_str());
  return description.size();
}

const char* tolvm_version(void) { return TOLVUXU_MEASURE_VERSION; }

}  // extern "C"
