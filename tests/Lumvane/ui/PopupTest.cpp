// The value pop-up and the MIDI-learn pop-up: texts, sizes, placement in the
// editor, skin colours, and the learn flow against the fake MIDI manager
// (Learn buttons pressed through the window's peer).
#include "Lumvane/ui/CBubbleMidiSetting.h"
#include "Lumvane/ui/CBubbleParamComponent.h"
#include "Lumvane/ui/Layout.h"
#include "common/CommaLocale.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::near;
using ui_test::pixel;

class PopupTest : public ui_test::UiTest
{
protected:
    PopupTest()
    {
        page.setBounds(0, 0, 700, 700);
        for (int id = 0; id < 17; ++id)
            instrument.longNames[id] = "Engine parameter " + juce::String(id);
    }

    // A stand-in for the editor window: the pop-ups and their targets are its children.
    juce::Component page;
};

TEST_F(PopupTest, ValueTextsOfTheGeneralTuneAndOfOtherParameters)
{
    struct Case
    {
        int id;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {26, 0.5f, "General Tune \nTuned"},
        {26, 0.75f, "General Tune \n+0.50 semi-tone"},
        {26, 0.25f, "General Tune \n-0.50 semi-tone"},
        {26, 0.5004f, "General Tune \nTuned"},
        {26, 0.5005f, "General Tune \n+0.00 semi-tone"},
        {26, 0.4995f, "General Tune \n-0.00 semi-tone"},
        {26, 1.0f, "General Tune \n+1.00 semi-tone"},
        {3, 0.333333f, "Cutoff \n0.33"},
        {0, 1.0f, "Cutoff \n1.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBubbleParamComponent::valueText(c.id, c.value, "Cutoff"), c.text) << c.id << " " << c.value;
}

TEST_F(PopupTest, ValueTextsIgnoreTheProcessLocale)
{
    testing_support::TempFolders folders;
    testing_support::CommaLocale comma(folders, LC_NUMERIC);
    if (!comma.active())
        GTEST_SKIP() << "no comma locale could be made";
    EXPECT_EQ(CBubbleParamComponent::valueText(5, 0.25f, "X"), "X \n0.25");
    EXPECT_EQ(CBubbleParamComponent::valueText(26, 0.75f, "X"), "General Tune \n+0.50 semi-tone");
}

TEST_F(PopupTest, ValuePopupFollowsOnlyTheParameterItShows)
{
    CBubbleParamComponent bubble(&instrument, &editor);
    instrument.values[3] = 0.1f;
    instrument.values[5] = 0.9f;
    bubble.setParam(3);
    EXPECT_EQ(bubble.getText(), "Engine parameter 3 \n0.10");
    bubble.setParam(5);
    EXPECT_EQ(editor.listenerCount(3), 0);
    EXPECT_EQ(editor.listenerCount(5), 1);
    EXPECT_EQ(bubble.getText(), "Engine parameter 5 \n0.90");

    editor.setGuiParameter(3, 0.4f);
    EXPECT_EQ(bubble.getText(), "Engine parameter 5 \n0.90") << "a value for 3 changes nothing";
    editor.setGuiParameter(5, 0.25f);
    EXPECT_EQ(bubble.getText(), "Engine parameter 5 \n0.25");
    editor.setGuiParameter(gui_ids::kGhostBase + 5, 0.7f);
    editor.setGuiParameter(gui_ids::kHighlightBase + 5, 2.0f);
    EXPECT_EQ(bubble.getText(), "Engine parameter 5 \n0.25") << "ghosts and highlights are not values";

    bubble.setParam(-1);
    EXPECT_EQ(editor.listenerCount(5), 0);
}

TEST_F(PopupTest, ValuePopupSitsBesideTheKnobAndLetsClicksThrough)
{
    juce::Component leftKnob, rightKnob, tune;
    leftKnob.setBounds(72, 421, 43, 39);
    rightKnob.setBounds(600, 421, 48, 39);
    tune.setBounds(552, 2, 19, 17);
    CBubbleParamComponent bubble(&instrument, &editor);
    bubble.setLookAndFeel(&editor.look);
    for (auto* c : {&leftKnob, &rightKnob, &tune})
        page.addAndMakeVisible(c);
    page.addChildComponent(bubble);
    bool clicks = true, childClicks = true;
    bubble.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);

    bubble.setParam(0);
    bubble.setPosition(&leftKnob);
    EXPECT_EQ(bubble.getPlacement(), CBubble::right);
    EXPECT_EQ(bubble.getPosition() + bubble.getArrowTip(), juce::Point<int>(leftKnob.getRight() + CBubble::kGap, leftKnob.getBounds().getCentreY()));
    EXPECT_EQ(bubble.getBounds().getCentreY(), leftKnob.getBounds().getCentreY());

    bubble.setPosition(&rightKnob);
    EXPECT_EQ(bubble.getPlacement(), CBubble::left);
    EXPECT_EQ(bubble.getRight(), rightKnob.getX() - CBubble::kGap);

    bubble.setParam(26);
    bubble.setAllowedPlacement(CBubble::below);
    bubble.setPosition(&tune);
    EXPECT_EQ(bubble.getPlacement(), CBubble::below);
    EXPECT_EQ(bubble.getY(), tune.getBottom() + CBubble::kGap);
    bubble.setLookAndFeel(nullptr);
}

TEST_F(PopupTest, ValuePopupIsDrawnInTheSkinWithItsTextCentred)
{
    for (int skin : {0, 2})
    {
        SCOPED_TRACE(skin);
        editor.look.setCurrentLcdLF(skin);
        const auto back = editor.look.getLcdBackColour(-1);
        const auto fore = editor.look.getLcdForeColour(-1);
        juce::Component knob;
        knob.setBounds(72, 421, 43, 39);
        CBubbleParamComponent bubble(&instrument, &editor);
        bubble.setLookAndFeel(&editor.look);
        page.addAndMakeVisible(knob);
        page.addAndMakeVisible(bubble);
        instrument.values[1] = 0.5f;
        bubble.setParam(1);
        bubble.setPosition(&knob);

        const auto image = ui_test::snapshot(bubble);
        ui_test::saveSnapshot(image, "value-popup-skin" + juce::String(skin));
        const auto content = bubble.getContentArea();
        EXPECT_TRUE(near(pixel(image, content.getX() + 2, content.getY() + 2), back.withAlpha(0.9f), 3));
        const auto text = ui_test::boundsOf(image, [fore](juce::Colour p) {
            return p.getAlpha() > 200 && near(p.withAlpha(juce::uint8(255)), fore, 50);
        });
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(content.contains(text));
        EXPECT_NEAR(text.getX() - content.getX(), content.getRight() - text.getRight(), 2) << "centred across";
        EXPECT_GE(text.getX() - content.getX(), 11);
        EXPECT_GE(text.getY() - content.getY(), 6);
        bubble.setLookAndFeel(nullptr);
        page.removeAllChildren();
    }
}

class MidiPopupTest : public PopupTest
{
protected:
    MidiPopupTest()
    {
        popup.setLookAndFeel(&editor.look);
        target.setBounds(300, 400, 40, 40);
        page.addAndMakeVisible(target);
        page.addAndMakeVisible(popup);
    }
    ~MidiPopupTest() override { popup.setLookAndFeel(nullptr); }

    void fill(int first, int second)
    {
        popup.setParam(first, second);
        popup.setPosition(&target);
    }
    juce::Rectangle<int> childBounds(juce::Component& c) const
    {
        return c.getBounds() - popup.getContentArea().getPosition();
    }

    juce::Component target;
    CBubbleMidiSetting popup{&instrument, &editor, editor.look};
};

TEST_F(MidiPopupTest, OneParameterShowsOneColumnAndTwoShowTwo)
{
    midi.ccOfParam[38] = 21;
    fill(12, -1);
    EXPECT_EQ(popup.getContentArea().getWidth(), 130);
    EXPECT_EQ(popup.getContentArea().getHeight(), 100);
    EXPECT_EQ(popup.nameField(0).getText(), "Decay");
    EXPECT_EQ(popup.ccField(0).getText(), "none");
    EXPECT_EQ(popup.ccField(0).getParam(), 12);
    for (juce::Component* c : {static_cast<juce::Component*>(&popup.nameField(1)), static_cast<juce::Component*>(&popup.ccField(1)),
                               static_cast<juce::Component*>(&popup.learnButton(1)), static_cast<juce::Component*>(&popup.parameterLabel(1)),
                               static_cast<juce::Component*>(&popup.ccLabel(1))})
        EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(popup.nameField(0).isVisible());

    fill(37, 38);
    EXPECT_EQ(popup.getContentArea().getWidth(), 270);
    EXPECT_EQ(popup.nameField(0).getText(), "Filter Browse");
    EXPECT_EQ(popup.nameField(1).getText(), "Filter Activate");
    EXPECT_EQ(popup.ccField(1).getText(), "21");
    EXPECT_TRUE(popup.learnButton(1).isVisible());
    EXPECT_FALSE(popup.learnButton(2).isVisible()) << "the third Learn button is always hidden";
    EXPECT_EQ(popup.parameterLabel(0).getText(), "Parameter: ");
    EXPECT_EQ(popup.ccLabel(0).getText(), "Midi CC: ");
    EXPECT_EQ(popup.learnButton(0).getButtonText(), "Learn");
    bool clicks = false, childClicks = false;
    popup.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_TRUE(clicks && childClicks);
}

TEST_F(MidiPopupTest, ChildrenSitAtTheirPlacesInTheContentArea)
{
    fill(37, 38);
    EXPECT_EQ(childBounds(popup.parameterLabel(0)), juce::Rectangle<int>(8, 23, 50, 15));
    EXPECT_EQ(childBounds(popup.nameField(0)), juce::Rectangle<int>(61, 23, 70, 15));
    EXPECT_EQ(childBounds(popup.ccLabel(0)), juce::Rectangle<int>(8, 43, 50, 15));
    EXPECT_EQ(childBounds(popup.ccField(0)), juce::Rectangle<int>(61, 43, 70, 15));
    EXPECT_EQ(childBounds(popup.learnButton(0)), juce::Rectangle<int>(33, 68, 60, 15));
    EXPECT_EQ(childBounds(popup.parameterLabel(1)), juce::Rectangle<int>(138, 23, 50, 15));
    EXPECT_EQ(childBounds(popup.nameField(1)), juce::Rectangle<int>(191, 23, 70, 15));
    EXPECT_EQ(childBounds(popup.ccField(1)), juce::Rectangle<int>(191, 43, 70, 15));
    EXPECT_EQ(childBounds(popup.learnButton(1)), juce::Rectangle<int>(163, 68, 60, 15));
    EXPECT_EQ(childBounds(popup.closeButton()), juce::Rectangle<int>(270 - 7 - 12, 8, 12, 12));
    EXPECT_EQ(popup.parameterLabel(0).getJustificationType(), juce::Justification::centredRight);

    fill(5, -1);
    EXPECT_EQ(childBounds(popup.closeButton()), juce::Rectangle<int>(130 - 7 - 12, 8, 12, 12));
    // Moving the pop-up moves its children with the content.
    popup.setTopLeftPosition(popup.getX() + 10, popup.getY() + 5);
    EXPECT_EQ(childBounds(popup.nameField(0)), juce::Rectangle<int>(61, 23, 70, 15));
}

TEST_F(MidiPopupTest, NearTheTopItMovesDownWithItsArrowStillOnTheControl)
{
    page.setSize(700, 360);
    target.setBounds(355, 3, 15, 9); // the toolbar's previous-preset arrow
    fill(36, -1);
    ASSERT_LT(popup.getY(), 0);
    const auto tip = popup.getPosition() + popup.getArrowTip();
    popup.ensureIsVisible();
    EXPECT_EQ(popup.getY(), 0);
    EXPECT_EQ(popup.getPosition() + popup.getArrowTip(), tip);
    EXPECT_EQ(childBounds(popup.nameField(0)), juce::Rectangle<int>(61, 23, 70, 15));

    const int y = popup.getY();
    popup.ensureIsVisible();
    EXPECT_EQ(popup.getY(), y) << "inside already: unchanged";
    ui_test::saveSnapshot(ui_test::snapshot(page), "midi-popup-near-top");
}

TEST_F(MidiPopupTest, LearnButtonsLearnTheirParameterThroughTheMidiManager)
{
    ui_test::DesktopWindow window(page, {40, 40});
    ui_test::Mouse mouse;
    fill(37, 38);
    auto& left = popup.learnButton(0);
    auto& right = popup.learnButton(1);

    mouse.click(right, {30, 7});
    EXPECT_EQ(midi.startLearningCalls, std::vector<int>{38});
    EXPECT_TRUE(right.getToggleState());
    EXPECT_EQ(right.getButtonText(), "Learning ...");
    ui_test::saveSnapshot(ui_test::snapshot(popup), "midi-popup-learning");

    midi.controllerMoved(74);
    EXPECT_EQ(popup.ccField(1).getText(), "74");
    EXPECT_FALSE(right.getToggleState());
    EXPECT_EQ(right.getButtonText(), "Learn");

    mouse.click(left, {30, 7});
    EXPECT_EQ(midi.learning, 37);
    mouse.click(left, {30, 7});
    EXPECT_EQ(left.getButtonText(), "Learn");
    EXPECT_EQ(midi.stopLearningCalls, 1);
    EXPECT_EQ(midi.learning, -1);
}

TEST_F(MidiPopupTest, CloseStopsLearningResetsTheButtonsAndHides)
{
    ui_test::DesktopWindow window(page, {40, 40});
    ui_test::Mouse mouse;
    fill(37, 38);
    mouse.click(popup.learnButton(0), {30, 7});
    ASSERT_EQ(midi.learning, 37);
    mouse.click(popup.closeButton(), {6, 6});
    EXPECT_EQ(midi.learning, -1);
    EXPECT_EQ(editor.hideMidiBubbleCalls, 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(popup.learnButton(i).getToggleState());
        EXPECT_EQ(popup.learnButton(i).getButtonText(), "Learn");
    }
}

TEST_F(MidiPopupTest, HidingTheOtherWayKeepsTheLearn)
{
    fill(3, -1);
    popup.learnButton(0).triggerClick();
    testing_support::deliverPendingMessages();
    ASSERT_EQ(midi.learning, 3);
    popup.setVisible(false);
    popup.setParam(-1, -1); // the editor's hideBubbleMidi
    EXPECT_EQ(midi.learning, 3);
    EXPECT_EQ(midi.stopLearningCalls, 0);
    fill(3, -1);
    EXPECT_EQ(popup.learnButton(0).getButtonText(), "Learning ...") << "shown again for the same parameter";
    midi.controllerMoved(9);
    EXPECT_EQ(popup.learnButton(0).getButtonText(), "Learn");
    EXPECT_EQ(popup.ccField(0).getText(), "9");
}

TEST_F(MidiPopupTest, RefillingForOtherParametersStopsARunningLearn)
{
    fill(3, -1);
    popup.learnButton(0).triggerClick();
    testing_support::deliverPendingMessages();
    ASSERT_EQ(midi.learning, 3);
    fill(4, -1);
    EXPECT_EQ(midi.learning, -1);
    EXPECT_EQ(midi.stopLearningCalls, 1);
    EXPECT_FALSE(popup.learnButton(0).getToggleState());
    EXPECT_EQ(popup.learnButton(0).getButtonText(), "Learn");

    // While hidden in between, the learn ends too when other parameters come.
    popup.learnButton(0).triggerClick();
    testing_support::deliverPendingMessages();
    popup.setParam(-1, -1);
    fill(37, 38);
    EXPECT_EQ(midi.learning, -1);
    EXPECT_EQ(popup.learnButton(0).getButtonText(), "Learn");
}

TEST_F(MidiPopupTest, StartingOneLearnResetsTheOtherButton)
{
    fill(37, 38);
    popup.learnButton(0).triggerClick();
    testing_support::deliverPendingMessages();
    popup.learnButton(1).triggerClick();
    testing_support::deliverPendingMessages();
    EXPECT_EQ(midi.startLearningCalls, (std::vector<int>{37, 38}));
    EXPECT_FALSE(popup.learnButton(0).getToggleState());
    EXPECT_EQ(popup.learnButton(0).getButtonText(), "Learn");
    EXPECT_EQ(popup.learnButton(1).getButtonText(), "Learning ...");
}

TEST_F(MidiPopupTest, LearnedControllersOfOtherParametersChangeNothing)
{
    midi.ccOfParam[5] = 11;
    fill(5, -1);
    midi.tellLearned(6, 40);
    EXPECT_EQ(popup.ccField(0).getText(), "11");
    midi.tellLearned(5, -1);
    EXPECT_EQ(popup.ccField(0).getText(), "none") << "set to none from the menu";
}

TEST_F(MidiPopupTest, ControllerFieldOpensTheMidiManagersMenu)
{
    ui_test::DesktopWindow window(page, {40, 40});
    ui_test::Mouse mouse;
    fill(37, 38);
    mouse.click(popup.ccField(1), {20, 7});
    EXPECT_EQ(midi.ccSelectCalls, std::vector<int>{38});
    EXPECT_EQ(midi.ccSelectLook, &editor.look);
}

TEST_F(MidiPopupTest, ThirdLearnButtonTogglesTheFlagAndAParameterChangeResetsIt)
{
    fill(3, -1);
    popup.learnButton(2).triggerClick();
    testing_support::deliverPendingMessages();
    EXPECT_TRUE(popup.isLearningFlagSet());
    EXPECT_EQ(midi.startLearningCalls.size(), 0u);
    popup.parameterChanged({3, 0.5f});
    EXPECT_FALSE(popup.isLearningFlagSet());
    EXPECT_EQ(popup.learnButton(2).getButtonText(), "Learn");
}

TEST_F(MidiPopupTest, RegistersWithTheMidiManagerForItsLife)
{
    EXPECT_EQ(std::count(midi.listeners.begin(), midi.listeners.end(), &popup), 1);
    {
        CBubbleMidiSetting other(&instrument, &editor, editor.look);
        EXPECT_EQ(midi.listeners.size(), 2u);
    }
    EXPECT_EQ(midi.listeners.size(), 1u);
}

TEST_F(MidiPopupTest, BubbleTakesTheSkinColours)
{
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.look.setCurrentLcdLF(skin);
        popup.sendLookAndFeelChange();
        fill(37, 38);
        const auto image = ui_test::snapshot(popup);
        ui_test::saveSnapshot(image, "midi-popup-skin" + juce::String(skin));
        const auto content = popup.getContentArea();
        EXPECT_TRUE(near(pixel(image, content.getX() + 2, content.getBottom() - 3), editor.look.getLcdBackColour(-1).withAlpha(0.9f), 3))
            << skin;
    }
}

} // namespace
