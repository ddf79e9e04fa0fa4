// The filter column on the real database: the cell grid and the browse order,
// clicks (Command-click included) and the filters they set, browse actions,
// rebuilding when values come, and the cells' colours.
#include "BrowserFixture.h"

#include "Lumvane/ui/CPresetFilter.h"
#include "Lumvane/ui/CQLcdLabel.h"

#include <vector>

namespace {

namespace L = lumvane::ui::layout;
namespace voc = lumvane::vocabulary;
using testing_support::deliverPendingMessages;
using ui_test::near;
using ui_test::pixel;

class FilterColumn : public ui_test::BrowserTest
{
protected:
    // The manager is a parameter so that a test can pass an empty one instead of the fixture's
    // `db`. Bounds are set after construction, because the cell positions checked below are
    // relative to the column's own top left corner.
    std::unique_ptr<CPresetFilter> makeColumn(IPresetManager& presets)
    {
        auto column = std::make_unique<CPresetFilter>(&editor, &presets, editor.look);
        column->setBounds(L::kFilterColumn.rect());
        return column;
    }

    // Finds a cell by the text it displays, which is upper case even where the stored value is
    // not. The first match wins and nullptr means no such cell. Look a cell up again after a
    // rebuild instead of keeping the old pointer.
    static CFilterButton* cell(CPresetFilter& column, const juce::String& text)
    {
        for (auto* button : column.getButtons())
            if (button->getButtonText() == text)
                return button;
        return nullptr;
    }

    static std::vector<juce::String> titlesOf(CPresetFilter& column)
    {
        std::vector<juce::String> titles;
        // Every child that is not a filter button is taken to be a juce::Label without a check, so
        // a column that gains another kind of child needs this loop changed too. The y position is
        // joined to the text so one comparison covers both wording and place.
        for (auto* child : column.getChildren())
            if (dynamic_cast<CFilterButton*>(child) == nullptr)
                titles.push_back(static_cast<juce::Label*>(child)->getText() + " @" + juce::String(child->getY()));
        return titles;
    }

