/*
 * Paints an image button with a lamp, using its own two images in place of those ImageButton would
 * hold.
 */
#include "Lumvane/ui/CLightButton.h"

#include "Lumvane/ui/Layout.h"

CLightButton::CLightButton(const void* upData, int upSize, const void* downData, int downSize)
    : juce::ImageButton(juce::String()),
      mDown(juce::ImageCache::getFromMemory(downData, downSize)),
      mUp(juce::ImageCache::getFromMemory(upData, upSize))
{
}

juce::Colour CLightButton::lampColour(int level)
{
    static const juce::Colour colours[kLevels] = {juce::Colour(255, 255, 0), juce::Colour(255, 150, 0),
                                                  juce::Colour(255, 0, 0)};
    // Out-of-range levels take the nearest colour: -1 gives yellow and 7 gives red.
    return colours[juce::jlimit(0, kLevels - 1, level)];
}

void CLightButton::setLightOn(bool on, int level)
{
    mLit = on;
    mLevel = juce::jlimit(0, kLevels - 1, level);
    repaint();
}

void CLightButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    // The lamp must be filled before the image is drawn over it. When unlit, nothing is painted
    // behind the window.
    if (mLit)
    {
        g.setColour(lampColour(mLevel));
        g.fillRect(lumvane::ui::layout::kLightButtonLamp.rect());
    }
    const juce::Image& image = isButtonDown ? mDown : mUp;
    if (image.isValid())
        g.drawImageAt(image, 0, 0);
}
