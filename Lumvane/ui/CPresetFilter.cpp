/*
 * Turns the database's filters into a grid of toggle cells and sends clicks back as filter
 * changes. updateButtons() discards and rebuilds the cells, drawing their frames into mFrames as
 * it goes, while updateButtonsState() keeps the cells and asks the preset manager again which
 * filters are on. The manager is the authority on filter state; a cell's toggle state is a copy
 * for display. paint() tints the frame image, and the cells draw themselves over it in
 * paintButton().
 */
#include "Lumvane/ui/CPresetFilter.h"

#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/ui/CQLcdLabel.h"

namespace voc = lumvane::vocabulary;

namespace {

const juce::String& fieldName(int field)
{
    return sFieldsNames[static_cast<size_t>(field)];
}

bool isYesField(const juce::String& name)
{
    return name == fieldName(voc::kFavourite) || name == fieldName(voc::kPresetUser);
}

// Brighter on a dark colour, darker on a bright one.
juce::Colour shifted(juce::Colour colour, float amount)
{
    return colour.getBrightness() > 0.5f ? colour.darker(amount) : colour.brighter(amount);
}

} // namespace

// ---- CFilterButton ---------------------------------------------------------------

CFilterButton::CFilterButton(const juce::String& fieldName, const juce::String& value, CQLookAndFeel& look)
    : juce::TextButton(value.toUpperCase()),
      mFieldName(fieldName),
      mValue(value),
      mLook(&look)
{
}

// Label and filter value differ for the yes fields: "Favorites" is display text, while the filter
// is matched on kValueYes.
juce::String CFilterButton::getFilterValue() const
{
    return isYesField(mFieldName) ? kValueYes : mValue;
}

void CFilterButton::setBrowseFocus(bool focused)
{
    mBrowseFocus = focused;
    repaint();
}

void CFilterButton::browseAction()
{
    // triggerClick() is asynchronous: buttonClicked() runs later from the message loop, so the
    // filter is unchanged when this returns.
    triggerClick();
}

void CFilterButton::paintButton(juce::Graphics& g, bool isMouseOver, bool)
{
    const juce::Colour back = mLook->getLcdBackColour(-1);
    const juce::Colour fore = mLook->getLcdForeColour(-1);
    // A cell that is on swaps the two colours. Hover and browse focus then shift the fill one
    // after the other, so their effects add up.
    juce::Colour fill = getToggleState() ? fore : back;
    const juce::Colour text = getToggleState() ? back : fore;
    if (isMouseOver)
        fill = shifted(fill, 0.1f);
    if (mBrowseFocus)
        fill = shifted(fill, 0.2f);
    g.setColour(fill);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 1.0f);
    g.setColour(text);
    g.setFont(mLook->getLcdSmallFont());
    g.drawText(getButtonText(), 2, 2, getWidth() - 4, getHeight() - 4, juce::Justification::centred, true);
}

// ---- CPresetFilter ---------------------------------------------------------------

const int CPresetFilter::skFilterFields[2] = {voc::kInstrumentName, voc::kPresetType};
const juce::String CPresetFilter::kResetName("Reset");

CPresetFilter::CPresetFilter(IQuenvarEditor* editor, IPresetManager* presets, CQLookAndFeel& look)
    : mPresets(presets),
      mEditor(editor),
      mLook(look)
{
    mPresets->addPresetManagerListener(this);
}

CPresetFilter::~CPresetFilter()
{
    mPresets->removePresetManagerListener(this);
    // The editor may outlive the column: it keeps no pointer to a freed cell.
    for (auto* button : getButtons())
        mEditor->unregisterBrowsable(button);
    removeAllChildren();
}

void CPresetFilter::addButton(CFilterButton* button, juce::Rectangle<int> cell, juce::Graphics& frames)
{
    // The order of calls sets the browse order: cells are registered as they are added, and
    // getButtons() returns them in the same order.
    mChildren.add(button);
    // The button measures 61 - 6 by 14 - 6, or 55 by 8 pixels. The frame is one pixel larger than
    // the pitch both ways, so neighbours share a border line.
    button->setBounds(cell.getX() + kButtonInset, cell.getY() + kButtonInset, kCellWidth - 2 * kButtonInset,
                      kCellHeight - 2 * kButtonInset);
    frames.drawRect(cell, 1);
    button->addListener(this);
    addAndMakeVisible(button);
    mEditor->registerBrowsable(button);
}

