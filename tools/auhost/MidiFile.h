// Standard MIDI Files as the host plays them: formats 0 and 1, the division in
// ticks per quarter note, the tempo map from the set-tempo events of every
// track (500,000 microseconds per quarter note until the first), running
// status, meta events, system-exclusive events and their F7 escapes (both
// skipped: the host delivers channel messages only). Chunks other than the
// header and the tracks are skipped; bytes after the last announced track are
// ignored, and so are bytes after a track's end-of-track event.
//
// Refused with a message that names the track and the byte offset: a file
// shorter than its header or its chunks say, fewer tracks than announced, a
// track without an end-of-track event, an event running past its track, a
// variable-length number of more than four bytes, a data byte without a
// status, a status that cannot stand in a file (F1 to F6, F8 to FE), a set-tempo
// event that is not three bytes or whose tempo is 0, format 2, an SMPTE
// division, a division of 0.
#pragma once

#include "tools/auhost/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest file the host reads.
constexpr std::size_t kLargestMidiFile = 16u * 1024u * 1024u;

// Appends the channel messages of the file held in `data`, at their times in
// seconds, in the order of the tracks and then of their times (not sorted
// across tracks). False with a message on a fault; `events` then holds no
// event of the file.
bool parseMidiFile(const std::uint8_t* data, std::size_t size, std::vector<ScriptEvent>& events,
                   std::string& error);
