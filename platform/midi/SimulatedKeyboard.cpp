/*
 * Plays a controller keyboard in memory. receive() logs each incoming message, parses it as SysEx
 * and then either changes the simulated state or queues an answer; queue() stamps an outgoing
 * message with its due time, and take() hands the messages over later. One mutex guards the
 * changing state: the public methods take it, while queue() expects it to be held already.
 */
#include "platform/midi/SimulatedKeyboard.h"

#include "Lumvane/midi/OrvSysex.h"

namespace platform::midi {
namespace {

// The keyboard's own controller numbers, by item.
constexpr std::pair<int, int> kFactoryControllers[] = {
    {1, 74},  {2, 71},  {9, 93},   {10, 91},  {11, 73},  {12, 75},  {13, 79},  {14, 72},  {18, 22},
    {19, 23}, {20, 24}, {21, 25},  {32, 20},  {33, 21},  {34, 104}, {35, 105}, {36, 106}, {37, 107},
    {48, 7},  {49, 112}, {50, 113}, {64, 1},  {65, 0},   {66, 2},   {80, 64},
};

// Matches the universal identity request 7E, id, 06, 01, seen without its framing bytes. The id 7F
// addresses every device; any other id must equal this keyboard's.
bool isIdentityRequest(const orv::SysexData& d, int deviceNumber)
{
    return d.size == 4 && d[0] == 0x7E && (d[1] == 0x7F || d[1] == deviceNumber) && d[2] == 0x06 && d[3] == 0x01;
}

} // namespace

SimulatedKeyboard::SimulatedKeyboard(IMillisecondClock& clock) : SimulatedKeyboard(clock, Options()) {}

SimulatedKeyboard::SimulatedKeyboard(IMillisecondClock& clock, const Options& options)
    : mClock(clock), mOptions(options), mOctaveShift(options.octaveShift)
{
    // -1 marks an item without a controller number. Zero cannot serve for that, because controller
    // 0 is a real one: item 65 sends it.
    mControllerNumbers.fill(-1);
    for (const auto& [item, cc] : kFactoryControllers)
        mControllerNumbers[static_cast<std::size_t>(item)] = cc;
}

void SimulatedKeyboard::receive(const std::uint8_t* data, std::size_t size)
{
    orv::SysexData d;
    const std::lock_guard<std::mutex> lock(mLock);
    // Logged before any parsing, so received() also shows messages the keyboard does not
    // understand.
    mReceived.emplace_back(data, data + size);
    if (!orv::sysexData(data, static_cast<int>(size), d))
        return;
    if (isIdentityRequest(d, mOptions.deviceNumber & 0x7F))
    {
        // Counted before queue() decides about silence, so a silent keyboard still counts the
        // requests it leaves unanswered.
        ++mIdentityRequests;
        queue(orv::identityReply(mOptions.deviceNumber, mOptions.member, mOptions.version), true);
        return;
    }
    if (!orv::isDeviceMessage(d))
        return;

    using namespace orv;
    const int a = dataByte(d, 6, 6);
    const int b = dataByte(d, 7, 7);
    if (isOperation(d, kGroupControllerNumber, kRequest) && a >= 0)
    {
        // Item 0 asks for the whole table, answered as pairs in rising item order: with the
        // factory numbers 1, 74, 2, 71, 9, 93 and so on. A request for a single item without a
        // number gets no answer.
        if (a == 0)
        {
            Bytes response = deviceMessage(kGroupControllerNumber, kResponse, {});
            // Takes the closing byte off the empty message so that the pairs can be appended; F7
            // is put back after the last one.
            response.pop_back();
            for (int item = 1; item < 128; ++item)
                if (mControllerNumbers[static_cast<std::size_t>(item)] >= 0)
                {
                    response.push_back(static_cast<std::uint8_t>(item));
                    response.push_back(static_cast<std::uint8_t>(mControllerNumbers[static_cast<std::size_t>(item)]));
                }
            response.push_back(0xF7);
            queue(std::move(response), true);
        }
        else if (mControllerNumbers[static_cast<std::size_t>(a)] >= 0)
            queue(deviceMessage(kGroupControllerNumber, kResponse, {a, mControllerNumbers[static_cast<std::size_t>(a)]}),
                  true);
    }
    else if (isOperation(d, kGroupControllerNumber, kSet, 7))
    {
        // The set is logged as well as applied, so the log keeps every step while a later request
        // answers the newest number.
        mControllerNumberSets.emplace_back(a, b);
        mControllerNumbers[static_cast<std::size_t>(a)] = b;
    }
    else if (isOperation(d, kGroupItemValue, kRequest) && a >= 0)
        queue(deviceMessage(kGroupItemValue, kResponse, {a, mItemValues[static_cast<std::size_t>(a)]}), true);
    else if (isOperation(d, kGroupItemValue, kSet, 7))
    {
        mItemValueSets.emplace_back(a, b);
        mItemValues[static_cast<std::size_t>(a)] = b;
    }
    else if (isOperation(d, kGroupOctaveShift, kRequest, 5))
        queue(deviceMessage(kGroupOctaveShift, kResponse, {mOctaveShift}), true);
    else if (isOperation(d, kGroupOctaveShift, kSet) && a >= 0)
    {
        mOctaveShift = signedSevenBits(a);
        mOctaveShiftSets.push_back(mOctaveShift);
    }
    else if (isOperation(d, kGroupLedState, kSet, 7))
        mLedSets.emplace_back(a, b);
    else if (isOperation(d, kGroupMidiChannel, kSet) && a >= 0)
    {
        mChannel = a;
        mChannelSets.push_back(a);
    }
    else if (isSettingOperation(d, kSet, kSettingRelativeMode))
    {
        // Any value other than kRelativeModeOn switches the mode off.
        mRelativeMode = b == kRelativeModeOn;
        mRelativeModeSets.push_back(mRelativeMode);
    }
}

std::vector<SimulatedKeyboard::Bytes> SimulatedKeyboard::takeDue() { return take(true); }
std::vector<SimulatedKeyboard::Bytes> SimulatedKeyboard::takeAll() { return take(false); }

std::size_t SimulatedKeyboard::waiting() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mWaiting.size();
}

