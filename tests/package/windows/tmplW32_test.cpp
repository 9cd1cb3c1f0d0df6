// The load and unload template driven with an entry function of the tests' own, which records each
// call in one trace with the event log calls that the platform stand-in received before it, and
// fails in the phase a test chooses.
#include "package/windows/tmplW32.h"

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "vexaru_test_control.h"

namespace {

using tolvuxu::internal::kProcessAttach;
using tolvuxu::internal::kProcessDetach;
using tolvuxu::internal::kThreadAttach;
using tolvuxu::internal::kThreadDetach;
using tolvuxu::internal::LoadTemplate;
using tolvuxu::internal::ModulePackage;
namespace platform = vexaru::test;

constexpr char kModulePath[] = "C:\\calibration\\bin\\tolvuxu.dll";
constexpr char kBuildIdentification[] = "18.6.0f0 2024/03/05 07:08:09 tolvuxu/win64U/x64/test/release";

std::vector<std::string> trace;
size_t eventLogCallsTraced = 0;
std::map<int32_t, int32_t> results;  // the entry function's result by phase; 0 for any other

void traceEventLogCalls() {
  const std::vector<platform::EventLogCall> calls = platform::eventLogCalls();
  for (; eventLogCallsTraced < calls.size(); ++eventLogCallsTraced) {
    trace.push_back("event log " + std::to_string(calls[eventLogCallsTraced].phase));
  }
}

int32_t recordingEntry(int32_t phase) {
  traceEventLogCalls();
  trace.push_back("entry " + std::to_string(phase));
  const auto result = results.find(phase);
  return result != results.end() ? result->second : 0;
}

uint32_t pathLookup(char* buffer, uint32_t size) {
  strncpy(buffer, kModulePath, size);
  return static_cast<uint32_t>(strlen(kModulePath));
}

// A failed GetModuleFileNameA may leave anything in the buffer.
uint32_t failingLookup(char* buffer, uint32_t size) {
  memset(buffer, '#', size);
  return 0;
}

// GetModuleFileNameA of Windows XP: a path cut at the buffer's size comes without its NUL.
uint32_t truncatingLookup(char* buffer, uint32_t size) {
  memset(buffer, 'p', size);
  return size;
}

class LoadTemplateTest : public ::testing::Test {
 protected:
  const platform::Recording recording_;

  void SetUp() override {
    trace.clear();
    eventLogCallsTraced = 0;
    results.clear();
  }

  LoadTemplate makeTemplate(tolvuxu::internal::ModuleFileNameLookup lookup = pathLookup) {
    return LoadTemplate(ModulePackage{"tolvuxu.dll", kBuildIdentification, recordingEntry, lookup});
  }

  static std::vector<std::string> finishedTrace() {
    traceEventLogCalls();
    return trace;
  }

  static void expectOneLogRecord(const char* location, const std::string& message) {
    const std::vector<platform::LogRecord> records = platform::logRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].component, "modtpl8u");
    EXPECT_EQ(records[0].location, location);
    EXPECT_EQ(records[0].level, 10);
    EXPECT_EQ(records[0].text, "");
    EXPECT_EQ(records[0].message, message);
  }

  static void expectOneProcessAttachRecord(const std::string& moduleName, int32_t status) {
    expectOneLogRecord(".\\source\\package\\windows\\tmplW32:84 - ",
                       "DllMain(DLL_PROCESS_ATTACH) of " + moduleName + " failed with status " + std::to_string(status) +
                           "\n");
  }
};

TEST_F(LoadTemplateTest, LoadAnnouncesEachPhaseBeforeItsEntryCallAndUnloadAfter) {
  results = {{0, 1}, {2, 7}};  // positive results are success
  LoadTemplate module = makeTemplate();
  EXPECT_EQ(module.handle(kProcessAttach), 1);
  EXPECT_EQ(finishedTrace(), (std::vector<std::string>{"event log 0", "entry 0", "event log 2", "entry 2"}));
  EXPECT_EQ(module.handle(kProcessDetach), 1);
  EXPECT_EQ(finishedTrace(), (std::vector<std::string>{"event log 0", "entry 0", "event log 2", "entry 2", "entry 3",
                                                       "event log 3", "entry 1", "event log 1"}));
  for (const platform::EventLogCall& call : platform::eventLogCalls()) {
    EXPECT_EQ(call.moduleName, "tolvuxu.dll");
    EXPECT_EQ(call.buildIdentification, kBuildIdentification);
    EXPECT_EQ(call.entryName, "ssMain");
    EXPECT_EQ(call.entry, &recordingEntry);
  }
  EXPECT_TRUE(platform::logRecords().empty());
}

