// tmplW32: the module's load and unload template.
//
// The operating system's module entry point hands every call to LoadTemplate::handle(). On process
// attach the template announces phases 0 and 2 to the platform's package event log and runs the
// package entry function in each; at process detach it unwinds the phases that succeeded, 3 then 1;
// threads that start or end run phases 4 and 5. A failed attach phase writes one log record naming the
// module's file. The entry function and the file-name lookup come in through ModulePackage, so that
// the tests can drive every path with their own.
#ifndef TOLVUXU_PACKAGE_WINDOWS_TMPLW32_H
#define TOLVUXU_PACKAGE_WINDOWS_TMPLW32_H

#include <stdint.h>
#include <vexaru.h>

namespace tolvuxu::internal {

// Reasons of the module entry point, as Windows numbers them.
enum ModuleEntryReason : uint32_t {
  kProcessDetach = 0,
  kProcessAttach = 1,
  kThreadAttach = 2,
  kThreadDetach = 3,
};

// GetModuleFileNameA's contract: writes the module's path into `buffer` (at most `size` bytes) and
// returns the number of characters written, 0 on failure.
using ModuleFileNameLookup = uint32_t (*)(char* buffer, uint32_t size);

// What the template announces and calls.
struct ModulePackage {
  const char* moduleName;           // the module's file name, as the event log knows it
  const char* buildIdentification;  // "<version> <yyyy/mm/dd> <hh:mm:ss> <configuration>"
  tPackageEntryFunction entry;      // registered as "ssMain"
  ModuleFileNameLookup moduleFileName;
};

class LoadTemplate {
 public:
  // Constant-initialised, so that the module's instance is all zero when mapped and nothing is
  // constructed at load.
  explicit constexpr LoadTemplate(const ModulePackage& package) : package_(package) {}

  // One call of the module entry point; returns 1 (TRUE) or 0 (FALSE, a failed attach).
  int handle(uint32_t reason);

 private:
  int attachProcess();
  void detachProcess();
  int attachThread();
  void announce(int32_t phase) const;
  const char* moduleFileName();

  ModulePackage package_;
  int32_t initialized_ = 0;  // phase 0 succeeded
  int32_t started_ = 0;      // phase 2 succeeded
  char moduleFileName_[260] = {};
};

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_PACKAGE_WINDOWS_TMPLW32_H
