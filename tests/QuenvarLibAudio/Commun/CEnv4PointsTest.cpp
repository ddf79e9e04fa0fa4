/*
 * Drives the CEnv4Points envelope block by block and checks segment lengths, loop paths, release
 * curves, output gain, pedals and the limits on settings. A small rig owns a buffer pool, an
 * envelope and a gate block; a test sets levels and times, raises the gate and renders. Blocks
 * rendered through the rig pile up in one signal vector, so samples can be checked by index across
 * block borders. Many checks look for one exact sample, the one where a ramp or glide is replaced
 * by its end level.
 */
#include "QuenvarLibAudio/Commun/CEnv4Points.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

using namespace modules_test;

namespace {

class CBancEnv4
{
public:
    // Init receives only the pool, so the sampling rate reaches the envelope through mGarde, which
    // is the first member and therefore constructed first. GetAdrOutput makes the rig the only
    // consumer of the output, which the turn-off test relies on.
    explicit CBancEnv4(float freqEch) : mGarde(freqEch), mPool(NouveauPool())
    {
        mEnv.Init(mPool.get());
        mEnv.SetAdrBufferTrigg(&mGate.handle);
        mSortie = mEnv.GetAdrOutput();
    }

    void Gate(float v) { mGate.Remplit(v); }

    // Each block is appended to mSignal, which is never cleared, so an index in it counts samples
    // since the first Rend of this rig. The result is the state after the last block, or the
    // current state when blocs is 0.
    int Rend(int blocs)
    {
        int etat = mEnv.Etat();
        for (int b = 0; b < blocs; ++b)
        {
            etat = mEnv.Gestion();
            mSignal.insert(mSignal.end(), mSortie->data, mSortie->data + kTailleBloc);
        }
        return etat;
    }

    void Niveaux(float n0, float n1, float n2, float n3, float n4)
    {
        const float n[5] = {n0, n1, n2, n3, n4};
        for (int i = 0; i < 5; ++i)
            mEnv.set_niveau_point(i, n[i]);
    }

    void Temps(float t1, float t2, float t3)
    {
        mEnv.set_temps_point(1, t1);
        mEnv.set_temps_point(2, t2);
        mEnv.set_temps_point(3, t3);
    }

    // (state, loop count) each time either changes, over `blocs` blocks.
    std::vector<std::pair<int, int>> Parcours(int blocs)
    {
        std::vector<std::pair<int, int>> p;
        for (int b = 0; b < blocs; ++b)
        {
            // The state is read only at block ends, so a stage shorter than one block could pass
            // unseen. Callers need segments that last several blocks.
            Rend(1);
            const std::pair<int, int> e(mEnv.Etat(), mEnv.CompteurBoucles());
            if (p.empty() || p.back() != e)
                p.push_back(e);
        }
        return p;
    }

