/*
 * Checks a fixed 1,056-byte program record: its defaults, access by name, number and byte offset,
 * transfer as a raw chunk, byte-order repair, and the path and name texts. The fixture zeroes the
 * record before loading the defaults, and several tests compare a byte image taken before a call
 * with one taken after it. A received chunk goes through two steps in order: CopieChunk takes the
 * bytes, then CorrigeOrdreOctets judges some probe fields and swaps the record if they point to
 * the other byte order.
 */
#include "engine/PellixProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

// Byte image of a record, for whole-record comparisons.
std::string Octets(const CPellixProgram& program)
{
    // The length is given explicitly because the record holds zero bytes, and a string built from
    // the pointer alone would stop at the first one.
    return std::string(reinterpret_cast<const char*>(&program), sizeof program);
}

class PellixProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // PellixDefaut leaves some fields alone, such as the channel and the path. Without this
        // they would hold whatever the memory held, and channel reads and byte images would vary
        // from run to run.
        std::memset(&mProgram, 0, sizeof mProgram);
        mProgram.PellixDefaut();
    }

    CPellixProgram mProgram;
};

TEST_F(PellixProgramTest, DefaultProgramHeaderAndValues)
{
    EXPECT_EQ(mProgram.mUnite, 1.0f);
    EXPECT_STREQ(mProgram.mEntete, "Pellix V1.0");
    EXPECT_STREQ(mProgram.mNom, "default");
    // The keys are parameter numbers. MATRIX_LINE_5 is an integer field, so GetParameter converts
    // its 64 to 64.0f; the comparison is exact, so the pitch-bend value is given as the float
    // quotient 13/22 and not as a rounded decimal.
    const std::pair<int, float> values[] = {
        {PellixParam::WIDTH_OSC1, 0.5f},         {PellixParam::FINE_TUNE_OSC2, 0.0f},
        {PellixParam::KEYB_FILTER, 1.0f},        {PellixParam::NIVEAU_POINT2_ENV1, 0.6f},
        {PellixParam::TEMPS_POINT4A_ENV2, 0.4f}, {PellixParam::TEMPS_POINT3_ENV1, 0.3f},
        {PellixParam::MIXER_ENV_T4A, 0.2f},      {PellixParam::VN_VCA_PAN32, 0.5f},
        {PellixParam::PITCH_BEND_RANGE, 13.0f / 22.0f}, {PellixParam::NBR_VOICES, 0.09375f},
        {PellixParam::MODE_JEUX, 1.0f},          {PellixParam::SOURCE_AUDIO3, 0.0f},
        {PellixParam::MATRIX_AMOUNT5, 1.0f},     {PellixParam::FOOT_WHEEL_CONTROL, 0.0f},
        {PellixParam::MATRIX_LINE_5, 64.0f},     {PellixParam::MATRIX_LINE_4, 0.0f},
    };
    for (const auto& v : values)
        EXPECT_EQ(mProgram.GetParameter(v.first), v.second) << v.first;
    EXPECT_EQ(mProgram.GetInt(PellixOffset::MATRIX_LINE_5), 64);
}

TEST(PellixProgram, DefaultProgramLeavesModeChannelSelectorsAndPathAlone)
{
    CPellixProgram program;
    // With every byte at 0x7F a float field reads about 3.39e38, far from the defaults. A row
    // whose four bytes still hold the pattern was not written, and that must agree with its mKept
    // flag in both directions.
    std::memset(&program, 0x7F, sizeof program);
    program.PellixDefaut();
    const std::string image = Octets(program);
    for (int i = 0; i < CPellixCatalogue::RowCount(); ++i)
    {
        const SPellixParam& row = CPellixCatalogue::Rows()[i];
        const bool untouched = std::memcmp(image.data() + row.mOffset, "\x7F\x7F\x7F\x7F", 4) == 0;
        EXPECT_EQ(untouched, row.mKept) << row.mFileName;
    }
    EXPECT_EQ(image.substr(872, 128), std::string(128, '\x7F'));
    for (const char* kept : {"SYNTH_MODE", "MIDI_CHANNEL", "FICHIER_MENU", "BANQUE_MENU", "INSTRUMENT_MENU"})
        EXPECT_TRUE(CPellixCatalogue::RowByName(kept)->mKept) << kept;
}

