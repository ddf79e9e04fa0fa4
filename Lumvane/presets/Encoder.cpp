/*
 * Packs a preset's location into two id numbers and a float into four integers, and reverses both.
 * The instrument and preset variants only split or join bytes and leave the scrambling to
 * decodeInt and encodeInt. Apart from the shared instance pointer there is no state, so calls need
 * no order.
 */
#include "Lumvane/presets/Encoder.h"

#include <cstring>

Encoder* Encoder::instance = nullptr;

Encoder* Encoder::getInstance()
{
    // Created on first use, without locking: the first call happens during
    // start-up on one thread.
    if (instance == nullptr)
        instance = new Encoder();
    return instance;
}

void Encoder::decodeInt(int id1, int id2, int& value) const
{
    // Unsigned arithmetic: any id numbers decode without overflow.
    const std::uint32_t first = static_cast<std::uint32_t>(id1) - kIdOffset;
    const std::uint32_t second = static_cast<std::uint32_t>(id2 / kIdMultiplier);
    // The masks share no bit, so OR joins the halves without loss. Location 3 is stored as
    // kIdOffset + 2 and 7; decoding gives 2 and 7 / 7 = 1, hence 3 again.
    value = static_cast<int>(first | second);
}

void Encoder::decodeInstId(int id1, int id2, int& instrumentId) const
{
    int value = 0;
    decodeInt(id1, id2, value);
    instrumentId = static_cast<int>((static_cast<std::uint32_t>(value) >> 24) & 0xFFu);
}

void Encoder::decodePresetId(int id1, int id2, int& bank, int& subBank, int& preset) const
{
    int value = 0;
    decodeInt(id1, id2, value);
    const auto bits = static_cast<std::uint32_t>(value);
    bank = static_cast<int>((bits >> 16) & 0xFFu);
    subBank = static_cast<int>((bits >> 8) & 0xFFu);
    preset = static_cast<int>(bits & 0xFFu);
}

void Encoder::encodeInt(int value, int& id1, int& id2) const
{
    const auto bits = static_cast<std::uint32_t>(value);
    id1 = static_cast<int>((bits & kIdMask1) + kIdOffset);
    id2 = static_cast<int>((bits & kIdMask2) * static_cast<std::uint32_t>(kIdMultiplier));
}

void Encoder::encodePresetId(int instrumentId, int bank, int subBank, int preset, int& id1, int& id2) const
{
    // Each part is cut to one byte so that it cannot spill into its neighbour; a bank of 256
    // becomes 0.
    const std::uint32_t bits = ((static_cast<std::uint32_t>(instrumentId) & 0xFFu) << 24)
                             | ((static_cast<std::uint32_t>(bank) & 0xFFu) << 16)
                             | ((static_cast<std::uint32_t>(subBank) & 0xFFu) << 8)
                             | (static_cast<std::uint32_t>(preset) & 0xFFu);
    encodeInt(static_cast<int>(bits), id1, id2);
}

void Encoder::encodeFloat(float value, int& a, int& b, int& c, int& d) const
{
    std::uint32_t bits = 0;
    // memcpy reads the bit pattern without breaking the aliasing rules. For 1.0f the bytes are 0,
    // 0, 128, 63, which become 533, 679, 1661 and 1070.
    std::memcpy(&bits, &value, sizeof bits);
    int* const out[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
    {
        const int byte = static_cast<int>((bits >> (8 * i)) & 0xFFu);
        *out[i] = byte * kFloatMultiplier[i] + kFloatAddend[i];
    }
}

void Encoder::decodeFloat(int a, int b, int c, int d, float& value) const
{
    const int in[4] = {a, b, c, d};
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Undoes encodeFloat exactly, for example 1661 / 11 - 253 / 11 = 151 - 23 = 128.
        const int byte = in[i] / kFloatMultiplier[i] - kFloatAddend[i] / kFloatMultiplier[i];
        bits |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    std::memcpy(&value, &bits, sizeof value);
}
