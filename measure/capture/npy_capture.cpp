// The .npy reader: NumPy's array files of versions 1.0, 2.0 and 3.0. A file is the magic "\x93NUMPY",
// its version, the length of its header, the header (a Python dict literal of descr, fortran_order
// and shape, padded with blanks to a new line) and then the elements, row after row. A capture is a
// 1-D array, or a 2-D array whose columns are chosen by number, of floats (f4, f8) or integers (i1 to
// i8, u1 to u8) in either byte order. Integers are read as their values, not scaled to a full scale:
// an array holds no word of what its integers span.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "boundary.h"
#include "capture.h"
#include "message_text.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace tolvuxu::measure::internal {

namespace {

constexpr char kMagic[] = "\x93NUMPY";
constexpr size_t kMagicBytes = 6;
// Far above what numpy writes (a few hundred bytes): a larger length is not a header.
constexpr uint64_t kLongestHeader = uint64_t{1} << 20;

struct Element {
  char kind = 'f';  // 'f', 'i' or 'u'
  int32_t bytes = 8;
  bool bigEndian = false;
};

struct ArrayHeader {
  Element element;
  std::string descr;
  std::vector<int64_t> shape;
};

[[noreturn]] void failArray(const std::string& source, const std::string& message) {
  fail(TOLVM_ERROR_BAD_INPUT, source + ": " + message);
}

// The header's dict literal, parsed as far as numpy writes it: string keys, and values that are
// strings, True or False, or tuples of whole numbers.
class HeaderParser {
 public:
  HeaderParser(const std::string& source, std::string_view text) : source_(source), text_(text) {}

  ArrayHeader parse() {
    ArrayHeader header;
    bool descr = false, fortran = false, shape = false;
    expect('{');
    for (;;) {
      blanks();
      if (peek() == '}') break;
      const std::string key = stringLiteral();
      expect(':');
      blanks();
      if (key == "descr") {
        if (peek() != '\'' && peek() != '"') failHeader("a descr that is not a string: a structured dtype is not a capture");
        header.descr = stringLiteral();
        header.element = elementOf(header.descr);
        descr = true;
      } else if (key == "fortran_order") {
        if (word("True")) {
          failArray(source_, "a Fortran-order array (fortran_order True); save it in C order (numpy.ascontiguousarray)");
        }
        if (!word("False")) failHeader("fortran_order is neither True nor False");
        fortran = true;
      } else if (key == "shape") {
        header.shape = tuple();
        shape = true;
      } else {
        failHeader("an unknown key " + text::quoted(key));
      }
      blanks();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      if (peek() != '}') failHeader("no ',' or '}' after the value of " + text::quoted(key));
    }
    ++at_;
    blanks();
    if (at_ != text_.size()) failHeader("text after its closing '}'");
    if (!descr || !fortran || !shape) failHeader("not the three keys descr, fortran_order and shape");
    return header;
  }

