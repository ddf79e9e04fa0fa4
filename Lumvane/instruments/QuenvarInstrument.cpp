/*
 * Connects macros, presets and MIDI to the engine behind mPlugin, which may be null, in which case
 * engine calls are skipped. Macro numbers are translated through mMapping, where a negative entry
 * means unmapped. Rendering runs in slices: processBlock passes each slice its MIDI through
 * sendEvent, which returns front-end controllers to IInstrumentMidi and dispatches the rest to the
 * engine, and then renders the slice into the output. Selecting a preset also refreshes mBaseTune,
 * which the derived slots pass into their tune calculation.
 */
#include "Lumvane/instruments/QuenvarInstrument.h"

#include "Lumvane/presets/CQPreset.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNameBufferSize = 256;

bool isMacro(int param)
{
    return param >= 0 && param < CQuenvarInstrument::kNumMacros;
}

// A controller that stays with the MIDI front end: every controller but the
// sustain pedal (64) and the channel-mode messages (120..127).
bool staysWithFrontEnd(const juce::uint8* data, int size)
{
    // The size test comes first because the controller number is read from data[1]; masking the
    // low four bits accepts any channel.
    if (size < 2 || (data[0] & 0xF0) != 0xB0)
        return false;
    const int controller = data[1];
    return controller != 64 && controller <= 119;
}

// A name the engine writes into a 256-byte buffer: UTF-8 when it is valid UTF-8,
// else Latin-1. An engine that leaves out the terminator is cut at the buffer's end.
template <typename Ask>
juce::String askName(IQuenvarPlugin* plugin, Ask ask)
{
    // The callers' lambdas use mPlugin unchecked, so `ask` must not run without an engine.
    if (plugin == nullptr)
        return {};
    char name[kNameBufferSize];
    // An engine that writes nothing thus yields an empty name.
    name[0] = '\0';
    ask(name);
    name[kNameBufferSize - 1] = '\0';
    if (juce::CharPointer_UTF8::isValidString(name, kNameBufferSize))
        return juce::String::fromUTF8(name);
    juce::String latin1;
    // Latin-1 bytes equal their code points: a lone 0xE9 becomes U+00E9. Going through unsigned
    // char keeps bytes above 127 from turning negative where char is signed.
    for (const char* c = name; *c != '\0'; ++c)
        latin1 += static_cast<juce::juce_wchar>(static_cast<unsigned char>(*c));
    return latin1;
}

} // namespace

CQuenvarInstrument::CQuenvarInstrument()
{
    // Zeros point every macro at engine parameter 0, since only negative entries mean unmapped;
    // CPluginProxy's constructor then stores its own defaults.
    const int none[kNumMacros] = {};
    storeMapping(none);
}

void CQuenvarInstrument::storeMapping(const int* mapping)
{
    // Each entry is stored on its own, so a concurrent reader may see old and new entries side by
    // side.
    for (int i = 0; i < kNumMacros; ++i)
        mMapping[i].store(mapping[i], std::memory_order_relaxed);
}

CQuenvarInstrument::~CQuenvarInstrument()
{
    if (mPlugin != nullptr)
    {
        // The member is cleared before the close, so a call coming back into this object meanwhile
        // finds no engine. A derived class that owns its engine, such as CHalcynEx, has already
        // set mPlugin to null and skips this.
        IQuenvarPlugin* plugin = mPlugin;
        mPlugin = nullptr;
        plugin->dispatch(effClose, 0, 0, plugin, 0.0f);
    }
}

int CQuenvarInstrument::loadPlugin(const char* fileName, audioMasterCallback hostCallback)
{
    return loadEngineBundle(fileName, hostCallback, mBundle, mPlugin);
}

void CQuenvarInstrument::setSampleRate(float rate)
{
    CEngineHost::setSampleRate(rate);
    if (mPlugin != nullptr)
        mPlugin->setSampleRate(rate);
}

void CQuenvarInstrument::setParameter(int param, float value)
{
    if (!isMacro(param) || mPlugin == nullptr)
        return;
    // Read once, so the test and the call use the same entry even if another thread remaps the
    // macro in between.
    const int engineParam = mMapping[param];
    if (engineParam >= 0)
        mPlugin->setParameter(engineParam, value);
}

float CQuenvarInstrument::getParameter(int param)
{
    if (!isMacro(param) || mPlugin == nullptr)
        return 0.0f;
    const int engineParam = mMapping[param];
    // An unmapped macro reads as 0, which the caller cannot tell from a real value of 0.
    return engineParam < 0 ? 0.0f : mPlugin->getParameter(engineParam);
}

int CQuenvarInstrument::getNumParameters()
{
    return mPlugin != nullptr ? mPlugin->getNumParameters() : 0;
}

int CQuenvarInstrument::isParameterPertinent(int index)
{
    return mPlugin != nullptr ? mPlugin->isParameterPertinent(index) : 0;
}

juce::String CQuenvarInstrument::getParameterName(int index, bool isEngineIndex)
{
    if (!isEngineIndex)
    {
        // A macro index is replaced by its engine index; unmapped or out-of-range macros answer
        // "none". An engine index is passed on without a range check here.
        index = isMacro(index) ? getMapping(index) : -1;
        if (index < 0)
            return "none";
    }
    return askName(mPlugin, [&](char* name) { mPlugin->getParameterName(index, name); });
}

