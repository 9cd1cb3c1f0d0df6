// How a run of tolvux ends when it cannot give a result: one message for standard error and the exit
// status that tells a calling script what kind of fault it was.
#ifndef TOLVUX_FAILURE_H
#define TOLVUX_FAILURE_H

#include <stdexcept>
#include <string>
#include <string_view>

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

// `text` in double quotes for a message: bytes that a terminal would act on (control characters, and
// everything outside printable ASCII) are written as \xNN, and a long text is cut after 40 characters,
// so that a message about a file's contents stays one readable line whatever the file holds.
std::string quoted(std::string_view text);

// A message as one line for standard error: control characters, a new line in a file's name among
// them, written as \xNN. The other bytes pass as they are, so that a name in UTF-8 reads as itself.
std::string oneLine(std::string_view message);

}  // namespace tolvux::internal

#endif  // TOLVUX_FAILURE_H
