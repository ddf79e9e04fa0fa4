// Comparing a widget's snapshot with a frame of the image it draws from.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace ui_test {

// Pixels of `area` in `shown` (at its origin) that differ from frame `frame` of
// the vertical film strip `strip` with `frames` frames, comparing the
// premultiplied channels within `tolerance`.
inline int framePixelsDiffering(const juce::Image& shown, juce::Point<int> origin, const juce::Image& strip, int frames,
                                int frame, int tolerance = 1)
{
    const int w = strip.getWidth();
    const int h = strip.getHeight() / frames;
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::PixelARGB a = shown.getPixelAt(origin.x + x, origin.y + y).getPixelARGB();
            const juce::PixelARGB b = strip.getPixelAt(x, frame * h + y).getPixelARGB();
            if (std::abs(a.getAlpha() - b.getAlpha()) > tolerance || std::abs(a.getRed() - b.getRed()) > tolerance ||
                std::abs(a.getGreen() - b.getGreen()) > tolerance || std::abs(a.getBlue() - b.getBlue()) > tolerance)
                ++differing;
        }
    return differing;
}

// The frame of `strip` that `shown` matches at `origin`, -1 when none does.
inline int matchingFrame(const juce::Image& shown, juce::Point<int> origin, const juce::Image& strip, int frames)
{
    for (int f = 0; f < frames; ++f)
        if (framePixelsDiffering(shown, origin, strip, frames, f) == 0)
            return f;
    return -1;
}

} // namespace ui_test
