// Arbitrary bytes as the keyboard's messages in the host's MIDI, between
// detection steps: no crash, no undefined behaviour, nothing out of range.
// Input: chunks of one length byte (mod 80) followed by that many bytes.
#include "Lumvane/midi/OrvManagerCore.h"
#include "platform/midi/FakeMidiPorts.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Checking final : OrvManagerListener
{
    bool OrvInfoReceived(int type, int a, int b, void* p) override
    {
        // What the infos carry stays in the ranges their readers rely on.
        if (p != nullptr || type < 0 || type > 13 || a < -64 || a > 16383 || b < -64 || b > 16383)
            std::abort();
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::midi::FakeMidiPorts ports({"Out A", "Orvelle - Keys 25"});
    platform::midi::ManualClock clock;
    OrvManagerCore manager(ports, clock);
    Checking listener;
    manager.addListener(&listener);
    manager.startDetection(true);
    for (std::size_t i = 0; i < size;)
    {
        const std::size_t wanted = data[i++] % 80;
        const std::size_t length = std::min(wanted, size - i);
        manager.handleMessage(data + i, static_cast<int>(length), nullptr);
        i += length;
        clock.advance(150);
        manager.detectionTick();
    }
    for (int cc = 0; cc < 128; ++cc)
        if (manager.getItemForCC(cc) > 127)
            std::abort();
    manager.updateKeyboard();
    return 0;
}
