// Reading the certified NIST StRD data sets of tests/data/nist (their format: the README there). A
// set counts as read only when every line of it is: a file that is missing, empty, cut short or
// garbled fails the reading, so that no accuracy figure can come from data that was not there.
#ifndef TOLVUXU_TESTS_NIST_DATA_H
#define TOLVUXU_TESTS_NIST_DATA_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tolvuxu::test {

// The folder of the data sets: the checkout's, which the build names, unless the environment variable
// TOLVUXU_NIST_DATA_DIR names another (as the check that the suites refuse broken copies does).
inline std::string nistDataPath(const std::string& set) {
  const char* folder = getenv("TOLVUXU_NIST_DATA_DIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : TOLVUXU_NIST_DATA_DIR) + "/" + set + ".dat";
}

struct NistData {
  // Each line above "data" by its key and its numbers: "n" {36}, "degree" {1}, "certified b0" {value, sd}.
  std::map<std::string, std::vector<double>> header;
  std::vector<std::vector<double>> observations;  // one a line, in the file's order

  const std::vector<double>* find(const std::string& key) const {
    const auto line = header.find(key);
    return line != header.end() ? &line->second : nullptr;
  }
};

// The words of one line as numbers in NIST's spelling; false when a word is not wholly a number.
inline bool readNumbers(std::istringstream& words, std::vector<double>& numbers) {
  std::string word;
  while (words >> word) {
    char* end = nullptr;
    const double number = strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    numbers.push_back(number);
  }
  return true;
}

// Reads one data set whose observations have `columns` numbers each: it must open, hold its "n" line
// and its "data" line, and exactly n observations after it.
inline ::testing::AssertionResult readNistData(const std::string& set, size_t columns, NistData& data) {
  const std::string path = nistDataPath(set);
  std::ifstream file(path);
  if (!file) return ::testing::AssertionFailure() << "cannot open " << path;
  std::string line;
  bool dataLineSeen = false;
  size_t lineNumber = 0;
  while (std::getline(file, line)) {
    ++lineNumber;
    if (!dataLineSeen && (line.empty() || line[0] == '#')) continue;
    std::istringstream words(line);
    std::vector<double> numbers;
    if (dataLineSeen) {
      if (!readNumbers(words, numbers) || numbers.size() != columns) {
        return ::testing::AssertionFailure() << path << ":" << lineNumber << ": not an observation of " << columns
                                             << " numbers: \"" << line << "\"";
      }
      data.observations.push_back(numbers);
      continue;
    }
    std::string key, name;
    words >> key;
    if (key == "data") {
      dataLineSeen = true;
      continue;
    }
    if (key == "certified" && words >> name) key += " " + name;
    if (!readNumbers(words, numbers) || numbers.empty()) {
      return ::testing::AssertionFailure() << path << ":" << lineNumber << ": no number in \"" << line << "\"";
    }
    data.header[key] = numbers;
  }
  const std::vector<double>* count = data.find("n");
  if (count == nullptr || !dataLineSeen) {
    return ::testing::AssertionFailure() << path << ": no \"n\" line or no \"data\" line";
  }
  if ((*count)[0] < 1 || static_cast<double>(data.observations.size()) != (*count)[0]) {
    return ::testing::AssertionFailure() << path << ": " << data.observations.size() << " observations, n is "
                                         << (*count)[0];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_NIST_DATA_H