    // Members are destroyed in reverse order, so the envelope goes before the pool it was given
    // and the guard goes last.
    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    CEnv4Points mEnv;
    CSourceBloc mGate;
    Buffer_Audio* mSortie = nullptr;
    std::vector<float> mSignal;
};

struct CasSegments
{
    float freqEch;
    float t1, t2, t3;
};

std::ostream& operator<<(std::ostream& os, const CasSegments& c)
{
    return os << c.freqEch << " Hz, times " << c.t1 << " " << c.t2 << " " << c.t3;
}

class Env4Segments : public ::testing::TestWithParam<CasSegments>
{
};

// A segment of t ms lasts int(t fs / 1000) + 2 samples, the last at its end level.
TEST_P(Env4Segments, SegmentsLastIntOfTimeTimesRatePlusTwoSamples)
{
    const CasSegments c = GetParam();
    CBancEnv4 banc(c.freqEch);
    banc.Niveaux(0.0f, 1.0f, 0.5f, 0.75f, 0.0f);
    banc.Temps(c.t1, c.t2, c.t3);
    const float kilo = c.freqEch / 1000.0f;
    // The product is truncated, not rounded: 3.3 ms at 44.1 kHz is 145.53 steps, so the length is
    // 145 and the segment lasts 147 samples.
    const int l1 = static_cast<int>(c.t1 * kilo), l2 = static_cast<int>(c.t2 * kilo), l3 = static_cast<int>(c.t3 * kilo);
    banc.Gate(1.0f);
    // The 6 is the two extra samples of each of the three segments. Two blocks on top of the
    // truncated division leave more than one whole block of hold after the last point.
    banc.Rend((l1 + l2 + l3 + 6) / kTailleBloc + 2);
    ASSERT_EQ(banc.mEnv.Etat(), 3);
    const std::vector<float>& s = banc.mSignal;

    // These are zero-based indices of each segment's last sample. Times of 10, 1 and 1 ms at 44.1
    // kHz give lengths 441, 44 and 44, so the ends fall at 442, 442 + 46 = 488 and 488 + 46 = 534.
    const std::size_t fin1 = static_cast<std::size_t>(l1 + 1);
    const std::size_t fin2 = fin1 + static_cast<std::size_t>(l2 + 2);
    const std::size_t fin3 = fin2 + static_cast<std::size_t>(l3 + 2);
    // The step uses the untruncated length. For 3 ms at 44.1 kHz it is 1/132.3, so sample 132
    // reaches 133/132.3, slightly above 1, before sample 133 takes the level itself.
    const double pas1 = 1.0 / (c.t1 * kilo);
    for (std::size_t k = 1; k < fin1; ++k)
        ASSERT_NEAR(s[k], (k + 1) * pas1, 1e-4) << "sample " << k;
    EXPECT_EQ(s[fin1], 1.0f);
    EXPECT_LT(s[fin1 + 1], 1.0f);
    EXPECT_EQ(s[fin2], 0.5f);
    // The sample before the end must differ from the level, which pins the arrival to one index.
    // It may lie on either side, since the ramp can step past its target.
    EXPECT_NE(s[fin2 - 1], 0.5f);
    EXPECT_GT(s[fin2 + 1], 0.5f);
    EXPECT_EQ(s[fin3], 0.75f);
    EXPECT_NE(s[fin3 - 1], 0.75f);
    for (std::size_t k = fin3; k < s.size(); ++k)
        ASSERT_EQ(s[k], 0.75f);
}

INSTANTIATE_TEST_SUITE_P(Rates, Env4Segments,
                         ::testing::Values(CasSegments{44100.0f, 10.0f, 1.0f, 1.0f}, CasSegments{48000.0f, 10.0f, 5.0f, 20.0f},
                                           CasSegments{96000.0f, 2.5f, 1.0f, 7.0f}, CasSegments{44100.0f, 3.0f, 3.3f, 15.0f}));

TEST(Env4Points, DefaultSegmentsAt44100)
{
    CBancEnv4 banc(44100.0f);
    // With no setting made, 10 ms gives 441 steps and 1 ms gives 44, hence 443 and 46 samples. The
    // signal stays at 1 from the first point on, so points 1 to 3 share that default level.
    EXPECT_EQ(banc.mEnv.LongueurSegment(1) + 2, 443);
    EXPECT_EQ(banc.mEnv.LongueurSegment(2) + 2, 46);
    EXPECT_EQ(banc.mEnv.LongueurSegment(3) + 2, 46);
    banc.Gate(1.0f);
    banc.Rend(20);
    const std::vector<float>& s = banc.mSignal;
    EXPECT_GT(s[441], 1.0f); // 442 steps of 1/441, then the end level exactly
    for (std::size_t k = 442; k < s.size(); ++k)
        ASSERT_EQ(s[k], 1.0f);
    EXPECT_EQ(banc.mEnv.Etat(), 3);
}

struct CasBoucle
{
    int mode;
    int repeat;
    // The (state, loop count) pairs expected from the gate's rise onward, as Parcours reports
    // them.
    std::vector<std::pair<int, int>> parcours;
};

std::ostream& operator<<(std::ostream& os, const CasBoucle& c)
{
    return os << "loop mode " << c.mode << " repeat " << c.repeat;
}

class Env4Boucles : public ::testing::TestWithParam<CasBoucle>
{
};

TEST_P(Env4Boucles, LoopModesVisitTheirStagesInOrder)
{
    const CasBoucle c = GetParam();
    CBancEnv4 banc(44100.0f);
    banc.Niveaux(0.0f, 0.3f, 0.6f, 0.9f, 0.0f);
    banc.Temps(20.0f, 20.0f, 20.0f);
    banc.mEnv.set_loop(static_cast<float>(c.mode));
    banc.mEnv.set_repeat(static_cast<float>(c.repeat));
    banc.Gate(1.0f);
    std::vector<std::pair<int, int>> p = banc.Parcours(28 * 40);
    // An endless loop keeps producing pairs, so only the expected length is compared. A path that
    // stops too early stays shorter and still fails.
    if (p.size() > c.parcours.size())
        p.resize(c.parcours.size());
    EXPECT_EQ(p, c.parcours);
}

using P = std::pair<int, int>;
// In modes 1 to 3 the count rises at each return and the loop leaves for stage 3 once it equals
// repeat. In modes 4 to 6 it rises when the way back begins, so repeat 1 leaves with a count of 2,
// through stage 7, 8 or 9 according to the mode. Repeat 0 with a loop mode never leaves, and mode
// 0 reaches stage 3 with a count of 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, Env4Boucles,
    ::testing::Values(CasBoucle{0, 0, {P{0, 0}, P{1, 0}, P{2, 0}, P{3, 1}}},
                      CasBoucle{1, 2, {P{0, 0}, P{1, 0}, P{2, 0}, P{0, 1}, P{1, 1}, P{2, 1}, P{0, 2}, P{1, 2}, P{2, 2}, P{3, 2}}},
                      CasBoucle{1, 0, {P{0, 0}, P{1, 0}, P{2, 0}, P{0, 1}, P{1, 1}, P{2, 1}, P{0, 2}, P{1, 2}, P{2, 2}, P{0, 3}}},
                      CasBoucle{2, 1, {P{0, 0}, P{1, 0}, P{2, 0}, P{1, 1}, P{2, 1}, P{3, 1}}},
                      CasBoucle{3, 3, {P{0, 0}, P{1, 0}, P{2, 0}, P{2, 1}, P{2, 2}, P{2, 3}, P{3, 3}}},
                      CasBoucle{4, 1, {P{0, 0}, P{1, 0}, P{2, 0}, P{4, 1}, P{5, 1}, P{6, 1}, P{0, 1}, P{1, 1}, P{2, 1}, P{4, 2}, P{5, 2}, P{6, 2}, P{7, 2}}},
                      CasBoucle{5, 1, {P{0, 0}, P{1, 0}, P{2, 0}, P{4, 1}, P{5, 1}, P{1, 1}, P{2, 1}, P{4, 2}, P{5, 2}, P{8, 2}}},
                      CasBoucle{6, 0, {P{0, 0}, P{1, 0}, P{2, 0}, P{4, 1}, P{2, 1}, P{4, 2}, P{2, 2}, P{4, 3}, P{2, 3}}},
                      CasBoucle{6, 2, {P{0, 0}, P{1, 0}, P{2, 0}, P{4, 1}, P{2, 1}, P{4, 2}, P{2, 2}, P{4, 3}, P{9, 3}}}));

