// Numbers as text: one parser for every number of a capture and of a command line's options, and one
// formatter for every number that the tool prints and the validation record shows.
#ifndef TOLVUXU_MEASURE_TEXT_NUMBER_TEXT_H
#define TOLVUXU_MEASURE_TEXT_NUMBER_TEXT_H

#include <string>
#include <string_view>

namespace tolvuxu::measure::text {

enum class NumberError { kNone, kNotANumber, kOutOfRange };

struct ParsedNumber {
  double value = 0.0;
  NumberError error = NumberError::kNone;
};

// A decimal number ("-1.5", "2e-3", "+7"), a hexadecimal float as --exact prints it ("0x1.8p+0",
// "-0x1p-1074"), "inf" or "nan", taken whole: trailing characters make it not a number. The decimal
// forms round to the nearest double; one beyond the doubles' range, or so small that it would round
// to zero, is out of range.
// With the decimal mark kComma, "1,5" is 1.5 and a point makes the token not a number: a text that
// writes commas for the decimal point may write points between thousands.
enum class DecimalMark { kPoint, kComma };
ParsedNumber parseNumber(std::string_view token, DecimalMark mark = DecimalMark::kPoint);

enum class Notation {
  kShortest,  // the shortest decimal that reads back as the same double
  kExact,     // the hexadecimal float of the double's bits, as C's %a writes it
};

// Appends `value` in the notation; infinities as inf and -inf and every NaN as nan, in both.
void appendNumber(std::string& text, double value, Notation notation);
std::string formatNumber(double value, Notation notation);

}  // namespace tolvuxu::measure::text

#endif  // TOLVUXU_MEASURE_TEXT_NUMBER_TEXT_H
