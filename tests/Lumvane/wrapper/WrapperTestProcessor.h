// A processor for the wrapper's tests: configured by the test before the
// adapter creates it (createPluginFilter), recording what the wrapper does.
#pragma once

#include "Lumvane/wrapper/juce_AudioFilterBase.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"

#include <functional>
#include <string>
#include <vector>

// Each filter copies these settings when it is built. Changing them through nextRecordingConfig()
// later affects the next filter and not one that already exists.
struct RecordingConfig
{
    // An instrument without inputs that wants MIDI, with the two outputs left at their default.
    // Turning wantsMidiInput off alone would make the base assert, so a test that does so clears
    // isSynth too.
    AudioFilterBase::FilterInfo info = [] {
        AudioFilterBase::FilterInfo i;
        i.numInputChannels = 0;
        i.isSynth = true;
        i.wantsMidiInput = true;
        return i;
    }();
    int numParameters = 3;
    int editorWidth = 200;
    int editorHeight = 120;
    bool hasEditor = true;
    std::string state = "state";
    std::function<void()> onCreate; // may throw, for the entry's error answers
};

class CRecordingFilter;

class CRecordingEditor : public AudioFilterEditor
{
public:
    CRecordingEditor(CRecordingFilter* owner, int width, int height);
    ~CRecordingEditor() override;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgreen); }

    // Not owned. The destructor writes its results through it, so the filter has to outlive the
    // editor.
    CRecordingFilter* filter;
};

class CRecordingFilter : public AudioFilterBase
{
public:
    explicit CRecordingFilter(const RecordingConfig& config) : mConfig(config) {}

    void initialiseFilterInfo(FilterInfo& info) override
    {
        ++initialiseFilterInfoCalls;
        // Copies the base's pointer at this moment, which lets a test check that it was stored
        // before this call.
        callbacksAtInitialise = callbacks;
        info = mConfig.info;
    }
    void prepareToPlay(double rate, int block) override { prepares.push_back({rate, block}); }
    void releaseResources() override { ++releases; }
    void processBlock(const AudioSampleBuffer& input, AudioSampleBuffer& output, bool accumulate,
                      juce::MidiBuffer& midi) override
    {
        ++blocks;
        inputChannels = input.getNumChannels();
        outputChannels = output.getNumChannels();
        accumulated = accumulate;
        // Read before onProcess can write to the output, so it shows what the wrapper passed in.
        // An empty block gives -1, which cannot be mistaken for a cleared sample.
        firstSampleSeen = output.getNumSamples() > 0 ? output.getSample(0, 0) : -1.0f;
        // Holds the last block alone, so a block without MIDI leaves it empty.
        lastMidi.clear();
        for (const auto metadata : midi)
        {
            std::string bytes;
            // Appended byte by byte, so zero bytes inside a message are kept.
            for (int i = 0; i < metadata.numBytes; ++i)
                bytes += static_cast<char>(metadata.data[i]);
            lastMidi.push_back({metadata.samplePosition, bytes});
        }
        if (onProcess)
            onProcess(output);
    }
    AudioFilterEditor* createEditor() override
    {
        return mConfig.hasEditor ? new CRecordingEditor(this, mConfig.editorWidth, mConfig.editorHeight) : nullptr;
    }
    int getNumParameters() override { return mConfig.numParameters; }
    juce::String getParameterName(int index) override { return nameOverride.isNotEmpty() ? nameOverride : "name " + juce::String(index); }
    // Eight values exist whatever numParameters says; an index outside 0 to 7 answers -1.
    float getParameter(int index) override { return index >= 0 && index < 8 ? values[index] : -1.0f; }
    juce::String getParameterText(int) override { return {}; }
    void setParameter(int index, float value) override
    {
        // Recorded before the range check, so a call with a bad index is seen as well.
        sets.push_back({index, value});
        if (index >= 0 && index < 8)
            values[index] = value;
    }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // Appends to the block, so an empty state adds nothing to it.
    void getStateInformation(juce::MemoryBlock& dest) override { dest.append(mConfig.state.data(), mConfig.state.size()); }
    void setStateInformation(const void* data, int size) override
    {
        restored.push_back(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    }

    RecordingConfig mConfig;
    int initialiseFilterInfoCalls = 0;
    // Neither null nor a real object, and never to be dereferenced. It tells "not called yet" from
    // "called with no callbacks".
    FilterNativeCallbacks* callbacksAtInitialise = reinterpret_cast<FilterNativeCallbacks*>(1);
    std::vector<std::pair<double, int>> prepares;
    int releases = 0;
    int blocks = 0;
    // No block can have -1 channels, so this value means that processBlock has not run.
    int inputChannels = -1, outputChannels = -1;
    bool accumulated = true;
    float firstSampleSeen = -1.0f;
    std::vector<std::pair<int, std::string>> lastMidi;
    std::function<void(AudioSampleBuffer&)> onProcess;
    std::vector<std::pair<int, float>> sets;
    float values[8] = {};
    juce::String nameOverride;
    std::vector<std::string> restored;
    int editorsDeleted = 0;
    bool editorWasStillActiveAtDeletion = false;
};

// What the next createPluginFilter() builds, and the last one it built.
RecordingConfig& nextRecordingConfig();
// Does not pass on ownership: the pointer is good only while the unit that owns the filter is
// open.
CRecordingFilter* lastRecordingFilter();
