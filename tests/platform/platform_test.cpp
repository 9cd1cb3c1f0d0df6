// The platform stand-in that the module imports from: version texts, the allocation controls the
// other suites rely on, and the trace a person can watch.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "vexaru.h"
#include "vexaru_test_control.h"

namespace {

namespace platform = vexaru::test;

TEST(PlatformVersion, TextFormFitsSixteenBytesForEveryField) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  // The rows fix the layout as 8, 4, 4, 2 and 14 bits from the top. 0x12618005 splits into 0x12 =
  // 18, 6, 1, the two bits 10 for 'b', and 5, which gives 18.6.1b5. The all-ones code gives the
  // longest text, 15 characters, which fills 16 bytes with its terminator.
  const Case cases[] = {
      {0x1260C000u, "18.6.0f0"}, {0x01004000u, "1.0.0a0"}, {0x00000000u, "0.0.0d0"},
      {0x12618005u, "18.6.1b5"}, {0xFFFFFFFFu, "255.15.15f16383"},
  };
  for (const Case& row : cases) {
    // The eight extra bytes hold 'x' beforehand, so a terminator or digit written one place too
    // far shows at index kTextSize without leaving the array.
    char text[tSSVersion::kTextSize + 8];
    memset(text, 'x', sizeof text);
    tSSVersion(row.code).toString(text);
    EXPECT_STREQ(text, row.text);
    EXPECT_EQ(text[tSSVersion::kTextSize], 'x') << "wrote past the 16-byte buffer";
  }
}

TEST(PlatformAllocation, FailuresAreCountedAndStorageIsAlignedForDoubles) {
  // The recording must exist before a failure is planned, because planning one outside a recording
  // aborts.
  const platform::Recording recording;
  platform::failAllocation(2);
  void* first = _memNewUsingCRT(24, 0, nullptr);
  // The status enters positive, which shows that a refusal replaces a positive status as well as
  // zero.
  int32_t status = 3;
  void* second = _memNewUsingCRT(8, 0, &status);
  void* third = _memNewUsingCRT(8, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(double), 0u);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(status, -50352);
  EXPECT_NE(third, nullptr);
  // 24 + 8 = 32: the refused request of 8 bytes adds nothing to the live total.
  EXPECT_EQ(platform::allocationCounts().liveBytes, 32u);
  _memDelete(first);
  _memDelete(third);

  // Unlike the single refusal above, this plan stays in force, so both requests that follow get
  // null.
  platform::failAllocationsFrom(1);
  EXPECT_EQ(_memNewUsingCRT(8, 0, nullptr), nullptr);
  EXPECT_EQ(_memNewUsingCRT(8, 0, nullptr), nullptr);
  const platform::AllocationCounts counts = platform::allocationCounts();
  // A refused request still counts as a request: three above and two here make 5, of which 1 + 2
  // were refused.
  EXPECT_EQ(counts.requests, 5u);
  EXPECT_EQ(counts.refused, 3u);
  EXPECT_EQ(counts.releases, 2u);
  EXPECT_EQ(counts.liveBlocks, 0u);
  EXPECT_EQ(counts.liveBytes, 0u);
}

TEST(PlatformText, CallsAreCapturedAndTracedWhenAsked) {
  const platform::Recording recording;
  platform::setTracing(true);
  testing::internal::CaptureStderr();
  ssprintf("status = %d, component '%s'\n", -50000, "probe");
  pkgModulePackageEventLog(2, "tolvuxu.dll", "build", "ssMain", nullptr);
  _vxrLogEvent("modtpl8u", "here - ", 10, "", "failed with status %d\n", -3);
  const std::string trace = testing::internal::GetCapturedStderr();
  platform::setTracing(false);

  EXPECT_EQ(platform::diagnosticLines(), std::vector<std::string>{"status = -50000, component 'probe'\n"});
  ASSERT_EQ(platform::eventLogCalls().size(), 1u);
  EXPECT_EQ(platform::eventLogCalls()[0].phase, 2);
  EXPECT_EQ(platform::eventLogCalls()[0].entryName, "ssMain");
  ASSERT_EQ(platform::logRecords().size(), 1u);
  EXPECT_EQ(platform::logRecords()[0].message, "failed with status -3\n");
  EXPECT_EQ(platform::logRecords()[0].level, 10);
  EXPECT_NE(trace.find("pkgModulePackageEventLog phase=2 module=tolvuxu.dll"), std::string::npos) << trace;
  EXPECT_NE(trace.find("_vxrLogEvent component=modtpl8u"), std::string::npos) << trace;
  EXPECT_NE(trace.find("status = -50000, component 'probe'"), std::string::npos) << trace;
}

