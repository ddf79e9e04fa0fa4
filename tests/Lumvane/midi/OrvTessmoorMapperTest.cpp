// The mapper against a small fake player: the exchange when the keyboard
// connects, values on a preset switch, the value-request queue, pick-up, the
// octave shift and the LEDs, and the forwarder that brings the render
// thread's infos to the message thread.
#include "KeyboardTestSupport.h"
#include "StubFilter.h"

#include "Lumvane/midi/OrvTessmoorMapper.h"

#include "common/AllocCounter.h"
#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace keyboard_test;
using Set = std::pair<int, float>;

juce::MidiMessage midi(const Bytes& b) { return juce::MidiMessage(b.data(), static_cast<int>(b.size())); }

// Divides in double and then narrows to float. Set entries are compared exactly, with no
// tolerance, so a division in float could differ in the last bit and fail a correct write.
float k(int value) { return static_cast<float>(value / 127.0); }

using ItemValues = std::vector<std::pair<int, int>>;

// What came after the first `from` entries.
ItemValues after(const ItemValues& all, std::size_t from)
{
    // The start must not lie past the end, so take it from the size of an earlier copy of the same
    // growing list.
    return ItemValues(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

// The player as the mapper sees it: parameter values and every write.
class FakeFilter final : public StubFilter
{
public:
    int getNumParameters() override { return 42; }
    float getParameter(int id) override
    {
        // An id without an entry reads as 0, and find() keeps the read from adding one to the map.
        const auto it = values.find(id);
        return it != values.end() ? it->second : 0.0f;
    }
    void setParameter(int id, float value) override
    {
        // The map keeps the latest value while the list keeps each write in order, repeats
        // included. Tests prepare parameters through values directly, so the preparation leaves no
        // trace in sets. Ids are not held to the 42 parameters: a knob's ghost position arrives
        // under 200000 plus the parameter number, 200001 for parameter 1.
        values[id] = value;
        sets.emplace_back(id, value);
    }

    std::map<int, float> values;
    std::vector<Set> sets;
};

class Mapper : public ::testing::Test
{
protected:
    Mapper() : mapper(&filter, nullptr)
    {
        // The fake ports and clock go in before a test starts detection or names a device, so that
        // the exchange runs against the rig and its simulated time.
        mapper.getManager().setPortSystem(rig.ports);
        mapper.getManager().setClock(rig.clock);
        mapper.setConnectSplash([this](int skin) { splashes.push_back(skin); });
        // Parameter 0 starts at 0.05 and each next one is 0.05 higher. With no two alike, a value
        // sent to the wrong item shows up.
        for (int p = 0; p <= 16; ++p)
            filter.values[p] = 0.05f * static_cast<float>(p + 1);
    }

    // The keyboard's answers due now, in the host's MIDI on its render thread.
    void deliverAnswers()
    {
        // Infos raised off the message thread wait in the forwarder, so the filter sees nothing of
        // these answers until the forwarder's timerCallback() runs.
        onRenderThread(rig.keyboard.takeDue(), [this](const Bytes& m) { mapper.handleMidiMessage(nullptr, midi(m)); });
    }
    // 100 ms at a time: the host renders, the forwarder and the detection timer run.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 100)
        {
            // The order matters: moving the clock makes answers due, delivering them fills the
            // forwarder, its callback passes the infos on, and the detection tick then sees the
            // outcome of this same step. Both callbacks are called by hand, as no message loop
            // runs here to fire timers.
            rig.clock.advance(100);
            deliverAnswers();
            mapper.getForwarder().timerCallback();
            mapper.getManager().detectionTick();
        }
    }
    void connect()
    {
        mapper.getManager().startDetection(true);
        while (mapper.getManager().isDetecting())
            run(100);
        run(500); // the configuration and octave answers
        // ASSERT_TRUE needs a void function and on failure leaves connect() alone, so the calling
        // test still goes on to its own checks.
        ASSERT_TRUE(mapper.getManager().isFound());
    }
    // Naming the ports connects at once, without the identity exchange. 256 is the model that a
    // member 1 reply with a low version gives.
    void useDeviceWithoutDetection() { mapper.getManager().setDevices(std::string("Out C"), std::string("Out C"), 256); }
    std::vector<std::pair<int, int>> expectedValues() const
    {
        // Parameter 0 is item 48 and goes first, while parameters 1 to 14 use their own number as
        // the item. Values are cut, not rounded: 0.5 gives 63.5 and is sent as 63, and the
        // starting 0.05 gives 6.35 and is sent as 6.
        std::vector<std::pair<int, int>> out{{48, static_cast<int>(filter.values.at(0) * 127.0)}};
        for (int p = 1; p <= 14; ++p)
            out.emplace_back(p, static_cast<int>(filter.values.at(p) * 127.0));
        return out;
    }

    // The rig and the filter are declared before the mapper so that they outlive it. The mapper's
    // destructor still sends LED messages through the rig's ports.
    KeyboardRig rig;
    FakeFilter filter;
    OrvTessmoorMapper mapper;
    std::vector<int> splashes;
};

TEST_F(Mapper, AConnectingKeyboardGetsTheConfigurationRequestValuesOctaveRequestAndLedsOffOnce)
{
    connect();
    EXPECT_EQ(splashes, std::vector<int>{0});

    // The complete traffic is compared in order. The eight LED messages close the list because the
    // keyboard's octave answer sets them off, not the connection itself.
    std::vector<std::string> expected{hex(device(orv::kGroupControllerNumber, orv::kRequest, {0}))};
    for (const auto& [item, value] : expectedValues())
        expected.push_back(hex(device(orv::kGroupItemValue, orv::kSet, {item, value})));
    expected.push_back(hex(device(orv::kGroupOctaveShift, orv::kRequest, {})));
    for (int led = 99; led <= 106; ++led)
        expected.push_back(hex(device(orv::kGroupLedState, orv::kSet, {led, 0})));
    std::vector<std::string> sent;
    for (const Bytes& b : rig.sentToKeyboard())
        sent.push_back(hex(b));
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(rig.keyboard.itemValueSets(), expectedValues());
    EXPECT_EQ(filter.values[39], 0.0f);
    EXPECT_TRUE(mapper.getQueuedRequests().isEmpty()) << "the wheel's item 64 is refused and not queued";
    EXPECT_EQ(mapper.getManager().getCCForItem(1), 74) << "the keyboard's controller numbers were taken";

    // A later octave answer moves the player's shift and leaves the LEDs alone.
    rig.ports.clearSent();
    // The byte 0x7F reaches parameter 39 as -1, its signed seven bit reading, though
    // OrvMidiMessage::getOctaveShift() gives such bytes unsigned. This call also enters by
    // handleMidiData(), the raw byte path, where deliverAnswers() uses handleMidiMessage().
    onRenderThread({device(orv::kGroupOctaveShift, orv::kResponse, {0x7F})},
                   [this](const Bytes& m) { mapper.handleMidiData(m.data(), static_cast<int>(m.size())); });
    mapper.getForwarder().timerCallback();
    EXPECT_EQ(filter.values[39], -1.0f);
    EXPECT_TRUE(rig.ports.sent().empty());
}

TEST_F(Mapper, APresetSwitchSendsItemValuesForParameters0To14)
{
    connect();
    rig.ports.clearSent();
    const std::size_t before = rig.keyboard.itemValueSets().size();
    // The filter gets each value before the mapper is told, since expectedValues() reads the
    // filter. Seventeen changes give fifteen messages, because parameters 15 and 16 send none.
    for (int p = 0; p <= 16; ++p)
    {
        filter.values[p] = 1.0f - 0.06f * static_cast<float>(p);
        mapper.informDeviceOfParameterChange(p, filter.values[p]);
    }
    const auto sets = rig.keyboard.itemValueSets();
    // Fatal on purpose: the lines below index the list from its old size.
    ASSERT_EQ(sets.size(), before + 15);
    EXPECT_EQ(after(sets, before), expectedValues());
    EXPECT_EQ(sets[before], (std::pair<int, int>{48, 127}));
    EXPECT_TRUE(mapper.getQueuedRequests().isEmpty());
}

TEST_F(Mapper, TheKeyboardsAnswersOnTheRenderThreadAllocateNothing)
{
    connect();
    mapper.getManager().startDetection(true); // so that an identity reply is taken too
    using namespace orv;
    // Built before the thread starts, since making these vectors allocates.
    const std::vector<Bytes> answers = {
        device(kGroupItemValue, kResponse, {1, 20}),     device(kGroupControllerNumber, kResponse, {1, 74, 2, 71}),
        device(kGroupOctaveShift, kResponse, {0x01}),    device(kGroupLedState, kResponse, {100, 1}),
        identityReply(0x10, 2, {1, 0, 0, 0}),            device(kGroupMidiChannel, kResponse, {2}),
    };
    const juce::MidiMessage asMessage = midi(device(kGroupItemValue, kResponse, {2, 30}));
    // Starts at 1 so that the check fails unless the thread stored its own count.
    std::size_t allocations = 1;
    std::thread render([&] {
        // Opened inside the thread, so that the cost of creating the thread stays out of the
        // count.
        testing_support::AllocationScope scope;
        for (const Bytes& m : answers)
            mapper.handleMidiData(m.data(), static_cast<int>(m.size()));
        mapper.handleMidiMessage(nullptr, asMessage);
        allocations = scope.count();
    });
    // The join has to come before allocations is read, as the other thread writes it without a
    // lock.
    render.join();
    if (testing_support::allocationCountingEnabled())
    {
        EXPECT_EQ(allocations, 0u);
    }
    // Five of the six answers and the separate message make six infos. The controller number
    // response counts once although it carries two pairs.
    EXPECT_EQ(mapper.getForwarder().deliverQueued(), 6) << "every answer but the identity reply became an info";
}

TEST_F(Mapper, ParameterChangesReachTheirItemsOnly)
{
    useDeviceWithoutDetection();
    rig.ports.clearSent();
    // Parameter 0 goes to item 48, and 1 and 14 to the items of their own number. 0.5 is cut to
    // 63. The rows with an empty list are parameters for which nothing may be sent, even with a
    // device present.
    const struct
    {
        int param;
        float value;
        std::vector<std::pair<int, int>> sets;
    } cases[] = {
        {1, 0.5f, {{1, 63}}}, {0, 1.0f, {{48, 127}}}, {14, 0.0f, {{14, 0}}}, {16, 0.3f, {}}, {15, 1.0f, {}}, {26, 0.5f, {}},
    };
    for (const auto& c : cases)
    {
        const std::size_t before = rig.keyboard.itemValueSets().size();
        mapper.informDeviceOfParameterChange(c.param, c.value);
        EXPECT_EQ(after(rig.keyboard.itemValueSets(), before), c.sets) << "parameter " << c.param;
    }
    EXPECT_TRUE(mapper.getQueuedRequests().isEmpty()) << "item 64 of parameter 15 is not queued";
    EXPECT_FALSE(mapper.isTimerRunning());
}

TEST_F(Mapper, WithoutADeviceAValueBecomesARequestOneTickAtATime)
{
    // The value itself is not kept. The queue holds item numbers, and a repeated change adds its
    // item again, so parameter 3 stands there twice. Parameter 15 is item 64, above the limit of
    // 14, and leaves no entry.
    mapper.informDeviceOfParameterChange(3, 0.2f);
    mapper.informDeviceOfParameterChange(15, 1.0f);
    mapper.informDeviceOfParameterChange(3, 0.4f);
    EXPECT_EQ(mapper.getQueuedRequests(), juce::Array<int>({3, 3}));
    EXPECT_TRUE(mapper.isTimerRunning());
    EXPECT_EQ(mapper.getTimerInterval(), 100);
    mapper.timerCallback();
    EXPECT_EQ(mapper.getQueuedRequests(), juce::Array<int>({3}));
    mapper.timerCallback();
    EXPECT_TRUE(mapper.getQueuedRequests().isEmpty());
    EXPECT_TRUE(mapper.isTimerRunning());
    // Two requests take three ticks: the second one empties the queue but leaves the timer
    // running, and the third finds nothing to take and stops it.
    mapper.timerCallback();
    EXPECT_FALSE(mapper.isTimerRunning()) << "the tick after the last request stops the timer";
    EXPECT_TRUE(rig.ports.sent().empty()) << "the manager asks only item 48, and there is no device";

    // An item value answer takes the next request at once.
    mapper.postAsyncItemValueRequest(5);
    mapper.postAsyncItemValueRequest(20); // above 14: not kept
    mapper.OrvInfoReceived(kOrvInfoItemValue, 5, 0, nullptr);
    EXPECT_TRUE(mapper.getQueuedRequests().isEmpty());
}

TEST_F(Mapper, ASpontaneousValueThenControllersFollowPickUp)
{
    connect();
    filter.values[1] = 0.5f; // 63 on the keyboard's scale
    filter.sets.clear();
    // The steps build on each other and must keep their order. The state is -1 while the knob
    // stands above the parameter, 1 while below and 0 once in step. Until then just the ghost, id
    // 200001, follows the knob. The move from 80 to 60 passes 63, and the catch writes 63, the
    // parameter's own value, to both ids, so the sound does not jump to 60. From then on the knob
    // writes the parameter and leaves the ghost alone.
    const struct
    {
        std::function<void()> keyboardDoes;
        int state;
        std::vector<Set> sets;
        const char* what;
    } steps[] = {
        {[this] { rig.keyboard.sendItemValue(1, 100); }, -1, {{200001, k(100)}}, "the knob reports 100, above"},
        {[this] { rig.keyboard.sendControlChange(1, 74, 80); }, -1, {{200001, k(80)}}, "80: only the ghost moves"},
        {[this] { rig.keyboard.sendControlChange(1, 74, 60); }, 0, {{1, k(63)}, {200001, k(63)}}, "60 crosses 63"},
        {[this] { rig.keyboard.sendControlChange(1, 74, 70); }, 0, {{1, k(70)}}, "in step: 70 sets the value"},
    };
    for (const auto& step : steps)
    {
        filter.sets.clear();
        step.keyboardDoes();
        run(100);
        EXPECT_EQ(filter.sets, step.sets) << step.what;
        EXPECT_EQ(mapper.getPickUpState(1), step.state) << step.what;
    }
}

TEST_F(Mapper, AnItemValueSetsThePickUpStateFromTheParametersValue)
{
    filter.values[2] = 0.5f; // 63
    // Each item value sets the state afresh, whatever the row before left. Against 63, an equal
    // value is in step and moves no ghost, 10 lies below and gives 1, and 64 is already above and
    // gives -1.
    const struct
    {
        int value;
        int state;
        bool ghost;
    } cases[] = {{63, 0, false}, {10, 1, true}, {64, -1, true}};
    for (const auto& c : cases)
    {
        filter.sets.clear();
        mapper.OrvInfoReceived(kOrvInfoItemValue, 2, c.value, nullptr);
        EXPECT_EQ(mapper.getPickUpState(2), c.state) << c.value;
        const std::vector<Set> ghost = c.ghost ? std::vector<Set>{{200002, k(c.value)}} : std::vector<Set>{};
        EXPECT_EQ(filter.sets, ghost) << c.value;
    }
    // From below (state 1), a control reaching the value catches it.
    mapper.OrvInfoReceived(kOrvInfoItemValue, 2, 10, nullptr);
    // Clears the ghost write of the 10 just received, so that the check sees what 62 alone does.
    // One short of 63 still moves the ghost only, and reaching 63 exactly is enough to catch.
    filter.sets.clear();
    mapper.OrvInfoReceived(kOrvInfoControlMoved, 2, 62, nullptr);
    EXPECT_EQ(filter.sets, (std::vector<Set>{{200002, k(62)}}));
    mapper.OrvInfoReceived(kOrvInfoControlMoved, 2, 63, nullptr);
    EXPECT_EQ(mapper.getPickUpState(2), 0);
}

TEST_F(Mapper, ControlsWithoutAParameterMoveNothing)
{
    // Item 0 is not parameter 0: the level answers to item 48. An item without a parameter must
    // not fall back to 0, or it would move the level.
    for (const auto& [type, item] : {std::pair{kOrvInfoItemValue, 65}, std::pair{kOrvInfoControlMoved, 66},
                                     std::pair{kOrvInfoControlMoved, 0}})
        mapper.OrvInfoReceived(type, item, 100, nullptr);
    EXPECT_TRUE(filter.sets.empty()) << "not the level, nor its ghost";
    EXPECT_EQ(mapper.getPickUpState(0), 0);
}

TEST_F(Mapper, InfosMoveTheirParameters)
{
    // Item 49 is relative: the signed step goes to parameter 37 as a negative fraction, neither
    // clamped to zero nor held back by pick-up.
    mapper.OrvInfoReceived(kOrvInfoControlMoved, 49, -3, nullptr);
    EXPECT_EQ(filter.sets, (std::vector<Set>{{37, static_cast<float>(-3 / 127.0)}})) << "one browse step back";
    filter.sets.clear();
    mapper.OrvInfoReceived(kOrvInfoControlMoved, 64, 127, nullptr);
    EXPECT_EQ(filter.sets, (std::vector<Set>{{15, 1.0f}}));

    EXPECT_FALSE(mapper.getManager().getRedetect());
    mapper.OrvInfoReceived(kOrvInfoNotFound, 0, 0, nullptr);
    EXPECT_TRUE(mapper.getManager().getRedetect());

    filter.sets.clear();
    // A false return means that the mapper did not take the info. 42 stands for a type it does not
    // know. The int casts give the list one element type.
    for (int type : {int(kOrvInfoMidiChannel), int(kOrvInfoLedState), int(kOrvInfoPitchWheel), int(kOrvInfoRelativeMode), 42})
        EXPECT_FALSE(mapper.OrvInfoReceived(type, 1, 1, nullptr)) << type;
    EXPECT_TRUE(filter.sets.empty());
}

TEST_F(Mapper, TheFirstOctaveShiftTurnsTheLedsOffOnce)
{
    useDeviceWithoutDetection();
    rig.ports.clearSent();
    mapper.OrvInfoReceived(kOrvInfoOctaveShift, -1, 0, nullptr);
    EXPECT_EQ(filter.values[39], -1.0f);
    std::vector<std::pair<int, int>> off;
    for (int led = 99; led <= 106; ++led)
        off.emplace_back(led, 0);
    EXPECT_EQ(rig.keyboard.ledSets(), off);
    mapper.OrvInfoReceived(kOrvInfoOctaveShift, 2, 0, nullptr);
    EXPECT_EQ(filter.values[39], 2.0f);
    EXPECT_EQ(rig.keyboard.ledSets().size(), 8u);
    // A new connection makes the next answer the first again.
    mapper.OrvInfoReceived(kOrvInfoConnected, 0, 0, nullptr);
    mapper.OrvInfoReceived(kOrvInfoOctaveShift, 0, 0, nullptr);
    EXPECT_EQ(rig.keyboard.ledSets().size(), 16u);
}

TEST_F(Mapper, ThePlayersKeyboardInterfaceAndTheSplashSkin)
{
    useDeviceWithoutDetection();
    EXPECT_EQ(splashes, std::vector<int>{0}) << "a connection by name shows the splash too";
    splashes.clear();
    // LED numbers from the player count from 0 and are sent as 99 plus the number, so 1 becomes
    // 100. No octave answer has come in yet, which is why this is the only LED message.
    mapper.postLedMessage(1, 1);
    mapper.postOctaveMessage(-2);
    EXPECT_EQ(rig.keyboard.ledSets(), (std::vector<std::pair<int, int>>{{100, 1}}));
    EXPECT_EQ(rig.keyboard.octaveShiftSets(), std::vector<int>{-2});
    mapper.setSkin(3);
    mapper.OrvInfoReceived(kOrvInfoConnected, 0, 0, nullptr);
    EXPECT_EQ(splashes, std::vector<int>{3});
    mapper.setConnectSplash(nullptr);
    mapper.OrvInfoReceived(kOrvInfoConnected, 0, 0, nullptr); // no splash: nothing happens
    EXPECT_EQ(splashes.size(), 1u);
}

TEST_F(Mapper, GoingAwayTurnsTheLedsOff)
{
    // A mapper of its own, so that its destruction can be watched while the rig still exists. The
    // fixture's mapper has no device here and adds no LED messages.
    auto scoped = std::make_unique<OrvTessmoorMapper>(&filter, nullptr);
    scoped->getManager().setPortSystem(rig.ports);
    scoped->getManager().setDevices(std::string("Out C"), std::string("Out C"), 256);
    scoped.reset();
    std::vector<std::pair<int, int>> off;
    for (int led = 99; led <= 106; ++led)
        off.emplace_back(led, 0);
    EXPECT_EQ(rig.keyboard.ledSets(), off);
}

TEST_F(Mapper, AsyncFilterValuesArriveWithTheMessageLoop)
{
    mapper.setFilterValue(5, 0.25f, true);
    // With true the write is posted, so the filter is untouched until the message loop runs. With
    // false it happens inside the call.
    EXPECT_TRUE(filter.sets.empty());
    testing_support::deliverPendingMessages();
    EXPECT_EQ(filter.sets, (std::vector<Set>{{5, 0.25f}}));
    mapper.setFilterValue(6, 0.5f, false);
    EXPECT_EQ(filter.sets.back(), (Set{6, 0.5f}));
}

// ---- the forwarder -----------------------------------------------------------------

TEST(Forwarder, InfosFromAnotherThreadWaitForItsTimerInfosOfTheMessageThreadDoNot)
{
    RecordingListener target;
    AsyncOrvListener forwarder(&target);
    EXPECT_TRUE(forwarder.isTimerRunning());
    EXPECT_EQ(forwarder.getTimerInterval(), 200);

    std::thread render([&] {
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(forwarder.OrvInfoReceived(kOrvInfoItemValue, i, 10 * i, nullptr));
    });
    render.join();
    // The forwarder's timer cannot have fired, as this thread has not run its message loop since
    // the forwarder was made.
    EXPECT_TRUE(target.infos().empty());
    // An info raised on the message thread skips the ring and so overtakes the three that were
    // queued earlier. The ring keeps its own order, but there is no order between the two paths.
    forwarder.OrvInfoReceived(kOrvInfoNotFound, 0, 0, nullptr); // the message thread's own
    EXPECT_EQ(target.infos(), (std::vector<Info>{{7, 0, 0}}));
    forwarder.timerCallback();
    EXPECT_EQ(target.infos(), (std::vector<Info>{{7, 0, 0}, {3, 1, 10}, {3, 2, 20}, {3, 3, 30}}));
    EXPECT_TRUE(target.allNull());
}

TEST(Forwarder, AFullRingDropsAndTheTimerDelivers)
{
    RecordingListener target;
    AsyncOrvListener forwarder(&target);
    std::vector<bool> queued;
    std::thread render([&] {
        // Twelve records take 48 ints, and the two left cannot hold a thirteenth. The newest info
        // is the one refused, with false as the answer, and those already queued stay.
        for (int i = 0; i < 13; ++i)
            queued.push_back(forwarder.OrvInfoReceived(kOrvInfoItemValue, 1, i, nullptr));
    });
    render.join();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), true), 12) << "50 ints hold 12 records of 4";
    EXPECT_FALSE(queued.back());
    // Here the real 200 ms timer does the work, driven by the message loop. The limit of 3000 ms
    // leaves room for a slow machine.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return target.infos().size() == 12; }, 3000))
        << "the framework's timer empties the ring";
}

} // namespace
