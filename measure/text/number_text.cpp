#include "number_text.h"

#include <ctype.h>
#include <math.h>

#include <charconv>
#include <system_error>

namespace tolvuxu::measure::text {

ParsedNumber parseNumber(std::string_view token, DecimalMark mark) {
  if (mark == DecimalMark::kComma) {
    if (token.find('.') != std::string_view::npos) return {0.0, NumberError::kNotANumber};
    std::string pointed(token);
    for (char& c : pointed) {
      if (c == ',') c = '.';
    }
    return parseNumber(pointed, DecimalMark::kPoint);
  }
  const char* first = token.data();
  const char* const last = first + token.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  // from_chars takes neither a plus sign nor the 0x of a hexadecimal float, and a second sign after
  // the one taken here must not slip through to it.
  if (first == last || *first == '+' || *first == '-') return {0.0, NumberError::kNotANumber};
  std::chars_format format = std::chars_format::general;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    format = std::chars_format::hex;
    // After 0x only the digits of a hexadecimal float: from_chars would take inf and nan there too.
    if (!isxdigit(static_cast<unsigned char>(*first)) && *first != '.') return {0.0, NumberError::kNotANumber};
  }
  double magnitude = 0.0;
  const std::from_chars_result result = std::from_chars(first, last, magnitude, format);
  if (result.ptr != last) return {0.0, NumberError::kNotANumber};
  if (result.ec == std::errc::result_out_of_range) return {0.0, NumberError::kOutOfRange};
  if (result.ec != std::errc()) return {0.0, NumberError::kNotANumber};
  return {negative ? -magnitude : magnitude, NumberError::kNone};
}

void appendNumber(std::string& text, double value, Notation notation) {
  // Spelled out here rather than by to_chars or printf, whose texts for NaN differ between C runtimes.
  // Every NaN is "nan": the library fixes no NaN's sign or payload, so printing them would show a
  // difference between builds that the results do not have.
  if (isnan(value)) {
    text += "nan";
    return;
  }
  if (isinf(value)) {
    text += value < 0 ? "-inf" : "inf";
    return;
  }
  char digits[64];
  std::to_chars_result result{};
  if (notation == Notation::kExact) {
    // to_chars writes the digits of %a without its 0x: the prefix goes between the sign and them.
    if (signbit(value)) text += '-';
    text += "0x";
    result = std::to_chars(digits, digits + sizeof digits, fabs(value), std::chars_format::hex);
  } else {
    result = std::to_chars(digits, digits + sizeof digits, value);
  }
  text.append(digits, result.ptr);
}

std::string formatNumber(double value, Notation notation) {
  std::string text;
  appendNumber(text, value, notation);
  return text;
}

}  // namespace tolvuxu::measure::text
