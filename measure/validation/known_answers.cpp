// Known answers: the results that pass through no sine or cosine, held to the bits kept in
// known_answers.h, which come from the reference implementations (reference/), never from the library
// under test. Each case runs through the status-chained entry point, which must leave its status of 0
// as it was, and through its plain twin, so that every export is called; the outputs start from a
// sentinel, so that an output left unwritten shows.
#include <stdint.h>
#include <stdio.h>
#include <vexaru.h>

#include <string>
#include <vector>

#include "known_answers.h"
#include "standard_error_capture.h"
#include "tolvuxu.h"
#include "validation_record.h"

namespace tolvuxu::measure::internal::validation {
namespace {

// The value is exactly -1.3125 times 2^77. It marks an unwritten output only while no expected
// result in known_answers.h equals it: such a case would pass without the call writing anything.
constexpr double kSentinel = -0x1.5p+77;
// A count cannot be negative, so no bin left at this value can match an expected histogram.
constexpr int32_t kHistogramSentinel = -7;

template <typename Element>
uint32_t unsignedSize(const std::vector<Element>& values) {
  // The cast drops the high bits without a word, so a case must hold fewer than 2^32 elements;
  // signedSize has the tighter limit of 2^31 - 1.
  return static_cast<uint32_t>(values.size());
}

template <typename Element>
int32_t signedSize(const std::vector<Element>& values) {
  return static_cast<int32_t>(values.size());
}

// A status-chained call's check: it must also leave its status as it was on entry.
Check keptStatus(Check check, int32_t status, int32_t entry = 0) {
  // With the status kept, the check goes back as it came, passed or failed.
  if (status == entry) return check;
  check.passed = false;
  // The earlier detail stays after the semicolon, so a call that changes its status still shows
  // how its outputs compared: "status 0 became 3; ..." followed by the text of the first check.
  check.detail = "status " + std::to_string(entry) + " became " + std::to_string(status) + "; " + check.detail;
  return check;
}

std::string countsText(const std::vector<int32_t>& counts) {
  std::string text;
  for (int32_t count : counts) {
    // The space goes before every count but the first, so {3, 0, 5} gives "3 0 5" and an empty
    // vector gives an empty text.
    if (!text.empty()) text += ' ';
    text += std::to_string(count);
  }
  return text;
}

Check sameCounts(std::string name, const std::vector<int32_t>& expected, const std::vector<int32_t>& computed) {
  // Vector equality compares the lengths as well as the elements, so a histogram with a bin too
  // many or too few fails too.
  Check check{std::move(name), expected == computed, countsText(computed)};
  // The detail already holds the computed counts, which a passing check shows alone; a failure
  // puts the expected ones in front of them.
  if (!check.passed) check.detail = "expected " + countsText(expected) + ", computed " + check.detail;
  return check;
}

std::string versionText(uint32_t code) {
  char text[tSSVersion::kTextSize];
  tSSVersion(code).toString(text);
  // "0x", eight digits and the terminating null take 11 of the 16 bytes.
  char hex[16];
  snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  return std::string(hex) + " (" + text + ")";
}

Check sameVersion(std::string name, uint32_t expected, uint32_t computed) {
  Check check{std::move(name), expected == computed, versionText(computed)};
  if (!check.passed) check.detail = "expected " + versionText(expected) + ", computed " + check.detail;
  return check;
}

// The library's lines in what was captured, each beginning "[tolvuxu]": while VEXARU_TRACE is set the
// platform prints lines of its own about each call, the version check's format among them.
std::string libraryLines(const std::string& text) {
  std::string kept;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // The newline belongs to the line it ends. A last line without one runs to the end of the
    // text, which also ends the loop.
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    // 9 is the length of "[tolvuxu]", and compare stops at the end of the text, so a shorter last
    // line is merely unequal. "[tolvuxu] a\nother\n" gives "[tolvuxu] a\n"; the newline is kept
    // because the expected line is compared with it included.
    if (text.compare(start, 9, "[tolvuxu]") == 0) kept.append(text, start, next - start);
    start = next;
  }
  return kept;
}

std::string withoutNewline(std::string text) {
  // Only one newline goes: "a\n\n" becomes "a\n".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A text on one line of the record, quoted, its line ends written as \n.
std::string quotedLines(const std::string& text) {
  std::string quoted = "\"";
  // Both arms are strings so that the conditional has one type. Quotes and backslashes in the text
  // are copied unescaped.
  for (char c : text) quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
  return quoted + "\"";
}

// A reduction of the samples to one number (a mean, the deviation), through both entry points.
template <typename Element, typename Chained, typename Plain>
void reductionChecks(std::vector<Check>& checks, const std::vector<ReductionCase<Element>>& cases,
                     const char* chainedName, Chained chained, const char* plainName, Plain plain) {
  for (const ReductionCase<Element>& row : cases) {
    const std::string what = std::string(", ") + row.label;
    double result = kSentinel;
    int32_t status = 0;
    chained(row.samples.data(), unsignedSize(row.samples), &result, &status);
    checks.push_back(keptStatus(sameBits(chainedName + what, row.result, result), status));
    // Without this reset the chained call's result would still be there, and a plain twin that
    // wrote nothing would pass on it.
    result = kSentinel;
    plain(row.samples.data(), unsignedSize(row.samples), &result);
    checks.push_back(sameBits(plainName + what, row.result, result));
  }
}

// The calls that take samples and a count and give one number share reductionChecks; the duty
// cycle takes a threshold and the state levels have several outputs, so each has its own loop with
// the same pattern of chained call, reset, plain call.
void statistics(std::vector<Check>& checks) {
  reductionChecks(checks, kMeanCases, "nTOLVUX100_doubleMean", nTOLVUX100_doubleMean, "tolvDoubleMean",
                  tolvDoubleMean);
  reductionChecks(checks, kInt32MeanCases, "nTOLVUX100_int32Mean", nTOLVUX100_int32Mean, "tolvSignedLongMean",
                  tolvSignedLongMean);
  reductionChecks(checks, kDeviationCases, "nTOLVUX100_populationStandardDeviation",
                  nTOLVUX100_populationStandardDeviation, "tolvPopulationStandardDeviation",
                  tolvPopulationStandardDeviation);
  for (const DutyCycleCase& row : kDutyCycleCases) {
    const std::string what = std::string(", ") + row.label;
    double duty = kSentinel;
    int32_t status = 0;
    nTOLVUX100_doubleDutyCycleWithThreshold(row.samples.data(), row.threshold, unsignedSize(row.samples), &duty,
                                            &status);
    checks.push_back(keptStatus(sameBits("nTOLVUX100_doubleDutyCycleWithThreshold" + what, row.duty, duty), status));
    duty = kSentinel;
    tolvDoubleDutyCycleWithThreshold(row.samples.data(), row.threshold, unsignedSize(row.samples), &duty);
    checks.push_back(sameBits("tolvDoubleDutyCycleWithThreshold" + what, row.duty, duty));
  }
  for (const StateLevelsCase& row : kStateLevelsCases) {
    const std::string what = std::string(", ") + row.label;
    const std::vector<double> levels = {row.high, row.low, row.amplitude};
    // The library is given row.bins and a bare pointer, so the buffer must have exactly that many
    // elements. row.bins must not be negative, since the cast would turn it into an enormous size.
    std::vector<int32_t> histogram(static_cast<size_t>(row.bins), kHistogramSentinel);
    double high = kSentinel, low = kSentinel, amplitude = kSentinel;
    int32_t status = 0;
    nTOLVUX100_findStateHisto(row.samples.data(), signedSize(row.samples), row.bins, histogram.data(), &high, &low,
                              &amplitude, &status);
    checks.push_back(keptStatus(
        sameBits("nTOLVUX100_findStateHisto" + what + ": high, low, amplitude", levels, {high, low, amplitude}),
        status));
    checks.push_back(sameCounts("nTOLVUX100_findStateHisto" + what + ": histogram", row.histogram, histogram));
    // The size stays as it was and every bin is overwritten, so no count from the chained call
    // survives into the plain one.
    histogram.assign(histogram.size(), kHistogramSentinel);
    high = low = amplitude = kSentinel;
    // This plain twin returns a status instead of taking a pointer to one. It goes through
    // keptStatus as well, which here requires the returned value to be 0.
    status = tolvFindStateHisto(row.samples.data(), signedSize(row.samples), row.bins, histogram.data(), &high,
                                &low, &amplitude);
    checks.push_back(keptStatus(
        sameBits("tolvFindStateHisto" + what + ": high, low, amplitude", levels, {high, low, amplitude}), status));
    checks.push_back(sameCounts("tolvFindStateHisto" + what + ": histogram", row.histogram, histogram));
  }
}

void windows(std::vector<Check>& checks) {
  for (const OneTermWindowCase& row : kOneTermWindowCases) {
    const std::string what = std::string(", ") + row.label;
    // The window is applied in place, so each entry point gets its own copy and the row stays
    // intact. No sentinel is possible here: the input itself plays that part, and a call that
    // writes nothing fails wherever the windowed samples differ from the input.
    std::vector<double> samples = row.samples;
    int32_t status = 0;
    // The address of a single double serves as an array of one coefficient, so the count beside it
    // must stay 1.
    nTOLVUX100_genCosWin(samples.data(), signedSize(samples), &row.coefficient, 1, &status);
    checks.push_back(keptStatus(sameBits("nTOLVUX100_genCosWin" + what, row.windowed, samples), status));
    samples = row.samples;
    tolvGenCosWin(samples.data(), signedSize(samples), &row.coefficient, 1);
    checks.push_back(sameBits("tolvGenCosWin" + what, row.windowed, samples));
  }
}

void spectra(std::vector<Check>& checks) {
  for (const TransformCase& row : kTransformCases) {
    const std::string what = std::string(", ") + row.label;
    std::vector<double> data = row.samples;
    int32_t status = 0;
    // Nothing here checks row.m against the size; the floating-point mode section passes 10 with
    // 1024 points, the base-2 logarithm.
    nTOLVUX100_realFFT(data.data(), signedSize(data), row.m, &status);
    checks.push_back(keptStatus(sameBits("nTOLVUX100_realFFT" + what, row.transform, data), status));
    data = row.samples;
    realFFT(data.data(), signedSize(data), row.m);
    checks.push_back(sameBits("realFFT" + what, row.transform, data));
    // The spectrum is computed from the samples, not from the transform that the previous call
    // left in the buffer.
    data = row.samples;
    // The status is not reset after nTOLVUX100_realFFT, so this call is entered with 0 only if
    // that one left it so.
    nTOLVUX100_computeSpectrum(data.data(), signedSize(data), &status);
    checks.push_back(keptStatus(sameBits("nTOLVUX100_computeSpectrum" + what, row.spectrum, data), status));
    data = row.samples;
    computeSpectrum(data.data(), signedSize(data));
    checks.push_back(sameBits("computeSpectrum" + what, row.spectrum, data));
  }
}

void fits(std::vector<Check>& checks) {
  for (const LineFitCase& row : kLineFitCases) {
    const std::string what = std::string(", ") + row.label + ": slope, intercept";
    double slope = kSentinel, intercept = kSentinel;
    int32_t status = 0;
    // The one count is taken from x, so a row's y must hold at least as many values.
    nTOLVUX100_linearFitCoefFor(row.x.data(), row.y.data(), unsignedSize(row.x), &slope, &intercept, &status);
    checks.push_back(keptStatus(
        sameBits("nTOLVUX100_linearFitCoefFor" + what, {row.slope, row.intercept}, {slope, intercept}), status));
    slope = intercept = kSentinel;
    linearFitCoefFor(row.x.data(), row.y.data(), unsignedSize(row.x), &slope, &intercept);
    checks.push_back(sameBits("linearFitCoefFor" + what, {row.slope, row.intercept}, {slope, intercept}));
  }
  for (const PolyfitCase& row : kPolyfitCases) {
    const std::string what = std::string(", ") + row.label;
    // The buffer is as long as the expected coefficients, while the call is told only the order. A
    // row must therefore list them all: the floating-point mode section allots three for order 2.
    std::vector<double> coefficients(row.coefficients.size(), kSentinel);
    int32_t status = 0;
    nTOLVUX100_polyfit(row.x.data(), row.y.data(), signedSize(row.x), coefficients.data(), row.order, &status);
    checks.push_back(keptStatus(sameBits("nTOLVUX100_polyfit" + what, row.coefficients, coefficients), status));
    coefficients.assign(coefficients.size(), kSentinel);
    polyfit(row.x.data(), row.y.data(), signedSize(row.x), coefficients.data(), row.order);
    checks.push_back(sameBits("polyfit" + what, row.coefficients, coefficients));
  }
}

void versions(std::vector<Check>& checks) {
  // The queries neither read nor write the status: a positive one must survive them.
  int32_t status = 5;
  // The codes are compared with constants in known_answers.h, so a change of the library's version
  // fails here until those constants follow.
  const uint32_t current = nTOLVUX100::getCurrentVersion(status).getCode();
  checks.push_back(keptStatus(sameVersion("getCurrentVersion", kCurrentVersionCode, current), status, 5));
  const uint32_t oldestCompatible = nTOLVUX100::getOldestCompatibleVersion(status).getCode();
  checks.push_back(
      keptStatus(sameVersion("getOldestCompatibleVersion", kOldestCompatibleVersionCode, oldestCompatible), status, 5));
  for (const VersionCheckCase& row : kVersionCheckCases) {
    const std::string what = std::string("compareVersion, ") + row.label;
    // The queries above ran with 5; the comparison must start from 0, because what it stores is
    // compared with row.status.
    status = 0;
    StandardErrorCapture capture;
    nTOLVUX100::compareVersion(tSSVersion(row.newest), tSSVersion(row.oldest), status, row.component);
    const bool captured = capture.capturing();
    const std::string line = libraryLines(capture.finish());
    // Unlike the other chained calls, this one may be expected to change its status, so the value
    // is compared with the row's and keptStatus is not used.
    Check stored = sameValue(what + ": status", row.status, status);
    if (const char* name = tolvuxuStatusName(status); *name != '\0') stored.detail += std::string(" ") + name;
    checks.push_back(stored);

    // A null line in the row means that the call must print no line of the library's.
    const std::string expected = row.line != nullptr ? row.line : "";
    // An empty text could also come from a capture that did not work, so a case that expects no
    // line passes only if the capture held.
    Check printed{what + ": diagnostic line", captured && line == expected, {}};
    if (!captured) {
      printed.detail = "standard error could not be captured";
    } else if (printed.passed) {
      printed.detail = expected.empty() ? "none issued" : "\"" + withoutNewline(expected) + "\"";
    } else {
      // Here the line ends are written out, so that a line differing only by its final newline
      // shows the difference.
      printed.detail = "expected " + (expected.empty() ? std::string("none") : quotedLines(expected)) +
                       ", captured " + (line.empty() ? std::string("none") : quotedLines(line));
    }
    checks.push_back(printed);
  }
}

}  // namespace

// Each group only appends to the same vector, so the order of these calls is the order of the
// checks in the record.
Section knownAnswers() {
  Section section{"known_answers", "Known answers", {}};
  statistics(section.checks);
  windows(section.checks);
  spectra(section.checks);
  fits(section.checks);
  versions(section.checks);
  return section;
}

}  // namespace tolvuxu::measure::internal::validation