void CPresetFilter::updateButtons()
{
    const int w = getWidth(), h = getHeight();
    mFrames = juce::Image();
    // An image needs at least one pixel each way, and the column may have a width or height of 0.
    juce::Image frames(juce::Image::ARGB, juce::jmax(1, w), juce::jmax(1, h), true);
    juce::Graphics g(frames);
    g.setOpacity(1.0f);
    g.setColour(juce::Colour(0xffffffff));

    // Cells are detached before they are freed; pointers from an earlier getButtons() are dead
    // after this.
    removeAllChildren();
    mChildren.clear();
    mEditor->unregisterBrowsable(nullptr);

    struct Fixed
    {
        int field; // -1 for Reset
        const char* value;
        juce::Rectangle<int> cell;
    };
    const Fixed fixed[] = {
        {-1, "Reset", {0, 0, kCellWidth, kCellHeight}},
        {voc::kFavourite, "Favorites", {kCellPitchX, 0, kCellWidth, kCellHeight}},
        {voc::kPresetUser, "User presets", {0, kCellPitchY, kCellWidth, kCellHeight}},
    };
    for (const auto& f : fixed)
    {
        auto* button = new CFilterButton(f.field < 0 ? kResetName : fieldName(f.field), f.value, mLook);
        if (f.field >= 0)
            button->setToggleState(mPresets->isFilterOn(fieldName(f.field), kValueYes), juce::dontSendNotification);
        addButton(button, f.cell, g);
    }

    int y = kFirstTitleY;
    for (int field : skFilterFields)
    {
        const auto values = mPresets->getValuesForField(fieldName(field));
        auto* title = new CQLcdLabel({}, sFieldsTitle[static_cast<size_t>(field)] + " :", mLook);
        title->setBounds(0, y, w, 10);
        title->setBorderSize({0, 1, 0, 1});
        mChildren.add(title);
        addAndMakeVisible(title);

        int row = y + 12;
        int x = 0;
        for (const auto& value : values)
        {
            auto* button = new CFilterButton(fieldName(field), value, mLook);
            button->setToggleState(mPresets->isFilterOn(fieldName(field), value), juce::dontSendNotification);
            button->setEnabled(true);
            // A cell wraps when its pitch would pass the width: at 180 wide the cells start at 0,
            // 60 and 120, and the fourth opens a new row.
            if (x + kCellPitchX > w)
            {
                row += kCellPitchY;
                x = 0;
            }
            addButton(button, {x, row, kCellWidth, kCellHeight}, g);
            x += kCellPitchX;
        }
        // With the title at 32 the first row is at 44; one wrap moves it to 57 and puts the next
        // title at 76. A field without values still takes one row's space.
        y = row + 19;
    }
    mFrames = frames;
    repaint();
}

void CPresetFilter::updateButtonsState()
{
    for (auto* button : getButtons())
    {
        button->setToggleState(mPresets->isFilterOn(button->getFieldName(), button->getFilterValue()),
                               juce::dontSendNotification);
        button->setEnabled(true);
    }
}

juce::Array<CFilterButton*> CPresetFilter::getButtons() const
{
    juce::Array<CFilterButton*> buttons;
    for (auto* child : mChildren)
        if (auto* button = dynamic_cast<CFilterButton*>(child))
            buttons.add(button);
    return buttons;
}

void CPresetFilter::buttonClicked(juce::Button* clicked)
{
    // Checked first, so a learn click leaves the filters alone.
    if (juce::ModifierKeys::getCurrentModifiers().isCommandDown())
    {
        mEditor->showBubbleMidi(37, this, 38);
        return;
    }
    auto* button = dynamic_cast<CFilterButton*>(clicked);
    if (button == nullptr)
        return;
    const juce::String& field = button->getFieldName();
    // The cell does not toggle itself on a click, so its state is still the old one and the wanted
    // state is the opposite.
    const bool on = !button->getToggleState();
    if (field == kResetName)
    {
        mPresets->resetFilters();
        updateButtonsState();
    }
    else if (isYesField(field))
    {
        button->setToggleState(on, juce::dontSendNotification);
        mPresets->setFilter(field, kValueYes, on);
    }
    else
    {
        mPresets->setFilter(field, button->getValue(), on);
        button->setToggleState(on, juce::dontSendNotification);
    }
}

void CPresetFilter::presetManagerMessage(int what, int, int, const void*)
{
    if (what == 0)
        updateButtonsState();
    else if (what == 1 || what == 8)
        updateButtons();
}

void CPresetFilter::paint(juce::Graphics& g)
{
    if (!mFrames.isValid())
        return;
    const juce::Colour fore = mLook.getLcdForeColour(-1);
    const int w = mFrames.getWidth(), h = mFrames.getHeight();
    // The frame image serves as an alpha mask for the current colour, so new look colours need no
    // rebuild. The first pass lies one pixel right and down in a shifted shade and the second
    // covers it in place, which gives the lines an edge.
    g.setColour(shifted(fore, 0.4f));
    g.drawImage(mFrames, 1, 1, w - 1, h - 1, 0, 0, w - 1, h - 1, true);
    g.setColour(fore);
    g.drawImageAt(mFrames, 0, 0, true);
}

void CPresetFilter::resized()
{
    updateButtons();
}
