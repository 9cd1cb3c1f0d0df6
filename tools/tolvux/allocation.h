// Storage the tool takes for the library's outputs: left unfilled, so that nothing is touched before
// the library writes it, and a failure says what the storage was for and how large it was.
#ifndef TOLVUX_ALLOCATION_H
#define TOLVUX_ALLOCATION_H

#include <stddef.h>

#include <memory>
#include <new>
#include <string>

#include "failure.h"

namespace tolvux::internal {

// `count` elements for `what` ("a histogram of 2147483647 bins"); `where` starts the message.
template <typename T>
std::unique_ptr<T[]> allocateFor(size_t count, const std::string& where, const std::string& what) {
  try {
    return std::make_unique_for_overwrite<T[]>(count);
  } catch (const std::bad_alloc&) {
    throw Failure(kExitBadInput, where + ": out of memory: " + std::to_string(count * sizeof(T)) + " bytes for " + what);
  }
}

}  // namespace tolvux::internal

#endif  // TOLVUX_ALLOCATION_H
