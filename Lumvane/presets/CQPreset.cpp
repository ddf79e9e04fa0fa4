/*
 * Reads a preset element into fields, lets callers query and edit them, and writes them back as a
 * fresh element. The constructor walks the child elements once; from then on edits go to the
 * members, and mXml is out of date until internalSaveXml swaps in the children that createXml
 * builds. Edits set mModified and internalSaveXml clears it. The copying constructor and
 * changeUniqueId both take an id from makeUserUniqueId, rename the preset and then rebuild the
 * element, so the rebuild has to come last. The clock and the last id time are shared by the whole
 * process.
 */
#include "Lumvane/presets/CQPreset.h"

#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/Encoder.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

namespace voc = lumvane::vocabulary;

const juce::Identifier kTagPreset("Preset");
const juce::Identifier kTagPresetId("PresetId");
const juce::Identifier kTagAttributes("PresetAttributes");
const juce::Identifier kTagParameter("Parameter");
const juce::Identifier kTagParamSnap("paramsnap");
const juce::Identifier kAttrId1("id1");
const juce::Identifier kAttrId2("id2");
const juce::Identifier kAttrIdj("idj");
const juce::Identifier kAttrIds("ids");
const juce::Identifier kAttrParam1("param1");
const juce::Identifier kAttrParam2("param2");
const juce::Identifier kAttrParam("param");
const juce::Identifier kAttrVal("val");

// Static because getAttribute returns a reference, which must stay valid when the name has no
// value.
const juce::String kEmpty;

std::int64_t systemClock()
{
    return juce::Time::currentTimeMillis();
}

std::atomic<CQPreset::Clock> sClock{&systemClock};
// The time part of the last "U" id made in this process.
std::atomic<std::int64_t> sLastIdTime{std::numeric_limits<std::int64_t>::min()};

