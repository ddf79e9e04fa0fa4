// A small preset database for widget tests: it owns its presets in insertion
// order, filters them as the real database does (every field with filter
// pairs must match one of its values), records sort requests, and announces
// changes only when the test calls announce() (at once, not posted). Tests
// that need the real database's sorting, index and posting use CPresetManager.
#pragma once

#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/presets/PresetFields.h"

#include <algorithm>
#include <cstdlib>

#include <memory>
#include <set>
#include <utility>
#include <vector>

// Recomputes the filtered list from the owned presets on every query, so there is no cached result
// to refresh after an edit or a filter change. Indices refer to that filtered list and can shift
// whenever a filter or a filtered attribute changes, whereas lookup by id and the list of field
// values go through all the presets. Changes are silent until the test calls announce.
class FakePresetManager : public IPresetManager
{
public:
    // Growing the vector moves the owning pointers and not the presets, so a CQPreset* handed out
    // stays valid until its entry is removed.
    std::vector<std::unique_ptr<CQPreset>> all;
    // Pairs of field name and wanted value, in the order they were turned on.
    std::vector<std::pair<juce::String, juce::String>> filters;
    std::vector<int> sortRequests;
    int sortKey = 3;
    std::set<PresetManagerListener*> listeners;

    // Calls every listener with the announcement, in set order.
    void announce(int what, int a, int b, const void* p)
    {
        // The copy lets a listener unregister itself or others during the call. One removed midway
        // is still called in this round, so it must not be destroyed before the round ends.
        for (auto* l : std::set<PresetManagerListener*>(listeners))
            l->presetManagerMessage(what, a, b, p);
    }

    int getNumPreset() override { return static_cast<int>(result().size()); }
    CQPreset* getPreset(int index) override
    {
        // The list is computed once and used for both the range check and the access; an index
        // outside it gives null.
        const auto r = result();
        return index >= 0 && index < static_cast<int>(r.size()) ? r[static_cast<size_t>(index)] : nullptr;
    }
    CQPreset* getPresetById(const std::string& id) override
    {
        // Filters are not applied here, so a preset that they hide is still found, though
        // getIndiceForPreset gives -1 for it.
        for (auto& p : all)
            if (p->mIds == id)
                return p.get();
        return nullptr;
    }
    int getIndiceForPreset(CQPreset* preset) override
    {
        const auto r = result();
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] == preset)
                return static_cast<int>(i);
        return -1;
    }
    void sortBy(int field) override
    {
        sortRequests.push_back(field);
        // Asking for the current field again flips the sign, and another field starts positive.
        // From 3, sortBy(3) gives -3, sortBy(3) again gives 3, and sortBy(5) gives 5. The key is
        // only reported: result() keeps insertion order.
        sortKey = std::abs(sortKey) == field ? -sortKey : field;
    }
    int getSortKey() override { return sortKey; }
    // Takes ownership, so the caller must not delete the preset or add it a second time. It must
    // not be null, because the queries dereference the entries.
    void addPreset(CQPreset* preset, bool) override { all.emplace_back(preset); }
    void setAttribute(CQPreset* preset, int field, const juce::String& value) override
    {
        if (preset == nullptr)
            return;
        const juce::String name = fieldName(field);
        // Field 2 goes straight to setAttribute, with no removal first. For the other fields the
        // removal must come before the new value is set, or it could take that value away too.
        if (field != 2)
            preset->removeAttribute(name, {});
        preset->setAttribute(name, value);
    }
    // The index is resolved to a preset before the edit. Out of range it becomes null, which the
    // pointer overload ignores.
    void setAttribute(int index, int field, const juce::String& value) override { setAttribute(getPreset(index), field, value); }
    void removeAttribute(CQPreset* preset, int field, const juce::String& value) override
    {
        if (preset != nullptr)
            preset->removeAttribute(fieldName(field), value);
    }
    void removeAttribute(int index, int field, const juce::String& value) override
    {
        removeAttribute(getPreset(index), field, value);
    }
    const juce::String& getAttribute(int index, int field) override
    {
        // The method returns a reference, so the fallback string has to outlive the call.
        static const juce::String empty;
        auto* p = getPreset(index);
        return p != nullptr ? p->getAttribute(fieldName(field)) : empty;
    }
    bool isAttribute(int index, const juce::String& field, const juce::String& value) override
    {
        auto* p = getPreset(index);
        return p != nullptr && p->isAttribute(field, value);
    }
    void addPresetManagerListener(PresetManagerListener* l) override { listeners.insert(l); }
    void removePresetManagerListener(PresetManagerListener* l) override { listeners.erase(l); }
    std::set<juce::String> getValuesForField(const juce::String& field) override
    {
        // The set merges values shared by several presets and keeps them sorted, whatever filters
        // are on.
        std::set<juce::String> values;
        for (auto& p : all)
            for (const auto& v : p->getAttributes(field))
                if (v.isNotEmpty())
                    values.insert(v);
        return values;
    }
    bool isValueAvailable(const juce::String& field, const juce::String& value) override
    {
        // Without filters the answer is true for any value, even one that no preset has. With
        // filters, some preset in the current result must carry it.
        if (filters.empty())
            return true;
        for (auto* p : result())
            if (p->isAttribute(field, value))
                return true;
        return false;
    }
    void setFilter(const juce::String& field, const juce::String& value, bool on) override
    {
        // Turning a pair on twice stores it twice, but std::remove drops all equal pairs, so
        // turning it off once is enough.
        if (on)
            filters.emplace_back(field, value);
        else
            filters.erase(std::remove(filters.begin(), filters.end(), std::make_pair(field, value)), filters.end());
    }
    bool isFilterOn(const juce::String& field, const juce::String& value) override
    {
        return std::find(filters.begin(), filters.end(), std::make_pair(field, value)) != filters.end();
    }
    void resetFilters() override { filters.clear(); }

private:
    static juce::String fieldName(int field)
    {
        // A number outside the table gives an empty name instead of reading past its end.
        return field >= 0 && field < static_cast<int>(sFieldsNames.size()) ? sFieldsNames[static_cast<size_t>(field)]
                                                                             : juce::String();
    }

    std::vector<CQPreset*> result() const
    {
        std::vector<CQPreset*> out;
        for (auto& p : all)
        {
            bool in = true;
            // The distinct fields are collected first because values of one field are alternatives
            // while the fields themselves must all match. With filters (A, x), (A, y) and (B, z),
            // a preset passes if it has z in B and either x or y in A. Without filters the loop
            // below does not run and the preset passes.
            std::set<juce::String> fields;
            for (const auto& f : filters)
                fields.insert(f.first);
            for (const auto& field : fields)
            {
                bool any = false;
                for (const auto& f : filters)
                    if (f.first == field && p->isAttribute(field, f.second))
                        any = true;
                in = in && any;
            }
            if (in)
                out.push_back(p.get());
        }
        return out;
    }
};
