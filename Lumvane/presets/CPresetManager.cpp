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

const juce::String kEmpty;
const juce::Identifier kTagPreset("Preset");
const juce::Identifier kTagFactoryList("PresetList");
const juce::Identifier kTagUserList("TessmoorUserPresets");
const juce::Identifier kTagBank("TessmoorBank");
const juce::Identifier kTagFavourites("FavPreset");

// The sort key of a value: lower case, as UTF-8 (whose byte order is the
// character-code order). ASCII text is lowered here; other text goes through
// the framework, as the reference comparator does.
std::string sortKey(const juce::String& value)
{
    std::string key(value.toRawUTF8());
    for (char& c : key)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80)
            return value.toLowerCase().toStdString();
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u + ('a' - 'A'));
    }
    return key;
}

} // namespace

// One announcement. The unique id lets the delivery check that the database
// still holds the preset the message is about.
class CPresetManager::CMessage : public juce::Message
{
public:
    CMessage(int what, int a, int b, const CQPreset* preset)
        : mWhat(what), mA(a), mB(b), mPreset(preset), mPresetId(preset != nullptr ? preset->mIds : std::string())
    {
    }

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
    return mDirection > 0 ? x < y : y < x;
}

CPresetManager::CPresetManager() = default;

CPresetManager::~CPresetManager()
{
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
    return static_cast<unsigned>(index) < mResult.size() ? mResult[static_cast<std::size_t>(index)] : nullptr;
}

CQPreset* CPresetManager::getPresetById(const std::string& id)
{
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
    return mSortKey * mSortDirection;
}

const juce::String& CPresetManager::getAttribute(int index, int field)
{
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
    if (mIndexDirty)
        initDatabase();
    std::set<juce::String> values;
    const int f = fieldIndex(field);
    if (f >= 0)
        for (const auto& entry : valueIndex(f))
            values.insert(values.end(), entry.first);
    return values;
}

bool CPresetManager::isValueAvailable(const juce::String& field, const juce::String& value)
{
    if (!mFilterActive)
        return true;
    refresh();
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    const auto& index = valueIndex(f);
    const auto found = index.find(value);
    if (found == index.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [this](int ordinal) { return mInResult[static_cast<std::size_t>(ordinal)] != 0; });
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
    return [this](const std::string& id) { return isUniqueIdUsed(id); };
}

// --- changes ------------------------------------------------------------------

void CPresetManager::sortBy(int field)
{
    if (!isField(field))
        return;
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
    if (mHeld.count(preset) != 0 && (found == mPresets.end() || found->second != preset))
    {
        // Already held under an id it no longer has: one entry per preset.
        const auto old = std::find_if(mPresets.begin(), mPresets.end(), [&](const auto& entry) { return entry.second == preset; });
        mPresetIds.erase(old->first);
        mPresets.erase(old);
        found = mPresets.find(id);
    }
    if (found != mPresets.end())
    {
        if (found->second != preset)
        {
            forgetPointer(found->second);
            mHeld.erase(found->second);
            if (keepReplaced)
                mReleased.push_back(found->second);
            found->second = preset;
        }
    }
    else
        mPresets.emplace(id, preset);
    mHeld.insert(preset);
    mPresetIds.insert(id);
    markIndexStale();
}

void CPresetManager::removePreset(CQPreset* preset, bool notify)
{
    if (preset == nullptr)
        return;
    // Held under its id, or (should its id have changed since) anywhere.
    auto found = mPresets.find(preset->mIds);
    if (found == mPresets.end() || found->second != preset)
        found = std::find_if(mPresets.begin(), mPresets.end(), [&](const auto& entry) { return entry.second == preset; });
    if (found != mPresets.end())
    {
        mPresetIds.erase(found->first);
        mPresets.erase(found);
    }
    mHeld.erase(preset);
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
    markFieldStale(field, preset);
    tellListeners(1, 0, field, preset);
}

void CPresetManager::setAttribute(int index, int field, const juce::String& value)
{
    if (static_cast<unsigned>(index) < mResult.size())
        setAttribute(mResult[static_cast<std::size_t>(index)], field, value);
}

