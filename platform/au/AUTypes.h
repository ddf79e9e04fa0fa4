// The audio-unit music-device boundary as this project uses it: component
// dispatch, scopes, properties, stream formats, buffer lists, time stamps,
// parameters, host callbacks, events and the editor view. A host and a
// component compile against the same header; everything that crosses the
// boundary is a plain structure or a pointer-sized value.
#pragma once

#include "platform/cf/PropertyList.h"

#include <cstdint>
#include <cstring>

typedef std::uint8_t UInt8;
typedef std::int16_t SInt16;
typedef std::uint16_t UInt16;
typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;
typedef std::int64_t SInt64;
typedef std::uint64_t UInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;
typedef std::int32_t OSStatus;
typedef std::uint32_t OSType;
// Wide enough for any answer a dispatcher gives back.
typedef long ComponentResult;

// The big-endian value of a four-letter code: kFourCC("aumu").
constexpr OSType kFourCC(const char (&code)[5])
{
    return (static_cast<OSType>(static_cast<UInt8>(code[0])) << 24) | (static_cast<OSType>(static_cast<UInt8>(code[1])) << 16)
         | (static_cast<OSType>(static_cast<UInt8>(code[2])) << 8) | static_cast<OSType>(static_cast<UInt8>(code[3]));
}

// ---- errors --------------------------------------------------------------
enum : OSStatus
{
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    badComponentSelector = static_cast<OSStatus>(0x80008002u),
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_Initialized = -10849
};

