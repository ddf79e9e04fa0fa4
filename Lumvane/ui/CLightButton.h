// An image button with a small lamp of three levels (yellow, orange, red)
// that shows through the image's transparent window: the control panel's
// octave-shift buttons.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CLightButton : public juce::ImageButton
{
public:
    static constexpr int kLevels = 3;

    CLightButton(const void* upData, int upSize, const void* downData, int downSize);

    // `level` is clamped to 0..2.
    void setLightOn(bool on, int level);
    bool isLit() const noexcept { return mLit; }
    int getLevel() const noexcept { return mLevel; }
    // The lamp colour of a level (0..2).
    static juce::Colour lampColour(int level);

    void paintButton(juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    bool mLit = false;
    int mLevel = 0;
    juce::Image mDown;
    juce::Image mUp;
};
