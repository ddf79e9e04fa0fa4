// Two small widgets for one player parameter slot (0..16): CQLabel, a text
// label carrying the slot, and CQParamChooser, a drop-down list of the
// current instrument's pertinent engine parameters from which the user picks
// the one the slot drives ("none" for no parameter). The list is rebuilt
// whenever the current preset changes.
#pragma once

#include "Lumvane/presets/IPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IQuenvarInstrument;
class IQuenvarEditor;

class CQLabel : public juce::Label
{
public:
    // Component name and text are both `text`.
    CQLabel(const juce::String& text, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int slot);

    int getSlot() const noexcept { return mSlot; }

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mSlot;
};

class CQParamChooser : public juce::ComboBox, public juce::ComboBox::Listener, public PresetManagerListener
{
public:
    // Item ids: "none" is 1, engine parameter i is i + 2.
    static constexpr int kNoneId = 1;
    static constexpr int kFirstParameterId = 2;

    CQParamChooser(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int slot);
    ~CQParamChooser() override;

    // Rebuilds the list for the current instrument and selects the parameter
    // the slot drives, without telling anyone.
    void updateParameters();

    void comboBoxChanged(juce::ComboBox*) override;
    void presetManagerMessage(int what, int a, int b, const void* p) override;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mSlot;
};
