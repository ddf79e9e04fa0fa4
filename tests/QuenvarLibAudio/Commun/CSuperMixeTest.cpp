/*
 * Drives the mixer block by block from sources of known value and reads back its output buffers
 * and channel gains. The fixture sets the global rate before Init; a test then connects inputs,
 * takes outputs, sets gains or links, and calls GestionSuperMixe to render. Taking an output is
 * what makes a channel active, and a link adds a channel into a lower one. Sources stay connected
 * through their handles, so refilling a block changes what the next call renders.
 */
#include "QuenvarLibAudio/Commun/CSuperMixe.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include "ModulesPeripheriquesOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <memory>

using modules_test::CSourceBloc;

namespace {

class CSuperMixeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The glide coefficient is tied to the rate, so this comes before Init. The tests expect a
        // time constant of 13.23 samples, which is 0.3 ms at 44100 Hz.
        SetFreqEchGlobale(44100.0f);
        EXPECT_EQ(mMixe.Init(mPool.get()), 0);
    }

    // Runs enough blocks for every gain to settle.
    void Stabilise()
    {
        // Twenty blocks of 32 samples make 640 samples, about 48 time constants of 13.23 samples.
        // What remains of a glide is then far below what a float can show beside 1.
        for (int b = 0; b < 20; ++b)
            mMixe.GestionSuperMixe();
    }

    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CSuperMixe mMixe;
};

TEST_F(CSuperMixeTest, GainTargetsAreWholeDecibelsOptionallyInverted)
{
    // The target is 10^(dB / 20), negated when inverse is set: 12 dB inverted gives -3.981072.
    // Channel numbers are held to 0 to 15, so 20 lands on 15 and -4 on 0. The target is readable
    // at once, without running a block.
    const struct
    {
        int canal, dB, inverse, canalAttendu;
        float cible;
    } cas[] = {{3, -6, 0, 3, 0.501187f}, {3, 0, 1, 3, -1.0f},  {0, 6, 0, 0, 1.995262f},
               {20, 0, 1, 15, -1.0f},    {-4, -20, 0, 0, 0.1f}, {7, 12, 1, 7, -3.981072f}};
    for (const auto& c : cas)
    {
        mMixe.set_gain(c.canal, c.dB, c.inverse);
        EXPECT_NEAR(mMixe.GetGainCible(c.canalAttendu), c.cible, 1e-5f) << c.canal << " " << c.dB;
    }
}

TEST_F(CSuperMixeTest, AChannelGlidesToItsGainAndThenHoldsItExactly)
{
    CSourceBloc entree;
    entree.Remplit(1.0f);
    mMixe.SetAdrBufferInput(3, &entree.handle);
    Buffer_Audio* sortie = mMixe.GetAdrOutput(3);
    mMixe.set_gain(3, -6, 0);
    mMixe.GestionSuperMixe();
    const float coef = mMixe.GetCoefficientEchantillon();
    EXPECT_NEAR(coef, 1.0f - std::exp(-1.0f / 13.23f), 1e-5f);
    // The gain starts at 1 and moves before it is applied, so sample 0 is already one step along:
    // 1 - 0.498813 x 0.0728 = 0.9637.
    EXPECT_NEAR(sortie->data[0], 1.0f - (1.0f - 0.501187f) * coef, 1e-6f);
    EXPECT_GT(sortie->data[0], sortie->data[31]);
    Stabilise();
    // Exact equality: the glide has to land on the target itself, not stop a rounding error short
    // of it.
    EXPECT_EQ(mMixe.GetGain(3), mMixe.GetGainCible(3));
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(sortie->data[i], mMixe.GetGainCible(3));

    mMixe.set_gain(3, 0, 1); // inverted
    Stabilise();
    EXPECT_EQ(sortie->data[31], -1.0f);
}

