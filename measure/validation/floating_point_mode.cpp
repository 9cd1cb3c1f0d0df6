// Floating-point mode: the library must give the bits of the default mode (round-to-nearest,
// subnormal numbers kept) whatever mode its caller runs in, never trap, and give the caller's mode
// back. A representative set of calls runs in the default mode and in each caller's mode, directed
// roundings, flush-to-zero or denormals-are-zero, and exceptions unmasked, on samples whose sums round,
// on subnormal samples and on tiny ones whose products are subnormal; the outputs must have the same
// bits. Under an unmasked exception, a trap would end the record's program: a check that returns has
// passed.
//
// The modes are set as the library's guard reads them: MXCSR's rounding (bits 13-14), flush-to-zero
// (15), denormals-are-zero (6) and exception masks (7-12) for the SSE arithmetic, and where the C
// runtime's sine and cosine compute on the x87 unit (mingw-w64), its control word's rounding (bits
// 10-11) and exception masks (0-5) too.
#include "validation_record.h"

#if defined(__x86_64__) || defined(_M_X64)

#  include <fenv.h>
#  include <math.h>
#  include <stdint.h>
#  include <stdio.h>
#  include <xmmintrin.h>

#  include <functional>
#  include <random>
#  include <string>
#  include <vector>

#  include "tolvuxu.h"

namespace tolvuxu::measure::internal::validation {
namespace {

#  if defined(__MINGW32__)
constexpr bool kTrigOnX87 = true;
#  else
constexpr bool kTrigOnX87 = false;
#  endif

constexpr uint32_t kMxcsrModeBits = 0x6000u | 0x8000u | 0x0040u;
constexpr uint32_t kMxcsrFlags = 0x003Fu;
constexpr uint32_t kOverflowFlag = 0x0008u;  // a flag of the caller's that the library must keep
constexpr uint16_t kX87RoundingBits = 0x0C00u;

struct CallerMode {
  const char* label;
  uint32_t mxcsrBits;
  uint16_t x87Bits;
  bool x87Only;  // reaches only the x87 unit, where only mingw-w64's sine and cosine compute
  uint32_t unmasked = 0;  // exceptions (bits 0-5) whose masks are cleared in MXCSR and the x87 unit alike
};

const CallerMode kCallerModes[] = {
    {"upward", 0x4000u, 0x0800u, false},
    {"downward", 0x2000u, 0x0400u, false},
    {"toward zero", 0x6000u, 0x0C00u, false},
    {"flush-to-zero", 0x8000u, 0, false},
    {"denormals-are-zero", 0x0040u, 0, false},
    {"flush-to-zero and denormals-are-zero", 0x8040u, 0, false},
    {"upward with flush-to-zero and denormals-are-zero", 0xC040u, 0x0800u, false},
    {"x87 upward", 0, 0x0800u, true},
    {"x87 toward zero", 0, 0x0C00u, true},
    // feenableexcept(FE_ALL_EXCEPT & ~FE_INEXACT), a debugging setting, and every exception unmasked.
    {"every exception but inexact and denormal unmasked", 0, 0, false, 0x1Du},
    {"every exception unmasked", 0, 0, false, 0x3Fu},
};

uint16_t x87ControlWord() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void setX87ControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

std::string hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

// The process's mode as the section found it, and the default mode derived from it: the same
// exception masks, round-to-nearest, no flush-to-zero or denormals-are-zero, no flag raised.
struct ProcessMode {
  uint32_t mxcsr = _mm_getcsr();
  uint16_t x87 = x87ControlWord();
  uint32_t defaultMxcsr() const { return mxcsr & ~(kMxcsrModeBits | kMxcsrFlags); }
  uint16_t defaultX87() const { return static_cast<uint16_t>(x87 & ~kX87RoundingBits); }
};

// Puts the caller's mode in place, with one flag of the caller's raised, for the life of the object,
// and the default mode back when it ends, whatever happened in between.
class InCallerMode {
 public:
  InCallerMode(const ProcessMode& process, const CallerMode& mode)
      : process_(process),
        mxcsr_(((process.defaultMxcsr() | mode.mxcsrBits) & ~(mode.unmasked << 7)) | kOverflowFlag),
        x87_(static_cast<uint16_t>((process.defaultX87() | mode.x87Bits) & ~mode.unmasked)) {
    // A flag of the x87 unit's under a cleared mask would trap at its next instruction.
    __asm__ volatile("fnclex");
    setX87ControlWord(x87_);
    _mm_setcsr(mxcsr_);
    rounding_ = fegetround();
  }
  ~InCallerMode() {
    __asm__ volatile("fnclex");
    _mm_setcsr(process_.defaultMxcsr());
    setX87ControlWord(process_.defaultX87());
  }
  InCallerMode(const InCallerMode&) = delete;
  InCallerMode& operator=(const InCallerMode&) = delete;

