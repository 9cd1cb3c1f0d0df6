// Reading a power spectrum as a measurement: the one-sided power of a bin, the bins that DC's main
// lobe covers, the strongest local maxima above it, and a peak's position between bins for the
// window the samples went through.
#ifndef TOLVUXU_MEASURE_SPECTRAL_PEAK_SEARCH_H
#define TOLVUXU_MEASURE_SPECTRAL_PEAK_SEARCH_H

#include <stdint.h>

#include <vector>

namespace tolvuxu::measure::internal {

// The seven-term Blackman-Harris window (side lobes near -180 dB) serves the sine-wave test: the
// leakage of a tone between bins must lie below the quantisation noise of a 20-bit converter, which
// the minimum four-term window (0.35875, 0.48829, 0.14128, 0.01168; side lobes below -92 dB) and
// the Hanning window leak far above.
enum class SpectrumWindow { kRectangular, kHanning, kBlackmanHarris, kBlackmanHarris7 };

// Bins on each side of a tone's own bin that its main lobe covers, out to the lobe's first zeros:
// one bin a cosine term, 1 for the rectangular window, 2 for the Hanning window, 4 and 7 for the
// Blackman-Harris windows.
int64_t mainLobeHalfWidth(SpectrumWindow window);

// The bins each side of a tone's own bin that its main lobe covers when `span` windowed samples are
// padded with zeros to a transform of n: mainLobeHalfWidth times n / span, rounded up.
int64_t paddedLobe(SpectrumWindow window, int64_t n, int64_t span);

// The power of bin k as a one-sided spectrum has it, from the library's two-sided powers of n
// samples: bins 1 .. n/2 - 1 stand for themselves and their mirror n - k, so they are doubled (an
// exact step); DC and the Nyquist bin n/2 are not. A sine of amplitude A on a bin has A^2 / 2.
double oneSidedPower(const std::vector<double>& powers, int64_t n, int64_t k);

// The local maxima among bins `first` .. n/2 (a bin above its lower neighbour and not below its
// upper one; the Nyquist bin against its lower neighbour alone), the `count` strongest of them from
// the most power down, of equal powers the lower bin first. A NaN power is never a maximum. The
// selection is partial: the maxima are not sorted beyond the ones kept.
std::vector<int64_t> strongestPeaks(const std::vector<double>& powers, int64_t n, int64_t first, int64_t count);

// The one-sided power of the bins k - lobe .. k + lobe that lie within first .. n/2, summed in index
// order: the power of a tone at bin k through a window whose main lobe reaches `lobe` bins each side.
double lobePower(const std::vector<double>& powers, int64_t n, int64_t k, int64_t lobe, int64_t first);

// The local maximum among bins `first` .. n/2 (as strongestPeaks finds them) whose main lobe, counted
// from `first` up, holds the most power, the lower bin of equal ones; -1 when there is none. A tone
// between two bins splits its power between them, so its strongest bin would lose to a weaker tone
// on a bin; its lobe does not.
int64_t strongestLobe(const std::vector<double>& powers, int64_t n, int64_t first, int64_t lobe);

// The position of the peak at bin k between bins, k + d with |d| < 1, from the ratio of the larger
// neighbour's magnitude to the peak's (Grandke's estimate, exact for one tone on either window):
// d = a / (1 + a) for the rectangular window, (2a - 1) / (a + 1) for the Hanning window; for the
// Blackman-Harris windows, which have no such closed form, the offset at which the ratio of the
// window's kernel (kernelOffset) is the measured one. A neighbour that DC's leakage or, as the
// Nyquist bin, the mirrored lobe shares is left for the other one. The Nyquist bin, whose neighbours are one bin mirrored, stays where it is;
// next to it the Nyquist bin holds the mirrored lobe as well, so the Hanning estimate takes the lower
// neighbour, d = (1 - 2b) / (1 + b) for its ratio b.
double interpolatedBin(const std::vector<double>& powers, int64_t n, int64_t k, SpectrumWindow window);

// The magnitude of the transform of n samples of a complex tone of amplitude 1 through the cosine
// window of the coefficients a, at the bin x bins from the tone.
double kernelMagnitude(const std::vector<double>& a, int64_t n, double x);

// The offset d in from .. to (within -1/2 .. 1/2) of a tone from a peak's bin at which the magnitude
// of the upper (or lower) neighbour over the peak's, for n samples through the cosine window of the
// coefficients a, is `ratio`: exact for one complex tone, found by bisection to the last bit.
double kernelOffset(const std::vector<double>& a, int64_t n, double ratio, bool upper, double from, double to);

// A tone fitted to the complex bins of its main lobe around bin k, from `transform`, the packed
// real transform of the n windowed samples (Re X0 .. Re X(n/2), Im X(n/2 - 1) .. Im X1): the bins
// are the tone's kernel at its position f plus its mirror's at -f (the same as n - f), and DC's
// where its lobe reaches them, with a free complex amplitude, solved by least squares at each f; f
// is the position of least residual within 0.6 of a bin of k (where the mirror's lobe or DC's
// overlaps the tone's and may move the peak, from 1.5 bins below k to n/2, or from 0 to 1.5 bins
// above k), found by a scan of cells an eighth of a bin wide and then golden sections, and
// the tone's power A^2 / 2 is that of the fitted amplitude. Exact for one real tone anywhere, next
// to DC and to n/2 as well, where a tone's lobe and its mirror's overlap and their sum depends on
// the phase, so that no ratio of powers can tell them apart.
// With `span` windowed samples padded with zeros to n, the kernel is that of the span in a
// transform of n, its lobe paddedLobe bins each side; span = n without padding.
struct FittedTone {
  double position;
  double power;
};
FittedTone fitTone(const std::vector<double>& transform, int64_t n, int64_t k, SpectrumWindow window, int64_t span);

// The mean square of the window over its period, a0^2 + (a1^2 + a2^2 + ...) / 2: the factor by
// which the window scales the power of a tone and of noise alike.
double windowMeanSquare(SpectrumWindow window);
// The window's coefficients a0, a1, ... for nTOLVUX100_genCosWin.
std::vector<double> windowCoefficients(SpectrumWindow window);

// 10 log10(power / reference): decibels of a power re the reference power.
double decibels(double power, double reference);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_SPECTRAL_PEAK_SEARCH_H
