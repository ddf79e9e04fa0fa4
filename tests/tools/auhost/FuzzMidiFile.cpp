// Any bytes as a Standard MIDI File: the parser answers an error or channel
// messages with valid bytes at finite, non-negative times, and never reads
// outside the data.
#include "tools/auhost/MidiFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so that reading past the end is seen by the address sanitizer.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size > 0 ? size : 1]);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    std::vector<ScriptEvent> events;
    std::string error;
    const bool read = parseMidiFile(copy.get(), size, events, error);
    check(read == error.empty());
    check(read || events.empty());
    for (const ScriptEvent& e : events)
    {
        check(e.kind == ScriptEvent::kMidi);
        check(e.bytes[0] >= 0x80 && e.bytes[0] < 0xF0);
        check(e.bytes[1] < 0x80 && e.bytes[2] < 0x80);
        check(std::isfinite(e.seconds) && e.seconds >= 0);
    }
    return 0;
}
