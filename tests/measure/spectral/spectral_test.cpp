// Spectral peaks and the sine-wave test: held to the bits the tool printed before the measurements
// left it, to signals whose peaks, powers and distortion are known in closed form, to a long-double
// DFT of one sine-wave test, and at the C boundary to its errors and the capacity of its arrays.
#include <gtest/gtest.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

namespace tm = tolvuxu::measure;
using Samples = std::vector<double>;

// A quantised tone of 5.3 cycles with a second harmonic, an offset and a pattern of small errors,
// as integers, so that its text and its doubles are the same numbers everywhere.
const Samples kTone64 = {
    14,   533,  891,  992,  850,  506,  34,   -442, -821, -1005, -902, -549, -24,  502,  865,  997,
    873,  531,  75,   -404, -805, -996, -927, -579, -61,  459,  849,  1000, 884,  566,  116,  -376,
    -777, -998, -938, -609, -110, 427,  832,  992,  904,  600,  146,  -337, -759, -986,  -949, -648,
    -147, 393,  802,  992,  923,  622,  186,  -308, -729, -973, -968, -676, -184, 348,   782,  991};

// amplitude sin(2 pi cycles i / n) + the harmonics' amplitudes at 2, 3, ... times the frequency.
Samples sineWave(int64_t n, double cycles, double amplitude, const std::vector<double>& harmonics = {}) {
  Samples samples(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const double turn = 2.0 * std::numbers::pi * cycles * static_cast<double>(i) / static_cast<double>(n);
    double value = amplitude * std::sin(turn);
    for (size_t h = 0; h < harmonics.size(); ++h) value += harmonics[h] * std::sin(static_cast<double>(h + 2) * turn);
    samples[static_cast<size_t>(i)] = value;
  }
  return samples;
}

tm::SineOptions sineOptions(tm::Window window, int32_t harmonics = 5) {
  tm::SineOptions options;
  options.window = window;
  options.harmonics = harmonics;
  return options;
}

// ---- The bits of the tool's output before the move -----------------------------------------------
// SNR, SINAD and ENOB count the noise under the tones since, estimated from the mean noise per bin;
// the Blackman-Harris window's position is its kernel's since, not the centroid of its lobe.

struct SineBits {
  tm::Window window;
  double fundamentalBin, fundamentalFrequency, amplitude, fundamentalDb, thdDb, snrDb, sinadDb, enob, sfdrDb;
  double harmonic3Power, harmonic4Dbc;
  int64_t noiseBins;
  double noiseFloorDb;
};

TEST(SpectralBits, TheSineWaveTestOfAToneKeepsItsBitsThroughEachWindow) {
  const SineBits cases[] = {
      {tm::Window::kBlackmanHarris, 0x1.533ca419e1e8cp+2, 0x1.4b493841469d5p+6, 0x1.f2ffe2c195da6p+9, 0x1.c7c746d941d24p+5,
       -0x1.ea2c0a9d211aep+4, 0x1.9abc8996a88c2p+5, 0x1.e9e09bb829fcfp+4, 0x1.32c9f8e73b5e1p+2, 0x1.eb77c1d3e31fcp+4,
       0x1.e6606cc96b757p-2, -0x1.88ea89903cb2bp+5, 7, -0x1.f414aa638e78ap+3},
      {tm::Window::kHanning, 0x1.533ebffcf12c7p+2, 0x1.4b4b477d03856p+6, 0x1.f469ec2b31302p+9, 0x1.c7f99ebf2a81bp+5,
       -0x1.e3f8ae165b0c1p+4, 0x1.0171942332292p+5, 0x1.cf9c468b8e5ebp+4, 0x1.2155fa24986e9p+2, 0x1.e4de9a327d392p+4,
       0x1.70e419e5a0592p-1, -0x1.9681758dbf0c6p+5, 11, 0x1.5367b81ebfb4ap+2},
      {tm::Window::kNone, 0x1.5373dcc6e3c41p+2, 0x1.4b7f259a3a6d7p+6, 0x1.dca4d6882daecp+9, 0x1.c497ec0f43136p+5,
       -0x1.20b5e1e8c562cp+4, 0x1.19dd09ab52352p+3, 0x1.326dc50d166b8p+3, 0x1.4c5ed7ef5f485p+0, 0x1.c5faaa4fa4cd8p+3,
       0x1.7029e524113d3p+10, -0x1.ad8e953a7308cp+4, 20, 0x1.04d601718b41ap+5},
  };
  for (const SineBits& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.window));
    tm::SineOptions options = sineOptions(c.window, 3);
    options.sampleRate = 1000.0;
    const tm::SineTest test = tm::sineTest(kTone64, options);
    EXPECT_EQ(test.samples, 64);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.fundamentalBin, test.fundamentalBin);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.fundamentalFrequency, test.fundamentalFrequency);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.amplitude, test.amplitude);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.fundamentalDb, test.fundamentalDb);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.thdDb, test.thdDb);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.snrDb, test.snrDb);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.sinadDb, test.sinadDb);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.enob, test.enob);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.sfdrDb, test.sfdrDb);
    ASSERT_EQ(test.harmonics.size(), 3u);
    EXPECT_EQ(test.harmonics[1].order, 3);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.harmonic3Power, test.harmonics[1].power);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.harmonic4Dbc, test.harmonics[2].dbc);
    EXPECT_EQ(test.noiseBins, c.noiseBins);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(c.noiseFloorDb, test.noiseFloorDb);
  }
}

TEST(SpectralBits, ThePeaksOfAToneKeepTheirBits) {
  tm::SpectrumOptions hanning;
  hanning.window = tm::Window::kHanning;
  hanning.peaks = 3;
  const tm::Spectrum windowed = tm::findPeaks(kTone64, hanning);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.f6a7e48538c46p+2, windowed.dcPower);
  ASSERT_EQ(windowed.peaks.size(), 3u);
  const int64_t bins[] = {5, 11, 23};
  const double positions[] = {0x1.533ebffcf12c7p+2, 0x1.5278c8a563e13p+3, 0x1.747e708d76828p+4};
  const double powers[] = {0x1.b2fcd608c92aap+16, 0x1.6a9006ade8528p+6, 0x1.5a1c4d57f61bap+0};
  const double levels[] = {0x1.93bcc3030278ep+5, 0x1.392bf35cdc22fp+4, 0x1.4f4bb24c4f053p+0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(windowed.peaks[i].bin, bins[i]);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(positions[i], windowed.peaks[i].position);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(powers[i], windowed.peaks[i].power);
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(levels[i], windowed.peaks[i].decibels);
    EXPECT_TRUE(std::isnan(windowed.peaks[i].frequency));
  }

  tm::SpectrumOptions plain;
  plain.sampleRate = 1000.0;
  const tm::Spectrum spectrum = tm::findPeaks(kTone64, plain);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.7a6c9p+10, spectrum.dcPower);
  ASSERT_EQ(spectrum.peaks.size(), 5u);
  // Of the five strongest, strongest first: not in the order of their bins.
  EXPECT_EQ(spectrum.peaks[3].bin, 29);
  EXPECT_EQ(spectrum.peaks[4].bin, 25);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.bd79cfb42c39ap+8, spectrum.peaks[3].frequency);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.c3d6e8f7c5493p+7, spectrum.peaks[4].power);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.78a1f6b3b27f3p+4, spectrum.peaks[4].decibels);
}

// ---- Closed-form signals -------------------------------------------------------------------------