TEST_F(CSuperMixeTest, LinkedChannelsAddIntoTheNearestLowerUnlinkedChannel)
{
    CSourceBloc e0, e1, e2, e3;
    e0.Remplit(1.0f);
    e1.Remplit(2.0f);
    e2.Remplit(4.0f);
    e3.Remplit(8.0f);
    CSourceBloc* entrees[] = {&e0, &e1, &e2, &e3};
    for (int c = 0; c < 4; ++c)
        mMixe.SetAdrBufferInput(c, &entrees[c]->handle);
    // Channels 1 and 2 both end up in channel 0, because channel 2 passes over the linked channel
    // 1. Channel 3 is unlinked, so it stays out of the sum.
    mMixe.set_superlink(1, 1);
    mMixe.set_superlink(2, 1);
    mMixe.set_gain(2, -6, 1);
    Buffer_Audio* s0 = mMixe.GetAdrOutput(0);
    Buffer_Audio* s1 = mMixe.GetAdrOutput(1);
    Buffer_Audio* s2 = mMixe.GetAdrOutput(2);
    Buffer_Audio* s3 = mMixe.GetAdrOutput(3);
    Stabilise();
    const float g2 = -0.501187f;
    // Each channel is added after its own gain and sign: 1 + 2 - 2.004748 = 0.995252. Its own
    // output still carries it alone.
    EXPECT_NEAR(s0->data[5], 1.0f + 2.0f + 4.0f * g2, 1e-5f);
    EXPECT_EQ(s1->data[5], 2.0f);
    EXPECT_NEAR(s2->data[5], 4.0f * g2, 1e-5f);
    EXPECT_EQ(s3->data[5], 8.0f);

    // Only the destination taken: the linked channels are still needed and summed.
    mMixe.LibereAdrOutput(1);
    mMixe.LibereAdrOutput(2);
    Stabilise();
    EXPECT_NEAR(s0->data[5], 1.0f + 2.0f + 4.0f * g2, 1e-5f);

    // Channel 3 linked as well: it joins the run.
    mMixe.set_superlink(3, 1);
    Stabilise();
    EXPECT_NEAR(s0->data[5], 1.0f + 2.0f + 4.0f * g2 + 8.0f, 1e-5f);
}

TEST_F(CSuperMixeTest, ADestinationWithoutInputCarriesOnlyItsLinkedChannels)
{
    CSourceBloc e1;
    e1.Remplit(0.25f);
    mMixe.SetAdrBufferInput(1, &e1.handle);
    mMixe.set_superlink(1, 1);
    Buffer_Audio* s0 = mMixe.GetAdrOutput(0);
    // Channel 0 has no input of its own to overwrite the buffer, so the sum has to restart at each
    // block; otherwise the values would run 0.25, 0.5, 0.75. Gains start at 1, which makes even
    // the first block exact.
    for (int b = 0; b < 5; ++b)
    {
        mMixe.GestionSuperMixe();
        EXPECT_EQ(s0->data[0], 0.25f) << b; // never accumulates across blocks
    }
}

TEST_F(CSuperMixeTest, ALinkedChannelWhoseDestinationIsNotTakenWritesOnlyItsOwnOutput)
{
    CSourceBloc e1;
    e1.Remplit(0.5f);
    mMixe.SetAdrBufferInput(1, &e1.handle);
    mMixe.set_superlink(1, 1);
    // Nobody takes channel 0, so there is no destination to add into. The link must not keep
    // channel 1 from filling its own output.
    Buffer_Audio* s1 = mMixe.GetAdrOutput(1);
    Stabilise();
    EXPECT_EQ(s1->data[0], 0.5f);
}

// One steady modulation value on one channel, with the factor it should apply to the gain target.
struct CasModulation
{
    int canal;
    float m;
    float facteur; // of the gain target
};

void PrintTo(const CasModulation& c, std::ostream* os)
{
    *os << "channel " << c.canal << " m " << c.m;
}

class CSuperMixeModulationTest : public CSuperMixeTest, public ::testing::WithParamInterface<CasModulation>
{
};

