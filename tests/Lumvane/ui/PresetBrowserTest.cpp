// The browser panel on the real database: its children and their places, the
// list's columns and rows, choosing a row, the filter cells and the entry
// count, sorting from the header with its arrow, favourites, and the preset
// editor opened with EDIT and closed with OK. Presses go through the window's
// peer; the database's announcements are delivered by the message loop.
#include "BrowserFixture.h"

#include "Lumvane/ui/CPresetEdit.h"
#include "Lumvane/ui/CPresetFilter.h"
#include "Lumvane/ui/CPresetHeader.h"
#include "Lumvane/ui/CPresetIdCard.h"
#include "Lumvane/ui/CPresetList.h"
#include "Lumvane/ui/CPresetRow.h"
#include "common/TempFolders.h"
#include "common/juce/ScriptedDialogs.h"

#include <vector>

namespace {

namespace L = lumvane::ui::layout;
namespace voc = lumvane::vocabulary;
using testing_support::deliverPendingMessages;
using ui_test::near;
using ui_test::pixel;

// Adds to the fixture the lookups the tests share. Expected values come from the database or from
// rebuilt library presets, and actual values from the panel's components. A test calls makePanel()
// before using row(), cell() or entryCount(), since they all read through the panel.
class PresetBrowser : public ui_test::BrowserTest
{
protected:
    // ListBox keeps components just for rows on or near the screen and returns null for others,
    // and the cast passes that null on. Tests therefore also use a null or non-null result to tell
    // whether a row is scrolled into view.
    CPresetRow* row(int index) { return dynamic_cast<CPresetRow*>(panel->list().getComponentForRowNumber(index)); }

    // The texts of one column over the whole rows on screen, top to bottom.
    std::vector<juce::String> columnOnScreen(int column)
    {
        auto& list = panel->list();
        // The point lies just below the header, so this is the top row at the current scroll
        // position. It would be -1 for an empty list, so the helper needs a list with rows.
        const int first = list.getRowContainingPosition(1, CPresetHeader::kHeight + 1);
        std::vector<juce::String> texts;
        for (int i = first; i < first + 15 && i < list.getNumRows(); ++i)
            texts.push_back(row(i)->label(column).getText());
        return texts;
    }

    // Finds a filter cell by its exact text, capitals included. The lookup is repeated at each
    // use, so no test holds a button pointer across a change to the column.
    CFilterButton* cell(const juce::String& text)
    {
        for (auto* button : panel->filterColumn().getButtons())
            if (button->getButtonText() == text)
                return button;
        // ADD_FAILURE rather than a fatal check, because the fatal macros return without a value
        // and cannot be used in a function that returns a pointer.
        ADD_FAILURE() << "no cell " << text;
        return nullptr;
    }

    // Presets of the whole database for which `match` holds.
    int countWhere(const std::function<bool(const CQPreset&)>& match)
    {
        // Applies the predicate to presets looked up by id, so the expected counts do not come
        // from the filter code under test. Factory presets take library indexes from 0 to kFactory
        // - 1; user presets carry on the numbering, from "U1000" to "U1009".
        int n = 0;
        for (int i = 0; i < kFactory; ++i)
            n += match(*presetById(factoryId(i))) ? 1 : 0;
        for (int i = kFactory; i < kFactory + kUser; ++i)
            n += match(*presetById("U" + std::to_string(i))) ? 1 : 0;
        return n;
    }

    std::string factoryId(int i)
    {
        // The id is whatever CQPreset derives from the XML, so a temporary preset is built to read
        // it and no factory id has to be spelled out in the tests.
        const auto xml = testing_support::libraryPreset(i, false);
        CQPreset preset(*xml, false);
        return preset.mIds;
    }

    juce::String entryCount() { return panel->entryCount().getText(); }
    static juce::String entries(int n) { return "ENTRIES FOUND : " + juce::String(n); }

