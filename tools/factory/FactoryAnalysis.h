// Measurements of a rendered preset: levels, offset, brightness and time shape.
// The generator's listening sheet and the library's render test measure alike.
#pragma once

#include "tools/common/Fft.h"

#include <complex>
#include <string>
#include <vector>

namespace factory {

struct SStereo
{
    std::vector<float> left, right;
    double rate = 44100.0;

    std::size_t size() const { return left.size(); }
};

struct SAnalysis
{
    bool finite = true;          // no NaN or infinity anywhere
    double peakDb = -200.0;      // highest sample magnitude, dBFS
    double loudnessDb = -200.0;  // RMS of the loudest 400 ms, dBFS (both channels)
    double dcOffset = 0.0;       // largest |mean| of a channel over the span, full scale 1
    double centroidHz = 0.0;     // power-weighted mean frequency over the span
    double decaySeconds = 0.0;   // from the loudest moment until 20 dB below it
    double soundingSeconds = 0.0; // from the start until then
    double tailSeconds = 0.0;    // from `release` until the output stays below -80 dBFS
};

// Measures `signal` between `from` and `to` seconds (levels, offset, centroid);
// the decay runs from the loudest moment onward and the tail from `release`
// seconds to the end of the signal.
SAnalysis analyse(const SStereo& signal, double from, double to, double release);

using signal_fft::fft;

// dBFS of an amplitude (or an RMS), -200 for 0.
double decibels(double amplitude);

// A 32-bit float stereo WAV file of `signal`. False when it cannot be written.
bool writeWav(const std::string& path, const SStereo& signal);

// The power spectrum of a span in `bands` logarithmic bands from 20 Hz to 20 kHz,
// in dB relative to its strongest band (for pictures of a render).
std::vector<double> spectrumBands(const SStereo& signal, double from, double to, int bands);

} // namespace factory

namespace factory {

// A picture of `signal` as a PNG file: a spectrogram (time across, 20 Hz to 20 kHz
// up on a log scale, -100..0 dB dark to bright) above its level in 10 ms steps.
bool writeSpectrogram(const std::string& path, const SStereo& signal, const std::string& title);

} // namespace factory