// ---- components ----------------------------------------------------------
struct ComponentDescription
{
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// Arguments travel in order, one pointer-sized slot each; floats are stored
// bit for bit in the low 32 bits of their slot (ComponentParamFloat).
constexpr int kComponentMaxParams = 8;
struct ComponentParameters
{
    SInt16 what;
    UInt16 paramCount;
    intptr_t params[kComponentMaxParams];
};

inline intptr_t ComponentParamFloat(Float32 value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<intptr_t>(bits);
}

inline Float32 ComponentParamToFloat(intptr_t slot)
{
    const auto bits = static_cast<UInt32>(slot);
    Float32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct ComponentInstanceRecord;
typedef ComponentInstanceRecord* ComponentInstance;
typedef ComponentResult (*ComponentEntryProc)(ComponentParameters* params, void* storage);

// One open instance: the component's entry, the storage it keeps and the
// description it was opened as. The host owns the record.
struct ComponentInstanceRecord
{
    ComponentEntryProc entry;
    void* storage;
    ComponentDescription description;
};

inline void SetComponentInstanceStorage(ComponentInstance instance, void* storage) { instance->storage = storage; }
inline void* GetComponentInstanceStorage(ComponentInstance instance) { return instance->storage; }

enum : SInt16
{
    kComponentOpenSelect = -1,   // params: ComponentInstance
    kComponentCloseSelect = -2,  // params: ComponentInstance
    kComponentCanDoSelect = -3,  // params: SInt16 selector
    kComponentVersionSelect = -4
};

// ---- audio units ---------------------------------------------------------
typedef ComponentInstance AudioUnit;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;

enum : AudioUnitScope
{
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2
};

enum : SInt16
{
    kAudioUnitInitializeSelect = 1,
    kAudioUnitUninitializeSelect = 2,
    kAudioUnitGetPropertyInfoSelect = 3, // id, scope, element, UInt32* size, Boolean* writable
    kAudioUnitGetPropertySelect = 4,     // id, scope, element, void* data, UInt32* ioSize
    kAudioUnitSetPropertySelect = 5,     // id, scope, element, const void* data, UInt32 size
    kAudioUnitGetParameterSelect = 6,    // id, scope, element, Float32* value
    kAudioUnitSetParameterSelect = 7,    // id, scope, element, Float32 value, UInt32 offset
    kAudioUnitResetSelect = 9,           // scope, element
    kAudioUnitRenderSelect = 14,         // flags*, const AudioTimeStamp*, bus, frames, AudioBufferList*
    kMusicDeviceMIDIEventSelect = 0x0101,        // status, data1, data2, offset
    kMusicDeviceSysExSelect = 0x0102,            // const UInt8*, UInt32 length
    kMusicDevicePrepareInstrumentSelect = 0x0103,
    kMusicDeviceReleaseInstrumentSelect = 0x0104,
    kMusicDeviceStartNoteSelect = 0x0105,        // instrument, group, NoteInstanceID*, offset, const MusicDeviceNoteParams*
    kMusicDeviceStopNoteSelect = 0x0106          // group, NoteInstanceID, offset
};

enum : AudioUnitPropertyID
{
    kAudioUnitProperty_ClassInfo = 0,             // global, CFPropertyListRef
    kAudioUnitProperty_StreamFormat = 8,          // input/output, AudioStreamBasicDescription
    kAudioUnitProperty_ElementCount = 11,         // any scope, UInt32
    kAudioUnitProperty_Latency = 12,              // global, Float64 seconds
    kAudioUnitProperty_SupportedNumChannels = 13, // global, AUChannelInfo[]
    kAudioUnitProperty_MaximumFramesPerSlice = 14,// global, UInt32
    kAudioUnitProperty_ParameterList = 3,         // any scope, AudioUnitParameterID[]
    kAudioUnitProperty_ParameterInfo = 4,         // scope, element = parameter id, AudioUnitParameterInfo
    kAudioUnitProperty_GetUIComponentList = 18,   // global, ComponentDescription[]
    kAudioUnitProperty_HostCallbacks = 27         // global, HostCallbackInfo
};

enum : UInt32
{
    kAudioFormatLinearPCM = kFourCC("lpcm"),
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsNonInterleaved = 1u << 5
};

struct AudioStreamBasicDescription
{
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

// The canonical format: 32-bit float, one buffer per channel.
inline AudioStreamBasicDescription AUCanonicalFormat(Float64 sampleRate, UInt32 channels)
{
    AudioStreamBasicDescription f{};
    f.mSampleRate = sampleRate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
    f.mBytesPerPacket = 4;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = 4;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    return f;
}

struct AudioBuffer
{
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

constexpr UInt32 kAudioBufferListCapacity = 8;
struct AudioBufferList
{
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[kAudioBufferListCapacity];
};

struct SMPTETime
{
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType; // 0 24 fps, 1 25, 2 30 drop, 3 30, 4 29.97, 5 29.97 drop
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

enum : UInt32
{
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampSMPTETimeValid = 1u << 3
};

struct AudioTimeStamp
{
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};

enum : AudioUnitRenderActionFlags
{
    kAudioUnitRenderAction_OutputIsSilence = 0x10
};

struct AUChannelInfo
{
    SInt16 inChannels;
    SInt16 outChannels;
};

enum : UInt32
{
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
    kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
    kAudioUnitParameterFlag_IsReadable = 1u << 30,
    kAudioUnitParameterFlag_IsWritable = 1u << 31
};

struct AudioUnitParameterInfo
{
    char name[52];
    CFStringRef cfNameString; // owned by the unit; valid while it lives
    UInt32 unit;
    Float32 minValue;
    Float32 maxValue;
    Float32 defaultValue;
    UInt32 flags;
};

struct AudioUnitParameter
{
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

// Host callbacks, called by the unit on its render thread. A null procedure
// means the host does not offer that information.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* hostUserData, Float64* currentBeat, Float64* currentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* hostUserData, UInt32* deltaSampleOffsetToNextBeat,
                                                        Float32* timeSigNumerator, UInt32* timeSigDenominator,
                                                        Float64* currentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* hostUserData, Boolean* isPlaying, Boolean* transportStateChanged,
                                                   Float64* currentSampleInTimeLine, Boolean* isCycling,
                                                   Float64* cycleStartBeat, Float64* cycleEndBeat);

struct HostCallbackInfo
{
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
};

typedef UInt32 MusicDeviceInstrumentID;
typedef UInt32 MusicDeviceGroupID;
typedef UInt32 NoteInstanceID;
struct MusicDeviceNoteParams
{
    UInt32 argCount;
    Float32 mPitch;
    Float32 mVelocity;
};

// ---- events --------------------------------------------------------------
typedef UInt32 AudioUnitEventType;
enum : AudioUnitEventType
{
    kAudioUnitEvent_ParameterValueChange = 0,
    kAudioUnitEvent_BeginParameterChangeGesture = 1,
    kAudioUnitEvent_EndParameterChangeGesture = 2
};

struct AudioUnitEvent
{
    AudioUnitEventType mEventType;
    AudioUnitParameter mParameter;
};

// ---- editor view ---------------------------------------------------------
// The host's window: its native (X11) window id and its content bounds.
struct HostWindowRecord
{
    uintptr_t nativeWindow;
    SInt32 contentLeft;
    SInt32 contentTop;
    SInt32 contentWidth;
    SInt32 contentHeight;
};
typedef HostWindowRecord* WindowRef;

// The pane a view occupies inside the host's window; the host reads its size
// after creation to fit the window around it.
struct ControlRecord
{
    WindowRef window;
    Float32 x;
    Float32 y;
    SInt32 width;
    SInt32 height;
};
typedef ControlRecord* ControlRef;

struct Float32Point
{
    Float32 x;
    Float32 y;
};

struct Rect
{
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

typedef ComponentInstance AudioUnitCarbonView;
typedef UInt32 AudioUnitCarbonViewEventID;
enum : AudioUnitCarbonViewEventID
{
    kAudioUnitCarbonViewEvent_MouseDownInControl = 0,
    kAudioUnitCarbonViewEvent_MouseUpInControl = 1
};
typedef void (*AudioUnitCarbonViewEventListener)(void* userData, AudioUnitCarbonView view,
                                                 const AudioUnitParameter* parameter,
                                                 AudioUnitCarbonViewEventID event, const void* eventParam);

enum : SInt16
{
    // AudioUnit, WindowRef, ControlRef parent, const Float32Point* location,
    // const Float32Point* size, ControlRef* outControl
    kAudioUnitCarbonViewCreateSelect = 1,
    // AudioUnitCarbonViewEventListener, void* userData
    kAudioUnitCarbonViewSetEventListenerSelect = 2
};

inline void GetWindowContentBounds(WindowRef window, Rect* bounds)
{
    bounds->left = static_cast<SInt16>(window->contentLeft);
    bounds->top = static_cast<SInt16>(window->contentTop);
    bounds->right = static_cast<SInt16>(window->contentLeft + window->contentWidth);
    bounds->bottom = static_cast<SInt16>(window->contentTop + window->contentHeight);
}
