/*
 * Routes component calls from a host to one music device object and carries that object from setup
 * to close. A call enters through ComponentEntryDispatch, which unpacks pointer-sized slots and
 * sends property reads and writes, rendering, initialising and cleanup through private wrappers
 * that check state or arguments around the virtual methods. PostConstructor must run before input
 * or output elements can be reached, and initialising must succeed before a render is accepted.
 * Sample storage is sized from mMaxFramesPerSlice at initialising, so by default that limit and
 * the stream formats are frozen until cleanup.
 */
#include "platform/au/MusicDeviceBase.h"

#include <cstring>
#include <new>

namespace {

// Upper bound in frames for a host's slice limit. It also bounds the storage an output allocates:
// at most 16384 floats per channel.
constexpr UInt32 kLargestSlice = 16384;

// Gatekeeper for formats set by a host. Non-interleaved means one buffer per channel, so the
// channel count may not exceed what an AudioBufferList can hold. The comparisons on the sample
// rate also turn away NaN, because NaN > 0.0 is false.
bool isCanonical(const AudioStreamBasicDescription& f)
{
    return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & kAudioFormatFlagIsFloat) != 0
        && (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 && f.mBitsPerChannel == 32
        && f.mChannelsPerFrame >= 1 && f.mChannelsPerFrame <= kAudioBufferListCapacity && f.mSampleRate > 0.0
        && f.mSampleRate <= 1.0e6;
}

void putNumber(CFMutableDictionaryRef dictionary, const char* key, SInt32 value)
{
    CFNumberRef number = CFNumberCreate(kCFNumberSInt32Type, &value);
    CFDictionarySetValue(dictionary, LvCFConstantString(key), number);
    // Drops the reference from CFNumberCreate; from here on the number lives through the
    // dictionary's own hold on it.
    CFRelease(number);
}

bool numberIs(CFDictionaryRef dictionary, const char* key, SInt32 expected)
{
    SInt32 value = 0;
    return CFNumberGetValue(CFDictionaryGetValue(dictionary, LvCFConstantString(key)), kCFNumberSInt32Type, &value)
        && value == expected;
}

// Appends four bytes, highest first, whatever the byte order of the machine: 0x01020304 becomes 01
// 02 03 04. readBigEndian is the inverse, and the two must change together or saved states stop
// loading.
void putBigEndian(std::vector<UInt8>& out, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<UInt8>(value >> shift));
}

UInt32 readBigEndian(const UInt8* p)
{
    // The bytes are widened before shifting because a plain UInt8 promotes to signed int, where a
    // top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return (static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) | (static_cast<UInt32>(p[2]) << 8) | p[3];
}

} // namespace

// ---- elements ---------------------------------------------------------------

AUIOElement::AUIOElement() : mFormat(AUCanonicalFormat(44100.0, 2)) {}

// Reserves one run of maxFrames floats per channel, back to back and zeroed. The default stereo
// format with 1024 frames gives 2048 floats, channel 1 starting at index 1024. The channel count
// is read now, so a format set later does not resize the storage.
void AUIOElement::AllocateBuffer(UInt32 maxFrames)
{
    mStorage.assign(static_cast<std::size_t>(maxFrames) * mFormat.mChannelsPerFrame, 0.0f);
    mStorageFrames = maxFrames;
}

void AUIOElement::DeallocateBuffer()
{
    // Swapping with an empty vector gives the memory back, which clear() alone would not do.
    std::vector<float>().swap(mStorage);
    mStorageFrames = 0;
    // The list may still point into the storage just freed, so it is emptied as well.
    mBufferList = AudioBufferList{};
}

