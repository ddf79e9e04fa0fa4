// One field of the preset database's index.
//
// Values: every distinct value met in the field gets a dense id (0 is the empty
// value), found again through an open-addressing table on the value's bytes.
// Each id keeps its sort key (the value in lower case, as UTF-8) in one shared
// text buffer with its first eight bytes as an integer, so comparing keys is
// mostly one integer comparison and taking a key allocates nothing per value.
//
// Slots: the database numbers its presets with slots; per slot the field keeps
// the id of the first value (what the preset sorts by) and, for a field of
// several values, the ids of all its non-empty values (what filters match).
// Each id counts the slots that index it; ids that no slot uses any more are
// dropped in one pass once they outnumber the used ones.
//
// Order: the distinct keys are ranked (equal keys share a rank) when the field
// is first sorted by; later values are placed among the ranked ones, a few by
// binary search, many by a sort of their own and a merge. The slots ordered by
// (rank, unique-id order) then come from one counting pass over the slots in
// unique-id order: a re-sort costs O(n + values) once the ranks are known.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFieldIndex
{
public:
    using Id = std::uint32_t;
    // The empty value: a preset without the field, or with "" as its value.
    static constexpr Id kEmptyValue = 0;
    // find(): no slot ever held the value.
    static constexpr Id kUnknownValue = 0xffffffffu;

    explicit CFieldIndex(bool multipleValues = false);

    // Forgets every value; `slots` slots holding nothing.
    void reset(std::size_t slots);
    // More slots, holding nothing.
    void growSlots(std::size_t slots);

    // A value's bytes: their number and hash.
    struct Hashed
    {
        std::size_t length;
        std::uint32_t hash;
    };
    static Hashed hashOf(const juce::String& value);
    // Fetches the table entry where the search for a hash starts.
    void prefetchEntry(std::uint32_t hash) const;

    // The id of this exact value (byte for byte), made when new.
    Id intern(const juce::String& value) { return intern(value, hashOf(value)); }
    Id intern(const juce::String& value, Hashed hashed);
    Id find(const juce::String& value) const;
    std::size_t numValues() const { return mValues.size(); }
    const juce::String& value(Id id) const { return mValues[id]; }
    // Whether some slot indexes the value (never for the empty value).
    bool isIndexed(Id id) const { return mRefs[id] != 0; }

    // The values of a slot: the first one (possibly empty), then, for a field
    // of several values, every non-empty one in stored order. A field of one
    // value indexes its first value when it is not empty.
    void setSlot(std::uint32_t slot, Id first, const Id* values, std::size_t count);
    void clearSlot(std::uint32_t slot);
    // setSlot() for a slot that holds nothing (new, or cleared).
    void fillSlot(std::uint32_t slot, Id first, const Id* values, std::size_t count)
    {
        if (mMultiple)
            setSlot(slot, first, values, count);
        else if (first != kEmptyValue)
        {
            mFirst[slot] = first;
            mOrderValid = false;
            if (mRefs[first]++ == 0)
                --mUnused;
        }
    }

    // Clears the flag (by slot) of every slot that indexes none of the values
    // marked in `accepted` (by id; the empty value is never marked).
    void keepAccepted(const std::vector<char>& accepted, std::vector<char>& flags) const;
    // Marks (by id) every value indexed by a slot whose flag is set.
    void markIndexed(const std::vector<char>& flags, std::vector<char>& marks) const;

    // The slots of `byId` (slots in unique-id order) in sort-key order, equal
    // keys in the order of `byId`. Rebuilt when a slot changed since.
    const std::vector<std::uint32_t>& order(const std::vector<std::uint32_t>& byId);
    void invalidateOrder() { mOrderValid = false; }
    // The rank of the slot's sort key; valid while order() is.
    std::uint32_t rankOfSlot(std::uint32_t slot) const { return mRank[mFirst[slot]]; }

    // Drops the ids no slot uses once they outnumber the used ones.
    void dropUnusedValues();

private:
    void rehash(std::size_t capacity);
    void addKey(const juce::String& value);
    bool keyLess(Id a, Id b) const;
    bool keyEqual(Id a, Id b) const;
    void updateRanks();
    void addRef(Id id);
    void releaseRef(Id id);

    bool mMultiple;

    // Per id.
    std::vector<juce::String> mValues;
    std::vector<std::uint32_t> mHashes;
    std::vector<std::uint64_t> mKeyPrefix;
    std::vector<std::size_t> mKeyStart; // into mKeyText; one more entry than ids
    std::vector<std::uint32_t> mRefs;
    std::string mKeyText;
    std::size_t mUnused = 0; // non-empty ids with no reference
    // Open addressing: the hash above id + 1, 0 when free; a power of two in
    // size.
    std::vector<std::uint64_t> mTable;

    // Ranks: ids below mRanked are in mByKey, sorted by key, with dense ranks.
    std::vector<Id> mByKey;
    std::vector<std::uint32_t> mRank;
    std::size_t mRanked = 0;
    std::uint32_t mNumRanks = 0;

    // Per slot.
    std::vector<Id> mFirst;
    // Several values: mListIds[mListStart[slot] ..] holds mListCount[slot] ids.
    std::vector<std::uint32_t> mListStart;
    std::vector<std::uint32_t> mListCount;
    std::vector<Id> mListIds;
    std::size_t mListWaste = 0;

    bool mOrderValid = false;
    std::vector<std::uint32_t> mOrder;
    std::vector<std::uint32_t> mCounts;
};
