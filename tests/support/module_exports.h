// The names a built module lets other modules bind to: read from the dynamic symbol table of the
// shared object (ELF), or from the export directory of the DLL loaded from beside the program
// (Windows), in the directory's order. C++ names come back demangled, as a C++ caller writes them.
#ifndef TOLVUXU_TESTS_MODULE_EXPORTS_H
#define TOLVUXU_TESTS_MODULE_EXPORTS_H

#include <cxxabi.h>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <elf.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tolvuxu::test {

inline std::string demangled(const char* symbol) {
  int result = 0;
  std::unique_ptr<char, decltype(&free)> text(abi::__cxa_demangle(symbol, nullptr, nullptr, &result), &free);
  return result == 0 && text ? std::string(text.get()) : std::string(symbol);
}

#if defined(_WIN32)

// As the loader holds them; empty when the module cannot be loaded.
inline std::vector<std::string> exportDirectoryNames(const char* module) {
  std::vector<std::string> names;
  HMODULE handle = LoadLibraryA(module);
  if (handle == nullptr) return names;
  const auto* base = reinterpret_cast<const unsigned char*>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.Size != 0) {
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    const auto* nameAddresses = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
      names.emplace_back(reinterpret_cast<const char*>(base + nameAddresses[i]));
    }
  }
  FreeLibrary(handle);
  return names;
}

// `module` is the DLL's path in the build; the DLL of that file name beside the program is read.
inline std::set<std::string> exportedSymbols(const char* module) {
  const char* fileName = module;
  for (const char* c = module; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') fileName = c + 1;
  }
  std::set<std::string> names;
  for (const std::string& name : exportDirectoryNames(fileName)) names.insert(demangled(name.c_str()));
  return names;
}

#else

// `module` is the shared object's path. Only defined symbols of global or weak binding and default or
// protected visibility count; the absolute symbol by which the linker names a version of the table
// (TOLVUXU_MEASURE_1) is no export.
inline std::set<std::string> exportedSymbols(const char* module) {
  std::ifstream file(module, std::ios::binary);
  const std::vector<char> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  memcpy(&header, image.data(), sizeof header);
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
  auto section = [&](size_t index) {
    Elf64_Shdr entry;
    memcpy(&entry, image.data() + header.e_shoff + index * header.e_shentsize, sizeof entry);
    return entry;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size; offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      memcpy(&symbol, image.data() + symbols.sh_offset + offset, sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      const int visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx == SHN_ABS || (binding != STB_GLOBAL && binding != STB_WEAK) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) {
        continue;
      }
      names.insert(demangled(image.data() + strings.sh_offset + symbol.st_name));
    }
  }
  return names;
}

#endif

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_MODULE_EXPORTS_H