    ui_test::Mouse mouse;
};

TEST_F(FilterColumn, CellsSitOnTheGridInBrowseOrder)
{
    auto column = makeColumn(db);
    const auto buttons = column->getButtons();
    std::vector<juce::String> texts;
    for (auto* b : buttons)
        texts.push_back(b->getButtonText());
    // Three fixed cells come first, then seven instruments at 3 to 9 and twelve types at 10 to 21,
    // each group in alphabetical order. The indices used in the other tests rest on this order.
    EXPECT_EQ(texts, (std::vector<juce::String>{"RESET", "FAVORITES", "USER PRESETS", "AMBREL", "CINDRAL", "DASTREL",
                                                "PELLIX", "SELTANE", "VANTOR", "ZORVANE", "BASS", "BRASS", "EFX", "FM",
                                                "GUITAR", "LEAD", "ORGAN", "PAD", "PERCUSSIVE", "PIANO", "SEQUENCE",
                                                "STRINGS"}));
    EXPECT_EQ(buttons[8]->getFieldName(), "instrument_name");
    EXPECT_EQ(buttons[8]->getValue(), "VANTOR");
    // The value keeps the database's spelling, "Bass", while the cell shows "BASS". Filters are
    // set with the value, not with the displayed text.
    EXPECT_EQ(buttons[10]->getValue(), "Bass");
    EXPECT_EQ(buttons[1]->getFilterValue(), "yes");

    using R = juce::Rectangle<int>;
    // Cells fill two columns row by row, 60 pixels apart across and 13 down, and each group starts
    // on a new row. Cell 8 is the sixth instrument, so it sits in row 2, column 1: x = 3 + 60 = 63
    // and y = 47 + 2 * 13 = 73.
    const struct
    {
        int index;
        R bounds;
    } places[] = {
        {0, {3, 3, 55, 8}},    {1, {63, 3, 55, 8}},   {2, {3, 16, 55, 8}},   {3, {3, 47, 55, 8}},
        {4, {63, 47, 55, 8}},  {5, {3, 60, 55, 8}},   {8, {63, 73, 55, 8}},  {9, {3, 86, 55, 8}},
        {10, {3, 117, 55, 8}}, {11, {63, 117, 55, 8}}, {21, {63, 182, 55, 8}},
    };
    for (const auto& place : places)
        EXPECT_EQ(buttons[place.index]->getBounds(), place.bounds) << texts[static_cast<size_t>(place.index)];
    EXPECT_EQ(titlesOf(*column), (std::vector<juce::String>{"INSTRUMENT : @32", "TYPE : @102"}));

    // The editor browses exactly these cells, in this order.
    ASSERT_EQ(editor.browsables.size(), static_cast<size_t>(buttons.size()));
    // Compares pointers, not texts: the editor must hold the very cells the column shows, since
    // browse actions go to those objects.
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(editor.browsables[static_cast<size_t>(i)], static_cast<Browsable*>(buttons[i])) << i;

    // Cell frames: 61 x 14 on a 60 x 13 pitch, opaque white lines.
    const auto& frames = column->getCellFrames();
    // A frame starts 3 pixels left of and above its cell, so the cell at (63, 47) has its corner
    // at (60, 44). With the pitch one pixel less than the frame size, neighbours share a line. The
    // clear points lie inside a frame, between two groups and right of the last line.
    ASSERT_EQ(frames.getBounds(), R(0, 0, 125, 240));
    for (const auto& p : {juce::Point<int>(0, 0), {60, 0}, {120, 13}, {60, 44}, {0, 57}, {120, 127}})
        EXPECT_EQ(frames.getPixelAt(p.x, p.y), juce::Colour(0xffffffff)) << p.toString();
    for (const auto& p : {juce::Point<int>(1, 1), {61, 5}, {30, 30}, {121, 5}})
        EXPECT_EQ(frames.getPixelAt(p.x, p.y).getAlpha(), 0) << p.toString();
}

TEST_F(FilterColumn, AFieldWithoutValuesKeepsItsTitle)
{
    CPresetManager empty;
    auto column = makeColumn(empty);
    EXPECT_EQ(column->getButtons().size(), 3);
    // An empty group still takes the height of one row: 32 + 15 for the title + 13 + 3 = 63. With
    // seven instruments there are four rows, and 32 + 15 + 52 + 3 gives the 102 of the test above.
    EXPECT_EQ(titlesOf(*column), (std::vector<juce::String>{"INSTRUMENT : @32", "TYPE : @63"}));
}

TEST_F(FilterColumn, ClicksSwitchTheFiltersAndCommandClickOpensTheLearnPopup)
{
    auto column = makeColumn(db);
    ui_test::DesktopWindow window(*column);
    auto* pellix = cell(*column, "PELLIX");
    auto* favourites = cell(*column, "FAVORITES");
    auto* user = cell(*column, "USER PRESETS");

    // The Command click comes first, while no filter is on, so the two checks after it show that
    // opening the popup leaves both the database and the cell's state alone. The popup's target is
    // the column, not the cell that was clicked.
    mouse.click(*pellix, {5, 4}, ui_test::Mouse::command);
    ASSERT_EQ(editor.midiBubbles.size(), 1u);
    EXPECT_EQ(editor.midiBubbles[0].id, 37);
    EXPECT_EQ(editor.midiBubbles[0].secondId, 38);
    EXPECT_EQ(editor.midiBubbles[0].target, column.get());
    EXPECT_FALSE(db.isFilterOn("instrument_name", "PELLIX"));
    EXPECT_FALSE(pellix->getToggleState());

    // The three cells belong to three different fields, and switching one on must not switch
    // another off.
    mouse.click(*pellix, {5, 4});
    mouse.click(*favourites, {5, 4});
    mouse.click(*user, {5, 4});
    EXPECT_TRUE(db.isFilterOn("instrument_name", "PELLIX"));
    EXPECT_TRUE(db.isFilterOn("favourite", "yes"));
    EXPECT_TRUE(db.isFilterOn("preset_user", "yes"));
    for (auto* b : {pellix, favourites, user})
        EXPECT_TRUE(b->getToggleState()) << b->getButtonText();

    mouse.click(*user, {5, 4});
    EXPECT_FALSE(db.isFilterOn("preset_user", "yes"));
    EXPECT_FALSE(user->getToggleState());

    // Filters set elsewhere show at the next filters-changed message.
    db.setFilter("preset_type", "Lead", true);
    // The cell learns of a change made directly in the database only through a message, so the
    // queue has to run before its toggle state is read.
    deliverPendingMessages();
    EXPECT_TRUE(cell(*column, "LEAD")->getToggleState());
    EXPECT_EQ(cell(*column, "LEAD"), column->getButtons()[15]) << "message 0 keeps the cells";

    mouse.click(*cell(*column, "RESET"), {5, 4});
    // The loop includes RESET itself, which must not stay lit after its own click.
    for (auto* b : column->getButtons())
        EXPECT_FALSE(b->getToggleState()) << b->getButtonText();
    EXPECT_FALSE(db.isFilterOn("favourite", "yes"));
    // With every filter off the database counts all its presets again, factory and user ones
    // together.
    EXPECT_EQ(db.getNumPreset(), kFactory + kUser);
}

TEST_F(FilterColumn, ABrowseActionClicksThroughTheMessageQueue)
{
    auto column = makeColumn(db);
    auto* seltane = editor.browsables[7];
    ASSERT_EQ(seltane, static_cast<Browsable*>(cell(*column, "SELTANE")));
    seltane->setBrowseFocus(true);
    EXPECT_TRUE(cell(*column, "SELTANE")->hasBrowseFocus());
    // The action only posts the click. The filter is therefore checked twice, before and after the
    // queue runs, to catch a cell that acts at once.
    seltane->browseAction();
    EXPECT_FALSE(db.isFilterOn("instrument_name", "SELTANE")) << "not before the click is delivered";
    deliverPendingMessages();
    EXPECT_TRUE(db.isFilterOn("instrument_name", "SELTANE"));
}

TEST_F(FilterColumn, AnAttributeChangeRebuildsTheCellsWithNewValues)
{
    auto column = makeColumn(db);
    // Set before the rebuild so that the PAD cell has a state to lose: new cells must take their
    // toggle state from the database.
    db.setFilter("preset_type", "Pad", true);
    CQPreset* preset = db.getPreset(0);
    // "Choir" is not among the types listed at first, so it needs a cell of its own. It sorts
    // between BRASS at 11 and EFX, which puts it at index 12 and moves the later types up by one.
    db.setAttribute(preset, voc::kPresetType, "Choir");
    deliverPendingMessages();
    auto* choir = cell(*column, "CHOIR");
    ASSERT_NE(choir, nullptr);
    EXPECT_EQ(column->getButtons()[12], choir) << "after BRASS";
    EXPECT_TRUE(cell(*column, "PAD")->getToggleState()) << "states read again";
    // The editor's list has to follow the rebuild. If it kept its former entries, browsing would
    // no longer match the cells on show.
    ASSERT_EQ(editor.browsables.size(), static_cast<size_t>(column->getButtons().size()));
    EXPECT_EQ(editor.browsables[12], static_cast<Browsable*>(choir));
}

TEST_F(FilterColumn, CellsAreDrawnInTheSkinWithFramesAndShadows)
{
    auto column = makeColumn(db);
    db.setFilter("instrument_name", "AMBREL", true);
    deliverPendingMessages();
    editor.browsables[4]->setBrowseFocus(true); // CINDRAL
    for (int skin : {0, 2})
    {
        SCOPED_TRACE(skin);
        // The skin changes while the column is alive, so the colours have to be looked up at
        // painting time and not kept from construction.
        editor.look.setCurrentLcdLF(skin);
        const auto back = editor.look.getLcdBackColour(-1);
        const auto fore = editor.look.getLcdForeColour(-1);
        // Light colours are darkened and dark ones brightened, so one expectation serves skins of
        // either kind.
        const auto shifted = [](juce::Colour c, float a) { return c.getBrightness() > 0.5f ? c.darker(a) : c.brighter(a); };
        const auto image = ui_test::snapshot(*column);
        ui_test::saveSnapshot(image, "filter-column-skin" + juce::String(skin));
        EXPECT_TRUE(near(pixel(image, 0, 5), fore)) << "frame";
        // The shared frame line is at x = 60. At x = 61 the frame image itself is clear, so what
        // shows there is the shadow.
        EXPECT_TRUE(near(pixel(image, 61, 5), shifted(fore, 0.4f))) << "shadow one pixel right";
        EXPECT_TRUE(near(pixel(image, 5, 48), fore)) << "AMBREL on: fore fill";
        EXPECT_TRUE(near(pixel(image, 5, 61), back)) << "DASTREL off: back fill";
        // CINDRAL is off but has the browse focus, so its fill is the back colour shifted by 0.2
        // and differs from the plain back colour of DASTREL.
        EXPECT_TRUE(near(pixel(image, 65, 48), shifted(back, 0.2f))) << "CINDRAL focused";
    }
}

} // namespace
