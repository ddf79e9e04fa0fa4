// The preset database: every factory and user preset keyed by unique id, a
// field-value index, field filters, a sort key with direction, and the result
// list (the presets that pass the filters, in sort order), plus the preset-list
// documents exchanged with the player's files.
//
// Lazy work: a change only marks the index and/or the result list stale; the
// next query rebuilds what is stale, once per burst of changes. Loading a list
// adds its presets without notification and without rebuilding anything.
//
// Filtering: values of one field combine with OR, fields with AND; pairs whose
// field name is not a field name restrict nothing. Sorting: by the first value
// of the sort field in lower case, compared by character code; equal keys keep
// ascending unique-id order in both directions; the favourite field sorts with
// the opposite direction, so that favourites come first when ascending.
//
// Internally each indexed preset has a slot; per field (CFieldIndex.h) the
// index keeps the distinct values with their lower-case sort keys and ranks,
// each slot's values and the slots in sort order. The first query after a
// load reads every preset's attributes once, for all fields together; after
// that only the presets added, replaced, removed or edited are read again. A
// filter change costs O(n); a sort change, an edit or an added or removed
// preset O(n + k) for the k distinct values of the sort field, plus, for values
// not ranked yet, placing them among the others (k log k the first time).
//
// Message thread only; no locking. Announcements (IPresetManager.h) are posted
// to the database itself and delivered on the message thread to the listeners
// registered at delivery time, in listener-address order, each once; nothing is
// delivered during the changing call.
#pragma once

