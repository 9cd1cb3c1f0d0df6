// Every entry point from 16 threads at once, on inputs that all threads share and only read, each
// thread with outputs of its own: every result must carry the bits of the same call made alone. The
// scratch storage that the calls take from the platform at the same time must all come back. Run in a
// ThreadSanitizer build too, where a data race in the library or the stand-in is a failure.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <bit>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tolvuxu.h"
#include "vexaru.h"
#include "vexaru_test_control.h"

namespace {

constexpr int kThreads = 16;
// 16 threads times 20 rounds make 320 runs of each operation, the number the diagnostic lines are
// checked against at the end.
constexpr int kRounds = 20;

using Bits = std::vector<uint64_t>;

// A result as bit patterns: doubles, statuses and counters alike.
struct Recorder {
  Bits bits;
  // Comparing bits and not doubles lets a NaN match itself and keeps 0.0 apart from -0.0.
  void add(double value) { bits.push_back(std::bit_cast<uint64_t>(value)); }
  void add(const std::vector<double>& values) {
    for (double value : values) add(value);
  }
  void addWord(int64_t word) { bits.push_back(static_cast<uint64_t>(word)); }
};

// Shared by every thread, never written after they start.
struct Inputs {
  std::vector<double> wave, x, y, coefficients;
  std::vector<int32_t> readings;
  std::vector<double> spectrumInput;

  Inputs() {
    const int n = 4096;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      // The level changes every 64 samples between about 0.25 and about 3.0, so the duty cycle
      // threshold of 1.5 falls clearly between the two.
      wave.push_back((i / 64) % 2 == 0 ? 0.25 + 0.01 * sin(40.0 * t) : 3.0 + 0.02 * cos(70.0 * t));
      // The product is formed in unsigned arithmetic and wraps modulo 2^32, so readings of both
      // signs appear: i = 1 gives -1640531535.
      readings.push_back(static_cast<int32_t>(i * 2654435761u));
    }
    for (int i = 0; i < 200; ++i) {
      // The 200 abscissas run from -2.0 to 1.98 in steps of 0.02.
      const double xi = -2.0 + 0.02 * i;
      x.push_back(xi);
      y.push_back(0.5 - 1.25 * xi + 0.75 * xi * xi * xi + 0.001 * sin(13.0 * xi));
    }
    coefficients = {0.35875, 0.48829, 0.14128, 0.01168};
    spectrumInput.assign(wave.begin(), wave.end());
  }
};

// Built on the first call, which operations() makes before any thread starts. The object lasts
// until the program ends, so references to it stay valid in the stored calls.
const Inputs& inputs() {
  static const Inputs shared;
  return shared;
}

struct Operation {
  const char* name;
  std::function<Bits()> run;
};

// Wraps a call so that each run fills a new Recorder. Nothing is kept between runs, which is what
// lets several threads run the same Operation at once.
template <typename Call>
Operation operation(const char* name, Call call) {
  return {name, [call] {
            Recorder recorder;
            call(recorder);
            return recorder.bits;
          }};
}

