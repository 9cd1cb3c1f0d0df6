// The version of this build and the check of a calling component's acceptable range against it.
#include <stdint.h>
#include <vexaru.h>

#include <type_traits>

#include "frame/status.h"
#include "frame/version_identity.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

constexpr uint32_t kCurrentVersionCode = uint32_t{TOLVUXU_VERSION_MAJOR} << 24 | uint32_t{TOLVUXU_VERSION_MINOR} << 20 |
                                         uint32_t{TOLVUXU_VERSION_UPDATE} << 16 | TOLVUXU_VERSION_STAGE_AND_BUILD;
constexpr uint32_t kOldestCompatibleVersionCode = TOLVUXU_OLDEST_COMPATIBLE_VERSION_CODE;

// Callers that bind the version functions by their names, the Python package among them, pass and
// receive a version as the C struct of one 32-bit code, which the C++ ABI makes it only while the class
// is trivially copyable and destructible and of that size.
static_assert(std::is_trivially_copy_constructible_v<tSSVersion> && std::is_trivially_move_constructible_v<tSSVersion> &&
              std::is_trivially_destructible_v<tSSVersion> && sizeof(tSSVersion) == sizeof(uint32_t));

// tSSVersion::toString writes a version's text and its NUL into at most this many bytes.
constexpr int kVersionTextSize = 16;

// Codes order as unsigned 32-bit values, so those of 0x80000000 and above are the newest versions.
// The inverted range is found before either bound is tested; both bounds are inclusive.
int32_t compatibilityOf(uint32_t newest, uint32_t oldest) {
  if (newest < oldest) return kStatusBadVersionRange;
  if (newest < kOldestCompatibleVersionCode) return kStatusLibraryTooNew;
  if (oldest > kCurrentVersionCode) return kStatusLibraryTooOld;
  return 0;
}

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

namespace nTOLVUX100 {

tSSVersion getCurrentVersion(int32_t& /*status: neither read nor written*/) { return tSSVersion(kCurrentVersionCode); }

tSSVersion getOldestCompatibleVersion(int32_t& /*status: neither read nor written*/) {
  return tSSVersion(kOldestCompatibleVersionCode);
}

// A failure is stored first and then printed as stored; the line gives the desired range oldest first,
// although the arguments come newest first.
void compareVersion(const tSSVersion& newest, const tSSVersion& oldest, int32_t& status, const char* component) {
  if (isFailed(&status)) return;
  const int32_t compatibility = compatibilityOf(newest.getCode(), oldest.getCode());
  if (compatibility == 0) return;
  reportFailure(&status, compatibility);

  char newestText[kVersionTextSize];
  char oldestText[kVersionTextSize];
  char currentText[kVersionTextSize];
  char oldestCompatibleText[kVersionTextSize];
  newest.toString(newestText);
  oldest.toString(oldestText);
  tSSVersion(kCurrentVersionCode).toString(currentText);
  tSSVersion(kOldestCompatibleVersionCode).toString(oldestCompatibleText);
  if (component != nullptr) {
    ssprintf("[tolvuxu] version check failed with status = %d. Component '%s' desires the range %s - %s however "
             "the installed range is %s - %s\n",
             status, component, oldestText, newestText, oldestCompatibleText, currentText);
  } else {
    ssprintf("[tolvuxu] version check failed with status = %d. The calling component desires the range %s - %s "
             "however the installed range is %s - %s\n",
             status, oldestText, newestText, oldestCompatibleText, currentText);
  }
}

}  // namespace nTOLVUX100
