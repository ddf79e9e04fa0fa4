// The preset database as the player and the user interface see it.
//
// Attribute and sort operations take field indexes 0..13; filter operations take
// field names. Index arguments address the result list (the presets that pass
// the filters, in sort order). Every change is announced later, on the message
// thread, through PresetManagerListener:
//
//   what  meaning                 a                      b                 p
//   0     filters changed         0                      0                 null
//   1     attribute changed       0                      field index       the preset
//         (favourites loaded)     0                      0                 null
//   2     sort changed            field index            +1 or -1          null
//   3     current preset          0                      0                 the preset
//   4     preset added            0                      0                 null
//   5     preset removed          0                      0                 null
//   7     preset saved            its result position    0                 the preset
//   8     presets imported        0                      0                 null
//
// A preset pointer is delivered only while the database still holds that
// preset; otherwise the message arrives with p null.
#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <string>

class CQPreset;

class PresetManagerListener
{
public:
    virtual void presetManagerMessage(int what, int a, int b, const void* p) = 0;

protected:
    ~PresetManagerListener() = default;
};

class IPresetManager
{
public:
    // Refresh, then the number of presets in the result list.
    virtual int getNumPreset() = 0;
    // Refresh, then the preset at `index` of the result list; null out of range.
    virtual CQPreset* getPreset(int index) = 0;
    // The preset with this unique id, in the result list or not; null if none.
    virtual CQPreset* getPresetById(const std::string& id) = 0;
    // -1 for null; else refresh and the first position in the result list, -1 if absent.
    virtual int getIndiceForPreset(CQPreset* preset) = 0;
    // The sort field again flips the direction; another field sorts ascending.
    virtual void sortBy(int field) = 0;
    // The sort field times the direction.
    virtual int getSortKey() = 0;
    // The database takes ownership; a preset held under the same id is let go.
    virtual void addPreset(CQPreset* preset, bool notify) = 0;
    // Single-valued fields lose their old values first; "favourite" = "yes"
    // makes the preset a favourite, any other value takes the mark away.
    virtual void setAttribute(CQPreset* preset, int field, const juce::String& value) = 0;
    // The same on the result list as last computed (no refresh).
    virtual void setAttribute(int index, int field, const juce::String& value) = 0;
    // An empty value removes every value of the field, else its first equal value.
    virtual void removeAttribute(CQPreset* preset, int field, const juce::String& value) = 0;
    virtual void removeAttribute(int index, int field, const juce::String& value) = 0;
    // The first value of the field of the preset at `index` (result list as last
    // computed); empty out of range.
    virtual const juce::String& getAttribute(int index, int field) = 0;
    virtual bool isAttribute(int index, const juce::String& field, const juce::String& value) = 0;
    virtual void addPresetManagerListener(PresetManagerListener* listener) = 0;
    virtual void removePresetManagerListener(PresetManagerListener* listener) = 0;
    // The distinct non-empty values of the field over the whole database.
    virtual std::set<juce::String> getValuesForField(const juce::String& field) = 0;
    // True while no filter was set since the last reset; else whether a preset
    // of the result list has the value.
    virtual bool isValueAvailable(const juce::String& field, const juce::String& value) = 0;
    // On adds the pair (again if present); off removes every copy of it.
    virtual void setFilter(const juce::String& field, const juce::String& value, bool on) = 0;
    virtual bool isFilterOn(const juce::String& field, const juce::String& value) = 0;
    virtual void resetFilters() = 0;

protected:
    ~IPresetManager() = default;
};
