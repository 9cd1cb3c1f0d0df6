// The module's export table: the entry points of the library's list and nothing else, read from the
// dynamic symbol table of the built module (ELF) or the export directory of the loaded DLL (Windows,
// where the version functions stand under the names that callers built by MSVC ask for).
#include <cxxabi.h>
#include <gtest/gtest.h>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <elf.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Export {
  const char* name;  // as a C++ caller writes it; on Windows, the version functions as exported
  bool implemented;
};

// The 29 functions of the module. A routine still to be written may be absent, never anything else.
constexpr Export kExports[] = {
    {"nTOLVUX100_doubleMean", true},
    {"tolvDoubleMean", true},
    {"nTOLVUX100_int32Mean", true},
    {"tolvSignedLongMean", true},
    {"nTOLVUX100_populationStandardDeviation", true},
    {"tolvPopulationStandardDeviation", true},
    {"nTOLVUX100_doubleDutyCycleWithThreshold", true},
    {"tolvDoubleDutyCycleWithThreshold", true},
    {"nTOLVUX100_findStateHisto", true},
    {"tolvFindStateHisto", true},
    {"nTOLVUX100_genCosWin", true},
    {"tolvGenCosWin", true},
    {"nTOLVUX100_hanning", true},
    {"tolvHanning", true},
    {"nTOLVUX100_estimateDC", true},
    {"estimateDC", true},
    {"nTOLVUX100_estimateACDC", true},
    {"estimateACDC", true},
    {"nTOLVUX100_realFFT", true},
    {"realFFT", true},
    {"nTOLVUX100_computeSpectrum", true},
    {"computeSpectrum", true},
    {"nTOLVUX100_linearFitCoefFor", true},
    {"linearFitCoefFor", true},
    {"nTOLVUX100_polyfit", true},
    {"polyfit", true},
#if defined(_WIN32)
    {"?getCurrentVersion@nTOLVUX100@@YA?AVtSSVersion@@AEAH@Z", true},
    {"?getOldestCompatibleVersion@nTOLVUX100@@YA?AVtSSVersion@@AEAH@Z", true},
    {"?compareVersion@nTOLVUX100@@YAXAEBVtSSVersion@@0AEAHPEBD@Z", true},
#else
    {"nTOLVUX100::getCurrentVersion(int&)", true},
    {"nTOLVUX100::getOldestCompatibleVersion(int&)", true},
    {"nTOLVUX100::compareVersion(tSSVersion const&, tSSVersion const&, int&, char const*)", true},
#endif
};

std::string demangled(const char* symbol) {
  int result = 0;
  std::unique_ptr<char, decltype(&free)> text(abi::__cxa_demangle(symbol, nullptr, nullptr, &result), &free);
  return result == 0 && text ? std::string(text.get()) : std::string(symbol);
}

#if defined(_WIN32)

// Names in the export directory of a module loaded from beside this program, in the directory's order.
std::vector<std::string> exportDirectoryNames(const char* module) {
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

std::set<std::string> exportedSymbols(const std::string& /*path*/) {
  std::set<std::string> names;
  for (const std::string& name : exportDirectoryNames("tolvuxu.dll")) names.insert(demangled(name.c_str()));
  return names;
}

// The loader and GetProcAddress find a name by binary search, so a table out of byte order hides the
// names past the first misplaced one. Given a .def line `internal == exported`, mingw-w64's linker
// orders the table by the internal name, which is why the export tables write `exported = internal`.
TEST(ExportTable, NamesStandInTheOrderTheLoaderSearches) {
  for (const char* module : {"tolvuxu.dll", "vexaru.dll"}) {
    SCOPED_TRACE(module);
    const std::vector<std::string> names = exportDirectoryNames(module);
    ASSERT_FALSE(names.empty());
    for (size_t i = 1; i < names.size(); ++i) {
      EXPECT_LT(strcmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " before " << names[i];
    }
  }
}

#else

// Names of the symbols that the module defines and lets other modules bind to.
std::set<std::string> exportedSymbols(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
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
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) {
        continue;
      }
      names.insert(demangled(image.data() + strings.sh_offset + symbol.st_name));
    }
  }
  return names;
}

#endif

TEST(ExportTable, HoldsTheImplementedEntryPointsAndNothingElse) {
  const std::set<std::string> exported = exportedSymbols(TOLVUXU_MODULE_PATH);
  ASSERT_FALSE(exported.empty()) << "no dynamic symbols read from " << TOLVUXU_MODULE_PATH;

  std::set<std::string> listed;
  for (const Export& entry : kExports) {
    listed.insert(entry.name);
    if (entry.implemented) {
      EXPECT_TRUE(exported.count(entry.name)) << entry.name << " is not exported";
    }
  }
  EXPECT_EQ(listed.size(), 29u);
  for (const std::string& name : exported) EXPECT_TRUE(listed.count(name)) << name << " is exported but not listed";
}

}  // namespace
