/*
 * Turns incoming MIDI into player parameter changes and into a buffer of messages for the engine.
 * On the render thread processMidi adds the queued GUI notes, filters the host's events by channel
 * and looks controllers up in the CC map. Button and browse values reach the message thread
 * through an event ring that timerCallback empties; other mapped controllers travel in the output
 * until the slot hands them back to processControlEvent. Only the message thread writes the map,
 * so a learned pair waits in its own ring while mLastLearnedPair makes it count at once.
 */
#include "Lumvane/midi/CMidiManager.h"

#include "Lumvane/PlayerFiles.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/XmlSupport.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/midi/FrameworkMidiPorts.h"

#include <limits>

#include <vector>

namespace {

// What a controller keyboard of the family answers to out of the box: {CC, parameter}.
constexpr int kDefaultMapping[][2] = {
    {7, 0},    {74, 1},   {71, 2},   {93, 9},   {91, 10},  {73, 11},  {75, 12},
    {79, 13},  {72, 14},  {20, 36},  {21, 35},  {22, 18},  {23, 19},  {24, 20},
    {25, 21},  {104, 27}, {105, 28}, {106, 29}, {107, 30}, {112, 37}, {113, 38},
};

// A three-byte message needs 9: four for the position, two for the size and its own three.
constexpr int kEventBytes = 16; // room one short message takes in a MIDI buffer

const juce::Identifier kTagRoot("TessmoorMidi");
const juce::Identifier kTagCC("CC");
const juce::Identifier kAttributeChannel("channel");
const juce::Identifier kAttributeCC("cc_number");
const juce::Identifier kAttributeParameter("param_number");
const juce::Identifier kAttributeName("param_name");

bool isKnownParameter(int param) { return param >= 0 && param < CMidiManager::kNumParameters; }

// -1 is a valid choice here: it stands for "none" and is kept in mSetToNone, not in the CC map.
bool isKnownController(int cc) { return cc >= -1 && cc <= 127; }

// A learned pair in one int: cc | param << 8.
int packPair(int cc, int param) { return cc | (param << 8); }

// An attribute that must hold an integer within [lo, hi].
bool readChecked(const juce::XmlElement& element, const juce::Identifier& name, int lo, int hi, int& value)
{
    const lumvane::xml::NumberRead<int> read = lumvane::xml::intAttribute(element, name, lo, hi);
    // Written even when the check fails, so a caller may use the value only after a true result.
    value = read.value;
    return read.status == lumvane::xml::NumberStatus::kInRange;
}

} // namespace

// Carries whole ints from the message-thread methods; events from the render thread are packed
// into 8-bit fields instead.
class CMidiManager::CEventMessage : public juce::Message
{
public:
    CEventMessage(int type, int a, int b) : mType(type), mA(a), mB(b) {}
    const int mType, mA, mB;
};

CMidiManager::CMidiManager(AudioFilterBase* filter)
    : mClock(&platform::midi::frameworkClock()), mMapper(filter, nullptr)
{
    // Room taken once, here: copyToOutput stays within kOutputBytes and so appends without
    // allocating.
    mOutput.ensureSize(kOutputBytes);
    for (std::atomic<int>& p : mParameterOf)
        p.store(-1, std::memory_order_relaxed);
    // -1 means that no value has come from this controller yet, which buttonValue treats
    // differently from released (0).
    mButtonState.fill(-1);
    startTimer(kTimerIntervalMs);
}

CMidiManager::~CMidiManager() { stopTimer(); }

// Type in bits 0 to 7, a in 8 to 15, b in 16 to 23. The arguments survive only within -128..127: a
// browse step of -127 is stored as 0x81.
int CMidiManager::packEvent(int type, int a, int b)
{
    return (type & 0xFF) | ((a & 0xFF) << 8) | ((b & 0xFF) << 16);
}

