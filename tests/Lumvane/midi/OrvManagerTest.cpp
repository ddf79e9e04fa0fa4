// The keyboard manager over fake outputs and a hand-driven clock: detection's
// order, timing, passes and endings, the keyboard's answers, the senders.
#include "KeyboardTestSupport.h"

#include "Lumvane/midi/OrvManager.h"
#include "platform/midi/FrameworkMidiPorts.h"

#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace keyboard_test;
using platform::midi::FakeMidiPorts;
using platform::midi::SimulatedKeyboard;
using Probe = std::pair<std::uint32_t, int>; // clock, output

juce::MidiMessage midi(const Bytes& b) { return juce::MidiMessage(b.data(), static_cast<int>(b.size())); }

class Manager : public ::testing::Test
{
protected:
    // Gives the manager its ports and the rig's clock. Tests with other outputs call it again
    // before startDetection, so that their search runs on those instead of the rig's ports.
    void use(platform::midi::IMidiPortSystem& ports)
    {
        manager.setPortSystem(ports);
        manager.setClock(rig.clock);
    }
    void SetUp() override
    {
        use(rig.ports);
        manager.addListener(&listener);
        // Only identity requests are noted, with the clock at the moment of sending, so probes
        // shows the order and timing of the search and leaves out other messages.
        rig.ports.setSendObserver([this](int output, const std::uint8_t* data, std::size_t size) {
            if (Bytes(data, data + size) == orv::identityRequest())
                probes.emplace_back(rig.clock.millisecondCounter(), output);
        });
    }
    // The listener is declared after the manager and so destroyed before it; removing it here
    // keeps the manager from holding a pointer to a dead object.
    void TearDown() override { manager.removeListener(&listener); }

    // The keyboard's answers due now, handed over on a render thread.
    void deliverAnswers()
    {
        onRenderThread(rig.keyboard.takeDue(), [this](const Bytes& m) { manager.handleOrvMidiMessage(nullptr, midi(m)); });
    }
    // The detection timer for `ms`: every 100 ms the host renders, then the timer ticks.
    void run(int ms)
    {
        // The order within a slice matters: an answer due by the new time reaches the manager
        // before the tick that acts on it, and a request sent by that tick is answered in the next
        // slice at the earliest. An `ms` that is no multiple of 100 is rounded up to whole slices.
        for (int t = 0; t < ms; t += 100)
        {
            rig.clock.advance(100);
            deliverAnswers();
            manager.detectionTick();
        }
    }
    // Detection from start to end; the clock when it ended.
    std::uint32_t detectUntilEnd()
    {
        // startDetection asks output 0 itself, before the clock moves. The loop has no limit of
        // its own and relies on the search ending.
        manager.startDetection(true);
        while (manager.isDetecting())
            run(100);
        return rig.clock.millisecondCounter();
    }
    void handle(const Bytes& m) { manager.handleOrvMidiMessage(nullptr, midi(m)); }

    // Declared before the manager, so that the ports and the clock outlive it: members are
    // destroyed in reverse order.
    KeyboardRig rig;
    OrvManager manager{nullptr};
    RecordingListener listener;
    std::vector<Probe> probes;
};

TEST_F(Manager, FindsTheKeyboardOnTheThirdOutputAndOpensIt)
{
    const std::uint32_t ended = detectUntilEnd();
    // Output 0 at once, the first step after more than 700 ms, then every 300 ms.
    EXPECT_EQ(probes, (std::vector<Probe>{{1000, 0}, {1800, 1}, {2100, 2}}));
    EXPECT_EQ(listener.infos(), (std::vector<Info>{{kOrvInfoConnected, 0, 0}}));
    EXPECT_TRUE(listener.allNull());
    EXPECT_TRUE(manager.isFound());
    EXPECT_EQ(manager.getModel(), 256);
    EXPECT_EQ(manager.getDeviceOutputName(), "Out C");
    // Connected through a reply, the manager knows the output but not the input's name; a keyboard
    // found by its name gets that same name for both.
    EXPECT_EQ(manager.getDeviceInputName(), "unknown");
    EXPECT_TRUE(manager.hasDeviceOutput());
    // The answer came in the slice after the probe; the next step ends the search.
    EXPECT_EQ(ended, 2400u);
    EXPECT_FALSE(manager.isTimerRunning());
    EXPECT_EQ(rig.ports.opens(2), 2) << "once asked, once as the device";
    EXPECT_EQ(rig.ports.openPorts(2), 1) << "the request output is closed at the end";
    EXPECT_EQ(rig.ports.openPorts(0) + rig.ports.openPorts(1), 0);
    EXPECT_EQ(rig.keyboard.identityRequests(), 1);
}

