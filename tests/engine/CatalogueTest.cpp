/*
 * Checks the parameter catalogue against the program record and the numbering it describes: which
 * bytes a row covers, which number finds which row, and what the name lookups return. The tests
 * share no state and can run in any order. They walk the rows either by position, through Rows and
 * RowCount, or by number, through Row; the two walks differ because MATRIX_LINE_12 and
 * MATRIX_LINE_13 have a row but no number.
 */
#include "engine/PellixCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

// Builds a map from byte to owning row. Each row claims four bytes, a second claim on a byte is an
// overlap, and a byte still null afterwards is either a gap or lies outside the parameters.
TEST(PellixCatalogue, RecordFieldsCoverTheirBytesWithoutGapOrOverlap)
{
    std::vector<const SPellixParam*> owner(kPellixTailleProgramme, nullptr);
    for (int i = 0; i < CPellixCatalogue::RowCount(); ++i)
    {
        const SPellixParam& row = CPellixCatalogue::Rows()[i];
        // These two checks are fatal because the offset indexes owner in the loop below.
        ASSERT_GE(row.mOffset, 0) << row.mFileName;
        ASSERT_LE(row.mOffset + 4, kPellixTailleProgramme) << row.mFileName;
        EXPECT_EQ(row.mOffset % 4, 0) << row.mFileName;
        for (int b = row.mOffset; b < row.mOffset + 4; ++b)
        {
            // The message is evaluated only on failure, when owner[b] is not null, so the
            // dereference has a row to read.
            EXPECT_EQ(owner[b], nullptr) << row.mFileName << " overlaps " << owner[b]->mFileName << " at " << b;
            owner[b] = &row;
        }
    }
    for (int b = 0; b < kPellixTailleProgramme; ++b)
    {
        // Bytes 36 to 871 hold 836 / 4 = 209 parameter words, and the parameters resume at byte
        // 1048.
        const bool parameterBytes = (b >= 36 && b < 872) || b >= 1048;
        if (parameterBytes)
            EXPECT_NE(owner[b], nullptr) << "gap at byte " << b;
        else
            EXPECT_EQ(owner[b], nullptr) << "byte " << b << " belongs to the header, path or name";
    }
    EXPECT_STREQ(owner[1048]->mFileName, "MIDI_CHANNEL");
    EXPECT_STREQ(owner[1052]->mFileName, "SYNTH_MODE");
}

TEST(PellixCatalogue, FieldTypesAndMatrixLinesFollowTheRecord)
{
    int floatsInWords = 0, intsInWords = 0, floats = 0;
    for (int i = 0; i < CPellixCatalogue::RowCount(); ++i)
    {
        const SPellixParam& row = CPellixCatalogue::Rows()[i];
        if (row.mKind != PellixKind::kInt)
            ++floats;
        if (row.mOffset < 872)
            (row.mKind == PellixKind::kInt ? intsInWords : floatsInWords)++;
    }
    // 196 + 13 = 209 words fill bytes 36 to 871. The two further floats are the fields at 1048 and
    // 1052.
    EXPECT_EQ(floatsInWords, 196);
    EXPECT_EQ(intsInWords, 13);
    EXPECT_EQ(floats, 198);
    for (int line = 1; line <= 13; ++line)
    {
        const std::string name = "MATRIX_LINE_" + std::to_string(line);
        const SPellixParam* row = CPellixCatalogue::RowByName(name.c_str());
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->mKind, PellixKind::kInt);
        EXPECT_EQ(row->mOffset, 560 + 4 * (line - 1));
        EXPECT_EQ(row->mNumber, line <= 11 ? 193 + line : -1);
    }
}

