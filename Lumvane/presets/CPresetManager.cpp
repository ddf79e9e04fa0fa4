/*
 * Keeps presets in a map by unique id and serves a filtered, sorted list of them from a per-field
 * value index. Insertions and removals record the presets they touch and raise two dirty flags,
 * while an edit of one field goes straight into the index if the preset already has a slot there.
 * The list queries call refresh, which brings the index up to date first and then derives the
 * result list from it. Calls that take a list position work on the list as last computed.
 * Announcements are posted to the object itself and reach listeners later through handleMessage.
 */
#include "Lumvane/presets/CPresetManager.h"

#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/PresetFields.h"
#include "platform/dialogs/Dialogs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>

namespace {

namespace voc = lumvane::vocabulary;

// Returned by reference where there is no value to point at, so it has to outlive the calls that
// hand it out.
const juce::String kEmpty;
const juce::Identifier kTagPreset("Preset");
const juce::Identifier kTagFactoryList("PresetList");
const juce::Identifier kTagUserList("TessmoorUserPresets");
const juce::Identifier kTagBank("TessmoorBank");
const juce::Identifier kTagFavourites("FavPreset");

using Id = CFieldIndex::Id;
using FieldIndexes = std::array<CFieldIndex, voc::kNumFields>;

// The field of a name, -1 for a name that is no field.
int fieldNumber(const juce::String& name)
{
    for (int f = 0; f < voc::kNumFields; ++f)
        if (sFieldsNames[static_cast<std::size_t>(f)] == name)
            return f;
    return -1;
}

// The field of an attribute name, remembered by the address of the name's
// text: the presets' names share a handful of texts. Valid while no name text
// goes away, that is, during one reading of the presets.
class CFieldNames
{
public:
    int fieldOf(const juce::String& name)
    {
        // The address stands for the text, so a repeated name costs one comparison instead of a
        // search through the field names. A name that is no field is remembered as -1 in the same
        // way.
        const char* text = name.getCharPointer().getAddress();
        // The shift drops low address bits that tend to be equal, and the mask picks one of 32
        // entries: 0x1230 gives 0x123, and 0x123 & 31 is 3. Two texts that share an entry push
        // each other out, which costs another search but gives no wrong field, since the full
        // address is compared.
        Entry& entry = mEntries[(reinterpret_cast<std::uintptr_t>(text) >> 4) & (mEntries.size() - 1)];
        if (entry.text != text)
        {
            entry.text = text;
            entry.field = fieldNumber(name);
        }
        return entry.field;
    }

private:
    struct Entry
    {
        const char* text = nullptr;
        int field = -1;
    };
    // The size must stay a power of two, because fieldOf uses size - 1 as a bit mask.
    std::array<Entry, 32> mEntries{};
};

// A preset of a list: null for another element, and for a preset element
// whose reading fails, reported as "Error <code> <activity> preset \n".
CQPreset* readPreset(const juce::XmlElement& element, bool isUser, const char* activity)
{
    if (!lumvane::xml::hasTag(element, kTagPreset))
        return nullptr;
    // The constructor reports a failure through mLoadError, so the object exists even then and has
    // to be deleted below. On success the caller receives the raw pointer and must store or delete
    // it.
    auto* preset = new CQPreset(element, isUser);
    if (preset->mLoadError == 0)
        return preset;
    std::printf("Error %d %s preset \n", preset->mLoadError, activity);
    delete preset;
    return nullptr;
}

// A hint to the processor that changes no result; with other compilers it does nothing, and the
// cast just marks the parameter as used.
inline void prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void) address;
#endif
}

// Reads every field of presets into their slots, in one walk over each
// preset's attributes (ordered by name, the values of a name in stored order).
class CPresetReader
{
public:
    explicit CPresetReader(FieldIndexes& fields) : mFields(fields) {}

    // Reads one preset for updateIndex, using the first pending list alone. The pending entries
    // point at the value texts inside the preset, so its attributes must not change before store
    // has interned them.
    void read(std::uint32_t slot, const CQPreset& preset)
    {
        for (const auto& [name, value] : preset.mAttributes)
            if (const int f = mNames.fieldOf(name); f >= 0)
                mPending[0].push_back({f, &value, CFieldIndex::hashOf(value)});
        store(slot, mPending[0]);
    }

