// What tolvux does around its calls of the library, which it makes through tolvuxu.hpp: a refused call
// is reported by its entry point and the name of the stored status, a series too long for the
// library's count as bad input.
#ifndef TOLVUX_LIBRARY_CALLS_H
#define TOLVUX_LIBRARY_CALLS_H

#include <stdint.h>

#include <stdexcept>
#include <string>

#include "failure.h"
#include "input.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {

// The failures of a refused call: "where: <entry point> refused what with <status described>", and
// "where: <what the interface says of the range>".
Failure refusal(const tolvuxu::Error& error, const std::string& where, const std::string& what);
Failure tooLong(const std::length_error& error, const std::string& where);

// Runs `call`, which makes one or more calls of tolvuxu.hpp, and returns what it returns; a refusal
// ends the run with one of the failures above.
template <typename Call>
decltype(auto) callLibrary(const std::string& where, const std::string& what, Call&& call) {
  try {
    return call();
  } catch (const tolvuxu::Error& error) {
    throw refusal(error, where, what);
  } catch (const std::length_error& error) {
    throw tooLong(error, where);
  }
}

// A failed call of the measurement library as the failure of a run on the series at `where`:
// "where: <its message>", with the exit status of its code.
Failure measureFailure(const tolvuxu::measure::Error& error, const std::string& where);

// Runs `call`, which makes calls of tolvuxu_measure.hpp on one series, and returns what it returns.
template <typename Call>
decltype(auto) callMeasure(const std::string& where, Call&& call) {
  try {
    return call();
  } catch (const tolvuxu::measure::Error& error) {
    throw measureFailure(error, where);
  }
}

// The same for a call on the series `samples`: a refusal that names one of its samples names the
// sample's line; another names the series' last line, or with `wholeRecord` (a failure of the record
// as a whole, at none of its lines) the source alone.
template <typename Call>
decltype(auto) callMeasure(const Series& samples, Call&& call, bool wholeRecord = false) {
  try {
    return call();
  } catch (const tolvuxu::measure::Error& error) {
    throw measureFailure(error, wholeRecord && error.sample() < 0 ? samples.source : samples.whereOf(error));
  }
}

}  // namespace tolvux::internal

#endif  // TOLVUX_LIBRARY_CALLS_H
