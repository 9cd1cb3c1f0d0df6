/* tolvuxu: numeric routines for measurement and calibration programs.
 *
 * Every routine reads caller-owned arrays of IEEE 754 doubles and writes caller-owned outputs, and
 * every result is fixed to the last bit by the order of its floating-point operations: running sums
 * are single accumulators in index order, and each routine says where it divides and where it
 * multiplies by a reciprocal taken once. A NaN result is "a NaN": its sign and payload are outside that
 * promise, since they follow the order in which the compiler puts the operands of an addition or a
 * multiplication, which both orders compute alike for every other value. Every other result, the sign
 * of zero and infinities included, keeps its bits.
 *
 * The bits do not depend on the caller's floating-point mode: every routine that computes does so, its
 * sine and cosine calls included, in round-to-nearest with subnormal numbers kept (no flush-to-zero,
 * no denormals-are-zero), whatever rounding or flushing the caller has set (a program linked with
 * -ffast-math, or one that called fesetround), and gives the caller's mode back on every return. The
 * exception masks stay the caller's (an exception the caller unmasks traps in the library's arithmetic
 * too); the sticky exception flags keep every flag the caller had raised and gain those the call
 * raises, which include the inexact flag on every call.
 *
 * Each operation comes in two flavours:
 *   - nTOLVUX100_<operation>(..., int32_t* status): status-chained. Returns at once when *status is
 *     negative on entry; otherwise checks its arguments in a fixed order, stores the code of the first
 *     failed check and returns without writing any output. A later failure (out of memory, flat signal)
 *     is stored only while *status is not negative, so the first error wins. Success never writes the
 *     status, so a caller's zero or positive value survives. The status pointer itself must be valid.
 *   - tolv<Operation>(...) or a bare name: the same call with a status of its own set to 0, which it
 *     discards (tolvFindStateHisto returns it).
 *
 * The routines keep no state and may run on any number of threads at once, provided that threads
 * share no output array or status word.
 */
#ifndef TOLVUXU_H
#define TOLVUXU_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(TOLVUXU_BUILDING)
#    define TOLVUXU_API __declspec(dllexport)
#  else
#    define TOLVUXU_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define TOLVUXU_API __attribute__((visibility("default")))
#else
#  define TOLVUXU_API
#endif

/* Status codes: every negative value the library stores in a status word. Their names and meanings
   as text: tolvuxuStatusName and tolvuxuStatusMeaning below. */
enum tTolvuxuStatusCode {
  kStatusBadVersionRange = -50000,
  kStatusNullArgument = -50004,
  kStatusInvalidCount = -50008,
  kStatusFlatSignal = -50150,
  kStatusLibraryTooOld = -50252,
  kStatusLibraryTooNew = -50253,
  kStatusOutOfMemory = -50352
};

/* ---- Status names (inline: the module exports none of them) ------------------------------------ */

/* The name of a status code as this header spells it ("kStatusInvalidCount"); an empty text for any
   other value (zero, positive values and negative ones the library never stores), so that the result
   can always be printed. */
static inline const char* tolvuxuStatusName(int32_t status) {
  switch (status) {
    case kStatusBadVersionRange: return "kStatusBadVersionRange";
    case kStatusNullArgument: return "kStatusNullArgument";
    case kStatusInvalidCount: return "kStatusInvalidCount";
    case kStatusFlatSignal: return "kStatusFlatSignal";
    case kStatusLibraryTooOld: return "kStatusLibraryTooOld";
    case kStatusLibraryTooNew: return "kStatusLibraryTooNew";
    case kStatusOutOfMemory: return "kStatusOutOfMemory";
    default: return "";
  }
}

/* What a status code means, in words; an empty text for any value that is not one of the codes. */
static inline const char* tolvuxuStatusMeaning(int32_t status) {
  switch (status) {
    case kStatusBadVersionRange: return "the desired version range is inverted (newest below oldest)";
    case kStatusNullArgument: return "a required pointer argument is null";
    case kStatusInvalidCount: return "a count argument is out of its range";
    case kStatusFlatSignal: return "the samples have no spread: the maximum is not above the minimum";
    case kStatusLibraryTooOld: return "the caller's oldest acceptable version is newer than this library";
    case kStatusLibraryTooNew:
      return "the caller's newest acceptable version predates this library's oldest compatible one";
    case kStatusOutOfMemory: return "scratch storage could not be allocated";
    default: return "";
  }
}

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Statistics -------------------------------------------------------------------------------- */

