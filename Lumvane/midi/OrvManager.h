// The controller keyboard manager: finds the dedicated controller keyboard on the
// MIDI ports and keeps its connection. Without a MIDI port system there is
// nothing to look for yet: detection finds no keyboard.
#pragma once

namespace juce
{
class AudioDeviceManager;
}

class OrvManager
{
public:
    explicit OrvManager(juce::AudioDeviceManager* deviceManager);
    ~OrvManager();
    OrvManager(const OrvManager&) = delete;
    OrvManager& operator=(const OrvManager&) = delete;

    // Starts looking for the keyboard (opening the MIDI inputs first when
    // `openInputs`); nothing when one is connected already. Asynchronous.
    void startDetection(bool openInputs);

    bool isConnected() const { return mConnected; }

private:
    juce::AudioDeviceManager* mDeviceManager;
    bool mConnected = false;
};
