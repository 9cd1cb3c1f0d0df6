// Reading a power spectrum as a measurement: the one-sided power of a bin, the bins that DC's main
// lobe covers, the strongest local maxima above it, and a peak's position between bins for the
// window the samples went through.
#ifndef TOLVUXU_MEASURE_SPECTRAL_PEAK_SEARCH_H
#define TOLVUXU_MEASURE_SPECTRAL_PEAK_SEARCH_H

#include <stdint.h>

#include <vector>

namespace tolvuxu::measure::internal {

// The minimum four-term Blackman-Harris window (0.35875, 0.48829, 0.14128, 0.01168; side lobes
// below -92 dB) serves the sine-wave test, whose noise lies far below the Hanning window's leakage.
enum class SpectrumWindow { kRectangular, kHanning, kBlackmanHarris };

// Bins on each side of a tone's own bin that its main lobe covers, out to the lobe's first zeros:
// 1 for the rectangular window, 2 for the Hanning window, 4 for the Blackman-Harris window.
int64_t mainLobeHalfWidth(SpectrumWindow window);

// The power of bin k as a one-sided spectrum has it, from the library's two-sided powers of n
// samples: bins 1 .. n/2 - 1 stand for themselves and their mirror n - k, so they are doubled (an
// exact step); DC and the Nyquist bin n/2 are not. A sine of amplitude A on a bin has A^2 / 2.
double oneSidedPower(const std::vector<double>& powers, int64_t n, int64_t k);

// The local maxima among bins `first` .. n/2 (a bin above its lower neighbour and not below its
// upper one; the Nyquist bin against its lower neighbour alone), the `count` strongest of them from
// the most power down, of equal powers the lower bin first. A NaN power is never a maximum. The
// selection is partial: the maxima are not sorted beyond the ones kept.
std::vector<int64_t> strongestPeaks(const std::vector<double>& powers, int64_t n, int64_t first, int64_t count);

// The position of the peak at bin k between bins, k + d with |d| < 1, from the ratio of the larger
// neighbour's magnitude to the peak's (Grandke's estimate, exact for one tone on either window):
// d = a / (1 + a) for the rectangular window, (2a - 1) / (a + 1) for the Hanning window; for the
// Blackman-Harris window, which has no such closed form, the centroid of the powers of the bins
// inside the main lobe. The Nyquist bin, whose neighbours are one bin mirrored, stays where it is.
double interpolatedBin(const std::vector<double>& powers, int64_t n, int64_t k, SpectrumWindow window);

// The mean square of the window over its period, a0^2 + (a1^2 + a2^2 + ...) / 2: the factor by
// which the window scales the power of a tone and of noise alike.
double windowMeanSquare(SpectrumWindow window);
// The window's coefficients a0, a1, ... for nTOLVUX100_genCosWin.
std::vector<double> windowCoefficients(SpectrumWindow window);

// 10 log10(power / reference): decibels of a power re the reference power.
double decibels(double power, double reference);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_SPECTRAL_PEAK_SEARCH_H
