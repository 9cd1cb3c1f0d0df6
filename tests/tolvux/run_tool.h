// Runs the built tolvux as a user's shell would: its own process, arguments passed as they are (no
// shell in between), standard input from a given text, standard output and error captured apart.
#ifndef TOLVUXU_TESTS_TOLVUX_RUN_TOOL_H
#define TOLVUXU_TESTS_TOLVUX_RUN_TOOL_H

#include <string>
#include <vector>

namespace tolvux::test {

struct ToolRun {
  int exitStatus = -1;  // 128 + the signal's number when the process was killed by one
  std::string out;      // standard output, with CR LF read as LF
  std::string err;      // standard error, likewise
};

// Runs tolvux with `arguments` in the current folder. The three streams go through files, so that no
// pipe can fill up and stall either side.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& standardInput = "");

}  // namespace tolvux::test

#endif  // TOLVUXU_TESTS_TOLVUX_RUN_TOOL_H
