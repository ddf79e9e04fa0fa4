/*
 * Couples a form of controls to the current preset and to the engine's performance settings.
 * Message 3 brings a preset to update(), which fills the controls, rebuilds the choice lists from
 * the player's capabilities and pushes stored settings to the engine through
 * retreivePerfParValue(). User changes go the opposite way: the listener callbacks write text
 * attributes through the preset manager and performance values through updatePerfParValue(). Both
 * directions depend on mShown, the preset being edited, which has to be set before a control
 * reports a change.
 */
#include "Lumvane/ui/CPresetEdit.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/ui/IQuenvarEditor.h"

#include <climits>
#include <string>

namespace voc = lumvane::vocabulary;

namespace {

// Type codes for the player's performance calls. They are separate from the preset field numbers,
// so a call that takes both must pair them correctly.
constexpr int kBendRangeType = 1, kPolyModeType = 2, kPolyphonyType = 3, kStepType = 4, kSyncType = 5;
constexpr int kLinearBit = 1 << 16;
constexpr int kTitleX = 10, kTitleWidth = 80, kControlX = 100, kControlWidth = 80, kControlHeight = 15;
const juce::Identifier kIdProperty("quenvar_id");

const juce::String& fieldName(int field)
{
    return sFieldsNames[static_cast<size_t>(field)];
}

// The integer at the start of the text, 0 when there is none; clamped to int.
int leadingInteger(const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    const auto read = lumvane::xml::parseInteger(utf8, INT_MIN, INT_MAX);
    return read.status == lumvane::xml::NumberStatus::kNotANumber ? 0 : static_cast<int>(read.value);
}

// An empty entry, then the name of every bit of the capability word that is set.
template <typename NameOf>
juce::StringArray bitChoices(int capability, int bits, NameOf nameOf)
{
    // Position 0 is a filler that setComboList() skips, so the first real choice gets item id 1;
    // in a ComboBox id 0 means no selection.
    juce::StringArray array{""};
    // The cast to unsigned lets bit 31 be tested like the others when the word is negative. Unset
    // bits leave no gap: capability 5 puts the names of bits 0 and 2 at positions 1 and 2.
    for (int i = 0; i < bits; ++i)
        if (((static_cast<unsigned>(capability) >> i) & 1u) != 0)
            array.add(nameOf(i));
    return array;
}

} // namespace

const juce::String CPresetEdit::modeNames[3] = {"Mono", "Unison", "Poly"};
const juce::String CPresetEdit::stepNames1[31] = {
    "T/128", "T/96", "T/64", "T/48", "T/32", "T/24", "T/16", "T/12", "T/10", "T/9", "T/8",
    "T/7",   "T/6",  "T/5",  "T/4",  "T/3",  "T/2.5", "T/2", "T/1.5", "T",  "T*1.5", "T*2",
    "T*2.5", "T*3",  "T*4",  "T*5",  "T*6",  "T*7",  "T*8",  "T*9",  "T*10"};

juce::StringArray makeArray(const juce::String* table, int count)
{
    juce::StringArray array;
    for (int i = 0; i < count; ++i)
        array.add(table[i]);
    return array;
}

juce::StringArray getBendRangeStrings(int capability)
{
    juce::StringArray array{""};
    if (capability == 0)
        return array; // no bend range to set
    // Linear comes first and so takes value 0, which moves the numeric ranges up by one value.
    if ((capability & kLinearBit) != 0)
        array.add("Linear");
    // For 3074, or 0x0C02, the low byte is 2 and the second byte 12, giving 2 to 12; a low byte
    // above the second adds no number.
    for (int range = capability & 0xff, highest = (capability >> 8) & 0xff; range <= highest; ++range)
        array.add(juce::String(range));
    return array;
}

juce::StringArray getPolyphonyStrings(int capability)
{
    return bitChoices(capability, 32, [](int i) { return juce::String(i + 1); });
}