std::vector<Operation> operations() {
  const Inputs& in = inputs();
  const auto n = static_cast<uint32_t>(in.wave.size());
  const auto count = static_cast<int32_t>(in.wave.size());
  const auto points = static_cast<uint32_t>(in.x.size());
  // The calls capture the sizes by value and the inputs by reference; without "&in" the default
  // copy capture would put a whole copy of the inputs into each call.
  return {
      operation("means",
                [=, &in](Recorder& r) {
                  double mean = 0, integerMean = 0, plainMean = 0, plainIntegerMean = 0;
                  int32_t status = 0;
                  nTOLVUX100_doubleMean(in.wave.data(), n, &mean, &status);
                  nTOLVUX100_int32Mean(in.readings.data(), n, &integerMean, &status);
                  tolvDoubleMean(in.wave.data(), n, &plainMean);
                  tolvSignedLongMean(in.readings.data(), n, &plainIntegerMean);
                  // The plain and the status-chained results are recorded side by side but not
                  // compared with each other: each has only to repeat what it gave when run alone.
                  r.add({mean, integerMean, plainMean, plainIntegerMean});
                  r.addWord(status);
                }),
      operation("deviation and duty cycle",
                [=, &in](Recorder& r) {
                  double deviation = 0, plainDeviation = 0, duty = 0, plainDuty = 0;
                  int32_t status = 0;
                  nTOLVUX100_populationStandardDeviation(in.wave.data(), n, &deviation, &status);
                  tolvPopulationStandardDeviation(in.wave.data(), n, &plainDeviation);
                  nTOLVUX100_doubleDutyCycleWithThreshold(in.wave.data(), 1.5, n, &duty, &status);
                  tolvDoubleDutyCycleWithThreshold(in.wave.data(), 1.5, n, &plainDuty);
                  r.add({deviation, plainDeviation, duty, plainDuty});
                  r.addWord(status);
                }),
      operation("state levels",
                [=, &in](Recorder& r) {
                  std::vector<int32_t> histogram(100), plainHistogram(100);
                  double high = 0, low = 0, amplitude = 0, plainHigh = 0, plainLow = 0, plainAmplitude = 0;
                  int32_t status = 0;
                  nTOLVUX100_findStateHisto(in.wave.data(), count, 100, histogram.data(), &high, &low, &amplitude,
                                            &status);
                  r.addWord(tolvFindStateHisto(in.wave.data(), count, 100, plainHistogram.data(), &plainHigh,
                                               &plainLow, &plainAmplitude));
                  r.add({high, low, amplitude, plainHigh, plainLow, plainAmplitude});
                  // Two counts share one word: 5 and 7 become 7000005. Neither exceeds the 4096
                  // samples, so the lower part never reaches 1000000. The product is formed in
                  // int, which holds plain counts up to 2147; each of the two levels supplies 2048
                  // samples.
                  for (size_t k = 0; k < histogram.size(); ++k) r.addWord(histogram[k] + 1000000 * plainHistogram[k]);
                  r.addWord(status);
                }),
      operation("windows",
                [=, &in](Recorder& r) {
                  // The windows are applied in place, so the shared wave is copied once for each
                  // of the four calls.
                  std::vector<double> a = in.wave, b = in.wave, c = in.wave, d = in.wave;
                  int32_t status = 0;
                  nTOLVUX100_genCosWin(a.data(), count, in.coefficients.data(), 4, &status);
                  tolvGenCosWin(b.data(), count, in.coefficients.data(), 4);
                  nTOLVUX100_hanning(c.data(), count, &status);
                  tolvHanning(d.data(), count);
                  r.add(a), r.add(b), r.add(c), r.add(d);
                  r.addWord(status);
                }),
      operation("DC and AC levels",
                [=, &in](Recorder& r) {
                  double dc = 0, ac = 0, dcOfBoth = 0, plainDC = 0, plainAC = 0, plainDCOfBoth = 0;
                  int32_t status = 0;
                  nTOLVUX100_estimateDC(in.wave.data(), n, &dc, &status);
                  nTOLVUX100_estimateACDC(in.wave.data(), n, &ac, &dcOfBoth, &status);
                  estimateDC(in.wave.data(), n, &plainDC);
                  estimateACDC(in.wave.data(), n, &plainAC, &plainDCOfBoth);
                  r.add({dc, ac, dcOfBoth, plainDC, plainAC, plainDCOfBoth});
                  r.addWord(status);
                }),
      operation("transform and spectrum",
                [=, &in](Recorder& r) {
                  std::vector<double> a = in.spectrumInput, b = in.spectrumInput, c = in.spectrumInput,
                                      d = in.spectrumInput;
                  int32_t status = 0;
                  // The 12 is the base-2 logarithm of the 4096 points and has to change together
                  // with the length of the wave.
                  nTOLVUX100_realFFT(a.data(), count, 12, &status);
                  realFFT(b.data(), count, 12);
                  nTOLVUX100_computeSpectrum(c.data(), count, &status);
                  computeSpectrum(d.data(), count);
                  r.add(a), r.add(b), r.add(c), r.add(d);
                  r.addWord(status);
                }),
      operation("fits",
                [=, &in](Recorder& r) {
                  double slope = 0, intercept = 0, plainSlope = 0, plainIntercept = 0;
                  std::vector<double> coefficients(6), plainCoefficients(6);
                  int32_t status = 0;
                  nTOLVUX100_linearFitCoefFor(in.x.data(), in.y.data(), points, &slope, &intercept, &status);
                  linearFitCoefFor(in.x.data(), in.y.data(), points, &plainSlope, &plainIntercept);
                  // Order 5 needs the six elements that both coefficient vectors are given.
                  nTOLVUX100_polyfit(in.x.data(), in.y.data(), static_cast<int32_t>(points), coefficients.data(), 5,
                                     &status);
                  polyfit(in.x.data(), in.y.data(), static_cast<int32_t>(points), plainCoefficients.data(), 5);
                  r.add({slope, intercept, plainSlope, plainIntercept});
                  r.add(coefficients), r.add(plainCoefficients);
                  r.addWord(status);
                }),
      // A failing check also issues its diagnostic line through the platform, from every thread at once.
      operation("versions",
                [=, &in](Recorder& r) {
                  int32_t status = 0, failed = 0;
                  r.addWord(nTOLVUX100::getCurrentVersion(status).getCode());
                  r.addWord(nTOLVUX100::getOldestCompatibleVersion(status).getCode());
                  nTOLVUX100::compareVersion(tSSVersion(0x1260C000), tSSVersion(0x01004000), status, "concurrency");
                  // The failing check has its own status word, so the passing check's result is
                  // recorded unchanged beside it. It is also the source of the one diagnostic line
                  // per run that the test counts.
                  nTOLVUX100::compareVersion(tSSVersion(0x01000000), tSSVersion(0x1260C001), failed, nullptr);
                  r.addWord(status);
                  r.addWord(failed);
                }),
  };
}

