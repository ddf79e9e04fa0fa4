/*
 * Tests the envelope follower CSuiveur and the gate it derives from the envelope or from a
 * separate detection input. SetUp sets the library-wide sampling rate before Init, then switches
 * the module on; each test connects inputs, takes outputs and calls GestionSuiveur per block. The
 * gate uses two thresholds around the set level and keeps its state between blocks, so the order
 * of test levels matters. Further checks cover borrowed pool blocks and values that depend on the
 * sampling rate.
 */
#include "QuenvarLibAudio/Commun/CSuiveur.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include "ModulesPeripheriquesOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using modules_test::CSourceBloc;

namespace {

class CSuiveurTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFreqEchGlobale(44100.0f);
        EXPECT_EQ(mSuiveur.Init(0, mPool.get()), 0);
        mSuiveur.set_etat(kEtatMarche);
    }
    // The sampling rate is global and one test changes it to 48 kHz, so it is put back for
    // whatever runs next in the same process.
    void TearDown() override { SetFreqEchGlobale(44100.0f); }

    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CSuiveur mSuiveur;
    CSourceBloc mEntree;
};

TEST_F(CSuiveurTest, TheEnvelopeFollowsAtOnceWithCoefficientOneAndAfterTheResponseTimeOtherwise)
{
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    Buffer_Audio* enveloppe = mSuiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe);
    ASSERT_NE(enveloppe, nullptr);
    mEntree.Remplit(1.0f);
    mSuiveur.GestionSuiveur();
    // With the coefficient still at 1, the envelope equals the input amplitude from the first
    // sample on.
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(enveloppe->data[i], 1.0f);
    EXPECT_EQ(enveloppe->utilisation, MINIMALE);

    mSuiveur.Init(0, mPool.get()); // starts again: no connections, envelope 0
    mPool->Reinitialise();
    mSuiveur.set_etat(kEtatMarche);
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    // The output is requested again because Init dropped the earlier connection and the pool was
    // reset; the old pointer must not be relied on.
    enveloppe = mSuiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe);
    mSuiveur.set_ReponseTime(20.0f);
    float e[30 * kTailleBloc];
    for (int b = 0; b < 30; ++b)
    {
        mSuiveur.GestionSuiveur();
        for (int i = 0; i < kTailleBloc; ++i)
            e[b * kTailleBloc + i] = enveloppe->data[i];
    }
    // 20 ms at 44.1 kHz are 882 samples, so index 881 is where a step from 0 to 1 reaches 1 - 1/e,
    // about 0.632.
    EXPECT_NEAR(e[881], 1.0 - std::exp(-1.0), 2e-3);
}

TEST_F(CSuiveurTest, TheAmplitudeOfANegativeInputIsFollowed)
{
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    Buffer_Audio* enveloppe = mSuiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe);
    mEntree.Remplit(-0.8f);
    mSuiveur.GestionSuiveur();
    EXPECT_EQ(enveloppe->data[31], 0.8f);
    EXPECT_EQ(mSuiveur.GetEnveloppe(), 0.8f);
}

TEST_F(CSuiveurTest, ThresholdInDecibelsSetsBothHysteresisBounds)
{
    // The bounds lie 1 dB either side of the threshold: 0.5 * 1.122 = 0.561 and 0.5 * 0.891 =
    // 0.446. At -6 dB they are the amplitudes of -5 dB and -7 dB.
    EXPECT_FLOAT_EQ(mSuiveur.GetSeuil(), 0.5f);
    EXPECT_NEAR(mSuiveur.GetSeuilBas(), 0.44563f, 1e-5f);
    EXPECT_NEAR(mSuiveur.GetSeuilHaut(), 0.56101f, 1e-5f);
    mSuiveur.set_Seuil(-6.0f);
    EXPECT_NEAR(mSuiveur.GetSeuil(), 0.501187f, 1e-5f);
    EXPECT_NEAR(mSuiveur.GetSeuilHaut(), 0.562341f, 1e-5f);
    EXPECT_NEAR(mSuiveur.GetSeuilBas(), 0.446684f, 1e-5f);
}