// One call of each operation that a recording keeps a record of.
void callEveryRecordedOperation(uint64_t bytes) {
  // The block is released at once, so a call adds one request and one release and leaves nothing
  // live.
  _memDelete(_memNewUsingCRT(bytes, 0, nullptr));
  ssprintf("status = %d, component '%s'\n", -50000, "probe");
  pkgModulePackageEventLog(2, "tolvuxu.dll", "build", "ssMain", nullptr);
  _vxrLogEvent("modtpl8u", "here - ", 10, "", "failed with status %d\n", -3);
}

// A process that loads the module keeps nothing of its calls: no count, size, line or record.
TEST(PlatformRecording, NothingIsKeptOutsideARecording) {
  testing::internal::CaptureStderr();
  for (uint64_t call = 1; call <= 10000; ++call) callEveryRecordedOperation(8 * call);
  testing::internal::GetCapturedStderr();
  const platform::AllocationCounts counts = platform::allocationCounts();
  EXPECT_EQ(counts.requests, 0u);
  EXPECT_EQ(counts.releases, 0u);
  // Live blocks outlast a recording when they leak, so this zero also relies on earlier tests in
  // the same process having released theirs.
  EXPECT_EQ(counts.liveBlocks, 0u);
  EXPECT_TRUE(platform::requestedSizes().empty());
  EXPECT_TRUE(platform::diagnosticLines().empty());
  EXPECT_TRUE(platform::eventLogCalls().empty());
  EXPECT_TRUE(platform::logRecords().empty());
}

TEST(PlatformRecording, ARecordingKeepsAtMostItsCapacityAndForgetsAtItsEnd) {
  {
    const platform::Recording recording(3);
    testing::internal::CaptureStderr();
    for (uint64_t call = 1; call <= 5; ++call) callEveryRecordedOperation(8 * call);
    testing::internal::GetCapturedStderr();
    // The oldest records are the ones kept: the sizes 32 and 40 of rounds four and five are
    // dropped.
    EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{8, 16, 24}));
    EXPECT_EQ(platform::diagnosticLines().size(), 3u);
    EXPECT_EQ(platform::eventLogCalls().size(), 3u);
    EXPECT_EQ(platform::logRecords().size(), 3u);
    EXPECT_EQ(platform::droppedRecords(), 8u) << "two of each of the four kinds";
    EXPECT_EQ(platform::allocationCounts().requests, 5u) << "the counts go on past the capacity";
    EXPECT_EQ(platform::allocationCounts().releases, 5u);
  }
  // The recording ended with the block above, and its counts and records went with it.
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
  EXPECT_TRUE(platform::requestedSizes().empty());
  EXPECT_TRUE(platform::diagnosticLines().empty());
  EXPECT_EQ(platform::droppedRecords(), 0u);
}

// A block stays with the recording that granted it, or with none: released in another, or after the
// recording ended, it leaves the live totals right.
TEST(PlatformRecording, BlocksCountOnlyWhereARecordingGrantedThem) {
  void* before = _memNewUsingCRT(40, 0, nullptr);
  void* during = nullptr;
  {
    const platform::Recording recording;
    // If this release were charged to the recording, the live totals below would be short by one
    // block and 40 bytes.
    _memDelete(before);
    during = _memNewUsingCRT(24, 0, nullptr);
    const platform::AllocationCounts counts = platform::allocationCounts();
    EXPECT_EQ(counts.releases, 0u) << "a block granted outside the recording";
    EXPECT_EQ(counts.liveBlocks, 1u);
    EXPECT_EQ(counts.liveBytes, 24u);
  }
  EXPECT_EQ(platform::allocationCounts().liveBlocks, 1u) << "a leak stays visible after the recording";
  // The recording is over, yet this release still takes the block off the live totals that it was
  // granted under.
  _memDelete(during);
  EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u);
  EXPECT_EQ(platform::allocationCounts().liveBytes, 0u);
}

#if GTEST_HAS_DEATH_TEST
// A failure planned where nothing counts the requests would never come: the suite is stopped instead.
TEST(PlatformRecordingDeathTest, PlanningAFailureOutsideARecordingAborts) {
  // The statement runs in a child process, so its abort does not end the suite; the text is
  // matched against what the child writes to stderr.
  EXPECT_DEATH(platform::failAllocation(1), "failAllocation outside a recording");
  EXPECT_DEATH(platform::failAllocationsFrom(1), "failAllocationsFrom outside a recording");
}
#endif

}  // namespace
