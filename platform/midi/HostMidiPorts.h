// MIDI outputs handed across the component boundary as a plain C table.
//
// A host that wants the plug-in to see its own outputs (the project's host
// with a simulated controller keyboard attached) fills a LumvaneHostMidiPorts
// and passes it to the component's exported LumvaneUseHostMidiPorts before it
// opens the first unit; from then on the component's default port system is
// the host's. The table's functions are called on the component's message
// thread, which is the host's main thread. Both sides are framework-free.
#pragma once

#include "platform/midi/MidiPorts.h"

extern "C" {

struct LumvaneHostMidiPorts
{
    void* context;
    // Takes a fresh list of outputs and answers its length.
    int (*countOutputs)(void* context);
    // The name of output `index` of the last list, NUL-terminated and cut to
    // `capacity` bytes; its full length, or -1 for an index out of range.
    int (*outputName)(void* context, int index, char* name, int capacity);
    // Opens output `index` of the last list; null when refused.
    void* (*openOutput)(void* context, int index);
    void (*send)(void* context, void* output, const unsigned char* data, int size);
    void (*closeOutput)(void* context, void* output);
};

// Exported by the component: the host's outputs become the component's
// default MIDI outputs; null gives the system's back. The table must outlive
// every unit of the component.
typedef void (*LumvaneUseHostMidiPortsProc)(const LumvaneHostMidiPorts* ports);
}

namespace platform::midi {

// The component side: a port system over a host's table.
class HostPortSystem final : public IMidiPortSystem
{
public:
    explicit HostPortSystem(const LumvaneHostMidiPorts& table) : mTable(table) {}

    std::vector<std::string> listOutputs() override;
    std::unique_ptr<IMidiOutputPort> openOutput(int index) override;

private:
    LumvaneHostMidiPorts mTable;
    int mListed = 0;
};

// The host side: a table over one of the host's port systems. The table
// points into this object, which must outlive it.
class HostPortTable
{
public:
    explicit HostPortTable(IMidiPortSystem& ports);
    HostPortTable(const HostPortTable&) = delete;
    HostPortTable& operator=(const HostPortTable&) = delete;

    const LumvaneHostMidiPorts* table() const { return &mTable; }

private:
    IMidiPortSystem& mPorts;
    std::vector<std::string> mNames;
    LumvaneHostMidiPorts mTable;
};

} // namespace platform::midi
