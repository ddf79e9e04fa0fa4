/*
 * Shows the name and current value of one parameter as two lines of text in a bubble. setParam
 * moves the editor registration to the new parameter and fetches its value once; later changes
 * arrive through setParameter and rebuild the text. Measuring and painting share one layout
 * method, so the bubble's size fits what is drawn.
 */
#include "Lumvane/ui/CBubbleParamComponent.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/Typeface.h"

#include <charconv>

namespace {

// Two decimals in the C locale, whatever the process locale is.
juce::String twoDecimals(double value, bool withSign)
{
    // to_chars writes no terminating zero, hence the explicit length below. A float with two
    // decimals needs at most some 43 characters, so 64 are enough.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 2);
    juce::String out(text, static_cast<size_t>(result.ptr - text));
    if (withSign && !out.startsWithChar('-'))
        out = "+" + out;
    return out;
}

} // namespace

CBubbleParamComponent::CBubbleParamComponent(IQuenvarInstrument* instrument, IQuenvarEditor* editor)
    : mInstrument(instrument),
      mEditor(editor)
{
    // The bubble opens beside the control, not above or below it.
    setAllowedPlacement(left | right);
}

CBubbleParamComponent::~CBubbleParamComponent()
{
    // Without this the editor would keep a pointer to a destroyed listener.
    if (mParam >= 0)
        mEditor->removeGuiParameterListener(mParam, this);
}

void CBubbleParamComponent::setParam(int id)
{
    if (mParam >= 0)
        mEditor->removeGuiParameterListener(mParam, this);
    // Has to be set before updateText, which ignores ids other than mParam.
    mParam = id;
    if (id >= 0)
    {
        mEditor->addGuiParameterListener(id, this);
        updateText(id, mInstrument->getParameter(id));
    }
}

juce::String CBubbleParamComponent::valueText(int id, float value, const juce::String& longName)
{
    if (id == gui_ids::kGeneralTune)
    {
        const juce::String tune = value > 0.4995f && value < 0.5005f
                                      ? juce::String("Tuned")
                                      : twoDecimals(2.0 * static_cast<double>(value) - 1.0, true) + " semi-tone";
        return "General Tune \n" + tune;
    }
    return longName + " \n" + twoDecimals(static_cast<double>(value), false);
}

void CBubbleParamComponent::updateText(int id, float value)
{
    if (id != mParam)
        return;
    const juce::String name = id == gui_ids::kGeneralTune ? juce::String() : mInstrument->getPlugParameterLongName(id, false);
    mText = valueText(id, value, name);
    repaint();
}

void CBubbleParamComponent::setParameter(int id, float value)
{
    updateText(id, value);
}

void CBubbleParamComponent::setGhostValue(int, float) {}

void CBubbleParamComponent::setHighlight(int, float) {}

// Lines wider than 256 pixels wrap. The colour does not affect the measurements, so getContentSize
// can pass any.
juce::TextLayout CBubbleParamComponent::layout(juce::Colour colour) const
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centredLeft);
    s.append(mText, lumvane::ui::interfaceFont(12.0f), colour);
    juce::TextLayout text;
    text.createLayout(s, 256.0f);
    return text;
}

void CBubbleParamComponent::getContentSize(int& width, int& height)
{
    const auto text = layout(juce::Colours::black);
    // The casts drop the fraction, which the padding absorbs: a text of 100.7 by 28.4 gives 126 by
    // 44.
    width = static_cast<int>(text.getWidth()) + 26;
    height = static_cast<int>(text.getHeight()) + 16;
}

void CBubbleParamComponent::paintContent(juce::Graphics& g, int width, int height)
{
    const auto text = layout(findColour(juce::TooltipWindow::textColourId));
    // Centring splits the padding evenly, about 13 pixels at the sides and 8 above and below.
    const auto area = juce::Rectangle<float>(text.getWidth(), text.getHeight())
                          .withCentre(juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height)).getCentre());
    text.draw(g, area);
}
