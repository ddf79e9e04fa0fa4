// One MIDI message of the controller keyboard's protocol in the framework's
// message type: recognisers and field readers for what the keyboard sends,
// builders for what the player sends, and diagnostics. The bytes are those of
// OrvSysex.h; inspection works on the SysEx data (between F0 and F7).
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class OrvMidiMessage : public juce::MidiMessage
{
public:
    explicit OrvMidiMessage(const juce::MidiMessage& message) : juce::MidiMessage(message) {}
    virtual ~OrvMidiMessage() = default;

    // A device message of the maker's keyboard family.
    bool isOrvSysex() const;
    // An identity reply of one of the maker's keyboards (member 1..3).
    static bool isOrvSysexId(const juce::MidiMessage& message);
    static int getKeyboardModel(const juce::MidiMessage& message);

    // For device messages only (a debug assertion reports any other).
    bool isControllerNumberRequest() const;
    bool isControllerNumberResponse() const;
    bool isItemValueRequest() const;
    bool isItemValueResponse() const;
    bool isMidiChannelRequest() const;
    bool isMidiChannelResponse() const;
    bool isRelativeModeRequest() const;
    bool isRelativeModeResponse() const;
    bool isOctaveShiftRequest() const;
    bool isOctaveShiftResponse() const;
    bool isLedStateRequest() const;
    bool isLedStateResponse() const;

    // -1 (false) when the message is too short.
    int getControllerNumberItem() const;
    // item, cc, item, cc... in message order.
    juce::Array<int> getControllerNumber() const;
    int getItemValueItem() const;
    int getItemValueValue() const;
    int getMidiChannel() const;
    bool getRelativeMode() const;
    int getOctaveShift() const;
    int getLedItem() const;
    int getLedState() const;

    static juce::MidiMessage ControllerNumberRequest(int item);
    static juce::MidiMessage ControllerNumberResponse(int item, int cc);
    static juce::MidiMessage ControllerNumber(int item, int cc);
    static juce::MidiMessage ItemValueRequest(int item);
    static juce::MidiMessage ItemValueSet(int item, int value);
    static juce::MidiMessage MidiChannelRequest();
    static juce::MidiMessage MidiChannelSet(int channel);
    static juce::MidiMessage OctaveShiftRequest();
    static juce::MidiMessage OctaveShiftSet(int shift);
    static juce::MidiMessage LedStateReqest(int led);
    static juce::MidiMessage LedStateSet(int led, int state);
    static juce::MidiMessage RelativeModeRequest();
    static juce::MidiMessage RelativeModeSet(bool on);

    // Every byte as two upper-case hex digits and a blank, then a new line.
    juce::String toString() const;
    static juce::String toString(const juce::MidiMessage& message);
    // One line describing the message.
    static juce::String toLitteralString(const juce::MidiMessage& message);
};
