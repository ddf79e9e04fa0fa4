/*
 * Turns the text values of one field into small integer ids, so that filtering and sorting work on
 * integers and touch the text only when a value is new. A value passes through intern(), which
 * gives it an id, a hash entry and a lower-case sort key; setSlot() then stores ids per slot and
 * keeps the reference counts. Sorting is lazy: order() ranks whatever keys arrived since the last
 * call and reuses its result until a slot's first value changes. rankOfSlot() therefore needs a
 * preceding order(). dropUnusedValues() renumbers ids, so an id obtained before it must not be
 * used afterwards, nor may it run between an intern() and the setSlot() that stores the id.
 */
#include "Lumvane/presets/CFieldIndex.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Ids no slot uses are dropped once there are more of them than this and
// more than used ones.
constexpr std::size_t kMinUnusedToDrop = 64;
// Spare list storage is given back once there is more of it than this and
// more than used storage.
constexpr std::size_t kMinListWaste = 256;
// Up to this many new values get their ranks one by one; more are sorted
// and merged.
constexpr std::size_t kMaxSingleRankInserts = 8;

// The pointer leads into the string's own storage, so it is good only while that string lives
// unchanged.
const char* textOf(const juce::String& s)
{
    return s.getCharPointer().getAddress();
}

std::uint32_t hashBytes(const char* bytes, std::size_t length)
{
    // The length goes into the seed because the last bytes are padded with zeros below; it is read
    // here before the loop counts it down.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ length;
    for (; length >= 8; bytes += 8, length -= 8)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        // Folds the high half into the low one, since the table picks its position from the low
        // bits.
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes, length);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h);
}

// A table entry: the hash above the id + 1 (so that 0 is free).
std::uint64_t entryOf(std::uint32_t id, std::uint32_t hash)
{
    // Id 5 with hash 0xABCD0123 gives 0xABCD012300000006. The lookups undo this by taking the low
    // 32 bits minus 1 and comparing the high 32 with the hash.
    return (static_cast<std::uint64_t>(hash) << 32) | (id + 1u);
}

// The first eight bytes as one integer, in byte order; keys hold no NUL, so
// the zero padding puts a shorter key first.
std::uint64_t prefixOf(const char* bytes, std::size_t length)
{
    // "ab" becomes 0x6162000000000000 and "abc" 0x6162630000000000, so the shorter key is the
    // smaller integer. The cast to unsigned char keeps bytes from 0x80 up above ASCII.
    std::uint64_t prefix = 0;
    for (std::size_t b = 0; b < 8; ++b)
        prefix = (prefix << 8) | (b < length ? static_cast<unsigned char>(bytes[b]) : 0u);
    return prefix;
}

} // namespace

CFieldIndex::CFieldIndex(bool multipleValues) : mMultiple(multipleValues)
{
    reset(0);
}

void CFieldIndex::reset(std::size_t slots)
{
    // Id 0 exists from the start in every per-id array, with an empty text and a key running from
    // 0 to 0. It never enters the hash table and its reference count stays 0.
    mValues.assign(1, juce::String());
    mHashes.assign(1, 0);
    mKeyPrefix.assign(1, 0);
    mKeyStart.assign(2, 0);
    mRefs.assign(1, 0);
    mKeyText.clear();
    mUnused = 0;
    mTable.assign(16, 0);
    mByKey.clear();
    mRank.clear();
    mRanked = 0;
    mNumRanks = 0;
    // Room for some presets more: adding one then copies nothing.
    const std::size_t room = slots + slots / 8 + 16;
    mFirst.reserve(room);
    mFirst.assign(slots, kEmptyValue);
    mListIds.clear();
    mListWaste = 0;
    if (mMultiple)
    {
        mListStart.reserve(room);
        mListStart.assign(slots, 0);
        mListCount.reserve(room);
        mListCount.assign(slots, 0);
    }
    mOrderValid = false;
    mOrder.clear();
}

void CFieldIndex::growSlots(std::size_t slots)
{
    // Slots are only ever added, never taken away. Existing slots keep their ids, and a new one
    // starts with the empty value and a list of length 0.
    if (slots <= mFirst.size())
        return;
    mFirst.resize(slots, kEmptyValue);
    if (mMultiple)
    {
        mListStart.resize(slots, 0);
        mListCount.resize(slots, 0);
    }
}

// --- values -------------------------------------------------------------------

