// Means, the population standard deviation and the line fit beside GSL's, and beside their floors: a
// streaming read of the samples and chains of dependent additions, one per pass that each routine's
// running sums make.
#include <gsl/gsl_fit.h>
#include <gsl/gsl_statistics_double.h>
#include <gsl/gsl_statistics_int.h>

#include <type_traits>

#include "bench_support.h"
#include "tolvuxu.h"

namespace {

using namespace tolvuxu::bench;

template <typename Element>
std::vector<Element> samplesOf(int64_t n) {
  // The untaken branch has to be discarded at compile time: under a plain if, both returns would
  // be compiled for each Element, and a vector of double does not convert to a vector of int32_t.
  if constexpr (std::is_same_v<Element, double>) {
    return seededSamples(n, 1);
  } else {
    return seededIntegers(n, 1);
  }
}

// The mean under test is a template argument, not a parameter, so each instantiation has the plain
// signature that registerAtSizes takes as its Routine.
template <typename Element, void (*kMean)(const Element*, uint32_t, double*)>
void libraryMean(benchmark::State& state) {
  const std::vector<Element> samples = samplesOf<Element>(state.range(0));
  double mean;
  for (auto _ : state) {
    kMean(samples.data(), static_cast<uint32_t>(samples.size()), &mean);
    benchmark::DoNotOptimize(mean);
  }
}

template <typename Element, double (*kMean)(const Element*, size_t, size_t)>
void gslMean(benchmark::State& state) {
  const std::vector<Element> samples = samplesOf<Element>(state.range(0));
  // The 1 is GSL's stride, counted in elements, so adjacent samples are read.
  for (auto _ : state) benchmark::DoNotOptimize(kMean(samples.data(), 1, samples.size()));
}

void int32StreamRead(benchmark::State& state) {
  const std::vector<int32_t> samples = seededIntegers(state.range(0), 1);
  for (auto _ : state) {
    // OR can be regrouped freely, so the compiler may vectorise this loop. It reads 4 bytes a
    // sample where streamReadFloor reads 8: at N = 256 that is 1024 bytes against 2048.
    uint32_t bits = 0;
    for (int32_t sample : samples) bits |= static_cast<uint32_t>(sample);
    benchmark::DoNotOptimize(bits);
  }
}

void deviation(benchmark::State& state) {
  const Samples samples = seededSamples(state.range(0), 1);
  double result;
  for (auto _ : state) {
    tolvPopulationStandardDeviation(samples.data(), static_cast<uint32_t>(samples.size()), &result);
    benchmark::DoNotOptimize(result);
  }
}

// The same two passes: the mean, then the root mean square deviation from it with the divisor N.
void gslDeviation(benchmark::State& state) {
  const Samples samples = seededSamples(state.range(0), 1);
  for (auto _ : state) {
    const double mean = gsl_stats_mean(samples.data(), 1, samples.size());
    benchmark::DoNotOptimize(gsl_stats_sd_with_fixed_mean(samples.data(), 1, samples.size(), mean));
  }
}

// The two passes of the deviation each make one chain of N additions, and the second waits for the
// first's result.
void twoAddChains(benchmark::State& state) {
  const Samples samples = seededSamples(state.range(0), 1);
  for (auto _ : state) {
    const double first = dependentAdds(samples.data(), state.range(0));
    // Both dependentAdds calls sum the same array. Making the first result observable here keeps
    // the compiler from merging them into a single pass.
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(dependentAdds(samples.data(), state.range(0)) + first);
  }
}

// Points shared by the library's fit, GSL's fit and the read floor, so that all three work on the
// same data at a given n.
struct Points {
  Samples x, y;
  // The seeds must differ. With equal seeds y would start as a copy of x, and the loop would leave
  // every point on the line y = 0.75·x, with no scatter to fit.
  explicit Points(int64_t n) : x(seededSamples(n, 1)), y(seededSamples(n, 2)) {
    // The drawn y serves as noise, scaled to a quarter, around a line of slope 0.5 through the
    // origin. For example, x = 0.4 with a draw of -0.8 gives 0.2 - 0.2 = 0.
    for (size_t i = 0; i < x.size(); ++i) y[i] = 0.5 * x[i] + 0.25 * y[i];
  }
};

void linearFit(benchmark::State& state) {
  const Points points(state.range(0));
  double slope, intercept;
  for (auto _ : state) {
    linearFitCoefFor(points.x.data(), points.y.data(), static_cast<uint32_t>(points.x.size()), &slope, &intercept);
    benchmark::DoNotOptimize(slope);
    benchmark::DoNotOptimize(intercept);
  }
}

void gslFitLinear(benchmark::State& state) {
  const Points points(state.range(0));
  // GSL models y = c0 + c1·x, so c0 is the intercept and c1 the slope, the reverse of the order in
  // which linearFitCoefFor takes them. The covariances and the residual sum of squares are
  // mandatory outputs, so their cost is part of this peer's time.
  double c0, c1, cov00, cov01, cov11, sumsq;
  for (auto _ : state) {
    gsl_fit_linear(points.x.data(), 1, points.y.data(), 1, points.x.size(), &c0, &c1, &cov00, &cov01, &cov11, &sumsq);
    benchmark::DoNotOptimize(c0);
    benchmark::DoNotOptimize(c1);
  }
}

// Both coordinates, read once each.
void pointsStreamRead(benchmark::State& state) {
  const Points points(state.range(0));
  for (auto _ : state) {
    // Combining the two results makes both reads feed the observed value, so neither can be
    // dropped. N points mean 2·N doubles: 4096 bytes at N = 256.
    benchmark::DoNotOptimize(streamRead(points.x.data(), state.range(0)) | streamRead(points.y.data(), state.range(0)));
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  registerAtSizes("doubleMean", "tolvuxu", libraryMean<double, tolvDoubleMean>);
  registerAtSizes("doubleMean", "peer:gsl_mean", gslMean<double, gsl_stats_mean>);
  registerAtSizes("doubleMean", "floor:stream_read", streamReadFloor);
  registerAtSizes("doubleMean", "floor:dependent_adds", dependentAddsFloor);

  registerAtSizes("int32Mean", "tolvuxu", libraryMean<int32_t, tolvSignedLongMean>);
  // This instantiation relies on int32_t being int, since GSL's function takes a pointer to int.
  registerAtSizes("int32Mean", "peer:gsl_int_mean", gslMean<int32_t, gsl_stats_int_mean>);
  registerAtSizes("int32Mean", "floor:stream_read", int32StreamRead);
  // The chain here adds N seeded doubles, not the integers that the two means read; what it shares
  // with them is the count N.
  registerAtSizes("int32Mean", "floor:dependent_adds", dependentAddsFloor);

  registerAtSizes("populationStandardDeviation", "tolvuxu", deviation);
  registerAtSizes("populationStandardDeviation", "peer:gsl_sd_with_fixed_mean", gslDeviation);
  registerAtSizes("populationStandardDeviation", "floor:stream_read", streamReadFloor);
  registerAtSizes("populationStandardDeviation", "floor:two_dependent_add_chains", twoAddChains);

  registerAtSizes("linearFit", "tolvuxu", linearFit);
  registerAtSizes("linearFit", "peer:gsl_fit_linear", gslFitLinear);
  registerAtSizes("linearFit", "floor:stream_read", pointsStreamRead);
  registerAtSizes("linearFit", "floor:dependent_adds", dependentAddsFloor);
  return true;
}();

}  // namespace
