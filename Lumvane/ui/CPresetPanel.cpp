/*
 * Builds the browser page and connects its parts, which then mostly work on their own through the
 * preset manager. The panel itself keeps the entry count, the state of the edit button and the
 * visibility of the editor. Children are placed at fixed rectangles, and the page image is painted
 * above them. As the image is not a component, it takes no mouse events from them.
 */
#include "Lumvane/ui/CPresetPanel.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/CPresetEdit.h"
#include "Lumvane/ui/CPresetFilter.h"
#include "Lumvane/ui/CPresetHeader.h"
#include "Lumvane/ui/CPresetIdCard.h"
#include "Lumvane/ui/CPresetList.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"

namespace L = lumvane::ui::layout;

CPresetPanel::CPresetPanel(IQuenvarInstrument* player, IQuenvarEditor* editor, IPresetManager* presets,
                           CQLookAndFeel& look)
    : mPlayer(player),
      mEditor(editor),
      mPresets(presets),
      mLook(look),
      mOverlay(LUMVANE_IMAGE(fond))
{
    mPresets->addPresetManagerListener(this);

    mFilter = std::make_unique<CPresetFilter>(mEditor, mPresets, mLook);
    addAndMakeVisible(*mFilter);

    mEntryCount = std::make_unique<CQLcdLabel>(mLook);
    updateEntryCount();
    addAndMakeVisible(*mEntryCount);

    auto header = std::make_unique<CPresetHeader>(mPresets, mLook);
    mList = std::make_unique<CPresetList>("PresetList", mPlayer, mPresets, mLook);
    // The raw pointer is taken before the move, since the list box owns the header afterwards.
    // Header and list are linked both ways first, so the titles can follow the row width from the
    // first layout.
    mHeader = header.get();
    mHeader->setList(mList.get());
    mList->setHeader(mHeader);
    mList->setHeaderComponent(std::move(header));
    addAndMakeVisible(*mList);
    // Fills the list at once, without waiting for its timer.
    mList->updateContentAndSelectCurrent();

    mIdCard = std::make_unique<CPresetIdCard>(mPlayer, mLook);
    addAndMakeVisible(*mIdCard);

    mEditButton = std::make_unique<CLcdButton>("EDIT", mLook);
    mEditButton->addListener(this);
    mEditButton->setEnabled(mPlayer->getCurrentPreset() != nullptr);
    addAndMakeVisible(*mEditButton);

    mPresetEdit = std::make_unique<CPresetEdit>(mPlayer, mEditor, mLook);
    // Added last, the editor lies in front of the list; addChildComponent() leaves it hidden.
    addChildComponent(*mPresetEdit);
}

CPresetPanel::~CPresetPanel()
{
    mPresets->removePresetManagerListener(this);
    removeAllChildren();
}

void CPresetPanel::showPresetEditor(bool show)
{
    mPresetEdit->setVisible(show);
    // Saving happens on hiding only, and needs a current preset.
    if (!show && mPlayer->getCurrentPreset() != nullptr)
        mPlayer->saveCurrentPreset();
}

void CPresetPanel::updateEntryCount()
{
    mEntryCount->setText("ENTRIES FOUND : " + juce::String(mPresets->getNumPreset()), juce::dontSendNotification);
}

void CPresetPanel::presetManagerMessage(int what, int, int, const void* p)
{
    // Message 3 brings the new current preset in p; with null there is nothing to edit. Message 4
    // opens the editor.
    if (what == 3)
        mEditButton->setEnabled(p != nullptr);
    else if (what == 4)
        mPresetEdit->setVisible(true);
    // The count is renewed on every message, whatever its number.
    updateEntryCount();
}

void CPresetPanel::buttonClicked(juce::Button* button)
{
    if (button == mEditButton.get())
        mPresetEdit->setVisible(!mPresetEdit->isVisible());
    else if (button != nullptr && button == mFullPluginButton)
        mPlayer->openFullPluginWindow();
}

void CPresetPanel::paint(juce::Graphics& g)
{
    g.setColour(mLook.getLcdBackColour(-1));
    g.fillRect(L::kPresetLcdFill.rect());
}

void CPresetPanel::paintOverChildren(juce::Graphics& g)
{
    if (!mOverlay.isValid())
        return;
    // The image is drawn unscaled, shifted up by kImageTop: row 10 of the panel shows row 40 of
    // the image.
    g.drawImage(mOverlay, 0, 0, getWidth(), getHeight(), 0, kImageTop, getWidth(), getHeight());
}

void CPresetPanel::resized()
{
    mFilter->setBounds(L::kFilterColumn.rect());
    mEntryCount->setBounds(L::kEntryCount.rect());
    mList->setBounds(L::kPresetList.rect());
    mPresetEdit->setBounds(L::kPresetEditor.rect());
    mIdCard->setBounds(L::kIdCard.rect());
    mEditButton->setBounds(L::kEditButton.rect());
}
