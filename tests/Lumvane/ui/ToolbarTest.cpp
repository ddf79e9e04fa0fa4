// The toolbar and its image buttons: where each child sits, what each button
// does, when save and delete are enabled, the MIDI lamp's timing on the
// injected clock, the channel label through the MIDI manager's menu, and the
// toggle-mode buttons' tint in each skin.
#include "FrameCompare.h"
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/ui/CImageButton.h"
#include "Lumvane/ui/CMidiChannel.h"
#include "Lumvane/ui/CMidiLed.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/CToolBar.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/WidgetSupport.h"
#include "harness/UiHarness.h"

namespace {

using ui_test::Mouse;
namespace layout = lumvane::ui::layout;

// A preset of the fake database: its name, instrument and type, user or
// factory, modified or as stored.
CQPreset* addPreset(FakePresetManager& presets, const juce::String& name, bool user, bool modified = false,
                    const juce::String& instrument = "Seltane", const juce::String& type = "Strings")
{
    // The preset is read from XML, as a stored one would be. The current size of the list makes
    // the ids distinct: the first preset gets id2 = 2 and "F0" or "U0", the second id2 = 3 and
    // "F1" or "U1".
    juce::XmlElement xml("Preset");
    auto* id = xml.createNewChildElement("PresetId");
    id->setAttribute("id1", 1);
    id->setAttribute("id2", static_cast<int>(presets.all.size()) + 2);
    id->setAttribute("idj", "");
    id->setAttribute("ids", (user ? "U" : "F") + juce::String(presets.all.size()));
    auto* attributes = xml.createNewChildElement("PresetAttributes");
    attributes->setAttribute("preset_name", name);
    attributes->setAttribute("instrument_name", instrument);
    attributes->setAttribute("preset_type", type);
    auto* preset = new CQPreset(xml, user);
    // A freshly built preset counts as modified until its state is saved internally, so only the
    // unmodified kind takes this step.
    if (!modified)
        preset->internalSaveXml();
    presets.addPreset(preset, false);
    return preset;
}

class ToolbarTest : public ui_test::UiTest
{
protected:
    // The toolbar reads the current preset and the MIDI channel while it is built, so a test sets
    // those up before calling this, or announces a change afterwards.
    std::unique_ptr<CToolBar> makeToolbar()
    {
        auto bar = std::make_unique<CToolBar>(&instrument, &editor, editor.look);
        bar->setBounds(layout::kToolbar.rect());
        return bar;
    }

