/*
 * Tests the ring modulator CRingMod against the mix depth * carrier * input + (1 - depth) * input,
 * where the carrier is an internal oscillator or a connected signal. SetUp wires the audio input,
 * takes the output and switches the module on, so a test only changes settings and calls
 * GestionRingMod once per block. Phase, depth and pool counts are read back to see whether a block
 * was computed and where gliding values ended.
 */
#include "QuenvarLibAudio/Commun/CRingMod.h"

#include "ModulesPeripheriquesOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <memory>

using modules_test::CSourceBloc;

namespace {

constexpr float kFs = 44100.0f;

class CRingModTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRing.Init(kFs, mPool.get());
        mRing.SetAdrBufferInput(CRingMod::kEntreeAudio, &mEntree.handle);
        mSortie = mRing.GetAdrOutput(CRingMod::kSortie);
        mRing.set_etat(kEtatMarche);
    }

    // The pool is declared before mRing, so it is destroyed after the module that holds its
    // pointer.
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CRingMod mRing;
    CSourceBloc mEntree;
    Buffer_Audio* mSortie = nullptr;
};

TEST_F(CRingModTest, FullDepthTurnsAConstantIntoTheOscillatorSine)
{
    ASSERT_NE(mSortie, nullptr);
    mEntree.Remplit(1.0f);
    long n = 0;
    // 20 blocks are 640 samples while a 100 Hz period lasts 441, so the comparison runs across one
    // phase wrap.
    for (int b = 0; b < 20; ++b)
    {
        mRing.GestionRingMod();
        for (int i = 0; i < kTailleBloc; ++i)
        {
            ++n; // the phase advances before it is read
            const double attendu = std::sin(2.0 * modules_test::kPi * 100.0 * static_cast<double>(n) / kFs);
            ASSERT_NEAR(mSortie->data[i], attendu, 2e-4) << n;
        }
    }
}

TEST_F(CRingModTest, ZeroDepthPassesTheInput)
{
    mRing.set_amount_sin(0.0f);
    for (int b = 0; b < 4; ++b)
    {
        for (int i = 0; i < kTailleBloc; ++i)
            mEntree.bloc[i] = 0.1f * static_cast<float>(i) - 1.0f;
        mRing.GestionRingMod();
    }
    // Only the last block is compared, exactly, so the depth must have reached 0 itself and not
    // merely come close.
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mSortie->data[i], mEntree.bloc[i]);
}

TEST_F(CRingModTest, AnExternalCarrierReplacesTheOscillator)
{
    CSourceBloc porteuse;
    porteuse.Remplit(0.5f);
    mRing.SetAdrBufferInput(CRingMod::kEntreePorteuse, &porteuse.handle);
    mRing.set_amount_sin(0.5f);
    mEntree.Remplit(0.8f);
    for (int b = 0; b < 4; ++b)
        mRing.GestionRingMod();
    // The oscillator does not advance while an external carrier is connected. The expected output
    // is 0.5 * 0.5 * 0.8 + 0.5 * 0.8 = 0.6.
    EXPECT_EQ(mRing.GetPhase(), 0.0f);
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_FLOAT_EQ(mSortie->data[i], 0.5f * 0.5f * 0.8f + 0.5f * 0.8f);
}

struct CasModulation
{
    float sinus;      // depth setting
    float fm, depth;  // modulation input values (NaN = not connected)
    float frequence;  // working frequency
    float profondeur; // depth target
};

void PrintTo(const CasModulation& c, std::ostream* os)
{
    *os << "depth " << c.sinus << " fm " << c.fm << " depth mod " << c.depth;
}

// Adds only the parameter interface, because TestWithParam would bring in a second ::testing::Test
// base beside the one inherited from CRingModTest.
class CRingModModulationTest : public CRingModTest, public ::testing::WithParamInterface<CasModulation>
{
};

TEST_P(CRingModModulationTest, ModulationSetsFrequencyAndDepthWithinTheirBounds)
{
    const CasModulation cas = GetParam();
    CSourceBloc fm(MINIMALE), depth(MINIMALE);
    // NaN compares unequal to everything, itself included, so the unconnected case needs isnan
    // rather than ==.
    if (!std::isnan(cas.fm))
    {
        fm.Remplit(cas.fm);
        mRing.SetAdrBufferInput(CRingMod::kEntreeModFrequence, &fm.handle);
    }
    if (!std::isnan(cas.depth))
    {
        depth.Remplit(cas.depth);
        mRing.SetAdrBufferInput(CRingMod::kEntreeModProfondeur, &depth.handle);
    }
    mRing.set_amount_sin(cas.sinus);
    mRing.GestionRingMod();
    EXPECT_NEAR(mRing.GetFrequenceCourante(), cas.frequence, 1e-4f * cas.frequence);
    EXPECT_NEAR(mRing.GetProfondeurCible(), cas.profondeur, 1e-6f);
}

const float kSans = std::nanf("");

