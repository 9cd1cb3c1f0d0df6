// The version resource of a loaded DLL as Windows' version API reads it: its fixed part and the
// US-English texts.
#ifndef TOLVUXU_TESTS_VERSION_RESOURCE_H
#define TOLVUXU_TESTS_VERSION_RESOURCE_H

#if defined(_WIN32)
#  include <windows.h>

#  include <string>
#  include <vector>

namespace tolvuxu::test {

class VersionResource {
 public:
  // The resource of the module loaded under `moduleName`; empty when it has none.
  explicit VersionResource(const char* moduleName) {
    char path[MAX_PATH];
    if (GetModuleFileNameA(GetModuleHandleA(moduleName), path, sizeof path) == 0) return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return;
    info_.resize(size);
    if (!GetFileVersionInfoA(path, 0, size, info_.data())) info_.clear();
  }

  bool empty() const { return info_.empty(); }

  // The fixed part, or null.
  const VS_FIXEDFILEINFO* fixed() const {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (empty() || !VerQueryValueA(info_.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) return nullptr;
    return fixed;
  }

  // The language and code page of the first translation: 0x0409 and 1200 for US English in Unicode.
  std::vector<WORD> translation() const {
    WORD* words = nullptr;
    UINT length = 0;
    if (empty() || !VerQueryValueA(info_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&words),
                                   &length) || length < 4) {
      return {};
    }
    return {words[0], words[1]};
  }

  // A US-English text ("FileVersion", "OriginalFilename"); "" when it has none.
  std::string text(const char* name) const {
    char* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (empty() || !VerQueryValueA(info_.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) return "";
    return std::string(value);
  }

 private:
  std::vector<char> info_;
};

}  // namespace tolvuxu::test

#endif  // defined(_WIN32)

#endif  // TOLVUXU_TESTS_VERSION_RESOURCE_H
