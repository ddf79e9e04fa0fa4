// The knob, the slider and the lamp button: what they draw from their images,
// values from the editor, and the mouse through the window's peer (drag,
// wheel, spring return, hover delay, Command-press to the MIDI-learn pop-up).
#include "FrameCompare.h"
#include "Lumvane/ui/CLightButton.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/CQSlider.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::Mouse;
namespace layout = lumvane::ui::layout;

// Parameter ids. The same number indexes instrument.values, registers the control with the editor
// and, added to kGhostBase or kHighlightBase, forms the ids for ghost and highlight messages.
constexpr int kCutoff = 1;
constexpr int kPitch = 16;
constexpr int kMod = 15;

class KnobTest : public ui_test::UiTest
{
protected:
    // The knob reads its starting value while it is built, so a test that needs one writes
    // instrument.values first. It keeps working with the fixture's instrument and editor, so it
    // has to be destroyed before the fixture; the tests hold it in a local variable for that
    // reason.
    std::unique_ptr<CQKnob> makeKnob(int parameter, const char* data, int size)
    {
        return std::make_unique<CQKnob>("knob", &instrument, &editor, parameter, data, size);
    }
    // The image macro supplies both the data and the size argument, so this call does pass the
    // three arguments makeKnob takes.
    std::unique_ptr<CQKnob> cutoffKnob() { return makeKnob(kCutoff, LUMVANE_IMAGE_DATA(poty_02)); }

    // Every change reached the player inside a gesture for its parameter.
    void checkChangesInsideGestures()
    {
        // Install this before the first mouse event. An open gesture shows as one more begin than
        // ends: during a first drag the check is 1 == 0 + 1. The ASSERT keeps back() from running
        // on an empty list; it returns from this lambda alone, and the test carries on.
        instrument.onParameterChanged = [this](int id, float) {
            EXPECT_EQ(instrument.automationBegins.size(), instrument.automationEnds.size() + 1) << "change outside a gesture";
            ASSERT_FALSE(instrument.automationBegins.empty());
            EXPECT_EQ(instrument.automationBegins.back(), id);
        };
    }

    Mouse mouse;
};

TEST_F(KnobTest, ItShowsFrameIntOfValueTimes63OfItsStrip)
{
    struct Case
    {
        float value;
        int frame;
    };
    // The product is truncated, not rounded: 0.25 * 63 = 15.75 gives 15, 0.5 * 63 = 31.5 gives 31
    // and 0.999 * 63 = 62.9 gives 62. The last frame, 63, therefore needs a value of exactly 1.
    const Case cases[] = {{0.0f, 0}, {0.25f, 15}, {0.5f, 31}, {0.999f, 62}, {1.0f, 63}};
    const auto strip = LUMVANE_IMAGE(poty_02);
    auto knob = cutoffKnob();
    // Nothing has set a size yet: the knob takes its bounds from one frame of the strip, and the
    // snapshots below rely on that.
    EXPECT_EQ(knob->getBounds(), juce::Rectangle<int>(0, 0, 44, 39));
    for (const auto& c : cases)
    {
        editor.setGuiParameter(kCutoff, c.value);
        // The index and the pixels are checked apart, so a failure tells a wrong frame number from
        // a right number drawn from the wrong place in the strip.
        EXPECT_EQ(knob->getFrame(), c.frame) << c.value;
        const auto shown = ui_test::snapshot(*knob);
        EXPECT_EQ(ui_test::framePixelsDiffering(shown, {0, 0}, strip, layout::kKnobFrames, c.frame), 0) << c.value;
        if (c.value == 0.5f)
            ui_test::saveSnapshot(shown, "knob-cutoff-half");
    }

    // The toolbar's small strip and a wheel's tall one in the same way.
    instrument.values[26] = 0.75f;
    // Built after its value is stored, so it starts at 0.75: 0.75 * 63 = 47.25, which is frame 47
    // of 64.
    auto tune = makeKnob(26, LUMVANE_IMAGE_DATA(tb_knob_tune));
    EXPECT_EQ(tune->getBounds(), juce::Rectangle<int>(0, 0, 19, 17));
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(*tune), {0, 0}, LUMVANE_IMAGE(tb_knob_tune), 64, 47), 0);
    instrument.values[kPitch] = 0.5f;
    auto wheel = makeKnob(kPitch, LUMVANE_IMAGE_DATA(molette_01));
    EXPECT_EQ(wheel->getBounds(), juce::Rectangle<int>(0, 0, 36, 81));
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(*wheel), {0, 0}, LUMVANE_IMAGE(molette_01), 64, 31), 0);
}