// Works buffer by buffer, so one host list may mix its own memory with null entries that are
// served from mStorage. The host's list is only read here; ReturnBuffers writes to it after
// rendering. On an error the element's list may be half filled and must not be rendered into.
OSStatus AUIOElement::BindHostBuffers(AudioBufferList& hostList, UInt32 frames)
{
    if (hostList.mNumberBuffers > kAudioBufferListCapacity)
        return paramErr;
    const UInt32 bytes = frames * static_cast<UInt32>(sizeof(float));
    // Own storage counts only if it was allocated for at least this many frames. Otherwise the
    // number of usable own channels is 0 and any null host buffer fails with paramErr.
    const UInt32 ownChannels = mStorageFrames >= frames ? mFormat.mChannelsPerFrame : 0;
    mBufferList.mNumberBuffers = hostList.mNumberBuffers;
    for (UInt32 i = 0; i < hostList.mNumberBuffers; ++i)
    {
        const AudioBuffer& host = hostList.mBuffers[i];
        AudioBuffer& mine = mBufferList.mBuffers[i];
        if (host.mData != nullptr)
        {
            // For 512 frames a host buffer must hold at least 2048 bytes; a larger one is
            // accepted.
            if (host.mDataByteSize < bytes)
                return paramErr;
            mine.mData = host.mData;
        }
        else if (i < ownChannels)
            mine.mData = mStorage.data() + static_cast<std::size_t>(i) * mStorageFrames;
        else
            return paramErr;
        mine.mNumberChannels = 1;
        // Records the size of this render rather than the host's capacity, so a 4096-byte buffer
        // bound for 512 frames is listed as 2048 bytes.
        mine.mDataByteSize = bytes;
    }
    return noErr;
}

// Tells the host where the samples are and how many bytes they fill. Where the host passed null it
// now receives a pointer into mStorage, which the element still owns and which dies with
// DeallocateBuffer.
void AUIOElement::ReturnBuffers(AudioBufferList& hostList) const
{
    for (UInt32 i = 0; i < hostList.mNumberBuffers && i < mBufferList.mNumberBuffers; ++i)
    {
        hostList.mBuffers[i].mData = mBufferList.mBuffers[i].mData;
        hostList.mBuffers[i].mDataByteSize = mBufferList.mBuffers[i].mDataByteSize;
    }
}

// ---- the unit -----------------------------------------------------------------

MusicDeviceBase::MusicDeviceBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs, UInt32, UInt32)
    : mComponentInstance(instance), mNumInputs(numInputs), mNumOutputs(numOutputs), mGlobal(std::make_unique<AUElement>())
{
}

// Does not call Cleanup: once the base destructor runs, the derived part is gone and its overrides
// can no longer be reached. The close selector therefore cleans up before it deletes.
MusicDeviceBase::~MusicDeviceBase() = default;

// Until this has run, both vectors are empty and GetInput and GetOutput return null for every
// index. A second call would append another set of elements. An override has to call this version
// to get its elements.
void MusicDeviceBase::PostConstructor()
{
    for (UInt32 i = 0; i < mNumInputs; ++i)
        mInputs.push_back(std::make_unique<AUIOElement>());
    for (UInt32 i = 0; i < mNumOutputs; ++i)
        mOutputs.push_back(std::make_unique<AUIOElement>());
}

AUIOElement* MusicDeviceBase::GetOutput(UInt32 element)
{
    return element < mOutputs.size() ? mOutputs[element].get() : nullptr;
}

AUIOElement* MusicDeviceBase::GetInput(UInt32 element)
{
    return element < mInputs.size() ? mInputs[element].get() : nullptr;
}

// Single lookup behind the property and parameter calls. An unknown scope or an index out of range
// gives null, and so does any global element other than 0; callers turn null into an error or, for
// parameter lists, a count of 0.
AUElement* MusicDeviceBase::GetElement(AudioUnitScope scope, AudioUnitElement element)
{
    switch (scope)
    {
    case kAudioUnitScope_Global: return element == 0 ? mGlobal.get() : nullptr;
    case kAudioUnitScope_Input: return GetInput(element);
    case kAudioUnitScope_Output: return GetOutput(element);
    }
    return nullptr;
}

UInt32 MusicDeviceBase::GetNumberOfElements(AudioUnitScope scope) const
{
    switch (scope)
    {
    case kAudioUnitScope_Global: return 1;
    case kAudioUnitScope_Input: return static_cast<UInt32>(mInputs.size());
    case kAudioUnitScope_Output: return static_cast<UInt32>(mOutputs.size());
    }
    return 0;
}

