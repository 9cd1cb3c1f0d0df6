// How a run of tolvux ends when it cannot give a result: one message for standard error and the exit
// status that tells a calling script what kind of fault it was.
#ifndef TOLVUX_FAILURE_H
#define TOLVUX_FAILURE_H

#include <stdexcept>
#include <string>
#include <string_view>

#include "message_text.h"
#include "tolvuxu_measure.h"

namespace tolvux::internal {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitBadInput = 1,  // the input could not be read or holds something other than the numbers asked for
  kExitUsage = 2,     // the command line names no command, an unknown option or a malformed value
  kExitRefused = 3,   // the library stored a negative status, or the version check failed
};

// Thrown wherever a run cannot go on; main() prints "tolvux: " and the message, and exits with the
// status. Nothing is written to standard output before a run has all of its results.
class Failure : public std::runtime_error {
 public:
  Failure(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

// The exit status for a failed call of the measurement library: a refusal by the core is 3, an
// argument no call could take 2, and input that cannot be read (or memory) 1.
ExitStatus exitStatusFor(tolvm_error code);

using tolvuxu::measure::text::oneLine;
using tolvuxu::measure::text::quoted;

}  // namespace tolvux::internal

#endif  // TOLVUX_FAILURE_H