CFieldIndex::Id CFieldIndex::find(const juce::String& value) const
{
    const char* text = textOf(value);
    const std::size_t length = std::strlen(text);
    if (length == 0)
        return kEmptyValue;
    const std::uint32_t hash = hashBytes(text, length);
    const std::size_t mask = mTable.size() - 1;
    // Linear probing ends because the table is kept at most half full, so a free entry always
    // turns up. The stored hash rules out most strangers before any text is compared.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const std::uint64_t entry = mTable[i];
        if (entry == 0)
            return kUnknownValue;
        const auto id = static_cast<Id>(entry) - 1;
        if (entry >> 32 == hash && std::strcmp(textOf(mValues[id]), text) == 0)
            return id;
    }
}

CFieldIndex::Hashed CFieldIndex::hashOf(const juce::String& value)
{
    const char* text = textOf(value);
    const std::size_t length = std::strlen(text);
    return {length, hashBytes(text, length)};
}

void CFieldIndex::prefetchEntry(std::uint32_t hash) const
{
#if defined(__GNUC__)
    // Only a hint to the processor. It pays off when a caller hashes several values first and then
    // hands each Hashed to intern().
    __builtin_prefetch(mTable.data() + (hash & (mTable.size() - 1)));
#else
    (void) hash;
#endif
}

// The hash and length must come from hashOf() on this same value; they are not checked against the
// text.
CFieldIndex::Id CFieldIndex::intern(const juce::String& value, Hashed hashed)
{
    if (hashed.length == 0)
        return kEmptyValue;
    const char* text = textOf(value);
    const std::uint32_t hash = hashed.hash;
    std::size_t mask = mTable.size() - 1;
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask)
    {
        const std::uint64_t entry = mTable[i];
        if (entry == 0)
            break;
        const auto id = static_cast<Id>(entry) - 1;
        if (entry >> 32 == hash && std::strcmp(textOf(mValues[id]), text) == 0)
            return id;
    }

    const auto id = static_cast<Id>(mValues.size());
    // Grows before the table would be more than half full. With 16 entries, id 7 still fits (8 * 2
    // = 16), while id 8 gives 18 and doubles the table to 32.
    if ((mValues.size() + 1) * 2 > mTable.size())
    {
        rehash(mTable.size() * 2);
        mask = mTable.size() - 1;
        // The free position found above belonged to the old table, so the search is repeated. The
        // new id is not yet in mValues, hence rehash() has not placed it.
        for (i = hash & mask; mTable[i] != 0; i = (i + 1) & mask)
        {
        }
    }
    mTable[i] = entryOf(id, hash);
    mValues.push_back(value); // shares the text with the preset
    mHashes.push_back(hash);
    mRefs.push_back(0);
    // A new id counts as unused until setSlot() or fillSlot() gives it its first reference.
    ++mUnused;
    addKey(value);
    return id;
}

// The capacity must be a power of two, as the mask relies on it, and larger than the number of
// values, or the probing would not end. Stored hashes are reused, so no text is read.
void CFieldIndex::rehash(std::size_t capacity)
{
    mTable.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (Id id = 1; id < mValues.size(); ++id)
    {
        std::size_t i = mHashes[id] & mask;
        while (mTable[i] != 0)
            i = (i + 1) & mask;
        mTable[i] = entryOf(id, mHashes[id]);
    }
}

// The sort key: lower case, as UTF-8 (whose byte order is the character-code
// order). ASCII text is lowered here; other text goes through the framework.
void CFieldIndex::addKey(const juce::String& value)
{
    // Keys are appended in id order: the end pushed below is also the start of the next id's key.
    // This must run exactly once for each new id.
    const std::size_t start = mKeyText.size();
    const char* text = textOf(value);
    mKeyText.append(text);
    for (std::size_t i = start; i < mKeyText.size(); ++i)
    {
        const auto u = static_cast<unsigned char>(mKeyText[i]);
        if (u >= 0x80)
        {
            // One non-ASCII byte discards the partly lowered copy, and the whole value is lowered
            // again from the original.
            mKeyText.resize(start);
            mKeyText.append(textOf(value.toLowerCase()));
            break;
        }
        if (u >= 'A' && u <= 'Z')
            mKeyText[i] = static_cast<char>(u + ('a' - 'A'));
    }
    mKeyStart.push_back(mKeyText.size());
    mKeyPrefix.push_back(prefixOf(mKeyText.data() + start, mKeyText.size() - start));
}

