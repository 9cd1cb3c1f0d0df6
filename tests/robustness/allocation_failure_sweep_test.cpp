// Every scratch allocation that a call makes is refused in turn, the first, the second, ... up to the
// number the call makes, once by itself and once with every later one, and under a zero and a positive
// status on entry. Each time the status must become kStatusOutOfMemory (the first error wins, also over
// a later failure the call would have had), the outputs must be what the call leaves on that path, the
// plain entry point must leave the same, and no storage may stay live.
#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace {

namespace platform = vexaru::test;

using Buffers = std::vector<std::vector<double>>;
using tolvuxu::test::sameBits;

constexpr double kUnwritten = -123.0;

// What a buffer holds after a refused allocation: what it held before the call, +0.0, or what the call
// that nothing refused leaves in it.
enum class After { kept, zero, computed };

struct Sweep {
  const char* label;
  Buffers buffers;  // the call's arrays and outputs, as the caller hands them in
  std::function<void(Buffers&, int32_t*)> statusChained;
  std::function<void(Buffers&)> plain;
  int32_t unrefusedStatus;                // the status of the call nothing refuses, from an entry of 0
  std::vector<std::vector<After>> byRefusal;  // for the first, second, ... allocation refused: each buffer
};

std::vector<double> ramp(size_t n, double start, double step) {
  std::vector<double> values(n);
  for (size_t i = 0; i < n; ++i) values[i] = start + step * static_cast<double>(i);
  return values;
}

const std::vector<double> kSamples = {1.5, -2.0, 0.25, 4.0, 3.5, -1.0, 0.0, 2.0};
const std::vector<double> kX = {0, 1, 2, 3, 4, 5};
const std::vector<double> kY = {1.0, 2.5, 7.0, 14.5, 25.0, 38.5};

const std::vector<Sweep>& sweeps() {
  static const std::vector<Sweep> table = {
      {"cosine window, three terms",
       {ramp(9, 1.0, 0.5), {0.42, 0.5, 0.08}},
       [](Buffers& b, int32_t* s) { nTOLVUX100_genCosWin(b[0].data(), 9, b[1].data(), 3, s); },
       [](Buffers& b) { tolvGenCosWin(b[0].data(), 9, b[1].data(), 3); },
       0,
       {{After::kept, After::kept}}},
      {"Hanning window",
       {kSamples},
       [](Buffers& b, int32_t* s) { nTOLVUX100_hanning(b[0].data(), 8, s); },
       [](Buffers& b) { tolvHanning(b[0].data(), 8); },
       0,
       {{After::kept}}},
      {"DC level: the copy, then the window's scratch",
       {kSamples, {kUnwritten}},
       [](Buffers& b, int32_t* s) { nTOLVUX100_estimateDC(b[0].data(), 8, &b[1][0], s); },
       [](Buffers& b) { estimateDC(b[0].data(), 8, &b[1][0]); },
       0,
       {{After::kept, After::kept}, {After::kept, After::zero}}},
      {"AC and DC levels: the copy, then each window's scratch",
       {kSamples, {kUnwritten}, {kUnwritten}},
       [](Buffers& b, int32_t* s) { nTOLVUX100_estimateACDC(b[0].data(), 8, &b[1][0], &b[2][0], s); },
       [](Buffers& b) { estimateACDC(b[0].data(), 8, &b[1][0], &b[2][0]); },
       0,
       {{After::kept, After::zero, After::kept},
        {After::kept, After::zero, After::zero},
        {After::kept, After::zero, After::computed}}},
      {"power spectrum",
       {ramp(16, -3.0, 0.75)},
       [](Buffers& b, int32_t* s) { nTOLVUX100_computeSpectrum(b[0].data(), 16, s); },
       [](Buffers& b) { computeSpectrum(b[0].data(), 16); },
       0,
       {{After::kept}}},
      {"polynomial fit: the design matrix, then the right-hand side",
       {kX, kY, {kUnwritten, kUnwritten, kUnwritten}},
       [](Buffers& b, int32_t* s) { nTOLVUX100_polyfit(b[0].data(), b[1].data(), 6, b[2].data(), 2, s); },
       [](Buffers& b) { polyfit(b[0].data(), b[1].data(), 6, b[2].data(), 2); },
       0,
       {{After::kept, After::kept, After::kept}, {After::kept, After::kept, After::kept}}},
      // Order -1 asks for no coefficient: only the right-hand side is allocated, and the call that is
      // not refused fails later, in the triangularization; refused, the earlier failure is the one kept.
      {"polynomial fit of order -1: the right-hand side alone",
       {kX, kY, {kUnwritten}},
       [](Buffers& b, int32_t* s) { nTOLVUX100_polyfit(b[0].data(), b[1].data(), 6, b[2].data(), -1, s); },
       [](Buffers& b) { polyfit(b[0].data(), b[1].data(), 6, b[2].data(), -1); },
       kStatusNullArgument,
       {{After::kept, After::kept, After::kept}}},
      // One status word through a calibration step's calls: once a scratch allocation is refused,
      // every later call does nothing, and the results before it stand.
      {"one status through AC and DC, spectrum, fit and window",
       {kSamples, {kUnwritten}, {kUnwritten}, ramp(8, 0.5, 1.0), {kUnwritten, kUnwritten}, kSamples},
       [](Buffers& b, int32_t* s) {
         nTOLVUX100_estimateACDC(b[0].data(), 8, &b[1][0], &b[2][0], s);
         nTOLVUX100_computeSpectrum(b[3].data(), 8, s);
         nTOLVUX100_polyfit(kX.data(), kY.data(), 6, b[4].data(), 1, s);
         nTOLVUX100_hanning(b[5].data(), 8, s);
       },
       nullptr,
       0,
       {{After::kept, After::zero, After::kept, After::kept, After::kept, After::kept},
        {After::kept, After::zero, After::zero, After::kept, After::kept, After::kept},
        {After::kept, After::zero, After::computed, After::kept, After::kept, After::kept},
        {After::kept, After::computed, After::computed, After::kept, After::kept, After::kept},
        {After::kept, After::computed, After::computed, After::computed, After::kept, After::kept},
        {After::kept, After::computed, After::computed, After::computed, After::kept, After::kept},
        {After::kept, After::computed, After::computed, After::computed, After::computed, After::kept}}},
  };
  return table;
}

