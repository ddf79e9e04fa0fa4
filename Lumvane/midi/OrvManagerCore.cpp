/*
 * Finds the keyboard by asking one MIDI output at a time for its identity, then turns its messages
 * into infos for the listeners and sends settings back to it. The search is driven by a timer:
 * startDetection asks output 0, detectionTick takes in replies and moves on when a step is over,
 * and endDetection closes the search, trying fixed port names outside stand-alone use. Replies may
 * arrive on another thread, so they reach the tick through a ring, stamped with the output being
 * asked and the number of the search. Two tables link keyboard items and controllers: settings
 * change the item-to-controller table, and reverseItemArray derives the other from it.
 */
#include "Lumvane/midi/OrvManagerCore.h"

#include "Lumvane/midi/OrvSysex.h"

#include <algorithm>
#include <climits>

namespace {

// The items whose controller number the manager keeps, ended by 0.
constexpr int kValidItems[] = {1, 2, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 32, 33,
                               34, 35, 36, 37, 48, 49, 50, 64, 66, 80, 0};

// One row of the factory table. A cc of 0 leaves the item without a controller, because
// resetMappingToDefault skips such rows.
struct DefaultItem
{
    int item;
    int cc;
    int kind; // 1..4, read by nothing
};

// The keyboard's factory assignment, ended by item 0.
constexpr DefaultItem kDefaultItemMap[] = {
    {65, 0, 3},   {64, 1, 3},   {66, 2, 3},   {48, 7, 1},   {1, 74, 1},   {2, 71, 1},   {9, 93, 1},
    {10, 91, 1},  {11, 73, 3},  {12, 75, 3},  {13, 79, 3},  {14, 72, 3},  {18, 22, 4},  {19, 23, 4},
    {20, 24, 4},  {21, 25, 4},  {32, 20, 4},  {33, 21, 4},  {34, 104, 4}, {35, 105, 4}, {36, 106, 4},
    {37, 107, 4}, {49, 112, 2}, {50, 113, 4}, {80, 64, 4},  {0, 0, 0},
};

// Identity-reply records: four ints each, room for a few at once.
constexpr int kReplyRecord = 4;
constexpr int kReplyRingInts = 4 * kReplyRecord;

// Item 49 is a relative encoder: the low six bits, negative when bit 6 is set.
int signedStep(int value) { return (value & 0x40) != 0 ? -(value & 0x3F) : (value & 0x3F); }

} // namespace

// These names are tried in this order, and only as exact matches, when a search outside
// stand-alone use got no reply.
const char* const OrvManagerCore::kTargetPort1 = "Orvelle - Keys 25";
const char* const OrvManagerCore::kTargetPort2 = "Tessmoor Orvelle";
const char* const OrvManagerCore::kUnknownInput = "unknown";

OrvManagerCore::OrvManagerCore(platform::midi::IMidiPortSystem& ports, platform::midi::IMillisecondClock& clock)
    : mPorts(&ports), mClock(&clock), mIdentityReplies(kReplyRingInts, kReplyRecord, INT_MIN)
{
    // -1 means no link in either table. handleMessage takes a reverse table full of -1 as one that
    // has not been built yet.
    for (std::size_t i = 0; i < mItemToCc.size(); ++i)
    {
        mItemToCc[i].store(-1, std::memory_order_relaxed);
        mCcToItem[i].store(-1, std::memory_order_relaxed);
    }
    for (const int* item = kValidItems; *item != 0; ++item)
        mValidItems[static_cast<std::size_t>(*item)] = true;
}

OrvManagerCore::~OrvManagerCore() = default;

void OrvManagerCore::addListener(OrvManagerListener* listener) { mListeners.push_back(listener); }

