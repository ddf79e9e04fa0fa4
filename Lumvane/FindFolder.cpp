/*
 * Builds the paths of the player's files: each accessor passes one fixed name to getPrefFile,
 * which looks for the folder on every call and asks for its creation when it is missing.
 */
#include "Lumvane/FindFolder.h"

#include "platform/folders/Folders.h"

juce::File FindFolder::getPrefFile(const juce::String& name)
{
    const std::string folder = platform::folders::playerFolder();
    const juce::File directory(juce::String::fromUTF8(folder.c_str()));
    if (!directory.isDirectory())
        platform::folders::createFolders(folder);
    // Only a path is built here; the file itself need not exist.
    return directory.getChildFile(name);
}

juce::File FindFolder::getPluginPrefFile() { return getPrefFile("plugin_demo.prefs"); }
juce::File FindFolder::getPluginPrefPresetFile() { return getPrefFile("preferred.prefs"); }
juce::File FindFolder::getSnapshotsFile() { return getPrefFile("snap.prefs"); }
juce::File FindFolder::getUserPresetFile() { return getPrefFile("user_presets.prefs"); }
juce::File FindFolder::getMidiPrefFile() { return getPrefFile("midi.prefs"); }
