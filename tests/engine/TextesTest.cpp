/*
 * Checks the texts shown for parameter names and values. Each test stores a raw value in a program
 * record, asks CPellixTexte for the text of that parameter number and compares it with the
 * expected string. Some texts also depend on a synchronisation switch elsewhere in the record, so
 * those switches must be set before the text is requested. ParamName and ParamToValue answer from
 * one shared buffer, so a result has to be used before the next call.
 */
#include "engine/PellixTextes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

class PellixTextesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(&mProgram, 0, sizeof mProgram);
        mProgram.PellixDefaut();
    }

    // Stores the value under its parameter number, then formats it. A number without a row stores
    // nothing but is still passed on, which lets tests check the empty text for -1 or 300.
    const char* Texte(int index, float value)
    {
        if (const SPellixParam* row = CPellixCatalogue::Row(index))
            mProgram.SetFloat(row->mOffset, value);
        return mTexte.ParamToValue(mProgram, index);
    }

    CPellixProgram mProgram;
    CPellixTexte mTexte;
};

struct DisplayCase
{
    int index;
    float value;
    const char* text;
};

TEST_F(PellixTextesTest, DisplayTextsAtTheirEdges)
{
    // The values sit at range ends, midpoints and switching points. Parameter 17 is exponential,
    // 8.30 * 1024^v, so 0.5 gives 8.30 * 32 = 265.60; parameter 1 is linear, (v - 0.5) * 48, so
    // 0.75 gives +12. Parameter 95 drops the fraction: 99 * 0.5 = 49.5 shows as 49. On/Off texts
    // change at 0.5.
    const DisplayCase cases[] = {
        {0, 0.0f, "0.00"},            {0, 1.0f, "0.99"},            {2, 0.5f, "0.50"},
        {1, 1.0f, "+24 semi-tone"},   {1, 0.75f, "+12 semi-tone"},  {1, 0.5f, "+0 semi-tone"},
        {1, 0.25f, "-12 semi-tone"},  {4, 0.0f, "-24 semi-tone"},
        {3, 0.5f, "+50 %"},           {15, 1.0f, "+100 %"},         {3, 0.0f, "+0 %"},
        {5, 0.0f, "32"},              {14, 1.0f, "127"},
        {7, 0.5f, "+0 semi-tone"},    {7, 1.0f, "+24 semi-tone"},   {16, 0.0f, "-24 semi-tone"},
        {17, 0.0f, "8.30 Hz"},        {17, 0.5f, "265.60 Hz"},      {17, 1.0f, "8499.20 Hz"},
        {18, 0.0f, "-100 %"},         {107, 1.0f, "+100 %"},        {107, 0.5f, "+0 %"},
        {19, 1.0f, "10.00"},          {20, 0.0f, "0.00 semi-tone"}, {20, 1.0f, "100.00 semi-tone"},
        {21, 1.0f, "1.00 (Tuned)"},   {21, 0.8f, "0.50"},           {21, 0.0f, "0.00"},
        {22, 1.0f, "99"},             {95, 0.5f, "49"},             {63, 0.0f, "0"},
        {24, 0.0f, "1.50 ms"},        {28, 1.0f, "7400.00 ms"},     {25, 1.0f, "11000.00 ms"},
        {29, 0.0f, "0.50 ms"},        {27, 0.0f, "0.50 ms"},        {31, 0.2f, "1.50 ms"},
        {26, 0.5f, "0.50"},           {216, 1.0f, "1.00"},          {193, 3.0f, "3.00"},
        {103, 0.0f, "-1.00"},         {155, 1.0f, "1.00"},          {147, 0.5f, "0.00"},
        {33, 0.0f, "11 ms"},          {50, 1.0f, "40000 ms"},
        {54, 0.25f, " 75 % Lfo   25 % Noise"}, {54, 1.0f, "  0 % Lfo  100 % Noise"},
        {55, 0.0f, "  0 %"},          {56, 1.0f, "100 %"},
        {96, 1.0f, "1.00"},           {97, 0.5f, "50.00 %"},        {136, 1.0f, "100.00 %"},
        {102, 1.0f, "2000.00 ms"},    {106, 1.0f, "3.00"},          {106, 0.5f, "0.50"},
        {108, 0.49f, "square Off"},   {108, 0.5f, "square On"},     {118, 1.0f, "square On"},
        {109, 0.0f, "saw Off"},       {117, 0.5f, "saw On"},        {110, 0.0f, "synchro Off"},
        {134, 1.0f, "synchro On"},    {113, 0.5f, "triangle On"},   {114, 1.0f, "lowfreq On"},
        {115, 0.0f, "keyb Off"},      {122, 1.0f, "On"},            {139, 0.4f, "Off"},
        {142, 0.5f, "On"},
        {131, 0.0f, "Type 1"},        {131, 0.5f, "Type 2"},        {131, 0.6666667f, "Type 3"},
        {144, 1.0f, "+/- 12 semi-tone"}, {144, 0.0f, "+/- 1 semi-tone"},
        {166, 0.5f, "0.50 ms"},       {180, 0.0f, "0 (0 ms)"},      {184, 1.0f, "99 (40525 ms)"},
        {120, 1.0f, ""},              {143, 1.0f, ""},              {156, 1.0f, ""},
        {190, 1.0f, ""},              {194, 0.0f, ""},              {205, 0.0f, ""},
        {208, 0.5f, ""},              {217, 1.0f, ""},              {300, 0.0f, ""},
        {-1, 0.0f, ""},
    };
    for (const DisplayCase& c : cases)
        EXPECT_STREQ(Texte(c.index, c.value), c.text) << c.index << " at " << c.value;
}

