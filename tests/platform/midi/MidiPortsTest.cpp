// The port seam's fakes and the table that carries a host's outputs across
// the component boundary.
#include "platform/midi/FakeMidiPorts.h"
#include "platform/midi/HostMidiPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::midi;
using Bytes = std::vector<std::uint8_t>;

// Copies every message, because the bytes are only lent for the call, and so tests can compare
// them later.
struct Recorder final : IMidiDevice
{
    void receive(const std::uint8_t* data, std::size_t size) override { got.emplace_back(data, data + size); }
    std::vector<Bytes> got;
};

void send(IMidiOutputPort& port, const Bytes& bytes) { port.sendNow(bytes.data(), bytes.size()); }

TEST(FakeMidiPorts, ListOpenSendAndCloseByTheLastListsIndexes)
{
    FakeMidiPorts ports({"Out A", "Out B"});
    Recorder b;
    ports.attach(1, &b);
    EXPECT_EQ(ports.listOutputs(), (std::vector<std::string>{"Out A", "Out B"}));
    auto port = ports.openOutput(1);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(ports.openOutput(2), nullptr);
    EXPECT_EQ(ports.openOutput(-1), nullptr);
    send(*port, {0x90, 60, 100});
    EXPECT_EQ(b.got, (std::vector<Bytes>{{0x90, 60, 100}}));
    ASSERT_EQ(ports.sent().size(), 1u);
    EXPECT_EQ(ports.sent()[0].output, 1);
    EXPECT_EQ(ports.openPorts(1), 1);
    // The port object owns the connection. Releasing it lowers openPorts to 0, while opens still
    // counts the one opening made so far.
    port.reset();
    EXPECT_EQ(ports.openPorts(1), 0);
    EXPECT_EQ(ports.opens(1), 1);
}

TEST(FakeMidiPorts, AnOutputThatGoesAwaySendsNowhereAndIndexesFollowTheList)
{
    FakeMidiPorts ports({"Out A", "Out B", "Out C"});
    Recorder c;
    ports.attach(2, &c);
    // Takes the list that the indexes in openOutput refer to until the next listing.
    ports.listOutputs();
    auto toC = ports.openOutput(2);
    // Out C moves from index 2 to 1 in the current list, but the port already open stays bound to
    // Out C itself.
    ports.removeOutput(0);
    send(*toC, {0xF8});
    EXPECT_EQ(c.got.size(), 1u) << "an open port follows its output";
    EXPECT_EQ(ports.sent().back().output, 1) << "now second in the list";
    auto stale = ports.openOutput(0); // index 0 of the list taken before: the removed output
    EXPECT_EQ(stale, nullptr);
    // The new list is Out B, Out C, so index 0 is valid again and now means Out B.
    ports.listOutputs();
    EXPECT_NE(ports.openOutput(0), nullptr);
    // Index 1 is Out C by now. The send that follows reaches no device, so the recorder stays at
    // one message.
    ports.removeOutput(1);
    send(*toC, {0xF8});
    EXPECT_EQ(c.got.size(), 1u);
    toC.reset(); // closing a port of an output that has gone is harmless
}

TEST(FakeMidiPorts, OpensByExactNameOnly)
{
    FakeMidiPorts ports({"Keys", "Keys 2", "keys"});
    // The names differ by case, by a suffix or by being cut short. An index of -1 marks a name
    // that must open nothing; the others say which output must have been opened.
    for (const auto& [name, index] : {std::pair<std::string, int>{"Keys", 0}, {"keys", 2}, {"Keys 2", 1}, {"Key", -1}, {"", -1}})
    {
        auto port = openOutputNamed(ports, name);
        EXPECT_EQ(port != nullptr, index >= 0) << name;
        if (port)
        {
            // Each port closes at the end of its round, so the count is 1 for the matched output.
            EXPECT_EQ(ports.openPorts(index), 1) << name;
        }
    }
}

TEST(HostMidiPorts, AHostsOutputsReachTheComponentThroughTheTable)
{
    FakeMidiPorts hostPorts({"Host Out 1", std::string(2000, 'x')});
    Recorder second;
    hostPorts.attach(1, &second);
    // Destroyed in reverse order: the component goes first, then the table it was built from, then
    // the ports behind the table.
    HostPortTable table(hostPorts);
    HostPortSystem component(*table.table());

    const std::vector<std::string> names = component.listOutputs();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Host Out 1");
    // The first 1024 of the 2000 characters arrive. The output is still listed and can be opened
    // by its index.
    EXPECT_EQ(names[1], std::string(1024, 'x')) << "long names are cut, not overrun";
    EXPECT_EQ(component.openOutput(2), nullptr);

    auto port = component.openOutput(1);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(hostPorts.openPorts(1), 1);
    // Six bytes, so a message longer than a note has to cross the table whole.
    send(*port, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    EXPECT_EQ(second.got, (std::vector<Bytes>{{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}));
    port.reset();
    EXPECT_EQ(hostPorts.openPorts(1), 0) << "closing crosses the table too";
}

TEST(HostMidiPorts, AnIncompleteOrLyingTableGivesNoOutputs)
{
    // Every function pointer is null, so the component must check an entry before calling it.
    LumvaneHostMidiPorts empty{};
    HostPortSystem none(empty);
    EXPECT_TRUE(none.listOutputs().empty());
    EXPECT_EQ(none.openOutput(0), nullptr);

    LumvaneHostMidiPorts negative{};
    // A count of -5 must end as an empty list and must not be used as a size.
    negative.countOutputs = [](void*) { return -5; };
    negative.outputName = [](void*, int, char*, int) { return -1; };
    HostPortSystem lying(negative);
    EXPECT_TRUE(lying.listOutputs().empty());
}

} // namespace
