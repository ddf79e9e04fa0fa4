/*
 * Measures CFiltrage from outside: ladder and state-variable responses, cutoff and resonance
 * limits, modulation paths, gain glides, stops, connections, decay and allocation. Most tests use
 * a rig that sets up one filter, starts it, fills a source block and calls Filtrage once per
 * block. Results come from three places: the output block, the filter's read-back methods, and the
 * work buffer, which keeps the summed audio and then the summed frequency modulation. Expected
 * levels are computed from formulas in the tests rather than from stored recordings. Rigs are
 * seldom reused between measurements, because filter states, glides and sine phase carry over from
 * block to block.
 */
#include "QuenvarLibAudio/Commun/CFiltrage.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

using namespace modules_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// One filter at a given rate, fed from a test-owned block, rendered block by block.
class CBancFiltre
{
public:
    // The start comes last on purpose: it makes the input gains jump to their amounts and seeds
    // the cutoff glide, so settings made before it apply from the first sample. With avecEntree
    // false no audio source is connected at all, which is a different case from a connected source
    // holding zeros.
    CBancFiltre(float freqEch, int type, int mode, float cutoff, float resonance, bool avecEntree = true)
        : mGarde(freqEch), mPool(NouveauPool()), mFreqEch(freqEch)
    {
        mFiltre.Init(freqEch, mPool.get());
        mFiltre.set_Type(type);
        mFiltre.SetFilterMode(mode);
        mFiltre.set_cutoff(cutoff);
        mFiltre.set_resonnance(resonance);
        if (avecEntree)
        {
            EXPECT_EQ(mFiltre.SetAdrBufferInput(CFiltrage::kEntreeAudio, &mAudio.handle, 7), 0);
            mFiltre.SetAmount(7, 1.0f, CFiltrage::kEntreeAudio);
        }
        mSortie = mFiltre.GetAdrOutput();
        mFiltre.set_etat(kEtatMarche);
    }

    // Renders blocks of a sine of amplitude `amplitude`; returns the output.
    std::vector<float> Sinus(double frequence, double secondes, float amplitude = 0.05f)
    {
        std::vector<float> sortie;
        // The duration is cut to whole blocks, so the returned signal can be up to one block
        // shorter than asked.
        const int blocs = static_cast<int>(secondes * mFreqEch / kTailleBloc);
        const double pas = 2.0 * kPi * frequence / mFreqEch;
        for (int b = 0; b < blocs; ++b)
        {
            for (float& s : mAudio.bloc)
            {
                s = amplitude * static_cast<float>(std::sin(mPhase));
                // The phase is a member, so a second call continues the sine without a click.
                mPhase += pas;
            }
            Bloc();
            sortie.insert(sortie.end(), mSortie->data, mSortie->data + kTailleBloc);
        }
        return sortie;
    }

    // Output over input level of a sine, measured over the second half.
    double Gain(double frequence, double secondes = 0.4)
    {
        const std::vector<float> s = Sinus(frequence, secondes);
        // The first half is skipped to let the filter settle. A sine of amplitude 0.05 has an RMS
        // of 0.05/sqrt(2), about 0.0354; such a small input keeps the ladder's tanh close to
        // linear, so a single gain figure makes sense.
        return Rms(s, s.size() / 2) / (0.05 / std::sqrt(2.0));
    }

    // Feeds zeros through the connected input, if there is one, and collects what the filter still
    // produces. The source block stays at zero afterwards.
    std::vector<float> Silence(double secondes)
    {
        std::vector<float> sortie;
        mAudio.Remplit(0.0f);
        const int blocs = static_cast<int>(secondes * mFreqEch / kTailleBloc);
        for (int b = 0; b < blocs; ++b)
        {
            Bloc();
            sortie.insert(sortie.end(), mSortie->data, mSortie->data + kTailleBloc);
        }
        return sortie;
    }

    void Bloc() { mFiltre.Filtrage(mWork); }

    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    // Inside the rig this member hides the global of the same name that the filter's Init writes.
    float mFreqEch;
    CFiltrage mFiltre;
    CSourceBloc mAudio;
    Buffer_Audio* mSortie = nullptr;
    // Filtrage leaves the audio sum in the first kTailleBloc entries and the frequency modulation,
    // in semitones, in the next kTailleBloc; several tests read them there.
    float mWork[256] = {};
    double mPhase = 0.0;
};

// Fourth-degree polynomial in the cutoff that multiplies the resonance in the ladder's feedback.
// Each type has one set of coefficients for 96 kHz and another for the remaining rates. For type 4
// at 44.1 kHz and 2000 Hz it gives 1.0003 + 0.0837 - 0.0078 + 0.0002, about 1.076.
double Compensation(int type, float freqEch, double f)
{
    struct { double c4, c3, c2, c1, c0; } c;
    if (type == 5)
        c = freqEch == 96000.0f ? decltype(c){1.6574e-20, -3.5894e-15, -1.9982e-10, 1.4763e-5, 1.0201}
                                : decltype(c){-4.3912e-18, 1.2845e-13, -3.0724e-9, 3.931e-5, 0.99808};
    else
        c = freqEch == 96000.0f ? decltype(c){-2.7246e-19, 9.5031e-15, -4.3173e-10, 1.8039e-5, 0.9995}
                                : decltype(c){-1.2589e-18, 2.0765e-14, -1.9622e-9, 4.1825e-5, 1.0003};
    return c.c4 * f * f * f * f + c.c3 * f * f * f + c.c2 * f * f + c.c1 * f + c.c0;
}

