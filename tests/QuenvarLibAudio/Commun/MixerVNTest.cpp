/*
 * Drives CMixerVN as a whole: four inputs are mixed with weights taken from a point in a unit
 * square, and that point is either placed by hand or moved by a gated five-point envelope.
 * CBancMixer wires the inputs, the gate and the output; each test then changes settings and
 * renders whole blocks with Mixage, which advances the envelope and the smoothing. Expected times
 * come from 32-sample blocks at 44.1 kHz, about 0.7256 ms per block. A test that reads a settled
 * value must therefore render enough blocks first.
 */
#include "QuenvarLibAudio/Commun/MixerVN.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace modules_test;

namespace {

// Test bench that owns everything the mixer points to, so the handles stay valid as long as the
// mixer is used.
class CBancMixer
{
public:
    explicit CBancMixer(float freqEch = 44100.0f) : mGarde(freqEch), mPool(NouveauPool())
    {
        mMixer.Init(mPool.get());
        for (int i = 0; i < 4; ++i)
        {
            // Input i holds the constant i + 1, so the output level shows directly how much of
            // each input was mixed.
            mEntrees[i].Remplit(static_cast<float>(i + 1));
            mMixer.SetAdrBufferInput(i, &mEntrees[i].handle);
        }
        mMixer.SetAdrBufferTrigg(&mGate.handle);
        // Asking for the output also registers a consumer; once it is released, Mixage leaves the
        // envelope and the smoothing untouched.
        mSortie = mMixer.GetAdrOutput();
    }

    void Blocs(int n)
    {
        for (int b = 0; b < n; ++b)
            mMixer.Mixage();
    }

    // Envelope stages, each time the stage changes, over `blocs` blocks.
    std::vector<int> Stages(int blocs)
    {
        // A stage is recorded only when it differs from the last one, so its duration does not
        // appear in the list. A stage that starts and ends within one block would be missed.
        std::vector<int> s;
        for (int b = 0; b < blocs; ++b)
        {
            mMixer.Mixage();
            if (s.empty() || s.back() != mMixer.Stage())
                s.push_back(mMixer.Stage());
        }
        return s;
    }

