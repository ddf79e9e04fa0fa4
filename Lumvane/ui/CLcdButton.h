// A text button in the LCD colours of the current skin. Its toggle state gives
// an inverted look (fore-colour fill, back-colour text), which does not react
// to the mouse.
#pragma once

#include "Lumvane/ui/CQLookAndFeel.h"

class CLcdButton : public juce::TextButton
{
public:
    CLcdButton(const juce::String& text, CQLookAndFeel& lookAndFeel);

    void paintButton(juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    CQLookAndFeel* mLook;
};
