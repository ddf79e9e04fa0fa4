/*
 * Checks a mono delay line by sending impulses, ramps and silence through it in blocks of 32 and
 * comparing the result sample by sample. A delay of d samples is heard d + 1 samples later, which
 * is where the expected positions come from. Setters change only targets; the current time,
 * feedback and level move while blocks are processed, so tests that need settled values run silent
 * blocks first. Output is the old buffer content weighted by 1 - level plus the delayed signal
 * weighted by level.
 */
#include "QuenvarLibAudio/Commun/CDelai.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBloc = 32;

class DelaiTest : public ::testing::Test
{
protected:
    CDelai mDelai;
    void SetUp() override { mDelai.Init(44100.0f); }
    void TearDown() override { mDelai.Fin(); }

    // Runs the delay in place over a signal, block by block, starting from out = in.
    std::vector<float> Passe(const std::vector<float>& entree)
    {
        std::vector<float> s = entree;
        // Only whole blocks are processed. A remainder shorter than 32 samples keeps the value it
        // had before the call, so signals must be long enough for the part under test.
        for (size_t i = 0; i + kBloc <= s.size(); i += kBloc)
            mDelai.TraitementMono(&s[i], &s[i], kBloc);
        return s;
    }

    // Runs separate in and out buffers: in is the impulse signal, out starts at a constant.
    std::vector<float> PasseSepare(const std::vector<float>& entree, float sortieInitiale)
    {
        std::vector<float> in = entree;
        // A known constant in the output shows how much of the old content the level lets through.
        std::vector<float> out(entree.size(), sortieInitiale);
        for (size_t i = 0; i + kBloc <= in.size(); i += kBloc)
            mDelai.TraitementMono(&in[i], &out[i], kBloc);
        return out;
    }
};

std::vector<float> Impulsion(size_t longueur, size_t position, float valeur = 1.0f)
{
    std::vector<float> s(longueur, 0.0f);
    s[position] = valeur;
    return s;
}

TEST_F(DelaiTest, DefaultsDelayTheInputByOneSecondAndOneSample)
{
    EXPECT_EQ(mDelai.GetRetardCourant(), 44100);
    EXPECT_NEAR(mDelai.GetTempsMax(), 5944.3f, 0.05f);
    // 1440 blocks are 46080 samples, which leaves 1979 samples to compare after the 44101 silent
    // ones.
    const size_t n = 1440 * kBloc;
    std::vector<float> s(n);
    // The offset makes the first sample 0.1 instead of 0, so the exact start of the delayed signal
    // can be told from silence.
    for (size_t i = 0; i < n; ++i)
        s[i] = std::sin(0.01f * static_cast<float>(i)) + 0.1f;
    const std::vector<float> r = Passe(s);
    for (size_t i = 0; i < 44101; ++i)
        ASSERT_EQ(r[i], 0.0f) << i;
    for (size_t i = 44101; i < n; ++i)
        ASSERT_EQ(r[i], s[i - 44101]) << i;
}

// One call to setTime with the time and sample delay it must produce at 44.1 kHz.
struct CasTemps
{
    int mode;
    float valeur;
    float tempo;
    float tempsAttendu; // ms
    int retardAttendu;
};

class DelaiTempsTest : public DelaiTest, public ::testing::WithParamInterface<CasTemps>
{
};

TEST_P(DelaiTempsTest, TimeAndSampleDelay)
{
    const CasTemps c = GetParam();
    const int retard = mDelai.setTime(c.mode, c.valeur, c.tempo);
    EXPECT_NEAR(mDelai.GetTempsCible(), c.tempsAttendu, 0.01f);
    EXPECT_EQ(retard, c.retardAttendu);
    EXPECT_EQ(mDelai.GetRetardCible(), c.retardAttendu);
    // The current tap does not move until the crossfade runs.
    EXPECT_EQ(mDelai.GetRetardCourant(), 44100);
}

// Mode 0 takes milliseconds; modes 1 and 7 take beats, where a negative value divides the beat. At
// 120 a beat is 500 ms, so 0.5 gives 250 ms and -3 gives 500 / 3 = 166.667 ms. A tempo of 0 counts
// as 120. Too long a time is cut to 5944.31 ms, which is 262144 samples, and the delay itself
// stops one sample lower.
INSTANTIATE_TEST_SUITE_P(Cas, DelaiTempsTest,
                         ::testing::Values(CasTemps{1, 0.5f, 120.0f, 250.0f, 11025},
                                           CasTemps{1, -3.0f, 120.0f, 166.667f, 7350},
                                           CasTemps{1, 2.0f, 0.0f, 1000.0f, 44100},
                                           CasTemps{0, 100000.0f, 90.0f, 5944.31f, 262143},
                                           CasTemps{0, 0.0f, 120.0f, 0.0f, 0},
                                           CasTemps{0, 10.0f, 0.0f, 10.0f, 441},
                                           CasTemps{1, 1.0f, 60.0f, 1000.0f, 44100},
                                           CasTemps{7, -4.0f, 150.0f, 100.0f, 4410}));

