// The C entry point of the number grammar, so that a caller reads its own options' numbers as the
// captures and the tool read theirs.
#include <string>
#include <string_view>

#include "boundary.h"
#include "message_text.h"
#include "number_text.h"

using namespace tolvuxu::measure::internal;
using tolvuxu::measure::text::NumberError;
using tolvuxu::measure::text::ParsedNumber;
using tolvuxu::measure::text::parseNumber;
using tolvuxu::measure::text::quoted;

extern "C" {

tolvm_error tolvm_parse_number(const char* text, size_t length, double* value) {
  return guarded([&] {
    if (text == nullptr && length != 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, "tolvm_parse_number: text is null");
    requirePointer(value, "tolvm_parse_number", "value");
    const std::string_view token(text == nullptr ? "" : text, length);
    const ParsedNumber number = parseNumber(token);
    if (number.error == NumberError::kNotANumber) {
      fail(TOLVM_ERROR_BAD_INPUT, quoted(token) + " is not a number");
    }
    if (number.error == NumberError::kOutOfRange) {
      fail(TOLVM_ERROR_BAD_INPUT, quoted(token) + " is out of the range of doubles");
    }
    *value = number.value;
  });
}

}  // extern "C"