TEST_F(Manager, FollowsTheTimerThatItStarts)
{
    manager.startDetection(true);
    EXPECT_TRUE(manager.isTimerRunning());
    // The same 100 ms that run() uses for a slice, so the hand-driven ticks come as often as the
    // timer's would.
    EXPECT_EQ(manager.getTimerInterval(), 100);
    EXPECT_EQ(manager.getPassesLeft(), 3);
}

TEST_F(Manager, ASilentKeyboardEndsWithInfo7AfterThreePasses)
{
    rig.keyboard.setSilent(true);
    // Three outputs in three passes make nine requests. A new pass starts after the usual 300 ms,
    // and the end also waits one more step: 3900 + 300 = 4200.
    const std::uint32_t ended = detectUntilEnd();
    EXPECT_EQ(probes, (std::vector<Probe>{{1000, 0}, {1800, 1}, {2100, 2}, {2400, 0}, {2700, 1}, {3000, 2},
                                          {3300, 0}, {3600, 1}, {3900, 2}}));
    EXPECT_EQ(ended, 4200u);
    EXPECT_EQ(listener.infos(), (std::vector<Info>{{kOrvInfoNotFound, 0, 0}}));
    EXPECT_FALSE(manager.isFound());
    EXPECT_FALSE(manager.hasDeviceOutput());
    EXPECT_FALSE(manager.isTimerRunning());
    run(1000);
    EXPECT_EQ(probes.size(), 9u) << "nothing more is asked";
}

TEST_F(Manager, AKeyboardWithoutAReplyIsFoundByItsExactName)
{
    // Names are ranked, not outputs: in the second row both known names are present and the one at
    // index 1 is opened, though the other is listed first. The near misses in the last row, which
    // differ by case, a suffix or a leading space, open nothing.
    const struct
    {
        std::vector<std::string> outputs;
        int opened; // -1: none, info 7
    } cases[] = {
        {{"Out A", "Tessmoor Orvelle"}, 1},
        {{"Tessmoor Orvelle", "Orvelle - Keys 25"}, 1}, // the first name wins
        {{"Orvelle - Keys 25", "Out B"}, 0},
        {{"orvelle - keys 25", "Tessmoor Orvelle 2", " Tessmoor Orvelle", "Out D"}, -1},
    };
    for (const auto& c : cases)
    {
        // These ports have no simulated keyboard behind them and the loop delivers no answers, so
        // only the names can decide. Each row gets its own manager, while the shared clock just
        // runs on from row to row.
        FakeMidiPorts ports(c.outputs);
        OrvManager named(nullptr);
        RecordingListener heard;
        named.setPortSystem(ports);
        named.setClock(rig.clock);
        named.addListener(&heard);
        named.startDetection(true);
        while (named.isDetecting())
        {
            rig.clock.advance(100);
            named.detectionTick();
        }
        const std::string what = c.outputs.front();
        if (c.opened < 0)
        {
            EXPECT_EQ(heard.infos(), (std::vector<Info>{{kOrvInfoNotFound, 0, 0}})) << what;
            EXPECT_FALSE(named.hasDeviceOutput()) << what;
            continue;
        }
        EXPECT_EQ(heard.infos(), (std::vector<Info>{{kOrvInfoConnected, 0, 0}})) << what;
        EXPECT_TRUE(named.isFound()) << what;
        EXPECT_EQ(named.getModel(), 256) << what;
        EXPECT_EQ(named.getDeviceOutputName(), c.outputs[static_cast<std::size_t>(c.opened)]) << what;
        EXPECT_EQ(named.getDeviceInputName(), named.getDeviceOutputName()) << what;
        EXPECT_EQ(ports.openPorts(c.opened), 1) << what;
        named.removeListener(&heard);
    }
}

