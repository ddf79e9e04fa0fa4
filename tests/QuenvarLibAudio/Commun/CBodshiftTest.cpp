/*
 * Checks a frequency shifter by rendering 32-sample blocks and comparing its outputs, shift and
 * oscillator phases with worked values. The usual order is to take output buffers, send the
 * settings, switch the module to running and then render. Each render reads the connected source
 * blocks and glides the shift towards its target, but it produces audio only for outputs that have
 * been taken. The scratch buffer comes back holding the weighted modulation sum, and the output
 * pointers show the newest block after each render.
 */
#include "QuenvarLibAudio/Commun/CBodshift.h"

#include "ModulesPeripheriquesOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <memory>
#include <vector>

using modules_test::CSourceBloc;

namespace {

constexpr float kFs = 44100.0f;

// The shifter receives a raw pointer to the pool, so the pool is declared first: members are
// destroyed in reverse order and the pool outlives the shifter.
class CBodshiftTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mShifter.Init(kFs, mPool.get());
        mShifter.SetAdrBufferInput(CBodshift::kEntreeAudio, &mEntree.handle);
    }

    void Regle(float frequence, int mode, float mix)
    {
        // The amounts in p stay at their defaults, yet they do not overwrite those of the shifter,
        // because kCodeReglages leaves the weights alone. The weighted-sum test relies on this: it
        // sends its amounts first and calls this method afterwards.
        ParamBodshift p;
        p.mFrequence = frequence;
        p.mModeModulation = mode;
        p.mMix = mix;
        mShifter.Parametrage(&p, CBodshift::kCodeReglages);
    }

    // One block of a sine at freq Hz on the input, continuing the phase.
    void BlocSinus(double freq)
    {
        // mN runs on across blocks, since a phase step at a block edge would spread energy into
        // the frequencies the tests measure.
        for (float& s : mEntree.bloc)
            s = static_cast<float>(std::sin(2.0 * modules_test::kPi * freq * static_cast<double>(mN++) / kFs));
        mShifter.GestionBodshift(mScratch);
    }

    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CBodshift mShifter;
    CSourceBloc mEntree;
    float mScratch[kTailleBloc] = {};
    long mN = 0;
};

TEST_F(CBodshiftTest, HundredHertzMovesAThousandHertzSineUpAtOneOutputAndDownAtTheOther)
{
    Buffer_Audio* somme = mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    Buffer_Audio* difference = mShifter.GetAdrOutput(CBodshift::kSortieDifference);
    Buffer_Audio* mix = mShifter.GetAdrOutput(CBodshift::kSortieMix);
    ASSERT_NE(somme, nullptr);
    ASSERT_NE(difference, nullptr);
    ASSERT_NE(mix, nullptr);
    Regle(100.0f, 1, 0.0f);
    mShifter.set_etat(kEtatMarche);

    // 200 blocks are 6400 samples, about 145 ms.
    for (int b = 0; b < 200; ++b) // the shift glides up from 0 and the filters settle
        BlocSinus(1000.0);
    EXPECT_NEAR(mShifter.GetDecalage(), 100.0f, 1e-3f);

    std::vector<float> s, d;
    for (int b = 0; b < 160; ++b)
    {
        BlocSinus(1000.0);
        for (int i = 0; i < kTailleBloc; ++i)
        {
            s.push_back(somme->data[i]);
            d.push_back(difference->data[i]);
            ASSERT_EQ(mix->data[i], somme->data[i]); // mix 0: output 7 is output 5
        }
    }
    const double s1100 = modules_test::Amplitude(s, 1100.0, kFs), s900 = modules_test::Amplitude(s, 900.0, kFs);
    const double d1100 = modules_test::Amplitude(d, 1100.0, kFs), d900 = modules_test::Amplitude(d, 900.0, kFs);
    // Which output carries the upper sideband is left open. If somme is stronger at 1100 Hz than
    // at 900 Hz, it is taken as the upper one and difference must hold 900 Hz; otherwise the roles
    // swap.
    const double haut = s1100 > s900 ? s1100 : d1100;
    const double bas = s1100 > s900 ? d900 : s900;
    EXPECT_NEAR(haut, 1.0, 0.05);
    EXPECT_NEAR(bas, 1.0, 0.05);
    // the other sideband and the carrier are suppressed by more than 30 dB at both outputs
    const double fuiteS = s1100 > s900 ? s900 : s1100;
    const double fuiteD = s1100 > s900 ? d1100 : d900;
    EXPECT_LT(fuiteS, 0.03);
    EXPECT_LT(fuiteD, 0.03);
    EXPECT_LT(modules_test::Amplitude(s, 1000.0, kFs), 0.03);
    EXPECT_LT(modules_test::Amplitude(d, 1000.0, kFs), 0.03);

    // The comparison is exact from the first sample of the next block, so the mix has to switch at
    // once and not glide.
    Regle(100.0f, 1, 1.0f); // mix 1: output 7 is output 6
    BlocSinus(1000.0);
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mix->data[i], difference->data[i]);
}

