/*
 * Pins down the curves that turn a parameter value into a time, frequency, tuning or count. Table
 * curves are checked for clamping and linear interpolation, the others by samples placed at band
 * edges, at the ends and beyond them. NaN is fed to several of them because comparisons with it
 * are false, so a plain range check can let it through. Tests share only the constant and the
 * alias below.
 */
#include "engine/PellixCourbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using C = CPellixCourbes;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Table
{
    const float* points;
    int count;
};

TEST(PellixCourbes, TableCurvesClampAtBothEnds)
{
    const Table tables[] = {
        {C::sTableWidth, 11},        {C::sTableResHalcynFiltre, 11}, {C::sTableResVNFiltre, 11},
        {C::sTableAmntFiltre, 11},   {C::sTableKeybFiltre, 6},       {C::sTableAttVcaAffiche, 11},
        {C::sTableDecVcaAffiche, 11}, {C::sTableRelVcaAffiche, 11},  {C::sTableTempsEnv4Pts, 21},
        {C::kTableTimeMixer, 10},    {C::sTableFreqLfo, 11},         {C::sTableFreqChorus, 11},
        {C::sTableDepthChorus, 11},  {C::sTableTimeDelai, 11},       {C::sTablePortamento, 6},
        {C::sTableVolGen, 5},        {C::sTableFeedDelai, 11},       {C::sTableAmntMixer, 11},
    };
    // The largest float below 1 lands at the very end of the last segment, where a wrong index
    // would read past the table or give a jump.
    const float justBelowOne = std::nextafter(1.0f, 0.0f);
    for (const Table& t : tables)
    {
        const float first = t.points[0], last = t.points[t.count - 1];
        EXPECT_EQ(C::Courbe(t.points, t.count, 0.0f), first);
        EXPECT_EQ(C::Courbe(t.points, t.count, -0.5f), first);
        EXPECT_EQ(C::Courbe(t.points, t.count, kNaN), first);
        EXPECT_EQ(C::Courbe(t.points, t.count, -std::numeric_limits<float>::infinity()), first);
        EXPECT_EQ(C::Courbe(t.points, t.count, 1.0f), last);
        EXPECT_EQ(C::Courbe(t.points, t.count, 7.0f), last);
        // The tolerance scales with the height of the last segment, since the input is a tiny
        // fraction of that segment short of its end.
        EXPECT_NEAR(C::Courbe(t.points, t.count, justBelowOne), last, std::fabs(last - t.points[t.count - 2]) * 1e-5f);
        for (int i = 0; i < t.count; ++i)  // every point is reached at its own position
            EXPECT_NEAR(C::Courbe(t.points, t.count, static_cast<float>(i) / static_cast<float>(t.count - 1)),
                        t.points[i], std::fabs(t.points[i]) * 1e-5f + 1e-6f);
    }
}

