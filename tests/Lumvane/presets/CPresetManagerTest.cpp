/*
 * Drives the preset database through its public calls and checks the result list, the filters, the
 * presets' ownership, the XML it reads and writes, and the messages it sends. The fixtures share
 * one database and one recording listener, and add presets silently so that only the calls under
 * test leave messages. Messages are posted, not sent during the call, so a test sees them after
 * delivered() has run the queue, which also empties the record for the next check. The result list
 * is computed lazily: queries such as getNumPreset bring it up to date, while access by index to
 * attributes works on the list as last computed.
 */
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/PresetFields.h"

#include "Lumvane/presets/PresetTestSupport.h"
#include "common/juce/JuceTestEnvironment.h"
#include "common/juce/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using namespace preset_test;
namespace voc = lumvane::vocabulary;
using testing_support::deliverPendingMessages;

// Reads the list through getNumPreset and getPreset, which bring it up to date first, so a test
// can call this straight after a change.
std::vector<std::string> resultIds(CPresetManager& db)
{
    std::vector<std::string> ids;
    for (int i = 0; i < db.getNumPreset(); ++i)
        ids.push_back(db.getPreset(i)->mIds);
    return ids;
}

class PresetDatabase : public ::testing::Test
{
protected:
    // Fixtures that override this must call it too, or the listener stays unregistered and
    // delivered() returns nothing.
    void SetUp() override { db.addPresetManagerListener(&listener); }

    // Passes false so that no message is posted for the addition. The database deletes the presets
    // it still holds at the end; a test that removes or displaces one has to delete it itself.
    CQPreset* add(const std::string& ids, const Fields& fields, bool isUser = false)
    {
        CQPreset* p = makePreset(ids, fields, isUser);
        db.addPreset(p, false);
        return p;
    }

    // Everything posted so far, delivered; then forgotten.
    std::vector<Delivered> delivered()
    {
        deliverPendingMessages();
        auto got = std::move(listener.got);
        // A moved-from vector is left in an unspecified state, so it is cleared to be sure that
        // the next call starts from nothing.
        listener.got.clear();
        return got;
    }

    CPresetManager db;
    Recorder listener;
};

// --- sorting ------------------------------------------------------------------

TEST_F(PresetDatabase, FreshSortKeyAndItsChanges)
{
    // The key reads as field times direction. A fresh database sorts by name ascending, 3 times 1,
    // so sorting by 3 again flips it to -3. The message carries the two apart, as 3 and -1.
    EXPECT_EQ(db.getSortKey(), 3);
    db.sortBy(3);
    EXPECT_TRUE(listener.got.empty()) << "nothing is delivered during the call";
    EXPECT_EQ(db.getSortKey(), -3);
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{2, 3, -1, nullptr}}));
    db.sortBy(1);
    EXPECT_EQ(db.getSortKey(), 1);
    db.sortBy(0);
    db.sortBy(0);
    // Zero times -1 is still 0, so the direction can't be read back from the key; the messages
    // below do tell 1 and -1 apart.
    EXPECT_EQ(db.getSortKey(), 0) << "key 0 reads 0 in both directions";
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{2, 1, 1, nullptr}, {2, 0, 1, nullptr}, {2, 0, -1, nullptr}}));
    // Field numbers just outside the range on either side leave both key and direction alone.
    db.sortBy(14);
    db.sortBy(-1);
    EXPECT_EQ(db.getSortKey(), 0) << "not a field: ignored";
}

struct SortCase
{
    const char* name;
    std::vector<std::pair<std::string, Fields>> presets;
    // Fields passed to sortBy in turn. With none, the list has the order of a fresh database; the
    // same field twice gives descending order.
    std::vector<int> sortCalls;
    std::vector<std::string> expected;
};

// GoogleTest calls this to print a parameter; without it a failing case would show up as raw bytes
// instead of its name.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class PresetDatabaseSort : public PresetDatabase, public ::testing::WithParamInterface<SortCase> {};

TEST_P(PresetDatabaseSort, Orders)
{
    for (const auto& [ids, fields] : GetParam().presets)
        add(ids, fields);
    for (int field : GetParam().sortCalls)
        db.sortBy(field);
    EXPECT_EQ(resultIds(db), GetParam().expected);
}

// F2 is added before F1 and their names differ in case alone, so F1 coming first shows that ties
// are settled by id and not by the order of adding.
const std::vector<std::pair<std::string, Fields>> kNames = {
    {"F2", {{"preset_name", "bass"}}}, {"F1", {{"preset_name", "Bass"}}}, {"F3", {{"preset_name", "Alpha"}}}};
const std::vector<std::pair<std::string, Fields>> kFavourites = {
    {"A", {{"favourite", "no"}}}, {"B", {}}, {"C", {{"favourite", "yes"}}}, {"D", {{"favourite", "yes"}}}};