// c + A cos(2 pi 4 i / 16) + b (-1)^i, written out: DC has c^2, bin 4 (and its mirror 12) A^2 / 2 in
// all, the Nyquist bin b^2, neither of them doubled.
TEST(SpectralPeaks, EveryBinGivesTheOneSidedPowers) {
  const double c = 0.25, a = 1.0, b = 0.125;
  Samples samples;
  const double cosine[] = {1.0, 0.0, -1.0, 0.0};
  for (int i = 0; i < 16; ++i) samples.push_back(c + a * cosine[i % 4] + (i % 2 == 0 ? b : -b));
  tm::SpectrumOptions options;
  options.everyBin = true;
  options.fullScale = true;
  options.sampleRate = 16000.0;
  const tm::Spectrum spectrum = tm::findPeaks(samples, options);
  ASSERT_EQ(spectrum.peaks.size(), 9u);
  EXPECT_EQ(spectrum.referencePower, 0.5);
  EXPECT_NEAR(spectrum.dcPower, c * c, 1e-16);
  for (size_t k = 0; k < 9; ++k) {
    const tm::Peak& bin = spectrum.peaks[k];
    EXPECT_EQ(bin.bin, static_cast<int64_t>(k));
    EXPECT_EQ(bin.position, static_cast<double>(k));
    EXPECT_EQ(bin.frequency, 1000.0 * static_cast<double>(k));
    const double expected = k == 0 ? c * c : k == 4 ? a * a / 2.0 : k == 8 ? b * b : 0.0;
    EXPECT_NEAR(bin.power, expected, 1e-15) << "bin " << k;
  }
  // A full-scale sine is 0 dBFS.
  EXPECT_NEAR(spectrum.peaks[4].decibels, 0.0, 1e-12);
}

TEST(SpectralPeaks, APeakAtTheNyquistBinStaysThere) {
  Samples samples;
  for (int i = 0; i < 32; ++i) samples.push_back(i % 2 == 0 ? 1.0 : -1.0);
  tm::SpectrumOptions options;
  options.peaks = 1;
  options.sampleRate = 48000.0;
  const tm::Spectrum spectrum = tm::findPeaks(samples, options);
  ASSERT_EQ(spectrum.peaks.size(), 1u);
  EXPECT_EQ(spectrum.peaks[0].bin, 16);
  EXPECT_EQ(spectrum.peaks[0].position, 16.0);
  EXPECT_EQ(spectrum.peaks[0].frequency, 24000.0);
  EXPECT_NEAR(spectrum.peaks[0].power, 1.0, 1e-15);
}

// A sine of amplitude 0.75 on a bin and between bins: the peak's position (Grandke's estimate, exact
// but for the leakage of the tone's mirror image) and, on the bin, its power through the window.
TEST(SpectralPeaks, ASineOnAndBetweenBinsThroughEachWindow) {
  struct Case {
    tm::Window window;
    double cycles;
    double positionTolerance;
    double powerOnTheBin;  // NaN between bins
  } cases[] = {
      {tm::Window::kNone, 100.0, 1e-9, 0.75 * 0.75 / 2.0},
      {tm::Window::kHanning, 100.0, 1e-9, 0.75 * 0.75 / 2.0 / 4.0},
      {tm::Window::kNone, 100.25, 2e-3, NAN},
      {tm::Window::kHanning, 100.25, 1e-4, NAN},
      {tm::Window::kHanning, 100.7, 1e-4, NAN},
      // The Blackman-Harris window's coherent gain is a0 = 0.35875.
      {tm::Window::kBlackmanHarris, 100.0, 1e-9, 0.75 * 0.75 / 2.0 * 0.35875 * 0.35875},
      {tm::Window::kBlackmanHarris, 100.25, 2e-2, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.window)) + " at " + std::to_string(c.cycles));
    tm::SpectrumOptions options;
    options.window = c.window;
    options.peaks = 1;
    const tm::Spectrum spectrum = tm::findPeaks(sineWave(1024, c.cycles, 0.75), options);
    ASSERT_EQ(spectrum.peaks.size(), 1u);
    EXPECT_EQ(spectrum.peaks[0].bin, std::lround(c.cycles));
    EXPECT_NEAR(spectrum.peaks[0].position, c.cycles, c.positionTolerance);
    if (!std::isnan(c.powerOnTheBin)) {
      EXPECT_NEAR(spectrum.peaks[0].power, c.powerOnTheBin, 1e-14);
    }
  }
}

// A full-scale sine read as a tone is 0 dBFS through every window, on a bin, half a bin off and in
// between, and at the Nyquist bin; the bin's own power stays beside it, as findPeaks gives it.
TEST(SpectralTones, AFullScaleSineReadsZeroDbfsAtAnyFrequency) {
  const tm::Window windows[] = {tm::Window::kNone, tm::Window::kHanning, tm::Window::kBlackmanHarris,
                                tm::Window::kBlackmanHarris7};
  const double cycles[] = {100.0, 100.5, 100.25, 333.7, 37.1};
  for (const tm::Window window : windows) {
    for (const double c : cycles) {
      SCOPED_TRACE(std::to_string(static_cast<int>(window)) + " at " + std::to_string(c));
      tm::SpectrumOptions options;
      options.window = window;
      options.peaks = 1;
      options.fullScale = true;
      const Samples samples = sineWave(1024, c, 1.0);
      const tm::Tones found = tm::findTones(samples, options);
      const tm::Spectrum peaks = tm::findPeaks(samples, options);
      ASSERT_EQ(found.tones.size(), 1u);
      EXPECT_EQ(found.tones[0].bin, peaks.peaks[0].bin);
      EXPECT_NEAR(found.tones[0].position, c, 1e-6);
      EXPECT_EQ(found.tones[0].binPower, peaks.peaks[0].power);
      EXPECT_NEAR(found.tones[0].decibels, 0.0, 1e-6);
      EXPECT_NEAR(found.tones[0].power, 0.5, 1e-6);
    }
  }
  // At N/2 the samples are +-1 whatever the window: a tone of amplitude 1, power 1/2.
  Samples nyquist;
  for (int i = 0; i < 64; ++i) nyquist.push_back(i % 2 == 0 ? 1.0 : -1.0);
  for (const tm::Window window : windows) {
    tm::SpectrumOptions options;
    options.window = window;
    options.peaks = 1;
    const tm::Tones found = tm::findTones(nyquist, options);
    ASSERT_EQ(found.tones.size(), 1u);
    EXPECT_EQ(found.tones[0].bin, 32);
    EXPECT_NEAR(found.tones[0].power, 0.5, 1e-14) << static_cast<int>(window);
  }
}