bool CFieldIndex::keyLess(Id a, Id b) const
{
    if (mKeyPrefix[a] != mKeyPrefix[b])
        return mKeyPrefix[a] < mKeyPrefix[b];
    const std::size_t la = mKeyStart[a + 1] - mKeyStart[a];
    const std::size_t lb = mKeyStart[b + 1] - mKeyStart[b];
    // With equal prefixes and one key of at most eight bytes, the shorter key is the beginning of
    // the longer one, so the lengths decide. This also keeps the subtraction of 8 below from
    // wrapping around.
    if (la <= 8 || lb <= 8)
        return la < lb;
    // "synth pad" and "synth pads" share the prefix "synth pa"; the one byte compared here is
    // equal too, and length 9 against 10 puts the first ahead.
    const int c = std::memcmp(mKeyText.data() + mKeyStart[a] + 8, mKeyText.data() + mKeyStart[b] + 8, std::min(la, lb) - 8);
    return c != 0 ? c < 0 : la < lb;
}

bool CFieldIndex::keyEqual(Id a, Id b) const
{
    const std::size_t la = mKeyStart[a + 1] - mKeyStart[a];
    return mKeyPrefix[a] == mKeyPrefix[b] && la == mKeyStart[b + 1] - mKeyStart[b]
        && (la <= 8 || std::memcmp(mKeyText.data() + mKeyStart[a] + 8, mKeyText.data() + mKeyStart[b] + 8, la - 8) == 0);
}

// mUnused changes only when a count leaves or reaches 0. The empty value is never counted, and
// each release must match an earlier addRef(), because the count is unsigned.
void CFieldIndex::addRef(Id id)
{
    if (id != kEmptyValue && mRefs[id]++ == 0)
        --mUnused;
}

void CFieldIndex::releaseRef(Id id)
{
    if (id != kEmptyValue && --mRefs[id] == 0)
        ++mUnused;
}

// --- slots --------------------------------------------------------------------

void CFieldIndex::setSlot(std::uint32_t slot, Id first, const Id* values, std::size_t count)
{
    // Only the first value affects sorting, so changing the further values of a slot leaves a
    // built order usable.
    if (mFirst[slot] != first)
        mOrderValid = false;
    if (!mMultiple)
    {
        releaseRef(mFirst[slot]);
        addRef(first);
        mFirst[slot] = first;
        return;
    }
    mFirst[slot] = first;
    // A value listed twice is counted twice here and released twice when the list is replaced, so
    // the counts stay balanced.
    for (std::size_t i = 0; i < count; ++i)
        addRef(values[i]);
    const std::uint32_t old = mListCount[slot];
    for (std::uint32_t i = 0; i < old; ++i)
        releaseRef(mListIds[mListStart[slot] + i]);
    // A list that is no longer than the old one is overwritten in place: 3 ids replaced by 2 leave
    // 1 entry of waste. A longer one goes to the end, and all 3 old entries become waste.
    if (count <= old)
    {
        std::copy(values, values + count, mListIds.begin() + mListStart[slot]);
        mListWaste += old - count;
    }
    else
    {
        mListWaste += old;
        mListStart[slot] = static_cast<std::uint32_t>(mListIds.size());
        mListIds.insert(mListIds.end(), values, values + count);
    }
    mListCount[slot] = static_cast<std::uint32_t>(count);

    // With 600 entries, 301 wasted ones trigger the packing, as only 299 are in use. Every slot's
    // start moves, so pointers into mListIds do not survive a setSlot().
    if (mListWaste > kMinListWaste && mListWaste * 2 > mListIds.size())
    {
        std::vector<Id> packed;
        packed.reserve(mListIds.size() - mListWaste);
        for (std::size_t s = 0; s < mListCount.size(); ++s)
        {
            const std::uint32_t start = mListStart[s];
            mListStart[s] = static_cast<std::uint32_t>(packed.size());
            packed.insert(packed.end(), mListIds.begin() + start, mListIds.begin() + start + mListCount[s]);
        }
        mListIds = std::move(packed);
        mListWaste = 0;
    }
}

void CFieldIndex::clearSlot(std::uint32_t slot)
{
    setSlot(slot, kEmptyValue, nullptr, 0);
}