// Descending names give F1, F2, F3: the keys are reversed, but the tie between F1 and F2 is not.
// As text, "10" comes before "2" and "2" before "9". Favourites ascending puts C and D with "yes"
// first, then "no", then the missing value. A preset with "Soft" and "Acid" sorts by "Soft", so it
// follows "Dark". "Em" is a prefix of "emile" when case is ignored and comes first, while the
// accented capital has a higher character code than "z" and comes last.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetDatabaseSort,
    ::testing::Values(
        SortCase{"NameAscendingCaseBlindEqualKeysByUniqueId", kNames, {}, {"F3", "F1", "F2"}},
        SortCase{"NameDescendingEqualKeysStillByUniqueId", kNames, {3}, {"F1", "F2", "F3"}},
        SortCase{"NumbersCompareAsText",
                 {{"a", {{"cpu_usage", "9"}}}, {"b", {{"cpu_usage", "10"}}}, {"c", {{"cpu_usage", "2"}}}},
                 {7}, {"b", "c", "a"}},
        SortCase{"FavouritesFirstWhenAscending", kFavourites, {5}, {"C", "D", "A", "B"}},
        SortCase{"FavouritesLastWhenDescending", kFavourites, {5, 5}, {"B", "A", "C", "D"}},
        SortCase{"MissingValueSortsFirst",
                 {{"x", {{"preset_sdesigner", "Zed"}}}, {"y", {}}, {"z", {{"preset_sdesigner", "amy"}}}},
                 {4}, {"y", "z", "x"}},
        SortCase{"FirstValueOfAMultiValuedField",
                 {{"p", {{"preset_cat", "Soft"}, {"preset_cat", "Acid"}}}, {"q", {{"preset_cat", "Dark"}}}},
                 {2}, {"q", "p"}},
        SortCase{"ShorterPrefixFirstAndCharacterCodes",
                 {{"1", {{"preset_name", "\xc3\x89mile"}}}, {"2", {{"preset_name", "emile"}}},
                  {"3", {{"preset_name", "Em"}}}, {"4", {{"preset_name", "zed"}}}},
                 {}, {"3", "2", "4", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The result order is the stable sort of the presets in unique-id order with
// the reference comparator, whatever the field and direction.
TEST_F(PresetDatabase, OrderMatchesTheReferenceComparator)
{
    std::mt19937 random(7);
    const char* words[] = {"", "a", "B", "b", "ab", "Ab", "10", "9", "\xc3\xa9", "z"};
    std::vector<CQPreset*> byId;
    for (int i = 0; i < 300; ++i)
    {
        Fields fields;
        // Category appears twice, so a preset can get two values for it. The empty word, one draw
        // in ten, leaves the field out, which brings missing values into the comparison.
        for (int f : {0, 1, 2, 2, 3, 4, 5, 7})
        {
            const char* w = words[random() % 10];
            if (*w != 0)
                fields.push_back({voc::kFieldNames[f], w});
        }
        // The random part mixes the id order with respect to the order of adding, and the counter
        // keeps ids distinct, so that no preset replaces another.
        add("P" + std::to_string(random() % 1000) + "_" + std::to_string(i), fields);
    }
    for (int i = 0; i < db.getNumPreset(); ++i)
        byId.push_back(db.getPreset(i));
    // The database returns the presets in name order. They are put back in id order because that
    // is the starting point from which a stable sort settles ties.
    std::sort(byId.begin(), byId.end(), [](const CQPreset* a, const CQPreset* b) { return a->mIds < b->mIds; });

    // The loop relies on each field being new when its turn comes. Starting with 3 would break it:
    // a fresh database already sorts by 3, so the first sortBy(3) would give descending order
    // where ascending is expected.
    for (int field : {0, 1, 2, 3, 4, 5, 7, 13})
        for (int direction : {1, -1})
        {
            db.sortBy(field); // a new field sorts ascending, the same again flips
            // The comparator knows nothing of the favourites rule, so the reversed direction is
            // handed to it here.
            const int compareDirection = field == voc::kFavourite ? -direction : direction;
            std::vector<CQPreset*> expected = byId;
            std::stable_sort(expected.begin(), expected.end(),
                             CPresetManager::CPresetCompare(sFieldsNames[static_cast<std::size_t>(field)], compareDirection));
            std::vector<CQPreset*> actual;
            for (int i = 0; i < db.getNumPreset(); ++i)
                actual.push_back(db.getPreset(i));
            EXPECT_EQ(actual, expected) << "field " << field << " direction " << direction;
        }
}

// Random adds, removals, edits, filters and sorts: after every step the result
// list is what a from-scratch computation over the held presets gives (filters
// by field, stable sort of the unique-id order with the reference comparator).
TEST_F(PresetDatabase, StaysEqualToAFromScratchComputationThroughRandomChanges)
{
    std::mt19937 random(2024);
    const char* values[] = {"a", "B", "b", "ab", "Ab", "10", "9", "\xc3\xa9", "z", "Pad"};
    auto pick = [&] { return juce::String::fromUTF8(values[random() % 10]); };
    // Keyed by unique id, so walking it gives the order that the stable sort in expected() needs
    // for ties.
    std::map<std::string, CQPreset*> held;
    std::multimap<juce::String, juce::String> filters;
    bool filterActive = false;
    int sortKey = 3, sortDirection = 1;
    // Presets displaced under a taken id, deleted at the end of the test, since the database
    // doesn't delete them.
    std::vector<std::unique_ptr<CQPreset>> letGo;

    // Recomputes the list from held, filters and the sort state alone, without asking the database
    // for anything. It reads the attributes from the presets themselves, so edits need no copy on
    // this side.
    auto expected = [&] {
        std::vector<CQPreset*> list;
        for (const auto& [id, p] : held)
        {
            bool passes = true;
            for (int f = 0; f < voc::kNumFields && filterActive; ++f)
            {
                const auto range = filters.equal_range(sFieldsNames[static_cast<std::size_t>(f)]);
                // A field without a filter restricts nothing; without this skip, any would stay
                // false and the field would reject every preset.
                if (range.first == range.second)
                    continue;
                bool any = false;
                // One matching value is enough for the field. Where several values are allowed,
                // any of the preset's values may match; elsewhere the one value must be equal, and
                // an empty filter value matches nothing.
                for (auto it = range.first; it != range.second; ++it)
                    any = any || (voc::kMultipleValueAllowed[f]
                                      ? p->isAttribute(it->first, it->second)
                                      : (it->second.isNotEmpty() && p->getAttribute(it->first) == it->second));
                passes = passes && any;
            }
            if (passes)
                list.push_back(p);
        }
        const int direction = sortKey == voc::kFavourite ? -sortDirection : sortDirection;
        std::stable_sort(list.begin(), list.end(),
                         CPresetManager::CPresetCompare(sFieldsNames[static_cast<std::size_t>(sortKey)], direction));
        return list;
    };

    for (int step = 0; step < 1500; ++step)
    {
        const int fields[] = {1, 2, 3, 4, 5};
        const int field = fields[random() % 5];
        switch (random() % 8)
        {
            case 0:
            case 1:
            {
                // Only 60 ids for 1500 steps, so taking over an id that is in use happens often.
                const std::string id = "P" + std::to_string(random() % 60);
                CQPreset* p = makePreset(id, {{"preset_name", pick().toStdString()}, {"preset_type", pick().toStdString()},
                                              {"preset_cat", pick().toStdString()}});
                // The old preset goes to its new owner before its entry is overwritten; afterwards
                // no pointer to it would be left.
                if (held.count(id))
                    letGo.emplace_back(held[id]);
                held[id] = p;
                db.addPreset(p, false);
                break;
            }
            case 2:
                if (!held.empty())
                {
                    // The preset leaves the database before it is deleted. Its map entry may go
                    // last, since erasing by iterator doesn't look at the preset.
                    auto it = std::next(held.begin(), static_cast<long>(random() % held.size()));
                    db.removePreset(it->second, false);
                    delete it->second;
                    held.erase(it);
                }
                break;
            case 3:
            case 4:
                if (!held.empty())
                    db.setAttribute(std::next(held.begin(), static_cast<long>(random() % held.size()))->second, field, pick());
                break;
            case 5:
                // Half of the calls pass an empty value, which takes out all values of the field;
                // the others name a value that the preset may not have.
                if (!held.empty())
                    db.removeAttribute(std::next(held.begin(), static_cast<long>(random() % held.size()))->second, field,
                                       random() % 2 ? juce::String() : pick());
                break;
            case 6:
            {
                const juce::String name = sFieldsNames[static_cast<std::size_t>(field)];
                const juce::String value = pick();
                const bool on = random() % 3 != 0;
                db.setFilter(name, value, on);
                // Switching off counts too: filtering stays active with no filter left until
                // resetFilters is called.
                filterActive = true;
                // Switching on adds another copy of the pair even if it is there already, and
                // switching off erases every copy, as the database does.
                if (on)
                    filters.emplace(name, value);
                else
                    for (auto it = filters.begin(); it != filters.end();)
                        it = it->first == name && it->second == value ? filters.erase(it) : std::next(it);
                if (random() % 10 == 0)
                {
                    db.resetFilters();
                    filters.clear();
                    filterActive = false;
                }
                break;
            }
            case 7:
                db.sortBy(field);
                // Uses the previous key, so it must stay ahead of the assignment below; the other
                // way round every sort would look like a repeat and flip.
                sortDirection = field == sortKey ? -sortDirection : 1;
                sortKey = field;
                break;
        }
        // The list is queried on steps 0, 3, 6 and so on. Up to three changes therefore pile up
        // before the database has to bring its list up to date.
        if (step % 3 != 0)
            continue;
        std::vector<CQPreset*> actual;
        for (int i = 0; i < db.getNumPreset(); ++i)
            actual.push_back(db.getPreset(i));
        ASSERT_EQ(actual, expected()) << "step " << step;
    }
}

// --- filters ------------------------------------------------------------------

struct FilterCase
{
    const char* name;
    // Pairs of field and value, each switched on in turn before the list is read.
    std::vector<std::pair<std::string, std::string>> filters;
    std::vector<std::string> expected;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// Five presets whose names run from 1 to 5 in id order, so the expected lists read the same by
// name and by id. P4 has no category, and P5 is the only favourite.
class PresetDatabaseFilter : public PresetDatabase, public ::testing::WithParamInterface<FilterCase>
{
protected:
    void SetUp() override
    {
        // Registers the listener first; the additions after it are silent, so a test still starts
        // with no messages waiting.
        PresetDatabase::SetUp();
        add("P1", {{"preset_type", "Bass"}, {"preset_cat", "Dark"}, {"preset_name", "1"}});
        add("P2", {{"preset_type", "Pad"}, {"preset_cat", "Dark"}, {"preset_cat", "Soft"}, {"preset_name", "2"}});
        add("P3", {{"preset_type", "Lead"}, {"preset_cat", "Soft"}, {"preset_name", "3"}});
        add("P4", {{"preset_type", "Bass"}, {"preset_name", "4"}});
        add("P5", {{"preset_type", "Pad"}, {"preset_cat", "Bright"}, {"preset_name", "5"}, {"favourite", "yes"}});
    }
};

TEST_P(PresetDatabaseFilter, Selects)
{
    for (const auto& [field, value] : GetParam().filters)
        db.setFilter(field, value, true);
    EXPECT_EQ(resultIds(db), GetParam().expected);
}

// Bass or Pad keeps P1, P2, P4 and P5; adding Dark drops P4, which has no category, and P5, which
// is Bright. Soft finds P2 although it is that preset's second category. A known field with a
// value nobody has empties the list, while an unknown field is passed over. Filter values match
// exactly, case included, unlike the sort order.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetDatabaseFilter,
    ::testing::Values(
        FilterCase{"ValuesOfOneFieldCombineWithOr", {{"preset_type", "Bass"}, {"preset_type", "Pad"}}, {"P1", "P2", "P4", "P5"}},
        FilterCase{"FieldsCombineWithAnd", {{"preset_type", "Bass"}, {"preset_type", "Pad"}, {"preset_cat", "Dark"}}, {"P1", "P2"}},
        FilterCase{"AnyOfSeveralValuesMatches", {{"preset_cat", "Soft"}}, {"P2", "P3"}},
        FilterCase{"UnknownFieldRestrictsNothing", {{"colour", "red"}}, {"P1", "P2", "P3", "P4", "P5"}},
        FilterCase{"ValueNobodyHasSelectsNothing", {{"preset_type", "Organ"}}, {}},
        FilterCase{"CaseMatters", {{"preset_type", "bass"}}, {}},
        FilterCase{"FavouriteButton", {{"favourite", "yes"}}, {"P5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lead is switched on twice and off once, and that single call has to bring back all five presets.
// If just one copy were erased, the list would still hold P3 alone.
TEST_F(PresetDatabaseFilter, PairsAddUpAndOffRemovesEveryCopy)
{
    db.setFilter("preset_type", "Lead", true);
    db.setFilter("preset_type", "Lead", true);
    EXPECT_TRUE(db.isFilterOn("preset_type", "Lead"));
    EXPECT_FALSE(db.isFilterOn("preset_type", "Bass"));
    EXPECT_EQ(resultIds(db), (std::vector<std::string>{"P3"}));
    db.setFilter("preset_type", "Lead", false);
    EXPECT_FALSE(db.isFilterOn("preset_type", "Lead"));
    EXPECT_EQ(db.getNumPreset(), 5);
    // One message for each setFilter call, including the second one that changed nothing in the
    // list; the queries in between post none.
    EXPECT_EQ(delivered(), (std::vector<Delivered>(3, {0, 0, 0, nullptr})));
    db.resetFilters();
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{0, 0, 0, nullptr}}));
}

// A value is available when a preset in the current result list has it. With the Bass filter that
// means P1 and P4, so Dark is available through P1, and Pad and Soft are not.
TEST_F(PresetDatabaseFilter, ValueAvailabilityFollowsTheFilterState)
{
    EXPECT_TRUE(db.isValueAvailable("preset_type", "Organ")) << "no filter set yet";
    db.setFilter("preset_type", "Bass", true);
    EXPECT_TRUE(db.isValueAvailable("preset_type", "Bass"));
    EXPECT_FALSE(db.isValueAvailable("preset_type", "Pad")) << "no Pad preset in the result";
    EXPECT_TRUE(db.isValueAvailable("preset_cat", "Dark"));
    EXPECT_FALSE(db.isValueAvailable("preset_cat", "Soft"));
    EXPECT_FALSE(db.isValueAvailable("colour", "red"));

    db.setFilter("preset_type", "Bass", false);
    EXPECT_EQ(db.getNumPreset(), 5);
    EXPECT_TRUE(db.isValueAvailable("preset_type", "Pad")) << "the last filter is off, but filtering still answers";
    // All five presets are back in the list, but none of them is an Organ, and filtering is still
    // active. Only resetFilters returns to the state where every value counts as available.
    EXPECT_FALSE(db.isValueAvailable("preset_type", "Organ"));

    db.resetFilters();
    EXPECT_TRUE(db.isValueAvailable("preset_type", "Organ"));
}

TEST_F(PresetDatabaseFilter, ValuesForAFieldCoverTheWholeDatabase)
{
    // Leaves P3 alone in the result list, yet the values below come from all five presets.
    db.setFilter("preset_type", "Lead", true);
    EXPECT_EQ(db.getValuesForField("preset_type"), (std::set<juce::String>{"Bass", "Lead", "Pad"}));
    EXPECT_EQ(db.getValuesForField("preset_cat"), (std::set<juce::String>{"Bright", "Dark", "Soft"}));
    EXPECT_TRUE(db.getValuesForField("preset_sdesigner").empty());
    EXPECT_TRUE(db.getValuesForField("colour").empty());
    // P3 was the only Lead, and setting a single-valued field replaces its value, so Lead has to
    // disappear from the values as Organ comes in.
    db.setAttribute(db.getPresetById("P3"), voc::kPresetType, "Organ");
    EXPECT_EQ(db.getValuesForField("preset_type"), (std::set<juce::String>{"Bass", "Organ", "Pad"}));
}

// --- attributes ---------------------------------------------------------------

TEST_F(PresetDatabaseFilter, OutOfRangeIndexesGiveNothing)
{
    // Both ends are tried: -1, and the count itself, which is one past the last valid index.
    EXPECT_EQ(db.getPreset(-1), nullptr);
    EXPECT_EQ(db.getPreset(db.getNumPreset()), nullptr);
    EXPECT_EQ(db.getAttribute(-1, 3), juce::String());
    EXPECT_EQ(db.getAttribute(0, 99), juce::String());
    // There are five presets, so index 5 is outside the list, even though the last one at index 4
    // is a Pad.
    EXPECT_FALSE(db.isAttribute(5, "preset_type", "Pad"));
    EXPECT_EQ(db.getIndiceForPreset(nullptr), -1);
    db.setAttribute(5, 1, "Pad");
    db.removeAttribute(-1, 1, "");
    db.setAttribute(nullptr, 1, "Pad");
    db.removeAttribute(static_cast<CQPreset*>(nullptr), 1, "");
    // Edits with an index outside the list or a null preset are ignored completely, so they post
    // no message either.
    EXPECT_TRUE(delivered().empty());
    EXPECT_EQ(db.getPresetById("nope"), nullptr);
}

// Type holds one value, so setting it replaces Bass. Category holds several, so setting it
// appends, repeats included, and removing a named value takes out one copy: Dark, Soft, Soft
// becomes Dark, Soft. Removing an empty value clears the field.
TEST_F(PresetDatabaseFilter, SetAttributeReplacesSingleValuesAndAddsToSeveral)
{
    CQPreset* p1 = db.getPresetById("P1");
    db.setAttribute(p1, voc::kPresetType, "Pad");
    EXPECT_EQ(p1->getAttributes("preset_type"), (std::list<juce::String>{"Pad"}));
    db.setAttribute(p1, voc::kPresetCat, "Soft");
    db.setAttribute(p1, voc::kPresetCat, "Soft");
    EXPECT_EQ(p1->getAttributes("preset_cat"), (std::list<juce::String>{"Dark", "Soft", "Soft"}));
    db.removeAttribute(p1, voc::kPresetCat, "Soft");
    EXPECT_EQ(p1->getAttributes("preset_cat"), (std::list<juce::String>{"Dark", "Soft"}));
    db.removeAttribute(p1, voc::kPresetCat, "");
    EXPECT_TRUE(p1->getAttributes("preset_cat").empty());
    // Each edit posts its own message with the field number and the preset: one for type, field 1,
    // and four for category, field 2.
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{1, 0, 1, p1}, {1, 0, 2, p1}, {1, 0, 2, p1}, {1, 0, 2, p1}, {1, 0, 2, p1}}));

    // P1 was a Bass when it was added, so finding it under Pad shows that edits reach the filters.
    db.setFilter("preset_type", "Pad", true);
    EXPECT_EQ(resultIds(db), (std::vector<std::string>{"P1", "P2", "P5"})) << "the index follows the change";
}

TEST_F(PresetDatabaseFilter, FavouriteFieldKeepsTheFavouriteSet)
{
    CQPreset* p2 = db.getPresetById("P2");
    // Writing "yes" to this field puts the id into the favourite set, and "no" takes it out again
    // while the attribute itself stays on the preset.
    db.setAttribute(p2, voc::kFavourite, "yes");
    EXPECT_EQ(db.getFavoriteIds(), (std::set<std::string>{"P2"}));
    db.setAttribute(p2, voc::kFavourite, "no");
    EXPECT_TRUE(db.getFavoriteIds().empty());
    EXPECT_EQ(p2->getAttributes("favourite"), (std::list<juce::String>{"no"}));
}

TEST_F(PresetDatabaseFilter, IndexOperationsUseTheListAsLastComputed)
{
    // Also computes the list, on which the calls by index below depend.
    ASSERT_EQ(db.getNumPreset(), 5);
    EXPECT_EQ(db.getAttribute(0, voc::kPresetName), juce::String("1"));
    // Name is already the sort key, so this flips it to descending. Index 0 still means P1 for
    // attribute reads and edits until a query such as getPreset recomputes the list and puts P5
    // there.
    db.sortBy(voc::kPresetName); // now descending, not recomputed yet
    EXPECT_EQ(db.getAttribute(0, voc::kPresetName), juce::String("1"));
    db.setAttribute(0, voc::kPresetDesigner, "Ann");
    EXPECT_EQ(db.getPresetById("P1")->getAttribute("preset_sdesigner"), juce::String("Ann"));
    EXPECT_TRUE(db.isAttribute(0, "preset_sdesigner", "Ann"));
    EXPECT_EQ(db.getPreset(0)->mIds, "P5") << "a refreshing query sees the new order";
}

// --- adding and removing ------------------------------------------------------

TEST_F(PresetDatabase, AddingUnderATakenIdReplacesWithoutDeleting)
{
    CQPreset* p = add("X", {{"preset_name", "old"}});
    // The replaced preset passes back to the caller, who has to delete it; the new one belongs to
    // the database.
    std::unique_ptr<CQPreset> let(p);
    CQPreset* q = makePreset("X", {{"preset_name", "new"}});
    db.addPreset(q, true);
    EXPECT_EQ(db.getPresetById("X"), q);
    EXPECT_EQ(db.getNumPreset(), 1);
    EXPECT_EQ(p->getAttribute("preset_name"), juce::String("old")) << "still alive: the caller's";
    // The single message comes from the addition with true; the first preset was added silently.
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{4, 0, 0, nullptr}}));
}

