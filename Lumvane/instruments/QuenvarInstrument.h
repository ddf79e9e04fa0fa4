// An instrument slot: stands between the processor and one engine object. It loads
// the engine, routes the 17 macro parameters (player parameters 0..16) to engine
// parameters through its mapping, selects presets, answers names, and renders each
// block in slices of at most 44 frames with the block's MIDI delivered slice by
// slice. The classes of each instrument (PluginProxy.h and the built-in engine
// slots) fill in the operations left open here.
#pragma once

#include "Lumvane/contract/EngineBundle.h"
#include "Lumvane/contract/EngineHost.h"
#include "Lumvane/contract/IQuenvarPlugin.h"
#include "Lumvane/instruments/InstrumentMidi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class CQPreset;

class CQuenvarInstrument : public IPerfParam
{
public:
    static constexpr int kNumMacros = 17;  // player parameters 0..16
    static constexpr int kSliceFrames = 44; // largest slice an engine sees

    CQuenvarInstrument();
    // Closes the engine (dispatch(effClose) with the engine itself as pointer).
    virtual ~CQuenvarInstrument();

    CQuenvarInstrument(const CQuenvarInstrument&) = delete;
    CQuenvarInstrument& operator=(const CQuenvarInstrument&) = delete;

    virtual int getInstrumentId() = 0;
    virtual juce::String getInstrumentName() = 0;
    virtual void InitSpecific() = 0;
    // 0 when the engine is ready; any other result leaves the slot unused.
    virtual int loadPlugin() = 0;
    // Stores the rate as the engines' time-information rate and passes it on.
    virtual void setSampleRate(float rate);
    virtual void loadDefaultMapping() = 0;
    // Macro `param` 0..16 to its mapped engine parameter; unmapped or other: nothing.
    virtual void setParameter(int param, float value);
    // The mapped engine parameter's value; 0 for an unmapped macro.
    virtual float getParameter(int param);
    virtual void forceParameters() = 0;
    virtual void setGeneralTune(float tune) = 0;
    virtual float getGeneralTune() = 0;
    virtual int getNumParameters();
    virtual int isParameterPertinent(int index);
    // With isEngineIndex false, `index` is a macro translated through the mapping
    // ("none" when unmapped).
    virtual juce::String getParameterName(int index, bool isEngineIndex);
    virtual juce::String getParameterLongName(int index, bool isEngineIndex);
    // Makes macro `param` drive `engineParam` (negative: nothing). Macros outside
    // 0..16 and engine parameters the engine does not have are ignored.
    virtual void associateParameter(int param, int engineParam);
    virtual bool isBankFactory(int bank);
    virtual int getNbBank();
    virtual int getNbSubbank(int bank);
    virtual int getNbPreset(int bank, int subBank);
    virtual juce::String getBankName(int bank);
    virtual juce::String getSubbankName(int bank, int subBank);
    virtual juce::String getPresetName(int bank, int subBank, int preset);
    // Selects the preset's location in the engine's store (a location outside the
    // store is not passed on), takes the engine's tune as the base tune, and adapts
    // the program to the modulation wheel and, for some preset types, to aftertouch.
    virtual void setPreset(CQPreset* preset);
    virtual void getPolyphony(int& voices, bool& unison);
    virtual bool isFullPluginPresent();
    virtual void openFullPluginWindow();
    virtual long dispatch(long opcode, long index, long value, void* ptr, float opt);
    virtual void process(float** inputs, float** outputs, long frames);

    // Loads an engine bundle of the product folder into this slot (EngineBundle.h).
    int loadPlugin(const char* fileName, audioMasterCallback hostCallback);

    // Render thread. Cuts the block into slices of at most 44 frames; before each
    // slice sends the block's MIDI that falls into it (later messages go with the last
    // slice at its last frame); renders the slice and copies it (or, with
    // `accumulate`, adds it) into output channels 0 and 1. Allocates nothing.
    void processBlock(const juce::AudioSampleBuffer& input, juce::AudioSampleBuffer& output, bool accumulate,
                      IInstrumentMidi& midi);

    // Render thread: before the next block it renders, the slot lifts the sustain
    // pedal and sends all-notes-off on every MIDI channel, so that notes held when it
    // stopped being heard (pedal, other channels) do not sound again.
    void releaseHeldNotesBeforeNextBlock() { mReleasePending = true; }

    // One message to the engine at `deltaFrames` within the slice; controllers other
    // than 64 and 120..127 go back to the MIDI front end instead. Render thread.
    void sendVstEvent(juce::MidiMessage& message, int deltaFrames, IInstrumentMidi& midi);

    // The tempo every engine reads through the host callback.
    static void setEstimatedTempo(double tempo) { CEngineHost::setEstimatedTempo(tempo); }

    // The engine parameter that macro `param` (0..16) drives; negative: none.
    int getMapping(int param) const { return mMapping[param].load(std::memory_order_relaxed); }

protected:
    // Asks the engine whether `bank`, `subBank` and `preset` address one of its presets.
    bool isInEngineStore(int bank, int subBank, int preset);
    // Whether `index` is a parameter of the loaded engine.
    bool isEngineParameter(int index);
    // The type-dependent half of setPreset: adapts the current program.
    void adaptProgramFor(const CQPreset& preset);

    // Writes the 17 entries of a mapping.
    void storeMapping(const int* mapping);

    IQuenvarPlugin* mPlugin = nullptr;
    // Written on the message thread (preset switches), read by every thread that
    // sets or reads a macro: each entry and the base tune are atomic.
    std::atomic<int> mMapping[kNumMacros];
    std::atomic<float> mBaseTune{0.5f};
    CEngineBundle mBundle;
    bool mReleasePending = false; // render thread only

private:
    void releaseHeldNotes(IInstrumentMidi& midi);
    void sendEvent(const juce::uint8* data, int size, int samplePosition, int deltaFrames, IInstrumentMidi& midi);
};