// Next to N/2 a tone's lobe and its mirror's overlap, and next to DC its mirror's and DC's: the
// position and the power come from the fit of both to the complex bins, whatever the phase.
TEST(SpectralTones, NextToTheNyquistBinAndToDcTheMirrorIsFittedToo) {
  struct Case {
    tm::Window window;
    double cycles;
  } cases[] = {
      {tm::Window::kBlackmanHarris7, 511.0}, {tm::Window::kBlackmanHarris7, 511.3}, {tm::Window::kBlackmanHarris7, 511.7},
      {tm::Window::kBlackmanHarris, 511.0},  {tm::Window::kBlackmanHarris, 511.3},  {tm::Window::kBlackmanHarris, 511.7},
      {tm::Window::kHanning, 511.3},         {tm::Window::kNone, 511.7},            {tm::Window::kNone, 1.3},
      {tm::Window::kNone, 2.6},              {tm::Window::kHanning, 2.6},           {tm::Window::kBlackmanHarris, 4.6},
  };
  for (const Case& c : cases) {
    for (const double phase : {0.0, 1.0, 2.5}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.window)) + " at " + std::to_string(c.cycles) + ", phase " + std::to_string(phase));
      Samples samples(1024);
      for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.1 + 0.8 * std::cos(2.0 * std::numbers::pi * c.cycles * static_cast<double>(i) / 1024.0 + phase);
      }
      tm::SpectrumOptions options;
      options.window = c.window;
      options.peaks = 1;
      const tm::Tones found = tm::findTones(samples, options);
      ASSERT_EQ(found.tones.size(), 1u);
      EXPECT_NEAR(found.tones[0].position, c.cycles, 1e-6);
      EXPECT_NEAR(found.tones[0].power, 0.8 * 0.8 / 2.0, 1e-8);
      if (c.cycles > 500.0 && c.window != tm::Window::kNone) {
        tm::SineOptions sine = sineOptions(c.window, 0);
        EXPECT_NEAR(tm::sineTest(samples, sine).fundamentalBin, c.cycles, 1e-6);
      }
    }
  }
}

// Re a full scale of amplitude X a sine of amplitude X is 0 dBFS, and the sine-wave test's figures
// re full scale move by 20 log10(X / 1) from those of samples scaled to full scale 1.0.
TEST(SpectralTones, AFullScaleOfAnyAmplitude) {
  const Samples unit = sineWave(1024, 100.37, 0.5);
  Samples scaled = unit;
  for (double& value : scaled) value = value * 8.0;  // exact: a power of two
  tm::SpectrumOptions options;
  options.window = tm::Window::kBlackmanHarris7;
  options.peaks = 1;
  options.fullScale = true;
  options.fullScaleAmplitude = 8.0;
  const tm::Tones found = tm::findTones(scaled, options);
  EXPECT_EQ(found.referencePower, 32.0);
  EXPECT_NEAR(found.tones[0].decibels, 20.0 * std::log10(0.5), 1e-6);

  tm::SineOptions sine = sineOptions(tm::Window::kBlackmanHarris7);
  sine.fullScale = true;
  const tm::SineTest reUnit = tm::sineTest(unit, sine);
  sine.fullScaleAmplitude = 8.0;
  const tm::SineTest reEight = tm::sineTest(scaled, sine);
  // Scaled by a power of two, every power is scaled exactly: the figures re full scale are the same bits.
  EXPECT_EQ(reEight.sinadDbfs, reUnit.sinadDbfs);
  EXPECT_EQ(reEight.enobFs, reUnit.enobFs);
  EXPECT_EQ(reEight.fundamentalDb, reUnit.fundamentalDb);
  EXPECT_NEAR(reUnit.enobFs - reUnit.enob, 20.0 * std::log10(1.0 / 0.5) / 6.02, 1e-9);
}

TEST(SpectralPeaks, WithoutInterpolationEachPeakIsAtItsBin) {
  tm::SpectrumOptions options;
  options.interpolate = false;
  const tm::Spectrum spectrum = tm::findPeaks(kTone64, options);
  ASSERT_FALSE(spectrum.peaks.empty());
  for (const tm::Peak& peak : spectrum.peaks) EXPECT_EQ(peak.position, static_cast<double>(peak.bin));
}

// A clean tone through each window: its amplitude from the power of its lobe, its place between
// bins, and noise no higher than the window's leakage outside the lobe, summed over every bin.
TEST(SineTest, ACleanToneThroughEachWindow) {
  struct Case {
    tm::Window window;
    double cycles;
    double amplitudeTolerance;
    double positionTolerance;
    double leastSnr;
  } cases[] = {
      {tm::Window::kBlackmanHarris, 1234.567, 1e-4, 2e-2, 80.0},
      {tm::Window::kHanning, 1234.567, 1e-2, 1e-4, 25.0},
      {tm::Window::kHanning, 1234.0, 1e-12, 1e-9, 250.0},
      {tm::Window::kNone, 1234.0, 1e-12, 1e-9, 250.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.window)) + " at " + std::to_string(c.cycles));
    const tm::SineTest test = tm::sineTest(sineWave(16384, c.cycles, 0.5), sineOptions(c.window));
    EXPECT_NEAR(test.amplitude, 0.5, 0.5 * c.amplitudeTolerance);
    EXPECT_NEAR(test.fundamentalBin, c.cycles, c.positionTolerance);
    EXPECT_GT(test.snrDb, c.leastSnr);
    EXPECT_NEAR(test.fundamentalDb, 10.0 * std::log10(test.amplitude * test.amplitude / 2.0), 1e-12);
  }
}

// Harmonics of 1/100 and 1/1000 of a coherent unit sine: -40 and -60 dBc, THD 10 log10(1e-4 + 1e-6),
// and no noise, so SINAD is -THD and SFDR the second harmonic's 40 dB. Of 3000 cycles in 8192
// samples the harmonics fold into 0 .. 4096: 6000 to 8192 - 6000, 9000 to 9000 - 8192, 12000 to 3808.
TEST(SineTest, HarmonicsOfKnownAmplitudeGiveTheirDistortion) {
  const tm::SineTest test = tm::sineTest(sineWave(8192, 3000, 1.0, {0.01, 0.001, 0.0001}), sineOptions(tm::Window::kNone, 3));
  const double thd = 10.0 * std::log10(1e-4 + 1e-6 + 1e-8);
  EXPECT_NEAR(test.thdDb, thd, 1e-9);
  EXPECT_NEAR(test.sinadDb, -thd, 1e-6);
  EXPECT_NEAR(test.sfdrDb, 40.0, 1e-9);
  EXPECT_GT(test.snrDb, 200.0);
  ASSERT_EQ(test.harmonics.size(), 3u);
  const double positions[] = {2192.0, 808.0, 3808.0};  // 6000, 9000 and 12000 folded
  const double dbc[] = {-40.0, -60.0, -80.0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(test.harmonics[i].order, static_cast<int32_t>(i + 2));
    EXPECT_NEAR(test.harmonics[i].position, positions[i], 1e-9);
    EXPECT_NEAR(test.harmonics[i].dbc, dbc[i], 1e-6);
    EXPECT_TRUE(std::isnan(test.harmonics[i].frequency));
  }
}