TEST_F(PresetDatabase, APresetIsHeldOnceEvenWhenAddedAgainUnderANewId)
{
    CQPreset* p = add("U1", {{"preset_name", "a"}}, true);
    // The new id must be one the database doesn't use yet, hence the argument. The database still
    // has the preset under U1 at this point; adding it again has to drop that entry, or the same
    // preset would be held twice and deleted twice.
    p->changeUniqueId(db.uniqueIdInUse());
    db.addPreset(p, false);
    db.addPreset(p, false);
    EXPECT_EQ(db.getNumPreset(), 1);
    EXPECT_EQ(db.getPresetById("U1"), nullptr);
    EXPECT_EQ(db.getPresetById(p->mIds), p);
} // the database deletes p once

TEST_F(PresetDatabase, RemovedPresetIsGoneAtOnceAndLeftToTheCaller)
{
    add("A", {{"preset_name", "a"}});
    CQPreset* b = add("B", {{"preset_name", "b"}});
    // Computes the list while B is still in it, so the checks below show that the removal reaches
    // a list that was already built.
    ASSERT_EQ(db.getNumPreset(), 2);
    db.removePreset(b, true);
    EXPECT_EQ(db.getPresetById("B"), nullptr);
    EXPECT_EQ(db.getNumPreset(), 1);
    EXPECT_EQ(db.getIndiceForPreset(b), -1);
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{5, 0, 0, nullptr}}));
    delete b;
    // Removing null is ignored and posts nothing, even though a message is asked for.
    db.removePreset(nullptr, true);
    EXPECT_TRUE(delivered().empty());
}

