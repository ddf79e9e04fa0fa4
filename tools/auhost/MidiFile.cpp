/*
 * Turns the bytes of a Standard MIDI File into timed script events in two stages. First a cursor
 * walks the header and the chunks, and the tracks add their channel messages and tempo changes,
 * still in ticks, to two shared lists. Once the last track has been read, the tempo changes are
 * sorted into one map and the messages are converted to seconds through it. The caller's list is
 * first touched in that second stage, after the last check that can refuse the file, which is why
 * a refused file leaves it as it was.
 */
#include "tools/auhost/MidiFile.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t kDefaultTempo = 500000; // microseconds per quarter note

// The tick is absolute, counted from the start of the track. It has 64 bits because a single delta
// can reach 2^28 - 1, so 17 of them may already exceed 32 bits.
struct TimedMessage
{
    std::uint64_t tick;
    std::uint8_t bytes[3];
};

// One step of the tempo map: the tempo holds from this tick up to the tick of the next entry.
struct TempoChange
{
    std::uint64_t tick;
    std::uint32_t microsecondsPerQuarter;
};

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// A cursor over bytes that the caller keeps alive. Apart from variable(), its methods do no bounds
// checks, so callers compare with left() or the end of the track before they read or skip. A
// position beyond mSize would make left() wrap to a huge number.
class CReader
{
public:
    CReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::size_t position() const { return mPosition; }
    std::size_t left() const { return mSize - mPosition; }
    std::uint8_t peek() const { return mData[mPosition]; }
    std::uint8_t byte() { return mData[mPosition++]; }
    void skip(std::size_t count) { mPosition += count; }

    // Reads big-endian and moves on: 07 A1 20 gives 0x07A120, which is 500,000. The result has
    // room for four bytes at most.
    std::uint32_t big(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | mData[mPosition++];
        return value;
    }

    // A variable-length number of at most four bytes ending before `end`.
    bool variable(std::size_t end, std::uint32_t& value, std::string& why)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (mPosition >= end)
            {
                why = "ends inside a variable-length number";
                return false;
            }
            const std::uint8_t b = mData[mPosition++];
            // Seven bits per byte, the highest group first; a clear top bit marks the last byte.
            // For example 81 48 gives 1 * 128 + 72 = 200.
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0)
                return true;
        }
        why = "has a variable-length number longer than four bytes";
        return false;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// Channel messages and tempo changes of one track chunk, [start, end) of the file.
bool readTrack(CReader& in, std::size_t end, std::vector<TimedMessage>& messages,
               std::vector<TempoChange>& tempos, std::string& why)
{
    std::uint64_t tick = 0;
    std::uint8_t running = 0; // the channel status in effect, 0 for none
    while (in.position() < end)
    {
        std::uint32_t delta = 0;
        if (!in.variable(end, delta, why))
            return false;
        // A delta counts from the previous event of whatever kind, so it is added before the event
        // is decoded; events that are skipped still move the time on.
        tick += delta;
        if (in.position() >= end)
        {
            why = "ends inside an event";
            return false;
        }
        // Looked at but not consumed: under running status this byte is already the first data
        // byte and has to stay for the message below.
        std::uint8_t status = in.peek();
        if (status < 0x80)
        {
            if (running == 0)
            {
                why = "has a data byte without a status";
                return false;
            }
            status = running;
        }
        else
            in.skip(1);

        if (status < 0xF0)
        {
            // Program change (Cn) and channel pressure (Dn) carry one data byte, the other channel
            // messages two. With one, the third byte of the message stays 0.
            const std::size_t count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (in.position() + count > end)
            {
                why = "ends inside a channel message";
                return false;
            }
            TimedMessage message{tick, {status, 0, 0}};
            for (std::size_t i = 0; i < count; ++i)
            {
                message.bytes[1 + i] = in.byte();
                if (message.bytes[1 + i] >= 0x80)
                {
                    why = "has a data byte above 127 (" + hex(message.bytes[1 + i]) + ")";
                    return false;
                }
            }
            running = status;
            messages.push_back(message);
            continue;
        }

        // Meta events and system-exclusive data cancel running status.
        running = 0;
        // Stays 0 for system-exclusive events, which have no type byte, so the tests below check
        // the status as well as the type.
        std::uint8_t type = 0;
        if (status == 0xFF)
        {
            if (in.position() >= end)
            {
                why = "ends inside a meta event";
                return false;
            }
            type = in.byte();
        }
        else if (status != 0xF0 && status != 0xF7)
        {
            why = "has the status " + hex(status) + ", which cannot stand in a file";
            return false;
        }
        std::uint32_t length = 0;
        if (!in.variable(end, length, why))
            return false;
        if (length > end - in.position())
        {
            why = "has an event whose length runs past the end of the track";
            return false;
        }
        // The one successful way out. Moving to the end of the chunk leaves the reader on the next
        // chunk header, where parseMidiFile goes on.
        if (status == 0xFF && type == 0x2F)
        {
            in.skip(end - in.position()); // what follows the end of the track is not part of it
            return true;
        }
        if (status == 0xFF && type == 0x51)
        {
            if (length != 3)
            {
                why = "has a set-tempo event of " + std::to_string(length) + " bytes";
                return false;
            }
            const std::uint32_t tempo = in.big(3);
            if (tempo == 0)
            {
                why = "has a tempo of 0 microseconds per quarter note";
                return false;
            }
            tempos.push_back({tick, tempo});
            continue;
        }
        in.skip(length);
    }
    why = "has no end-of-track event";
    return false;
}

} // namespace

