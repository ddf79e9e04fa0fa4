/*
 * Presents an audio processor to a host as a stereo Audio Unit instrument, with a Carbon view that
 * shows the processor's editor. The exported entries turn component calls into a unit or view
 * object kept as the instance's storage. MIDI gathers in the unit between renders and goes to the
 * processor with the next block. The view fetches the processor and the unit through two private
 * properties; unit and view then hold pointers to each other, so whichever goes first has to cut
 * the link. The first unit opened starts the GUI framework and the last one closed shuts it down.
 */
#include "Lumvane/Assertions.h"
#include "Lumvane/wrapper/ComponentEntries.h"
#include "Lumvane/wrapper/ParameterNames.h"
#include "Lumvane/wrapper/juce_AudioFilterBase.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"
#include "platform/au/AUCarbonViewBase.h"
#include "platform/au/AudioToolbox.h"
#include "platform/au/MusicDeviceBase.h"
#include "platform/midi/FrameworkMidiPorts.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// C linkage keeps the plain symbol name and default visibility keeps it exported, so a host can
// look the entries up by name.
#define LUMVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace juce {
// The framework's own step of its message loop (its Linux messaging code).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {
// Host MIDI kept for one render call; what goes beyond it is dropped rather
// than growing the buffer on the render thread.
constexpr int kMidiBufferBytes = 64 * 1024;
// A four-byte position, a two-byte size and three data bytes make 9; checking for 16 leaves a
// margin, so addEvent stays within the reserved storage.
constexpr int kMidiEventBytes = 16; // a position, a size and three bytes, rounded up
} // namespace

class JuceAUView;

// How the unit passes edit gestures to its view. The protected, non-virtual destructor keeps
// anyone from deleting a view through this interface.
class JuceAUAutomatorListener
{
public:
    // The unit sends type 0 when a gesture starts and 2 when it ends, both with value 0.
    virtual void automation(int type, AudioUnitParameter& parameter, float value) = 0;

protected:
    ~JuceAUAutomatorListener() = default;
};

//==============================================================================
class JuceAU : public MusicDeviceBase, public AudioFilterBase::FilterNativeCallbacks
{
public:
    explicit JuceAU(ComponentInstance component)
        : MusicDeviceBase(component, 0, 1, 0, 0),
          automatorListener(nullptr),
          filter(nullptr),
          prepared(false),
          collectMidi(false)
    {
        std::memset(&lastSMPTETime, 0, sizeof lastSMPTETime);

        // This unit joins the list only at the end of the constructor, so an empty list here means
        // that no other unit is alive.
        if (activePlugins.size() == 0)
        {
            // The framework shows no automatic wait cursor, so there is no delay to set.
            juce::initialiseJuce_GUI();
        }

        // A constructor that throws gets no destructor call, so the framework start above has to
        // be undone here.
        try
        {
            filter = createPluginFilter();
        }
        catch (...)
        {
            // The entry answers the error; the framework goes down with the
            // unit that started it.
            if (activePlugins.size() == 0)
                juce::shutdownJuce_GUI();
            throw;
        }
        // The processor gets this unit as its FilterNativeCallbacks, through which it asks for the
        // play position and reports edits.
        if (filter != nullptr)
            filter->initialiseInternal(this);
        WRAPPER_ASSERT(filter != nullptr);

        const int numParameters = filter != nullptr ? std::max(0, filter->getNumParameters()) : 0;
        Globals()->UseIndexedParameters(static_cast<UInt32>(numParameters));
        // One empty slot per parameter; parameterName creates each string when it is first asked
        // for.
        parameterNames.assign(static_cast<std::size_t>(numParameters), nullptr);

        // Added last, so a constructor that throws leaves no pointer to a dead unit in the list.
        activePlugins.add(this);
    }

    ~JuceAU() override;

    //==========================================================================
    ComponentResult Version() override { return 0x00020500; }

    // Anything but two output channels is refused before the processor is prepared.
    ComponentResult Initialize() override
    {
        if (GetOutput(0)->GetStreamFormat().mChannelsPerFrame != 2)
            return kAudioUnitErr_FormatNotSupported;
        prepareToPlay();
        return noErr;
    }

    // With prepared false again, a later Reset prepares the processor anew.
    void Cleanup() override
    {
        if (filter != nullptr)
            filter->releaseResources();
        midiBuffer.clear();
        prepared = false;
    }

    ComponentResult Reset(AudioUnitScope scope, AudioUnitElement element) override
    {
        // A reset before Initialize or after Cleanup finds the processor unprepared; one that is
        // already prepared is not prepared a second time.
        if (!prepared)
            prepareToPlay();
        return MusicDeviceBase::Reset(scope, element);
    }