// --- ladder -----------------------------------------------------------------------

struct CasOscillation
{
    int type;
    float freqEch;
    float cutoff;
};

std::ostream& operator<<(std::ostream& os, const CasOscillation& c)
{
    return os << "type " << c.type << " at " << c.freqEch << " Hz, cutoff " << c.cutoff;
}

class FiltrageLadderOscillation : public ::testing::TestWithParam<CasOscillation>
{
};

TEST_P(FiltrageLadderOscillation, SelfOscillatesAtItsCutoff)
{
    const CasOscillation c = GetParam();
    // Resonance above 3.5 runs the ladder without input; the kick starts it.
    CBancFiltre banc(c.freqEch, c.type, CFiltrage::kPasseBas, c.cutoff, 4.5f, false);
    // One second is rendered and only the second half is measured, after the oscillation has built
    // up from the kick.
    const std::vector<float> s = banc.Silence(1.0);
    const double f = FrequenceParPassages(s, s.size() / 2, c.freqEch);
    EXPECT_NEAR(f / c.cutoff, 1.0, 0.02) << "oscillates at " << f << " Hz";
    // The level check tells a sustained oscillation from ringing that merely dies away at the
    // right frequency.
    EXPECT_GT(Rms(s, s.size() / 2), 0.3);
}

// The cutoffs stay below the ladder's limit at their rate, otherwise the oscillation would sit at
// the limit: at 32 kHz, type 5 is held at 19999 x 32000/44100, about 14512 Hz, above the 12000 Hz
// used here.
INSTANTIATE_TEST_SUITE_P(Rates, FiltrageLadderOscillation,
                         ::testing::Values(CasOscillation{4, 44100.0f, 110.0f}, CasOscillation{4, 44100.0f, 440.0f},
                                           CasOscillation{4, 44100.0f, 2000.0f}, CasOscillation{4, 44100.0f, 8000.0f},
                                           CasOscillation{4, 48000.0f, 1000.0f}, CasOscillation{4, 48000.0f, 12000.0f},
                                           CasOscillation{4, 96000.0f, 440.0f}, CasOscillation{4, 96000.0f, 12000.0f},
                                           CasOscillation{4, 32000.0f, 4000.0f}, CasOscillation{5, 44100.0f, 220.0f},
                                           CasOscillation{5, 44100.0f, 4000.0f}, CasOscillation{5, 48000.0f, 8000.0f},
                                           CasOscillation{5, 96000.0f, 1000.0f}, CasOscillation{5, 32000.0f, 12000.0f}));

struct CasPasseBande
{
    int type;
    float freqEch;
    float cutoff;
    float resonance;
};

std::ostream& operator<<(std::ostream& os, const CasPasseBande& c)
{
    return os << "type " << c.type << " at " << c.freqEch << " Hz, cutoff " << c.cutoff << ", resonance " << c.resonance;
}

class FiltrageLadderGain : public ::testing::TestWithParam<CasPasseBande>
{
};