juce::String CQuenvarInstrument::getParameterLongName(int index, bool isEngineIndex)
{
    if (!isEngineIndex)
    {
        index = isMacro(index) ? getMapping(index) : -1;
        if (index < 0)
            return "none";
    }
    return askName(mPlugin, [&](char* name) { mPlugin->getParameterLongName(index, name); });
}

void CQuenvarInstrument::associateParameter(int param, int engineParam)
{
    if (!isMacro(param))
        return;
    // Any negative number is stored as -1. An index past the engine's last parameter leaves the
    // old mapping in place, and without an engine only unmapping works.
    if (engineParam < 0)
        mMapping[param] = -1;
    else if (isEngineParameter(engineParam))
        mMapping[param] = engineParam;
}

bool CQuenvarInstrument::isEngineParameter(int index)
{
    return mPlugin != nullptr && index >= 0 && index < mPlugin->getNumParameters();
}

bool CQuenvarInstrument::isInEngineStore(int bank, int subBank, int preset)
{
    if (mPlugin == nullptr || bank < 0 || subBank < 0 || preset < 0)
        return false;
    // The order matters: each index is checked before it is used to ask for the count one level
    // down.
    return bank < mPlugin->getNbBank() && subBank < mPlugin->getNbSubbank(bank)
        && preset < mPlugin->getNbPreset(bank, subBank);
}

void CQuenvarInstrument::setPreset(CQPreset* preset)
{
    if (preset == nullptr || mPlugin == nullptr)
        return;
    int bank = 0, subBank = 0, index = 0;
    preset->getPresetIndexes(bank, subBank, index);
    if (isInEngineStore(bank, subBank, index))
        mPlugin->setPreset(bank, subBank, index);
    // Read after the program change, so it picks up the new preset's tuning. With
    // ETune::kAroundBase, a base of 0.55 and a general tune of 0.6 give 0.6 - 0.5 + 0.55 = 0.65.
    mBaseTune = getGeneralTune();
    adaptProgramFor(*preset);
}

// Uses mPlugin unchecked; setPreset has already returned when it is null.
void CQuenvarInstrument::adaptProgramFor(const CQPreset& preset)
{
    // Types whose programs also respond to aftertouch.
    static constexpr int kAftertouchTypes[] = {1, 2, 3, 5, 6, 9, 10}; // Bass Pad Lead FM Brass Strings Guitar
    const juce::String& type = preset.getAttribute(sFieldsNames[lumvane::vocabulary::kPresetType]);
    bool aftertouch = false;
    // The numbers are positions in sTypes, so reordering that table changes which types match. A
    // type matching none leaves aftertouch false.
    for (const int t : kAftertouchTypes)
        aftertouch = aftertouch || type == sTypes[static_cast<std::size_t>(t)];
    mPlugin->adaptCurrentProgram(true, aftertouch);
}

bool CQuenvarInstrument::isBankFactory(int bank)
{
    return mPlugin != nullptr && mPlugin->isBankFactory(bank);
}

int CQuenvarInstrument::getNbBank()
{
    return mPlugin != nullptr ? mPlugin->getNbBank() : 0;
}

int CQuenvarInstrument::getNbSubbank(int bank)
{
    return mPlugin != nullptr ? mPlugin->getNbSubbank(bank) : 0;
}

int CQuenvarInstrument::getNbPreset(int bank, int subBank)
{
    return mPlugin != nullptr ? mPlugin->getNbPreset(bank, subBank) : 0;
}

juce::String CQuenvarInstrument::getBankName(int bank)
{
    return askName(mPlugin, [&](char* name) { mPlugin->getBankName(name, bank); });
}

juce::String CQuenvarInstrument::getSubbankName(int bank, int subBank)
{
    return askName(mPlugin, [&](char* name) { mPlugin->getSubbankName(name, bank, subBank); });
}

juce::String CQuenvarInstrument::getPresetName(int bank, int subBank, int preset)
{
    return askName(mPlugin, [&](char* name) { mPlugin->getPresetName(name, bank, subBank, preset); });
}

// Without an engine both arguments keep their values, so the caller must initialise them.
void CQuenvarInstrument::getPolyphony(int& voices, bool& unison)
{
    if (mPlugin != nullptr)
        mPlugin->getPolyphony(voices, unison);
}

bool CQuenvarInstrument::isFullPluginPresent()
{
    return false;
}

void CQuenvarInstrument::openFullPluginWindow() {}

long CQuenvarInstrument::dispatch(long opcode, long index, long value, void* ptr, float opt)
{
    // Resource maps have no meaning here: every call goes straight to the engine.
    return mPlugin != nullptr ? mPlugin->dispatch(opcode, index, value, ptr, opt) : 0;
}

void CQuenvarInstrument::process(float** inputs, float** outputs, long frames)
{
    if (mPlugin != nullptr)
        mPlugin->process(inputs, outputs, frames);
}

