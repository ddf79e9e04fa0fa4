// The database's index kept up to date across bursts of changes between
// queries: bursts long enough to be taken from scratch, values that no preset
// uses any more, value lists edited again and again, new values placed among
// many known ones, presets changed directly and added again. After every burst
// the result list, the values of the fields and their availability are what a
// from-scratch computation over the held presets gives.
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/PresetFields.h"

#include "Lumvane/presets/PresetTestSupport.h"
#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

using namespace preset_test;
namespace voc = lumvane::vocabulary;

// The index isn't checked here, so callers must pass a field constant or a counter below
// kNumFields.
const juce::String& fieldName(int field)
{
    return sFieldsNames[static_cast<std::size_t>(field)];
}

// What a from-scratch computation gives for the held presets.
struct Reference
{
    // Ordered by unique id, which is the order result() starts from. The pointers are the presets
    // that db holds too, so edits made through db show up here without being mirrored.
    std::map<std::string, CQPreset*> held;
    // May hold the same pair several times, as filters switched on twice add up; switching one off
    // erases every copy.
    std::multimap<juce::String, juce::String> filters;
    // Stays true once the last filter is switched off, and goes back to false on a reset only.
    // Availability depends on the difference.
    bool filterActive = false;
    int sortKey = voc::kPresetName;
    int sortDirection = 1;

    // Tells whether a preset counts as having a value in a field. A field that allows several
    // values matches on any of them, the others on their one value, and an empty value matches
    // nothing.
    static bool indexes(const CQPreset& p, int field, const juce::String& value)
    {
        if (value.isEmpty())
            return false;
        return voc::kMultipleValueAllowed[field] ? p.isAttribute(fieldName(field), value)
                                                 : p.getAttribute(fieldName(field)) == value;
    }

    // Filters of one field combine with or, different fields with and. Filters on types Bass and
    // Pad plus category Dark keep a Dark preset whose type is Bass or Pad.
    std::vector<CQPreset*> result() const
    {
        std::vector<CQPreset*> list;
        for (const auto& entry : held)
        {
            CQPreset* p = entry.second;
            bool passes = true;
            for (int f = 0; f < voc::kNumFields && filterActive; ++f)
            {
                const auto range = filters.equal_range(fieldName(f));
                if (range.first != range.second)
                    passes = passes && std::any_of(range.first, range.second, [&](const auto& pair) { return indexes(*p, f, pair.second); });
            }
            if (passes)
                list.push_back(p);
        }
        // Favourites sort the other way round, so that ascending puts "yes" before "no" and before
        // a missing value.
        const int direction = sortKey == voc::kFavourite ? -sortDirection : sortDirection;
        // The sort must be stable: presets with equal keys then keep the id order of held, in both
        // directions.
        std::stable_sort(list.begin(), list.end(), CPresetManager::CPresetCompare(fieldName(sortKey), direction));
        return list;
    }

    // Covers every held preset, whatever the filters say, and leaves out empty values.
    std::set<juce::String> values(int field) const
    {
        std::set<juce::String> found;
        for (const auto& [id, p] : held)
        {
            if (voc::kMultipleValueAllowed[field])
            {
                for (const juce::String& value : p->getAttributes(fieldName(field)))
                    if (value.isNotEmpty())
                        found.insert(value);
            }
            else if (p->getAttribute(fieldName(field)).isNotEmpty())
                found.insert(p->getAttribute(fieldName(field)));
        }
        return found;
    }
};

