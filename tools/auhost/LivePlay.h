// Live play through the sound card (RtAudio) with MIDI from a keyboard (RtMidi).
#pragma once

#include "tools/auhost/AuHost.h"

#include <string>

struct LiveRequest
{
    double seconds = 10.0;
    std::vector<ScriptEvent> events; // played on top of the keyboard
    int midiPort = -1;               // -1: every input port there is
};

// False with a plain message when there is no audio output device (the
// offline commands still work without one).
bool playLive(CAuHost& host, const LiveRequest& request, std::string& error);