void CMidiManager::unpackEvent(int item, int& type, int& a, int& b)
{
    type = item & 0xFF;
    // The signed 8-bit cast brings negative arguments back: 0x81 becomes -127, and 0xFF becomes
    // the note -1 that stands for all notes off.
    a = static_cast<std::int8_t>((item >> 8) & 0xFF);
    b = static_cast<std::int8_t>((item >> 16) & 0xFF);
}

bool CMidiManager::isButton(int param)
{
    return (param >= 18 && param <= 25) || (param >= 27 && param <= 36) || param == player_params::kBrowseActivate;
}

int CMidiManager::parameterOf(int cc) const
{
    if (cc < 0 || cc > 127)
        return -1;
    // The pair learned last overrides the map until the message thread has stored it. With CC 74
    // on parameter 1 and CC 20 just learned for it, CC 20 gives 1 and CC 74 gives -1, although the
    // map still holds the old entry.
    const int mapped = mParameterOf[static_cast<std::size_t>(cc)].load(std::memory_order_relaxed);
    const int learned = mLastLearnedPair.load(std::memory_order_acquire);
    if (learned < 0)
        return mapped;
    const int learnedParam = learned >> 8;
    if ((learned & 0xFF) == cc)
        return learnedParam;
    return mapped == learnedParam ? -1 : mapped; // the learned parameter left this CC
}

// ---- the controller map (message thread) --------------------------------------------

void CMidiManager::applyLearnedPairs()
{
    // Pairs are taken in the order they were learned, so the latest one for a parameter or a
    // controller wins. The methods that read or edit the map call this first.
    int pair = -1, last = -1;
    while (mLearnedPairs.Dequeue(pair))
    {
        assign(pair & 0xFF, pair >> 8);
        last = pair;
    }
    // The render thread reads the map itself from now on, unless it learned again.
    if (last >= 0)
        mLastLearnedPair.compare_exchange_strong(last, -1, std::memory_order_acq_rel);
}

// A parameter is either set to none or held by at most one controller, since assign clears its old
// place first; the search can therefore stop at the first hit. The result tells whether there was
// anything to remove. The caller checks the range of param.
bool CMidiManager::removeMapping(int param)
{
    if (mSetToNone[static_cast<std::size_t>(param)])
    {
        mSetToNone[static_cast<std::size_t>(param)] = false;
        return true;
    }
    for (std::atomic<int>& p : mParameterOf)
        if (p.load(std::memory_order_relaxed) == param)
        {
            p.store(-1, std::memory_order_relaxed);
            return true;
        }
    return false;
}

void CMidiManager::assign(int cc, int param)
{
    if (!isKnownController(cc) || !isKnownParameter(param))
        return;
    // Must come before the store: afterwards it could find the new entry and clear it. If CC 7
    // drives 0 and CC 74 drives 1, assign(74, 0) frees CC 7 and leaves parameter 1 without a
    // controller.
    removeMapping(param);
    if (cc == -1)
        mSetToNone[static_cast<std::size_t>(param)] = true;
    else
        mParameterOf[static_cast<std::size_t>(cc)].store(param, std::memory_order_relaxed);
    mChanged.store(true, std::memory_order_relaxed);
}

void CMidiManager::setCC2Param(int cc, int param)
{
    if (!isKnownController(cc) || !isKnownParameter(param))
        return;
    // Older learned pairs go in first; applied later, they would overwrite this choice.
    applyLearnedPairs();
    assign(cc, param);
    post(kConfigChanged, 0, 0);
}

void CMidiManager::removeCC2Param(int param)
{
    if (!isKnownParameter(param))
        return;
    applyLearnedPairs();
    // The parameter is left unmapped but not set to none, so saveToFile writes no entry for it and
    // a later load may give it its default controller again.
    if (removeMapping(param))
        mChanged.store(true, std::memory_order_relaxed);
}

int CMidiManager::getCC2Param(int param)
{
    if (!isKnownParameter(param))
        return -1;
    applyLearnedPairs();
    // -1 covers both a parameter set to none and one that simply has no controller.
    if (mSetToNone[static_cast<std::size_t>(param)])
        return -1;
    for (int cc = 0; cc <= 127; ++cc)
        if (mParameterOf[static_cast<std::size_t>(cc)].load(std::memory_order_relaxed) == param)
            return cc;
    return -1;
}

