// A small instrument for exercising the audio-unit component and its host:
// sine voices played from MIDI, four parameters ("Level", "Tone", "Mod",
// "Suspend"), a state of its own and an editor with a level slider. Controller
// 1 moves "Mod" through the host, from the render thread, as a player's
// modulation wheel does; "Suspend" above 0.5 suspends processing.
#pragma once

#include "Lumvane/wrapper/juce_AudioFilterBase.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"
#include "tools/auhost/probe/ProbeReport.h"

#include <array>
#include <atomic>

class CProbeProcessor : public AudioFilterBase
{
public:
    enum Parameter
    {
        kLevel = 0,
        kTone,
        kMod,
        kSuspend,
        kNumParameters
    };

    CProbeProcessor();
    ~CProbeProcessor() override = default;

    void initialiseFilterInfo(FilterInfo& info) override;
    void prepareToPlay(double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(const AudioSampleBuffer& input, AudioSampleBuffer& output, bool accumulateOutput,
                      juce::MidiBuffer& midiMessages) override;
    AudioFilterEditor* createEditor() override;
    int getNumParameters() override { return kNumParameters; }
    juce::String getParameterName(int index) override;
    float getParameter(int index) override;
    juce::String getParameterText(int index) override;
    void setParameter(int index, float newValue) override;
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void fillReport(LumvaneProbeReport& report) const;
    void editorCreated() { ++mEditorsCreated; }
    void editorDeleted() { ++mEditorsDeleted; }
    int editorsCreated() const { return mEditorsCreated; }

private:
    struct Voice
    {
        int note = -1;
        float gain = 0.0f;
        float envelope = 0.0f;
        bool releasing = false;
        double phase = 0.0;
        double increment = 0.0;
    };

    void noteOn(int note, int velocity);
    void noteOff(int note);

    std::array<std::atomic<float>, kNumParameters> mValues;
    std::array<Voice, 16> mVoices;
    double mSampleRate = 44100.0;
    CurrentPositionInfo mPosition;
    LumvaneProbeReport mReport{};
    int mEditorsCreated = 0;
    int mEditorsDeleted = 0;
};