    Mouse mouse;
};

// Each place is checked twice: against literal numbers, so that a changed layout constant is
// noticed, and against the layout box, so that the toolbar is known to use it.
TEST_F(ToolbarTest, EveryChildSitsAtItsPlaceWithItsId)
{
    auto bar = makeToolbar();
    struct Child
    {
        juce::Component* component;
        int id; // 0: none
        layout::Box box;
    };
    const Child children[] = {
        {&bar->saveButton(), 6, layout::kToolbarSave},        {&bar->saveAsButton(), 4, layout::kToolbarSaveAs},
        {&bar->deleteButton(), 5, layout::kToolbarDelete},    {&bar->nameLabel(), 0, layout::kToolbarName},
        {&bar->instrumentLabel(), 0, layout::kToolbarInstrument}, {&bar->typeLabel(), 0, layout::kToolbarType},
        {&bar->previousButton(), 11, layout::kToolbarPrevious}, {&bar->nextButton(), 12, layout::kToolbarNext},
        {&bar->exportButton(), 9, layout::kToolbarExport},    {&bar->importButton(), 8, layout::kToolbarImport},
        {&bar->channelLabel(), 0, layout::kToolbarChannel},   {&bar->midiLamp(), 0, layout::kToolbarMidiLamp},
        {&bar->tuneKnob(), 0, layout::kToolbarTuneKnob},      {&bar->pageButton(0), 13, layout::kToolbarPage1},
        {&bar->pageButton(1), 14, layout::kToolbarPage2},     {&bar->pageButton(2), 15, layout::kToolbarPage3},
    };
    // Runs parallel to `children`: entry i here belongs to entry i there, so a new child needs a
    // rectangle at the same position.
    const juce::Rectangle<int> expected[] = {{3, 1, 30, 22},   {34, 1, 30, 22},  {66, 1, 30, 22},  {107, 4, 120, 15},
                                             {233, 4, 61, 15}, {295, 4, 55, 15}, {355, 3, 15, 9},  {355, 11, 15, 9},
                                             {381, 1, 30, 22}, {412, 1, 30, 22}, {472, 4, 25, 15}, {503, 7, 10, 10},
                                             {552, 2, 19, 17}, {588, 2, 36, 20}, {626, 2, 36, 20}, {663, 2, 36, 20}};
    for (size_t i = 0; i < std::size(children); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i].component->getBounds(), expected[i]);
        EXPECT_EQ(children[i].component->getBounds(), children[i].box.rect());
        EXPECT_EQ(children[i].component->getParentComponent(), bar.get());
        EXPECT_TRUE(children[i].component->isVisible());
        // The fallback 0 stands for a child without the property, which is what 0 means in the
        // table.
        EXPECT_EQ(lumvane::ui::intProperty(*children[i].component, lumvane::ui::kQuenvarIdProperty, 0), children[i].id);
    }
    EXPECT_EQ(bar->tuneKnob().getParameterId(), 26);
    EXPECT_EQ(bar->tuneKnob().getName(), "General tune");
    // These parameter ids are separate from the toolbar ids above, and run the other way: previous
    // is 11 there and 36 here, next is 12 and 35.
    EXPECT_EQ(bar->previousButton().getParameterId(), 36);
    EXPECT_EQ(bar->nextButton().getParameterId(), 35);
    EXPECT_EQ(bar->nameLabel().findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_FLOAT_EQ(bar->nameLabel().getFont().getHeight(), 10.0f);
    EXPECT_EQ(bar->channelLabel().findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(bar->channelLabel().getJustificationType(), juce::Justification::centred);
}

TEST_F(ToolbarTest, EachButtonReachesThePlayerOrTheEditor)
{
    // A modified user preset is the one kind for which both save and delete are enabled; with
    // another, their clicks would not be counted.
    instrument.currentPreset = addPreset(presets, "Mine", true, true);
    auto bar = makeToolbar();
    ui_test::DesktopWindow window(*bar);
    struct Case
    {
        juce::Button* button;
        // A function rather than a number, so that the counter is read after the click and not
        // when the table is built.
        std::function<int()> count;
    };
    const Case cases[] = {
        {&bar->saveButton(), [&] { return instrument.saveCalls; }},
        {&bar->saveAsButton(), [&] { return instrument.newPresetCalls; }},
        {&bar->deleteButton(), [&] { return instrument.deleteCalls; }},
        {&bar->previousButton(), [&] { return instrument.previousCalls; }},
        {&bar->nextButton(), [&] { return instrument.nextCalls; }},
        {&bar->exportButton(), [&] { return instrument.exportCalls; }},
        {&bar->importButton(), [&] { return instrument.importCalls; }},
    };
    for (const auto& c : cases)
    {
        mouse.click(*c.button, {c.button->getWidth() / 2, c.button->getHeight() / 2});
        EXPECT_EQ(c.count(), 1) << lumvane::ui::intProperty(*c.button, lumvane::ui::kQuenvarIdProperty, 0);
    }
    for (int i = 0; i < 3; ++i)
        mouse.click(bar->pageButton(i), {18, 10});
    // Page button 0 opens page 2, button 1 page 0 and button 2 page 1, so the buttons do not
    // follow the order of the pages.
    EXPECT_EQ(editor.pages, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(editor.presetEditorCalls.empty());

    // The preset editor's id, and a button without an id or with another one.
    juce::TextButton other;
    // buttonClicked goes by the id property alone, so a plain button carrying an id can stand in
    // for one the toolbar does not show.
    other.getProperties().set(lumvane::ui::kQuenvarIdProperty, CToolBar::kEditPreset);
    bar->buttonClicked(&other);
    EXPECT_EQ(editor.presetEditorCalls, std::vector<bool>{true});
    // An id without an action, and then no id at all, must both be ignored; the unchanged counts
    // below show it.
    other.getProperties().set(lumvane::ui::kQuenvarIdProperty, 10);
    bar->buttonClicked(&other);
    other.getProperties().remove(lumvane::ui::kQuenvarIdProperty);
    bar->buttonClicked(&other);
    EXPECT_EQ(editor.pages.size(), 3u);
    // One call each from the clicks in the loop above makes 3, so the two ignored buttons added
    // none.
    EXPECT_EQ(instrument.saveCalls + instrument.newPresetCalls + instrument.deleteCalls, 3);
}

// With Command held, an arrow asks the editor for the learn popup with its own parameter id and
// itself as the target, and the preset does not change.
TEST_F(ToolbarTest, CommandOnTheArrowsOpensTheLearnPopupInsteadOfMoving)
{
    auto bar = makeToolbar();
    ui_test::DesktopWindow window(*bar);
    mouse.click(bar->previousButton(), {7, 4}, Mouse::command);
    mouse.click(bar->nextButton(), {7, 4}, Mouse::command);
    // Ends the test if a popup is missing, because the entries are indexed next.
    ASSERT_EQ(editor.midiBubbles.size(), 2u);
    EXPECT_EQ(editor.midiBubbles[0].id, 36);
    EXPECT_EQ(editor.midiBubbles[0].target, &bar->previousButton());
    EXPECT_EQ(editor.midiBubbles[1].id, 35);
    EXPECT_EQ(instrument.previousCalls + instrument.nextCalls, 0);

    // Pressed plainly and released with Command: no click, and not left down.
    mouse.press(bar->nextButton(), {7, 4});
    mouse.release(bar->nextButton(), {7, 4}, Mouse::command);
    EXPECT_EQ(instrument.nextCalls, 0);
    EXPECT_FALSE(bar->nextButton().isDown());
    // A plain click straight after the cancelled one must work again, which shows that no state
    // was left behind.
    mouse.click(bar->nextButton(), {7, 4});
    EXPECT_EQ(instrument.nextCalls, 1);
}

// The state at construction and the state after a message follow different rules. A new toolbar
// enables save only for a modified user preset, while a change of preset enables it for a user
// preset even as stored. Delete needs a user preset in both cases, and a factory preset or none
// disables both buttons.
TEST_F(ToolbarTest, SaveAndDeleteAreEnabledByTheKindOfPreset)
{
    CQPreset* factory = addPreset(presets, "Glass Keys", false);
    CQPreset* stored = addPreset(presets, "Mine", true);
    CQPreset* changed = addPreset(presets, "Mine Too", true, true);
    struct Start
    {
        CQPreset* current;
        bool save, remove;
    };
    const Start starts[] = {{nullptr, false, false}, {factory, false, false}, {stored, false, true}, {changed, true, true}};
    for (const auto& s : starts)
    {
        // Set before the toolbar is built, because no message is sent in this loop and the
        // constructor alone decides the buttons.
        instrument.currentPreset = s.current;
        auto bar = makeToolbar();
        EXPECT_EQ(bar->saveButton().isEnabled(), s.save) << (s.current ? s.current->getAttribute("preset_name") : "none");
        EXPECT_EQ(bar->deleteButton().isEnabled(), s.remove);
    }

    instrument.currentPreset = stored;
    auto bar = makeToolbar();
    // In these announcements 3 is a change of the current preset and 1 a change of an attribute,
    // with the preset concerned as the last argument.
    presets.announce(3, 0, 0, stored);
    EXPECT_TRUE(bar->saveButton().isEnabled()) << "any user preset after a change of preset";
    EXPECT_TRUE(bar->deleteButton().isEnabled());
    instrument.currentPreset = factory;
    presets.announce(3, 0, 0, factory);
    EXPECT_FALSE(bar->saveButton().isEnabled());
    EXPECT_FALSE(bar->deleteButton().isEnabled());

    // Attribute changes: only the current preset's count.
    instrument.currentPreset = stored;
    // Back to the user preset with save enabled. Had the factory preset's change below been taken
    // for the current one's, save would go off.
    presets.announce(3, 0, 0, stored);
    presets.setAttribute(factory, 5, "yes"); // a factory row's favourite
    presets.announce(1, 0, 5, factory);
    EXPECT_TRUE(bar->saveButton().isEnabled()) << "toggling another row's favourite leaves saving alone";
    // A second toolbar is needed because the first already has save enabled, so a message that
    // enables it would not show there.
    auto fresh = makeToolbar(); // the current preset as stored: saving waits
    ASSERT_FALSE(fresh->saveButton().isEnabled());
    presets.announce(1, 0, 3, stored);
    EXPECT_TRUE(fresh->saveButton().isEnabled()) << "the current user preset renamed";
    // Messages of other kinds, here without a preset, must leave the buttons as they are.
    presets.announce(2, 3, 1, nullptr);
    presets.announce(4, 0, 0, nullptr);
    EXPECT_TRUE(fresh->saveButton().isEnabled());

    // A current-preset message without a preset: labels stay, both disabled.
    presets.announce(3, 0, 0, nullptr);
    EXPECT_EQ(fresh->nameLabel().getText(), "MINE");
    EXPECT_FALSE(fresh->saveButton().isEnabled());
    EXPECT_FALSE(fresh->deleteButton().isEnabled());
}

// With a factory preset both buttons are disabled, so neither click may reach the player. The
// save-as button serves as the enabled counterpart and shows its up and down images.
TEST_F(ToolbarTest, ADisabledButtonShowsItsDisabledImageAndTakesNoClicks)
{
    instrument.currentPreset = addPreset(presets, "Glass Keys", false);
    auto bar = makeToolbar();
    ui_test::DesktopWindow window(*bar);
    mouse.click(bar->saveButton(), {15, 11});
    mouse.click(bar->deleteButton(), {15, 11});
    EXPECT_EQ(instrument.saveCalls + instrument.deleteCalls, 0);
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(bar->saveButton()), {0, 0}, LUMVANE_IMAGE(tb_save_disable), 1, 0), 0);
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(bar->deleteButton()), {0, 0}, LUMVANE_IMAGE(tb_delete_disable), 1, 0), 0);
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(bar->saveAsButton()), {0, 0}, LUMVANE_IMAGE(tb_saveas_up), 1, 0), 0);
    mouse.press(bar->saveAsButton(), {15, 11});
    EXPECT_EQ(ui_test::framePixelsDiffering(ui_test::snapshot(bar->saveAsButton()), {0, 0}, LUMVANE_IMAGE(tb_saveas_down), 1, 0), 0);
    // Lets go again, so the button is not still held when the window and the toolbar are
    // destroyed.
    mouse.release(bar->saveAsButton(), {15, 11});
}