TEST_F(KnobTest, ValuesFromTheEditorAreShownAndNeverTravelBack)
{
    instrument.values[kCutoff] = 0.3f;
    {
        auto knob = cutoffKnob();
        // 0.3f widened to double is about 0.30000001, too far from 0.3 for this comparison. It
        // holds because the slider snaps its value to steps of 0.001.
        EXPECT_DOUBLE_EQ(knob->getValue(), 0.3) << "starts at the player's value";
        EXPECT_EQ(editor.listenerCount(kCutoff), 1);
        editor.setGuiParameter(kCutoff, 0.8f);
        EXPECT_NEAR(knob->getValue(), 0.8, 1e-6);
        editor.setGuiParameter(gui_ids::kGhostBase + kCutoff, 0.1f);
        EXPECT_NEAR(knob->getValue(), 0.8, 1e-6) << "ghost values move nothing";
        // Any notification still in the message queue is delivered first; otherwise a change sent
        // asynchronously could arrive after the check and go unseen.
        testing_support::deliverPendingMessages();
        EXPECT_TRUE(instrument.changes.empty());
    }
    // Checked outside the inner block, once the knob has been destroyed: its destructor has to
    // take it off the editor's listener list, or the editor would go on calling a dead object.
    EXPECT_EQ(editor.listenerCount(kCutoff), 0) << "the knob leaves the editor with its life";
}

TEST_F(KnobTest, TheHighlightFrameTakesTheTruncatedIndexOfItsOwnParameter)
{
    auto knob = cutoffKnob();
    // Kept as the reference for two later checks: how much green the knob's own picture holds, and
    // that removing the highlight restores every pixel.
    const auto plain = ui_test::snapshot(*knob);
    const auto isGreen = [](juce::Colour c) { return ui_test::near(c, juce::Colours::green, 40); };

    // The highlight index arrives as a float and is cut to an integer, so 2.7 selects 2, which is
    // green, and not 3, which is blue.
    editor.setGuiParameter(gui_ids::kHighlightBase + kCutoff, 2.7f);
    EXPECT_EQ(knob->getHighlight(), 2);
    const auto framed = ui_test::snapshot(*knob);
    ui_test::saveSnapshot(framed, "knob-highlight-green");
    // A rounded frame two pixels wide just inside the edges.
    EXPECT_GE(ui_test::countPixels(framed, {0, 10, 4, 19}, isGreen), 19);
    // The area is 24 columns wide, so 24 matches are what a line one pixel thick would give. It
    // starts at x = 10 to stay away from the rounded corner, as the area on the left edge does
    // with y = 10.
    EXPECT_GE(ui_test::countPixels(framed, {10, 0, 24, 4}, isGreen), 24);
    // The middle is compared with the plain knob and not with zero, since the picture may hold
    // greenish pixels of its own.
    EXPECT_EQ(ui_test::countPixels(framed, {6, 6, 32, 27}, isGreen), ui_test::countPixels(plain, {6, 6, 32, 27}, isGreen));

    knob->setHighlight(kCutoff, 2.2f);
    EXPECT_EQ(knob->getHighlight(), 2);
    knob->setHighlight(kCutoff + 1, 0.0f);
    EXPECT_EQ(knob->getHighlight(), 2) << "another parameter's highlight is ignored";
    knob->setHighlight(kCutoff, 1.0f);
    EXPECT_GE(ui_test::countPixels(ui_test::snapshot(*knob), {0, 10, 4, 19},
                                   [](juce::Colour c) { return ui_test::near(c, juce::Colours::yellow, 40); }),
              19);
    knob->setHighlight(kCutoff, -1.0f);
    // Passing the plain snapshot as a strip of one frame, frame 0, turns the frame comparison into
    // a comparison of two whole pictures.
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(*knob), {0, 0}, plain, 1, 0), 0) << "-1 removes the frame";
}