    // The processor counts latency in samples and the host wants seconds: 480 samples at 48000 Hz
    // give 0.01. Without a processor or a positive rate the answer is 0.
    Float64 GetLatency() override
    {
        const Float64 rate = GetOutput(0)->GetStreamFormat().mSampleRate;
        WRAPPER_ASSERT(rate > 0);
        if (filter == nullptr || rate <= 0)
            return 0.0;
        return filter->filterInfo.latencySamples / rate;
    }

    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override
    {
        // The host receives a pointer to this record, so it has to outlive the call. It is
        // refilled from the processor's channel counts each time, and the return value is the
        // number of records, also when outInfo is null.
        static AUChannelInfo channelInfo;
        if (filter == nullptr)
            return 0;
        channelInfo.inChannels = static_cast<SInt16>(filter->filterInfo.numInputChannels);
        channelInfo.outChannels = static_cast<SInt16>(filter->filterInfo.numOutputChannels);
        if (outInfo != nullptr)
            *outInfo = &channelInfo;
        return 1;
    }

    // The format is fixed while the unit is initialized, because the processor learns the sample
    // rate only in prepareToPlay.
    bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override { return !IsInitialized(); }

    int GetNumCustomUIComponents() override { return 1; }

    // The host looks up the view component by these codes, so they must agree with those under
    // which the view is registered.
    void GetUIComponentDescs(ComponentDescription* inDescArray) override
    {
        inDescArray[0].componentType = kFourCC("auvw");
        inDescArray[0].componentSubType = kFourCC("Brim");
        inDescArray[0].componentManufacturer = kFourCC("Quen");
        inDescArray[0].componentFlags = 0;
        inDescArray[0].componentFlagsMask = 0;
    }