// An unknown listener is ignored; one that was added twice loses only its first entry.
void OrvManagerCore::removeListener(OrvManagerListener* listener)
{
    const auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

// Calls the listeners directly on the caller's thread, which is the timer's for detection and the
// receiving thread for keyboard messages. Their results are ignored, so a false from one does not
// keep the info from the next. A listener must not add or remove listeners from within the call,
// since the loop walks the vector itself.
void OrvManagerCore::postOrvInfo(int type, int a, int b, void* p)
{
    for (OrvManagerListener* listener : mListeners)
        listener->OrvInfoReceived(type, a, b, p);
}

// ---- detection -----------------------------------------------------------------

void OrvManagerCore::startDetection(bool openInputs)
{
    if (isDetecting())
        return;
    if (isStandalone())
        rememberInputs(openInputs);
    mOutputNames = mPorts->listOutputs();
    mOutputCount = static_cast<int>(mOutputNames.size());
    mFound.store(false, std::memory_order_release);
    mProbeIndex.store(0, std::memory_order_release);
    mPassesLeft = kPasses;
    if (mOutputCount == 0)
        return;
    // Replies left over from an earlier search are thrown away before the new one begins.
    int stale[kReplyRecord];
    while (mIdentityReplies.Dequeue(stale, kReplyRecord))
    {
    }
    // Raised before mDetecting, so replies taken once the search is visible carry its number. One
    // stamped during an earlier search keeps the old number and is dropped by
    // acceptIdentityReplies.
    mGeneration.fetch_add(1, std::memory_order_acq_rel);
    mDetecting.store(true, std::memory_order_release);
    sendIdentityRequest(0);
    // Lies in the future, so the first step is due only after this delay and one step interval
    // have both passed.
    mLastStep = mClock->millisecondCounter() + kFirstStepDelayMs;
    startTickTimer(kTickIntervalMs);
}

void OrvManagerCore::sendIdentityRequest(int index)
{
    // The old output is closed before the next is opened. With a single output each pass asks
    // index 0 again, and the port would otherwise be open twice.
    mRequestOutput.reset();
    mRequestOutput = mPorts->openOutput(index);
    // An output that cannot be opened is passed over: nothing is sent, and the search moves on at
    // its next step.
    if (mRequestOutput != nullptr)
    {
        const orv::Bytes request = orv::identityRequest();
        mRequestOutput->sendNow(request.data(), request.size());
    }
}

// Replies are taken in on every tick, but the search advances only when a step interval is over.
void OrvManagerCore::detectionTick()
{
    if (!isDetecting())
        return;
    acceptIdentityReplies();
    // The unsigned difference survives the wrap: with mLastStep 0xFFFFFFF0 and now 0x00000010 it
    // is 32 ms, although now is the smaller number. With mLastStep 100 ms ahead it is -100, so no
    // step is due.
    const std::uint32_t now = mClock->millisecondCounter();
    // Signed: the first step lies in the future, and the counter wraps.
    if (static_cast<std::int32_t>(now - mLastStep) <= kStepIntervalMs)
        return;
    mLastStep = now;
    if (!isFound())
    {
        // With three outputs, the steps after the start ask 1 and 2; the next one yields 3, which
        // ends the pass and, if passes are left, leads back to output 0. A reply stamped with 3 in
        // that short moment fails the range check in acceptIdentityReplies.
        const int next = getProbeIndex() + 1;
        mProbeIndex.store(next, std::memory_order_release);
        if (next < mOutputCount)
        {
            sendIdentityRequest(next);
            return;
        }
    }
    --mPassesLeft;
    // A found keyboard ends the search at the next due step, not necessarily in the tick that
    // accepted its reply.
    if (isFound() || mPassesLeft <= 0)
    {
        endDetection();
        return;
    }
    mProbeIndex.store(0, std::memory_order_release);
    sendIdentityRequest(0);
}

void OrvManagerCore::acceptIdentityReplies()
{
    int reply[kReplyRecord];
    while (mIdentityReplies.Dequeue(reply, kReplyRecord))
    {
        const int model = reply[0];
        const int index = reply[1];
        const int generation = reply[2];
        const int flags = reply[3];
        // A reply of an earlier search, one after the first, or one naming an
        // output the search never asked is not the keyboard we are looking for.
        if (generation != mGeneration.load(std::memory_order_acquire) || isFound() || index < 0 || index >= mOutputCount)
            continue;
        std::string input = kUnknownInput;
        if ((flags & kReplyNamedInput) != 0)
        {
            // The name travels beside the ring, whose records hold only ints. The block ends
            // before connect is called, because connect locks the same non-recursive mutex.
            const std::lock_guard<std::mutex> lock(mInputNamesLock);
            input = mReplyInputName;
        }
        connect(input, index, model);
        // With this flag the other inputs go back at once; without it they wait for endDetection,
        // which restores them in either case.
        if ((flags & kReplyRestoreInputs) != 0 && isStandalone())
            restoreOtherInputs();
    }
}

void OrvManagerCore::connect(const std::string& input, int outputIndex, int model)
{
    // Name, model and output are all in place before the listeners hear of the connection, so one
    // that sends a request from its callback reaches the new output.
    mFound.store(true, std::memory_order_release);
    mModel.store(model, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> lock(mInputNamesLock);
        mDeviceInputName = input;
    }
    // The index was checked by acceptIdentityReplies against mOutputCount, the size of this very
    // list.
    mDeviceOutputName = mOutputNames[static_cast<std::size_t>(outputIndex)];
    // The output that answered, by its place in the list the search asked:
    // two outputs may carry the same name.
    mDeviceOutput = mPorts->openOutput(outputIndex);
    postOrvInfo(kOrvInfoConnected, 0, 0, nullptr);
    enableDeviceInput(input);
}

// Connects without an identity reply, looking the output up by name. When called during a search,
// it makes later replies count as surplus and ends the search at its next due step.
void OrvManagerCore::setDevices(const std::string& input, const std::string& output, int model)
{
    mFound.store(true, std::memory_order_release);
    mModel.store(model, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> lock(mInputNamesLock);
        mDeviceInputName = input;
    }
    mDeviceOutputName = output;
    mDeviceOutput = platform::midi::openOutputNamed(*mPorts, output);
    postOrvInfo(kOrvInfoConnected, 0, 0, nullptr);
    enableDeviceInput(input);
}

void OrvManagerCore::endDetection()
{
    stopTickTimer();
    // Released before the name match below, which may open the same port as the device's output.
    mRequestOutput.reset();
    // Cleared before any info goes out, so a listener told that nothing was found can start a new
    // search from its callback.
    mDetecting.store(false, std::memory_order_release);
    if (isStandalone())
        restoreOtherInputs();
    if (isFound())
        return;
    if (isStandalone())
    {
        postOrvInfo(kOrvInfoNotFound, 0, 0, nullptr);
        return;
    }
    // Listed afresh, so an output that appeared after the search began can still match.
    const std::vector<std::string> names = mPorts->listOutputs();
    for (const char* target : {kTargetPort1, kTargetPort2})
        if (std::find(names.begin(), names.end(), target) != names.end())
        {
            // The same name serves for input and output. The default model also means that
            // updateKeyboard sends no relative mode.
            setDevices(target, target, kDefaultModel);
            return;
        }
    postOrvInfo(kOrvInfoNotFound, 0, 0, nullptr);
}

// ---- the keyboard's messages ---------------------------------------------------

bool OrvManagerCore::queueIdentityReply(const std::uint8_t* data, int size, const char* inputName, int flags)
{
    orv::SysexData d;
    // The result tells whether the message was an identity reply, not whether it was used: one
    // that arrives outside a search also gives true.
    if (!orv::sysexData(data, size, d) || !orv::isIdentityReply(d))
        return false;
    // Only a search in progress takes a reply; one arriving later is ignored.
    if (!isDetecting())
        return true;
    if (inputName != nullptr)
    {
        // Stored before the record is queued, because the tick reads the name after taking the
        // record out. With a null name, as for the host's MIDI, this path takes no lock and copies
        // no string.
        const std::lock_guard<std::mutex> lock(mInputNamesLock);
        mReplyInputName = inputName;
        flags |= kReplyNamedInput;
    }
    // The output being asked at this moment is taken as the one that answered, which is why only
    // one output is asked at a time.
    const int record[kReplyRecord] = {orv::keyboardModel(d), getProbeIndex(), mGeneration.load(std::memory_order_acquire),
                                      flags};
    mIdentityReplies.Enqueue(record, kReplyRecord);
    return true;
}

bool OrvManagerCore::recordIdentityReply(const std::uint8_t* data, int size, const char* inputName)
{
    return queueIdentityReply(data, size, inputName != nullptr ? inputName : kUnknownInput, 0);
}

bool OrvManagerCore::isDeviceInput(const std::string& inputName) const
{
    const std::lock_guard<std::mutex> lock(mInputNamesLock);
    return inputName == mDeviceInputName;
}

std::string OrvManagerCore::getDeviceInputName() const
{
    const std::lock_guard<std::mutex> lock(mInputNamesLock);
    return mDeviceInputName;
}

// Sorts one raw message by its status byte; true means that it was taken as the keyboard's. The
// resulting infos go out before the method returns, except for identity replies, which wait for
// the next tick.
bool OrvManagerCore::handleMessage(const std::uint8_t* data, int size, const char* inputName)
{
    if (data == nullptr || size < 1)
        return false;
    const std::uint8_t status = data[0];
    if (status == 0xF0)
    {
        orv::SysexData d;
        orv::sysexData(data, size, d);
        if (orv::isDeviceMessage(d))
        {
            handleDeviceMessage(data, size);
            return true;
        }
        return queueIdentityReply(data, size, inputName, kReplyRestoreInputs);
    }
    const int kind = status & 0xF0;
    if (kind == 0xB0 && size >= 3)
    {
        const int cc = data[1] & 0x7F;
        const int value = data[2] & 0x7F;
        // Builds the reverse table on first need, since setCCForItem does not. Once any entry is
        // set this no longer happens, and later changes need a call of reverseItemArray to show up
        // here.
        bool empty = true;
        for (const std::atomic<int>& item : mCcToItem)
            if (item.load(std::memory_order_relaxed) >= 0)
            {
                empty = false;
                break;
            }
        if (empty)
            reverseItemArray();
        const int item = getItemForCC(cc);
        if (item < 0)
            return false;
        // With the factory assignment, controller 112 belongs to item 49, so value 1 reports a
        // step of 1 and value 0x41 a step of -1. Controller 64 belongs to item 80 and takes its
        // own info type, while controller 2 belongs to item 66, which no branch reports, so the
        // message is not consumed.
        if (item <= 63)
            postOrvInfo(kOrvInfoControlMoved, item, item == 49 ? signedStep(value) : value, nullptr);
        else if (item == 64)
            postOrvInfo(kOrvInfoModWheel, item, value, nullptr);
        else if (item == 80)
            postOrvInfo(kOrvInfoItem80, item, value, nullptr);
        else if (item == 81)
            postOrvInfo(kOrvInfoItem81, item, value, nullptr);
        else
            return false;
        return true;
    }
    if (kind == 0xE0 && size >= 3)
    {
        // The low seven bits come first: data bytes 0 and 64 give 8192, the wheel's centre.
        postOrvInfo(kOrvInfoPitchWheel, 65, (data[1] & 0x7F) | ((data[2] & 0x7F) << 7), nullptr);
        return true;
    }
    // A note-on with velocity 0 is a note-off in MIDI, so it is not taken here.
    if (kind == 0x90 && size >= 3 && data[2] > 0)
    {
        switch (data[1])
        {
        // Three notes choose the item that later pressure is reported for. The numbers 128 to 130
        // lie beyond the 0..127 of the controller tables, so they cannot be confused with an item
        // there.
        case 48: mPressureItem.store(128, std::memory_order_release); return true;
        case 68: mPressureItem.store(129, std::memory_order_release); return true;
        case 72: mPressureItem.store(130, std::memory_order_release); return true;
        default: return false;
        }
    }
    if (kind == 0xD0 && size >= 2)
    {
        // Channel pressure carries no note number, so it goes to the item chosen by the last of
        // the three notes struck. Releasing that note does not clear the choice here.
        const int item = getPressureItem();
        if (item < 0)
            return false;
        postOrvInfo(kOrvInfoPressure, item, data[1] & 0x7F, nullptr);
        return true;
    }
    return false;
}

// Handles the keyboard's responses, whether they answer a request or not: state worth keeping is
// stored first, then the listeners are told.
void OrvManagerCore::handleDeviceMessage(const std::uint8_t* data, int size)
{
    using namespace orv;
    SysexData d;
    sysexData(data, size, d);
    if (isOperation(d, kGroupControllerNumber, kResponse))
    {
        const int pairs = controllerNumberPairs(d);
        for (int i = 0; i < pairs; ++i)
        {
            // Pairs start at byte 6: the first is bytes 6 and 7, the second bytes 8 and 9. An
            // invalid item or a controller above 127 is skipped without affecting the other pairs.
            const int item = d[6 + 2 * i];
            const int cc = d[7 + 2 * i];
            if (IsItemValid(item) && cc <= 127)
                mItemToCc[static_cast<std::size_t>(item)].store(cc, std::memory_order_release);
        }
        // Rebuilt once after all pairs and before the info, so listeners find both tables up to
        // date.
        reverseItemArray();
        // A single pair is reported with its item and controller, even if the table refused it.
        // Several are reported as 0, 0, and a listener then has to read the table with
        // getCCForItem.
        if (pairs == 1)
            postOrvInfo(kOrvInfoConfiguration, d[6], d[7], nullptr);
        else if (pairs > 1)
            postOrvInfo(kOrvInfoConfiguration, 0, 0, nullptr);
    }
    else if (isOperation(d, kGroupItemValue, kResponse))
    {
        // A response too short to hold its value reads as -1: nothing to report.
        const int item = dataByte(d, 6, 7);
        const int value = dataByte(d, 7, 7);
        if (value >= 0 && value <= 127)
            postOrvInfo(kOrvInfoItemValue, item, value, nullptr);
    }
    else if (isOperation(d, kGroupMidiChannel, kResponse))
    {
        const int channel = dataByte(d, 6, 6);
        mKeyboardChannel.store(channel, std::memory_order_release);
        postOrvInfo(kOrvInfoMidiChannel, channel, 0, nullptr);
    }
    else if (isSettingOperation(d, kResponse, kSettingRelativeMode))
    {
        // Any other value than the one for on counts as off.
        const bool on = d[7] == kRelativeModeOn;
        mRelativeMode.store(on, std::memory_order_release);
        postOrvInfo(kOrvInfoRelativeMode, on ? 1 : 0, 0, nullptr);
    }
    else if (isOperation(d, kGroupOctaveShift, kResponse))
        postOrvInfo(kOrvInfoOctaveShift, signedSevenBits(dataByte(d, 6, 6)), 0, nullptr);
    else if (isOperation(d, kGroupLedState, kResponse, 7))
        postOrvInfo(kOrvInfoLedState, d[6], d[7], nullptr);
}

// ---- senders -----------------------------------------------------------------

bool OrvManagerCore::send(const std::vector<std::uint8_t>& message)
{
    // False means that no output is connected. True means only that the message was handed to the
    // output, not that the keyboard accepted it.
    if (mDeviceOutput == nullptr)
        return false;
    mDeviceOutput->sendNow(message.data(), message.size());
    return true;
}

bool OrvManagerCore::postItemConfigRequest(int item)
{
    // The output is tested first so that no message is built without one. The answer comes later,
    // through handleDeviceMessage. The other senders work the same way.
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupControllerNumber, orv::kRequest, {item}));
}

