// The status convention that every status-chained entry point shares: a negative status on entry
// makes the call do nothing at all, whatever its other arguments.
#include <gtest/gtest.h>

#include <functional>

#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace {

struct NullCall {
  const char* entryPoint;
  std::function<void(int32_t*)> callWithNulls;  // every pointer but the status null, counts valid
};

const NullCall kNullCalls[] = {
    {"nTOLVUX100_doubleMean", [](int32_t* s) { nTOLVUX100_doubleMean(nullptr, 4, nullptr, s); }},
    {"nTOLVUX100_int32Mean", [](int32_t* s) { nTOLVUX100_int32Mean(nullptr, 4, nullptr, s); }},
    {"nTOLVUX100_populationStandardDeviation",
     [](int32_t* s) { nTOLVUX100_populationStandardDeviation(nullptr, 4, nullptr, s); }},
    {"nTOLVUX100_doubleDutyCycleWithThreshold",
     [](int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(nullptr, 0.5, 4, nullptr, s); }},
    {"nTOLVUX100_findStateHisto",
     [](int32_t* s) { nTOLVUX100_findStateHisto(nullptr, 4, 4, nullptr, nullptr, nullptr, nullptr, s); }},
    {"nTOLVUX100_genCosWin", [](int32_t* s) { nTOLVUX100_genCosWin(nullptr, 4, nullptr, 2, s); }},
    {"nTOLVUX100_hanning", [](int32_t* s) { nTOLVUX100_hanning(nullptr, 4, s); }},
    {"nTOLVUX100_estimateDC", [](int32_t* s) { nTOLVUX100_estimateDC(nullptr, 4, nullptr, s); }},
    {"nTOLVUX100_estimateACDC", [](int32_t* s) { nTOLVUX100_estimateACDC(nullptr, 4, nullptr, nullptr, s); }},
    {"nTOLVUX100_realFFT", [](int32_t* s) { nTOLVUX100_realFFT(nullptr, 4, 2, s); }},
    {"nTOLVUX100_computeSpectrum", [](int32_t* s) { nTOLVUX100_computeSpectrum(nullptr, 4, s); }},
    {"nTOLVUX100_linearFitCoefFor",
     [](int32_t* s) { nTOLVUX100_linearFitCoefFor(nullptr, nullptr, 4, nullptr, nullptr, s); }},
    {"nTOLVUX100_polyfit", [](int32_t* s) { nTOLVUX100_polyfit(nullptr, nullptr, 4, nullptr, 1, s); }},
};

TEST(StatusConvention, NegativeStatusOnEntryChangesNothingEvenWithNullPointers) {
  const vexaru::test::Recording recording;
  for (const NullCall& row : kNullCalls) {
    int32_t status = -1;
    row.callWithNulls(&status);
    EXPECT_EQ(status, -1) << row.entryPoint;
  }
  EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u);
  EXPECT_TRUE(vexaru::test::diagnosticLines().empty());
}

TEST(StatusConvention, NullPointersStoreNullArgumentByAssignment) {
  for (const NullCall& row : kNullCalls) {
    for (int32_t entry : {0, 7}) {
      int32_t status = entry;
      row.callWithNulls(&status);
      EXPECT_EQ(status, kStatusNullArgument) << row.entryPoint << " entered with " << entry;
    }
  }
}

}  // namespace
