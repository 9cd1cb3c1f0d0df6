// The platform stand-in that the module imports from: version texts, the allocation controls the
// other suites rely on, and the trace a person can watch.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "vexaru.h"
#include "vexaru_test_control.h"

namespace {

namespace platform = vexaru::test;

void setTracing(bool on) {
#if defined(_WIN32)
  _putenv_s("VEXARU_TRACE", on ? "1" : "");  // an empty value removes the variable
#else
  if (on) {
    setenv("VEXARU_TRACE", "1", 1);
  } else {
    unsetenv("VEXARU_TRACE");
  }
#endif
}

TEST(PlatformVersion, TextFormFitsSixteenBytesForEveryField) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0x1260C000u, "18.6.0f0"}, {0x01004000u, "1.0.0a0"}, {0x00000000u, "0.0.0d0"},
      {0x12618005u, "18.6.1b5"}, {0xFFFFFFFFu, "255.15.15f16383"},
  };
  for (const Case& row : cases) {
    char text[tSSVersion::kTextSize + 8];
    memset(text, 'x', sizeof text);
    tSSVersion(row.code).toString(text);
    EXPECT_STREQ(text, row.text);
    EXPECT_EQ(text[tSSVersion::kTextSize], 'x') << "wrote past the 16-byte buffer";
  }
}

TEST(PlatformAllocation, FailuresAreCountedAndStorageIsAlignedForDoubles) {
  platform::reset();
  platform::failAllocation(2);
  void* first = _memNewUsingCRT(24, 0, nullptr);
  int32_t status = 3;
  void* second = _memNewUsingCRT(8, 0, &status);
  void* third = _memNewUsingCRT(8, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(double), 0u);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(status, -50352);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(platform::allocationCounts().liveBytes, 32u);
  _memDelete(first);
  _memDelete(third);

  platform::failAllocationsFrom(1);
  EXPECT_EQ(_memNewUsingCRT(8, 0, nullptr), nullptr);
  EXPECT_EQ(_memNewUsingCRT(8, 0, nullptr), nullptr);
  const platform::AllocationCounts counts = platform::allocationCounts();
  EXPECT_EQ(counts.requests, 5u);
  EXPECT_EQ(counts.refused, 3u);
  EXPECT_EQ(counts.releases, 2u);
  EXPECT_EQ(counts.liveBlocks, 0u);
  EXPECT_EQ(counts.liveBytes, 0u);
  platform::reset();
}

TEST(PlatformText, CallsAreCapturedAndTracedWhenAsked) {
  platform::reset();
  setTracing(true);
  testing::internal::CaptureStderr();
  ssprintf("status = %d, component '%s'\n", -50000, "probe");
  pkgModulePackageEventLog(2, "tolvuxu.dll", "build", "ssMain", nullptr);
  _vxrLogEvent("modtpl8u", "here - ", 10, "", "failed with status %d\n", -3);
  const std::string trace = testing::internal::GetCapturedStderr();
  setTracing(false);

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
  platform::reset();
}

}  // namespace
