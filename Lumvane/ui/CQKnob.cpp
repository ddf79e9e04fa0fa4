/*
 * Draws a parameter slider as one frame of an image strip and can bring its value back to 0.5
 * after release. The timer serves both the hover check and the spring. A press holds the spring
 * off, and pressEnded() starts the timer again.
 */
#include "Lumvane/ui/CQKnob.h"

#include "Lumvane/ui/Layout.h"

#include <cmath>

namespace layout = lumvane::ui::layout;

CQKnob::CQKnob(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
               const void* imageData, int imageSize)
    : CParameterSlider(name, instrument, editor, parameter, juce::Slider::RotaryVerticalDrag),
      mStrip(juce::ImageCache::getFromMemory(imageData, imageSize))
{
    if (mStrip.isValid())
        setSize(mStrip.getWidth(), mStrip.getHeight() / layout::kKnobFrames);
}

int CQKnob::getFrame() const
{
    return juce::jlimit(0, layout::kKnobFrames - 1, layout::knobFrame(static_cast<float>(getValue())));
}

void CQKnob::paint(juce::Graphics& g)
{
    if (!mStrip.isValid())
        return;
    const int frameHeight = mStrip.getHeight() / layout::kKnobFrames;
    g.drawImage(mStrip, 0, 0, mStrip.getWidth(), frameHeight, 0, getFrame() * frameHeight, mStrip.getWidth(),
                frameHeight);
    drawHighlight(g, 0, 0, getWidth() - 1, getHeight() - 1);
}

void CQKnob::pressStarting()
{
    mDragging = true;
}

void CQKnob::pressEnded()
{
    mDragging = false;
    if (mSpringActive != 0)
        startTimer(kTimerMs);
}

void CQKnob::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    mHoverStart = 0;
    mEditor->hideBubbleParam();
}

void CQKnob::timerCallback()
{
    checkHover();
    if (mSpringActive == 0)
        return;
    if (mDragging)
    {
        // The spring must not pull against the user's hand.
        stopTimer();
        return;
    }
    const float value = static_cast<float>(getValue());
    float next = value + (0.5f - value) / 2.0f;
    // From 1.0 the steps are 0.75, 0.625 and 0.5625; the next, 0.53125, is close enough to become
    // exactly 0.5. That makes the equality test below hold and ends the timer.
    if (std::abs(next - 0.5f) < 0.05f)
        next = 0.5f;
    setValue(next, juce::sendNotificationAsync);
    if (next == 0.5f)
        stopTimer();
}
