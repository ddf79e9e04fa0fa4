// The browser page's panel: the filter column with the entry count under it,
// the preset list with its header, the id card of the current preset with the
// "EDIT" button under it, and the preset editor, hidden until asked for, over
// the list. The page image is drawn over all of them, so only its transparent
// LCD window shows the children.
#pragma once

#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CLcdButton.h"
#include "Lumvane/ui/CPanel.h"
#include "Lumvane/ui/CQLcdLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPresetEdit;
class CPresetFilter;
class CPresetHeader;
class CPresetIdCard;
class CPresetList;
class IQuenvarEditor;
class IQuenvarInstrument;

class CPresetPanel : public CPanel, public PresetManagerListener, public juce::Button::Listener
{
public:
    // The panel sits this far below the top of the editor (and of its image).
    static constexpr int kImageTop = 30;

    CPresetPanel(IQuenvarInstrument* player, IQuenvarEditor* editor, IPresetManager* presets, CQLookAndFeel& look);
    ~CPresetPanel() override;

    // Hiding also has the player save the current preset.
    void showPresetEditor(bool show);

    CPresetFilter& filterColumn() { return *mFilter; }
    CQLcdLabel& entryCount() { return *mEntryCount; }
    CPresetList& list() { return *mList; }
    CPresetHeader& header() { return *mHeader; }
    CPresetIdCard& idCard() { return *mIdCard; }
    CLcdButton& editButton() { return *mEditButton; }
    CPresetEdit& presetEditor() { return *mPresetEdit; }

    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void buttonClicked(juce::Button*) override;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

private:
    void updateEntryCount();

    IQuenvarInstrument* mPlayer;
    IQuenvarEditor* mEditor;
    IPresetManager* mPresets;
    CQLookAndFeel& mLook;
    juce::Image mOverlay;
    std::unique_ptr<CPresetFilter> mFilter;
    CPresetHeader* mHeader = nullptr; // owned by the list
    std::unique_ptr<CPresetList> mList;
    std::unique_ptr<CPresetEdit> mPresetEdit;
    std::unique_ptr<CPresetIdCard> mIdCard;
    std::unique_ptr<CLcdButton> mEditButton;
    juce::Button* mFullPluginButton = nullptr; // never created
    std::unique_ptr<CQLcdLabel> mEntryCount;
};