TEST_F(ToolbarTest, TheLabelsShowTheCurrentPresetInUpperCase)
{
    CQPreset* first = addPreset(presets, "Warm strings", false, false, "Seltane", "Strings");
    CQPreset* second = addPreset(presets, "deep Bass", true, false, "vantor", "bass");
    instrument.currentPreset = first;
    auto bar = makeToolbar();
    EXPECT_EQ(bar->nameLabel().getText(), "WARM STRINGS");
    EXPECT_EQ(bar->instrumentLabel().getText(), "SELTANE");
    EXPECT_EQ(bar->typeLabel().getText(), "STRINGS");
    // The player's current preset is still `first` here, so the labels must take their text from
    // the preset in the message.
    presets.announce(3, 0, 0, second);
    EXPECT_EQ(bar->nameLabel().getText(), "DEEP BASS");
    EXPECT_EQ(bar->instrumentLabel().getText(), "VANTOR");
    EXPECT_EQ(bar->typeLabel().getText(), "BASS");

    for (int skin = 0; skin < 4; ++skin)
    {
        editor.look.setCurrentLcdLF(skin);
        // Changing the skin in the look does not repaint by itself; this tells the toolbar and its
        // children to take up the new colours.
        bar->sendLookAndFeelChange();
        ui_test::saveSnapshot(ui_test::snapshot(*bar), "toolbar-skin" + juce::String(skin));
    }
    // White text inside the dark window of the background.
    const auto shown = ui_test::snapshot(*bar);
    // The bounds are relative to the clipped display, not to the toolbar. That is why the margins
    // below are plain 2-pixel distances from its top, left and bottom edges.
    const auto text = ui_test::boundsOf(shown.getClippedImage(layout::kToolbarPresetDisplay.rect()),
                                        [](juce::Colour c) { return c.getBrightness() > 0.8f; });
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.getX(), 2);
    EXPECT_GE(text.getY(), 2);
    EXPECT_LE(text.getBottom(), layout::kToolbarPresetDisplay.h - 2);
}

