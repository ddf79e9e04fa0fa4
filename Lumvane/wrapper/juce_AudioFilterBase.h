// The host-independent boundary of the plug-in. A host adapter creates the
// processor with createPluginFilter(), installs its FilterNativeCallbacks and
// then drives it only through the virtual operations; the processor reaches
// the host only through the non-virtual ones, which forward to the callbacks.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

class AudioFilterEditor;

typedef juce::AudioBuffer<float> AudioSampleBuffer;

class AudioFilterBase
{
public:
    // Static description of the plug-in, filled once by the subclass.
    struct FilterInfo
    {
        FilterInfo();

        juce::uint32 code;      // four-character code, big-endian letters
        int numInputChannels;
        int numOutputChannels;
        int latencySamples;
        bool isSynth;
        bool wantsMidiInput;    // the adapter collects host MIDI only when set
        bool unusedFlag1;       // not read by the adapter
        bool unusedFlag2;
        bool unusedFlag3;
    };

    // Host position, filled by the adapter.
    struct CurrentPositionInfo
    {
        double bpm = 0.0;
        int timeSigNumerator = 0;
        int timeSigDenominator = 0;
        double timeInSeconds = 0.0;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
        // 0 = 24 fps, 1 = 25, 2 = 29.97, 3 = 30, 4 = 29.97 drop, 5 = 30 drop, 99 = other
        int frameRate = 0;
        bool isPlaying = false;
        bool isRecording = false;
    };

    // What the host adapter offers the processor.
    class FilterNativeCallbacks
    {
    public:
        virtual ~FilterNativeCallbacks() = default;
        virtual bool getCurrentPositionInfo(CurrentPositionInfo& info) = 0;
        virtual void informHostOfParameterChange(int index, float newValue) = 0;
        virtual void informHostOfStartAutomate(int index) = 0;
        virtual void informHostOfEndAutomate(int index) = 0;
        virtual void informHostOfUpdateDisplay() = 0;
    };

    AudioFilterBase();
    virtual ~AudioFilterBase();
    AudioFilterBase(const AudioFilterBase&) = delete;
    AudioFilterBase& operator=(const AudioFilterBase&) = delete;

    virtual void initialiseFilterInfo(FilterInfo& info) = 0;
    virtual void prepareToPlay(double sampleRate, int estimatedSamplesPerBlock) = 0;
    virtual void releaseResources() = 0;
    virtual void processBlock(const AudioSampleBuffer& input, AudioSampleBuffer& output, bool accumulateOutput,
                              juce::MidiBuffer& midiMessages) = 0;
    virtual AudioFilterEditor* createEditor() = 0;
    virtual int getNumParameters() = 0;
    virtual juce::String getParameterName(int index) = 0;
    virtual float getParameter(int index) = 0;
    virtual juce::String getParameterText(int index) = 0;
    virtual void setParameter(int index, float newValue) = 0;
    virtual int getNumPrograms() = 0;
    virtual int getCurrentProgram() = 0;
    virtual void setCurrentProgram(int index) = 0;
    virtual juce::String getProgramName(int index) = 0;
    virtual void changeProgramName(int index, const juce::String& newName) = 0;
    virtual void getStateInformation(juce::MemoryBlock& destData) = 0;
    virtual void setStateInformation(const void* data, int sizeInBytes) = 0;

    // Called once by the adapter right after construction.
    void initialiseInternal(FilterNativeCallbacks* callbacks);

    void setParameterNotifyingHost(int index, float newValue);
    void beginAutomate(int index);
    void endAutomate(int index);
    void hostUpdateDisplay();
    void suspendProcessing(bool shouldBeSuspended);
    // False without callbacks (info untouched) or when the host gave nothing.
    bool getCurrentPositionInfo(CurrentPositionInfo& info);

    // The adapter's view creates the editor through this and deletes it right
    // after editorBeingDeleted.
    AudioFilterEditor* createEditorInternal();
    void editorBeingDeleted(AudioFilterEditor* editor);

    FilterInfo filterInfo;
    // Held by the adapter around every render call and here around changes of
    // suspended and activeEditor.
    juce::CriticalSection callbackLock;
    bool suspended = false;
    FilterNativeCallbacks* callbacks = nullptr;
    AudioFilterEditor* activeEditor = nullptr;
};

// Defined by the processor library the component is built from.
AudioFilterBase* createPluginFilter();
