#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace testing_support {
namespace {

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { mJuce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

int registerEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
    return 1;
}

} // namespace

const int kJuceTestEnvironmentInstalled = registerEnvironment();

bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto* manager = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        manager->runDispatchLoopUntil(2);
    }
    return true;
}

void deliverPendingMessages()
{
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([arrived] { arrived->store(true); });
    const bool delivered = runMessageLoopUntil([&] { return arrived->load(); });
    EXPECT_TRUE(delivered) << "posted messages were not delivered";
}

} // namespace testing_support
