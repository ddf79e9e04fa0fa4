// The column titles of the preset list with the sort arrow. A press on a
// title sorts the database by its field (the field already sorted flips the
// direction); the arrows follow the database's sort announcements.
//
// At construction the arrow comes from getSortKey(), the sort field times its
// direction. Key 0 (instrument_name) carries no direction: the header then
// reads it from the result list, descending when the first preset's
// instrument name sorts after the last one's, ascending otherwise (the two
// directions give the same list when every preset has the same instrument).
#pragma once

#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CQLcdLabel.h"
#include "Lumvane/ui/PresetColumns.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

class CPresetList;

class CPresetHeader : public juce::Component, public PresetManagerListener
{
public:
    static constexpr int kHeight = 15;

    class RowTitle : public CQLcdLabel
    {
    public:
        RowTitle(int field, CPresetHeader* header, CQLookAndFeel& look);

        int getField() const { return mField; }
        // 0 no arrow, 1 ascending, any other value descending.
        int getArrow() const { return mArrow; }
        void setArrow(int arrow);

        void mouseDown(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

    private:
        CPresetHeader* mHeader;
        int mField;
        int mArrow = 0;
    };

    CPresetHeader(IPresetManager* presets, CQLookAndFeel& look);
    ~CPresetHeader() override;

    // The list whose row width the columns follow; until then the header's own width.
    void setList(CPresetList* list) { mList = list; }
    void sortBy(int field);
    RowTitle& title(int column) { return *mTitles[column]; }

    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // The field and direction (+1 or -1) the database sorts by now, as far as
    // getSortKey() and the result list tell.
    static std::pair<int, int> currentSort(IPresetManager& presets);
    // A 1-pixel outline of (0, 0, width, height) and a line at the right edge
    // of every column but the last, in the LCD fore colour.
    static void drawColumnLines(juce::Graphics&, CQLookAndFeel& look, int width, int height, int rowWidth);

private:
    friend class RowTitle;

    int rowWidth() const;

    CPresetList* mList = nullptr;
    CQLookAndFeel& mLook;
    std::unique_ptr<RowTitle> mTitles[preset_columns::kNumColumns];
    IPresetManager* mPresets;
};
