/*
 * Draws a render as a PNG, one pixel column per 10 ms: a title strip, a spectrogram on a
 * logarithmic frequency axis and a level graph below it. Each column transforms a window of
 * samples centred on its time, and each pixel row looks up one bin of the result, which heat turns
 * into a colour.
 */
#include "tools/factory/FactoryAnalysis.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace factory {

namespace {

constexpr int kWindow = 2048;
constexpr int kHeight = 200;
constexpr int kLevelHeight = 60;
constexpr double kPixelSeconds = 0.01;

// -100 dB and below is black and 0 dB is full red; -50 dB gives x = 0.5, a green at half
// brightness.
juce::Colour heat(double db)
{
    const float x = static_cast<float>(std::clamp((db + 100.0) / 100.0, 0.0, 1.0));
    return juce::Colour::fromHSV(0.7f - 0.7f * x, 0.9f, x, 1.0f);
}

} // namespace

bool writeSpectrogram(const std::string& path, const SStereo& s, const std::string& title)
{
    // A render shorter than 10 ms has no column and gives no picture.
    const int columns = static_cast<int>(static_cast<double>(s.size()) / s.rate / kPixelSeconds);
    if (columns <= 0)
        return false;
    juce::Image image(juce::Image::RGB, columns, kHeight + kLevelHeight + 16, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    std::vector<std::complex<double>> a(kWindow);
    const int hop = static_cast<int>(s.rate * kPixelSeconds);
    for (int x = 0; x < columns; ++x)
    {
        const long centre = static_cast<long>(x) * hop;
        double power = 0.0;
        for (int i = 0; i < kWindow; ++i)
        {
            // The window reaches beyond both ends of the render; samples outside count as zero.
            const long at = centre - kWindow / 2 + i;
            const double v = at >= 0 && at < static_cast<long>(s.size())
                                 ? 0.5 * (static_cast<double>(s.left[static_cast<std::size_t>(at)]) + s.right[static_cast<std::size_t>(at)])
                                 : 0.0;
            // Both channels are averaged and weighted with a Hann window, which keeps a tone from
            // smearing over distant bins.
            a[static_cast<std::size_t>(i)] = v * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / kWindow));
        }
        for (long i = centre; i < centre + hop && i < static_cast<long>(s.size()); ++i)
            power += 0.5 * (static_cast<double>(s.left[static_cast<std::size_t>(i)]) * s.left[static_cast<std::size_t>(i)] +
                            static_cast<double>(s.right[static_cast<std::size_t>(i)]) * s.right[static_cast<std::size_t>(i)]);
        fft(a);
        for (int y = 0; y < kHeight; ++y)
        {
            // The bottom row is 20 Hz, the top one 20 * 1000^(199/200), about 19.3 kHz; the bin is
            // capped at half the sample rate.
            const double f = 20.0 * std::pow(1000.0, static_cast<double>(kHeight - 1 - y) / kHeight);
            const std::size_t bin = std::min<std::size_t>(kWindow / 2, static_cast<std::size_t>(f * kWindow / s.rate));
            // A full-scale sine reaches kWindow / 4 under this window, so it reads as 0 dB.
            const double magnitude = std::abs(a[bin]) / (kWindow / 4.0);
            image.setPixelAt(x, 16 + y, heat(20.0 * std::log10(magnitude + 1e-12)));
        }
        const double db = 10.0 * std::log10(power / std::max(1, hop) + 1e-12);
        // -20 dB gives 0.75 of 60, a bar of 45 pixels.
        const int h = static_cast<int>(std::clamp((db + 80.0) / 80.0, 0.0, 1.0) * kLevelHeight);
        g.setColour(juce::Colours::lightgreen);
        g.drawVerticalLine(x, static_cast<float>(16 + kHeight + kLevelHeight - h), static_cast<float>(16 + kHeight + kLevelHeight));
    }
    g.setColour(juce::Colours::white);
    g.setFont(12.0f);
    g.drawText(title, 4, 0, columns - 8, 16, juce::Justification::centredLeft);
    // One mark per second and at 100 Hz, 1 kHz and 10 kHz.
    g.setColour(juce::Colours::white.withAlpha(0.4f));
    for (int sec = 1; sec * 100 < columns; ++sec)
        g.drawVerticalLine(sec * 100, 16.0f, 16.0f + kHeight);
    for (const double f : {100.0, 1000.0, 10000.0})
        g.drawHorizontalLine(16 + kHeight - 1 - static_cast<int>(std::log(f / 20.0) / std::log(1000.0) * kHeight), 0.0f,
                             static_cast<float>(columns));
    // JUCE's FileOutputStream appends to an existing file, so an old picture has to go first.
    juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

} // namespace factory
