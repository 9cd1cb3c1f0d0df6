// Polynomial fit beside Eigen's Householder QR least squares on the same Vandermonde system, both
// from the points to the coefficients (the peer builds its matrix inside the timing, as the fit does).
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <Eigen/Dense>
#include <random>
#include <string>
#include <vector>

#include "tolvuxu.h"

namespace {

constexpr int32_t kPointCounts[] = {1000, 100000};
// An order of k asks for k + 1 coefficients, so these fits have 2, 4, 6 and 11 unknowns. Even the
// smaller point count leaves far more rows than columns, which makes every system overdetermined.
constexpr int32_t kOrders[] = {1, 3, 5, 10};

struct Points {
  std::vector<double> x;
  std::vector<double> y;
};

// x uniform in [-1, 1], y a cubic of it with uniform noise of up to 0.01.
Points points(int64_t n) {
  std::mt19937_64 generator(20240819);
  std::uniform_real_distribution<double> abscissa(-1.0, 1.0);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  Points p{std::vector<double>(static_cast<size_t>(n)), std::vector<double>(static_cast<size_t>(n))};
  for (int64_t i = 0; i < n; ++i) {
    // One generator serves both distributions, abscissa first and then noise. With its fixed seed,
    // a given n yields the same points in polyfitBench and in eigenHouseholderQR, so the two fit
    // identical data.
    const double x = abscissa(generator);
    p.x[i] = x;
    p.y[i] = 0.5 - x + 2.0 * x * x - 0.25 * x * x * x + noise(generator);
  }
  return p;
}

void polyfitBench(benchmark::State& state, int32_t order) {
  const Points p = points(state.range(0));
  // The constant term takes the extra slot: order 3 needs 4 coefficients. The buffer is made once
  // and overwritten by each call.
  std::vector<double> coefficients(static_cast<size_t>(order) + 1);
  for (auto _ : state) {
    polyfit(p.x.data(), p.y.data(), static_cast<int32_t>(p.x.size()), coefficients.data(), order);
    benchmark::DoNotOptimize(coefficients.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void eigenHouseholderQR(benchmark::State& state, int32_t order) {
  const Points p = points(state.range(0));
  const Eigen::Index n = state.range(0);
  const Eigen::Index columns = order + 1;
  for (auto _ : state) {
    Eigen::MatrixXd vandermonde(n, columns);
    Eigen::VectorXd rightHandSide(n);
    for (Eigen::Index i = 0; i < n; ++i) {
      rightHandSide(i) = p.y[i];
      // Row i holds the powers of x[i] from 0 up to the order, built by repeated multiplication: x
      // = 0.5 at order 3 gives 1, 0.5, 0.25, 0.125. The product formed after the last column is
      // discarded.
      double power = 1.0;
      for (Eigen::Index k = 0; k < columns; ++k) {
        vandermonde(i, k) = power;
        power = power * p.x[i];
      }
    }
    // solve() yields a lazy expression; naming VectorXd as the result type forces the solution to
    // be computed here, while the temporary factorisation it refers to still exists.
    Eigen::VectorXd coefficients = vandermonde.householderQr().solve(rightHandSide);
    benchmark::DoNotOptimize(coefficients.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (int32_t order : kOrders) {
    const std::string operation = "polyfit_order" + std::to_string(order);
    for (int32_t n : kPointCounts) {
      benchmark::RegisterBenchmark((operation + "/tolvuxu").c_str(), polyfitBench, order)->Arg(n);
      benchmark::RegisterBenchmark((operation + "/peer:eigen_householder_qr").c_str(), eigenHouseholderQR, order)
          ->Arg(n);
    }
  }
  return true;
}();

}  // namespace
