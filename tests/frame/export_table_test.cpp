// The module's export table: the entry points of the library's list and nothing else, read from the
// dynamic symbol table of the built module (ELF) or the export directory of the loaded DLL (Windows,
// where the version functions stand under the names that callers built by MSVC ask for).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/module_exports.h"

namespace {

using tolvuxu::test::exportedSymbols;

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

#if defined(_WIN32)

// The loader and GetProcAddress find a name by binary search, so a table out of byte order hides the
// names past the first misplaced one. Given a .def line `internal == exported`, mingw-w64's linker
// orders the table by the internal name, which is why the export tables write `exported = internal`.
TEST(ExportTable, NamesStandInTheOrderTheLoaderSearches) {
  using tolvuxu::test::exportDirectoryNames;
  for (const char* module : {"tolvuxu.dll", "vexaru.dll"}) {
    SCOPED_TRACE(module);
    const std::vector<std::string> names = exportDirectoryNames(module);
    ASSERT_FALSE(names.empty());
    for (size_t i = 1; i < names.size(); ++i) {
      EXPECT_LT(strcmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " before " << names[i];
    }
  }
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
