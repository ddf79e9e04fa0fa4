#include "Lumvane/midi/CMidiManager.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/XmlSupport.h"
#include "platform/dialogs/Dialogs.h"

#include <cstdlib>
#include <vector>

namespace {

// What a controller keyboard of the family answers to out of the box: {CC, parameter}.
constexpr int kDefaultMapping[][2] = {
    {7, 0},    {74, 1},   {71, 2},   {93, 9},   {91, 10},  {73, 11},  {75, 12},
    {79, 13},  {72, 14},  {20, 36},  {21, 35},  {22, 18},  {23, 19},  {24, 20},
    {25, 21},  {104, 27}, {105, 28}, {106, 29}, {107, 30}, {112, 37}, {113, 38},
};

constexpr int kEventBytes = 16; // room one short message takes in a MIDI buffer

const juce::Identifier kTagRoot("TessmoorMidi");
const juce::Identifier kTagCC("CC");

// An integer attribute of the mapping file, `fallback` when it is missing or is
// not a plain decimal integer of at most six digits.
int readIntAttribute(const juce::XmlElement& element, const juce::Identifier& name, int fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    const juce::String text = element.getStringAttribute(name).trim();
    const char* c = text.toRawUTF8();
    const bool negative = *c == '-';
    if (negative)
        ++c;
    int value = 0, digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c, ++digits)
    {
        if (digits == 6)
            return fallback;
        value = value * 10 + (*c - '0');
    }
    if (digits == 0 || *c != '\0')
        return fallback;
    return negative ? -value : value;
}

bool isKnownParameter(int param) { return param >= 0 && param < CMidiManager::kNumParameters; }

bool isKnownController(int cc) { return cc >= -1 && cc <= 127; }

} // namespace

class CMidiManager::CEventMessage : public juce::Message
{
public:
    CEventMessage(int type, int a, int b) : mType(type), mA(a), mB(b) {}
    const int mType, mA, mB;
};

CMidiManager::CMidiManager(AudioFilterBase* filter) : mMapper(filter, nullptr)
{
    mOutput.ensureSize(kOutputBytes);
    for (std::atomic<int>& p : mParameterOf)
        p.store(-1, std::memory_order_relaxed);
    for (int& v : mLastValues)
        v = -1;
    startTimer(kTimerIntervalMs);
}

CMidiManager::~CMidiManager() { stopTimer(); }

int CMidiManager::packEvent(int type, int a, int b)
{
    return (type & 0xFF) | ((a & 0xFF) << 8) | ((b & 0xFF) << 16);
}

void CMidiManager::unpackEvent(int item, int& type, int& a, int& b)
{
    type = item & 0xFF;
    a = static_cast<std::int8_t>((item >> 8) & 0xFF);
    b = static_cast<std::int8_t>((item >> 16) & 0xFF);
}

bool CMidiManager::isButton(int param)
{
    return (param >= 18 && param <= 25) || (param >= 27 && param <= 36) || param == player_params::kBrowseActivate;
}

int CMidiManager::parameterOf(int cc) const
{
    return cc >= 0 && cc <= 127 ? mParameterOf[cc + 1].load(std::memory_order_relaxed) : -1;
}

// ---- the controller map ---------------------------------------------------------