TEST_F(PellixProgramTest, AffecteParametreStoresFloatFieldsUnchanged)
{
    for (int i = 0; i < CPellixCatalogue::RowCount(); ++i)
    {
        const SPellixParam& row = CPellixCatalogue::Rows()[i];
        const float value = 7.25f + static_cast<float>(i);  // out of range on purpose: stored as given
        const std::string before = Octets(mProgram);
        mProgram.AffecteParametre(row.mFileName, value);
        // An integer row must refuse the float setter altogether. Comparing the whole image also
        // catches a write that lands in some other field.
        if (row.mKind == PellixKind::kInt)
        {
            EXPECT_EQ(Octets(mProgram), before) << row.mFileName;
            continue;
        }
        EXPECT_EQ(mProgram.GetFloat(row.mOffset), value) << row.mFileName;
        if (row.mNumber >= 0)
        {
            EXPECT_EQ(mProgram.GetParameter(row.mNumber), value) << row.mFileName;
        }
    }
    mProgram.AffecteParametre("SYNTH_MODE", 2.0f);
    EXPECT_EQ(mProgram.mModeSynthese, 2.0f);
    mProgram.AffecteParametre("MIDI_CHANNEL", 5.0f);
    EXPECT_EQ(mProgram.mCanalMidi, 5.0f);
}

TEST_F(PellixProgramTest, NamesThatDoNotFitChangeNothing)
{
    // Each call misses for its own reason: an integer field through the float setter, wrong case,
    // an empty name, a float field through the integer setter, a line past 13, a trailing space.
    // Lookup is therefore exact, and the setter must match the type of the field.
    const std::string before = Octets(mProgram);
    mProgram.AffecteParametre("MATRIX_LINE_1", 3.0f);
    mProgram.AffecteParametre("width_osc1", 3.0f);
    mProgram.AffecteParametre("", 3.0f);
    mProgram.AffecteIntParametre("WIDTH_OSC1", 3);
    mProgram.AffecteIntParametre("MATRIX_LINE_14", 3);
    mProgram.AffecteIntParametre("MATRIX_LINE_1 ", 3);
    EXPECT_EQ(Octets(mProgram), before);
}

TEST_F(PellixProgramTest, AffecteIntParametreReachesEveryMatrixLine)
{
    for (int line = 1; line <= 13; ++line)
        mProgram.AffecteIntParametre(("MATRIX_LINE_" + std::to_string(line)).c_str(), 100 + line);
    for (int line = 1; line <= 13; ++line)
        EXPECT_EQ(mProgram.GetInt(560 + 4 * (line - 1)), 100 + line);
    EXPECT_EQ(mProgram.GetInt(604), 112);  // MATRIX_LINE_12: no number, but a field
    EXPECT_EQ(mProgram.GetIntParameter(194), 101);
    EXPECT_EQ(mProgram.GetIntParameter(204), 111);
    EXPECT_EQ(mProgram.GetParameter(194), 101.0f);
    EXPECT_EQ(mProgram.GetIntParameter(193), 0);
    EXPECT_EQ(mProgram.GetIntParameter(205), 0);
}

TEST_F(PellixProgramTest, GetParameterOfNumbersWithoutField)
{
    for (int n : {-1, 205, 209, 215, 217, 220, 221, 100000})
        EXPECT_EQ(mProgram.GetParameter(n), 0.0f) << n;
}

// One expectation for GetNomParametre. A null name and an empty name differ: null means the
// caller's buffer is left alone, empty means an empty string is written into it.
struct NomCase
{
    long index;
    const char* name;      // expected name, or null when the name stays as given
    int offset;            // field copied out, or -1
    bool intField;
};

