// One preset of the library: identity, descriptive attributes, player-to-engine
// parameter associations and, for user presets, the stored values of the 17
// player parameters; read from and written to the "Preset" XML element.
//
//   <Preset>
//     <PresetId id1="..." id2="..." idj="..." ids="..."/>
//     <PresetAttributes preset_name="Bass 1"/>        one per attribute value
//     <Parameter param1="3" param2="42"/>             one per association
//     <paramsnap param="0" val="0.5"/>                user presets: stored values
//   </Preset>
//
// Unique ids: "F" + id2 + id1 for a preset read without one; "U" + id1 + time in
// milliseconds + id2 for every new preset. A new "U" id is unique: its time part
// never repeats within the process, and moves on while the optional in-use
// check (the database) says that the id is taken.
//
// Message thread only; no locking.
#pragma once

#include "Lumvane/presets/PresetFields.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <string>

// Orders texts by character code, as the framework's String comparison does,
// but on the UTF-8 bytes (the same order, without decoding).
struct CCodeOrderLess
{
    bool operator()(const juce::String& a, const juce::String& b) const
    {
        return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};

class CQPreset
{
public:
    // Field name to value; ordered by name, values of one name in the order
    // they were added.
    using AttributeMap = std::multimap<juce::String, juce::String, CCodeOrderLess>;

    static constexpr int kNumValues = lumvane::vocabulary::kNumPresetParameters;
    // mLoadError of a "Parameter" element without a usable "param1".
    static constexpr int kErrorBadParameter = -5;

    // Whether a unique id is already taken (the database's answer).
    using UniqueIdInUse = std::function<bool(const std::string&)>;

    // Reads a "Preset" element. Ends marked modified (see internalSaveXml).
    CQPreset(const juce::XmlElement& xml, bool isUser);

    // A new user preset made from `source` (not a plain copy): a new "U" unique
    // id, the name followed by " copy", "preset_user" = "yes", XML rebuilt.
    explicit CQPreset(const CQPreset& source, const UniqueIdInUse& inUse = {});
    CQPreset& operator=(const CQPreset&) = delete;

    virtual ~CQPreset();

    // The first value of `name`, or the empty string.
    const juce::String& getAttribute(const juce::String& name) const;
    // Every value of `name`, in stored order.
    std::list<juce::String> getAttributes(const juce::String& name) const;
    // Adds a value (existing values of the name stay); marks modified.
    void setAttribute(const juce::String& name, const juce::String& value);
    // Whether one of the values of `name` is exactly `value`.
    bool isAttribute(const juce::String& name, const juce::String& value) const;
    // An empty `value` removes every value of `name`, otherwise the first equal
    // value. Marks modified in every case.
    void removeAttribute(const juce::String& name, const juce::String& value);

    // Instrument id 0..6 and engine location, decoded from mId1 and mId2.
    void getInstrumentId(int& id) const;
    void getPresetIndexes(int& bank, int& subBank, int& preset) const;

    // Stored value 0..1 of player parameter `index` (0..16), -1 when none is
    // stored or the index is outside 0..16.
    float getParameter(int index) const;
    // User presets and indexes 0..16 only: stores the value, marks modified.
    void setParameter(int index, float value);

    // False when the preset has no association for `playerParam`.
    bool getParamAssoc(const int& playerParam, int& engineParam) const;
    // Sets or replaces an association; marks modified.
    void setParamAssoc(const int& playerParam, const int& engineParam);

    // A new "U" unique id and " dup" appended to the name; the XML is rebuilt so
    // that it carries the new id and name.
    void changeUniqueId(const UniqueIdInUse& inUse = {});

    // Rebuilds mXml from the members and clears mModified.
    void internalSaveXml();

    // A new "Preset" element built from the members as they are now; mXml and
    // mModified are left alone.
    std::unique_ptr<juce::XmlElement> createXml() const;

    // The clock of the time part of new unique ids (milliseconds since 1970).
    // Tests replace it; null restores the system clock.
    using Clock = std::int64_t (*)();
    static void setClock(Clock clock);

    juce::XmlElement mXml;
    bool mModified = false;
    int mId1 = -1;
    int mId2 = -1;
    std::string mIdj;
    std::string mIds;
    bool mIsUser = false;
    AttributeMap mAttributes;
    std::map<int, int> mParamAssoc;
    float mValues[kNumValues];
    int mLoadError = 0;

private:
    static std::string makeUserUniqueId(int id1, int id2, const UniqueIdInUse& inUse);
    void renameWithSuffix(const char* suffix);
};
