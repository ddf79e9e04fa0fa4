// The framework's MIDI outputs (on Linux the ALSA sequencer's writable ports,
// listed by port name) and its millisecond counter, and the port system the
// controller-keyboard support uses by default.
#pragma once

#include "platform/midi/HostMidiPorts.h"
#include "platform/midi/MidiPorts.h"

namespace platform::midi {

IMidiPortSystem& frameworkPorts();
IMillisecondClock& frameworkClock();

// The host's outputs once a host has handed them in with useHostPorts, else
// the framework's.
IMidiPortSystem& defaultPorts();
// Null goes back to the framework's outputs. A port system handed out before
// stays valid.
void useHostPorts(const LumvaneHostMidiPorts* table);

} // namespace platform::midi