void CMidiManager::startLearning(int param)
{
    // What was learned before is in the map before the next learn can come.
    applyLearnedPairs();
    // An unknown parameter cancels a learn that is still waiting. Otherwise the request stays
    // until processMidi takes it with the next controller it accepts.
    mLearnParameter.store(isKnownParameter(param) ? param : -1, std::memory_order_relaxed);
}

void CMidiManager::setMidiChannel(int channel)
{
    // 0 accepts every channel, 1..16 just that one; other values change nothing.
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
    // Item ids are the channel plus one, because JUCE keeps id 0 for "nothing chosen": id 1 is All
    // (0) and id 17 is channel 16.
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
    // Ids are shifted by two to make room for "none": id 1 gives -1, id 2 gives CC 0 and id 129
    // gives CC 127.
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
    // Status, note and velocity in one int, so the note crosses to the render thread as a single
    // ring item. Note 60 on becomes 0x403C90; the velocity is a fixed 64 whatever the caller
    // passes.
    mNotes.Enqueue((on ? 0x90 : 0x80) | (note << 8) | (64 << 16));
}

void CMidiManager::post(int type, int a, int b)
{
    // Never the render thread: what it reports goes through the event ring.
    postMessage(new CEventMessage(type, a, b));
}

void CMidiManager::timerCallback()
{
    // A learned controller is in the map before the listeners hear of it.
    applyLearnedPairs();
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
    // Parameter events go to the target instrument, not to the listeners. Dividing by 127 gives
    // 1.0 for a press, 0 for a release and -1.0 for a backward browse step.
    if (type == kParameter)
    {
        reportParameter(a, static_cast<float>(b) / 127.0f);
        return;
    }
    if (type < kActivity || type > kConfigChanged)
        return;
    // A listener may remove itself, or another, while it is told.
    const std::vector<IMidiManagerListener*> listeners(mListeners.begin(), mListeners.end());
    for (IMidiManagerListener* listener : listeners)
    {
        // The copy keeps the loop valid while the set changes; this look at the live set skips a
        // listener that has gone since.
        if (mListeners.count(listener) == 0)
            continue;
        switch (type)
        {
        case kActivity: listener->midiActivity(); break;
        case kLearned: listener->midiLearned(a, b); break;
        case kNote: listener->noteOnOff(a, b); break;
        // The range check above leaves kConfigChanged for this branch; a new event type needs its
        // own case.
        default: listener->midiConfigChanged(); break;
        }
    }
}

void CMidiManager::reportParameter(int param, float value)
{
    // Reached from the render thread and, through dispatchEvent, from the message thread, so the
    // target must accept calls from both. Without a target the value is dropped.
    if (IQuenvarInstrument* target = mTarget.load(std::memory_order_acquire))
        target->parameterChanged(param, value);
}

// ---- the mapping file -------------------------------------------------------------

void CMidiManager::loadFromFile(juce::File file)
{
    applyLearnedPairs();
    // Marks the parameters the file speaks of, including those it sets to none, so that the
    // defaults below leave them alone. Without a readable file nothing is marked and the defaults
    // apply.
    bool mentioned[kNumParameters] = {};
    const std::unique_ptr<juce::XmlElement> xml = lumvane::xml::parseXmlFile(file);
    if (xml != nullptr && lumvane::xml::hasTag(*xml, kTagRoot))
    {
        mChannel.store(lumvane::xml::readInt(*xml, kAttributeChannel, 0, 0, 16), std::memory_order_relaxed);
        for (const juce::XmlElement* entry : xml->getChildIterator())
        {
            int cc = -2, param = -1;
            if (!lumvane::xml::hasTag(*entry, kTagCC) || !readChecked(*entry, kAttributeCC, -1, 127, cc)
                || !readChecked(*entry, kAttributeParameter, 0, kNumParameters - 1, param))
                continue;
            assign(cc, param);
            mentioned[param] = true;
        }
    }
    // A default never takes back a controller the file gave to another parameter:
    // the parameter lost it to that one before the file was written.
    for (const auto& pair : kDefaultMapping)
    {
        // If the file gives CC 74 to parameter 5 and does not mention parameter 1, parameter 1
        // does not get its default CC 74 back.
        const int holder = mParameterOf[static_cast<std::size_t>(pair[0])].load(std::memory_order_relaxed);
        if (!mentioned[pair[1]] && !(isKnownParameter(holder) && mentioned[holder]))
            assign(pair[0], pair[1]);
    }
    // Each assign above raised the flag, but a freshly loaded map is not a change to save.
    mChanged.store(false, std::memory_order_relaxed);
}

