// The preset list: the database's result list (filtered and sorted) as rows
// of 15 pixels, with the column header on top. The row of the player's current
// preset is kept selected; selecting a row makes its preset current. Rows are
// read from the database as they come into view, so the list costs the same
// at any size of the result list.
#pragma once

#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CQLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CPresetHeader;
class IQuenvarInstrument;

class CPresetList : public juce::ListBox,
                    public PresetManagerListener,
                    public juce::Timer,
                    public juce::ListBoxModel
{
public:
    static constexpr int kRowHeight = 15;
    static constexpr int kWaitForVisibleMs = 250;

    CPresetList(const juce::String& name, IQuenvarInstrument* player, IPresetManager* presets, CQLookAndFeel& look);
    ~CPresetList() override;

    // The header whose titles follow the list's row width (owned by the list
    // box once it is its header component).
    void setHeader(CPresetHeader* header) { mHeader = header; }

    // Re-reads the result list and selects the current preset's row (none
    // when the filters exclude it), scrolling it into view.
    void updateContentAndSelectCurrent();
    int getCurrentRow() const { return mCurrentRow; }

    virtual juce::Component* createRowComponent();
    virtual void updateRowComponent(juce::Component* row, int index, bool selected);

    // ListBoxModel
    int getNumRows() override;
    juce::Component* refreshComponentForRow(int index, bool selected, juce::Component* existing) override;
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    void selectedRowsChanged(int lastRow) override;

    void presetManagerMessage(int what, int a, int b, const void* p) override;
    // Until the list is first visible; then the content is read once.
    void timerCallback() override;

    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    CPresetHeader* mHeader = nullptr;
    CQLookAndFeel& mLook;
    IQuenvarInstrument* mPlayer;
    IPresetManager* mPresets;
    int mCurrentRow = -1;
};
