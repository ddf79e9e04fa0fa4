// The toolbar's MIDI receive channel: "All" or the channel number; a click
// opens the MIDI manager's channel menu and shows the channel in force after it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IQuenvarInstrument;
class CQLookAndFeel;

class CMidiChannel : public juce::Label
{
public:
    CMidiChannel(IQuenvarInstrument* instrument, CQLookAndFeel& lookAndFeel);

    // "All" for 0, else the number.
    static juce::String channelText(int channel);

    void mouseDown(const juce::MouseEvent&) override;

private:
    IQuenvarInstrument* mInstrument;
};