void CMidiManager::saveToFile(juce::File file, bool force)
{
    applyLearnedPairs();
    if (!force && !isChanged())
        return;
    juce::XmlElement root(kTagRoot);
    root.setAttribute(kAttributeChannel, getMidiChannel());
    const auto addEntry = [&root](int cc, int param) {
        juce::XmlElement* entry = root.createNewChildElement(kTagCC);
        entry->setAttribute(kAttributeCC, cc);
        entry->setAttribute(kAttributeParameter, param);
        entry->setAttribute(kAttributeName, juce::String::fromUTF8(sParamNames[param]));
    };
    // Written as CC -1, so that the next load counts the parameter as mentioned and does not
    // restore its default.
    for (int param = 0; param < kNumParameters; ++param)
        if (mSetToNone[static_cast<std::size_t>(param)])
            addEntry(-1, param);
    for (int cc = 0; cc <= 127; ++cc)
    {
        const int param = mParameterOf[static_cast<std::size_t>(cc)].load(std::memory_order_relaxed);
        if (isKnownParameter(param))
            addEntry(cc, param);
    }
    // Cleared first: a change made while writing stays to be saved.
    mChanged.store(false, std::memory_order_relaxed);
    // After a failed write the flag is raised again, and the next unforced save tries once more.
    if (!player_files::writeXmlTextFile(root, file))
        mChanged.store(true, std::memory_order_relaxed);
}

// ---- the render thread ------------------------------------------------------------

void CMidiManager::copyToOutput(const juce::uint8* data, int size, int position)
{
    // Never grows the buffer on the render thread: what does not fit is dropped.
    if (mOutput.data.size() + size + kEventBytes > kOutputBytes)
        return;
    // An earlier position needs a sorted insert; the last position stays, being still the latest.
    // After events at 10 and 20, one at 15 is inserted, while another at 20 is appended behind the
    // first.
    if (position < mLastOutputPosition)
    {
        mOutput.addEvent(data, size, position);
        return;
    }
    // In time order, as the host's MIDI comes: appended in the buffer's own
    // layout (position, size, bytes), where adding an event would look for its
    // place from the start, block after block of a flood.
    const std::int32_t at = position;
    const std::uint16_t bytes = static_cast<std::uint16_t>(size);
    mOutput.data.addArray(reinterpret_cast<const juce::uint8*>(&at), static_cast<int>(sizeof at));
    mOutput.data.addArray(reinterpret_cast<const juce::uint8*>(&bytes), static_cast<int>(sizeof bytes));
    mOutput.data.addArray(data, size);
    mLastOutputPosition = position;
}

void CMidiManager::clearOutput()
{
    mOutput.clear();
    // Lowest possible value, so the first event of the next block is appended whatever its
    // position.
    mLastOutputPosition = std::numeric_limits<int>::min();
}

void CMidiManager::replaceWithAllNotesOff()
{
    // Emptied first, so the message surely stands alone and is not dropped for lack of room.
    clearOutput();
    const juce::uint8 allNotesOff[3] = {0xB0, 123, 0};
    copyToOutput(allNotesOff, 3, 0);
}

