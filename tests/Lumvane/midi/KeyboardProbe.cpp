// A small instrument with the controller-keyboard mapper inside, built as an
// audio-unit component, so that the host's simulated keyboard can be tested
// end to end before the player itself is a component: detection starts when
// the unit is initialised, the host's SysEx goes to the mapper, and setting
// parameter 17 above 0.5 stands for a preset switch (new values for 0..16,
// each told to the keyboard). Silent.
#include "StubFilter.h"

#include "Lumvane/midi/OrvTessmoorMapper.h"
#include "Lumvane/wrapper/ParameterNames.h"

#include <array>
#include <atomic>

extern const char* const sParamNames[] = {
    "Level", "Filter Cutoff", "Filter Resonance", "LFO Rate", "LFO Amnt", "Param1", "Param2", "Param3", "Param4",
    "Chorus", "Delay", "Attack", "Decay", "Sustain", "Release", "Mod Wheel", "Pitch Wheel", "Switch",
};

namespace {

constexpr int kParameters = 18;
constexpr int kSwitch = 17;

class CKeyboardProbe final : public StubFilter
{
public:
    CKeyboardProbe() : mMapper(this, nullptr)
    {
        for (auto& value : mValues)
            value.store(0.5f);
    }

    void initialiseFilterInfo(FilterInfo& info) override
    {
        info.numInputChannels = 0;
        info.isSynth = true;
        info.wantsMidiInput = true;
    }
    void prepareToPlay(double, int) override
    {
        if (!mStarted)
        {
            mStarted = true;
            mMapper.getManager().startDetection(true);
        }
    }
    void processBlock(const AudioSampleBuffer&, AudioSampleBuffer& output, bool, juce::MidiBuffer& midi) override
    {
        output.clear();
        for (const juce::MidiMessageMetadata event : midi)
            if (event.numBytes > 0 && event.data[0] == 0xF0)
                mMapper.handleMidiData(event.data, event.numBytes);
    }
    int getNumParameters() override { return kParameters; }
    juce::String getParameterName(int index) override
    {
        return index >= 0 && index < kParameters ? juce::String(sParamNames[index]) : juce::String();
    }
    float getParameter(int index) override
    {
        return index >= 0 && index < kParameters ? mValues[static_cast<std::size_t>(index)].load() : 0.0f;
    }
    juce::String getParameterText(int index) override { return juce::String(getParameter(index), 2); }
    void setParameter(int index, float value) override
    {
        if (index == kSwitch && value > 0.5f)
        {
            // The values of a new preset, told to the keyboard as the player does.
            for (int p = 0; p <= 16; ++p)
            {
                mValues[static_cast<std::size_t>(p)].store(static_cast<float>(p) / 16.0f);
                mMapper.informDeviceOfParameterChange(p, static_cast<float>(p) / 16.0f);
            }
            return;
        }
        if (index >= 0 && index < kParameters)
            mValues[static_cast<std::size_t>(index)].store(value);
    }

private:
    std::array<std::atomic<float>, kParameters> mValues;
    OrvTessmoorMapper mMapper;
    bool mStarted = false;
};

} // namespace

AudioFilterBase* createPluginFilter() { return new CKeyboardProbe(); }
