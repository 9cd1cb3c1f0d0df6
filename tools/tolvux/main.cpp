// tolvux: the tolvuxu library's routines from the shell. Finds the subcommand, runs it, and prints its
// reports only once all of them are made, so that a failure leaves nothing on standard output.
#include <stdio.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "batch_run.h"
#include "command_line.h"
#include "commands.h"
#include "failure.h"
#include "report.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// The order here is the order of the list that --help prints. A command has to be in this table to
// be found at all.
const Command* const kCommands[] = {&kStatsCommand,  &kSpectrumCommand, &kSineCommand, &kPulseCommand,
                                    &kFftCommand,    &kWindowCommand,   &kFitCommand,  &kVersionCommand,
                                    &kDemoCommand,   &kValidateCommand};

// Names must match exactly, with no abbreviations. An unknown name gives null, which callers test
// before use.
const Command* findCommand(const std::string& name) {
  for (const Command* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

std::string overview() {
  std::string text =
      "tolvux: the tolvuxu library's numeric routines from the shell\n"
      "\n"
      "usage: tolvux COMMAND [OPTIONS] [FILE]\n"
      "       tolvux stats|spectrum|sine|pulse|fit [OPTIONS] FILE...|FOLDER   (one row a file)\n"
      "       tolvux COMMAND --help\n"
      "       tolvux --help | --version\n"
      "\n"
      "commands:\n";
  for (const Command* command : kCommands) {
    text += "  " + std::string(command->name);
    // A name may have at most 10 characters: the subtraction is unsigned, and a longer name would
    // ask for an enormous run of blanks. "spectrum" has 8 and gets 2.
    text.append(10 - command->name.size(), ' ');
    text += std::string(command->summary) + "\n";
  }
  text +=
      "\n"
      "FILE holds numbers separated by white space, commas or new lines; '#' starts a comment that\n"
      "runs to the end of its line; \"-\" reads standard input. Numbers are decimal (1.5, -2e-3) or\n"
      "hexadecimal floats as --exact prints them (0x1.8p+0), or inf and nan. A first line whose first\n"
      "field does not start as a number does is a header line, whose fields name the columns (--column\n"
      "NAME). Text of several columns (a header of several names, or lines of one count of fields split\n"
      "by commas, semicolons or tabs) needs --column; numbers split by blanks are one listing. WAV files\n"
      "and .npy arrays (numpy.save) are known by their first bytes.\n"
      "\n"
      "exit status: 0 success, also where a figure has no value (each one named, with its reason, in the\n"
      "output and on standard error); 1 the input cannot be read or is not the numbers asked for, a\n"
      "folder holds no files, or memory for it cannot be had; 2 a malformed command line; 3 the library\n"
      "refused the call (its status is named), the version check failed, or a check of validate failed.\n";
  return text;
}

void appendOption(std::string& text, const OptionSpec& option) {
  constexpr size_t kHelpColumn = 28;
  // `text` already holds earlier lines, so the width of this one is measured from where it starts.
  const size_t start = text.size();
  text += "  ";
  text += option.name;
  if (!option.valueName.empty()) {
    text += ' ';
    text += option.valueName;
  }
  const size_t used = text.size() - start;
  // "  --order K" takes 11 characters and gets 17 blanks, so its help starts at column 28. An
  // entry of 28 characters or more gets a single blank and pushes its help to the right.
  text.append(used < kHelpColumn ? kHelpColumn - used : 1, ' ');
  text += option.help;
  text += '\n';
}

std::string help(const Command& command) {
  std::string text = "usage: tolvux " + std::string(command.name) + " [OPTIONS]";
  if (!command.operands.empty()) text += " " + std::string(command.operands);
  text += "\n\n" + std::string(command.details) + "\n\noptions:\n";
  for (const OptionSpec& option : command.options) appendOption(text, option);
  for (const OptionSpec& option : kCommonOptions) appendOption(text, option);
  return text;
}

void write(const std::string& text, FILE* stream) {
  // Output is buffered, so a full disk may show only at the flush; without that test such a run
  // would still exit with 0.
  if (fwrite(text.data(), 1, text.size(), stream) != text.size() || fflush(stream) != 0) {
    throw Failure(kExitBadInput, "the output cannot be written");
  }
}

// The tool's version and the version of the library it has loaded, which may be a later one.
std::string versionText() {
  return std::string("tolvux " TOLVUX_VERSION "\n") + "tolvuxu library " + tolvuxu::version().text() +
         " (oldest compatible " + tolvuxu::oldestCompatibleVersion().text() +
         ")\n"
         "Copyright (c) 2026, the tolvuxu developers\n"
         "License BSD-3-Clause: the LICENSE file beside the source.\n";
}

// Settles the words that need no command first, then finds the command, because its option list is
// needed to parse the rest. Failures leave as exceptions for main() to report.
int run(const std::vector<std::string>& words) {
  if (words.empty()) {
    // A bare call is a usage error, so the text goes to standard error with status 2; --help
    // prints the same text to standard output with status 0.
    write(overview(), stderr);
    return kExitUsage;
  }
  const std::string& first = words.front();
  if (first == "--version" || first == "-V") {
    write(versionText(), stdout);
    return kExitSuccess;
  }
  if (first == "--help" || first == "-h" || first == "help") {
    if (words.size() == 1) {
      write(overview(), stdout);
      return kExitSuccess;
    }
    // "tolvux help fit" prints the same text as "tolvux fit --help"; words after the second are
    // ignored.
    const Command* command = findCommand(words[1]);
    if (command == nullptr) {
      throw Failure(kExitUsage, "unknown command " + quoted(words[1]) + " (see tolvux --help)");
    }
    write(help(*command), stdout);
    return kExitSuccess;
  }
  const Command* command = findCommand(words.front());
  if (command == nullptr) {
    throw Failure(kExitUsage, "unknown command " + quoted(words.front()) + " (see tolvux --help)");
  }
  // The command's own name is left out: from "fit --order 2 a.txt" the parser gets "--order", "2"
  // and "a.txt".
  const CommandLine commandLine(command->name, command->options, {words.begin() + 1, words.end()});
  // Tested before the command runs, so that help can be had without naming a FILE.
  if (commandLine.has("--help")) {
    write(help(*command), stdout);
    return kExitSuccess;
  }
  // Such a command makes its own text and chooses its own status, and the text is printed even
  // when that status is not 0.
  if (command->runToText != nullptr) {
    std::string output;
    const int status = command->runToText(commandLine, output);
    write(output, stdout);
    return status;
  }
  // A batch also brings its own status, returned only after its output has been written.
  if (isBatch(*command, commandLine)) {
    const BatchOutcome outcome = runBatch(*command, commandLine);
    write(outcome.output, stdout);
    return outcome.exitStatus;
  }
  const std::vector<Report> reports = command->run(commandLine);
  write(render(reports, commandLine.outputStyle()), stdout);
  return kExitSuccess;
}

}  // namespace
}  // namespace tolvux::internal

// The one place where a failure becomes a message and an exit status.
int main(int argc, char** argv) {
  using namespace tolvux::internal;
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Failure& failure) {
    fprintf(stderr, "tolvux: %s\n", oneLine(failure.what()).c_str());
    return failure.status();
  } catch (const std::bad_alloc&) {
    // A fixed text, since building a message could itself need memory that is not there.
    fprintf(stderr, "tolvux: out of memory\n");
    return kExitBadInput;
  }
}
