// The MIDI outputs and the millisecond clock the controller-keyboard support
// reaches through an injectable seam: the framework's ALSA outputs and real
// time by default (FrameworkMidiPorts.h), fake outputs and a hand-driven clock
// in tests, the host's outputs when a host hands its own in (HostMidiPorts.h).
// Nothing here needs the framework. Outputs are used on one thread (the
// message thread in the player).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::midi {

// One opened output; closed when destroyed.
class IMidiOutputPort
{
public:
    virtual ~IMidiOutputPort() = default;
    // Sends one complete MIDI message at once.
    virtual void sendNow(const std::uint8_t* data, std::size_t size) = 0;
};

class IMidiPortSystem
{
public:
    virtual ~IMidiPortSystem() = default;
    // The outputs present now, by exact name, in the system's order. The list
    // is kept: openOutput's index refers to the last list taken.
    virtual std::vector<std::string> listOutputs() = 0;
    // Opens output `index` of the last list; null when it is out of range, has
    // gone since, or refuses to open.
    virtual std::unique_ptr<IMidiOutputPort> openOutput(int index) = 0;
};

// Opens the first output of a fresh list whose name is exactly `name`; null
// when there is none.
std::unique_ptr<IMidiOutputPort> openOutputNamed(IMidiPortSystem& ports, const std::string& name);

class IMillisecondClock
{
public:
    virtual ~IMillisecondClock() = default;
    // A millisecond counter that wraps at 2^32; only differences matter.
    virtual std::uint32_t millisecondCounter() = 0;
};

// The system's steady clock in milliseconds.
class SteadyClock final : public IMillisecondClock
{
public:
    std::uint32_t millisecondCounter() override;
};

// A clock that moves only when told to; may be read from any thread.
class ManualClock final : public IMillisecondClock
{
public:
    explicit ManualClock(std::uint32_t start = 0) : mNow(start) {}
    std::uint32_t millisecondCounter() override { return mNow.load(std::memory_order_acquire); }
    void advance(std::uint32_t milliseconds) { mNow.fetch_add(milliseconds, std::memory_order_acq_rel); }
    void set(std::uint32_t now) { mNow.store(now, std::memory_order_release); }

private:
    std::atomic<std::uint32_t> mNow;
};

} // namespace platform::midi
