/*
 * Sets the interface typeface for the whole application and draws its tooltips. Sizing and drawing
 * a tooltip both go through layoutTooltipText, so the measured window fits the text painted into
 * it.
 */
#include "Lumvane/ui/TmLookAndFeel.h"

#include "Lumvane/ui/Typeface.h"

TmLookAndFeel::TmLookAndFeel()
{
    lumvane::ui::useInterfaceTypeface(*this);
}

TmLookAndFeel& TmLookAndFeel::installAsDefault()
{
    // Created on the first call and kept from then on, because the framework does not take
    // ownership of the default look. Later calls return the same object.
    static TmLookAndFeel* shinyLook = nullptr;
    if (shinyLook == nullptr)
    {
        shinyLook = new TmLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel(shinyLook);
        // Fonts resolved before now went through the previous default.
        juce::Typeface::clearTypefaceCache();
    }
    return *shinyLook;
}

juce::TextLayout TmLookAndFeel::layoutTooltipText(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, lumvane::ui::interfaceFont(12.0f), colour);
    juce::TextLayout layout;
    // Lines wrap at 400 pixels at most and are balanced to similar lengths.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

juce::Rectangle<int> TmLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                     juce::Rectangle<int> parentArea)
{
    // Only the size is used here, so the colour is arbitrary.
    const auto layout = layoutTooltipText(tipText, juce::Colours::black);
    const int w = static_cast<int>(layout.getWidth() + 14.0f);
    const int h = static_cast<int>(layout.getHeight() + 10.0f);
    // The tip opens towards the middle of the area. With a centre at x 500 and a tip 100 wide, a
    // pointer at 800 puts its left edge at 800 - 112 = 688, and one at 300 puts it at 324. The
    // last step pushes it back inside the area.
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

void TmLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    const auto layout = layoutTooltipText(text, findColour(juce::TooltipWindow::textColourId));
    // Centring splits the 14 and 10 pixels of padding added in getTooltipBounds evenly around the
    // text.
    const auto area = juce::Rectangle<float>(layout.getWidth(), layout.getHeight())
                          .withCentre(juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height)).getCentre());
    layout.draw(g, area);
}

// Left empty so that resizable windows get no border drawn.
void TmLookAndFeel::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                              juce::ResizableWindow&)
{
}
