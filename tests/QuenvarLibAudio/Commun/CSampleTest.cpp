/*
 * Tests the sample-and-hold CSample, which captures input values at its own rate or on a trigger
 * and can smooth the held value. Settings and run state go through Parametrage under separate
 * codes, wrapped by Regle and Demarre. Most free-running tests feed a ramp whose value equals the
 * sample index, so the output reveals which sample was captured. Others check smoothing, clearing
 * of state and the usage flag set on the output buffer.
 */
#include "QuenvarLibAudio/Commun/CSample.h"

#include "ModulesPeripheriquesOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <memory>

using modules_test::CSourceBloc;

namespace {

constexpr float kFs = 44100.0f;

class CSampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSh.Init(kFs, mPool.get());
        mSh.SetAdrBufferInput(CSample::kEntreeSignal, &mEntree.handle);
        mSortie = mSh.GetAdrOutput(CSample::kSortie);
        Demarre();
    }

    // The code passed to Parametrage tells the module which settings are meant: here rate,
    // smoothing time and mode, in Demarre the run state.
    void Regle(float frequence, float lissageMs, int mode)
    {
        ParamSample p;
        p.mFrequence = frequence;
        p.mTempsLissage = lissageMs;
        p.mMode = mode;
        EXPECT_EQ(mSh.Parametrage(&p, CSample::kCodeReglages), 0);
    }

    void Demarre(int etat = kEtatMarche)
    {
        ParamSample p;
        p.mEtat = etat;
        mSh.Parametrage(&p, CSample::kCodeEtat);
    }

    // One block of the ramp 0, 1, 2 ... on the input.
    void BlocRampe()
    {
        // mN carries on from block to block, so the ramp has no jump at a block boundary.
        for (float& s : mEntree.bloc)
            s = static_cast<float>(mN++);
        mSh.GestionSample();
    }

    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CSample mSh;
    CSourceBloc mEntree;
    Buffer_Audio* mSortie = nullptr;
    long mN = 0;
};

struct CasCadence
{
    float frequence;
    long periode; // samples
};

void PrintTo(const CasCadence& c, std::ostream* os)
{
    *os << c.frequence << " Hz";
}

class CSampleCadenceTest : public CSampleTest, public ::testing::WithParamInterface<CasCadence>
{
};

TEST_P(CSampleCadenceTest, FreeRunningTakesASampleEveryPeriod)
{
    const long p = GetParam().periode;
    Regle(GetParam().frequence, 0.0f, 0);
    for (int b = 0; b < 60; ++b)
    {
        BlocRampe();
        for (int i = 0; i < kTailleBloc; ++i)
        {
            // a staircase: sample n is taken when n + 1 is a multiple of the period
            const long n = static_cast<long>(b) * kTailleBloc + i;
            // With a period of 100, the output is 0 up to sample 98, 99 from samples 99 to 198,
            // then 199. With a period of 1 the formula reduces to n, and the output follows the
            // input.
            const long tenu = (n + 1) >= p ? ((n + 1) / p) * p - 1 : 0;
            ASSERT_EQ(mSortie->data[i], static_cast<float>(tenu)) << "sample " << n;
        }
    }
    EXPECT_EQ(mSortie->utilisation, GetParam().frequence <= 250.0f ? COMPLETE : NON_DECLAREE);
}

// 1378.125 Hz is 44100 / 32, which puts each capture on the last sample of a block.
INSTANTIATE_TEST_SUITE_P(Frequences, CSampleCadenceTest,
                         ::testing::Values(CasCadence{441.0f, 100}, CasCadence{100.0f, 441}, CasCadence{4410.0f, 10},
                                           CasCadence{1378.125f, 32}, CasCadence{44100.0f, 1}));

TEST_F(CSampleTest, AboveTwoHundredFiftyHertzTheOutputIsNotDeclared)
{
    const struct
    {
        float frequence;
        int utilisation;
    } cas[] = {{1000.0f, NON_DECLAREE}, {250.0f, COMPLETE}, {250.5f, NON_DECLAREE}, {1.0f, COMPLETE}};
    for (const auto& c : cas)
    {
        Regle(c.frequence, 0.0f, 0);
        BlocRampe();
        EXPECT_EQ(mSortie->utilisation, c.utilisation) << c.frequence;
    }
}