 private:
  [[noreturn]] void failHeader(const std::string& what) { failArray(source_, "the .npy header holds " + what); }

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }
  void expect(char c) {
    blanks();
    if (peek() != c) failHeader(std::string("no '") + c + "' where one belongs");
    ++at_;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  std::string stringLiteral() {
    const char quote = peek();
    if (quote != '\'' && quote != '"') failHeader("a key that is not a string");
    const size_t end = text_.find(quote, at_ + 1);
    if (end == std::string_view::npos) failHeader("a string without its closing quote");
    std::string value(text_.substr(at_ + 1, end - at_ - 1));
    if (value.find('\\') != std::string::npos) failHeader("an escape in the string " + text::quoted(value));
    at_ = end + 1;
    return value;
  }

  // "(3,)", "(3, 4)", "()": whole numbers, each at most 2^63 - 1 (Python 2 wrote "3L").
  std::vector<int64_t> tuple() {
    std::vector<int64_t> values;
    expect('(');
    for (;;) {
      blanks();
      if (peek() == ')') break;
      if (peek() < '0' || peek() > '9') failHeader("a shape that is not a tuple of whole numbers");
      int64_t value = 0;
      while (peek() >= '0' && peek() <= '9') {
        const int64_t digit = peek() - '0';
        if (value > (INT64_MAX - digit) / 10) failHeader("a dimension beyond 2^63 - 1");
        value = value * 10 + digit;
        ++at_;
      }
      if (peek() == 'L') ++at_;
      values.push_back(value);
      blanks();
      if (peek() == ',') {
        ++at_;
        continue;
      }
      if (peek() != ')') failHeader("a shape that is not a tuple of whole numbers");
    }
    ++at_;
    return values;
  }

  Element elementOf(const std::string& descr) {
    Element element;
    const bool known = descr.size() == 3 && (descr[0] == '<' || descr[0] == '>' || descr[0] == '|') &&
                       (descr[1] == 'f' || descr[1] == 'i' || descr[1] == 'u') && descr[2] >= '1' && descr[2] <= '8';
    element.kind = known ? descr[1] : '\0';
    element.bytes = known ? descr[2] - '0' : 0;
    element.bigEndian = known && descr[0] == '>';
    const bool sized = element.kind == 'f' ? element.bytes == 4 || element.bytes == 8
                                           : element.bytes == 1 || element.bytes == 2 || element.bytes == 4 || element.bytes == 8;
    // One byte has no order ('|'); wider elements name theirs.
    if (!known || !sized || (descr[0] == '|') != (element.bytes == 1)) {
      failArray(source_, "an array of dtype " + text::quoted(descr) +
                             ": a capture is of floats (f4, f8) or integers (i1 to i8, u1 to u8)");
    }
    return element;
  }

  const std::string& source_;
  std::string_view text_;
  size_t at_ = 0;
};

// The element at `bytes` as a double: a float as it is, an integer as its value, which a double must
// hold exactly (a 64-bit integer beyond 2^53 may not).
double valueOf(const unsigned char* bytes, const Element& element, const std::string& source, int64_t index) {
  const uint64_t bits = unsignedAt(bytes, element.bytes, element.bigEndian);
  if (element.kind == 'f') return floatOfBits(bits, element.bytes);
  const int32_t width = 8 * element.bytes;
  const bool negative = element.kind == 'i' && (bits >> (width - 1)) != 0;
  // The magnitude, for a two's-complement value sign-extended from `width` bits.
  const uint64_t magnitude = negative ? (width == 64 ? ~bits + 1 : (uint64_t{1} << width) - bits) : bits;
  uint64_t significand = magnitude;
  while (significand > (uint64_t{1} << 53) && (significand & 1) == 0) significand >>= 1;
  if (significand > (uint64_t{1} << 53)) {
    failArray(source, "element " + std::to_string(index) + ", " + (negative ? "-" : "") + std::to_string(magnitude) +
                          ", has no double of its exact value");
  }
  const double value = static_cast<double>(magnitude);
  return negative ? -value : value;
}

std::string shapeText(const std::vector<int64_t>& shape) {
  std::string text = "(";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i != 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + (shape.size() == 1 ? ",)" : ")");
}

}  // namespace

bool isNpyFile(const std::string& path) {
  std::error_code error;
  if (path == "-" || !std::filesystem::is_regular_file(path, error)) return false;
  const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
  char magic[kMagicBytes] = {};
  return file != nullptr && fread(magic, 1, sizeof magic, file.get()) == sizeof magic && memcmp(magic, kMagic, kMagicBytes) == 0;
}

