// Reading the certified NIST StRD data sets (their format: tests/data/nist/README.md). A set counts as
// read only when every line of it is: a file that is missing, empty, cut short or garbled fails the
// reading, so that no accuracy figure can come from data that was not there.
#ifndef TOLVUXU_REFERENCE_NIST_DATA_H
#define TOLVUXU_REFERENCE_NIST_DATA_H

#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tolvuxu::reference {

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

// Reads the data set at `path`, whose observations have `columns` numbers each: it must open, hold its
// "n" line and its "data" line, and exactly n observations after it. Returns what is wrong with the
// file, or nothing when all of it was read.
inline std::string readNistData(const std::string& path, size_t columns, NistData& data) {
  std::ifstream file(path);
  if (!file) return "cannot open " + path;
  std::string line;
  bool dataLineSeen = false;
  size_t lineNumber = 0;
  const auto where = [&] { return path + ":" + std::to_string(lineNumber) + ": "; };
  while (std::getline(file, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!dataLineSeen && (line.empty() || line[0] == '#')) continue;
    std::istringstream words(line);
    std::vector<double> numbers;
    if (dataLineSeen) {
      if (!readNumbers(words, numbers) || numbers.size() != columns) {
        return where() + "not an observation of " + std::to_string(columns) + " numbers: \"" + line + "\"";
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
    if (!readNumbers(words, numbers) || numbers.empty()) return where() + "no number in \"" + line + "\"";
    data.header[key] = numbers;
  }
  const std::vector<double>* count = data.find("n");
  if (count == nullptr || !dataLineSeen) return path + ": no \"n\" line or no \"data\" line";
  if ((*count)[0] < 1 || static_cast<double>(data.observations.size()) != (*count)[0]) {
    std::ostringstream text;
    text << path << ": " << data.observations.size() << " observations, n is " << (*count)[0];
    return text.str();
  }
  return {};
}

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_NIST_DATA_H