/* Arithmetic mean of `count` doubles: one running sum from +0.0 in index order, then a true division
   by the count. Stores kStatusNullArgument when samples or mean is null; mean is untouched then.
   count 0 gives NaN without a status. */
TOLVUXU_API void nTOLVUX100_doubleMean(const double* samples, uint32_t count, double* mean, int32_t* status);
TOLVUXU_API void tolvDoubleMean(const double* samples, uint32_t count, double* mean);

/* Arithmetic mean of `count` 32-bit integers: each converted exactly to double and summed in index
   order (no integer sum, so no overflow), then a true division by the count. Stores
   kStatusNullArgument when samples or mean is null. count 0 gives NaN without a status. */
TOLVUXU_API void nTOLVUX100_int32Mean(const int32_t* samples, uint32_t count, double* mean, int32_t* status);
TOLVUXU_API void tolvSignedLongMean(const int32_t* samples, uint32_t count, double* mean);

/* Population standard deviation (divisor N) of `count` doubles, two passes in index order with true
   divisions by the count. Stores kStatusNullArgument when samples or result is null; result is
   untouched then. count 0 gives NaN without a status. */
TOLVUXU_API void nTOLVUX100_populationStandardDeviation(const double* samples, uint32_t count, double* result,
                                                        int32_t* status);
TOLVUXU_API void tolvPopulationStandardDeviation(const double* samples, uint32_t count, double* result);

/* Duty cycle: the fraction of samples not below `threshold` (equal and NaN comparisons count as high).
   Stores kStatusInvalidCount when count is 0, then kStatusNullArgument when samples or duty is null;
   duty is untouched then. */
TOLVUXU_API void nTOLVUX100_doubleDutyCycleWithThreshold(const double* samples, double threshold, uint32_t count,
                                                         double* duty, int32_t* status);
TOLVUXU_API void tolvDoubleDutyCycleWithThreshold(const double* samples, double threshold, uint32_t count,
                                                  double* duty);

/* Low and high state levels and their difference from a histogram of `bins` equal bins between the
   smallest and largest sample; the filled histogram is returned too. Stores kStatusNullArgument when
   any pointer is null, then kStatusInvalidCount when bins or numSamples is not above 0, then
   kStatusFlatSignal when the samples have no spread; nothing is written then, histogram included.
   Finite samples whose range or bin width leaves the double range are binned as if scaled by a power
   of two, each level rounded once; an amplitude beyond the largest double is infinite. */
TOLVUXU_API void nTOLVUX100_findStateHisto(const double* samples, int32_t numSamples, int32_t bins,
                                           int32_t* histogram, double* highState, double* lowState,
                                           double* amplitude, int32_t* status);
/* The same; returns the final status: 0 on success, otherwise the code above. */
TOLVUXU_API int32_t tolvFindStateHisto(const double* samples, int32_t numSamples, int32_t bins, int32_t* histogram,
                                       double* highState, double* lowState, double* amplitude);

/* ---- Windows ----------------------------------------------------------------------------------- */

/* Multiplies `n` samples in place by the periodic cosine-sum window of the `k` unsigned coefficients
   a0, a1, ... (term j enters with sign (-1)^j), produced by a trigonometric recurrence. Stores
   kStatusInvalidCount when n or k is below 1, kStatusNullArgument when an array is null, and
   kStatusOutOfMemory when its scratch of 4k doubles cannot be had; the samples are untouched then.
   A single coefficient 1.0 leaves the samples as they are and takes no memory. */
TOLVUXU_API void nTOLVUX100_genCosWin(double* samples, int32_t n, const double* coefficients, int32_t k,
                                      int32_t* status);
