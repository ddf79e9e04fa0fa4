// Standard MIDI File bytes built by hand, for the host's tests and benchmarks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace smf_builder {

inline void putVariable(std::string& out, std::uint32_t value)
{
    char bytes[5];
    int n = 0;
    do
    {
        bytes[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<char>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

inline void putBig(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string chunk(const char* tag, const std::string& body)
{
    std::string out(tag, 4);
    putBig(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

inline std::string header(int format, int tracks, int division)
{
    std::string body;
    putBig(body, static_cast<std::uint32_t>(format), 2);
    putBig(body, static_cast<std::uint32_t>(tracks), 2);
    putBig(body, static_cast<std::uint32_t>(division), 2);
    return chunk("MThd", body);
}

// Bytes of events as written, e.g. bytes({0x00, 0x90, 0x3C, 0x64}).
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// A delta time, then the bytes of one event.
inline std::string event(std::uint32_t delta, std::initializer_list<int> values)
{
    std::string out;
    putVariable(out, delta);
    return out + bytes(values);
}

// Set tempo, in microseconds per quarter note.
inline std::string tempo(std::uint32_t delta, std::uint32_t microseconds)
{
    std::string out = event(delta, {0xFF, 0x51, 0x03});
    putBig(out, microseconds, 3);
    return out;
}

inline const std::string kEndOfTrack = std::string("\x00\xFF\x2F\x00", 4);

// A track chunk of these events and the end-of-track event.
inline std::string track(const std::string& events) { return chunk("MTrk", events + kEndOfTrack); }

} // namespace smf_builder