juce::StringArray getPolyModeStrings(int capability)
{
    return bitChoices(capability, 3, [](int i) { return CPresetEdit::modeNames[i]; });
}

juce::StringArray getSeqStepStrings(int capability)
{
    return bitChoices(capability, 31, [](int i) { return CPresetEdit::stepNames1[i]; });
}

CPresetEdit::CPresetEdit(IQuenvarInstrument* player, IQuenvarEditor* editor, CQLookAndFeel& look)
    : mLook(look),
      mPlayer(player),
      mEditor(editor),
      mPresets(player->getPresetManager()),
      mName({}, {}, look)
{
    addTitle(voc::kPresetName, 10);
    mName.setBounds(kControlX, 10, 150, kControlHeight);
    mName.setBorders(true);
    // One click opens the editor, and losing the focus keeps the typed text.
    mName.setEditable(true, false, false);
    mName.addListener(this);
    addAndMakeVisible(mName);

    mType = addLabeledCombo(voc::kPresetType, makeArray(sTypes.data(), voc::kNumTypes), 30);

    addTitle(voc::kPresetCat, 50);
    // Columns of six: button 8 has (8 - 1) / 6 = 1 and (8 - 1) % 6 = 1, so it lands at x 160, y
    // 65. The index is also its slot in mButtons and its entry in sCategories.
    for (int i = 1; i <= kNumCategoryButtons; ++i)
        createCatButton(i, kControlX + 60 * ((i - 1) / 6), 50 + 15 * ((i - 1) % 6));

    // Provisional lists: update() replaces them from the player's capabilities once there is a
    // preset to show.
    mBend = addLabeledCombo(voc::kPresetRange, getBendRangeStrings(3074), 150);
    mPolyphony = addLabeledCombo(voc::kPresetPolyphony, getPolyphonyStrings(7), 170);
    mPolyMode = new juce::ComboBox(fieldName(voc::kPresetPolymode));
    mChildren.add(mPolyMode);
    mPolyMode->setBounds(200, 170, kControlWidth, kControlHeight);
    setComboList(*mPolyMode, getPolyModeStrings(3));
    mPolyMode->addListener(this);
    addAndMakeVisible(mPolyMode);

    mStep = addLabeledCombo(voc::kPresetStep, getSeqStepStrings(7), 190);
    mSync = addLabeledToggle(voc::kPresetSync, "Sync.", 210);

    auto* ok = new CLcdButton("OK", mLook);
    mChildren.add(ok);
    ok->getProperties().set(kIdProperty, kOkId);
    ok->addListener(this);
    addAndMakeVisible(ok);
    // Slot 19 follows the categories in 1 to 18; slot 0 stays null.
    mButtons[19] = ok;

    mPresets->addPresetManagerListener(this);
    update(mPlayer->getCurrentPreset());
}

CPresetEdit::~CPresetEdit()
{
    // Unregistering first keeps messages away from controls about to go; the children are then
    // detached before mChildren deletes them.
    mPresets->removePresetManagerListener(this);
    removeAllChildren();
}

void CPresetEdit::addTitle(int field, int y)
{
    auto* title = new CQLcdLabel({}, sFieldsTitle[static_cast<size_t>(field)], mLook);
    mChildren.add(title);
    title->setJustificationType(juce::Justification::centredRight);
    title->setBounds(kTitleX, y, kTitleWidth, kControlHeight);
    addAndMakeVisible(title);
}

void CPresetEdit::createCatButton(int index, int x, int y)
{
    auto* toggle = new juce::ToggleButton(sCategories[static_cast<size_t>(index)]);
    mChildren.add(toggle);
    toggle->getProperties().set(kIdProperty, index);
    toggle->addListener(this);
    toggle->setBounds(x, y, kControlWidth, kControlHeight);
    addAndMakeVisible(toggle);
    mButtons[static_cast<size_t>(index)] = toggle;
}

