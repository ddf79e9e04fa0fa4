/*
 * Feeds audio blocks through a CFormant and checks its four bands, its vowel tables and its
 * modulation inputs. The shared fixture wires one source block to the audio input, and each call
 * to GestionFormant turns that block into one output block, which the tests read through a
 * pointer. Settings are checked through GetFilter, gliding coefficients through GetCoefficients,
 * and audible gain by measuring a sine. Coefficients move only while blocks run, so tests that
 * compare them first let them settle.
 */
#include "QuenvarLibAudio/Commun/CFormant.h"

#include "ModulesPeripheriquesOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <memory>
#include <vector>

using modules_test::CSourceBloc;

namespace {

// The expected glide fraction further down has this rate built in as 22.05 samples, so changing
// one means changing both.
constexpr float kFs = 44100.0f;

class CFormantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init receives the pool before the output pointer is fetched. The input is wired once by
        // address, so later writes to mEntree.bloc reach the formant without reconnecting it.
        mFormant.Init(kFs, mPool.get());
        mFormant.SetAdrBufferInput(CFormant::kEntreeAudio, &mEntree.handle);
        mSortie = mFormant.GetAdrOutput(0);
        mFormant.set_etat(kEtatMarche);
    }

    void BlocSinus(double freq)
    {
        // mN runs on across calls, keeping the sine's phase continuous from block to block;
        // restarting at zero would add a jump at the block edges and disturb the measured
        // amplitude.
        for (float& s : mEntree.bloc)
            s = static_cast<float>(std::sin(2.0 * modules_test::kPi * freq * static_cast<double>(mN++) / kFs));
        mFormant.GestionFormant();
    }

    // Amplitude at the output of a sine of freq Hz, once the band has settled.
    double Gain(double freq)
    {
        // The first 100 blocks are thrown away so that the glide and the filter's onset stay out
        // of the measurement.
        for (int b = 0; b < 100; ++b)
            BlocSinus(freq);
        std::vector<float> y;
        for (int b = 0; b < 100; ++b)
        {
            BlocSinus(freq);
            // Each block is copied out at once because the next call writes to the same output
            // buffer.
            y.insert(y.end(), mSortie->data, mSortie->data + kTailleBloc);
        }
        return modules_test::Amplitude(y, freq, kFs);
    }

    // Overwrites the source with silence and runs 100 blocks. At 32 glide steps a block that is
    // 3200 steps, leaving about exp(-3200/22.05) of the distance, far below the 1e-12 tolerance
    // used by the callers.
    void AttendLesCoefficients()
    {
        mEntree.Remplit(0.0f);
        for (int b = 0; b < 100; ++b)
            mFormant.GestionFormant();
    }

    // Declared before mFormant so that it is destroyed after it: the formant gets only a raw
    // pointer and the fixture keeps ownership.
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CFormant mFormant;
    CSourceBloc mEntree;
    Buffer_Audio* mSortie = nullptr;
    long mN = 0;
};