TEST_F(ToolbarTest, TheMidiLampGoesDarkHalfASecondToSixTenthsAfterTheLastActivity)
{
    auto bar = makeToolbar();
    auto& lamp = bar->midiLamp();
    EXPECT_TRUE(lamp.isTimerRunning());
    const auto strip = LUMVANE_IMAGE(tb_midi_led);
    // Compares the lamp with the two frames of its strip: frame 0 is dark and frame 1 lit.
    const auto shownFrame = [&] { return ui_test::matchingFrame(ui_test::snapshot(lamp), {0, 0}, strip, 2); };
    EXPECT_EQ(shownFrame(), 0);

    // Ticks every 100 ms from an arbitrary phase.
    const auto runFor = [&](juce::uint32 ms) {
        for (juce::uint32 t = 0; t < ms; t += 100)
        {
            clock.advance(100);
            lamp.timerCallback();
        }
    };
    // Shifts the clock off the round hundreds, so the timing cannot depend on where the activity
    // falls.
    clock.advance(37);
    midi.tellActivity();
    EXPECT_EQ(lamp.isLit(), 1);
    EXPECT_EQ(shownFrame(), 1);
    // Five ticks, the last exactly 500 ms after the activity: the lamp goes dark only when more
    // than 500 ms have passed, which the tick at 600 is the first to see.
    runFor(500);
    EXPECT_EQ(lamp.isLit(), 1) << "still lit 500 ms after";
    runFor(100);
    EXPECT_EQ(lamp.isLit(), 0) << "dark 600 ms after";
    EXPECT_EQ(shownFrame(), 0);

    // Two events 300 ms apart: timed from the second.
    midi.tellActivity();
    runFor(300);
    midi.tellActivity();
    runFor(500);
    EXPECT_EQ(lamp.isLit(), 1);
    runFor(100);
    EXPECT_EQ(lamp.isLit(), 0);

    // Across the counter's wrap-around.
    clock.set(0xFFFFFF00u);
    midi.tellActivity();
    runFor(200);
    EXPECT_EQ(lamp.isLit(), 1);
    runFor(400);
    EXPECT_EQ(lamp.isLit(), 0);
}