TEST_F(Manager, WithoutOutputsDetectionEndsAtOnceWithoutAnInfo)
{
    FakeMidiPorts none;
    use(none);
    // With an empty list the search ends inside startDetection, so no tick is needed and the later
    // ones change nothing. The listener hears nothing, unlike after a search that asked its
    // outputs in vain.
    manager.startDetection(true);
    EXPECT_FALSE(manager.isDetecting());
    EXPECT_FALSE(manager.isTimerRunning());
    run(5000);
    EXPECT_TRUE(listener.infos().empty());
    EXPECT_TRUE(none.sent().empty());
}

TEST(ManagerOnThisMachine, TheFrameworkOutputsListedOrNoneEndDetectionAtOnce)
{
    const std::vector<std::string> outputs = platform::midi::frameworkPorts().listOutputs();
    // With real outputs the search would run on and its result would depend on what is connected,
    // so the test holds only for a machine without them.
    if (!outputs.empty())
        GTEST_SKIP() << "this machine has MIDI outputs, such as " << outputs.front();
    OrvManager manager(nullptr); // the framework's outputs by default
    RecordingListener listener;
    manager.addListener(&listener);
    manager.startDetection(true);
    EXPECT_FALSE(manager.isDetecting());
    EXPECT_FALSE(manager.isTimerRunning());
    EXPECT_TRUE(listener.infos().empty());
    manager.removeListener(&listener);
}

TEST_F(Manager, ASecondStartWhileDetectingDoesNothingOneAfterTheEndSearchesAgain)
{
    manager.startDetection(true);
    run(800);
    manager.startDetection(true);
    EXPECT_EQ(probes, (std::vector<Probe>{{1000, 0}, {1800, 1}})) << "the search goes on where it was";
    while (manager.isDetecting())
        run(100);
    ASSERT_TRUE(manager.isFound());

    probes.clear();
    // A new search clears the found state at once and begins again at output 0, but keeps the open
    // device output, so isFound and hasDeviceOutput can differ while it runs.
    manager.startDetection(true);
    EXPECT_FALSE(manager.isFound());
    EXPECT_TRUE(manager.hasDeviceOutput()) << "the device output stays until replaced";
    EXPECT_EQ(probes.front().second, 0);
    while (manager.isDetecting())
        run(100);
    EXPECT_TRUE(manager.isFound());
    EXPECT_EQ(listener.infos().size(), 2u);
    EXPECT_EQ(rig.ports.openPorts(2), 1) << "the old device output was replaced, not kept";
}

TEST_F(Manager, IdentityRepliesCountOnlyWhileASearchRuns)
{
    const Bytes reply = orv::identityReply(0x10, 2, {1, 0, 0, 0});
    // The same reply is tried before and after a search; neither time may it connect or cause an
    // info.
    handle(reply);
    EXPECT_TRUE(listener.infos().empty()) << "no search yet";

    rig.keyboard.setSilent(true);
    detectUntilEnd();
    ASSERT_EQ(listener.infos(), (std::vector<Info>{{kOrvInfoNotFound, 0, 0}}));
    handle(reply); // late: the probe index lies past the last output now
    run(1000);
    EXPECT_EQ(listener.infos().size(), 1u);
    EXPECT_FALSE(manager.isFound());
    EXPECT_FALSE(manager.hasDeviceOutput());
}