struct CasBande
{
    float gainDb;
    // Linear amplitude ratio, 10^(gainDb/20): 12 dB gives 3.981 and -12 dB gives 0.2512.
    double attendu;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CasBande.
void PrintTo(const CasBande& c, std::ostream* os)
{
    *os << c.gainDb << " dB";
}

class CFormantBandeTest : public CFormantTest, public ::testing::WithParamInterface<CasBande>
{
};

TEST_P(CFormantBandeTest, ABandAtItsCentreFrequencyScalesBySetGain)
{
    // The last argument picks the band. The other three stay at their default 0 dB and pass the
    // signal unchanged, so the measured gain is that of band 0 alone.
    mFormant.set_freq(1000.0f, 0);
    mFormant.set_res(1.0f, 0);
    mFormant.set_gain(GetParam().gainDb, 0);
    // The tolerance is 2 % of the expected ratio, so it is as strict for a cut as for a boost.
    EXPECT_NEAR(Gain(1000.0), GetParam().attendu, 0.02 * GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(Gains, CFormantBandeTest,
                         ::testing::Values(CasBande{12.0f, 3.981}, CasBande{-12.0f, 0.2512}, CasBande{6.0f, 1.995},
                                           CasBande{0.0f, 1.0}));

TEST_F(CFormantTest, AtFrequenciesFarFromTheBandTheSignalPasses)
{
    mFormant.set_freq(1000.0f, 0);
    mFormant.set_res(4.0f, 0);
    mFormant.set_gain(12.0f, 0);
    EXPECT_NEAR(Gain(50.0), 1.0, 0.02);
}

struct CasVoyelle
{
    float modulation;
    float v;
    int voyelle;
};

void PrintTo(const CasVoyelle& c, std::ostream* os)
{
    *os << "input " << c.modulation;
}

class CFormantVoyelleTest : public CFormantTest, public ::testing::WithParamInterface<CasVoyelle>
{
};

TEST_P(CFormantVoyelleTest, VowelModulationLoadsTheVowelOfItsPosition)
{
    const CasVoyelle cas = GetParam();
    CSourceBloc voyelle(MINIMALE);
    voyelle.Remplit(cas.modulation);
    mFormant.set_voy_amount(1.0f, 0);
    mFormant.SetAdrBufferInput(CFormant::kEntreeModVoyelle, &voyelle.handle);
    // One block is enough, since the vowel is loaded while the block is processed. An input of 0
    // must load vowel 0 too, although set_voy(0, 0) on a fresh formant loads nothing.
    mFormant.GestionFormant();
    EXPECT_FLOAT_EQ(mFormant.GetVoyelleAppliquee(), cas.v);

    const float* f[] = {CFormant::sFormantF1, CFormant::sFormantF2, CFormant::sFormantF3, CFormant::sFormantF4};
    const float* g[] = {CFormant::sFormantG1, CFormant::sFormantG2, CFormant::sFormantG3, CFormant::sFormantG4};
    const float* r[] = {CFormant::sFormantR1, CFormant::sFormantR2, CFormant::sFormantR3, CFormant::sFormantR4};
    for (int b = 0; b < 4; ++b)
    {
        float fb = 0, gb = 0, rb = 0;
        mFormant.GetFilter(b, &fb, &gb, &rb);
        // Compared exactly, because the table entries must arrive in the band unaltered.
        EXPECT_EQ(fb, f[b][cas.voyelle]) << "band " << b;
        EXPECT_EQ(gb, g[b][cas.voyelle]) << "band " << b;
        EXPECT_EQ(rb, r[b][cas.voyelle]) << "band " << b;
        EXPECT_TRUE(mFormant.BandeAllumee(b));
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, CFormantVoyelleTest,
                         ::testing::Values(CasVoyelle{0.0f, 0.0f, 0}, CasVoyelle{0.5f, 0.25f, 1}, CasVoyelle{1.0f, 0.5f, 2},
                                           CasVoyelle{1.3f, 0.65f, 3}, CasVoyelle{1.98f, 0.99f, 4}, CasVoyelle{3.0f, 1.0f, 4},
                                           CasVoyelle{-2.0f, 0.0f, 0}));

TEST_F(CFormantTest, TheVowelTableHoldsItsFiveVowels)
{
    // Indexed by band, then frequency, gain and resonance, then vowel. A vowel is therefore read
    // down a column: the last one gives band 0 150 Hz, 18 dB and resonance 9.
    const float attendu[4][3][5] = {
        {{980, 410, 2430, 400, 150}, {18, 18, 15, 18, 18}, {6, 9.4f, 12, 9.4f, 9}},
        {{100, 580, 500, 1500, 460}, {-12, -6, -12, -9, -12}, {0.5f, 1.4f, 1.4f, 1.4f, 1.4f}},
        {{1500, 1200, 3700, 840, 1600}, {12, 11, 11, 11, 18}, {40, 20, 20, 20, 20}},
        {{2500, 2180, 5000, 2600, 2050}, {6, 5, 8, 8, 10}, {16, 20, 20, 20, 16}},
    };
    const float* tables[4][3] = {
        {CFormant::sFormantF1, CFormant::sFormantG1, CFormant::sFormantR1},
        {CFormant::sFormantF2, CFormant::sFormantG2, CFormant::sFormantR2},
        {CFormant::sFormantF3, CFormant::sFormantG3, CFormant::sFormantR3},
        {CFormant::sFormantF4, CFormant::sFormantG4, CFormant::sFormantR4},
    };
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 5; ++v)
                EXPECT_EQ(tables[b][k][v], attendu[b][k][v]) << b << " " << k << " " << v;
}

TEST_F(CFormantTest, SetVowelLoadsOnlyAChangedPosition)
{
    float f = 0, g = 0, r = 0;
    mFormant.set_voy(0, 0); // already 0
    mFormant.set_voy(-3, 0); // counts as 0
    mFormant.GetFilter(0, &f, &g, &r);
    // These are the defaults; had vowel 0 been loaded, the band would show 980 Hz and 18 dB.
    EXPECT_EQ(f, 100.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_FALSE(mFormant.BandeAllumee(0));

    // The argument is a position from 0 to 1 and not a table index: 1 selects the last vowel, and
    // band 3 changes along with band 0.
    mFormant.set_voy(1, 0);
    mFormant.GetFilter(0, &f, &g, &r);
    EXPECT_EQ(f, 150.0f);
    EXPECT_EQ(g, 18.0f);
    EXPECT_EQ(r, 9.0f);
    mFormant.GetFilter(3, &f, &g, &r);
    EXPECT_EQ(f, 2050.0f);

    mFormant.set_freq(333.0f, 0);
    mFormant.set_voy(1, 0); // unchanged: the band keeps its own setting
    mFormant.GetFilter(0, &f, &g, &r);
    EXPECT_EQ(f, 333.0f);
    mFormant.set_voy(0, 0);
    mFormant.GetFilter(0, &f, &g, &r);
    EXPECT_EQ(f, 980.0f);
}

TEST_F(CFormantTest, ABandSetToZeroGainSwitchesOffAfterOneMoreBlock)
{
    mFormant.set_freq(1000.0f, 1);
    mFormant.set_gain(12.0f, 1);
    // A non-zero gain switches the band on at once, before any block has run.
    EXPECT_TRUE(mFormant.BandeAllumee(1));
    BlocSinus(1000.0);
    EXPECT_TRUE(mFormant.BandeAllumee(1));
    mFormant.set_gain(0.0f, 1);
    EXPECT_TRUE(mFormant.BandeAllumee(1));
    BlocSinus(1000.0);
    EXPECT_FALSE(mFormant.BandeAllumee(1));
    // The band was still on when the previous block started, so only this later block is required
    // to match its input bit for bit.
    BlocSinus(1000.0);
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mSortie->data[i], mEntree.bloc[i]);
}

TEST_F(CFormantTest, ResonanceIsHeldAboveOneHundredth)
{
    mFormant.set_res(0.001f, 2);
    float f = 0, g = 0, r = 0;
    // Read back without running a block, so the limit has to be applied by the setter itself.
    mFormant.GetFilter(2, &f, &g, &r);
    EXPECT_EQ(r, 0.01f);
    mFormant.set_res(-5.0f, 2);
    mFormant.GetFilter(2, &f, &g, &r);
    EXPECT_EQ(r, 0.01f);
}

TEST_F(CFormantTest, WithoutAudioInputTheOutputBlockIsLeftAsItIs)
{
    mFormant.LibereAdrInput(CFormant::kEntreeAudio);
    // A non-zero ramp reveals both a cleared block and one filled with a constant. Band 0 is then
    // switched on to show that even an active band writes nothing without input.
    for (int i = 0; i < kTailleBloc; ++i)
        mSortie->data[i] = 7.0f + static_cast<float>(i);
    mFormant.set_gain(12.0f, 0);
    mFormant.GestionFormant();
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mSortie->data[i], 7.0f + static_cast<float>(i));
}

TEST_F(CFormantTest, ByDefaultEveryBandPassesTheInputUnchanged)
{
    mEntree.Remplit(0.25f);
    // One odd sample in a constant block exposes a shift or a sign change.
    mEntree.bloc[3] = -0.5f;
    mFormant.GestionFormant();
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mSortie->data[i], mEntree.bloc[i]);
}

struct CasModulation
{
    long entree;
    float valeur;
    float f, g, q; // the band's working settings, after holding
};

void PrintTo(const CasModulation& c, std::ostream* os)
{
    *os << "input " << c.entree << " at " << c.valeur;
}

class CFormantModulationTest : public CFormantTest, public ::testing::WithParamInterface<CasModulation>
{
};

TEST_P(CFormantModulationTest, ModulatedSettingsAreHeldToTheirRanges)
{
    const CasModulation cas = GetParam();
    CSourceBloc mod(MINIMALE);
    mod.Remplit(cas.valeur);
    // All three amounts are at full, but just one modulation input is connected, so the other two
    // settings must keep these base values. For example, a gain input of -0.5 takes 12 dB to 6 dB,
    // and 3.0 ends at the 30 dB limit.
    mFormant.set_freq(100.0f, 0);
    mFormant.set_gain(12.0f, 0);
    mFormant.set_res(1.0f, 0);
    mFormant.set_amount_FM(1.0f, 0);
    mFormant.set_amount_GM(1.0f, 0);
    mFormant.set_amount_RM(1.0f, 0);
    mFormant.SetAdrBufferInput(cas.entree, &mod.handle);
    AttendLesCoefficients();

    double attendu[5], courant[5];
    // The reference comes from the class's own formula, so this checks which settings reach it,
    // not the formula.
    CFormant::CalculeCoefficients(kFs, cas.f, cas.g, cas.q, attendu);
    mFormant.GetCoefficients(0, courant);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(courant[k], attendu[k], 1e-12) << k;
}

INSTANTIATE_TEST_SUITE_P(Bornes, CFormantModulationTest,
                         ::testing::Values(CasModulation{CFormant::kEntreeModFrequence, 1.0f, 20000.0f, 12.0f, 1.0f},
                                           CasModulation{CFormant::kEntreeModFrequence, -3.0f, 1.0f, 12.0f, 1.0f},
                                           CasModulation{CFormant::kEntreeModGain, 3.0f, 100.0f, 30.0f, 1.0f},
                                           CasModulation{CFormant::kEntreeModGain, -0.5f, 100.0f, 6.0f, 1.0f},
                                           CasModulation{CFormant::kEntreeModResonance, -1.0f, 100.0f, 12.0f, 0.01f},
                                           CasModulation{CFormant::kEntreeModResonance, 2.0f, 100.0f, 12.0f, 40.0f},
                                           CasModulation{CFormant::kEntreeModResonance, 0.25f, 100.0f, 12.0f, 11.0f}));

TEST_F(CFormantTest, CoefficientsGlideTowardANewSetting)
{
    mFormant.set_freq(1000.0f, 0);
    mFormant.set_gain(12.0f, 0);
    // The glide has to be at rest before the gain changes, otherwise the starting point would
    // itself be moving.
    AttendLesCoefficients();
    double avant[5], cible[5], apres[5];
    mFormant.GetCoefficients(0, avant);
    mFormant.set_gain(-12.0f, 0);
    mFormant.GestionFormant();
    mFormant.GetCoefficients(0, apres);
    // The resonance of 1.0 is the default, as this test never sets it.
    CFormant::CalculeCoefficients(kFs, 1000.0f, -12.0f, 1.0f, cible);
    // 32 steps of the 0.5 ms glide: about 76 % of the way
    const double fraction = (apres[0] - avant[0]) / (cible[0] - avant[0]);
    // 22.05 is 0.5 ms at 44100 Hz. Each step keeps exp(-1/22.05), about 0.956, of the remaining
    // distance, and one block makes 32 steps.
    EXPECT_NEAR(fraction, 1.0 - std::pow(std::exp(-1.0 / 22.05), 32.0), 1e-3);
}

TEST_F(CFormantTest, ARateChangeRecomputesTheCoefficients)
{
    mFormant.set_freq(1000.0f, 0);
    mFormant.set_gain(12.0f, 0);
    AttendLesCoefficients();
    // Frequency and gain are not set again, so they must survive the change and be recomputed for
    // the new rate.
    mFormant.ChgtFreq(48000.0f);
    AttendLesCoefficients();
    double attendu[5], courant[5];
    CFormant::CalculeCoefficients(48000.0f, 1000.0f, 12.0f, 1.0f, attendu);
    mFormant.GetCoefficients(0, courant);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(courant[k], attendu[k], 1e-12) << k;
}

TEST_F(CFormantTest, PeakingBandHasUnityGainAtDcAndBoostAtItsCentre)
{
    double c[5];
    CFormant::CalculeCoefficients(kFs, 1000.0f, 12.0f, 1.0f, c);
    // Gain at DC is the transfer function at z = 1: c[0] to c[2] form the numerator, and c[3] and
    // c[4] the denominator after its leading 1.
    EXPECT_NEAR((c[0] + c[1] + c[2]) / (1.0 + c[3] + c[4]), 1.0, 1e-9);
    CFormant::CalculeCoefficients(kFs, 1000.0f, 0.0f, 1.0f, c);
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[4], 0.0);
}

TEST_F(CFormantTest, RenderingAllocatesNothingAndDecaysToZeroWithoutSubnormals)
{
    mFormant.set_voy(1, 0); // four bands on, resonances up to 20
    {
        // BlocSinus is called directly because Gain grows a vector, which would be counted. The
        // count is read before the scope closes.
        testing_support::AllocationScope scope;
        for (int b = 0; b < 50; ++b)
            BlocSinus(700.0);
        EXPECT_EQ(scope.count(), 0u);
    }
    mEntree.Remplit(0.0f);
    modules_test::SansSousNormaux flags;
    // At 32 samples a block this is about 14.5 seconds of silence. The output must then be exactly
    // zero, since a recursive filter's tail could otherwise linger at tiny values.
    for (int b = 0; b < 20000; ++b)
        mFormant.GestionFormant();
    EXPECT_TRUE(flags.Propre());
    for (int i = 0; i < kTailleBloc; ++i)
        EXPECT_EQ(mSortie->data[i], 0.0f);
}

} // namespace