// Frequency follows 100 * 64^fm, held between 0.01 and 5000 Hz: fm 0.5 gives 800, fm -1 gives
// 1.5625. The rows with nonzero depth modulation follow (depth + 0.01) * 100^mod: 0.21 * 0.1 =
// 0.021 for a setting of 0.2 and mod -0.5. A modulation of 0 leaves the setting as it is, 0.3 and
// not 0.31. The depth is held between 0 and 1, with or without modulation.
INSTANTIATE_TEST_SUITE_P(Bornes, CRingModModulationTest,
                         ::testing::Values(CasModulation{1.0f, kSans, kSans, 100.0f, 1.0f},
                                           CasModulation{0.3f, 0.0f, 0.0f, 100.0f, 0.3f},
                                           CasModulation{1.0f, 1.0f, kSans, 5000.0f, 1.0f}, // 6400 Hz, held
                                           CasModulation{1.0f, 0.5f, kSans, 800.0f, 1.0f},
                                           CasModulation{1.0f, -1.0f, kSans, 1.5625f, 1.0f},
                                           CasModulation{1.0f, -10.0f, kSans, 0.01f, 1.0f},
                                           CasModulation{1.0f, kSans, -1.0f, 100.0f, 0.0101f},
                                           CasModulation{0.2f, kSans, -0.5f, 100.0f, 0.021f},
                                           CasModulation{1.0f, kSans, 0.5f, 100.0f, 1.0f}, // 10.1, held
                                           CasModulation{2.0f, kSans, kSans, 100.0f, 1.0f},
                                           CasModulation{-1.0f, kSans, kSans, 100.0f, 0.0f}));

TEST_F(CRingModTest, ADepthChangeReachesItsTargetWithinABlock)
{
    EXPECT_NEAR(mRing.GetCoefficientGlissement(), 0.9995f, 1e-4f);
    mEntree.Remplit(1.0f);
    mRing.GestionRingMod();
    EXPECT_EQ(mRing.GetProfondeur(), 1.0f);
    mRing.set_amount_sin(0.25f);
    mRing.GestionRingMod();
    // One step with a coefficient of 0.9995 leaves 0.75 * 0.0005 = 0.000375 of the change, inside
    // the tolerance. Two more blocks must land exactly on 0.25.
    EXPECT_NEAR(mRing.GetProfondeur(), 0.25f, 1e-3f);
    mRing.GestionRingMod();
    mRing.GestionRingMod();
    EXPECT_EQ(mRing.GetProfondeur(), 0.25f);
}

TEST_F(CRingModTest, WithoutAnOutputUserTheBlockIsNotComputed)
{
    mRing.LibereAdrOutput(CRingMod::kSortie);
    EXPECT_FALSE(mRing.OnOff());
    // The request returns null but still counts as a use, which separates "module in use" from
    // "audio output taken": the phase below must stay at 0 although OnOff is true.
    EXPECT_EQ(mRing.GetAdrOutput(9), nullptr); // in use, but output 4 is not taken
    EXPECT_TRUE(mRing.OnOff());
    mEntree.Remplit(1.0f);
    for (int b = 0; b < 4; ++b)
        mRing.GestionRingMod();
    EXPECT_EQ(mRing.GetPhase(), 0.0f);

    mSortie = mRing.GetAdrOutput(CRingMod::kSortie);
    mRing.LibereAdrInput(CRingMod::kEntreeAudio);
    mRing.GestionRingMod();
    EXPECT_EQ(mRing.GetPhase(), 0.0f);
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mSortie->data[i], 0.0f); // a freshly taken block starts silent
}

TEST_F(CRingModTest, TheOutputBlockComesFromThePool)
{
    // SetUp already holds the block, so taking the same output again returns the same pointer and
    // costs the pool nothing. Two takes need two releases before the block goes back; a third
    // release must not give it back twice.
    const int libres = mPool->NbLibres();
    EXPECT_EQ(mRing.GetAdrOutput(CRingMod::kSortie), mSortie);
    EXPECT_EQ(mPool->NbLibres(), libres);
    mRing.LibereAdrOutput(CRingMod::kSortie);
    mRing.LibereAdrOutput(CRingMod::kSortie);
    EXPECT_EQ(mPool->NbLibres(), libres + 1);
    mRing.LibereAdrOutput(CRingMod::kSortie);
    EXPECT_EQ(mPool->NbLibres(), libres + 1);
}

TEST_F(CRingModTest, RenderingAllocatesNothingAndATinyDepthBecomesZero)
{
    CSourceBloc depth(MINIMALE);
    mRing.SetAdrBufferInput(CRingMod::kEntreeModProfondeur, &depth.handle);
    mEntree.Remplit(0.5f);
    {
        testing_support::AllocationScope scope;
        for (int b = 0; b < 50; ++b)
            mRing.GestionRingMod();
        EXPECT_EQ(scope.count(), 0u);
    }
    // 1.01 * 100^-20 is about 1e-40, below the smallest normal float (about 1.18e-38). Both the
    // target and the gliding depth must therefore become exactly 0.
    depth.Remplit(-20.0f); // a depth target of 1e-40 counts as 0
    for (int b = 0; b < 100; ++b)
        mRing.GestionRingMod();
    EXPECT_EQ(mRing.GetProfondeurCible(), 0.0f);
    EXPECT_EQ(mRing.GetProfondeur(), 0.0f);
}

} // namespace
