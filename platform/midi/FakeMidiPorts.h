// MIDI outputs that exist only in memory: named outputs in a fixed order, each
// optionally leading to a device (such as the simulated controller keyboard)
// that receives what is sent. Every message sent is recorded with the output
// it went to. Outputs can be added and removed while ports are open, as
// hardware comes and goes; a port whose output has gone sends nowhere.
#pragma once

#include "platform/midi/MidiPorts.h"

#include <functional>
#include <mutex>

namespace platform::midi {

// What sits at the far end of a fake output.
class IMidiDevice
{
public:
    virtual ~IMidiDevice() = default;
    virtual void receive(const std::uint8_t* data, std::size_t size) = 0;
};

class FakeMidiPorts final : public IMidiPortSystem
{
public:
    struct Sent
    {
        int output = -1; // the output's index when the message was sent
        std::vector<std::uint8_t> bytes;
    };

    explicit FakeMidiPorts(const std::vector<std::string>& names = {});
    ~FakeMidiPorts() override;

    // Appends an output; its index in the next list.
    int addOutput(const std::string& name);
    void removeOutput(int index);
    // The device that receives what is sent to output `index` (null: none).
    void attach(int index, IMidiDevice* device);

    std::vector<std::string> listOutputs() override;
    std::unique_ptr<IMidiOutputPort> openOutput(int index) override;

    std::vector<Sent> sent() const;
    void clearSent();
    // Ports open now on output `index`, and how often it was opened.
    int openPorts(int index) const;
    int opens(int index) const;
    // Called, on the sending thread, with each message sent (after recording).
    void setSendObserver(std::function<void(int output, const std::uint8_t* data, std::size_t size)> observer);

private:
    struct Output
    {
        int id;
        std::string name;
        IMidiDevice* device = nullptr;
        int openPorts = 0;
        int opens = 0;
    };
    class Port;

    void send(int id, const std::uint8_t* data, std::size_t size);
    void closed(int id);
    Output* find(int id);
    const Output* findAt(int index) const;

    mutable std::mutex mLock;
    std::vector<Output> mOutputs;
    std::vector<int> mListed; // ids of the last list
    std::vector<Sent> mSent;
    std::function<void(int, const std::uint8_t*, std::size_t)> mObserver;
    int mNextId = 1;
};

} // namespace platform::midi
