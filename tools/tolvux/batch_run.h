// Batches: one command over many files (and the files of folders), in parallel, one row a file.
#ifndef TOLVUX_BATCH_RUN_H
#define TOLVUX_BATCH_RUN_H

#include <string>

#include "command_line.h"
#include "commands.h"

namespace tolvux::internal {

// Whether the command line asks for a batch: a command that takes them, given a folder, more files
// than one, -j or --csv.
bool isBatch(const Command& command, const CommandLine& commandLine);

struct BatchOutcome {
  std::string output;
  int exitStatus;  // that of the first file, in the order given, that failed; 0 when none did
};

// Runs the command on every file, -j N at a time (every core by default), each as a run on that file
// alone would, and gathers the rows in the order of the files.
BatchOutcome runBatch(const Command& command, const CommandLine& commandLine);

}  // namespace tolvux::internal

#endif  // TOLVUX_BATCH_RUN_H