// Below the cutoff the ladder passes 1.15 / (1 + r C(f)) (the decimator's taps sum
// to 1.15; type 5 adds a factor 1.7); two octaves above it, 24 dB per octave.
TEST_P(FiltrageLadderGain, PassBandAndStopBand)
{
    const CasPasseBande c = GetParam();
    // The filter never uses a resonance below 0.4, so a setting of 0 has to be predicted with 0.4.
    const double r = c.resonance > 0.4f ? c.resonance : 0.4;
    // For type 4 at 44.1 kHz, cutoff 2000 Hz and resonance 1, this is 1.15/(1 + 1.076), about
    // 0.554; at resonance 0 it is 1.15/(1 + 0.4 x 1.076), about 0.804.
    const double attendu = 1.15 * (c.type == 5 ? 1.7 : 1.0) / (1.0 + r * Compensation(c.type, c.freqEch, c.cutoff));
    {
        CBancFiltre banc(c.freqEch, c.type, CFiltrage::kPasseBas, c.cutoff, c.resonance);
        EXPECT_NEAR(banc.Gain(c.cutoff / 40.0), attendu, attendu * 0.01);
    }
    {
        CBancFiltre banc(c.freqEch, c.type, CFiltrage::kPasseBas, c.cutoff, c.resonance);
        // Two octaves at 24 dB make 48 dB, a factor of about 250, and the bound asks for 100.
        // Resonance lowers the pass-band gain used as reference, so the margin shrinks as it
        // rises.
        EXPECT_LT(banc.Gain(c.cutoff * 4.0), attendu * 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FiltrageLadderGain,
                         ::testing::Values(CasPasseBande{4, 44100.0f, 2000.0f, 0.0f}, CasPasseBande{4, 44100.0f, 2000.0f, 1.0f},
                                           CasPasseBande{4, 44100.0f, 800.0f, 2.0f}, CasPasseBande{4, 48000.0f, 2000.0f, 1.0f},
                                           CasPasseBande{4, 96000.0f, 2000.0f, 0.0f}, CasPasseBande{4, 96000.0f, 4000.0f, 1.0f},
                                           CasPasseBande{5, 44100.0f, 2000.0f, 0.0f}, CasPasseBande{5, 44100.0f, 1000.0f, 2.0f},
                                           CasPasseBande{5, 48000.0f, 2000.0f, 1.0f}, CasPasseBande{5, 96000.0f, 3000.0f, 1.0f}));

TEST(FiltrageLadder, TypeFiveOutputIsScaledBy17)
{
    // Same cutoff, same resonance: the gain ratio is 1.7 times the ratio of the two
    // feedback terms.
    CBancFiltre quatre(44100.0f, 4, CFiltrage::kPasseBas, 3000.0f, 1.0f);
    CBancFiltre cinq(44100.0f, 5, CFiltrage::kPasseBas, 3000.0f, 1.0f);
    const double g4 = quatre.Gain(60.0);
    const double g5 = cinq.Gain(60.0);
    // At 3000 Hz the two polynomials give about 1.109 and 1.091, so the ratio is 1.7 x
    // 2.109/2.091, about 1.714. The measurement at 60 Hz is far enough below the cutoff for the
    // ladder to be flat.
    const double attendu = 1.7 * (1.0 + Compensation(4, 44100.0f, 3000.0)) / (1.0 + Compensation(5, 44100.0f, 3000.0));
    EXPECT_NEAR(g5 / g4, attendu, 0.01);
}

struct CasLimite
{
    float freqEch;
    int type;
    // Whether the case expects coefficients computed once per block, which selects the higher
    // limit, or at every sample.
    bool parBloc;
    double limite;
};

std::ostream& operator<<(std::ostream& os, const CasLimite& c)
{
    return os << "type " << c.type << " at " << c.freqEch << " Hz" << (c.parBloc ? " per block" : " per sample");
}

class FiltrageLadderLimite : public ::testing::TestWithParam<CasLimite>
{
};

// The cutoff limit follows the rate below 44.1 kHz, so that the ladder keeps the
// normalised range it has at 44.1 kHz: each stage stays a non-overshooting
// one-pole and a pushed-up cutoff neither latches nor blows up.
TEST_P(FiltrageLadderLimite, CutoffLimitFollowsTheRate)
{
    const CasLimite c = GetParam();
    // A cutoff of 40000 Hz lies above every limit in the table, so the value in use is the limit
    // itself.
    CBancFiltre banc(c.freqEch, c.type, CFiltrage::kPasseBas, 40000.0f, 1.0f);
    CSourceBloc controle(MINIMALE);
    CSourceBloc audioRate(COMPLETE);
    // Type 4 needs both kinds of source to compute once per block; the type 5 cases expect the
    // per-block limit without any modulation.
    if (c.parBloc && c.type == 4)
    {
        // A block-rate and an audio-rate source together: coefficients once per block.
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &controle.handle, 1);
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &audioRate.handle, 2);
    }
    // The fixed seed gives the same noise in every run, so a failure can be reproduced.
    std::mt19937 alea(5);
    std::uniform_real_distribution<float> bruit(-0.5f, 0.5f);
    for (int b = 0; b < 200; ++b)
    {
        for (float& s : banc.mAudio.bloc)
            s = bruit(alea);
        banc.Bloc();
        for (int j = 0; j < kTailleBloc; ++j)
            ASSERT_TRUE(std::isfinite(banc.mSortie->data[j]));
    }
    EXPECT_NEAR(banc.mFiltre.CutoffUtilise(), c.limite, 0.01);
    EXPECT_NEAR(banc.mFiltre.LimiteLadder(!c.parBloc), c.limite, 0.01);
    EXPECT_GT(banc.mFiltre.GainLadder(), 0.0f);
    // The ratio must stay between 0 and 1, the range in which a one-pole moves toward its input
    // without passing it.
    EXPECT_LT(banc.mFiltre.GainLadder() / 40000.0f, 1.0f);
    // Resonance 1 is too low to oscillate, so after 0.2 s of zeros the output must be nearly gone;
    // a latched ladder would still hold a value.
    const std::vector<float> apres = banc.Silence(0.2);
    EXPECT_LT(std::fabs(apres.back()), 1e-4f);
}

// Below 44.1 kHz the limits scale with the rate: 22050 Hz halves 19000 to 9500 and 19999 to
// 9999.5. At 44.1 and 48 kHz they are the plain 19000 and 19999, and at 96 kHz they are 30000 for
// type 4 and 33000 for type 5.
INSTANTIATE_TEST_SUITE_P(Rates, FiltrageLadderLimite,
                         ::testing::Values(CasLimite{16000.0f, 4, false, 19000.0 * 16000.0 / 44100.0},
                                           CasLimite{22050.0f, 4, false, 9500.0}, CasLimite{22050.0f, 4, true, 19999.0 / 2.0},
                                           CasLimite{32000.0f, 4, false, 19000.0 * 32000.0 / 44100.0},
                                           CasLimite{32000.0f, 4, true, 19999.0 * 32000.0 / 44100.0},
                                           CasLimite{32000.0f, 5, true, 19999.0 * 32000.0 / 44100.0},
                                           CasLimite{22050.0f, 5, true, 19999.0 / 2.0}, CasLimite{44100.0f, 4, false, 19000.0},
                                           CasLimite{44100.0f, 4, true, 19999.0}, CasLimite{48000.0f, 4, false, 19000.0},
                                           CasLimite{48000.0f, 5, true, 19999.0}, CasLimite{96000.0f, 4, false, 30000.0},
                                           CasLimite{96000.0f, 4, true, 30000.0}, CasLimite{96000.0f, 5, true, 33000.0}));

