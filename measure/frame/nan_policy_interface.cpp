// The C entry points of the "Samples that are NaN or infinite" section of tolvuxu_measure.h, thin
// wrappers over non_finite_samples.h.
#include <string.h>

#include <string>
#include <vector>

#include "boundary.h"
#include "non_finite_samples.h"

using namespace tolvuxu::measure::internal;

extern "C" {

// Runs outside guarded, so the thread's last error stays as it was. A null pointer or a count
// below 1 gives -1, the same answer as a record whose samples are all finite.
int64_t tolvm_first_non_finite(const double* samples, int64_t count) {
  if (samples == nullptr || count < 1) return -1;
  return firstNonFiniteIndex({samples, static_cast<size_t>(count)});
}

tolvm_error tolvm_apply_nan_policy(const double* samples, int64_t count, int32_t nan_policy, int32_t positional,
                                   const char* measurement, double* kept, int64_t* kept_count) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_apply_nan_policy";
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is " + std::to_string(count));
    if (count > 0) requirePointer(samples, kFunction, "samples");
    requireNanPolicy(nan_policy, kFunction, "nan_policy");
    const tolvuxu::ArrayView<const double> given{samples, static_cast<size_t>(count)};
    // Owns the finite samples when omit drops some. The view in use may point into it, so it has
    // to live until the copy at the end.
    std::vector<double> dropped;
    tolvuxu::ArrayView<const double> use = given;
    if (positional != 0) {
      const std::string name = measurement != nullptr && measurement[0] != '\0' ? measurement : kFunction;
      requirePositionalSamples(given, nan_policy, name.c_str(),
                               "its figures depend on the samples' positions, which dropping samples would move");
    } else {
      use = samplesUnderNanPolicy(given, nan_policy, dropped);
    }
    // The caller may pass the samples' own buffer as kept to close the gaps in place, hence
    // memmove; when nothing was dropped the two pointers are equal and there is nothing to move.
    // No capacity is passed in, so kept needs room for count samples.
    if (kept != nullptr && use.size() > 0 && use.data() != kept) memmove(kept, use.data(), use.size() * sizeof(double));
    // Set even when kept is null: 1, NaN, 3 under omit gives 2.
    if (kept_count != nullptr) *kept_count = static_cast<int64_t>(use.size());
  });
}

}  // extern "C"
