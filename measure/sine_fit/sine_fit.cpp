// The sine fit of IEEE Std 1057 (4.1.4, 4.1.5) and IEEE Std 1241 (4.1.4.1, 4.1.4.2): the least-squares
// sine y[n] ~ a cos(w n) + b sin(w n) + c through N samples, n = 0 .. N - 1, w = 2 pi f, f in cycles a
// sample.
//   Three-parameter fit, f known: linear least squares on the columns [cos w n, sin w n, 1].
//   Four-parameter fit, f estimated: from a start w0 (the interpolated spectral peak of the leading
//   power-of-two samples, see spectralStart) and the three-parameter fit at w0, each step
//   solves the fit linearised in w, on the columns [cos w n, sin w n, 1, n (b cos w n - a sin w n)],
//     y[n] ~ a' cos w n + b' sin w n + c' + dw n (b cos w n - a sin w n),
//   with a, b the fit at the step's w, and takes w + dw; it has converged when |df| <= tolerance * f.
//   The figures are those of the three-parameter fit at the converged frequency.
// amplitude = sqrt(a^2 + b^2), phase = atan2(-b, a) (y = amplitude cos(w n + phase) + c), residual
// r[n] = y[n] - (a cos w n + b sin w n + c), residual RMS = sqrt(sum r^2 / N), and effective bits by
// the fit ENOB = log2(range / (residual RMS sqrt 12)): the resolution of an ideal quantiser whose
// step q over that range leaves the residual's q / sqrt 12 rms, with the range the fitted sine's peak
// to peak 2 amplitude (enob), or the converter's full-scale range (enob_full_scale). The least
// squares are Givens rotations row by row (givens_least_squares.h), every sum in index order.
#include "sine_fit.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "boundary.h"
#include "core_calls.h"
#include "givens_least_squares.h"
#include "non_finite_samples.h"
#include "number_text.h"
#include "spectral.h"

namespace tolvuxu::measure::internal {
namespace {

constexpr const char* kFunction = "tolvm_sine_fit";
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kSqrt12 = 0x1.bb67ae8584caap+1;

struct Sine {
  double a;
  double b;
  double c;
};

std::string shown(double value) { return text::formatNumber(value, text::Notation::kShortest); }

// The three-parameter fit at w.
Sine fitAt(const double* y, int64_t count, double w) {
  GivensLeastSquares squares(3);
  for (int64_t n = 0; n < count; ++n) {
    const double angle = w * static_cast<double>(n);
    const double row[3] = {cos(angle), sin(angle), 1.0};
    squares.addRow(row, y[n]);
  }
  double x[3];
  if (!squares.solve(x)) fail(TOLVM_ERROR_BAD_INPUT, "the sine fit's columns are dependent at " + shown(w / kTwoPi) + " cycles a sample");
  return {x[0], x[1], x[2]};
}

// One step of the four-parameter fit from w and the previous fit's a, b: the change of w.
double frequencyStep(const double* y, int64_t count, double w, const Sine& previous) {
  GivensLeastSquares squares(4);
  for (int64_t n = 0; n < count; ++n) {
    const double t = static_cast<double>(n);
    const double angle = w * t;
    const double c = cos(angle);
    const double s = sin(angle);
    const double row[4] = {c, s, 1.0, t * (previous.b * c - previous.a * s)};
    squares.addRow(row, y[n]);
  }
  double x[4];
  if (!squares.solve(x)) {
    fail(TOLVM_ERROR_BAD_INPUT, "the four-parameter sine fit's columns are dependent at " + shown(w / kTwoPi) + " cycles a sample");
  }
  return x[3];
}

// The start of the four-parameter fit: the interpolated peak of the Hanning-windowed spectrum of the
// leading power-of-two samples, as the spectral measurements find it, in cycles a sample; through no
// window when the Hanning window's wider lobe leaves no peak above DC's, as in a record of a few cycles.
double spectralStart(const double* samples, int64_t count) {
  int64_t m = 1;
  while (m <= count / 2) m = m * 2;
  tolvm_spectrum_options options;
  tolvm_spectrum_options_init(&options);
  options.peaks = 1;
  for (const int32_t window : {TOLVM_WINDOW_HANNING, TOLVM_WINDOW_NONE}) {
    options.window = window;
    const SpectrumPeaks found = findPeaks(samples, m, options);
    if (!found.peaks.empty()) return found.peaks.front().position / static_cast<double>(m);
  }
  fail(TOLVM_ERROR_BAD_INPUT, "no tone above DC for the sine fit in " + countOf(count, "sample"));
}

void requireOptions(const tolvm_sine_fit_options& options) {
  requireNanPolicy(options.nan_policy, kFunction);
  const double rate = options.sample_rate;
  if (!isnan(rate) && !(isfinite(rate) && rate > 0.0)) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->sample_rate is neither NaN nor finite above 0");
  }
  requireFullScale(options.full_scale, options.full_scale_amplitude, kFunction);
  const double range = options.full_scale_range;
  if (!isnan(range) && !(isfinite(range) && range > 0.0)) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->full_scale_range is neither NaN nor finite above 0");
  }
  if (options.max_iterations < 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT,
         std::string(kFunction) + ": options->max_iterations is " + std::to_string(options.max_iterations) + ", not 1 or more");
  }
  if (!(isfinite(options.tolerance) && options.tolerance > 0.0)) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->tolerance is not finite above 0");
  }
  const double f = options.frequency;
  if (isnan(f)) return;
  const bool rated = !isnan(rate);
  const double nyquist = rated ? rate / 2.0 : 0.5;
  if (!(f > 0.0 && f < nyquist)) {
    const char* unit = rated ? " Hz" : " cycles a sample";
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->frequency is " + shown(f) + unit +
                                           ", not above 0 and below the Nyquist frequency " + shown(nyquist) + unit);
  }
}

}  // namespace

