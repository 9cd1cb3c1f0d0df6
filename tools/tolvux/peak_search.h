// Reading a power spectrum as a measurement: the one-sided power of a bin, the bins that DC's main
// lobe covers, the strongest local maxima above it, and a peak's position between bins for the
// window the samples went through.
#ifndef TOLVUX_PEAK_SEARCH_H
#define TOLVUX_PEAK_SEARCH_H

#include <stdint.h>

#include <string>
#include <vector>

namespace tolvux::internal {

enum class SpectrumWindow { kRectangular, kHanning };

// Bins on each side of a tone's own bin that its main lobe covers: 1 for the rectangular window,
// 2 for the Hanning window (its first zeros lie two bins away).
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
// d = a / (1 + a) for the rectangular window, (2a - 1) / (a + 1) for the Hanning window. The Nyquist
// bin, whose neighbours are one bin mirrored, stays where it is.
double interpolatedBin(const std::vector<double>& powers, int64_t n, int64_t k, SpectrumWindow window);

// 10 log10(power / reference): decibels of a power re the reference power.
double decibels(double power, double reference);

}  // namespace tolvux::internal

#endif  // TOLVUX_PEAK_SEARCH_H
