#include "Lumvane/midi/OrvManager.h"

OrvManager::OrvManager(juce::AudioDeviceManager* deviceManager) : mDeviceManager(deviceManager) {}

OrvManager::~OrvManager() = default;

void OrvManager::startDetection(bool)
{
    if (mConnected)
        return;
    // No MIDI output to ask: no keyboard is found.
    (void)mDeviceManager;
}