TEST_F(PresetDatabase, RemovedAndDeletedPresetIsNeverHandedOut)
{
    CQPreset* a = add("A", {{"preset_name", "a"}}, true);
    add("B", {{"preset_name", "b"}});
    // By name, a is at index 0. No refreshing query follows until the end of the test, so the
    // calls by index below meet the entry that the removal has emptied.
    ASSERT_EQ(db.getNumPreset(), 2); // the list as last computed holds a at 0
    db.setAttribute(a, voc::kPresetName, "renamed"); // posts (1, 0, 3, a)
    db.setCurrentPreset(a);                          // posts (3, 0, 0, a)
    db.removePreset(a, false);
    delete a;
    // The stale list no longer points at it; pending messages arrive without it.
    EXPECT_EQ(db.getAttribute(0, voc::kPresetName), juce::String());
    EXPECT_FALSE(db.isAttribute(0, "preset_name", "renamed"));
    db.setAttribute(0, voc::kPresetName, "x");
    // Both messages posted for the preset still arrive, with null in its place. The setAttribute
    // call on the emptied index added no third one.
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{1, 0, 3, nullptr}, {3, 0, 0, nullptr}}));
    EXPECT_EQ(resultIds(db), (std::vector<std::string>{"B"}));
}

// Setting the current preset is announced for null as well. Saving is announced for the user
// preset alone; the calls with a factory preset and with null post nothing.
TEST_F(PresetDatabase, CurrentPresetAndSavedPresetAnnouncements)
{
    CQPreset* factory = add("F1", {{"preset_name", "f"}});
    CQPreset* user = add("U1", {{"preset_name", "u"}}, true);
    db.setCurrentPreset(user);
    db.setCurrentPreset(nullptr);
    // Changes a parameter first, so that saving has something to store; afterwards the preset must
    // no longer count as modified and its XML must have a paramsnap child.
    user->setParameter(2, 0.5f);
    db.savePreset(user);
    EXPECT_FALSE(user->mModified);
    EXPECT_NE(user->mXml.getChildByName("paramsnap"), nullptr);
    db.savePreset(factory);
    db.savePreset(nullptr);
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{3, 0, 0, user}, {3, 0, 0, nullptr}, {7, 1, 0, user}}));
}

