// tolvux validate: the checks that the loaded library computes what it promises, grouped in sections,
// and the record they make. Each section is made by one function of its own file; the command runs
// them in order, and the record passes only when every check of every section does.
#ifndef TOLVUX_VALIDATION_H
#define TOLVUX_VALIDATION_H

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvux::internal::validation {

// One check: what it checks, whether it passed, and what it found ("0x1.8p+1", "expected 0x1p+0, got
// 0x1.0000000000001p+0", "13.1 digits, at least 12.6").
struct Check {
  std::string name;
  bool passed = false;
  std::string detail;
};

struct Section {
  std::string key;    // the JSON member: "known_answers"
  std::string title;  // the record's heading: "Known answers"
  std::vector<Check> checks;
};

// One line of the identification: "library" "/usr/lib/libtolvuxu.so.18".
struct Item {
  std::string key;
  std::string label;
  std::string value;
};

struct Settings {
  std::string nistFolder;  // the folder of the NIST StRD sets
};

// ---- The parts of a record, each in its own file -----------------------------------------------

// What was checked and where: the library's path, versions and build identification, the
// processor, the operating system and the C runtime (validation_identity.cpp).
std::vector<Item> identification();

// Results that pass through no sine or cosine, against answers kept as hexadecimal literals
// (validation_known_answers.cpp).
Section knownAnswers();

// Results that pass through sine and cosine: the reference implementations on this machine's sine
// and cosine, and the closed-form bounds (validation_trigonometric.cpp).
Section trigonometricResults();

// The digits reached on the certified NIST StRD sets in `settings.nistFolder`
// (validation_nist.cpp).
Section nistAccuracy(const Settings& settings);

// The status word's conventions (validation_status.cpp).
Section statusConventions();

// The same bits whatever floating-point mode the caller runs in (validation_floating_point_mode.cpp).
Section floatingPointMode();

// ---- Shared by the sections --------------------------------------------------------------------

// A double's bits as C's %a writes them, "nan" for every NaN.
std::string hexText(double value);

// Passes when `computed` has the bits of `expected`, or both are NaNs, whose sign and payload the
// library does not promise.
Check sameBits(std::string name, double expected, double computed);
// The same for whole arrays: the first element that differs is named.
Check sameBits(std::string name, const std::vector<double>& expected, const std::vector<double>& computed);
Check sameValue(std::string name, int64_t expected, int64_t computed);

// ---- The record ----------------------------------------------------------------------------------

struct Record {
  std::vector<Item> identification;
  std::vector<Section> sections;
  size_t checks() const;
  size_t failures() const;
};

Record validate(const Settings& settings);
// "PASSED: 120 checks, 120 passed, 0 failed", or "FAILED: ...": the record's last line.
std::string summaryLine(const Record& record);
std::string renderText(const Record& record);
std::string renderJson(const Record& record);

}  // namespace tolvux::internal::validation

#endif  // TOLVUX_VALIDATION_H