TEST_P(CSuperMixeModulationTest, ModulationScalesTheGainLinearlyOrByPowersOfTen)
{
    const CasModulation cas = GetParam();
    CSourceBloc entree, mod(MINIMALE);
    entree.Remplit(1.0f);
    mod.Remplit(cas.m);
    mMixe.SetAdrBufferInput(cas.canal, &entree.handle);
    mMixe.SetAdrBufferModulation(cas.canal, &mod.handle);
    mMixe.set_gain(cas.canal, -6, 0);
    Buffer_Audio* sortie = mMixe.GetAdrOutput(cas.canal);
    for (int b = 0; b < 200; ++b)
        mMixe.GestionSuperMixe();
    const float attendu = 0.501187f * cas.facteur;
    // The tolerance has a relative and an absolute part: about 0.005 for the factor 100 (gain
    // 50.1), and still 0.0001 where the factor is 0.
    EXPECT_NEAR(mMixe.GetGain(cas.canal), attendu, 1e-4f * (1.0f + attendu));
    EXPECT_NEAR(sortie->data[31], attendu, 1e-4f * (1.0f + attendu));
}

// In these cases channels 12, 13 and 15 follow (1 + m) / 2, so 0.5 gives 0.75 and -1 gives
// silence. Channels 0, 5 and 11 follow 10^(2m), so 0.5 gives 10 and 0 leaves the gain alone. The
// cases 11 and 12 sit on either side of the change of law.
INSTANTIATE_TEST_SUITE_P(Canaux, CSuperMixeModulationTest,
                         ::testing::Values(CasModulation{12, 1.0f, 1.0f}, CasModulation{12, -1.0f, 0.0f},
                                           CasModulation{15, 0.0f, 0.5f}, CasModulation{13, 0.5f, 0.75f},
                                           CasModulation{0, 0.5f, 10.0f}, CasModulation{0, -0.5f, 0.1f},
                                           CasModulation{11, 0.0f, 1.0f}, CasModulation{5, 1.0f, 100.0f}));

TEST_F(CSuperMixeTest, AnUndeclaredModulationSourceDrivesTheGainPerSample)
{
    CSourceBloc entree, mod(NON_DECLAREE);
    entree.Remplit(1.0f);
    mMixe.SetAdrBufferInput(12, &entree.handle);
    mMixe.SetAdrBufferModulation(12, &mod.handle);
    Buffer_Audio* sortie = mMixe.GetAdrOutput(12);
    mod.Remplit(-1.0f);
    for (int b = 0; b < 40; ++b)
        mMixe.GestionSuperMixe();
    // The linear law turns -1 into a gain of exactly 0, which gives the next block a clean
    // starting point.
    EXPECT_EQ(sortie->data[31], 0.0f);
    for (int i = 0; i < kTailleBloc; ++i)
        mod.bloc[i] = i < 16 ? -1.0f : 1.0f; // the gain starts rising half-way through
    mMixe.GestionSuperMixe();
    EXPECT_EQ(sortie->data[15], 0.0f);
    // Sample 16 is the first to see a target of 1, so it gets one step from 0, about 0.0728. A
    // modulation read once per block could not leave samples 0 to 15 at zero and then rise.
    EXPECT_NEAR(sortie->data[16], mMixe.GetCoefficientEchantillon(), 1e-6f);
    EXPECT_GT(sortie->data[31], sortie->data[16]);
}

TEST_F(CSuperMixeTest, ChannelZeroCannotBeLinked)
{
    // The link is refused after the channel is held in range: -2 becomes channel 0 and stays
    // unlinked, while 20 links channel 15. The last row undoes the link made by the third.
    const struct
    {
        int canal, lie, canalAttendu;
        bool attendu;
    } cas[] = {{0, 1, 0, false}, {-2, 1, 0, false}, {1, 1, 1, true}, {20, 1, 15, true}, {1, 0, 1, false}};
    for (const auto& c : cas)
    {
        mMixe.set_superlink(c.canal, c.lie);
        EXPECT_EQ(mMixe.EstLie(c.canalAttendu), c.attendu) << c.canal;
    }
}

