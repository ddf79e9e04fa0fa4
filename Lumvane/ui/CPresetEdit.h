// The preset editor over the preset list: the current preset's name, type and
// characteristics (editable for user presets only) and its five performance
// settings (pitch-bend range, polyphony, poly mode, sequencer step size, tempo
// sync), whose choices come from the current instrument's capabilities.
// Changes go to the database at once and, for the performance settings, to
// the engine; a factory preset keeps its stored settings. Whenever a preset
// becomes current the editor, shown or hidden, pushes the settings stored in
// it to the engine. "OK" stores a name still being typed and closes the editor,
// which has the player save the current preset.
//
// Performance values are positions among the offered choices, from 0; the
// choice item of value v has id v + 1. Tempo sync is 0 off, -1 on (any
// non-zero value reads as on).
#pragma once

#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CLcdButton.h"
#include "Lumvane/ui/CQLcdLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class CQPreset;
class IQuenvarEditor;
class IQuenvarInstrument;

// Choice lists: entry 0 is always empty; entry k becomes the item of id k.
juce::StringArray makeArray(const juce::String* table, int count);
// "Linear" when bit 16 is set, then every integer from the low byte to the
// second byte; nothing for a capability of 0 (the engine sets no bend range).
juce::StringArray getBendRangeStrings(int capability);
// i + 1 for every bit i set.
juce::StringArray getPolyphonyStrings(int capability);
// "Mono", "Unison", "Poly" for bits 0 to 2.
juce::StringArray getPolyModeStrings(int capability);
// The step names of bits 0 to 30; bit 31 adds nothing.
juce::StringArray getSeqStepStrings(int capability);

class CPresetEdit : public juce::Component,
                    public juce::Button::Listener,
                    public PresetManagerListener,
                    public juce::Label::Listener,
                    public juce::ComboBox::Listener
{
public:
    static const juce::String modeNames[3];
    static const juce::String stepNames1[31];
    static constexpr int kOkId = -1;
    static constexpr int kNumCategoryButtons = 18;

    CPresetEdit(IQuenvarInstrument* player, IQuenvarEditor* editor, CQLookAndFeel& look);
    ~CPresetEdit() override;

    // Shows a preset; nothing for null (the controls keep their state).
    void update(CQPreset* preset);
    CQPreset* getShownPreset() const { return mShown; }

    CQLcdLabel& nameLabel() { return mName; }
    juce::ComboBox& typeChoice() { return *mType; }
    juce::ComboBox& bendChoice() { return *mBend; }
    juce::ComboBox& polyphonyChoice() { return *mPolyphony; }
    juce::ComboBox& polyModeChoice() { return *mPolyMode; }
    juce::ComboBox& stepChoice() { return *mStep; }
    juce::ToggleButton& syncToggle() { return *mSync; }
    // 1 to 18.
    juce::ToggleButton& categoryToggle(int index) { return *static_cast<juce::ToggleButton*>(mButtons[static_cast<size_t>(index)]); }
    juce::Button& okButton() { return *mButtons[19]; }

    void buttonClicked(juce::Button*) override;
    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void labelTextChanged(juce::Label*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    // The stored value of the field, sent to the engine, when the shown preset
    // has one; else the engine's value.
    int retreivePerfParValue(int field, int type);
    // To the engine, and into the shown preset when it is a user preset.
    void updatePerfParValue(int field, int type, int value);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void createCatButton(int index, int x, int y);
    juce::ComboBox* addLabeledCombo(int field, const juce::StringArray& items, int y);
    juce::ToggleButton* addLabeledToggle(int field, const juce::String& text, int y);
    void addTitle(int field, int y);
    static void setComboList(juce::ComboBox& choice, const juce::StringArray& items);
    void updateChoice(juce::ComboBox& choice, int field, int type, juce::StringArray (*strings)(int));

    CQLookAndFeel& mLook;
    IQuenvarInstrument* mPlayer;
    IQuenvarEditor* mEditor;
    IPresetManager* mPresets;
    CQPreset* mShown = nullptr;
    juce::OwnedArray<juce::Component> mChildren;
    CQLcdLabel mName;
    juce::ComboBox* mType = nullptr;
    juce::ComboBox* mBend = nullptr;
    juce::ComboBox* mPolyphony = nullptr;
    juce::ComboBox* mPolyMode = nullptr;
    juce::ComboBox* mStep = nullptr;
    juce::ToggleButton* mSync = nullptr;
    std::array<juce::Button*, 20> mButtons{};
};