TEST_F(KnobTest, ADragChangesTheParameterInsideOneGesture)
{
    instrument.values[kCutoff] = 0.5f;
    auto knob = cutoffKnob();
    // Declared after the knob, so it is destroyed first and lets go of a component that still
    // exists.
    ui_test::DesktopWindow window(*knob);
    checkChangesInsideGestures();

    mouse.press(*knob, {20, 20});
    // The gesture opens on the press itself, before the pointer has moved, so the first change
    // already falls inside it.
    EXPECT_EQ(instrument.automationBegins, std::vector<int>{kCutoff});
    mouse.drag(*knob, {20, 10});
    mouse.drag(*knob, {20, 0});
    mouse.release(*knob, {20, 0});

    ASSERT_FALSE(instrument.changes.empty());
    for (const auto& [id, value] : instrument.changes)
        EXPECT_EQ(id, kCutoff);
    EXPECT_GT(knob->getValue(), 0.5) << "dragged up";
    // The last value reported must be the one the knob ends on; a report sent before the value was
    // snapped or clamped would differ here.
    EXPECT_FLOAT_EQ(instrument.changes.back().second, static_cast<float>(knob->getValue()));
    EXPECT_EQ(instrument.automationBegins, std::vector<int>{kCutoff});
    EXPECT_EQ(instrument.automationEnds, std::vector<int>{kCutoff});
    EXPECT_EQ(editor.paramBubbles.size(), 1u) << "the value pop-up on the press";
    EXPECT_EQ(editor.paramBubbles[0].target, knob.get());
    EXPECT_GE(editor.hideParamBubbleCalls, 1);

    // Without the click preference the press shows no pop-up.
    instrument.popupClic = 0;
    // A click without movement still makes a complete gesture, which takes both counts from 1 to 2
    // below.
    mouse.click(*knob, {20, 20});
    EXPECT_EQ(editor.paramBubbles.size(), 1u);
    EXPECT_EQ(instrument.automationBegins.size(), 2u);
    EXPECT_EQ(instrument.automationEnds.size(), 2u);
}

TEST_F(KnobTest, EachWheelStepIsAGestureOfItsOwn)
{
    instrument.values[kCutoff] = 0.5f;
    auto knob = cutoffKnob();
    ui_test::DesktopWindow window(*knob);
    checkChangesInsideGestures();
    mouse.move(*knob, {20, 20});

    mouse.wheel(*knob, {20, 20}, 0.25f);
    ASSERT_EQ(instrument.changes.size(), 1u);
    const double afterOne = knob->getValue();
    EXPECT_GT(afterOne, 0.5);
    // The two wheel movements differ in size, so the test compares directions and does not expect
    // a return to 0.5.
    mouse.wheel(*knob, {20, 20}, -0.1f);
    EXPECT_LT(knob->getValue(), afterOne);
    EXPECT_EQ(instrument.changes.size(), 2u);
    EXPECT_EQ(instrument.automationBegins, (std::vector<int>{kCutoff, kCutoff}));
    EXPECT_EQ(instrument.automationEnds, (std::vector<int>{kCutoff, kCutoff}));

    // At the end of the range a step changes nothing and makes no gesture.
    editor.setGuiParameter(kCutoff, 1.0f);
    // The value is already 1.0, so the step is clamped back to where it was. Both counts stay at
    // 2, because the jump to 1.0 came through the editor and is not reported as a change.
    mouse.wheel(*knob, {20, 20}, 0.25f);
    EXPECT_EQ(instrument.changes.size(), 2u);
    EXPECT_EQ(instrument.automationBegins.size(), 2u);
}

