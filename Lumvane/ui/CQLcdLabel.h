// A label in the LCD colours of the current skin, with optional borders, a
// transparent back and a highlighted (selected) look.
#pragma once

#include "Lumvane/ui/CQLookAndFeel.h"

class CQLcdLabel : public juce::Label
{
public:
    explicit CQLcdLabel(CQLookAndFeel& lookAndFeel);
    CQLcdLabel(const juce::String& name, const juce::String& text, CQLookAndFeel& lookAndFeel);

    void setBorders(bool borders);
    void setTransparentBack(bool transparent);
    void highlight(bool highlighted);

    // Takes the LCD font and the current skin's colours.
    void lookAndFeelChanged() override;

protected:
    CQLookAndFeel* mLook;

private:
    bool mHighlighted = false;
    bool mBorders = false;
    bool mTransparentBack = false;
};