TEST(PellixCatalogue, NumbersNameExactlyTheCatalogueRows)
{
    std::set<int> numbered;
    for (int n = -3; n < kPellixNbrParametres + 3; ++n)
    {
        const SPellixParam* row = CPellixCatalogue::Row(n);
        // That is 205 + 3 + 1 = 209 numbers with a row. The loop runs three past each end so that
        // numbers outside the range are probed too.
        const bool expected = (n >= 0 && n <= 204) || (n >= 206 && n <= 208) || n == 216;
        EXPECT_EQ(row != nullptr, expected) << n;
        if (row != nullptr)
        {
            EXPECT_EQ(row->mNumber, n);
            numbered.insert(n);
        }
    }
    EXPECT_EQ(numbered.size(), 209u);
    // The extremes would expose a range check that does arithmetic on the number before comparing
    // it.
    EXPECT_EQ(CPellixCatalogue::Row(INT_MIN), nullptr);
    EXPECT_EQ(CPellixCatalogue::Row(INT_MAX), nullptr);
}

TEST(PellixCatalogue, NumberAndOffsetConstants)
{
    EXPECT_EQ(PellixParam::SYNTH_MODE, 156);
    EXPECT_EQ(PellixParam::FOOT_WHEEL_CONTROL, 216);
    EXPECT_EQ(PellixParam::MATRIX_LINE_12, PellixParam::kNoNumber);
    EXPECT_EQ(PellixOffset::SYNTH_MODE, 1052);
    EXPECT_EQ(PellixOffset::MATRIX_LINE_13, 608);
    // For n = 64 the offset is 468 + 256 = 724 and the name VN_VCA_PAN1; for n = 95 they are 848
    // and VN_VCA_PAN32.
    for (int n = 64; n <= 95; ++n)
    {
        const SPellixParam* row = CPellixCatalogue::Row(n);
        EXPECT_EQ(row->mOffset, 468 + 4 * n);
        EXPECT_EQ(std::string(row->mFileName), "VN_VCA_PAN" + std::to_string(n - 63));
    }
}

struct TypeCase
{
    const char* name;
    int kind;
    long index;
};

// A match needs the exact case and no extra or missing character. A row without a number, such as
// MATRIX_LINE_12, is reported as kNone here although RowByName finds it.
TEST(PellixCatalogue, GetTypeParametreMatchesWholeNamesOnly)
{
    const TypeCase cases[] = {
        {"WIDTH_OSC1", PellixKind::kFloat, 0},          {"COARSE_TUNE_OSC1", PellixKind::kEncodedFloat, 1},
        {"VOLUME_GENERAL", PellixKind::kEncodedFloat, 106}, {"VOICE_DETUNE", PellixKind::kEncodedFloat, 136},
        {"SYNTH_MODE", PellixKind::kFloat, 156},        {"MIDI_CHANNEL", PellixKind::kFloat, 193},
        {"MATRIX_LINE_1", PellixKind::kInt, 194},       {"MATRIX_LINE_11", PellixKind::kInt, 204},
        {"FICHIER_MENU", PellixKind::kFloat, 206},      {"INSTRUMENT_MENU", PellixKind::kFloat, 208},
        {"FOOT_WHEEL_CONTROL", PellixKind::kFloat, 216}, {"MATRIX_LINE_12", PellixKind::kNone, -1},
        {"MATRIX_LINE_13", PellixKind::kNone, -1},  {"width_osc1", PellixKind::kNone, -1},
        {"WIDTH_OSC1 ", PellixKind::kNone, -1},     {" WIDTH_OSC1", PellixKind::kNone, -1},
        {"WIDTH_OSC", PellixKind::kNone, -1},       {"WIDTH_OSC10", PellixKind::kNone, -1},
        {"", PellixKind::kNone, -1},                {"ANIM_ON", PellixKind::kNone, -1},
    };
    for (const TypeCase& c : cases)
    {
        // No row has this number, so the -1 expected after a failed lookup must have been written
        // by the call.
        long index = 12345;
        EXPECT_EQ(CPellixCatalogue::GetTypeParametre(c.name, &index), c.kind) << '"' << c.name << '"';
        EXPECT_EQ(index, c.index) << '"' << c.name << '"';
    }
}

