// What tolvux does around each call of the library: counts in the library's types, and the status
// word reported by the names of the header's constants.
#ifndef TOLVUX_LIBRARY_CALLS_H
#define TOLVUX_LIBRARY_CALLS_H

#include <stdint.h>

#include <string>
#include <string_view>

#include "input.h"

namespace tolvux::internal {

// "kStatusInvalidCount (-50008): a count argument is out of its range"; a code the header does not
// list is named by its number alone.
std::string describeStatus(int32_t status);

// Throws the refusal "where: routine refused what with <status described>" when the status is
// negative.
void requireSuccess(int32_t status, const std::string& where, std::string_view routine, const std::string& what);

// The series' length as the library's signed and unsigned 32-bit counts; a series too long for the
// count is bad input.
int32_t signedCount(const Series& series);
uint32_t unsignedCount(const Series& series);

}  // namespace tolvux::internal

#endif  // TOLVUX_LIBRARY_CALLS_H