TEST_F(DelaiTest, FeedbackIsLimitedAboveOnly)
{
    mDelai.setFeedBack(1.5f);
    EXPECT_FLOAT_EQ(mDelai.GetFeedbackCible(), 0.99f);
    mDelai.setFeedBack(-0.5f);
    EXPECT_FLOAT_EQ(mDelai.GetFeedbackCible(), -0.5f);
}

// Settles a new time by running silent blocks until the crossfade ends.
void Stabilise(CDelai& d)
{
    // This one buffer is both input and output, so it stays zero only while the line is silent.
    // Call this before sending a signal, or the delayed sound would be fed in again.
    float zero[kBloc] = {};
    for (int i = 0; i < 100 && d.GetTempsCourant() != d.GetTempsCible(); ++i)
        d.TraitementMono(zero, zero, kBloc);
}

TEST_F(DelaiTest, ZeroDelayLagsByOneSample)
{
    mDelai.setTime(0, 0.0f, 120.0f);
    Stabilise(mDelai);
    const std::vector<float> r = Passe(Impulsion(4 * kBloc, 40));
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i], i == 41 ? 1.0f : 0.0f) << i;
}

TEST_F(DelaiTest, FeedbackRepeatsTheImpulseWithDecay)
{
    mDelai.setTime(0, 10.0f, 0.0f); // 441 samples
    Stabilise(mDelai);
    mDelai.setFeedBack(-0.5f);
    // Level 1 replaces the output buffer entirely, so only the repeats are visible.
    mDelai.setOutLevel(1.0f);
    // Let the feedback glide settle on silence.
    float zero[kBloc] = {};
    for (int i = 0; i < 200; ++i)
        mDelai.TraitementMono(zero, zero, kBloc);
    ASSERT_FLOAT_EQ(mDelai.GetFeedback(), -0.5f);
    const std::vector<float> r = PasseSepare(Impulsion(2000, 3), 0.0f);
    // Each trip round the loop takes 441 + 1 samples and multiplies by -0.5. The repeats fall at
    // 445, 887, 1329 and 1771; the next, at 2213, lies beyond the signal.
    for (size_t i = 0; i < r.size(); ++i)
    {
        float attendu = 0.0f;
        if (i == 3 + 442)
            attendu = 1.0f;
        else if (i == 3 + 2 * 442)
            attendu = -0.5f;
        else if (i == 3 + 3 * 442)
            attendu = 0.25f;
        else if (i == 3 + 4 * 442)
            attendu = -0.125f;
        ASSERT_EQ(r[i], attendu) << i;
    }
}

TEST_F(DelaiTest, LevelMixesDelayedAgainstTheOutputBuffer)
{
    mDelai.setTime(0, 1.0f, 0.0f); // 44 samples
    mDelai.setOutLevel(0.25f);
    for (int i = 0; i < 200; ++i)
    {
        float zero[kBloc] = {};
        mDelai.TraitementMono(zero, zero, kBloc);
    }
    ASSERT_EQ(mDelai.GetRetardCourant(), 44);
    ASSERT_FLOAT_EQ(mDelai.GetNiveau(), 0.25f);
    const std::vector<float> r = PasseSepare(Impulsion(256, 10, 2.0f), 1.0f);
    // 1 ms is 44.1 samples, cut to 44, so the impulse from index 10 arrives at 10 + 45 = 55. There
    // the output is 0.75 * 1 + 0.25 * 2 = 1.25.
    for (size_t i = 0; i < r.size(); ++i)
        ASSERT_FLOAT_EQ(r[i], i == 55 ? 0.75f + 0.5f : 0.75f) << i;
}

TEST_F(DelaiTest, LevelZeroLeavesOutputUnchangedWhileTheLineFills)
{
    mDelai.setTime(0, 1.0f, 0.0f);
    mDelai.setOutLevel(0.0f);
    Stabilise(mDelai);
    for (int i = 0; i < 100; ++i)
    {
        float zero[kBloc] = {};
        mDelai.TraitementMono(zero, zero, kBloc);
    }
    const std::vector<float> r = PasseSepare(Impulsion(256, 10, 2.0f), 0.5f);
    for (float v : r)
        ASSERT_EQ(v, 0.5f);
    // The impulse went into the line all the same.
    mDelai.setOutLevel(1.0f);
    // The whole line is searched because the test does not know the write position.
    bool trouve = false;
    for (int i = 0; i < CDelai::kLongueurLigne; ++i)
        trouve = trouve || mDelai.GetLigne()[i] == 2.0f;
    EXPECT_TRUE(trouve);
}

