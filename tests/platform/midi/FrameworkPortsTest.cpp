// The framework's outputs on this machine, and the default port system that
// a host's outputs replace.
#include "platform/midi/FakeMidiPorts.h"
#include "platform/midi/FrameworkMidiPorts.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace {

using namespace platform::midi;

TEST(FrameworkMidiPorts, ListsTheSystemsOutputsAndOpensNoneOutOfRange)
{
    // Kept alive for the whole test, since the framework's ports and clock are used until its end.
    juce::ScopedJuceInitialiser_GUI framework;
    IMidiPortSystem& ports = frameworkPorts();
    const std::vector<std::string> names = ports.listOutputs();
    EXPECT_EQ(ports.listOutputs(), names) << "the same order twice";
    // The machine's outputs are unknown, so the test uses the first index past the list. With no
    // outputs that is 0.
    EXPECT_EQ(ports.openOutput(static_cast<int>(names.size())), nullptr);
    EXPECT_EQ(ports.openOutput(-1), nullptr);
    const std::uint32_t a = frameworkClock().millisecondCounter();
    juce::Thread::sleep(20);
    // Allows a coarse timer 5 ms less than the sleep. The unsigned difference also holds when the
    // counter wraps.
    EXPECT_GE(frameworkClock().millisecondCounter() - a, 15u);
}

TEST(FrameworkMidiPorts, AHostsTableReplacesTheDefaultUntilTakenBack)
{
    FakeMidiPorts hostPorts({"Host Out"});
    HostPortTable table(hostPorts);
    EXPECT_EQ(&defaultPorts(), &frameworkPorts());
    useHostPorts(table.table());
    IMidiPortSystem& installed = defaultPorts();
    EXPECT_EQ(installed.listOutputs(), std::vector<std::string>{"Host Out"});
    // The default is shared by the whole process, so it has to be taken back before hostPorts goes
    // out of scope.
    useHostPorts(nullptr);
    EXPECT_EQ(&defaultPorts(), &frameworkPorts());
    EXPECT_EQ(installed.listOutputs(), std::vector<std::string>{"Host Out"}) << "still valid for who holds it";
}

} // namespace