    // Members are built in this order: the sample rate is set before the mixer exists, and the
    // pool outlives the mixer that draws blocks from it.
    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    CMixerVN mMixer;
    CSourceBloc mEntrees[4];
    CSourceBloc mGate;
    Buffer_Audio* mSortie = nullptr;
};

// A position and the expected weights of inputs 0 to 3, which sit at the corners (0,0), (1,0),
// (1,1) and (0,1).
struct CasPoids
{
    float x, y;
    float a, b, c, d;
};

std::ostream& operator<<(std::ostream& os, const CasPoids& c)
{
    return os << "(" << c.x << ", " << c.y << ")";
}

class MixerVNPoids : public ::testing::TestWithParam<CasPoids>
{
};

// The weights are bilinear: (1-x)(1-y), x(1-y), xy and (1-x)y. For (0.25, 0.75) they are 0.1875,
// 0.0625, 0.1875 and 0.5625, which sum to 1 and give an output of 0.1875 + 0.125 + 0.5625 + 2.25 =
// 3.125.
TEST_P(MixerVNPoids, WeightsFollowThePositionInTheSquare)
{
    const CasPoids c = GetParam();
    CBancMixer banc;
    banc.mMixer.SetPosition(c.x, c.y);
    // The position is smoothed from block to block, so the weights are read only after 300 blocks,
    // when the glide has settled.
    banc.Blocs(300);
    EXPECT_FLOAT_EQ(banc.mMixer.Poids(0), c.a);
    EXPECT_FLOAT_EQ(banc.mMixer.Poids(1), c.b);
    EXPECT_FLOAT_EQ(banc.mMixer.Poids(2), c.c);
    EXPECT_FLOAT_EQ(banc.mMixer.Poids(3), c.d);
    const float attendu = c.a * 1.0f + c.b * 2.0f + c.c * 3.0f + c.d * 4.0f;
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_FLOAT_EQ(banc.mSortie->data[j], attendu);
}

INSTANTIATE_TEST_SUITE_P(Positions, MixerVNPoids,
                         ::testing::Values(CasPoids{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, CasPoids{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                                           CasPoids{1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}, CasPoids{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                                           CasPoids{0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f},
                                           CasPoids{0.25f, 0.75f, 0.1875f, 0.0625f, 0.1875f, 0.5625f}));

TEST(MixerVN, InputAndOutputAmountsScaleTheWeights)
{
    CBancMixer banc;
    banc.mMixer.SetInputAmount(0, 0.5f);
    banc.mMixer.SetInputAmount(2, 3.0f);
    banc.mMixer.SetInputAmount(4, 9.0f); // no such input
    banc.mMixer.SetOutputAmount(2.0f);
    banc.mMixer.SetPosition(0.5f, 0.5f);
    banc.Blocs(300);
    // All four weights are 0.25 here, so the result is 0.5 * (0.5 + 2 + 9 + 4) = 7.75. The amount
    // given for index 4 must leave it unchanged.
    EXPECT_FLOAT_EQ(banc.mSortie->data[0], 2.0f * 0.25f * (0.5f * 1.0f + 2.0f + 3.0f * 3.0f + 4.0f));
    // Releasing an input removes its term and leaves the other weights as they were: 0.5 * (0.5 +
    // 2 + 9) = 5.75.
    banc.mMixer.LibereAdrInput(3);
    banc.Blocs(1);
    EXPECT_FLOAT_EQ(banc.mSortie->data[0], 2.0f * 0.25f * (0.5f * 1.0f + 2.0f + 3.0f * 3.0f));
    EXPECT_EQ(banc.mMixer.NbEntrees(), 3);
}

TEST(MixerVN, EnvelopeMovesLinearlyBlockByBlockThenGlides)
{
    CBancMixer banc;
    banc.mMixer.SetEnvOn(true);
    // Only the first segment moves, from x = 0 to x = 1. The two 10 ms segments after it join
    // equal points and hold the value while the stages advance.
    banc.mMixer.SetEnvPosition(0, 0.0f, 0.0f);
    for (int p = 1; p < 5; ++p)
        banc.mMixer.SetEnvPosition(p, 1.0f, 0.0f);
    banc.mMixer.SetEnvTime(0, 100.0f);
    banc.mMixer.SetEnvTime(1, 10.0f);
    banc.mMixer.SetEnvTime(2, 10.0f);
    banc.mGate.Remplit(1.0f);
    const float k = banc.mMixer.CoefLissage();
    // Reference copy of the one-pole smoothing, which starts at 0 and takes one step of
    // coefficient k per block towards the envelope value.
    float lisse = 0.0f;
    for (int n = 0; n < 200; ++n)
    {
        banc.Blocs(1);
        // Block n shows the envelope at its own start, so n = 0 gives 0. Block 137 is at 99.41 ms
        // and gives 0.9941; block 138 is past 100 ms and gives 1.
        const double ms = 32.0 * n / 44.1;
        const double attendu = ms < 100.0 ? ms / 100.0 : 1.0;
        ASSERT_NEAR(banc.mMixer.EnveloppeX(), attendu, 1e-5) << "block " << n;
        ASSERT_EQ(banc.mMixer.EnveloppeY(), 0.0f);
        lisse += (static_cast<float>(banc.mMixer.EnveloppeX()) - lisse) * k;
        ASSERT_NEAR(banc.mMixer.XLisse(), lisse, 1e-5) << "block " << n;
    }
    // The three segments last 120 ms and 200 blocks last about 145 ms, so the envelope has reached
    // its sustain.
    EXPECT_EQ(banc.mMixer.Stage(), CMixerVN::kSustain);
}

// A loop setting and the first stages it must visit. The list may stop before the envelope does,
// as an endless loop has no last stage.
struct CasBoucleVN
{
    int mode;
    int repeat;
    std::vector<int> stages;
};

std::ostream& operator<<(std::ostream& os, const CasBoucleVN& c)
{
    return os << "loop mode " << c.mode << " repeat " << c.repeat;
}

class MixerVNBoucles : public ::testing::TestWithParam<CasBoucleVN>
{
};

TEST_P(MixerVNBoucles, LoopModesVisitTheirStagesInOrder)
{
    const CasBoucleVN c = GetParam();
    CBancMixer banc;
    banc.mMixer.SetEnvOn(true);
    for (int p = 0; p < 5; ++p)
        banc.mMixer.SetEnvPosition(p, 0.2f * static_cast<float>(p), 0.1f * static_cast<float>(p));
    // All segments last 20 ms, just under 28 blocks, so the 1120 blocks rendered below leave time
    // for about 40 of them.
    for (int t = 0; t < 5; ++t)
        banc.mMixer.SetEnvTime(t, 20.0f);
    banc.mMixer.SetLoopMode(static_cast<float>(c.mode));
    banc.mMixer.SetLoopRepeat(static_cast<float>(c.repeat));
    banc.mGate.Remplit(1.0f);
    std::vector<int> s = banc.Stages(28 * 40);
    // Only the expected prefix is compared. A run that visits fewer stages than listed still
    // fails, because it is never padded.
    if (s.size() > c.stages.size())
        s.resize(c.stages.size());
    EXPECT_EQ(s, c.stages);
}

// The repeat count is added to the first pass: mode 1 with repeat 2 plays stages 0, 1, 2 three
// times before 11. In mode 6, repeat 2 leaves for stage 10 after three visits to stage 5, while
// repeat 0 is still alternating at the fourth.
INSTANTIATE_TEST_SUITE_P(Modes, MixerVNBoucles,
                         ::testing::Values(CasBoucleVN{0, 0, {0, 1, 2, 11}}, CasBoucleVN{1, 2, {0, 1, 2, 0, 1, 2, 0, 1, 2, 11}},
                                           CasBoucleVN{2, 1, {0, 1, 2, 1, 2, 11}}, CasBoucleVN{3, 0, {0, 1, 2}},
                                           CasBoucleVN{4, 1, {0, 1, 2, 5, 6, 7, 0, 1, 2, 5, 6, 7, 8}},
                                           CasBoucleVN{5, 1, {0, 1, 2, 5, 6, 1, 2, 5, 6, 9}},
                                           CasBoucleVN{6, 0, {0, 1, 2, 5, 2, 5, 2, 5, 2, 5}},
                                           CasBoucleVN{6, 2, {0, 1, 2, 5, 2, 5, 2, 5, 10}}));

// Fractions are dropped and values outside the range go to the nearest limit: 9 becomes mode 6,
// 3.7 becomes 3 repeats, and negative values become 0.
TEST(MixerVN, LoopSettingsAreTruncatedAndLimited)
{
    CBancMixer banc;
    banc.mMixer.SetLoopMode(9.0f);
    EXPECT_EQ(banc.mMixer.LoopMode(), 6);
    banc.mMixer.SetLoopRepeat(-2.0f);
    EXPECT_EQ(banc.mMixer.Repeat(), 0);
    banc.mMixer.SetLoopRepeat(3.7f);
    EXPECT_EQ(banc.mMixer.Repeat(), 3);
    banc.mMixer.SetLoopMode(-0.5f);
    EXPECT_EQ(banc.mMixer.LoopMode(), 0);
}

// The release runs from the sustained point 3 to point 4. The sustain pedal selects time 4 (150
// ms) instead of time 3 (50 ms) and a different stage, but the line is the same.
TEST(MixerVN, GateFallDrawsAStraightLineToPointFour)
{
    for (bool pedale : {false, true})
    {
        CBancMixer banc;
        banc.mMixer.SetEnvOn(true);
        banc.mMixer.SetEnvPosition(0, 0.0f, 0.0f);
        banc.mMixer.SetEnvPosition(1, 1.0f, 0.0f);
        banc.mMixer.SetEnvPosition(2, 1.0f, 1.0f);
        banc.mMixer.SetEnvPosition(3, 0.6f, 0.8f);
        banc.mMixer.SetEnvPosition(4, 0.0f, 0.2f);
        banc.mMixer.SetEnvTime(0, 10.0f);
        banc.mMixer.SetEnvTime(1, 10.0f);
        banc.mMixer.SetEnvTime(2, 10.0f);
        banc.mMixer.SetEnvTime(3, 50.0f);
        banc.mMixer.SetEnvTime(4, 150.0f);
        banc.mMixer.SustainPedal(pedale);
        banc.mGate.Remplit(1.0f);
        // 60 blocks are about 43.5 ms, enough to pass the three 10 ms segments and stand on point
        // 3 before the gate falls.
        banc.Blocs(60);
        ASSERT_EQ(banc.mMixer.Stage(), CMixerVN::kSustain);
        banc.mGate.Remplit(0.0f);
        const double T = pedale ? 150.0 : 50.0;
        for (int n = 0; n < 300; ++n)
        {
            banc.Blocs(1);
            ASSERT_EQ(banc.mMixer.Stage(), pedale ? CMixerVN::kReleasePedale : CMixerVN::kRelease);
            // The first block after the gate falls still shows point 3. Without the pedal, block
            // 34 is at 24.67 ms, so r is 0.493 and x is about 0.304. Once r reaches 1 the position
            // stays on point 4 and the stage does not change.
            const double r = std::min(1.0, 32.0 * n / 44.1 / T);
            ASSERT_NEAR(banc.mMixer.EnveloppeX(), 0.6 + r * (0.0 - 0.6), 1e-5) << "block " << n;
            ASSERT_NEAR(banc.mMixer.EnveloppeY(), 0.8 + r * (0.2 - 0.8), 1e-5) << "block " << n;
        }
    }
}

TEST(MixerVN, HoldDefersTheRelease)
{
    CBancMixer banc;
    banc.mMixer.SetEnvOn(true);
    for (int t = 0; t < 5; ++t)
        banc.mMixer.SetEnvTime(t, 5.0f);
    banc.mMixer.HoldPedal(1);
    banc.mGate.Remplit(1.0f);
    banc.Blocs(30);
    banc.mGate.Remplit(0.0f);
    banc.Blocs(5);
    EXPECT_EQ(banc.mMixer.Stage(), CMixerVN::kSustain);
    // Letting the hold pedal go starts the pending release inside the call itself, with no block
    // rendered in between.
    banc.mMixer.HoldPedal(0);
    EXPECT_EQ(banc.mMixer.Stage(), CMixerVN::kRelease);
}

TEST(MixerVN, MovingThePositionDuringANoteShiftsThePath)
{
    CBancMixer banc;
    banc.mMixer.SetEnvOn(true);
    const float px[5] = {0.1f, 0.5f, 0.9f, 0.3f, 0.0f};
    for (int p = 0; p < 5; ++p)
        banc.mMixer.SetEnvPosition(p, px[p], 0.5f);
    for (int t = 0; t < 5; ++t)
        banc.mMixer.SetEnvTime(t, 10.0f);
    banc.mMixer.SetPosition(0.4f, 0.4f);
    banc.mGate.Remplit(1.0f);
    banc.Blocs(2);
    // During a note, only the change of position is added to the working points, here 0.2 in x and
    // 0 in y. The point at 0.9 would reach 1.1 and is held at 1.
    banc.mMixer.SetPosition(0.6f, 0.4f);
    banc.Blocs(1);
    for (int p = 0; p < 5; ++p)
    {
        EXPECT_FLOAT_EQ(banc.mMixer.PointTravailX(p), std::min(1.0f, px[p] + 0.2f)) << p;
        EXPECT_FLOAT_EQ(banc.mMixer.PointTravailY(p), 0.5f);
    }
}

// Modulation AC adds the same amount to x and y; BD adds to x and subtracts from y. From the
// centre, a BD amount of 0.25 leads to about (0.75, 0.25).
TEST(MixerVN, DiagonalModulationMovesTowardsCAndB)
{
    struct
    {
        float ac, bd;
        float x, y;
    } const cas[] = {{0.5f, 0.0f, 1.0f, 1.0f}, {-0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.5f + 0.25f * 0.9999768f, 0.25f + 0.25f * 0.0000232f},
                     {0.1f, 0.0f, 0.5f + 0.1f * 1.0000232f, 0.5f + 0.1f * 1.0000232f}};
    for (const auto& c : cas)
    {
        CBancMixer banc;
        CSourceBloc ac(MINIMALE), bd(MINIMALE);
        ac.Remplit(1.0f);
        bd.Remplit(1.0f);
        ASSERT_EQ(banc.mMixer.SetAdrBufferModAC(&ac.handle, 1), 0);
        ASSERT_EQ(banc.mMixer.SetAdrBufferModBD(&bd.handle, 2), 0);
        banc.mMixer.SetModACAmount(1, c.ac);
        banc.mMixer.SetModBDAmount(2, c.bd);
        banc.mMixer.SetPosition(0.5f, 0.5f);
        banc.Blocs(1);
        EXPECT_NEAR(banc.mMixer.PositionModuleeX(), c.x, 1e-5) << c.ac << " " << c.bd;
        EXPECT_NEAR(banc.mMixer.PositionModuleeY(), c.y, 1e-5) << c.ac << " " << c.bd;
        // The envelope's own value is not moved by the modulation.
        EXPECT_EQ(banc.mMixer.EnveloppeX(), 0.5f);
    }
}

TEST(MixerVN, ModulationCapacityIsFifteenPerDiagonal)
{
    CBancMixer banc;
    CSourceBloc s(MINIMALE);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(banc.mMixer.SetAdrBufferModAC(&s.handle, i), 0);
        EXPECT_EQ(banc.mMixer.SetAdrBufferModBD(&s.handle, i), 0);
    }
    // Each diagonal counts its own sources, so both accept 15 and both refuse the sixteenth by
    // returning 1.
    EXPECT_EQ(banc.mMixer.SetAdrBufferModAC(&s.handle, 99), 1);
    EXPECT_EQ(banc.mMixer.SetAdrBufferModBD(&s.handle, 99), 1);
}

// The gate is up and the envelope is on, yet without a consumer Mixage neither starts a stage nor
// moves the smoothed position.
TEST(MixerVN, WithoutConsumerNothingHappens)
{
    CBancMixer banc;
    banc.mMixer.SetEnvOn(true);
    banc.mMixer.LibereAdrOutput();
    banc.mGate.Remplit(1.0f);
    banc.Blocs(3);
    EXPECT_EQ(banc.mMixer.Stage(), 0);
    EXPECT_EQ(banc.mMixer.XLisse(), 0.0f);
}

// No output is requested here, so the pool count reflects Init alone.
TEST(MixerVN, InitTakesTwoBlocksForTheEnvelopeValues)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    CMixerVN m;
    m.Init(pool.get());
    EXPECT_EQ(pool->NbLibres(), 1022);
    EXPECT_EQ(m.BufferX().utilisation, MINIMALE);
}

TEST(MixerVNDeathTest, PointAndTimeIndexesOutsideZeroToFourStopTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    CBancMixer banc;
    // The patterns contain the source position and the text of each assertion, so moving or
    // rewording one in MixerVN.cpp requires the same change here.
    EXPECT_DEATH(banc.mMixer.SetEnvPosition(5, 0.0f, 0.0f), "MixerVN\\.cpp:300: failed assertion `\\(point>=0\\) && \\(point<5\\)'");
    EXPECT_DEATH(banc.mMixer.SetEnvTime(-1, 1.0f), "MixerVN\\.cpp:307: failed assertion `\\(id>=0\\) && \\(id<5\\)'");
}

TEST(MixerVN, RenderingAllocatesNothing)
{
    CBancMixer banc;
    banc.mMixer.SetEnvOn(true);
    banc.mMixer.SetLoopMode(4.0f);
    for (int t = 0; t < 5; ++t)
        banc.mMixer.SetEnvTime(t, 3.0f);
    CSourceBloc ac(MINIMALE);
    banc.mMixer.SetAdrBufferModAC(&ac.handle, 1);
    // Counting starts after the wiring, so only rendering is measured, including the gate's rise,
    // the looping and the release.
    testing_support::AllocationScope scope;
    banc.mGate.Remplit(1.0f);
    banc.Blocs(200);
    banc.mGate.Remplit(0.0f);
    banc.Blocs(50);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
