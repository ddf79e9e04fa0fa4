// The player's own files: one folder, <Library>/Quenvar/Brimvale (on Linux
// $XDG_CONFIG_HOME/Quenvar/Brimvale), created with its parents whenever a file
// path is asked for and it is not a folder yet.
#pragma once

#include <juce_core/juce_core.h>

class FindFolder
{
public:
    // The file `name` in the player folder.
    static juce::File getPrefFile(const juce::String& name);

    static juce::File getPluginPrefFile();       // "plugin_demo.prefs": preferences (file frame)
    static juce::File getPluginPrefPresetFile(); // "preferred.prefs": favourites (file frame)
    static juce::File getSnapshotsFile();        // "snap.prefs": snapshots (file frame)
    static juce::File getUserPresetFile();       // "user_presets.prefs": user presets (XML text)
    static juce::File getMidiPrefFile();         // "midi.prefs": MIDI mapping (XML text)
};