bool parseMidiFile(const std::uint8_t* data, std::size_t size, std::vector<ScriptEvent>& events, std::string& error)
{
    CReader in(data, size);
    const auto fail = [&](const std::string& why, std::size_t at) {
        error = why + " (at byte " + std::to_string(at) + ")";
        return false;
    };
    // The size test comes first: it guarantees that the four tag bytes and the four length bytes
    // after them exist.
    if (size < 8 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd")
        return fail("not a Standard MIDI File", 0);
    in.skip(4);
    const std::uint32_t headerLength = in.big(4);
    // Six bytes hold the three 16-bit fields read below. A longer header is accepted and its extra
    // bytes are skipped.
    if (headerLength < 6)
        return fail("its header is too short", 4);
    if (headerLength > in.left())
        return fail("the file ends inside its header", size);
    const std::uint32_t format = in.big(2);
    const std::uint32_t tracks = in.big(2);
    const std::uint32_t division = in.big(2);
    in.skip(headerLength - 6);
    if (format == 2)
        return fail("format 2 (independent sequences) is not supported", 8);
    if (format > 2)
        return fail("unknown format " + std::to_string(format), 8);
    if (tracks == 0 || (format == 0 && tracks != 1))
        return fail("format " + std::to_string(format) + " with " + std::to_string(tracks) + " tracks", 10);
    if ((division & 0x8000u) != 0)
        return fail("SMPTE time division is not supported", 12);
    if (division == 0)
        return fail("a division of 0 ticks per quarter note", 12);

    std::vector<TimedMessage> messages;
    // The entry at tick 0 gives every message a tempo before it, so the search below finds at
    // least one entry and its index cannot drop below 0.
    std::vector<TempoChange> tempos{{0, kDefaultTempo}};
    // There is no increment here because only MTrk chunks count towards the announced number;
    // chunks of another kind pass without using up a track.
    for (std::uint32_t track = 0; track < tracks;)
    {
        const std::string which = "track " + std::to_string(track + 1) + " of " + std::to_string(tracks);
        if (in.left() == 0)
            return fail("the file ends before " + which, in.position());
        if (in.left() < 8)
            return fail("the file ends inside the chunk header of " + which, in.position());
        const std::size_t chunkAt = in.position();
        const std::string tag(reinterpret_cast<const char*>(data) + chunkAt, 4);
        in.skip(4);
        const std::uint32_t length = in.big(4);
        if (length > in.left())
            return fail(which + " is " + std::to_string(length) + " bytes long, past the end of the file", chunkAt);
        if (tag != "MTrk")
        {
            in.skip(length); // a chunk of another kind
            continue;
        }
        std::string why;
        if (!readTrack(in, in.position() + length, messages, tempos, why))
            return fail(which + " " + why, in.position());
        ++track;
    }

    // Seconds from ticks through the tempo map; every track's times ascend,
    // each message finds its tempo by a binary search.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    // The time at which each tempo takes effect. With 480 ticks per quarter note and a change to
    // 250,000 at tick 960, the second entry is 960 * 500,000 * 1e-6 / 480 = 1 second; a message at
    // tick 1440 then falls at 1 + 0.25 = 1.25 seconds.
    std::vector<double> secondsAt(tempos.size(), 0.0);
    const double perTick = 1e-6 / static_cast<double>(division);
    for (std::size_t i = 1; i < tempos.size(); ++i)
        secondsAt[i] = secondsAt[i - 1]
                       + static_cast<double>(tempos[i].tick - tempos[i - 1].tick) * tempos[i - 1].microsecondsPerQuarter
                             * perTick;
    events.reserve(events.size() + messages.size());
    for (const TimedMessage& m : messages)
    {
        // Finds the first change after the message, so the one before it is in effect. A change at
        // the message's own tick already applies, and of several at one tick the last wins.
        const auto after = std::upper_bound(tempos.begin(), tempos.end(), m.tick,
                                            [](std::uint64_t tick, const TempoChange& t) { return tick < t.tick; });
        const std::size_t segment = static_cast<std::size_t>(after - tempos.begin()) - 1;
        ScriptEvent e;
        e.kind = ScriptEvent::kMidi;
        e.seconds = secondsAt[segment]
                    + static_cast<double>(m.tick - tempos[segment].tick) * tempos[segment].microsecondsPerQuarter * perTick;
        std::copy(std::begin(m.bytes), std::end(m.bytes), std::begin(e.bytes));
        events.push_back(e);
    }
    return true;
}
