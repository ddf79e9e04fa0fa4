/*
 * Drives CPanoramic block by block through a small bench and compares both outputs with the
 * panning law left = p * input, right = (1 - p) * input. The bench connects a source and takes
 * both outputs up front, so a test sets a position or modulation, renders, then reads the buffers.
 * Position changes glide, which is why tests that check a settled value render 300 blocks first.
 * The remaining tests cover connection limits, output sharing and allocation while rendering.
 */
#include "QuenvarLibAudio/Commun/CPanoramic.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace modules_test;

namespace {

// Members are constructed in declaration order: mGarde receives the sampling rate before the pool
// and the panner exist, and is destroyed after both. The pool likewise outlives mPan, which keeps
// using it after Init.
class CBancPan
{
public:
    explicit CBancPan(float freqEch = 44100.0f) : mGarde(freqEch), mPool(NouveauPool())
    {
        mPan.Init(mPool.get());
        mPan.SetAdrBufferInput(&mEntree.handle);
        mGauche = mPan.GetAdrOutputLeft();
        mDroite = mPan.GetAdrOutputRight();
        mEntree.Remplit(1.0f);
    }

    void Blocs(int n)
    {
        for (int b = 0; b < n; ++b)
            mPan.Mixage();
    }

    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    CPanoramic mPan;
    CSourceBloc mEntree;
    Buffer_Audio* mGauche = nullptr;
    Buffer_Audio* mDroite = nullptr;
};

TEST(PanoramicLoi, LeftIsPositionTimesInputAndRightTheRest)
{
    // 1.2 and -0.5 show that the position is not clamped: at 1.2 the right side receives -0.2
    // times the input.
    const float positions[] = {0.5f, 1.0f, 0.0f, 0.25f, 0.8f, 1.2f, -0.5f};
    for (float p : positions)
    {
        CBancPan banc;
        banc.mPan.SetPan(p);
        for (int j = 0; j < kTailleBloc; ++j)
            banc.mEntree.bloc[j] = 0.1f * static_cast<float>(j - 10);
        // 300 blocks of 32 samples are 9600 samples, about 43 time constants of 5 ms at 44.1 kHz.
        // The glide must end exactly on p, since the next check allows no tolerance.
        banc.Blocs(300);
        EXPECT_EQ(banc.mPan.PositionLissee(), p);
        for (int j = 0; j < kTailleBloc; ++j)
        {
            EXPECT_FLOAT_EQ(banc.mGauche->data[j], p * banc.mEntree.bloc[j]) << p;
            EXPECT_FLOAT_EQ(banc.mDroite->data[j], (1.0f - p) * banc.mEntree.bloc[j]) << p;
        }
    }
}

TEST(PanoramicLoi, CentreGivesHalfOnEachSideAndFullLeftSilencesTheRight)
{
    CBancPan banc;
    banc.Blocs(1);
    for (int j = 0; j < kTailleBloc; ++j)
    {
        EXPECT_EQ(banc.mGauche->data[j], 0.5f);
        EXPECT_EQ(banc.mDroite->data[j], 0.5f);
    }
    banc.mPan.SetPan(1.0f);
    banc.Blocs(300);
    for (int j = 0; j < kTailleBloc; ++j)
    {
        EXPECT_EQ(banc.mGauche->data[j], 1.0f);
        EXPECT_EQ(banc.mDroite->data[j], 0.0f);
    }
}

TEST(PanoramicLoi, PositionGlidesPerBlockWithAFiveMsTimeConstant)
{
    for (float fs : {44100.0f, 96000.0f})
    {
        CBancPan banc(fs);
        banc.mPan.SetPan(1.0f);
        // Share of the remaining distance covered per block: 32 / 220.5 at 44.1 kHz gives k =
        // 0.135. From the centre, block 1 therefore leaves 0.5 * 0.865 = 0.432, and sample 0
        // already shows the moved position.
        const double k = 1.0 - std::exp(-32.0 / (5.0 * fs / 1000.0));
        for (int n = 1; n <= 40; ++n)
        {
            banc.Blocs(1);
            ASSERT_NEAR(1.0 - banc.mGauche->data[0], 0.5 * std::pow(1.0 - k, n), 1e-5) << fs << " Hz, block " << n;
        }
    }
}

TEST(PanoramicLoi, ModulationMovesThePositionBySourceTimesAmount)
{
    CBancPan banc;
    CSourceBloc mod(MINIMALE);
    mod.Remplit(1.0f);
    ASSERT_EQ(banc.mPan.SetAdrBufferMod(&mod.handle, 3), 0);
    banc.mPan.SetAmountMod(3, 0.25f);
    banc.Blocs(300);
    EXPECT_FLOAT_EQ(banc.mPan.PositionUtilisee(), 0.75f);
    EXPECT_FLOAT_EQ(banc.mGauche->data[5], 0.75f);
    EXPECT_FLOAT_EQ(banc.mDroite->data[5], 0.25f);
    banc.mPan.LibereAdrBufferMod(3);
    // One block is enough because releasing a modulation bypasses the glide; gliding from 0.75
    // would still read about 0.716 here.
    banc.Blocs(1);
    EXPECT_FLOAT_EQ(banc.mPan.PositionUtilisee(), 0.5f);
}

TEST(PanoramicLoi, DisconnectedInputGivesZerosAndTheInputAmountIsNotUsed)
{
    CBancPan banc;
    banc.mPan.SetAmountInput(0.0f);
    banc.Blocs(1);
    EXPECT_EQ(banc.mGauche->data[0], 0.5f); // not silenced by the input amount
    banc.mPan.LibereAdrBufferInput();
    // The 9.0 marker proves that zeros are really written, not left over from earlier.
    for (int j = 0; j < kTailleBloc; ++j)
        banc.mGauche->data[j] = banc.mDroite->data[j] = 9.0f;
    banc.Blocs(2);
    for (int j = 0; j < kTailleBloc; ++j)
    {
        EXPECT_EQ(banc.mGauche->data[j], 0.0f);
        EXPECT_EQ(banc.mDroite->data[j], 0.0f);
    }
}

TEST(PanoramicLoi, ModulationCapacityIsFifteen)
{
    CBancPan banc;
    CSourceBloc s(MINIMALE);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(banc.mPan.SetAdrBufferMod(&s.handle, i), 0);
    EXPECT_EQ(banc.mPan.SetAdrBufferMod(&s.handle, 99), 1);
    EXPECT_EQ(banc.mPan.NbModulations(), 15);
}

TEST(PanoramicLoi, SecondConsumerSharesTheBlockAndReleaseBelowZeroIsHarmless)
{
    CBancPan banc;
    EXPECT_EQ(banc.mPan.GetAdrOutputLeft(), banc.mGauche);
    banc.mPan.LibereAdrOutputLeft();
    banc.mPan.LibereAdrOutputLeft();
    banc.mPan.LibereAdrOutputLeft();
    // Read after three releases against two takes (constructor and first check), so a further
    // release must not return the block to the pool again.
    const int libres = banc.mPool->NbLibres();
    banc.mPan.LibereAdrOutputLeft();
    EXPECT_EQ(banc.mPool->NbLibres(), libres);
}

TEST(PanoramicLoi, RenderingAllocatesNothing)
{
    CBancPan banc;
    CSourceBloc mod(MINIMALE);
    banc.mPan.SetAdrBufferMod(&mod.handle, 1);
    // Opened after the set-up, so allocations made while connecting are not counted.
    testing_support::AllocationScope scope;
    for (int b = 0; b < 100; ++b)
    {
        mod.bloc[0] = 0.01f * static_cast<float>(b % 10);
        banc.mPan.Mixage();
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