// --- delivery -----------------------------------------------------------------

TEST_F(PresetDatabase, DeliveryUsesTheListenersOfDeliveryTime)
{
    Recorder late, early, twice;
    db.addPresetManagerListener(&early);
    db.addPresetManagerListener(&twice);
    db.addPresetManagerListener(&twice);
    // One message is posted while early and twice are registered and late is not. The listeners
    // are looked up on delivery, so late receives it, early doesn't, and twice is called once in
    // spite of being added twice.
    db.resetFilters();
    db.addPresetManagerListener(&late); // after posting, before delivery
    db.removePresetManagerListener(&early);
    deliverPendingMessages();
    EXPECT_EQ(late.got.size(), 1u);
    EXPECT_TRUE(early.got.empty());
    EXPECT_EQ(twice.got.size(), 1u);
}

TEST_F(PresetDatabase, ListenersAreCalledInAddressOrderAndMaySkipOthers)
{
    // Elements of an array have rising addresses, so the expected call order is simply the index
    // order.
    Recorder pool[3];
    std::vector<const Recorder*> order;
    for (auto& r : pool)
    {
        r.onMessage = [&order, &r](const Delivered&) { order.push_back(&r); };
        db.addPresetManagerListener(&r);
    }
    db.removePresetManagerListener(&listener);
    // The first listener removes the third in the middle of the delivery. The third must then be
    // passed over for this very message, not just from the next one on.
    pool[0].onMessage = [&](const Delivered&) { order.push_back(&pool[0]); db.removePresetManagerListener(&pool[2]); };
    db.resetFilters();
    deliverPendingMessages();
    EXPECT_EQ(order, (std::vector<const Recorder*>{&pool[0], &pool[1]}));
}

// Uses a database of its own, because the fixture's one outlives the test body. It is gone when
// the queue runs, while the listener is still alive to show that nothing arrived.
TEST(PresetDatabaseLifetime, MessagesToADeletedDatabaseAreDropped)
{
    Recorder listener;
    {
        CPresetManager db;
        db.addPresetManagerListener(&listener);
        db.resetFilters();
        db.sortBy(1);
    }
    deliverPendingMessages();
    EXPECT_TRUE(listener.got.empty());
}