    //==========================================================================
    ComponentResult GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                    UInt32& outDataSize, Boolean& outWritable) override
    {
        // Both private properties hand out one raw pointer, read-only, whatever the scope and
        // element.
        if (id == kJucePrivateProperty_Filter || id == kJucePrivateProperty_Adapter)
        {
            outWritable = false;
            outDataSize = sizeof(void*);
            return noErr;
        }
        return MusicDeviceBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
    }

    ComponentResult GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                void* outData) override
    {
        if (id == kJucePrivateProperty_Filter)
        {
            *static_cast<AudioFilterBase**>(outData) = filter;
            return noErr;
        }
        // The view casts this pointer straight back to JuceAU*. The class has several bases, so
        // exactly that type must be stored; a base pointer could hold a different address. The
        // caller does not own the object.
        if (id == kJucePrivateProperty_Adapter)
        {
            *static_cast<JuceAU**>(outData) = this;
            return noErr;
        }
        return MusicDeviceBase::GetProperty(id, scope, element, outData);
    }

    ComponentResult GetParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outCount) override
    {
        if (scope != kAudioUnitScope_Global || filter == nullptr)
            return MusicDeviceBase::GetParameterList(scope, outList, outCount);
        // Parameter ids are the processor's indexes, 0 to count - 1. A null outList asks for the
        // count alone.
        outCount = static_cast<UInt32>(std::max(0, filter->getNumParameters()));
        if (outList != nullptr)
            for (UInt32 i = 0; i < outCount; ++i)
                outList[i] = i;
        return noErr;
    }

    ComponentResult GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                     AudioUnitParameterInfo& info) override
    {
        if (scope != kAudioUnitScope_Global || filter == nullptr)
            return MusicDeviceBase::GetParameterInfo(scope, id, info);
        if (!isKnownParameter(id))
            return kAudioUnitErr_InvalidParameter;

        // The fixed-size name comes from the static table, while cfNameString carries the name the
        // processor reports at the moment.
        const char* name = sParamNames[id] != nullptr ? sParamNames[id] : "";
        // strncpy writes no terminator when the source fills the space, hence the explicit zero in
        // the last byte.
        std::strncpy(info.name, name, sizeof(info.name) - 1);
        info.name[sizeof(info.name) - 1] = 0;
        info.cfNameString = parameterName(id);
        info.unit = kAudioUnitParameterUnit_Generic;
        info.minValue = 0.0f;
        info.maxValue = 1.0f;
        info.defaultValue = 0.0f;
        // The flag for releasing the name string is not among these, so the host must not release
        // it; the string stays the unit's.
        info.flags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable
                   | kAudioUnitParameterFlag_IsElementMeta | kAudioUnitParameterFlag_HasCFNameString;
        return noErr;
    }

    ComponentResult GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                 Float32& outValue) override
    {
        if (scope != kAudioUnitScope_Global || filter == nullptr)
            return MusicDeviceBase::GetParameter(id, scope, element, outValue);
        if (!isKnownParameter(id))
            return kAudioUnitErr_InvalidParameter;
        outValue = filter->getParameter(static_cast<int>(id));
        return noErr;
    }

    ComponentResult SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                 Float32 value, UInt32 bufferOffset) override
    {
        if (scope != kAudioUnitScope_Global || filter == nullptr)
            return MusicDeviceBase::SetParameter(id, scope, element, value, bufferOffset);
        if (!isKnownParameter(id))
            return kAudioUnitErr_InvalidParameter;
        // The buffer offset is not used: the value goes to the processor at once, not at a given
        // frame of the next block.
        filter->setParameter(static_cast<int>(id), value);
        return noErr;
    }

    // The note calls of the instrument interface report success and do nothing; notes reach the
    // processor as MIDI through HandleMidiEvent.
    ComponentResult PrepareInstrument(MusicDeviceInstrumentID) override { return noErr; }
    ComponentResult ReleaseInstrument(MusicDeviceInstrumentID) override { return noErr; }
    ComponentResult StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID&, UInt32,
                              const MusicDeviceNoteParams&) override { return noErr; }
    ComponentResult StopNote(MusicDeviceGroupID, NoteInstanceID, UInt32) override { return noErr; }

    //==========================================================================
    ComponentResult SaveState(CFPropertyListRef* outData) override
    {
        // The base builds the standard state first, and the processor's own data is added to it as
        // one more entry.
        const ComponentResult err = MusicDeviceBase::SaveState(outData);
        if (err != noErr)
            return err;

        const bool isDictionary = CFGetTypeID(*outData) == CFDictionaryGetTypeID();
        WRAPPER_ASSERT(isDictionary);

        if (filter != nullptr && isDictionary)
        {
            juce::MemoryBlock state;
            filter->getStateInformation(state);
            // An empty state adds no key, and RestoreState then leaves the processor as it is.
            if (state.getSize() > 0)
            {
                CFDataRef data = CFDataCreate(static_cast<const UInt8*>(state.getData()),
                                              static_cast<CFIndex>(state.getSize()));
                // Writing into the base's result relies on its dictionary having been created
                // mutable. The dictionary keeps its own reference to the data, so the one from
                // CFDataCreate is given up right after.
                CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(*outData), CFSTR("jucePluginState"), data);
                CFRelease(data);
            }
        }
        return noErr;
    }

    ComponentResult RestoreState(CFPropertyListRef plist) override
    {
        const ComponentResult err = MusicDeviceBase::RestoreState(plist);
        if (err != noErr)
            return err;

        if (filter != nullptr)
        {
            CFTypeRef state = CFDictionaryGetValue(plist, CFSTR("jucePluginState"));
            // Anything but data under the key (a string, a number) is not a state.
            if (state != nullptr && CFGetTypeID(state) == CFDataGetTypeID())
            {
                const CFIndex length = CFDataGetLength(state);
                // The processor takes the size as an int, so a longer block is ignored rather than
                // cut. A missing, empty or ignored block still answers noErr.
                if (length > 0 && length <= INT_MAX)
                    filter->setStateInformation(CFDataGetBytePtr(state), static_cast<int>(length));
            }
        }
        return noErr;
    }

    //==========================================================================
    OSStatus HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame) override
    {
        // collectMidi is false until the first prepareToPlay, so events before that are dropped.
        // After it, a short event is accepted while at most 65520 of the 65536 bytes are in use.
        if (collectMidi && midiBuffer.data.size() + kMidiEventBytes <= kMidiBufferBytes)
        {
            // Status and channel arrive apart and are joined into one byte: 0x90 on channel 3
            // becomes 0x93. startFrame becomes the event's position in the next block.
            const juce::uint8 data[3] = {static_cast<juce::uint8>(status | channel), data1, data2};
            midiBuffer.addEvent(data, 3, static_cast<int>(startFrame));
        }
        return noErr;
    }

    // A whole system-exclusive message (F0 ... F7), at the start of the next
    // render; anything else, or what does not fit, is dropped.
    OSStatus HandleSysEx(const UInt8* data, UInt32 length) override
    {
        if (data == nullptr || length < 2 || data[0] != 0xF0 || data[length - 1] != 0xF7)
            return noErr;
        // Bounding the length before it is converted to int keeps the sum below from overflowing.
        if (!collectMidi || length > static_cast<UInt32>(kMidiBufferBytes))
            return noErr;
        // A position and a size head every event, as for the short ones.
        if (midiBuffer.data.size() + static_cast<int>(length) + kMidiEventBytes <= kMidiBufferBytes)
            midiBuffer.addEvent(data, static_cast<int>(length), 0);
        return noErr;
    }

    ComponentResult Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                           UInt32 nFrames) override
    {
        // Stored before the processor runs, because it may call getCurrentPositionInfo from inside
        // processBlock.
        lastSMPTETime = inTimeStamp.mSMPTETime;

        AudioBufferList& outBuffer = GetOutput(0)->GetBufferList();
        // Read before the flag is set on the next line. At the end the flag is cleared unless the
        // host came in with it set.
        const bool wasSilent = (ioActionFlags & kAudioUnitRenderAction_OutputIsSilence) != 0;
        ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;

        const UInt32 numOutputBuffers = outBuffer.mNumberBuffers;
        if (numOutputBuffers == 0 || numOutputBuffers > 2)
            return kAudioUnitErr_FormatNotSupported;

        // The processor always gets two channels; with one host buffer the
        // second is the first again, so nothing writes through a missing one.
        float* channels[2];
        channels[0] = static_cast<float*>(outBuffer.mBuffers[0].mData);
        channels[1] = numOutputBuffers > 1 ? static_cast<float*>(outBuffer.mBuffers[1].mData) : channels[0];
        const int frames = static_cast<int>(nFrames);
        // With no processor these zeros are the output. With a single host buffer the same memory
        // is cleared twice.
        juce::FloatVectorOperations::clear(channels[0], frames);
        juce::FloatVectorOperations::clear(channels[1], frames);

        // An instrument has no input, so the processor gets a buffer of zero channels; the null
        // entry only gives it an array to point to. The output buffer wraps the host's own memory,
        // which is why nothing is copied back afterwards.
        float* noInputs[1] = {nullptr};
        const AudioSampleBuffer input(noInputs, 0, frames);
        AudioSampleBuffer output(channels, 2, frames);

        if (filter != nullptr)
        {
            // The lock covers both the suspended test and the block, so code that holds
            // callbackLock while it changes the processor cannot do so halfway through a block.
            const juce::ScopedLock sl(filter->callbackLock);
            if (filter->suspended)
                output.clear();
            else
                filter->processBlock(input, output, false, midiBuffer);
        }

        if (!wasSilent)
            ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
        // Cleared even when the processor was suspended, so old events do not sound in a later
        // block.
        midiBuffer.clear();
        return noErr;
    }

    //==========================================================================
    bool getCurrentPositionInfo(AudioFilterBase::CurrentPositionInfo& info) override
    {
        // These defaults stand wherever the host does not answer one of the three queries below.
        info.timeSigNumerator = 0;
        info.timeSigDenominator = 0;
        info.timeInSeconds = 0;
        info.ppqPositionOfLastBarStart = 0;
        info.isPlaying = false;
        info.isRecording = false;

        // The time stamp's types and the processor's frame-rate numbers are ordered differently:
        // type 2 becomes 5, for example. Before the first render the stored type is 0, which gives
        // 0; an unknown type gives 99.
        switch (lastSMPTETime.mType)
        {
        case 0: info.frameRate = 0; break; // 24
        case 1: info.frameRate = 1; break; // 25
        case 2: info.frameRate = 5; break; // 30 drop
        case 3: info.frameRate = 3; break; // 30
        case 4: info.frameRate = 2; break; // 29.97
        case 5: info.frameRate = 4; break; // 29.97 drop
        default: info.frameRate = 99; break;
        }

        Float64 beat = 0, tempo = 0;
        if (CallHostBeatAndTempo(&beat, &tempo) == noErr)
        {
            info.ppqPosition = beat;
            info.bpm = tempo;
        }
        else
        {
            info.ppqPosition = 0;
            info.bpm = 0;
        }

        UInt32 deltaSampleOffsetToNextBeat = 0;
        Float32 numerator = 0;
        UInt32 denominator = 0;
        Float64 downBeat = 0;
        if (CallHostMusicalTimeLocation(&deltaSampleOffsetToNextBeat, &numerator, &denominator, &downBeat) == noErr)
        {
            // The host gives the numerator as a float, and any fraction is dropped.
            info.timeSigNumerator = static_cast<int>(numerator);
            info.timeSigDenominator = static_cast<int>(denominator);
            info.ppqPositionOfLastBarStart = downBeat;
        }

        Boolean playing = false, playStateChanged = false, cycling = false;
        Float64 currentSample = 0, cycleStart = 0, cycleEnd = 0;
        if (CallHostTransportState(&playing, &playStateChanged, &currentSample, &cycling, &cycleStart, &cycleEnd) == noErr)
        {
            info.isPlaying = playing != 0;
            // The host counts in samples: position 96000 at 48000 Hz is 2 seconds.
            info.timeInSeconds = currentSample / GetOutput(0)->GetStreamFormat().mSampleRate;
        }
        // True even when the host answered nothing; the caller then sees the zeros set above.
        return true;
    }

    void informHostOfParameterChange(int index, float newValue) override
    {
        // The processor takes the value before anyone is told, so a listener that reads the
        // parameter on being notified gets the new one.
        if (filter != nullptr)
            filter->setParameter(index, newValue);
        AudioUnitParameter parameter = makeParameter(index);
        AUParameterSet(nullptr, nullptr, &parameter, newValue, 0);
        notifyListeners(kAudioUnitEvent_ParameterValueChange, parameter);
    }

    // Opens an edit gesture that informHostOfEndAutomate must close. The view hears of it first,
    // then the event listeners.
    void informHostOfStartAutomate(int index) override
    {
        AudioUnitParameter parameter = makeParameter(index);
        if (automatorListener != nullptr)
            automatorListener->automation(0, parameter, 0.0f);
        notifyListeners(kAudioUnitEvent_BeginParameterChangeGesture, parameter);
    }

    void informHostOfEndAutomate(int index) override
    {
        AudioUnitParameter parameter = makeParameter(index);
        if (automatorListener != nullptr)
            automatorListener->automation(2, parameter, 0.0f);
        notifyListeners(kAudioUnitEvent_EndParameterChangeGesture, parameter);
    }

    void informHostOfUpdateDisplay() override {}

    //==========================================================================
    // Views that showed this unit's editor; each is told to let go before the
    // processor is deleted.
    void attachView(JuceAUView* view)
    {
        // CreateUI attaches the view every time it runs, so a view that is already listed is not
        // added again.
        if (std::find(attachedViews.begin(), attachedViews.end(), view) == attachedViews.end())
            attachedViews.push_back(view);
    }

    void detachView(JuceAUView* view)
    {
        attachedViews.erase(std::remove(attachedViews.begin(), attachedViews.end(), view), attachedViews.end());
    }

    // The view that last ran CreateUI, or null. Not owned; a view clears it in its destructor so
    // that no gesture reaches a deleted object.
    JuceAUAutomatorListener* automatorListener;

