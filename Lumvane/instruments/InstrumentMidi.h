// What an instrument slot needs of the MIDI front end while it renders a block:
// the block's MIDI that may reach the instruments, and the way back for the
// controllers that stay with the front end. The MIDI manager implements it.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class IInstrumentMidi
{
public:
    // The current block's MIDI for the instruments, each message at its sample
    // position, in time order. Render thread.
    virtual const juce::MidiBuffer& getInstrumentMidi() = 0;

    // A controller change (any controller but 64 and 120..127) met by the slot at its
    // place in the block. Render thread.
    virtual void processControlEvent(juce::MidiMessage& message) = 0;

protected:
    ~IInstrumentMidi() = default;
};
