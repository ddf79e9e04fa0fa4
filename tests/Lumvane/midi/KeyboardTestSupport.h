// Shared pieces of the controller-keyboard tests: three fake outputs with the
// simulated keyboard on the third, a hand-driven clock, a listener that writes
// infos down, and a host's way of handing the keyboard's answers back (from a
// render thread of its own).
#pragma once

#include "Lumvane/midi/OrvManagerListener.h"
#include "Lumvane/midi/OrvSysex.h"
#include "platform/midi/FakeMidiPorts.h"
#include "platform/midi/SimulatedKeyboard.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace keyboard_test {

using Bytes = std::vector<std::uint8_t>;
using Info = std::tuple<int, int, int>;

inline std::string hex(const Bytes& b)
{
    std::string s;
    char two[4];
    for (std::uint8_t v : b)
    {
        std::snprintf(two, sizeof two, "%02X ", v);
        s += two;
    }
    return s;
}

// A device message of the keyboard's protocol.
inline Bytes device(orv::Group group, orv::Operation operation, std::initializer_list<int> data)
{
    return orv::deviceMessage(group, operation, data);
}

class RecordingListener final : public OrvManagerListener
{
public:
    bool OrvInfoReceived(int type, int a, int b, void* p) override
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mInfos.emplace_back(type, a, b);
        mNullP = mNullP && p == nullptr;
        return true;
    }
    std::vector<Info> infos() const
    {
        const std::lock_guard<std::mutex> lock(mLock);
        return mInfos;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mInfos.clear();
    }
    bool allNull() const
    {
        const std::lock_guard<std::mutex> lock(mLock);
        return mNullP;
    }

private:
    mutable std::mutex mLock;
    std::vector<Info> mInfos;
    bool mNullP = true;
};

// Outputs "Out A", "Out B", "Out C"; the keyboard listens on "Out C".
struct KeyboardRig
{
    explicit KeyboardRig(const platform::midi::SimulatedKeyboard::Options& options = {})
        : ports({"Out A", "Out B", "Out C"}), clock(1000), keyboard(clock, options)
    {
        ports.attach(2, &keyboard);
    }

    // Identity requests sent so far, as output indexes.
    std::vector<int> probes() const
    {
        std::vector<int> out;
        for (const auto& sent : ports.sent())
            if (sent.bytes == orv::identityRequest())
                out.push_back(sent.output);
        return out;
    }

    // Messages sent to the keyboard's output other than identity requests.
    std::vector<Bytes> sentToKeyboard() const
    {
        std::vector<Bytes> out;
        for (const auto& sent : ports.sent())
            if (sent.output == 2 && sent.bytes != orv::identityRequest())
                out.push_back(sent.bytes);
        return out;
    }

    platform::midi::FakeMidiPorts ports;
    platform::midi::ManualClock clock;
    platform::midi::SimulatedKeyboard keyboard;
};

// Hands `messages` to `handle` one by one on a thread of its own, as a host's
// render thread delivers MIDI, and waits for it.
inline void onRenderThread(const std::vector<Bytes>& messages, const std::function<void(const Bytes&)>& handle)
{
    std::thread render([&] {
        for (const Bytes& m : messages)
            handle(m);
    });
    render.join();
}

} // namespace keyboard_test