// Changes the keyboard only; the table here is set with setCCForItem or by the keyboard's
// response.
bool OrvManagerCore::postItemConfig(int item, int cc)
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupControllerNumber, orv::kSet, {item, cc}));
}

bool OrvManagerCore::postItemValue(int item, int value)
{
    // Only items 0 to 14 and 48 can be given a value; others are refused before the output is
    // looked at.
    if (!((item >= 0 && item <= 14) || item == 48))
        return false;
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupItemValue, orv::kSet, {item, value}));
}

bool OrvManagerCore::postItemValueRequest(int item)
{
    if (item != 48)
        return false;
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupItemValue, orv::kRequest, {item}));
}

bool OrvManagerCore::postMidiChannelRequest()
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupMidiChannel, orv::kRequest, {}));
}

// The stored channel stays as it is; it follows when the keyboard reports its channel.
bool OrvManagerCore::postMidiChannel(int channel)
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupMidiChannel, orv::kSet, {channel}));
}

bool OrvManagerCore::postRelativeModeRequest()
{
    return mDeviceOutput != nullptr
        && send(orv::deviceMessage(orv::kGroupGlobalSetting, orv::kRequest, {orv::kSettingRelativeMode}));
}

// As with the channel, the stored mode changes on the keyboard's response, not on sending.
bool OrvManagerCore::postRelativeMode(bool on)
{
    return mDeviceOutput != nullptr
        && send(orv::deviceMessage(orv::kGroupGlobalSetting, orv::kSet,
                                   {orv::kSettingRelativeMode, on ? orv::kRelativeModeOn : orv::kRelativeModeOff}));
}

