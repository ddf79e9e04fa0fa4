// The music-device base class a component derives from: scopes and elements,
// stream formats, indexed parameters, the standard properties, host callbacks,
// class-info state, MIDI and the render driver over the host's buffer list.
// Its static dispatcher turns component selectors into virtual calls.
#pragma once

#include "platform/au/AUTypes.h"

#include <memory>
#include <vector>

class AUElement
{
public:
    virtual ~AUElement() = default;

    // Parameters 0..count-1, all 0 at first.
    void UseIndexedParameters(UInt32 count) { mParameters.assign(count, 0.0f); }
    UInt32 GetNumberOfParameters() const { return static_cast<UInt32>(mParameters.size()); }
    bool HasParameter(AudioUnitParameterID id) const { return id < mParameters.size(); }
    Float32 GetParameter(AudioUnitParameterID id) const { return mParameters[id]; }
    void SetParameter(AudioUnitParameterID id, Float32 value) { mParameters[id] = value; }

private:
    std::vector<Float32> mParameters;
};

class AUIOElement : public AUElement
{
public:
    AUIOElement();

    const AudioStreamBasicDescription& GetStreamFormat() const { return mFormat; }
    void SetStreamFormat(const AudioStreamBasicDescription& format) { mFormat = format; }

    // During a render call: the host's buffers (or the element's own where the
    // host passed none).
    AudioBufferList& GetBufferList() { return mBufferList; }

    void AllocateBuffer(UInt32 maxFrames);
    void DeallocateBuffer();
    // Points the element's list at the host's buffers; paramErr when a buffer
    // is too small or missing where the element has none of its own.
    OSStatus BindHostBuffers(AudioBufferList& hostList, UInt32 frames);
    void ReturnBuffers(AudioBufferList& hostList) const;

private:
    AudioStreamBasicDescription mFormat;
    AudioBufferList mBufferList{};
    std::vector<float> mStorage;
    UInt32 mStorageFrames = 0;
};

class MusicDeviceBase
{
public:
    MusicDeviceBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs, UInt32 numGroups = 0,
                    UInt32 numParts = 0);
    virtual ~MusicDeviceBase();
    MusicDeviceBase(const MusicDeviceBase&) = delete;
    MusicDeviceBase& operator=(const MusicDeviceBase&) = delete;

    // Called once right after construction (creates the input and output
    // elements; the global element exists from construction) and right before
    // destruction.
    virtual void PostConstructor();
    virtual void PreDestructor() {}

    // Handles every selector but open; close deletes the object.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, MusicDeviceBase* unit);

    virtual ComponentResult Version() { return 0x00010000; }
    virtual ComponentResult Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual ComponentResult Reset(AudioUnitScope scope, AudioUnitElement element);
    virtual Float64 GetLatency() { return 0.0; }
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);
    virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element);
    virtual ComponentResult ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                               const AudioStreamBasicDescription& oldFormat,
                                               const AudioStreamBasicDescription& newFormat);
    virtual int GetNumCustomUIComponents() { return 0; }
    virtual void GetUIComponentDescs(ComponentDescription*) {}

    virtual ComponentResult GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                            UInt32& outDataSize, Boolean& outWritable);
    virtual ComponentResult GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        void* outData);
    virtual ComponentResult SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        const void* data, UInt32 size);

    virtual ComponentResult GetParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outCount);
    virtual ComponentResult GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                             AudioUnitParameterInfo& outInfo);
    virtual ComponentResult GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                         Float32& outValue);
    virtual ComponentResult SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                         Float32 value, UInt32 bufferOffset);

    virtual ComponentResult PrepareInstrument(MusicDeviceInstrumentID) { return noErr; }
    virtual ComponentResult ReleaseInstrument(MusicDeviceInstrumentID) { return noErr; }
    virtual ComponentResult StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID&, UInt32,
                                      const MusicDeviceNoteParams&) { return noErr; }
    virtual ComponentResult StopNote(MusicDeviceGroupID, NoteInstanceID, UInt32) { return noErr; }

    // A dictionary with "version", "type", "subtype", "manufacturer" and the
    // global parameters as "data"; restoring checks all of them.
    virtual ComponentResult SaveState(CFPropertyListRef* outData);
    virtual ComponentResult RestoreState(CFPropertyListRef plist);

    virtual ComponentResult Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                                   UInt32 frames);

    // Channel messages with the status split into kind and channel.
    virtual OSStatus HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame);
    virtual OSStatus HandleSysEx(const UInt8* data, UInt32 length);

    AUElement* Globals() { return mGlobal.get(); }
    AUIOElement* GetOutput(UInt32 element);
    AUIOElement* GetInput(UInt32 element);
    AUElement* GetElement(AudioUnitScope scope, AudioUnitElement element);
    UInt32 GetNumberOfElements(AudioUnitScope scope) const;

    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }
    bool IsInitialized() const { return mInitialized; }
    ComponentInstance GetComponentInstance() const { return mComponentInstance; }

    // kAudioUnitErr_CannotDoInCurrentContext when the host offers no such callback.
    OSStatus CallHostBeatAndTempo(Float64* currentBeat, Float64* currentTempo);
    OSStatus CallHostMusicalTimeLocation(UInt32* deltaSampleOffsetToNextBeat, Float32* timeSigNumerator,
                                         UInt32* timeSigDenominator, Float64* currentMeasureDownBeat);
    OSStatus CallHostTransportState(Boolean* isPlaying, Boolean* transportStateChanged, Float64* currentSampleInTimeLine,
                                    Boolean* isCycling, Float64* cycleStartBeat, Float64* cycleEndBeat);

private:
    ComponentResult DoInitialize();
    void DoCleanup();
    ComponentResult DoRender(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* timeStamp, UInt32 bus,
                             UInt32 frames, AudioBufferList* ioData);
    ComponentResult DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        void* outData, UInt32* ioSize);
    ComponentResult DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                        const void* data, UInt32 size);

    ComponentInstance mComponentInstance;
    const UInt32 mNumInputs, mNumOutputs;
    std::unique_ptr<AUElement> mGlobal;
    std::vector<std::unique_ptr<AUIOElement>> mInputs, mOutputs;
    UInt32 mMaxFramesPerSlice = 1024;
    bool mInitialized = false;
    HostCallbackInfo mHostCallbacks{};
};
