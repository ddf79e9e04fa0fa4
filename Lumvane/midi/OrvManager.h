// The controller-keyboard manager in the framework: OrvManagerCore's
// detection, answers and senders, driven by a framework timer, fed by MIDI
// inputs of its own in a stand-alone program, and following an audio device
// manager when it has one.
//
// In the player there is no device manager and sStandaloneMode is false: the
// keyboard's answers arrive only in the host's MIDI, which the mapper hands to
// handleOrvMidiMessage on the render thread. The port system and the clock
// are the framework's unless a test or a host gives others (setPortSystem,
// setClock, before detection starts); detectionTick() is the timer's step.
#pragma once

#include "Lumvane/midi/OrvManagerCore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

class OrvManager : public juce::Timer,
                   public juce::MidiInputCallback,
                   public juce::ChangeListener,
                   public OrvManagerCore
{
public:
    // True in a stand-alone program that hosts the manager with its own inputs.
    static bool sStandaloneMode;

    explicit OrvManager(juce::AudioDeviceManager* deviceManager);
    ~OrvManager() override;

    // One message from the keyboard, whatever way it came (null input: the
    // host's MIDI, always so in the player). Allocates nothing without an input.
    bool handleOrvMidiMessage(juce::MidiInput* input, const juce::MidiMessage& message);
    // A message from one of the manager's own inputs: once a keyboard is found
    // only those of its input, before that only identity replies.
    bool handleMidiMessage(juce::MidiInput* input, const juce::MidiMessage& message);

    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override { detectionTick(); }

    void setDevices(const juce::String& input, const juce::String& output, int model);
    using OrvManagerCore::setDevices;
    // Follows the device manager's changes (also done by the constructor).
    void postConstruct();

protected:
    void startTickTimer(int intervalMs) override { startTimer(intervalMs); }
    void stopTickTimer() override { stopTimer(); }
    bool isStandalone() const override { return sStandaloneMode; }
    void rememberInputs(bool openInputs) override;
    void restoreOtherInputs() override;
    void enableDeviceInput(const std::string& inputName) override;

private:
    juce::OwnedArray<juce::MidiInput> mOpenedInputs;
    juce::Array<bool> mPreviousInputStates;
    juce::Array<juce::MidiDeviceInfo> mInputs; // as they were when detection started
    juce::AudioDeviceManager* mDeviceManager;
};
