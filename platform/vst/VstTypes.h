// The records and numbers of the VST-style protocol between the player and its
// engines: the host callback, the event list of opcode 25, the time information of
// host opcode 7, and the opcode and flag numbers the project uses.
//
// The build is 64-bit. Values that may carry an address (callback results and the
// callback's value argument, the dispatcher's result and value) are pointer-sized;
// records without pointers keep their fixed byte layout.
#pragma once

#include <cstddef>
#include <cstdint>

// The effect object the callback is called for. The player never looks inside it.
struct AEffect;

// The host callback an engine is given at creation.
using audioMasterCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                              std::intptr_t value, void* ptr, float opt);

// Host opcodes (engine to player).
enum : std::int32_t
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSizeWindow = 15,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Dispatcher opcodes (player to engine).
enum : std::int32_t
{
    effClose = 1,
    effProcessEvents = 25,
};

// Event types.
enum : std::int32_t
{
    kVstMidiType = 1,
};

// Flags of VstTimeInfo::flags.
enum : std::int32_t
{
    kVstTransportPlaying = 1 << 1,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
};

// One event of an event list: a 32-byte record whose first four fields every
// event type shares.
struct VstEvent
{
    std::int32_t type;
    std::int32_t byteSize;     // size of the record after the first two fields
    std::int32_t deltaFrames;  // frame of the event within the current slice
    std::int32_t flags;
    char data[16];
};

// A MIDI event: one short message, up to three bytes.
struct VstMidiEvent
{
    std::int32_t type;         // kVstMidiType
    std::int32_t byteSize;     // 24
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];          // status and two data bytes, then 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// The event list handed over with effProcessEvents. The player always sends one
// event; `events` holds its pointer and a null terminator.
struct VstEvents
{
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEvent* events[2];
};

// Time information answered to audioMasterGetTime. The player fills the sample
// rate, the tempo and the flags; the other fields stay 0.
struct VstTimeInfo
{
    double samplePos;          // frames since the start of playback
    double sampleRate;
    double ppqPos;             // quarter notes since the start of playback
    double tempo;              // beats per minute
    double barStartPos;        // quarter-note position of the current bar
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t flags;        // kVstTempoValid, kVstPpqPosValid, kVstTransportPlaying
};

static_assert(sizeof(VstEvent) == 32, "VstEvent is a 32-byte record");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent is a 32-byte record");
static_assert(offsetof(VstMidiEvent, type) == 0);
static_assert(offsetof(VstMidiEvent, byteSize) == 4);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, flags) == 12);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved1) == 30);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
static_assert(offsetof(VstEvents, events) == 2 * sizeof(void*));