    ui_test::Mouse mouse;
};

TEST_F(PresetBrowser, BuildsThePageWithEveryChildInItsPlace)
{
    auto& p = makePanel();
    const struct
    {
        juce::Component* child;
        L::Box place;
    } places[] = {
        {&p.filterColumn(), L::kFilterColumn}, {&p.entryCount(), L::kEntryCount}, {&p.list(), L::kPresetList},
        {&p.presetEditor(), L::kPresetEditor}, {&p.idCard(), L::kIdCard},       {&p.editButton(), L::kEditButton},
    };
    for (const auto& place : places)
    {
        EXPECT_EQ(place.child->getParentComponent(), &p);
        EXPECT_EQ(place.child->getBounds(), place.place.rect()) << place.child->getName();
        // The comparison yields false for the preset editor alone: it starts hidden, while the
        // other five children are visible at once.
        EXPECT_EQ(place.child->isVisible(), place.child != &p.presetEditor());
    }
    // JUCE paints children in order and hit-tests them from the last one back, so the editor must
    // be the last child to cover the list and receive its own presses.
    EXPECT_EQ(p.getChildComponent(p.getNumChildComponents() - 1), &p.presetEditor()) << "the editor lies over the list";
    EXPECT_EQ(p.header().getParentComponent(), &p.list());
    EXPECT_EQ(p.header().getBounds(), juce::Rectangle<int>(0, 0, 320, 15));
    EXPECT_EQ(p.list().getName(), "PresetList");
    EXPECT_EQ(p.editButton().getButtonText(), "EDIT");
    EXPECT_EQ(entryCount(), entries(kFactory + kUser));
    EXPECT_FALSE(p.editButton().isEnabled()) << "no current preset yet";
    EXPECT_EQ(p.list().getRowHeight(), 15);
    // With the header's 15 pixels this makes the list 240 high, which is why the bottom line is
    // looked for at y = 239 in the column test.
    EXPECT_EQ(p.list().getViewport()->getViewHeight(), 15 * 15) << "15 whole rows under the header";
    EXPECT_EQ(p.list().getSelectedRow(), -1);
}

TEST_F(PresetBrowser, ColumnsFollowTheRowWidthAsTheScrollBarComesAndGoes)
{
    auto& p = makePanel();
    const auto columnsOf = [](juce::Component& parent, int count) {
        std::vector<juce::Rectangle<int>> bounds;
        for (int i = 0; i < count; ++i)
            bounds.push_back(parent.getChildComponent(i)->getBounds());
        return bounds;
    };
    using R = juce::Rectangle<int>;
    // 1010 rows: a 14-pixel scroll bar leaves rows of 306.
    EXPECT_EQ(p.list().getVisibleRowWidth(), 306);
    // The five widths add up to 303 of the 306 pixels, so 3 pixels at the right of a row belong to
    // no column. Titles are 14 high in a 15-pixel header, which leaves its last pixel row for the
    // line under them.
    EXPECT_EQ(columnsOf(p.header(), 5),
              (std::vector<R>{{0, 0, 117, 14}, {117, 0, 70, 14}, {187, 0, 70, 14}, {257, 0, 23, 14}, {280, 0, 23, 14}}));
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(columnsOf(*row(0), 5),
              (std::vector<R>{{0, 0, 117, 15}, {117, 0, 70, 15}, {187, 0, 70, 15}, {257, 0, 23, 15}, {280, 0, 23, 15}}));

    // Ten user presets fit without a scroll bar: the whole 320.
    ui_test::DesktopWindow window(p);
    mouse.click(*cell("USER PRESETS"), {5, 4});
    deliverPendingMessages();
    EXPECT_EQ(p.list().getVisibleRowWidth(), 320);
    // Without the scroll bar the columns grow to 317 of 320 pixels. Header and rows must change
    // together, or the titles would no longer stand over their columns.
    EXPECT_EQ(columnsOf(p.header(), 5),
              (std::vector<R>{{0, 0, 123, 14}, {123, 0, 73, 14}, {196, 0, 73, 14}, {269, 0, 24, 14}, {293, 0, 24, 14}}));
    EXPECT_EQ(columnsOf(*row(0), 5),
              (std::vector<R>{{0, 0, 123, 15}, {123, 0, 73, 15}, {196, 0, 73, 15}, {269, 0, 24, 15}, {293, 0, 24, 15}}));

    // The lines over rows, header and the empty space below: the outline and one per column edge.
    const auto image = ui_test::snapshot(p.list());
    const auto fore = editor.look.getLcdForeColour(-1);
    const auto back = editor.look.getLcdBackColour(-1);
    // 15 + 10 * 15 + 20 = 185, which is 20 pixels under the last user preset and still above the
    // bottom line, so what is sampled there was painted by the list and not by a row.
    const int below = 15 + kUser * 15 + 20;
    for (int x : {0, 123, 196, 269, 293, 319})
        EXPECT_TRUE(near(pixel(image, x, below), fore)) << x;
    // Neighbours of the lines checked above: finding background on them shows that the lines are
    // one pixel wide and have not drifted.
    for (int x : {1, 122, 124, 292, 294, 318})
        EXPECT_TRUE(near(pixel(image, x, below), back)) << x;
    EXPECT_TRUE(near(pixel(image, 60, 239), fore)) << "bottom line";
    EXPECT_TRUE(near(pixel(image, 60, 14), fore)) << "line under the titles";
}

TEST_F(PresetBrowser, ChoosingARowMakesItCurrentAndTheIdCardFollows)
{
    player.voices = 8;
    auto& p = makePanel();
    ui_test::DesktopWindow window(p);
    ASSERT_NE(row(3), nullptr);
    CQPreset* chosen = db.getPreset(3);
    mouse.click(row(3)->label(1), {10, 5});
    // Checked before any message is delivered: the press itself sets the player's current preset.
    // The selection, the id card and the EDIT button are checked after delivery, because they
    // follow the announcement.
    EXPECT_EQ(player.currentPreset, chosen);
    EXPECT_EQ(db.getNumPreset(), kFactory + kUser);

    deliverPendingMessages();
    EXPECT_EQ(p.list().getSelectedRow(), 3);
    EXPECT_EQ(p.list().getNumSelectedRows(), 1);
    EXPECT_TRUE(p.editButton().isEnabled());
    EXPECT_EQ(p.idCard().nameLine().getText(), "PRESET : " + attribute(*chosen, voc::kPresetName).toUpperCase());
    EXPECT_EQ(p.idCard().polyphonyLine().getText(), "POLYPHONY : 8");
    int instrument = -1;
    chosen->getInstrumentId(instrument);
    EXPECT_EQ(p.idCard().getInstrumentShown(), instrument);
    const auto back = editor.look.getLcdBackColour(-1);
    EXPECT_EQ(row(3)->label(0).findColour(juce::Label::backgroundColourId), back.darker(0.2f)) << "highlighted";
    EXPECT_EQ(row(2)->label(0).findColour(juce::Label::backgroundColourId), back);
    EXPECT_TRUE(row(3)->favourite().isHighlighted());

    // A press on the row's background, and the list's keys, choose too.
    mouse.click(*row(5), {row(5)->getWidth() - 2, 7});
    // The press was at x = 304 in a row 306 wide, past the last column's end at 303, so it reached
    // the row itself and none of its children.
    EXPECT_EQ(player.currentPreset, db.getPreset(5));
    deliverPendingMessages();
    // The down key moves on from the list's selected row, so the messages had to be delivered
    // first for row 5 to be selected; the expected result is row 6.
    p.list().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(player.currentPreset, db.getPreset(6));
    deliverPendingMessages();
    EXPECT_EQ(p.list().getSelectedRow(), 6);
}

TEST_F(PresetBrowser, RowsShowTheirPresetsAttributes)
{
    auto& p = makePanel();
    // Sorted by name: compare every row on screen with its preset.
    for (int i = 0; i < 15; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(row(i), nullptr);
        const CQPreset& preset = *db.getPreset(i);
        EXPECT_EQ(row(i)->label(0).getText(), attribute(preset, voc::kPresetName).toUpperCase());
        EXPECT_EQ(row(i)->label(1).getText(), attribute(preset, voc::kInstrumentName));
        EXPECT_EQ(row(i)->label(2).getText(), attribute(preset, voc::kPresetType).toUpperCase());
        const juce::String cpu = attribute(preset, voc::kCpuUsage);
        EXPECT_EQ(row(i)->label(3).getText(), cpu.isEmpty() ? "1" : cpu);
        EXPECT_FALSE(row(i)->label(0).isEditable());
    }
    // Library preset 50 has no CPU figure: "1" is shown.
    CQPreset* noCpu = presetById(factoryId(50));
    ASSERT_TRUE(attribute(*noCpu, voc::kCpuUsage).isEmpty());
    makeCurrent(noCpu);
    // The position depends on the sort and filter in force, so it is asked from the database after
    // the preset has been made current.
    const int index = db.getIndiceForPreset(noCpu);
    ASSERT_NE(row(index), nullptr) << "scrolled into view";
    EXPECT_EQ(row(index)->label(3).getText(), "1");
    EXPECT_TRUE(p.list().isRowSelected(index));
}

TEST_F(PresetBrowser, FilterCellsNarrowTheListAndTheEntryCount)
{
    auto& p = makePanel();
    ui_test::DesktopWindow window(p);
    CQPreset* current = presetById(factoryId(1)); // CINDRAL
    makeCurrent(current);
    // Builds a predicate for countWhere. Field and value are captured by copy because the returned
    // lambda outlives this call's parameters.
    const auto is = [](int field, const juce::String& value) {
        return [field, value](const CQPreset& preset) { return preset.isAttribute(sFieldsNames[static_cast<size_t>(field)], value); };
    };

    const int resultBuilds = db.getResultBuildCount(), indexBuilds = db.getIndexBuildCount();
    mouse.click(*cell("AMBREL"), {10, 4});
    EXPECT_TRUE(cell("AMBREL")->getToggleState());
    deliverPendingMessages();
    // Painting the whole panel brings in any work put off until drawing, so the build counters
    // below include it.
    ui_test::snapshot(p);
    EXPECT_EQ(db.getResultBuildCount(), resultBuilds + 1) << "the list, the cells and the count share one rebuild";
    EXPECT_EQ(db.getIndexBuildCount(), indexBuilds);
    const int ambrel = countWhere(is(voc::kInstrumentName, "AMBREL"));
    // Guards the checks that follow: with a handful of matches the list would fit on one screen
    // and the row loop would prove little.
    ASSERT_GT(ambrel, 100);
    EXPECT_EQ(p.list().getNumRows(), ambrel);
    EXPECT_EQ(entryCount(), entries(ambrel));
    int shown = 0;
    // Rows off screen have no component and are skipped. The increment sits in the condition so
    // that checked rows are counted; the test of 15 afterwards keeps the loop from passing without
    // having looked at a full page.
    for (int i = 0; i < ambrel; ++i)
        if (auto* r = row(i); r != nullptr && ++shown)
            EXPECT_EQ(r->label(1).getText(), "AMBREL") << i;
    EXPECT_GE(shown, 15);
    EXPECT_EQ(p.list().getNumSelectedRows(), 0) << "the current preset is filtered out";
    // Filtering takes the selection away but leaves the player's current preset alone, so there is
    // still something to edit.
    EXPECT_TRUE(p.editButton().isEnabled());

    mouse.click(*cell("BASS"), {10, 4});
    deliverPendingMessages();
    // Cells of different fields narrow each other: instrument and type must both match. The cell
    // reads "BASS" while the stored value is "Bass".
    const int ambrelBass = countWhere([&](const CQPreset& q) { return is(0, "AMBREL")(q) && is(1, "Bass")(q); });
    ASSERT_GT(ambrelBass, 0);
    EXPECT_EQ(entryCount(), entries(ambrelBass));

    mouse.click(*cell("CINDRAL"), {10, 4});
    deliverPendingMessages();
    // Two cells of the same field widen the result: AMBREL or CINDRAL, still combined with Bass.
    const int eitherBass = countWhere([&](const CQPreset& q) { return (is(0, "AMBREL")(q) || is(0, "CINDRAL")(q)) && is(1, "Bass")(q); });
    EXPECT_EQ(entryCount(), entries(eitherBass));

    mouse.click(*cell("AMBREL"), {10, 4});
    mouse.click(*cell("CINDRAL"), {10, 4});
    deliverPendingMessages();
    EXPECT_FALSE(cell("AMBREL")->getToggleState());
    EXPECT_EQ(entryCount(), entries(countWhere(is(voc::kPresetType, "Bass"))));

    // Switched on just before RESET so that a favourites filter is cleared along with the Bass
    // cell that is still on.
    mouse.click(*cell("FAVORITES"), {10, 4});
    mouse.click(*cell("RESET"), {10, 4});
    deliverPendingMessages();
    for (auto* button : p.filterColumn().getButtons())
        EXPECT_FALSE(button->getToggleState()) << button->getButtonText();
    EXPECT_EQ(entryCount(), entries(kFactory + kUser));
    EXPECT_EQ(p.list().getSelectedRow(), db.getIndiceForPreset(current)) << "selected again once it is back";
}

TEST_F(PresetBrowser, TitlesSortTheListAndShowTheArrow)
{
    auto& p = makePanel();
    ui_test::DesktopWindow window(p);
    makeCurrent(db.getPreset(0));
    auto& name = p.header().title(0);
    auto& type = p.header().title(2);
    const auto arrows = [&p] {
        std::vector<int> a;
        for (int i = 0; i < 5; ++i)
            a.push_back(p.header().title(i).getArrow());
        return a;
    };
    EXPECT_EQ(arrows(), (std::vector<int>{1, 0, 0, 0, 0})) << "the initial sort: name ascending";
    EXPECT_EQ(type.getText(), "TYPE");

    // Up arrow: narrow at the top; down arrow: wide at the top.
    const auto arrowPoints = [&](CPresetHeader::RowTitle& title) {
        const auto image = ui_test::snapshot(title);
        const auto fore = editor.look.getLcdForeColour(-1);
        const int w = title.getWidth();
        // The first point is near the arrow's upper left corner, the second near its middle. An up
        // arrow leaves the corner empty and gives (false, true); a down arrow covers both and
        // gives (true, true).
        return std::make_pair(near(pixel(image, w - 11, 4), fore, 60), near(pixel(image, w - 8, 6), fore, 60));
    };
    EXPECT_EQ(arrowPoints(name), std::make_pair(false, true));

    const int resultBuilds = db.getResultBuildCount(), indexBuilds = db.getIndexBuildCount();
    mouse.click(type, {10, 5});
    deliverPendingMessages();
    ui_test::snapshot(p);
    EXPECT_EQ(db.getResultBuildCount(), resultBuilds + 1);
    EXPECT_EQ(db.getIndexBuildCount(), indexBuilds);
    // The sort key holds the field number, with its sign as the direction: positive for ascending
    // here, negative after the second press on the same title.
    EXPECT_EQ(db.getSortKey(), voc::kPresetType);
    EXPECT_EQ(arrows(), (std::vector<int>{0, 0, 1, 0, 0}));
    const auto ascending = columnOnScreen(2);
    ASSERT_EQ(ascending.size(), 15u);
    // Neighbours may be equal, since many presets share a type; what matters is that none comes
    // before its predecessor.
    for (size_t i = 1; i < ascending.size(); ++i)
        EXPECT_LE(ascending[i - 1].compare(ascending[i]), 0) << i;
    EXPECT_EQ(p.list().getSelectedRow(), db.getIndiceForPreset(player.currentPreset));
    EXPECT_NE(row(p.list().getSelectedRow()), nullptr) << "the current row is scrolled into view";

    mouse.click(type, {10, 5});
    deliverPendingMessages();
    EXPECT_EQ(db.getSortKey(), -voc::kPresetType);
    EXPECT_EQ(arrows(), (std::vector<int>{0, 0, -1, 0, 0}));
    EXPECT_EQ(arrowPoints(type), std::make_pair(true, true));
    const auto descending = columnOnScreen(2);
    for (size_t i = 1; i < descending.size(); ++i)
        EXPECT_GE(descending[i - 1].compare(descending[i]), 0) << i;
    EXPECT_EQ(db.getPreset(0)->getAttribute("preset_type"), "Strings") << "the last type first";

    mouse.click(name, {10, 5});
    deliverPendingMessages();
    // Another title starts ascending again and takes the arrow from the TYPE title.
    EXPECT_EQ(arrows(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(entryCount(), entries(kFactory + kUser));
}

// A new header shows the sort in force: the field and direction of
// getSortKey(); for key 0 (instrument) the direction is read from the result
// list, ascending when it cannot tell.
TEST_F(PresetBrowser, ANewHeaderShowsTheSortInForce)
{
    // The sorts are field numbers passed to sortBy in turn, where repeating a field reverses it.
    // The arrows are listed by title, so the two orders differ: {7, 7} sorts by cpu descending and
    // expects -1 at the fourth title.
    struct Case
    {
        const char* what;
        std::vector<int> sorts;
        std::vector<int> arrows;
        // Leaves one instrument in the result list. No two rows then differ, and since -0 equals 0
        // the key cannot carry the direction either, so {0, 0} shows 1 and not -1.
        bool oneInstrument = false;
    };
    const Case cases[] = {
        {"initial", {}, {1, 0, 0, 0, 0}},
        {"type descending", {1, 1}, {0, 0, -1, 0, 0}},
        {"instrument ascending", {0}, {0, 1, 0, 0, 0}},
        {"instrument descending", {0, 0}, {0, -1, 0, 0, 0}},
        {"cpu descending", {7, 7}, {0, 0, 0, -1, 0}},
        {"favourites first", {5}, {0, 0, 0, 0, 1}},
        {"author: no column", {4}, {0, 0, 0, 0, 0}},
        {"one instrument, descending: reads as ascending", {0, 0}, {0, 1, 0, 0, 0}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CPresetManager presets;
        testing_support::loadLibrary(presets, 60);
        if (c.oneInstrument)
            presets.setFilter("instrument_name", "SELTANE", true);
        for (int field : c.sorts)
            presets.sortBy(field);
        // Built after the sorts, so its arrows come from the database's state and not from presses
        // on its titles.
        CPresetHeader header(&presets, editor.look);
        std::vector<int> arrows;
        for (int i = 0; i < 5; ++i)
            arrows.push_back(header.title(i).getArrow());
        EXPECT_EQ(arrows, c.arrows);
    }
}

// The player's rule for the favourites file, on the database's announcements:
// a favourite mark changed (message 1, field 5) writes the favourites one
// second later.
class FavouritesFileWriter : public PresetManagerListener
{
public:
    FavouritesFileWriter(CPresetManager& presets, ui_test::ManualClock& clock, juce::File file)
        : mPresets(presets), mClock(clock), mFile(std::move(file))
    {
        mPresets.addPresetManagerListener(this);
    }
    ~FavouritesFileWriter() { mPresets.removePresetManagerListener(this); }

    void presetManagerMessage(int what, int, int b, const void*) override
    {
        // A further mark within the second moves the deadline, so a run of changes ends in one
        // write.
        if (what == 1 && b == voc::kFavourite)
            mDue = static_cast<juce::int64>(mClock.nowMs()) + 1000;
    }
    void tick()
    {
        if (mDue >= 0 && mClock.nowMs() >= mDue)
        {
            // Back to -1, meaning nothing is due, so later ticks do not write again until another
            // mark arrives. The element returned by saveFavorites is owned here and freed after
            // writing.
            mDue = -1;
            std::unique_ptr<juce::XmlElement>(mPresets.saveFavorites())->writeTo(mFile);
        }
    }

private:
    CPresetManager& mPresets;
    ui_test::ManualClock& mClock;
    juce::File mFile;
    juce::int64 mDue = -1;
};

TEST_F(PresetBrowser, TheFavouriteToggleMarksThePresetAndTheFileFollowsASecondLater)
{
    // Declared before the writer and the panel, so it is destroyed after them.
    testing_support::TempFolders folders;
    const juce::File file = juce::File(folders.root()).getChildFile("favourites.xml");
    FavouritesFileWriter writer(db, clock, file);
    auto& p = makePanel();
    ui_test::DesktopWindow window(p);
    CQPreset* current = db.getPreset(0);
    makeCurrent(current);
    p.list().scrollToEnsureRowIsOnscreen(60);
    // The toggle must be tested with the current row out of sight; otherwise the list's return to
    // it could not be seen.
    ASSERT_EQ(row(0), nullptr) << "the current row is off screen";
    CQPreset* marked = db.getPreset(60);
    ASSERT_NE(row(60), nullptr);

    mouse.click(row(60)->favourite(), {8, 7});
    EXPECT_TRUE(row(60)->favourite().getToggleState());
    EXPECT_EQ(player.currentPreset, current) << "the toggle selects nothing";
    EXPECT_EQ(db.getFavoriteIds().count(marked->mIds), 1u);
    EXPECT_EQ(attribute(*marked, voc::kFavourite), "yes");

    deliverPendingMessages();
    EXPECT_NE(row(0), nullptr) << "the list went back to the current preset's row";
    EXPECT_TRUE(p.list().isRowSelected(0));
    EXPECT_FALSE(file.exists());
    // The deadline was set when the message was delivered, and the manual clock has stood still
    // since. At 999 ms nothing may be written; one more millisecond reaches 1000.
    clock.advance(999);
    writer.tick();
    EXPECT_FALSE(file.exists());
    clock.advance(1);
    writer.tick();
    ASSERT_TRUE(file.existsAsFile());
    const auto written = juce::parseXML(file);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getStringAttribute("0"), juce::String(marked->mIds));

    // Unmarked again from the favourites filter.
    mouse.click(*cell("FAVORITES"), {10, 4});
    deliverPendingMessages();
    // The marked preset is the sole favourite, so it is now row 0. Unmarking it there removes the
    // row, but not until the announcement is delivered.
    ASSERT_EQ(p.list().getNumRows(), 1);
    mouse.click(row(0)->favourite(), {8, 7});
    EXPECT_EQ(db.getFavoriteIds().count(marked->mIds), 0u);
    deliverPendingMessages();
    EXPECT_EQ(p.list().getNumRows(), 0);
    EXPECT_EQ(entryCount(), entries(0));
    EXPECT_EQ(p.list().getComponentForRowNumber(0), nullptr) << "an empty list holds no row component";
}

TEST_F(PresetBrowser, EditOpensThePresetEditorAndOkRenamesAUserPreset)
{
    auto& p = makePanel();
    ui_test::DesktopWindow window(p);
    CQPreset* user = presetById("U1003");
    ASSERT_NE(user, nullptr);
    makeCurrent(user);
    auto& form = p.presetEditor();
    EXPECT_EQ(form.getShownPreset(), user);

    mouse.click(p.editButton(), {10, 7});
    EXPECT_TRUE(form.isVisible());
    mouse.click(p.editButton(), {10, 7});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(player.saveCalls, 0) << "EDIT saves nothing";
    mouse.click(p.editButton(), {10, 7});
    ASSERT_TRUE(form.isVisible());

    // Still typing when OK is pressed.
    mouse.click(form.nameLabel(), {20, 7});
    ASSERT_TRUE(form.nameLabel().isBeingEdited());
    // Passing false suppresses the change notification, so the text stays in the open editor as if
    // still being typed. The next line confirms that the preset keeps its old name until OK.
    form.nameLabel().getCurrentTextEditor()->setText("Night Choir", false);
    EXPECT_EQ(attribute(*user, voc::kPresetName), "User 1003");
    mouse.click(form.okButton(), {10, 7});
    EXPECT_EQ(attribute(*user, voc::kPresetName), "Night Choir");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(player.saveCalls, 1) << "OK has the player save the preset";

    deliverPendingMessages();
    EXPECT_EQ(p.idCard().nameLine().getText(), "PRESET : NIGHT CHOIR");
    // The list is sorted by name, so the rename can move the preset and its row has to be looked
    // up again.
    const int index = db.getIndiceForPreset(user);
    ASSERT_NE(row(index), nullptr);
    EXPECT_EQ(row(index)->label(0).getText(), "NIGHT CHOIR");

    // The toolbar's way in, and a new preset.
    editor.showPresetEditor(true);
    EXPECT_TRUE(form.isVisible());
    editor.showPresetEditor(false);
    // Closing through showPresetEditor(false) saves as OK does, whereas closing with EDIT left the
    // count at 0.
    EXPECT_EQ(player.saveCalls, 2);
    db.addPreset(new CQPreset(*user), true);
    deliverPendingMessages();
    EXPECT_TRUE(form.isVisible()) << "a new preset opens the editor";
    EXPECT_EQ(entryCount(), entries(kFactory + kUser + 1));
}

TEST_F(PresetBrowser, TheListReadsItsContentOnceItIsFirstVisible)
{
    CPresetList list("PresetList", &player, &db, editor.look);
    list.setBounds(L::kPresetList.rect());
    makeCurrent(db.getPreset(20));
    list.setVisible(false);
    // The callback is called by hand, so the test does not wait for the timer. While the list is
    // hidden the timer must go on running, because the first read is still to come.
    list.timerCallback();
    EXPECT_TRUE(list.isTimerRunning());
    EXPECT_EQ(list.getSelectedRow(), 20) << "message 3 refreshed it meanwhile";
    // Clears the selection made by message 3, so that finding row 20 selected below can be put
    // down to the timer callback alone.
    list.deselectAllRows();
    list.setVisible(true);
    list.timerCallback();
    EXPECT_FALSE(list.isTimerRunning());
    EXPECT_EQ(list.getSelectedRow(), 20);
}

TEST_F(PresetBrowser, ImportedPresetsShowInTheListAndTheCells)
{
    auto& p = makePanel();
    makeCurrent(db.getPreset(0));
    auto bank = std::make_unique<juce::XmlElement>("TessmoorBank");
    auto preset = testing_support::libraryPreset(5000, true);
    // Attributes are spread over several PresetAttributes elements, so the one that holds the type
    // has to be searched for.
    for (auto* attribute : preset->getChildWithTagNameIterator("PresetAttributes"))
        if (attribute->hasAttribute("preset_type"))
            attribute->setAttribute("preset_type", "Choir");
    // addChildElement takes ownership, so the pointer is released to the bank, which deletes it.
    bank->addChildElement(preset.release());
    ASSERT_EQ(db.importPresets(bank.get()), 0);
    deliverPendingMessages();
    EXPECT_EQ(entryCount(), entries(kFactory + kUser + 1));
    EXPECT_EQ(p.list().getNumRows(), kFactory + kUser + 1);
    EXPECT_NE(cell("CHOIR"), nullptr);
}

TEST_F(PresetBrowser, HidingTheEditorWithoutACurrentPresetSavesNothing)
{
    auto& p = makePanel();
    p.showPresetEditor(true);
    p.showPresetEditor(false);
    EXPECT_FALSE(p.presetEditor().isVisible());
    // With a current preset, the same closing call raises the count; with none there is nothing to
    // save.
    EXPECT_EQ(player.saveCalls, 0);
}

} // namespace
