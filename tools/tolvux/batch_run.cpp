#include "batch_run.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "failure.h"

namespace tolvux::internal {
namespace {

bool isFolder(const std::string& path) {
  std::error_code error;
  return path != "-" && std::filesystem::is_directory(path, error);
}

// The operands with each folder replaced by its files (not those of its subfolders, nor hidden
// ones), in the order of their names.
std::vector<std::string> filesOf(const std::vector<std::string>& operands) {
  std::vector<std::string> files;
  for (const std::string& operand : operands) {
    if (!isFolder(operand)) {
      files.push_back(operand);
      continue;
    }
    std::vector<std::string> inside;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(operand, error), end; !error && entry != end; entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.empty() || name.front() == '.' || !entry->is_regular_file(error)) continue;
      // Joined with '/', which Windows takes too, so that rows name files alike everywhere.
      const bool separated = operand.back() == '/' || operand.back() == '\\';
      inside.push_back(operand + (separated ? "" : "/") + name);
    }
    if (error) throw Failure(kExitBadInput, operand + ": the folder cannot be read: " + error.message());
    // An empty folder is most often the wrong one: a batch of nothing would pass for a batch done.
    if (inside.empty()) {
      throw Failure(kExitBadInput, operand + ": the folder holds no files (its hidden files and subfolders are not read)");
    }
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

}  // namespace

bool isBatch(const Command& command, const CommandLine& commandLine) {
  if (command.batch == nullptr) return false;
  const std::vector<std::string>& operands = commandLine.operands();
  if (commandLine.has("--jobs") || commandLine.has("--csv") || operands.size() > 1) return true;
  return std::any_of(operands.begin(), operands.end(), isFolder);
}

BatchOutcome runBatch(const Command& command, const CommandLine& commandLine) {
  const int32_t jobs = commandLine.integer("--jobs", 0, 1);
  // The settings are read once, so that a malformed command line fails before any file is read, and
  // first, so that an option no batch takes is named before the missing files.
  const FileReport report = command.batch(commandLine);
  if (commandLine.operands().empty()) commandLine.fail("expects FILE... or a folder");
  const std::vector<std::string> files = filesOf(commandLine.operands());
  if (std::count(files.begin(), files.end(), "-") > 1) commandLine.fail("standard input can be one FILE of a batch, not more");

  std::vector<Row> rows(files.size());
  for (Row& row : rows) row.report.command = std::string(command.name);
  std::vector<int> statuses(files.size(), kExitSuccess);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < files.size();) {
      try {
        rows[i].file = files[i];
        rows[i].report = report(files[i]);
      } catch (const Failure& failure) {
        rows[i].file = files[i];
        rows[i].error = failure.what();
        statuses[i] = failure.status();
      } catch (const std::bad_alloc&) {
        rows[i].file = files[i];
        rows[i].error = files[i] + ": out of memory";
        statuses[i] = kExitBadInput;
      } catch (const std::exception& error) {
        // Whatever else a file meets ends its row, never the batch.
        rows[i].file = files[i];
        rows[i].error = files[i] + ": " + error.what();
        statuses[i] = kExitBadInput;
      }
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min(files.size(), static_cast<size_t>(jobs > 0 ? static_cast<unsigned>(jobs) : cores));
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();

  BatchOutcome outcome{renderRows(rows, commandLine.outputStyle()), kExitSuccess};
  for (const int status : statuses) {
    if (status != kExitSuccess) {
      outcome.exitStatus = status;
      break;
    }
  }
  return outcome;
}

}  // namespace tolvux::internal
