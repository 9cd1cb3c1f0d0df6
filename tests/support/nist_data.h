// The certified NIST StRD data sets of tests/data/nist, read for the accuracy suites.
#ifndef TOLVUXU_TESTS_NIST_DATA_H
#define TOLVUXU_TESTS_NIST_DATA_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "nist_accuracy.h"

namespace tolvuxu::test {

// The folder of the data sets: the checkout's, which the build names, unless the environment variable
// TOLVUXU_NIST_DATA_DIR names another (as the check that the suites refuse broken copies does).
inline std::string nistDataPath(const std::string& set) {
  const char* folder = getenv("TOLVUXU_NIST_DATA_DIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : TOLVUXU_NIST_DATA_DIR) + "/" + set + ".dat";
}

// Reads the set `name` with one of the readers of nist_accuracy.h; fails saying what is wrong.
template <typename Set>
::testing::AssertionResult readNistSet(const std::string& name, std::string (*read)(const std::string&, Set&),
                                       Set& set) {
  const std::string fault = read(nistDataPath(name), set);
  if (!fault.empty()) return ::testing::AssertionFailure() << fault;
  return ::testing::AssertionSuccess();
}

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_NIST_DATA_H