TEST_F(KnobTest, ACommandPressOpensTheLearnPopupAndMovesNothing)
{
    instrument.values[kCutoff] = 0.5f;
    auto knob = cutoffKnob();
    ui_test::DesktopWindow window(*knob);
    // A plain drag first, so the slider's own drag state is set.
    mouse.press(*knob, {20, 20});
    mouse.drag(*knob, {20, 15});
    mouse.release(*knob, {20, 15});
    const double value = knob->getValue();
    // The plain drag has already reported changes, so the Command press is measured against this
    // count and not against zero.
    const auto changes = instrument.changes.size();

    mouse.press(*knob, {20, 20}, Mouse::command);
    mouse.drag(*knob, {20, 0}, Mouse::command);
    // Command is let go in the middle of the drag. What the press decided has to last until the
    // release, or this movement would start turning the knob.
    mouse.drag(*knob, {20, 0});
    mouse.release(*knob, {20, 0}, Mouse::command);
    ASSERT_EQ(editor.midiBubbles.size(), 1u);
    EXPECT_EQ(editor.midiBubbles[0].id, kCutoff);
    EXPECT_EQ(editor.midiBubbles[0].target, knob.get());
    EXPECT_EQ(editor.midiBubbles[0].secondId, -1);
    EXPECT_EQ(knob->getValue(), value);
    EXPECT_EQ(instrument.changes.size(), changes);
    // The one begin belongs to the plain drag. The two ends are that drag's and the one sent by
    // the Command release.
    EXPECT_EQ(instrument.automationBegins.size(), 1u) << "no gesture began";
    EXPECT_EQ(instrument.automationEnds.size(), 2u) << "the release still ends one";
    EXPECT_EQ(editor.paramBubbles.size(), 1u) << "no value pop-up";
}

TEST_F(KnobTest, ThePitchWheelSpringsBackHalvingTheDistanceEveryTick)
{
    instrument.values[kPitch] = 1.0f;
    auto wheel = makeKnob(kPitch, LUMVANE_IMAGE_DATA(molette_01));
    // The spring is a setting of the control, not a property of the wheel's picture or parameter;
    // without this call a release would leave the wheel where it is.
    wheel->setSpringActive(1);
    ui_test::DesktopWindow window(*wheel);

    // Press and release without movement leave the value at 1.0, and it is the release that starts
    // the return.
    mouse.click(*wheel, {18, 40});
    ASSERT_TRUE(wheel->isTimerRunning());
    instrument.changes.clear();
    // The ticks are called by hand, so no real time passes. Six calls for four expected changes
    // show that the later ones send nothing.
    for (int tick = 0; tick < 6; ++tick)
        wheel->timerCallback();
    // Each tick halves the distance to 0.5: 0.5 becomes 0.25, 0.125 and 0.0625. The next half
    // would give 0.53125, but so close to the centre the wheel jumps to 0.5 and the return ends.
    const float expected[] = {0.75f, 0.625f, 0.5625f, 0.5f};
    ASSERT_EQ(instrument.changes.size(), 4u) << "it stops once at the centre";
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(instrument.changes[i].first, kPitch);
        EXPECT_NEAR(instrument.changes[i].second, expected[i], 0.0006f) << "the slider's step is 0.001";
    }
    // Compared exactly, unlike the steps before it: the return has to finish on the centre itself.
    EXPECT_EQ(instrument.changes.back().second, 0.5f);
    EXPECT_FALSE(wheel->isTimerRunning());

    // Bent fully down and grabbed again during the return: the return stops.
    editor.setGuiParameter(kPitch, 0.0f);
    mouse.click(*wheel, {18, 40});
    instrument.changes.clear();
    wheel->timerCallback();
    wheel->timerCallback();
    mouse.press(*wheel, {18, 40});
    // A tick that finds the wheel held stops the timer and sends nothing, so the count stays at
    // the two changes made before the press.
    wheel->timerCallback();
    EXPECT_FALSE(wheel->isTimerRunning());
    EXPECT_EQ(instrument.changes.size(), 2u);
    EXPECT_NEAR(instrument.changes[0].second, 0.25f, 0.0006f);
    EXPECT_NEAR(instrument.changes[1].second, 0.375f, 0.0006f);
    mouse.release(*wheel, {18, 40});
    // The return resumes from 0.375, where it was interrupted: the distance 0.125 is halved and
    // gives 0.4375. The tick after it would reach 0.46875 and jumps to 0.5 instead, as it does
    // from above.
    wheel->timerCallback();
    EXPECT_NEAR(instrument.changes.back().second, 0.4375f, 0.0006f) << "the release starts it again";
    wheel->timerCallback();
    EXPECT_EQ(instrument.changes.back().second, 0.5f);
}