tolvm_sine_fit_result sineFit(const double* samples, int64_t count, const tolvm_sine_fit_options& options,
                              double* residuals) {
  requireOptions(options);
  const bool fourParameter = isnan(options.frequency);
  const int64_t least = fourParameter ? 5 : 4;
  if (count < least) {
    fail(TOLVM_ERROR_BAD_INPUT, std::string(fourParameter ? "the four" : "the three") + "-parameter sine fit takes " +
                                    std::to_string(least) + " samples or more, not " + std::to_string(count));
  }
  requirePositionalSamples({samples, static_cast<size_t>(count)}, options.nan_policy, kFunction,
                           "the fit's sine has no value over a NaN or an infinity, and dropping samples would move "
                           "the rest", false);
  if (std::all_of(samples, samples + count, [&](double y) { return y == samples[0]; })) {
    fail(TOLVM_ERROR_BAD_INPUT, "no tone for the sine fit: every sample is " + shown(samples[0]));
  }

  const bool rated = !isnan(options.sample_rate);
  double f = fourParameter ? spectralStart(samples, count) : rated ? options.frequency / options.sample_rate : options.frequency;
  int32_t iterations = 0;
  // The fit at the frequency reached so far: each step linearises the sine about it.
  Sine fit = fitAt(samples, count, kTwoPi * f);
  if (fourParameter) {
    bool converged = false;
    double step = NAN;
    while (!converged && iterations < options.max_iterations) {
      step = frequencyStep(samples, count, kTwoPi * f, fit) / kTwoPi;
      f = f + step;
      ++iterations;
      if (!(f > 0.0 && f < 0.5)) {
        fail(TOLVM_ERROR_BAD_INPUT, "the four-parameter sine fit left 0 .. 1/2 cycles a sample at step " + std::to_string(iterations) +
                                        " (" + shown(f) + "): no single tone to fit");
      }
      converged = fabs(step) <= options.tolerance * f;
      fit = fitAt(samples, count, kTwoPi * f);
    }
    if (!converged) {
      fail(TOLVM_ERROR_BAD_INPUT, "the four-parameter sine fit did not converge in " + countOf(iterations, "step") +
                                      ": the last moved the frequency by " + shown(step) + " cycles a sample, above " +
                                      shown(options.tolerance) + " times " + shown(f));
    }
  }

  // Nothing can fail from here on, so the caller's residuals are written as they are summed.
  const double w = kTwoPi * f;
  double squares = 0.0;
  for (int64_t n = 0; n < count; ++n) {
    const double angle = w * static_cast<double>(n);
    const double r = samples[n] - (fit.a * cos(angle) + fit.b * sin(angle) + fit.c);
    if (residuals != nullptr) residuals[n] = r;
    squares = squares + r * r;
  }
  const double rms = sqrt(squares / static_cast<double>(count));

  tolvm_sine_fit_result result{};
  result.size = sizeof result;
  result.samples = count;
  result.four_parameter = fourParameter ? 1 : 0;
  result.iterations = iterations;
  result.frequency = f;
  result.frequency_hz = rated ? f * options.sample_rate : NAN;
  result.a = fit.a;
  result.b = fit.b;
  result.offset = fit.c;
  result.amplitude = sqrt(fit.a * fit.a + fit.b * fit.b);
  result.phase = atan2(-fit.b, fit.a);
  result.residual_rms = rms;
  result.enob = log2(2.0 * result.amplitude / (rms * kSqrt12));
  // Samples scaled to full scale 1.0 span -1 .. 1.
  const double range = !isnan(options.full_scale_range) ? options.full_scale_range : options.full_scale != 0 ? 2.0 * options.full_scale_amplitude : NAN;
  result.enob_full_scale = isnan(range) ? NAN : log2(range / (rms * kSqrt12));
  return result;
}

}  // namespace tolvuxu::measure::internal
