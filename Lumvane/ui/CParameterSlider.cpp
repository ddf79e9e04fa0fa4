/*
 * Carries values between a slider and one player parameter in both directions. The editor delivers
 * values through setParameter(), silently, while a user's change arrives in valueChanged() and
 * goes on to the instrument. The automation gesture is opened by mouseDown() for a press and by
 * startedDragging() for a wheel step; mPressed and mInWheelStep keep the two from nesting.
 */
#include "Lumvane/ui/CParameterSlider.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/UiClock.h"
#include "Lumvane/ui/WidgetSupport.h"

CParameterSlider::CParameterSlider(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor,
                                   int parameter, juce::Slider::SliderStyle style)
    : juce::Slider(name),
      mInstrument(instrument),
      mEditor(editor),
      mParameter(parameter)
{
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle(style);
    // The range comes before the value, because setValue() snaps to the range in force: 0.1234
    // becomes 0.123.
    setRange(0.0, 1.0, 0.001);
    setValue(mInstrument->getParameter(mParameter), juce::dontSendNotification);
    mEditor->addGuiParameterListener(mParameter, this);
}

CParameterSlider::~CParameterSlider()
{
    stopTimer();
    mEditor->removeGuiParameterListener(mParameter, this);
}

void CParameterSlider::setParameter(int, float value)
{
    setValue(value, juce::dontSendNotification);
}

void CParameterSlider::setGhostValue(int, float) {}

void CParameterSlider::setHighlight(int id, float value)
{
    if (id == mParameter && lumvane::ui::takeHighlight(mHighlight, value))
        repaint();
}

void CParameterSlider::drawHighlight(juce::Graphics& g, int x, int y, int w, int h)
{
    if (mHighlight != -1)
        if (CQLookAndFeel* look = mEditor->getLookAndFeel())
            look->drawPTHighlight(g, mHighlight, x, y, w, h);
}

void CParameterSlider::valueChanged()
{
    mInstrument->parameterChanged(mParameter, static_cast<float>(getValue()));
}

void CParameterSlider::mouseDown(const juce::MouseEvent& e)
{
    // Taken once at the press, so letting go of Command in mid-drag does not turn a learn press
    // into a value change.
    mLearnPress = e.mods.isCommandDown();
    if (mLearnPress)
    {
        mEditor->showBubbleMidi(mParameter, this, -1);
        return;
    }
    // Set before the base call, which itself calls startedDragging(): with mPressed true that
    // opens no second gesture. beginAutomation() also precedes it, since the base press may
    // already move the value.
    mPressed = true;
    pressStarting();
    if (mInstrument->showPopupWhenMouseClic() != 0)
        mEditor->showBubbleParam(mParameter, this);
    mInstrument->beginAutomation(mParameter);
    juce::Slider::mouseDown(e);
}

void CParameterSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!mLearnPress)
        juce::Slider::mouseDrag(e);
}

void CParameterSlider::mouseUp(const juce::MouseEvent& e)
{
    if (!mLearnPress)
        juce::Slider::mouseUp(e);
    mLearnPress = false;
    mPressed = false;
    pressEnded();
    mEditor->hideBubbleParam();
    mInstrument->endAutomation(mParameter);
}

void CParameterSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base class calls startedDragging() and stoppedDragging() from inside this call, so the
    // flag has to span it.
    mInWheelStep = true;
    juce::Slider::mouseWheelMove(e, wheel);
    mInWheelStep = false;
}

// A press brackets its own drag; these bracket a wheel step that moves the value.
void CParameterSlider::startedDragging()
{
    if (mInWheelStep && !mPressed)
        mInstrument->beginAutomation(mParameter);
}

void CParameterSlider::stoppedDragging()
{
    if (mInWheelStep && !mPressed)
        mInstrument->endAutomation(mParameter);
}

void CParameterSlider::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
    if (mInstrument->showPopupWhenMouseOver() != 0)
    {
        mHoverStart = lumvane::ui::uiClock().nowMs();
        startTimer(kTimerMs);
    }
}

void CParameterSlider::checkHover()
{
    // With entry at 5000 ms a check at 6000 shows nothing (1000 is not above 1000) and one at 6100
    // does; clearing the start then limits the pop-up to one showing per entry.
    if (mHoverStart != 0 && lumvane::ui::uiClock().nowMs() - mHoverStart > kHoverDelayMs)
    {
        mEditor->showBubbleParam(mParameter, this);
        mHoverStart = 0;
    }
}