private:
    bool isKnownParameter(AudioUnitParameterID id) const
    {
        // Needs a processor, which every caller checks first. Ids are unsigned, so one comparison
        // is enough, and a negative count is taken as 0, which makes every id unknown.
        return id < static_cast<UInt32>(std::max(0, filter->getNumParameters()));
    }

    // The unit owns the name strings it hands out: one per parameter, replaced
    // only when the processor's name changes, released with the unit.
    CFStringRef parameterName(AudioUnitParameterID id)
    {
        // Makes room if the processor reports more parameters now than it did at construction.
        if (id >= parameterNames.size())
            parameterNames.resize(id + 1, nullptr);
        const juce::String name = filter->getParameterName(static_cast<int>(id));
        CFStringRef& cached = parameterNames[id];
        if (cached == nullptr || name != juce::String::fromUTF8(CFStringGetCStringPtr(cached)))
        {
            // A string handed out earlier loses the unit's reference here, so a host that keeps
            // one across a name change must have retained it.
            if (cached != nullptr)
                CFRelease(cached);
            cached = CFStringCreateWithCString(name.toRawUTF8());
        }
        return cached;
    }

    // Runs from Initialize, and from Reset while unprepared. Does nothing without a processor, and
    // prepared then stays false.
    void prepareToPlay()
    {
        if (filter == nullptr)
            return;
        filter->prepareToPlay(GetOutput(0)->GetStreamFormat().mSampleRate, static_cast<int>(GetMaxFramesPerSlice()));
        midiBuffer.clear();
        // Storage for the full limit is reserved now, so that adding events later need not
        // allocate during rendering.
        midiBuffer.ensureSize(kMidiBufferBytes);
        // Read once per preparation: a later change of wantsMidiInput takes effect only at the
        // next one.
        collectMidi = filter->filterInfo.wantsMidiInput;
        prepared = true;
    }

    // Builds the address the event calls need: this instance, global scope, element 0, and the
    // processor's index as the id.
    AudioUnitParameter makeParameter(int index)
    {
        AudioUnitParameter parameter;
        parameter.mAudioUnit = GetComponentInstance();
        parameter.mParameterID = static_cast<AudioUnitParameterID>(index);
        parameter.mScope = kAudioUnitScope_Global;
        parameter.mElement = 0;
        return parameter;
    }

    // The two null arguments name no sending listener, so none is left out of the notification.
    static void notifyListeners(AudioUnitEventType type, const AudioUnitParameter& parameter)
    {
        AudioUnitEvent event;
        event.mEventType = type;
        event.mParameter = parameter;
        AUEventListenerNotify(nullptr, nullptr, &event);
    }

    // Owned: created in the constructor and deleted in the destructor, after the views have
    // dropped their editors.
    AudioFilterBase* filter;
    juce::MidiBuffer midiBuffer;
    bool prepared;
    bool collectMidi;
    SMPTETime lastSMPTETime;
    std::vector<CFStringRef> parameterNames;
    std::vector<JuceAUView*> attachedViews;

    // The list's lock type does nothing, so units must not be opened or closed on two threads at
    // once.
    static juce::Array<JuceAU*, juce::DummyCriticalSection, 8> activePlugins;
};

