// Preset id numbers and encoded float values.
//
// Every preset carries two scrambled id numbers ("id1", "id2" of the preset XML)
// that pack one 32-bit location value:
//
//   bits 31..24 instrument id, 23..16 bank, 15..8 sub-bank, 7..0 preset
//
//   id1 = (location & kIdMask1) + kIdOffset
//   id2 = (location & kIdMask2) * kIdMultiplier        kIdMask2 == ~kIdMask1
//
// The built-in engine stores some float values of its text preset files as four
// integers, one per byte of the float's bit pattern (lowest byte first):
//
//   code[i] = byte[i] * kFloatMultiplier[i] + kFloatAddend[i]
//
// where each addend is a whole multiple of its multiplier, so that
// byte[i] = code[i] / kFloatMultiplier[i] - kFloatAddend[i] / kFloatMultiplier[i].
//
// These constants are part of the file formats: preset lists and the engine's
// preset files written with them must be read with the same values. Never change
// them.
//
// Plain C++: the engine uses it without the framework. Every operation is a pure
// function and may be called from any thread.
#pragma once

#include <cstdint>

class Encoder
{
public:
    // Location masks: together they select every bit exactly once.
    static constexpr std::uint32_t kIdMask1 = 0x5AC3A596u;
    static constexpr std::uint32_t kIdMask2 = ~kIdMask1;
    static constexpr std::uint32_t kIdOffset = 0x1D4B2E00u;
    // Instrument ids stay below 8, so (location & kIdMask2) * 7 fits in an int.
    static constexpr int kIdMultiplier = 7;

    static constexpr int kFloatMultiplier[4] = {13, 7, 11, 5};
    static constexpr int kFloatAddend[4] = {13 * 41, 7 * 97, 11 * 23, 5 * 151};

    // The single instance, created on the first call and never destroyed.
    static Encoder* getInstance();
    static Encoder* instance;

    // The location value packed in the two id numbers.
    void decodeInt(int id1, int id2, int& value) const;
    // Bits 31..24 of the location value.
    void decodeInstId(int id1, int id2, int& instrumentId) const;
    // Bits 23..16, 15..8 and 7..0 of the location value.
    void decodePresetId(int id1, int id2, int& bank, int& subBank, int& preset) const;

    // The two id numbers of a location value. Preset lists are made with it;
    // the player itself only decodes and copies id numbers.
    void encodeInt(int value, int& id1, int& id2) const;
    void encodePresetId(int instrumentId, int bank, int subBank, int preset, int& id1, int& id2) const;

    // The four integers of a float's bit pattern, a for the lowest byte.
    void encodeFloat(float value, int& a, int& b, int& c, int& d) const;
    // The float rebuilt from four integers. Integers that encodeFloat did not
    // make give whatever bit pattern the arithmetic yields.
    void decodeFloat(int a, int b, int c, int d, float& value) const;

private:
    Encoder() = default;
};