TEST_F(PellixProgramTest, GetNomParametre)
{
    for (int i = 0; i < CPellixCatalogue::RowCount(); ++i)
    {
        const SPellixParam& row = CPellixCatalogue::Rows()[i];
        if (row.mKind == PellixKind::kInt)
            mProgram.SetInt(row.mOffset, 1000 + i);
        else
            mProgram.SetFloat(row.mOffset, 0.001f * static_cast<float>(i));
    }
    // Numbers and offsets advance together within a group: VN_VCA_PAN1 is 64 at 724, so
    // VN_VCA_PAN32 is 95 at 724 + 4 * 31 = 848. Numbers 206 and 208 have a field but an empty
    // name, while 205 and 209 have neither.
    const NomCase cases[] = {
        {0, "WIDTH_OSC1", 36, false},       {64, "VN_VCA_PAN1", 724, false}, {95, "VN_VCA_PAN32", 848, false},
        {156, "SYNTH_MODE", 1052, false},   {193, "MIDI_CHANNEL", 1048, false}, {194, "MATRIX_LINE_1", 560, true},
        {204, "MATRIX_LINE_11", 600, true}, {206, "", 860, false},       {208, "", 868, false},
        {216, "FOOT_WHEEL_CONTROL", 712, false}, {205, nullptr, -1, false}, {209, nullptr, -1, false},
        {217, nullptr, -1, false},          {221, nullptr, -1, false},   {-1, nullptr, -1, false},
    };
    for (const NomCase& c : cases)
    {
        // The outputs start with marks that the call would not produce, because leaving an output
        // alone is part of what is checked: an integer field must not touch the float output, nor
        // the reverse.
        char name[64] = "untouched";
        char text[16] = "xxxxxxxxxxxxxxx";
        float value = -42.0f;
        int intValue = -42;
        mProgram.GetNomParametre(name, &value, &intValue, c.index, text);
        EXPECT_STREQ(text, "None") << c.index;
        EXPECT_STREQ(name, c.name ? c.name : "untouched") << c.index;
        if (c.offset < 0 || c.intField)
            EXPECT_EQ(value, -42.0f) << c.index;
        else
            EXPECT_EQ(value, mProgram.GetFloat(c.offset)) << c.index;
        if (c.intField)
            EXPECT_EQ(intValue, mProgram.GetInt(c.offset)) << c.index;
        else
            EXPECT_EQ(intValue, -42) << c.index;
    }
}

TEST_F(PellixProgramTest, GetNomParametreNamesRoundTripThroughGetTypeParametre)
{
    // The range ends at 204 because 205 has no name, and 206 and 208 share the empty name, which
    // cannot lead back to a single number.
    for (long n = 0; n <= 204; ++n)
    {
        char name[64] = "";
        char text[8];
        float value = 0;
        int intValue = 0;
        mProgram.GetNomParametre(name, &value, &intValue, n, text);
        long index = -5;
        EXPECT_NE(CPellixCatalogue::GetTypeParametre(name, &index), 0) << n;
        EXPECT_EQ(index, n);
    }
}

// --- Chunk and byte order ---

TEST_F(PellixProgramTest, GetChunkHandsOutTheLiveRecord)
{
    void* data = nullptr;
    // The pointer leads to the record itself, not to a copy, so the cutoff written after this call
    // is seen through it at offset 136.
    EXPECT_EQ(mProgram.getChunk(&data), 1056);
    EXPECT_EQ(data, &mProgram);
    mProgram.SetFloat(PellixOffset::CUTOFF_FILTER, 0.75f);
    float seen;
    std::memcpy(&seen, static_cast<const unsigned char*>(data) + 136, 4);
    EXPECT_EQ(seen, 0.75f);
}