struct Refusal {
  uint64_t nth;
  bool persistent;

  void arm() const {
    platform::reset();
    if (persistent) {
      platform::failAllocationsFrom(nth);
    } else {
      platform::failAllocation(nth);
    }
  }
  std::string describe() const {
    return "allocation " + std::to_string(nth) + (persistent ? " and every later one" : " alone") + " refused";
  }
};

void expectBuffers(const Buffers& expected, const Buffers& actual, const char* what) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t b = 0; b < expected.size(); ++b) {
    ASSERT_EQ(expected[b].size(), actual[b].size());
    for (size_t i = 0; i < expected[b].size(); ++i) {
      EXPECT_TRUE(sameBits(expected[b][i], actual[b][i])) << what << ": buffer " << b << " element " << i;
    }
  }
}

Buffers expectedAfter(const Sweep& row, const std::vector<After>& after, const Buffers& computed) {
  Buffers expected = row.buffers;
  for (size_t b = 0; b < expected.size(); ++b) {
    if (after[b] == After::zero) expected[b].assign(expected[b].size(), 0.0);
    if (after[b] == After::computed) expected[b] = computed[b];
  }
  return expected;
}

TEST(AllocationFailureSweep, EveryRefusedAllocationEndsInOutOfMemoryWithTheOutputsOfItsPath) {
  const platform::Recording recording;
  for (const Sweep& row : sweeps()) {
    SCOPED_TRACE(row.label);
    platform::reset();
    Buffers computed = row.buffers;
    int32_t status = 0;
    row.statusChained(computed, &status);
    ASSERT_EQ(status, row.unrefusedStatus);
    ASSERT_EQ(platform::allocationCounts().requests, row.byRefusal.size()) << "allocations of the call";
    ASSERT_EQ(platform::allocationCounts().liveBlocks, 0u);

    for (uint64_t nth = 1; nth <= row.byRefusal.size(); ++nth) {
      const Buffers expected = expectedAfter(row, row.byRefusal[nth - 1], computed);
      for (bool persistent : {false, true}) {
        const Refusal refusal{nth, persistent};
        SCOPED_TRACE(refusal.describe());
        for (int32_t entry : {0, 7}) {
          Buffers buffers = row.buffers;
          status = entry;
          refusal.arm();
          row.statusChained(buffers, &status);
          EXPECT_EQ(status, kStatusOutOfMemory) << "entered with " << entry;
          const platform::AllocationCounts counts = platform::allocationCounts();
          EXPECT_EQ(counts.refused, persistent ? counts.requests - nth + 1 : 1u);
          EXPECT_EQ(counts.liveBlocks, 0u);
          expectBuffers(expected, buffers, "status-chained");
        }
        if (row.plain) {
          Buffers buffers = row.buffers;
          refusal.arm();
          row.plain(buffers);
          EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u);
          expectBuffers(expected, buffers, "plain");
        }
      }
    }
  }
}

}  // namespace
