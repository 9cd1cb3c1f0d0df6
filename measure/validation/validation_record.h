// The validation record: the checks that the loaded core module computes what it promises, grouped in
// sections, and the record they make. Each section is made by one function of its own file; validate
// runs them in order, and the record passes only when every check of every section does.
#ifndef TOLVUXU_MEASURE_VALIDATION_RECORD_H
#define TOLVUXU_MEASURE_VALIDATION_RECORD_H

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvuxu::measure::internal::validation {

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
  std::string caller;      // what made the record, its first line: "tolvux 18.6.0"
};

// ---- The parts of a record, each in its own file -----------------------------------------------

// What was checked and where: the caller, the core's path, versions and build identification, this
// library's path and version, the processor, the operating system and the C runtime
// (identification.cpp).
std::vector<Item> identification(const std::string& caller);

// The folder of this library's module, resolved; "." when the loader cannot tell (identification.cpp).
std::string measureModuleFolder();

// Results that pass through no sine or cosine, against answers kept as hexadecimal literals
// (known_answers.cpp).
Section knownAnswers();

// Results that pass through sine and cosine: the reference implementations on this machine's sine
// and cosine, and the closed-form bounds (trigonometric_results.cpp).
Section trigonometricResults();

// The digits reached on the certified NIST StRD sets in `settings.nistFolder`
// (nist_accuracy.cpp).
Section nistAccuracy(const Settings& settings);

// The status word's conventions (status_conventions.cpp).
Section statusConventions();

// The same bits whatever floating-point mode the caller runs in (floating_point_mode.cpp).
Section floatingPointMode();

// Each request for scratch storage refused in turn, through the platform's test stand-in where it is
// the one loaded (allocation_refusals.cpp).
Section allocationRefusals();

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

// The folder of the NIST sets when the caller names none: share/tolvuxu/nist of the prefix that holds
// this library's module.
std::string defaultNistFolder();

Record validate(const Settings& settings);
// "PASSED: 120 checks, 120 passed, 0 failed", or "FAILED: ...": the record's last line.
std::string summaryLine(const Record& record);
std::string renderText(const Record& record);
std::string renderJson(const Record& record);

}  // namespace tolvuxu::measure::internal::validation

#endif  // TOLVUXU_MEASURE_VALIDATION_RECORD_H