ComponentResult MusicDeviceBase::Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

// A return of 0 makes GetPropertyInfo report the property as invalid. An override must accept a
// null outInfo, since the size query passes one, and must return the same count on both calls
// because the first one sizes the host's buffer.
UInt32 MusicDeviceBase::SupportedNumChannels(const AUChannelInfo** outInfo)
{
    if (outInfo != nullptr)
        *outInfo = nullptr;
    return 0;
}

// Formats are locked while initialised because each output's storage was laid out for the channel
// count it had at that time.
bool MusicDeviceBase::StreamFormatWritable(AudioUnitScope, AudioUnitElement) { return !IsInitialized(); }

// Runs after the format has passed isCanonical. The default ignores the old format and does not
// consult SupportedNumChannels, so a subclass that takes only certain layouts has to refuse the
// others in an override.
ComponentResult MusicDeviceBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                                    const AudioStreamBasicDescription&,
                                                    const AudioStreamBasicDescription& newFormat)
{
    auto* io = static_cast<AUIOElement*>(GetElement(scope, element));
    if (io == nullptr || scope == kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidElement;
    io->SetStreamFormat(newFormat);
    return noErr;
}

// Decides whether a property exists for this scope and element, how many bytes it takes and
// whether it can be set. Both dispatch wrappers ask here first, so GetProperty and SetProperty
// rely on these checks. A property added to either of them must also be added here or it is never
// reached.
ComponentResult MusicDeviceBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                                 AudioUnitElement element, UInt32& outDataSize, Boolean& outWritable)
{
    const auto globalOnly = [scope]() { return scope == kAudioUnitScope_Global; };
    outWritable = false;
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
        if (!globalOnly()) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(CFPropertyListRef);
        outWritable = true;
        return noErr;
    case kAudioUnitProperty_StreamFormat:
        if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
        if (GetElement(scope, element) == nullptr) return kAudioUnitErr_InvalidElement;
        outDataSize = sizeof(AudioStreamBasicDescription);
        outWritable = StreamFormatWritable(scope, element);
        return noErr;
    case kAudioUnitProperty_ElementCount:
        // Relies on the standard numbering global 0, input 1, output 2, so one comparison rejects
        // all later scopes.
        if (scope > kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(UInt32);
        return noErr;
    case kAudioUnitProperty_Latency:
        if (!globalOnly()) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(Float64);
        return noErr;
    case kAudioUnitProperty_SupportedNumChannels:
    {
        if (!globalOnly()) return kAudioUnitErr_InvalidScope;
        const UInt32 count = SupportedNumChannels(nullptr);
        if (count == 0) return kAudioUnitErr_InvalidProperty;
        outDataSize = count * static_cast<UInt32>(sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (!globalOnly()) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(UInt32);
        // The limit may not move once outputs have allocated for it; a render above the allocated
        // size could no longer fall back on the element's own storage.
        outWritable = !IsInitialized();
        return noErr;
    case kAudioUnitProperty_ParameterList:
    {
        if (scope > kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
        UInt32 count = 0;
        // A null list asks for the count alone, which then gives the size: 5 parameters need 5 *
        // sizeof(AudioUnitParameterID) bytes.
        const ComponentResult result = GetParameterList(scope, nullptr, count);
        if (result != noErr) return result;
        outDataSize = count * static_cast<UInt32>(sizeof(AudioUnitParameterID));
        return noErr;
    }
    case kAudioUnitProperty_ParameterInfo:
        if (scope > kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(AudioUnitParameterInfo);
        return noErr;
    case kAudioUnitProperty_GetUIComponentList:
    {
        if (!globalOnly()) return kAudioUnitErr_InvalidScope;
        const int count = GetNumCustomUIComponents();
        // Without a custom view the property is reported as absent. The test also keeps a negative
        // count from being cast to a huge unsigned size.
        if (count <= 0) return kAudioUnitErr_InvalidProperty;
        outDataSize = static_cast<UInt32>(count) * static_cast<UInt32>(sizeof(ComponentDescription));
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
        if (!globalOnly()) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(HostCallbackInfo);
        outWritable = true;
        return noErr;
    }
    return kAudioUnitErr_InvalidProperty;
}

// Expects that GetPropertyInfo has accepted the same arguments and that outData holds at least the
// size it reported; DispatchGetProperty ensures both. Calling it directly skips the element check
// that the stream format case depends on.
ComponentResult MusicDeviceBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                             void* outData)
{
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
        return SaveState(static_cast<CFPropertyListRef*>(outData));
    case kAudioUnitProperty_StreamFormat:
        *static_cast<AudioStreamBasicDescription*>(outData) = static_cast<AUIOElement*>(GetElement(scope, element))->GetStreamFormat();
        return noErr;
    case kAudioUnitProperty_ElementCount:
        *static_cast<UInt32*>(outData) = GetNumberOfElements(scope);
        return noErr;
    case kAudioUnitProperty_Latency:
        *static_cast<Float64*>(outData) = GetLatency();
        return noErr;
    case kAudioUnitProperty_SupportedNumChannels:
    {
        const AUChannelInfo* infos = nullptr;
        const UInt32 count = SupportedNumChannels(&infos);
        if (count > 0 && infos != nullptr)
            std::memcpy(outData, infos, count * sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        *static_cast<UInt32*>(outData) = mMaxFramesPerSlice;
        return noErr;
    case kAudioUnitProperty_ParameterList:
    {
        // The count is not needed here, since the caller already learned the size from
        // GetPropertyInfo.
        UInt32 count = 0;
        return GetParameterList(scope, static_cast<AudioUnitParameterID*>(outData), count);
    }
    case kAudioUnitProperty_ParameterInfo:
    {
        auto& info = *static_cast<AudioUnitParameterInfo*>(outData);
        // Cleared first, so an override that fills only some fields leaves zeros in the others
        // instead of whatever the host's memory held.
        info = AudioUnitParameterInfo{};
        // For this property the element argument carries the parameter ID, not an element index.
        return GetParameterInfo(scope, element, info);
    }
    case kAudioUnitProperty_GetUIComponentList:
        GetUIComponentDescs(static_cast<ComponentDescription*>(outData));
        return noErr;
    case kAudioUnitProperty_HostCallbacks:
        *static_cast<HostCallbackInfo*>(outData) = mHostCallbacks;
        return noErr;
    }
    return kAudioUnitErr_InvalidProperty;
}

// Each case checks the size itself, because DispatchSetProperty only establishes that the property
// exists and is writable. A size larger than needed is accepted and the extra bytes are ignored.
ComponentResult MusicDeviceBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                             const void* data, UInt32 size)
{
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
        if (size < sizeof(CFPropertyListRef)) return paramErr;
        return RestoreState(*static_cast<const CFPropertyListRef*>(data));
    case kAudioUnitProperty_StreamFormat:
    {
        if (size < sizeof(AudioStreamBasicDescription)) return paramErr;
        AudioStreamBasicDescription format;
        // Copied into a local so that the format which is checked is the same one that is stored,
        // and the host's pointer need not be aligned for the struct.
        std::memcpy(&format, data, sizeof format);
        if (!isCanonical(format)) return kAudioUnitErr_FormatNotSupported;
        const AudioStreamBasicDescription previous = static_cast<AUIOElement*>(GetElement(scope, element))->GetStreamFormat();
        return ChangeStreamFormat(scope, element, previous, format);
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
    {
        if (size < sizeof(UInt32)) return paramErr;
        UInt32 frames;
        std::memcpy(&frames, data, sizeof frames);
        // Zero is refused too, so a unit always has room for at least one frame per slice.
        if (frames == 0 || frames > kLargestSlice) return kAudioUnitErr_InvalidPropertyValue;
        mMaxFramesPerSlice = frames;
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
    {
        if (size < sizeof(HostCallbackInfo)) return paramErr;
        std::memcpy(&mHostCallbacks, data, sizeof mHostCallbacks);
        return noErr;
    }
    }
    return kAudioUnitErr_InvalidProperty;
}

// IDs are plain indices, so three parameters list as 0, 1, 2. Only element 0 of the scope is
// looked at; a scope without elements yields a count of 0 and still noErr.
ComponentResult MusicDeviceBase::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outCount)
{
    AUElement* element = GetElement(scope, 0);
    outCount = element != nullptr ? element->GetNumberOfParameters() : 0;
    if (outList != nullptr)
        for (UInt32 i = 0; i < outCount; ++i)
            outList[i] = i;
    return noErr;
}

// The base knows values but no names or ranges, so it refuses every ID. A subclass with parameters
// overrides this to describe them.
ComponentResult MusicDeviceBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
    return kAudioUnitErr_InvalidParameter;
}

ComponentResult MusicDeviceBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                              Float32& outValue)
{
    AUElement* e = GetElement(scope, element);
    if (e == nullptr)
        return kAudioUnitErr_InvalidElement;
    // AUElement indexes its vector without a bounds check, so the ID has to be tested before the
    // value is read. The same holds in SetParameter.
    if (!e->HasParameter(id))
        return kAudioUnitErr_InvalidParameter;
    outValue = e->GetParameter(id);
    return noErr;
}

// The buffer offset is ignored: the value takes effect at once, not at a frame within the next
// slice. Values are stored without a range check.
ComponentResult MusicDeviceBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                              Float32 value, UInt32)
{
    AUElement* e = GetElement(scope, element);
    if (e == nullptr)
        return kAudioUnitErr_InvalidElement;
    if (!e->HasParameter(id))
        return kAudioUnitErr_InvalidParameter;
    e->SetParameter(id, value);
    return noErr;
}

// The data blob is a big-endian count followed by one pair of index and float bits per global
// parameter, so 3 parameters make 4 + 3 * 8 = 28 bytes. Input and output parameters are not saved.
// The dictionary is not released here; that reference passes to the caller.
ComponentResult MusicDeviceBase::SaveState(CFPropertyListRef* outData)
{
    if (outData == nullptr)
        return paramErr;
    const ComponentDescription& d = mComponentInstance->description;
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable();
    putNumber(dictionary, "version", 0);
    putNumber(dictionary, "type", static_cast<SInt32>(d.componentType));
    putNumber(dictionary, "subtype", static_cast<SInt32>(d.componentSubType));
    putNumber(dictionary, "manufacturer", static_cast<SInt32>(d.componentManufacturer));

    std::vector<UInt8> bytes;
    const UInt32 count = mGlobal->GetNumberOfParameters();
    putBigEndian(bytes, count);
    for (UInt32 i = 0; i < count; ++i)
    {
        UInt32 bits;
        const Float32 value = mGlobal->GetParameter(i);
        // Copies the float's bit pattern, so the value comes back exactly, without rounding
        // through text or integers.
        std::memcpy(&bits, &value, sizeof bits);
        putBigEndian(bytes, i);
        putBigEndian(bytes, bits);
    }
    CFDataRef data = CFDataCreate(bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFDictionarySetValue(dictionary, CFSTR("data"), data);
    CFRelease(data);
    *outData = dictionary;
    return noErr;
}

// The identity checks come before the first parameter is touched, so a state for another component
// is rejected with the current values intact. Parameters the blob does not mention keep their
// values. Values go straight to the global element, so an override of SetParameter is not told
// about them.
ComponentResult MusicDeviceBase::RestoreState(CFPropertyListRef plist)
{
    if (CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    const ComponentDescription& d = mComponentInstance->description;
    if (!numberIs(plist, "version", 0) || !numberIs(plist, "type", static_cast<SInt32>(d.componentType))
        || !numberIs(plist, "subtype", static_cast<SInt32>(d.componentSubType))
        || !numberIs(plist, "manufacturer", static_cast<SInt32>(d.componentManufacturer)))
        return kAudioUnitErr_InvalidPropertyValue;

    CFTypeRef data = CFDictionaryGetValue(plist, CFSTR("data"));
    if (CFGetTypeID(data) == CFDataGetTypeID())
    {
        const UInt8* p = CFDataGetBytePtr(data);
        const CFIndex length = CFDataGetLength(data);
        if (length >= 4)
        {
            const UInt32 count = readBigEndian(p);
            // Counts the complete 8-byte pairs really present. A blob of 28 bytes gives (28 - 4) /
            // 8 = 3; if its header claims 10, the loop still stops after 3, and a cut-off last
            // pair is dropped.
            const UInt32 available = static_cast<UInt32>((length - 4) / 8);
            for (UInt32 i = 0; i < count && i < available; ++i)
            {
                // Pair i starts after the 4-byte count: for i = 1 the ID is at byte 12 and the
                // float bits at byte 16.
                const UInt32 id = readBigEndian(p + 4 + 8 * i);
                const UInt32 bits = readBigEndian(p + 8 + 8 * i);
                Float32 value;
                std::memcpy(&value, &bits, sizeof value);
                // IDs this unit does not have are skipped, so a state with more parameters still
                // loads those it shares.
                if (mGlobal->HasParameter(id))
                    mGlobal->SetParameter(id, value);
            }
        }
    }
    return noErr;
}

// Does not touch the buffers. A subclass writes its samples through the output element's
// GetBufferList, which DoRender has bound by then.
ComponentResult MusicDeviceBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32) { return noErr; }

OSStatus MusicDeviceBase::HandleMidiEvent(UInt8, UInt8, UInt8, UInt8, UInt32) { return noErr; }

OSStatus MusicDeviceBase::HandleSysEx(const UInt8*, UInt32) { return noErr; }

// Like the two methods below, forwards to a function the host installed through the HostCallbacks
// property, handing back the host's own user data. The pointers start out null, so a call before
// the host sets them returns an error and leaves the outputs unwritten.
OSStatus MusicDeviceBase::CallHostBeatAndTempo(Float64* currentBeat, Float64* currentTempo)
{
    if (mHostCallbacks.beatAndTempoProc == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, currentBeat, currentTempo);
}

OSStatus MusicDeviceBase::CallHostMusicalTimeLocation(UInt32* deltaSampleOffsetToNextBeat, Float32* timeSigNumerator,
                                                      UInt32* timeSigDenominator, Float64* currentMeasureDownBeat)
{
    if (mHostCallbacks.musicalTimeLocationProc == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, deltaSampleOffsetToNextBeat,
                                                  timeSigNumerator, timeSigDenominator, currentMeasureDownBeat);
}

OSStatus MusicDeviceBase::CallHostTransportState(Boolean* isPlaying, Boolean* transportStateChanged,
                                                 Float64* currentSampleInTimeLine, Boolean* isCycling,
                                                 Float64* cycleStartBeat, Float64* cycleEndBeat)
{
    if (mHostCallbacks.transportStateProc == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, isPlaying, transportStateChanged,
                                             currentSampleInTimeLine, isCycling, cycleStartBeat, cycleEndBeat);
}

// Storage is allocated before Initialize, so the override can already count on it, and is released
// again if Initialize fails. mInitialized is set last, so IsInitialized() is still false inside
// the override. A repeated call succeeds without doing anything.
ComponentResult MusicDeviceBase::DoInitialize()
{
    if (mInitialized)
        return noErr;
    for (auto& output : mOutputs)
        output->AllocateBuffer(mMaxFramesPerSlice);
    const ComponentResult result = Initialize();
    if (result != noErr)
    {
        for (auto& output : mOutputs)
            output->DeallocateBuffer();
        return result;
    }
    mInitialized = true;
    return noErr;
}

void MusicDeviceBase::DoCleanup()
{
    if (!mInitialized)
        return;
    // The subclass cleans up first, while the output storage still exists and IsInitialized() is
    // still true. The early return above makes this run once per successful initialise, even when
    // a host uninitialises and then closes.
    Cleanup();
    for (auto& output : mOutputs)
        output->DeallocateBuffer();
    mInitialized = false;
}

// Checks, binds, renders and returns the buffers, in that order. Only the requested bus has its
// list bound for this call. If binding fails, Render is not called and the host's list stays as it
// was.
ComponentResult MusicDeviceBase::DoRender(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* timeStamp,
                                          UInt32 bus, UInt32 frames, AudioBufferList* ioData)
{
    if (!mInitialized)
        return kAudioUnitErr_Uninitialized;
    if (ioActionFlags == nullptr || timeStamp == nullptr || ioData == nullptr)
        return paramErr;
    AUIOElement* output = GetOutput(bus);
    if (output == nullptr)
        return kAudioUnitErr_InvalidElement;
    if (frames > mMaxFramesPerSlice)
        return kAudioUnitErr_TooManyFramesToProcess;
    const OSStatus bound = output->BindHostBuffers(*ioData, frames);
    if (bound != noErr)
        return bound;
    const ComponentResult result = Render(*ioActionFlags, *timeStamp, frames);
    // Done even when Render reports an error, so the host's list matches what was bound in either
    // case.
    output->ReturnBuffers(*ioData);
    return result;
}

// Follows the usual two-step protocol: with null outData the host learns the size, then calls
// again with a buffer. A buffer that is too small is refused before anything is written, and on
// failure *ioSize keeps the host's value.
ComponentResult MusicDeviceBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                                     AudioUnitElement element, void* outData, UInt32* ioSize)
{
    if (ioSize == nullptr)
        return paramErr;
    UInt32 size = 0;
    Boolean writable = false;
    const ComponentResult info = GetPropertyInfo(id, scope, element, size, writable);
    if (info != noErr)
        return info;
    if (outData == nullptr)
    {
        *ioSize = size;
        return noErr;
    }
    if (*ioSize < size)
        return paramErr;
    const ComponentResult result = GetProperty(id, scope, element, outData);
    if (result == noErr)
        *ioSize = size;
    return result;
}

ComponentResult MusicDeviceBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                                     AudioUnitElement element, const void* data, UInt32 size)
{
    if (data == nullptr)
        return paramErr;
    UInt32 expected = 0;
    Boolean writable = false;
    const ComponentResult info = GetPropertyInfo(id, scope, element, expected, writable);
    if (info != noErr)
        return info;
    // Because GetPropertyInfo computes this flag from the current state, it is also what blocks a
    // new format or slice limit while the unit is initialised.
    if (!writable)
        return kAudioUnitErr_PropertyNotWritable;
    return SetProperty(id, scope, element, data, size);
}