juce::Array<JuceAU*, juce::DummyCriticalSection, 8> JuceAU::activePlugins;

//==============================================================================
class JuceAUComponentHolder : public juce::Component
{
public:
    JuceAUComponentHolder(juce::Component* editor, int topOffset_) : topOffset(topOffset_)
    {
        // Adding a child does not transfer ownership: JuceAUView deletes the editor and the holder
        // separately.
        addAndMakeVisible(editor);
        setVisible(true);
    }

    void resized() override
    {
        // The editor removes itself from the holder when it is deleted, so there may be no child
        // left to lay out.
        if (getNumChildComponents() > 0)
            getChildComponent(0)->setBounds(0, topOffset, getWidth(), getHeight() - topOffset);
    }

    // The strip above the editor (topOffset high, always 0 here) is left to the host.
    void paint(juce::Graphics&) override {}

private:
    int topOffset;
};

//==============================================================================
class JuceAUView : public AUCarbonViewBase,
                   public juce::ComponentListener,
                   public juce::MouseListener,
                   public juce::Timer,
                   public JuceAUAutomatorListener
{
public:
    explicit JuceAUView(AudioUnitCarbonView auv)
        : AUCarbonViewBase(auv, 0.1f),
          filter(nullptr),
          juceAU(nullptr),
          editorComp(nullptr),
          holder(nullptr),
          recursionCheck(false),
          lastMouseX(0),
          lastMouseY(0),
          topOffset(0),
          needsRepaint(false)
    {
    }

    ~JuceAUView() override
    {
        // The unit must forget this view before it goes, or it would call a deleted object. If the
        // unit closed first, audioUnitClosing has already set the pointer to null.
        if (juceAU != nullptr)
        {
            juceAU->automatorListener = nullptr;
            juceAU->detachView(this);
        }
        deleteUI();
    }

    OSStatus CreateUI(Float32 xOffset, Float32 yOffset) override
    {
        // The unit this view was showing has closed: nothing may ask it again.
        if (unitClosed)
        {
            WRAPPER_ASSERT(!unitClosed);
            return noErr;
        }

        // Fetched once and kept for later calls. If the property call fails, the pointer stays
        // null and no editor is made.
        if (filter == nullptr)
        {
            void* pointer = nullptr;
            UInt32 size = sizeof(pointer);
            if (AudioUnitGetProperty(GetEditAudioUnit(), kJucePrivateProperty_Filter, kAudioUnitScope_Global, 0,
                                     &pointer, &size) == noErr)
                filter = static_cast<AudioFilterBase*>(pointer);
        }

        if (juceAU == nullptr)
        {
            void* pointer = nullptr;
            UInt32 size = sizeof(pointer);
            if (AudioUnitGetProperty(GetEditAudioUnit(), kJucePrivateProperty_Adapter, kAudioUnitScope_Global, 0,
                                     &pointer, &size) == noErr)
                juceAU = static_cast<JuceAU*>(pointer);
        }

        if (juceAU != nullptr)
        {
            juceAU->automatorListener = this;
            juceAU->attachView(this);
        }

        if (filter != nullptr)
        {
            // The host may ask again while an editor is showing; the old one goes before the
            // processor makes another.
            deleteUI();

            editorComp = filter->createEditorInternal();
            if (editorComp == nullptr)
                return noErr; // a processor without an editor shows nothing

            editorComp->setOpaque(true);
            editorComp->setVisible(true);

            topOffset = 0;
            holder = new JuceAUComponentHolder(editorComp, topOffset);

            // These bounds go only into the trace output; the holder is placed by the offsets the
            // host passed in.
            Rect content;
            GetWindowContentBounds(GetCarbonWindow(), &content);

            holder->setBounds(static_cast<int>(xOffset), static_cast<int>(yOffset), editorComp->getWidth(),
                              editorComp->getHeight() + topOffset);
            std::printf("Create UI %f %f \n", xOffset, yOffset);
            std::printf("Set Bounds %d %d %d %d\n", content.left, content.top + topOffset, editorComp->getWidth(),
                        editorComp->getHeight());

            holder->setOpaque(true);
            // Style 0 asks for a window without frame or title bar, and the second argument makes
            // it a child of the host's window.
            holder->addToDesktop(0, reinterpret_cast<void*>(GetCarbonWindow()->nativeWindow));

            SizeControl(GetCarbonPane(), editorComp->getWidth(), editorComp->getHeight());

            // The editor is watched so that the host's pane follows its size. The true on the next
            // line also brings in mouse events from components nested in the holder.
            editorComp->addComponentListener(this);
            holder->addMouseListener(this, true);

            std::printf("Create ui, force repaint ! \n");
            std::fflush(stdout);
            // The first timer tick, about 20 ms from now, repaints holder and editor once.
            needsRepaint = true;
            startTimer(20);
        }
        else
        {
            WRAPPER_ASSERT(filter != nullptr);
        }
        return noErr;
    }

    void deleteUI()
    {
        // Nothing to delete (the unit may have closed and taken the framework
        // with it): nothing to ask the framework either.
        if (editorComp == nullptr && holder == nullptr)
            return;

        WRAPPER_ASSERT(juce::Component::getNumCurrentlyModalComponents() == 0);

        if (editorComp != nullptr)
        {
            // The processor hears of the deletion while the editor still exists, so it can drop
            // its pointer to it.
            if (filter != nullptr)
                filter->editorBeingDeleted(editorComp);
            delete editorComp;
        }
        editorComp = nullptr;

        // Deleted after the editor, which can then still detach itself from a living parent.
        delete holder;
        holder = nullptr;
    }

    // The unit is closing while this view lives on: the editor goes now, while
    // its processor still exists, and the view forgets both.
    void audioUnitClosing()
    {
        // Has to come before filter is cleared, because deleteUI reports the editor's end to the
        // processor.
        deleteUI();
        filter = nullptr;
        juceAU = nullptr;
        unitClosed = true;
    }

    // Turns the unit's gesture types into the Carbon view's mouse-down and mouse-up events; other
    // types are ignored.
    void automation(int type, AudioUnitParameter& parameter, float) override
    {
        if (type == 0)
            TellListener(parameter, kAudioUnitCarbonViewEvent_MouseDownInControl, nullptr);
        else if (type == 2)
            TellListener(parameter, kAudioUnitCarbonViewEvent_MouseUpInControl, nullptr);
    }

    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (recursionCheck)
            return;
        // Resizing the holder below lays out the editor, which calls this method again; the flag
        // makes that inner call return at once.
        recursionCheck = true;

        if (editorComp != nullptr && wasResized)
        {
            // Neither side goes below 32: an editor of 20 by 100 gives a pane and holder of 32 by
            // 100, and the holder's layout then widens the editor to match.
            const int w = std::max(32, editorComp->getWidth());
            const int h = std::max(32, editorComp->getHeight());

            SizeControl(GetCarbonPane(), w, h);

            if (holder->getWidth() != w || holder->getHeight() != h + topOffset)
                holder->setSize(w, h + topOffset);

            editorComp->repaint();
        }

        recursionCheck = false;
    }

    // A real move arrived, so its position is noted and the next tick has nothing to make up for.
    // Starting the timer again also restarts its 20 ms wait.
    void mouseMove(const juce::MouseEvent&) override
    {
        const juce::Point<int> position(juce::Desktop::getMousePosition());
        lastMouseX = position.x;
        lastMouseY = position.y;
        startTimer(20);
    }

    void timerCallback() override
    {
        // The timer is not stopped in deleteUI, so a tick can come when there is no editor.
        if (editorComp == nullptr)
            return;

        if (needsRepaint)
        {
            std::printf("repaint forced ! \n");
            std::fflush(stdout);
            holder->repaint();
            editorComp->repaint();
            needsRepaint = false;
        }

        const juce::Point<int> position(juce::Desktop::getMousePosition());
        // From here on the tick stands in for mouse moves that reached no component: it acts only
        // if the pointer has moved since the last tick or real move.
        if (position.x == lastMouseX && position.y == lastMouseY)
            return;
        lastMouseX = position.x;
        lastMouseY = position.y;

        // No move is made up while a button is held. The new position is already stored, so it is
        // not sent after the release either.
        if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
            return;

        // Searches from the last window to the first and sends the move to the first visible one
        // under the pointer, in that window's own coordinates.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        {
            juce::ComponentPeer* const peer = juce::ComponentPeer::getPeer(i);
            const juce::Point<int> relative = peer->globalToLocal(position);
            if (peer->contains(relative, false) && peer->getComponent().isShowing())
            {
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, relative.toFloat(),
                                       juce::ModifierKeys::getCurrentModifiersRealtime(),
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
                return;
            }
        }
    }

