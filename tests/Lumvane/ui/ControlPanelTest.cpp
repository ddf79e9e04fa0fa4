// The control panel: where its children sit, the octave display and buttons,
// the logo, the factories of its parameter widgets; and the parameter
// chooser, label and LCD those factories make.
#include "Lumvane/ui/CControlPanel.h"
#include "Lumvane/ui/CKeyboard.h"
#include "Lumvane/ui/CLightButton.h"
#include "Lumvane/ui/CPadPanel.h"
#include "Lumvane/ui/CParamLCD.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/CQParamChooser.h"
#include "Lumvane/ui/CQSlider.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::Mouse;
namespace layout = lumvane::ui::layout;

// The members instrument, editor, midi and presets used in these tests are inherited from
// ui_test::UiTest. They are fakes whose public maps and lists a test fills before an action and
// reads after it.
class ControlPanelTest : public ui_test::UiTest
{
protected:
    // The size is set here because the tests check child positions in a panel of 700 by 340. Each
    // test holds the panel in a local pointer, so it is destroyed before the fixture's members and
    // can still unregister from the fake editor.
    std::unique_ptr<CControlPanel> makePanel()
    {
        auto panel = std::make_unique<CControlPanel>(&instrument, &editor, editor.look);
        panel->setSize(700, 340);
        return panel;
    }

    Mouse mouse;
};

TEST_F(ControlPanelTest, ChildrenAndKnobsSitWhereThePageImageExpectsThem)
{
    auto panel = makePanel();
    EXPECT_EQ(panel->padPanel().getBounds(), juce::Rectangle<int>(0, 0, 700, 150));
    EXPECT_EQ(panel->keyboard().getBounds(), juce::Rectangle<int>(155, 163, 624, 170));
    EXPECT_EQ(panel->octaveDown().getBounds(), juce::Rectangle<int>(60, 118, 33, 14));
    EXPECT_EQ(panel->octaveUp().getBounds(), juce::Rectangle<int>(95, 118, 33, 14));
    EXPECT_EQ(panel->logo().getBounds(), juce::Rectangle<int>(559, 113, 96, 22));

    struct Knob
    {
        int parameter;
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // The rows follow creation order, not id order: 14 comes before 9, and wheel 16 before wheel
    // 15. The loop below depends on that, so a new row belongs where the panel creates its knob.
    const Knob knobs[] = {
        {0, "Level", {72, 61, 43, 39}},          {1, "Filter Cutoff", {154, 61, 44, 39}}, {2, "Filter Resonance", {196, 61, 46, 39}},
        {11, "Attack", {332, 61, 47, 39}},       {12, "Decay", {375, 61, 47, 39}},        {13, "Sustain", {417, 61, 48, 39}},
        {14, "Release", {460, 61, 51, 39}},      {9, "Chorus", {239, 61, 46, 39}},        {10, "Delay", {281, 61, 48, 39}},
        {16, "Pitch Wheel", {64, 198, 36, 81}},  {15, "Mod Wheel", {103, 198, 36, 81}},
    };
    // JUCE answers -1 for a component that is not a child. Starting at -1 therefore lets index 0
    // pass and still fails a knob that was not added to the panel.
    int previous = -1;
    for (const auto& k : knobs)
    {
        SCOPED_TRACE(k.parameter);
        CQKnob* knob = panel->knobFor(k.parameter);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getName(), k.name);
        EXPECT_EQ(knob->getBounds(), k.bounds);
        EXPECT_TRUE(knob->isVisible());
        // Exactly one listener catches both a knob that forgot to register and a second
        // registration for the same id.
        EXPECT_EQ(editor.listenerCount(k.parameter), 1);
        const int index = panel->getIndexOfChildComponent(knob);
        EXPECT_GT(index, previous) << "created in the table's order";
        previous = index;
    }
    // No knob is made for these slots, and knobFor answers null for them, so a caller must check
    // before using the result.
    for (int p : {3, 4, 5, 6, 7, 8})
        EXPECT_EQ(panel->knobFor(p), nullptr) << p;
    // A higher child index is drawn in front. Knob 0 is the first row, and the loop has shown that
    // the indices rise, so this one comparison puts all the table's knobs in front of the logo.
    EXPECT_GT(panel->getIndexOfChildComponent(panel->knobFor(0)), panel->getIndexOfChildComponent(&panel->logo()));
}