// Each argument travels in an intptr_t slot, which the two lambdas turn back into a 32-bit number
// or a pointer. The slot order in each case below is the calling contract with the host.
ComponentResult MusicDeviceBase::ComponentEntryDispatch(ComponentParameters* params, MusicDeviceBase* unit)
{
    if (params == nullptr)
        return paramErr;
    const intptr_t* a = params->params;
    const auto u32 = [a](int i) { return static_cast<UInt32>(a[i]); };
    const auto ptr = [a](int i) { return reinterpret_cast<void*>(a[i]); };
    // Answered before the null check on unit, so a host can ask what is supported without an
    // instance. The list has to be kept in step with the switch further down.
    if (params->what == kComponentCanDoSelect)
    {
        // Selectors are signed 16-bit values and the standard ones are negative, so the slot is
        // narrowed first: 65535 and -1 both become -1 and match the same case.
        switch (static_cast<SInt16>(a[0]))
        {
        case kComponentOpenSelect: case kComponentCloseSelect: case kComponentCanDoSelect: case kComponentVersionSelect:
        case kAudioUnitInitializeSelect: case kAudioUnitUninitializeSelect: case kAudioUnitGetPropertyInfoSelect:
        case kAudioUnitGetPropertySelect: case kAudioUnitSetPropertySelect: case kAudioUnitGetParameterSelect:
        case kAudioUnitSetParameterSelect: case kAudioUnitResetSelect: case kAudioUnitRenderSelect:
        case kMusicDeviceMIDIEventSelect: case kMusicDeviceSysExSelect: case kMusicDevicePrepareInstrumentSelect:
        case kMusicDeviceReleaseInstrumentSelect: case kMusicDeviceStartNoteSelect: case kMusicDeviceStopNoteSelect:
            return 1;
        }
        return 0;
    }
    if (unit == nullptr)
        return paramErr;
    if (params->paramCount > kComponentMaxParams)
        return paramErr;
    switch (params->what)
    {
    case kComponentCloseSelect:
        // Order matters: the subclass's Cleanup and PreDestructor are virtual and need the whole
        // object, so both run before delete. The unit pointer is dead once this returns.
        unit->DoCleanup();
        unit->PreDestructor();
        delete unit;
        return noErr;
    case kComponentVersionSelect:
        return unit->Version();
    case kAudioUnitInitializeSelect:
        return unit->DoInitialize();
    case kAudioUnitUninitializeSelect:
        unit->DoCleanup();
        return noErr;
    case kAudioUnitGetPropertyInfoSelect:
    {
        UInt32 size = 0;
        Boolean writable = false;
        const ComponentResult result = unit->GetPropertyInfo(u32(0), u32(1), u32(2), size, writable);
        if (result == noErr)
        {
            // Either output pointer may be null if the host wants just one of the answers; on an
            // error neither is written.
            if (auto* outSize = static_cast<UInt32*>(ptr(3))) *outSize = size;
            if (auto* outWritable = static_cast<Boolean*>(ptr(4))) *outWritable = writable;
        }
        return result;
    }
    case kAudioUnitGetPropertySelect:
        return unit->DispatchGetProperty(u32(0), u32(1), u32(2), ptr(3), static_cast<UInt32*>(ptr(4)));
    case kAudioUnitSetPropertySelect:
        return unit->DispatchSetProperty(u32(0), u32(1), u32(2), ptr(3), u32(4));
    case kAudioUnitGetParameterSelect:
    {
        auto* out = static_cast<Float32*>(ptr(3));
        if (out == nullptr) return paramErr;
        return unit->GetParameter(u32(0), u32(1), u32(2), *out);
    }
    case kAudioUnitSetParameterSelect:
        // The value slot holds a float inside an integer slot, so it goes through its own
        // conversion rather than u32, which would treat it as a whole number.
        return unit->SetParameter(u32(0), u32(1), u32(2), ComponentParamToFloat(a[3]), u32(4));
    case kAudioUnitResetSelect:
        return unit->Reset(u32(0), u32(1));
    case kAudioUnitRenderSelect:
        return unit->DoRender(static_cast<AudioUnitRenderActionFlags*>(ptr(0)), static_cast<const AudioTimeStamp*>(ptr(1)),
                              u32(2), u32(3), static_cast<AudioBufferList*>(ptr(4)));
    case kMusicDeviceMIDIEventSelect:
    {
        // Splits the status byte: 0x93 becomes kind 0x90 and channel 3. System messages split the
        // same way, so 0xF8 arrives as kind 0xF0 with 8 in the channel argument.
        const UInt32 status = u32(0);
        return unit->HandleMidiEvent(static_cast<UInt8>(status & 0xF0), static_cast<UInt8>(status & 0x0F),
                                     static_cast<UInt8>(u32(1)), static_cast<UInt8>(u32(2)), u32(3));
    }
    case kMusicDeviceSysExSelect:
        return unit->HandleSysEx(static_cast<const UInt8*>(ptr(0)), u32(1));
    case kMusicDevicePrepareInstrumentSelect:
        return unit->PrepareInstrument(u32(0));
    case kMusicDeviceReleaseInstrumentSelect:
        return unit->ReleaseInstrument(u32(0));
    case kMusicDeviceStartNoteSelect:
    {
        auto* noteId = static_cast<NoteInstanceID*>(ptr(2));
        auto* noteParams = static_cast<const MusicDeviceNoteParams*>(ptr(4));
        // StartNote takes both by reference, so null has to be stopped here; the note ID is the
        // slot through which an override can hand its new ID back to the host.
        if (noteId == nullptr || noteParams == nullptr) return paramErr;
        return unit->StartNote(u32(0), u32(1), *noteId, u32(3), *noteParams);
    }
    case kMusicDeviceStopNoteSelect:
        return unit->StopNote(u32(0), u32(1), u32(2));
    }
    return badComponentSelector;
}