TEST(Env4Points, ForwardJumpIsSmoothedAndBackAndForthRunsDownTheSegments)
{
    CBancEnv4 banc(44100.0f);
    banc.Niveaux(0.0f, 0.3f, 0.6f, 0.9f, 0.0f);
    banc.Temps(20.0f, 20.0f, 20.0f);
    banc.mEnv.set_loop(1.0f);
    banc.Gate(1.0f);
    banc.Rend(90);
    const std::vector<float>& s = banc.mSignal;
    // The jump from point 3 back to point 0 glides with the per-sample smoother.
    std::size_t saut = 0;
    // The ramps only rise, by about 0.3/882 = 0.00034 per sample, so the first fall of more than
    // 0.01 is the jump back.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] < s[i - 1] - 0.01f)
        {
            saut = i;
            break;
        }
    ASSERT_GT(saut, 0u);
    EXPECT_NEAR(s[saut - 1], 0.9f, 0.001f);
    const double k = CoefficientGlissement(10.0f, 32.0f);
    // The target is 0, so one smoothing step leaves (1 - k) of the previous level.
    EXPECT_NEAR(s[saut], s[saut - 1] * (1.0 - k), 1e-5);
    EXPECT_GT(s[saut + 5], 0.4f);

    CBancEnv4 retour(44100.0f);
    retour.Niveaux(0.0f, 0.3f, 0.6f, 0.9f, 0.0f);
    retour.Temps(20.0f, 20.0f, 20.0f);
    retour.mEnv.set_loop(4.0f);
    retour.Gate(1.0f);
    retour.Rend(110);
    const std::vector<float>& r = retour.mSignal;
    double sautMax = 0.0;
    for (std::size_t i = 1; i < r.size(); ++i)
        sautMax = std::max(sautMax, static_cast<double>(std::fabs(r[i] - r[i - 1])));
    // The bound is three times the ramp step, about 0.001; a direct return from 0.9 to 0 would
    // exceed it by far.
    EXPECT_LT(sautMax, 3.0 * 0.3 / (20.0 * 44.1)); // no jump anywhere: it runs back down
}