private:
    // Neither the processor nor the unit is owned here; both become null when the unit closes. The
    // editor and the holder are owned and deleted in deleteUI.
    AudioFilterBase* filter;
    JuceAU* juceAU;
    AudioFilterEditor* editorComp;
    JuceAUComponentHolder* holder;
    bool recursionCheck;
    int lastMouseX, lastMouseY;
    int topOffset;
    bool needsRepaint;
    // Never reset: once its unit has closed, the view makes no further editor.
    bool unitClosed = false;
};

//==============================================================================
JuceAU::~JuceAU()
{
    // Views still showing this unit's editor drop it (and their pointers) first.
    const std::vector<JuceAUView*> views(attachedViews);
    // Walks a copy, so a view that detached itself during the call could not disturb the loop.
    for (JuceAUView* view : views)
        view->audioUnitClosing();
    attachedViews.clear();
    automatorListener = nullptr;

    delete filter;
    filter = nullptr;

    for (CFStringRef name : parameterNames)
        if (name != nullptr)
            CFRelease(name);

    WRAPPER_ASSERT(activePlugins.contains(this));
    // Removed before the count is tested, so that zero means this was the last unit. By then its
    // editors and processor are gone, and nothing of theirs outlives the framework.
    activePlugins.removeFirstMatchingValue(this);

    if (activePlugins.size() == 0)
        juce::shutdownJuce_GUI();
}

