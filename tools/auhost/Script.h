// What a host plays into a unit over time: MIDI, parameter automation and the
// transport (tempo, time signature, play and stop), each at a time in seconds.
//
// Text scripts hold one event per line or per ';', "<seconds> <what> ...":
//   0 on 60 100 [channel]    0.5 off 60 [channel]    0.2 cc 1 64 [channel]
//   0.3 bend 8192 [channel]  0 program 5 [channel]   0 midi 90 3C 64 (hex bytes)
//   1 set 0 0.5              2 tempo 140             2 sig 3/4
//   3 stop                   4 play
// Channels count from 1; '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptEvent
{
    enum Kind
    {
        kMidi,
        kSetParameter,
        kTempo,
        kSignature,
        kPlay,
        kStop
    };

    double seconds = 0.0;
    Kind kind = kMidi;
    std::uint8_t bytes[3] = {0, 0, 0};
    std::uint32_t parameter = 0;
    float value = 0.0f;
    double tempo = 0.0;
    int numerator = 4;
    int denominator = 4;
};

// What the host accepts: a render, a live play or a view lasts at most an
// hour and script events fall within it; tempos are 1 to 999 beats per
// minute; time signatures N/D have N and D from 1 to 64; parameter values are
// finite single-precision numbers.
constexpr double kLongestSeconds = 3600.0;
constexpr double kSlowestTempo = 1.0;
constexpr double kFastestTempo = 999.0;
constexpr long kLargestSignaturePart = 64;

// A whole word as a finite number; false for anything else.
bool parseNumber(const std::string& word, double& out);
// A whole word as an integer from low to high (in `base`); false for anything else.
bool parseInteger(const std::string& word, long low, long high, long& out, int base = 10);
// "N/D" with whole numbers N and D from 1 to kLargestSignaturePart.
bool parseSignature(const std::string& word, int& numerator, int& denominator);
// A tempo from kSlowestTempo to kFastestTempo.
bool isTempo(double bpm);
// A value a parameter can take (within single precision).
bool isParameterValue(double value);

// Events sorted by time (stable). False with a message naming the entry on error.
bool parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
// The channel messages of a Standard MIDI File, at their times in seconds;
// meta events and system-exclusive data are left out (see MidiFile.h).
bool loadMidiFile(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);