juce::ComboBox* CPresetEdit::addLabeledCombo(int field, const juce::StringArray& items, int y)
{
    addTitle(field, y);
    auto* choice = new juce::ComboBox(fieldName(field));
    mChildren.add(choice);
    choice->setBounds(kControlX, y, kControlWidth, kControlHeight);
    setComboList(*choice, items);
    choice->addListener(this);
    addAndMakeVisible(choice);
    return choice;
}

juce::ToggleButton* CPresetEdit::addLabeledToggle(int field, const juce::String& text, int y)
{
    addTitle(field, y);
    auto* toggle = new juce::ToggleButton(text);
    mChildren.add(toggle);
    toggle->setBounds(kControlX, y, kControlWidth, kControlHeight);
    toggle->addListener(this);
    addAndMakeVisible(toggle);
    return toggle;
}

void CPresetEdit::setComboList(juce::ComboBox& choice, const juce::StringArray& items)
{
    // Silent, as refilling the list must not come back through comboBoxChanged() as a user's
    // choice.
    choice.clear(juce::dontSendNotification);
    for (int k = 1; k < items.size(); ++k)
        choice.addItem(items[k], k);
}

void CPresetEdit::updateChoice(juce::ComboBox& choice, int field, int type, juce::StringArray (*strings)(int))
{
    // The list is rebuilt before the selection, since an id is a position in the present list.
    // With capability 3074 a value of 3 selects id 4, shown as "5"; with bit 16 also set the same
    // value shows "4".
    setComboList(choice, strings(mPlayer->getPerfParCapability(type)));
    // Items 1..n stand for the values 0..n-1; any other value selects nothing.
    const int value = retreivePerfParValue(field, type);
    choice.setSelectedId(value >= 0 && value < choice.getNumItems() ? value + 1 : 0, juce::dontSendNotification);
}

void CPresetEdit::update(CQPreset* preset)
{
    // Set first, because the steps below read stored values from mShown and the sync toggle may
    // write back to it. A null preset clears it too.
    mShown = preset;
    if (preset == nullptr)
        return;
    const bool user = preset->mIsUser;

    mName.setText(preset->getAttribute(fieldName(voc::kPresetName)), juce::dontSendNotification);
    mName.setEnabled(user);

    // Cleared first, so that a type missing from the list shows as blank and not as the previous
    // preset's type.
    mType->setSelectedId(0, juce::dontSendNotification);
    const juce::String& type = preset->getAttribute(fieldName(voc::kPresetType));
    for (int i = 0; i < mType->getNumItems(); ++i)
        if (mType->getItemText(i) == type)
        {
            mType->setSelectedItemIndex(i, juce::dontSendNotification);
            break;
        }
    mType->setEnabled(user);

    for (int i = 1; i <= kNumCategoryButtons; ++i)
    {
        auto& toggle = categoryToggle(i);
        toggle.setToggleState(preset->isAttribute(fieldName(voc::kPresetCat), sCategories[static_cast<size_t>(i)]),
                              juce::dontSendNotification);
        toggle.setEnabled(user);
    }

    updateChoice(*mBend, voc::kPresetRange, kBendRangeType, getBendRangeStrings);
    updateChoice(*mPolyphony, voc::kPresetPolyphony, kPolyphonyType, getPolyphonyStrings);
    updateChoice(*mPolyMode, voc::kPresetPolymode, kPolyModeType, getPolyModeStrings);
    updateChoice(*mStep, voc::kPresetStep, kStepType, getSeqStepStrings);

    // A capability of 0 greys the toggle, but a stored value is still read and sent to the engine.
    mSync->setEnabled(mPlayer->getPerfParCapability(kSyncType) != 0);
    const int sync = retreivePerfParValue(voc::kPresetSync, kSyncType);
    // With notification: a change of state is handled as a click.
    mSync->setToggleState(sync != 0, juce::sendNotificationSync);
}

