// The version functions: the installed range, the order of the range checks, the status rule and the
// exact diagnostic line of a failed check, captured through the platform stand-in. On Windows also
// the module's version resource.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tolvuxu.h"
#include "vexaru.h"
#include "vexaru_test_control.h"

#if defined(_WIN32)
#  include <regex>

#  include "support/version_resource.h"
#endif

namespace {

namespace platform = vexaru::test;

// The texts expected below show how a code divides: 8 bits, 4 bits and 4 bits for the three
// numbers, 2 bits for the letter and 14 for the last number. So 0x1260C000 gives 0x12 = 18, 6 and
// 0, then 0xC000 gives the letter f and 0: "18.6.0f0".
constexpr uint32_t kCurrent = 0x1260C000u;
// One step above 0x01003FFF, which prints as 1.0.0d16383: the 14 low bits overflow into the
// letter, and d becomes a.
constexpr uint32_t kOldestCompatible = 0x01004000u;

// The line a failed check issues, with the versions as the stand-in writes them; the installed range
// is "1.0.0a0 - 18.6.0f0".
std::string failureLine(int32_t status, const char* component, const char* oldest, const char* newest) {
  // A null name changes the start of the sentence instead of printing an empty name.
  const std::string who = component != nullptr ? "Component '" + std::string(component) + "'" : "The calling component";
  return "[tolvuxu] version check failed with status = " + std::to_string(status) + ". " + who +
         " desires the range " + oldest + " - " + newest + " however the installed range is 1.0.0a0 - 18.6.0f0\n";
}

// The codes stand newest first, in the parameter order of compareVersion, whereas the texts stand
// oldest first, in the order of the printed line. Take care with this when adding a row.
struct CompareCase {
  const char* label;
  uint32_t newest;
  uint32_t oldest;
  // A negative value here must suppress the check; zero and positive values let it run.
  int32_t statusOnEntry;
  int32_t expectedStatus;
  // Texts of the desired range as the line prints it, oldest first; null when nothing is printed.
  const char* oldestText;
  // Read only when oldestText is set, so both are given or both are null.
  const char* newestText;
};

// The limits are tested from both sides: a newest version of 0x01004000 passes and 0x01003FFF
// fails, an oldest version of 0x1260C000 passes and 0x1260C001 fails. Codes with the top bit set
// would turn negative in a signed comparison and sort below all others.
const CompareCase kCompareCases[] = {
    {"exactly the installed range", kCurrent, kOldestCompatible, 0, 0, nullptr, nullptr},
    {"newest at the oldest compatible version", kOldestCompatible, 0x01000000u, 0, 0, nullptr, nullptr},
    {"newest just below the oldest compatible version", 0x01003FFFu, 0x01000000u, 0, kStatusLibraryTooNew,
     "1.0.0d0", "1.0.0d16383"},
    {"oldest at the current version", 0xFFFFFFFFu, kCurrent, 0, 0, nullptr, nullptr},
    {"oldest just above the current version", 0xFFFFFFFFu, 0x1260C001u, 0, kStatusLibraryTooOld, "18.6.0f1",
     "255.15.15f16383"},
    // Below the oldest compatible version and above the current one as well: the inversion is found first.
    {"inverted range", 0x00000001u, 0xFFFFFFFFu, 0, kStatusBadVersionRange, "255.15.15f16383", "0.0.0d1"},
    // A range of one version is not inverted; at either end of the installed range it passes.
    {"one version: the current one", kCurrent, kCurrent, 0, 0, nullptr, nullptr},
    {"one version: the oldest compatible one", kOldestCompatible, kOldestCompatible, 0, 0, nullptr, nullptr},
    {"one version: between the two", 0x05000000u, 0x05000000u, 0, 0, nullptr, nullptr},
    {"one version below the installed range", 0x01003FFFu, 0x01003FFFu, 0, kStatusLibraryTooNew, "1.0.0d16383",
     "1.0.0d16383"},
    {"one version above the installed range", 0x1260C001u, 0x1260C001u, 0, kStatusLibraryTooOld, "18.6.0f1",
     "18.6.0f1"},
    {"codes from 0x80000000 order as unsigned", 0xFFFFFFFFu, kOldestCompatible, 0, 0, nullptr, nullptr},
    {"codes from 0x80000000 are newer than this build", 0xFFFFFFFFu, 0x80000000u, 0, kStatusLibraryTooOld,
     "128.0.0d0", "255.15.15f16383"},
    {"positive status survives a pass", kCurrent, kOldestCompatible, 3, 3, nullptr, nullptr},
    {"failure replaces a positive status", 0x01003FFFu, 0x01000000u, 3, kStatusLibraryTooNew, "1.0.0d0",
     "1.0.0d16383"},
    {"negative status on entry: nothing is checked", 0x00000001u, 0xFFFFFFFFu, -1, -1, nullptr, nullptr},
};

class VersionTest : public ::testing::Test {
 protected:
  const platform::Recording recording_;
};

TEST_F(VersionTest, CompareChecksTheRangeInOrderAndPrintsTheStoredStatus) {
  // The cast gives both list elements the type const char*; with a bare nullptr the element type
  // could not be deduced.
  for (const char* component : {"calibration step", static_cast<const char*>(nullptr)}) {
    for (const CompareCase& row : kCompareCases) {
      SCOPED_TRACE(std::string(row.label) + (component != nullptr ? ", named component" : ", null component"));
      platform::reset();
      int32_t status = row.statusOnEntry;
      nTOLVUX100::compareVersion(tSSVersion(row.newest), tSSVersion(row.oldest), status, component);
      EXPECT_EQ(status, row.expectedStatus);
      std::vector<std::string> expectedLines;
      if (row.oldestText != nullptr) {
        // The line must carry the code that was just stored, not the status on entry, which is 3
        // in one failing row.
        expectedLines.push_back(failureLine(row.expectedStatus, component, row.oldestText, row.newestText));
      }
      // Comparing the whole list also catches a line too many, or any line where the check passes
      // or is skipped.
      EXPECT_EQ(platform::diagnosticLines(), expectedLines);
    }
  }
}

// Unlike compareVersion, the queries answer even with a negative status, and they leave every
// status as it was.
TEST_F(VersionTest, QueriesReturnTheirVersionWhateverTheStatus) {
  for (int32_t entry : {0, 5, -7}) {
    int32_t status = entry;
    EXPECT_EQ(nTOLVUX100::getCurrentVersion(status).getCode(), kCurrent);
    EXPECT_EQ(status, entry);
    EXPECT_EQ(nTOLVUX100::getOldestCompatibleVersion(status).getCode(), kOldestCompatible);
    EXPECT_EQ(status, entry);
  }
  char text[tSSVersion::kTextSize];
  int32_t status = 0;
  nTOLVUX100::getCurrentVersion(status).toString(text);
  EXPECT_STREQ(text, "18.6.0f0");
  EXPECT_TRUE(platform::diagnosticLines().empty());
}

#if defined(_WIN32)

// The version resource as Windows' version API reads it from the loaded module.
TEST_F(VersionTest, ResourceCarriesTheVersionAndTheBuild) {
  const tolvuxu::test::VersionResource resource("tolvuxu.dll");
  ASSERT_FALSE(resource.empty()) << "no version resource in tolvuxu.dll";
  const VS_FIXEDFILEINFO* fixed = resource.fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, (18u << 16) | 6u);
  EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 49152u);
  EXPECT_EQ(fixed->dwProductVersionMS, (18u << 16) | 6u);
  EXPECT_EQ(fixed->dwProductVersionLS, (0u << 16) | 49152u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(resource.translation(), (std::vector<WORD>{0x0409, 1200}));

  auto text = [&](const char* name) { return resource.text(name); };
  EXPECT_EQ(text("FileVersion"), "18.6.0f0");
  EXPECT_EQ(text("ProductVersion"), "18.6.0f0");
  EXPECT_EQ(text("OriginalFilename"), "tolvuxu.dll");
  EXPECT_EQ(text("InternalName"), "TOLVUX 18.6.0f0");
  EXPECT_TRUE(std::regex_match(text("Comments"),
                               std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}, tolvuxu/win64U/x64/mingw-w64/release)")))
      << text("Comments");
}

#endif

}  // namespace