TEST_F(KnobTest, TheModulationWheelStaysWhereItIsReleased)
{
    instrument.values[kMod] = 0.9f;
    // The hover delay uses the same timer as the spring. With it switched off, a running timer
    // after the click could only mean a return.
    instrument.popupOver = 0;
    auto wheel = makeKnob(kMod, LUMVANE_IMAGE_DATA(molette_02));
    ui_test::DesktopWindow window(*wheel);
    mouse.click(*wheel, {18, 40});
    EXPECT_FALSE(wheel->isTimerRunning());
    wheel->timerCallback();
    EXPECT_TRUE(instrument.changes.empty());
    EXPECT_NEAR(wheel->getValue(), 0.9, 1e-6);
}

TEST_F(KnobTest, RestingOnAKnobShowsTheValuePopupAfterMoreThanASecond)
{
    // The knob sits on a larger page so that the pointer has somewhere to go when it leaves. The
    // page is declared first and so outlives the knob placed on it.
    juce::Component page;
    page.setSize(200, 100);
    auto knob = cutoffKnob();
    knob->setTopLeftPosition(50, 30);
    page.addAndMakeVisible(*knob);
    ui_test::DesktopWindow window(page);

    mouse.move(*knob, {10, 10});
    ASSERT_TRUE(knob->isTimerRunning());
    // Time comes from the fixture's clock and the tick is called by hand. At 1000 ms the condition
    // "more than a second" is still false; the next 100 ms make it true.
    clock.advance(1000);
    knob->timerCallback();
    EXPECT_TRUE(editor.paramBubbles.empty()) << "exactly one second is not more than one";
    clock.advance(100);
    knob->timerCallback();
    ASSERT_EQ(editor.paramBubbles.size(), 1u);
    EXPECT_EQ(editor.paramBubbles[0].id, kCutoff);
    clock.advance(5000);
    knob->timerCallback();
    EXPECT_EQ(editor.paramBubbles.size(), 1u) << "once per visit";

    // Leaving before the delay shows nothing.
    mouse.move(page, {5, 5});
    EXPECT_GE(editor.hideParamBubbleCalls, 1);
    mouse.move(*knob, {10, 10});
    clock.advance(600);
    mouse.move(page, {5, 5});
    clock.advance(600);
    // 1200 ms have passed since the pointer entered, but it left after 600, so this late tick must
    // not show a pop-up.
    knob->timerCallback();
    EXPECT_EQ(editor.paramBubbles.size(), 1u);

    // Without the preference the pointer starts no delay.
    instrument.popupOver = 0;
    auto other = makeKnob(kMod, LUMVANE_IMAGE_DATA(molette_02));
    // The first knob covers x from 50 to 93, so at x = 120 this one lies clear of it and receives
    // the pointer itself.
    other->setTopLeftPosition(120, 10);
    page.addAndMakeVisible(*other);
    mouse.move(*other, {10, 10});
    EXPECT_FALSE(other->isTimerRunning());
}

