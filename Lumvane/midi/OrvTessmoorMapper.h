// The controller keyboard mapper: between the player and the controller keyboard's
// manager. It sends the keyboard the player's values and turns what the keyboard
// sends into player parameter changes. With no keyboard connected it has nothing
// to send and nothing arrives.
#pragma once

#include "Lumvane/midi/OrvManager.h"

class AudioFilterBase;

namespace juce
{
class AudioDeviceManager;
class MidiInput;
class MidiMessage;
}

class OrvTessmoorMapper
{
public:
    OrvTessmoorMapper(AudioFilterBase* filter, juce::AudioDeviceManager* deviceManager);
    ~OrvTessmoorMapper();
    OrvTessmoorMapper(const OrvTessmoorMapper&) = delete;
    OrvTessmoorMapper& operator=(const OrvTessmoorMapper&) = delete;

    // A message from the keyboard (system exclusive from the host's MIDI, or from a
    // MIDI input when `source` is set).
    void handleMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message);

    // Macro parameter `param` (0..16) now has `value`: sent to the keyboard when one
    // of its controls is assigned to it.
    void informDeviceOfParameterChange(int param, float value);

    OrvManager& getManager() { return mManager; }

private:
    AudioFilterBase* mFilter;
    OrvManager mManager;
};