void CPresetManager::removeAttribute(CQPreset* preset, int field, const juce::String& value)
{
    if (preset == nullptr || !isField(field))
        return;
    preset->removeAttribute(sFieldsNames[static_cast<std::size_t>(field)], value);
    markFieldStale(field, preset);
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
    if (on)
        mFilters.emplace(field, value);
    else
    {
        const auto range = mFilters.equal_range(field);
        for (auto it = range.first; it != range.second;)
            it = it->second == value ? mFilters.erase(it) : std::next(it);
    }
    mResultDirty = true;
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
    tellListeners(7, getIndiceForPreset(preset), 0, preset);
}

// --- announcements ------------------------------------------------------------

void CPresetManager::tellListeners(int what, int a, int b, const CQPreset* preset)
{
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
        const auto found = mPresets.find(m->mPresetId);
        if (found == mPresets.end() || found->second != m->mPreset)
            preset = nullptr;
    }
    // Listeners registered now, each once; one removed by an earlier listener
    // during this delivery is skipped.
    const std::vector<PresetManagerListener*> listeners(mListeners.begin(), mListeners.end());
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

void CPresetManager::markFieldStale(int field, const CQPreset* preset)
{
    FieldCache& cache = mFields[static_cast<std::size_t>(field)];
    cache.indexBuilt = false;
    cache.orderBuilt = false;
    mResultDirty = true;
    if (!cache.keysValid)
        return;
    if (preset == nullptr)
    {
        cache.keysValid = false;
        return;
    }
    // Only this preset's key changed: refresh it and keep the others. A preset
    // not indexed yet gets its key when it is.
    if (const int ordinal = ordinalOf(preset); ordinal >= 0)
        cache.keys[static_cast<std::size_t>(ordinal)] =
            sortKey(preset->getAttribute(sFieldsNames[static_cast<std::size_t>(field)]));
}

int CPresetManager::ordinalOf(const CQPreset* preset) const
{
    const auto found = std::lower_bound(mOrderedIds.begin(), mOrderedIds.end(), preset->mIds);
    if (found != mOrderedIds.end() && *found == preset->mIds
        && mOrdered[static_cast<std::size_t>(found - mOrderedIds.begin())] == preset)
        return static_cast<int>(found - mOrderedIds.begin());
    const auto anywhere = std::find(mOrdered.begin(), mOrdered.end(), preset);
    return anywhere != mOrdered.end() ? static_cast<int>(anywhere - mOrdered.begin()) : -1;
}

void CPresetManager::forgetPointer(const CQPreset* preset)
{
    std::replace(mResult.begin(), mResult.end(), const_cast<CQPreset*>(preset), static_cast<CQPreset*>(nullptr));
    std::replace(mOrdered.begin(), mOrdered.end(), const_cast<CQPreset*>(preset), static_cast<CQPreset*>(nullptr));
}

void CPresetManager::refresh()
{
    if (mIndexDirty)
        initDatabase();
    if (mResultDirty)
        updateResult();
}

void CPresetManager::initDatabase()
{
    ++mIndexBuilds;
    const std::vector<CQPreset*> oldOrdered = std::move(mOrdered);
    const std::vector<std::string> oldIds = std::move(mOrderedIds);
    mOrdered.clear();
    mOrderedIds.clear();
    mOrdered.reserve(mPresets.size());
    mOrderedIds.reserve(mPresets.size());
    for (const auto& [id, preset] : mPresets)
    {
        mOrdered.push_back(preset);
        mOrderedIds.push_back(id);
    }

    // Sort keys survive for the presets that stayed: both lists are in id
    // order, so one merge finds them (same id and same object).
    std::vector<int> previous(mOrdered.size(), -1);
    for (std::size_t i = 0, j = 0; i < mOrdered.size() && j < oldIds.size();)
    {
        const int c = mOrderedIds[i].compare(oldIds[j]);
        if (c < 0)
            ++i;
        else if (c > 0)
            ++j;
        else
        {
            if (oldOrdered[j] == mOrdered[i])
                previous[i] = static_cast<int>(j);
            ++i;
            ++j;
        }
    }
    for (int f = 0; f < voc::kNumFields; ++f)
    {
        FieldCache& cache = mFields[static_cast<std::size_t>(f)];
        cache.indexBuilt = false;
        cache.orderBuilt = false;
        if (!cache.keysValid)
            continue;
        std::vector<std::string> keys(mOrdered.size());
        const juce::String& name = sFieldsNames[static_cast<std::size_t>(f)];
        for (std::size_t i = 0; i < mOrdered.size(); ++i)
            keys[i] = previous[i] >= 0 ? std::move(cache.keys[static_cast<std::size_t>(previous[i])])
                                       : sortKey(mOrdered[i]->getAttribute(name));
        cache.keys = std::move(keys);
    }
    mIndexDirty = false;
    mResultDirty = true;
}