bool OrvManagerCore::postOctaveShiftRequest()
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupOctaveShift, orv::kRequest, {}));
}

bool OrvManagerCore::postOctaveShift(int shift)
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupOctaveShift, orv::kSet, {shift}));
}

bool OrvManagerCore::postLedRequest(int led)
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupLedState, orv::kRequest, {led}));
}

// No LED state is kept by this class's handler: a response goes straight to the listeners.
bool OrvManagerCore::postLedState(int led, int state)
{
    return mDeviceOutput != nullptr && send(orv::deviceMessage(orv::kGroupLedState, orv::kSet, {led, state}));
}

// ---- items ---------------------------------------------------------------------

bool OrvManagerCore::IsItemValid(int item) const
{
    // The range is tested before the array is read, so pressure items 128 to 130 are simply
    // invalid.
    return item >= 0 && item < 128 && mValidItems[static_cast<std::size_t>(item)];
}

// Takes any item from 0 to 127, not only valid ones, and ignores numbers out of range. Incoming
// controllers follow the change only after reverseItemArray.
void OrvManagerCore::setCCForItem(int item, int cc)
{
    if (item < 0 || item > 127 || cc < 0 || cc > 127)
        return;
    mItemToCc[static_cast<std::size_t>(item)].store(cc, std::memory_order_release);
}