// Names the XML reader accepts and the writer can put back unchanged; any other
// name would break the written document.
bool isWritableAttributeName(const juce::String& name)
{
    if (name.isEmpty())
        return false;
    for (const auto c : name)
        if (!(juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.'))
            return false;
    return true;
}

// An integer attribute; one beyond int's range reads as a missing one.
int readNumber(const juce::XmlElement& element, const juce::Identifier& name, int fallback)
{
    return lumvane::xml::readInt(element, name, fallback, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max());
}

// With id1 5, time 1000 and id2 7 the id is "U510007". The digits run together without separators,
// so the parts cannot be read back from the text.
std::string userUniqueId(int id1, std::int64_t time, int id2)
{
    return "U" + std::to_string(id1) + std::to_string(time) + std::to_string(id2);
}

} // namespace

// mXml is a deep copy, so the caller's element may go away afterwards. Children with other tags
// are not read into members; they stay in mXml only until the first internalSaveXml.
CQPreset::CQPreset(const juce::XmlElement& xml, bool isUser)
    : mXml(xml), mIsUser(isUser)
{
    // The array has no initialiser of its own, and -1 is what getParameter reports for a value
    // that is not stored.
    std::fill(std::begin(mValues), std::end(mValues), -1.f);

    for (const auto* child : xml.getChildIterator())
    {
        if (lumvane::xml::hasTag(*child, kTagPresetId))
        {
            mIds = child->getStringAttribute(kAttrIds).toStdString();
            mId1 = readNumber(*child, kAttrId1, -1);
            mId2 = readNumber(*child, kAttrId2, -1);
            const juce::String idj = child->getStringAttribute(kAttrIdj);
            if (idj.isNotEmpty())
                mIdj = idj.toStdString();
        }
        else if (lumvane::xml::hasTag(*child, kTagAttributes))
        {
            // emplace on a multimap keeps duplicates, so several elements with the same name add
            // up to several values in document order.
            for (int i = 0; i < child->getNumAttributes(); ++i)
                mAttributes.emplace(child->getAttributeName(i), child->getAttributeValue(i));
        }
        else if (lumvane::xml::hasTag(*child, kTagParameter))
        {
            const int playerParam = readNumber(*child, kAttrParam1, -1);
            if (playerParam < 0)
                mLoadError = kErrorBadParameter;
            mParamAssoc[playerParam] = readNumber(*child, kAttrParam2, -1);
        }
        else if (lumvane::xml::hasTag(*child, kTagParamSnap))
        {
            // A "param" beyond the values is ignored, however large.
            const auto param = lumvane::xml::intAttribute(*child, kAttrParam, 0, kNumValues - 1);
            if (param.status == lumvane::xml::NumberStatus::kOutOfRange)
                continue;
            mValues[param.value] = lumvane::xml::readFloat(*child, kAttrVal, -1.f, -std::numeric_limits<float>::max(),
                                                           std::numeric_limits<float>::max());
        }
    }

    // Waits for the end of the loop, when both numbers are known. id1 12 and id2 34 give "F3412";
    // with no "PresetId" element at all the id is "F-1-1".
    if (mIds.empty())
        mIds = "F" + std::to_string(mId2) + std::to_string(mId1);

    setAttribute(sFieldsNames[voc::kPresetUser], mIsUser ? kValueYes : kValueNo);
}

// The element starts empty and is filled by internalSaveXml at the end, which also leaves the new
// preset unmodified. id1 and id2 are carried over, so it decodes to the same instrument and
// location as its source.
CQPreset::CQPreset(const CQPreset& source, const UniqueIdInUse& inUse)
    : mXml(kTagPreset),
      mId1(source.mId1),
      mId2(source.mId2),
      mIdj(source.mIdj),
      mIsUser(true),
      mAttributes(source.mAttributes),
      mParamAssoc(source.mParamAssoc),
      mLoadError(0)
{
    std::copy(std::begin(source.mValues), std::end(source.mValues), std::begin(mValues));
    mIds = makeUserUniqueId(mId1, mId2, inUse);
    renameWithSuffix(" copy");
    // setAttribute only appends, so without this removal a copy of a factory preset would hold
    // kValueNo beside kValueYes.
    removeAttribute(sFieldsNames[voc::kPresetUser], {});
    setAttribute(sFieldsNames[voc::kPresetUser], kValueYes);
    internalSaveXml();
}

CQPreset::~CQPreset() = default;

// The reference points into the map and is valid only until that value is removed.
const juce::String& CQPreset::getAttribute(const juce::String& name) const
{
    const auto found = mAttributes.find(name);
    return found != mAttributes.end() ? found->second : kEmpty;
}

std::list<juce::String> CQPreset::getAttributes(const juce::String& name) const
{
    std::list<juce::String> values;
    const auto range = mAttributes.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(it->second);
    return values;
}

void CQPreset::setAttribute(const juce::String& name, const juce::String& value)
{
    mAttributes.emplace(name, value); // after the existing values of `name`
    mModified = true;
}

bool CQPreset::isAttribute(const juce::String& name, const juce::String& value) const
{
    const auto range = mAttributes.equal_range(name);
    return std::any_of(range.first, range.second, [&](const auto& entry) { return entry.second == value; });
}

void CQPreset::removeAttribute(const juce::String& name, const juce::String& value)
{
    if (value.isEmpty())
        mAttributes.erase(name);
    else
    {
        const auto range = mAttributes.equal_range(name);
        // Only one copy goes: removing A from the values A, B, A leaves B, A.
        const auto found = std::find_if(range.first, range.second, [&](const auto& entry) { return entry.second == value; });
        if (found != range.second)
            mAttributes.erase(found);
    }
    mModified = true;
}

// Ids of -1 and -1, the defaults for missing numbers, decode to 226, so the result is not bound to
// 0..6.
void CQPreset::getInstrumentId(int& id) const
{
    Encoder::getInstance()->decodeInstId(mId1, mId2, id);
}

void CQPreset::getPresetIndexes(int& bank, int& subBank, int& preset) const
{
    Encoder::getInstance()->decodePresetId(mId1, mId2, bank, subBank, preset);
}

float CQPreset::getParameter(int index) const
{
    return index >= 0 && index < kNumValues ? mValues[index] : -1.f;
}

// A call on a factory preset or with a bad index is dropped silently. The value is not clamped; a
// negative one is kept in memory but createXml leaves it out.
void CQPreset::setParameter(int index, float value)
{
    if (!mIsUser || index < 0 || index >= kNumValues)
        return;
    mValues[index] = value;
    mModified = true;
}

bool CQPreset::getParamAssoc(const int& playerParam, int& engineParam) const
{
    const auto found = mParamAssoc.find(playerParam);
    if (found == mParamAssoc.end())
        return false;
    // Written only on success; after a false result the caller's variable keeps its old content.
    engineParam = found->second;
    return true;
}

void CQPreset::setParamAssoc(const int& playerParam, const int& engineParam)
{
    mParamAssoc[playerParam] = engineParam;
    mModified = true;
}

// Every call appends again: "Bass 1" becomes "Bass 1 dup", then "Bass 1 dup dup".
void CQPreset::changeUniqueId(const UniqueIdInUse& inUse)
{
    mIds = makeUserUniqueId(mId1, mId2, inUse);
    renameWithSuffix(" dup");
    // The element is what lists write: it must not keep the old id and name.
    internalSaveXml();
}

std::unique_ptr<juce::XmlElement> CQPreset::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement>(mXml.getTagName());

    auto* presetId = xml->createNewChildElement(kTagPresetId);
    presetId->setAttribute(kAttrId1, mId1);
    presetId->setAttribute(kAttrId2, mId2);
    presetId->setAttribute(kAttrIdj, juce::String::fromUTF8(mIdj.c_str()));
    presetId->setAttribute(kAttrIds, juce::String::fromUTF8(mIds.c_str()));

    const juce::String& favourite = sFieldsNames[voc::kFavourite];
    const juce::String& user = sFieldsNames[voc::kPresetUser];
    for (const auto& [name, value] : mAttributes)
    {
        // The user mark is added by the reading constructor from isUser, so writing it would give
        // a second value on each reload. The favourite mark is likewise absent from the XML.
        if (name == favourite || name == user)
            continue;
        if (!isWritableAttributeName(name))
            continue;
        // One element per value, because an XML element cannot carry the same attribute name
        // twice.
        xml->createNewChildElement(kTagAttributes)->setAttribute(name, value);
    }

    for (const auto& [playerParam, engineParam] : mParamAssoc)
    {
        auto* parameter = xml->createNewChildElement(kTagParameter);
        parameter->setAttribute(kAttrParam1, playerParam);
        parameter->setAttribute(kAttrParam2, engineParam);
    }

    if (mIsUser)
    {
        for (int i = 0; i < kNumValues; ++i)
        {
            // Written as a negated comparison so that NaN is skipped along with -1; a stored 0 is
            // still written.
            if (!(mValues[i] >= 0.f))
                continue;
            auto* snap = xml->createNewChildElement(kTagParamSnap);
            snap->setAttribute(kAttrParam, i);
            lumvane::xml::setFloatAttribute(*snap, kAttrVal, mValues[i]);
        }
    }
    return xml;
}