// --- state-variable filter ---------------------------------------------------------

struct CasSV
{
    float freqEch;
    float cutoff;
};

std::ostream& operator<<(std::ostream& os, const CasSV& c)
{
    return os << c.freqEch << " Hz, cutoff " << c.cutoff;
}

class FiltrageEtatVariable : public ::testing::TestWithParam<CasSV>
{
};

TEST_P(FiltrageEtatVariable, ResponsesSitAtTheCutoffAtEveryRate)
{
    const CasSV c = GetParam();
    const float resonance = 3.0f;
    const double q = resonance * 0.25;
    // Resonance 3 gives q = 0.75, whose fourth root is about 0.9306, so the expected peak gain is
    // 1/(2 x 0.0694), about 7.2.
    const double gainCentre = 1.0 / (2.0 * (1.0 - std::pow(q, 0.25)));

    double meilleur = 0.0;
    double frequenceMeilleure = 0.0;
    // Scans 6 % either side of the cutoff in steps of 0.5 %, for example 940 to 1060 Hz in steps
    // of 5 Hz. Each point gets a new filter so that ringing from the previous one cannot raise its
    // level.
    for (int k = -12; k <= 12; ++k)
    {
        const double f = c.cutoff * (1.0 + 0.005 * k);
        CBancFiltre banc(c.freqEch, 4, CFiltrage::kPasseBande, c.cutoff, resonance);
        const double g = banc.Gain(f);
        if (g > meilleur)
        {
            meilleur = g;
            frequenceMeilleure = f;
        }
    }
    EXPECT_NEAR(frequenceMeilleure / c.cutoff, 1.0, 0.02) << "band-pass peaks at " << frequenceMeilleure;
    EXPECT_NEAR(meilleur, gainCentre, gainCentre * 0.03);

    CBancFiltre coupe(c.freqEch, 4, CFiltrage::kCoupeBande, c.cutoff, resonance);
    EXPECT_LT(coupe.Gain(c.cutoff), 0.05);
    CBancFiltre coupeLoin(c.freqEch, 4, CFiltrage::kCoupeBande, c.cutoff, resonance);
    EXPECT_NEAR(coupeLoin.Gain(c.cutoff / 8.0), 1.0, 0.03);

    // High-pass: 12 dB per octave below the cutoff, unity well above it.
    CBancFiltre hautBas(c.freqEch, 4, CFiltrage::kPasseHaut, c.cutoff, resonance);
    // Three octaves below the cutoff a 12 dB slope leaves (1/8)^2 = 1/64, checked within 10 %.
    EXPECT_NEAR(hautBas.Gain(c.cutoff / 8.0), 1.0 / 64.0, 0.1 / 64.0);
    CBancFiltre hautHaut(c.freqEch, 4, CFiltrage::kPasseHaut, c.cutoff, resonance);
    const double gHaut = hautHaut.Gain(c.cutoff * 3.0);
    // A second-order high-pass is still slightly above unity here: with little damping, the ideal
    // gain at three times the cutoff is about 9/(9 - 1) = 1.125.
    EXPECT_GT(gHaut, 1.0);
    EXPECT_LT(gHaut, 1.2);
}

INSTANTIATE_TEST_SUITE_P(Rates, FiltrageEtatVariable,
                         ::testing::Values(CasSV{44100.0f, 1000.0f}, CasSV{44100.0f, 5000.0f}, CasSV{48000.0f, 1000.0f},
                                           CasSV{48000.0f, 5000.0f}, CasSV{96000.0f, 1000.0f}, CasSV{96000.0f, 5000.0f}));

TEST(FiltrageEtatVariable, ResonanceIsLimitedInPlacePerMode)
{
    struct
    {
        int mode;
        float resonance;
        // The band-pass gain 1/(2(1 - q^0.25)) grows without bound as the resonance nears 4, where
        // q is 1; at 3.95 it is about 159. The notch may go up to 4, and the floor of 0.0001 also
        // catches negative settings.
        double stockee;
    } const cas[] = {{CFiltrage::kPasseHaut, 4.2f, 3.95}, {CFiltrage::kPasseBande, 4.2f, 3.95},
                     {CFiltrage::kCoupeBande, 4.2f, 4.0}, {CFiltrage::kPasseBande, 0.0f, 0.0001},
                     {CFiltrage::kPasseHaut, -1.0f, 0.0001}, {CFiltrage::kCoupeBande, 2.0f, 2.0}};
    for (const auto& c : cas)
    {
        CBancFiltre banc(44100.0f, 4, c.mode, 1000.0f, c.resonance);
        // The limit is applied while rendering and overwrites the stored resonance, so Resonance()
        // shows it only after a block. The setter alone would keep 4.2, being limited at 4.5.
        banc.Bloc();
        EXPECT_DOUBLE_EQ(banc.mFiltre.Resonance(), c.stockee) << "mode " << c.mode << " resonance " << c.resonance;
    }
}