TEST_F(CSampleTest, ARateOfZeroOrBelowHoldsTheValue)
{
    Regle(0.0f, 0.0f, 0);
    BlocRampe();
    // A rate of zero or below is raised to 0.000001 Hz. The first capture would come after about
    // 4.4e10 samples, so the held value stays at its initial 0 during the test.
    EXPECT_FLOAT_EQ(mSh.GetFrequenceEffective(), 0.000001f);
    Regle(-5.0f, 0.0f, 0);
    for (int b = 0; b < 10; ++b)
        BlocRampe();
    EXPECT_FLOAT_EQ(mSh.GetFrequenceEffective(), 0.000001f);
    EXPECT_EQ(mSortie->data[31], 0.0f);
}

TEST_F(CSampleTest, RateModulationScalesTheRateBySixtyFourToTheValue)
{
    CSourceBloc mod(MINIMALE);
    mSh.SetAdrBufferInput(CSample::kEntreeModFrequence, &mod.handle);
    Regle(10.0f, 0.0f, 0);
    // The effective rate is 10 * 64^mod: 0.5 multiplies by 8 and gives 80 Hz, -1 divides by 64.
    const float cas[][2] = {{0.0f, 10.0f}, {0.5f, 80.0f}, {-1.0f, 10.0f / 64.0f}, {1.0f, 640.0f}};
    for (const auto& c : cas)
    {
        mod.Remplit(c[0]);
        BlocRampe();
        EXPECT_FLOAT_EQ(mSh.GetFrequenceEffective(), c[1]) << c[0];
    }
}

TEST_F(CSampleTest, TriggeredModeSamplesInEveryBlockWhoseTriggerReadsOne)
{
    CSourceBloc declenchement(MINIMALE);
    mSh.SetAdrBufferInput(CSample::kEntreeDeclenchement, &declenchement.handle);
    Regle(1.0f, 0.0f, 1);
    const struct
    {
        float trigger, entree, tenu;
    } cas[] = {{1.0f, 0.1f, 0.1f}, {1.0f, 0.2f, 0.2f}, {1.0f, 0.3f, 0.3f}, {0.5f, 0.9f, 0.3f}, {0.0f, 0.7f, 0.3f}, {1.0f, -0.4f, -0.4f}};
    // Rows run in sequence on one module, so each depends on the value held before it. Consecutive
    // triggers of 1 capture each time, with no return to 0 needed, while 0.5 does not trigger and
    // keeps 0.3.
    for (const auto& c : cas)
    {
        declenchement.Remplit(c.trigger);
        mEntree.Remplit(c.entree);
        mEntree.bloc[5] = 42.0f; // only sample 0 is sampled
        mSh.GestionSample();
        EXPECT_EQ(mSh.GetValeurTenue(), c.tenu);
        EXPECT_EQ(mSortie->data[31], c.tenu);
        EXPECT_EQ(mSortie->utilisation, COMPLETE);
        // The free-running counter stays at 0 in triggered mode.
        EXPECT_EQ(mSh.GetCompteur(), 0.0f);
    }
}