TEST(Env4Points, ReleaseCoversAlmostAllTheWayInItsTime)
{
    // The sustain pedal does not hold the note here: it makes the release use time 5 (200 ms)
    // instead of time 4 (50 ms).
    for (bool pedale : {false, true})
    {
        CBancEnv4 banc(44100.0f);
        banc.mEnv.set_temps_point(4, 50.0f);
        banc.mEnv.set_temps_point(5, 200.0f);
        banc.mEnv.SustainPedal(pedale);
        banc.Gate(1.0f);
        banc.Rend(20);
        ASSERT_EQ(banc.mEnv.Etat(), 3);
        banc.Gate(0.0f);
        const std::size_t debut = banc.mSignal.size();
        const float t = pedale ? 200.0f : 50.0f;
        banc.Rend(static_cast<int>(1.2f * t * 44.1f / kTailleBloc) + 10);
        EXPECT_EQ(banc.mEnv.Etat(), CEnv4Points::kFini);
        const std::vector<float>& s = banc.mSignal;
        // Each sample keeps (1 - c) of the remaining distance. The factor 6.464 leaves
        // exp(-6.464), about 0.0016, after t; getting under 0.001 takes about 6.908/6.464 = 1.07
        // t, which is why 1.2 t is rendered.
        const double c = CoefficientGlissement(t, 1.0f) * 6.464;
        int n = 1;
        while (std::pow(1.0 - c, n) >= 0.001)
            ++n;
        const std::size_t fin = debut + static_cast<std::size_t>(n - 1);
        EXPECT_LT(s[fin], 0.001f);
        EXPECT_GE(s[fin - 1], 0.001f);
        EXPECT_EQ(s[fin + 1], 0.0f);
        // About 99.8 % of the way after t ms.
        const std::size_t apresT = debut + static_cast<std::size_t>(t * 44.1f) - 1;
        EXPECT_NEAR(s[apresT], std::exp(-6.464), 0.0005);
    }
}