TEST_F(KnobTest, TheSliderDrawsItsThumbAndAFadedGhostUntilPickedUp)
{
    instrument.values[4] = 1.0f;
    CQSlider slider("LFO Amnt", &instrument, &editor, 4, LUMVANE_IMAGE_DATA(slider));
    slider.setSize(34, 74);
    const auto thumb = LUMVANE_IMAGE(slider);
    // The thumb's top edge can move by the height of the slider less its own. Value 1 puts it at 0
    // and value 0 at the full travel, so the scale runs downwards.
    const int travel = 74 - thumb.getHeight();
    EXPECT_EQ(slider.thumbY(1.0), 0);
    EXPECT_EQ(slider.thumbY(0.0), travel);
    EXPECT_EQ(slider.thumbY(0.5), travel / 2);

    // The limit of 200 also keeps the ghost out of the counts: at 0.35 its strongest alpha is
    // about 89.
    const auto opaque = [](juce::Colour c) { return c.getAlpha() > 200; };
    auto shown = ui_test::snapshot(slider);
    // The thumb's picture may have a transparent margin, so its first opaque row is compared with
    // the picture's own and not with 0.
    EXPECT_EQ(ui_test::boundsOf(shown, opaque).getY(), ui_test::boundsOf(thumb, opaque).getY()) << "thumb at the top";

    // The ghost: shown unless within 1/127 of the value; hidden when the value
    // it was near is left.
    struct Case
    {
        float value, ghost;
        bool shown;
    };
    // 1/127 is about 0.00787. A distance of 0.005 hides the ghost, while 0.0079 and 0.008 lie just
    // outside on either side and show it.
    const Case cases[] = {{1.0f, 0.2f, true}, {0.5f, 0.505f, false}, {0.5f, 0.5079f, true}, {0.5f, 0.492f, true}};
    for (const auto& c : cases)
    {
        editor.setGuiParameter(4, c.value);
        editor.setGuiParameter(gui_ids::kGhostBase + 4, c.ghost);
        EXPECT_EQ(slider.isGhostShown(), c.shown) << c.value << " " << c.ghost;
    }
    editor.setGuiParameter(4, 0.0f);
    editor.setGuiParameter(gui_ids::kGhostBase + 4, 0.0f + 0.5f);
    ASSERT_TRUE(slider.isGhostShown());
    shown = ui_test::snapshot(slider);
    ui_test::saveSnapshot(shown, "slider-with-ghost");
    // The value's thumb is at the bottom, so the middle of the slider shows the ghost alone and
    // its alpha can be read directly.
    const auto ghostPixel = shown.getPixelAt(21, slider.thumbY(0.5) + thumb.getHeight() / 2 - 1);
    EXPECT_NEAR(ghostPixel.getFloatAlpha(), 0.35f, 0.05f) << "the ghost is the thumb at 0.35";
    EXPECT_GT(ui_test::countPixels(shown, {0, travel, 34, thumb.getHeight()}, opaque), 200) << "the thumb at the bottom";

    editor.setGuiParameter(4, 0.2f); // the value was not near the ghost: it stays
    EXPECT_TRUE(slider.isGhostShown());
    // This brings the value within 0.003 of the ghost at 0.5, inside the 1/127 reach. The next
    // change then starts from a near value, and that start is what counts as picking up.
    editor.setGuiParameter(4, 0.497f);
    editor.setGuiParameter(4, 0.8f); // left from within reach: picked up
    EXPECT_FALSE(slider.isGhostShown());
    EXPECT_TRUE(instrument.changes.empty());
}