TEST_F(CSampleTest, TenMillisecondsOfSmoothingReachSixtyThreePercentAfter441Samples)
{
    CSourceBloc declenchement(MINIMALE);
    declenchement.Remplit(1.0f);
    mSh.SetAdrBufferInput(CSample::kEntreeDeclenchement, &declenchement.handle);
    Regle(1.0f, 10.0f, 1);
    mEntree.Remplit(1.0f);
    // 15 blocks give 480 samples, enough to reach index 440, the 441st sample: 10 ms at 44.1 kHz.
    // The smoothed step then stands at 1 - 1/e, about 0.632.
    float y[15 * kTailleBloc];
    for (int b = 0; b < 15; ++b)
    {
        mSh.GestionSample();
        for (int i = 0; i < kTailleBloc; ++i)
            y[b * kTailleBloc + i] = mSortie->data[i];
    }
    EXPECT_NEAR(y[440], 1.0 - std::exp(-1.0), 2e-3);
    EXPECT_LT(y[400], y[440]);
    EXPECT_NEAR(mSh.GetCoefficientLissage(), 1.0f - std::exp(-1.0f / 441.0f), 1e-6f);

    // A rate change must recompute the coefficient from the stored time: 10 ms is now 882 samples.
    mSh.ChgtFreq(88200.0f);
    EXPECT_NEAR(mSh.GetCoefficientLissage(), 1.0f - std::exp(-1.0f / 882.0f), 1e-6f);
    Regle(1.0f, 0.0f, 1);
    // A coefficient of 1 means no smoothing: the output takes the held value at once.
    EXPECT_EQ(mSh.GetCoefficientLissage(), 1.0f);
    Regle(1.0f, -3.0f, 1); // a negative time does not make the smoother diverge
    EXPECT_EQ(mSh.GetCoefficientLissage(), 1.0f);
}

TEST_F(CSampleTest, StoppingOrLosingTheInputClearsTheHeldValue)
{
    Regle(4410.0f, 0.0f, 0);
    BlocRampe();
    // A period of 10 samples captures within the first block, so there is a nonzero value to
    // clear.
    EXPECT_NE(mSh.GetValeurTenue(), 0.0f);
    Demarre(kEtatArret);
    // The held and smoothed values are cleared by the next GestionSample, so a block must run
    // after the stop before they are read.
    mSh.GestionSample();
    EXPECT_EQ(mSh.GetValeurTenue(), 0.0f);
    EXPECT_EQ(mSh.GetSortieLissee(), 0.0f);

    Demarre();
    BlocRampe();
    EXPECT_NE(mSh.GetValeurTenue(), 0.0f);
    mSh.LibereAdrInput(CSample::kEntreeSignal);
    mSh.GestionSample();
    EXPECT_EQ(mSh.GetValeurTenue(), 0.0f);

    mSh.SetAdrBufferInput(CSample::kEntreeSignal, &mEntree.handle);
    BlocRampe();
    mSh.LibereAdrOutput(CSample::kSortie);
    EXPECT_FALSE(mSh.OnOff());
    mSh.GestionSample(); // inactive and changed: cleared once
    EXPECT_EQ(mSh.GetValeurTenue(), 0.0f);
}

TEST_F(CSampleTest, WithoutAnOutputUserTheFreeRunningCounterRestarts)
{
    Regle(441.0f, 0.0f, 0);
    BlocRampe();
    // The period is 100 samples, so one block leaves the counter partway at 32 and the later 0 is
    // a real restart.
    EXPECT_EQ(mSh.GetCompteur(), 32.0f);
    EXPECT_EQ(mSh.GetAdrOutput(7), nullptr); // keeps the module in use
    mSh.LibereAdrOutput(CSample::kSortie);
    EXPECT_TRUE(mSh.OnOff());
    BlocRampe();
    EXPECT_EQ(mSh.GetCompteur(), 0.0f);
}

TEST_F(CSampleTest, RenderingAllocatesNothingAndTheSmootherSettlesWithoutSubnormals)
{
    Regle(441.0f, 10.0f, 0);
    {
        testing_support::AllocationScope scope;
        for (int b = 0; b < 50; ++b)
            BlocRampe();
        EXPECT_EQ(scope.count(), 0u);
    }
    mEntree.Remplit(0.0f);
    modules_test::SansSousNormaux flags;
    // 5000 blocks are 160000 samples, over 360 time constants of 441 samples. A plain exponential
    // decay would enter the subnormal range after about 87, so the smoother has to end on exact
    // zero before that.
    for (int b = 0; b < 5000; ++b)
        mSh.GestionSample();
    EXPECT_TRUE(flags.Propre());
    EXPECT_EQ(mSh.GetSortieLissee(), 0.0f);
}

} // namespace