// `accepted` needs an entry for every id. Calls for several fields can be chained on the same
// flags, since a flag is only ever cleared here.
void CFieldIndex::keepAccepted(const std::vector<char>& accepted, std::vector<char>& flags) const
{
    const std::size_t n = std::min(flags.size(), mFirst.size());
    if (!mMultiple)
    {
        // Through local pointers: a store of a char may alias anything.
        const Id* first = mFirst.data();
        const char* accept = accepted.data();
        char* flag = flags.data();
        // The bitwise AND works without a branch, but needs set flags and accepted marks to share
        // a bit, such as both being 1. An empty slot reads accept[0], which is never marked, and
        // so drops out.
        for (std::size_t slot = 0; slot < n; ++slot)
            flag[slot] = static_cast<char>(flag[slot] & accept[first[slot]]);
        return;
    }
    for (std::size_t slot = 0; slot < n; ++slot)
    {
        if (flags[slot] == 0)
            continue;
        const Id* ids = mListIds.data() + mListStart[slot];
        // A slot with an empty list matches nothing and loses its flag as well.
        if (std::none_of(ids, ids + mListCount[slot], [&](Id id) { return accepted[id] != 0; }))
            flags[slot] = 0;
    }
}

void CFieldIndex::markIndexed(const std::vector<char>& flags, std::vector<char>& marks) const
{
    const std::size_t n = std::min(flags.size(), mFirst.size());
    for (std::size_t slot = 0; slot < n; ++slot)
    {
        if (flags[slot] == 0)
            continue;
        if (!mMultiple)
            marks[mFirst[slot]] = 1;
        else
            for (std::uint32_t i = 0; i < mListCount[slot]; ++i)
                marks[mListIds[mListStart[slot] + i]] = 1;
    }
    // Slots without a value have marked id 0 in the single-value case; it is taken back once here
    // instead of being tested per slot. `marks` needs an entry for every id, and marks set earlier
    // stay.
    marks[kEmptyValue] = 0;
}

// --- order --------------------------------------------------------------------

void CFieldIndex::updateRanks()
{
    const std::size_t n = mValues.size();
    if (mRanked == n)
        return;
    mRank.resize(n);
    // The very first ranking always takes the sorting path, because mRanked is 0 then.
    if (mRanked > 0 && n - mRanked <= kMaxSingleRankInserts)
    {
        // One by one: a new key equal to a ranked one shares its rank, any
        // other takes the rank of the next greater key, which moves up.
        for (; mRanked < n; ++mRanked)
        {
            const auto id = static_cast<Id>(mRanked);
            const auto pos = std::lower_bound(mByKey.begin(), mByKey.end(), id, [this](Id a, Id b) { return keyLess(a, b); });
            std::uint32_t rank;
            if (pos != mByKey.end() && keyEqual(*pos, id))
                rank = mRank[*pos];
            else
            {
                // With "" at 0, "bass" at 1 and "pad" at 2, a new "lead" takes rank 2 and "pad"
                // moves to 3. A key beyond all others takes mNumRanks, and nothing moves.
                rank = pos != mByKey.end() ? mRank[*pos] : mNumRanks;
                for (std::size_t other = 0; other < mRanked; ++other)
                    if (mRank[other] >= rank)
                        ++mRank[other];
                ++mNumRanks;
            }
            // The rank is settled before the insertion, which invalidates the iterators into
            // mByKey.
            mRank[id] = rank;
            mByKey.insert(pos, id);
        }
        return;
    }

    // Many: sort the new ids, merge them in and number the keys again.
    const auto mid = static_cast<std::ptrdiff_t>(mByKey.size());
    mByKey.resize(n);
    std::iota(mByKey.begin() + mid, mByKey.end(), static_cast<Id>(mRanked));
    const auto less = [this](Id a, Id b) { return keyLess(a, b); };
    std::sort(mByKey.begin() + mid, mByKey.end(), less);
    // Both halves are sorted by now, the earlier ids from previous calls and the new ones from the
    // line above, as the merge requires.
    std::inplace_merge(mByKey.begin(), mByKey.begin() + mid, mByKey.end(), less);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Sorted keys "", "bass", "bass", "pad" get ranks 0, 1, 1, 2, which makes three ranks.
        // "Bass" and "bass" have separate ids but equal keys.
        if (i > 0 && !keyEqual(mByKey[i - 1], mByKey[i]))
            ++rank;
        mRank[mByKey[i]] = rank;
    }
    mNumRanks = rank + 1;
    mRanked = n;
}

