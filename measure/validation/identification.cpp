// The identification of a validation record: what was checked, and on what. Every item is read from
// the running system or from the loaded modules themselves, never from what this library was built
// against, so that the record names the core that the checks below it actually ran on, and the
// measurement library that ran them.
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <string_view>
#include <vector>

#include "frame/processor_features.h"
#include "tolvuxu.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"
#include "validation_record.h"

#if defined(__x86_64__) || defined(__i386__)
#  include <cpuid.h>
#endif

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <gnu/libc-version.h>
#  include <link.h>
#  include <sys/utsname.h>
#endif

namespace tolvuxu::measure::internal::validation {
namespace {

constexpr const char* kNotFound = "not found";

// Any exported function of the core stands for it; the address is the core's own, since this library
// reaches the core through its import table (Windows) or its global offset table.
const void* libraryAddress() { return reinterpret_cast<const void*>(&nTOLVUX100_doubleMean); }

// One of this library's own functions stands for its module.
const void* measureAddress() { return reinterpret_cast<const void*>(&tolvm_validate); }

std::string validationTime() {
  const time_t now = time(nullptr);
  char text[32];
  // gmtime's static result is read at once, on the one thread the command runs on.
  const struct tm* utc = gmtime(&now);
  if (utc == nullptr || strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) return kNotFound;
  return text;
}

std::string hexCode(uint32_t code) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// The path of the file the loader opened for the module that holds `address`.
std::string modulePath(const void* address) {
#if defined(_WIN32)
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module)) {
    return kNotFound;
  }
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return kNotFound;
  return std::string(path, length);
#else
  Dl_info object;
  if (dladdr(address, &object) == 0 || object.dli_fname == nullptr) return kNotFound;
  // The loader names the file as it found it ("bin/../lib/libtolvuxu.so.18" through a program's
  // $ORIGIN); its folder is resolved, but not the file's own name, the soname the loader asked for.
  const std::string found = object.dli_fname;
  const size_t slash = found.rfind('/');
  if (slash == std::string::npos) return found;
  char* folder = realpath(slash == 0 ? "/" : found.substr(0, slash).c_str(), nullptr);
  if (folder == nullptr) return found;
  std::string path = folder;
  free(folder);
  return (path == "/" ? "" : path) + found.substr(slash);
#endif
}

std::string fileContents(const std::string& path) {
  std::string contents;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return contents;
  char buffer[65536];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, file)) > 0;) contents.append(buffer, read);
  fclose(file);
  return contents;
}

bool matchesPattern(std::string_view text, std::string_view pattern) {
  if (text.size() < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// The text the module hands to the platform's package event log when it loads: "<version>
// <yyyy/mm/dd> <hh:mm:ss> <configuration>". The module offers no call that returns it, so it is read
// from the module's file, where it sits as a C string. (On Windows the version resource's Comments
// hold the same date, time and configuration.)
std::string buildIdentification(const std::string& path, const std::string& version) {
  const std::string contents = fileContents(path);
  const std::string opening = version + " ";
  constexpr std::string_view kDateAndTime = "9999/99/99 99:99:99 ";
  for (size_t at = 0; (at = contents.find(opening, at)) != std::string::npos; ++at) {
    const size_t stamp = at + opening.size();
    if (!matchesPattern(std::string_view(contents).substr(stamp), kDateAndTime)) continue;
    size_t end = stamp + kDateAndTime.size();
    while (end < contents.size() && isgraph(static_cast<unsigned char>(contents[end]))) ++end;
    if (end < contents.size() && contents[end] == '\0' && end > stamp + kDateAndTime.size()) {
      return contents.substr(at, end - at);
    }
  }
  return kNotFound;
}

#if !defined(_WIN32)

struct BuildIdSearch {
  uintptr_t address;
  std::string text;
};

// The GNU build-id note of the loaded object that holds `address`: the linker's hash of the module's
// contents, which names one build whatever its file is called.
int findBuildId(struct dl_phdr_info* info, size_t /*size*/, void* data) {
  BuildIdSearch& search = *static_cast<BuildIdSearch*>(data);
  bool holds = false;
  for (size_t i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    holds = holds || (segment.p_type == PT_LOAD && search.address >= start && search.address - start < segment.p_memsz);
  }
  if (!holds) return 0;
  for (size_t i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const char* note = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
    const char* const end = note + segment.p_memsz;
    while (note + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) header;
      memcpy(&header, note, sizeof header);
      const char* name = note + sizeof header;
      const char* description = name + ((header.n_namesz + 3) & ~3u);
      note = description + ((header.n_descsz + 3) & ~3u);
      if (note > end) break;
      if (header.n_type != NT_GNU_BUILD_ID || header.n_namesz != 4 || memcmp(name, "GNU", 4) != 0) continue;
      char digits[3];
      for (size_t k = 0; k < header.n_descsz; ++k) {
        snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(description[k]));
        search.text += digits;
      }
      return 1;
    }
  }
  return 1;
}

std::string gnuBuildId() {
  BuildIdSearch search{reinterpret_cast<uintptr_t>(libraryAddress()), {}};
  dl_iterate_phdr(findBuildId, &search);
  return search.text.empty() ? std::string("none") : search.text;
}

#endif

