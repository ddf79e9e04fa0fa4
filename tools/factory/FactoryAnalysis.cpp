/*
 * Measures rendered stereo signals and writes them to disk. analyse combines whole-signal figures
 * (peak, decay, tail) with ones taken over a chosen span (offset, loudness, spectral centroid),
 * and spectrumBands gives a coarse spectrum. Both spectral results rest on welch, which averages
 * windowed FFTs of the mid signal. Levels stay as mean power until the end and are turned into
 * decibels last. writeWav stands apart and stores the samples as 32-bit floats.
 */
#include "tools/factory/FactoryAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace factory {

namespace {

// Must be a power of two for fft(). At 48000 Hz a bin is about 11.7 Hz wide.
constexpr std::size_t kFft = 4096;


// Mean power per bin (0 .. kFft/2) of the mid signal over [first, last), Hann
// windows overlapping by half.
std::vector<double> welch(const SStereo& s, std::size_t first, std::size_t last)
{
    std::vector<double> power(kFft / 2 + 1, 0.0);
    std::vector<std::complex<double>> a(kFft);
    int segments = 0;
    // Only whole segments count: a span of 8192 samples gives three, starting at 0, 2048 and 4096.
    // A span shorter than kFft gives none, and the result is all zeros.
    for (std::size_t start = first; start + kFft <= last; start += kFft / 2, ++segments)
    {
        for (std::size_t i = 0; i < kFft; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kFft);
            a[i] = w * 0.5 * (static_cast<double>(s.left[start + i]) + s.right[start + i]);
        }
        fft(a);
        for (std::size_t k = 0; k <= kFft / 2; ++k)
            power[k] += std::norm(a[k]);
    }
    if (segments > 0)
        for (double& p : power)
            p /= segments;
    return power;
}

// Mean power of both channels in windows of `window` samples every `hop`.
std::vector<double> windowPower(const SStereo& s, std::size_t window, std::size_t hop)
{
    std::vector<double> levels;
    // A last stretch shorter than the window is left out.
    for (std::size_t start = 0; start + window <= s.size(); start += hop)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i];
        levels.push_back(sum / (2.0 * static_cast<double>(window)));
    }
    return levels;
}

} // namespace


double decibels(double amplitude)
{
    // Zero has no logarithm, so silence is given as -200.
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -200.0;
}

SAnalysis analyse(const SStereo& s, double from, double to, double release)
{
    SAnalysis a;
    const std::size_t n = s.size();
    // Turns seconds into a sample index held within 0 and n, so a span reaching outside the signal
    // is cut to fit.
    const auto at = [&](double seconds) {
        return std::min(n, static_cast<std::size_t>(std::max(0.0, seconds) * s.rate));
    };
    const std::size_t first = at(from), last = std::max(first, at(to));

    double peak = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // One bad sample ends the analysis with only the finite flag changed, before it can spoil
        // the sums below.
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
        {
            a.finite = false;
            return a;
        }
        peak = std::max({peak, std::fabs(static_cast<double>(s.left[i])), std::fabs(static_cast<double>(s.right[i]))});
    }
    a.peakDb = decibels(peak);

    double sumLeft = 0.0, sumRight = 0.0;
    for (std::size_t i = first; i < last; ++i)
    {
        sumLeft += s.left[i];
        sumRight += s.right[i];
    }
    // The mean of the channel that is further from zero: sums of -50 and 20 over 1000 samples give
    // 0.05.
    if (last > first)
        a.dcOffset = std::max(std::fabs(sumLeft), std::fabs(sumRight)) / static_cast<double>(last - first);

    // Loudness: the loudest 400 ms of the span, in 50 ms steps.
    const std::size_t window = static_cast<std::size_t>(0.4 * s.rate);
    const std::size_t hop = static_cast<std::size_t>(0.05 * s.rate);
    double loudest = 0.0;
    // A span shorter than 400 ms still gets one full window from its start, reading past its end
    // if the signal is long enough. If not, loudest stays zero and the result is -200 dB.
    for (std::size_t start = first; start + window <= std::max(last, first + window) && start + window <= n;
         start += hop)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i];
        loudest = std::max(loudest, sum / (2.0 * static_cast<double>(window)));
    }
    a.loudnessDb = decibels(std::sqrt(loudest));

    const std::vector<double> power = welch(s, first, last);
    double weighted = 0.0, total = 0.0;
    // Bin 0 is the constant offset and is skipped; the centroid is the power-weighted mean
    // frequency of the bins from 20 Hz to 20 kHz.
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        const double f = static_cast<double>(k) * s.rate / kFft;
        if (f < 20.0 || f > 20000.0)
            continue;
        weighted += f * power[k];
        total += power[k];
    }
    a.centroidHz = total > 0.0 ? weighted / total : 0.0;

    // Time shape in 20 ms windows.
    const std::size_t step = static_cast<std::size_t>(0.02 * s.rate);
    // Taken over the whole signal, not the span.
    const std::vector<double> levels = windowPower(s, step, step);
    if (!levels.empty())
    {
        const std::size_t loudestAt =
            static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
        const double threshold = levels[loudestAt] * 0.01; // -20 dB in power
        std::size_t k = loudestAt;
        // Walks from the loudest window to the first one 20 dB down. With the loudest at index 5
        // and that one at 30, decay is 0.5 s and sounding time, counted from the signal's start,
        // is 0.6 s. A silent signal stops at once with zero.
        while (k < levels.size() && levels[k] > threshold)
            ++k;
        a.decaySeconds = static_cast<double>(k - loudestAt) * 0.02;
        a.soundingSeconds = static_cast<double>(k) * 0.02;
        const double silence = 1e-8; // -80 dBFS in power
        std::size_t lastLoud = 0;
        for (std::size_t j = 0; j < levels.size(); ++j)
            if (levels[j] > silence)
                lastLoud = j + 1;
        // Time still audible after the release: a last loud window ending at 3.0 s with release at
        // 2.0 gives 1.0.
        a.tailSeconds = std::max(0.0, static_cast<double>(lastLoud) * 0.02 - release);
    }
    return a;
}

