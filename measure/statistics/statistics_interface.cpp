// The C entry points of the descriptive statistics.
#include <math.h>
#include <stddef.h>

#include <optional>
#include <vector>

#include "boundary.h"
#include "non_finite_samples.h"
#include "statistics_summary.h"

using namespace tolvuxu::measure::internal;

namespace {

// The first version of the options ended at the threshold.
constexpr size_t kFirstOptionsSize = offsetof(tolvm_statistics_options, nan_policy);
// The first version ended at the duty cycle.
constexpr size_t kFirstResultSize = offsetof(tolvm_statistics_result, sample_deviation);
// The versions before the marks of figures without a value: a struct that ends before them cannot
// say that the state levels are missing, and gets the refusal of them, as those versions did.
constexpr size_t kMarkedResultSize =
    offsetof(tolvm_statistics_result, unavailable_text) + sizeof(tolvm_statistics_result::unavailable_text);

// The figures that can be without a value, in the order of tolvm_statistics_figure: their member
// names and their words in a table, which the tool and the package take from here.
struct FigureText {
  const char* name;
  const char* label;
};
constexpr FigureText kFigures[TOLVM_STATISTICS_FIGURES] = {
    {"mean", "mean"},
    {"deviation", "population deviation"},
    {"dc", "DC level (Hanning)"},
    {"ac", "AC level (RMS, Hanning)"},
    {"low", "low state"},
    {"high", "high state"},
    {"amplitude", "amplitude"},
    {"threshold", "threshold"},
    {"duty_cycle", "duty cycle"},
    {"sample_deviation", "sample deviation (n-1)"},
    {"mean_uncertainty", "u(mean) = s / sqrt(n)"},
};

const FigureText* figureText(int32_t figure) {
  return figure >= 0 && figure < TOLVM_STATISTICS_FIGURES ? &kFigures[figure] : nullptr;
}

}  // namespace

extern "C" {

const char* tolvm_statistics_figure_name(int32_t figure) {
  const FigureText* text = figureText(figure);
  return text != nullptr ? text->name : "";
}

const char* tolvm_statistics_figure_label(int32_t figure) {
  const FigureText* text = figureText(figure);
  return text != nullptr ? text->label : "";
}

void tolvm_statistics_options_init_size(tolvm_statistics_options* options, size_t size) {
  tolvm_statistics_options defaults{};
  defaults.bins = 100;
  defaults.has_threshold = 0;
  defaults.threshold = NAN;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_statistics_options_init)(tolvm_statistics_options* options) {
  tolvm_statistics_options_init_size(options, offsetof(tolvm_statistics_options, nan_policy));
}

tolvm_error tolvm_statistics(const double* samples, int64_t count, const tolvm_statistics_options* options,
                             tolvm_statistics_result* result) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_statistics";
    requireResult(result, kFirstResultSize, kFunction, "result");
    const tolvm_statistics_options given =
        readStruct(options, tolvm_statistics_options_init_size, kFirstOptionsSize, kFunction, "options");
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is " + std::to_string(count));
    if (count > 0) requirePointer(samples, kFunction, "samples");
    const std::optional<double> threshold =
        given.has_threshold != 0 ? std::optional<double>(given.threshold) : std::nullopt;
    requireNanPolicy(given.nan_policy, kFunction);
    std::vector<double> kept;
    const tolvuxu::ArrayView<const double> used =
        samplesUnderNanPolicy({samples, static_cast<size_t>(count)}, given.nan_policy, kept);
    const Summary summary = summarizeSamples(used, given.bins, threshold, given.nan_policy == TOLVM_NAN_OMIT);
    if (summary.statesRefusal && result->size < kMarkedResultSize) throw *summary.statesRefusal;
    writeStruct(result, summary.figures);
  });
}

}  // extern "C"
