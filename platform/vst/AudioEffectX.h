// The base class of a VST-style engine object: the effect record a host holds,
// the dispatcher that turns host opcodes into virtual operations, and the host
// requests an engine makes through its callback (automation, time information,
// outgoing MIDI, display refresh, edit gestures, window size, host strings).
//
// Closing (effClose) calls close() and nothing else: the object is deleted by
// whoever created it, never by the dispatcher.
//
// Framework-free; every operation may be called from any thread, as the engine
// on top of it allows.
#pragma once

#include "platform/vst/VstTypes.h"

#include <cstdint>

class AudioEffectX;

// The dispatcher entry of the effect record.
using AEffectDispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                std::intptr_t value, void* ptr, float opt);

// The record a host is given for one engine object. `object` leads back to it.
struct AEffect
{
    std::int32_t magic;  // kEffectMagic
    AEffectDispatcherProc dispatcher;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;  // effFlags*
    std::int32_t uniqueID;
    std::int32_t version;
    AudioEffectX* object;
};

// 'VstP', the first field of every effect record.
constexpr std::int32_t kEffectMagic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';

// Flags of AEffect::flags.
enum : std::int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
};

// Dispatcher opcodes served by the base, besides effClose and effProcessEvents.
enum : std::int32_t
{
    effOpen = 0,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effGetChunk = 23,
    effSetChunk = 24,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effSetViewPosition = 55,
    effGetVstVersion = 58,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
};

// Plug-in categories answered to effGetPlugCategory.
enum : std::int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Flags of VstPinProperties::flags.
enum : std::int32_t
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
};

// Sizes of the text buffers a host hands over.
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxNameLen = 64;
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;

// One output (or input) pin as effGetOutputProperties describes it.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    std::int32_t flags;  // kVstPinIs*
    std::int32_t arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
};

// Records of the MIDI program queries; the engines built here answer them without
// reading them.
struct MidiProgramName;
struct MidiProgramCategory;
struct MidiKeyName;

class AudioEffectX
{
public:
    // `host` may be null (then every host request answers 0 and sends nothing).
    AudioEffectX(audioMasterCallback host, std::int32_t numPrograms, std::int32_t numParams);
    virtual ~AudioEffectX();

    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    // The record handed to the host; its dispatcher leads back to dispatcher().
    AEffect* getAeffect() { return &mEffect; }
    // Maps one host opcode onto the virtual operations below. Unknown opcodes
    // answer 0.
    std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);

    // --- Operations a host reaches through the dispatcher (defaults do little). ---
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { mSampleRate = rate; }
    virtual void setBlockSize(std::int32_t size) { mBlockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, std::int32_t frames);
    virtual void process(float** inputs, float** outputs, std::int32_t frames);
    virtual void setParameter(std::int32_t index, float value);
    virtual float getParameter(std::int32_t index);
    // Sets the parameter, then reports it to the host (audioMasterAutomate).
    virtual void setParameterAutomated(std::int32_t index, float value);
    virtual bool canParameterBeAutomated(std::int32_t index);
    virtual void setProgram(std::int32_t program) { mCurProgram = program; }
    virtual std::int32_t getProgram() { return mCurProgram; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(std::int32_t index, char* label);
    virtual void getParameterDisplay(std::int32_t index, char* text);
    virtual void getParameterName(std::int32_t index, char* text);
    virtual std::int32_t getChunk(void** data, bool isPreset);
    virtual std::int32_t setChunk(void* data, std::int32_t size, bool isPreset);
    virtual float getVu() { return 0.0f; }
    virtual bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text);
    virtual bool copyProgram(std::int32_t destination);
    virtual bool getOutputProperties(std::int32_t index, VstPinProperties* properties);
    virtual std::int32_t processEvents(VstEvents* events);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual std::int32_t getVendorVersion() { return 0; }
    virtual std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr, float opt);
    // 1 supported, -1 not supported, 0 unknown.
    virtual std::int32_t canDo(char* text);
    virtual std::int32_t getVstVersion() { return 2400; }
    virtual std::int32_t getMidiProgramName(std::int32_t channel, MidiProgramName* name);
    virtual std::int32_t getCurrentMidiProgram(std::int32_t channel, MidiProgramName* name);
    virtual std::int32_t getMidiProgramCategory(std::int32_t channel, MidiProgramCategory* category);
    virtual bool hasMidiProgramsChanged(std::int32_t channel);
    virtual bool getMidiKeyName(std::int32_t channel, MidiKeyName* name);
    virtual bool setViewPosition(std::int32_t x, std::int32_t y);

    // --- Requests to the host. ---
    // audioMasterBeginEdit / audioMasterEndEdit with the parameter index.
    virtual bool beginEdit(std::int32_t index);
    virtual bool endEdit(std::int32_t index);
    // audioMasterSizeWindow.
    virtual bool sizeWindow(std::int32_t width, std::int32_t height);
    // audioMasterGetVendorString / audioMasterGetProductString into `text`
    // (at least kVstMaxVendorStrLen bytes); false (and an empty text) when the
    // host answers nothing.
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    // audioMasterGetTime with the wanted flags; null when the host has no time
    // information.
    VstTimeInfo* getTimeInfo(std::int32_t filter);
    // audioMasterProcessEvents: MIDI out to the host.
    bool sendVstEventsToHost(VstEvents* events);
    // audioMasterWantMidi.
    void wantEvents(std::int32_t filter = 1);
    // audioMasterUpdateDisplay.
    bool updateDisplay();
    // audioMasterVersion; 1 without a host.
    std::int32_t getMasterVersion();

    // --- What the record announces. ---
    void setNumInputs(std::int32_t count) { mEffect.numInputs = count; }
    void setNumOutputs(std::int32_t count) { mEffect.numOutputs = count; }
    void setUniqueID(std::int32_t id) { mEffect.uniqueID = id; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
    void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void setEditor(bool state) { setFlag(effFlagsHasEditor, state); }

    float getSampleRate() const { return mSampleRate; }
    std::int32_t getBlockSize() const { return mBlockSize; }
    std::int32_t getNumPrograms() const { return mEffect.numPrograms; }
    std::int32_t getNumParams() const { return mEffect.numParams; }
    audioMasterCallback getHostCallback() const { return mHost; }
    // The host's vendor string as it was answered at creation ("" without one).
    const char* getHostVendorAtCreation() const { return mHostVendor; }

protected:
    // The host callback, or 0 without a host.
    std::intptr_t callHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f);

    float mSampleRate = 44100.0f;
    std::int32_t mBlockSize = 1024;
    std::int32_t mCurProgram = 0;

private:
    static std::intptr_t dispatchEffect(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                        std::intptr_t value, void* ptr, float opt);
    void setFlag(std::int32_t flag, bool state);

    audioMasterCallback mHost;
    AEffect mEffect;
    char mHostVendor[kVstMaxVendorStrLen];
};