TEST_F(CSuiveurTest, TheGateOpensAboveTheUpperAndClosesBelowTheLowerThreshold)
{
    CSourceBloc detection(MINIMALE);
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeDetection, &detection.handle);
    Buffer_Audio* gate = mSuiveur.GetAdrOutput(CSuiveur::kSortieGate);
    Buffer_Audio* inverse = mSuiveur.GetAdrOutput(CSuiveur::kSortieGateInverse);
    mSuiveur.set_Seuil(-6.0f);
    // With bounds of about 0.447 and 0.562, 0.56 leaves the gate closed and 0.57 opens it; 0.5 and
    // 0.45 keep it open, 0.44 closes it, and 0.55 no longer opens it. The sign is ignored: -0.6
    // opens the gate and -0.3 closes it.
    const struct
    {
        float niveau;
        float gate;
    } cas[] = {{0.5f, 0.0f},  {0.56f, 0.0f}, {0.57f, 1.0f}, {0.5f, 1.0f},  {0.45f, 1.0f},
               {0.44f, 0.0f}, {0.55f, 0.0f}, {-0.6f, 1.0f}, {-0.3f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& c : cas)
    {
        detection.Remplit(c.niveau);
        mSuiveur.GestionSuiveur();
        for (int i = 0; i < kTailleBloc; ++i)
        {
            ASSERT_EQ(gate->data[i], c.gate) << c.niveau;
            ASSERT_EQ(inverse->data[i], 1.0f - c.gate) << c.niveau;
        }
    }
}

TEST_F(CSuiveurTest, AFullBlockDetectionSignalDecidesEverySampleOnItsOwn)
{
    CSourceBloc detection(COMPLETE);
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeDetection, &detection.handle);
    Buffer_Audio* gate = mSuiveur.GetAdrOutput(CSuiveur::kSortieGate);
    // The first block opens the gate at even positions and closes it at odd ones.
    for (int i = 0; i < kTailleBloc; ++i)
        detection.bloc[i] = (i % 2 == 0) ? 0.9f : 0.1f;
    mSuiveur.GestionSuiveur();
    for (int i = 0; i < kTailleBloc; ++i)
        detection.bloc[i] = (i < 16) ? 0.5f : 0.0f; // first half between the thresholds
    mSuiveur.GestionSuiveur();
    // Each position keeps the gate state it had in the previous block. Between the thresholds,
    // even positions stay open and odd ones closed; a state passed from sample to sample would
    // start closed, after the 0.1 at index 31, and leave the whole block at 0.
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(gate->data[i], (i < 16 && i % 2 == 0) ? 1.0f : 0.0f) << i;
}

TEST_F(CSuiveurTest, ShortResponseDecidesTheGatePerSampleFromTheEnvelope)
{
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    Buffer_Audio* enveloppe = mSuiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe);
    Buffer_Audio* gate = mSuiveur.GetAdrOutput(CSuiveur::kSortieGate);
    for (int i = 0; i < kTailleBloc; ++i)
        mEntree.bloc[i] = i < 8 ? 0.1f : 0.9f; // coefficient 1: the envelope is |x|

    // off: the envelope is block-rate and sample 0 decides for the whole block
    mSuiveur.GestionSuiveur();
    EXPECT_EQ(enveloppe->utilisation, MINIMALE);
    // Sample 0 reads 0.1, below the lower bound, so the gate stays closed even where the envelope
    // reaches 0.9.
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(gate->data[i], 0.0f) << i;

    mSuiveur.set_mReponseCourte(1);
    mSuiveur.GestionSuiveur();
    EXPECT_EQ(enveloppe->utilisation, COMPLETE);
    // In short-response mode the gate reads the envelope at each sample, so it opens at index 8,
    // where 0.9 exceeds the upper bound of about 0.561.
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(gate->data[i], i < 8 ? 0.0f : 1.0f) << i;
}

TEST_F(CSuiveurTest, WhenStoppedTheEnvelopeFallsToZero)
{
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    mSuiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe);
    mEntree.Remplit(0.7f);
    mSuiveur.GestionSuiveur();
    EXPECT_EQ(mSuiveur.GetEnveloppe(), 0.7f);
    EXPECT_EQ(mSuiveur.GetTraitement(), 1);
    mSuiveur.set_etat(kEtatArret);
    // The envelope is cleared while processing a block, so GestionSuiveur must run once after the
    // stop.
    mSuiveur.GestionSuiveur();
    EXPECT_EQ(mSuiveur.GetEnveloppe(), 0.0f);
    EXPECT_EQ(mSuiveur.GetTraitement(), 0);
}