  // Empty when the mode is still the one put in place; otherwise what changed.
  std::string changes() const {
    // The caller's next x87 instruction, which traps on any x87 flag left under a cleared mask.
    __asm__ volatile("fwait");
    const uint32_t mxcsr = _mm_getcsr();
    const uint16_t x87 = x87ControlWord();
    const int rounding = fegetround();
    std::string text;
    if ((mxcsr & ~kMxcsrFlags) != (mxcsr_ & ~kMxcsrFlags)) {
      text += "MXCSR's control bits " + hex(mxcsr_ & ~kMxcsrFlags) + " became " + hex(mxcsr & ~kMxcsrFlags);
    }
    if ((mxcsr & kOverflowFlag) == 0) note(text, "the caller's flag cleared");
    if (x87 != x87_) note(text, "the x87 control word " + hex(x87_) + " became " + hex(x87));
    if (rounding != rounding_) note(text, "fegetround's result changed");
    return text;
  }

 private:
  static void note(std::string& text, const std::string& item) {
    if (!text.empty()) text += ", ";
    text += item;
  }

  const ProcessMode& process_;
  uint32_t mxcsr_;
  uint16_t x87_;
  int rounding_ = 0;
};

struct SampleSet {
  const char* label;
  std::vector<double> samples;
};

// 1024 samples each, drawn in the default mode from the raw bits of a fixed generator, which every
// platform's std::mt19937_64 gives alike.
std::vector<SampleSet> sampleSets() {
  std::mt19937_64 generator(1241);
  std::vector<double> rounding(1024), subnormal(1024), tiny(1024);
  for (size_t i = 0; i < rounding.size(); ++i) {
    // 53 significant bits in [-2, 2): their sums and products round.
    rounding[i] = static_cast<double>(generator() >> 11) * 0x1p-51 - 2.0;
    subnormal[i] = static_cast<double>(generator() >> 24) * 0x1p-1074;
    tiny[i] = rounding[i] * 0x1p-530;
  }
  return {{"rounding samples", rounding}, {"subnormal samples", subnormal}, {"tiny samples", tiny}};
}

// Every output of one call on `samples`, its status last; `inMode` runs the library call alone, in the
// mode under test.
using Call = std::function<std::vector<double>(const std::vector<double>& samples,
                                                const std::function<void(const std::function<void()>&)>& inMode)>;

struct GuardedCall {
  const char* label;
  Call call;
};

std::vector<double> abscissae(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i) * 0.125;
  return x;
}

constexpr uint32_t kCount = 61;  // no count divides the sums exactly

const GuardedCall kGuardedCalls[] = {
    {"nTOLVUX100_doubleMean, 61 samples",
     [](const std::vector<double>& samples, const auto& inMode) {
       double mean = 0.0;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_doubleMean(samples.data(), kCount, &mean, &status); });
       return std::vector<double>{mean, static_cast<double>(status)};
     }},
    {"nTOLVUX100_populationStandardDeviation, 61 samples",
     [](const std::vector<double>& samples, const auto& inMode) {
       double deviation = 0.0;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_populationStandardDeviation(samples.data(), kCount, &deviation, &status); });
       return std::vector<double>{deviation, static_cast<double>(status)};
     }},
    {"nTOLVUX100_findStateHisto, 61 samples, 7 bins",
     [](const std::vector<double>& samples, const auto& inMode) {
       int32_t histogram[7] = {};
       double high = 0.0, low = 0.0, amplitude = 0.0;
       int32_t status = 0;
       inMode([&] {
         nTOLVUX100_findStateHisto(samples.data(), kCount, 7, histogram, &high, &low, &amplitude, &status);
       });
       std::vector<double> outputs = {high, low, amplitude};
       for (int32_t count : histogram) outputs.push_back(count);
       outputs.push_back(status);
       return outputs;
     }},
    {"nTOLVUX100_genCosWin, 4 terms, 61 samples",
     [](const std::vector<double>& samples, const auto& inMode) {
       const double coefficients[] = {0.35875, 0.48829, 0.14128, 0.01168};
       std::vector<double> data(samples.begin(), samples.begin() + kCount);
       int32_t status = 0;
       inMode([&] { nTOLVUX100_genCosWin(data.data(), kCount, coefficients, 4, &status); });
       data.push_back(status);
       return data;
     }},
    {"tolvHanning, 61 samples",
     [](const std::vector<double>& samples, const auto& inMode) {
       std::vector<double> data(samples.begin(), samples.begin() + kCount);
       inMode([&] { tolvHanning(data.data(), kCount); });
       return data;
     }},
    {"nTOLVUX100_estimateDC, 61 samples",
     [](const std::vector<double>& samples, const auto& inMode) {
       double dc = 0.0;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_estimateDC(samples.data(), kCount, &dc, &status); });
       return std::vector<double>{dc, static_cast<double>(status)};
     }},
    {"nTOLVUX100_estimateACDC, 61 samples",
     [](const std::vector<double>& samples, const auto& inMode) {
       double ac = 0.0, dc = 0.0;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_estimateACDC(samples.data(), kCount, &ac, &dc, &status); });
       return std::vector<double>{ac, dc, static_cast<double>(status)};
     }},
    {"nTOLVUX100_realFFT, 1024 points",
     [](const std::vector<double>& samples, const auto& inMode) {
       std::vector<double> data = samples;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_realFFT(data.data(), 1024, 10, &status); });
       data.push_back(status);
       return data;
     }},
    {"nTOLVUX100_computeSpectrum, 1024 points",
     [](const std::vector<double>& samples, const auto& inMode) {
       std::vector<double> data = samples;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_computeSpectrum(data.data(), 1024, &status); });
       data.push_back(status);
       return data;
     }},
    {"nTOLVUX100_linearFitCoefFor, 61 points",
     [](const std::vector<double>& samples, const auto& inMode) {
       const std::vector<double> x = abscissae(kCount);
       double slope = 0.0, intercept = 0.0;
       int32_t status = 0;
       inMode([&] { nTOLVUX100_linearFitCoefFor(x.data(), samples.data(), kCount, &slope, &intercept, &status); });
       return std::vector<double>{slope, intercept, static_cast<double>(status)};
     }},
    {"nTOLVUX100_polyfit, order 2, 61 points",
     [](const std::vector<double>& samples, const auto& inMode) {
       const std::vector<double> x = abscissae(kCount);
       std::vector<double> coefficients(3);
       int32_t status = 0;
       inMode([&] { nTOLVUX100_polyfit(x.data(), samples.data(), kCount, coefficients.data(), 2, &status); });
       coefficients.push_back(status);
       return coefficients;
     }},
};

