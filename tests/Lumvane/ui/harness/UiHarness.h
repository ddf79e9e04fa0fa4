// The GUI test harness of the editor's widgets.
//
//   class MyTest : public ui_test::UiTest {};    // fixture: see UiTest below
//   TEST_F(MyTest, ...) {
//       CQLcdLabel label(editor.look, ...);       // fakes: instrument, presets,
//                                                 // midi, editor (look-and-feel)
//       auto image = ui_test::snapshot(label);    // pixels without a window
//       ui_test::saveSnapshot(image, "label");    // <build>/ui-snapshots/label.png
//       ui_test::DesktopWindow window(button);    // a real window (DISPLAY tests)
//       mouse.click(button, {5, 5}, ui_test::Mouse::command);  // through the peer
//       clock.advance(250); widget.timerCallback();             // injected time
//       dialogs.menuAnswers.push_back(3);         // the next menu answers item 3
//   }
//
// - UiTest installs, for each test: a TmLookAndFeel as the framework's default
//   look-and-feel (so every font is the interface typeface), a ManualClock as
//   lumvane::ui::uiClock(), and testing_support::ScriptedDialogs as the dialogs
//   seam (alerts, file choosers and pop-up menus answer from its queues). Its
//   fakes: `instrument` (FakeInstrument, which hands out `presets` and `midi`),
//   `presets` (FakePresetManager), `midi` (FakeMidiManager) and `editor`
//   (FakeEditor, which owns the CQLookAndFeel `editor.look` and delivers
//   setGuiParameter at once by the GUI id ranges).
// - Timers: widgets read time from uiClock(); tests move `clock` and call the
//   widget's timerCallback() themselves, so nothing waits for real time.
// - Mouse: Mouse sends press, drag, release, move and wheel events through the
//   peer of the target's window, as the system would; the target must be on
//   the desktop (DesktopWindow). Mouse::command is the Command modifier (Ctrl
//   on Linux), Mouse::shift the Shift key; like the window system, each event
//   also sets what ModifierKeys::getCurrentModifiers() reports. For code run
//   without a mouse event (a triggerClick, say) ScopedModifiers sets them.
// - Message loop: testing_support::deliverPendingMessages() (posted messages,
//   asynchronous updates) from common/juce/JuceTestEnvironment.h.
#pragma once

#include "Lumvane/ui/UiClock.h"
#include "common/juce/JuceTestEnvironment.h"
#include "common/juce/ScriptedDialogs.h"
#include "fakes/FakeEditor.h"
#include "fakes/FakeInstrument.h"
#include "fakes/FakeMidiManager.h"
#include "fakes/FakePresetManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TmLookAndFeel;

namespace ui_test {

// A millisecond clock that moves only when told.
class ManualClock : public lumvane::ui::IUiClock
{
public:
    explicit ManualClock(juce::uint32 start = 100000) : mNow(start) {}
    juce::uint32 nowMs() override { return mNow; }
    void advance(juce::uint32 ms) { mNow += ms; }
    void set(juce::uint32 ms) { mNow = ms; }

private:
    juce::uint32 mNow;
};

class UiTest : public ::testing::Test
{
protected:
    UiTest();
    ~UiTest() override;

    ManualClock clock;
    testing_support::ScriptedDialogs dialogs;
    FakeMidiManager midi;
    FakePresetManager presets;
    FakeInstrument instrument{&presets, &midi};
    FakeEditor editor;

private:
    std::unique_ptr<TmLookAndFeel> mDefaultLook;
    lumvane::ui::ScopedUiClock mClockScope{clock};
    platform::dialogs::ScopedDialogs mDialogScope{dialogs};
};

// ---- Pixels ---------------------------------------------------------------
// The component and its children as they paint, at scale 1, without a window.
juce::Image snapshot(juce::Component& component);
// Writes <build>/ui-snapshots/<name>.png for people to look at.
juce::File saveSnapshot(const juce::Image& image, const juce::String& name);
// Straight (not premultiplied) colour of a pixel.
juce::Colour pixel(const juce::Image& image, int x, int y);
// Each channel (alpha included) within `tolerance`.
bool near(juce::Colour a, juce::Colour b, int tolerance = 2);
// Pixels of `area` for which `match` holds.
int countPixels(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& match);
// The smallest rectangle holding every pixel for which `match` holds (empty if none).
juce::Rectangle<int> boundsOf(const juce::Image& image, const std::function<bool(juce::Colour)>& match);
// `colour` drawn over `background` (both straight colours).
juce::Colour over(juce::Colour colour, juce::Colour background);

// ---- Windows and the mouse --------------------------------------------------
// Puts a component on the desktop (a real window on the X server) for its
// lifetime, at `topLeft` on the screen.
class DesktopWindow
{
public:
    explicit DesktopWindow(juce::Component& content, juce::Point<int> topLeft = {80, 80});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

private:
    juce::Component& mContent;
};

class Mouse
{
public:
    static constexpr int command = juce::ModifierKeys::commandModifier;
    static constexpr int shift = juce::ModifierKeys::shiftModifier;

    void move(juce::Component& target, juce::Point<int> local);
    void press(juce::Component& target, juce::Point<int> local, int modifiers = 0);
    void drag(juce::Component& target, juce::Point<int> local, int modifiers = 0);
    void release(juce::Component& target, juce::Point<int> local, int modifiers = 0);
    void click(juce::Component& target, juce::Point<int> local, int modifiers = 0);
    void wheel(juce::Component& target, juce::Point<int> local, float deltaY);

private:
    void send(juce::Component& target, juce::Point<int> local, juce::ModifierKeys modifiers);
    // Event times far enough apart that no two clicks make a double click.
    juce::int64 mTime = juce::Time::currentTimeMillis();
};

// The keyboard modifiers seen by ModifierKeys::getCurrentModifiers(), for
// the scope's lifetime.
class ScopedModifiers
{
public:
    explicit ScopedModifiers(int modifiers);
    ~ScopedModifiers();

private:
    juce::ModifierKeys mPrevious;
};

} // namespace ui_test