TEST(PellixCatalogue, EveryNumberedNameLooksUpItsOwnRow)
{
    int encoded = 0;
    for (int n = 0; n < kPellixNbrParametres; ++n)
    {
        const SPellixParam* row = CPellixCatalogue::Row(n);
        if (row == nullptr)
            continue;
        long index = -7;
        EXPECT_EQ(CPellixCatalogue::GetTypeParametre(row->mFileName, &index), row->mKind) << row->mFileName;
        EXPECT_EQ(index, n);
        EXPECT_EQ(CPellixCatalogue::RowByName(row->mFileName), row);
        // The comparison adds 1 when true, so this counts encoded floats among the numbered rows.
        encoded += row->mKind == PellixKind::kEncodedFloat;
    }
    EXPECT_EQ(encoded, 20);
}

TEST(PellixCatalogue, ShortNames)
{
    // Numbers without a short name fall back to "Param" and the number, including 108 and 156,
    // which do have a row.
    const std::pair<int, const char*> cases[] = {
        {0, "WidthO1"},     {52, "SpeedLfo1"},  {53, "SpeedLfo2"},   {184, "MixEnvT4A"},
        {144, "PitRange"},  {155, "MtxAmt11"},  {216, "FootExp"},    {108, "Param 108"},
        {156, "Param 156"}, {205, "Param 205"}, {217, "Param 217"},  {-1, "Param -1"},
        {221, "Param 221"}, {INT_MIN, "Param -2147483648"},
    };
    for (const auto& c : cases)
    {
        // The buffer is larger than the 18 bytes the call may use, and the 'x' filling reveals a
        // write beyond them. INT_MIN is the tightest case: 17 characters plus the terminator take
        // exactly 18 bytes.
        char text[32];
        std::memset(text, 'x', sizeof text);
        CPellixCatalogue::getParameterName(c.first, text);
        EXPECT_STREQ(text, c.second) << c.first;
        for (int i = kPellixTailleNomCourt; i < 32; ++i)
            EXPECT_EQ(text[i], 'x') << "wrote past the 18-byte buffer for " << c.first;
    }
    std::set<std::string> nineLong;
    for (int i = 0; i < CPellixCatalogue::RowCount(); ++i)
    {
        const size_t length = std::strlen(CPellixCatalogue::Rows()[i].mShortName);
        EXPECT_LE(length, 9u);
        if (length == 9)
            nineLong.insert(CPellixCatalogue::Rows()[i].mShortName);
    }
    EXPECT_EQ(nineLong, (std::set<std::string>{"SpeedLfo1", "SpeedLfo2", "MixEnvT4A"}));
}

// Texts are compared exactly, with spelling and trailing spaces. A number without a long name must
// give an empty string, not null, because the loop below passes each result to strlen.
TEST(PellixCatalogue, LongNames)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Osc A Width"}, {2, "Osc B Width "}, {17, "Filter CutOff "}, {64, "Vn VCA Pan"},
        {95, "Vn VCA Pan"}, {41, "4 points Envelope1 Time 4 Alternate"}, {143, "Corase Pitch Bend"},
        {156, ""}, {205, ""}, {216, "Foot Expression"}, {217, ""}, {300, ""}, {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CPellixCatalogue::LongName(c.first), c.second) << c.first;
    size_t longest = 0;
    for (int n = 0; n < kPellixNbrParametres; ++n)
        longest = std::max(longest, std::strlen(CPellixCatalogue::LongName(n)));
    // The text of number 41 has this length.
    EXPECT_EQ(longest, 35u);
}

// Numbers 217 to 220 have a preference key but no catalogue row; the numbers on either side of
// them must give null.
TEST(PellixCatalogue, PreferenceKeys)
{
    EXPECT_STREQ(CPellixCatalogue::PreferenceKey(217), "ANIM_ON");
    EXPECT_STREQ(CPellixCatalogue::PreferenceKey(218), "RESIZE_ON");
    EXPECT_STREQ(CPellixCatalogue::PreferenceKey(219), "POPUP_WHEN_CLIC");
    EXPECT_STREQ(CPellixCatalogue::PreferenceKey(220), "POPUP_WHEN_OVER");
    EXPECT_EQ(CPellixCatalogue::PreferenceKey(216), nullptr);
    EXPECT_EQ(CPellixCatalogue::PreferenceKey(221), nullptr);
}

}  // namespace