TEST(PellixCourbes, TableCurvesInterpolateLinearly)
{
    EXPECT_FLOAT_EQ(C::ParamToSpeedLfo(0.5f), 1.0f);
    EXPECT_NEAR(C::ParamToSpeedLfo(0.45f), 0.692f, 1e-5f);
    EXPECT_FLOAT_EQ(C::ParamToKeybFilter(0.8f), 24.0f);
    EXPECT_FLOAT_EQ(C::ParamToVolGen(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(C::ParamToTimeDelay(0, 0.5f), 200.0f);
    EXPECT_FLOAT_EQ(C::ParamToAmountFilter(0.0f), 0.0f);    // 0.3 truncated
    EXPECT_FLOAT_EQ(C::ParamToAmountFilter(0.15f), 13.0f);  // 13.505 truncated
    // The second output can differ from the result. Attack gives 7400 for both, but decay returns
    // 11000 / 4 = 2750 and release 0.5 / 4 = 0.125.
    float shown = 0;
    EXPECT_FLOAT_EQ(C::ParamToAttEnvVca(1.0f, &shown), 7400.0f);
    EXPECT_FLOAT_EQ(shown, 7400.0f);
    EXPECT_FLOAT_EQ(C::ParamToDecEnvVca(1.0f, &shown), 2750.0f);
    EXPECT_FLOAT_EQ(shown, 11000.0f);
    EXPECT_FLOAT_EQ(C::ParamToRelEnvVca(0.0f, &shown), 0.125f);
    EXPECT_FLOAT_EQ(shown, 0.5f);
}

// The range splits into 16 equal bands. Bands 0 to 6 give band - 8 and bands 7 to 15 give band -
// 6, so -1 and 0 are skipped: 0.3 * 16 = 4.8 is band 4 and gives -4, while 0.4375 * 16 = 7 gives
// 1.
TEST(PellixCourbes, TempoDivisionsBySixteenthBands)
{
    const std::pair<float, int> cases[] = {
        {-1.0f, -8}, {0.0f, -8}, {0.0624f, -8}, {0.0625f, -7}, {0.3f, -4}, {0.4374f, -2},
        {0.4375f, 1}, {0.45f, 1}, {0.5f, 2}, {0.9f, 8}, {0.9374f, 8}, {0.9375f, 9}, {1.0f, 9}, {3.0f, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::ParamToDecompTempoLfo(c.first), c.second) << c.first;
    for (int band = 0; band < 16; ++band)
        EXPECT_NE(C::ParamToDecompTempoLfo((band + 0.5f) / 16.0f), -1);
    // With 1 as first argument the delay is a tempo division instead of a time: 0.5 is band 8,
    // hence 2, where the test above gets 200 with 0.
    EXPECT_FLOAT_EQ(C::ParamToTimeDelay(1, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(C::ParamToTimeDelay(1, 0.0f), -8.0f);
}

// The result is a distance from the centre and carries no sign: 0.25 and 0.75 both give 12. The
// upward table therefore rises from 0 to 24 and the downward one falls from 24 to 0.
TEST(PellixCourbes, CoarseTuneSemitones)
{
    const std::pair<float, int> cases[] = {
        {1.0f, 24}, {0.75f, 12}, {0.503937f, 0}, {0.5f, 0}, {0.25f, 12}, {0.0f, 24},
        {5.0f, 24}, {-5.0f, 24}, {1e30f, 24}, {-1e30f, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::ParamToOscillCourseTuneAnlog(c.first), c.second) << c.first;
    // For NaN only the range is fixed, not a particular semitone.
    const int nan = C::ParamToOscillCourseTuneAnlog(kNaN);
    EXPECT_GE(nan, 0);
    EXPECT_LE(nan, 24);
    EXPECT_EQ(C::CourseTuneUpToSemiTone[0], 0);
    EXPECT_EQ(C::CourseTuneUpToSemiTone[5], 2);
    EXPECT_EQ(C::CourseTuneUpToSemiTone[63], 24);
    EXPECT_EQ(C::CourseTuneDownToSemiTone[0], 24);
    EXPECT_EQ(C::CourseTuneDownToSemiTone[63], 0);
}

TEST(PellixCourbes, FilterCutoffs)
{
    // The span is ten octaves: 8.3 * 32 = 265.6 at the middle and 8.3 * 1024 = 8499.2 at the top.
    EXPECT_FLOAT_EQ(C::ParamToCutOffFilter(0.0f), 8.3f);
    EXPECT_NEAR(C::ParamToCutOffFilter(0.5f), 265.6f, 1e-3f);
    EXPECT_NEAR(C::ParamToCutOffFilter(1.0f), 8499.2f, 1e-2f);
    EXPECT_NEAR(C::ParamToCutOffFineFilter(0.5f, 1.0f), 281.39f, 1e-2f);
    // 0.5 is semitone 60 of 120, and 1.5 more makes 61.5, which must count as 61. Aiming between
    // two steps keeps float rounding from deciding the result.
    EXPECT_NEAR(C::ParamToCutOffFilter(0.5f + 1.5f / 120.0f), 265.6f * 1.0594631f, 1e-2f);  // one semitone step
    EXPECT_FLOAT_EQ(C::ParamToCutOffFilter(40.0f), C::ParamToCutOffFilter(1.0f));
    EXPECT_FLOAT_EQ(C::ParamToCutOffFilter(kNaN), 8.3f);
    EXPECT_FLOAT_EQ(C::ParamToVNCutOffFilter(0.0f), 15.38f);
    EXPECT_NEAR(C::ParamToVNCutOffFilter(1.0f), 48965.0f, 5.0f);
    EXPECT_FLOAT_EQ(C::ParamToVNCutOffFilter(-3.0f), 15.38f);
}

TEST(PellixCourbes, FormulaCurves)
{
    EXPECT_FLOAT_EQ(C::ParamToFineGlobalTune(0.0f), 0.97f);
    EXPECT_NEAR(C::ParamToFineGlobalTune(1.0f), 1.032354f, 1e-6f);
    // This is about 0.9993, below the mean of the two ends (about 1.0012), so the curve is not one
    // straight line.
    EXPECT_NEAR(C::ParamToFineGlobalTune(0.5f), 0.0002958f * 31.5f + 0.99f, 1e-6f);
    EXPECT_FLOAT_EQ(C::ParamToFineTuneOsc(1.0f), 1.059463095f);
    EXPECT_FLOAT_EQ(C::ParamToFineTuneOscHalcyn(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(C::ParamToBipolaire(0.25f), -0.5f);

    const std::pair<float, int> ranges[] = {{1.0f, 12}, {0.0f, 1}, {0.5f, 6}, {2.0f, 12}, {-1.0f, 1}, {kNaN, 1}};
    for (const auto& r : ranges)
        EXPECT_EQ(C::ParamToPitchBendRange(r.first), r.second) << r.first;

    // Results have the form (k + 0.5) / 95. 0.5 is k = 47, and inputs outside the range stop at k
    // = 0 or k = 95, so the top result is slightly above 1.
    EXPECT_FLOAT_EQ(C::QuantifiePositionTable(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(C::QuantifiePositionTable(1.2f), 95.5f / 95.0f);
    EXPECT_FLOAT_EQ(C::QuantifiePositionTable(-1.0f), 0.5f / 95.0f);
}

TEST(PellixCourbes, VoiceCountsAndPlayModes)
{
    // The input is a position in a list of counts, not a 0 to 1 value. Fractions are dropped, so
    // 9.9 still gives 32.
    const std::pair<float, int> voices[] = {
        {0.0f, 1}, {0.09375f, 1}, {7.0f, 8}, {8.0f, 16}, {9.0f, 32}, {9.9f, 32}, {12.0f, 32}, {-3.0f, 1}, {kNaN, 1},
    };
    for (const auto& v : voices)
        EXPECT_EQ(C::ParamToNbrVoices(v.first), v.second) << v.first;
    // Only the exact values 0 to 3 select a mode of their own; anything between or below them
    // gives 5.
    const std::pair<float, int> modes[] = {{0.0f, 1}, {1.0f, 0}, {2.0f, 3}, {3.0f, 4}, {2.5f, 5}, {0.3f, 5}, {-1.0f, 5}};
    for (const auto& m : modes)
        EXPECT_EQ(C::ParamToModeJeux(m.first), m.second) << m.first;
}

// Truncation goes towards zero. The limit of 1000000000 and the 0 for NaN matter because
// converting such doubles straight to int is undefined in C++.
TEST(PellixCourbes, TronqueSaturates)
{
    EXPECT_EQ(C::Tronque(2.9), 2);
    EXPECT_EQ(C::Tronque(-2.9), -2);
    EXPECT_EQ(C::Tronque(1e300), 1000000000);
    EXPECT_EQ(C::Tronque(-1e300), -1000000000);
    EXPECT_EQ(C::Tronque(std::nan("")), 0);
    EXPECT_EQ(C::Borne01(kNaN), 0.0f);
    EXPECT_EQ(C::Borne01(0.25f), 0.25f);
    EXPECT_EQ(C::Borne01(3.0f), 1.0f);
}

}  // namespace