// Every 24th clock ends a quarter note; the tempo comes from the last three. A
// quarter that took no time (a burst of clocks) is not one, and an estimate
// outside 20..999 beats per minute is not kept.
void CMidiManager::clockTick()
{
    if (++mClockCount < kClocksPerQuarter)
        return;
    mClockCount = 0;
    const std::uint32_t now = mClock->millisecondCounter();
    // The signed difference stays right when the 32-bit millisecond counter wraps around.
    if (mQuarterCount > 0 && static_cast<std::int32_t>(now - mQuarterTimes[2]) <= 0)
        return;
    if (mQuarterCount == 3)
    {
        // The oldest stored time lies three quarters back, and three minutes are 180000 ms: 1500
        // ms for three quarters gives 120 beats per minute.
        const double tempo = 180000.0 / static_cast<double>(now - mQuarterTimes[0]);
        if (tempo >= kSlowestTempo && tempo <= kFastestTempo)
            mEstimatedTempo.store(tempo, std::memory_order_relaxed);
    }
    // Oldest first, newest in slot 2; an estimate needs all three filled.
    mQuarterTimes[0] = mQuarterTimes[1];
    mQuarterTimes[1] = mQuarterTimes[2];
    mQuarterTimes[2] = now;
    mQuarterCount = mQuarterCount < 3 ? mQuarterCount + 1 : 3;
}

// A button is pressed by its first value and by any value above 64 after a
// release, and released by a value below 64 while pressed.
int CMidiManager::buttonValue(int cc, int value)
{
    // Returns 127 for a press, 0 for a release and -1 for no change. From released, 64 gives -1,
    // 100 gives 127, a following 80 gives -1 and 63 gives 0. The state belongs to the controller,
    // not to the parameter it drives.
    std::int8_t& state = mButtonState[static_cast<std::size_t>(cc)];
    if (state == 1)
    {
        if (value >= 64)
            return -1;
        state = 0;
        return 0;
    }
    if (state == 0 && value <= 64)
        return -1;
    state = 1;
    return 127;
}

bool CMidiManager::queueButtonOrBrowse(int param, int cc, int value)
{
    if (isButton(param))
    {
        const int press = buttonValue(cc, value);
        if (press >= 0)
            queue(kParameter, param, press);
        // True even when nothing was queued: the value is used up, and the caller must not treat
        // it as a continuous one.
        return true;
    }
    if (param == player_params::kBrowse)
    {
        // Steps are sent as 127 and -127, which dispatchEvent turns into 1.0 and -1.0; other
        // values are swallowed.
        if (value == 1 || value == 127)
            queue(kParameter, param, 127);
        else if (value == 65)
            queue(kParameter, param, -127);
        return true;
    }
    return false;
}

void CMidiManager::learn(int cc, int param)
{
    const int pair = packPair(cc, param);
    // Read by parameterOf before the message thread can take the pair.
    const int previous = mLastLearnedPair.exchange(pair, std::memory_order_acq_rel);
    if (!mLearnedPairs.Enqueue(pair))
    {
        // The ring is full, so the pair would never reach the map. The previous pair returns, but
        // only if the message thread has not changed the value meanwhile.
        int expected = pair;
        mLastLearnedPair.compare_exchange_strong(expected, previous, std::memory_order_acq_rel);
        return;
    }
    queue(kLearned, param, cc);
    queue(kConfigChanged, 0, 0);
}

void CMidiManager::handleControlEvent(const juce::uint8* data, int size, int position, bool copied)
{
    const int cc = data[1];
    const int param = parameterOf(cc);
    // Unmapped controllers end here, and button or browse values are already queued.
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
    if (cc > 127 || value > 127)
        return;
    // Looked up again, since the mapping may have changed after processMidi copied the message.
    const int param = parameterOf(cc);
    if (param < 0 || queueButtonOrBrowse(param, cc, value))
        return;
    reportParameter(param, static_cast<float>(value) / 127.0f);
}