//==============================================================================
namespace {

// One component entry: the open selector creates the object as the instance's
// storage (a unit also gets its post-constructor); every other selector goes to
// the base's dispatcher. Out of memory answers -108, an error code thrown as a
// long or short answers that code, anything else -1.
template <typename Object, typename Base>
ComponentResult componentEntry(ComponentParameters* params, void* storage)
{
    if (params == nullptr)
        return paramErr;
    // The callers expect C functions, so no exception may leave this block; each one becomes a
    // result code.
    try
    {
        if (params->what == kComponentOpenSelect)
        {
            auto instance = reinterpret_cast<ComponentInstance>(params->params[0]);
            if (instance == nullptr)
                return paramErr;
            // Held by the smart pointer until it is stored, so that an exception from the
            // post-constructor deletes the half-opened object.
            std::unique_ptr<Object> object(new Object(instance));
            // Called only once the object is complete, when virtual calls made from it reach the
            // derived class's overrides.
            if constexpr (std::is_base_of_v<MusicDeviceBase, Object>)
                object->PostConstructor();
            // Converted to Base* before it becomes void*, because the dispatch below casts the
            // storage back to Base*. With several base classes the two addresses need not be
            // equal.
            SetComponentInstanceStorage(instance, static_cast<Base*>(object.release()));
            return noErr;
        }
        return Base::ComponentEntryDispatch(params, static_cast<Base*>(storage));
    }
    catch (const std::bad_alloc&)
    {
        return memFullErr;
    }
    catch (long code)
    {
        return code;
    }
    catch (short code)
    {
        return code;
    }
    catch (...)
    {
        return -1;
    }
}

} // namespace