// --- lazy work ----------------------------------------------------------------

TEST_F(PresetDatabase, LoadingAddsWithoutMessagesOrRebuildsAndTheFirstQueryBuildsOnce)
{
    std::vector<std::string> presets;
    // Types go round in a cycle of twelve, and the names n0 to n999 sort as text, which still puts
    // n999 last.
    for (int i = 0; i < 1000; ++i)
        presets.push_back(presetXml("F" + std::to_string(i), {{"preset_type", voc::kTypes[1 + i % 12]}, {"preset_name", "n" + std::to_string(i)}}));
    const auto list = listDocument("PresetList", presets);
    db.load(list.get());
    // Loading alone must not build anything; the first query below does the work for all 1000
    // presets at once.
    EXPECT_EQ(db.getIndexBuildCount(), 0);
    EXPECT_EQ(db.getResultBuildCount(), 0);
    EXPECT_TRUE(delivered().empty());

    EXPECT_EQ(db.getNumPreset(), 1000);
    EXPECT_EQ(db.getPreset(999)->mIds, "F999");
    CQPreset* f5 = db.getPresetById("F5");
    EXPECT_EQ(db.getPreset(db.getIndiceForPreset(f5)), f5);
    EXPECT_EQ(db.getIndexBuildCount(), 1);
    EXPECT_EQ(db.getResultBuildCount(), 1);

    db.setFilter("preset_type", "Bass", true);
    db.setFilter("preset_type", "Pad", true);
    db.sortBy(1);
    // 1000 presets over twelve types make 83 each, with 4 left over for the first four types. Bass
    // and Pad are both among those four, so 84 and 84 give 168.
    EXPECT_EQ(db.getNumPreset(), 168);
    EXPECT_EQ(db.getIndexBuildCount(), 1) << "filters and sorting leave the index alone";
    EXPECT_EQ(db.getResultBuildCount(), 2) << "one rebuild for the burst";
}

// --- preset lists -------------------------------------------------------------

TEST_F(PresetDatabase, LoadReadsFactoryAndUserListsAndRefusesOthers)
{
    // The root tag decides how the presets come in: PresetList makes factory presets,
    // TessmoorUserPresets user presets. A bank, which is read by importing, and a tag in the wrong
    // case are refused, and null is ignored.
    db.load(listDocument("PresetList", {presetXml("F1", {{"preset_name", "f"}})}).get());
    db.load(listDocument("TessmoorUserPresets", {presetXml("U1", {{"preset_name", "u"}})}).get());
    db.load(listDocument("TessmoorBank", {presetXml("B1", {})}).get());
    db.load(listDocument("presetlist", {presetXml("B2", {})}).get());
    db.load(nullptr);
    ASSERT_EQ(resultIds(db), (std::vector<std::string>{"F1", "U1"}));
    EXPECT_FALSE(db.getPresetById("F1")->mIsUser);
    EXPECT_EQ(db.getPresetById("F1")->getAttribute("preset_user"), juce::String("no"));
    EXPECT_TRUE(db.getPresetById("U1")->mIsUser);
    EXPECT_TRUE(delivered().empty());
}

TEST_F(PresetDatabase, PresetsWithALoadErrorAreReportedAndDropped)
{
    const auto list = listDocument("TessmoorUserPresets", {
        presetXml("U1", {}), "<Preset><PresetId ids=\"U2\"/><Parameter param2=\"4\"/></Preset>", presetXml("U3", {}),
        "<NotAPreset/>"});
    ::testing::internal::CaptureStdout();
    // Only U2 leads to an error line; the presets after it are still loaded, and the element with
    // a foreign tag is passed over in silence.
    db.load(list.get());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error -5 loading preset \n");
    EXPECT_EQ(resultIds(db), (std::vector<std::string>{"U1", "U3"}));
}

TEST_F(PresetDatabase, SaveWritesUserPresetsAsTheyAreNow)
{
    {
        // The caller owns the returned element, so each result goes into a unique_ptr. Without
        // user presets the root element is still written, with no children.
        const std::unique_ptr<juce::XmlElement> empty(db.save(-1, false, 0));
        EXPECT_EQ(lumvane::xml::toSingleLineText(*empty), juce::String("<TessmoorUserPresets/>"));
    }
    add("F1", {{"preset_name", "factory"}});
    // Added before U1, to show that the file follows the ids and not the order of adding.
    CQPreset* u2 = add("U2", {{"preset_name", "Second"}}, true);
    add("U1", {{"preset_name", "First"}}, true);
    db.setAttribute(u2, voc::kPresetName, "Renamed"); // never saved through savePreset

    const std::unique_ptr<juce::XmlElement> users(db.save(-1, false, 0));
    ASSERT_TRUE(users->hasTagName("TessmoorUserPresets"));
    ASSERT_EQ(users->getNumChildElements(), 2);
    EXPECT_EQ(users->getChildElement(0)->getChildByName("PresetId")->getStringAttribute("ids"), juce::String("U1"));
    EXPECT_EQ(users->getChildElement(1)->getChildByName("PresetId")->getStringAttribute("ids"), juce::String("U2"));
    EXPECT_NE(lumvane::xml::toSingleLineText(*users->getChildElement(1)).indexOf("preset_name=\"Renamed\""), -1)
        << "an edit is saved without a separate save";
    // The second argument changes the root tag only: the same two user presets are written, and F1
    // is still left out.
    const std::unique_ptr<juce::XmlElement> asFactory(db.save(-1, true, 0));
    EXPECT_TRUE(asFactory->hasTagName("PresetList"));
    EXPECT_EQ(asFactory->getNumChildElements(), 2);

    // Written and loaded again, the user presets come back as they were.
    CPresetManager other;
    // A second database gives an independent reading of the document; equal attributes mean that
    // nothing was lost or added on the way, the new name included.
    other.load(users.get());
    ASSERT_EQ(other.getNumPreset(), 2);
    EXPECT_EQ(other.getPresetById("U2")->mAttributes, u2->mAttributes);
}

