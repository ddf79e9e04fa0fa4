/*
 * Follows parameter changes from dispatch, which queues an index and a value in a ring, to the
 * listeners registered through CFullPlugin. Calling timerCallback by hand steps the queue one
 * event at a time, while the final test leaves delivery to the message loop. Recorders live on the
 * test's stack and the listener list outlasts them, so they have to be unregistered before a test
 * ends.
 */
#include "Lumvane/FullPlugin.h"
#include "Lumvane/ParamChangeDispatcher.h"

#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <functional>
#include <limits>
#include <vector>

namespace {

struct Recorder : ParamChangeListener
{
    // Shared by the recorders of a test, so that the order of calls across listeners shows.
    std::vector<std::pair<int, float>>* log;
    int id;
    // Runs after the entry is logged and may change the listener list in the middle of a walk.
    std::function<void()> onCall;
    Recorder(std::vector<std::pair<int, float>>* l, int i) : log(l), id(i) {}
    void parameterChanged(ParamChangeEvent event) override
    {
        // Listener 2 receiving index 3 logs 2003; id 0 leaves the bare index.
        log->push_back({id * 1000 + event.mIndex, event.mValue});
        if (onCall)
            onCall();
    }
};

// The dispatcher is one per process: each test starts with its ring drained
// and leaves no listener behind.
class ParamChangeDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = ParamChangeDispatcher::getIt();
        // The ring holds at most 50 events and a tick takes one, so 100 ticks empty it.
        for (int i = 0; i < 100; ++i)
            dispatcher->timerCallback();
    }
    ParamChangeDispatcher* dispatcher = nullptr;
    std::vector<std::pair<int, float>> log;
};

TEST_F(ParamChangeDispatcherTest, DeliversOneEventPerTickToEachListenerLastRegisteredFirst)
{
    Recorder first(&log, 1), second(&log, 2);
    CFullPlugin::addParamChangeListener(&first);
    CFullPlugin::addParamChangeListener(&second);
    // The repeat must not move the listener either: if it did, 1003 would be logged before 2003.
    CFullPlugin::addParamChangeListener(&first); // once only

    EXPECT_TRUE(dispatcher->dispatch({3, 0.25f}));
    EXPECT_TRUE(dispatcher->dispatch({4, -0.0f}));
    dispatcher->timerCallback();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::make_pair(2003, 0.25f));
    EXPECT_EQ(log[1], std::make_pair(1003, 0.25f));

    dispatcher->timerCallback();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].first, 2004);
    // -0.0f compares equal to 0.0f, so only the sign bit can show a loss.
    EXPECT_TRUE(std::signbit(log[2].second)) << "the value's bit pattern travels unchanged";

    dispatcher->timerCallback();
    EXPECT_EQ(log.size(), 4u) << "an empty ring calls nobody";

    CFullPlugin::removeParamChangeListener(&first);
    CFullPlugin::removeParamChangeListener(&second);
    EXPECT_TRUE(dispatcher->dispatch({5, 1.f}));
    dispatcher->timerCallback();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ParamChangeDispatcherTest, RefusesTheMarkerAndDropsEventsWhileFull)
{
    float markerBits = 0;
    const int marker = ParamChangeDispatcher::kMarker;
    std::memcpy(&markerBits, &marker, sizeof markerBits);
    EXPECT_FALSE(dispatcher->dispatch({ParamChangeDispatcher::kMarker, 0.5f}));
    // The value is stored by its bits, so a float with the marker's pattern is refused like a
    // marker index.
    EXPECT_FALSE(dispatcher->dispatch({1, markerBits}));

    int accepted = 0;
    // Events 0 to 49 fit, and 50 to 59 are dropped without overwriting older ones: the next tick
    // delivers index 0.
    for (int i = 0; i < 60; ++i)
        accepted += dispatcher->dispatch({i, 0.5f}) ? 1 : 0;
    EXPECT_EQ(accepted, 50) << "100 integers hold 50 events";

    Recorder only(&log, 0);
    CFullPlugin::addParamChangeListener(&only);
    dispatcher->timerCallback();
    EXPECT_TRUE(dispatcher->dispatch({99, 0.5f})) << "one slot pair freed";
    CFullPlugin::removeParamChangeListener(&only);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, 0);
}

TEST_F(ParamChangeDispatcherTest, ListenerRemovedDuringTheWalkIsSkipped)
{
    Recorder a(&log, 1), b(&log, 2), c(&log, 3);
    CFullPlugin::addParamChangeListener(&a);
    CFullPlugin::addParamChangeListener(&b);
    CFullPlugin::addParamChangeListener(&c);
    // c runs first and removes b; a still runs, c runs once.
    c.onCall = [&] { CFullPlugin::removeParamChangeListener(&b); };

    // Walks the listeners directly, without the ring.
    dispatcher->sendParamChangeMessageToListeners({7, 0.f});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, 3007);
    EXPECT_EQ(log[1].first, 1007);

    CFullPlugin::removeParamChangeListener(&a);
    CFullPlugin::removeParamChangeListener(&c);
}

TEST_F(ParamChangeDispatcherTest, TimerDeliversOnTheMessageThreadFromAnotherThread)
{
    Recorder r(&log, 0);
    bool onMessageThread = false;
    r.onCall = [&] { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };
    CFullPlugin::addParamChangeListener(&r);

    std::thread producer([&] { dispatcher->dispatch({12, 0.75f}); });
    producer.join();
    // Nothing here calls timerCallback after SetUp, so delivery depends on the dispatcher's own
    // timer.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return !log.empty(); }));
    CFullPlugin::removeParamChangeListener(&r);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(12, 0.75f));
    EXPECT_TRUE(onMessageThread);
}

} // namespace
