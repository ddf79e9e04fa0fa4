/*
 * Joins a simulated keyboard to the component and holds rendering to the clock. The constructor
 * puts the keyboard on the last fake output and turns traffic in both directions into notification
 * lines. After that, attach hands the port table to the component, and beforeSlice feeds the
 * keyboard's due answers to the unit ahead of each render.
 */
#include "tools/auhost/HostKeyboard.h"

#include <cstdio>
#include <thread>

namespace {

std::string hex(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    char two[4];
    for (std::size_t i = 0; i < size; ++i)
    {
        // Only the first byte goes without a leading space. The longest piece, a space and two
        // digits, exactly fills the four chars with its terminator.
        std::snprintf(two, sizeof two, i == 0 ? "%02X" : " %02X", data[i]);
        text += two;
    }
    return text;
}

std::vector<std::string> outputNames(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("Host Out " + std::to_string(i));
    return names;
}

platform::midi::SimulatedKeyboard::Options keyboardOptions(const HostKeyboardSettings& settings)
{
    platform::midi::SimulatedKeyboard::Options options;
    options.member = settings.member;
    options.replyLatencyMs = settings.latencyMs;
    options.silent = settings.silent;
    options.octaveShift = settings.octaveShift;
    return options;
}

} // namespace

CHostKeyboard::CHostKeyboard(CAuHost& host, const HostKeyboardSettings& settings)
    : mHost(host), mPorts(outputNames(settings.outputs)), mKeyboard(mClock, keyboardOptions(settings)), mTable(mPorts)
{
    // Indexes count from zero but names from one: with three outputs the keyboard sits on index 2,
    // "Host Out 3".
    mPorts.attach(settings.outputs - 1, &mKeyboard);
    mPorts.setSendObserver([this](int output, const std::uint8_t* data, std::size_t size) {
        mHost.notify("midi-out " + std::to_string(output) + " " + hex(data, size));
    });
    mKeyboard.setQueueObserver([this](const std::vector<std::uint8_t>& message) {
        mHost.notify("keyboard-reply " + hex(message.data(), message.size()));
    });
}

bool CHostKeyboard::attach(std::string& error)
{
    const auto use = reinterpret_cast<LumvaneUseHostMidiPortsProc>(mHost.symbol("LumvaneUseHostMidiPorts"));
    if (use == nullptr)
    {
        error = "the component takes no MIDI outputs from its host (no LumvaneUseHostMidiPorts)";
        return false;
    }
    use(mTable.table());
    return true;
}

void CHostKeyboard::beforeSlice(UInt32 frames)
{
    for (const std::vector<std::uint8_t>& message : mKeyboard.takeDue())
    {
        // Apart from SysEx, only three-byte messages are passed on, at offset 0 of the coming
        // slice; other lengths are dropped.
        if (message.front() == 0xF0)
            MusicDeviceSysEx(mHost.unit(), message.data(), static_cast<UInt32>(message.size()));
        else if (message.size() == 3)
            MusicDeviceMIDIEvent(mHost.unit(), message[0], message[1], message[2], 0);
    }
    if (!mStarted)
    {
        mStarted = true;
        mStart = std::chrono::steady_clock::now();
        mRendered = 0.0;
    }
    // The deadline comes from the total since mStart, so oversleeping does not add up from slice
    // to slice. The slice's own length is counted first: at 44100 Hz, the first 512-frame slice
    // waits about 11.6 ms before it renders.
    mRendered += frames / mHost.settings().sampleRate;
    std::this_thread::sleep_until(mStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(mRendered)));
}

std::string CHostKeyboard::summary() const
{
    return "keyboard summary identity-requests=" + std::to_string(mKeyboard.identityRequests())
         + " item-values=" + std::to_string(mKeyboard.itemValueSets().size())
         + " leds=" + std::to_string(mKeyboard.ledSets().size())
         + " octave-sets=" + std::to_string(mKeyboard.octaveShiftSets().size())
         + " channel-sets=" + std::to_string(mKeyboard.channelSets().size());
}
