// The synth page's widgets on the real player and editor: values the render
// thread reports reach the knobs and pad lamps only through the editor's
// posting path, on the message thread; the octave buttons move the player's
// shift within -3..3 and the lamps follow its echo.
#include "PlayerFixture.h"

#include "Lumvane/ui/CControlPanel.h"
#include "Lumvane/ui/CKeyboard.h"
#include "Lumvane/ui/CLightButton.h"
#include "Lumvane/ui/CPadPanel.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/LumvaneEditor.h"

namespace player_test {
namespace {

using testing_support::deliverPendingMessages;
using testing_support::runMessageLoopUntil;

// A knob that notes the thread of every value it is shown.
class CWatchedKnob : public IParameterListener
{
public:
    explicit CWatchedKnob(CQKnob& knob) : mKnob(knob) {}
    void setParameter(int id, float value) override
    {
        // Counted before the value is passed on, so a call from a wrong thread is recorded even if
        // the knob then ignores the value.
        offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        mKnob.setParameter(id, value);
    }
    void setGhostValue(int, float) override {}
    void setHighlight(int, float) override {}
    int offMessageThread = 0;

private:
    // The panel owns the knob; this wrapper must not be used once the panel is gone.
    CQKnob& mKnob;
};

// Builds a started player, its editor and a control panel, and takes them apart in the opposite
// direction.
class EditorWidgets : public PlayerTest
{
protected:
    // The order matters: the editor needs the started player, and the panel is given pointers to
    // both. A test calls this first, because SetUp does not open the editor here.
    void open()
    {
        start();
        editor = std::make_unique<LumvaneEditor>(player.get());
        player->activeEditor = editor.get();
        panel = std::make_unique<CControlPanel>(player.get(), editor.get(), look);
        panel->setSize(700, 340);
    }

    void TearDown() override
    {
        // The panel goes first since it holds the editor's pointer. The player's link is cleared
        // before the editor is destroyed, so that the player is not left pointing at a dead
        // editor. The null check covers a test that ended before the player existed.
        panel.reset();
        if (player != nullptr)
            player->activeEditor = nullptr;
        editor.reset();
        stop();
    }

    // Declared before the panel, so it is destroyed after it; the panel is constructed with a
    // reference to this object.
    CQLookAndFeel look;
    std::unique_ptr<LumvaneEditor> editor;
    std::unique_ptr<CControlPanel> panel;
};

TEST_F(EditorWidgets, RenderThreadValuesReachTheWidgetsOnlyThroughTheMessageThread)
{
    open();
    CQKnob& wheel = *panel->knobFor(16);
    CQKnob& level = *panel->knobFor(0);
    CWatchedKnob watched(wheel);
    editor->addGuiParameterListener(16, &watched);
    // The starting values are read instead of assumed, so the comparison after the thread has
    // ended holds for whatever the player starts with.
    const double wheelBefore = wheel.getValue();
    const double levelBefore = level.getValue();

    std::thread renderThread([&] {
        player->setParameter(16, 0.9f); // a pitch bend from the host's MIDI
        player->setParameter(0, 0.25f);
        player->setCurrentSnap(0); // snapshot 1 becomes the current one
    });
    // The message loop has not run since the thread started, so the checks that follow see the
    // widgets before any delivery.
    renderThread.join();
    EXPECT_EQ(wheel.getValue(), wheelBefore) << "nothing reaches a widget from the render thread";
    EXPECT_EQ(level.getValue(), levelBefore);
    EXPECT_FALSE(panel->padPanel().pad(0).isLit());

    // The tolerance is needed because 0.9f becomes about 0.89999998 as a double, which is not
    // equal to 0.9. The lamp is part of the condition so that one wait covers all three reports.
    ASSERT_TRUE(runMessageLoopUntil([&] {
        return std::abs(wheel.getValue() - 0.9) < 1e-6 && std::abs(level.getValue() - 0.25) < 1e-6 &&
               panel->padPanel().pad(0).isLit();
    }));
    EXPECT_EQ(watched.offMessageThread, 0);
    // The wrapper is a local object and dies before TearDown destroys the editor, so it has to be
    // taken out of the editor's listeners here.
    editor->removeGuiParameterListener(16, &watched);

    // Shown values are not sent back: the host heard nothing from the widgets.
    deliverPendingMessages();
    for (const auto& change : host.takeChanges())
        EXPECT_NE(change.index, 16) << "a shown value travelled back";
}

// The base note is 48 + 12 * shift: 48 + 36 = 84 at shift 3, and 48 - 36 = 12 at shift -3.
TEST_F(EditorWidgets, OctaveButtonsMoveTheShiftWithinThreeOctavesAndTheLampsFollow)
{
    open();
    for (int i = 0; i < 5; ++i)
        panel->octaveUp().triggerClick();
    // triggerClick posts the click instead of running it, so the loop has to turn before the shift
    // can move.
    ASSERT_TRUE(runMessageLoopUntil([&] { return panel->keyboard().getKeyboardShift() == 3; }));
    // The first round may itself post messages; the second picks those up before the lamps and the
    // parameter are read.
    deliverPendingMessages();
    deliverPendingMessages();
    EXPECT_FLOAT_EQ(player->getParameter(39), 3.0f);
    EXPECT_TRUE(panel->octaveUp().isLit());
    EXPECT_EQ(panel->octaveUp().getLevel(), 2) << "red";
    EXPECT_FALSE(panel->octaveDown().isLit());
    EXPECT_EQ(panel->keyboard().getBaseNote(), 84);

    // Four steps down from 3 give -1. Had the two surplus clicks above been stored, the shift
    // would end at 1 instead.
    for (int i = 0; i < 4; ++i)
        panel->octaveDown().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return panel->keyboard().getKeyboardShift() == -1; }));
    EXPECT_FALSE(panel->octaveUp().isLit());
    EXPECT_TRUE(panel->octaveDown().isLit());
    EXPECT_EQ(panel->octaveDown().getLevel(), 0) << "yellow";

    // From -1 five steps would reach -6, but the shift stops at -3.
    for (int i = 0; i < 5; ++i)
        panel->octaveDown().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return panel->keyboard().getKeyboardShift() == -3; }));
    deliverPendingMessages();
    deliverPendingMessages();
    EXPECT_FLOAT_EQ(player->getParameter(39), -3.0f);
    EXPECT_EQ(panel->octaveDown().getLevel(), 2);
    EXPECT_EQ(panel->keyboard().getBaseNote(), 12);
}

TEST_F(EditorWidgets, AKnobTurnedByTheUserTellsTheHostAndShowsTheEcho)
{
    open();
    CQKnob& cutoff = *panel->knobFor(1);
    deliverPendingMessages();
    // Empties the host's record of anything that opening the editor caused, so that exactly one
    // change can be expected below.
    host.takeChanges();
    // The synchronous notification runs the listeners inside this call, which is why the host's
    // record can be read on the next line without a message loop.
    cutoff.setValue(0.62, juce::sendNotificationSync); // as a drag sets it
    const auto changes = host.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, 1);
    EXPECT_NEAR(changes[0].value, 0.62f, 1e-6f);
    deliverPendingMessages();
    deliverPendingMessages();
    EXPECT_NEAR(cutoff.getValue(), 0.62, 1e-6);
    EXPECT_TRUE(host.takeChanges().empty()) << "the echo does not travel back";
}

} // namespace
} // namespace player_test