TEST_F(Manager, OnlyTheFirstReplyOfASearchConnects)
{
    manager.startDetection(true);
    // The clock goes from 1000 to 2100, and the last tick asks output 2. Since run() delivers
    // before it ticks, the answer is still pending.
    run(1100); // output 2 asked; its answer waits for the next slice
    const int opensBefore = rig.ports.opens(2);
    // Delivered without moving the clock or ticking, so both replies arrive between the same two
    // steps.
    deliverAnswers();
    handle(orv::identityReply(0x10, 3, {1, 0, 0, 0})); // a second reply, before the next step
    while (manager.isDetecting())
        run(100);
    EXPECT_EQ(listener.infos(), (std::vector<Info>{{kOrvInfoConnected, 0, 0}}));
    EXPECT_EQ(manager.getModel(), 256) << "the first reply's model";
    EXPECT_EQ(rig.ports.opens(2), opensBefore + 1) << "opened once as the device";
    handle(orv::identityReply(0x10, 3, {1, 0, 0, 0})); // after the search
    run(500);
    EXPECT_EQ(listener.infos().size(), 1u) << "no new connection, no second splash";
    EXPECT_EQ(manager.getModel(), 256);
}

TEST_F(Manager, TheKeyboardsAnswersBecomeInfos)
{
    using namespace orv;
    // Only responses count; requests, sets and foreign SysEx yield no info. Two item and
    // controller pairs give one info with zeros, while a single pair gives its own numbers, even
    // for item 99, which isn't stored. Octaves are 7-bit two's complement: 0x7E is 126 - 128 = -2,
    // 0x40 is 64 - 128 = -64, and 0x3F stays 63.
    const struct
    {
        Bytes message;
        std::vector<Info> infos;
        const char* what;
    } cases[] = {
        {device(kGroupControllerNumber, kResponse, {1, 74, 99, 5}), {{1, 0, 0}}, "two pairs"},
        {device(kGroupControllerNumber, kResponse, {66, 2}), {{1, 66, 2}}, "one pair"},
        {device(kGroupControllerNumber, kResponse, {99, 5}), {{1, 99, 5}}, "one pair, item not valid"},
        {device(kGroupControllerNumber, kResponse, {}), {}, "no pair"},
        {device(kGroupItemValue, kResponse, {5, 100}), {{3, 5, 100}}, "item value"},
        {device(kGroupItemValue, kResponse, {5}), {}, "item value without its value"},
        {device(kGroupMidiChannel, kResponse, {3}), {{4, 3, 0}}, "channel"},
        {device(kGroupGlobalSetting, kResponse, {2, 0x7F}), {{12, 1, 0}}, "relative mode on"},
        {device(kGroupGlobalSetting, kResponse, {2, 0x01}), {{12, 0, 0}}, "relative mode off"},
        {device(kGroupOctaveShift, kResponse, {0x7E}), {{5, -2, 0}}, "octave -2"},
        {device(kGroupOctaveShift, kResponse, {0x40}), {{5, -64, 0}}, "octave -64"},
        {device(kGroupOctaveShift, kResponse, {0x3F}), {{5, 63, 0}}, "octave 63"},
        {device(kGroupLedState, kResponse, {100, 1}), {{6, 100, 1}}, "LED"},
        {device(kGroupItemValue, kRequest, {5}), {}, "a request"},
        {device(kGroupItemValue, kSet, {5, 1}), {}, "a set"},
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, {}, "another maker's SysEx"},
        {{0xF0, 0xF7}, {}, "empty SysEx"},
    };
    // All rows go to the same manager: the listener is cleared each time, but what the manager
    // stored stays, and the checks after the loop depend on it. Of the two relative mode rows the
    // later one counts.
    for (const auto& c : cases)
    {
        listener.clear();
        handle(c.message);
        EXPECT_EQ(listener.infos(), c.infos) << c.what;
    }
    // What the answers stored.
    EXPECT_EQ(manager.getCCForItem(1), 74);
    EXPECT_EQ(manager.getCCForItem(66), 2);
    EXPECT_EQ(manager.getCCForItem(99), -1) << "item 99 is not valid";
    EXPECT_EQ(manager.getItemForCC(74), 1);
    EXPECT_EQ(manager.getKeyboardChannel(), 3);
    EXPECT_FALSE(manager.getRelativeMode());
}

