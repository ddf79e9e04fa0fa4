// The process-wide default look-and-feel of the editor: the framework's
// version 2 look with the interface typeface, plain tooltips and resizable
// window borders that draw nothing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TmLookAndFeel : public juce::LookAndFeel_V2
{
public:
    TmLookAndFeel();

    // The shared instance, created on the first call and never deleted (a
    // look-and-feel must outlive every component that uses it), made the
    // framework's default look-and-feel. Message thread.
    static TmLookAndFeel& installAsDefault();

    // The laid-out text plus 14 by 10 pixels, placed beside the mouse within
    // the parent area.
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                   juce::ResizableWindow&) override;

    // Height 12, lines broken at 400 pixels with balanced lengths, left-justified.
    static juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour);
};
