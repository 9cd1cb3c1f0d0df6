// The measurement module's export table: the functions that tolvuxu_measure.h declares, each named
// once in the ELF version script and once in the Windows .def file, and the built module exporting
// exactly those of them whose capability has landed.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/module_exports.h"
#include "support/version_resource.h"
#include "tolvuxu_measure.h"


namespace {

std::string fileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every first capture of `pattern` in `text`, in order, repeats kept.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

// The export macro's own definition (`#define TOLVM_API __declspec(dllexport)`) names no function.
std::vector<std::string> headerFunctions() {
  // A name in parentheses is a function that a macro of its name stands beside.
  return matches(fileText(TOLVUXU_MEASURE_HEADER), std::regex(R"(TOLVM_API[^;(]*\(?\b(tolvm_\w+)\)?\s*\()"));
}

std::vector<std::string> versionScriptNames() {
  const std::string text = fileText(TOLVUXU_MEASURE_MAP);
  const size_t global = text.find("global:");
  const size_t local = text.find("local:");
  if (global == std::string::npos || local == std::string::npos) return {};
  return matches(text.substr(global, local - global), std::regex(R"(\n\s*(\w+)\s*;)"));
}

std::vector<std::string> definitionFileNames() {
  const std::string text = fileText(TOLVUXU_MEASURE_DEF);
  const size_t exports = text.find("EXPORTS");
  if (exports == std::string::npos) return {};
  return matches(text.substr(exports), std::regex(R"(\n[ \t]+([^ \t\r\n;=]+))"));
}

TEST(MeasureExportTable, ListsEveryFunctionOfTheHeaderOnceOnBothSystems) {
  const std::vector<std::string> declared = headerFunctions();
  const std::set<std::string> header(declared.begin(), declared.end());
  ASSERT_GT(header.size(), 30u) << "too few functions read from " << TOLVUXU_MEASURE_HEADER;
  EXPECT_EQ(header.size(), declared.size()) << "a function is declared twice";

  const struct {
    const char* file;
    std::vector<std::string> names;
  } tables[] = {{TOLVUXU_MEASURE_MAP, versionScriptNames()}, {TOLVUXU_MEASURE_DEF, definitionFileNames()}};
  for (const auto& table : tables) {
    SCOPED_TRACE(table.file);
    std::set<std::string> listed;
    for (const std::string& name : table.names) {
      EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
      EXPECT_TRUE(header.count(name)) << name << " is listed but not declared";
    }
    for (const std::string& name : header) EXPECT_TRUE(listed.count(name)) << name << " is declared but not listed";
  }
}

TEST(MeasureExportTable, ModuleExportsTheHeaderFunctionsAndNothingElse) {
  const std::set<std::string> exported = tolvuxu::test::exportedSymbols(TOLVUXU_MEASURE_MODULE_PATH);
  ASSERT_FALSE(exported.empty()) << "no exports read from " << TOLVUXU_MEASURE_MODULE_PATH;
  const std::vector<std::string> declared = headerFunctions();
  const std::set<std::string> header(declared.begin(), declared.end());
  for (const std::string& name : header) EXPECT_TRUE(exported.count(name)) << name << " is not exported";
  for (const std::string& name : exported) EXPECT_TRUE(header.count(name)) << name << " is exported but not declared";
}

#if defined(_WIN32)

// The loader finds a name by binary search: a table out of byte order hides the names past the first
// misplaced one.
TEST(MeasureExportTable, NamesStandInTheOrderTheLoaderSearches) {
  const std::vector<std::string> names = tolvuxu::test::exportDirectoryNames("tolvuxu_measure.dll");
  ASSERT_FALSE(names.empty());
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
}

// The version resource as Windows' version API reads it from the loaded module: the version that
// tolvm_version returns.
TEST(MeasureVersionResource, CarriesTheLibrarysVersion) {
  const std::string version = tolvm_version();
  const tolvuxu::test::VersionResource resource("tolvuxu_measure.dll");
  ASSERT_FALSE(resource.empty()) << "no version resource in tolvuxu_measure.dll";
  const VS_FIXEDFILEINFO* fixed = resource.fixed();
  ASSERT_NE(fixed, nullptr);
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(resource.text("FileVersion"), version);
  EXPECT_EQ(resource.text("OriginalFilename"), "tolvuxu_measure.dll");
}

#endif

}  // namespace
