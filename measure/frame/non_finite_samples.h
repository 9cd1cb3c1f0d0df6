// What a measurement does with a record that holds a NaN or an infinity, the one rule that every
// entry point applies before it forms a figure. A NaN or an infinity has no place on a histogram, in a
// mean or in a spectrum; a figure formed over one is either NaN, which hides where it came from, or
// finite and wrong (a histogram counts a NaN in its first bin). So by default the record is refused,
// naming its first such sample; the caller may instead let it through to the core's defined IEEE
// results, or, for a figure that does not depend on where each sample lies, drop such samples first.
#ifndef TOLVUXU_MEASURE_FRAME_NON_FINITE_SAMPLES_H
#define TOLVUXU_MEASURE_FRAME_NON_FINITE_SAMPLES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// The policy of the measurements' calls of the core's throwing functions: each measurement has
// applied its own rule to the samples first, so whatever reaches the core goes through as it is.
constexpr tolvuxu::NanPolicy kLetThrough = tolvuxu::NanPolicy::kPropagate;

// The index of the first sample that is a NaN or an infinity (tolvuxu::firstNonFinite, the core
// header's scan); -1 when every sample is finite.
int64_t firstNonFiniteIndex(tolvuxu::ArrayView<const double> samples);

// "raise", "propagate", "omit"; "policy 7" for a value that names none.
std::string nanPolicyName(int32_t policy);

// Refuses a value of options->nan_policy (or of the argument `what` names) that names no policy
// (TOLVM_ERROR_INVALID_ARGUMENT).
void requireNanPolicy(int32_t policy, const char* function, const char* what = "options->nan_policy");

// The refusal of a record under nan_policy raise: "sample 2 is nan, not a finite number (nan_policy
// <choices>)". `what` names the series ("sample", "x", "y"); `choices` the other policies the
// measurement takes, null for none.
[[noreturn]] void refuseNonFinite(int64_t index, double value, const char* what, const char* choices);

// The samples that a figure independent of positions is formed over: every sample (propagate, or raise
// with none to refuse), or the finite ones in their order (omit), copied into `kept` only when some are
// dropped. Raise refuses a record with a NaN or an infinity.
tolvuxu::ArrayView<const double> samplesUnderNanPolicy(tolvuxu::ArrayView<const double> samples, int32_t policy,
                                                       std::vector<double>& kept);

// The check of a measurement whose figures depend on where each sample lies (a spectrum, a window, a
// transition), which dropping samples would move: omit is refused, with `reason` saying why ("the
// spectrum depends on the samples' positions"); raise refuses a NaN or an infinity; propagate lets it
// through, unless `propagates` is false (a measurement that cannot form its figures over a NaN, which
// refuses one under every policy).
void requirePositionalSamples(tolvuxu::ArrayView<const double> samples, int32_t policy, const char* function,
                              const char* reason, bool propagates = true);

// The points of a fit under a policy: every point (propagate, or raise with none to refuse), or those
// whose x and y are both finite (omit), with the rows they came from.
struct PointsUnderNanPolicy {
  tolvuxu::ArrayView<const double> x, y;
  std::vector<double> keptX, keptY;
  std::vector<size_t> rows;  // with omit and a point dropped: each kept point's row; else empty
};
PointsUnderNanPolicy pointsUnderNanPolicy(tolvuxu::ArrayView<const double> x, tolvuxu::ArrayView<const double> y,
                                          int32_t policy);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_FRAME_NON_FINITE_SAMPLES_H