// Channels count from 1: channel 1, controller 74, value 127 gives B0 4A 7F. The masks wrap what
// is out of range, so channel 17 becomes channel 1 again.
void SimulatedKeyboard::sendControlChange(int channel, int cc, int value)
{
    const std::lock_guard<std::mutex> lock(mLock);
    queue({static_cast<std::uint8_t>(0xB0 | ((channel - 1) & 0x0F)), static_cast<std::uint8_t>(cc & 0x7F),
           static_cast<std::uint8_t>(value & 0x7F)},
          false);
}

void SimulatedKeyboard::sendItemValue(int item, int value)
{
    const std::lock_guard<std::mutex> lock(mLock);
    // The stored position moves along with the message, so a later value request answers the new
    // one.
    mItemValues[static_cast<std::size_t>(item & 0x7F)] = value & 0x7F;
    queue(orv::deviceMessage(orv::kGroupItemValue, orv::kResponse, {item, value}), false);
}

void SimulatedKeyboard::setSilent(bool silent)
{
    const std::lock_guard<std::mutex> lock(mLock);
    mOptions.silent = silent;
}

void SimulatedKeyboard::setReplyLatency(std::uint32_t milliseconds)
{
    const std::lock_guard<std::mutex> lock(mLock);
    mOptions.replyLatencyMs = milliseconds;
}

// Moves a control without queuing a message or adding to itemValueSets(). The masks keep the index
// inside the 128 entries and the value within seven bits: item 130 with value 200 sets item 2 to
// 72.
void SimulatedKeyboard::setItemValue(int item, int value)
{
    const std::lock_guard<std::mutex> lock(mLock);
    mItemValues[static_cast<std::size_t>(item & 0x7F)] = value & 0x7F;
}

int SimulatedKeyboard::itemValue(int item) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mItemValues[static_cast<std::size_t>(item & 0x7F)];
}

int SimulatedKeyboard::octaveShift() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mOctaveShift;
}

int SimulatedKeyboard::controllerNumber(int item) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mControllerNumbers[static_cast<std::size_t>(item & 0x7F)];
}

int SimulatedKeyboard::identityRequests() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mIdentityRequests;
}

// Like the other log readers, returns a copy made under the lock, so the caller can inspect it
// while another thread goes on receiving.
std::vector<std::pair<int, int>> SimulatedKeyboard::itemValueSets() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mItemValueSets;
}

std::vector<std::pair<int, int>> SimulatedKeyboard::ledSets() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mLedSets;
}

std::vector<std::pair<int, int>> SimulatedKeyboard::controllerNumberSets() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mControllerNumberSets;
}

std::vector<int> SimulatedKeyboard::channelSets() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mChannelSets;
}

std::vector<bool> SimulatedKeyboard::relativeModeSets() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mRelativeModeSets;
}

std::vector<int> SimulatedKeyboard::octaveShiftSets() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mOctaveShiftSets;
}

std::vector<SimulatedKeyboard::Bytes> SimulatedKeyboard::received() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mReceived;
}

// The observer is called with mLock held, so it must not call back into the keyboard's locking
// methods: a std::mutex cannot be locked twice by one thread.
void SimulatedKeyboard::setQueueObserver(std::function<void(const Bytes&)> observer)
{
    const std::lock_guard<std::mutex> lock(mLock);
    mObserver = std::move(observer);
}

// Called with the lock held.
void SimulatedKeyboard::queue(Bytes message, bool reply)
{
    // Silence drops answers only, and the observer does not hear of them; messages sent of the
    // keyboard's own accord pass false and go through.
    if (reply && mOptions.silent)
        return;
    if (mObserver)
        mObserver(message);
    // The latency is fixed at this moment, so a later setReplyLatency() does not move messages
    // already waiting.
    mWaiting.push_back(Waiting{mClock.millisecondCounter() + mOptions.replyLatencyMs, std::move(message)});
}

std::vector<SimulatedKeyboard::Bytes> SimulatedKeyboard::take(bool dueOnly)
{
    const std::uint32_t now = mClock.millisecondCounter();
    const std::lock_guard<std::mutex> lock(mLock);
    std::vector<Bytes> taken;
    // Both lists keep the order of queuing. Messages are not sorted by due time, which matters
    // when the latency was shortened in between.
    std::vector<Waiting> kept;
    for (Waiting& w : mWaiting)
    {
        // The signed difference survives the counter's wrap: with now at FFFFFFF0 and due at 5 it
        // is -21, not yet due, where a plain comparison would release the message early. This
        // holds for waits below 2^31 ms.
        if (!dueOnly || static_cast<std::int32_t>(now - w.due) >= 0)
            taken.push_back(std::move(w.bytes));
        else
            kept.push_back(std::move(w));
    }
    mWaiting = std::move(kept);
    return taken;
}

} // namespace platform::midi
