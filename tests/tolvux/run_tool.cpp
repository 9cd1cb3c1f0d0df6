/*
 * Starts tolvux in a child process, waits for it to end and hands back its exit status with what
 * it wrote to standard output and standard error. runTool writes the input to a file, spawnAndWait
 * ties the child's three standard streams to files and blocks until the child is gone, and after
 * that the two output files are read. spawnAndWait has one form for Windows and one for POSIX. The
 * file names are fixed and relative, so two runs at once in one folder would overwrite each
 * other's streams.
 */
#include "run_tool.h"

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <errno.h>
#  include <fcntl.h>
#  include <spawn.h>
#  include <sys/wait.h>
#endif

namespace tolvux::test {
namespace {

constexpr const char* kInputFile = "tolvux_run.in";
constexpr const char* kOutputFile = "tolvux_run.out";
constexpr const char* kErrorFile = "tolvux_run.err";

void writeText(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // A failed open leaves the stream failed as well, so this one test after the write covers both.
  if (!file) throw std::runtime_error(std::string("cannot write ") + path);
}

std::string readText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string result;
  // A CR goes only when an LF follows it: "a\r\nb\rc" becomes "a\nb\rc". A file that cannot be
  // opened reads as empty text.
  for (const char c : text.str()) {
    if (c == '\n' && !result.empty() && result.back() == '\r') result.pop_back();
    result += c;
  }
  return result;
}

#if defined(_WIN32)

// One argument as the C runtime's command-line parser reads it back: in double quotes, with the
// backslashes before a quote doubled and the quote escaped.
void appendQuoted(std::string& line, const std::string& argument) {
  line += '"';
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 1 * 2 + 1 = 3, which the reader turns back into one
    // backslash and a literal quote.
    if (c == '"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // Backslashes at the end stand before the closing quote; doubled, they stay text and the quote
  // still ends the argument.
  line.append(backslashes * 2, '\\');
  line += '"';
}

HANDLE openInherited(const char* path, bool forWriting) {
  // TRUE makes the handle inheritable, without which the child could not use it as a standard
  // stream.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  HANDLE handle = CreateFileA(path, forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &attributes,
                              forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error(std::string("cannot open ") + path);
  return handle;
}

int spawnAndWait(const std::vector<std::string>& arguments) {
  std::string line;
  appendQuoted(line, TOLVUX_PATH);
  for (const std::string& argument : arguments) {
    line += ' ';
    appendQuoted(line, argument);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = openInherited(kInputFile, false);
  startup.hStdOutput = openInherited(kOutputFile, true);
  startup.hStdError = openInherited(kErrorFile, true);
  PROCESS_INFORMATION process{};
  // Wine now and then fails to start a process while the machine is short of memory or busy with
  // other suites; a few more tries tell such a passing refusal from a program that cannot start.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200 * attempt);
    started = CreateProcessA(TOLVUX_PATH, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    if (!started) error = GetLastError();
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) {
    throw std::runtime_error("cannot start " + std::string(TOLVUX_PATH) + " (error " + std::to_string(error) + ")");
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

#else

int spawnAndWait(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = TOLVUX_PATH;
  argv.push_back(program.data());
  // posix_spawn takes pointers to writable characters, so argv points into copies; no string is
  // added after this, which keeps the pointers valid.
  std::vector<std::string> copies(arguments);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, kInputFile, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, kOutputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, kErrorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("lost " + program);
  }
  // A child ended by signal 6 gives 134, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& standardInput) {
  writeText(kInputFile, standardInput);
  ToolRun run;
  run.exitStatus = spawnAndWait(arguments);
  run.out = readText(kOutputFile);
  run.err = readText(kErrorFile);
  return run;
}

}  // namespace tolvux::test
