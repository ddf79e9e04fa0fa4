/*
 * Simulates MIDI outputs with a list whose positions shift on removal, and gives each output a
 * lasting id. Open ports and the last listing hold ids, so they keep meaning the same output
 * whatever is removed. A message goes from the port to its owner, is recorded under the mutex, and
 * then reaches the observer and the device with the mutex released. Ports refer back to their
 * owner, even on destruction, so the owner must outlive them.
 */
#include "platform/midi/FakeMidiPorts.h"

namespace platform::midi {

class FakeMidiPorts::Port final : public IMidiOutputPort
{
public:
    Port(FakeMidiPorts& owner, int id) : mOwner(owner), mId(id) {}
    ~Port() override { mOwner.closed(mId); }
    void sendNow(const std::uint8_t* data, std::size_t size) override { mOwner.send(mId, data, size); }

private:
    FakeMidiPorts& mOwner;
    const int mId;
};

FakeMidiPorts::FakeMidiPorts(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        addOutput(name);
}

FakeMidiPorts::~FakeMidiPorts() = default;

int FakeMidiPorts::addOutput(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(mLock);
    // Ids only count up and are not reused, so a port of a removed output can't reach a later one.
    mOutputs.push_back(Output{mNextId++, name});
    return static_cast<int>(mOutputs.size()) - 1;
}

void FakeMidiPorts::removeOutput(int index)
{
    const std::lock_guard<std::mutex> lock(mLock);
    if (index >= 0 && index < static_cast<int>(mOutputs.size()))
        mOutputs.erase(mOutputs.begin() + index);
}

void FakeMidiPorts::attach(int index, IMidiDevice* device)
{
    const std::lock_guard<std::mutex> lock(mLock);
    if (index >= 0 && index < static_cast<int>(mOutputs.size()))
        mOutputs[static_cast<std::size_t>(index)].device = device;
}

std::vector<std::string> FakeMidiPorts::listOutputs()
{
    const std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::string> names;
    // With A and B listed as ids 1 and 2, removing A leaves index 1 opening B, while index 0 gives
    // null until the next listing.
    mListed.clear();
    for (const Output& output : mOutputs)
    {
        names.push_back(output.name);
        mListed.push_back(output.id);
    }
    return names;
}

std::unique_ptr<IMidiOutputPort> FakeMidiPorts::openOutput(int index)
{
    const std::lock_guard<std::mutex> lock(mLock);
    // Before the first listing this list is empty, so every index is refused.
    if (index < 0 || index >= static_cast<int>(mListed.size()))
        return nullptr;
    const int id = mListed[static_cast<std::size_t>(index)];
    Output* output = find(id);
    if (output == nullptr)
        return nullptr;
    ++output->openPorts;
    ++output->opens;
    return std::make_unique<Port>(*this, id);
}

std::vector<FakeMidiPorts::Sent> FakeMidiPorts::sent() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mSent;
}

void FakeMidiPorts::clearSent()
{
    const std::lock_guard<std::mutex> lock(mLock);
    mSent.clear();
}

int FakeMidiPorts::openPorts(int index) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    // Here the index is the current position, not the one from the last listing.
    const Output* output = findAt(index);
    return output != nullptr ? output->openPorts : 0;
}

int FakeMidiPorts::opens(int index) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    const Output* output = findAt(index);
    return output != nullptr ? output->opens : 0;
}

void FakeMidiPorts::setSendObserver(std::function<void(int, const std::uint8_t*, std::size_t)> observer)
{
    const std::lock_guard<std::mutex> lock(mLock);
    mObserver = std::move(observer);
}

void FakeMidiPorts::send(int id, const std::uint8_t* data, std::size_t size)
{
    // Copied under the lock and called after it, because the mutex isn't recursive and a callback
    // may call back into this object. The device must stay alive until its receive returns, even
    // if it is detached meanwhile.
    IMidiDevice* device = nullptr;
    std::function<void(int, const std::uint8_t*, std::size_t)> observer;
    int index = -1;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        for (std::size_t i = 0; i < mOutputs.size(); ++i)
            if (mOutputs[i].id == id)
            {
                index = static_cast<int>(i);
                device = mOutputs[i].device;
            }
        if (index < 0)
            return; // the output has gone
        // The index is the position at this moment: once the first output is removed, the second
        // one's messages are recorded under 0.
        mSent.push_back(Sent{index, std::vector<std::uint8_t>(data, data + size)});
        observer = mObserver;
    }
    if (observer)
        observer(index, data, size);
    if (device != nullptr)
        device->receive(data, size);
}

void FakeMidiPorts::closed(int id)
{
    const std::lock_guard<std::mutex> lock(mLock);
    if (Output* output = find(id))
        --output->openPorts;
}

// The caller holds mLock, and the pointer is good only until mOutputs changes.
FakeMidiPorts::Output* FakeMidiPorts::find(int id)
{
    for (Output& output : mOutputs)
        if (output.id == id)
            return &output;
    return nullptr;
}

const FakeMidiPorts::Output* FakeMidiPorts::findAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mOutputs.size()))
        return nullptr;
    return &mOutputs[static_cast<std::size_t>(index)];
}

} // namespace platform::midi
