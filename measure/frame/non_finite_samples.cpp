/*
 * Finds the first NaN or infinity in a record and applies the caller's policy to it: raise throws
 * an Error that names the sample, propagate hands the record on unscanned, and omit copies the
 * finite samples into storage that outlives the call. Records whose samples may be dropped,
 * records whose positions matter and paired points each have their own function, and all share one
 * scan and one wording of the refusal. The policy's value is not checked in these three, so
 * requireNanPolicy has to come first.
 */
#include "non_finite_samples.h"

#include <math.h>

#include <optional>

#include "boundary.h"
#include "core_calls.h"

namespace tolvuxu::measure::internal {
namespace {

// The choices that a refusal names beside raise, where the measurement takes them.
constexpr const char* kBothChoices = "propagate lets it through, omit drops such samples";
constexpr const char* kPropagateChoice = "propagate lets it through";
constexpr const char* kPointChoices = "propagate lets it through, omit drops such points";

// Omit that drops every sample leaves nothing to measure, which is said as such rather than as the
// core's refusal of an empty record.
[[noreturn]] void refuseNothingLeft(size_t count, const char* what) {
  fail(TOLVM_ERROR_BAD_INPUT, "every one of the " + countOf(static_cast<int64_t>(count), what) +
                                  " is a NaN or an infinity: nan_policy omit leaves none to measure");
}

}  // namespace

int64_t firstNonFiniteIndex(tolvuxu::ArrayView<const double> samples) {
  const std::optional<size_t> first = tolvuxu::firstNonFinite(samples);
  return first ? static_cast<int64_t>(*first) : -1;
}

std::string nanPolicyName(int32_t policy) {
  switch (policy) {
    case TOLVM_NAN_RAISE: return "raise";
    case TOLVM_NAN_PROPAGATE: return "propagate";
    case TOLVM_NAN_OMIT: return "omit";
    default: return "policy " + std::to_string(policy);
  }
}

void requireNanPolicy(int32_t policy, const char* function, const char* what) {
  if (policy == TOLVM_NAN_RAISE || policy == TOLVM_NAN_PROPAGATE || policy == TOLVM_NAN_OMIT) return;
  fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": " + what + " is " + std::to_string(policy) +
                                         "; 0 (raise), 1 (propagate) or 2 (omit)");
}

void refuseNonFinite(int64_t index, double value, const char* what, const char* choices) {
  // NaN is tested first because it compares false with 0 and would otherwise be called "-inf".
  const char* kind = isnan(value) ? "nan" : value > 0.0 ? "inf" : "-inf";
  std::string message = std::string(what) + " " + std::to_string(index) + " is " + kind + ", not a finite number";
  if (choices != nullptr) message += std::string(" (nan_policy ") + choices + ")";
  // The index travels in the Error too, so that guarded can store it for tolvm_last_error_sample.
  throw Error(TOLVM_ERROR_BAD_INPUT, message, 0, index);
}

// The view returned is over the caller's samples or over kept, so both must outlive it. With 1,
// inf, 3 under omit it covers the two values in kept; with no sample to drop, kept is not touched.
tolvuxu::ArrayView<const double> samplesUnderNanPolicy(tolvuxu::ArrayView<const double> samples, int32_t policy,
                                                       std::vector<double>& kept) {
  if (policy == TOLVM_NAN_PROPAGATE) return samples;
  const int64_t first = firstNonFiniteIndex(samples);
  if (first < 0) return samples;
  // Whatever is neither propagate nor omit is treated as raise.
  if (policy != TOLVM_NAN_OMIT) refuseNonFinite(first, samples.data()[first], "sample", kBothChoices);
  kept.clear();
  kept.reserve(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    if (isfinite(samples.data()[i])) kept.push_back(samples.data()[i]);
  }
  if (kept.empty()) refuseNothingLeft(samples.size(), "sample");
  // Taken after the last push_back, since a vector that grows moves its elements.
  return {kept.data(), kept.size()};
}

void requirePositionalSamples(tolvuxu::ArrayView<const double> samples, int32_t policy, const char* function,
                              const char* reason, bool propagates) {
  // Decided before the samples are looked at, so omit is refused even for a record that is finite
  // throughout, and a call's options do not pass or fail by its data.
  if (policy == TOLVM_NAN_OMIT || (policy == TOLVM_NAN_PROPAGATE && !propagates)) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": nan_policy " + nanPolicyName(policy) + " is refused: " + reason);
  }
  if (policy == TOLVM_NAN_PROPAGATE) return;
  const int64_t first = firstNonFiniteIndex(samples);
  // Reached under raise alone. The message offers propagate only where the measurement takes it.
  if (first >= 0) refuseNonFinite(first, samples.data()[first], "sample", propagates ? kPropagateChoice : nullptr);
}

}  // namespace tolvuxu::measure::internal

namespace tolvuxu::measure::internal {

// Both series must have the same length: the loop runs over x and reads y at the same index.
PointsUnderNanPolicy pointsUnderNanPolicy(tolvuxu::ArrayView<const double> x, tolvuxu::ArrayView<const double> y,
                                          int32_t policy) {
  PointsUnderNanPolicy points{x, y, {}, {}, {}};
  if (policy == TOLVM_NAN_PROPAGATE) return points;
  const int64_t firstX = firstNonFiniteIndex(x);
  const int64_t firstY = firstNonFiniteIndex(y);
  if (firstX < 0 && firstY < 0) return points;
  if (policy != TOLVM_NAN_OMIT) {
    // The first point with either coordinate not finite, its x named before its y.
    if (firstX >= 0 && (firstY < 0 || firstX <= firstY)) refuseNonFinite(firstX, x.data()[firstX], "x", kPointChoices);
    // Here y has the earlier bad row, or x has none: with the first at row 5 in x and row 2 in y,
    // the message names y 2.
    refuseNonFinite(firstY, y.data()[firstY], "y", kPointChoices);
  }
  for (size_t i = 0; i < x.size(); ++i) {
    if (!isfinite(x.data()[i]) || !isfinite(y.data()[i])) continue;
    points.keptX.push_back(x.data()[i]);
    points.keptY.push_back(y.data()[i]);
    // Lets a caller put a figure back at its original row: x of 1, NaN, 3 with a finite y keeps
    // rows 0 and 2.
    points.rows.push_back(i);
  }
  if (points.keptX.empty()) refuseNothingLeft(x.size(), "point");
  // From here the views point into the struct's own vectors. Moving the struct keeps them valid,
  // but the views of a copy would still refer to the original's storage.
  points.x = {points.keptX.data(), points.keptX.size()};
  points.y = {points.keptY.data(), points.keptY.size()};
  return points;
}

}  // namespace tolvuxu::measure::internal
