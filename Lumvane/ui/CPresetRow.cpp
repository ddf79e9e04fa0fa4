/*
 * Shows one preset of the result list and passes the user's actions on. A press on a label or on
 * the row goes to the list, whose selection then changes the player's preset; a click on the
 * toggle goes to the preset manager as an attribute. Both use mIndex, so the list must set the
 * index whenever it gives the row another preset. The row keeps no pointer to the preset.
 */
#include "Lumvane/ui/CPresetRow.h"

#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/ui/CPresetList.h"
#include "Lumvane/ui/PresetColumns.h"

namespace voc = lumvane::vocabulary;

CPresetRow::RowLabel::RowLabel(CPresetRow* row, CQLookAndFeel& look)
    : CQLcdLabel(look),
      mRow(row)
{
}

void CPresetRow::RowLabel::mouseDown(const juce::MouseEvent& e)
{
    // The label receives the press in place of the row, so it hands it on in the row's
    // coordinates.
    mRow->mouseDown(e.getEventRelativeTo(mRow));
}

CPresetRow::RowButton::RowButton(CPresetRow* row, CQLookAndFeel& look)
    : juce::ToggleButton(juce::String()),
      mRow(row),
      mLook(&look)
{
}

void CPresetRow::RowButton::setHighlight(bool highlighted)
{
    mHighlight = highlighted;
    repaint();
}

void CPresetRow::RowButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (mHighlight)
    {
        const juce::Colour back = mLook->getLcdBackColour(-1);
        // The highlight moves away from the nearer extreme: a background of brightness 0.8 gets
        // darker, one of 0.3 brighter.
        g.fillAll(back.getBrightness() > 0.5f ? back.darker(0.2f) : back.brighter(0.2f));
    }
    mLook->drawToggleButton(g, *this, isMouseOver, isButtonDown);
}

CPresetRow::CPresetRow(CPresetList* list, IPresetManager* presets, CQLookAndFeel& look)
    : mList(list),
      mPresets(presets),
      mName(this, look),
      mInstrument(this, look),
      mType(this, look),
      mCpu(this, look),
      mFavourite(this, look),
      mLabels{&mName, &mInstrument, &mType, &mCpu},
      mItems{&mName, &mInstrument, &mType, &mCpu, &mFavourite}
{
    // The order of mItems must match preset_columns, since resized() pairs them by index.
    for (auto* item : mItems)
        addAndMakeVisible(item);
    mName.setEditable(false, false);
    // The list keeps the keyboard (its arrow keys) when a favourite is marked.
    mFavourite.setWantsKeyboardFocus(false);
    mFavourite.addListener(this);
}

CPresetRow::~CPresetRow()
{
    mFavourite.removeListener(this);
}

void CPresetRow::update(CQPreset* preset)
{
    // Null leaves the earlier texts and toggle state in place.
    if (preset == nullptr)
        return;
    const auto attribute = [preset](int field) -> const juce::String& {
        return preset->getAttribute(sFieldsNames[static_cast<size_t>(field)]);
    };
    mInstrument.setText(attribute(voc::kInstrumentName), juce::dontSendNotification);
    mName.setText(attribute(voc::kPresetName).toUpperCase(), juce::dontSendNotification);
    mName.setEditable(false, false);
    mType.setText(attribute(voc::kPresetType).toUpperCase(), juce::dontSendNotification);
    const juce::String& cpu = attribute(voc::kCpuUsage);
    // A preset without a CPU value is shown as 1.
    mCpu.setText(cpu.isEmpty() ? juce::String("1") : cpu, juce::dontSendNotification);
    // Only kValueYes switches the toggle on; an empty attribute counts as off. Without a
    // notification, filling the row does not reach buttonClicked() and write the value back.
    mFavourite.setToggleState(attribute(voc::kFavourite) == kValueYes, juce::dontSendNotification);
}

void CPresetRow::highlight(bool selected)
{
    for (auto* label : mLabels)
        label->highlight(selected);
    mFavourite.setHighlight(selected);
}

// No label reports to the row (the name is not editable in the list).
void CPresetRow::labelTextChanged(juce::Label* label)
{
    if (label == &mName)
        mPresets->setAttribute(mIndex, voc::kPresetName, mName.getText());
}

void CPresetRow::buttonClicked(juce::Button* button)
{
    // JUCE flips the toggle before this call, so the state read here is already the new one.
    if (button == &mFavourite)
        mPresets->setAttribute(mIndex, voc::kFavourite, mFavourite.getToggleState() ? kValueYes : kValueNo);
}

void CPresetRow::mouseDown(const juce::MouseEvent&)
{
    // The first true keeps the list from scrolling under the mouse, the second drops the other
    // selected rows.
    mList->selectRow(mIndex, true, true);
}

void CPresetRow::resized()
{
    // The width comes from the list, as it does for the header, so cells and titles share their
    // column edges.
    const int w = mList->getVisibleRowWidth();
    for (int i = 0; i < preset_columns::kNumColumns; ++i)
        mItems[i]->setBounds(preset_columns::left(i, w), 0, preset_columns::width(i, w), getHeight());
}
