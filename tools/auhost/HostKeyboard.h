// A simulated controller keyboard on the host's side of the component.
//
// The host makes fake MIDI outputs of its own (the keyboard listens on one of
// them) and hands them to the component through its LumvaneUseHostMidiPorts
// entry before the unit opens, so whatever the plug-in sends to its MIDI
// outputs reaches the keyboard here. The keyboard's answers come back as a
// hardware input's would: the render thread delivers the due ones as MIDI
// events (SysEx through MusicDeviceSysEx) before each slice. Rendering then
// keeps to real time, so that the plug-in's timers and the keyboard meet as
// they would live. Lines printed, on the main thread:
//   midi-out <output> <hex bytes>      the plug-in sent a message to an output
//   keyboard-reply <hex bytes>         the keyboard queued an answer (or a message of its own)
//   keyboard summary ...               what the keyboard was told, at the end
#pragma once

#include "platform/midi/HostMidiPorts.h"
#include "platform/midi/SimulatedKeyboard.h"
#include "tools/auhost/AuHost.h"

#include <chrono>
#include <string>

struct HostKeyboardSettings
{
    int outputs = 3;       // named "Host Out 1".."Host Out N"; the keyboard on the last
    std::uint32_t latencyMs = 0;
    bool silent = false;
    int member = 1;
    int octaveShift = 0;
};

class CHostKeyboard
{
public:
    CHostKeyboard(CAuHost& host, const HostKeyboardSettings& settings);

    // After load, before open: false with a message when the component takes
    // no MIDI outputs from its host.
    bool attach(std::string& error);
    // Render thread, before each slice: the answers that are due, then a wait
    // that keeps the slices to real time.
    void beforeSlice(UInt32 frames);
    void restartPacing() { mStarted = false; }
    std::string summary() const;

    platform::midi::SimulatedKeyboard& keyboard() { return mKeyboard; }

private:
    CAuHost& mHost;
    platform::midi::SteadyClock mClock;
    platform::midi::FakeMidiPorts mPorts;
    platform::midi::SimulatedKeyboard mKeyboard;
    platform::midi::HostPortTable mTable;
    bool mStarted = false;
    std::chrono::steady_clock::time_point mStart;
    double mRendered = 0.0;
};