// Reading also writes: a stored value is sent to the engine before it is returned, even when no
// choice in the list matches it. An empty attribute counts as not stored, and the engine then
// keeps its value.
int CPresetEdit::retreivePerfParValue(int field, int type)
{
    if (mShown != nullptr)
    {
        const juce::String& stored = mShown->getAttribute(fieldName(field));
        if (stored.isNotEmpty())
        {
            const int value = leadingInteger(stored);
            mPlayer->setPerfParValue(type, value);
            return value;
        }
    }
    return mPlayer->getPerfParValue(type);
}

void CPresetEdit::updatePerfParValue(int field, int type, int value)
{
    mPlayer->setPerfParValue(type, value);
    if (mShown != nullptr && mShown->mIsUser)
        mPresets->setAttribute(mShown, field, juce::String(value));
}

void CPresetEdit::presetManagerMessage(int what, int, int, const void* p)
{
    if (what == 3)
        update(static_cast<CQPreset*>(const_cast<void*>(p)));
}

void CPresetEdit::labelTextChanged(juce::Label* label)
{
    if (label == &mName)
        mPresets->setAttribute(mShown, voc::kPresetName, mName.getText());
}

void CPresetEdit::comboBoxChanged(juce::ComboBox* choice)
{
    const int id = choice->getSelectedId();
    if (id <= 0)
        return;
    if (choice == mType)
    {
        // Item ids equal the positions in sTypes, so the id indexes the table directly, unlike the
        // performance choices, whose value is id - 1.
        if (id < voc::kNumTypes)
            mPresets->setAttribute(mShown, voc::kPresetType, sTypes[static_cast<size_t>(id)]);
    }
    else if (choice == mBend)
        updatePerfParValue(voc::kPresetRange, kBendRangeType, id - 1);
    else if (choice == mPolyphony)
        updatePerfParValue(voc::kPresetPolyphony, kPolyphonyType, id - 1);
    else if (choice == mPolyMode)
        updatePerfParValue(voc::kPresetPolymode, kPolyModeType, id - 1);
    else if (choice == mStep)
        updatePerfParValue(voc::kPresetStep, kStepType, id - 1);
}

void CPresetEdit::buttonClicked(juce::Button* button)
{
    if (button == mSync)
    {
        updatePerfParValue(voc::kPresetSync, kSyncType, mSync->getToggleState() ? -1 : 0);
        return;
    }
    const int id = button->getProperties()[kIdProperty];
    if (id == kOkId)
    {
        if (mName.isBeingEdited())
        {
            // Closing the editor keeping its text reports the edit; the name
            // is stored here only when that did not reach the preset.
            mName.hideEditor(false);
            if (mShown == nullptr || mShown->getAttribute(fieldName(voc::kPresetName)) != mName.getText())
                mPresets->setAttribute(mShown, voc::kPresetName, mName.getText());
        }
        // Comes after the name is stored, because closing the editor has the player save the
        // preset.
        mEditor->showPresetEditor(false);
    }
    else if (id >= 1 && id <= kNumCategoryButtons)
    {
        const juce::String& value = sCategories[static_cast<size_t>(id)];
        // A toggle button has already flipped when its click arrives, so this is the new state.
        // Categories are added and removed one value at a time, leaving the preset's others in
        // place.
        if (button->getToggleState())
            mPresets->setAttribute(mShown, voc::kPresetCat, value);
        else
            mPresets->removeAttribute(mShown, voc::kPresetCat, value);
    }
}

void CPresetEdit::paint(juce::Graphics& g)
{
    g.fillAll(mLook.getLcdBackColour(-1));
    g.setColour(mLook.getLcdForeColour(-1));
    g.drawRect(getLocalBounds(), 1);
}

void CPresetEdit::resized()
{
    mButtons[19]->setBounds(getWidth() - 60, getHeight() - 25, 50, 15);
}