void CQuenvarInstrument::sendVstEvent(juce::MidiMessage& message, int deltaFrames, IInstrumentMidi& midi)
{
    // The message's time stamp is taken as its sample position, which matters only for controllers
    // handed back to the front end; the engine gets deltaFrames.
    sendEvent(message.getRawData(), message.getRawDataSize(), static_cast<int>(message.getTimeStamp()), deltaFrames,
              midi);
}

void CQuenvarInstrument::sendEvent(const juce::uint8* data, int size, int samplePosition, int deltaFrames,
                                   IInstrumentMidi& midi)
{
    if (size <= 0)
        return;
    if (staysWithFrontEnd(data, size))
    {
        // A two-byte controller message gets the value 0.
        juce::MidiMessage controller(data[0], data[1], size > 2 ? data[2] : 0, static_cast<double>(samplePosition));
        midi.processControlEvent(controller);
        return;
    }

    VstMidiEvent event {};
    event.type = kVstMidiType;
    event.byteSize = 24;
    event.deltaFrames = deltaFrames;
    // At most three bytes are copied; a shorter message leaves zeros behind it.
    std::memcpy(event.midiData, data, static_cast<std::size_t>(std::min(size, 3)));

    VstEvents events {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    events.events[1] = nullptr;
    // Both structures live on this stack frame, so the pointers hold only during the call.
    dispatch(effProcessEvents, 0, 0, &events, 0.0f);
}

void CQuenvarInstrument::releaseHeldNotes(IInstrumentMidi& midi)
{
    // Cleared before sending, so a request raised meanwhile is kept for the next block.
    mReleasePending = false;
    for (int channel = 0; channel < 16; ++channel)
    {
        const juce::uint8 status = static_cast<juce::uint8>(0xB0 | channel);
        const juce::uint8 pedalUp[3] = {status, 64, 0};
        const juce::uint8 allNotesOff[3] = {status, 123, 0};
        // The pedal goes up first, since notes it sustains would outlast the all-notes-off.
        // Controllers 64 and 123 both pass staysWithFrontEnd, so they reach the engine.
        sendEvent(pedalUp, 3, 0, 0, midi);
        sendEvent(allNotesOff, 3, 0, 0, midi);
    }
}

void CQuenvarInstrument::processBlock(const juce::AudioSampleBuffer&, juce::AudioSampleBuffer& output,
                                      bool accumulate, IInstrumentMidi& midi)
{
    const int n = output.getNumSamples();
    // Returning here leaves a pending release for the next usable block.
    if (n <= 0 || output.getNumChannels() < 2)
        return;
    // Done before the block's own messages, so that notes starting in this block are not cut off.
    if (mReleasePending)
        releaseHeldNotes(midi);

    // Zeroed so that without an engine, when process does nothing, silence is written or added.
    float left[kSliceFrames] = {};
    float right[kSliceFrames] = {};
    float* outputs[2] = {left, right};

    const juce::MidiBuffer& messages = midi.getInstrumentMidi();
    // Both lambdas advance this one iterator, so each message is sent once and in time order.
    auto next = messages.begin();
    const auto end = messages.end();

    // Messages before `limit` at their frame within the slice starting at `start`
    // (a message before the block goes at frame 0).
    auto sendBefore = [&](int limit, int start) {
        for (; next != end; ++next)
        {
            const juce::MidiMessageMetadata m = *next;
            if (m.samplePosition >= limit)
                break;
            // With slices of, say, 32 frames, position 70 falls in the slice starting at 64 and
            // gets frame 6.
            sendEvent(m.data, m.numBytes, m.samplePosition, std::max(m.samplePosition - start, 0), midi);
        }
    };
    // Every remaining message at `deltaFrames`.
    auto sendRest = [&](int deltaFrames) {
        // Catches messages placed at or after the block's end, which no slice limit lets through.
        for (; next != end; ++next)
        {
            const juce::MidiMessageMetadata m = *next;
            sendEvent(m.data, m.numBytes, m.samplePosition, deltaFrames, midi);
        }
    };
    auto render = [&](int start, int frames) {
        process(nullptr, outputs, frames);
        for (int channel = 0; channel < 2; ++channel)
        {
            // Either way only the first two output channels are touched.
            if (accumulate)
                output.addFrom(channel, start, outputs[channel], frames);
            else
                output.copyFrom(channel, start, outputs[channel], frames);
        }
    };

    // With slices of 32, a block of 100 frames gives 3 whole slices and a remainder of 4.
    const int wholeSlices = n / kSliceFrames;
    const int remainder = n - kSliceFrames * wholeSlices;
    for (int k = 0; k < wholeSlices; ++k)
    {
        const int start = kSliceFrames * k;
        sendBefore(start + kSliceFrames, start);
        // Only when no shorter slice follows; otherwise that one sends the rest, at its own last
        // frame.
        if (k == wholeSlices - 1 && remainder == 0)
            sendRest(kSliceFrames - 1);
        render(start, kSliceFrames);
    }
    if (remainder > 0)
    {
        const int start = kSliceFrames * wholeSlices;
        sendBefore(n, start);
        sendRest(remainder - 1);
        render(start, remainder);
    }
}
