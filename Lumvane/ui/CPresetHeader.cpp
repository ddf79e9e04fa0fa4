/*
 * Draws the title strip above the preset list and turns a press on a title into a sort request to
 * the preset manager. A press leaves the arrows alone: they move when message 2 arrives from the
 * manager, so they also follow sorts started elsewhere. Titles and column lines both take their
 * positions from preset_columns with the same row width, which keeps them aligned.
 */
#include "Lumvane/ui/CPresetHeader.h"

#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/ui/CPresetList.h"

#include <cstdlib>

void CPresetHeader::drawColumnLines(juce::Graphics& g, CQLookAndFeel& look, int width, int height, int rowWidth)
{
    g.setColour(look.getLcdForeColour(-1));
    g.drawRect(0, 0, width, height, 1);
    for (int i = 0; i < preset_columns::kNumColumns - 1; ++i)
    {
        const int x = preset_columns::left(i, rowWidth) + preset_columns::width(i, rowWidth);
        g.fillRect(x, 0, 1, height);
    }
}

CPresetHeader::RowTitle::RowTitle(int field, CPresetHeader* header, CQLookAndFeel& look)
    : CQLcdLabel({}, {}, look),
      mHeader(header),
      mField(field)
{
}

void CPresetHeader::RowTitle::setArrow(int arrow)
{
    mArrow = arrow;
    repaint();
}

void CPresetHeader::RowTitle::mouseDown(const juce::MouseEvent&)
{
    mHeader->mPresets->sortBy(mField);
}

void CPresetHeader::RowTitle::paint(juce::Graphics& g)
{
    CQLcdLabel::paint(g);
    if (mArrow == 0)
        return;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    juce::Path arrow;
    // The y axis points down, so 1 puts the tip at the top. In a title 100 wide and 14 high its
    // corners are (88, 8), (96, 8) and (92, 3).
    if (mArrow == 1)
        arrow.addTriangle(w - 12.0f, h - 6.0f, w - 4.0f, h - 6.0f, w - 8.0f, 3.0f);
    else
        arrow.addTriangle(w - 12.0f, 3.0f, w - 4.0f, 3.0f, w - 8.0f, h - 6.0f);
    g.setColour(mLook->getLcdForeColour(-1));
    g.fillPath(arrow);
}

CPresetHeader::CPresetHeader(IPresetManager* presets, CQLookAndFeel& look)
    : mLook(look),
      mPresets(presets)
{
    const auto [sortField, direction] = currentSort(*presets);
    for (int i = 0; i < preset_columns::kNumColumns; ++i)
    {
        const int field = preset_columns::skIdRow[i].field;
        mTitles[i] = std::make_unique<RowTitle>(field, this, look);
        mTitles[i]->setText(sFieldsTitle[static_cast<size_t>(field)], juce::dontSendNotification);
        mTitles[i]->setArrow(field == sortField ? direction : 0);
        addAndMakeVisible(*mTitles[i]);
    }
    // Setting the size calls resized(), which uses every title, so the loop above must have run
    // first.
    setSize(100, kHeight);
    mPresets->addPresetManagerListener(this);
}

CPresetHeader::~CPresetHeader()
{
    mPresets->removePresetManagerListener(this);
}

std::pair<int, int> CPresetHeader::currentSort(IPresetManager& presets)
{
    const int key = presets.getSortKey();
    // Key -3 gives field 3, descending. Key 0 has no sign to read and goes on to the list.
    if (key != 0)
        return {std::abs(key), key > 0 ? 1 : -1};
    const int count = presets.getNumPreset();
    // Fewer than two presets show no order, so ascending is assumed.
    if (count < 2)
        return {0, 1};
    const juce::String& field = sFieldsNames[lumvane::vocabulary::kInstrumentName];
    const juce::String first = presets.getPreset(0)->getAttribute(field).toLowerCase();
    const juce::String last = presets.getPreset(count - 1)->getAttribute(field).toLowerCase();
    return {0, CCodeOrderLess()(last, first) ? -1 : 1};
}

void CPresetHeader::sortBy(int field)
{
    mPresets->sortBy(field);
}

void CPresetHeader::presetManagerMessage(int what, int a, int b, const void*)
{
    if (what != 2)
        return;
    // Every title is set, so the arrow of the field sorted before is cleared.
    for (auto& title : mTitles)
        title->setArrow(title->getField() == a ? b : 0);
    repaint();
}

int CPresetHeader::rowWidth() const
{
    return mList != nullptr ? mList->getVisibleRowWidth() : getWidth();
}

void CPresetHeader::paint(juce::Graphics& g)
{
    drawColumnLines(g, mLook, getWidth(), getHeight(), rowWidth());
}

void CPresetHeader::resized()
{
    const int w = rowWidth();
    // The titles stop one pixel short of the bottom, where the outline drawn by paint() runs.
    for (int i = 0; i < preset_columns::kNumColumns; ++i)
        mTitles[i]->setBounds(preset_columns::left(i, w), 0, preset_columns::width(i, w), getHeight() - 1);
}