TEST_F(CSuiveurTest, TheGateAloneHoldsTheEnvelopeBlockItDetectsOn)
{
    const int libres = mPool->NbLibres();
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    Buffer_Audio* inverse = mSuiveur.GetAdrOutput(CSuiveur::kSortieGateInverse);
    // Taking one gate output costs two blocks: its own and the envelope block needed for
    // detection. The envelope block stays borrowed until the gate output is released, whatever is
    // released for outputs that were never taken.
    EXPECT_EQ(mPool->NbLibres(), libres - 2);
    mEntree.Remplit(0.9f);
    mSuiveur.GestionSuiveur();
    EXPECT_EQ(inverse->data[0], 0.0f);
    mSuiveur.LibereAdrOutput(CSuiveur::kSortieEnveloppe); // never taken: gives nothing back
    EXPECT_EQ(mPool->NbLibres(), libres - 2);
    mSuiveur.LibereAdrOutput(CSuiveur::kSortieGate);
    EXPECT_EQ(mPool->NbLibres(), libres - 2);
    mSuiveur.LibereAdrOutput(CSuiveur::kSortieGateInverse);
    EXPECT_EQ(mPool->NbLibres(), libres);
    EXPECT_EQ(mSuiveur.GetAdrOutput(8), nullptr);
}

TEST_F(CSuiveurTest, ChangingTheRateSetsEveryLibraryRateValue)
{
    // Set before the rate change, so that ChgtFreq has to recompute the coefficient itself: 10 ms
    // at 48 kHz are 480 samples.
    mSuiveur.set_ReponseTime(10.0f);
    mSuiveur.ChgtFreq(48000.0f);
    EXPECT_EQ(mFreqEch, 48000.0f);
    EXPECT_FLOAT_EQ(mFreqEchKilo, 48.0f);
    EXPECT_FLOAT_EQ(mUnSurFreqEch, 1.0f / 48000.0f);
    // The two values are reciprocals relative to 32000 Hz: 48000 / 32000 = 1.5 and 32000 / 48000 =
    // 0.667.
    EXPECT_FLOAT_EQ(mUnSurNbEchDeltaFreqEch, 1.5f);
    EXPECT_FLOAT_EQ(mNbEchDeltaFreqEch, 32000.0f / 48000.0f);
    EXPECT_NEAR(mSuiveur.GetCoefficient(), 1.0f - std::exp(-1.0f / 480.0f), 1e-7f);
    mSuiveur.set_ReponseTime(0.0f);
    EXPECT_EQ(mSuiveur.GetCoefficient(), 1.0f);
    // A negative time is treated like 0, giving a coefficient of 1.
    mSuiveur.set_ReponseTime(-1.0f);
    EXPECT_EQ(mSuiveur.GetCoefficient(), 1.0f);
}

TEST_F(CSuiveurTest, RenderingAllocatesNothingAndTheEnvelopeSettlesWithoutSubnormals)
{
    mSuiveur.SetAdrBufferInput(CSuiveur::kEntreeAudio, &mEntree.handle);
    Buffer_Audio* enveloppe = mSuiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe);
    // The pointer is not needed; taking the output makes the gate part of what is rendered and
    // measured.
    mSuiveur.GetAdrOutput(CSuiveur::kSortieGate);
    mSuiveur.set_ReponseTime(20.0f);
    mSuiveur.set_mReponseCourte(1);
    mEntree.Remplit(1.0f);
    {
        testing_support::AllocationScope scope;
        for (int b = 0; b < 50; ++b)
            mSuiveur.GestionSuiveur();
        EXPECT_EQ(scope.count(), 0u);
    }
    mEntree.Remplit(0.0f);
    modules_test::SansSousNormaux flags;
    // 160000 samples are about 181 time constants of 882 samples, far past the 87 or so at which a
    // decay from 1 would turn subnormal. The envelope must reach exact zero instead.
    for (int b = 0; b < 5000; ++b)
        mSuiveur.GestionSuiveur();
    EXPECT_TRUE(flags.Propre());
    EXPECT_EQ(enveloppe->data[31], 0.0f);
}

} // namespace