TEST(Concurrency, EveryOperationFromSixteenThreadsGivesTheBitsOfASingleThread) {
  const std::vector<Operation> table = operations();
  std::vector<Bits> alone;
  // The reference results come from one thread, before any other exists, and the threads only read
  // them afterwards.
  for (const Operation& op : table) alone.push_back(op.run());
  // Starting the recording after the single-threaded runs keeps their allocations and their
  // diagnostic line out of the totals checked below.
  const vexaru::test::Recording recording;

  // mismatches[t][o]: how often thread t got other bits than the single thread for operation o.
  std::vector<std::vector<int>> mismatches(kThreads, std::vector<int>(table.size(), 0));
  // No thread goes on until all 16 have arrived, so the first ones cannot finish their work before
  // the last are created.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The loop variable is captured by value because it changes while the threads run; the rest is
    // captured by reference and outlives them, as they are joined in this function.
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts the list at another operation, so that different ones overlap.
        for (size_t i = 0; i < table.size(); ++i) {
          // Thread 3 takes the eight operations in the order 3 to 7, then 0 to 2. Thread 11 starts
          // at 3 as well, so the same operation also overlaps with itself.
          const size_t o = (i + static_cast<size_t>(t)) % table.size();
          // Thread t counts in row t alone, and the rows have their full size before the threads
          // start, so no lock is needed.
          if (table[o].run() != alone[o]) ++mismatches[t][o];
        }
      }
    });
  }
  // The joins come before any counter is read, so all writes of the threads are visible to the
  // checks below.
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    for (size_t o = 0; o < table.size(); ++o) {
      EXPECT_EQ(mismatches[t][o], 0) << table[o].name << " on thread " << t;
    }
  }
  const vexaru::test::AllocationCounts counts = vexaru::test::allocationCounts();
  EXPECT_EQ(counts.liveBlocks, 0u);
  EXPECT_EQ(counts.liveBytes, 0u);
  EXPECT_EQ(counts.granted, counts.releases);
  // No failure is planned here, so each request must have been granted; with the check above, each
  // one was also released.
  EXPECT_EQ(counts.requests, counts.granted);
  // One line per run of "versions": 16 * 20 = 320. The recording's default capacity has to hold
  // that many, since lines past it would be dropped.
  EXPECT_EQ(vexaru::test::diagnosticLines().size(), static_cast<size_t>(kThreads * kRounds));
}

}  // namespace