// One modulation case: the modulation value m, applied in the given mode to a base frequency of
// 100 Hz, must lead to the target attendu.
struct CasCible
{
    int mode;
    float m;
    float attendu;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the case in its
// messages.
void PrintTo(const CasCible& c, std::ostream* os)
{
    *os << "mode " << c.mode << " m " << c.m;
}

class CBodshiftCibleTest : public CBodshiftTest, public ::testing::WithParamInterface<CasCible>
{
};

TEST_P(CBodshiftCibleTest, ModulationModeSetsTheShiftTarget)
{
    const CasCible cas = GetParam();
    CSourceBloc mod(MINIMALE);
    mShifter.SetAdrBufferInput(CBodshift::kEntreeMod1, &mod.handle);
    // The buffer is not read here; the call makes the module count as in use.
    mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    Regle(100.0f, cas.mode, 0.5f);
    mShifter.set_etat(kEtatMarche);
    mShifter.GestionBodshift(mScratch); // m = 0: the target is the base frequency
    EXPECT_EQ(mShifter.GetDecalageCible(), 100.0f);

    mod.Remplit(cas.m);
    // The target follows the modulation at once, but the shift glides after it, hence 300 blocks
    // (about 218 ms) and a wider tolerance for the shift.
    for (int b = 0; b < 300; ++b)
        mShifter.GestionBodshift(mScratch);
    EXPECT_NEAR(mShifter.GetDecalageCible(), cas.attendu, 1e-3f);
    EXPECT_NEAR(mShifter.GetDecalage(), cas.attendu, 1e-2f);
    EXPECT_EQ(mScratch[0], cas.m);
}

// With a base of 100, mode 1 is exponential, 100 * 2^(10m): 0.1 doubles it to 200 and -0.1 halves
// it to 50. Modes 2, 3 and 4 add 5, 50 and 500 Hz per unit, so -1 in mode 4 gives 100 - 500 =
// -400. Targets are held within 5000 Hz on either side of zero.
INSTANTIATE_TEST_SUITE_P(Modes, CBodshiftCibleTest,
                         ::testing::Values(CasCible{0, 1.0f, 0.0f}, CasCible{1, 0.1f, 200.0f}, CasCible{1, -0.1f, 50.0f},
                                           CasCible{2, 2.0f, 110.0f}, CasCible{3, 1.0f, 150.0f}, CasCible{4, -1.0f, -400.0f},
                                           CasCible{5, 2.0f, 5000.0f}, CasCible{5, -2.0f, -5000.0f},
                                           CasCible{1, 1.0f, 5000.0f},     // 102400 Hz, held
                                           CasCible{9, 1.0f, 100.0f}));    // unknown mode keeps the target

TEST_F(CBodshiftTest, BlockRateModulationInputsAddTheirWeightedValues)
{
    CSourceBloc mod1(MINIMALE), mod2(COMPLETE), mod3(MINIMALE);
    mod1.Remplit(1.0f);
    mod2.Remplit(0.5f);
    mod3.Remplit(3.0f);
    mShifter.SetAdrBufferInput(CBodshift::kEntreeMod1, &mod1.handle);
    mShifter.SetAdrBufferInput(CBodshift::kEntreeMod2, &mod2.handle);
    ParamBodshift p;
    p.mAmount1 = 1.0f;
    p.mAmount2 = 2.0f;
    p.mAmount3 = 10.0f;
    mShifter.Parametrage(&p, CBodshift::kCodeAmounts);
    Regle(100.0f, 2, 0.5f);
    mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    mShifter.set_etat(kEtatMarche);
    // The sum is 1 * 1 + 2 * 0.5 = 2, and mode 2 turns it into 100 + 5 * 2 = 110. mod3 is filled
    // but not connected yet, so it adds nothing.
    mShifter.GestionBodshift(mScratch);
    EXPECT_FLOAT_EQ(mScratch[0], 2.0f);
    EXPECT_FLOAT_EQ(mShifter.GetDecalageCible(), 110.0f);

    mShifter.SetAdrBufferInput(CBodshift::kEntreeMod3, &mod3.handle); // + 10 * 3
    // The sum is now 2 + 30 = 32, giving 100 + 5 * 32 = 260.
    mShifter.GestionBodshift(mScratch);
    EXPECT_FLOAT_EQ(mShifter.GetDecalageCible(), 260.0f);
    mShifter.LibereAdrInput(CBodshift::kEntreeMod3);
    mShifter.LibereAdrInput(CBodshift::kEntreeMod1);
    // Only mod2 is left, so the sum falls to 1 and the target to 105: a released input stops
    // counting from the next block.
    mShifter.GestionBodshift(mScratch);
    EXPECT_FLOAT_EQ(mShifter.GetDecalageCible(), 105.0f);
}

TEST_F(CBodshiftTest, AnUndeclaredModulationSourceIsTakenPerSample)
{
    CSourceBloc rampe(NON_DECLAREE), constante(MINIMALE);
    for (int i = 0; i < kTailleBloc; ++i)
        rampe.bloc[i] = 0.01f * static_cast<float>(i);
    constante.bloc[0] = 1.0f;
    constante.bloc[5] = 99.0f; // not part of a block-rate signal
    mShifter.SetAdrBufferInput(CBodshift::kEntreeMod1, &rampe.handle);
    mShifter.SetAdrBufferInput(CBodshift::kEntreeMod2, &constante.handle);
    Regle(100.0f, 3, 0.5f);
    mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    mShifter.set_etat(kEtatMarche);
    mShifter.GestionBodshift(mScratch);
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_FLOAT_EQ(mScratch[i], 0.01f * static_cast<float>(i) + 1.0f) << i;
    // One target serves the whole block and comes from the last sample of the sum, 0.31 + 1 at
    // index 31, which gives 165.5 Hz in mode 3.
    EXPECT_FLOAT_EQ(mShifter.GetDecalageCible(), 100.0f + 50.0f * (0.31f + 1.0f));
}

TEST_F(CBodshiftTest, WithoutAnOutputUserNothingIsComputedAndThePhasesStandStill)
{
    EXPECT_EQ(mShifter.GetAdrOutput(9), nullptr); // not an output, but the module is in use
    EXPECT_TRUE(mShifter.OnOff());
    mShifter.set_etat(kEtatMarche);
    for (int b = 0; b < 20; ++b)
        BlocSinus(1000.0);
    EXPECT_GT(mShifter.GetDecalage(), 90.0f); // the shift still glides
    // 2048 and 0 are the starting phases.
    EXPECT_EQ(mShifter.GetPhaseCosinus(), 2048.0f);
    EXPECT_EQ(mShifter.GetPhaseSinus(), 0.0f);

    Buffer_Audio* somme = mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    BlocSinus(1000.0);
    EXPECT_NE(mShifter.GetPhaseSinus(), 0.0f);
    // The request for output 9 is still outstanding, so the module remains in use. The phase stops
    // because no real output is taken.
    mShifter.LibereAdrOutput(CBodshift::kSortieSomme);
    const float phase = mShifter.GetPhaseSinus();
    BlocSinus(1000.0);
    EXPECT_EQ(mShifter.GetPhaseSinus(), phase);
    (void)somme;

    mShifter.set_etat(kEtatArret);
    mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    BlocSinus(1000.0);
    EXPECT_EQ(mShifter.GetPhaseSinus(), phase); // stopped
}

TEST_F(CBodshiftTest, AtZeroShiftBothOutputsCarryTheSameSignal)
{
    Buffer_Audio* somme = mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    Buffer_Audio* difference = mShifter.GetAdrOutput(CBodshift::kSortieDifference);
    Regle(0.0f, 1, 0.5f);
    mShifter.set_etat(kEtatMarche);
    for (int b = 0; b < 600; ++b) // the base frequency glides down from 100 to exactly 0
        BlocSinus(440.0);
    // The outputs are compared bit for bit, so the glide has to land on exactly 0 first.
    ASSERT_EQ(mShifter.GetDecalage(), 0.0f);
    double energie = 0.0;
    for (int i = 0; i < kTailleBloc; ++i)
    {
        EXPECT_EQ(somme->data[i], difference->data[i]);
        energie += somme->data[i] * somme->data[i];
    }
    // Two silent outputs would also be equal; the energy check rules that out.
    EXPECT_GT(energie, 1.0);
}

TEST_F(CBodshiftTest, OutputsTakeAndGiveBackPoolBlocks)
{
    const int libres = mPool->NbLibres();
    Buffer_Audio* somme = mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    Buffer_Audio* mix = mShifter.GetAdrOutput(CBodshift::kSortieMix);
    // A second request for the same output shares its buffer and raises its user count, so three
    // requests use two pool blocks.
    EXPECT_EQ(mShifter.GetAdrOutput(CBodshift::kSortieSomme), somme);
    EXPECT_EQ(mPool->NbLibres(), libres - 2);
    ASSERT_NE(somme->data, nullptr);
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mix->data[i], 0.0f);
    mShifter.LibereAdrOutput(CBodshift::kSortieSomme);
    EXPECT_EQ(mPool->NbLibres(), libres - 2);
    mShifter.LibereAdrOutput(CBodshift::kSortieSomme);
    mShifter.LibereAdrOutput(CBodshift::kSortieSomme); // not taken any more: nothing happens
    mShifter.LibereAdrOutput(CBodshift::kSortieDifference);
    EXPECT_EQ(mPool->NbLibres(), libres - 1);
    // Use is counted over calls, not over held buffers: three requests against four give-backs
    // read as idle, although the mix output still holds its block. The count stops at zero, so the
    // next request makes the module active again.
    EXPECT_FALSE(mShifter.OnOff());
    mShifter.GetAdrOutput(CBodshift::kSortieSomme); // an unbalanced give-back does not leave the module idle
    EXPECT_TRUE(mShifter.OnOff());
}

TEST_F(CBodshiftTest, RenderingAllocatesNothingAndDecaysToZeroWithoutSubnormals)
{
    Buffer_Audio* somme = mShifter.GetAdrOutput(CBodshift::kSortieSomme);
    mShifter.GetAdrOutput(CBodshift::kSortieDifference);
    mShifter.GetAdrOutput(CBodshift::kSortieMix);
    Regle(100.0f, 1, 0.5f);
    mShifter.set_etat(kEtatMarche);
    {
        testing_support::AllocationScope scope;
        for (int b = 0; b < 50; ++b)
            BlocSinus(3000.0);
        EXPECT_EQ(scope.count(), 0u);
    }
    mEntree.Remplit(0.0f);
    modules_test::SansSousNormaux flags;
    // The source is rendered directly because BlocSinus would overwrite the silence. 13000 blocks
    // are about 9.4 s, enough for the tail to reach exactly zero.
    for (int b = 0; b < 13000; ++b)
        mShifter.GestionBodshift(mScratch);
    EXPECT_TRUE(flags.Propre());
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(somme->data[i], 0.0f);
}

} // namespace