TEST_F(PellixProgramTest, ShortOrMissingChunkIsRefusedAndChangesNothing)
{
    CPellixProgram other;
    std::memset(&other, 0x11, sizeof other);
    const std::string before = Octets(mProgram);
    // 1055 is one byte short of a full record. The negative sizes would become huge counts if they
    // were turned into an unsigned length before being checked.
    for (int size : {1055, 1, 0, -1, std::numeric_limits<int>::min()})
    {
        EXPECT_FALSE(mProgram.CopieChunk(&other, size)) << size;
        EXPECT_EQ(Octets(mProgram), before) << size;
    }
    EXPECT_FALSE(mProgram.CopieChunk(nullptr, 1056));
    EXPECT_EQ(Octets(mProgram), before);
    EXPECT_TRUE(mProgram.CopieChunk(&other, 4096));  // a larger buffer: the first 1,056 bytes
    EXPECT_EQ(Octets(mProgram), Octets(other));
}

TEST_F(PellixProgramTest, ChunkFromItsOwnAddressIsKept)
{
    const std::string before = Octets(mProgram);
    EXPECT_TRUE(mProgram.CopieChunk(&mProgram, 1056));
    EXPECT_EQ(Octets(mProgram), before);
}

TEST_F(PellixProgramTest, VolumeGeneralBytesOnThisTarget)
{
    mProgram.SetFloat(PellixOffset::VOLUME_GENERAL, 0.3f);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&mProgram) + 852;
    // 0.3f is 0x3E99999A, stored here with the lowest byte first, so 0x9A leads and 0x3E comes
    // last. The expected order holds for little-endian targets.
    EXPECT_EQ(bytes[0], 0x9A);
    EXPECT_EQ(bytes[1], 0x99);
    EXPECT_EQ(bytes[2], 0x99);
    EXPECT_EQ(bytes[3], 0x3E);
}

class PellixChunkRoundTrip : public PellixProgramTest
{
protected:
    void SetUp() override
    {
        PellixProgramTest::SetUp();
        mProgram.SetFloat(PellixOffset::VOLUME_GENERAL, 0.3f);
        mProgram.SetFloat(PellixOffset::CUTOFF_FILTER, 0.123f);
        // Four different byte values make a partial swap visible; a word such as 0 or -1 reads the
        // same in both orders.
        mProgram.SetInt(PellixOffset::MATRIX_LINE_3, 0x01020304);
        mProgram.SetInt(PellixOffset::MATRIX_LINE_13, -77);
        mProgram.mCanalMidi = 3.0f;
        mProgram.mModeSynthese = 2.0f;
        mProgram.ChangementNomProgramme("Factory", "Leads", "Solo 1");
        mProgram.setProgramName("Solo 1");
    }

    // The record as a machine of the other byte order writes it.
    std::string AutreOrdre() const
    {
        CPellixProgram other = mProgram;
        other.swapChunk();
        return Octets(other);
    }
};

TEST_F(PellixChunkRoundTrip, NativeChunkIsTakenUnswapped)
{
    const std::string chunk = Octets(mProgram);
    CPellixProgram received;
    std::memset(&received, 0, sizeof received);
    ASSERT_TRUE(received.CopieChunk(chunk.data(), static_cast<int>(chunk.size())));
    EXPECT_FALSE(received.CorrigeOrdreOctets());
    EXPECT_EQ(Octets(received), chunk);
}

TEST_F(PellixChunkRoundTrip, OtherByteOrderIsRecognisedAndSwapped)
{
    const std::string chunk = AutreOrdre();
    const unsigned char* volume = reinterpret_cast<const unsigned char*>(chunk.data()) + 852;
    EXPECT_EQ(volume[0], 0x3E);
    EXPECT_EQ(volume[3], 0x9A);
    // Bytes 4 to 35 hold the header text, and 872 to 1047 the path (128 bytes) and the name (48).
    // Text has no byte order, so swapping these words would scramble it.
    EXPECT_EQ(chunk.substr(4, 32), Octets(mProgram).substr(4, 32));      // header text as it was
    EXPECT_EQ(chunk.substr(872, 176), Octets(mProgram).substr(872, 176)); // path and name as they were

    CPellixProgram received;
    ASSERT_TRUE(received.CopieChunk(chunk.data(), 1056));
    EXPECT_TRUE(received.CorrigeOrdreOctets());
    EXPECT_EQ(Octets(received), Octets(mProgram));
}