TEST(Env4Points, RisingReleaseEndsWithinAThousandthThenHoldsThePoint)
{
    CBancEnv4 banc(44100.0f);
    banc.Niveaux(0.0f, 0.0f, 0.0f, 0.0f, 0.8f);
    banc.mEnv.set_temps_point(4, 5.0f);
    banc.Gate(1.0f);
    banc.Rend(1);
    banc.Gate(0.0f);
    banc.Rend(30);
    const std::vector<float>& s = banc.mSignal;
    std::size_t fin = 0;
    // The first block was rendered before the gate fell, so the search starts after it.
    for (std::size_t k = kTailleBloc; k < s.size(); ++k)
        if (s[k] > 0.8f - 0.001f)
        {
            fin = k;
            break;
        }
    ASSERT_GT(fin, 0u);
    EXPECT_LT(s[fin], 0.8f);
    EXPECT_EQ(s[fin + 1], 0.8f);
    EXPECT_EQ(banc.mEnv.Etat(), CEnv4Points::kFini);
}

TEST(Env4Points, FinishedEnvelopeRewritesItsBlockOnlyWhenRefreshed)
{
    CBancEnv4 banc(44100.0f);
    banc.mEnv.set_temps_point(4, 1.0f);
    banc.Gate(1.0f);
    banc.Rend(20);
    banc.Gate(0.0f);
    banc.Rend(10);
    ASSERT_EQ(banc.mEnv.Etat(), CEnv4Points::kFini);
    banc.Rend(1); // the refresh after the last running block
    // The value 5 is a marker: it survives only if the envelope leaves the block alone.
    for (int j = 0; j < kTailleBloc; ++j)
        banc.mSortie->data[j] = 5.0f;
    banc.Rend(1);
    EXPECT_EQ(banc.mSortie->data[0], 5.0f);

    banc.mEnv.SetAmount(0.5f);
    banc.Rend(1);
    EXPECT_EQ(banc.mSortie->data[0], 5.0f); // the amount waits for a refresh
    // Changing the release level triggers the refresh, which also picks up the waiting amount: 0.3
    // x 0.5 = 0.15.
    banc.mEnv.set_niveau_point(4, 0.3f);
    banc.Rend(1);
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_FLOAT_EQ(banc.mSortie->data[j], 0.15f);
}

TEST(Env4Points, AmountAndModulationMakeTheGain)
{
    CBancEnv4 banc(44100.0f);
    CSourceBloc additive(MINIMALE, 1), multiplicative(COMPLETE);
    additive.Remplit(0.6f);
    multiplicative.Remplit(0.5f);
    ASSERT_EQ(banc.mEnv.SetAdrBufferModulation(&additive.handle, 1), 0);
    ASSERT_EQ(banc.mEnv.SetAdrBufferModulation(&multiplicative.handle, 2), 0);
    banc.mEnv.SetAmount(1, 0.5f);
    banc.mEnv.SetAmount(2, 0.8f);
    banc.Gate(1.0f);
    banc.Rend(20);
    // (1 + 3.5 x 0.5 x 0.6 x (1 - 0)) x (0.5 x 0.8)
    EXPECT_FLOAT_EQ(banc.mSortie->data[kTailleBloc - 1], (1.0f + 1.05f) * 0.4f);

    // The envelope's own amount scales the level but not the additive term, so the sum becomes 0.5
    // + 1.05 and the product 1.55 x 0.4 = 0.62.
    banc.mEnv.SetAmount(0.5f);
    banc.Rend(1);
    EXPECT_FLOAT_EQ(banc.mSortie->data[0], (0.5f + 1.05f) * 0.4f);

    banc.mEnv.LibereAdrBufferModulation(2);
    banc.Rend(1);
    EXPECT_FLOAT_EQ(banc.mSortie->data[0], 0.5f + 1.05f);
    EXPECT_EQ(banc.mEnv.NbModulations(), 1);
    // One modulation is left, so six more reach the capacity of 7; the next is refused with 1 and
    // the count does not move.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(banc.mEnv.SetAdrBufferModulation(&additive.handle, 10 + i), 0);
    EXPECT_EQ(banc.mEnv.SetAdrBufferModulation(&additive.handle, 99), 1);
    EXPECT_EQ(banc.mEnv.NbModulations(), 7);
}