TOLVUXU_API void tolvGenCosWin(double* samples, int32_t n, const double* coefficients, int32_t k);

/* The Hanning window (coefficients 0.5, 0.5) applied in place; checks as nTOLVUX100_genCosWin. */
TOLVUXU_API void nTOLVUX100_hanning(double* samples, int32_t n, int32_t* status);
TOLVUXU_API void tolvHanning(double* samples, int32_t n);

/* DC level through the Hanning window: twice the mean of the windowed samples, computed on a scratch
   copy (the samples are never written). Stores kStatusNullArgument when dc or samples is null (dc
   untouched); kStatusInvalidCount for n of 2^31 or more, which the window takes as signed, before any
   storage is asked for (0.0 in dc); kStatusOutOfMemory when the copy cannot be had (dc untouched); a
   failure of the window (n = 0, its scratch) stores that code and leaves 0.0 in dc. */
TOLVUXU_API void nTOLVUX100_estimateDC(const double* samples, uint32_t n, double* dc, int32_t* status);
TOLVUXU_API void estimateDC(const double* samples, uint32_t n, double* dc);

/* AC (RMS) and DC levels through the Hanning window: dc as nTOLVUX100_estimateDC, ac from the
   population deviation of the windowed, DC-free samples rescaled by the window's mean square 0.375.
   Stores kStatusNullArgument when ac, dc or samples is null (both untouched); any later failure stores
   its code and leaves 0.0 in ac (dc: see nTOLVUX100_estimateDC). Both are stored after the last read
   of the samples, so either may point into them. */
TOLVUXU_API void nTOLVUX100_estimateACDC(const double* samples, uint32_t n, double* ac, double* dc, int32_t* status);
TOLVUXU_API void estimateACDC(const double* samples, uint32_t n, double* ac, double* dc);

/* ---- Spectrum ---------------------------------------------------------------------------------- */

/* In-place split-radix real FFT of count = 2^m doubles (forward, unnormalised) into the packed
   half-spectrum Re X0, Re X1, ..., Re X(N/2), Im X(N/2-1), ..., Im X1. Stores kStatusNullArgument when
   data is null; a count below 2 does nothing; kStatusInvalidCount when count is not a power of two or
   m is not its base-2 logarithm (data untouched then). */
TOLVUXU_API void nTOLVUX100_realFFT(double* data, int32_t count, int32_t m, int32_t* status);
TOLVUXU_API void realFFT(double* data, int32_t count, int32_t m);

/* Replaces `count` samples by their normalised two-sided power spectrum |Xk|^2 / N^2. Stores
   kStatusNullArgument when data is null, kStatusInvalidCount when count is below 1 or a count of 2 or
   more is not a power of two, kStatusOutOfMemory when its scratch of N doubles cannot be had; data is
   untouched then. */
TOLVUXU_API void nTOLVUX100_computeSpectrum(double* data, int32_t count, int32_t* status);
TOLVUXU_API void computeSpectrum(double* data, int32_t count);

/* ---- Fits -------------------------------------------------------------------------------------- */

/* Least-squares straight line y = slope * x + intercept from four running sums in index order and two
   true divisions. Stores kStatusNullArgument when x, y, slope or intercept is null; neither output is
   written then. No points, or identical x values, give NaN or infinities without a status. Finite
   points whose sums overflow are fitted scaled by powers of two, each result scaled back with one
   rounding: a slope or intercept beyond the largest double is an infinity of its sign. */
TOLVUXU_API void nTOLVUX100_linearFitCoefFor(const double* x, const double* y, uint32_t numPoints, double* slope,
                                             double* intercept, int32_t* status);
TOLVUXU_API void linearFitCoefFor(const double* x, const double* y, uint32_t numPoints, double* slope,
                                  double* intercept);

/* Least-squares polynomial of degree `order` through the points, by Givens rotations of the Vandermonde
   system and back substitution; coefficients[k] multiplies x^k (order + 1 of them). Stores
   kStatusNullArgument when x, y or coefficients is null, kStatusInvalidCount when there are fewer
   points than coefficients, kStatusOutOfMemory when scratch cannot be had (a negative point count or
   an order below -1 with points among them), kStatusNullArgument for order -1 or any negative order
   without points; no coefficient is written then. A singular system gives infinities or NaN. */
