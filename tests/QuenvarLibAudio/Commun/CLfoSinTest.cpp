/*
 * Checks the sine LFO by stepping it one call at a time and comparing its phase, value and
 * exponential output with closed-form results. The phase runs over a table of 8192 steps and
 * advances by 8192 * rate / sampling rate per GestionLfo call, so the tests pick rates that put it
 * on known positions. Init comes before any other call, and Fin ends each run.
 */
#include "QuenvarLibAudio/Commun/CLfoSin.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LfoSinus, OneCycleTakesRateOverFrequencyCalls)
{
    struct
    {
        float freqEch, rate;
    } const cas[] = {{44100.0f, 0.015f}, {48000.0f, 0.5f}, {96000.0f, 3.0f}};
    for (const auto& c : cas)
    {
        CLfoSin lfo;
        ASSERT_EQ(lfo.Init(c.freqEch), 0);
        lfo.SetRate(c.rate, 0.0f);
        // 44100 / 0.015 gives 2,940,000 calls per cycle, the longest case, and 96000 / 3 gives
        // 32,000, the shortest.
        const double attendu = c.freqEch / c.rate;
        long appels = 0;
        float avant = 0.0f;
        long premier = -1, second = -1;
        // Two wraps come within about two cycles, so the bound of three ends the loop if the phase
        // stops wrapping.
        while (second < 0 && appels < static_cast<long>(3.0 * attendu))
        {
            lfo.GestionLfo();
            ++appels;
            if (lfo.Phase() < avant)
            {
                if (premier < 0)
                    premier = appels;
                else
                    second = appels;
            }
            avant = lfo.Phase();
        }
        ASSERT_GT(second, 0);
        // The phase accumulates in single precision: a cycle is within 0.1 % of fs / rate.
        EXPECT_NEAR((second - premier) / attendu, 1.0, 0.001) << c.freqEch << " " << c.rate;
        lfo.Fin();
    }
}

TEST(LfoSinus, ExponentialMapSpansAQuarterToFour)
{
    CLfoSin lfo;
    ASSERT_EQ(lfo.Init(8192.0f), 0);
    lfo.SetRate(1.0f, 0.0f); // one table step per call
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(0.0f), 1.0f);
    // A quarter of the 8192 steps puts the sine at its peak; the 4096 further calls below reach
    // step 6144, its trough.
    for (int i = 0; i < 2048; ++i)
        lfo.GestionLfo();
    EXPECT_FLOAT_EQ(lfo.Valeur(), 1.0f);
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(1.0f), 4.0f);
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(0.0f), 1.0f);
    EXPECT_NEAR(lfo.SortieLfoPuissance(0.5f), 2.0f, 1e-3);
    for (int i = 0; i < 4096; ++i)
        lfo.GestionLfo();
    EXPECT_FLOAT_EQ(lfo.Valeur(), -1.0f);
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(1.0f), 0.25f);
    // Beyond -1 the map is held at its first entry instead of reading before the table.
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(2.0f), 0.25f);
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(-1.0f), 4.0f);
    lfo.Fin();
}

TEST(LfoSinus, PhaseBetweenTheLastEntryAndTheTurnInterpolatesTowardsTheFirst)
{
    CLfoSin lfo;
    ASSERT_EQ(lfo.Init(8192.0f), 0);
    // The step is 0.5, so 16383 calls end at 8191.5, halfway between the last entry and the first,
    // which is 0.
    lfo.SetRate(0.5f, 0.0f);
    for (int i = 0; i < 16383; ++i)
        lfo.GestionLfo();
    EXPECT_FLOAT_EQ(lfo.Phase(), 8191.5f);
    EXPECT_NEAR(lfo.Valeur(), 0.5 * std::sin(2.0 * 3.14159265358979323846 * 8191.0 / 8192.0), 1e-7);
    lfo.GestionLfo();
    EXPECT_FLOAT_EQ(lfo.Phase(), 0.0f);
    EXPECT_FLOAT_EQ(lfo.Valeur(), 0.0f);
    lfo.Fin();
}

TEST(LfoSinus, RateChangeKeepsThePhaseAndRateHasALowerBound)
{
    CLfoSin lfo;
    ASSERT_EQ(lfo.Init(44100.0f), 0);
    lfo.SetRate(10.0f, 0.0f);
    for (int i = 0; i < 1000; ++i)
        lfo.GestionLfo();
    const float phase = lfo.Phase();
    lfo.ChgtFreq(88200.0f);
    lfo.GestionLfo();
    EXPECT_NEAR(lfo.Phase(), phase + 8192.0f * 10.0f / 88200.0f, 1e-3);
    lfo.SetRate(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(lfo.Rate(), 1e-6f);
    // A second Init starts again (and keeps no second pair of tables).
    ASSERT_EQ(lfo.Init(44100.0f), 0);
    EXPECT_EQ(lfo.Phase(), 0.0f);
    EXPECT_FLOAT_EQ(lfo.Rate(), 0.1f);
    lfo.Fin();
    EXPECT_FALSE(lfo.Pret());
}

TEST(LfoSinus, RunningAllocatesNothing)
{
    CLfoSin lfo;
    ASSERT_EQ(lfo.Init(44100.0f), 0);
    lfo.SetRate(5.0f, 0.0f);
    // The scope opens after Init and SetRate, so the count covers the running calls alone.
    testing_support::AllocationScope scope;
    float somme = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        lfo.GestionLfo();
        somme += lfo.SortieLfoPuissance(0.3f);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(somme, 0.0f);
    lfo.Fin();
}

} // namespace