// An independent computation of one test: the DFT in long double of a coherent tone with a second
// harmonic and a pattern of errors, its one-sided powers, and the rectangular window's lobes of one
// bin each side (DC bin 0; the tone bins 4 to 6; the harmonics at 10, 15, 20 and 25). The noise
// under DC and the tone is the mean of the other noise bins, each worth one bin but the Nyquist
// bin, worth half (as DC is): of the 32 bins' worth, DC takes 1/2, the tone 3, the harmonics 12.
TEST(SineTest, SinadAndThdAgreeWithALongDoubleDft) {
  constexpr int64_t n = 64;
  Samples samples = sineWave(n, 5, 0.8, {0.02});
  for (int64_t i = 0; i < n; ++i) samples[static_cast<size_t>(i)] += 1e-3 * static_cast<double>((i * 37) % 11 - 5);
  std::vector<long double> power(n / 2 + 1);
  for (int64_t k = 0; k <= n / 2; ++k) {
    long double re = 0.0L, im = 0.0L;
    for (int64_t i = 0; i < n; ++i) {
      const long double turn = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(k * i % n) / n;
      re += samples[static_cast<size_t>(i)] * std::cos(turn);
      im -= samples[static_cast<size_t>(i)] * std::sin(turn);
    }
    const long double twoSided = (re * re + im * im) / (static_cast<long double>(n) * n);
    power[static_cast<size_t>(k)] = k == 0 || k == n / 2 ? twoSided : 2.0L * twoSided;
  }
  const auto lobe = [&power](int64_t centre) { return power[centre - 1] + power[centre] + power[centre + 1]; };
  long double total = 0.0L;
  for (const long double p : power) total += p;
  const long double fundamental = lobe(5);
  const long double harmonics = lobe(10) + lobe(15) + lobe(20) + lobe(25);
  const long double noise = total - power[0] - fundamental - harmonics;
  const long double perBin = noise / (32.0L - 0.5L - 3.0L - 12.0L);
  const long double sinad = 10.0L * std::log10(fundamental / (noise + perBin * 3.5L + harmonics));
  const long double snr = 10.0L * std::log10(fundamental / (perBin * 32.0L));
  const long double thd = 10.0L * std::log10(harmonics / fundamental);

  const tm::SineTest test = tm::sineTest(samples, sineOptions(tm::Window::kNone, 4));
  EXPECT_NEAR(test.sinadDb, static_cast<double>(sinad), 1e-10);
  EXPECT_NEAR(test.snrDb, static_cast<double>(snr), 1e-10);
  EXPECT_NEAR(test.thdDb, static_cast<double>(thd), 1e-10);
  EXPECT_NEAR(test.enob, (static_cast<double>(sinad) - 1.76) / 6.02, 1e-10);
}

// The noise floor lies on the spectrum that the same window gives, bin for bin: of the 33 bins of
// kTone64 through the Blackman-Harris window (lobes of 4 bins each side), DC takes 0 .. 3, the
// fundamental at 5.3 bins 4 .. 9, harmonics 2 to 4 at 10.6, 15.9 and 21.2 what is left of 7 .. 25;
// bins 26 .. 32 are noise.
TEST(SineTest, TheNoiseFloorIsTheMeanOfTheSpectrumsNoiseBins) {
  tm::SpectrumOptions every;
  every.window = tm::Window::kBlackmanHarris;
  every.everyBin = true;
  const tm::Spectrum spectrum = tm::findPeaks(kTone64, every);
  ASSERT_EQ(spectrum.peaks.size(), 33u);
  double noise = 0.0;
  for (size_t k = 26; k <= 32; ++k) noise = noise + spectrum.peaks[k].power;
  const tm::SineTest test = tm::sineTest(kTone64, sineOptions(tm::Window::kBlackmanHarris, 3));
  EXPECT_EQ(test.noiseBins, 7);
  EXPECT_EQ(test.noiseFloorDb, 10.0 * log10(noise / 7.0));
  // The spectrum's strongest peak is the test's fundamental, at the same position.
  tm::SpectrumOptions one = every;
  one.everyBin = false;
  one.peaks = 1;
  EXPECT_EQ(tm::findPeaks(kTone64, one).peaks.at(0).position, test.fundamentalBin);

  // 32 samples: DC's lobe, the fundamental's at bin 8 and its second harmonic's at 16 take every
  // bin. The noise is unmeasured, not zero: the figures built on it have no value, and say so.
  const tm::SineTest crowded = tm::sineTest(sineWave(32, 8, 1.0), sineOptions(tm::Window::kBlackmanHarris, 1));
  EXPECT_EQ(crowded.noiseBins, 0);
  EXPECT_TRUE(std::isnan(crowded.noiseFloorDb));
  EXPECT_TRUE(std::isnan(crowded.snrDb) && std::isnan(crowded.sinadDb) && std::isnan(crowded.enob));
  EXPECT_EQ(crowded.warnings, TOLVM_SINE_WARNING_NO_NOISE_BINS);
  EXPECT_NE(crowded.warningText.find("SNR, SINAD and ENOB have no value"), std::string::npos);
  // The harmonic is a spur still: THD and SFDR hold.
  EXPECT_TRUE(std::isfinite(crowded.thdDb));
  EXPECT_EQ(crowded.sfdrDb, -crowded.thdDb);
}

// A record holds DC's lobe, the fundamental's and a bin besides, or the test is refused naming the
// shortest record that does; a sine at a quarter of the rate fits the shortest.
TEST(SineTest, ARecordTooShortForTheLobesIsRefusedNamingTheMinimum) {
  const struct {
    tm::Window window;
    int64_t minimum;
  } cases[] = {{tm::Window::kNone, 8}, {tm::Window::kHanning, 16}, {tm::Window::kBlackmanHarris, 32}, {tm::Window::kBlackmanHarris7, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minimum);
    const tm::SineTest test = tm::sineTest(sineWave(c.minimum, static_cast<double>(c.minimum) / 4.0, 1.0), sineOptions(c.window, 0));
    EXPECT_NEAR(test.amplitude, 1.0, 1e-9);
    EXPECT_FALSE(std::isnan(test.sfdrDb));
    EXPECT_TRUE(std::isnan(test.thdDb));  // no harmonic asked for: no distortion to tell
    const Samples half = sineWave(c.minimum / 2, static_cast<double>(c.minimum) / 8.0, 1.0);
    try {
      tm::sineTest(half, sineOptions(c.window, 0));
      ADD_FAILURE() << "a record of " << half.size() << " samples was tested";
    } catch (const tm::Error& error) {
      EXPECT_EQ(error.code(), TOLVM_ERROR_BAD_INPUT);
      EXPECT_NE(std::string(error.what()).find("takes records of at least " + std::to_string(c.minimum) + " samples"), std::string::npos)
          << error.what();
    }
  }
}

// White noise of deviation sigma through a window of mean square w: each one-sided bin of N holds
// 2 sigma^2 w / N on average, whatever the tone above it.
TEST(SineTest, TheNoiseFloorOfWhiteNoise) {
  constexpr int64_t n = 16384;
  constexpr double sigma = 1e-3;
  Samples samples = sineWave(n, 1234.567, 0.5);
  uint64_t state = 2024;
  const auto uniform = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (static_cast<double>(state >> 11) + 0.5) * 0x1p-53;
  };
  for (double& value : samples) value += sigma * std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * std::numbers::pi * uniform());
  const double meanSquare = 0.35875 * 0.35875 + (0.48829 * 0.48829 + 0.14128 * 0.14128 + 0.01168 * 0.01168) / 2.0;
  const tm::SineTest test = tm::sineTest(samples, sineOptions(tm::Window::kBlackmanHarris));
  EXPECT_EQ(test.noiseBins, n / 2 + 1 - 4 - 9 * 6);
  EXPECT_NEAR(test.noiseFloorDb, 10.0 * std::log10(2.0 * sigma * sigma * meanSquare / n), 0.1);
}

// ---- The seven-term window's sine-wave test, to the standard of converter test labs -------------

// round(A sin(2 pi cycles i / n + 0.3)) and the ideal sine it quantises, in long double.
struct Quantised {
  Samples samples;
  long double exactSinad;  // dB: the ideal sine's power over the power of the quantisation error
};

