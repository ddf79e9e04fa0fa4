/*
 * Paints the start-up picture in code and shares it through the image cache. splashImage asks the
 * cache first and calls drawSplash only on a miss; the layers are painted from back to front, so
 * their order matters.
 */
#include "Lumvane/ui/SplashImage.h"

#include <cmath>

namespace lumvane::ui {

namespace {

constexpr juce::int64 kCacheKey = 0x4C756D5370; // the picture's place in the image cache

juce::Image drawSplash()
{
    juce::Image image(juce::Image::RGB, kSplashWidth, kSplashHeight, true);
    juce::Graphics g(image);
    const auto width = static_cast<float>(kSplashWidth);
    const auto height = static_cast<float>(kSplashHeight);

    // Graphite panel with a soft light from the top left.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff34373d), 0.0f, 0.0f, juce::Colour(0xff1f2125), width,
                                           height, false));
    g.fillAll();

    // A quiet wave motif across the panel.
    for (int line = 0; line < 6; ++line)
    {
        juce::Path wave;
        const float base = 96.0f + 9.0f * static_cast<float>(line);
        wave.startNewSubPath(0.0f, base);
        for (int x = 4; x <= kSplashWidth; x += 4)
        {
            const float t = static_cast<float>(x) / width;
            // The first sine gives 1.3 periods across the panel, shifted a little per line. The
            // second is a half period that is zero at both edges, so each line begins and ends at
            // its base height.
            const float y = base + (14.0f - 1.5f * static_cast<float>(line))
                                       * std::sin(6.2832f * (1.3f * t + 0.11f * static_cast<float>(line)))
                                       * std::sin(3.1416f * t);
            wave.lineTo(static_cast<float>(x), y);
        }
        g.setColour(juce::Colour(0xffffaa3c).withAlpha(0.10f + 0.05f * static_cast<float>(line)));
        g.strokePath(wave, juce::PathStrokeType(1.2f));
    }

    // The product name.
    g.setColour(juce::Colour(0xffc8ccd2));
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 54.0f, juce::Font::bold));
    g.drawText("LUMVANE", 24, 22, kSplashWidth - 48, 64, juce::Justification::centredLeft);
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain));
    g.setColour(juce::Colour(0xffffaa3c));
    g.drawText("Quenvar Brimvale", 28, 80, 300, 18, juce::Justification::centredLeft);

    // The light band behind the progress text (black text at 253, 175, 250 x 19).
    g.setColour(juce::Colour(0xffdcdad2));
    // The band runs from y 171 to 198, leaving 4 pixels above and below the text box at 175 to
    // 194.
    g.fillRoundedRectangle(246.0f, 171.0f, 220.0f, 27.0f, 3.0f);
    g.setColour(juce::Colour(0xff8a8c90));
    g.drawRoundedRectangle(246.0f, 171.0f, 220.0f, 27.0f, 3.0f, 1.0f);
    return image;
}

} // namespace

juce::Image splashImage()
{
    juce::Image image = juce::ImageCache::getFromHashCode(kCacheKey);
    // A null image means the cache holds nothing under the key, either on the first call or after
    // it has let the picture go.
    if (image.isNull())
    {
        image = drawSplash();
        juce::ImageCache::addImageToCache(image, kCacheKey);
    }
    return image;
}

} // namespace lumvane::ui
