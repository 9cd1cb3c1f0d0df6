// tolvux version: the installed library's versions, and its compatibility check.
#include <stdio.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// The name the version check's diagnostic line gives the calling component.
constexpr const char* kComponentName = "tolvux";

// Reads the digits at the front of the text and removes them, leaving the rest for the next step:
// "18.6.0f0" gives 18 and leaves ".6.0f0". On failure the text is left as it was. Signs and
// leading spaces are refused, as from_chars takes neither for an unsigned value.
std::optional<uint32_t> parseField(std::string_view& text, uint32_t largest, int base = 10) {
  uint32_t value = 0;
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The error code covers both a missing number and one too large for 32 bits. The bound keeps
  // each number within its own bits of the version code.
  if (result.ec != std::errc() || result.ptr == text.data() || value > largest) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(result.ptr - text.data()));
  return value;
}

// Removes the character only when it is the next one, so a false return leaves the text unchanged.
bool takeCharacter(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// A version code as 0x and up to eight hexadecimal digits, or as the platform's text for it:
// major.minor.update, then the stage d, a, b or f and the build number ("18.6.0f0").
std::optional<uint32_t> parseVersion(std::string_view text) {
  // A bare "0x" does not enter this branch; it fails below, where the 0 is read as the major
  // number and a dot is expected next.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    // The length is limited separately because leading zeros would let longer text pass the value
    // check, as in 0x000000001.
    if (text.size() > 8) return std::nullopt;
    const std::optional<uint32_t> code = parseField(text, UINT32_MAX, 16);
    // Digits must use up the whole text: "0x12G" reads as 0x12 but leaves "G" and is refused.
    return code && text.empty() ? code : std::nullopt;
  }
  // The order of the letters is the encoding: the index, d = 0 to f = 3, becomes the two stage
  // bits.
  constexpr std::string_view kStages = "dabf";
  const std::optional<uint32_t> major = parseField(text, 255);
  if (!major || !takeCharacter(text, '.')) return std::nullopt;
  const std::optional<uint32_t> minor = parseField(text, 15);
  if (!minor || !takeCharacter(text, '.')) return std::nullopt;
  const std::optional<uint32_t> update = parseField(text, 15);
  if (!update || text.empty()) return std::nullopt;
  const size_t stage = kStages.find(text.front());
  if (stage == std::string_view::npos) return std::nullopt;
  text.remove_prefix(1);
  // The build number has the 14 bits below the stage, so 16383 is the largest accepted.
  const std::optional<uint32_t> build = parseField(text, 0x3FFF);
  if (!build || !text.empty()) return std::nullopt;
  // For 18.6.0f0 the parts are 0x12000000, 0x00600000, 0 and 3 << 14 = 0xC000, which join to
  // 0x1260C000. The limits above keep the parts from overlapping.
  return *major << 24 | *minor << 20 | *update << 16 | static_cast<uint32_t>(stage) << 14 | *build;
}

std::string textOf(uint32_t code) { return tolvuxu::Version(code).text(); }

std::string hexOf(uint32_t code) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

std::string rangeText(const VersionRange& range) { return textOf(range.oldest) + " - " + textOf(range.newest); }

// Parses the range completely before the library is asked anything, so a malformed --check ends as
// a usage error and not as a failed check.
std::vector<Report> runVersion(const CommandLine& commandLine) {
  if (!commandLine.operands().empty()) commandLine.fail("takes no FILE");
  VersionSettings settings;
  if (const std::optional<std::string_view> check = commandLine.text("--check")) {
    const std::string_view text = *check;
    const size_t colon = text.find(':');
    const std::optional<uint32_t> oldest = parseVersion(text.substr(0, colon));
    // Without a colon, colon + 1 would wrap round to 0 and the whole text would be read again as
    // the newest version. The test makes a single version an error instead.
    const std::optional<uint32_t> newest =
        colon == std::string_view::npos ? std::nullopt : parseVersion(text.substr(colon + 1));
    if (!oldest || !newest) {
      commandLine.fail("--check takes OLDEST:NEWEST, each a version such as 18.6.0f0 or a code such as 0x1260C000, not " +
                       quoted(text));
    }
    settings.check = VersionRange{*oldest, *newest};
  }
  return {versionReport(settings)};
}

}  // namespace

const Command kVersionCommand = {
    "version",
    "",
    "the installed library's version, and its compatibility check",
    "The installed library's version and the oldest version it is compatible with. With --check\n"
    "OLDEST:NEWEST, the library checks that range against its own; a failed check prints the library's\n"
    "diagnostic line and exits with status 3. Versions are written as 18.6.0f0 or as codes 0x1260C000.",
    {{"--check", "OLDEST:NEWEST", "run the compatibility check for this range"}},
    runVersion,
};

// Collects the library's own versions first, then runs the check if a range was given. The
// "passed" field is added after the call, so a check that throws yields no report at all.
Report versionReport(const VersionSettings& settings) {
  const uint32_t current = tolvuxu::version().code();
  const uint32_t oldestCompatible = tolvuxu::oldestCompatibleVersion().code();

  Report report;
  report.command = "version";
  report.title = "tolvuxu library";
  report.fields = {
      {"version", "version", textOf(current)},
      {"code", "version code", hexOf(current)},
      {"oldest_compatible", "oldest compatible", textOf(oldestCompatible)},
      {"oldest_compatible_code", "its code", hexOf(oldestCompatible)},
  };
  if (settings.check) {
    const VersionRange& range = *settings.check;
    callLibrary("version check", "the range " + rangeText(range), [&] {
      tolvuxu::checkVersion(tolvuxu::Version(range.oldest), tolvuxu::Version(range.newest), kComponentName);
    });
    report.fields.push_back({"check", "check of " + rangeText(range), std::string("passed")});
  }
  return report;
}

}  // namespace tolvux::internal