TEST(FiltrageEtatVariable, CutoffIsHeldInsideTenTo19999AtEveryRate)
{
    for (float fs : {44100.0f, 96000.0f})
    {
        CBancFiltre haut(fs, 4, CFiltrage::kPasseBande, 25000.0f, 1.0f);
        haut.Bloc();
        EXPECT_DOUBLE_EQ(haut.mFiltre.CutoffUtilise(), 19999.0);
        // The setter accepts 6 Hz, its own minimum, and rendering then raises the value in use to
        // 10. The upper limit stays at 19999 even at 96 kHz, unlike the ladder's.
        CBancFiltre bas(fs, 4, CFiltrage::kPasseBande, 6.0f, 1.0f);
        bas.Bloc();
        EXPECT_DOUBLE_EQ(bas.mFiltre.CutoffUtilise(), 10.0);
    }
}

// --- block behaviour, settings and connections ---------------------------------------

TEST(FiltrageBloc, SettersClampTheirValues)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    CFiltrage f;
    f.Init(44100.0f, pool.get());
    f.set_cutoff(2.0f);
    EXPECT_DOUBLE_EQ(f.Cutoff(), 6.0);
    f.set_resonnance(5.0f);
    EXPECT_DOUBLE_EQ(f.Resonance(), 4.5);
    f.set_resonnance(2.0f);
    EXPECT_DOUBLE_EQ(f.Resonance(), 2.0);
}

TEST(FiltrageBloc, InitStoresTheRateInTheSharedGlobals)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    CFiltrage f;
    // The rate is global, so Init or ChgtFreq on one filter changes it for all code that reads
    // these variables.
    f.Init(48000.0f, pool.get());
    EXPECT_FLOAT_EQ(mFreqEch, 48000.0f);
    EXPECT_FLOAT_EQ(mFreqEchKilo, 48.0f);
    EXPECT_FLOAT_EQ(mUnSurFreqEch, 1.0f / 48000.0f);
    f.ChgtFreq(96000.0f);
    EXPECT_FLOAT_EQ(mFreqEch, 96000.0f);
    EXPECT_FLOAT_EQ(mFreqEchKilo, 96.0f);
}

TEST(FiltrageBloc, WithoutInputItRunsOnlyAboveResonance35)
{
    // Exactly 3.5 is still silent, since the ladder must be above that value to run without input.
    // The marker 9 shows that zeros are really written instead of the block being left alone.
    CBancFiltre silencieux(44100.0f, 4, CFiltrage::kPasseBas, 1000.0f, 3.5f, false);
    for (int j = 0; j < kTailleBloc; ++j)
        silencieux.mSortie->data[j] = 9.0f;
    silencieux.Bloc();
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(silencieux.mSortie->data[j], 0.0f);
    EXPECT_DOUBLE_EQ(silencieux.mFiltre.Kick(), 0.0); // the ladder did not run

    CBancFiltre actif(44100.0f, 4, CFiltrage::kPasseBas, 1000.0f, 3.6f, false);
    actif.Bloc();
    // The kick is 0.00005 times the fourth power of the resonance, about 0.0084 here. The expected
    // value starts from 3.6f because the float differs from the double 3.6 by more than this
    // comparison allows.
    EXPECT_DOUBLE_EQ(actif.mFiltre.Kick(), 0.00005 * std::pow(static_cast<double>(3.6f), 4.0));
    EXPECT_NE(actif.mSortie->data[kTailleBloc - 1], 0.0f);
}

TEST(FiltrageBloc, KickAtResonanceFourOffsetsTheInputBy0032)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBas, 1000.0f, 4.0f);
    banc.Bloc();
    EXPECT_DOUBLE_EQ(banc.mFiltre.ResonanceUtilisee(), 4.0);
    // 4 to the fourth is 256, and 256 x 0.00005 = 0.0128; at 2.9 there is no kick at all.
    EXPECT_NEAR(banc.mFiltre.Kick(), 0.0128, 1e-12);
    EXPECT_NEAR(2.5 * banc.mFiltre.Kick(), 0.032, 1e-12);

    CBancFiltre sans(44100.0f, 4, CFiltrage::kPasseBas, 1000.0f, 2.9f);
    sans.Bloc();
    EXPECT_DOUBLE_EQ(sans.mFiltre.Kick(), 0.0);
}

TEST(FiltrageBloc, ResonanceModulationAddsFourTimesItsSumAndHasAFloor)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBas, 1000.0f, 1.0f);
    CSourceBloc mod(MINIMALE);
    ASSERT_EQ(banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeResonance, &mod.handle, 3), 0);
    banc.mFiltre.SetAmount(3, 0.5f, CFiltrage::kEntreeResonance);
    mod.Remplit(0.25f);
    banc.Bloc();
    // 1 + 4 x 0.5 x 0.25 = 1.5. With the source at -2 the same sum is 1 - 4 = -3, which is raised
    // to the floor of 0.4.
    EXPECT_DOUBLE_EQ(banc.mFiltre.ResonanceUtilisee(), 1.5);
    mod.Remplit(-2.0f);
    banc.Bloc();
    EXPECT_DOUBLE_EQ(banc.mFiltre.ResonanceUtilisee(), 0.4);
}

TEST(FiltrageBloc, StoppedFilterKeepsItsLastBlock)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBas, 1000.0f, 1.0f);
    banc.mAudio.Remplit(0.5f);
    banc.Bloc();
    banc.Bloc();
    std::vector<float> avant(banc.mSortie->data, banc.mSortie->data + kTailleBloc);
    banc.mFiltre.set_etat(kEtatArret);
    banc.mAudio.Remplit(-0.7f);
    banc.Bloc();
    // A stopped filter returns without touching its output, so anything reading that block keeps
    // getting the last rendered samples, not silence.
    EXPECT_EQ(std::vector<float>(banc.mSortie->data, banc.mSortie->data + kTailleBloc), avant);
}

