/*
 * Carries MIDI outputs across a plain C function table, in both directions. HostPortSystem reads
 * such a table and presents it as a port system, while HostPortTable wraps a port system and fills
 * a table with captureless lambdas that recover their object from the context pointer. An index
 * means a position in the last list taken, so a list has to be taken before an output is opened.
 * An opened output crosses as an untyped pointer that belongs to the opener until it goes back
 * through closeOutput.
 */
#include "platform/midi/HostMidiPorts.h"

#include <cstring>

namespace platform::midi {
namespace {

// A host names its outputs with at most this many bytes; longer names are cut.
constexpr int kLongestName = 1024;
// A host listing more outputs than this is not believed beyond it.
constexpr int kMostOutputs = 1024;

class HostOutput final : public IMidiOutputPort
{
public:
    HostOutput(const LumvaneHostMidiPorts& table, void* output) : mTable(table), mOutput(output) {}
    ~HostOutput() override
    {
        if (mTable.closeOutput != nullptr)
            mTable.closeOutput(mTable.context, mOutput);
    }
    void sendNow(const std::uint8_t* data, std::size_t size) override
    {
        // The table takes the size as an int, so an empty message or one beyond INT32_MAX is
        // dropped whole.
        if (mTable.send != nullptr && size > 0 && size <= static_cast<std::size_t>(INT32_MAX))
            mTable.send(mTable.context, mOutput, data, static_cast<int>(size));
    }

private:
    // A copy of the table, so an output can outlive the HostPortSystem that opened it; what the
    // context points at must still exist.
    const LumvaneHostMidiPorts mTable;
    void* const mOutput;
};

} // namespace

std::vector<std::string> HostPortSystem::listOutputs()
{
    std::vector<std::string> names;
    mListed = 0;
    if (mTable.countOutputs == nullptr || mTable.outputName == nullptr)
        return names;
    const int count = mTable.countOutputs(mTable.context);
    // An answer of -1 gives an empty list and 5000 gives 1024 names; openOutput() checks its index
    // against this same number.
    mListed = count < 0 ? 0 : (count > kMostOutputs ? kMostOutputs : count);
    for (int i = 0; i < mListed; ++i)
    {
        char name[kLongestName + 1] = {};
        mTable.outputName(mTable.context, i, name, static_cast<int>(sizeof name));
        // Ends the string even when the host fills the whole buffer without a terminator.
        name[kLongestName] = 0;
        names.emplace_back(name);
    }
    return names;
}

std::unique_ptr<IMidiOutputPort> HostPortSystem::openOutput(int index)
{
    if (index < 0 || index >= mListed || mTable.openOutput == nullptr)
        return nullptr;
    void* output = mTable.openOutput(mTable.context, index);
    if (output == nullptr)
        return nullptr;
    return std::make_unique<HostOutput>(mTable, output);
}

HostPortTable::HostPortTable(IMidiPortSystem& ports) : mPorts(ports)
{
    mTable.context = this;
    mTable.countOutputs = [](void* context) {
        auto* self = static_cast<HostPortTable*>(context);
        self->mNames = self->mPorts.listOutputs();
        return static_cast<int>(self->mNames.size());
    };
    mTable.outputName = [](void* context, int index, char* name, int capacity) {
        auto* self = static_cast<HostPortTable*>(context);
        if (index < 0 || index >= static_cast<int>(self->mNames.size()))
            return -1;
        const std::string& full = self->mNames[static_cast<std::size_t>(index)];
        if (name != nullptr && capacity > 0)
        {
            // One byte is left for the terminator: "Piano" with a capacity of 4 copies "Pia", and
            // the answer is still 5.
            const std::size_t copied = full.size() < static_cast<std::size_t>(capacity) ? full.size()
                                                                                         : static_cast<std::size_t>(capacity) - 1;
            std::memcpy(name, full.data(), copied);
            name[copied] = 0;
        }
        return static_cast<int>(full.size());
    };
    mTable.openOutput = [](void* context, int index) -> void* {
        auto* self = static_cast<HostPortTable*>(context);
        // Ownership passes to the table's caller here, and closeOutput deletes the object; a
        // refused open gives null.
        return self->mPorts.openOutput(index).release();
    };
    mTable.send = [](void*, void* output, const unsigned char* data, int size) {
        if (output != nullptr && data != nullptr && size > 0)
            static_cast<IMidiOutputPort*>(output)->sendNow(data, static_cast<std::size_t>(size));
    };
    mTable.closeOutput = [](void*, void* output) { delete static_cast<IMidiOutputPort*>(output); };
}

} // namespace platform::midi