Quantised quantisedSine(int64_t n, long double cycles, long double amplitude) {
  Quantised q;
  q.samples.resize(static_cast<size_t>(n));
  long double signal = 0.0L, error = 0.0L;
  for (int64_t i = 0; i < n; ++i) {
    const long double ideal = amplitude * std::sin(2.0L * std::numbers::pi_v<long double> * cycles * i / n + 0.3L);
    const long double rounded = std::round(ideal);
    q.samples[static_cast<size_t>(i)] = static_cast<double>(rounded);
    signal += ideal * ideal;
    error += (rounded - ideal) * (rounded - ideal);
  }
  q.exactSinad = 10.0L * std::log10(signal / error);
  return q;
}

// Leakage of a tone between bins lies below the quantisation noise of 20 bits, and the noise under
// the tones is counted: ENOB within 0.1 bit of the record's own, coherent or not.
TEST(SineTest, QuantisedSinesReadTheirOwnEnob) {
  const struct {
    int64_t n;
    int bits;
    long double cycles;
    long double decibelsFs;  // the amplitude re 2^(bits - 1) - 1
  } cases[] = {
      {4096, 8, 67.0L, 0.0L},    {4096, 8, 67.37L, 0.0L},  {4096, 12, 67.37L, -0.5L}, {4096, 16, 67.0L, 0.0L},
      {4096, 16, 67.37L, -0.5L}, {4096, 20, 67.0L, -0.5L}, {4096, 20, 67.37L, 0.0L},  {65536, 12, 1031.0L, 0.0L},
      {65536, 20, 1031.37L, -0.5L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " samples, " + std::to_string(c.bits) + " bits, " + std::to_string(static_cast<double>(c.cycles)));
    const long double amplitude = (std::ldexp(1.0L, c.bits - 1) - 1.0L) * std::pow(10.0L, c.decibelsFs / 20.0L);
    const Quantised q = quantisedSine(c.n, c.cycles, amplitude);
    const tm::SineTest test = tm::sineTest(q.samples, tm::SineOptions{});
    EXPECT_EQ(test.lobeBins, 7);
    EXPECT_NEAR(test.enob, (static_cast<double>(q.exactSinad) - 1.76) / 6.02, 0.1);
    EXPECT_NEAR(test.fundamentalBin, static_cast<double>(c.cycles), 1e-3);
  }
}

// Harmonics at -60 and -70.5 dBc and white noise at an SNR near 77 dB, between bins: THD, SNR and
// SFDR within 0.2 dB of the signal's own, the SNR from the noise actually added.
TEST(SineTest, KnownHarmonicsAndNoiseBetweenBins) {
  constexpr int64_t n = 4096;
  Samples samples = sineWave(n, 201.37, 1.0, {1e-3, 3e-4});
  uint64_t state = 12345;
  long double noise = 0.0L;
  for (double& sample : samples) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double uniform = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;  // -1/2 .. 1/2
    const double e = uniform * 2.0 * std::sqrt(3.0) * 1e-4;
    sample += e;
    noise += static_cast<long double>(e) * e;
  }
  const tm::SineTest test = tm::sineTest(samples, sineOptions(tm::Window::kBlackmanHarris7, 2));
  EXPECT_NEAR(test.snrDb, 10.0 * std::log10(0.5 / static_cast<double>(noise / n)), 0.2);
  EXPECT_NEAR(test.thdDb, 10.0 * std::log10(1e-6 + 9e-8), 0.2);
  EXPECT_NEAR(test.sfdrDb, 60.0, 0.2);
  EXPECT_NEAR(test.amplitude, 1.0, 1e-4);
}

// A tone between bins splits its power over two bins, so a weaker tone on a bin has the larger
// single bin; the lobe decides. A caller names the other tone in bins, or in Hz with a rate.
TEST(SineTest, TheFundamentalIsTheLobeOfMostPowerOrTheOneNamed) {
  constexpr int64_t n = 1024;
  Samples samples = sineWave(n, 100.5, 1.0);
  const Samples weaker = sineWave(n, 300.0, std::pow(10.0, -1.0 / 20.0));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] += weaker[i];
  tm::SineOptions options = sineOptions(tm::Window::kBlackmanHarris7, 0);
  const tm::SineTest strongest = tm::sineTest(samples, options);
  EXPECT_NEAR(strongest.fundamentalBin, 100.5, 1e-6);
  EXPECT_NEAR(strongest.amplitude, 1.0, 1e-6);
  options.fundamental = 300.0;
  const tm::SineTest named = tm::sineTest(samples, options);
  EXPECT_NEAR(named.fundamentalBin, 300.0, 1e-6);
  EXPECT_NEAR(named.amplitude, std::pow(10.0, -1.0 / 20.0), 1e-6);
  options.fundamental = 300.0 / 1024.0 * 48000.0;
  options.sampleRate = 48000.0;
  EXPECT_EQ(tm::sineTest(samples, options).fundamentalBin, named.fundamentalBin);
}

// A tone at N/2 has no mirror: its power is A^2 cos^2(phase), not A^2 / 2. Next to N/2 the Nyquist
// bin holds the mirrored lobe too, and the Hanning estimate reads the lower neighbour (whose share
// of the mirror, a side lobe, is left).
TEST(SineTest, TonesAtAndNextToTheNyquistBin) {
  constexpr int64_t n = 1024;
  Samples nyquist(n);
  for (int64_t i = 0; i < n; ++i) nyquist[static_cast<size_t>(i)] = i % 2 == 0 ? 0.5 : -0.5;
  for (const tm::Window window : {tm::Window::kBlackmanHarris7, tm::Window::kHanning, tm::Window::kNone}) {
    const tm::SineTest test = tm::sineTest(nyquist, sineOptions(window, 0));
    EXPECT_EQ(test.fundamentalBin, 512.0);
    EXPECT_NEAR(test.amplitude, 0.5, 1e-12);
  }
  for (const double cycles : {511.0, 510.8}) {
    Samples samples(n);
    for (int64_t i = 0; i < n; ++i) {
      samples[static_cast<size_t>(i)] = std::sin(2.0 * std::numbers::pi * cycles * static_cast<double>(i) / n + 0.4);
    }
    EXPECT_NEAR(tm::sineTest(samples, sineOptions(tm::Window::kHanning, 0)).fundamentalBin, cycles, 0.05) << cycles;
  }
}