bool modeApplies(const CallerMode& mode) { return kTrigOnX87 || !mode.x87Only; }

// One check per call: the default mode's bits in every caller's mode on every sample set, and each
// mode given back.
Check sameBitsInEveryMode(const GuardedCall& row, const std::vector<SampleSet>& sets, const ProcessMode& process) {
  Check check{std::string(row.label) + ": the default mode's bits in every caller's mode", true, {}};
  std::vector<std::vector<double>> expected;
  for (const SampleSet& set : sets) {
    expected.push_back(row.call(set.samples, [](const std::function<void()>& call) { call(); }));
  }
  size_t modes = 0;
  for (const CallerMode& mode : kCallerModes) {
    if (!modeApplies(mode)) continue;
    ++modes;
    for (size_t s = 0; s < sets.size(); ++s) {
      std::string changes;
      const std::vector<double> computed = row.call(sets[s].samples, [&](const std::function<void()>& call) {
        const InCallerMode inMode(process, mode);
        call();
        changes = inMode.changes();
      });
      const Check bits = sameBits(check.name, expected[s], computed);
      if (!bits.passed || !changes.empty()) {
        check.passed = false;
        check.detail = std::string(mode.label) + ", " + sets[s].label + ": " + (bits.passed ? changes : bits.detail);
        return check;
      }
    }
  }
  check.detail = "same bits in " + std::to_string(modes) + " modes on " + std::to_string(sets.size()) +
                 " sample sets, each mode given back";
  return check;
}

