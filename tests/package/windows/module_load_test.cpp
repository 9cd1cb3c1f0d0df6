// Loading and unloading the built module, as a calibration program that opens it at run time does:
// dlopen and dlclose on ELF systems, LoadLibrary and FreeLibrary on Windows. This program does not
// link the module, so the load and the unload are its own.
#include <gtest/gtest.h>
#include <stdint.h>
#include <time.h>

#include <regex>
#include <string>
#include <vector>

#include "vexaru_test_control.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

namespace platform = vexaru::test;

#if defined(_WIN32)
constexpr char kModuleName[] = "tolvuxu.dll";
constexpr char kConfiguration[] = "tolvuxu/win64U/x64/mingw-w64/release";
void* openModule() { return reinterpret_cast<void*>(LoadLibraryA("tolvuxu.dll")); }
bool closeModule(void* module) { return FreeLibrary(reinterpret_cast<HMODULE>(module)) != 0; }
#else
constexpr char kModuleName[] = "libtolvuxu.so";
#  if defined(__clang__)
constexpr char kConfiguration[] = "tolvuxu/linux64U/x64/clang/release";
#  else
constexpr char kConfiguration[] = "tolvuxu/linux64U/x64/gcc/release";
#  endif
void* openModule() { return dlopen(TOLVUXU_MODULE_PATH, RTLD_NOW | RTLD_LOCAL); }
bool closeModule(void* module) { return dlclose(module) == 0; }
#endif

std::vector<int32_t> phases() {
  std::vector<int32_t> announced;
  for (const platform::EventLogCall& call : platform::eventLogCalls()) announced.push_back(call.phase);
  return announced;
}

TEST(ModuleLoad, LoadAndUnloadAnnounceTheFourPhasesInOrder) {
  const platform::Recording recording;
  void* module = openModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(phases(), (std::vector<int32_t>{0, 2}));

  // The package entry function that the event log was given does nothing in any phase.
  const tPackageEntryFunction entry = platform::eventLogCalls().front().entry;
  ASSERT_NE(entry, nullptr);
  for (int32_t phase = 0; phase <= 5; ++phase) EXPECT_EQ(entry(phase), 0) << "phase " << phase;

  ASSERT_TRUE(closeModule(module));
  EXPECT_EQ(phases(), (std::vector<int32_t>{0, 2, 3, 1}));
  for (const platform::EventLogCall& call : platform::eventLogCalls()) {
    EXPECT_EQ(call.moduleName, kModuleName);
    EXPECT_EQ(call.entryName, "ssMain");
    EXPECT_EQ(call.entry, entry);
    EXPECT_TRUE(std::regex_match(call.buildIdentification,
                                 std::regex(std::string(R"(18\.6\.0f0 \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )") +
                                            kConfiguration)))
        << call.buildIdentification;
  }
  EXPECT_TRUE(platform::logRecords().empty());
  EXPECT_TRUE(platform::diagnosticLines().empty());
}

#if defined(TOLVUXU_SOURCE_DATE_EPOCH)
// A build configured with SOURCE_DATE_EPOCH announces that moment, in UTC, as its date and time.
TEST(ModuleLoad, BuildTimeIsTheSourceDateEpoch) {
  const time_t epoch = static_cast<time_t>(TOLVUXU_SOURCE_DATE_EPOCH);
  char expected[32];
  ASSERT_NE(strftime(expected, sizeof expected, " %Y/%m/%d %H:%M:%S ", gmtime(&epoch)), 0u);
  const platform::Recording recording;
  void* module = openModule();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(closeModule(module));
  ASSERT_FALSE(platform::eventLogCalls().empty());
  EXPECT_NE(platform::eventLogCalls().front().buildIdentification.find(expected), std::string::npos)
      << platform::eventLogCalls().front().buildIdentification << " does not hold" << expected;
}
#endif

}  // namespace
