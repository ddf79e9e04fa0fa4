/*
 * Shows a lamp that lightOn switches on with an end time, and that a repeating timer switches off
 * once the UI clock has passed it.
 */
#include "Lumvane/ui/CMidiLed.h"

#include "Lumvane/ui/UiClock.h"

CMidiLed::CMidiLed(const void* imageData, int size)
    : mImage(juce::ImageCache::getFromMemory(imageData, size))
{
    // The two frames are stacked, so an image 20 pixels high gives a lamp of 10.
    if (mImage.isValid())
        setSize(mImage.getWidth(), mImage.getHeight() / 2);
    startTimer(kCheckMs);
}

CMidiLed::~CMidiLed()
{
    stopTimer();
}

void CMidiLed::lightOn(int milliseconds)
{
    mLit = 1;
    // A negative duration counts as zero.
    mOffTime = lumvane::ui::uiClock().nowMs() + static_cast<juce::uint32>(juce::jmax(0, milliseconds));
    repaint();
}

void CMidiLed::timerCallback()
{
    // Compared as a difference, so the counter's wrap-around changes nothing.
    if (mLit != 0 && static_cast<juce::int32>(lumvane::ui::uiClock().nowMs() - mOffTime) > 0)
    {
        mLit = 0;
        repaint();
    }
}

void CMidiLed::paint(juce::Graphics& g)
{
    if (!mImage.isValid())
        return;
    const int frameHeight = mImage.getHeight() / 2;
    // mLit is 0 or 1 and serves directly as the frame index.
    g.drawImage(mImage, 0, 0, getWidth(), getHeight(), 0, mLit * frameHeight, mImage.getWidth(), frameHeight);
}
