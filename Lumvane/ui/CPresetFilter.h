// The filter column of the browser: "Reset", "Favorites" and "User presets",
// then for the instrument and type fields a title line and one cell per value
// the field takes anywhere in the database. A cell shows whether its (field,
// value) filter is on and switches it; every cell is also a browsable of the
// editor, in the order Reset, Favorites, User presets, instruments, types.
// A click with the Command key held opens the MIDI-learn pop-up of the two
// browse parameters instead.
//
// The column builds its cells at every resize and after the database's
// attribute-changed and imported messages (values may have come or gone);
// the filters-changed message only refreshes the toggle states.
#pragma once

#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/IQuenvarEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CFilterButton : public juce::TextButton, public Browsable
{
public:
    CFilterButton(const juce::String& fieldName, const juce::String& value, CQLookAndFeel& look);

    const juce::String& getFieldName() const { return mFieldName; }
    const juce::String& getValue() const { return mValue; }
    // The value of the button's filter: "yes" for favourites and user presets.
    juce::String getFilterValue() const;
    bool hasBrowseFocus() const { return mBrowseFocus; }

    void setBrowseFocus(bool focused) override;
    // A click posted as a user's would be.
    void browseAction() override;
    void paintButton(juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    juce::String mFieldName;
    juce::String mValue;
    CQLookAndFeel* mLook;
    bool mBrowseFocus = false;
};

class CPresetFilter : public juce::Component, public juce::Button::Listener, public PresetManagerListener
{
public:
    // The fields that get value cells, in order.
    static const int skFilterFields[2];
    static const juce::String kResetName;

    // Cell grid: cells of 61 x 14 on a 60 x 13 pitch, the button 3 pixels inside.
    static constexpr int kCellPitchX = 60;
    static constexpr int kCellPitchY = 13;
    static constexpr int kCellWidth = 61;
    static constexpr int kCellHeight = 14;
    static constexpr int kButtonInset = 3;
    static constexpr int kFirstTitleY = 32;

    CPresetFilter(IQuenvarEditor* editor, IPresetManager* presets, CQLookAndFeel& look);
    ~CPresetFilter() override;

    void updateButtons();
    void updateButtonsState();

    // The cells in browse order.
    juce::Array<CFilterButton*> getButtons() const;
    const juce::Image& getCellFrames() const { return mFrames; }

    void buttonClicked(juce::Button*) override;
    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void addButton(CFilterButton* button, juce::Rectangle<int> cell, juce::Graphics& frames);

    IPresetManager* mPresets;
    IQuenvarEditor* mEditor;
    juce::Image mFrames;
    CQLookAndFeel& mLook;
    juce::OwnedArray<juce::Component> mChildren;
};
