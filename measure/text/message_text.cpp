/*
 * Builds message text with stateless functions, two of which escape bytes as \xNN by different
 * rules.
 */
#include "message_text.h"

#include <stdio.h>

namespace tolvuxu::measure::text {

std::string quoted(std::string_view text) {
  constexpr size_t kLongest = 40;
  std::string result = "\"";
  // The limit counts input bytes, so 40 escaped ones give 160 characters.
  for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // Writing a backslash as \x5C keeps it distinct from an escape's own.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      result += static_cast<char>(byte);
    } else {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
      result += escape;
    }
  }
  result += text.size() > kLongest ? "\"..." : "\"";
  return result;
}

std::string oneLine(std::string_view message) {
  std::string line;
  line.reserve(message.size());
  for (const char c : message) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and get escaped as a
    // control.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
      line += escape;
    } else {
      line += c;
    }
  }
  return line;
}

std::string countOf(int64_t count, std::string_view noun) {
  // Zero takes the plural too: "0 samples".
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace tolvuxu::measure::text