TEST_F(ControlPanelTest, OnlyThePitchWheelSpringsBack)
{
    instrument.values[15] = 0.0f;
    instrument.values[16] = 0.0f;
    auto panel = makePanel();
    ui_test::DesktopWindow window(*panel);
    for (int p : {15, 16})
    {
        mouse.click(*panel->knobFor(p), {18, 40});
        // What the click itself sent is thrown away, so the count below holds just what the timer
        // sends.
        instrument.changes.clear();
        // The callback is called by hand, which spares the test from waiting for a real timer.
        // Wheel 16 answers with one change, wheel 15 with none.
        panel->knobFor(p)->timerCallback();
        EXPECT_EQ(instrument.changes.size(), p == 16 ? 1u : 0u) << p;
    }
}

TEST_F(ControlPanelTest, TheOctaveLampsAndTheKeyboardFollowTheShift)
{
    struct Case
    {
        float shift;
        bool upLit;
        int upLevel;
        bool downLit;
        int downLevel;
        int keyboardShift;
    };
    // The lamp on the shift's side is lit, and its level is the number of whole steps minus one: 3
    // lights up at level 2, -2 lights down at level 1, 0 lights neither. The last row is a
    // fraction and is cut toward zero: -1.5 counts as -1 with level 0, where rounding down would
    // give -2 with level 1.
    const Case cases[] = {
        {0.0f, false, 0, false, 0, 0}, {1.0f, true, 0, false, 0, 1},  {2.0f, true, 1, false, 0, 2},
        {3.0f, true, 2, false, 0, 3},  {-1.0f, false, 0, true, 0, -1}, {-2.0f, false, 0, true, 1, -2},
        {-3.0f, false, 0, true, 2, -3}, {-1.5f, false, 0, true, 0, -1},
    };
    // One panel goes through all the rows, so a lamp must also go out again. The step from 3 to -1
    // has to clear the up lamp and its level 2 while lighting the other.
    auto panel = makePanel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shift);
        editor.setGuiParameter(39, c.shift);
        EXPECT_EQ(panel->octaveUp().isLit(), c.upLit);
        EXPECT_EQ(panel->octaveUp().getLevel(), c.upLevel);
        EXPECT_EQ(panel->octaveDown().isLit(), c.downLit);
        EXPECT_EQ(panel->octaveDown().getLevel(), c.downLevel);
        EXPECT_EQ(panel->keyboard().getKeyboardShift(), c.keyboardShift);
    }
    // These calls go straight to the panel, past the editor's listener table, so the ids arrive
    // whether or not the panel registered for them. The last row left the shift at -1; a 1 or a 3
    // would mean that the id was not checked.
    panel->setParameter(40, 1.0f);
    panel->setParameter(0, 3.0f);
    EXPECT_EQ(panel->keyboard().getKeyboardShift(), -1) << "only 39 is the shift";

    // A new panel starts at the player's shift.
    instrument.values[39] = 2.0f;
    // No message for 39 follows the construction, so the lamp, the level and the base note must
    // come from the value the constructor reads.
    auto second = makePanel();
    EXPECT_TRUE(second->octaveUp().isLit());
    EXPECT_EQ(second->octaveUp().getLevel(), 1);
    EXPECT_EQ(second->keyboard().getBaseNote(), 72);
}

// The panel does not count the steps itself. One up and two downs would make -1, yet the lamps and
// keyboard stay at 0 until a value for 39 comes back.
TEST_F(ControlPanelTest, OctaveButtonsSendTheStepsAndTheLampsWaitForThePlayer)
{
    auto panel = makePanel();
    ui_test::DesktopWindow window(*panel);
    mouse.click(panel->octaveUp(), {16, 7});
    mouse.click(panel->octaveDown(), {16, 7});
    mouse.click(panel->octaveDown(), {16, 7});
    // The whole list is compared, so a click must send exactly one change of 1.0, with 40 for up
    // and 41 for down. An extra 0.0 on release would fail here.
    EXPECT_EQ(instrument.changes, (std::vector<std::pair<int, float>>{{40, 1.0f}, {41, 1.0f}, {41, 1.0f}}));
    EXPECT_FALSE(panel->octaveUp().isLit());
    EXPECT_FALSE(panel->octaveDown().isLit());
    EXPECT_EQ(panel->keyboard().getKeyboardShift(), 0);
}