// Sums bin power into logarithmically equal bands from 20 Hz to 20 kHz and returns decibels
// relative to the strongest band. The band count must be at least 1.
std::vector<double> spectrumBands(const SStereo& signal, double from, double to, int bands)
{
    const std::size_t first = static_cast<std::size_t>(std::max(0.0, from) * signal.rate);
    const std::size_t last = std::min(signal.size(), static_cast<std::size_t>(to * signal.rate));
    const std::vector<double> power = welch(signal, first, last);
    std::vector<double> out(static_cast<std::size_t>(bands), 0.0);
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        const double f = static_cast<double>(k) * signal.rate / kFft;
        if (f < 20.0 || f >= 20000.0)
            continue;
        // The range spans a ratio of 1000, so with 10 bands 200 Hz lands at 3.33, in band 3. The
        // clamp guards against rounding at the edges.
        const int band = static_cast<int>(std::log(f / 20.0) / std::log(1000.0) * bands);
        out[static_cast<std::size_t>(std::clamp(band, 0, bands - 1))] += power[k];
    }
    const double strongest = *std::max_element(out.begin(), out.end());
    // The strongest band reads 0 dB. A band without power, such as a narrow low one that no bin
    // falls into, reads -120.
    for (double& b : out)
        b = strongest > 0.0 && b > 0.0 ? 10.0 * std::log10(b / strongest) : -120.0;
    return out;
}

bool writeWav(const std::string& path, const SStereo& s)
{
    // The deleter closes the file on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    const std::uint32_t frames = static_cast<std::uint32_t>(s.size());
    // A frame is two channels of four bytes.
    const std::uint32_t dataBytes = frames * 8;
    // Header fields are written byte by byte, lowest first as the format requires, whatever the
    // machine's own order.
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, file.get());
    };
    auto u16 = [&](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, file.get());
    };
    std::fwrite("RIFF", 1, 4, file.get());
    // The size of all that follows this field: 1000 frames hold 8000 data bytes, giving 8036.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file.get());
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(static_cast<std::uint32_t>(s.rate));
    u32(static_cast<std::uint32_t>(s.rate) * 8);
    u16(8);
    u16(32);
    std::fwrite("data", 1, 4, file.get());
    u32(dataBytes);
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const float frame[2] = {s.left[i], s.right[i]};
        std::fwrite(frame, sizeof(float), 2, file.get());
    }
    // The stream's error flag stays set, so a write that failed earlier still shows here.
    return std::ferror(file.get()) == 0;
}

} // namespace factory
