// JSON strings, for the JSON forms of the tool's reports and of the validation record.
#ifndef TOLVUXU_MEASURE_TEXT_JSON_TEXT_H
#define TOLVUXU_MEASURE_TEXT_JSON_TEXT_H

#include <string>

namespace tolvuxu::measure::text {

// Appends `text` as a JSON string, quoted and escaped; bytes that are not UTF-8 become U+FFFD.
void appendJsonString(std::string& out, const std::string& text);

}  // namespace tolvuxu::measure::text

#endif  // TOLVUXU_MEASURE_TEXT_JSON_TEXT_H
