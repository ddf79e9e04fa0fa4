// A processor base for the keyboard tests: every operation the mapper does
// not use does nothing.
#pragma once

#include "Lumvane/wrapper/juce_AudioFilterBase.h"

// Gives the base's callbacks empty bodies and neutral results, so a test's subclass writes just
// the operations it cares about and inherits the rest.
class StubFilter : public AudioFilterBase
{
public:
    void initialiseFilterInfo(FilterInfo&) override {}
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(const AudioSampleBuffer&, AudioSampleBuffer&, bool, juce::MidiBuffer&) override {}
    AudioFilterEditor* createEditor() override { return nullptr; }
    juce::String getParameterName(int) override { return {}; }
    juce::String getParameterText(int) override { return {}; }
    // With a count of zero, index 0 stands for no program, so the program calls below can ignore
    // their arguments.
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // The block is left as the caller passed it.
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};