int OrvManagerCore::getCCForItem(int item) const
{
    if (item < 0 || item > 127)
        return -1;
    return mItemToCc[static_cast<std::size_t>(item)].load(std::memory_order_acquire);
}

int OrvManagerCore::getItemForCC(int cc) const
{
    if (cc < 0 || cc > 127)
        return -1;
    return mCcToItem[static_cast<std::size_t>(cc)].load(std::memory_order_acquire);
}

void OrvManagerCore::resetMappingToDefault()
{
    for (std::atomic<int>& cc : mItemToCc)
        cc.store(-1, std::memory_order_release);
    // Item 65 has controller 0 in the table and so stays at -1. As item 0 ends the table, it
    // cannot have a default of its own.
    for (const DefaultItem* row = kDefaultItemMap; row->item != 0; ++row)
        if (row->cc != 0)
            mItemToCc[static_cast<std::size_t>(row->item)].store(row->cc, std::memory_order_release);
    reverseItemArray();
}

void OrvManagerCore::reverseItemArray()
{
    // Item order: of two items sharing a controller, the higher keeps it.
    std::array<int, 128> reverse;
    // Built aside and then stored entry by entry, so a controller whose item is unchanged does not
    // read as -1 during the rebuild. If items 1 and 9 both hold 74, controller 74 leads to item 9,
    // though getCCForItem still gives 74 for item 1.
    reverse.fill(-1);
    for (int item = 0; item < 128; ++item)
    {
        const int cc = mItemToCc[static_cast<std::size_t>(item)].load(std::memory_order_acquire);
        if (cc >= 0)
            reverse[static_cast<std::size_t>(cc)] = item;
    }
    for (std::size_t cc = 0; cc < reverse.size(); ++cc)
        mCcToItem[cc].store(reverse[cc], std::memory_order_release);
}

// Sends the whole state held here to the keyboard: assignments first, then the channel and, for
// models above the default, the relative mode.
void OrvManagerCore::updateKeyboard()
{
    for (int item = 0; item < 128; ++item)
    {
        const int cc = getCCForItem(item);
        // Sending fails only when no output is connected, so the remaining items would fail too.
        if (cc >= 0 && !postItemConfig(item, cc))
            break;
    }
    postMidiChannel(getKeyboardChannel());
    if (getModel() > kDefaultModel)
        postRelativeMode(getRelativeMode());
}
