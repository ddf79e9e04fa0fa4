// The MIDI front end as the editor and the player see it (CMidiManager
// implements it), and what its listeners are told. Slot order is fixed.
#pragma once

namespace juce
{
class LookAndFeel;
}

// Called on the message thread, in the listener set's order.
class IMidiManagerListener
{
public:
    virtual void midiActivity() = 0;
    // `cc` -1: the parameter was set to "none".
    virtual void midiLearned(int param, int cc) = 0;
    // `note` -1: all notes off.
    virtual void noteOnOff(int note, int on) = 0;
    // The controller map, the channel or the learn state changed.
    virtual void midiConfigChanged() = 0;

protected:
    ~IMidiManagerListener() = default;
};

class IMidiManager
{
public:
    virtual void addMidiManagerListener(IMidiManagerListener* listener) = 0;
    virtual void removeMidiManagerListener(IMidiManagerListener* listener) = 0;
    // 0 all channels, 1..16 that channel only.
    virtual void setMidiChannel(int channel) = 0;
    virtual int getMidiChannel() = 0;
    // Pop-up menu of the channels; the channel afterwards.
    virtual int showMidiChannelMenu() = 0;
    virtual void setCC2Param(int cc, int param) = 0;
    virtual void removeCC2Param(int param) = 0;
    // The controller of `param`, -1 when none.
    virtual int getCC2Param(int param) = 0;
    virtual void startLearning(int param) = 0;
    virtual void stopLearning() = 0;
    // Pop-up menu choosing the controller of `param`.
    virtual void showCCSelect(int param, juce::LookAndFeel& lookAndFeel) = 0;
    // Queues a note of the on-screen keyboard for the next block.
    virtual void guiNoteOnOff(int note, bool on, float velocity) = 0;
    // Beats per minute from MIDI clock; 0 until known.
    virtual double getEstimatedTempo() = 0;

protected:
    ~IMidiManager() = default;
};