bool CMidiManager::removeMapping(int param)
{
    for (std::atomic<int>& p : mParameterOf)
    {
        int expected = param;
        if (p.compare_exchange_strong(expected, -1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void CMidiManager::assign(int cc, int param)
{
    if (!isKnownController(cc) || !isKnownParameter(param))
        return;
    removeMapping(param);
    mParameterOf[cc + 1].store(param, std::memory_order_relaxed);
    mChanged.store(true, std::memory_order_relaxed);
}

void CMidiManager::setCC2Param(int cc, int param)
{
    if (!isKnownController(cc) || !isKnownParameter(param))
        return;
    assign(cc, param);
    post(kConfigChanged, 0, 0);
}

void CMidiManager::removeCC2Param(int param)
{
    if (removeMapping(param))
        mChanged.store(true, std::memory_order_relaxed);
}

int CMidiManager::getCC2Param(int param)
{
    for (int cc = -1; cc <= 127; ++cc)
        if (mParameterOf[cc + 1].load(std::memory_order_relaxed) == param)
            return cc;
    return -1;
}

void CMidiManager::setMidiChannel(int channel)
{
    if (channel < 0 || channel > 16)
        return;
    mChannel.store(channel, std::memory_order_relaxed);
    mChanged.store(true, std::memory_order_relaxed);
    post(kConfigChanged, 0, 0);
}

int CMidiManager::showMidiChannelMenu()
{
    const int channel = getMidiChannel();
    juce::PopupMenu menu;
    menu.addItem(1, "All", true, channel == 0);
    for (int n = 1; n <= 16; ++n)
        menu.addItem(n + 1, juce::String(n), true, channel == n);
    const int chosen = platform::dialogs::current().showMenu(menu, nullptr);
    if (chosen >= 1 && chosen <= 17)
        setMidiChannel(chosen - 1);
    return getMidiChannel();
}

void CMidiManager::showCCSelect(int param, juce::LookAndFeel& lookAndFeel)
{
    if (param < 0)
        return;
    const int current = getCC2Param(param);
    juce::PopupMenu menu;
    menu.setLookAndFeel(&lookAndFeel);
    menu.addItem(1, "none", true, current == -1);
    for (int cc = 0; cc <= 127; ++cc)
        menu.addItem(cc + 2, juce::String(cc), true, current == cc);
    const int chosen = platform::dialogs::current().showMenu(menu, nullptr);
    if (chosen < 1 || chosen > 129)
        return;
    setCC2Param(chosen - 2, param);
    post(kLearned, param, chosen - 2);
}

// ---- listeners and the message thread -------------------------------------------

void CMidiManager::addMidiManagerListener(IMidiManagerListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void CMidiManager::removeMidiManagerListener(IMidiManagerListener* listener) { mListeners.erase(listener); }

void CMidiManager::guiNoteOnOff(int note, bool on, float)
{
    if (note < 0 || note > 127)
        return;
    mNotes.Enqueue((on ? 0x90 : 0x80) | (note << 8) | (64 << 16));
}

void CMidiManager::post(int type, int a, int b)
{
    // Never the render thread: what it reports goes through the event ring.
    postMessage(new CEventMessage(type, a, b));
}

void CMidiManager::timerCallback()
{
    int item = 0;
    while (mEvents.Dequeue(item))
    {
        int type = 0, a = 0, b = 0;
        unpackEvent(item, type, a, b);
        dispatchEvent(type, a, b);
    }
}

void CMidiManager::handleMessage(const juce::Message& message)
{
    if (const auto* event = dynamic_cast<const CEventMessage*>(&message))
        dispatchEvent(event->mType, event->mA, event->mB);
}

void CMidiManager::dispatchEvent(int type, int a, int b)
{
    if (type == kParameter)
    {
        reportParameter(a, static_cast<float>(b) / 127.0f);
        return;
    }
    // A listener may remove itself while it is told.
    const std::vector<IMidiManagerListener*> listeners(mListeners.begin(), mListeners.end());
    for (IMidiManagerListener* listener : listeners)
    {
        if (mListeners.count(listener) == 0)
            continue;
        switch (type)
        {
        case kActivity: listener->midiActivity(); break;
        case kLearned: listener->midiLearned(a, b); break;
        case kNote: listener->noteOnOff(a, b); break;
        case kConfigChanged: listener->midiConfigChanged(); break;
        default: return;
        }
    }
}

void CMidiManager::reportParameter(int param, float value)
{
    if (IQuenvarInstrument* target = mTarget.load(std::memory_order_acquire))
        target->parameterChanged(param, value);
}

// ---- the mapping file -------------------------------------------------------------

void CMidiManager::loadFromFile(juce::File file)
{
    bool mentioned[kNumParameters] = {};
    const std::unique_ptr<juce::XmlElement> xml = lumvane::xml::parseXmlFile(file);
    if (xml != nullptr && lumvane::xml::hasTag(*xml, kTagRoot))
    {
        const int channel = readIntAttribute(*xml, "channel", 0);
        mChannel.store(channel >= 0 && channel <= 16 ? channel : 0, std::memory_order_relaxed);
        for (const juce::XmlElement* entry : xml->getChildIterator())
        {
            if (!lumvane::xml::hasTag(*entry, kTagCC))
                continue;
            const int cc = readIntAttribute(*entry, "cc_number", -2);
            const int param = readIntAttribute(*entry, "param_number", -1);
            if (cc == -2 || !isKnownParameter(param) || !isKnownController(cc))
                continue;
            assign(cc, param);
            mentioned[param] = true;
        }
    }
    for (const auto& pair : kDefaultMapping)
        if (!mentioned[pair[1]])
            assign(pair[0], pair[1]);
    mChanged.store(false, std::memory_order_relaxed);
}

void CMidiManager::saveToFile(juce::File file, bool force)
{
    if (!force && !isChanged())
        return;
    juce::XmlElement root(kTagRoot);
    root.setAttribute("channel", getMidiChannel());
    for (int cc = -1; cc <= 127; ++cc)
    {
        const int param = mParameterOf[cc + 1].load(std::memory_order_relaxed);
        if (!isKnownParameter(param))
            continue;
        juce::XmlElement* entry = root.createNewChildElement(kTagCC);
        entry->setAttribute("cc_number", cc);
        entry->setAttribute("param_number", param);
        entry->setAttribute("param_name", juce::String::fromUTF8(sParamNames[param]));
    }
    root.writeTo(file);
    mChanged.store(false, std::memory_order_relaxed);
}

// ---- the render thread ------------------------------------------------------------

void CMidiManager::copyToOutput(const juce::uint8* data, int size, int position)
{
    // Never grows the buffer on the render thread: what does not fit is dropped.
    if (mOutput.data.size() + size + kEventBytes <= kOutputBytes)
        mOutput.addEvent(data, size, position);
}

void CMidiManager::replaceWithAllNotesOff()
{
    mOutput.clear();
    const juce::uint8 allNotesOff[3] = {0xB0, 123, 0};
    copyToOutput(allNotesOff, 3, 0);
}

void CMidiManager::clockTick()
{
    if (++mClockCount < 24)
        return;
    mClockCount = 0;
    const std::uint32_t now = juce::Time::getMillisecondCounter();
    if (mQuarterTimes[0] != 0 && now != mQuarterTimes[0])
        mEstimatedTempo.store(180000.0 / static_cast<double>(now - mQuarterTimes[0]), std::memory_order_relaxed);
    mQuarterTimes[0] = mQuarterTimes[1];
    mQuarterTimes[1] = mQuarterTimes[2];
    mQuarterTimes[2] = now;
}

int CMidiManager::buttonValue(int cc, int value)
{
    const int last = mLastValues[cc];
    mLastValues[cc] = value;
    if (last == -1)
        return 127;
    if (last >= 64)
        return last != 64 && value < 64 ? 0 : -1;
    return value > 64 ? 127 : -1;
}

bool CMidiManager::queueButtonOrBrowse(int param, int cc, int value)
{
    if (isButton(param))
    {
        const int press = buttonValue(cc, value);
        if (press >= 0)
            queue(kParameter, param, press);
        return true;
    }
    if (param == player_params::kBrowse)
    {
        if (value == 1 || value == 127)
            queue(kParameter, param, 127);
        else if (value == 65)
            queue(kParameter, param, -127);
        return true;
    }
    return false;
}

void CMidiManager::handleControlEvent(const juce::uint8* data, int size, int position, bool copied)
{
    const int cc = data[1];
    const int param = parameterOf(cc);
    if (param < 0 || queueButtonOrBrowse(param, cc, data[2]))
        return;
    // Applied when the slot meets it at its place in the block (processControlEvent).
    if (!copied)
        copyToOutput(data, size, position);
}

void CMidiManager::processControlEvent(juce::MidiMessage& message)
{
    if (!message.isController())
        return;
    const int cc = message.getControllerNumber();
    const int value = message.getControllerValue();
    const int param = parameterOf(cc);
    if (param < 0 || queueButtonOrBrowse(param, cc, value))
        return;
    reportParameter(param, static_cast<float>(value) / 127.0f);
}

void CMidiManager::processMidi(juce::MidiBuffer& hostMidi)
{
    mOutput.clear();

    int item = 0;
    while (mNotes.Dequeue(item))
    {
        const juce::uint8 note[3] = {static_cast<juce::uint8>(item & 0xFF), static_cast<juce::uint8>((item >> 8) & 0x7F),
                                     static_cast<juce::uint8>((item >> 16) & 0x7F)};
        copyToOutput(note, 3, 0);
        queue(kNote, note[1], note[0] == 0x90 ? 1 : 0);
    }

    bool activity = false;
    for (const juce::MidiMessageMetadata event : hostMidi)
    {
        const juce::uint8* data = event.data;
        const int size = event.numBytes;
        const int position = event.samplePosition;
        if (size <= 0)
            continue;
        const int status = data[0];
        if (status == 0xF0)
        {
            // The raw bytes: a MidiMessage of a SysEx longer than 8 bytes allocates.
            mMapper.handleMidiData(data, size);
            continue;
        }
        const int channel = status < 0xF0 ? (status & 0x0F) + 1 : 0;
        const int wanted = mChannel.load(std::memory_order_relaxed);
        if (wanted != 0 && channel != wanted)
            continue;
        if (status == 0xF8)
        {
            clockTick();
            continue;
        }
        if (status == 0xFA || status == 0xFB || status == 0xFC)
        {
            copyToOutput(data, size, position);
            activity = true;
            continue;
        }
        if (status >= 0xF0)
            continue;

        const int kind = status & 0xF0;
        const int expected = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
        if (size < expected)
            continue;
        switch (kind)
        {
        case 0x80:
        case 0x90:
            copyToOutput(data, size, position);
            queue(kNote, data[1], kind == 0x90 && data[2] > 0 ? 1 : 0);
            activity = true;
            break;
        case 0xA0:
        case 0xD0:
            copyToOutput(data, size, position);
            activity = true;
            break;
        case 0xE0:
            copyToOutput(data, size, position);
            reportParameter(player_params::kPitchWheel, static_cast<float>(data[1] | (data[2] << 7)) / 16383.0f);
            activity = true;
            break;
        case 0xB0:
        {
            const int cc = data[1];
            if (cc == 123)
            {
                copyToOutput(data, size, position);
                queue(kNote, -1, 0);
                break;
            }
            bool copied = false;
            if (cc == 1)
            {
                copyToOutput(data, size, position);
                copied = true;
                reportParameter(player_params::kModWheel, static_cast<float>(data[2]) / 127.0f);
            }
            else if (cc == 64 || cc >= 120)
            {
                copyToOutput(data, size, position);
                copied = true;
            }
            const int learning = mLearnParameter.exchange(-1, std::memory_order_relaxed);
            if (learning >= 0)
            {
                assign(cc, learning);
                queue(kLearned, learning, cc);
                queue(kConfigChanged, 0, 0);
            }
            handleControlEvent(data, size, position, copied);
            activity = true;
            break;
        }
        default:
            break; // program change and the like
        }
    }
    if (activity)
        queue(kActivity, 0, 0);
}
