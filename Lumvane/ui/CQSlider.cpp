#include "Lumvane/ui/CQSlider.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/UiClock.h"

#include <cmath>

namespace {

bool withinPickUp(double a, double b)
{
    return std::abs(a - b) < static_cast<double>(CQSlider::kPickUpDistance);
}

} // namespace

CQSlider::CQSlider(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
                   const void* imageData, int imageSize)
    : juce::Slider(name),
      mInstrument(instrument),
      mEditor(editor),
      mParameter(parameter)
{
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle(juce::Slider::LinearVertical);
    setRange(0.0, 1.0, 0.001);
    setValue(mInstrument->getParameter(mParameter), juce::dontSendNotification);
    mEditor->addGuiParameterListener(mParameter, this);
    mThumb = juce::ImageCache::getFromMemory(imageData, imageSize);
    if (mThumb.isValid())
    {
        mGhostThumb = mThumb.createCopy();
        mGhostThumb.multiplyAllAlphas(kGhostAlpha);
    }
}

CQSlider::~CQSlider()
{
    stopTimer();
    mEditor->removeGuiParameterListener(mParameter, this);
}

int CQSlider::thumbY(double value) const
{
    return static_cast<int>((1.0 - value) * static_cast<double>(getHeight() - mThumb.getHeight()));
}

void CQSlider::paint(juce::Graphics& g)
{
    if (!mThumb.isValid())
        return;
    g.drawImageAt(mThumb, 0, thumbY(getValue()));
    if (mGhostShown)
        g.drawImageAt(mGhostThumb, 0, thumbY(mGhostValue));
    if (mHighlight != -1)
        if (CQLookAndFeel* look = mEditor->getLookAndFeel())
            look->drawPTHighlight(g, mHighlight, 6, 0, getWidth() - 13, getHeight() - 1);
}

void CQSlider::setParameter(int, float value)
{
    if (mGhostShown && withinPickUp(getValue(), mGhostValue))
        mGhostShown = false;
    setValue(value, juce::dontSendNotification);
    repaint();
}

void CQSlider::setGhostValue(int, float value)
{
    mGhostValue = value;
    mGhostShown = !withinPickUp(value, getValue());
    repaint();
}

void CQSlider::setHighlight(int id, float value)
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

void CQSlider::valueChanged()
{
    mInstrument->parameterChanged(mParameter, static_cast<float>(getValue()));
}

void CQSlider::mouseDown(const juce::MouseEvent& e)
{
    mLearnPress = e.mods.isCommandDown();
    if (mLearnPress)
    {
        mEditor->showBubbleMidi(mParameter, this, -1);
        return;
    }
    if (mInstrument->showPopupWhenMouseClic() != 0)
        mEditor->showBubbleParam(mParameter, this);
    mInstrument->beginAutomation(mParameter);
    juce::Slider::mouseDown(e);
}

void CQSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!mLearnPress)
        juce::Slider::mouseDrag(e);
}

void CQSlider::mouseUp(const juce::MouseEvent& e)
{
    if (!mLearnPress)
        juce::Slider::mouseUp(e);
    mLearnPress = false;
    mEditor->hideBubbleParam();
    mInstrument->endAutomation(mParameter);
}

void CQSlider::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
    if (mInstrument->showPopupWhenMouseOver() != 0)
    {
        mHoverStart = lumvane::ui::uiClock().nowMs();
        startTimer(kTimerMs);
    }
}

void CQSlider::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    stopTimer();
    mEditor->hideBubbleParam();
}

void CQSlider::timerCallback()
{
    if (mHoverStart != 0 && lumvane::ui::uiClock().nowMs() - mHoverStart > kHoverDelayMs)
    {
        mEditor->showBubbleParam(mParameter, this);
        mHoverStart = 0;
    }
}
