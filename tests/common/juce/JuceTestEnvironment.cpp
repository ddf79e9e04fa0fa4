#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testing_support {
namespace {

int reportXError(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    return 0;
}

// The framework installs its own X error handler only in stand-alone
// applications, and looks some window-manager atoms up "if they exist": on a
// bare X server (xvfb-run, no window manager) the first window then dies of
// BadAtom. Interning the atoms and keeping one connection open (so the server
// does not reset and forget them) gives windows the server they expect.
void prepareBareXServer()
{
    if (std::getenv("DISPLAY") == nullptr)
        return;
    static Display* keeper = XOpenDisplay(nullptr);
    if (keeper == nullptr)
        return;
    XSetErrorHandler(reportXError);
    const char* atoms[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_ALLOWED_ACTIONS",
        "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
    };
    for (const char* name : atoms)
        XInternAtom(keeper, name, False);
    XSync(keeper, False);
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
