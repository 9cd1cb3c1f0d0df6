// The measurement library from many threads at once: every measurement on shared inputs gives the
// bits it gives on one thread, and each thread reads back its own last error while others succeed.
// scripts/test runs this suite under ThreadSanitizer too.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/every_measurement.h"
#include "tolvuxu_measure.h"

namespace {

using tolvuxu::test::everyMeasurement;
using tolvuxu::test::MeasurementInputs;

constexpr int kThreads = 8;
constexpr int kRounds = 20;

TEST(MeasureConcurrency, EveryMeasurementGivesTheBitsOfOneThread) {
  const MeasurementInputs inputs;
  const std::vector<uint64_t> expected = everyMeasurement(inputs);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        if (everyMeasurement(inputs) != expected) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Half the threads fail (a cubic through three points), half fit the line; each reads back its own
// outcome.
TEST(MeasureConcurrency, EachThreadReadsItsOwnLastError) {
  const double x[] = {1.0, 2.0, 3.0};
  const double y[] = {2.0, 4.0, 6.0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, failing = t % 2 == 0] {
      tolvm_fit_options options;
      tolvm_fit_options_init(&options);
      if (failing) options.order = 3;
      double coefficients[4];
      for (int round = 0; round < 200; ++round) {
        tolvm_fit_result result;
        result.size = sizeof result;
        const tolvm_error code = tolvm_fit(x, y, 3, &options, &result, coefficients, nullptr, nullptr);
        const bool failed = code != TOLVM_OK && tolvm_last_error_code() == code &&
                            std::string(tolvm_last_error_message()).find("3 points for order 3") != std::string::npos;
        const bool succeeded = code == TOLVM_OK && result.slope == 2.0;
        if (failing ? !failed : !succeeded) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