    // presets[i] into slot i. The attribute trees of several presets are
    // walked side by side, one node each in turn, so that the memory of one
    // is fetched while another's is read.
    void readAll(CQPreset* const* presets, std::size_t count)
    {
        using Iterator = CQPreset::AttributeMap::const_iterator;
        for (std::size_t base = 0; base < count; base += kLanes)
        {
            // The last batch may be short: 20 presets are read as 8, 8 and 4. Iterators beyond
            // this number stay unset and must not be used.
            const std::size_t lanes = std::min(kLanes, count - base);
            std::array<Iterator, kLanes> at, end;
            for (std::size_t l = 0; l < lanes; ++l)
            {
                at[l] = presets[base + l]->mAttributes.begin();
                end[l] = presets[base + l]->mAttributes.end();
            }
            // Asks for the attribute maps of the next batch while this one is read. With 20
            // presets and base 8 these are 16 to 19; in the last batch the range is empty.
            for (std::size_t l = base + kLanes; l < std::min(count, base + 2 * kLanes); ++l)
                prefetch(&presets[l]->mAttributes);
            // One round moves each unfinished lane on by one attribute. Lanes with 3 and 5
            // attributes take five rounds, the shorter one sitting out the last two, and a sixth
            // round that moves nothing ends the loop.
            for (bool more = true; more;)
            {
                more = false;
                for (std::size_t l = 0; l < lanes; ++l)
                {
                    if (at[l] == end[l])
                        continue;
                    const auto& [name, value] = *at[l];
                    if (const int f = mNames.fieldOf(name); f >= 0)
                    {
                        prefetch(value.getCharPointer().getAddress());
                        // The hash stays blank for now: computing it here would wait for the text
                        // that was requested just above.
                        mPending[l].push_back({f, &value, {}});
                    }
                    ++at[l];
                    more = true;
                }
            }
            // The texts have arrived meanwhile: hash them and fetch the
            // table entries the searches start at.
            for (std::size_t l = 0; l < lanes; ++l)
                for (Attribute& attribute : mPending[l])
                {
                    attribute.hashed = CFieldIndex::hashOf(*attribute.value);
                    mFields[static_cast<std::size_t>(attribute.field)].prefetchEntry(attribute.hashed.hash);
                }
            // The lanes are stored one after another because they share mLists, which store fills
            // and empties for a single preset at a time.
            for (std::size_t l = 0; l < lanes; ++l)
                store(static_cast<std::uint32_t>(base + l), mPending[l]);
        }
    }

private:
    static constexpr std::size_t kLanes = 8;
    struct Attribute
    {
        int field;
        const juce::String* value;
        CFieldIndex::Hashed hashed;
    };
    using Pending = std::vector<Attribute>;

    // The attributes of one preset that name a field, in stored order, into
    // a slot that holds nothing yet.
    void store(std::uint32_t slot, Pending& pending)
    {
        // A field the preset does not have keeps kEmptyValue as its first value, so the slot gets
        // a defined entry for it as well.
        std::array<Id, voc::kNumFields> first;
        first.fill(CFieldIndex::kEmptyValue);
        // Kept apart from first, because the first value may itself intern to kEmptyValue; without
        // this flag a later value would take its place as the sort value.
        std::array<bool, voc::kNumFields> seen{};
        for (const Attribute& attribute : pending)
        {
            const auto field = static_cast<std::size_t>(attribute.field);
            // A field limited to one value takes the first one stored and does not intern the
            // rest, so no value enters the index without a slot that uses it. With "A" then "B"
            // stored, such a field yields A alone, while a multiple-value field has A as its first
            // value and both in its list.
            if (!sMultipleValueAllowed[field])
            {
                if (!seen[field])
                    first[field] = mFields[field].intern(*attribute.value, attribute.hashed);
                seen[field] = true;
                continue;
            }
            const Id id = mFields[field].intern(*attribute.value, attribute.hashed);
            if (!seen[field])
                first[field] = id;
            seen[field] = true;
            // Empty values stay out of the list; they count only as a possible first value.
            if (id != CFieldIndex::kEmptyValue)
                mLists[field].push_back(id);
        }
        // Clearing a vector keeps its memory, so the pending lists and mLists are reused from
        // preset to preset without new allocations.
        pending.clear();
        for (std::size_t field = 0; field < mFields.size(); ++field)
        {
            mFields[field].fillSlot(slot, first[field], mLists[field].data(), mLists[field].size());
            mLists[field].clear();
        }
    }

    FieldIndexes& mFields;
    CFieldNames mNames;
    std::array<Pending, kLanes> mPending;
    std::array<std::vector<Id>, voc::kNumFields> mLists;
};

} // namespace

// One announcement. The unique id lets the delivery check that the database
// still holds the preset the message is about.
class CPresetManager::CMessage : public juce::Message
{
public:
    // The id is copied at posting time because the preset may be deleted before delivery. The
    // stored pointer must therefore not be read through until handleMessage has found the same
    // pointer under that id.
    CMessage(int what, int a, int b, const CQPreset* preset)
        : mWhat(what), mA(a), mB(b), mPreset(preset), mPresetId(preset != nullptr ? preset->mIds : std::string())
    {
    }

    // The meaning of the two numbers depends on the code: 1 carries the field in mB, 2 the sort
    // field in mA and the direction in mB, 7 the list position in mA.
    const int mWhat, mA, mB;
    const CQPreset* const mPreset;
    const std::string mPresetId;
};

CPresetManager::CPresetCompare::CPresetCompare(const juce::String& field, int direction)
    : mField(field), mDirection(direction)
{
}