TEST_F(PresetDatabase, FavouritesAreWrittenInIdOrderAndReadBackOnce)
{
    add("U2", {}, true);
    add("F10", {});
    add("F9", {});
    add("F1", {});
    {
        // F10 is listed twice and must still get a single "yes", and an id that no preset has is
        // left out of the set.
        const auto fav = parse("<FavPreset 0=\"U2\" 1=\"F10\" 2=\"F9\" 3=\"F10\" 4=\"gone\"/>");
        db.loadFavorites(fav.get());
    }
    EXPECT_EQ(db.getFavoriteIds(), (std::set<std::string>{"F10", "F9", "U2"}));
    EXPECT_EQ(db.getPresetById("F10")->getAttributes("favourite"), (std::list<juce::String>{"yes"}));
    EXPECT_EQ(db.getPresetById("F1")->getAttribute("favourite"), juce::String());

    const std::unique_ptr<juce::XmlElement> saved(db.saveFavorites());
    // The ids are compared as text, so F10 comes before F9, and the entries are numbered afresh
    // from 0 whatever their numbers were when read.
    EXPECT_EQ(lumvane::xml::toSingleLineText(*saved), juce::String("<FavPreset 0=\"F10\" 1=\"F9\" 2=\"U2\"/>"));

    // A favourite removed from the database stays in the set and is written.
    CQPreset* u2 = db.getPresetById("U2");
    db.removePreset(u2, false);
    delete u2;
    const std::unique_ptr<juce::XmlElement> again(db.saveFavorites());
    EXPECT_EQ(again->getStringAttribute("2"), juce::String("U2"));

    // A foreign tag and null leave the favourites alone but are announced like a proper load,
    // which makes three messages for three calls.
    db.loadFavorites(parse("<TmPreferredPresets/>").get());
    db.loadFavorites(nullptr);
    EXPECT_EQ(delivered(), (std::vector<Delivered>(3, {1, 0, 0, nullptr})));
}

TEST_F(PresetDatabase, FavouritesLoadedAfterTheFirstQueryReachTheFilters)
{
    add("A", {});
    add("B", {});
    // Builds the index before any favourite is known. Loading them afterwards has to update it, or
    // the filter below would find nothing.
    EXPECT_EQ(db.getNumPreset(), 2);
    db.loadFavorites(parse("<FavPreset 0=\"B\"/>").get());
    db.setFilter("favourite", "yes", true);
    EXPECT_EQ(resultIds(db), (std::vector<std::string>{"B"}));
}

TEST_F(PresetDatabase, ExportHoldsTheUserPresetsOfTheResultListInOrder)
{
    add("F1", {{"preset_type", "Bass"}, {"preset_name", "f"}});
    CQPreset* z = add("U1", {{"preset_type", "Pad"}, {"preset_name", "Zed"}}, true);
    add("U2", {{"preset_type", "Pad"}, {"preset_name", "Amy"}}, true);
    add("U3", {{"preset_type", "Lead"}, {"preset_name", "Bob"}}, true);

    // Keeps F1 alone. As a factory preset it isn't exported, and with no preset to write the
    // result is null instead of an empty bank.
    db.setFilter("preset_type", "Bass", true);
    EXPECT_EQ(db.exportPresets(), nullptr) << "only factory presets in the list";

    db.resetFilters();
    db.setFilter("preset_type", "Pad", true);
    db.setFilter("preset_type", "Bass", true);
    // The list is now U2 "Amy", U1 "Cy" and F1 "f". The export drops F1 as a factory preset and
    // keeps the order of the other two, so U2 comes before U1, unlike in a saved file, which goes
    // by id.
    db.setAttribute(z, voc::kPresetName, "Cy");
    const std::unique_ptr<juce::XmlElement> bank(db.exportPresets());
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->hasTagName("TessmoorBank"));
    ASSERT_EQ(bank->getNumChildElements(), 2);
    EXPECT_EQ(bank->getChildElement(0)->getChildByName("PresetId")->getStringAttribute("ids"), juce::String("U2"));
    EXPECT_EQ(bank->getChildElement(1)->getChildByName("PresetId")->getStringAttribute("ids"), juce::String("U1"));
    EXPECT_NE(lumvane::xml::toSingleLineText(*bank->getChildElement(1)).indexOf("preset_name=\"Cy\""), -1);
}

// --- import -------------------------------------------------------------------

struct ImportCase
{
    const char* name;
    std::vector<std::string> bank;   // preset elements
    std::deque<int> answers;         // button indexes: 0 Duplicate, 1 Replace, 2 Skip, -1 Escape
    // How many dialogs the import may open. One answer has to serve for all later clashes in the
    // same document.
    std::size_t questions;
    std::vector<std::pair<std::string, std::string>> expected; // unique id (or prefix*) and name, in id order
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// Starts with three user presets, U1 to U3, so a bank that uses one of these ids causes a clash.
class PresetDatabaseImport : public PresetDatabase, public ::testing::WithParamInterface<ImportCase>
{
protected:
    void SetUp() override
    {
        PresetDatabase::SetUp();
        add("U1", {{"preset_name", "one"}}, true);
        add("U2", {{"preset_name", "two"}}, true);
        add("U3", {{"preset_name", "three"}}, true);
    }
    // A member, so that it outlives the ScopedDialogs object which each test creates on top of it.
    testing_support::ScriptedDialogs dialogs;
};

TEST_P(PresetDatabaseImport, SettlesTakenIds)
{
    const ImportCase& c = GetParam();
    const platform::dialogs::ScopedDialogs scope(dialogs);
    dialogs.alertAnswers = c.answers;
    const FrozenClock clock(4200000000000); // every duplicate is made in the same millisecond

    const auto document = listDocument("TessmoorBank", c.bank);
    EXPECT_EQ(db.importPresets(document.get()), 0);
    EXPECT_EQ(dialogs.alerts.size(), c.questions);
    // A whole import gives one message, however many presets it brings in. This has to be read
    // before the sortBy call below, which posts a message of its own.
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{8, 0, 0, nullptr}}));

    std::vector<std::pair<std::string, std::string>> actual;
    db.sortBy(voc::kPresetUser); // any key; read in unique-id order below
    std::vector<CQPreset*> all;
    for (int i = 0; i < db.getNumPreset(); ++i)
        all.push_back(db.getPreset(i));
    // The result list follows the sort key, while the expected pairs are given in id order.
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->mIds < b->mIds; });
    for (const CQPreset* p : all)
    {
        EXPECT_TRUE(p->mIsUser);
        actual.push_back({p->mIds, p->getAttribute("preset_name").toStdString()});
    }
    ASSERT_EQ(actual.size(), c.expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        const std::string& id = c.expected[i].first;
        // A trailing star asks for a prefix match: rfind limited to position 0 returns 0 exactly
        // when the id begins with the text before the star.
        if (!id.empty() && id.back() == '*')
            EXPECT_EQ(actual[i].first.rfind(id.substr(0, id.size() - 1), 0), 0u) << actual[i].first;
        else
            EXPECT_EQ(actual[i].first, id);
        EXPECT_EQ(actual[i].second, c.expected[i].second);
    }
}

