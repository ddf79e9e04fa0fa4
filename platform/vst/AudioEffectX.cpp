/*
 * Connects a VST-style engine object with its host in both directions. A host call enters through
 * the record's static dispatchEffect(), which finds the object and passes the opcode to
 * dispatcher(), whose switch calls the matching virtual operation. The defaults here mostly answer
 * 0, false or an empty text, so a derived class overrides what it supports. Requests the other way
 * go through callHost(), which hands the host the address of the record, so the record has to be
 * filled before the first request.
 */
#include "platform/vst/AudioEffectX.h"

#include <cstring>

namespace
{

// A host string is first written into a buffer of our own, larger than any answer
// a host gives, then copied cut to the caller's buffer.
constexpr int kHostTextSize = 256;

// The size must be at least 1, since one byte is kept for the terminator: a size of 64 copies at
// most 63 characters.
void CopyCut(char* target, const char* source, std::size_t size)
{
    const std::size_t length = strnlen(source, size - 1);
    std::memcpy(target, source, length);
    target[length] = 0;
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback host, std::int32_t numPrograms, std::int32_t numParams)
    : mHost(host)
{
    // Flags and the unique ID stay 0 until the setters fill them.
    std::memset(&mEffect, 0, sizeof mEffect);
    mEffect.magic = kEffectMagic;
    mEffect.dispatcher = &AudioEffectX::dispatchEffect;
    mEffect.numPrograms = numPrograms;
    mEffect.numParams = numParams;
    mEffect.numInputs = 1;
    mEffect.numOutputs = 2;
    mEffect.version = 1;
    mEffect.object = this;
    mHostVendor[0] = 0;
    // Comes after the record is filled, because the host receives its address with this request.
    // During construction virtual calls stay in the base class, so a derived override of
    // getHostVendorString() is not used here, and a host that calls back at once reaches the base
    // operations.
    if (mHost != nullptr)
        getHostVendorString(mHostVendor);
}

AudioEffectX::~AudioEffectX() = default;

// Static, so that its address fits the plain function pointer in the record; the object field
// leads back to the instance.
std::intptr_t AudioEffectX::dispatchEffect(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                           std::intptr_t value, void* ptr, float opt)
{
    if (effect == nullptr || effect->object == nullptr)
        return 0;
    return effect->object->dispatcher(opcode, index, value, ptr, opt);
}

std::intptr_t AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt)
{
    // The same pointer is text, a chunk or a record depending on the opcode; only the text cases
    // use it under this name.
    char* const text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        // The creator deletes the object afterwards.
        close();
        return 0;
    case effSetProgram:
        // Checked at full width before narrowing, so a huge value cannot shrink into a valid
        // program. With 16 programs, 0 to 15 pass and anything else is ignored.
        if (value >= 0 && value < mEffect.numPrograms)
            setProgram(static_cast<std::int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text != nullptr)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text != nullptr)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text != nullptr)
            getParameterName(index, text);
        return 0;
    case effGetVu:
        // Scales a level of 0 to 1 into an integer answer: 0.5 gives 16383, the fraction being
        // cut.
        return static_cast<std::intptr_t>(getVu() * 32767.0f);
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<std::int32_t>(value));
        return 0;
    case effMainsChanged:
        // One opcode carries both directions: a nonzero value resumes, zero suspends.
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effGetChunk:
        // Here ptr is where the address of the data is to be stored, whereas effSetChunk passes
        // the data itself with its size in value. A nonzero index means a preset in both.
        return ptr == nullptr ? 0 : getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return ptr == nullptr ? 0 : setChunk(ptr, static_cast<std::int32_t>(value), index != 0);
    case effProcessEvents:
        return ptr == nullptr ? 0 : processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The category travels in value and the program in index. The && binds tighter than the
        // conditional, so a null buffer answers 0 without calling the operation.
        return text != nullptr && getProgramNameIndexed(static_cast<std::int32_t>(value), index, text) ? 1 : 0;
    case effCopyProgram:
        return copyProgram(index) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        // The answer follows the synth flag, so isSynth() must be called before the host asks.
        return (mEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // Passed on unchanged rather than reduced to 0 or 1, because -1 has a meaning of its own.
        return text != nullptr ? canDo(text) : 0;
    case effSetViewPosition:
        return setViewPosition(index, static_cast<std::int32_t>(value)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    // The MIDI program queries pass ptr on even when it is null, so an override has to check it
    // before writing.
    case effGetMidiProgramName:
        return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram:
        return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiProgramCategory:
        return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
    case effHasMidiProgramsChanged:
        return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        return getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    default:
        return 0;
    }
}

