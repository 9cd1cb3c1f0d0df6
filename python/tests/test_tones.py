"""Peaks read as tones: each tone's power is the sine's, A^2 / 2, through every window and wherever
between bins it lies, held to the amplitudes the samples were made with and to numpy's transform
divided by the window's gain at the tone, computed here by direct summation."""

import numpy as np
import pytest

import tolvuxu

COEFFICIENTS = {
    "none": [1.0],
    "hanning": [0.5, 0.5],
    "blackman-harris-4": [0.35875, 0.48829, 0.14128, 0.01168],
    "blackman-harris-7": [0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                          0.01081174209837, 0.00077658482522, 0.00001388721735],
}


def window(name, n):
    m = np.arange(n)
    return sum((-1) ** j * a * np.cos(2 * np.pi * j * m / n) for j, a in enumerate(COEFFICIENTS[name]))


@pytest.mark.parametrize("name", ["hanning", "blackman-harris-4", "blackman-harris-7"])
def test_tone_powers_agree_with_numpy_and_with_the_amplitudes(name):
    n = 4096
    m = np.arange(n)
    tones = [(301.5, 0.9, 0.3), (1000.0, 0.2, 1.1), (1717.27, 0.05, 2.0)]
    samples = sum(a * np.cos(2 * np.pi * f * m / n + phase) for f, a, phase in tones)
    found = tolvuxu.find_tones(samples, window=name, peaks=3, full_scale=True)
    w = window(name, n)
    spectrum = np.fft.rfft(w * samples)
    for (f, a, _), position, power, level in sorted(zip(tones, found.tones.position, found.tones.power, found.tones.decibels)):
        k = int(round(f))
        gain = abs(np.sum(w * np.exp(-2j * np.pi * (k - f) * m / n)))
        by_numpy = 2 * abs(spectrum[k]) ** 2 / gain**2
        assert position == pytest.approx(f, abs=1e-6)
        # The bin holds the other tones' leakage too (-92 dB side lobes of the four-term window).
        assert power == pytest.approx(by_numpy, rel=1e-5)
        assert power == pytest.approx(a * a / 2, rel=1e-6)
        assert level == pytest.approx(20 * np.log10(a), abs=1e-5)


def test_the_bins_power_stays_beside_the_tones():
    n = 1024
    samples = np.sin(2 * np.pi * 100.5 * np.arange(n) / n)
    found = tolvuxu.find_tones(samples, window="hanning", peaks=1, full_scale=True)
    peaks = tolvuxu.find_peaks(samples, window="hanning", peaks=1, full_scale=True)
    assert found.tones.bin.tolist() == peaks.peaks.bin.tolist()
    assert found.tones.bin_power[0] == peaks.peaks.power[0]
    # Half a bin off through Hanning the bin loses the coherent gain's 6.02 dB and the scalloping's 1.42.
    assert peaks.peaks.decibels[0] == pytest.approx(-7.4, abs=0.05)
    assert found.tones.decibels[0] == pytest.approx(0.0, abs=1e-6)



def test_a_count_no_power_of_two_takes_its_prefix_or_zero_padding():
    rate, n = 48000.0, 4800
    samples = 0.5 * np.sin(2 * np.pi * 1000.3 * np.arange(n) / rate)
    with pytest.raises(tolvuxu.MeasurementError, match='the length option "prefix" takes the first 4096, "zero-pad" pads them'):
        tolvuxu.find_tones(samples, rate=rate)
    for length, transformed in (("prefix", 4096), ("zero-pad", 8192)):
        found = tolvuxu.find_tones(samples, window="blackman-harris-7", peaks=1, rate=rate, length=length)
        assert found.samples == transformed
        assert found.tones.frequency[0] == pytest.approx(1000.3, abs=1e-6)
        assert found.tones.power[0] == pytest.approx(0.125, rel=1e-9)
        assert tolvuxu.find_peaks(samples, every_bin=True, length=length).peaks.bin.size == transformed // 2 + 1
    assert tolvuxu.sine_test(samples, rate=rate, length="prefix").samples == 4096
    with pytest.raises(ValueError, match="length is 'zero-pad'; it is one of 'exact', 'prefix'"):
        tolvuxu.sine_test(samples, length="zero-pad")
