// Refused allocations: every routine that takes scratch storage reports kStatusOutOfMemory when any
// one of its requests is refused, over a status of 0 and over a positive one, and gives back what it
// was granted; and an argument it refuses is refused before it asks for storage, so that a refused
// request never hides the argument's code.
//
// Only the platform's test stand-in can refuse a request on purpose. Its controls are looked up by
// name in the process, never linked to: on the platform itself they do not exist, and the section
// then says that it could refuse nothing.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "standard_error_capture.h"
#include "status_rejections.h"
#include "tolvuxu.h"
#include "validation_record.h"
#include "vexaru_test_control.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace tolvuxu::measure::internal::validation {
namespace {

using tolvuxu::reference::Arrays;
using tolvuxu::reference::kRejections;
using tolvuxu::reference::Rejection;

// The stand-in's controls (platform/testing/vexaru_test_control.h), by their C++ names: size_t and
// uint64_t are unsigned long on 64-bit Linux, unsigned long long on 64-bit Windows.
#if defined(_WIN32)
#  define TOLVUXU_SIZE_MANGLING "y"
#else
#  define TOLVUXU_SIZE_MANGLING "m"
#endif

class StandIn {
 public:
  StandIn() {
    start_ = find<void (*)(size_t)>("_ZN6vexaru4test14startRecordingE" TOLVUXU_SIZE_MANGLING);
    stop_ = find<void (*)()>("_ZN6vexaru4test13stopRecordingEv");
    reset_ = find<void (*)()>("_ZN6vexaru4test5resetEv");
    failOnce_ = find<void (*)(uint64_t)>("_ZN6vexaru4test14failAllocationE" TOLVUXU_SIZE_MANGLING);
    failFrom_ = find<void (*)(uint64_t)>("_ZN6vexaru4test19failAllocationsFromE" TOLVUXU_SIZE_MANGLING);
    counts_ = find<vexaru::test::AllocationCounts (*)()>("_ZN6vexaru4test16allocationCountsEv");
  }

  bool loaded() const { return start_ && stop_ && reset_ && failOnce_ && failFrom_ && counts_; }

  // A recording for the lifetime of the object.
  class Recording {
   public:
    explicit Recording(const StandIn& standIn) : standIn_(standIn) { standIn_.start_(64); }
    ~Recording() { standIn_.stop_(); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

   private:
    const StandIn& standIn_;
  };

  void reset() const { reset_(); }
  void failOnce(uint64_t nth) const { failOnce_(nth); }
  void failFrom(uint64_t nth) const { failFrom_(nth); }
  vexaru::test::AllocationCounts counts() const { return counts_(); }

 private:
  template <typename Function>
  static Function find(const char* name) {
#if defined(_WIN32)
    // The module that holds the platform's allocator is the platform loaded.
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&_memNewUsingCRT), &module)) {
      return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
#else
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
#endif
  }

  void (*start_)(size_t) = nullptr;
  void (*stop_)() = nullptr;
  void (*reset_)() = nullptr;
  void (*failOnce_)(uint64_t) = nullptr;
  void (*failFrom_)(uint64_t) = nullptr;
  vexaru::test::AllocationCounts (*counts_)() = nullptr;
};

// One call of each routine that takes scratch storage, every argument valid.
struct AllocatingCall {
  const char* entryPoint;
  void (*call)(Arrays& a, int32_t* status);
};

const AllocatingCall kAllocatingCalls[] = {
    {"nTOLVUX100_genCosWin", [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, 8, a.coefficients, 2, s); }},
    {"nTOLVUX100_hanning", [](Arrays& a, int32_t* s) { nTOLVUX100_hanning(a.samples, 8, s); }},
    {"nTOLVUX100_estimateDC", [](Arrays& a, int32_t* s) { nTOLVUX100_estimateDC(a.samples, 8, &a.outputs[0], s); }},
    {"nTOLVUX100_estimateACDC",
     [](Arrays& a, int32_t* s) { nTOLVUX100_estimateACDC(a.samples, 8, &a.outputs[0], &a.outputs[1], s); }},
    {"nTOLVUX100_computeSpectrum", [](Arrays& a, int32_t* s) { nTOLVUX100_computeSpectrum(a.samples, 8, s); }},
    {"nTOLVUX100_polyfit", [](Arrays& a, int32_t* s) { nTOLVUX100_polyfit(a.samples, a.more, 8, a.outputs, 2, s); }},
};

// Each of the call's requests refused in turn, over a status of 0 and of 7.
Check eachRequestRefused(const StandIn& standIn, const AllocatingCall& row) {
  Check check{std::string("refused allocation: ") + row.entryPoint + " reports out of memory", true, {}};
  const StandIn::Recording recording(standIn);
  Arrays arrays;
  int32_t status = 0;
  row.call(arrays, &status);
  const uint64_t requests = standIn.counts().requests;
  if (status != 0 || requests == 0) {
    check.passed = false;
    check.detail = "the call asked for no storage, or failed with all granted: status " + std::to_string(status);
    return check;
  }
  for (uint64_t nth = 1; nth <= requests && check.passed; ++nth) {
    for (int32_t entry : {0, 7}) {
      standIn.reset();
      standIn.failOnce(nth);
      Arrays refused;
      status = entry;
      row.call(refused, &status);
      const vexaru::test::AllocationCounts counts = standIn.counts();
      if (status != kStatusOutOfMemory || counts.refused != 1 || counts.liveBlocks != 0) {
        check.passed = false;
        check.detail = "request " + std::to_string(nth) + " of " + std::to_string(requests) + " refused over " +
                       std::to_string(entry) + ": status " + std::to_string(status) +
                       (counts.refused == 1 ? "" : ", the refused request not reached") +
                       (counts.liveBlocks == 0 ? "" : ", storage kept");
        break;
      }
    }
  }
  if (check.passed) check.detail = "each of " + std::to_string(requests) + " requests refused in turn, over 0 and 7";
  return check;
}

// Every refused argument with every request refused: the argument's own code, storage or none.
Check argumentsBeforeStorage(const StandIn& standIn) {
  Check check{"refused allocation: arguments refused before any storage is asked for", true, {}};
  const StandIn::Recording recording(standIn);
  size_t rows = 0;
  for (const Rejection& row : kRejections) {
    standIn.reset();
    standIn.failFrom(1);
    Arrays arrays;
    int32_t status = 0;
    {
      // The version check's refusals issue their line, which is the status section's to read.
      StandardErrorCapture capture;
      row.call(arrays, &status);
      capture.finish();
    }
    ++rows;
    if (status != row.code) {
      check.passed = false;
      check.detail = std::string(row.label) + ": status " + std::to_string(status) + ", not " +
                     std::to_string(row.code);
      return check;
    }
  }
  check.detail = std::to_string(rows) + " refusals, each its own code with every request refused";
  return check;
}

}  // namespace

Section allocationRefusals() {
  Section section{"allocation_refusals", "Refused allocations", {}};
  const StandIn standIn;
  if (!standIn.loaded()) {
    section.checks.push_back({"refused allocation: the platform loaded refuses no request on purpose", true,
                              "not the platform's test stand-in: no request was refused"});
    return section;
  }
  for (const AllocatingCall& row : kAllocatingCalls) section.checks.push_back(eachRequestRefused(standIn, row));
  section.checks.push_back(argumentsBeforeStorage(standIn));
  return section;
}

}  // namespace tolvuxu::measure::internal::validation
