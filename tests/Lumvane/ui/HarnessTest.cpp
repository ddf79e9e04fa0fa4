// What the editor tests rely on from the harness: mouse events through the
// window's peer with their modifiers, seen by the component and by code that
// reads the current modifiers.
#include "harness/UiHarness.h"

namespace {

// Records the modifiers in two ways: from the event in `mouseDown`, and from JUCE's global state
// in `clicked`, which gets no event. The base `mouseDown` must still be called, or the button
// would never go down and never click.
class Recorder : public juce::TextButton
{
public:
    Recorder() { setSize(60, 20); }
    void mouseDown(const juce::MouseEvent& e) override
    {
        downMods = e.mods;
        downAt = e.getPosition();
        juce::TextButton::mouseDown(e);
    }
    void clicked() override { clickMods = juce::ModifierKeys::getCurrentModifiers(); ++clicks; }

    juce::ModifierKeys downMods, clickMods;
    juce::Point<int> downAt;
    int clicks = 0;
};

class HarnessTest : public ui_test::UiTest
{
};

TEST_F(HarnessTest, ClicksReachTheComponentWithTheirModifiers)
{
    juce::Component window;
    window.setSize(200, 100);
    Recorder button;
    button.setTopLeftPosition(50, 30);
    window.addAndMakeVisible(button);
    ui_test::DesktopWindow onScreen(window);
    ui_test::Mouse mouse;

    mouse.click(button, {10, 5}, ui_test::Mouse::command | ui_test::Mouse::shift);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(button.downAt, juce::Point<int>(10, 5));
    EXPECT_TRUE(button.downMods.isCommandDown());
    EXPECT_TRUE(button.downMods.isCtrlDown()) << "Command is Ctrl here";
    EXPECT_TRUE(button.clickMods.isShiftDown());

    mouse.click(button, {10, 5});
    EXPECT_EQ(button.clicks, 2) << "two clicks, not a double click";
    // Also shows that the modifiers of the first click were released afterwards and do not leak
    // into the next one.
    EXPECT_FALSE(button.clickMods.isAnyModifierKeyDown());

    mouse.press(button, {10, 5});
    // Positions are relative to the button, which is 60 x 20, so (100, 60) is outside it. In the
    // window that is (150, 90), still inside its 200 x 100.
    mouse.drag(button, {100, 60});
    mouse.release(button, {100, 60});
    EXPECT_EQ(button.clicks, 2) << "released outside: no click";

    // Here the modifiers are set without any mouse event.
    ui_test::ScopedModifiers shift(ui_test::Mouse::shift);
    EXPECT_TRUE(juce::ModifierKeys::getCurrentModifiers().isShiftDown());
}

} // namespace