// Writes silence, so the host does not play whatever the buffers held before: 512 frames clear
// 2048 bytes in each channel. The outputs array must have numOutputs entries; a null entry is
// skipped.
void AudioEffectX::processReplacing(float**, float** outputs, std::int32_t frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (std::int32_t channel = 0; channel < mEffect.numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void AudioEffectX::process(float**, float**, std::int32_t) {}

void AudioEffectX::setParameter(std::int32_t, float) {}

float AudioEffectX::getParameter(std::int32_t)
{
    return 0.0f;
}

// The value is set first, so a host that reads the parameter back during the notification gets the
// new one.
void AudioEffectX::setParameterAutomated(std::int32_t index, float value)
{
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffectX::canParameterBeAutomated(std::int32_t index)
{
    return index >= 0 && index < mEffect.numParams;
}

void AudioEffectX::setProgramName(char*) {}

// The dispatcher answers 0 for this opcode either way, so the host can judge by the buffer alone;
// the terminator makes it a valid empty text.
void AudioEffectX::getProgramName(char* name)
{
    name[0] = 0;
}

void AudioEffectX::getParameterLabel(std::int32_t, char* label)
{
    label[0] = 0;
}

void AudioEffectX::getParameterDisplay(std::int32_t, char* text)
{
    text[0] = 0;
}

void AudioEffectX::getParameterName(std::int32_t, char* text)
{
    text[0] = 0;
}

// Reports a size of 0 and leaves the caller's pointer unwritten, so the size has to be looked at
// first.
std::int32_t AudioEffectX::getChunk(void**, bool)
{
    return 0;
}

std::int32_t AudioEffectX::setChunk(void*, std::int32_t, bool)
{
    return 0;
}

bool AudioEffectX::getProgramNameIndexed(std::int32_t, std::int32_t, char*)
{
    return false;
}

bool AudioEffectX::copyProgram(std::int32_t)
{
    return false;
}

bool AudioEffectX::getOutputProperties(std::int32_t, VstPinProperties*)
{
    return false;
}

std::int32_t AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

std::intptr_t AudioEffectX::vendorSpecific(std::int32_t, std::intptr_t, void*, float)
{
    return 0;
}

std::int32_t AudioEffectX::canDo(char*)
{
    return 0;
}

std::int32_t AudioEffectX::getMidiProgramName(std::int32_t, MidiProgramName*)
{
    return 0;
}

// Answers -1 where its neighbours answer 0, as 0 could be taken for the first program.
std::int32_t AudioEffectX::getCurrentMidiProgram(std::int32_t, MidiProgramName*)
{
    return -1;
}

std::int32_t AudioEffectX::getMidiProgramCategory(std::int32_t, MidiProgramCategory*)
{
    return 0;
}

bool AudioEffectX::hasMidiProgramsChanged(std::int32_t)
{
    return false;
}

bool AudioEffectX::getMidiKeyName(std::int32_t, MidiKeyName*)
{
    return false;
}

bool AudioEffectX::setViewPosition(std::int32_t, std::int32_t)
{
    return false;
}

bool AudioEffectX::beginEdit(std::int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(std::int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

// The width travels in the index argument and the height in value.
bool AudioEffectX::sizeWindow(std::int32_t width, std::int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    char answer[kHostTextSize] = {};
    // Text in the buffer counts as an answer even when the host returns 0. The buffer starts
    // zeroed, so without a host the result is false and an empty text.
    const bool known = callHost(audioMasterGetVendorString, 0, 0, answer) != 0 || answer[0] != 0;
    CopyCut(text, answer, kVstMaxVendorStrLen);
    return known;
}

bool AudioEffectX::getHostProductString(char* text)
{
    char answer[kHostTextSize] = {};
    const bool known = callHost(audioMasterGetProductString, 0, 0, answer) != 0 || answer[0] != 0;
    CopyCut(text, answer, kVstMaxProductStrLen);
    return known;
}

VstTimeInfo* AudioEffectX::getTimeInfo(std::int32_t filter)
{
    // The host's integer answer is itself the address, and 0 becomes null, so callers must test it
    // before reading.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as accepted; other nonzero answers give false.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

void AudioEffectX::wantEvents(std::int32_t filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

std::int32_t AudioEffectX::getMasterVersion()
{
    if (mHost == nullptr)
        return 1;
    const std::intptr_t version = callHost(audioMasterVersion);
    // A host that answers 0 is treated like no host at all, as version 1.
    return version == 0 ? 1 : static_cast<std::int32_t>(version);
}

std::intptr_t AudioEffectX::callHost(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt)
{
    if (mHost == nullptr)
        return 0;
    // The record's address tells the host which instance is calling; it stays the same for the
    // object's whole life, as copying is disabled.
    return mHost(&mEffect, opcode, index, value, ptr, opt);
}

// Touches only the given bits: clearing effFlagsCanReplacing (16) in 272 leaves 256, the synth
// flag.
void AudioEffectX::setFlag(std::int32_t flag, bool state)
{
    if (state)
        mEffect.flags |= flag;
    else
        mEffect.flags &= ~flag;
}
