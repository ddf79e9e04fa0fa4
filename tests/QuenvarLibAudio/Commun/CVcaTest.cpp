/*
 * Runs one amplifier on a small bench and compares its output with closed formulas for DC removal,
 * low-pass, level glide and modulation. The bench connects input 2 and, if asked, input 3, takes
 * output 4 and starts the amplifier; a test then fills the source blocks and calls Bloc. The work
 * buffer passed to GestionVca holds the modulation factor of each sample afterwards, so modulation
 * is read there rather than from the sound. Other tests cover stopping, capacity, subnormal values
 * and allocation.
 */
#include "QuenvarLibAudio/Commun/CVca.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace modules_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Owns the amplifier, its pool and its sources for one test. Amounts and level are left as Init
// sets them, which is unity for input 2 and the level.
class CBancVca
{
public:
    CBancVca(float freqEch, int type, bool deuxEntrees = false) : mGarde(freqEch), mPool(NouveauPool())
    {
        mVca.Init(mPool.get());
        mVca.setType(type);
        mVca.SetAdrBufferInput(2, &mEntree1.handle);
        if (deuxEntrees)
            mVca.SetAdrBufferInput(3, &mEntree2.handle);
        mSortie1 = mVca.GetAdrOutput(4);
        mVca.SetActif(kEtatMarche);
    }

    void Bloc() { mVca.GestionVca(mWork); }

    void Blocs(int n)
    {
        for (int b = 0; b < n; ++b)
            Bloc();
    }

    // Members are built in this order and destroyed in reverse. The rate guard therefore comes
    // before the amplifier and outlives it, and the pool outlives the amplifier that takes blocks
    // from it.
    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    CVca mVca;
    CSourceBloc mEntree1, mEntree2;
    Buffer_Audio* mSortie1 = nullptr;
    float mWork[256] = {};
};

TEST(VcaAmplificateur, OnlyInputTwoLiveSkipsDcRemovalAndLevel)
{
    CBancVca banc(44100.0f, 4, true);
    banc.mVca.set_AmountIn1(0.0f);
    banc.mVca.set_AmountIn2(0.5f);
    banc.mVca.SetNiveauGeneral(0.1f);
    banc.mEntree1.Remplit(3.0f);
    banc.mEntree2.Remplit(0.8f);
    for (int b = 0; b < 50; ++b)
    {
        banc.Bloc();
        // 0.8 x 0.5 = 0.4 at each sample. With DC removal a constant would decay over the 50
        // blocks, and with the level it would be 0.04.
        for (int j = 0; j < kTailleBloc; ++j)
            ASSERT_FLOAT_EQ(banc.mSortie1->data[j], 0.4f);
    }
}

TEST(VcaAmplificateur, BothInputsAreSummedWithTheirAmounts)
{
    CBancVca banc(44100.0f, 4, true);
    banc.mVca.set_AmountIn1(0.5f);
    banc.mVca.set_AmountIn2(2.0f);
    for (int j = 0; j < kTailleBloc; ++j)
    {
        banc.mEntree1.bloc[j] = (j % 2) ? 1.0f : -1.0f;
        banc.mEntree2.bloc[j] = (j % 2) ? -0.25f : 0.25f;
    }
    banc.Bloc();
    // 0.5 x +-1 + 2 x -+0.25 = 0: the two cancel exactly, DC estimate included.
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(banc.mSortie1->data[j], 0.0f);
}

// A rate for Init and, if wanted, a second one announced through ChgtFreq.
struct CasDc
{
    float freqInit;
    float freqChgt; // 0: no rate change after Init
};

std::ostream& operator<<(std::ostream& os, const CasDc& c)
{
    os << "Init at " << c.freqInit;
    if (c.freqChgt > 0.0f)
        os << ", then " << c.freqChgt;
    return os;
}

class VcaDc : public ::testing::TestWithParam<CasDc>
{
};

