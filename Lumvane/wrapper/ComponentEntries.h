// What the component shared library exports, for hosts and tests that link or
// load it. Hosts resolve the names with dlsym and call them as
// ComponentEntryProc; the run-loop pump runs on the host's main thread.
#pragma once

#include "platform/au/AUTypes.h"
#include "platform/midi/HostMidiPorts.h"

// Private properties of the audio unit: the processor and the adapter, each
// as a pointer (global scope, read only).
enum : AudioUnitPropertyID
{
    kJucePrivateProperty_Filter = 64000,
    kJucePrivateProperty_Adapter = 64001
};

extern "C" {
// Both are ComponentEntryProc: the storage is the instance's JuceAU (as its
// MusicDeviceBase) or JuceAUView (as its AUCarbonViewBase).
ComponentResult JuceDemoAUEntry(ComponentParameters* params, void* storage);
ComponentResult JuceDemoAUViewEntry(ComponentParameters* params, void* storage);
// Delivers the plug-in's pending messages, timers and window events. With a
// positive time it keeps dispatching for that many milliseconds; otherwise it
// dispatches what is pending and answers how many callbacks ran. -1 when the
// plug-in's message thread is not running or is another thread.
int LumvaneRunLoopPump(int milliseconds);
// The host's MIDI outputs become the plug-in's (see HostMidiPorts.h); call
// before opening the first unit. Null gives the system's back.
void LumvaneUseHostMidiPorts(const LumvaneHostMidiPorts* ports);
}