// Each step makes the same change to db and to ref, and the two are compared only at the end of a
// burst, so that the index has to catch up with many changes at once.
TEST(PresetDatabaseIndex, StaysEqualToAFromScratchComputationThroughBurstsOfChanges)
{
    std::mt19937 random(77);
    // n must not be zero, so a pick among the held presets has to be guarded by a check that there
    // are any.
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Holds pairs that differ in case alone, numbers that compare as text, accented letters, and
    // long common beginnings where the order is settled by the last characters.
    const char* words[] = {"a", "B", "b", "Pad", "pad", "10", "9", "\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9",
                           "Long shared prefix 1", "long shared prefix 10", "Long Shared Prefix 2", "Long shared",
                           "Prefix 1a", "prefix 1b", "Prefix 1B"};
    int fresh = 0;
    // Often a value never seen before, so that values go out of use.
    auto pick = [&]() -> juce::String {
        if (below(10) < 6)
            return juce::String(below(2) ? "Long shared prefix " : "v") + juce::String(fresh++);
        return juce::String::fromUTF8(words[below(std::size(words))]);
    };
    const int fields[] = {voc::kInstrumentName, voc::kPresetType, voc::kPresetCat, voc::kPresetName, voc::kPresetDesigner,
                          voc::kFavourite};
    auto someField = [&] { return fields[below(std::size(fields))]; };

    CPresetManager db;
    Reference ref;
    // Owns the presets displaced by another under the same id. The database lets go of them
    // without deleting them, so the test has to.
    std::vector<std::unique_ptr<CQPreset>> letGo;
    auto someHeld = [&] { return std::next(ref.held.begin(), static_cast<long>(below(ref.held.size())))->second; };

    for (int burst = 0; burst < 300; ++burst)
    {
        // Bursts 39, 79, 119 and so on make no change at all, which checks that asking again gives
        // the same answers.
        const std::size_t steps = burst % 40 == 39 ? 0 : 1 + below(40);
        for (std::size_t step = 0; step < steps; ++step)
        {
            switch (below(10))
            {
                case 0:
                case 1:
                {
                    // With 250 ids, later additions often hit a taken id and so replace a preset.
                    const std::string id = "P" + std::to_string(below(250));
                    Fields values;
                    for (int f : fields)
                        for (std::size_t n = below(3); n > 0; --n)
                            values.push_back({voc::kFieldNames[f], pick().toStdString()});
                    CQPreset* p = makePreset(id, values);
                    // Has to come before held[id] is overwritten, or the last pointer to the
                    // displaced preset would be lost.
                    if (ref.held.count(id) != 0)
                        letGo.emplace_back(ref.held[id]);
                    ref.held[id] = p;
                    db.addPreset(p, false);
                    break;
                }
                case 2:
                    if (!ref.held.empty())
                    {
                        // The preset is deleted last, because erasing it from held still reads its
                        // id.
                        CQPreset* p = someHeld();
                        db.removePreset(p, false);
                        ref.held.erase(p->mIds);
                        delete p;
                    }
                    break;
                case 3:
                case 4:
                    if (!ref.held.empty())
                        db.setAttribute(someHeld(), someField(), pick());
                    break;
                case 5:
                    if (!ref.held.empty())
                        db.removeAttribute(someHeld(), someField(), below(2) ? juce::String() : pick());
                    break;
                case 6:
                    // Changed behind the database's back, then added again.
                    if (!ref.held.empty())
                    {
                        CQPreset* p = someHeld();
                        p->setAttribute(fieldName(someField()), pick());
                        db.addPreset(p, false);
                    }
                    break;
                case 7:
                {
                    const juce::String name = fieldName(someField());
                    const juce::String value = below(2) ? pick() : juce::String::fromUTF8(words[below(std::size(words))]);
                    const bool on = below(3) != 0;
                    db.setFilter(name, value, on);
                    // Set for switching off as well: any setFilter call makes filtering active,
                    // even if no filter is left afterwards.
                    ref.filterActive = true;
                    if (on)
                        ref.filters.emplace(name, value);
                    else
                        for (auto it = ref.filters.begin(); it != ref.filters.end();)
                            it = it->first == name && it->second == value ? ref.filters.erase(it) : std::next(it);
                    if (below(6) == 0)
                    {
                        db.resetFilters();
                        ref.filters.clear();
                        ref.filterActive = false;
                    }
                    break;
                }
                case 8:
                {
                    const int field = someField();
                    db.sortBy(field);
                    // Compares with the old key, so it must run before sortKey is updated. From
                    // key 3 ascending, sorting by 3 gives -1, and sorting by 1 after that gives 1
                    // again.
                    ref.sortDirection = field == ref.sortKey ? -ref.sortDirection : 1;
                    ref.sortKey = field;
                    break;
                }
                case 9:
                    // Every preset added again, more than once: a burst this
                    // long is taken from scratch.
                    if (below(30) == 0)
                        for (int pass = 0; pass < 3; ++pass)
                            for (const auto& [id, p] : ref.held)
                                db.addPreset(p, false);
                    break;
            }
        }

        std::vector<CQPreset*> actual;
        for (int i = 0; i < db.getNumPreset(); ++i)
            actual.push_back(db.getPreset(i));
        const std::vector<CQPreset*> expected = ref.result();
        ASSERT_EQ(actual, expected) << "burst " << burst;

        for (int f : fields)
        {
            const std::set<juce::String> values = ref.values(f);
            ASSERT_EQ(db.getValuesForField(fieldName(f)), values) << "burst " << burst << " field " << f;
            // Probes the values in use plus a random one and the empty string, which may belong to
            // no preset.
            std::set<juce::String> probes = values;
            probes.insert(pick());
            probes.insert(juce::String());
            for (const juce::String& value : probes)
            {
                // Without active filtering every value is available, even the empty one. Otherwise
                // some preset in the result list must have it, unlike the values above, which come
                // from all held presets.
                const bool available = !ref.filterActive
                                    || std::any_of(expected.begin(), expected.end(),
                                                   [&](const CQPreset* p) { return Reference::indexes(*p, f, value); });
                ASSERT_EQ(db.isValueAvailable(fieldName(f), value), available)
                    << "burst " << burst << " field " << f << " value " << value;
            }
        }
    }
    testing_support::deliverPendingMessages();
}

} // namespace
