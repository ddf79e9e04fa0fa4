// What the player's component finds in a test's folders (the stand-in engines
// in the product folder, user presets in the user preset file, the preferences
// the editor starts from) and what it leaves there: player file frames and the
// state chunk of a saved class-info file.
#pragma once

#include "common/TempFolders.h"

#include "Lumvane/presets/Encoder.h"
#include "platform/cf/PropertyList.h"

#include <zlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace host_test {

// The five stand-in engine bundles of the build, copied into the product folder.
inline void installStandInEngines(const testing_support::TempFolders& folders, const std::string& enginesDir)
{
    namespace fs = std::filesystem;
    const fs::path product = fs::path(folders.data()) / "Quenvar" / "Brimvale";
    fs::create_directories(product);
    for (const char* bundle : {"ambrel.plugin", "Cindral.plugin", "seltane.plugin", "dastrel.plugin", "zorvane.plugin"})
        fs::copy_file(fs::path(enginesDir) / bundle, product / bundle, fs::copy_options::overwrite_existing);
}

// A user preset on a stand-in engine's store: bank 0, sub-bank `subBank`,
// preset `index`; for instrument 6 the engine finds it by `uid`.
struct UserPreset
{
    int instrument = 0;
    int subBank = 0;
    int index = 0;
    std::string name;
    std::string type;
    std::string designer;
    std::string uid;
    std::map<int, float> stored; // player parameter -> stored value
};

inline std::string userPresetXml(const UserPreset& p)
{
    static const char* const kInstrumentNames[] = {"AMBREL", "CINDRAL", "SELTANE", "DASTREL", "VANTOR", "PELLIX", "ZORVANE"};
    int id1 = 0, id2 = 0;
    Encoder::getInstance()->encodePresetId(p.instrument, 0, p.subBank, p.index, id1, id2);
    std::string xml = "<Preset><PresetId id1=\"" + std::to_string(id1) + "\" id2=\"" + std::to_string(id2)
                    + "\" idj=\"" + p.uid + "\" ids=\"U" + std::to_string(p.instrument) + "_"
                    + std::to_string(p.subBank) + "_" + std::to_string(p.index) + "\"/><PresetAttributes preset_name=\""
                    + p.name + "\" instrument_name=\"" + kInstrumentNames[p.instrument] + "\"";
    if (!p.type.empty())
        xml += " preset_type=\"" + p.type + "\"";
    if (!p.designer.empty())
        xml += " preset_sdesigner=\"" + p.designer + "\"";
    xml += "/>";
    for (const auto& [parameter, value] : p.stored)
        xml += "<paramsnap param=\"" + std::to_string(parameter) + "\" val=\"" + std::to_string(value) + "\"/>";
    return xml + "</Preset>";
}

// The user preset file of the player's preference folder.
inline void writeUserPresets(const testing_support::TempFolders& folders, const std::vector<UserPreset>& presets)
{
    std::string xml = "<TessmoorUserPresets>";
    for (const UserPreset& p : presets)
        xml += userPresetXml(p);
    folders.writeFile("config/Quenvar/Brimvale/user_presets.prefs", xml + "</TessmoorUserPresets>");
}

// A player file frame: a zlib stream of the magic, the XML text and a NUL.
inline std::string frameOf(const std::string& xml)
{
    const std::string frame = std::string("\x13\x58\x62\x45", 4) + xml + '\0';
    uLongf size = compressBound(static_cast<uLong>(frame.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(frame.data()),
              static_cast<uLong>(frame.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(size);
    return packed;
}

// The XML text of a player file frame, empty when it has none.
inline std::string textOfFrame(const std::string& frame)
{
    std::string text(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(text.size());
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, reinterpret_cast<const Bytef*>(frame.data()),
                   static_cast<uLong>(frame.size())) != Z_OK || size < 5)
        return {};
    return text.substr(4, size - 5);
}

// A state chunk: its header, then a player file frame.
inline std::string makeChunk(const std::string& xml)
{
    return std::string("\xAF\xBB\xC8\x01", 4) + frameOf(xml);
}

// The XML text of a state chunk's frame, empty when it has none.
inline std::string textOf(const std::string& chunk)
{
    return chunk.size() <= 4 ? std::string() : textOfFrame(chunk.substr(4));
}

// The player's state chunk inside a saved class-info file.
inline std::string chunkOf(const std::string& stateFile)
{
    const std::string bytes = testing_support::TempFolders::readFile(stateFile);
    CFDataRef data = CFDataCreate(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    CFPropertyListRef state = CFPropertyListCreateWithData(data, nullptr);
    CFRelease(data);
    std::string chunk;
    if (state != nullptr && CFGetTypeID(state) == CFDictionaryGetTypeID())
        if (CFTypeRef blob = CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), CFSTR("jucePluginState")))
            if (CFGetTypeID(blob) == CFDataGetTypeID())
                chunk.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(static_cast<CFDataRef>(blob))),
                             static_cast<std::size_t>(CFDataGetLength(static_cast<CFDataRef>(blob))));
    if (state != nullptr)
        CFRelease(state);
    return chunk;
}

inline std::string preferencesPath(const testing_support::TempFolders& folders)
{
    return folders.config() + "/Quenvar/Brimvale/plugin_demo.prefs";
}

// The player's preferences with the editor's display options.
inline void writePreferences(const testing_support::TempFolders& folders, int lcdSkin, int animation)
{
    testing_support::TempFolders::writeFileAt(
        preferencesPath(folders), frameOf("<TmPrefs><ui_prefs lcd=\"" + std::to_string(lcdSkin) + "\" anim=\""
                                          + std::to_string(animation) + "\" over=\"1\" clic=\"1\" assign=\"0\"/></TmPrefs>"));
}

} // namespace host_test
