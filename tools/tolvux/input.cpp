#include "input.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "failure.h"
#include "numbers.h"

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace tolvux::internal {
namespace {

// The size of a regular file, the only kind of stream whose size is known before it is read.
size_t regularFileSize(FILE* file) {
#if defined(_WIN32)
  struct _stat64 information;
  if (_fstat64(_fileno(file), &information) == 0 && (information.st_mode & _S_IFREG) != 0) {
    return static_cast<size_t>(information.st_size);
  }
#else
  struct stat information;
  if (fstat(fileno(file), &information) == 0 && S_ISREG(information.st_mode)) {
    return static_cast<size_t>(information.st_size);
  }
#endif
  return 0;
}

// The rest of the stream in one string: in one read when it is a regular file, else in chunks of
// growing size (a pipe, a terminal).
std::string readAll(FILE* file, const std::string& name) {
  // One byte more than the size, so that a full read shows the end of the file was reached.
  size_t capacity = std::max(regularFileSize(file) + 1, size_t{1} << 16);
  std::string text;
  size_t used = 0;
  for (;; capacity *= 2) {
    text.resize(capacity);
    used += fread(text.data() + used, 1, capacity - used, file);
    if (used < capacity) break;
  }
  if (ferror(file)) throw Failure(kExitBadInput, name + ": cannot be read: " + strerror(errno));
  text.resize(used);
  return text;
}

enum class CharacterClass : unsigned char { kNumber, kSeparator, kNewLine, kComment };

constexpr std::array<CharacterClass, 256> kCharacterClasses = [] {
  std::array<CharacterClass, 256> classes{};
  for (unsigned char c : {' ', '\t', '\r', '\v', '\f', ','}) classes[c] = CharacterClass::kSeparator;
  classes['\n'] = CharacterClass::kNewLine;
  classes['#'] = CharacterClass::kComment;
  return classes;
}();

CharacterClass classOf(char c) { return kCharacterClasses[static_cast<unsigned char>(c)]; }

std::string place(const Input& input, int64_t line) { return input.name + ":" + std::to_string(line); }

// Calls onNumber(line, field, value) for every number, its field counted from 0 on each line, and
// onLineEnd(line, fields) at the end of every line, the last one included. Returns the number of the
// last line that holds anything.
template <typename OnNumber, typename OnLineEnd>
int64_t scan(const Input& input, OnNumber onNumber, OnLineEnd onLineEnd) {
  const char* p = input.text.data();
  const char* const end = p + input.text.size();
  int64_t line = 1;
  int64_t field = 0;
  while (p != end) {
    switch (classOf(*p)) {
      case CharacterClass::kSeparator:
        ++p;
        break;
      case CharacterClass::kNewLine:
        onLineEnd(line, field);
        ++line;
        field = 0;
        ++p;
        break;
      case CharacterClass::kComment: {
        const void* newLine = memchr(p, '\n', static_cast<size_t>(end - p));
        p = newLine != nullptr ? static_cast<const char*>(newLine) : end;
        break;
      }
      case CharacterClass::kNumber: {
        const char* const start = p;
        while (p != end && classOf(*p) == CharacterClass::kNumber) ++p;
        const std::string_view token(start, static_cast<size_t>(p - start));
        const ParsedNumber number = parseNumber(token);
        if (number.error == NumberError::kNotANumber) {
          throw Failure(kExitBadInput, place(input, line) + ": " + quoted(token) + " is not a number");
        }
        if (number.error == NumberError::kOutOfRange) {
          throw Failure(kExitBadInput, place(input, line) + ": " + quoted(token) + " is out of the range of doubles");
        }
        onNumber(line, field, number.value);
        ++field;
        break;
      }
    }
  }
  const bool endsWithNewLine = !input.text.empty() && input.text.back() == '\n';
  if (!endsWithNewLine) onLineEnd(line, field);
  return endsWithNewLine && line > 1 ? line - 1 : line;
}

[[noreturn]] void failEmpty(const Input& input, int64_t lastLine) {
  throw Failure(kExitBadInput, place(input, lastLine) + ": the input holds no numbers");
}

}  // namespace

std::string Series::where() const { return source + ":" + std::to_string(lastLine); }

Input readInput(const std::string& path) {
  if (path == "-") {
#if defined(_WIN32)
    // The bytes as they are: no CR LF translation, and no end of input at a Ctrl-Z.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return {"<stdin>", readAll(stdin, "<stdin>")};
  }
  const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
  if (file == nullptr) throw Failure(kExitBadInput, path + ": cannot be opened: " + strerror(errno));
  return {path, readAll(file.get(), path)};
}

Series readSeries(const Input& input, int32_t column) {
  if (column > 0) return std::move(readColumns(input, {column}).front());
  Series series;
  series.source = input.name;
  const int64_t lastLine = scan(
      input,
      [&series](int64_t line, int64_t, double value) {
        series.values.push_back(value);
        series.lastLine = line;
      },
      [](int64_t, int64_t) {});
  if (series.values.empty()) failEmpty(input, lastLine);
  return series;
}

std::vector<Series> readColumns(const Input& input, const std::vector<int32_t>& columns) {
  std::vector<Series> series(columns.size());
  for (Series& one : series) one.source = input.name;
  std::vector<double> onThisLine(columns.size());
  const int64_t lastLine = scan(
      input,
      [&](int64_t, int64_t field, double value) {
        for (size_t i = 0; i < columns.size(); ++i) {
          if (columns[i] == field + 1) onThisLine[i] = value;
        }
      },
      [&](int64_t line, int64_t fields) {
        if (fields == 0) return;
        for (size_t i = 0; i < columns.size(); ++i) {
          if (columns[i] > fields) {
            throw Failure(kExitBadInput, place(input, line) + ": no column " + std::to_string(columns[i]) +
                                             ": the line holds " + std::to_string(fields) +
                                             (fields == 1 ? " number" : " numbers"));
          }
        }
        for (size_t i = 0; i < columns.size(); ++i) {
          series[i].values.push_back(onThisLine[i]);
          series[i].lastLine = line;
        }
      });
  if (series.empty() || series.front().values.empty()) failEmpty(input, lastLine);
  return series;
}

}  // namespace tolvux::internal
