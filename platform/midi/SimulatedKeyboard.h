// A stand-in for the maker's controller keyboard, attached to a fake output.
//
// It answers the MIDI identity request with an identity reply of the maker's
// keyboard family (member 1..3), answers controller-number, item-value and
// octave-shift requests, and records every item-value, LED, channel,
// relative-mode, octave-shift and controller-number set it is sent. It can
// also send controller changes and item-value responses of its own accord.
//
// Its answers do not go anywhere by themselves: they wait, each with the time
// it is due (now + the reply latency), until whoever plays the host takes
// them and delivers them inside the MIDI it gives the plug-in, as a host
// delivers a hardware input. A silent keyboard answers nothing.
//
// Thread-safe: messages may arrive on one thread and be taken on another.
#pragma once

#include "platform/midi/FakeMidiPorts.h"

#include <array>
#include <functional>
#include <mutex>
#include <utility>

namespace platform::midi {

class SimulatedKeyboard final : public IMidiDevice
{
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Options
    {
        int member = 1; // 1..3 are the keyboards of the family
        std::uint8_t version[4] = {1, 0, 0, 0};
        int deviceNumber = 0x10;
        std::uint32_t replyLatencyMs = 0;
        bool silent = false;
        int octaveShift = 0; // where the keyboard's octave shift stands, -64..63
    };

    explicit SimulatedKeyboard(IMillisecondClock& clock);
    SimulatedKeyboard(IMillisecondClock& clock, const Options& options);

    void receive(const std::uint8_t* data, std::size_t size) override;

    // Messages whose time has come, oldest first; they leave the keyboard.
    std::vector<Bytes> takeDue();
    // Every waiting message, due or not.
    std::vector<Bytes> takeAll();
    std::size_t waiting() const;

    // Sent of its own accord (after the reply latency, silent or not).
    void sendControlChange(int channel, int cc, int value);
    void sendItemValue(int item, int value);

    void setSilent(bool silent);
    void setReplyLatency(std::uint32_t milliseconds);
    // A control's position, answered to value requests (0 at the start).
    void setItemValue(int item, int value);
    int itemValue(int item) const;
    int octaveShift() const;
    // The controller number the keyboard sends for an item, -1 for none.
    int controllerNumber(int item) const;

    // What it was told, in order.
    int identityRequests() const;
    std::vector<std::pair<int, int>> itemValueSets() const;        // item, value
    std::vector<std::pair<int, int>> ledSets() const;              // LED, state
    std::vector<std::pair<int, int>> controllerNumberSets() const; // item, cc
    std::vector<int> channelSets() const;
    std::vector<bool> relativeModeSets() const;
    std::vector<int> octaveShiftSets() const;
    std::vector<Bytes> received() const;

    // Called, on the receiving thread, with each message the keyboard queues.
    void setQueueObserver(std::function<void(const Bytes&)> observer);

private:
    struct Waiting
    {
        std::uint32_t due;
        Bytes bytes;
    };

    void queue(Bytes message, bool reply);
    std::vector<Bytes> take(bool dueOnly);

    IMillisecondClock& mClock;
    Options mOptions;
    mutable std::mutex mLock;
    std::vector<Waiting> mWaiting;
    std::array<int, 128> mItemValues{};
    std::array<int, 128> mControllerNumbers{};
    int mOctaveShift = 0;
    int mChannel = 0;
    bool mRelativeMode = false;
    int mIdentityRequests = 0;
    std::vector<std::pair<int, int>> mItemValueSets, mLedSets, mControllerNumberSets;
    std::vector<int> mChannelSets, mOctaveShiftSets;
    std::vector<bool> mRelativeModeSets;
    std::vector<Bytes> mReceived;
    std::function<void(const Bytes&)> mObserver;
};

} // namespace platform::midi
