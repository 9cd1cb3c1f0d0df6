// Texts of a capture in messages: quoted so that whatever a file holds, a message stays one readable
// line.
#ifndef TOLVUXU_MEASURE_TEXT_MESSAGE_TEXT_H
#define TOLVUXU_MEASURE_TEXT_MESSAGE_TEXT_H

#include <stdint.h>

#include <string>
#include <string_view>

namespace tolvuxu::measure::text {

// `text` in double quotes for a message: bytes that a terminal would act on (control characters, and
// everything outside printable ASCII) are written as \xNN, and a long text is cut after 40 characters,
// so that a message about a file's contents stays one readable line whatever the file holds.
std::string quoted(std::string_view text);

// A message as one line for standard error: control characters, a new line in a file's name among
// them, written as \xNN. The other bytes pass as they are, so that a name in UTF-8 reads as itself.
std::string oneLine(std::string_view message);

// "1 sample", "6 samples": a count and its noun, for messages.
std::string countOf(int64_t count, std::string_view noun);

}  // namespace tolvuxu::measure::text

#endif  // TOLVUXU_MEASURE_TEXT_MESSAGE_TEXT_H
