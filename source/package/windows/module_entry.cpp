// The module's package and its hook into the operating system's loader, compiled into the module only
// (the test suites that link the library's code directly must not announce phases at their start).
//
// On Windows the runtime's start-up code calls DllMain, which hands each call to the load template;
// after a failed process attach the runtime runs the process detach and the load fails. On ELF systems
// the library's constructor and destructor stand for process attach and detach; threads have no such
// hook there, so phases 4 and 5 do not run.
#include <stdint.h>

#include "build_stamp.h"
#include "frame/version_identity.h"
#include "package/windows/tmplW32.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <stdio.h>
#endif

namespace tolvuxu::internal {
namespace {

// The package entry function: this module has nothing to set up or tear down in any phase.
int32_t ssMain(int32_t /*phase*/) { return 0; }

constexpr char kBuildIdentification[] =
    TOLVUXU_VERSION_TEXT " " TOLVUXU_BUILD_DATE " " TOLVUXU_BUILD_TIME " " TOLVUXU_BUILD_CONFIGURATION;

#if defined(_WIN32)

HMODULE moduleHandle = nullptr;

uint32_t moduleFileName(char* buffer, uint32_t size) { return GetModuleFileNameA(moduleHandle, buffer, size); }

constinit LoadTemplate loadTemplate({"tolvuxu.dll", kBuildIdentification, ssMain, moduleFileName});

#else

// The path by which the dynamic loader opened the object that holds this code.
uint32_t moduleFileName(char* buffer, uint32_t size) {
  Dl_info object;
  if (dladdr(reinterpret_cast<void*>(&ssMain), &object) == 0 || object.dli_fname == nullptr) return 0;
  const int length = snprintf(buffer, size, "%s", object.dli_fname);
  if (length <= 0) return 0;
  return static_cast<uint32_t>(length) < size ? static_cast<uint32_t>(length) : size;
}

constinit LoadTemplate loadTemplate({"libtolvuxu.so", kBuildIdentification, ssMain, moduleFileName});
bool attached = false;

// A failed attach cannot refuse the load here; it is unwound at once, as the Windows runtime does.
__attribute__((constructor)) void attachModule() {
  attached = loadTemplate.handle(kProcessAttach) != 0;
  if (!attached) loadTemplate.handle(kProcessDetach);
}

__attribute__((destructor)) void detachModule() {
  if (attached) loadTemplate.handle(kProcessDetach);
}

#endif

}  // namespace
}  // namespace tolvuxu::internal

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  tolvuxu::internal::moduleHandle = module;
  return tolvuxu::internal::loadTemplate.handle(reason);
}
#endif