const std::map<juce::String, std::vector<int>, CCodeOrderLess>& CPresetManager::valueIndex(int field)
{
    FieldCache& cache = mFields[static_cast<std::size_t>(field)];
    if (cache.indexBuilt)
        return cache.index;
    cache.index.clear();
    const juce::String& name = sFieldsNames[static_cast<std::size_t>(field)];
    for (std::size_t i = 0; i < mOrdered.size(); ++i)
    {
        const int ordinal = static_cast<int>(i);
        const CQPreset* preset = mOrdered[i];
        if (sMultipleValueAllowed[field])
        {
            const auto range = preset->mAttributes.equal_range(name);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second.isNotEmpty())
                    cache.index[it->second].push_back(ordinal);
        }
        else if (const juce::String& value = preset->getAttribute(name); value.isNotEmpty())
            cache.index[value].push_back(ordinal);
    }
    cache.indexBuilt = true;
    return cache.index;
}


const CPresetManager::FieldCache& CPresetManager::sortOrder(int field)
{
    FieldCache& cache = mFields[static_cast<std::size_t>(field)];
    if (cache.orderBuilt)
        return cache;

    const std::size_t n = mOrdered.size();
    if (!cache.keysValid)
    {
        const juce::String& name = sFieldsNames[static_cast<std::size_t>(field)];
        cache.keys.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            cache.keys[i] = sortKey(mOrdered[i]->getAttribute(name));
        cache.keysValid = true;
    }

    // Sorted on the first eight bytes of the key as one integer (keys hold no
    // NUL, so zero padding keeps shorter keys first); the whole keys decide
    // only between equal prefixes, the ordinal between equal keys.
    struct Entry
    {
        std::uint64_t prefix;
        int ordinal;
    };
    const std::vector<std::string>& keys = cache.keys;
    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        std::uint64_t prefix = 0;
        const std::string& key = keys[i];
        for (std::size_t b = 0; b < 8; ++b)
            prefix = (prefix << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        entries[i] = {prefix, static_cast<int>(i)};
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const int c = keys[static_cast<std::size_t>(a.ordinal)].compare(keys[static_cast<std::size_t>(b.ordinal)]);
        return c != 0 ? c < 0 : a.ordinal < b.ordinal;
    });

    cache.order.resize(n);
    cache.rankAt.resize(n);
    int rank = 0;
    for (std::size_t pos = 0; pos < n; ++pos)
    {
        if (pos > 0 && (entries[pos].prefix != entries[pos - 1].prefix
                        || keys[static_cast<std::size_t>(entries[pos].ordinal)] != keys[static_cast<std::size_t>(entries[pos - 1].ordinal)]))
            ++rank;
        cache.order[pos] = entries[pos].ordinal;
        cache.rankAt[pos] = rank;
    }
    cache.orderBuilt = true;
    return cache;
}