TEST(FiltrageBloc, TypeNeverSetWritesNothingInModeZero)
{
    CBancFiltre banc(44100.0f, 0, CFiltrage::kPasseBas, 1000.0f, 1.0f);
    // The marker must survive although an input is connected: with no ladder type chosen, low-pass
    // mode neither filters nor clears the block.
    for (int j = 0; j < kTailleBloc; ++j)
        banc.mSortie->data[j] = 3.0f;
    banc.mAudio.Remplit(0.5f);
    banc.Bloc();
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(banc.mSortie->data[j], 3.0f);
}

TEST(FiltrageBloc, ConnectionsAreRefusedBeyondCapacity)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    CFiltrage f;
    f.Init(44100.0f, pool.get());
    CSourceBloc s;
    struct
    {
        int input;
        int capacite;
    } const cas[] = {{CFiltrage::kEntreeFrequence, 11}, {CFiltrage::kEntreeResonance, 9}, {CFiltrage::kEntreeAudio, 4}};
    for (const auto& c : cas)
    {
        for (int i = 0; i < c.capacite; ++i)
            EXPECT_EQ(f.SetAdrBufferInput(c.input, &s.handle, 100 + i), 0);
        // The entry past the capacity is refused with 1 and must leave the count as it was.
        EXPECT_EQ(f.SetAdrBufferInput(c.input, &s.handle, 999), 1);
        EXPECT_EQ(f.NbEntrees(c.input), c.capacite);
    }
    // There are three inputs, so indices on either side of them are refused too.
    EXPECT_EQ(f.SetAdrBufferInput(3, &s.handle, 1), 1);
    EXPECT_EQ(f.SetAdrBufferInput(-1, &s.handle, 1), 1);
}

TEST(FiltrageBloc, ReleasingAnIdRemovesEveryEntryWithIt)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f, false);
    CSourceBloc a, b, c;
    a.Remplit(1.0f);
    b.Remplit(10.0f);
    c.Remplit(100.0f);
    banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeAudio, &a.handle, 1);
    banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeAudio, &b.handle, 2);
    banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeAudio, &c.handle, 1);
    banc.mFiltre.SetAmount(1, 1.0f, CFiltrage::kEntreeAudio);
    banc.mFiltre.SetAmount(2, 1.0f, CFiltrage::kEntreeAudio);
    // Restarting makes the gains jump to the amounts just set; otherwise they would glide there
    // and the first sample would not be the full sum 1 + 10 + 100.
    banc.mFiltre.set_etat(kEtatArret);
    banc.mFiltre.set_etat(kEtatMarche);
    banc.Bloc();
    EXPECT_FLOAT_EQ(banc.mWork[0], 111.0f);
    banc.mFiltre.LibereAdrInput(CFiltrage::kEntreeAudio, 1);
    EXPECT_EQ(banc.mFiltre.NbEntrees(CFiltrage::kEntreeAudio), 1);
    banc.Bloc();
    // The remaining source must keep its own settled gain when the entries around it are removed,
    // so 10 appears at once.
    EXPECT_FLOAT_EQ(banc.mWork[0], 10.0f);
}

TEST(FiltrageBloc, InputGainsJumpAtStartAndGlideAfterwards)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
    banc.mAudio.Remplit(1.0f);
    banc.Bloc();
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_FLOAT_EQ(banc.mWork[j], 1.0f); // jumped to the amount at the start
    banc.mFiltre.SetAmount(7, 0.0f, CFiltrage::kEntreeAudio);
    banc.Bloc();
    // The gain glides sample by sample with a 40 ms time constant, 1764 samples at 44.1 kHz. The
    // step is taken before the sample is scaled, so sample j has already made j + 1 steps.
    const double k = 1.0 - std::exp(-1.0 / (40.0 * 44.1));
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mWork[j], std::pow(1.0 - k, j + 1), 1e-5);
}

TEST(FiltrageBloc, CutoffGlidesPerBlockWithA100MsTimeConstant)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
    // Drift is switched off, as in the modulation test below, so that only the glide or the
    // modulation moves the cutoff.
    banc.mFiltre.Bruit(0.0f, 0.0f);
    banc.Bloc();
    EXPECT_DOUBLE_EQ(banc.mFiltre.CutoffLisse(), 1000.0);
    banc.mFiltre.set_cutoff(2000.0f);
    // One step covers a block of 32 samples: k is about 0.0072, and after 50 blocks the glide from
    // 1000 to 2000 Hz has reached about 1304 Hz. The cast to float keeps the expected coefficient
    // at single precision.
    const double k = static_cast<float>(1.0 - std::exp(-32.0 / (100.0 * 44.1)));
    for (int n = 1; n <= 50; ++n)
    {
        banc.Bloc();
        EXPECT_NEAR(banc.mFiltre.CutoffLisse(), 2000.0 - 1000.0 * std::pow(1.0 - k, n), 0.01);
    }
    // A voice start re-seeds the glide at tune x cutoff.
    banc.mFiltre.set_tune(0.5f);
    banc.mFiltre.set_etat(kEtatArret);
    banc.mFiltre.set_etat(kEtatMarche);
    // 0.5 x 2000 = 1000: the restart drops the unfinished glide and takes the new target directly.
    EXPECT_DOUBLE_EQ(banc.mFiltre.CutoffLisse(), 1000.0);
}