bool CPresetManager::CPresetCompare::operator()(const CQPreset* a, const CQPreset* b) const
{
    const juce::String x = a->getAttribute(mField).toLowerCase();
    const juce::String y = b->getAttribute(mField).toLowerCase();
    // Descending swaps the operands rather than negating the result. Equal keys thus give false
    // both ways, as the standard sort algorithms require, and a tie is left undecided here.
    return mDirection > 0 ? x < y : y < x;
}

// Tells each field index whether its field may hold several values. No preset is read until a
// query finds the dirty flags, which start raised.
CPresetManager::CPresetManager()
{
    for (int f = 0; f < voc::kNumFields; ++f)
        mFields[static_cast<std::size_t>(f)] = CFieldIndex(sMultipleValueAllowed[f]);
}

CPresetManager::~CPresetManager()
{
    // The two containers must not share a preset, or it would be deleted twice. insertPreset takes
    // a preset out of mReleased before holding it, and removePreset takes it out of both.
    for (auto& [id, preset] : mPresets)
        delete preset;
    for (CQPreset* preset : mReleased)
        delete preset;
}

// --- queries ------------------------------------------------------------------

int CPresetManager::getNumPreset()
{
    refresh();
    return static_cast<int>(mResult.size());
}

CQPreset* CPresetManager::getPreset(int index)
{
    refresh();
    // The cast makes one comparison cover both ends: -1 becomes the largest unsigned value and
    // fails the test like an index past the end.
    return static_cast<unsigned>(index) < mResult.size() ? mResult[static_cast<std::size_t>(index)] : nullptr;
}

CQPreset* CPresetManager::getPresetById(const std::string& id)
{
    // Needs no refresh, since mPresets is changed at once by insertions and removals. Presets that
    // the filters leave out are found too.
    const auto found = mPresets.find(id);
    return found != mPresets.end() ? found->second : nullptr;
}

int CPresetManager::getIndiceForPreset(CQPreset* preset)
{
    if (preset == nullptr)
        return -1;
    refresh();
    const auto found = std::find(mResult.begin(), mResult.end(), preset);
    return found != mResult.end() ? static_cast<int>(found - mResult.begin()) : -1;
}

int CPresetManager::getSortKey()
{
    // The sign carries the direction: field 3 is reported as 3 when ascending and -3 when
    // descending.
    return mSortKey * mSortDirection;
}

const juce::String& CPresetManager::getAttribute(int index, int field)
{
    // There is no refresh here, so the index counts in the list as last computed. An entry can be
    // null if its preset was let go since then, hence the second test below.
    if (!isField(field) || static_cast<unsigned>(index) >= mResult.size())
        return kEmpty;
    const CQPreset* preset = mResult[static_cast<std::size_t>(index)];
    return preset != nullptr ? preset->getAttribute(sFieldsNames[static_cast<std::size_t>(field)]) : kEmpty;
}

bool CPresetManager::isAttribute(int index, const juce::String& field, const juce::String& value)
{
    if (static_cast<unsigned>(index) >= mResult.size())
        return false;
    const CQPreset* preset = mResult[static_cast<std::size_t>(index)];
    return preset != nullptr && preset->isAttribute(field, value);
}

std::set<juce::String> CPresetManager::getValuesForField(const juce::String& field)
{
    // The index is enough, because filters play no part: the values come from the held presets,
    // not just from the result list. If it is rebuilt here, the result list stays marked stale for
    // the next list query.
    if (mIndexDirty)
        initDatabase();
    std::set<juce::String> values;
    const int f = fieldNumber(field);
    if (f < 0)
        return values;
    const CFieldIndex& index = mFields[static_cast<std::size_t>(f)];
    for (Id id = 1; id < index.numValues(); ++id)
        if (index.isIndexed(id))
            values.insert(index.value(id));
    return values;
}

bool CPresetManager::isValueAvailable(const juce::String& field, const juce::String& value)
{
    // With no filter active the answer is true without a look at the index, even for a field name
    // or value that is unknown.
    if (!mFilterActive)
        return true;
    refresh();
    const int f = fieldNumber(field);
    if (f < 0)
        return false;
    const CFieldIndex& index = mFields[static_cast<std::size_t>(f)];
    const Id id = index.find(value);
    if (id == CFieldIndex::kUnknownValue || id == CFieldIndex::kEmptyValue)
        return false;
    // Marked once per result computation for all the values of the field.
    Availability& available = mAvailable[static_cast<std::size_t>(f)];
    // After refresh the result stamp is at least 1, while a new Availability starts at 0, so the
    // first question about a field marks its values. Further questions reuse the marks until
    // updateResult raises the stamp.
    if (available.mStamp != mResultStamp)
    {
        available.mMarks.assign(index.numValues(), 0);
        index.markIndexed(mInResult, available.mMarks);
        available.mStamp = mResultStamp;
    }
    return id < available.mMarks.size() && available.mMarks[id] != 0;
}