TEST_F(PellixTextesTest, RatesAndTimesFollowTheirOwnSynchronisationSwitch)
{
    mProgram.SetFloat(PellixOffset::SYNCHRO_LFO, 0.0f);
    EXPECT_STREQ(Texte(51, 0.5f), "1.00 Hz");
    mProgram.SetFloat(PellixOffset::SYNCHRO_LFO, 0.5f);
    EXPECT_STREQ(Texte(51, 0.5f), "tempo * 02 ");
    EXPECT_STREQ(Texte(51, 0.0f), "tempo / 08 ");
    EXPECT_STREQ(Texte(51, 1.0f), "tempo * 09 ");

    // The two switches are set to opposite states, so a rate that consulted the wrong one would
    // show hertz where a tempo ratio is expected, or the reverse.
    mProgram.SetFloat(PellixOffset::VN_LFO1_SYNC, 1.0f);
    mProgram.SetFloat(PellixOffset::VN_LFO2_SYNC, 0.0f);
    EXPECT_STREQ(Texte(52, 0.5f), "49 (tempo * 02)");
    EXPECT_STREQ(Texte(52, 0.0f), "0 (tempo / 08)");
    EXPECT_STREQ(Texte(53, 0.5f), "49 (1.00 Hz)");
    mProgram.SetFloat(PellixOffset::VN_LFO1_SYNC, 0.0f);
    EXPECT_STREQ(Texte(52, 1.0f), "99 (31.50 Hz)");

    mProgram.SetFloat(PellixOffset::SYNCHRO_DELAY, 0.0f);
    EXPECT_STREQ(Texte(132, 0.5f), "200.00 ms");
    EXPECT_STREQ(Texte(133, 1.0f), "3000.00 ms");
    mProgram.SetFloat(PellixOffset::SYNCHRO_DELAY, 1.0f);
    EXPECT_STREQ(Texte(132, 0.5f), "Tempo*2.0");
    EXPECT_STREQ(Texte(133, 0.0f), "Tempo/8.0");
    EXPECT_STREQ(Texte(133, 0.45f), "Tempo");
}

TEST_F(PellixTextesTest, NamesAndValuesShareOneBuffer)
{
    // The returned pointer is kept on purpose: once a value is formatted, the same pointer reads
    // that value and the name is gone. A caller that needs both has to copy the first.
    char* name = mTexte.ParamName(2);
    EXPECT_STREQ(name, "Osc B Width ");
    const char* value = Texte(17, 0.0f);
    EXPECT_EQ(value, name);
    EXPECT_STREQ(name, "8.30 Hz");
    EXPECT_STREQ(mTexte.ParamName(156), "");
    EXPECT_STREQ(mTexte.ParamName(64), "Vn VCA Pan");
    EXPECT_STREQ(mTexte.ParamName(300), "");
}

TEST_F(PellixTextesTest, LabelAndDisplayAreFixed)
{
    for (int index : {-1, 0, 107, 220, 500})
    {
        // The x filling shows that both calls write their own terminator, and the indices include
        // numbers outside the parameter range.
        char label[4] = "xxx";
        CPellixTexte::getParameterLabel(index, label);
        EXPECT_STREQ(label, " ");
        char display[4] = "xxx";
        CPellixTexte::getParameterDisplay(index, display);
        EXPECT_STREQ(display, "");
    }
}

TEST_F(PellixTextesTest, HostileValuesGiveBoundedTexts)
{
    const float hostile[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),      1e30f, -1e30f, 2.0f, -1.0f,
    };
    for (float sync : {0.0f, 1.0f})
    {
        for (int switchNumber : {116, 120, 121, 134})
            mProgram.SetFloat(CPellixCatalogue::Row(switchNumber)->mOffset, sync);
        // The range runs two numbers past each end, so unknown parameters meet the same extreme
        // values as known ones.
        for (int index = -2; index < kPellixNbrParametres + 2; ++index)
            for (float value : hostile)
            {
                const char* text = Texte(index, value);
                // Strictly less than the buffer size, which leaves room for the terminator.
                EXPECT_LT(std::strlen(text), static_cast<size_t>(kPellixTailleTexte)) << index;
            }
    }
    // Parameters 1 and 17 are held at their upper end: 5.0 shows the same text as 1.0.
    EXPECT_STREQ(Texte(1, 5.0f), "+24 semi-tone");
    EXPECT_STREQ(Texte(17, 2.0f), "8499.20 Hz");
    EXPECT_STREQ(Texte(22, 2.0f), "198");  // linear rows show what the formula gives
}

TEST(PellixTextes, FormatValeurCutsToTheCallerBuffer)
{
    CPellixProgram program;
    std::memset(&program, 0, sizeof program);
    program.PellixDefaut();
    char text[6];
    // The full text for parameter 54 is far longer than six bytes, so five characters and a
    // terminator must remain. The buffer starts uninitialised, so the length check depends on that
    // terminator being written.
    CPellixTexte::FormatValeur(program, 54, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 5u);
}

}  // namespace
