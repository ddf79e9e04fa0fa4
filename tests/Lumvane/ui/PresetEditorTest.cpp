// The preset editor: choice lists from capability words, the settings a new
// current preset pushes to the engine (shown or hidden), tempo sync, what a
// factory preset locks and keeps, and user edits reaching the database.
#include "BrowserFixture.h"

#include "Lumvane/ui/CPresetEdit.h"

#include <climits>
#include <vector>

namespace {

namespace L = lumvane::ui::layout;
namespace voc = lumvane::vocabulary;
using testing_support::deliverPendingMessages;

// Both ends are included, so numbers(1, 12) holds twelve strings, "1" to "12"; a `to` below `from`
// gives an empty vector.
std::vector<juce::String> numbers(int from, int to)
{
    std::vector<juce::String> out;
    for (int i = from; i <= to; ++i)
        out.push_back(juce::String(i));
    return out;
}

// `a` is taken by value, so the caller's vector stays as it was and the copy grows into the
// result: {""} + numbers(2, 12) is a blank followed by "2" to "12".
std::vector<juce::String> operator+(std::vector<juce::String> a, const std::vector<juce::String>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// As a vector, a returned list can be compared with the expected one in a single EXPECT_EQ, order
// and blank entries included.
std::vector<juce::String> toVector(const juce::StringArray& array)
{
    return std::vector<juce::String>(array.begin(), array.end());
}

// The form is hidden at first and can be tested that way; tests that send mouse clicks put it in a
// DesktopWindow before the first click.
class PresetEditor : public ui_test::BrowserTest
{
protected:
    PresetEditor()
    {
        form = std::make_unique<CPresetEdit>(&player, &editor, editor.look);
        form->setLookAndFeel(&editor.look);
        form->setBounds(L::kPresetEditor.rect());
    }
    // The form does not own the look it was given, so the link is cut here, before the member
    // itself is destroyed.
    ~PresetEditor() override { form->setLookAndFeel(nullptr); }

    // Makes `preset` current again even when it already is.
    void switchTo(CQPreset* preset)
    {
        // With no current preset left, the makeCurrent below is a real change even for the preset
        // that was current. Tests rely on this to have the form read an altered attribute or
        // capability.
        player.currentPreset = nullptr;
        makeCurrent(preset);
    }

    void store(CQPreset* preset, int field, const juce::String& value)
    {
        db.setAttribute(preset, field, value);
        deliverPendingMessages();
    }

    std::unique_ptr<CPresetEdit> form;
    ui_test::Mouse mouse;
};

// Each list starts with a blank. For bend, 3073 is 12 * 256 + 1 and gives 1 to 12, 3074 is 12 *
// 256 + 2 and gives 2 to 12, and adding 0x10000 puts "Linear" before the numbers. For polyphony
// and modes each set bit gives one entry: 0x8000000F has bits 0 to 3 and 31, hence 1, 2, 3, 4 and
// 32; 6 has bits 1 and 2, hence Unison and Poly.
TEST_F(PresetEditor, ChoiceListsFollowTheCapabilityWords)
{
    std::vector<juce::String> steps{""};
    for (const auto& s : CPresetEdit::stepNames1)
        steps.push_back(s);
    const struct
    {
        const char* what;
        juce::StringArray list;
        std::vector<juce::String> expected;
    } cases[] = {
        {"bend 1..12", getBendRangeStrings(3073), std::vector<juce::String>{""} + numbers(1, 12)},
        {"bend linear", getBendRangeStrings(3073 | 0x10000), std::vector<juce::String>{"", "Linear"} + numbers(1, 12)},
        {"bend initial", getBendRangeStrings(3074), std::vector<juce::String>{""} + numbers(2, 12)},
        {"bend none", getBendRangeStrings(0), {""}},
        {"bend 0 only, linear", getBendRangeStrings(0x10000), {"", "Linear", "0"}},
        {"polyphony", getPolyphonyStrings(static_cast<int>(0x8000000Fu)), {"", "1", "2", "3", "4", "32"}},
        {"polyphony none", getPolyphonyStrings(0), {""}},
        {"modes", getPolyModeStrings(6), {"", "Unison", "Poly"}},
        {"modes initial", getPolyModeStrings(3), {"", "Mono", "Unison"}},
        {"every step bit", getSeqStepStrings(-1), steps},
        {"types", makeArray(sTypes.data(), 13), {"", "Bass", "Pad", "Lead", "EFX", "FM", "Brass", "Percussive",
                                                  "Sequence", "Strings", "Guitar", "Organ", "Piano"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toVector(c.list), c.expected) << c.what;
    // The expected steps are built from stepNames1 itself, so the case above would still pass if
    // that table lost names. This pins its length: one blank plus 31 names.
    EXPECT_EQ(steps.size(), 32u) << "31 step names";
}

// A stored value counts the choices from zero, leaving out the blank: "5" in 1 to 12 selects "6",
// and 0 selects "Linear" when that entry is there. The number is sent even if no choice matches,
// as with 12. Without a stored value nothing is sent and the engine's value picks the choice: 4 in
// the list 1, 2, 3, 4, 32 selects "32".
TEST_F(PresetEditor, ANewCurrentPresetsSettingsReachTheEngineAndTheChoices)
{
    CQPreset* user = presetById("U1000");
    const struct
    {
        const char* what;
        int type, field, capability;
        const char* stored; // null: none
        int engineValue;
        int sent;           // INT_MIN: nothing sent
        const char* selected;
    } cases[] = {
        {"stored range", 1, voc::kPresetRange, 3073, "5", 0, 5, "6"},
        {"range 0 with Linear", 1, voc::kPresetRange, 3073 | 0x10000, "0", 0, 0, "Linear"},
        {"last range", 1, voc::kPresetRange, 3073, "11", 0, 11, "12"},
        {"beyond the choices", 1, voc::kPresetRange, 3073, "12", 0, 12, ""},
        {"no choices", 1, voc::kPresetRange, 0, "0", 0, 0, ""},
        {"engine polyphony", 3, voc::kPresetPolyphony, static_cast<int>(0x8000000Fu), nullptr, 4, INT_MIN, "32"},
        {"not a number", 3, voc::kPresetPolyphony, 0xff, "abc", 2, 0, "1"},
        {"number first", 3, voc::kPresetPolyphony, 0xff, "3 voices", 0, 3, "4"},
        {"too large", 3, voc::kPresetPolyphony, 0xff, "99999999999", 0, INT_MAX, ""},
        {"poly mode", 2, voc::kPresetPolymode, 6, "1", 0, 1, "Poly"},
        {"step", 4, voc::kPresetStep, -1, "30", 0, 30, "T*10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.perfCapability = {{c.type, c.capability}};
        player.perfValue = {{c.type, c.engineValue}};
        // The cases share one preset, so a value stored by the case before has to go first; a null
        // `stored` then really means that there is none.
        db.removeAttribute(user, c.field, {});
        if (c.stored != nullptr)
            db.setAttribute(user, c.field, c.stored);
        // Emptied last before the switch, so that what is recorded from here on comes from the
        // preset becoming current.
        player.perfSets.clear();
        switchTo(user);
        ASSERT_FALSE(form->isVisible()) << "hidden, and still following";

        std::vector<std::pair<int, int>> sent;
        // A switch may push settings of other types as well; just those of the type under test are
        // compared.
        for (const auto& s : player.perfSets)
            if (s.first == c.type)
                sent.push_back(s);
        if (c.sent == INT_MIN)
            EXPECT_TRUE(sent.empty());
        else
            EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{c.type, c.sent}}));
        juce::ComboBox& choice = c.type == 1   ? form->bendChoice()
                                 : c.type == 2 ? form->polyModeChoice()
                                 : c.type == 3 ? form->polyphonyChoice()
                                               : form->stepChoice();
        EXPECT_EQ(choice.getText(), c.selected);
        // The list has a blank entry, and its text alone could not be told from no selection. An
        // index below zero shows that nothing is selected.
        EXPECT_EQ(choice.getSelectedItemIndex() < 0, juce::String(c.selected).isEmpty());
        EXPECT_TRUE(choice.isEnabled());
    }
}

TEST_F(PresetEditor, TempoSyncFollowsTheStoredValueAndIsStoredAsMinusOne)
{
    CQPreset* user = presetById("U1001");
    player.perfCapability = {{5, 1}};
    db.setAttribute(user, voc::kPresetSync, "1");
    // The toggle has to start off: the rewrite to "-1" checked below comes from its change to on.
    ASSERT_FALSE(form->syncToggle().getToggleState());
    switchTo(user);
    EXPECT_TRUE(form->syncToggle().getToggleState());
    EXPECT_TRUE(form->syncToggle().isEnabled());
    EXPECT_EQ(attribute(*user, voc::kPresetSync), "-1") << "rewritten by the toggle's change";
    // Just the last entry is compared, because the switch may have sent other settings before it.
    EXPECT_EQ(player.perfSets.back(), std::make_pair(5, -1));

    ui_test::DesktopWindow window(*form);
    mouse.click(form->syncToggle(), {5, 7});
    EXPECT_FALSE(form->syncToggle().getToggleState());
    EXPECT_EQ(attribute(*user, voc::kPresetSync), "0");
    EXPECT_EQ(player.perfSets.back(), std::make_pair(5, 0));

    // The capability is read when a preset becomes current, so the same user preset is switched to
    // again after the change.
    player.perfCapability = {};
    switchTo(user);
    EXPECT_FALSE(form->syncToggle().isEnabled()) << "the engine cannot sync";
}

// The same steps run on a factory preset and then on a user preset. Name, type and characteristics
// are locked on the factory one, while the performance choices stay enabled on both and still
// reach the engine; the difference there is that the factory preset does not store the new value.
TEST_F(PresetEditor, AFactoryPresetLocksItsFieldsAndKeepsItsSettings)
{
    player.perfCapability = {{3, 0xff}};
    CQPreset* factory = db.getPreset(0);
    CQPreset* user = presetById("U1002");
    ui_test::DesktopWindow window(*form);
    for (auto* preset : {factory, user})
    {
        const bool isUser = preset == user;
        SCOPED_TRACE(isUser ? "user" : "factory");
        // Engine values are emptied for each pass, so that none left by the factory pass decides
        // what the user pass shows.
        player.perfValue = {};
        switchTo(preset);
        EXPECT_EQ(form->getShownPreset(), preset);
        EXPECT_EQ(form->nameLabel().getText(), attribute(*preset, voc::kPresetName));
        EXPECT_EQ(form->typeChoice().getText(), attribute(*preset, voc::kPresetType));
        EXPECT_EQ(form->nameLabel().isEnabled(), isUser);
        EXPECT_EQ(form->typeChoice().isEnabled(), isUser);
        // Category toggles are numbered from 1, and the same number indexes sCategories, so entry
        // 0 has no toggle here.
        for (int i = 1; i <= CPresetEdit::kNumCategoryButtons; ++i)
        {
            EXPECT_EQ(form->categoryToggle(i).isEnabled(), isUser) << i;
            EXPECT_EQ(form->categoryToggle(i).getToggleState(), preset->isAttribute("preset_cat", sCategories[static_cast<size_t>(i)])) << i;
        }
        for (auto* choice : {&form->bendChoice(), &form->polyphonyChoice(), &form->polyModeChoice(), &form->stepChoice()})
            EXPECT_TRUE(choice->isEnabled());

        // A press on the name or a characteristic does nothing on a factory preset.
        mouse.click(form->nameLabel(), {20, 7});
        EXPECT_EQ(form->nameLabel().isBeingEdited(), isUser);
        // True discards the text, so the name is unchanged and no open editor is left for the
        // clicks that follow.
        form->nameLabel().hideEditor(true);
        const bool hadDark = preset->isAttribute("preset_cat", "Dark");
        mouse.click(form->categoryToggle(2), {5, 7});
        EXPECT_EQ(preset->isAttribute("preset_cat", "Dark"), isUser ? !hadDark : hadDark);

        // Polyphony reaches the engine, and a user preset.
        player.perfSets.clear();
        // Ids are one above the value, so id 3 sends 2. The synchronous notification makes the
        // result visible on the next line without running the message loop.
        form->polyphonyChoice().setSelectedId(3, juce::sendNotificationSync);
        EXPECT_EQ(player.perfSets, (std::vector<std::pair<int, int>>{{3, 2}}));
        EXPECT_EQ(attribute(*preset, voc::kPresetPolyphony), isUser ? "2" : "");
    }
}

TEST_F(PresetEditor, UserEditsReachTheDatabaseAtOnce)
{
    CQPreset* user = presetById("U1003");
    switchTo(user);
    ui_test::DesktopWindow window(*form);
    // For types the id is the position in the list with the blank at 0: Bass is 1, Pad 2 and Lead
    // 3.
    const int lead = form->typeChoice().indexOfItemId(3);
    ASSERT_EQ(form->typeChoice().getItemText(lead), "Lead");
    form->typeChoice().setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(attribute(*user, voc::kPresetType), "Lead");

    const bool hadBright = user->isAttribute("preset_cat", "Bright");
    // Two clicks flip the characteristic and flip it back, so the test holds whatever the preset
    // had at the start.
    mouse.click(form->categoryToggle(1), {5, 7});
    EXPECT_NE(user->isAttribute("preset_cat", "Bright"), hadBright);
    mouse.click(form->categoryToggle(1), {5, 7});
    EXPECT_EQ(user->isAttribute("preset_cat", "Bright"), hadBright);

    form->nameLabel().setText("Typed", juce::sendNotificationSync);
    EXPECT_EQ(attribute(*user, voc::kPresetName), "Typed");
}

// Type and name edits have no preset to go to here and must pass without harm, while a polyphony
// choice is still sent: id 2 as value 1.
TEST_F(PresetEditor, WithoutACurrentPresetOnlyTheEngineHearsOfChanges)
{
    player.perfCapability = {{3, 0xff}};
    EXPECT_EQ(form->getShownPreset(), nullptr);
    form->polyphonyChoice().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(player.perfSets, (std::vector<std::pair<int, int>>{{3, 1}}));
    form->typeChoice().setSelectedId(2, juce::sendNotificationSync);
    form->nameLabel().setText("Nobody", juce::sendNotificationSync);
    form->okButton().triggerClick();
    // triggerClick posts the click instead of making it at once, so the messages have to run
    // before the call can be seen.
    deliverPendingMessages();
    EXPECT_EQ(editor.presetEditorCalls, std::vector<bool>{false}) << "OK closes the editor";
}

} // namespace
