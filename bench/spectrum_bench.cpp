// The real FFT and the power spectrum beside FFTW's in-place halfcomplex transform (a measured and an
// estimated plan) and GSL's radix-2 real transform, and beside their floors: a streaming read of the
// samples, the sine and cosine calls that the transform must make, and (for the spectrum) the
// library's own transform.
#include <fftw3.h>
#include <gsl/gsl_fft_real.h>
#include <math.h>

#include <bit>
#include <map>

#include "bench_support.h"
#include "tolvuxu.h"

namespace {

using namespace tolvuxu::bench;

int32_t log2Of(int64_t n) { return std::countr_zero(static_cast<uint64_t>(n)); }

// FFTW's plans for every size, made once: the estimated ones first, since a plan made after a measured
// one for the same size would reuse its wisdom and no longer be an estimate. Plans are made on arrays
// aligned as the benchmarks' work arrays are, so they may run on those.
struct FftwPlans {
  std::map<int64_t, fftw_plan> measured;
  std::map<int64_t, fftw_plan> estimated;

  FftwPlans() {
    for (unsigned flags : {FFTW_ESTIMATE, FFTW_MEASURE}) {
      for (int64_t n : kSizes) {
        AlignedArray scratch(n);
        fftw_plan plan = fftw_plan_r2r_1d(static_cast<int>(n), scratch.data(), scratch.data(), FFTW_R2HC, flags);
        (flags == FFTW_MEASURE ? measured : estimated)[n] = plan;
      }
    }
  }
};

const FftwPlans& fftwPlans() {
  static const FftwPlans plans;
  return plans;
}

// The normalised powers of a halfcomplex spectrum in place, each bin's pair read before it is written.
void powersOfHalfcomplex(double* x, int64_t n) {
  const double scale = 1.0 / (static_cast<double>(n) * static_cast<double>(n));
  x[0] = x[0] * x[0] * scale;
  for (int64_t k = 1; k < n / 2; ++k) {
    const double power = (x[k] * x[k] + x[n - k] * x[n - k]) * scale;
    x[k] = power;
    x[n - k] = power;
  }
  x[n / 2] = x[n / 2] * x[n / 2] * scale;
}

// The sine and cosine values of every twiddle group of every stage, with the angles advanced by
// addition as the transform advances them. glibc's sincos returns the bits of its sin and cos, so it
// stands for the pair there.
void sineCosinePair(double angle, double* sine, double* cosine) {
#if defined(__GLIBC__)
  sincos(angle, sine, cosine);
#else
  *sine = sin(angle);
  *cosine = cos(angle);
#endif
}

uint64_t twiddleTrigonometry(int64_t n) {
  uint64_t bits = 0;
  double step = 0x1.921fb54442d18p+0;
  for (int64_t length = 4; length <= n; length *= 2) {
    double angle = step;
    for (int64_t g = 1; g < length / 8; ++g) {
      const double angle3 = angle * 3.0;
      double s1, c1, s3, c3;
      sineCosinePair(angle, &s1, &c1);
      sineCosinePair(angle3, &s3, &c3);
      bits ^= std::bit_cast<uint64_t>(s1) ^ std::bit_cast<uint64_t>(c1) ^ std::bit_cast<uint64_t>(s3) ^
              std::bit_cast<uint64_t>(c3);
      angle = angle + step;
    }
    step = step * 0.5;
  }
  return bits;
}

// Every implementation of either operation runs on fresh copies of the same samples.
template <typename Call>
void onFreshCopies(benchmark::State& state, Call call) {
  timeOnFreshCopies(state, 42, call);
}

// The plan is looked up (and, on first use, made) before the timing starts.
void fftwPeer(benchmark::State& state, bool measured, bool powers) {
  const FftwPlans& plans = fftwPlans();
  fftw_plan plan = (measured ? plans.measured : plans.estimated).at(state.range(0));
  onFreshCopies(state, [plan, powers](double* x, int64_t n) {
    fftw_execute_r2r(plan, x, x);
    if (powers) powersOfHalfcomplex(x, n);
  });
}

void gslRadix2(double* x, int64_t n) { gsl_fft_real_radix2_transform(x, 1, static_cast<size_t>(n)); }

void streamReadOfCopy(benchmark::State& state) {
  onFreshCopies(state, [](double* x, int64_t n) { benchmark::DoNotOptimize(streamRead(x, n)); });
}

void trigonometryOfCopy(benchmark::State& state) {
  onFreshCopies(state, [](double*, int64_t n) { benchmark::DoNotOptimize(twiddleTrigonometry(n)); });
}

void libraryTransform(benchmark::State& state) {
  onFreshCopies(state, [](double* x, int64_t n) { realFFT(x, static_cast<int32_t>(n), log2Of(n)); });
}

[[maybe_unused]] const bool kRegistered = [] {
  registerInPlaceAtSizes("realFFT", "tolvuxu", libraryTransform);
  registerInPlaceAtSizes("realFFT", "peer:fftw_measure", [](benchmark::State& state) { fftwPeer(state, true, false); });
  registerInPlaceAtSizes("realFFT", "peer:fftw_estimate", [](benchmark::State& state) { fftwPeer(state, false, false); });
  registerInPlaceAtSizes("realFFT", "peer:gsl_radix2",
                         [](benchmark::State& state) { onFreshCopies(state, gslRadix2); });
  registerInPlaceAtSizes("realFFT", "floor:stream_read", streamReadOfCopy);
  registerInPlaceAtSizes("realFFT", "floor:sincos_calls", trigonometryOfCopy);

  registerInPlaceAtSizes("computeSpectrum", "tolvuxu", [](benchmark::State& state) {
    onFreshCopies(state, [](double* x, int64_t n) { computeSpectrum(x, static_cast<int32_t>(n)); });
  });
  registerInPlaceAtSizes("computeSpectrum", "peer:fftw_measure",
                         [](benchmark::State& state) { fftwPeer(state, true, true); });
  registerInPlaceAtSizes("computeSpectrum", "peer:fftw_estimate",
                         [](benchmark::State& state) { fftwPeer(state, false, true); });
  registerInPlaceAtSizes("computeSpectrum", "peer:gsl_radix2", [](benchmark::State& state) {
    onFreshCopies(state, [](double* x, int64_t n) {
      gslRadix2(x, n);
      powersOfHalfcomplex(x, n);
    });
  });
  registerInPlaceAtSizes("computeSpectrum", "floor:real_fft", libraryTransform);
  registerInPlaceAtSizes("computeSpectrum", "floor:sincos_calls", trigonometryOfCopy);
  return true;
}();

}  // namespace