// The instance storage is the unit (as its MusicDeviceBase) or the view (as its
// AUCarbonViewBase); it travels as void* so that hosts call the entries
// through ComponentEntryProc exactly.
LUMVANE_EXPORT ComponentResult JuceDemoAUEntry(ComponentParameters* params, void* storage)
{
    return componentEntry<JuceAU, MusicDeviceBase>(params, storage);
}

LUMVANE_EXPORT ComponentResult JuceDemoAUViewEntry(ComponentParameters* params, void* storage)
{
    return componentEntry<JuceAUView, AUCarbonViewBase>(params, storage);
}

LUMVANE_EXPORT void LumvaneUseHostMidiPorts(const LumvaneHostMidiPorts* ports)
{
    platform::midi::useHostPorts(ports);
}

// Lets a host without the framework's message loop drive it. Answers -1 if the framework is not
// running or this is not its message thread. A positive time runs the loop that long and answers
// 0; otherwise the waiting messages are handled and counted.
LUMVANE_EXPORT int LumvaneRunLoopPump(int milliseconds)
{
    juce::MessageManager* const mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || !mm->isThisTheMessageThread())
        return -1;
    if (milliseconds > 0)
    {
        mm->runDispatchLoopUntil(milliseconds);
        return 0;
    }
    int dispatched = 0;
    // Returns without waiting once the queue is empty. The cap stops messages that keep posting
    // new ones from holding the caller here; the answer is then 10000.
    while (dispatched < 10000 && juce::dispatchNextMessageOnSystemQueue(true))
        ++dispatched;
    return dispatched;
}