TEST(FiltrageBloc, ModulationInSemitonesMovesTheCutoffInUse)
{
    struct
    {
        float semitones;
        // 12 semitones double or halve the cutoff. The sum is held at -120, so -200 gives the same
        // ratio, about 1/1024; both would put 1000 Hz near 1 Hz, and the state-variable floor
        // makes that 10 Hz.
        double rapport;
    } const cas[] = {{0.0f, 1.0}, {12.0f, std::pow(1.059463, 12.0)}, {-12.0f, std::pow(1.059463, -12.0)},
                     {-120.0f, std::pow(1.059463, -120.0)}, {-200.0f, std::pow(1.059463, -120.0)}};
    for (const auto& c : cas)
    {
        CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
        banc.mFiltre.Bruit(0.0f, 0.0f);
        CSourceBloc mod(MINIMALE);
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mod.handle, 4);
        banc.mFiltre.SetAmount(4, 1.0f, CFiltrage::kEntreeFrequence);
        mod.Remplit(c.semitones);
        for (int b = 0; b < 40; ++b) // the block-rate sum glides per sample (22 samples)
            banc.Bloc();
        // The glided sum approaches a negative target from above, where the shared
        // semitone lookup extrapolates from the next segment (within 0.4 %).
        const double attendu = std::max(10.0, 1000.0 * c.rapport);
        EXPECT_NEAR(banc.mFiltre.CutoffUtilise(), attendu, attendu * (c.semitones < 0.0f ? 0.004 : 1e-5)) << c.semitones;
    }
}

TEST(FiltrageBloc, BlockRateModulationGlidesPerSampleAndCalculTwoAddsAHalf)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
    CSourceBloc mod(MINIMALE, 2);
    banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mod.handle, 4);
    banc.mFiltre.SetAmount(4, 2.0f, CFiltrage::kEntreeFrequence);
    mod.Remplit(1.0f); // 2 x 1 + 2 x 0.5 = 3 semitones
    banc.Bloc();
    const double k = 1.0 - std::exp(-1.0 / 22.0);
    // The sum starts at 0 and closes about 4.4 % of the gap per sample, so the first value is
    // about 0.13 of the 3 semitones.
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mWork[kTailleBloc + j], 3.0 * (1.0 - std::pow(1.0 - k, j + 1)), 1e-5);
    EXPECT_EQ(banc.mFiltre.FlagBloc(), 1);
    EXPECT_EQ(banc.mFiltre.FlagAudio(), 0);
}

TEST(FiltrageBloc, AudioRateModulationIsAddedSampleBySample)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
    CSourceBloc mod(COMPLETE);
    banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mod.handle, 4);
    banc.mFiltre.SetAmount(4, 0.5f, CFiltrage::kEntreeFrequence);
    for (int j = 0; j < kTailleBloc; ++j)
        mod.bloc[j] = static_cast<float>(j);
    banc.Bloc();
    // A full block is multiplied by its amount with no glide, so sample 3 is exactly 1.5.
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_FLOAT_EQ(banc.mWork[kTailleBloc + j], 0.5f * j);
    EXPECT_EQ(banc.mFiltre.FlagAudio(), 1);
}

TEST(FiltrageBloc, LadderCoefficientsPerBlockOnlyWithBlockAndAudioRateSources)
{
    // Per sample (no modulation) the type-4 ladder is limited to 19000 Hz; with a
    // block-rate and an audio-rate source it computes once per block up to 19999 Hz.
    CBancFiltre parEchantillon(44100.0f, 4, CFiltrage::kPasseBas, 30000.0f, 1.0f);
    // 30000 Hz is above both limits, so the cutoff in use reveals which of the two ways of
    // computing the coefficients ran.
    parEchantillon.Bloc();
    EXPECT_DOUBLE_EQ(parEchantillon.mFiltre.CutoffUtilise(), 19000.0);

    CBancFiltre parBloc(44100.0f, 4, CFiltrage::kPasseBas, 30000.0f, 1.0f);
    CSourceBloc controle(MINIMALE), audio(COMPLETE);
    parBloc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &controle.handle, 1);
    parBloc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &audio.handle, 2);
    parBloc.Bloc();
    EXPECT_DOUBLE_EQ(parBloc.mFiltre.CutoffUtilise(), 19999.0);

    // A not-declared source (a filter's own output) clears the block-rate flag again.
    CSourceBloc nonDeclaree(NON_DECLAREE);
    parBloc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &nonDeclaree.handle, 3);
    parBloc.Bloc();
    EXPECT_EQ(parBloc.mFiltre.FlagBloc(), 0);
    EXPECT_DOUBLE_EQ(parBloc.mFiltre.CutoffUtilise(), 19000.0);
}

