// The record: its sections run in order on the loaded core, its summary line, and its two renderings,
// text for a laboratory's file and one JSON object for programs. The checks' comparisons live here
// too, since every section states its findings through them.
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core_calls.h"
#include "json_text.h"
#include "number_text.h"
#include "tolvuxu_measure.h"
#include "validation_record.h"

namespace tolvuxu::measure::internal::validation {

using text::appendJsonString;
using text::formatNumber;
using text::Notation;

namespace {

std::string countText(size_t count, std::string_view noun) { return countOf(static_cast<int64_t>(count), noun); }

// A value as long as the width or longer goes in whole and gets no spaces. The test also keeps the
// unsigned subtraction from wrapping to a huge count.
void appendPadded(std::string& text, const std::string& value, size_t width) {
  text += value;
  if (value.size() < width) text.append(width - value.size(), ' ');
}

}  // namespace

std::string hexText(double value) { return formatNumber(value, Notation::kExact); }

// The scalars are wrapped in explicitly typed vectors, which selects the overload below, so one
// number and a list are judged by the same rule.
Check sameBits(std::string name, double expected, double computed) {
  return sameBits(std::move(name), std::vector<double>{expected}, std::vector<double>{computed});
}

// Stops at the first difference, so the detail names one element however many differ. The sizes
// are compared first because the loop indexes both vectors by the length of `expected`. Two empty
// vectors pass.
Check sameBits(std::string name, const std::vector<double>& expected, const std::vector<double>& computed) {
  Check check{std::move(name), true, {}};
  if (expected.size() != computed.size()) {
    check.passed = false;
    check.detail = countText(expected.size(), "value") + " expected, " + std::to_string(computed.size()) + " computed";
    return check;
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    // A value unequal to itself is a NaN, and two NaNs match whatever their sign or payload.
    // Everything else is compared by its bytes, so -0.0 against +0.0 fails although == would call
    // them equal.
    const bool same = (expected[i] != expected[i] && computed[i] != computed[i]) ||
                      memcmp(&expected[i], &computed[i], sizeof(double)) == 0;
    if (same) continue;
    check.passed = false;
    // The index, counted from 0, is given only for lists: a difference in the third of five values
    // starts with "[2] ".
    if (expected.size() > 1) check.detail.append("[").append(std::to_string(i)).append("] ");
    check.detail += "expected " + hexText(expected[i]);
    check.detail += ", computed " + hexText(computed[i]);
    return check;
  }
  check.detail = expected.size() == 1 ? hexText(expected[0]) : "all " + countText(expected.size(), "value") + " exact";
  return check;
}

// The detail starts as the computed value alone, which is enough for a pass, and is replaced by
// both values on a failure.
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
    // The negated flag adds 1 for a failed check and 0 for a passed one.
    for (const Check& check : section.checks) count += !check.passed;
  }
  return count;
}

// The "/" and the macro are joined as adjacent literals at compile time, so the macro must expand
// to a string literal.
std::string defaultNistFolder() { return measureModuleFolder() + "/" TOLVUXU_MEASURE_NIST_FROM_MODULE; }

Record validate(const Settings& settings) {
  // Two sections read what the core prints by taking over the process's standard error for a moment,
  // so records are made one at a time: two at once on separate threads would read each other's lines.
  static std::mutex oneAtATime;
  // Held until the return, so it covers every section.
  const std::lock_guard<std::mutex> lock(oneAtATime);
  Record record;
  record.identification = identification(settings.caller);
  // The order of these calls is the order of the sections in both renderings. A section with
  // failed checks does not stop the ones after it.
  record.sections.push_back(knownAnswers());
  record.sections.push_back(trigonometricResults());
  record.sections.push_back(nistAccuracy(settings));
  record.sections.push_back(statusConventions());
  record.sections.push_back(allocationRefusals());
  record.sections.push_back(floatingPointMode());
  return record;
}

// The passed count is derived from the other two: 40 checks with 2 failures give "FAILED: " and
// then 38 passed, 2 failed. A record without checks has no failures and so reads as passed.
std::string summaryLine(const Record& record) {
  const size_t failures = record.failures();
  const std::string counts = countText(record.checks(), "check") + ", " + std::to_string(record.checks() - failures) +
                             " passed, " + std::to_string(failures) + " failed";
  return failures == 0 ? "PASSED: " + counts : "FAILED: " + counts;
}

// Each table is walked twice, first for its widest entry and then to write it. The identification
// has one width of its own, and each section measures its own names, so a long name widens only
// its section.
std::string renderText(const Record& record) {
  std::string text = "tolvuxu validation record\n\n";
  size_t labelWidth = 0;
  for (const Item& item : record.identification) labelWidth = std::max(labelWidth, item.label.size());
  for (const Item& item : record.identification) {
    // The 2 extra columns keep a gap after the longest label too: if that has 14 bytes, every
    // value starts after 16.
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

// Builds the JSON by hand. The separator is written before each element, with a comma for all but
// the first, so no list ends in a comma and an empty one still closes correctly.
std::string renderJson(const Record& record) {
  std::string text = "{\n  \"identification\": {";
  for (size_t i = 0; i < record.identification.size(); ++i) {
    text += i == 0 ? "\n    " : ",\n    ";
    // The literals around these calls hold no quotes for the strings, so appendJsonString has to
    // write them along with the escapes.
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
  // The same test as in summaryLine, so this flag and the summary below cannot disagree.
  text += record.failures() == 0 ? "true" : "false";
  text += ",\n  \"summary\": ";
  appendJsonString(text, summaryLine(record));
  text += "\n}\n";
  return text;
}

}  // namespace tolvuxu::measure::internal::validation