void CMidiManager::processMidi(juce::MidiBuffer& hostMidi)
{
    clearOutput();

    int item = 0;
    while (mNotes.Dequeue(item))
    {
        const juce::uint8 note[3] = {static_cast<juce::uint8>(item & 0xFF), static_cast<juce::uint8>((item >> 8) & 0x7F),
                                     static_cast<juce::uint8>((item >> 16) & 0x7F)};
        // GUI notes go out at frame 0 on channel 1, ahead of the host's events and past the
        // channel filter.
        copyToOutput(note, 3, 0);
        queue(kNote, note[1], note[0] == 0x90 ? 1 : 0);
    }

    bool activity = false;
    for (const juce::MidiMessageMetadata event : hostMidi)
    {
        const juce::uint8* data = event.data;
        const int size = event.numBytes;
        const int position = event.samplePosition;
        if (size <= 0 || data[0] < 0x80)
            continue;
        const int status = data[0];
        // Handled before the channel filter, so SysEx reaches the mapper whatever channel is
        // chosen and does not count as activity.
        if (status == 0xF0)
        {
            // The raw bytes: a MidiMessage of a SysEx longer than 8 bytes allocates.
            mMapper.handleMidiData(data, size);
            continue;
        }
        // System messages have no channel and get 0, so choosing a single channel also shuts out
        // clock, start and stop.
        const int channel = status < 0xF0 ? (status & 0x0F) + 1 : 0;
        const int wanted = mChannel.load(std::memory_order_relaxed);
        if (wanted != 0 && channel != wanted)
            continue;
        // Whatever passes the channel filter is activity, used or not.
        activity = true;
        if (status == 0xF8)
        {
            clockTick();
            continue;
        }
        if (status == 0xFA || status == 0xFB || status == 0xFC)
        {
            copyToOutput(data, 1, position);
            continue;
        }
        if (status >= 0xF0)
            continue;

        const int kind = status & 0xF0;
        // Each message as long as its kind says: bytes beyond are not the message's.
        const int length = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
        // The size is tested first, which makes the data bytes readable; a data byte above 0x7F
        // marks a malformed message.
        if (size < length || data[1] > 0x7F || (length == 3 && data[2] > 0x7F))
            continue;
        switch (kind)
        {
        case 0x80:
        case 0x90:
            copyToOutput(data, length, position);
            // A note-on with velocity 0 is reported as a release, as MIDI defines it, while the
            // engine gets the bytes unchanged.
            queue(kNote, data[1], kind == 0x90 && data[2] > 0 ? 1 : 0);
            break;
        case 0xA0:
        case 0xD0:
            copyToOutput(data, length, position);
            break;
        case 0xE0:
            copyToOutput(data, length, position);
            // Two 7-bit halves, low one first, make 0..16383: the centre, 8192, gives about 0.5.
            reportParameter(player_params::kPitchWheel, static_cast<float>(data[1] | (data[2] << 7)) / 16383.0f);
            break;
        case 0xB0:
        {
            const int cc = data[1];
            if (cc == 123)
            {
                copyToOutput(data, length, position);
                // Note -1 tells the listeners that all notes are off. Leaving here also keeps CC
                // 123 from being learned or mapped.
                queue(kNote, -1, 0);
                break;
            }
            bool copied = false;
            if (cc == 1)
            {
                copyToOutput(data, length, position);
                // Remembered so that a mapped controller is not put into the output twice.
                copied = true;
                reportParameter(player_params::kModWheel, static_cast<float>(data[2]) / 127.0f);
            }
            else if (cc == 64 || cc >= 120)
            {
                copyToOutput(data, length, position);
                copied = true;
            }
            // The exchange hands the request to one controller only. Learning comes before the
            // lookup, so this very message already moves its new parameter.
            const int learning = mLearnParameter.exchange(-1, std::memory_order_relaxed);
            if (learning >= 0)
                learn(cc, learning);
            handleControlEvent(data, length, position, copied);
            break;
        }
        default:
            break; // program change
        }
    }
    // Once per block, however many events passed, to keep the ring from filling.
    if (activity)
        queue(kActivity, 0, 0);
}
