// Status conventions: a negative status on entry makes every status-chained entry point do nothing,
// each refused argument stores its code by assignment and writes nothing, and the first error on a
// status word stays. The refusals are the table the status suite runs (reference/
// status_rejections.h); standard error is captured around every call, so that the version check's
// lines neither reach the user's terminal nor go unseen where no line may be issued.
#include <stdint.h>
#include <vexaru.h>

#include <string>
#include <vector>

#include "standard_error_capture.h"
#include "status_rejections.h"
#include "tolvuxu.h"
#include "validation_record.h"

namespace tolvuxu::measure::internal::validation {
namespace {

using tolvuxu::reference::Arrays;
using tolvuxu::reference::kRejections;
using tolvuxu::reference::Rejection;
using tolvuxu::reference::sameArrays;

// One call of an entry point with every argument valid, so that it computes and writes when its status
// lets it.
struct AcceptedCall {
  const char* entryPoint;
  void (*call)(Arrays& a, int32_t* status);
};

const AcceptedCall kAcceptedCalls[] = {
    {"nTOLVUX100_doubleMean", [](Arrays& a, int32_t* s) { nTOLVUX100_doubleMean(a.samples, 8, &a.outputs[0], s); }},
    {"nTOLVUX100_int32Mean", [](Arrays& a, int32_t* s) { nTOLVUX100_int32Mean(a.integers, 8, &a.outputs[0], s); }},
    {"nTOLVUX100_populationStandardDeviation",
     [](Arrays& a, int32_t* s) { nTOLVUX100_populationStandardDeviation(a.samples, 8, &a.outputs[0], s); }},
    {"nTOLVUX100_doubleDutyCycleWithThreshold",
     [](Arrays& a, int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(a.samples, 4.5, 8, &a.outputs[0], s); }},
    {"nTOLVUX100_findStateHisto",
     [](Arrays& a, int32_t* s) {
       nTOLVUX100_findStateHisto(a.samples, 8, 8, a.histogram, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     }},
    {"nTOLVUX100_genCosWin", [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, 8, a.coefficients, 2, s); }},
    {"nTOLVUX100_hanning", [](Arrays& a, int32_t* s) { nTOLVUX100_hanning(a.samples, 8, s); }},
    {"nTOLVUX100_estimateDC", [](Arrays& a, int32_t* s) { nTOLVUX100_estimateDC(a.samples, 8, &a.outputs[0], s); }},
    {"nTOLVUX100_estimateACDC",
     [](Arrays& a, int32_t* s) { nTOLVUX100_estimateACDC(a.samples, 8, &a.outputs[0], &a.outputs[1], s); }},
    {"nTOLVUX100_realFFT", [](Arrays& a, int32_t* s) { nTOLVUX100_realFFT(a.samples, 8, 3, s); }},
    {"nTOLVUX100_computeSpectrum", [](Arrays& a, int32_t* s) { nTOLVUX100_computeSpectrum(a.samples, 8, s); }},
    {"nTOLVUX100_linearFitCoefFor",
     [](Arrays& a, int32_t* s) { nTOLVUX100_linearFitCoefFor(a.samples, a.more, 8, &a.outputs[0], &a.outputs[1], s); }},
    {"nTOLVUX100_polyfit", [](Arrays& a, int32_t* s) { nTOLVUX100_polyfit(a.samples, a.more, 8, a.outputs, 2, s); }},
    // With a status that lets it, the check stores its code and issues a line.
    {"compareVersion",
     [](Arrays&, int32_t* s) { nTOLVUX100::compareVersion(tSSVersion(1), tSSVersion(0xFFFFFFFFu), *s, "step"); }},
};

// What one call did: its status afterwards, the arrays and what it wrote to standard error.
struct Outcome {
  int32_t status;
  Arrays arrays;
  std::string printed;
};

template <typename Call>
Outcome run(Call call, int32_t status) {
  Outcome outcome{status, Arrays{}, {}};
  StandardErrorCapture capture;
  call(outcome.arrays, &outcome.status);
  outcome.printed = capture.finish();
  return outcome;
}

std::string statusText(int32_t status) {
  const char* name = tolvuxuStatusName(status);
  return *name != '\0' ? std::string(name) : std::to_string(status);
}

void note(std::string& list, const std::string& item, const char* separator) {
  if (!list.empty()) list += separator;
  list += item;
}

// Under a negative status nothing may change: the status, the arrays, standard error.
std::string changesUnderNegativeStatus(const Outcome& outcome) {
  std::string changes;
  if (outcome.status != -1) note(changes, "status -1 became " + statusText(outcome.status), ", ");
  if (!sameArrays(outcome.arrays, Arrays{})) note(changes, "arrays written", ", ");
  if (!outcome.printed.empty()) note(changes, "a line issued", ", ");
  return changes;
}

void negativeStatusOnEntry(std::vector<Check>& checks) {
  for (const AcceptedCall& row : kAcceptedCalls) {
    Check check{std::string("negative status on entry: ") + row.entryPoint + " does nothing", true, {}};
    // The same call under a status of 0 must act, or the check would show nothing.
    const Outcome acting = run(row.call, 0);
    const bool acted = acting.status != 0 || !sameArrays(acting.arrays, Arrays{}) || !acting.printed.empty();
    const std::string changes = changesUnderNegativeStatus(run(row.call, -1));
    if (!acted) {
      check.passed = false;
      check.detail = "the call did nothing under a status of 0 either";
    } else if (!changes.empty()) {
      check.passed = false;
      check.detail = changes;
    } else {
      check.detail = "status -1 kept, nothing written (under 0 the call acts)";
    }
    checks.push_back(check);
  }
}

void refusals(std::vector<Check>& checks) {
  for (const Rejection& row : kRejections) {
    Check check{std::string("refused: ") + row.label, true, {}};
    std::string faults;
    for (int32_t entry : {0, 7}) {
      const Outcome outcome = run(row.call, entry);
      const std::string over = " over " + std::to_string(entry);
      if (outcome.status != row.code) {
        note(faults, statusText(outcome.status) + " stored" + over + ", not " + statusText(row.code), "; ");
      }
      if (row.writesNothing && !sameArrays(outcome.arrays, Arrays{})) note(faults, "arrays written" + over, "; ");
    }
    const std::string changes = changesUnderNegativeStatus(run(row.call, -1));
    if (!changes.empty()) note(faults, changes + " under a negative status", "; ");
    check.passed = faults.empty();
    check.detail = check.passed ? statusText(row.code) + " stored over 0 and 7" +
                                      (row.writesNothing ? ", nothing written" : "") + "; nothing done under -1"
                                : faults;
    checks.push_back(check);
  }
}

// Two failing calls on one status word: the first one's code stays, and the second call writes
// nothing.
void firstErrorWins(std::vector<Check>& checks) {
  const size_t rows = sizeof kRejections / sizeof kRejections[0];
  Check pairs{"first error wins: each refusal followed by a refusal of another code", true, {}};
  size_t tried = 0;
  for (size_t i = 0; i < rows && pairs.passed; ++i) {
    size_t j = (i + 1) % rows;
    while (kRejections[j].code == kRejections[i].code && j != i) j = (j + 1) % rows;
    if (j == i) continue;
    ++tried;
    Arrays arrays;
    int32_t status = 0;
    StandardErrorCapture capture;
    kRejections[i].call(arrays, &status);
    const Arrays afterFirst = arrays;
    const std::string firstLines = capture.finish();
    StandardErrorCapture secondCapture;
    kRejections[j].call(arrays, &status);
    const std::string secondLines = secondCapture.finish();
    if (status != kRejections[i].code || !sameArrays(arrays, afterFirst) || !secondLines.empty()) {
      pairs.passed = false;
      pairs.detail = std::string(kRejections[i].label) + ", then " + kRejections[j].label + ": " + statusText(status) +
                     " stored" + (sameArrays(arrays, afterFirst) ? "" : ", arrays written") +
                     (secondLines.empty() ? "" : ", a line issued");
    }
  }
  if (pairs.passed) pairs.detail = std::to_string(tried) + " pairs: the first code stayed, the second call did nothing";
  checks.push_back(pairs);

  // A failure of the work, not of an argument, is first too.
  Check flat{"first error wins: a flat signal, then a refused call", true, {}};
  const double samples[4] = {2.5, 2.5, 2.5, 2.5};
  int32_t histogram[4] = {-7, -7, -7, -7};
  double high = -123.0, low = -123.0, amplitude = -123.0, mean = -123.0;
  int32_t status = 0;
  nTOLVUX100_findStateHisto(samples, 4, 4, histogram, &high, &low, &amplitude, &status);
  nTOLVUX100_doubleMean(nullptr, 4, &mean, &status);
  flat.passed = status == kStatusFlatSignal && mean == -123.0;
  flat.detail = statusText(status) + " stored" + (mean == -123.0 ? "" : ", the mean written");
  checks.push_back(flat);
}

}  // namespace

Section statusConventions() {
  Section section{"status_conventions", "Status conventions", {}};
  negativeStatusOnEntry(section.checks);
  refusals(section.checks);
  firstErrorWins(section.checks);
  return section;
}

}  // namespace tolvuxu::measure::internal::validation