TEST_F(Manager, ControlsOfItsOwnInputBecomeInfos)
{
    manager.resetMappingToDefault();
    EXPECT_EQ(manager.getCCForItem(65), -1) << "rows with controller 0 are left out";
    EXPECT_EQ(manager.getCCForItem(49), 112);
    // The browse control counts steps by sign and size, not in two's complement: 1 is one step
    // forward, 0x43 is 64 + 3 and gives -3. The pitch wheel joins two 7-bit halves, low one first:
    // 0x40 * 128 + 0 = 8192, the centre position.
    const struct
    {
        Bytes message;
        std::vector<Info> infos;
        const char* what;
    } cases[] = {
        {{0xB0, 74, 10}, {{2, 1, 10}}, "cutoff knob"},
        {{0xB3, 7, 127}, {{2, 48, 127}}, "level fader, any channel"},
        {{0xB0, 112, 1}, {{2, 49, 1}}, "browse step forward"},
        {{0xB0, 112, 0x43}, {{2, 49, -3}}, "browse three steps back"},
        {{0xB0, 1, 64}, {{8, 64, 64}}, "modulation wheel"},
        {{0xB0, 64, 127}, {{10, 80, 127}}, "pedal"},
        {{0xB0, 30, 5}, {}, "a controller without an item"},
        {{0xE0, 0x00, 0x40}, {{9, 65, 8192}}, "pitch wheel"},
        {{0xD0, 50}, {}, "pressure before any pad"},
        {{0x90, 48, 0}, {}, "pad note with velocity 0"},
        {{0xD0, 50}, {}, "still no pad"},
        {{0x90, 68, 90}, {}, "pad 129"},
        {{0xD0, 51}, {{13, 129, 51}}, "pad pressure"},
        {{0x90, 50, 90}, {}, "another note keeps the pad"},
        {{0xD0, 52}, {{13, 129, 52}}, "pad pressure again"},
    };
    // The order of the rows matters for pressure, whose message names no pad. It gives no info
    // until note 68 has picked pad 129; a note with velocity 0 picks none, and note 50 leaves 129
    // in place.
    for (const auto& c : cases)
    {
        listener.clear();
        handle(c.message);
        EXPECT_EQ(listener.infos(), c.infos) << c.what;
    }
}

TEST_F(Manager, SendersNeedTheDeviceOutputAndKeepToTheirItems)
{
    using namespace orv;
    // `sent` and `bytes` hold for a manager with a device output. Values for items 20 and 64 and a
    // value request for item 5 are refused even then: the sender returns false and sends nothing.
    // An octave of -2 goes out as 128 - 2 = 0x7E.
    const struct
    {
        std::function<bool(OrvManager&)> send;
        bool sent;
        Bytes bytes;
        const char* what;
    } cases[] = {
        {[](OrvManager& m) { return m.postItemValue(20, 64); }, false, {}, "value of item 20"},
        {[](OrvManager& m) { return m.postItemValue(48, 64); }, true, device(kGroupItemValue, kSet, {48, 64}), "value of 48"},
        {[](OrvManager& m) { return m.postItemValue(14, 127); }, true, device(kGroupItemValue, kSet, {14, 127}), "value of 14"},
        {[](OrvManager& m) { return m.postItemValue(64, 1); }, false, {}, "value of the wheel"},
        {[](OrvManager& m) { return m.postItemValueRequest(5); }, false, {}, "request of 5"},
        {[](OrvManager& m) { return m.postItemValueRequest(48); }, true, device(kGroupItemValue, kRequest, {48}), "request of 48"},
        {[](OrvManager& m) { return m.postItemConfigRequest(0); }, true, device(kGroupControllerNumber, kRequest, {0}), "config request"},
        {[](OrvManager& m) { return m.postItemConfig(1, 74); }, true, device(kGroupControllerNumber, kSet, {1, 74}), "config"},
        {[](OrvManager& m) { return m.postMidiChannelRequest(); }, true, device(kGroupMidiChannel, kRequest, {}), "channel request"},
        {[](OrvManager& m) { return m.postMidiChannel(2); }, true, device(kGroupMidiChannel, kSet, {2}), "channel"},
        {[](OrvManager& m) { return m.postRelativeModeRequest(); }, true, device(kGroupGlobalSetting, kRequest, {2}), "relative request"},
        {[](OrvManager& m) { return m.postRelativeMode(true); }, true, device(kGroupGlobalSetting, kSet, {2, 0x7F}), "relative on"},
        {[](OrvManager& m) { return m.postOctaveShiftRequest(); }, true, device(kGroupOctaveShift, kRequest, {}), "octave request"},
        {[](OrvManager& m) { return m.postOctaveShift(-2); }, true, device(kGroupOctaveShift, kSet, {0x7E}), "octave"},
        {[](OrvManager& m) { return m.postLedRequest(100); }, true, device(kGroupLedState, kRequest, {100}), "LED request"},
        {[](OrvManager& m) { return m.postLedState(100, 1); }, true, device(kGroupLedState, kSet, {100, 1}), "LED"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.send(manager)) << "without a device output: " << c.what;
    EXPECT_TRUE(rig.ports.sent().empty());

    // Opens the device by name without a search; "Out C" is output 2, which the checks below
    // expect.
    manager.setDevices(std::string("Out C"), std::string("Out C"), 256);
    ASSERT_TRUE(manager.hasDeviceOutput());
    for (const auto& c : cases)
    {
        rig.ports.clearSent();
        EXPECT_EQ(c.send(manager), c.sent) << c.what;
        const auto sent = rig.ports.sent();
        if (!c.sent)
        {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].output, 2) << c.what;
        EXPECT_EQ(hex(sent[0].bytes), hex(c.bytes)) << c.what;
    }
}

