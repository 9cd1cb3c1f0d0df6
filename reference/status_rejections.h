// Every argument that a status-chained entry point refuses, one row each: the call with that argument
// (or several) refused and every other argument valid, and the code it must store. The frame's status
// suite and `tolvux validate` both run the table: a refusal stores its code by assignment and writes
// nothing, and under a negative status on entry the same calls do nothing at all.
#ifndef TOLVUXU_REFERENCE_STATUS_REJECTIONS_H
#define TOLVUXU_REFERENCE_STATUS_REJECTIONS_H

#include <stdint.h>
#include <string.h>
#include <vexaru.h>

#include "tolvuxu.h"

namespace tolvuxu::reference {

// The caller's arrays of every call in the table, with values no call computes by chance; any byte a call
// writes shows against a fresh copy.
struct Arrays {
  // Rows that accept this array pass a count of at most 6, so its eight entries cover them; a
  // count of 0, -1 or 2^31 is itself the refused argument. The window and transform rows hand it
  // over as their data array, so a write they make before refusing shows here, not in outputs.
  double samples[8] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
  // The samples with neighbours swapped in pairs, so a fit that ran by mistake would give an
  // ordinary result. Over the first four points, x = 1, 2, 3, 4 and y = 2, 1, 4, 3 give slope 3/5
  // = 0.6 and intercept 2.5 - 0.6 * 2.5 = 1.0, both far from the -123.0 already in outputs.
  double more[8] = {2.0, 1.0, 4.0, 3.0, 6.0, 5.0, 8.0, 7.0};  // the y values of the fits
  // Read by the int32Mean row whose mean is null; the signs alternate, so the first four entries
  // would average (1 - 2 + 3 - 4) / 4 = -0.5.
  int32_t integers[8] = {1, -2, 3, -4, 5, -6, 7, -8};
  // Two entries, matching the coefficient count of 2 in the genCosWin rows. The rows with a
  // coefficient count of 0 or -1 pass this same valid array, so the count is their only fault.
  double coefficients[2] = {0.5, 0.5};
  // A bin holds a count and cannot be negative, so -7 shows both a clearing to 0 and a counted
  // sample. The rows ask for at most 4 bins, which leaves the last four entries to reveal a write
  // past the end.
  int32_t histogram[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
  // Scalar results go to separate elements, so each stray store can be told apart: findStateHisto
  // uses 0 to 2, the two-result calls 0 and 1. The polyfit rows pass the whole array, and order 2
  // has three coefficients, which still fit.
  double outputs[4] = {-123.0, -123.0, -123.0, -123.0};
};

// The comparison is of bytes, not values: -0.0 differs from 0.0, and a NaN equals itself if its
// bits are unchanged. This needs a struct without padding, which holds now (64 + 64 + 32 + 16 + 32
// + 32 = 240 bytes, every double on a multiple of 8). A new member that opened a gap, such as a
// single int32_t before outputs, would bring indeterminate bytes into the result.
inline bool sameArrays(const Arrays& a, const Arrays& b) { return memcmp(&a, &b, sizeof(Arrays)) == 0; }

// One rejected argument, or several, of one entry point: the call with every other argument valid.
struct Rejection {
  // The entry point's name, a colon, then what is refused; where a row has two faults, the label
  // can also say which check comes first.
  const char* label;
  // A plain function pointer, so the lambdas in the table cannot capture: whatever a call uses
  // comes from the Arrays it is given, the status pointer or constants. The status must not be
  // null, because the compareVersion rows dereference it to pass a reference.
  void (*call)(Arrays& a, int32_t* status);
  // Expected in the status after the call when the status on entry is not negative; with a
  // negative one the call returns early and the entry value stays.
  int32_t code;
  // Last, and with a default, so that a row may leave it out. Where it is false, comparing the
  // whole Arrays with a fresh copy is not a valid check after the refusal, though it still is when
  // the status was negative on entry.
  bool writesNothing = true;  // false where the refusal leaves the outputs a failure of the work leaves
};

// One more than the largest int32_t, 2147483647, so the smallest count that no int32_t can hold.
// The shift is done in uint32_t because 1 << 31 in a signed int leaves its positive range. The
// samples array has only eight entries, so the rows with this count depend on its being refused
// before the samples are read.
constexpr uint32_t k2To31 = uint32_t{1} << 31;

// Rows with two faults fix the order of the checks, which differs between entry points: genCosWin
// and doubleDutyCycleWithThreshold report a count of 0 before a null array, while findStateHisto
// and computeSpectrum report the null first. Reordering the checks in one of them therefore fails
// a row here even if each check still works alone. Positions matter too, since the rows are filled
// in member order.
inline constexpr Rejection kRejections[] = {
    {"doubleMean: every pointer null", [](Arrays&, int32_t* s) { nTOLVUX100_doubleMean(nullptr, 4, nullptr, s); },
     kStatusNullArgument},
    {"doubleMean: samples null", [](Arrays& a, int32_t* s) { nTOLVUX100_doubleMean(nullptr, 4, a.outputs, s); },
     kStatusNullArgument},
    {"doubleMean: mean null", [](Arrays& a, int32_t* s) { nTOLVUX100_doubleMean(a.samples, 4, nullptr, s); },
     kStatusNullArgument},
    {"int32Mean: every pointer null", [](Arrays&, int32_t* s) { nTOLVUX100_int32Mean(nullptr, 4, nullptr, s); },
     kStatusNullArgument},
    {"int32Mean: samples null", [](Arrays& a, int32_t* s) { nTOLVUX100_int32Mean(nullptr, 4, a.outputs, s); },
     kStatusNullArgument},
    {"int32Mean: mean null", [](Arrays& a, int32_t* s) { nTOLVUX100_int32Mean(a.integers, 4, nullptr, s); },
     kStatusNullArgument},
    {"populationStandardDeviation: every pointer null",
     [](Arrays&, int32_t* s) { nTOLVUX100_populationStandardDeviation(nullptr, 4, nullptr, s); }, kStatusNullArgument},
    {"populationStandardDeviation: samples null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_populationStandardDeviation(nullptr, 4, a.outputs, s); },
     kStatusNullArgument},
    {"populationStandardDeviation: result null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_populationStandardDeviation(a.samples, 4, nullptr, s); },
     kStatusNullArgument},

    {"doubleDutyCycleWithThreshold: every pointer null",
     [](Arrays&, int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(nullptr, 0.5, 4, nullptr, s); },
     kStatusNullArgument},
    {"doubleDutyCycleWithThreshold: count 0",
     [](Arrays& a, int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(a.samples, 0.5, 0, a.outputs, s); },
     kStatusInvalidCount},
    {"doubleDutyCycleWithThreshold: count 0 before samples null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(nullptr, 0.5, 0, a.outputs, s); },
     kStatusInvalidCount},
    {"doubleDutyCycleWithThreshold: samples null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(nullptr, 0.5, 4, a.outputs, s); },
     kStatusNullArgument},
    {"doubleDutyCycleWithThreshold: duty null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_doubleDutyCycleWithThreshold(a.samples, 0.5, 4, nullptr, s); },
     kStatusNullArgument},

    {"findStateHisto: every pointer null",
     [](Arrays&, int32_t* s) { nTOLVUX100_findStateHisto(nullptr, 4, 4, nullptr, nullptr, nullptr, nullptr, s); },
     kStatusNullArgument},
    {"findStateHisto: samples null",
     [](Arrays& a, int32_t* s) {
       // The first number is the sample count and the second the bin count; the three outputs are
       // high state, low state and amplitude, in that order.
       nTOLVUX100_findStateHisto(nullptr, 4, 4, a.histogram, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     },
     kStatusNullArgument},
    {"findStateHisto: histogram null, before a bin count of 0",
     [](Arrays& a, int32_t* s) {
       // Two faults at once: the null histogram must win over the bin count of 0, so the code is
       // kStatusNullArgument.
       nTOLVUX100_findStateHisto(a.samples, 4, 0, nullptr, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     },
     kStatusNullArgument},
    {"findStateHisto: high state null",
     [](Arrays& a, int32_t* s) {
       // With one output null and the others valid, a store made before all pointers are checked
       // would show in elements 1 and 2.
       nTOLVUX100_findStateHisto(a.samples, 4, 4, a.histogram, nullptr, &a.outputs[1], &a.outputs[2], s);
     },
     kStatusNullArgument},
    {"findStateHisto: low state null",
     [](Arrays& a, int32_t* s) {
       nTOLVUX100_findStateHisto(a.samples, 4, 4, a.histogram, &a.outputs[0], nullptr, &a.outputs[2], s);
     },
     kStatusNullArgument},
    {"findStateHisto: amplitude null",
     [](Arrays& a, int32_t* s) {
       // The last pointer in the list: checking each output only when it is stored would already
       // have changed the two states by then.
       nTOLVUX100_findStateHisto(a.samples, 4, 4, a.histogram, &a.outputs[0], &a.outputs[1], nullptr, s);
     },
     kStatusNullArgument},
    {"findStateHisto: bin count 0",
     [](Arrays& a, int32_t* s) {
       // The same bin count of 0 as in the row with the null histogram, now with a valid one, so
       // the count decides the code.
       nTOLVUX100_findStateHisto(a.samples, 4, 0, a.histogram, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     },
     kStatusInvalidCount},
    {"findStateHisto: negative bin count",
     [](Arrays& a, int32_t* s) {
       // Tells a check for counts below 1 from one that looks for 0 alone.
       nTOLVUX100_findStateHisto(a.samples, 4, -1, a.histogram, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     },
     kStatusInvalidCount},
    {"findStateHisto: sample count 0",
     [](Arrays& a, int32_t* s) {
       nTOLVUX100_findStateHisto(a.samples, 0, 4, a.histogram, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     },
     kStatusInvalidCount},
    {"findStateHisto: negative sample count",
     [](Arrays& a, int32_t* s) {
       nTOLVUX100_findStateHisto(a.samples, -1, 4, a.histogram, &a.outputs[0], &a.outputs[1], &a.outputs[2], s);
     },
     kStatusInvalidCount},

    {"genCosWin: every array null", [](Arrays&, int32_t* s) { nTOLVUX100_genCosWin(nullptr, 4, nullptr, 2, s); },
     kStatusNullArgument},
    {"genCosWin: count 0", [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, 0, a.coefficients, 2, s); },
     kStatusInvalidCount},
    {"genCosWin: negative count",
     [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, -1, a.coefficients, 2, s); }, kStatusInvalidCount},
    {"genCosWin: no coefficients",
     [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, 4, a.coefficients, 0, s); }, kStatusInvalidCount},
    {"genCosWin: negative coefficient count",
     [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, 4, a.coefficients, -1, s); }, kStatusInvalidCount},
    {"genCosWin: count 0 before the arrays",
     [](Arrays&, int32_t* s) { nTOLVUX100_genCosWin(nullptr, 0, nullptr, 2, s); }, kStatusInvalidCount},
    {"genCosWin: samples null", [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(nullptr, 4, a.coefficients, 2, s); },
     kStatusNullArgument},
    {"genCosWin: coefficients null", [](Arrays& a, int32_t* s) { nTOLVUX100_genCosWin(a.samples, 4, nullptr, 2, s); },
     kStatusNullArgument},
    {"hanning: samples null", [](Arrays&, int32_t* s) { nTOLVUX100_hanning(nullptr, 4, s); }, kStatusNullArgument},
    {"hanning: count 0", [](Arrays& a, int32_t* s) { nTOLVUX100_hanning(a.samples, 0, s); }, kStatusInvalidCount},
    {"hanning: negative count", [](Arrays& a, int32_t* s) { nTOLVUX100_hanning(a.samples, -1, s); },
     kStatusInvalidCount},

    {"estimateDC: every pointer null", [](Arrays&, int32_t* s) { nTOLVUX100_estimateDC(nullptr, 4, nullptr, s); },
     kStatusNullArgument},
    {"estimateDC: samples null", [](Arrays& a, int32_t* s) { nTOLVUX100_estimateDC(nullptr, 4, a.outputs, s); },
     kStatusNullArgument},
    {"estimateDC: DC output null", [](Arrays& a, int32_t* s) { nTOLVUX100_estimateDC(a.samples, 4, nullptr, s); },
     kStatusNullArgument},
    {"estimateDC: count 2^31", [](Arrays& a, int32_t* s) { nTOLVUX100_estimateDC(a.samples, k2To31, a.outputs, s); },
     kStatusInvalidCount, false},
    {"estimateACDC: every pointer null",
     [](Arrays&, int32_t* s) { nTOLVUX100_estimateACDC(nullptr, 4, nullptr, nullptr, s); }, kStatusNullArgument},
    {"estimateACDC: samples null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_estimateACDC(nullptr, 4, &a.outputs[0], &a.outputs[1], s); },
     kStatusNullArgument},
    {"estimateACDC: AC output null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_estimateACDC(a.samples, 4, nullptr, &a.outputs[1], s); },
     kStatusNullArgument},
    {"estimateACDC: DC output null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_estimateACDC(a.samples, 4, &a.outputs[0], nullptr, s); },
     kStatusNullArgument},
    {"estimateACDC: count 2^31",
     [](Arrays& a, int32_t* s) { nTOLVUX100_estimateACDC(a.samples, k2To31, &a.outputs[0], &a.outputs[1], s); },
     kStatusInvalidCount, false},

    {"realFFT: data null", [](Arrays&, int32_t* s) { nTOLVUX100_realFFT(nullptr, 4, 2, s); }, kStatusNullArgument},
    {"realFFT: a count not a power of two", [](Arrays& a, int32_t* s) { nTOLVUX100_realFFT(a.samples, 6, 2, s); },
     kStatusInvalidCount},
    {"realFFT: m not the count's logarithm", [](Arrays& a, int32_t* s) { nTOLVUX100_realFFT(a.samples, 4, 3, s); },
     kStatusInvalidCount},
    {"computeSpectrum: data null", [](Arrays&, int32_t* s) { nTOLVUX100_computeSpectrum(nullptr, 4, s); },
     kStatusNullArgument},
    {"computeSpectrum: data null before a count of 0",
     [](Arrays&, int32_t* s) { nTOLVUX100_computeSpectrum(nullptr, 0, s); }, kStatusNullArgument},
    {"computeSpectrum: count 0", [](Arrays& a, int32_t* s) { nTOLVUX100_computeSpectrum(a.samples, 0, s); },
     kStatusInvalidCount},
    {"computeSpectrum: negative count", [](Arrays& a, int32_t* s) { nTOLVUX100_computeSpectrum(a.samples, -1, s); },
     kStatusInvalidCount},
    {"computeSpectrum: a count not a power of two",
     [](Arrays& a, int32_t* s) { nTOLVUX100_computeSpectrum(a.samples, 6, s); }, kStatusInvalidCount},

    {"linearFitCoefFor: every pointer null",
     [](Arrays&, int32_t* s) { nTOLVUX100_linearFitCoefFor(nullptr, nullptr, 4, nullptr, nullptr, s); },
     kStatusNullArgument},
    {"linearFitCoefFor: x null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_linearFitCoefFor(nullptr, a.more, 4, &a.outputs[0], &a.outputs[1], s); },
     kStatusNullArgument},
    {"linearFitCoefFor: y null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_linearFitCoefFor(a.samples, nullptr, 4, &a.outputs[0], &a.outputs[1], s); },
     kStatusNullArgument},
    {"linearFitCoefFor: slope null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_linearFitCoefFor(a.samples, a.more, 4, nullptr, &a.outputs[1], s); },
     kStatusNullArgument},
    {"linearFitCoefFor: intercept null",
     [](Arrays& a, int32_t* s) { nTOLVUX100_linearFitCoefFor(a.samples, a.more, 4, &a.outputs[0], nullptr, s); },
     kStatusNullArgument},
    {"polyfit: every pointer null", [](Arrays&, int32_t* s) { nTOLVUX100_polyfit(nullptr, nullptr, 4, nullptr, 1, s); },
     kStatusNullArgument},
    {"polyfit: x null", [](Arrays& a, int32_t* s) { nTOLVUX100_polyfit(nullptr, a.more, 4, a.outputs, 1, s); },
     kStatusNullArgument},
    {"polyfit: y null", [](Arrays& a, int32_t* s) { nTOLVUX100_polyfit(a.samples, nullptr, 4, a.outputs, 1, s); },
     kStatusNullArgument},
    {"polyfit: coefficients null", [](Arrays& a, int32_t* s) { nTOLVUX100_polyfit(a.samples, a.more, 4, nullptr, 1, s); },
     kStatusNullArgument},
    {"polyfit: no more points than the order",
     [](Arrays& a, int32_t* s) { nTOLVUX100_polyfit(a.samples, a.more, 2, a.outputs, 2, s); }, kStatusInvalidCount},

    {"compareVersion: inverted range",
     [](Arrays&, int32_t* s) { nTOLVUX100::compareVersion(tSSVersion(1), tSSVersion(0xFFFFFFFFu), *s, "step"); },
     kStatusBadVersionRange},
    {"compareVersion: range older than the oldest compatible version",
     [](Arrays&, int32_t* s) { nTOLVUX100::compareVersion(tSSVersion(0x01003FFFu), tSSVersion(1), *s, "step"); },
     kStatusLibraryTooNew},
    {"compareVersion: range newer than this build",
     [](Arrays&, int32_t* s) {
       // The newer end of the range comes first and the older second, as the inverted row shows by
       // passing 1 and then 0xFFFFFFFF. Here even the older end, 0x1260C001, lies beyond this
       // build. The last argument is null where the other two rows pass a text, so the refusal
       // must not depend on having one.
       nTOLVUX100::compareVersion(tSSVersion(0xFFFFFFFFu), tSSVersion(0x1260C001u), *s, nullptr);
     },
     kStatusLibraryTooOld},
};

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_STATUS_REJECTIONS_H