// The label takes its text from the channel the menu leaves behind. Channel 0 reads "All" and 1 to
// 16 read as their numbers.
TEST_F(ToolbarTest, TheChannelLabelShowsTheChannelTheMenuLeaves)
{
    midi.channel = 3;
    auto bar = makeToolbar();
    EXPECT_EQ(bar->channelLabel().getText(), "3");
    ui_test::DesktopWindow window(*bar);
    // Holds the answers the fake menu will give, one for each time it opens.
    midi.channelMenuAnswers = {0};
    mouse.click(bar->channelLabel(), {12, 7});
    EXPECT_EQ(bar->channelLabel().getText(), "All");
    midi.channelMenuAnswers = {10};
    mouse.click(bar->channelLabel(), {12, 7});
    EXPECT_EQ(bar->channelLabel().getText(), "10");
    // The answer 10 was used up by the click before, so this menu closes without a choice and both
    // the label and the channel must stay.
    mouse.click(bar->channelLabel(), {12, 7}); // dismissed
    EXPECT_EQ(bar->channelLabel().getText(), "10");
    EXPECT_EQ(midi.channel, 10);
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(CMidiChannel::channelText(c), juce::String(c));
}

// The managers and the editor hold plain listener entries and outlive the toolbar, so an entry
// left behind would later be called on a destroyed object.
TEST_F(ToolbarTest, TheToolbarLeavesThePresetAndMidiManagersWithItsLife)
{
    {
        auto bar = makeToolbar();
        EXPECT_EQ(presets.listeners.count(bar.get()), 1u);
        EXPECT_EQ(midi.listeners.size(), 1u);
        // 26 is the parameter id of the tune knob, which listens for its value through the editor.
        EXPECT_EQ(editor.listenerCount(26), 1);
    }
    // Checked after the inner scope has destroyed the toolbar. All lists have to be empty, so
    // entries made by its children count too.
    EXPECT_TRUE(presets.listeners.empty());
    EXPECT_TRUE(midi.listeners.empty());
    EXPECT_TRUE(editor.listeners.empty());
}

