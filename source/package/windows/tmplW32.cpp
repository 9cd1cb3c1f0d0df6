// tmplW32: the module's load and unload template (see tmplW32.h).
#include "package/windows/tmplW32.h"

#include <string.h>

namespace tolvuxu::internal {
namespace {

constexpr const char* kEntryName = "ssMain";
constexpr const char* kLogComponent = "modtpl8u";
constexpr int32_t kLogLevel = 10;

bool failed(int32_t phaseResult) { return phaseResult < 0; }

}  // namespace

int LoadTemplate::handle(uint32_t reason) {
  switch (reason) {
    case kProcessAttach:
      return attachProcess();
    case kProcessDetach:
      detachProcess();
      return 1;
    case kThreadAttach:
      return attachThread();
    case kThreadDetach:
      package_.entry(5);
      return 1;
    default:
      return 1;
  }
}

// A failure returns FALSE at once; the runtime then runs the process detach, which undoes phase 0
// when it had succeeded.
int LoadTemplate::attachProcess() {
  initialized_ = 0;
  started_ = 0;
  announce(0);
  int32_t result = package_.entry(0);
  if (!failed(result)) {
    initialized_ = 1;
    announce(2);
    result = package_.entry(2);
  }
  if (failed(result)) {
    _vxrLogEvent(kLogComponent, ".\\source\\package\\windows\\tmplW32:84 - ", kLogLevel, "",
                 "DllMain(DLL_PROCESS_ATTACH) of %s failed with status %d\n", moduleFileName(), result);
    return 0;
  }
  started_ = 1;
  return 1;
}

// The phases unwind in reverse order, each announced after its entry call; results are not looked at.
void LoadTemplate::detachProcess() {
  if (started_ != 0) {
    package_.entry(3);
    announce(3);
  }
  if (initialized_ != 0) {
    package_.entry(1);
    announce(1);
  }
}

int LoadTemplate::attachThread() {
  const int32_t result = package_.entry(4);
  if (!failed(result)) return 1;
  _vxrLogEvent(kLogComponent, ".\\source\\package\\windows\\tmplW32:94 - ", kLogLevel, "",
               "DllMain(DLL_THREAD_ATTACH) of %s failed with status %d\n", moduleFileName(), result);
  return 0;
}

void LoadTemplate::announce(int32_t phase) const {
  pkgModulePackageEventLog(phase, package_.moduleName, package_.buildIdentification, kEntryName, package_.entry);
}

// The buffer is filled only when a failure is logged. A path cut at the buffer's end may come without
// its NUL (GetModuleFileNameA before Vista), so the last byte is cleared for the log's %s.
const char* LoadTemplate::moduleFileName() {
  if (package_.moduleFileName(moduleFileName_, sizeof moduleFileName_) == 0) {
    strncpy(moduleFileName_, "Unknown", sizeof moduleFileName_);
  }
  moduleFileName_[sizeof moduleFileName_ - 1] = '\0';
  return moduleFileName_;
}

}  // namespace tolvuxu::internal
