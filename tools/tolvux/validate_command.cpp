// tolvux validate: runs every section of checks on the loaded library and prints the record, in text
// for a laboratory's file or in JSON; exits 0 when every check passed and 3 when one failed.
#include <stdio.h>
#include <string.h>


#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "number_text.h"
#include "report.h"
#include "validation.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <limits.h>
#  include <unistd.h>
#endif

namespace tolvux::internal {

using namespace tolvuxu::measure::text;
namespace validation {

std::string hexText(double value) { return formatNumber(value, Notation::kExact); }

Check sameBits(std::string name, double expected, double computed) {
  return sameBits(std::move(name), std::vector<double>{expected}, std::vector<double>{computed});
}

Check sameBits(std::string name, const std::vector<double>& expected, const std::vector<double>& computed) {
  Check check{std::move(name), true, {}};
  if (expected.size() != computed.size()) {
    check.passed = false;
    check.detail = countOf(expected.size(), "value") + " expected, " + std::to_string(computed.size()) + " computed";
    return check;
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    const bool same = (expected[i] != expected[i] && computed[i] != computed[i]) ||
                      memcmp(&expected[i], &computed[i], sizeof(double)) == 0;
    if (same) continue;
    check.passed = false;
    if (expected.size() > 1) check.detail.append("[").append(std::to_string(i)).append("] ");
    check.detail += "expected " + hexText(expected[i]);
    check.detail += ", computed " + hexText(computed[i]);
    return check;
  }
  check.detail = expected.size() == 1 ? hexText(expected[0]) : "all " + countOf(expected.size(), "value") + " exact";
  return check;
}

Check sameValue(std::string name, int64_t expected, int64_t computed) {
  Check check{std::move(name), expected == computed, std::to_string(computed)};
  if (!check.passed) check.detail = "expected " + std::to_string(expected) + ", computed " + std::to_string(computed);
  return check;
}

size_t Record::checks() const {
  size_t count = 0;
  for (const Section& section : sections) count += section.checks.size();
  return count;
}

size_t Record::failures() const {
  size_t count = 0;
  for (const Section& section : sections) {
    for (const Check& check : section.checks) count += !check.passed;
  }
  return count;
}

Record validate(const Settings& settings) {
  Record record;
  record.identification = identification();
  record.sections.push_back(knownAnswers());
  record.sections.push_back(trigonometricResults());
  record.sections.push_back(nistAccuracy(settings));
  record.sections.push_back(statusConventions());
  record.sections.push_back(floatingPointMode());
  return record;
}

std::string summaryLine(const Record& record) {
  const size_t failures = record.failures();
  const std::string counts = countOf(record.checks(), "check") + ", " + std::to_string(record.checks() - failures) +
                             " passed, " + std::to_string(failures) + " failed";
  return failures == 0 ? "PASSED: " + counts : "FAILED: " + counts;
}

namespace {

void appendPadded(std::string& text, const std::string& value, size_t width) {
  text += value;
  if (value.size() < width) text.append(width - value.size(), ' ');
}

}  // namespace

std::string renderText(const Record& record) {
  std::string text = "tolvuxu validation record\n\n";
  size_t labelWidth = 0;
  for (const Item& item : record.identification) labelWidth = std::max(labelWidth, item.label.size());
  for (const Item& item : record.identification) {
    appendPadded(text, item.label, labelWidth + 2);
    text += item.value + "\n";
  }
  for (const Section& section : record.sections) {
    size_t nameWidth = 0;
    for (const Check& check : section.checks) nameWidth = std::max(nameWidth, check.name.size());
    text += "\n" + section.title + "\n";
    for (const Check& check : section.checks) {
      text += check.passed ? "  pass  " : "  FAIL  ";
      appendPadded(text, check.name, nameWidth + 2);
      text += check.detail + "\n";
    }
  }
  text += '\n';
  text += summaryLine(record);
  text += '\n';
  return text;
}

std::string renderJson(const Record& record) {
  std::string text = "{\n  \"identification\": {";
  for (size_t i = 0; i < record.identification.size(); ++i) {
    text += i == 0 ? "\n    " : ",\n    ";
    appendJsonString(text, record.identification[i].key);
    text += ": ";
    appendJsonString(text, record.identification[i].value);
  }
  text += "\n  },\n  \"sections\": [";
  for (size_t s = 0; s < record.sections.size(); ++s) {
    const Section& section = record.sections[s];
    text += s == 0 ? "\n    {\"key\": " : ",\n    {\"key\": ";
    appendJsonString(text, section.key);
    text += ", \"title\": ";
    appendJsonString(text, section.title);
    text += ", \"checks\": [";
    for (size_t c = 0; c < section.checks.size(); ++c) {
      const Check& check = section.checks[c];
      text += c == 0 ? "\n      {\"name\": " : ",\n      {\"name\": ";
      appendJsonString(text, check.name);
      text += check.passed ? ", \"passed\": true, \"detail\": " : ", \"passed\": false, \"detail\": ";
      appendJsonString(text, check.detail);
      text += "}";
    }
    text += "\n    ]}";
  }
  text += "\n  ],\n  \"checks\": " + std::to_string(record.checks()) +
          ",\n  \"failures\": " + std::to_string(record.failures()) + ",\n  \"passed\": ";
  text += record.failures() == 0 ? "true" : "false";
  text += ",\n  \"summary\": ";
  appendJsonString(text, summaryLine(record));
  text += "\n}\n";
  return text;
}

}  // namespace validation

namespace {

// The folder of this program, where the installed layout puts bin/ beside share/.
std::string programFolder() {
#if defined(_WIN32)
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return ".";
  std::string text(path, length);
  const size_t slash = text.find_last_of("\\/");
#else
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path) return ".";
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

int runValidate(const CommandLine& commandLine, std::string& output) {
  if (!commandLine.operands().empty()) commandLine.fail("takes no FILE");
  if (commandLine.has("--exact")) commandLine.fail("--exact is not taken: the record shows every value's bits");
  validation::Settings settings;
  const std::optional<std::string_view> nist = commandLine.text("--nist-data");
  settings.nistFolder = nist ? std::string(*nist) : programFolder() + "/../share/tolvuxu/nist";

  const validation::Record record = validation::validate(settings);
  const std::string text =
      commandLine.has("--json") ? validation::renderJson(record) : validation::renderText(record);
  if (const std::optional<std::string_view> file = commandLine.text("--output")) {
    FILE* stream = fopen(std::string(*file).c_str(), "wb");
    const bool written = stream != nullptr && fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (stream == nullptr || fclose(stream) != 0 || !written) {
      throw Failure(kExitBadInput, "the record cannot be written to " + quoted(*file));
    }
    // Standard output still tells the record's last line, its summary.
    output = validation::summaryLine(record) + "\n";
  } else {
    output = text;
  }
  return record.failures() == 0 ? kExitSuccess : kExitRefused;
}

}  // namespace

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
    1,
    runValidate,
};

}  // namespace tolvux::internal