TEST_F(DelaiTest, TimeChangeCrossfadesWithoutJumping)
{
    // A constant input makes both taps carry known, distinct values.
    mDelai.setTime(0, 5.0f, 0.0f); // 220 samples
    Stabilise(mDelai);
    mDelai.setFeedBack(0.0f);
    std::vector<float> rampe(4096);
    for (size_t i = 0; i < rampe.size(); ++i)
        rampe[i] = static_cast<float>(i);
    Passe(rampe); // the line now holds a ramp
    mDelai.setTime(0, 1.0f, 0.0f); // 44 samples
    std::vector<float> suite(4096);
    for (size_t i = 0; i < suite.size(); ++i)
        suite[i] = static_cast<float>(4096 + i);
    std::vector<float> out(suite.size(), 0.0f);
    int blocsFondu = 0;
    // With a delay of 220 the ramp is read 221 samples back, so 3875 is the value expected next if
    // the time had not changed.
    float precedent = 4096.0f - 221.0f;
    for (size_t b = 0; b < suite.size(); b += kBloc)
    {
        // Read before the block is processed, so the block in which the fade ends is counted too.
        const bool enFondu = mDelai.GetTempsCourant() != mDelai.GetTempsCible();
        mDelai.TraitementMono(&suite[b], &out[b], kBloc);
        if (enFondu)
            ++blocsFondu;
        for (int k = 0; k < kBloc; ++k)
        {
            // Each sample moves by at most one step of the ramp plus the crossfade's share.
            ASSERT_LT(std::fabs(out[b + k] - precedent), 3.0f) << b + k;
            precedent = out[b + k];
        }
    }
    // 0.99 is passed after 610 samples, seen at the end of the 20th block.
    EXPECT_EQ(blocsFondu, 20);
    EXPECT_EQ(mDelai.GetRetardCourant(), 44);
    EXPECT_EQ(mDelai.GetFondu(), 1.0f);
    EXPECT_EQ(out.back(), suite.back() - 45.0f);
}

TEST_F(DelaiTest, RestartSilencesTheTailAndKeepsSettings)
{
    mDelai.setTime(0, 1.0f, 0.0f);
    mDelai.setFeedBack(0.9f);
    mDelai.setOutLevel(0.5f);
    Passe(Impulsion(4096, 0));
    mDelai.ReStart();
    EXPECT_FLOAT_EQ(mDelai.GetFeedbackCible(), 0.9f);
    EXPECT_FLOAT_EQ(mDelai.GetNiveauCible(), 0.5f);
    EXPECT_EQ(mDelai.GetRetardCible(), 44);
    // 1024 samples cover more than twenty trips round the 45-sample loop, so any surviving tail
    // would show up.
    const std::vector<float> r = PasseSepare(std::vector<float>(1024, 0.0f), 0.0f);
    for (float v : r)
        ASSERT_EQ(v, 0.0f);
}

TEST_F(DelaiTest, DecayingTailNeverHoldsSubnormals)
{
    mDelai.setTime(0, 0.0f, 0.0f); // one-sample loop
    mDelai.setFeedBack(0.9f);
    float bloc[kBloc] = {};
    bloc[0] = 1.0f;
    // At 0.9 per sample, a settled loop falls below the smallest normal float, about 1.2e-38,
    // after roughly 830 samples. 200 blocks give 6400.
    for (int b = 0; b < 200; ++b)
    {
        mDelai.TraitementMono(bloc, bloc, kBloc);
        for (float& x : bloc)
        {
            ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL) << b;
            // The buffer is also the next input, so it is cleared to keep the output from being
            // fed back a second time.
            x = 0.0f;
        }
    }
    for (int i = 0; i < CDelai::kLongueurLigne; ++i)
        ASSERT_NE(std::fpclassify(mDelai.GetLigne()[i]), FP_SUBNORMAL) << i;
}

TEST_F(DelaiTest, BlocksAllocateNothingAndFinClearsTheLine)
{
    float bloc[kBloc] = {};
    {
        testing_support::AllocationScope scope;
        for (int i = 0; i < 64; ++i)
            mDelai.TraitementMono(bloc, bloc, kBloc);
        EXPECT_EQ(scope.count(), 0u);
    }
    mDelai.Fin();
    EXPECT_EQ(mDelai.GetLigne(), nullptr);
    mDelai.Init(48000.0f);
    // The default delay is one second at the rate given to Init, so it follows the new rate.
    EXPECT_EQ(mDelai.GetRetardCourant(), 48000);
}

TEST_F(DelaiTest, RateChangeKeepsTheOldMaximum)
{
    mDelai.ChgtFreq(96000.0f);
    EXPECT_NEAR(mDelai.GetTempsMax(), 5944.3f, 0.05f);
    EXPECT_EQ(mDelai.setTime(0, 1000.0f, 0.0f), 96000);
    // The limit in milliseconds still allows 5000 ms, but at 96 kHz that is 480000 samples, so the
    // limit in samples cuts it to 262143.
    EXPECT_EQ(mDelai.setTime(0, 5000.0f, 0.0f), 262143);
}

} // namespace
