/*
 * Connects a JUCE list box to the preset manager's result list, acting as its own model. Manager
 * messages make it read the rows again and select the current preset; a selection by the user goes
 * the other way, through selectedRowsChanged() to the player. Row components are reused for
 * different indices, so each refresh sets the index and contents anew.
 */
#include "Lumvane/ui/CPresetList.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CPresetHeader.h"
#include "Lumvane/ui/CPresetRow.h"

CPresetList::CPresetList(const juce::String& name, IQuenvarInstrument* player, IPresetManager* presets,
                         CQLookAndFeel& look)
    : juce::ListBox(name, nullptr),
      mLook(look),
      mPlayer(player),
      mPresets(presets)
{
    setRowHeight(kRowHeight);
    setColour(backgroundColourId, mLook.getLcdBackColour(-1));
    mPresets->addPresetManagerListener(this);
    setModel(this);
    startTimer(kWaitForVisibleMs);
}

CPresetList::~CPresetList()
{
    stopTimer();
    mPresets->removePresetManagerListener(this);
    // The model base is destroyed before the ListBox base, so the box must let go of it here.
    setModel(nullptr);
}

void CPresetList::updateContentAndSelectCurrent()
{
    mCurrentRow = mPresets->getIndiceForPreset(mPlayer->getCurrentPreset());
    // The old selection goes first, because after a sort or filter its row number can stand for
    // another preset.
    deselectAllRows();
    updateContent();
    // A change in the row count can show or hide the scroll bar and so alter the row width; this
    // passes the new width on to the header.
    resized();
    selectRow(mCurrentRow);
}

juce::Component* CPresetList::createRowComponent()
{
    return new CPresetRow(this, mPresets, mLook);
}

void CPresetList::updateRowComponent(juce::Component* component, int index, bool selected)
{
    // The cast relies on createRowComponent() making a CPresetRow; an override that makes another
    // type must replace this method too.
    auto* row = static_cast<CPresetRow*>(component);
    row->highlight(selected);
    row->setIndex(index);
    row->update(mPresets->getPreset(index));
}

int CPresetList::getNumRows()
{
    return mPresets->getNumPreset();
}

// The list box hands over the component it holds and keeps what comes back.
juce::Component* CPresetList::refreshComponentForRow(int index, bool selected, juce::Component* existing)
{
    if (getNumRows() <= 0)
    {
        delete existing;
        return nullptr;
    }
    if (existing == nullptr)
        existing = createRowComponent();
    updateRowComponent(existing, index, selected);
    return existing;
}

void CPresetList::selectedRowsChanged(int lastRow)
{
    // Clearing the selection reports -1, which must not change the player's preset.
    if (lastRow < 0)
        return;
    if (CQPreset* preset = mPresets->getPreset(lastRow))
        mPlayer->setPreset(preset);
}

void CPresetList::presetManagerMessage(int what, int, int, const void*)
{
    switch (what)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: updateContentAndSelectCurrent(); break;
        // Message 8 refreshes the rows but leaves the selection alone.
        case 8: updateContent(); break;
        default: break;
    }
}

void CPresetList::timerCallback()
{
    if (!isVisible())
        return;
    stopTimer();
    updateContentAndSelectCurrent();
}

void CPresetList::paintOverChildren(juce::Graphics& g)
{
    CPresetHeader::drawColumnLines(g, mLook, getWidth(), getHeight(), getVisibleRowWidth());
}

void CPresetList::resized()
{
    // The base class lays out the rows first, so the header then reads the new row width.
    juce::ListBox::resized();
    if (mHeader != nullptr)
        mHeader->resized();
}

void CPresetList::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    setColour(backgroundColourId, mLook.getLcdBackColour(-1));
    updateContent();
}