// A constant input decays at the output with a one-pole at about 22.4 Hz, and the
// output-2 low-pass has its corner at about 127 Hz, at whatever rate.
TEST_P(VcaDc, DcRemovalAndLowPassKeepTheirCornersAtEveryRate)
{
    const CasDc c = GetParam();
    CBancVca banc(c.freqInit, 4);
    float fs = c.freqInit;
    if (c.freqChgt > 0.0f)
    {
        SetFreqEchGlobale(c.freqChgt);
        // The filter coefficients are computed from the global rate, so the amplifier has to be
        // told after the rate has changed.
        banc.mVca.ChgtFreq();
        fs = c.freqChgt;
    }
    banc.mEntree1.Remplit(1.0f);
    std::vector<float> s;
    for (int b = 0; b < 40; ++b)
    {
        banc.Bloc();
        s.insert(s.end(), banc.mSortie1->data, banc.mSortie1->data + kTailleBloc);
    }
    // For a one-pole the ratio of two successive samples is the pole itself, whatever the
    // amplitude. The corner then follows as -ln(pole) x fs / 2 pi. At sample 1000 the output is
    // still about 0.04 at 44100 Hz, large enough to divide.
    const double pole = s[1000] / s[999];
    const double coin = -std::log(pole) * fs / (2.0 * kPi);
    EXPECT_NEAR(coin, 22.4, 0.1);
    // The pole is 10^(-61.2 / fs), about 0.99681 at 44100 Hz, which is where the 22.4 Hz come
    // from. Sample 0 already equals the pole, so the DC estimate is updated before it is
    // subtracted.
    EXPECT_NEAR(s[0], std::pow(10.0, -61.2 / fs), 1e-5);

    // Output 2 against output 1: -3 dB at 127 Hz, about -20 dB a decade above.
    for (const double f : {400.0 / kPi, 4000.0 / kPi})
    {
        // Each frequency gets a fresh amplifier, so no state carries over. It starts again at the
        // first rate, hence the repeated rate change.
        CBancVca lp(c.freqInit, 4);
        if (c.freqChgt > 0.0f)
        {
            SetFreqEchGlobale(c.freqChgt);
            lp.mVca.ChgtFreq();
        }
        Buffer_Audio* sortie2 = lp.mVca.GetAdrOutput(5);
        std::vector<float> a, b;
        double phase = 0.0;
        for (int bloc = 0; bloc < static_cast<int>(fs * 0.3f) / kTailleBloc; ++bloc)
        {
            for (float& x : lp.mEntree1.bloc)
            {
                x = static_cast<float>(std::sin(phase));
                // The phase runs on from block to block; restarting it would put clicks in the
                // sine and spoil the measured ratio.
                phase += 2.0 * kPi * f / fs;
            }
            lp.Bloc();
            a.insert(a.end(), lp.mSortie1->data, lp.mSortie1->data + kTailleBloc);
            b.insert(b.end(), sortie2->data, sortie2->data + kTailleBloc);
        }
        const double rapport = Rms(b, b.size() / 2) / Rms(a, a.size() / 2);
        // The one-pole response 1 / sqrt(1 + (f / fc)^2) with fc = 400 / pi. At fc it is 0.707, at
        // ten times fc 1 / sqrt(101) = 0.0995. Dividing by output 1 instead of the input leaves
        // the DC removal out of the ratio.
        const double attendu = 1.0 / std::sqrt(1.0 + (f * kPi / 400.0) * (f * kPi / 400.0));
        EXPECT_NEAR(rapport, attendu, 0.02) << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, VcaDc,
                         ::testing::Values(CasDc{44100.0f, 0.0f}, CasDc{48000.0f, 0.0f}, CasDc{96000.0f, 0.0f},
                                           CasDc{44100.0f, 96000.0f}, CasDc{44100.0f, 48000.0f}));

TEST(VcaAmplificateur, LevelGlidesPerBlockAndSnapsToZero)
{
    CBancVca banc(44100.0f, 4);
    banc.mVca.SetNiveauGeneral(0.0f);
    // The level moves once per block, so the coefficient is for a step of 32 samples with a glide
    // of 5 ms.
    const double k = CoefficientGlissement(5.0f, 32.0f);
    int n = 0;
    // The cap of 1000 blocks ends the test if the level never reaches zero.
    while (banc.mVca.Niveau() > 0.0f && n < 1000)
    {
        banc.Bloc();
        ++n;
        if (banc.mVca.Niveau() > 0.0f)
        {
            ASSERT_NEAR(banc.mVca.Niveau(), std::pow(1.0 - k, n), 1e-6);
        }
    }
    // After n blocks the level is (1 - k)^n, and it is set to 0 once it falls under 1e-8. Solving
    // for n gives the expected count; one block either way allows for float rounding near the
    // threshold.
    const int attendu = static_cast<int>(std::ceil(std::log(1e-8) / std::log(1.0 - k)));
    EXPECT_NEAR(n, attendu, 1);
}

// Up to two modulation sources of one kind and the factor they should give together.
struct CasModulation
{
    int type;
    int utilisation;
    int decibel;
    float valeurs[2];
    int nbSources;
    double facteur;
};

std::ostream& operator<<(std::ostream& os, const CasModulation& c)
{
    return os << "type " << c.type << (c.utilisation == MINIMALE ? " block-rate" : " audio-rate") << (c.decibel ? " dB" : "")
              << " x" << c.nbSources;
}

class VcaModulation : public ::testing::TestWithParam<CasModulation>
{
};

TEST_P(VcaModulation, ModulationFactors)
{
    const CasModulation c = GetParam();
    CBancVca banc(44100.0f, c.type);
    CSourceBloc sources[2] = {CSourceBloc(c.utilisation), CSourceBloc(c.utilisation)};
    for (int i = 0; i < c.nbSources; ++i)
    {
        sources[i].Remplit(c.valeurs[i]);
        ASSERT_EQ(banc.mVca.SetAdrModulation(&sources[i].handle, 10 + i), 0);
        banc.mVca.set_AmountAm(10 + i, 1.0f, c.decibel);
    }
    banc.Blocs(100); // block-rate factors glide per sample (5 ms)
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mWork[j], c.facteur, c.facteur * 1e-4);
}