TEST(FiltrageBloc, NotDeclaredModulationIsDecimatedAndOffsetByHalfItsAmount)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
    CSourceBloc mod(NON_DECLAREE);
    banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mod.handle, 4);
    banc.mFiltre.SetAmount(4, 2.0f, CFiltrage::kEntreeFrequence);
    mod.Remplit(1.0f);
    // The first block still mixes the ones with the decimator's empty history, so only the second
    // is checked: 2 x 1.15 + 1 = 3.3.
    banc.Bloc();
    banc.Bloc();
    // Settled: the taps sum to 1.15, plus 0.5 x amount; no block-rate sum (glide state 0).
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mWork[kTailleBloc + j], 2.0 * 1.15 + 1.0, 1e-5);
}

TEST(FiltrageBloc, DriftMovesTheCutoffByAtMostItsAmount)
{
    CBancFiltre banc(44100.0f, 4, CFiltrage::kPasseBande, 1000.0f, 1.0f);
    banc.mFiltre.Bruit(0.1f, 0.5f);
    double mini = 1e9, maxi = 0.0;
    for (int b = 0; b < 500; ++b)
    {
        banc.Bloc();
        mini = std::min(mini, banc.mFiltre.CutoffUtilise());
        maxi = std::max(maxi, banc.mFiltre.CutoffUtilise());
    }
    // A drift of 0.1 allows 10 % either way, 900 to 1100 Hz, with 0.1 % more for rounding. The
    // minimum spread of 20 Hz makes sure the drift is not simply off.
    EXPECT_GE(mini, 900.0 * 0.999);
    EXPECT_LE(maxi, 1100.0 * 1.001);
    EXPECT_GT(maxi - mini, 20.0);
}

// --- denormals and allocation ---------------------------------------------------------

struct CasDecroissance
{
    int type;
    int mode;
    float cutoff;
};

std::ostream& operator<<(std::ostream& os, const CasDecroissance& c)
{
    return os << "type " << c.type << " mode " << c.mode << " cutoff " << c.cutoff;
}

class FiltrageDecroissance : public ::testing::TestWithParam<CasDecroissance>
{
};

TEST_P(FiltrageDecroissance, StatesDecayToZeroWithoutSubnormals)
{
    const CasDecroissance c = GetParam();
    CBancFiltre banc(44100.0f, c.type, c.mode, c.cutoff, 1.0f);
    banc.mAudio.Remplit(0.0f);
    banc.mAudio.bloc[0] = 1.0f;
    banc.Bloc();
    // The block is read again at every call, so the pulse has to be cleared or it would repeat
    // once per block.
    banc.mAudio.bloc[0] = 0.0f;
    double etats[CFiltrage::kNbEtats];
    for (int b = 0; b < 44100 * 4 / kTailleBloc; ++b)
    {
        banc.Bloc();
        for (int j = 0; j < kTailleBloc; ++j)
            ASSERT_FALSE(EstSubnormal(banc.mSortie->data[j])) << "block " << b;
        // States and output are checked after every block, because a subnormal can appear on the
        // way down and be gone by the end.
        banc.mFiltre.EtatsRecursifs(etats);
        for (double e : etats)
            ASSERT_FALSE(EstSubnormal(e)) << "block " << b;
    }
    banc.mFiltre.EtatsRecursifs(etats);
    if (c.mode == CFiltrage::kPasseBas)
    {
        // The ladder's stages stop moving once their tanh no longer resolves them
        // (about 1e-11): no further decay, nothing subnormal.
        for (int i = 0; i < 6; ++i)
            EXPECT_LT(std::fabs(etats[i]), 1e-9) << "state " << i;
    }
    else
    {
        // Entries 0 to 5 belong to the ladder and 6 to 10 to the state-variable filter; the latter
        // must reach exact zero, and so must its output.
        for (int i = 6; i < 11; ++i)
            EXPECT_EQ(etats[i], 0.0) << "state " << i;
        for (int j = 0; j < kTailleBloc; ++j)
            EXPECT_EQ(banc.mSortie->data[j], 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FiltrageDecroissance,
                         ::testing::Values(CasDecroissance{4, CFiltrage::kPasseBas, 500.0f},
                                           CasDecroissance{5, CFiltrage::kPasseBas, 3000.0f},
                                           CasDecroissance{4, CFiltrage::kPasseHaut, 1000.0f},
                                           CasDecroissance{4, CFiltrage::kPasseBande, 200.0f},
                                           CasDecroissance{4, CFiltrage::kCoupeBande, 5000.0f}));

TEST(FiltrageBloc, RenderingAllocatesNothing)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        CBancFiltre banc(48000.0f, 4, mode, 1500.0f, 2.0f);
        CSourceBloc controle(MINIMALE), audio(COMPLETE), nonDeclaree(NON_DECLAREE), res(MINIMALE);
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &controle.handle, 1);
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &audio.handle, 2);
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &nonDeclaree.handle, 3);
        banc.mFiltre.SetAdrBufferInput(CFiltrage::kEntreeResonance, &res.handle, 4);
        // Counting starts once all four sources are connected, so setup may allocate. The blocks
        // are filled by hand because Sinus would grow a vector inside the counted part.
        testing_support::AllocationScope scope;
        for (int b = 0; b < 100; ++b)
        {
            for (int j = 0; j < kTailleBloc; ++j)
                banc.mAudio.bloc[j] = audio.bloc[j] = nonDeclaree.bloc[j] = 0.1f * static_cast<float>(j % 7);
            banc.Bloc();
        }
        EXPECT_EQ(scope.count(), 0u) << "mode " << mode;
    }
}

} // namespace