void CQPreset::internalSaveXml()
{
    auto rebuilt = createXml();
    mXml.deleteAllChildElements();
    mXml.removeAllAttributes();
    // Passing false detaches the child without deleting it, and addChildElement then takes
    // ownership. Taking the first child each time keeps the order and avoids stepping on from a
    // detached element. mXml itself stays the same object, but pointers to its former children are
    // dead.
    while (auto* child = rebuilt->getFirstChildElement())
    {
        rebuilt->removeChildElement(child, false);
        mXml.addChildElement(child);
    }
    mModified = false;
}

void CQPreset::setClock(Clock clock)
{
    sClock.store(clock != nullptr ? clock : &systemClock);
}

// The time used is the later of the clock and the last time plus one: with 1000 used last and the
// clock still at 1000, it tries 1001, and 1002 if that is taken. Load and store are separate
// steps, so calls must not overlap.
std::string CQPreset::makeUserUniqueId(int id1, int id2, const UniqueIdInUse& inUse)
{
    std::int64_t time = sClock.load()();
    const std::int64_t last = sLastIdTime.load();
    if (time <= last)
        time = last + 1;
    std::string id = userUniqueId(id1, time, id2);
    while (inUse && inUse(id))
        id = userUniqueId(id1, ++time, id2);
    // Stores the time after any skipping, so the next id starts beyond the ones found taken.
    sLastIdTime.store(time);
    return id;
}

void CQPreset::renameWithSuffix(const char* suffix)
{
    const juce::String& nameField = sFieldsNames[voc::kPresetName];
    // A copy, not a reference, since the next line destroys the stored string. Only the first name
    // survives if there were several; with none, the suffix alone becomes the name.
    const juce::String name = getAttribute(nameField);
    removeAttribute(nameField, {});
    setAttribute(nameField, name + suffix);
}
