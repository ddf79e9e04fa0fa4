/*
 * Brings the framework up once for the whole test program and lets tests drive its message loop by
 * hand. A static initialiser registers the environment before main runs; SetUp prepares the X
 * server first and then creates the framework initialiser, which TearDown destroys.
 * deliverPendingMessages is built on runMessageLoopUntil.
 */
#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/x11/BareXServer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testing_support {
namespace {

// Returning matters here: Xlib's default handler ends the process on a protocol error.
int reportXError(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    return 0;
}

// The framework installs its own X error handler only in stand-alone
// applications: errors are reported and ignored here.
void prepareBareXServer()
{
    if (platform::x11::prepareBareXServer())
        XSetErrorHandler(reportXError);
}

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        prepareBareXServer();
        mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { mJuce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

const bool kInstalled = [] {
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
    return true;
}();

} // namespace

bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto* manager = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // The condition is tested before the clock, so even a zero timeout gives done() one chance.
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
    // Shared ownership keeps the flag alive if the marker arrives after a timeout, when this call
    // has already returned.
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([arrived] { arrived->store(true); });
    const bool delivered = runMessageLoopUntil([&] { return arrived->load(); });
    EXPECT_TRUE(delivered) << "posted messages were not delivered";
}

} // namespace testing_support