// The processor's brand string, as cpuid leaves 0x80000002 to 0x80000004 give it.
std::string processorName() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned int registers[12] = {};
  if (static_cast<unsigned int>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000004u) return kNotFound;
  for (unsigned int leaf = 0; leaf < 3; ++leaf) {
    __get_cpuid(0x80000002u + leaf, &registers[4 * leaf], &registers[4 * leaf + 1], &registers[4 * leaf + 2],
                &registers[4 * leaf + 3]);
  }
  char brand[sizeof registers + 1] = {};
  memcpy(brand, registers, sizeof registers);
  std::string text(brand);
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string(kNotFound) : text.substr(first, last - first + 1);
#else
  return kNotFound;
#endif
}

// The core takes its AVX2 loops where processorHasAvx2() holds; this library asks the same question
// of the same compiler runtime, through the core's own header.
std::string vectorPath() {
  return tolvuxu::internal::processorHasAvx2() ? "AVX2: the library takes its AVX2 loops"
                                               : "no AVX2: the library takes its SSE2 loops";
}

#if defined(_WIN32)

// A module's file version, "10.0.19041.1", from its version resource.
std::string fileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return kNotFound;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return kNotFound;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info) {
    return kNotFound;
  }
  char text[64];
  snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(info->dwFileVersionMS)),
           static_cast<unsigned long>(LOWORD(info->dwFileVersionMS)),
           static_cast<unsigned long>(HIWORD(info->dwFileVersionLS)),
           static_cast<unsigned long>(LOWORD(info->dwFileVersionLS)));
  return text;
}

std::string moduleFileName(HMODULE module) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  return length == 0 || length == MAX_PATH ? std::string() : std::string(path, length);
}

// GetProcAddress's result as the function type that converts to every other one.
using AnyFunction = void (*)();
AnyFunction anyFunction(FARPROC function) { return reinterpret_cast<AnyFunction>(function); }

std::string operatingSystem() {
  std::string text = "Windows";
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto rtlGetVersion =
      ntdll == nullptr ? nullptr : reinterpret_cast<RtlGetVersionCall>(anyFunction(GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // RtlGetVersion tells the true version, where GetVersionEx tells what the program's manifest asks.
  if (rtlGetVersion != nullptr && rtlGetVersion(&version) == 0) {
    char numbers[48];
    snprintf(numbers, sizeof numbers, " %lu.%lu.%lu", static_cast<unsigned long>(version.dwMajorVersion),
             static_cast<unsigned long>(version.dwMinorVersion), static_cast<unsigned long>(version.dwBuildNumber));
    text += numbers;
  }
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) text += " x64";
  if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64) text += " arm64";
  using WineGetVersionCall = const char*(CDECL*)();
  const auto wineGetVersion =
      ntdll == nullptr ? nullptr : reinterpret_cast<WineGetVersionCall>(anyFunction(GetProcAddress(ntdll, "wine_get_version")));
  if (wineGetVersion != nullptr) text += std::string(", under Wine ") + wineGetVersion();
  return text;
}

// The C runtime this library is linked to, chosen when mingw-w64 was built: the Universal CRT or the
// system's msvcrt.dll.
std::string cRuntime() {
#  if defined(_UCRT)
  constexpr const char* kRuntime = "ucrtbase.dll";
#  else
  constexpr const char* kRuntime = "msvcrt.dll";
#  endif
  const std::string path = moduleFileName(GetModuleHandleA(kRuntime));
  if (path.empty()) return std::string(kRuntime) + " (not loaded)";
  return std::string(kRuntime) + " " + fileVersion(path) + " (" + path + ")";
}

#else

std::string operatingSystem() {
  struct utsname system;
  if (uname(&system) != 0) return kNotFound;
  return std::string(system.sysname) + " " + system.release + " " + system.version + " " + system.machine;
}

std::string cRuntime() { return std::string("glibc ") + gnu_get_libc_version(); }

#endif

}  // namespace

std::string measureModuleFolder() {
  const std::string path = modulePath(measureAddress());
  const size_t slash = path.find_last_of("\\/");
  if (path == kNotFound || slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<Item> identification(const std::string& caller) {
  const tolvuxu::Version version = tolvuxu::version();
  const tolvuxu::Version oldest = tolvuxu::oldestCompatibleVersion();
  const std::string path = modulePath(libraryAddress());
  std::vector<Item> items = {
      {"tool", "tool", caller},
      {"validated_at", "validated at", validationTime()},
      {"library", "library", path},
      {"version", "library version", version.text()},
      {"code", "version code", hexCode(version.code())},
      {"oldest_compatible", "oldest compatible", oldest.text()},
      {"oldest_compatible_code", "oldest compatible code", hexCode(oldest.code())},
      {"build", "build", buildIdentification(path, version.text())},
  };
#if !defined(_WIN32)
  items.push_back({"build_id", "GNU build-id", gnuBuildId()});
#endif
  items.push_back({"measurement_library", "measurement library",
                   modulePath(measureAddress()) + " (version " + tolvm_version() + ")"});
  items.push_back({"processor", "processor", processorName()});
  items.push_back({"vector_path", "vector loops", vectorPath()});
  items.push_back({"operating_system", "operating system", operatingSystem()});
  items.push_back({"c_runtime", "C runtime", cRuntime()});
  return items;
}

}  // namespace tolvuxu::measure::internal::validation