bool CPresetManager::isFilterOn(const juce::String& field, const juce::String& value)
{
    const auto range = mFilters.equal_range(field);
    return std::any_of(range.first, range.second, [&](const auto& pair) { return pair.second == value; });
}

bool CPresetManager::isUniqueIdUsed(const std::string& id) const
{
    return mPresets.count(id) != 0;
}

CQPreset::UniqueIdInUse CPresetManager::uniqueIdInUse() const
{
    // The function looks at the ids held at the moment it is called, so it sees presets inserted
    // after it was made. It captures this and must not outlive the database.
    return [this](const std::string& id) { return isUniqueIdUsed(id); };
}

// --- changes ------------------------------------------------------------------

void CPresetManager::sortBy(int field)
{
    if (!isField(field))
        return;
    // Choosing the current field again flips the direction, and choosing another starts ascending:
    // 3, 3, 4 gives 3 ascending, 3 descending, 4 ascending. The index is unaffected, so only the
    // result list becomes stale.
    if (field == mSortKey)
        mSortDirection = -mSortDirection;
    else
    {
        mSortKey = field;
        mSortDirection = 1;
    }
    mResultDirty = true;
    tellListeners(2, field, mSortDirection, nullptr);
}

void CPresetManager::addPreset(CQPreset* preset, bool notify)
{
    if (preset == nullptr)
        return;
    // From here the destructor deletes the preset unless removePreset gives it back first or
    // another preset replaces it through addPreset.
    insertPreset(preset, false);
    if (notify)
        tellListeners(4, 0, 0, nullptr);
}

void CPresetManager::insertPreset(CQPreset* preset, bool keepReplaced)
{
    // Held again: no longer one of those let go.
    mReleased.erase(std::remove(mReleased.begin(), mReleased.end(), preset), mReleased.end());
    const std::string id = preset->mIds;
    auto found = mPresets.find(id);
    // Covers a preset whose id changed while it was held, say from "a" to "b". The entry under "a"
    // must go before one under "b" is made, or the map would hold the preset twice and the
    // destructor would delete it twice.
    if (mHeld.count(preset) != 0 && (found == mPresets.end() || found->second != preset))
    {
        // Already held under an id it no longer has: one entry per preset.
        const auto old = entryOf(preset);
        // The id set goes first, since erasing the map entry destroys the key that old->first
        // refers to. mSlotIds may still point at that key; the touch further down makes the next
        // index update drop the slot before ids are compared.
        mPresetIds.erase(old->first);
        mPresets.erase(old);
        found = mPresets.find(id);
    }
    if (found != mPresets.end())
    {
        if (found->second != preset)
        {
            // These steps read the old pointer, so they must come before the entry is overwritten.
            // The touch lets the next index update free the old slot, and leaving mHeld keeps that
            // update from reading the old preset again.
            forgetPointer(found->second);
            touch(found->second);
            mHeld.erase(found->second);
            if (keepReplaced)
                mReleased.push_back(found->second);
            found->second = preset;
        }
    }
    else
        mPresets.emplace(id, preset);
    // Read again even when held already: it may have changed meanwhile.
    touch(preset);
    mHeld.insert(preset);
    mPresetIds.insert(id);
    markIndexStale();
}

CPresetManager::PresetMap::iterator CPresetManager::entryOf(const CQPreset* preset)
{
    // Held under its id, or (should its id have changed since) anywhere.
    const auto found = mPresets.find(preset->mIds);
    if (found != mPresets.end() && found->second == preset)
        return found;
    // The scan takes time proportional to the number of presets and is reached only if the id
    // leads to no entry or to another preset. The preset must still be alive, since its id is
    // read.
    return std::find_if(mPresets.begin(), mPresets.end(), [&](const auto& entry) { return entry.second == preset; });
}

void CPresetManager::removePreset(CQPreset* preset, bool notify)
{
    if (preset == nullptr)
        return;
    const auto found = entryOf(preset);
    if (found != mPresets.end())
    {
        // Erases the id of the entry and not that of the preset, which may have changed since it
        // was inserted.
        mPresetIds.erase(found->first);
        mPresets.erase(found);
    }
    // Records the slot for the next index update. mTouched keeps the address after this call, but
    // updateIndex only compares it and looks it up without reading through it, so the caller need
    // not wait for that update before deleting the preset.
    if (mHeld.count(preset) != 0)
        touch(preset);
    mHeld.erase(preset);
    // One the database let go itself (replaced on import) is the caller's now too.
    mReleased.erase(std::remove(mReleased.begin(), mReleased.end(), preset), mReleased.end());
    forgetPointer(preset);
    markIndexStale();
    if (notify)
        tellListeners(5, 0, 0, nullptr);
}

