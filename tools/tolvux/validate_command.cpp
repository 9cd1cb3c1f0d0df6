// tolvux validate: has the measurement library check the loaded core and prints its record, in text
// for a laboratory's file or in JSON; exits 0 when every check passed and 3 when one failed.
#include <stdio.h>

#include <optional>
#include <string>

#include "commands.h"
#include "failure.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// Has the library check itself and delivers the resulting record, as text or JSON, to standard
// output or a file. runValidate hands its text back through the output parameter and returns the
// exit status, in place of building a Report. A check that fails is a result, told by the status;
// an error that the library throws while validating becomes a Failure.
int runValidate(const CommandLine& commandLine, std::string& output) {
  if (!commandLine.operands().empty()) commandLine.fail("takes no FILE");
  if (commandLine.has("--exact")) commandLine.fail("--exact is not taken: the record shows every value's bits");
  tolvuxu::measure::ValidationOptions options;
  options.caller = "tolvux " TOLVUX_VERSION;
  if (const std::optional<std::string_view> nist = commandLine.text("--nist-data")) options.nistFolder = *nist;

  tolvuxu::measure::Record record = [&] {
    try {
      return tolvuxu::measure::validate(options);
    } catch (const tolvuxu::measure::Error& error) {
      throw Failure(exitStatusFor(error.code()), error.what());
    }
  }();
  const std::string text = commandLine.has("--json") ? record.json() : record.text();
  if (const std::optional<std::string_view> file = commandLine.text("--output")) {
    // Binary mode keeps the line ends as they are on Windows too.
    FILE* stream = fopen(std::string(*file).c_str(), "wb");
    const bool written = stream != nullptr && fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The order matters: a null stream must not reach fclose, and fclose comes before the test of
    // written so that the file is closed after a short write too. Its result counts because
    // buffered text may reach the disk only then, so a full disk can first show here.
    if (stream == nullptr || fclose(stream) != 0 || !written) {
      throw Failure(kExitBadInput, "the record cannot be written to " + quoted(*file));
    }
    // Standard output still tells the record's last line, its summary.
    output = record.summary() + "\n";
  } else {
    output = text;
  }
  // Reached after the record is delivered, so a failed check still leaves its record behind.
  return record.passed() ? kExitSuccess : kExitRefused;
}

}  // namespace

// The two null entries are the single-file and batch runners that the measuring commands fill;
// runValidate takes the slot after them.
const Command kValidateCommand = {
    "validate",
    "",
    "check that the loaded library computes what it promises, and print the record",
    "Checks the library that tolvux has loaded and prints a validation record: what was checked and\n"
    "where (the library's path, versions and build, the processor, the operating system, the C\n"
    "runtime), then every check with its result. Results that pass through no sine or cosine must\n"
    "have the bits of answers kept in the tool; those that do must have the bits of the reference\n"
    "implementations on this machine's sine and cosine, and lie within their closed-form bounds. The\n"
    "certified NIST StRD sets must reach the digits this library's algorithms reach; the status word's\n"
    "conventions and the floating-point mode guard are checked too. The record ends with one summary\n"
    "line. Exits 0 when every check passed and 3 when one failed.",
    {{"--output", "FILE", "write the record to FILE; standard output then gets its summary line"},
     {"--nist-data", "DIR", "the folder of the NIST sets (default: ../share/tolvuxu/nist beside tolvux)"}},
    nullptr,
    nullptr,
    runValidate,
};

}  // namespace tolvux::internal