TOLVUXU_API void nTOLVUX100_polyfit(const double* x, const double* y, int32_t numPoints, double* coefficients,
                                    int32_t order, int32_t* status);
TOLVUXU_API void polyfit(const double* x, const double* y, int32_t numPoints, double* coefficients, int32_t order);

#ifdef __cplusplus
} /* extern "C" */

/* ---- Versions (C++ only) ------------------------------------------------------------------------ */

/* On 64-bit Windows the module exports the three functions below under Microsoft's decorated names
   and in Microsoft's x64 convention, which returns a tSSVersion through storage of the caller's: its
   address comes first and is handed back. GCC and clang for mingw-w64 return the class in a register
   instead, so for them the two queries are inline functions over the exports' own form, and the
   import library maps the names they call onto Microsoft's. The module's export table names the
   exports, so while it is built these declarations export nothing of their own. */
#if defined(_WIN32) && !defined(_MSC_VER)
#  define TOLVUXU_VERSION_THROUGH_CALLER_STORAGE 1
#endif
#if defined(_WIN32) && defined(TOLVUXU_BUILDING)
#  define TOLVUXU_VERSION_API
#else
#  define TOLVUXU_VERSION_API TOLVUXU_API
#endif

/* The platform's version type, one 32-bit code ordered as an unsigned integer; include the platform's
   <vexaru.h> to call the functions below. */
#if defined(TOLVUXU_VERSION_THROUGH_CALLER_STORAGE)
/* The inline queries construct a version, so here the class must be complete. */
#  include <vexaru.h>
#else
class tSSVersion;
#endif

namespace nTOLVUX100 {

#if defined(TOLVUXU_VERSION_THROUGH_CALLER_STORAGE)
/* The queries as the module exports them: each constructs its version in `result` and returns it. */
namespace nMsvcAbi {
TOLVUXU_VERSION_API tSSVersion* getCurrentVersion(tSSVersion* result, int32_t& status);
TOLVUXU_VERSION_API tSSVersion* getOldestCompatibleVersion(tSSVersion* result, int32_t& status);
} /* namespace nMsvcAbi */
#endif

/* The version of this build, code 0x1260C000 ("18.6.0f0"). The status is neither read nor written. */
#if defined(TOLVUXU_VERSION_THROUGH_CALLER_STORAGE) && !defined(TOLVUXU_BUILDING)
inline tSSVersion getCurrentVersion(int32_t& status) {
  tSSVersion version;
  nMsvcAbi::getCurrentVersion(&version, status);
  return version;
}
#else
TOLVUXU_VERSION_API tSSVersion getCurrentVersion(int32_t& status);
#endif

/* The oldest version this build is compatible with, code 0x01004000. The status is neither read nor
   written. */
#if defined(TOLVUXU_VERSION_THROUGH_CALLER_STORAGE) && !defined(TOLVUXU_BUILDING)
inline tSSVersion getOldestCompatibleVersion(int32_t& status) {
  tSSVersion version;
  nMsvcAbi::getOldestCompatibleVersion(&version, status);
  return version;
}
#else
TOLVUXU_VERSION_API tSSVersion getOldestCompatibleVersion(int32_t& status);
#endif

/* Checks the caller's acceptable range [oldest, newest] against this build's [oldest compatible,
   current], in that order of tests: kStatusBadVersionRange when newest is below oldest,
   kStatusLibraryTooNew when newest predates the oldest compatible version, kStatusLibraryTooOld when
   oldest is newer than the current version. A failure replaces a zero or positive status and issues
   one diagnostic line naming `component` (may be null); a pass leaves the status as it was. */
TOLVUXU_VERSION_API void compareVersion(const tSSVersion& newest, const tSSVersion& oldest, int32_t& status,
                                        const char* component);

} /* namespace nTOLVUX100 */
#endif /* __cplusplus */

#endif /* TOLVUXU_H */
