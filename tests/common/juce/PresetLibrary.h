// A generated preset library for tests and benchmarks of the browser: factory
// preset i plays instrument i % 7 and has type (i / 7) % 12 + 1, a made-up
// name ending in i, one of 13 authors (none for every 97th preset), a CPU
// figure 1 to 5 (none for every 50th) and one or two characteristics. User
// presets ("U" ids) are the same with names "User <i>". Everything follows from
// the index, so two libraries of one size are the same.
#pragma once

#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/Encoder.h"
#include "Lumvane/presets/PresetVocabulary.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace testing_support {

inline juce::String libraryPresetName(int i)
{
    static const char* const syllables[] = {"ka", "lo", "mi", "ver", "dun", "sa", "tor", "el",
                                            "qua", "ri", "zen", "bo", "fel", "ny", "ost", "ar"};
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    juce::String name = juce::String(syllables[h >> 28]) + syllables[(h >> 24) & 15] + syllables[(h >> 20) & 15];
    return name.substring(0, 1).toUpperCase() + name.substring(1) + " " + juce::String(i);
}

// The "Preset" element of library preset i; user presets carry the unique id "U<i>".
inline std::unique_ptr<juce::XmlElement> libraryPreset(int i, bool user)
{
    namespace voc = lumvane::vocabulary;
    const int instrument = i % voc::kNumInstruments;
    const int n = i / voc::kNumInstruments;
    int id1 = 0, id2 = 0;
    Encoder::getInstance()->encodePresetId(instrument, (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff, id1, id2);
    auto preset = std::make_unique<juce::XmlElement>("Preset");
    auto* id = preset->createNewChildElement("PresetId");
    id->setAttribute("id1", id1);
    id->setAttribute("id2", id2);
    id->setAttribute("idj", "");
    id->setAttribute("ids", user ? "U" + juce::String(i) : juce::String());
    const auto attribute = [&](const char* name, const juce::String& value) {
        preset->createNewChildElement("PresetAttributes")->setAttribute(name, value);
    };
    attribute("instrument_name", voc::kInstrumentNames[instrument]);
    attribute("preset_type", voc::kTypes[1 + n % 12]);
    attribute("preset_cat", voc::kCategories[1 + i % 18]);
    if (i % 3 == 0)
        attribute("preset_cat", voc::kCategories[1 + (i / 3) % 18]);
    attribute("preset_name", user ? "User " + juce::String(i) : libraryPresetName(i));
    if (i % 97 != 0)
        attribute("preset_sdesigner", "Author " + juce::String(i % 13));
    if (i % 50 != 0)
        attribute("cpu_usage", juce::String(1 + i % 5));
    attribute("available", "yes");
    return preset;
}

// A "PresetList" of factory presets 0 .. count - 1, or a "TessmoorUserPresets"
// of user presets first .. first + count - 1.
inline std::unique_ptr<juce::XmlElement> libraryList(int count, bool user = false, int first = 0)
{
    auto list = std::make_unique<juce::XmlElement>(user ? "TessmoorUserPresets" : "PresetList");
    // Prepended from the back: appending walks the whole child list each time.
    for (int i = first + count; --i >= first;)
        list->prependChildElement(libraryPreset(i, user).release());
    return list;
}

inline void loadLibrary(CPresetManager& presets, int factory, int user = 0)
{
    presets.load(libraryList(factory).get());
    if (user > 0)
        presets.load(libraryList(user, true, factory).get());
}

} // namespace testing_support