// Both clicks ask with true, so the logo keeps no record of whether the about panel is open.
// Closing it on the second call is the editor's part, as showAboutBox there toggles.
TEST_F(ControlPanelTest, TheLogoAsksForTheAboutPanelOnEveryClick)
{
    auto panel = makePanel();
    ui_test::DesktopWindow window(*panel);
    mouse.click(panel->logo(), {48, 11});
    mouse.click(panel->logo(), {48, 11});
    EXPECT_EQ(editor.aboutBoxCalls, (std::vector<bool>{true, true}));
}

TEST_F(ControlPanelTest, ThePanelLeavesTheEditorAndTheMidiManagerWithItsLife)
{
    {
        auto panel = makePanel();
        EXPECT_EQ(editor.listenerCount(39), 1);
        EXPECT_EQ(midi.listeners.size(), 1u);
        // A slider made after construction registers itself too. The test does not delete it, so
        // its registration has to end together with the panel.
        panel->createSlider(4, 10, 10);
        EXPECT_EQ(editor.listenerCount(4), 1);
    }
    // Empty maps cover all ids at once: the knobs, the shift and the added slider. A pointer left
    // behind would be called after its widget is gone.
    EXPECT_TRUE(editor.listeners.empty());
    EXPECT_TRUE(midi.listeners.empty());
    EXPECT_TRUE(presets.listeners.empty());
}

// The caller gives a position, and the slider and chooser bring their own size, 34 by 74 and 90 by
// 20. The LCD takes its width as the last argument and has a fixed height of 12. The names come
// from the slot number, as no name is passed.
TEST_F(ControlPanelTest, TheFactoriesMakeTheOtherParameterWidgets)
{
    auto panel = makePanel();
    CQSlider* slider = panel->createSlider(4, 10, 20);
    EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(10, 20, 34, 74));
    EXPECT_EQ(slider->getName(), "LFO Amnt");
    EXPECT_TRUE(slider->isVisible());
    CQParamChooser* chooser = panel->createParamChooser(5, 30, 40);
    EXPECT_EQ(chooser->getBounds(), juce::Rectangle<int>(30, 40, 90, 20));
    EXPECT_EQ(chooser->getName(), "Param1");
    CParamLCD* lcd = panel->createParamLabel(6, 50, 60, 80);
    EXPECT_EQ(lcd->getBounds(), juce::Rectangle<int>(50, 60, 80, 12));
    for (juce::Component* c : {static_cast<juce::Component*>(slider), static_cast<juce::Component*>(chooser),
                               static_cast<juce::Component*>(lcd)})
    {
        EXPECT_EQ(c->getParentComponent(), panel.get());
        EXPECT_TRUE(c->isVisible());
    }
    // Despite its name this counts all the panel's children, including the three widgets just
    // made.
    const int knobsBefore = panel->getNumChildComponents();
    panel->showAssignationLCDs(1);
    EXPECT_EQ(panel->getNumChildComponents(), knobsBefore) << "the preference shows nothing here";
}

TEST_F(ControlPanelTest, ThePanelOverThePageImageInEverySkin)
{
    // The panel draws nothing itself: what the user sees is the page image
    // with the panel's widgets over it, the same in every skin.
    const auto page = LUMVANE_IMAGE(fond);
    // These values are set before the panel exists, so its constructor picks them up. The
    // parameter 19 and the notes further down arrive as messages to the finished panel.
    instrument.values[0] = 0.8f;
    instrument.values[1] = 0.3f;
    instrument.values[16] = 0.5f;
    instrument.values[39] = 1.0f;
    auto panel = makePanel();
    editor.setGuiParameter(19, 1.0f);
    midi.tellNote(60, 1);
    midi.tellNote(64, 1);
    midi.tellNote(67, 1);
    // The reference is taken before the loop selects a skin, so each skin is compared with the
    // same picture and not with the previous skin.
    const auto widgets = ui_test::snapshot(*panel);
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.look.setCurrentLcdLF(skin);
        // Setting the skin number on the look tells no component about it. This call makes the
        // panel and its children react and repaint, so the comparison sees what they draw in the
        // new skin.
        panel->sendLookAndFeelChange();
        juce::Image composite(juce::Image::ARGB, 700, 340, true);
        {
            juce::Graphics g(composite);
            // The page image is moved up by 360 because the panel covers rows 360 to 699 of the
            // full page.
            g.drawImageAt(page, 0, -360);
            g.drawImageAt(ui_test::snapshot(*panel), 0, 0);
        }
        ui_test::saveSnapshot(composite, "control-panel-skin" + juce::String(skin));
        // The comparison uses the panel alone. The composite is saved for viewing and is not
        // compared.
        const auto now = ui_test::snapshot(*panel);
        // Every seventh pixel both ways gives 100 by 49 samples, quick enough for four skins. The
        // assertion ends the test at the first difference instead of reporting thousands.
        for (int y = 0; y < 340; y += 7)
            for (int x = 0; x < 700; x += 7)
                ASSERT_EQ(now.getPixelAt(x, y), widgets.getPixelAt(x, y)) << skin << " at " << x << "," << y;
    }
}

