/*
 * Paints an optional background image stretched to the panel's current size; a panel without a
 * valid image paints nothing.
 */
#include "Lumvane/ui/CPanel.h"

CPanel::CPanel() = default;

CPanel::CPanel(const void* imageData, int size)
    : mBackground(juce::ImageCache::getFromMemory(imageData, size))
{
    setWantsKeyboardFocus(false);
}

void CPanel::paint(juce::Graphics& g)
{
    if (!mBackground.isValid())
        return;
    g.drawImage(mBackground, 0, 0, getWidth(), getHeight(), 0, 0, mBackground.getWidth(), mBackground.getHeight());
}