double (*volatile sine)(double) = sin;

// The fixtures themselves: each caller's mode must change arithmetic that no guard protects, the
// sums and quotients the calls form (or, for the x87 unit's rounding, the platform's sines), or the
// checks above would show nothing.
Check modeTakesEffect(const CallerMode& mode, const std::vector<SampleSet>& sets, const ProcessMode& process) {
  Check check{std::string("caller's mode ") + mode.label + " changes unguarded arithmetic", true, {}};
  const std::vector<double>& rounding = sets[0].samples;
  const std::vector<double>& subnormal = sets[1].samples;
  const auto sumOf = [](const std::vector<double>& samples) {
    double sum = 0.0;
    for (size_t i = 0; i < kCount; ++i) sum = sum + samples[i];
    return sum;
  };
  const auto sines = [&] {
    std::vector<double> values(kCount);
    for (size_t i = 0; i < kCount; ++i) values[i] = sine(rounding[i]);
    return values;
  };
  if (mode.x87Only) {
    const std::vector<double> expected = sines();
    std::vector<double> computed;
    {
      const InCallerMode inMode(process, mode);
      computed = sines();
    }
    check.passed = !sameBits(check.name, expected, computed).passed;
    check.detail = check.passed ? "the platform's sines change" : "the platform's sines stay as they are";
    return check;
  }
  const double mean = sumOf(rounding) / static_cast<double>(kCount);
  const double subnormalSum = sumOf(subnormal);
  double meanInMode = 0.0, subnormalSumInMode = 0.0;
  {
    const InCallerMode inMode(process, mode);
    // The same sums as above, which an optimiser that takes the mode for fixed would reuse or move out
    // of the mode: the samples are read afresh here, and both sums formed before the mode ends.
    __asm__ volatile("" : : : "memory");
    meanInMode = sumOf(rounding) / static_cast<double>(kCount);
    subnormalSumInMode = sumOf(subnormal);
    __asm__ volatile("" : "+x"(meanInMode), "+x"(subnormalSumInMode));
  }
  const bool flushes = (mode.mxcsrBits & 0x8040u) != 0;
  check.passed = flushes ? subnormalSumInMode != subnormalSum : meanInMode != mean;
  if (flushes) {
    check.detail = "a sum of subnormal samples " + hexText(subnormalSum) + " becomes " + hexText(subnormalSumInMode);
  } else {
    check.detail = "a mean " + hexText(mean) + " becomes " + hexText(meanInMode);
  }
  return check;
}

}  // namespace

Section floatingPointMode() {
  Section section{"floating_point_mode", "Floating-point mode", {}};
  const ProcessMode process;
  const std::vector<SampleSet> sets = sampleSets();
  for (const CallerMode& mode : kCallerModes) {
    // Unmasked, unguarded arithmetic traps, which only a program of its own could show.
    if (modeApplies(mode) && mode.unmasked == 0) section.checks.push_back(modeTakesEffect(mode, sets, process));
  }
  for (const GuardedCall& row : kGuardedCalls) section.checks.push_back(sameBitsInEveryMode(row, sets, process));
  _mm_setcsr(process.mxcsr);
  setX87ControlWord(process.x87);
  return section;
}

}  // namespace tolvuxu::measure::internal::validation

#else

namespace tolvuxu::measure::internal::validation {

// The guard and its modes are those of x86-64's MXCSR and x87 unit.
Section floatingPointMode() { return {"floating_point_mode", "Floating-point mode", {}}; }

}  // namespace tolvuxu::measure::internal::validation

#endif
