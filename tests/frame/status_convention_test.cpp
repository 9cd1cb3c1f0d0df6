// The status convention that every status-chained entry point shares: a negative status on entry
// makes the call do nothing at all, whatever its other arguments, and each argument an entry point
// rejects stores its code by assignment and writes nothing.
#include <gtest/gtest.h>

#include "status_rejections.h"
#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace {

using tolvuxu::reference::Arrays;
using tolvuxu::reference::kRejections;
using tolvuxu::reference::Rejection;
using tolvuxu::reference::sameArrays;

// The entry test comes before every check, so no rejected argument is looked at: the status, the
// arrays and the platform all stay as they were.
TEST(StatusConvention, NegativeStatusOnEntryChangesNothingWhateverIsRejected) {
  // Must outlive the loop, since the request count and the diagnostic lines are read from the
  // recording after every call.
  const vexaru::test::Recording recording;
  for (const Rejection& row : kRejections) {
    SCOPED_TRACE(row.label);
    // Clears what the previous row left, so that requests and lines are counted per call.
    vexaru::test::reset();
    Arrays arrays;
    int32_t status = -1;
    row.call(arrays, &status);
    EXPECT_EQ(status, -1);
    // Compares with a freshly initialised set, so the inputs are covered as well as the outputs.
    EXPECT_TRUE(sameArrays(arrays, Arrays{}));
    // Storage taken and given back within the call would still count as a request.
    EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u);
    // This matters most for the compareVersion rows, which print a line when their check does run
    // and fails.
    EXPECT_TRUE(vexaru::test::diagnosticLines().empty());
  }
}

// Each rejection is entered with a clear and with a positive status, because both let the call go
// ahead to its checks. Diagnostic lines are not compared here, as the failing version checks are
// expected to print one.
TEST(StatusConvention, RejectedArgumentsStoreTheirCodeByAssignment) {
  const vexaru::test::Recording recording;
  for (const Rejection& row : kRejections) {
    // The 7 tells assignment from the alternatives: adding the code would give 7 plus the code,
    // and keeping the first nonzero status would leave 7. With 0 alone, all three give the same
    // result.
    for (int32_t entry : {0, 7}) {
      SCOPED_TRACE(::testing::Message() << row.label << ", entered with " << entry);
      vexaru::test::reset();
      Arrays arrays;
      int32_t status = entry;
      row.call(arrays, &status);
      EXPECT_EQ(status, row.code);
      // The two rows with a count of 2^31 are exempt from the comparison of arrays only; their
      // status and their request count are still checked.
      if (row.writesNothing) {
        EXPECT_TRUE(sameArrays(arrays, Arrays{}));
      }
      // The refusal has to come before any scratch storage is asked for, also for the count of
      // 2^31, where a copy of the samples as doubles would take 2^34 bytes.
      EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u);
    }
  }
}

}  // namespace