TEST(Env4Points, HoldDefersTheReleaseAndAllNoteOffAndRestartFinish)
{
    CBancEnv4 banc(44100.0f);
    banc.mEnv.HoldPedal(1);
    banc.Gate(1.0f);
    banc.Rend(20);
    banc.Gate(0.0f);
    banc.Rend(5);
    EXPECT_EQ(banc.mEnv.Etat(), 3); // still running
    // Lifting the hold starts the pending release at once, without waiting for a block.
    banc.mEnv.HoldPedal(0);
    EXPECT_EQ(banc.mEnv.Etat(), CEnv4Points::kRelease);

    banc.mEnv.HoldPedal(1);
    banc.Gate(1.0f);
    banc.Rend(3);
    banc.mEnv.AllNoteOff();
    EXPECT_EQ(banc.mEnv.Etat(), CEnv4Points::kFini);

    // The gate has to be seen low for one block before it can start the envelope again.
    banc.mEnv.HoldPedal(0);
    banc.Gate(0.0f);
    banc.Rend(1);
    banc.Gate(1.0f);
    banc.Rend(3);
    banc.mEnv.AllNoteOff(); // hold off: nothing
    EXPECT_EQ(banc.mEnv.Etat(), 0);
    // ReStart takes effect at once and also clears the output block, as no Gestion call follows
    // it.
    banc.mEnv.ReStart();
    EXPECT_EQ(banc.mEnv.Etat(), CEnv4Points::kFini);
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(banc.mSortie->data[j], 0.0f);
}

TEST(Env4Points, SettingsAreTruncatedAndLimited)
{
    CBancEnv4 banc(44100.0f);
    struct
    {
        // 6.99 must give 6 in both settings, which rules out rounding. The loop mode stops at 6
        // and the repeat count at 7, so 7.5 gives 6 and 7.
        float valeur;
        int mode, repeat;
    } const cas[] = {{9.0f, 6, 7}, {-2.0f, 0, 0}, {3.9f, 3, 3}, {6.99f, 6, 6}, {7.5f, 6, 7}};
    for (const auto& c : cas)
    {
        banc.mEnv.set_loop(c.valeur);
        banc.mEnv.set_repeat(c.valeur);
        EXPECT_EQ(banc.mEnv.LoopMode(), c.mode) << c.valeur;
        EXPECT_EQ(banc.mEnv.Repeat(), c.repeat) << c.valeur;
    }
    banc.mEnv.set_temps_point(1, 0.2f);
    EXPECT_EQ(banc.mEnv.Temps(1), 1.0f);
    // Times are numbered 1 to 5; 0 and 6 must be ignored and not spill into a neighbour.
    banc.mEnv.set_temps_point(6, 50.0f);
    banc.mEnv.set_temps_point(0, 50.0f);
    for (int t = 2; t <= 5; ++t)
        EXPECT_NE(banc.mEnv.Temps(t), 50.0f);
}

TEST(Env4Points, ReleasingTheLastConsumerTurnsItOff)
{
    CBancEnv4 banc(44100.0f);
    banc.Gate(1.0f);
    banc.Rend(2);
    banc.mEnv.LibereAdrOutput();
    EXPECT_EQ(banc.mEnv.Gestion(), CEnv4Points::kEteint);
}

TEST(Env4Points, RenderingAllocatesNothing)
{
    CBancEnv4 banc(48000.0f);
    banc.mEnv.set_loop(4.0f);
    CSourceBloc mod(MINIMALE, 1);
    banc.mEnv.SetAdrBufferModulation(&mod.handle, 1);
    // Counting starts after the setup, and Gestion is called directly because Rend would grow
    // mSignal and allocate.
    testing_support::AllocationScope scope;
    banc.Gate(1.0f);
    for (int b = 0; b < 300; ++b)
        banc.mEnv.Gestion();
    banc.Gate(0.0f);
    for (int b = 0; b < 100; ++b)
        banc.mEnv.Gestion();
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
