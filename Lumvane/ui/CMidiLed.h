// The toolbar's MIDI activity lamp: a two-frame image (dark, lit) that stays
// lit for a given time after the last activity, checked every 100 ms, so it
// goes dark 0 to 100 ms after that time.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CMidiLed : public juce::Component, public juce::Timer
{
public:
    static constexpr int kCheckMs = 100;

    CMidiLed(const void* imageData, int size);
    ~CMidiLed() override;

    // Lit for `milliseconds` from now; a new call while lit pushes the end on.
    void lightOn(int milliseconds);
    int isLit() const noexcept { return mLit; }

    void timerCallback() override;
    void paint(juce::Graphics&) override;

private:
    juce::Image mImage;
    int mLit = 0;
    juce::uint32 mOffTime = 0;
};