// In this mode the picture serves as a mask: its alpha is kept and the colour comes from the skin,
// so the same pair of images works for each skin.
TEST_F(ToolbarTest, AToggleModeButtonIsTintedInTheForeColourOfTheSkin)
{
    CImageButton toggle(editor.look, true);
    toggle.setToggleImages(LUMVANE_IMAGE_DATA(about_button_off), LUMVANE_IMAGE_DATA(about_button_on));
    // No bounds were set, so the size has to come from the images.
    EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(0, 0, 43, 16));
    const auto off = LUMVANE_IMAGE(about_button_off);
    const auto on = LUMVANE_IMAGE(about_button_on);
    for (int skin = 0; skin < 4; ++skin)
    {
        SCOPED_TRACE(skin);
        editor.look.setCurrentLcdLF(skin);
        // The skin is changed in the look alone, and the button has to be told before its next
        // snapshot. The expected colour is read after the change as well.
        toggle.sendLookAndFeelChange();
        const auto fore = editor.look.getLcdForeColour(-1);
        for (bool state : {false, true})
        {
            toggle.setToggleState(state, juce::dontSendNotification);
            const auto shown = ui_test::snapshot(toggle);
            const auto& mask = state ? on : off;
            // The image's alpha filled with the fore colour, nothing else.
            int wrong = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 43; ++x)
                {
                    const auto p = shown.getPixelAt(x, y);
                    const int alpha = mask.getPixelAt(x, y).getAlpha();
                    // Alpha may be off by 1 from rounding. Colour is compared only where alpha is
                    // above 128, since faint pixels keep too little colour precision, and it is
                    // compared as if opaque so that the mask's alpha plays no part.
                    if (std::abs(p.getAlpha() - alpha) > 1 || (alpha > 128 && !ui_test::near(p.withAlpha(juce::uint8(255)), fore, 2)))
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << (state ? "on" : "off");
        }
        ui_test::saveSnapshot(ui_test::snapshot(toggle), "toggle-on-skin" + juce::String(skin));
    }
    // Clicks do not toggle it: its owner does.
    toggle.setToggleState(false, juce::dontSendNotification);
    // The click is posted as a message, so without the delivery below the state would be checked
    // before the click had happened.
    toggle.triggerClick();
    testing_support::deliverPendingMessages();
    EXPECT_FALSE(toggle.getToggleState());
}

} // namespace