// Type 4 multiplies the sources (0.5 x 0.5 = 0.25), while types 0 and 5 add them (0.5 + 0.8 =
// 1.3). In decibel mode a value v becomes 10^(8 (v - 1)): 0.5 gives 0.0001, 0.75 gives 0.01 and 1
// gives 1. Without a source the factor is 1, so an unmodulated amplifier is not silenced.
INSTANTIATE_TEST_SUITE_P(Combinations, VcaModulation,
                         ::testing::Values(CasModulation{4, MINIMALE, 0, {0.5f, 0.5f}, 2, 0.25},
                                           CasModulation{5, MINIMALE, 0, {0.5f, 0.5f}, 2, 1.0},
                                           CasModulation{4, MINIMALE, 1, {0.5f, 0.0f}, 1, 1e-4},
                                           CasModulation{5, MINIMALE, 1, {1.0f, 0.75f}, 2, 1.0 + 0.01},
                                           CasModulation{4, COMPLETE, 1, {0.5f, 0.0f}, 1, 1e-4},
                                           CasModulation{4, COMPLETE, 0, {0.5f, 0.8f}, 2, 0.4},
                                           CasModulation{0, COMPLETE, 0, {0.5f, 0.8f}, 2, 1.3},
                                           CasModulation{4, COMPLETE, 0, {0.0f, 0.0f}, 0, 1.0}));

TEST(VcaAmplificateur, BoundedSourcesAddToOneAndAudioRateIsScaledByTheGlide)
{
    CBancVca banc(44100.0f, 4);
    CSourceBloc borne(MINIMALE, 1);
    borne.handle.bas = 0.2f;
    borne.handle.haut = 0.7f;
    borne.Remplit(0.6f);
    CSourceBloc audio(COMPLETE);
    for (int j = 0; j < kTailleBloc; ++j)
        audio.bloc[j] = 0.1f * static_cast<float>(j);
    banc.mVca.SetAdrModulation(&borne.handle, 1);
    banc.mVca.SetAdrModulation(&audio.handle, 2);
    banc.mVca.set_AmountAm(1, 2.0f, 0);
    banc.mVca.set_AmountAm(2, 1.0f, 0);
    banc.Blocs(100);
    // The bounded source counts from its lower bound, scaled by its span and amount: 1 + 0.4 x 0.5
    // x 2 = 1.4. The audio-rate ramp is then multiplied by it, so sample 10 gives 1.4.
    const double F = 1.0 + (0.6 - 0.2) * (0.7 - 0.2) * 2.0;
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mWork[j], 0.1 * j * F, 1e-4);
    EXPECT_EQ(banc.mVca.NbModulations(), 2);
    banc.mVca.LibereAdrModulation(1);
    EXPECT_EQ(banc.mVca.NbModulations(), 1);
}

TEST(VcaAmplificateur, StoppedAmplifierKeepsItsOutputAndSoftClippingChangesNothing)
{
    CBancVca banc(44100.0f, 4);
    banc.mVca.set_SoftClipping(1);
    banc.mEntree1.Remplit(10.0f);
    banc.Bloc();
    // An input of 10 comes out as 9.968, exactly what the DC removal alone leaves, though soft
    // clipping is on.
    EXPECT_NEAR(banc.mSortie1->data[0], 10.0f * std::pow(10.0f, -61.2f / 44100.0f), 1e-4);
    const std::vector<float> avant(banc.mSortie1->data, banc.mSortie1->data + kTailleBloc);
    banc.mVca.SetActif(kEtatArret);
    banc.mEntree1.Remplit(-3.0f);
    banc.Bloc();
    EXPECT_EQ(std::vector<float>(banc.mSortie1->data, banc.mSortie1->data + kTailleBloc), avant);
}