// With Replace, the answer given for U1 also covers U2 and U3, so there is one question for three
// clashes. A duplicate gets a new id from the 5, the clock's time and the 6 given to presetXml,
// and "dup" after its name; as the clock stands still, the second takes the next millisecond,
// ending in 1 instead of 0. Escape works like Skip. U5 is new to the database but comes twice in
// its document, so the second one clashes with the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetDatabaseImport,
    ::testing::Values(
        ImportCase{"NewIdsNeedNoQuestion",
                   {presetXml("U7", {{"preset_name", "seven"}}), presetXml("U8", {{"preset_name", "eight"}})}, {}, 0,
                   {{"U1", "one"}, {"U2", "two"}, {"U3", "three"}, {"U7", "seven"}, {"U8", "eight"}}},
        ImportCase{"ReplaceAsksOnceAndKeepsReplacing",
                   {presetXml("U1", {{"preset_name", "one'"}}), presetXml("U2", {{"preset_name", "two'"}}),
                    presetXml("U9", {{"preset_name", "nine"}}), presetXml("U3", {{"preset_name", "three'"}})},
                   {1}, 1, {{"U1", "one'"}, {"U2", "two'"}, {"U3", "three'"}, {"U9", "nine"}}},
        ImportCase{"DuplicateKeepsBothEvenInOneMillisecond",
                   {presetXml("U1", {{"preset_name", "a"}}, 5, 6), presetXml("U1", {{"preset_name", "b"}}, 5, 6)},
                   {0}, 1,
                   {{"U1", "one"}, {"U2", "two"}, {"U3", "three"},
                    {"U54200000000000" "6", "a dup"}, {"U54200000000001" "6", "b dup"}}},
        ImportCase{"SkipDropsOnlyTheClashes",
                   {presetXml("U2", {{"preset_name", "two'"}}), presetXml("U6", {{"preset_name", "six"}}),
                    presetXml("U3", {{"preset_name", "three'"}})},
                   {2}, 1, {{"U1", "one"}, {"U2", "two"}, {"U3", "three"}, {"U6", "six"}}},
        ImportCase{"EscapeSkips",
                   {presetXml("U2", {{"preset_name", "two'"}})}, {-1}, 1, {{"U1", "one"}, {"U2", "two"}, {"U3", "three"}}},
        ImportCase{"ClashWithinTheDocumentIsAskedToo",
                   {presetXml("U5", {{"preset_name", "five"}}), presetXml("U5", {{"preset_name", "five'"}})},
                   {1}, 1, {{"U1", "one"}, {"U2", "two"}, {"U3", "three"}, {"U5", "five'"}}},
        ImportCase{"BrokenPresetIsDroppedTheRestImported",
                   {"<Preset><PresetId ids=\"U4\"/><Parameter/></Preset>", presetXml("U5", {{"preset_name", "five"}}),
                    "<Other/>"},
                   {}, 0, {{"U1", "one"}, {"U2", "two"}, {"U3", "three"}, {"U5", "five"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetDatabaseImport, QuestionWordingAndMessagesDuringIt)
{
    const platform::dialogs::ScopedDialogs scope(dialogs);
    dialogs.alertAnswers = {1};
    // Leaves a message waiting in the queue, to be delivered while the question is open.
    db.resetFilters(); // posted before the import
    std::size_t deliveredDuringQuestion = 0;
    // Stands in for a real modal loop, which keeps handling messages. The count is taken at that
    // moment: it must be 1, the filter message, because the import announces itself only later.
    dialogs.duringModalLoop = [&] { deliverPendingMessages(); deliveredDuringQuestion = listener.got.size(); };

    ::testing::internal::CaptureStdout();
    // The broken U9 is reported and dropped without a question, so the one dialog comes from the
    // clash on U1.
    const auto document = listDocument("TessmoorBank", {"<Preset><PresetId ids=\"U9\"/><Parameter param2=\"1\"/></Preset>",
                                                        presetXml("U1", {{"preset_name", "one'"}})});
    EXPECT_EQ(db.importPresets(document.get()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error -5 importing preset \n");

    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const auto& alert = dialogs.alerts[0];
    EXPECT_EQ(alert.icon, platform::dialogs::Icon::question);
    EXPECT_EQ(alert.title, juce::String("Import presets"));
    EXPECT_EQ(alert.message, juce::String("Some presets already exists in the database. What would you like to do with them ? "));
    EXPECT_EQ(alert.buttons, juce::StringArray({"Duplicate", "Replace", "Skip"}));
    EXPECT_EQ(deliveredDuringQuestion, 1u) << "the modal loop delivers what was posted before";
    EXPECT_EQ(db.getPresetById("U1")->getAttribute("preset_name"), juce::String("one'"));
}

TEST_F(PresetDatabaseImport, ReplacedPresetOutlivesTheImport)
{
    const platform::dialogs::ScopedDialogs scope(dialogs);
    dialogs.alertAnswers = {1};
    // Points at the very object that is about to be replaced. Unlike addPreset, which leaves a
    // displaced preset to the caller, the import keeps it alive inside the database, so this
    // pointer can still be read afterwards though the preset is in no list.
    const CQPreset* current = db.getPresetById("U2"); // as the player holds its current preset
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(db.importPresets(listDocument("TessmoorBank", {presetXml("U2", {{"preset_name", "two'"}})}).get()), 0);
    EXPECT_NE(db.getPresetById("U2"), current);
    EXPECT_EQ(db.getIndiceForPreset(const_cast<CQPreset*>(current)), -1);
    EXPECT_EQ(current->getAttribute("preset_name"), juce::String("two")) << "kept until the database goes";
}

TEST_F(PresetDatabaseImport, ForeignOrMissingDocumentsChangeNothing)
{
    const platform::dialogs::ScopedDialogs scope(dialogs);
    // Each refused document returns -1 before any dialog, change or message. The tag must match
    // exactly, so a list of user presets and a bank tag in lower case are both turned away.
    EXPECT_EQ(db.importPresets(nullptr), -1);
    EXPECT_EQ(db.importPresets(listDocument("TessmoorUserPresets", {presetXml("U7", {})}).get()), -1);
    EXPECT_EQ(db.importPresets(listDocument("tessmoorbank", {presetXml("U8", {})}).get()), -1);
    EXPECT_EQ(db.getNumPreset(), 3);
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(delivered().empty());
}

} // namespace