void CPresetManager::updateResult()
{
    ++mResultBuilds;
    const std::size_t n = mOrdered.size();
    mInResult.assign(n, 1);
    if (mFilterActive)
    {
        std::vector<char> passes;
        for (int f = 0; f < voc::kNumFields; ++f)
        {
            const auto range = mFilters.equal_range(sFieldsNames[static_cast<std::size_t>(f)]);
            if (range.first == range.second)
                continue;
            passes.assign(n, 0);
            const auto& index = valueIndex(f);
            for (auto it = range.first; it != range.second; ++it)
                if (const auto found = index.find(it->second); found != index.end())
                    for (int ordinal : found->second)
                        passes[static_cast<std::size_t>(ordinal)] = 1;
            for (std::size_t i = 0; i < n; ++i)
                mInResult[i] = static_cast<char>(mInResult[i] & passes[i]);
        }
    }

    // The field's order is by (key, ordinal). Descending walks the groups of
    // equal keys from the last, each group still in ordinal (unique-id) order.
    const FieldCache& sorted = sortOrder(mSortKey);
    const int direction = mSortKey == voc::kFavourite ? -mSortDirection : mSortDirection;
    mResult.clear();
    auto take = [&](std::size_t pos) {
        const auto ordinal = static_cast<std::size_t>(sorted.order[pos]);
        if (mInResult[ordinal] != 0)
            mResult.push_back(mOrdered[ordinal]);
    };
    if (direction > 0)
    {
        for (std::size_t pos = 0; pos < n; ++pos)
            take(pos);
    }
    else
    {
        for (std::size_t end = n; end > 0;)
        {
            std::size_t begin = end - 1;
            while (begin > 0 && sorted.rankAt[begin - 1] == sorted.rankAt[end - 1])
                --begin;
            for (std::size_t pos = begin; pos < end; ++pos)
                take(pos);
            end = begin;
        }
    }
    mResultDirty = false;
}

int CPresetManager::fieldIndex(const juce::String& name)
{
    for (int f = 0; f < voc::kNumFields; ++f)
        if (sFieldsNames[static_cast<std::size_t>(f)] == name)
            return f;
    return -1;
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
    for (const auto* child : list->getChildIterator())
    {
        if (!lumvane::xml::hasTag(*child, kTagPreset))
            continue;
        auto* preset = new CQPreset(*child, isUser);
        if (preset->mLoadError != 0)
        {
            std::printf("Error %d loading preset \n", preset->mLoadError);
            delete preset;
            continue;
        }
        insertPreset(preset, true);
    }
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
        for (int i = 0; i < favourites->getNumAttributes(); ++i)
        {
            const std::string id = favourites->getAttributeValue(i).toStdString();
            CQPreset* preset = getPresetById(id);
            if (preset == nullptr)
                continue;
            mFavoriteIds.insert(id);
            preset->removeAttribute(field, {});
            preset->setAttribute(field, kValueYes);
        }
        // The marks must reach the index even when it was built already.
        markFieldStale(voc::kFavourite, nullptr);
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

    enum class Policy { ask, duplicate, replace, skip };
    Policy policy = Policy::ask;
    for (const auto* child : document->getChildIterator())
    {
        if (!lumvane::xml::hasTag(*child, kTagPreset))
            continue;
        auto* preset = new CQPreset(*child, true);
        if (preset->mLoadError != 0)
        {
            std::printf("Error %d importing preset \n", preset->mLoadError);
            delete preset;
            continue;
        }
        if (mPresetIds.count(preset->mIds) == 0)
        {
            insertPreset(preset, true);
            continue;
        }
        if (policy == Policy::ask)
        {
            switch (askImportQuestion())
            {
                case kImportDuplicate: policy = Policy::duplicate; break;
                case kImportReplace: policy = Policy::replace; break;
                default: policy = Policy::skip; break;
            }
        }
        switch (policy)
        {
            case Policy::duplicate:
                preset->changeUniqueId(uniqueIdInUse());
                insertPreset(preset, true);
                break;
            case Policy::replace:
                if (CQPreset* replaced = getPresetById(preset->mIds))
                {
                    // Let go but kept alive: the player may still hold it as its
                    // current preset.
                    removePreset(replaced, false);
                    mReleased.push_back(replaced);
                }
                insertPreset(preset, true);
                break;
            case Policy::ask:
            case Policy::skip:
                delete preset;
                break;
        }
    }
    tellListeners(8, 0, 0, nullptr);
    return 0;
}
