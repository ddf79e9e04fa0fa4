#include "Lumvane/midi/OrvTessmoorMapper.h"

OrvTessmoorMapper::OrvTessmoorMapper(AudioFilterBase* filter, juce::AudioDeviceManager* deviceManager)
    : mFilter(filter), mManager(deviceManager)
{
}

OrvTessmoorMapper::~OrvTessmoorMapper() = default;

void OrvTessmoorMapper::handleMidiMessage(juce::MidiInput*, const juce::MidiMessage&)
{
    // Nothing is understood until a keyboard is connected.
}

void OrvTessmoorMapper::informDeviceOfParameterChange(int, float)
{
    if (!mManager.isConnected())
        return;
    (void)mFilter;
}
