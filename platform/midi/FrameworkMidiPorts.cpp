/*
 * Adapts JUCE's MIDI outputs and millisecond counter to the interfaces used here, and holds the
 * choice of default port system. Listing must come before opening, because an index is looked up
 * among the identifiers stored by the last listing. The default is an atomic pointer, where null
 * stands for the framework's own outputs.
 */
#include "platform/midi/FrameworkMidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <list>
#include <mutex>

namespace platform::midi {
namespace {

class FrameworkOutput final : public IMidiOutputPort
{
public:
    explicit FrameworkOutput(std::unique_ptr<juce::MidiOutput> output) : mOutput(std::move(output)) {}
    void sendNow(const std::uint8_t* data, std::size_t size) override
    {
        // Sizes outside 1 to 65535 are dropped silently, which also keeps the cast to int in
        // range.
        if (size == 0 || size > 65535)
            return;
        mOutput->sendMessageNow(juce::MidiMessage(data, static_cast<int>(size)));
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

class FrameworkPorts final : public IMidiPortSystem
{
public:
    std::vector<std::string> listOutputs() override
    {
        std::vector<std::string> names;
        mIdentifiers.clear();
        for (const juce::MidiDeviceInfo& device : juce::MidiOutput::getAvailableDevices())
        {
            names.push_back(device.name.toStdString());
            mIdentifiers.add(device.identifier);
        }
        return names;
    }

    std::unique_ptr<IMidiOutputPort> openOutput(int index) override
    {
        if (index < 0 || index >= mIdentifiers.size())
            return nullptr;
        std::unique_ptr<juce::MidiOutput> output = juce::MidiOutput::openDevice(mIdentifiers[index]);
        if (output == nullptr)
            return nullptr;
        return std::make_unique<FrameworkOutput>(std::move(output));
    }

private:
    juce::StringArray mIdentifiers; // of the last list: devices are opened by identifier
};

class FrameworkClock final : public IMillisecondClock
{
public:
    std::uint32_t millisecondCounter() override { return juce::Time::getMillisecondCounter(); }
};

std::atomic<IMidiPortSystem*> sDefault{nullptr};

} // namespace

IMidiPortSystem& frameworkPorts()
{
    // Built on the first call; C++ makes that initialisation thread-safe.
    static FrameworkPorts ports;
    return ports;
}

IMillisecondClock& frameworkClock()
{
    static FrameworkClock clock;
    return clock;
}

IMidiPortSystem& defaultPorts()
{
    // Acquire pairs with the release store in useHostPorts, so a thread that sees the pointer also
    // sees the finished object behind it.
    IMidiPortSystem* ports = sDefault.load(std::memory_order_acquire);
    return ports != nullptr ? *ports : frameworkPorts();
}

void useHostPorts(const LumvaneHostMidiPorts* table)
{
    // Every host port system stays alive: managers made before may hold one.
    static std::mutex lock;
    // A list keeps its elements in place as it grows, so references handed out earlier stay valid.
    // Each call with a table adds an entry, even for the same table.
    static std::list<HostPortSystem> installed;
    if (table == nullptr)
    {
        sDefault.store(nullptr, std::memory_order_release);
        return;
    }
    // Guards the list alone; the null case above touches only the atomic pointer and needs no
    // lock.
    const std::lock_guard<std::mutex> guard(lock);
    installed.emplace_back(*table);
    sDefault.store(&installed.back(), std::memory_order_release);
}

} // namespace platform::midi
