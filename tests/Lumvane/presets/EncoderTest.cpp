/*
 * Checks that Encoder turns preset locations and floats into integers and back without loss. A
 * location is packed into one integer whose bits two masks share out over a pair of ids, while a
 * float becomes four integers, one per byte. Round trips go through the singleton from
 * getInstance, and floats are compared as bit patterns. Integers that no encoding need have
 * produced are decoded too, to pin the range of the results or just to run the arithmetic. The
 * last test pins entries of the preset vocabulary tables by index.
 */
#include "Lumvane/presets/Encoder.h"
#include "Lumvane/presets/PresetVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. Comparing
// bits also tells -0.0 from 0.0 and lets a NaN equal itself, which a float comparison does not.
std::uint32_t bitsOf(float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float fromBits(std::uint32_t bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(Encoder, IsOneInstance)
{
    Encoder* e = Encoder::getInstance();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, Encoder::getInstance());
    // The static pointer is read only after getInstance has run, so the test does not depend on
    // when the instance is made.
    EXPECT_EQ(e, Encoder::instance);
}

TEST(Encoder, ConstantsAreConsistent)
{
    // No shared bit and no gap: each of the 32 bits belongs to exactly one id, so two ids can be
    // merged again without one overwriting the other.
    EXPECT_EQ(Encoder::kIdMask1 & Encoder::kIdMask2, 0u);
    EXPECT_EQ(Encoder::kIdMask1 | Encoder::kIdMask2, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Encoder::kFloatAddend[i] % Encoder::kFloatMultiplier[i], 0) << i;
}

// One part per byte, instrument highest: {5, 1, 2, 3} packs to 0x05010203, which is 83952131.
struct Location { int instrument, bank, subBank, preset; };

TEST(Encoder, PresetIdsDecodeToTheirLocation)
{
    const Location cases[] = {
        {5, 1, 2, 3}, {0, 0, 0, 0}, {6, 255, 255, 255}, {4, 128, 0, 127}, {1, 17, 99, 200}, {3, 255, 0, 1},
    };
    Encoder& e = *Encoder::getInstance();
    for (const Location& c : cases)
    {
        int id1 = 0, id2 = 0;
        e.encodePresetId(c.instrument, c.bank, c.subBank, c.preset, id1, id2);
        // The parts start at -1, which no case holds, so an output that the decoder leaves
        // unwritten fails the comparison.
        int instrument = -1, bank = -1, subBank = -1, preset = -1, value = 0;
        e.decodeInstId(id1, id2, instrument);
        e.decodePresetId(id1, id2, bank, subBank, preset);
        e.decodeInt(id1, id2, value);
        EXPECT_EQ(instrument, c.instrument);
        EXPECT_EQ(bank, c.bank);
        EXPECT_EQ(subBank, c.subBank);
        EXPECT_EQ(preset, c.preset);
        EXPECT_EQ(value, (c.instrument << 24) | (c.bank << 16) | (c.subBank << 8) | c.preset);
        EXPECT_GE(id2, 0) << "valid instruments never overflow the second id";
    }
}

TEST(Encoder, EveryLocationBitRoundTrips)
{
    Encoder& e = *Encoder::getInstance();
    // Instrument ids stay below 8: bits 0..26.
    for (int bit = 0; bit < 27; ++bit)
    {
        int id1 = 0, id2 = 0, value = 0;
        // One bit at a time, so a failure names the bit that was lost or moved. Bit 26 is the top
        // one, instrument 4 in the packed value.
        e.encodeInt(1 << bit, id1, id2);
        e.decodeInt(id1, id2, value);
        EXPECT_EQ(value, 1 << bit) << bit;
    }
}

TEST(Encoder, ForeignIdNumbersDecodeWithoutFault)
{
    Encoder& e = *Encoder::getInstance();
    const int extremes[] = {std::numeric_limits<int>::min(), -1, 0, 1, std::numeric_limits<int>::max()};
    for (int a : extremes)
        for (int b : extremes)
        {
            int instrument = -1, bank = -1, subBank = -1, preset = -1;
            e.decodeInstId(a, b, instrument);
            e.decodePresetId(a, b, bank, subBank, preset);
            EXPECT_GE(instrument, 0);
            EXPECT_LE(instrument, 255);
            // For parts that are not negative, the OR stays within 255 exactly when each of them
            // does, so one check covers three.
            EXPECT_LE(bank | subBank | preset, 255);
        }
}

TEST(Encoder, FloatCodesRebuildTheExactBitPattern)
{
    const std::uint32_t patterns[] = {
        0x3F800000u,                                          // 1.0
        0x80000000u,                                          // -0.0
        0x00000000u,
        0x00000001u,                                          // smallest subnormal
        0x807FFFFFu,                                          // largest negative subnormal
        0x7F800000u, 0xFF800000u,                             // infinities
        0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7FBFFFFFu,   // quiet and signalling NaNs
        0x3E99999Au,                                          // 0.3
        0x7F7FFFFFu, 0x00800000u,                             // largest, smallest normal
    };
    Encoder& e = *Encoder::getInstance();
    for (std::uint32_t bits : patterns)
    {
        int a = 0, b = 0, c = 0, d = 0;
        e.encodeFloat(fromBits(bits), a, b, c, d);
        // Starts at 0.5, whose pattern is not in the list, so a decoder that writes nothing cannot
        // pass, not even for the zero pattern.
        float back = 0.5f;
        e.decodeFloat(a, b, c, d, back);
        EXPECT_EQ(bitsOf(back), bits) << std::hex << bits;
    }

    // The fixed seed gives the same sequence on each run, so a failing pattern can be reproduced.
    // The generator yields full 32-bit values, so NaNs and subnormals turn up as well.
    std::mt19937 random(42);
    for (int i = 0; i < 100000; ++i)
    {
        const std::uint32_t bits = random();
        int a = 0, b = 0, c = 0, d = 0;
        e.encodeFloat(fromBits(bits), a, b, c, d);
        float back = 0;
        e.decodeFloat(a, b, c, d, back);
        // Stops at the first mismatch instead of reporting up to 100000 of them.
        ASSERT_EQ(bitsOf(back), bits) << std::hex << bits;
    }
}

TEST(Encoder, FloatCodeIsOneIntegerPerByteLowestFirst)
{
    int a = 0, b = 0, c = 0, d = 0;
    Encoder::getInstance()->encodeFloat(1.0f, a, b, c, d); // bytes 00 00 80 3F
    // A zero byte still gives a code of its own, the bare addend.
    EXPECT_EQ(a, 0 * Encoder::kFloatMultiplier[0] + Encoder::kFloatAddend[0]);
    EXPECT_EQ(b, 0 * Encoder::kFloatMultiplier[1] + Encoder::kFloatAddend[1]);
    EXPECT_EQ(c, 0x80 * Encoder::kFloatMultiplier[2] + Encoder::kFloatAddend[2]);
    EXPECT_EQ(d, 0x3F * Encoder::kFloatMultiplier[3] + Encoder::kFloatAddend[3]);
}

TEST(Encoder, ForeignFloatCodesDecodeWithoutFault)
{
    const int extremes[] = {std::numeric_limits<int>::min(), -1, 0, 7, std::numeric_limits<int>::max()};
    for (int a : extremes)
        for (int d : extremes)
        {
            float value = 0;
            // No result is expected. The call only has to return for outer codes at the limits of
            // int, where signed arithmetic is closest to overflowing.
            Encoder::getInstance()->decodeFloat(a, 12, 34, d, value);
            (void)value;
        }
}

TEST(PresetVocabulary, TablesHoldTheirEntries)
{
    namespace v = lumvane::vocabulary;
    EXPECT_STREQ(v::kFieldNames[v::kFavourite], "favourite");
    // Pins the exact spelling in the table, including the s before "designer".
    EXPECT_STREQ(v::kFieldNames[v::kPresetDesigner], "preset_sdesigner");
    EXPECT_STREQ(v::kFieldNames[v::kPresetSync], "preset_sync");
    EXPECT_STREQ(v::kFieldTitles[v::kAvailable], "A");
    EXPECT_STREQ(v::kFieldTitles[14], "");
    EXPECT_STREQ(v::kFieldTitles[15], "M");
    EXPECT_STREQ(v::kFieldTitles[v::kPresetSync], "LFO MIDI SYNC.");
    EXPECT_STREQ(v::kFieldTitles[v::kPresetStep], "SEQ. STEP SIZE");
    EXPECT_STREQ(v::kFieldTitles[v::kFavourite], "FAV.");
    for (int i = 0; i < v::kNumFields; ++i)
        EXPECT_EQ(v::kMultipleValueAllowed[i], i == v::kPresetCat) << i;
    EXPECT_STREQ(v::kTypes[0], "");
    EXPECT_STREQ(v::kTypes[4], "EFX");
    EXPECT_STREQ(v::kTypes[5], "FM");
    EXPECT_STREQ(v::kTypes[12], "Piano");
    EXPECT_STREQ(v::kCategories[0], "");
    EXPECT_STREQ(v::kCategories[18], "Funky");
    EXPECT_STREQ(v::kInstrumentNames[4], "VANTOR");
    EXPECT_STREQ(v::kInstrumentNames[6], "ZORVANE");
    EXPECT_STREQ(v::kYes, "yes");
    EXPECT_STREQ(v::kNo, "no");
    EXPECT_STREQ(v::kFileFilter, "*.bvpresets");
}

} // namespace
