#include "Lumvane/ui/CQKnob.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/UiClock.h"

#include <cmath>

namespace layout = lumvane::ui::layout;

CQKnob::CQKnob(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
               const void* imageData, int imageSize)
    : juce::Slider(name),
      mInstrument(instrument),
      mEditor(editor),
      mParameter(parameter)
{
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle(juce::Slider::RotaryVerticalDrag);
    setRange(0.0, 1.0, 0.001);
    setValue(mInstrument->getParameter(mParameter), juce::dontSendNotification);
    mEditor->addGuiParameterListener(mParameter, this);
    mStrip = juce::ImageCache::getFromMemory(imageData, imageSize);
    if (mStrip.isValid())
        setSize(mStrip.getWidth(), mStrip.getHeight() / layout::kKnobFrames);
}

CQKnob::~CQKnob()
{
    stopTimer();
    mEditor->removeGuiParameterListener(mParameter, this);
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
    if (mHighlight != -1)
        if (CQLookAndFeel* look = mEditor->getLookAndFeel())
            look->drawPTHighlight(g, mHighlight, 0, 0, getWidth() - 1, getHeight() - 1);
}

void CQKnob::setParameter(int, float value)
{
    setValue(value, juce::dontSendNotification);
}

void CQKnob::setGhostValue(int, float) {}

void CQKnob::setHighlight(int id, float value)
{
    if (id != mParameter)
        return;
    const int highlight = static_cast<int>(value);
    if (highlight != mHighlight)
    {
        mHighlight = highlight;
        repaint();
    }
}

void CQKnob::valueChanged()
{
    mInstrument->parameterChanged(mParameter, static_cast<float>(getValue()));
}

void CQKnob::mouseDown(const juce::MouseEvent& e)
{
    mLearnPress = e.mods.isCommandDown();
    if (mLearnPress)
    {
        mEditor->showBubbleMidi(mParameter, this, -1);
        return;
    }
    mDragging = true;
    if (mInstrument->showPopupWhenMouseClic() != 0)
        mEditor->showBubbleParam(mParameter, this);
    mInstrument->beginAutomation(mParameter);
    juce::Slider::mouseDown(e);
}

void CQKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!mLearnPress)
        juce::Slider::mouseDrag(e);
}

void CQKnob::mouseUp(const juce::MouseEvent& e)
{
    if (!mLearnPress)
        juce::Slider::mouseUp(e);
    mLearnPress = false;
    mDragging = false;
    if (mSpringActive != 0)
        startTimer(kTimerMs);
    mEditor->hideBubbleParam();
    mInstrument->endAutomation(mParameter);
}

void CQKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    mInWheelStep = true;
    juce::Slider::mouseWheelMove(e, wheel);
    mInWheelStep = false;
}

// The slider brackets each wheel step that changes the value with these; a
// press brackets its drag itself.
void CQKnob::startedDragging()
{
    if (mInWheelStep && !mDragging)
        mInstrument->beginAutomation(mParameter);
}

void CQKnob::stoppedDragging()
{
    if (mInWheelStep && !mDragging)
        mInstrument->endAutomation(mParameter);
}

void CQKnob::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
    if (mInstrument->showPopupWhenMouseOver() != 0)
    {
        mHoverStart = lumvane::ui::uiClock().nowMs();
        startTimer(kTimerMs);
    }
}

void CQKnob::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    mHoverStart = 0;
    mEditor->hideBubbleParam();
}

void CQKnob::timerCallback()
{
    if (mHoverStart != 0 && lumvane::ui::uiClock().nowMs() - mHoverStart > kHoverDelayMs)
    {
        mEditor->showBubbleParam(mParameter, this);
        mHoverStart = 0;
    }
    if (mSpringActive == 0)
        return;
    if (mDragging)
    {
        stopTimer();
        return;
    }
    const float value = static_cast<float>(getValue());
    float next = value + (0.5f - value) / 2.0f;
    if (std::abs(next - 0.5f) < 0.05f)
        next = 0.5f;
    setValue(next, juce::sendNotificationAsync);
    if (next == 0.5f)
        stopTimer();
}
