// One row of the preset list: the name, instrument, type and CPU labels and
// the favourite toggle, laid out on the list's columns. A press on the row or
// its labels selects the row; a click on the toggle marks or unmarks the
// row's preset as a favourite without selecting it.
#pragma once

#include "Lumvane/ui/CQLcdLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CPresetList;
class CQPreset;
class IPresetManager;

class CPresetRow : public juce::Component,
                   public juce::Label::Listener,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener
{
public:
    class RowLabel : public CQLcdLabel
    {
    public:
        RowLabel(CPresetRow* row, CQLookAndFeel& look);
        void mouseDown(const juce::MouseEvent&) override;

    private:
        CPresetRow* mRow;
    };

    class RowButton : public juce::ToggleButton
    {
    public:
        RowButton(CPresetRow* row, CQLookAndFeel& look);
        void setHighlight(bool highlighted);
        bool isHighlighted() const { return mHighlight; }
        CPresetRow* getRow() const { return mRow; }
        void paintButton(juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    private:
        CPresetRow* mRow;
        bool mHighlight = false;
        CQLookAndFeel* mLook;
    };

    CPresetRow(CPresetList* list, IPresetManager* presets, CQLookAndFeel& look);
    ~CPresetRow() override;

    void setIndex(int index) { mIndex = index; }
    int getIndex() const { return mIndex; }
    // Shows the preset's attributes; nothing for null.
    void update(CQPreset* preset);
    void highlight(bool selected);

    // The items in column order: name, instrument, type, cpu labels, favourite toggle.
    juce::Component& item(int column) { return *mItems[column]; }
    CQLcdLabel& label(int column) { return *mLabels[column]; }
    RowButton& favourite() { return mFavourite; }

    void labelTextChanged(juce::Label*) override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override {}
    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;

private:
    CPresetList* mList;
    IPresetManager* mPresets;
    RowLabel mName, mInstrument, mType, mCpu;
    RowButton mFavourite;
    RowLabel* mLabels[4];
    juce::Component* mItems[5];
    int mIndex = 0;
};
