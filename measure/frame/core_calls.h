// The measurements' calls of the core, made through tolvuxu.hpp: a refused call becomes a measurement
// error that names the entry point, what it was given and the status it stored, and a series too long
// for the core's counts becomes bad input.
#ifndef TOLVUXU_MEASURE_FRAME_CORE_CALLS_H
#define TOLVUXU_MEASURE_FRAME_CORE_CALLS_H

#include <stdint.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "boundary.h"
#include "message_text.h"
#include "tolvuxu.hpp"

namespace tolvuxu::measure::internal {

// "kStatusInvalidCount (-50008): a count argument is out of its range"; a code the core does not list
// by its number alone, "status -7".
std::string describeStatus(int32_t status);

// "nTOLVUX100_realFFT refused 6 samples (it takes a power of two) with kStatusInvalidCount (-50008): ..."
[[noreturn]] void refused(const tolvuxu::Error& error, const std::string& what);

// Runs `call`, which makes one or more calls of tolvuxu.hpp, and returns what it returns; `what` says
// what the core was given, for the message of a refusal.
template <typename Call>
decltype(auto) callCore(const std::string& what, Call&& call) {
  try {
    return call();
  } catch (const tolvuxu::Error& error) {
    refused(error, what);
  } catch (const std::length_error& error) {
    fail(TOLVM_ERROR_BAD_INPUT, error.what());
  }
}

using tolvuxu::measure::text::countOf;

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_FRAME_CORE_CALLS_H