// Two sets of names meet in these tests. engineNames and engineLongNames are indexed by the
// instrument's own parameter, 0 to 19, while names and longNames are indexed by the slot and say
// what that slot drives.
class ParamWidgetTest : public ui_test::UiTest
{
protected:
    ParamWidgetTest()
    {
        instrument.numPlugParameters = 20;
        for (int i = 0; i < 20; ++i)
        {
            instrument.engineNames[i] = "P" + juce::String(i);
            instrument.engineLongNames[i] = "Parameter " + juce::String(i);
        }
    }

    // The ids are returned with the texts because they do not follow from the position: with
    // parameters filtered out, the third entry can carry id 14.
    static std::vector<std::pair<int, juce::String>> items(const juce::ComboBox& box)
    {
        std::vector<std::pair<int, juce::String>> out;
        for (int i = 0; i < box.getNumItems(); ++i)
            out.emplace_back(box.getItemId(i), box.getItemText(i));
        return out;
    }
};

TEST_F(ParamWidgetTest, TheChooserListsThePertinentParametersAndSelectsTheDrivenOne)
{
    instrument.names[3] = "P12";
    // This leaves parameters 0, 12 and 19. An item's id is its parameter number plus two, since 1
    // is "none" and JUCE keeps 0 for no selection, so 12 becomes 14. The filter leaves gaps in the
    // ids and does not renumber them.
    instrument.notPertinent = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18};
    CQParamChooser chooser("LFO Rate", &instrument, &editor, 3);
    EXPECT_EQ(chooser.getName(), "LFO Rate");
    EXPECT_EQ(items(chooser), (std::vector<std::pair<int, juce::String>>{
                                  {1, "none"}, {2, "P0 (Parameter 0) 0"}, {14, "P12 (Parameter 12) 12"}, {21, "P19 (Parameter 19) 19"}}));
    EXPECT_EQ(chooser.getSelectedId(), 14);
    EXPECT_EQ(presets.listeners.count(&chooser), 1u);

    // Two pertinent parameters with the slot's short name: the later one.
    instrument.engineNames[19] = "P12";
    presets.announce(3, 0, 0, nullptr);
    EXPECT_EQ(chooser.getSelectedId(), 21);
    // Only current-preset messages rebuild.
    instrument.names[3] = "P0";
    presets.announce(1, 0, 3, nullptr);
    presets.announce(2, 3, 1, nullptr);
    EXPECT_EQ(chooser.getSelectedId(), 21);
    presets.announce(3, 0, 0, nullptr);
    EXPECT_EQ(chooser.getSelectedId(), 2);
    // A combo box can report a change by a posted message. Delivering what is pending before the
    // check keeps a late notification from going unseen.
    testing_support::deliverPendingMessages();
    EXPECT_TRUE(instrument.associations.empty()) << "rebuilding the list associates nothing";
}

TEST_F(ParamWidgetTest, ChoosingAnItemAssociatesTheSlotAndNoneIsMinusOne)
{
    instrument.names[7] = "none";
    CQParamChooser chooser("Param3", &instrument, &editor, 7);
    EXPECT_EQ(chooser.getSelectedId(), 1) << "a slot driving nothing shows none";
    // The synchronous notification runs the chooser's handler inside the call, so the associations
    // can be read right after. Id minus two gives both results: 14 becomes 12, and 1 becomes -1.
    chooser.setSelectedId(2 + 12, juce::sendNotificationSync);
    chooser.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(instrument.associations, (std::vector<std::pair<int, int>>{{7, 12}, {7, -1}}));
}