std::vector<CapturedSeries> readNpy(const std::string& path, const std::vector<ColumnChoice>& columns) {
  FILE* file = stdin;
  std::unique_ptr<FILE, int (*)(FILE*)> owned(nullptr, fclose);
  const std::string source = path == "-" ? "<stdin>" : path;
  if (path == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  } else {
    owned.reset(fopen(path.c_str(), "rb"));
    if (owned == nullptr) failArray(source, std::string("cannot be opened: ") + strerror(errno));
    file = owned.get();
  }
  const auto readBytes = [&](unsigned char* into, size_t count) {
    const size_t read = fread(into, 1, count, file);
    if (read != count && ferror(file)) failArray(source, std::string("cannot be read: ") + strerror(errno));
    return read == count;
  };

  unsigned char lead[kMagicBytes + 2];
  if (!readBytes(lead, sizeof lead) || memcmp(lead, kMagic, kMagicBytes) != 0) failArray(source, "not an .npy file");
  const int major = lead[kMagicBytes];
  if (major < 1 || major > 3) {
    failArray(source, "an .npy file of version " + std::to_string(major) + "." + std::to_string(lead[kMagicBytes + 1]) +
                          ", not 1.0, 2.0 or 3.0");
  }
  unsigned char length[4] = {};
  const int lengthBytes = major == 1 ? 2 : 4;
  if (!readBytes(length, static_cast<size_t>(lengthBytes))) failArray(source, "the .npy header is cut short");
  const uint64_t headerBytes = unsignedAt(length, lengthBytes, false);
  if (headerBytes > kLongestHeader) failArray(source, "an .npy header of " + std::to_string(headerBytes) + " bytes");
  std::string headerText(static_cast<size_t>(headerBytes), '\0');
  if (!readBytes(reinterpret_cast<unsigned char*>(headerText.data()), headerText.size())) {
    failArray(source, "the .npy header is cut short");
  }
  const ArrayHeader header = HeaderParser(source, headerText).parse();
  const Element& element = header.element;

  if (header.shape.empty() || header.shape.size() > 2) {
    failArray(source, "an array of shape " + shapeText(header.shape) + ": a capture is a 1-D array or a 2-D array of columns");
  }
  const int64_t rows = header.shape[0];
  const int64_t width = header.shape.size() == 2 ? header.shape[1] : 1;
  if (width != 0 && rows > INT64_MAX / width / element.bytes) failArray(source, "an array of shape " + shapeText(header.shape) + ", beyond what a file can hold");
  const int64_t dataBytes = rows * width * element.bytes;

  // The columns read: a 1-D array is one; a row of several needs one chosen, as text of columns does.
  std::vector<int64_t> chosen;
  if (header.shape.size() == 1 && !columns.empty()) {
    failArray(source, "a 1-D array of shape " + shapeText(header.shape) + " has no columns to choose");
  }
  for (const ColumnChoice& choice : columns) {
    if (choice.number == 0) failArray(source, "an .npy array names no columns: choose " + choice.describe() + " by its number");
    if (choice.number > width) {
      failArray(source, "no " + choice.describe() + ": the array of shape " + shapeText(header.shape) + " has " +
                            text::countOf(width, "column"));
    }
    chosen.push_back(choice.number - 1);
  }
  if (chosen.empty()) {
    if (width > 1) failArray(source, std::to_string(width) + " columns per row (shape " + shapeText(header.shape) + "); choose one with --column");
    chosen.push_back(0);
  }

  // The data must be what the shape says before memory is taken for it: the file's own size tells,
  // where it has one.
  std::error_code error;
  if (path != "-" && std::filesystem::is_regular_file(path, error)) {
    const uintmax_t size = std::filesystem::file_size(path, error);
    const uint64_t before = sizeof lead + static_cast<uint64_t>(lengthBytes) + headerBytes;
    if (!error && size - before != static_cast<uint64_t>(dataBytes)) {
      failArray(source, "the shape " + shapeText(header.shape) + " of " + header.descr + " takes " + std::to_string(dataBytes) +
                            " bytes of data, and the file holds " + std::to_string(size - before));
    }
  }
  if (rows * width == 0) failArray(source, "the array of shape " + shapeText(header.shape) + " holds no samples");

  std::vector<CapturedSeries> series(chosen.size());
  for (size_t c = 0; c < chosen.size(); ++c) {
    CapturedSeries& one = series[c];
    one.source = source;
    one.lastLine = 0;
    one.kind = TOLVM_CAPTURE_NPY;
    try {
      if (path != "-") one.values.reserve(static_cast<size_t>(rows));
    } catch (const std::bad_alloc&) {
      fail(TOLVM_ERROR_OUT_OF_MEMORY, source + ": out of memory: " + std::to_string(static_cast<uint64_t>(rows) * sizeof(double)) +
                                       " bytes for " + std::to_string(rows) + " samples");
    }
  }
  // Whole rows at a time, about 64 KiB of them.
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(element.bytes);
  const size_t blockRows = std::max<size_t>(1, (size_t{1} << 16) / rowBytes);
  std::vector<unsigned char> block(blockRows * rowBytes);
  for (int64_t row = 0; row < rows;) {
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(rows - row, static_cast<int64_t>(blockRows)));
    if (!readBytes(block.data(), wanted * rowBytes)) {
      failArray(source, "the shape " + shapeText(header.shape) + " of " + header.descr + " takes " + std::to_string(dataBytes) +
                            " bytes of data, and the input ends before them");
    }
    for (size_t r = 0; r < wanted; ++r) {
      for (size_t c = 0; c < chosen.size(); ++c) {
        const int64_t index = (row + static_cast<int64_t>(r)) * width + chosen[c];
        const double value = valueOf(block.data() + r * rowBytes + static_cast<size_t>(chosen[c]) * static_cast<size_t>(element.bytes),
                                     element, source, index);
        try {
          series[c].values.push_back(value);
        } catch (const std::bad_alloc&) {
          fail(TOLVM_ERROR_OUT_OF_MEMORY, source + ": out of memory for the samples read, " +
                                           std::to_string(series[c].values.size()) + " so far");
        }
      }
    }
    row += static_cast<int64_t>(wanted);
  }
  unsigned char extra = 0;
  if (readBytes(&extra, 1)) {
    failArray(source, "the shape " + shapeText(header.shape) + " of " + header.descr + " takes " + std::to_string(dataBytes) +
                          " bytes of data, and the input holds more");
  }
  return series;
}

}  // namespace tolvuxu::measure::internal