TEST_F(Manager, UpdateKeyboardSendsTheMapTheChannelAndForLaterModelsTheRelativeMode)
{
    using namespace orv;
    // Set in the order 2, 1 and expected in the order 1, 2: the map is sent by item number, not in
    // the order of setting.
    manager.setCCForItem(2, 71);
    manager.setCCForItem(1, 74);
    handle(device(kGroupMidiChannel, kResponse, {5}));
    handle(device(kGroupGlobalSetting, kResponse, {2, 0x7F}));
    // Model 256 gets three messages, 257 a fourth with the relative mode. The log is cleared after
    // setDevices, so anything sent on connecting isn't counted.
    for (int model : {256, 257})
    {
        manager.setDevices(std::string("Out C"), std::string("Out C"), model);
        rig.ports.clearSent();
        manager.updateKeyboard();
        std::vector<std::string> sent;
        for (const auto& s : rig.ports.sent())
            sent.push_back(hex(s.bytes));
        std::vector<std::string> expected = {hex(device(kGroupControllerNumber, kSet, {1, 74})),
                                             hex(device(kGroupControllerNumber, kSet, {2, 71})),
                                             hex(device(kGroupMidiChannel, kSet, {5}))};
        if (model > 256)
            expected.push_back(hex(device(kGroupGlobalSetting, kSet, {2, 0x7F})));
        EXPECT_EQ(sent, expected) << model;
    }
}

TEST_F(Manager, ADeviceManagerChangeSearchesAgainOnlyAfterAFailedSearch)
{
    juce::AudioDeviceManager devices;
    OrvManager following(&devices);
    following.setPortSystem(rig.ports);
    following.setClock(rig.clock);
    following.changeListenerCallback(&devices);
    EXPECT_FALSE(following.isDetecting()) << "no failed search yet";
    // Sets the flag by hand in place of running a search until it fails.
    following.setRedetect(true);
    following.changeListenerCallback(&devices);
    EXPECT_TRUE(following.isDetecting());
}

TEST_F(Manager, StandaloneItEndsWithInfo7WithoutLookingForNames)
{
    // Outside standalone mode an output with this exact name is opened even without a reply, so
    // finding nothing here is due to the mode.
    FakeMidiPorts named({"Tessmoor Orvelle"});
    use(named);
    OrvManager::sStandaloneMode = true;
    detectUntilEnd();
    // The flag is static and so shared by all managers in the process; left on, it would change
    // the outcome of later tests that search by name.
    OrvManager::sStandaloneMode = false;
    EXPECT_EQ(listener.infos(), (std::vector<Info>{{kOrvInfoNotFound, 0, 0}}));
    EXPECT_FALSE(manager.hasDeviceOutput());
}

} // namespace