const std::vector<std::uint32_t>& CFieldIndex::order(const std::vector<std::uint32_t>& byId)
{
    // The size test notices only a longer or shorter `byId`; other slots or another sequence of
    // the same length call for invalidateOrder().
    if (mOrderValid && mOrder.size() == byId.size())
        return mOrder;
    updateRanks();
    // Counting by rank, the slots taken in unique-id order: equal keys keep it.
    std::vector<std::uint32_t> next(mNumRanks + 1, 0);
    for (const std::uint32_t slot : byId)
        ++next[mRank[mFirst[slot]] + 1];
    // Counts were stored one place up, so the sums give each rank's first position. Slots 4, 1, 7
    // with ranks 1, 0, 1 count to {0, 1, 2} and sum to {0, 1, 3}; slot 4 lands at 1, slot 1 at 0
    // and slot 7 at 2.
    std::partial_sum(next.begin(), next.end(), next.begin());
    mOrder.resize(byId.size());
    for (const std::uint32_t slot : byId)
        mOrder[next[mRank[mFirst[slot]]]++] = slot;
    mOrderValid = true;
    return mOrder;
}

// --- upkeep -------------------------------------------------------------------

void CFieldIndex::dropUnusedValues()
{
    // The empty value is left out of both numbers. With 100 other values, 65 unused against 35
    // used starts the pass; with 200, the same 65 do not.
    const std::size_t used = mValues.size() - 1 - mUnused;
    if (mUnused <= kMinUnusedToDrop || mUnused <= used)
        return;

    // What the slots hold decides (their first values included).
    const std::size_t n = mValues.size();
    std::vector<char> keep(n, 0);
    keep[kEmptyValue] = 1;
    // In a field of several values only the list entries are counted as references, so a first
    // value may have a count of 0 and still be needed.
    for (const Id id : mFirst)
        keep[id] = 1;
    for (std::size_t s = 0; s < mListCount.size(); ++s)
        for (std::uint32_t i = 0; i < mListCount[s]; ++i)
            keep[mListIds[mListStart[s] + i]] = 1;

    std::vector<Id> renumber(n, kUnknownValue);
    std::vector<juce::String> values;
    std::vector<std::uint32_t> hashes, refs;
    std::vector<std::uint64_t> prefixes;
    std::vector<std::size_t> starts{0};
    std::string text;
    for (Id id = 0; id < n; ++id)
    {
        if (keep[id] == 0)
            continue;
        // Kept ids close up in their old sequence, and the empty value stays 0.
        renumber[id] = static_cast<Id>(values.size());
        values.push_back(std::move(mValues[id]));
        hashes.push_back(mHashes[id]);
        refs.push_back(mRefs[id]);
        prefixes.push_back(mKeyPrefix[id]);
        text.append(mKeyText, mKeyStart[id], mKeyStart[id + 1] - mKeyStart[id]);
        starts.push_back(text.size());
    }
    mValues = std::move(values);
    mHashes = std::move(hashes);
    mRefs = std::move(refs);
    mKeyPrefix = std::move(prefixes);
    mKeyStart = std::move(starts);
    mKeyText = std::move(text);
    // Counted afresh, since a value kept only as some slot's first one still has no reference.
    mUnused = static_cast<std::size_t>(std::count(mRefs.begin() + 1, mRefs.end(), 0u));
    std::size_t capacity = 16;
    while (capacity < mValues.size() * 2)
        capacity *= 2;
    // Needs the shortened mValues and mHashes already in place, as it rebuilds the table from
    // them.
    rehash(capacity);

    for (Id& id : mFirst)
        id = renumber[id];
    // Only the live part of each list is translated; wasted entries keep old ids, which nothing
    // reads.
    for (std::size_t s = 0; s < mListCount.size(); ++s)
        for (std::uint32_t i = 0; i < mListCount[s]; ++i)
            mListIds[mListStart[s] + i] = renumber[mListIds[mListStart[s] + i]];

    // Ranked again when next needed (a sort of the keys that are left).
    mByKey.clear();
    mRank.clear();
    mRanked = 0;
    mNumRanks = 0;
    // rankOfSlot() reads mRank, which is now empty, so order() has to run again before it.
    mOrderValid = false;
}
