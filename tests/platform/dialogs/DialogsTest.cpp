/*
 * Runs the framework's alert in its real modal loop and checks that ScopedDialogs nests. showAlert
 * does not return until the window is answered, so a WhenAlertShows timer created beforehand acts
 * on the window from inside that loop. Each AlertCase pairs such an action with the index
 * showAlert should return.
 */
#include "platform/dialogs/Dialogs.h"

#include "common/juce/JuceTestEnvironment.h"
#include "common/juce/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::dialogs::Icon;

// Acts on the alert window once it is up (the modal loop is running).
class WhenAlertShows : public juce::Timer
{
public:
    explicit WhenAlertShows(std::function<void(juce::AlertWindow&)> action) : mAction(std::move(action)) { startTimer(10); }
    void timerCallback() override
    {
        // The cast gives null while nothing is modal or something else is, and the timer then
        // tries again on its next tick.
        auto* window = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        if (window == nullptr)
            return;
        // Stopping first keeps the action to one run, and the name is read before the action can
        // close the window.
        stopTimer();
        seen = window->getName();
        mAction(*window);
    }
    juce::String seen;

private:
    std::function<void(juce::AlertWindow&)> mAction;
};

struct AlertCase
{
    const char* name;
    std::function<void(juce::AlertWindow&)> act;
    int expected;
};

// GoogleTest finds this by argument lookup and prints the case name instead of raw bytes.
void PrintTo(const AlertCase& c, std::ostream* os) { *os << c.name; }

class FrameworkAlert : public ::testing::TestWithParam<AlertCase> {};

TEST_P(FrameworkAlert, AnswersTheButtonIndex)
{
    // Must exist before showAlert blocks, since nothing after that call runs until the alert is
    // answered.
    WhenAlertShows answer(GetParam().act);
    const int pressed = platform::dialogs::frameworkDialogs().showAlert(
        Icon::question, "Import presets", "Some question ? ", {"Duplicate", "Replace", "Skip"});
    EXPECT_EQ(pressed, GetParam().expected);
    EXPECT_EQ(answer.seen, juce::String("Import presets"));
}

// Buttons count from 0 in the order passed to showAlert, and Escape answers -1. Its key press goes
// through the Component base, where keyPressed is public, and the virtual call still reaches the
// alert window.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameworkAlert,
    ::testing::Values(
        AlertCase{"First", [](juce::AlertWindow& w) { w.triggerButtonClick("Duplicate"); }, 0},
        AlertCase{"Second", [](juce::AlertWindow& w) { w.triggerButtonClick("Replace"); }, 1},
        AlertCase{"Third", [](juce::AlertWindow& w) { w.triggerButtonClick("Skip"); }, 2},
        AlertCase{"Escape", [](juce::AlertWindow& w) { static_cast<juce::Component&>(w).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScopedDialogs, InstallsAndRestores)
{
    // Declared ahead of the scopes so that both outlive their installation.
    testing_support::ScriptedDialogs outer, inner;
    EXPECT_EQ(&platform::dialogs::current(), &platform::dialogs::frameworkDialogs());
    {
        const platform::dialogs::ScopedDialogs a(outer);
        {
            const platform::dialogs::ScopedDialogs b(inner);
            EXPECT_EQ(&platform::dialogs::current(), &inner);
        }
        // Leaving the inner scope brings back the outer dialogs, not the framework's.
        EXPECT_EQ(&platform::dialogs::current(), &outer);
    }
    EXPECT_EQ(&platform::dialogs::current(), &platform::dialogs::frameworkDialogs());
}

} // namespace