void CPresetManager::setAttribute(CQPreset* preset, int field, const juce::String& value)
{
    if (preset == nullptr || !isField(field))
        return;
    const juce::String& name = sFieldsNames[static_cast<std::size_t>(field)];
    // saveFavorites writes mFavoriteIds and not the attributes, so the set has to follow the
    // attribute here.
    if (field == voc::kFavourite)
    {
        if (value == kValueYes)
            mFavoriteIds.insert(preset->mIds);
        else
            mFavoriteIds.erase(preset->mIds);
    }
    if (!sMultipleValueAllowed[field])
        preset->removeAttribute(name, {});
    preset->setAttribute(name, value);
    // Must come after the edits above, because it reads the field's values from the preset again.
    refreshField(preset, field);
    tellListeners(1, 0, field, preset);
}

void CPresetManager::setAttribute(int index, int field, const juce::String& value)
{
    // The list is not refreshed before or after the edit, so a caller can edit positions 0, 1, 2
    // in turn without the rows moving in between, even if the edited field is the sort field.
    if (static_cast<unsigned>(index) < mResult.size())
        setAttribute(mResult[static_cast<std::size_t>(index)], field, value);
}

void CPresetManager::removeAttribute(CQPreset* preset, int field, const juce::String& value)
{
    if (preset == nullptr || !isField(field))
        return;
    preset->removeAttribute(sFieldsNames[static_cast<std::size_t>(field)], value);
    refreshField(preset, field);
    tellListeners(1, 0, field, preset);
}

void CPresetManager::removeAttribute(int index, int field, const juce::String& value)
{
    if (static_cast<unsigned>(index) < mResult.size())
        removeAttribute(mResult[static_cast<std::size_t>(index)], field, value);
}

