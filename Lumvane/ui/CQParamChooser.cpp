/*
 * Ties one slot to an engine parameter in both directions. updateParameters reads the slot's
 * parameter from the instrument and rebuilds the list, at construction and on preset message 3;
 * comboBoxChanged hands the user's choice back. The instrument must outlive the chooser, whose
 * destructor still calls it.
 */
#include "Lumvane/ui/CQParamChooser.h"

#include "Lumvane/IQuenvarInstrument.h"

CQLabel::CQLabel(const juce::String& text, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int slot)
    : juce::Label(text, text),
      mInstrument(instrument),
      mEditor(editor),
      mSlot(slot)
{
}

CQParamChooser::CQParamChooser(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor,
                               int slot)
    : juce::ComboBox(name),
      mInstrument(instrument),
      mEditor(editor),
      mSlot(slot)
{
    updateParameters();
    if (auto* presets = mInstrument->getPresetManager())
        presets->addPresetManagerListener(this);
    addListener(this);
}

CQParamChooser::~CQParamChooser()
{
    removeListener(this);
    if (auto* presets = mInstrument->getPresetManager())
        presets->removePresetManagerListener(this);
}

void CQParamChooser::updateParameters()
{
    const juce::String current = mInstrument->getPlugParameterName(mSlot, false);
    // Rebuilding the list is no choice of the user's: it never reaches the
    // slot's association.
    clear(juce::dontSendNotification);
    addItem("none", kNoneId);
    int selected = kNoneId;
    const int count = mInstrument->getNumPlugParameters();
    for (int i = 0; i < count; ++i)
    {
        if (!mInstrument->isParameterPertinent(i))
            continue;
        const juce::String shortName = mInstrument->getPlugParameterName(i, true);
        const juce::String longName = mInstrument->getPlugParameterLongName(i, true);
        // The id follows the engine index, not the place in the list, so skipped parameters leave
        // gaps: parameter 5 has id 7 wherever it appears.
        addItem(shortName + " (" + longName + ") " + juce::String(i), i + kFirstParameterId);
        // Matched by short name: the last match wins, and with no match "none" stays selected.
        if (shortName == current)
            selected = i + kFirstParameterId;
    }
    setSelectedId(selected, juce::dontSendNotification);
}

void CQParamChooser::comboBoxChanged(juce::ComboBox*)
{
    const int id = getSelectedId();
    // Id 0 means that nothing is selected and is ignored. "none" passes 1 - 2 = -1 as the
    // parameter.
    if (id > 0)
        mInstrument->associateParameter(mSlot, id - kFirstParameterId);
}

void CQParamChooser::presetManagerMessage(int what, int, int, const void*)
{
    if (what == 3)
        updateParameters();
}