// Each record the test cannot measure is refused with its case named, never measured on rounding
// noise.
TEST(SineTest, RecordsWithoutAMeasurableToneAreRefused) {
  constexpr int64_t n = 1024;
  Samples withNan = sineWave(n, 100.3, 1.0);
  withNan[17] = NAN;
  Samples withInfinity = sineWave(n, 100.3, 1.0);
  withInfinity[3] = -INFINITY;
  const struct {
    const char* name;
    Samples samples;
    std::string message;
  } cases[] = {
      {"a NaN", withNan, "sample 17 is nan, not a finite number"},
      {"an infinity", withInfinity, "sample 3 is -inf, not a finite number"},
      {"pure DC", Samples(n, 0.3), "no tone above DC for the sine-wave test in 1024 samples (pure DC or silence)"},
      {"silence", Samples(n, 0.0), "no tone above DC"},
      {"a tone on bin 2", sineWave(n, 2.0, 1.0), "the strongest tone, at bin 2, lies inside DC's main lobe (bins 0 to 6)"},
      {"a tone on bin 3.4", sineWave(n, 3.4, 1.0), "lies inside DC's main lobe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      tm::sineTest(c.samples, tm::SineOptions{});
      ADD_FAILURE() << "measured";
    } catch (const tm::Error& error) {
      EXPECT_EQ(error.code(), TOLVM_ERROR_BAD_INPUT);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Warnings leave the record measured: a harmonic folding onto the fundamental (N/4 periods put the
// third on it), a second tone inside the fundamental's lobe; none for one clean tone.
TEST(SineTest, WarningsNameTheirCaseAndKeepTheFigures) {
  constexpr int64_t n = 1024;
  Samples secondTone = sineWave(n, 100.3, 1.0);
  const Samples near = sineWave(n, 104.7, 1e-3);
  for (size_t i = 0; i < secondTone.size(); ++i) secondTone[i] += near[i];
  const struct {
    const char* name;
    Samples samples;
    int32_t warnings;
    std::string text;
  } cases[] = {
      {"one tone", sineWave(n, 100.3, 1.0, {1e-4}), 0, ""},
      {"N/4 periods", sineWave(n, 256.0, 1.0), TOLVM_SINE_WARNING_HARMONIC_ON_FUNDAMENTAL,
       "harmonic 3 folds onto the fundamental's bins (its periods in the record share a factor with its length)"},
      {"a tone 4.4 bins off", secondTone, TOLVM_SINE_WARNING_TWO_TONES_IN_LOBE, "inside the fundamental's lobe (bins 93 to 107)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tm::SineTest test = tm::sineTest(c.samples, sineOptions(tm::Window::kBlackmanHarris7, 2));
    EXPECT_EQ(test.warnings, c.warnings);
    EXPECT_EQ(c.text.empty(), test.warningText.empty()) << test.warningText;
    EXPECT_NE(test.warningText.find(c.text), std::string::npos) << test.warningText;
    EXPECT_NEAR(test.amplitude, 1.0, 2e-3);
  }
}

// Re full scale (samples scaled so that full scale is 1): SINAD_FS = SINAD + 20 log10(1 / A) and
// ENOB_FS = ENOB + 20 log10(1 / A) / 6.02, exact to rounding; NaN without a full scale. Harmonics above N/2 are
// left out on request, and the ones below kept in order.
TEST(SineTest, FiguresReFullScaleAndHarmonicsLeftOutAboveNyquist) {
  const Quantised q = quantisedSine(4096, 1000.37L, 2047.0L * 0.25L);
  Samples scaled = q.samples;
  for (double& sample : scaled) sample /= 2048.0;
  tm::SineOptions options = sineOptions(tm::Window::kBlackmanHarris7, 5);
  const tm::SineTest plain = tm::sineTest(scaled, options);
  EXPECT_TRUE(std::isnan(plain.sinadDbfs) && std::isnan(plain.snrDbfs) && std::isnan(plain.enobFs));
  options.fullScale = true;
  const tm::SineTest test = tm::sineTest(scaled, options);
  EXPECT_NEAR(test.sinadDbfs, test.sinadDb - 20.0 * std::log10(test.amplitude), 1e-9);
  EXPECT_NEAR(test.snrDbfs, test.snrDb - 20.0 * std::log10(test.amplitude), 1e-9);
  EXPECT_NEAR(test.enobFs, test.enob - 20.0 * std::log10(test.amplitude) / 6.02, 1e-9);
  EXPECT_NEAR(test.enobFs, (static_cast<double>(q.exactSinad) - 20.0 * std::log10(test.amplitude) - 1.76) / 6.02, 0.1);
  options.skipAliased = true;
  const tm::SineTest below = tm::sineTest(scaled, options);
  ASSERT_EQ(below.harmonics.size(), 1u);  // 2000.74 bins; 3001.11 and up lie above 2048
  EXPECT_EQ(below.harmonics[0].order, 2);
  EXPECT_EQ(below.harmonics[0].power, test.harmonics[0].power);
}

// K records: the mean of their spectra. A record repeated twice gives the one record's test to the
// bit ((p + p) / 2 = p); four records of a noisy tone keep the SNR of the noise added; a count the
// records do not divide is refused.
TEST(SineTest, RecordsAverageTheirSpectra) {
  const Samples one = sineWave(1024, 100.37, 1.0, {1e-3});
  Samples twice = one;
  twice.insert(twice.end(), one.begin(), one.end());
  tm::SineOptions options = sineOptions(tm::Window::kBlackmanHarris7, 3);
  const tm::SineTest alone = tm::sineTest(one, options);
  options.records = 2;
  const tm::SineTest averaged = tm::sineTest(twice, options);
  EXPECT_EQ(averaged.samples, 1024);
  for (const auto& [mine, theirs] : {std::pair{averaged.enob, alone.enob}, {averaged.thdDb, alone.thdDb},
                                     {averaged.fundamentalBin, alone.fundamentalBin}, {averaged.noiseFloorDb, alone.noiseFloorDb}}) {
    EXPECT_TRUE(tolvuxu::test::sameBits(mine, theirs)) << mine << " " << theirs;
  }

  Samples noisy = sineWave(16384, 4 * 100.37, 1.0);
  uint64_t state = 99;
  long double noise = 0.0L;
  for (double& sample : noisy) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double e = (static_cast<double>(state >> 11) * 0x1p-53 - 0.5) * 2.0 * std::sqrt(3.0) * 1e-4;
    sample += e;
    noise += static_cast<long double>(e) * e;
  }
  options.records = 4;
  EXPECT_NEAR(tm::sineTest(noisy, options).snrDb, 10.0 * std::log10(0.5 / static_cast<double>(noise / 16384)), 0.2);

  options.records = 3;
  try {
    tm::sineTest(noisy, options);
    ADD_FAILURE() << "3 records of 16384 samples were taken";
  } catch (const tm::Error& error) {
    EXPECT_EQ(error.code(), TOLVM_ERROR_INVALID_ARGUMENT);
    EXPECT_NE(std::string(error.what()).find("options->records is 3"), std::string::npos) << error.what();
  }
}

// ---- The C interface -----------------------------------------------------------------------------

TEST(SpectralInterface, BinFrequencyDividesByTheCountFirst) {
  EXPECT_EQ(tolvm_bin_frequency(3.0, 8, 1000.0), 375.0);
  EXPECT_EQ(tolvm_bin_frequency(2.5, 1024, 48000.0), 117.1875);
  // bin * rate would overflow before the division.
  EXPECT_EQ(tolvm_bin_frequency(512.0, 1024, DBL_MAX), DBL_MAX / 2.0);
  EXPECT_EQ(tm::binFrequency(1.0, 4, 8.0), 2.0);
}

// Bytes that a call must leave alone.
constexpr unsigned char kUntouched = 0xA5;

template <typename Struct>
Struct untouched() {
  Struct value;
  memset(&value, kUntouched, sizeof value);
  return value;
}

template <typename Struct>
bool isUntouched(const Struct& value, size_t from = 0) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = from; i < sizeof value; ++i) {
    if (bytes[i] != kUntouched) return false;
  }
  return true;
}

struct Refusal {
  std::string what;
  tolvm_error code;
  std::string message;
};

void expectFailure(tolvm_error code, tolvm_error expected, const std::string& message) {
  EXPECT_EQ(code, expected) << tolvm_error_name(code) << ": " << tolvm_last_error_message();
  EXPECT_EQ(tolvm_last_error_code(), expected);
  EXPECT_NE(std::string(tolvm_last_error_message()).find(message), std::string::npos) << tolvm_last_error_message();
}

TEST(SpectralInterface, FindPeaksRefusesWhatNoCallCouldTake) {
  const Samples samples(16, 1.0);
  tolvm_peak room[4];
  struct Case {
    std::string what;
    const double* samples;
    int64_t count;
    void (*change)(tolvm_spectrum_options&);
    bool nullResult;
    size_t resultSize;
    tolvm_peak* peaks;
    int64_t capacity;
    std::string message;
  };
  const auto none = [](tolvm_spectrum_options&) {};
  const Case cases[] = {
      {"null samples", nullptr, 16, none, false, sizeof(tolvm_spectrum_result), room, 4, "tolvm_find_peaks: samples is null"},
      {"a negative count", samples.data(), -1, none, false, sizeof(tolvm_spectrum_result), room, 4, "count is negative"},
      {"null result", samples.data(), 16, none, true, 0, room, 4, "tolvm_find_peaks: result is null"},
      {"a short result", samples.data(), 16, none, false, 8, room, 4, "result->size is 8, below the"},
      {"null peaks", samples.data(), 16, none, false, sizeof(tolvm_spectrum_result), nullptr, 4, "peaks is null"},
      {"a negative capacity", samples.data(), 16, none, false, sizeof(tolvm_spectrum_result), room, -1, "capacity is negative"},
      {"a short options", samples.data(), 16, [](tolvm_spectrum_options& o) { o.size = 4; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "options->size is 4, below the"},
      {"no window", samples.data(), 16, [](tolvm_spectrum_options& o) { o.window = 7; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "options->window is 7, not a tolvm_window"},
      {"negative peaks", samples.data(), 16, [](tolvm_spectrum_options& o) { o.peaks = -1; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "options->peaks is negative"},
      {"a rate of 0", samples.data(), 16, [](tolvm_spectrum_options& o) { o.sample_rate = 0.0; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "sample_rate is neither NaN nor finite above 0"},
      {"an infinite rate", samples.data(), 16, [](tolvm_spectrum_options& o) { o.sample_rate = INFINITY; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "sample_rate is neither NaN nor finite above 0"},
      {"full scale 2", samples.data(), 16, [](tolvm_spectrum_options& o) { o.full_scale = 2; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "full_scale is neither 0 nor 1"},
      {"a full scale of 0", samples.data(), 16, [](tolvm_spectrum_options& o) { o.full_scale_amplitude = 0.0; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "options->full_scale_amplitude is 0.000000, not a finite number above 0"},
      {"a full scale whose power overflows", samples.data(), 16, [](tolvm_spectrum_options& o) { o.full_scale_amplitude = 1e200; },
       false, sizeof(tolvm_spectrum_result), room, 4, "whose square is finite and above 0"},
      {"a NaN full scale", samples.data(), 16, [](tolvm_spectrum_options& o) { o.full_scale_amplitude = NAN; }, false,
       sizeof(tolvm_spectrum_result), room, 4, "options->full_scale_amplitude is nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolvm_spectrum_options options;
    tolvm_spectrum_options_init(&options);
    c.change(options);
    tolvm_spectrum_result result = untouched<tolvm_spectrum_result>();
    result.size = c.resultSize;
    memset(room, kUntouched, sizeof room);
    expectFailure(tolvm_find_peaks(c.samples, c.count, &options, c.nullResult ? nullptr : &result, c.peaks, c.capacity),
                  TOLVM_ERROR_INVALID_ARGUMENT, c.message);
    EXPECT_TRUE(isUntouched(result, sizeof result.size));
    EXPECT_TRUE(isUntouched(room));
  }
}

TEST(SpectralInterface, SineTestRefusesWhatNoCallCouldTake) {
  const Samples samples = sineWave(64, 9, 1.0);
  const auto with = [&samples](void (*change)(tolvm_sine_options&), tolvm_harmonic* harmonics, int64_t capacity) {
    tolvm_sine_options options;
    tolvm_sine_options_init(&options);
    change(options);
    tolvm_sine_result result = untouched<tolvm_sine_result>();
    result.size = sizeof result;
    const tolvm_error code = tolvm_sine_test(samples.data(), 64, &options, &result, harmonics, capacity);
    EXPECT_TRUE(isUntouched(result, sizeof result.size));
    return code;
  };
  tolvm_harmonic room[2];
  expectFailure(with([](tolvm_sine_options& o) { o.harmonics = -1; }, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "tolvm_sine_test: options->harmonics is -1");
  expectFailure(with([](tolvm_sine_options& o) { o.harmonics = TOLVM_MOST_HARMONICS + 1; }, room, 2),
                TOLVM_ERROR_INVALID_ARGUMENT, "options->harmonics is 65537, not 0 to 65536");
  expectFailure(with([](tolvm_sine_options& o) { o.window = -1; }, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->window is -1");
  expectFailure(with([](tolvm_sine_options& o) { o.sample_rate = -48000.0; }, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "sample_rate is neither NaN nor finite above 0");
  expectFailure(with([](tolvm_sine_options& o) { o.size = 0; }, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->size is 0");
  expectFailure(with([](tolvm_sine_options&) {}, nullptr, 2), TOLVM_ERROR_INVALID_ARGUMENT, "harmonics is null");

  tolvm_sine_result result;
  result.size = sizeof result;
  expectFailure(tolvm_sine_test(samples.data(), 64, nullptr, nullptr, nullptr, 0), TOLVM_ERROR_INVALID_ARGUMENT,
                "tolvm_sine_test: result is null");
  // Null options are the defaults, and no harmonics need no array.
  EXPECT_EQ(tolvm_sine_test(samples.data(), 64, nullptr, &result, nullptr, 0), TOLVM_OK);
  EXPECT_EQ(result.harmonic_count, 5);
  EXPECT_EQ(result.lobe_bins, 7);
}

TEST(SpectralInterface, TheCoreRefusesACountNoPowerOfTwo) {
  const Samples six = {1, 2, 3, 4, 5, 6};
  tolvm_spectrum_result spectrum = untouched<tolvm_spectrum_result>();
  spectrum.size = sizeof spectrum;
  expectFailure(tolvm_find_peaks(six.data(), 6, nullptr, &spectrum, nullptr, 0), TOLVM_ERROR_REFUSED,
                "nTOLVUX100_computeSpectrum refused 6 samples (it takes a power of two; the length option \"prefix\" takes the first 4, "
                "\"zero-pad\" pads them with zeros to 8: bins of rate / 8, an interpolated spectrum with no finer resolution) with "
                "kStatusInvalidCount (-50008): ");
  EXPECT_EQ(tolvm_last_error_status(), -50008);
  EXPECT_TRUE(isUntouched(spectrum, sizeof spectrum.size));

  try {
    tm::sineTest(six, sineOptions(tm::Window::kHanning));
    ADD_FAILURE() << "six samples were taken";
  } catch (const tm::Error& error) {
    EXPECT_EQ(error.code(), TOLVM_ERROR_REFUSED);
    EXPECT_EQ(error.status(), -50008);
    EXPECT_EQ(std::string(error.what())
                  .rfind("nTOLVUX100_computeSpectrum refused 6 samples (it takes a power of two; the length option \"prefix\" takes "
                         "the first 4) with",
                         0),
              0u)
        << error.what();
  }
}

// A tenth of a second at 48 kHz, 4800 samples: its largest power-of-two prefix, 4096, or padded with
// zeros to 8192, whose bins are rate / 8192 apart. The tone reads its frequency and power either way.
TEST(SpectralInterface, ACountNoPowerOfTwoTakesItsPrefixOrZeroPadding) {
  Samples samples(4800);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.3 * static_cast<double>(i) / 48000.0);
  tm::SpectrumOptions options;
  options.window = tm::Window::kBlackmanHarris7;
  options.peaks = 1;
  options.sampleRate = 48000.0;
  for (const auto& [length, transformed] : {std::pair{tm::Length::kPrefix, 4096}, std::pair{tm::Length::kZeroPad, 8192}}) {
    SCOPED_TRACE(transformed);
    options.length = length;
    const tm::Tones found = tm::findTones(samples, options);
    EXPECT_EQ(found.samples, transformed);
    ASSERT_EQ(found.tones.size(), 1u);
    EXPECT_NEAR(found.tones[0].frequency, 1000.3, 1e-6);
    EXPECT_NEAR(found.tones[0].power, 0.125, 1e-9);
    const tm::Spectrum peaks = tm::findPeaks(samples, options);
    EXPECT_NEAR(peaks.peaks.at(0).frequency, 1000.3, length == tm::Length::kPrefix ? 1e-3 : 1e-6);
    options.everyBin = true;
    EXPECT_EQ(tm::findPeaks(samples, options).peaks.size(), static_cast<size_t>(transformed / 2 + 1));
    options.everyBin = false;
  }

  tm::SineOptions sine = sineOptions(tm::Window::kBlackmanHarris7, 3);
  sine.sampleRate = 48000.0;
  sine.length = tm::Length::kPrefix;
  const tm::SineTest test = tm::sineTest(samples, sine);
  EXPECT_EQ(test.samples, 4096);
  EXPECT_NEAR(test.amplitude, 0.5, 1e-9);
  sine.records = 2;  // 2400 a record: two of 2048
  EXPECT_EQ(tm::sineTest(samples, sine).samples, 2048);

  tolvm_sine_options given;
  tolvm_sine_options_init(&given);
  given.length = TOLVM_LENGTH_ZERO_PAD;
  tolvm_sine_result result;
  result.size = sizeof result;
  expectFailure(tolvm_sine_test(samples.data(), 4800, &given, &result, nullptr, 0), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->length is zero-pad, which the sine-wave test refuses");
  tolvm_spectrum_options spectrum;
  tolvm_spectrum_options_init(&spectrum);
  spectrum.length = 3;
  tolvm_spectrum_result peaks;
  peaks.size = sizeof peaks;
  expectFailure(tolvm_find_peaks(samples.data(), 4800, &spectrum, &peaks, nullptr, 0), TOLVM_ERROR_INVALID_ARGUMENT,
                "tolvm_find_peaks: options->length is 3, not a tolvm_length");
}

TEST(SpectralInterface, AFlatSeriesHasNoToneForTheSineWaveTest) {
  const Samples flat(64, 1.0);
  tolvm_sine_result result = untouched<tolvm_sine_result>();
  result.size = sizeof result;
  expectFailure(tolvm_sine_test(flat.data(), 64, nullptr, &result, nullptr, 0), TOLVM_ERROR_BAD_INPUT,
                "no tone above DC for the sine-wave test in 64 samples");
  EXPECT_EQ(std::string(tolvm_last_error_message()), "no tone above DC for the sine-wave test in 64 samples (pure DC or silence)");
  EXPECT_TRUE(isUntouched(result, sizeof result.size));
}

// peak_count and harmonic_count count everything found; the arrays get as many as they have room
// for, and nothing past it.
TEST(SpectralInterface, ResultsBeyondTheCapacityAreCountedNotWritten) {
  tolvm_spectrum_options options;
  tolvm_spectrum_options_init(&options);
  options.every_bin = 1;
  tolvm_spectrum_result spectrum;
  spectrum.size = sizeof spectrum;
  tolvm_peak peaks[4];
  memset(peaks, kUntouched, sizeof peaks);
  ASSERT_EQ(tolvm_find_peaks(kTone64.data(), 64, &options, &spectrum, peaks, 3), TOLVM_OK);
  EXPECT_EQ(spectrum.peak_count, 33);
  EXPECT_EQ(peaks[2].bin, 2);
  EXPECT_TRUE(isUntouched(peaks[3]));
  EXPECT_EQ(tolvm_find_peaks(kTone64.data(), 64, &options, &spectrum, nullptr, 0), TOLVM_OK);
  EXPECT_EQ(spectrum.peak_count, 33);

  tolvm_sine_options sine;
  tolvm_sine_options_init(&sine);
  sine.window = TOLVM_WINDOW_BLACKMAN_HARRIS;
  sine.harmonics = 7;
  tolvm_sine_result result;
  result.size = sizeof result;
  tolvm_harmonic harmonics[3];
  memset(harmonics, kUntouched, sizeof harmonics);
  ASSERT_EQ(tolvm_sine_test(kTone64.data(), 64, &sine, &result, harmonics, 2), TOLVM_OK);
  EXPECT_EQ(result.harmonic_count, 7);
  EXPECT_EQ(harmonics[1].order, 3);
  EXPECT_TRUE(isUntouched(harmonics[2]));
}

// A caller built against a later version passes larger structs: this version writes its own fields
// and keeps the caller's size and the bytes beyond.
TEST(SpectralInterface, ALargerResultKeepsItsSizeAndItsLaterBytes) {
  struct Later {
    tolvm_sine_result known;
    double later;
  } later;
  memset(&later, kUntouched, sizeof later);
  later.known.size = sizeof later;
  const Samples tone = sineWave(64, 9.3, 1.0);
  ASSERT_EQ(tolvm_sine_test(tone.data(), 64, nullptr, &later.known, nullptr, 0), TOLVM_OK);
  EXPECT_EQ(later.known.size, sizeof later);
  EXPECT_EQ(later.known.samples, 64);
  unsigned char beyond[sizeof(double)];
  memcpy(beyond, &later.later, sizeof beyond);
  for (const unsigned char byte : beyond) EXPECT_EQ(byte, kUntouched);
}

// A caller built against the first version, which ended at harmonic_count, is served up to there.
TEST(SpectralInterface, AResultOfTheFirstVersionGetsNoNoiseFloor) {
  tolvm_sine_result first = untouched<tolvm_sine_result>();
  first.size = offsetof(tolvm_sine_result, noise_bins);
  const Samples tone = sineWave(64, 9.3, 1.0);
  ASSERT_EQ(tolvm_sine_test(tone.data(), 64, nullptr, &first, nullptr, 0), TOLVM_OK);
  EXPECT_EQ(first.size, offsetof(tolvm_sine_result, noise_bins));
  EXPECT_EQ(first.harmonic_count, 5);
  EXPECT_TRUE(isUntouched(first, offsetof(tolvm_sine_result, noise_bins)));
}

TEST(SpectralTones, ListsOfBinsOrPeaksAtTheirBinsAreNoTones) {
  const Samples samples = sineWave(64, 5.0, 1.0);
  tolvm_spectrum_result result;
  result.size = sizeof result;
  tolvm_tone room[2];
  tolvm_spectrum_options options;
  tolvm_spectrum_options_init(&options);
  options.every_bin = 1;
  expectFailure(tolvm_find_tones(samples.data(), 64, &options, &result, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "tolvm_find_tones: options->every_bin lists bins, not tones");
  tolvm_spectrum_options_init(&options);
  options.interpolate = 0;
  expectFailure(tolvm_find_tones(samples.data(), 64, &options, &result, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "a tone's power needs its position between bins");
  tolvm_spectrum_options_init(&options);
  options.peaks = -1;
  expectFailure(tolvm_find_tones(samples.data(), 64, &options, &result, room, 2), TOLVM_ERROR_INVALID_ARGUMENT,
                "tolvm_find_tones: options->peaks is negative");
}

}  // namespace