void CPresetManager::addPresetManagerListener(PresetManagerListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void CPresetManager::removePresetManagerListener(PresetManagerListener* listener)
{
    mListeners.erase(listener);
}

void CPresetManager::setFilter(const juce::String& field, const juce::String& value, bool on)
{
    // The same pair can be stored more than once, and switching it off removes each equal copy:
    // on, on, off leaves none.
    if (on)
        mFilters.emplace(field, value);
    else
    {
        const auto range = mFilters.equal_range(field);
        for (auto it = range.first; it != range.second;)
            it = it->second == value ? mFilters.erase(it) : std::next(it);
    }
    mResultDirty = true;
    // Stays raised after the last pair is switched off, until resetFilters. The result list then
    // holds every preset, but isValueAvailable still answers from the index.
    mFilterActive = true;
    tellListeners(0, 0, 0, nullptr);
}

void CPresetManager::resetFilters()
{
    mFilters.clear();
    mResultDirty = true;
    mFilterActive = false;
    tellListeners(0, 0, 0, nullptr);
}

void CPresetManager::setCurrentPreset(CQPreset* preset)
{
    tellListeners(3, 0, 0, preset);
}

void CPresetManager::savePreset(CQPreset* preset)
{
    if (preset == nullptr || !preset->mIsUser)
        return;
    preset->internalSaveXml();
    // Finding the position may refresh the list first. It is -1 when the filters leave the preset
    // out, and it describes the list at posting time, not at delivery.
    tellListeners(7, getIndiceForPreset(preset), 0, preset);
}

// --- announcements ------------------------------------------------------------

void CPresetManager::tellListeners(int what, int a, int b, const CQPreset* preset)
{
    // JUCE takes over the message object and frees it after delivery, so it is not deleted here.
    postMessage(new CMessage(what, a, b, preset));
}

void CPresetManager::handleMessage(const juce::Message& message)
{
    const auto* m = dynamic_cast<const CMessage*>(&message);
    if (m == nullptr)
        return;
    // A preset let go since the posting may be gone: never hand it out.
    const void* preset = m->mPreset;
    if (preset != nullptr)
    {
        // The pointer must still be held under the id it had at posting. If it was removed,
        // replaced or stored under a new id, listeners still get the code and numbers, but with a
        // null preset.
        const auto found = mPresets.find(m->mPresetId);
        if (found == mPresets.end() || found->second != m->mPreset)
            preset = nullptr;
    }
    // Listeners registered now, each once; one removed by an earlier listener
    // during this delivery is skipped.
    const std::vector<PresetManagerListener*> listeners(mListeners.begin(), mListeners.end());
    // Walks a copy, because a callback that removes its own listener would invalidate an iterator
    // into mListeners.
    for (PresetManagerListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->presetManagerMessage(m->mWhat, m->mA, m->mB, preset);
}

// --- index and result list ----------------------------------------------------

void CPresetManager::markIndexStale()
{
    mIndexDirty = true;
    mResultDirty = true;
}

void CPresetManager::touch(const CQPreset* preset)
{
    // A pending full rebuild reads all held presets anyway, so there is nothing to record.
    if (mRebuildAll)
        return;
    // The slot leaves mSlotOf at once, so a second touch records -1 and the slot is freed a single
    // time. It also makes refreshField skip the preset, which is read whole at the next update.
    const int slot = mSlotOf.find(preset);
    if (slot >= 0)
        mSlotOf.erase(preset);
    mTouched.emplace_back(preset, slot);
    // A burst this long is cheaper to take from scratch.
    if (mTouched.size() > 2 * mHeld.size() + 64)
    {
        mRebuildAll = true;
        mTouched.clear();
    }
}

void CPresetManager::forgetPointer(const CQPreset* preset)
{
    // The entry becomes null instead of being erased, so the other positions stay as callers know
    // them until the next refresh.
    std::replace(mResult.begin(), mResult.end(), const_cast<CQPreset*>(preset), static_cast<CQPreset*>(nullptr));
}

void CPresetManager::refresh()
{
    // The order matters: initDatabase raises mResultDirty, and the test after it then rebuilds the
    // list from the new index.
    if (mIndexDirty)
        initDatabase();
    if (mResultDirty)
        updateResult();
}

void CPresetManager::initDatabase()
{
    ++mIndexBuilds;
    if (mRebuildAll)
        rebuildIndex();
    else
        updateIndex();
    mTouched.clear();
    mRebuildAll = false;
    mIndexDirty = false;
    mResultDirty = true;
}

void CPresetManager::rebuildIndex()
{
    const std::size_t n = mPresets.size();
    mSlotPresets.clear();
    mSlotIds.clear();
    mFreeSlots.clear();
    mById.clear();
    // Room for some presets more (as in the field indexes).
    const std::size_t room = n + n / 8 + 16;
    // For 800 presets the room is 800 + 100 + 16 = 916, so the next 116 can be added before these
    // vectors have to move.
    mSlotPresets.reserve(room);
    mSlotIds.reserve(room);
    mById.reserve(room);
    mSlotOf.clear(room);
    for (CFieldIndex& index : mFields)
        index.reset(n);
    // The map runs in ascending id order, so slots are handed out in that order too and mById
    // starts as 0, 1, 2 and so on.
    for (const auto& entry : mPresets)
    {
        const auto slot = static_cast<std::uint32_t>(mSlotPresets.size());
        mSlotPresets.push_back(entry.second);
        // Map entries do not move, so the address of a key holds until its entry is erased. Code
        // that erases an entry must therefore touch its preset.
        mSlotIds.push_back(&entry.first);
        mById.push_back(slot);
        mSlotOf.set(entry.second, slot);
    }
    CPresetReader(mFields).readAll(mSlotPresets.data(), mSlotPresets.size());
}

void CPresetManager::updateIndex()
{
    // The slots of the touched presets go first: what stays in mById is
    // untouched, so its mPresets keys are all still there.
    bool changed = false;
    for (const auto& [preset, slot] : mTouched)
    {
        // A negative slot means the preset was not indexed when touched, or was already touched
        // before, so there is nothing to free.
        if (slot < 0 || mSlotPresets[static_cast<std::size_t>(slot)] != preset)
            continue;
        for (CFieldIndex& index : mFields)
            index.clearSlot(static_cast<std::uint32_t>(slot));
        // The null marks the slot for the removal from mById below, which keeps the remaining
        // slots in id order.
        mSlotPresets[static_cast<std::size_t>(slot)] = nullptr;
        mSlotIds[static_cast<std::size_t>(slot)] = nullptr;
        mFreeSlots.push_back(static_cast<std::uint32_t>(slot));
        changed = true;
    }
    if (changed)
        mById.erase(std::remove_if(mById.begin(), mById.end(), [this](std::uint32_t slot) { return mSlotPresets[slot] == nullptr; }),
                    mById.end());

    // Then the touched presets held now get a slot each, read afresh.
    std::vector<std::uint32_t> added;
    CPresetReader reader(mFields);
    for (const auto& touched : mTouched)
    {
        // Skips a preset that was let go after the touch, and one touched twice that already
        // received its slot earlier in this loop.
        const auto held = mHeld.find(touched.first);
        if (held == mHeld.end() || mSlotOf.find(*held) >= 0)
            continue;
        const auto entry = entryOf(*held);
        if (entry == mPresets.end())
            continue; // every held preset has its entry; nothing to read otherwise
        std::uint32_t slot;
        // Freed slots are used first, so replacing presets does not make the per-slot arrays grow.
        // A new slot must exist in all field indexes before the reader fills it.
        if (!mFreeSlots.empty())
        {
            slot = mFreeSlots.back();
            mFreeSlots.pop_back();
        }
        else
        {
            slot = static_cast<std::uint32_t>(mSlotPresets.size());
            mSlotPresets.push_back(nullptr);
            mSlotIds.push_back(nullptr);
            for (CFieldIndex& index : mFields)
                index.growSlots(mSlotPresets.size());
        }
        mSlotPresets[slot] = entry->second;
        mSlotIds[slot] = &entry->first;
        mSlotOf.set(entry->second, slot);
        reader.read(slot, *entry->second);
        added.push_back(slot);
    }
    if (!added.empty())
    {
        // Each new slot finds its place among the others by its id; one pass
        // then lays them all in.
        const auto idLess = [this](std::uint32_t a, std::uint32_t b) { return *mSlotIds[a] < *mSlotIds[b]; };
        std::sort(added.begin(), added.end(), idLess);
        std::vector<std::uint32_t> merged;
        merged.reserve(mById.size() + added.size());
        auto from = mById.begin();
        for (const std::uint32_t slot : added)
        {
            // Because the new slots are sorted, the search can go on from the last place found.
            // Ids a, d, f with new b, e: a is copied and b added, d is copied and e added, then f
            // follows.
            const auto to = std::upper_bound(from, mById.end(), slot, idLess);
            merged.insert(merged.end(), from, to);
            merged.push_back(slot);
            from = to;
        }
        merged.insert(merged.end(), from, mById.end());
        mById = std::move(merged);
        changed = true;
    }
    for (CFieldIndex& index : mFields)
    {
        // If the touched presets were neither indexed before nor held now, such as one added and
        // removed between two queries, no slot changed and the sort orders remain valid.
        if (changed)
            index.invalidateOrder();
        index.dropUnusedValues();
    }
}

void CPresetManager::refreshField(const CQPreset* preset, int field)
{
    mResultDirty = true;
    const int slot = mSlotOf.find(preset);
    // Also true for a touched preset that waits for the next update; that update reads its fields
    // as they are then, this edit included.
    if (slot < 0 || mSlotPresets[static_cast<std::size_t>(slot)] != preset)
        return; // not indexed yet: read when it is
    CFieldIndex& index = mFields[static_cast<std::size_t>(field)];
    const auto range = preset->mAttributes.equal_range(sFieldsNames[static_cast<std::size_t>(field)]);
    Id first = CFieldIndex::kEmptyValue;
    std::vector<Id> values;
    // The first stored value is the one to sort by, even if it is empty, just as when a whole
    // preset is read.
    if (range.first != range.second)
        first = index.intern(range.first->second);
    if (sMultipleValueAllowed[field])
        for (auto it = range.first; it != range.second; ++it)
            if (const Id id = index.intern(it->second); id != CFieldIndex::kEmptyValue)
                values.push_back(id);
    index.setSlot(static_cast<std::uint32_t>(slot), first, values.data(), values.size());
    index.dropUnusedValues();
}

void CPresetManager::updateResult()
{
    ++mResultBuilds;
    ++mResultStamp;
    // Starts with each slot in the result and lets the filters take slots out. Free slots are
    // cleared at once, since isValueAvailable uses these flags too and they hold no preset.
    mInResult.assign(mSlotPresets.size(), 1);
    for (const std::uint32_t slot : mFreeSlots)
        mInResult[slot] = 0;
    if (mFilterActive)
    {
        std::vector<char> accepted;
        for (std::size_t f = 0; f < mFields.size(); ++f)
        {
            // One table of accepted values per field joins its pairs by OR, and applying the
            // tables in turn to the same flags joins the fields by AND. Going by known field names
            // leaves pairs with other names unread.
            const auto range = mFilters.equal_range(sFieldsNames[f]);
            if (range.first == range.second)
                continue;
            const CFieldIndex& index = mFields[f];
            accepted.assign(index.numValues(), 0);
            // A value the index does not know marks nothing. If that holds for all the pairs of a
            // field, no value is accepted and no preset passes.
            for (auto it = range.first; it != range.second; ++it)
                if (const Id id = index.find(it->second); id != CFieldIndex::kUnknownValue && id != CFieldIndex::kEmptyValue)
                    accepted[id] = 1;
            index.keepAccepted(accepted, mInResult);
        }
    }

    // The field's order is by (key, unique id). Descending walks the groups of
    // equal keys from the last, each group still in unique-id order.
    CFieldIndex& sorted = mFields[static_cast<std::size_t>(mSortKey)];
    const std::vector<std::uint32_t>& order = sorted.order(mById);
    const int direction = mSortKey == voc::kFavourite ? -mSortDirection : mSortDirection;
    const std::size_t n = order.size();
    const char* inResult = mInResult.data();
    CQPreset* const* presets = mSlotPresets.data();
    mResult.clear();
    // The filter is applied while walking the full order, so a filter change needs no new sort.
    auto take = [&](std::size_t pos) {
        const std::uint32_t slot = order[pos];
        if (inResult[slot] != 0)
            mResult.push_back(presets[slot]);
    };
    if (direction > 0)
    {
        for (std::size_t pos = 0; pos < n; ++pos)
            take(pos);
    }
    else
    {
        // With ranks 0, 0, 1, 2, 2 at positions 0 to 4, the groups are taken as 3, 4, then 2, then
        // 0, 1. A plain backward walk would also reverse the unique ids inside a group.
        for (std::size_t end = n; end > 0;)
        {
            std::size_t begin = end - 1;
            const std::uint32_t rank = sorted.rankOfSlot(order[begin]);
            while (begin > 0 && sorted.rankOfSlot(order[begin - 1]) == rank)
                --begin;
            for (std::size_t pos = begin; pos < end; ++pos)
                take(pos);
            end = begin;
        }
    }
    mResultDirty = false;
}

bool CPresetManager::isField(int field)
{
    return field >= 0 && field < voc::kNumFields;
}

// --- preset lists -------------------------------------------------------------

void CPresetManager::load(juce::XmlElement* list)
{
    if (list == nullptr)
        return;
    bool isUser = false;
    if (lumvane::xml::hasTag(*list, kTagUserList))
        isUser = true;
    else if (!lumvane::xml::hasTag(*list, kTagFactoryList))
        return;
    // An element whose id is already held replaces the earlier preset, which stays alive in
    // mReleased until the destructor runs or removePreset hands it over.
    for (const auto* child : list->getChildIterator())
        if (CQPreset* preset = readPreset(*child, isUser, "loading"))
            insertPreset(preset, true);
}

juce::XmlElement* CPresetManager::save(int, bool asFactory, int)
{
    auto* list = new juce::XmlElement(asFactory ? kTagFactoryList : kTagUserList);
    // Built from the back: appending walks the whole child list each time.
    for (auto it = mPresets.rbegin(); it != mPresets.rend(); ++it)
        if (it->second->mIsUser)
            list->prependChildElement(it->second->createXml().release());
    return list;
}

void CPresetManager::loadFavorites(juce::XmlElement* favourites)
{
    if (favourites != nullptr && lumvane::xml::hasTag(*favourites, kTagFavourites))
    {
        const juce::String& field = sFieldsNames[voc::kFavourite];
        // Only the attribute values matter, not their names. An id without a held preset is
        // skipped and not remembered, so the presets have to be loaded before their favourites.
        for (int i = 0; i < favourites->getNumAttributes(); ++i)
        {
            const std::string id = favourites->getAttributeValue(i).toStdString();
            CQPreset* preset = getPresetById(id);
            if (preset == nullptr)
                continue;
            mFavoriteIds.insert(id);
            preset->removeAttribute(field, {});
            preset->setAttribute(field, kValueYes);
            refreshField(preset, voc::kFavourite);
        }
    }
    tellListeners(1, 0, 0, nullptr);
}

juce::XmlElement* CPresetManager::saveFavorites()
{
    auto* favourites = new juce::XmlElement(kTagFavourites);
    int position = 0;
    for (const std::string& id : mFavoriteIds)
        favourites->setAttribute(juce::String(position++), juce::String::fromUTF8(id.c_str()));
    return favourites;
}

juce::XmlElement* CPresetManager::exportPresets()
{
    refresh();
    std::unique_ptr<juce::XmlElement> bank;
    // Walking backwards and prepending restores the list order: for a, b, c it puts in c, then b,
    // then a. The root is made at the first user preset, so with none the release below returns
    // null.
    for (auto it = mResult.rbegin(); it != mResult.rend(); ++it)
    {
        const CQPreset* preset = *it;
        if (preset == nullptr || !preset->mIsUser)
            continue;
        if (bank == nullptr)
            bank = std::make_unique<juce::XmlElement>(kTagBank);
        bank->prependChildElement(preset->createXml().release());
    }
    return bank.release();
}

int CPresetManager::askImportQuestion()
{
    const int pressed = platform::dialogs::current().showAlert(
        platform::dialogs::Icon::question, "Import presets",
        "Some presets already exists in the database. What would you like to do with them ? ",
        {"Duplicate", "Replace", "Skip"});
    // The dialog's answer is the position of the button in the list above, which differs from the
    // enum values, so it is translated here.
    switch (pressed)
    {
        case 0: return kImportDuplicate;
        case 1: return kImportReplace;
        default: return kImportSkip; // Skip, or Escape
    }
}

int CPresetManager::importPresets(juce::XmlElement* document)
{
    if (document == nullptr || !lumvane::xml::hasTag(*document, kTagBank))
        return -1;

    // The answer holds for the rest of the document once asked.
    int answer = -1;
    for (const auto* child : document->getChildIterator())
    {
        CQPreset* preset = readPreset(*child, true, "importing");
        if (preset == nullptr)
            continue;
        // Inserted presets add their ids at once, so a second element with the same id inside one
        // document also counts as taken.
        if (mPresetIds.count(preset->mIds) != 0)
        {
            if (answer < 0)
                answer = askImportQuestion();
            if (answer == kImportDuplicate)
                preset->changeUniqueId(uniqueIdInUse());
            else if (answer != kImportReplace)
            {
                // The preset was not handed to the database yet, so a skipped one has to be
                // deleted here.
                delete preset;
                continue;
            }
        }
        // A preset replaced under the same id is let go but kept alive: the
        // player may still hold it as its current preset.
        insertPreset(preset, true);
    }
    tellListeners(8, 0, 0, nullptr);
    return 0;
}