TEST_F(LoadTemplateTest, ThreadsRunTheirPhasesWithoutTheEventLog) {
  LoadTemplate module = makeTemplate();
  EXPECT_EQ(module.handle(kThreadAttach), 1);
  EXPECT_EQ(module.handle(kThreadDetach), 1);
  EXPECT_EQ(module.handle(7), 1);  // a reason the template does not know: nothing happens
  EXPECT_EQ(finishedTrace(), (std::vector<std::string>{"entry 4", "entry 5"}));
  EXPECT_TRUE(platform::logRecords().empty());

  results = {{4, -9}, {5, -9}};
  EXPECT_EQ(module.handle(kThreadAttach), 0);
  EXPECT_EQ(module.handle(kThreadDetach), 1);  // a failed detach is ignored
  expectOneLogRecord(".\\source\\package\\windows\\tmplW32:94 - ",
                     std::string("DllMain(DLL_THREAD_ATTACH) of ") + kModulePath + " failed with status -9\n");
  EXPECT_TRUE(platform::eventLogCalls().empty());
}

// After a failed attach the runtime runs the process detach at once; it undoes only what succeeded.
TEST_F(LoadTemplateTest, FailureInPhaseZeroLogsOnceAndUnwindsNothing) {
  results = {{0, -3}};
  LoadTemplate module = makeTemplate();
  EXPECT_EQ(module.handle(kProcessAttach), 0);
  EXPECT_EQ(module.handle(kProcessDetach), 1);
  EXPECT_EQ(finishedTrace(), (std::vector<std::string>{"event log 0", "entry 0"}));
  expectOneProcessAttachRecord(kModulePath, -3);
}

TEST_F(LoadTemplateTest, FailureInPhaseTwoLogsAndUnwindsPhaseOneOnly) {
  results = {{2, -50000}};
  LoadTemplate module = makeTemplate();
  EXPECT_EQ(module.handle(kProcessAttach), 0);
  EXPECT_EQ(module.handle(kProcessDetach), 1);
  EXPECT_EQ(finishedTrace(), (std::vector<std::string>{"event log 0", "entry 0", "event log 2", "entry 2", "entry 1",
                                                       "event log 1"}));
  expectOneProcessAttachRecord(kModulePath, -50000);
}

// A load that follows an earlier one in the same mapping starts again from phase 0 with both flags
// cleared, whatever the earlier one left set (the unload does not clear them): a load that then fails
// in phase 0 is unwound by an unload that runs nothing.
struct EarlierLoad {
  const char* label;
  std::map<int32_t, int32_t> results;
  bool unloaded;
};

const EarlierLoad kEarlierLoads[] = {
    {"a failure in phase 2, not yet unwound", {{2, -1}}, false},
    {"a failure in phase 2, unwound", {{2, -1}}, true},
    {"a load and an unload", {}, true},
};

TEST_F(LoadTemplateTest, AttachStartsFromClearedFlags) {
  for (const EarlierLoad& row : kEarlierLoads) {
    SCOPED_TRACE(row.label);
    SetUp();
    results = row.results;
    LoadTemplate module = makeTemplate();
    EXPECT_EQ(module.handle(kProcessAttach), row.results.empty() ? 1 : 0);
    if (row.unloaded) {
      EXPECT_EQ(module.handle(kProcessDetach), 1);
    }
    results = {{0, -1}};
    traceEventLogCalls();
    trace.clear();
    EXPECT_EQ(module.handle(kProcessAttach), 0);
    EXPECT_EQ(module.handle(kProcessDetach), 1);
    EXPECT_EQ(finishedTrace(), (std::vector<std::string>{"event log 0", "entry 0"}));
  }
}

TEST_F(LoadTemplateTest, LogRecordNamesUnknownWhenTheModulePathCannotBeHad) {
  results = {{0, -3}};
  LoadTemplate module = makeTemplate(failingLookup);
  EXPECT_EQ(module.handle(kProcessAttach), 0);
  expectOneProcessAttachRecord("Unknown", -3);
}

// The path is printed with %s, so a path that fills the buffer is cut before its last byte.
TEST_F(LoadTemplateTest, LogRecordStaysWithinTheBufferForAPathWithoutItsEnd) {
  results = {{0, -3}};
  LoadTemplate module = makeTemplate(truncatingLookup);
  EXPECT_EQ(module.handle(kProcessAttach), 0);
  expectOneProcessAttachRecord(std::string(259, 'p'), -3);
}

}  // namespace