TEST_F(PellixChunkRoundTrip, LaterProbeDecidesWhenEarlierOnesAgree)
{
    // 0.5 is 0x3F000000, and reversed it becomes a tiny positive number. Both readings lie between
    // 0 and 1, so it gives no vote; 1.0 and 0.0 behave alike. 0.3 reversed is negative, so the
    // decay value settles the matter.
    mProgram.SetFloat(PellixOffset::VOLUME_GENERAL, 0.5f);   // undecided either way
    mProgram.SetFloat(PellixOffset::TUNE_GENERAL, 1.0f);     // undecided
    mProgram.SetFloat(PellixOffset::ATTACK_ENV_VCA, 0.0f);   // undecided
    mProgram.SetFloat(PellixOffset::DECAY_ENV_VCA, 0.3f);    // decides
    const std::string chunk = AutreOrdre();
    CPellixProgram received;
    ASSERT_TRUE(received.CopieChunk(chunk.data(), 1056));
    EXPECT_TRUE(received.CorrigeOrdreOctets());
    EXPECT_EQ(Octets(received), Octets(mProgram));
}

TEST_F(PellixChunkRoundTrip, UndecidedProbesLeaveTheRecordAsItIs)
{
    const int probes[] = {852, 856, 184, 188, 192, 196, 168, 172, 176, 180};
    const float undecided[] = {0.0f, 0.5f, 1.0f};
    // The ten probes take 0, 0.5 and 1 in turn, which give no vote in either order. Without a vote
    // the record keeps the bytes it received, even though words such as the cutoff of 0.123 are
    // still reversed.
    for (int i = 0; i < 10; ++i)
        mProgram.SetFloat(probes[i], undecided[i % 3]);
    const std::string chunk = AutreOrdre();  // other words do differ
    CPellixProgram received;
    ASSERT_TRUE(received.CopieChunk(chunk.data(), 1056));
    EXPECT_FALSE(received.CorrigeOrdreOctets());
    EXPECT_EQ(Octets(received), chunk);
}