TEST(VcaAmplificateur, SwitchingOffClearsTheOutputsOnceAndTheStates)
{
    CBancVca banc(44100.0f, 4);
    EXPECT_EQ(banc.mVca.OnOff(), 1);
    banc.mEntree1.Remplit(1.0f);
    banc.Blocs(3);
    ASSERT_NE(banc.mVca.EstimationDC(), 0.0f);
    banc.mVca.LibereAdrInput(2);
    // Releasing the last input does not switch the amplifier off at once. The next block clears
    // the output and the states, and just then does OnOff fall to 0, so no old sound stays in the
    // buffer.
    EXPECT_EQ(banc.mVca.OnOff(), 1); // stop pending
    banc.Bloc();
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(banc.mSortie1->data[j], 0.0f);
    EXPECT_EQ(banc.mVca.EstimationDC(), 0.0f);
    EXPECT_EQ(banc.mVca.OnOff(), 0);
    // The marker 4 survives the following block, which shows that the clearing is done once and an
    // amplifier that is off leaves its buffer alone.
    for (int j = 0; j < kTailleBloc; ++j)
        banc.mSortie1->data[j] = 4.0f;
    banc.Bloc();
    EXPECT_EQ(banc.mSortie1->data[0], 4.0f);
    EXPECT_EQ(banc.mVca.GetAdrOutput(6), nullptr);
}

TEST(VcaAmplificateur, ModulationCapacityIsEleven)
{
    CBancVca banc(44100.0f, 4);
    CSourceBloc s(MINIMALE);
    // The same handle under eleven different numbers takes eleven places, so places go by number,
    // not by source. A refusal returns 1 and leaves the count as it was.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(banc.mVca.SetAdrModulation(&s.handle, i), 0);
    EXPECT_EQ(banc.mVca.SetAdrModulation(&s.handle, 50), 1);
    EXPECT_EQ(banc.mVca.NbModulations(), 11);
}

TEST(VcaAmplificateur, StatesDecayToZeroWithoutSubnormals)
{
    CBancVca banc(44100.0f, 4);
    Buffer_Audio* sortie2 = banc.mVca.GetAdrOutput(5);
    CSourceBloc mod(MINIMALE);
    banc.mVca.SetAdrModulation(&mod.handle, 1);
    banc.mVca.set_AmountAm(1, 1.0f, 0);
    mod.Remplit(1.0f);
    banc.mEntree1.Remplit(1.0f);
    // Charges the DC estimate, the low-pass and the modulation smoothing, so that each has
    // something to decay from.
    banc.Blocs(100);
    banc.mEntree1.Remplit(0.0f);
    mod.Remplit(0.0f);
    // Three seconds are over 400 time constants of the DC removal, far beyond the range of a
    // float. A state that is not cut to zero would pass through subnormals on the way.
    for (int b = 0; b < 44100 * 3 / kTailleBloc; ++b)
    {
        banc.Bloc();
        for (float e : {banc.mVca.EstimationDC(), banc.mVca.EtatPasseBas(), banc.mVca.EtatLissageModulation()})
            ASSERT_FALSE(EstSubnormal(e)) << "block " << b;
        for (int j = 0; j < kTailleBloc; ++j)
        {
            ASSERT_FALSE(EstSubnormal(banc.mSortie1->data[j])) << "block " << b;
            ASSERT_FALSE(EstSubnormal(sortie2->data[j])) << "block " << b;
        }
    }
    EXPECT_EQ(banc.mVca.EstimationDC(), 0.0f);
    EXPECT_EQ(banc.mVca.EtatPasseBas(), 0.0f);
    EXPECT_EQ(banc.mVca.EtatLissageModulation(), 0.0f);
}

TEST(VcaAmplificateur, RenderingAllocatesNothing)
{
    CBancVca banc(48000.0f, 4, true);
    // Output 5 and both kinds of modulation are taken before the scope opens, so the low-pass and
    // both modulation paths run while allocations are counted.
    banc.mVca.GetAdrOutput(5);
    CSourceBloc a(MINIMALE), b(COMPLETE);
    banc.mVca.SetAdrModulation(&a.handle, 1);
    banc.mVca.SetAdrModulation(&b.handle, 2);
    banc.mVca.set_AmountAm(2, 0.5f, 1);
    testing_support::AllocationScope scope;
    for (int i = 0; i < 200; ++i)
    {
        banc.mEntree1.bloc[i % kTailleBloc] = 0.5f;
        banc.Bloc();
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