TEST_F(ParamWidgetTest, ASlotDrivingAParameterNotListedKeepsItsAssociation)
{
    // The slot drives parameter 12, which the new instrument does not list:
    // the chooser shows "none", and the association stays as it is.
    instrument.names[2] = "P12";
    CQParamChooser chooser("Filter Resonance", &instrument, &editor, 2);
    ASSERT_EQ(chooser.getSelectedId(), 14);
    instrument.notPertinent = {12};
    presets.announce(3, 0, 0, nullptr);
    EXPECT_EQ(chooser.getSelectedId(), 1);
    // Had the switch to "none" been notified like a user's choice, the pair 2 and -1 would be
    // recorded by now and the slot's mapping lost.
    testing_support::deliverPendingMessages();
    EXPECT_TRUE(instrument.associations.empty());
}

TEST_F(ParamWidgetTest, WithoutAnInstrumentTheChooserHoldsOnlyNone)
{
    // The fixture's twenty names are still filled in; the count of zero alone keeps them out of
    // the list.
    instrument.numPlugParameters = 0;
    CQParamChooser chooser("Level", &instrument, &editor, 0);
    EXPECT_EQ(items(chooser), (std::vector<std::pair<int, juce::String>>{{1, "none"}}));
    EXPECT_EQ(chooser.getSelectedId(), 1);
}

TEST_F(ParamWidgetTest, TheLabelCarriesItsSlot)
{
    CQLabel label("Chorus", &instrument, &editor, 9);
    EXPECT_EQ(label.getName(), "Chorus");
    EXPECT_EQ(label.getText(), "Chorus");
    EXPECT_EQ(label.getSlot(), 9);
}

TEST_F(ParamWidgetTest, TheLcdNamesTheAssignedParameterAndFollowsTheCurrentPreset)
{
    // The LCD reads the slot's long name, while the chooser matches by the short one in names.
    instrument.longNames[5] = "none";
    {
        CParamLCD lcd(&instrument, &editor, 5, editor.look);
        lcd.setSize(90, 12);
        EXPECT_EQ(lcd.getText(), "none");
        instrument.longNames[5] = "Osc 2 Detune Fine Amount";
        presets.announce(1, 0, 3, nullptr);
        presets.announce(2, 3, 1, nullptr);
        EXPECT_EQ(lcd.getText(), "none") << "attribute and sort messages leave it";
        presets.announce(3, 0, 0, nullptr);
        EXPECT_EQ(lcd.getText(), "Osc 2 Detune Fine Amount");

        // White at 0.8 on nothing, from the left, cut with an ellipsis.
        const auto shown = ui_test::snapshot(lcd);
        ui_test::saveSnapshot(shown, "param-lcd");
        // The alpha limit of 100 leaves out the faint edges of the letters, so the bounds describe
        // the solid part of the text.
        const auto text = ui_test::boundsOf(shown, [](juce::Colour c) { return c.getAlpha() > 100; });
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LE(text.getX(), 1);
        EXPECT_GE(text.getRight(), 84) << "the text fills the width";
        int brightest = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 90; ++x)
                brightest = std::max(brightest, static_cast<int>(shown.getPixelAt(x, y).getAlpha()));
        // An opacity of 0.8 gives 0.8 times 255, which is 204. The brightest pixel is used because
        // edge pixels are fainter.
        EXPECT_NEAR(brightest, 204, 3);
        // Alpha is forced to 255 before comparing, so a half-transparent white edge still counts
        // as white. Pixels of alpha 40 or less are skipped, since colours stored multiplied by so
        // small an alpha lose too much precision.
        EXPECT_EQ(ui_test::countPixels(shown, shown.getBounds(),
                                       [](juce::Colour c) {
                                           return c.getAlpha() > 40 && !ui_test::near(c.withAlpha(juce::uint8(255)),
                                                                                      juce::Colours::white, 8);
                                       }),
                  0)
            << "white only";
    }
    EXPECT_TRUE(presets.listeners.empty());
}

} // namespace
