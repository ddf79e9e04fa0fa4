/*
 * Paints a text button from two LCD colours and the LCD font, all read from the look-and-feel at
 * each paint, so a new skin needs only a repaint.
 */
#include "Lumvane/ui/CLcdButton.h"

CLcdButton::CLcdButton(const juce::String& text, CQLookAndFeel& lookAndFeel)
    : juce::TextButton(text, {}),
      mLook(&lookAndFeel)
{
}

void CLcdButton::paintButton(juce::Graphics& g, bool isMouseOver, bool)
{
    const juce::Colour back = mLook->getLcdBackColour(-1);
    const juce::Colour fore = mLook->getLcdForeColour(-1);
    // Under the mouse a bright background is darkened and a dark one brightened, so the change
    // shows on either kind of skin. A disabled button gets a half-transparent veil of the
    // background colour over everything else.
    juce::Colour fill = back;
    juce::Colour text = fore;
    if (getToggleState())
    {
        fill = fore;
        text = back;
    }
    else if (isMouseOver)
        fill = back.getBrightness() > 0.5f ? back.darker(0.1f) : back.brighter(0.1f);

    const int w = getWidth(), h = getHeight();
    g.setColour(fill);
    g.fillRoundedRectangle(2.0f, 2.0f, static_cast<float>(w - 4), static_cast<float>(h - 4), 1.0f);
    g.setColour(fore);
    g.drawRect(0, 0, w, h, 1);
    g.setColour(text);
    g.setFont(mLook->getLcdFont());
    g.drawText(getButtonText(), 4, 4, w - 8, h - 8, juce::Justification::centred, true);
    if (!isEnabled())
        g.fillAll(back.withAlpha(0.5f));
}