TEST(PellixProgram, ShouldSwapChunkVotes)
{
    float reversed03 = 0.3f;
    CPellixProgram::swapFloat(&reversed03);
    // The expected vote is 2 to keep the order, 1 to swap and 0 for undecided. 2.0 is out of range
    // as read but tiny when reversed, so it votes 1; -0.3 is negative both ways, so it votes 0.
    const std::pair<float, int> cases[] = {
        {0.3f, 2}, {reversed03, 1}, {0.5f, 0}, {1.0f, 0}, {0.0f, 0}, {2.0f, 1}, {-0.3f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPellixProgram::shouldSwapChunk(c.first), c.second) << c.first;
}

TEST(PellixProgram, SwapHelpersReverseFourBytes)
{
    unsigned int word = 0x11223344u;
    CPellixProgram::swapInt(&word);
    EXPECT_EQ(word, 0x44332211u);
    float value = 0.3f;
    CPellixProgram::swapFloat(&value);
    CPellixProgram::swapFloat(&value);
    EXPECT_EQ(value, 0.3f);
}

TEST_F(PellixProgramTest, SwapChunkTwiceIsIdentity)
{
    mProgram.ChangementNomProgramme("a", "b", "c");
    const std::string before = Octets(mProgram);
    mProgram.swapChunk();
    EXPECT_NE(Octets(mProgram), before);
    mProgram.swapChunk();
    EXPECT_EQ(Octets(mProgram), before);
}

TEST_F(PellixProgramTest, MidiChannelOfAnIncomingRecord)
{
    // The fraction is dropped and a channel above 16 or below 0 becomes 0: 16.9 gives 16, 17.0
    // gives 0. Huge values, infinities and NaN have to be caught while still floats, because
    // converting them to int is undefined in C++.
    const std::pair<float, int> cases[] = {
        {17.0f, 0}, {-3.0f, 0}, {16.9f, 16}, {16.0f, 16}, {0.0f, 0}, {1.5f, 1}, {-0.5f, 0},
        {1e30f, 0}, {-1e30f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases)
    {
        mProgram.mCanalMidi = c.first;
        EXPECT_EQ(mProgram.NormaliseCanalMidi(), c.second) << c.first;
        EXPECT_EQ(mProgram.mCanalMidi, static_cast<float>(c.second)) << c.first;
    }
}

// --- Path and names ---

struct PathCase
{
    const char* path;
    const char* bank;
    const char* subBank;
    const char* preset;
};

TEST_F(PellixProgramTest, LectureNomProgrammeSplitsAtTheFirstTwoSlashes)
{
    // Everything after the second slash belongs to the preset, so A/B/C/D gives C/D. Missing parts
    // come back as empty strings, and an empty part keeps its place: /x/ has an empty bank.
    const PathCase cases[] = {
        {"Factory/Leads/Solo 1", "Factory", "Leads", "Solo 1"},
        {"A/B/C/D", "A", "B", "C/D"},
        {"A/B", "A", "B", ""},
        {"OnlyBank", "OnlyBank", "", ""},
        {"", "", "", ""},
        {"/x/", "", "x", ""},
        {"//", "", "", ""},
    };
    for (const PathCase& c : cases)
    {
        std::memset(mProgram.mChemin, 0, sizeof mProgram.mChemin);
        std::strcpy(mProgram.mChemin, c.path);
        char bank[kPellixTailleNom] = "?", subBank[kPellixTailleNom] = "?", preset[kPellixTailleNom] = "?";
        mProgram.LectureNomProgramme(bank, subBank, preset);
        EXPECT_STREQ(bank, c.bank) << c.path;
        EXPECT_STREQ(subBank, c.subBank) << c.path;
        EXPECT_STREQ(preset, c.preset) << c.path;
    }
}

TEST_F(PellixProgramTest, UnterminatedPathIsReadUpTo127Characters)
{
    std::memset(mProgram.mChemin, 'a', sizeof mProgram.mChemin);
    // With slashes at 3 and 6 the preset starts at 7, and reading stops after 127 characters,
    // which leaves 120. Without any slash the bank takes all 127, so each output buffer needs room
    // for 128 bytes.
    mProgram.mChemin[3] = '/';
    mProgram.mChemin[6] = '/';
    char bank[kPellixTailleNom], subBank[kPellixTailleNom], preset[kPellixTailleNom];
    mProgram.LectureNomProgramme(bank, subBank, preset);
    EXPECT_STREQ(bank, "aaa");
    EXPECT_STREQ(subBank, "aa");
    EXPECT_EQ(std::string(preset), std::string(127 - 7, 'a'));

    std::memset(mProgram.mChemin, 'b', sizeof mProgram.mChemin);
    mProgram.LectureNomProgramme(bank, subBank, preset);
    EXPECT_EQ(std::string(bank), std::string(127, 'b'));
    EXPECT_STREQ(subBank, "");
}

TEST_F(PellixProgramTest, ChangementNomProgrammeJoinsAndRoundTrips)
{
    EXPECT_TRUE(mProgram.ChangementNomProgramme("Factory", "Leads", "Solo 1"));
    EXPECT_STREQ(mProgram.mChemin, "Factory/Leads/Solo 1");
    char bank[kPellixTailleNom], subBank[kPellixTailleNom], preset[kPellixTailleNom];
    mProgram.LectureNomProgramme(bank, subBank, preset);
    EXPECT_STREQ(bank, "Factory");
    EXPECT_STREQ(subBank, "Leads");
    EXPECT_STREQ(preset, "Solo 1");
    EXPECT_TRUE(mProgram.ChangementNomProgramme("", "", ""));
    EXPECT_STREQ(mProgram.mChemin, "//");
}

TEST_F(PellixProgramTest, ChangementNomProgrammeIsBoundedByThePathField)
{
    mProgram.setProgramName("kept");
    const std::string full(123, 'p');  // 1 + 1 + 1 + 1 + 123 = 127 characters: fits
    EXPECT_TRUE(mProgram.ChangementNomProgramme("b", "s", full.c_str()));
    EXPECT_EQ(std::string(mProgram.mChemin), "b/s/" + full);

    const std::string over(124, 'p');  // one character too many
    // The path would be 4 + 124 = 128 characters. The call returns false but still stores the
    // first 127, so false does not mean that the path is unchanged.
    EXPECT_FALSE(mProgram.ChangementNomProgramme("b", "s", over.c_str()));
    EXPECT_EQ(std::strlen(mProgram.mChemin), 127u);
    EXPECT_EQ(std::string(mProgram.mChemin), ("b/s/" + over).substr(0, 127));

    const std::string huge(5000, 'x');
    EXPECT_FALSE(mProgram.ChangementNomProgramme(huge.c_str(), huge.c_str(), huge.c_str()));
    EXPECT_EQ(std::string(mProgram.mChemin), huge.substr(0, 127));
    EXPECT_STREQ(mProgram.mNom, "kept");

    EXPECT_TRUE(mProgram.ChangementNomProgramme("a", nullptr, "c"));
    EXPECT_STREQ(mProgram.mChemin, "a//c");
    // The bytes behind the shorter text must be zero, because the record travels and is compared
    // as raw bytes, and leftovers of the 127-character path would go along.
    for (size_t i = std::strlen(mProgram.mChemin); i < sizeof mProgram.mChemin; ++i)
        EXPECT_EQ(mProgram.mChemin[i], 0) << "stale byte at " << i;
}

TEST_F(PellixProgramTest, ProgramNameIsBoundedByItsField)
{
    // The channel at offset 1048 directly follows the 48-byte name, so a name written past its end
    // would alter this value.
    mProgram.mCanalMidi = 9.0f;
    const std::string longName(100, 'n');
    mProgram.setProgramName(longName.c_str());
    char name[kPellixTailleNomProgramme + 16];
    std::memset(name, 'x', sizeof name);
    mProgram.getProgramName(name);
    EXPECT_EQ(std::string(name), longName.substr(0, 47));
    EXPECT_EQ(mProgram.mCanalMidi, 9.0f);

    std::memset(mProgram.mNom, 'z', sizeof mProgram.mNom);  // unterminated, as a chunk may bring it
    mProgram.getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(47, 'z'));

    mProgram.setProgramName("Bass 2");
    mProgram.getProgramName(name);
    EXPECT_STREQ(name, "Bass 2");
}

TEST(PellixProgram, CopieTexte)
{
    char target[8];
    // The size counts the terminator: seven characters fit in eight bytes, while an eighth is cut
    // and reported with false. A null source counts as empty text and succeeds.
    EXPECT_TRUE(CPellixProgram::CopieTexte(target, "1234567", sizeof target));
    EXPECT_STREQ(target, "1234567");
    EXPECT_FALSE(CPellixProgram::CopieTexte(target, "12345678", sizeof target));
    EXPECT_STREQ(target, "1234567");
    EXPECT_TRUE(CPellixProgram::CopieTexte(target, nullptr, sizeof target));
    EXPECT_STREQ(target, "");
}

TEST(PellixProgram, VendorConstants)
{
    EXPECT_EQ(kPellixTagVendeur, 0x516E7658);  // 'QnvX'
    EXPECT_NE(kPellixTagVendeur, PellixFourCC('s', 't', 'C', 'A'));
}

}  // namespace