#include "Lumvane/presets/CFieldIndex.h"
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/CSlotMap.h"
#include "Lumvane/presets/IPresetManager.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class CPresetManager : public IPresetManager, public juce::MessageListener
{
public:
    // Answers of the import question (Duplicate, Replace, Skip).
    enum ImportAnswer
    {
        kImportSkip = 0,
        kImportDuplicate = 1,
        kImportReplace = 2,
    };

    // The reference order of two presets: true when `a` goes before `b`.
    class CPresetCompare
    {
    public:
        CPresetCompare(const juce::String& field, int direction);
        bool operator()(const CQPreset* a, const CQPreset* b) const;

    private:
        juce::String mField;
        int mDirection;
    };

    CPresetManager();

    // IPresetManager
    int getNumPreset() override;
    CQPreset* getPreset(int index) override;
    CQPreset* getPresetById(const std::string& id) override;
    int getIndiceForPreset(CQPreset* preset) override;
    void sortBy(int field) override;
    int getSortKey() override;
    void addPreset(CQPreset* preset, bool notify) override;
    void setAttribute(CQPreset* preset, int field, const juce::String& value) override;
    void setAttribute(int index, int field, const juce::String& value) override;
    void removeAttribute(CQPreset* preset, int field, const juce::String& value) override;
    void removeAttribute(int index, int field, const juce::String& value) override;
    const juce::String& getAttribute(int index, int field) override;
    bool isAttribute(int index, const juce::String& field, const juce::String& value) override;
    void addPresetManagerListener(PresetManagerListener* listener) override;
    void removePresetManagerListener(PresetManagerListener* listener) override;
    std::set<juce::String> getValuesForField(const juce::String& field) override;
    bool isValueAvailable(const juce::String& field, const juce::String& value) override;
    void setFilter(const juce::String& field, const juce::String& value, bool on) override;
    bool isFilterOn(const juce::String& field, const juce::String& value) override;
    void resetFilters() override;

    // Deletes every preset it still holds (and those it let go itself while
    // loading or importing).
    virtual ~CPresetManager();
    // Announces the player's current preset (code 3); the database keeps nothing.
    virtual void setCurrentPreset(CQPreset* preset);
    void handleMessage(const juce::Message& message) override;

    // A user preset: rebuild its XML and announce code 7.
    void savePreset(CQPreset* preset);
    // Lets the preset go (the caller owns it from now on); the result list as
    // last computed no longer points at it.
    void removePreset(CQPreset* preset, bool notify);

    // Preset lists. The caller keeps the documents it passes and owns the ones
    // returned.
    // "PresetList" (factory) or "TessmoorUserPresets" (user); other tags: nothing.
    void load(juce::XmlElement* list);
    // Every user preset, ascending unique id, as its members are now: root
    // "PresetList" when asFactory, else "TessmoorUserPresets". The two integers
    // are unused.
    juce::XmlElement* save(int, bool asFactory, int);
    // Marks the presets a "FavPreset" element lists; announces code 1 always.
    void loadFavorites(juce::XmlElement* favourites);
    // "FavPreset" with attributes "0", "1", ... holding the favourite ids, ascending.
    juce::XmlElement* saveFavorites();
    // "TessmoorBank" with the user presets of the result list, in order; null
    // when the result list holds none.
    juce::XmlElement* exportPresets();
    // Adds the presets of a "TessmoorBank", asking once what to do with unique
    // ids already taken; -1 (nothing changed) for null or another root, else
    // announces code 8 and returns 0.
    int importPresets(juce::XmlElement* document);

    // Whether a preset is held under this unique id; new user ids avoid these.
    bool isUniqueIdUsed(const std::string& id) const;
    CQPreset::UniqueIdInUse uniqueIdInUse() const;

    const std::set<std::string>& getFavoriteIds() const { return mFavoriteIds; }
    // How many times the index and the result list were rebuilt.
    int getIndexBuildCount() const { return mIndexBuilds; }
    int getResultBuildCount() const { return mResultBuilds; }

private:
    class CMessage;
    using PresetMap = std::map<std::string, CQPreset*>;

    void tellListeners(int what, int a, int b, const CQPreset* preset);
    void refresh();
    // Brings the index up to date: from scratch the first time, else for the
    // presets added, replaced or removed since.
    void initDatabase();
    void rebuildIndex();
    void updateIndex();
    // After an edit of one field of a preset.
    void refreshField(const CQPreset* preset, int field);
    void updateResult();
    void markIndexStale();
    // The index must read the preset again (its slot, if any, goes).
    void touch(const CQPreset* preset);
    void forgetPointer(const CQPreset* preset);
    // Stores a preset; one held under the same id is let go: kept until the
    // database is destroyed when `keepReplaced`, else left to the caller.
    void insertPreset(CQPreset* preset, bool keepReplaced);
    int askImportQuestion();
    // The entry of mPresets that holds the preset, or end().
    PresetMap::iterator entryOf(const CQPreset* preset);

    static bool isField(int field);

    std::set<PresetManagerListener*> mListeners;
    PresetMap mPresets;
    std::unordered_set<const CQPreset*> mHeld; // the presets of mPresets
    std::set<std::string> mPresetIds;
    std::set<std::string> mFavoriteIds;
    bool mIndexDirty = true;
    std::multimap<juce::String, juce::String, CCodeOrderLess> mFilters;
    bool mFilterActive = false;
    bool mResultDirty = true;
    std::vector<CQPreset*> mResult;
    int mSortKey = lumvane::vocabulary::kPresetName;
    int mSortDirection = 1;

    // The index. The slot of each indexed preset; a slot's preset and its
    // mPresets key; slots in unique-id order; free slots. Touched presets
    // (with the slot they had) are read again by the next update; until the
    // first build, everything is.
    CSlotMap mSlotOf;
    std::vector<CQPreset*> mSlotPresets;
    std::vector<const std::string*> mSlotIds;
    std::vector<std::uint32_t> mById;
    std::vector<std::uint32_t> mFreeSlots;
    std::vector<std::pair<const CQPreset*, int>> mTouched;
    bool mRebuildAll = true;
    std::array<CFieldIndex, lumvane::vocabulary::kNumFields> mFields;
    // Per slot: passed the filters at the last computation.
    std::vector<char> mInResult;
    std::uint64_t mResultStamp = 0;
    // Per field, the values held by a preset of the result list, for the
    // result computation of mStamp.
    struct Availability
    {
        std::uint64_t mStamp = 0;
        std::vector<char> mMarks;
    };
    std::array<Availability, lumvane::vocabulary::kNumFields> mAvailable;

    // Presets the database let go itself (replaced while loading or importing).
    std::vector<CQPreset*> mReleased;

    int mIndexBuilds = 0;
    int mResultBuilds = 0;
};