TEST_F(KnobTest, TheSliderChangesItsParameterAndItsTimerOnlyWaitsForTheHover)
{
    juce::Component page;
    page.setSize(120, 120);
    CQSlider slider("LFO Amnt", &instrument, &editor, 4, LUMVANE_IMAGE_DATA(slider));
    slider.setBounds(20, 20, 34, 74);
    page.addAndMakeVisible(slider);
    ui_test::DesktopWindow window(page);

    mouse.press(slider, {17, 60});
    mouse.drag(slider, {17, 10});
    mouse.release(slider, {17, 10});
    ASSERT_FALSE(instrument.changes.empty());
    EXPECT_EQ(instrument.changes.back().first, 4);
    EXPECT_EQ(instrument.automationBegins, std::vector<int>{4});
    EXPECT_EQ(instrument.automationEnds, std::vector<int>{4});
    const auto changes = instrument.changes.size();
    slider.timerCallback();
    EXPECT_EQ(instrument.changes.size(), changes) << "no spring";

    mouse.press(slider, {17, 60}, Mouse::command);
    mouse.release(slider, {17, 60}, Mouse::command);
    ASSERT_EQ(editor.midiBubbles.size(), 1u);
    EXPECT_EQ(editor.midiBubbles[0].id, 4);

    mouse.move(slider, {17, 30});
    clock.advance(1001);
    slider.timerCallback();
    // The earlier press may have added a pop-up of its own, so the last entry is looked at and the
    // length of the list is not.
    EXPECT_EQ(editor.paramBubbles.back().id, 4);
    mouse.move(page, {2, 2});
    EXPECT_FALSE(slider.isTimerRunning()) << "leaving stops the timer";
}

TEST_F(KnobTest, ALampButtonLightsItsWindowInTheColourOfItsLevel)
{
    CLightButton light(LUMVANE_IMAGE_DATA(swish_10_up), LUMVANE_IMAGE_DATA(swish_10_down));
    light.setSize(33, 14);
    const auto lampCentre = layout::kLightButtonLamp.rect().getCentre();
    // Takes a new snapshot on each call, so it shows the button's state at that moment and can be
    // used again after every change.
    const auto lamp = [&] { return ui_test::snapshot(light).getPixelAt(lampCentre.x, lampCentre.y); };
    EXPECT_EQ(lamp().getAlpha(), 0) << "unlit: the window shows what lies behind";

    struct Case
    {
        int level, shown;
        juce::Colour colour;
    };
    // Levels outside 0 to 2 are clamped: 7 shows as 2 and -1 as 0, in the colour of the level they
    // end on.
    const Case cases[] = {{0, 0, {255, 255, 0}}, {1, 1, {255, 150, 0}}, {2, 2, {255, 0, 0}}, {7, 2, {255, 0, 0}},
                          {-1, 0, {255, 255, 0}}};
    for (const auto& c : cases)
    {
        light.setLightOn(true, c.level);
        EXPECT_EQ(light.getLevel(), c.shown);
        EXPECT_TRUE(ui_test::near(lamp(), c.colour, 1)) << c.level << " " << lamp().toDisplayString(true);
    }
    ui_test::saveSnapshot(ui_test::snapshot(light), "octave-lamp-red");
    light.setLightOn(false, 0);
    EXPECT_EQ(lamp().getAlpha(), 0);
    // The image covers the lamp everywhere but its window.
    light.setLightOn(true, 2);
    // Red pixels over the whole button are counted against the transparent pixels of the lamp
    // window in the picture. Light showing elsewhere raises the first count and a partly filled
    // window lowers it, so equality rules out either one alone.
    const auto shown = ui_test::snapshot(light);
    const auto up = LUMVANE_IMAGE(swish_10_up);
    EXPECT_EQ(ui_test::countPixels(shown, shown.getBounds(),
                                   [](juce::Colour c) { return ui_test::near(c, juce::Colours::red, 1); }),
              ui_test::countPixels(up, layout::kLightButtonLamp.rect(), [](juce::Colour c) { return c.getAlpha() == 0; }));
}

} // namespace