TEST_F(CSuperMixeTest, AChannelNoLongerNeededTakesItsTargetGainAtOnce)
{
    CSourceBloc entree;
    entree.Remplit(1.0f);
    mMixe.SetAdrBufferInput(4, &entree.handle);
    mMixe.GetAdrOutput(4);
    mMixe.GestionSuperMixe();
    mMixe.set_gain(4, -20, 0);
    mMixe.GestionSuperMixe();
    // One block is about 2.4 time constants, so the gain is still near 0.18 on its way from 1 to
    // 0.1. This proves that the later jump to the target comes from the release.
    EXPECT_GT(mMixe.GetGain(4), 0.1f);
    mMixe.LibereAdrOutput(4);
    mMixe.GestionSuperMixe();
    EXPECT_FALSE(mMixe.EstActif(4));
    EXPECT_EQ(mMixe.GetGain(4), mMixe.GetGainCible(4));
    Buffer_Audio* sortie = mMixe.GetAdrOutput(4);
    EXPECT_TRUE(mMixe.EstActif(4));
    mMixe.GestionSuperMixe();
    EXPECT_NEAR(sortie->data[0], 0.1f, 1e-6f); // restarts without a glide
}

TEST_F(CSuperMixeTest, WhenStoppedTheOutputsAreLeftAsTheyAre)
{
    CSourceBloc entree;
    entree.Remplit(0.5f);
    mMixe.SetAdrBufferInput(2, &entree.handle);
    Buffer_Audio* sortie = mMixe.GetAdrOutput(2);
    mMixe.GestionSuperMixe();
    mMixe.set_etat(kEtatArret);
    entree.Remplit(0.9f);
    mMixe.GestionSuperMixe();
    // The second block would have written 0.9, so 0.5 shows that a stopped mixer neither renders
    // nor clears. The buffer keeps its COMPLETE mark too.
    EXPECT_EQ(sortie->data[0], 0.5f);
    EXPECT_EQ(sortie->utilisation, COMPLETE);
}

TEST_F(CSuperMixeTest, OutputsTakeAndGiveBackPoolBlocks)
{
    const int libres = mPool->NbLibres();
    Buffer_Audio* a = mMixe.GetAdrOutput(-1); // held to channel 0
    EXPECT_EQ(mMixe.GetAdrOutput(0), a);
    mMixe.GetAdrOutput(99); // channel 15
    EXPECT_EQ(mPool->NbLibres(), libres - 2);
    // Channel 0 was taken twice but holds one block, which goes back with the last user. The third
    // release finds nothing to give back and must not return the block again.
    mMixe.LibereAdrOutput(0);
    mMixe.LibereAdrOutput(0);
    mMixe.LibereAdrOutput(0);
    mMixe.LibereAdrOutput(15);
    EXPECT_EQ(mPool->NbLibres(), libres);
}

TEST_F(CSuperMixeTest, RenderingAllocatesNothingAndGainsSettleWithoutSubnormals)
{
    CSourceBloc entree, mod(NON_DECLAREE), mod0(MINIMALE);
    entree.Remplit(0.5f);
    mod.Remplit(1.0f);
    mod0.Remplit(0.3f);
    for (int c = 0; c < CSuperMixe::kNbCanaux; ++c)
    {
        mMixe.SetAdrBufferInput(c, &entree.handle);
        mMixe.GetAdrOutput(c);
        // The remainder is 0, 1 or 2, so channels 0, 3, 6, 9, 12 and 15 stay unlinked and each
        // receives the two above it, except 15, the last. Channel 12 therefore keeps its own
        // output.
        mMixe.set_superlink(c, c % 3);
    }
    mMixe.SetAdrBufferModulation(12, &mod.handle);
    mMixe.SetAdrBufferModulation(0, &mod0.handle);
    {
        // The scope opens after the connections and output takes, so just the rendering is
        // counted.
        testing_support::AllocationScope scope;
        for (int b = 0; b < 50; ++b)
            mMixe.GestionSuperMixe();
        EXPECT_EQ(scope.count(), 0u);
    }
    mod.Remplit(-1.0f); // channel 12's gain falls to exactly 0, one sample at a time
    modules_test::SansSousNormaux flags;
    // A plain exponential decay towards 0 would pass through subnormal values, which are slow on
    // many processors. Over 64000 samples the gain has to be cut to exact zero before it gets
    // there.
    for (int b = 0; b < 2000; ++b)
        mMixe.GestionSuperMixe();
    EXPECT_TRUE(flags.Propre());
    EXPECT_EQ(mMixe.GetGain(12), 0.0f);
}

} // namespace
