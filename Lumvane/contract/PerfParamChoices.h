// Decoding of performance capability words into the ordered list of choices the
// editor offers. A performance value is the 0-based position in that list.
//
//   type 1 (pitch-bend range): bits 0-7 lowest range, bits 8-15 highest range,
//          bit 16 "Linear" first
//   type 2 (poly mode):        bit i offers modeNames[i]
//   type 3 (polyphony):        bit i offers i + 1 voices
//   type 4 (step size):        bit i (0..30) offers stepNames1[i]
//   type 5 (tempo sync):       any non-zero word: a switch, 0 off, other values on
//
// A word of 0 offers nothing for any type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace perfparam {

extern const char* const modeNames[3];
extern const char* const stepNames1[31];

// The "Linear" entry of a type-1 list.
constexpr int kLinearRange = -1;

struct CChoice
{
    // Type 1: the bend range, or kLinearRange; type 2: the mode index into modeNames;
    // type 3: the voice count; type 4: the step index into stepNames1.
    int amount;
    std::string name;
};

// The choices of types 1 to 4, in list order; empty for a word of 0, for type 5 and
// for any other type.
std::vector<CChoice> choices(int type, std::uint32_t capability);

// Whether a type-5 word offers the tempo-sync switch.
inline bool offersTempoSync(std::uint32_t capability) { return capability != 0; }

// The choice at `value` of the list, or null when the value lies outside it.
const CChoice* choiceAt(const std::vector<CChoice>& list, int value);

} // namespace perfparam
