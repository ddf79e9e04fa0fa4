/*
 * Checks a table of 128-sample waves and the oscillator that reads it, mostly by recomputing the
 * expected output sample by sample. The table tests go straight to the data through Onde; the
 * oscillator tests go through the fixture, whose Prepare sets the rate, connects an output and
 * starts the voice, after which each Synthese call refills the same output block. The reference
 * phase starts at 0 and runs backwards, so the tests must follow it from the first block without
 * skipping one. The sample rate is global state shared between tests, and the fixture puts it back
 * afterwards.
 */
#include "QuenvarLibAudio/Commun/COscillateurTable.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/TableOscillateurVN.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include "AnalyseSignal.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// No range check: w must be a valid wave index, and callers read 128 entries from the returned
// pointer.
const float* Onde(int w) { return _sTableOscillateurVN + w * kTailleOndeVN; }

// --- the table ------------------------------------------------------------------------

TEST(TableOscillateurVNTest, TellingWavesAreExact)
{
    for (int k = 0; k < 128; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(Onde(0)[k], std::cos(2.0 * M_PI * k / 128.0), 1e-7);
        // Exact equality is fair here because k / 64 has an exact float value. The ramp climbs to
        // 63/64 = 0.984, drops to -1 at entry 64 and ends at -1/64 = -0.016.
        EXPECT_EQ(Onde(1)[k], k < 64 ? k / 64.0f : (k - 128) / 64.0f);
        EXPECT_EQ(Onde(2)[k], k < 64 ? 1.0f : -1.0f);
        EXPECT_EQ(Onde(94)[k], 0.0f);
    }
    EXPECT_EQ(Onde(0)[0], 1.0f);
    EXPECT_EQ(Onde(0)[64], -1.0f);
    EXPECT_EQ(Onde(1)[0], 0.0f);
    EXPECT_NEAR(Onde(1)[63], 0.98f, 0.005f);
    EXPECT_EQ(Onde(1)[64], -1.0f);
    EXPECT_NEAR(Onde(1)[127], -0.02f, 0.005f);
}

TEST(TableOscillateurVNTest, AuthoredWavesAreNormalisedDistinctAndRepeated)
{
    // Waves 0 to 2 and 94 have their own exact checks and could not all pass these: the ramp of
    // wave 1 sums to -1, a mean of -1/128, and wave 94 has no peak at all.
    for (int w = 3; w <= 93; ++w)
    {
        SCOPED_TRACE(w);
        double crete = 0.0;
        double moyenne = 0.0;
        for (int k = 0; k < 128; ++k)
        {
            crete = std::fmax(crete, std::fabs(Onde(w)[k]));
            moyenne += Onde(w)[k];
        }
        EXPECT_NEAR(crete, 1.0, 1e-6);
        EXPECT_NEAR(moyenne / 128.0, 0.0, 1e-6);
        // Comparing with every lower index, 0 to 2 included, covers each pair once. One entry
        // differing by more than 0.01 is enough to count as distinct.
        for (int autre = 0; autre < w; ++autre)
        {
            double ecart = 0.0;
            for (int k = 0; k < 128; ++k)
                ecart = std::fmax(ecart, std::fabs(Onde(w)[k] - Onde(autre)[k]));
            EXPECT_GT(ecart, 0.01) << "same as wave " << autre;
        }
    }
    for (int w = 96; w < 128; ++w)
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ(Onde(w)[k], Onde(w - 96)[k]) << w << " " << k;
}

TEST(TableOscillateurVNTest, BandLimitedFamiliesGrowBrighter)
{
    // Brightness (power-weighted mean harmonic) of waves 3-10 (saw) and 11-18 (square) rises with their harmonics.
    auto Centroide = [](int w) {
        double somme = 0.0, poids = 0.0;
        // One DFT bin per harmonic, leaving out the mean (n = 0) and the half-rate bin (n = 64).
        // The bins are not scaled, since a common factor cancels in somme / poids.
        for (int n = 1; n < 64; ++n)
        {
            std::complex<double> c = 0.0;
            for (int k = 0; k < 128; ++k)
                c += static_cast<double>(Onde(w)[k]) * std::polar(1.0, -2.0 * M_PI * n * k / 128.0);
            somme += n * std::norm(c);
            poids += std::norm(c);
        }
        return somme / poids;
    };
    // Each family has eight waves, and the first has no predecessor to beat: 4 is compared with 3
    // and 12 with 11, but never 11 with 10.
    for (int debut : {3, 11})
        for (int w = debut + 1; w < debut + 8; ++w)
            EXPECT_GT(Centroide(w), Centroide(w - 1)) << w;
}

// --- the oscillator ---------------------------------------------------------------------

class OscillateurTableTest : public ::testing::Test
{
protected:
    // Prepare changes the global rate, so without this a test run at 192000 Hz would leak its rate
    // into the next one.
    void TearDown() override { SetFreqEchGlobale(44100.0f); }

    // With derive false, Bruit(0, 0) is called so that the pitch stays exactly at f and a test can
    // predict the phase. Tests that pass true must allow a tolerance or check bounds only.
    Buffer_Audio* Prepare(COscillateurTable& o, float fs, float f, float largeur, bool derive = false)
    {
        // The rate comes first because ChgtFreq derives the glide coefficient from it.
        SetFreqEchGlobale(fs);
        o.Init(1, mPool.get());
        o.ChgtFreq();
        if (!derive)
            o.Bruit(0.0f, 0.0f);
        o.SetWidth(largeur);
        o.SetFreq(f, 0);
        Buffer_Audio* sortie = o.GetAdrOutput();
        // Started last: leaving the stopped state snaps the smoothed frequency to the one given to
        // SetFreq, so the first block already plays at f instead of gliding towards it.
        o.Actif(kEtatMarche);
        return sortie;
    }

    // Each block is copied out before the next Synthese overwrites it.
    static std::vector<float> Rendu(COscillateurTable& o, const Buffer_Audio* sortie, int nbBlocs)
    {
        std::vector<float> y;
        for (int i = 0; i < nbBlocs; ++i)
        {
            o.Synthese();
            y.insert(y.end(), sortie->data, sortie->data + kTailleBloc);
        }
        return y;
    }

    // As a fixture member the pool outlives the oscillators, which are local to the test bodies
    // and hold buffers from it.
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
};

// Reference reading of wave w at a phase for a playing frequency F.
float Lecture(int w, float phase, float F)
{
    const float* W = Onde(w);
    // Quadratic spline over three entries spaced m apart, with weights that sum to 1. For phase
    // 10.5 at 700 Hz, m = 4: phase / 4 = 2.625, so u = 8, v = 12, v2 = 16 and t = 0.625, giving
    // weights 0.070, 0.734 and 0.195.
    if (F >= 258.0f)
    {
        const int m = F < 344.0f ? 1 : (F < 688.0f ? 2 : 4);
        float t = phase / static_cast<float>(m);
        const int u = m * static_cast<int>(t);
        t -= static_cast<float>(static_cast<int>(t));
        // The wrap joins the end of the wave to its start: with m = 4 and u = 124, v is 0 and v2
        // is 4.
        const int v = (u + m) % 128;
        const int v2 = (v + m) % 128;
        return 0.5f * (1 - t) * (1 - t) * W[u] + (0.5f + t - t * t) * W[v] + 0.5f * t * t * W[v2];
    }
    // The phase must lie in [0, 128), as o indexes the wave directly.
    const int o = static_cast<int>(phase);
    const int o2 = (o + 1) % 128;
    float t = phase - static_cast<float>(o);
    // Across a jump larger than 0.8, the middle of the interval is pulled to the nearer end, so t
    // = 0.3 reads as 0.1 and t = 0.7 as 0.9. Smaller steps keep the full cross-fade.
    if (F < 128.0f && std::fabs(W[o] - W[o2]) > 0.8f && t > 0.1f && t < 0.9f)
        t = t > 0.5f ? 0.9f : 0.1f;
    const double c = std::cos(static_cast<double>(t * 1.5707963f));
    const double s = std::sin(static_cast<double>(t * 1.5707963f));
    return static_cast<float>(W[o] * c * c + W[o2] * s * s);
}

TEST_F(OscillateurTableTest, InterpolationRegimesFollowTheFrequency)
{
    struct Cas
    {
        float F;
        float largeur;
        int onde;
    };
    const Cas cas[] = {
        {100.0f, 0.03f, 2},  // square below 128 Hz: edges stay steep
        {200.0f, 0.03f, 2},  // square, plain cos^2 cross-fade
        {257.0f, 0.5f, 47},  // cos^2 cross-fade
        {258.0f, 0.5f, 47},  // spline, every sample
        {400.0f, 0.0f, 0},   // spline, every 2nd sample
        {700.0f, 0.02f, 1},  // spline, every 4th sample
        {3000.0f, 0.7f, 66}, // spline, every 4th sample
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(testing::Message() << c.F << " Hz, wave " << c.onde);
        // Guards the table above: if the mapping from width to wave changed, the comparison below
        // would use the wrong wave.
        ASSERT_EQ(COscillateurTable::OndePourLargeur(c.largeur), c.onde);
        COscillateurTable o;
        Buffer_Audio* sortie = Prepare(o, 44100.0f, c.F, c.largeur);
        // Table entries advanced per sample: about 0.29 at 100 Hz and 8.7 at 3000 Hz.
        const float increment = 128.0f * c.F / 44100.0f;
        float phase = 0.0f;
        for (int b = 0; b < 20; ++b)
        {
            o.Synthese();
            for (int j = 0; j < kTailleBloc; ++j)
            {
                // The phase moves before the read and moves downwards, so at 100 Hz the first
                // sample is taken near 127.71, not at 0.
                phase -= increment;
                if (phase < 0.0f)
                    phase += 128.0f * std::ceil(-phase / 128.0f);
                ASSERT_NEAR(sortie->data[j], Lecture(c.onde, phase, c.F), 1e-5f) << "block " << b << " sample " << j;
            }
        }
        // Also compares the oscillator's own phase, so a drift too small to show in the samples is
        // still bounded.
        EXPECT_NEAR(o.GetPhase(), phase, 1e-3f);
    }
}

// Below 258 Hz every sample is the cos^2 cross-fade with the library cosine's value,
// to the bit, over long runs of every reading (the edge rule below 128 Hz included).
TEST_F(OscillateurTableTest, CrossFadeMatchesTheLibraryCosineToTheBit)
{
    // 60 and 127 Hz fall under the steep-edge rule, the others do not, and all stay below the 258
    // Hz switch to the spline.
    const float frequences[] = {60.0f, 127.0f, 150.0f, 200.0f, 257.0f};
    const float largeurs[] = {0.0f, 0.03f, 0.5f, 0.7f};
    for (float F : frequences)
        for (float largeur : largeurs)
        {
            SCOPED_TRACE(testing::Message() << F << " Hz, width " << largeur);
            COscillateurTable o;
            Buffer_Audio* sortie = Prepare(o, 44100.0f, F, largeur);
            const float* W = Onde(COscillateurTable::OndePourLargeur(largeur));
            const float increment = 128.0f * F / 44100.0f;
            float phase = 0.0f;
            for (int b = 0; b < 300; ++b)
            {
                o.Synthese();
                for (int j = 0; j < kTailleBloc; ++j)
                {
                    phase -= increment;
                    if (phase < 0.0f)
                        phase += 128.0f * std::ceil(-phase / 128.0f);
                    const int i = static_cast<int>(phase);
                    const int i2 = (i + 1) % 128;
                    float t = phase - static_cast<float>(i);
                    if (F < 128.0f && std::fabs(W[i] - W[i2]) > 0.8f && t > 0.1f && t < 0.9f)
                        t = t > 0.5f ? 0.9f : 0.1f;
                    // Bit equality depends on this exact arithmetic: the angle is a float product,
                    // the cosine and the sum are in double, and the result is rounded to float
                    // once. The second weight is 1 - c2; a squared sine, as in Lecture, could
                    // round differently.
                    const double a = std::cos(static_cast<double>(t * 1.5707963f));
                    const double c2 = a * a;
                    const float attendu = static_cast<float>(W[i] * c2 + W[i2] * (1.0 - c2));
                    ASSERT_EQ(sortie->data[j], attendu) << "block " << b << ", sample " << j;
                }
            }
        }
}

TEST_F(OscillateurTableTest, SteepEdgeIsReadAsNearlyAStepBelow128Hz)
{
    // On the square (a jump of 2 between entries 63 and 64), t = 0.3 reads as t = 0.1.
    COscillateurTable o;
    Buffer_Audio* sortie = Prepare(o, 44100.0f, 100.0f, 0.03f);
    const float increment = 128.0f * 100.0f / 44100.0f;
    float phase = 0.0f;
    int vus = 0;
    for (int b = 0; b < 100; ++b)
    {
        o.Synthese();
        for (int j = 0; j < kTailleBloc; ++j)
        {
            phase -= increment;
            // One turn is enough here, as the phase falls by only 0.29 per sample.
            if (phase < 0.0f)
                phase += 128.0f;
            const float t = phase - std::floor(phase);
            if (static_cast<int>(phase) == 63 && t > 0.1f && t < 0.5f)
            {
                // At t = 0.1 the square gives cos^2 - sin^2 of 0.05 pi, which is cos(0.1 pi) =
                // 0.951. From t = 0.5 up the sign would turn, hence the limit in the condition.
                EXPECT_NEAR(sortie->data[j], std::cos(0.1 * M_PI), 1e-5);
                ++vus;
            }
        }
    }
    // Without this the test would pass even if no sample ever landed on the edge.
    EXPECT_GT(vus, 0);
}

TEST_F(OscillateurTableTest, WidthSelectsTheWave)
{
    struct Cas
    {
        float largeur;
        int onde;
    };
    // The in-range pairs agree with truncating 95 times the width: 0.5 gives 47.5, so 47, and
    // 0.999 gives 94.9, so 94. Widths outside 0 to 1 are held to the end waves.
    for (const Cas& c : {Cas{0.0f, 0}, Cas{0.02f, 1}, Cas{0.5f, 47}, Cas{0.999f, 94}, Cas{1.0f, 95}, Cas{-0.5f, 0}, Cas{1.7f, 95}})
        EXPECT_EQ(COscillateurTable::OndePourLargeur(c.largeur), c.onde) << c.largeur;

    COscillateurTable o;
    Buffer_Audio* sortie = Prepare(o, 44100.0f, 440.0f, 0.999f);
    // Wave 94 is all zeros, so a running voice must still give exact silence.
    for (float v : Rendu(o, sortie, 10))
        ASSERT_EQ(v, 0.0f);
}

TEST_F(OscillateurTableTest, NoiseWaveRunsItsOwnGenerator)
{
    COscillateurTable o;
    Buffer_Audio* sortie = Prepare(o, 44100.0f, 440.0f, 1.0f);
    const float phase = o.GetPhase();
    o.Synthese();
    int32_t s = 10000000;
    for (int j = 0; j < kTailleBloc; ++j)
    {
        // The step is done unsigned so that it wraps modulo 2^32 without signed overflow. It comes
        // before the output, so the seed itself is never heard; the scaling keeps samples within
        // -0.6 to 0.6.
        s = static_cast<int32_t>(static_cast<uint32_t>(s) * 196314165u + 907633518u);
        EXPECT_FLOAT_EQ(sortie->data[j], static_cast<float>(s * std::ldexp(1.0, -31) * 0.6)) << j;
    }
    EXPECT_EQ(o.GetPhase(), phase); // the phase does not move
}

TEST_F(OscillateurTableTest, PitchHoldsAcrossNotesAndRates)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (float f : {55.0f, 220.0f, 880.0f, 3520.0f})
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, note " << f);
            COscillateurTable o;
            Buffer_Audio* sortie = Prepare(o, fs, f, 0.0f, true);
            // The block count follows the rate, so each case renders practically the same duration
            // whatever fs is.
            const std::vector<float> y = Rendu(o, sortie, static_cast<int>(fs / 32.0f));
            EXPECT_NEAR(analyse::FrequenceParPassages(y, fs) / f, 1.0, 0.002);
            EXPECT_NEAR(analyse::Maximum(y), 1.0f, 0.02f);
        }
}

TEST_F(OscillateurTableTest, FrequencyModulationAndGlide)
{
    float bloc[kTailleBloc] = {};
    Buffer_Audio fm;
    fm.data = bloc;
    fm.utilisation = NON_DECLAREE; // only sample 0 counts anyway
    struct Cas
    {
        float total;
        float rapport;
    };
    // The total is in semitones, a ratio of 2^(total / 12): 12 doubles and -24 quarters. 130 would
    // give about 1825, but the expected 1023.989 shows the range stopping just short of ten
    // octaves, and likewise downwards.
    for (const Cas& c : {Cas{0.0f, 1.0f}, Cas{12.0f, 2.0f}, Cas{-24.0f, 0.25f}, Cas{130.0f, 1023.989f}, Cas{-130.0f, 0.000977f}})
    {
        SCOPED_TRACE(c.total);
        COscillateurTable o;
        Prepare(o, 44100.0f, 200.0f, 0.0f);
        o.SetAdrBufferInputModulationFM(&fm, 5);
        o.SetAmountFM(5, 2.0f);
        // Halved because the amount set above is 2, so the product is the total again.
        bloc[0] = c.total / 2.0f;
        bloc[1] = 1000.0f; // ignored
        const float coef = o.GetCoefGlissement();
        EXPECT_NEAR(coef, 1.0 - std::exp(-32.0 / 44.1), 1e-6);
        o.Synthese();
        EXPECT_NEAR(o.GetCibleModulee() / 200.0f, c.rapport, 1e-5 * c.rapport + 1e-6);
        // One block covers a fraction coef, about 0.516 at 44100 Hz, of the way to the target:
        // from 200 towards 400 Hz it reaches about 303.
        EXPECT_NEAR(o.GetFrequenceLissee(), 200.0f - coef * (200.0f - o.GetCibleModulee()), 1e-3f);
        if (c.total == 0.0f)
        {
            // With no modulation the target must be the note itself, with no rounding error from
            // the power.
            EXPECT_EQ(o.GetCibleModulee(), 200.0f);
        }
    }

    // Starting from stop snaps the pitch: no glide from the last note.
    COscillateurTable o;
    Buffer_Audio* sortie = Prepare(o, 44100.0f, 200.0f, 0.0f);
    // Fills the output with sound, so that the zero check after the restart means something.
    o.Synthese();
    o.Actif(kEtatArret);
    o.SetFreq(800.0f, 0);
    o.Actif(kEtatMarche);
    // Read before any Synthese, so the snap has to happen in Actif itself.
    EXPECT_EQ(o.GetFrequenceLissee(), 800.0f);
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(sortie->data[j], 0.0f);

    // The glide keeps its 1 ms time constant after a change of rate.
    SetFreqEchGlobale(96000.0f);
    o.ChgtFreq();
    EXPECT_NEAR(o.GetCoefGlissement(), 1.0 - std::exp(-32.0 / 96.0), 1e-6);
}

TEST_F(OscillateurTableTest, ConnectionsAndLists)
{
    COscillateurTable o;
    SetFreqEchGlobale(44100.0f);
    o.Init(2, mPool.get());
    EXPECT_EQ(o.OnOff(), 0);
    EXPECT_EQ(o.GetEtat(), kEtatArret);
    Buffer_Audio* a = o.GetAdrOutput();
    EXPECT_EQ(o.GetAdrOutput(), a);
    EXPECT_EQ(o.OnOff(), 1);
    // The return value is the number of users left. A release too many stays at 0, and the pool
    // must still count 1024 free buffers.
    EXPECT_EQ(o.LibereAdrOutput(), 1);
    EXPECT_EQ(o.OnOff(), 1);
    EXPECT_EQ(o.LibereAdrOutput(), 0);
    EXPECT_EQ(o.OnOff(), 0);
    EXPECT_EQ(o.LibereAdrOutput(), 0);
    EXPECT_EQ(mPool->NbLibres(), 1024);

    Buffer_Audio source;
    // Eleven FM entries fit, even from the same source, and the twelfth is refused with 1. Codes
    // alternate, so code 0 gets six (i = 0, 2, 4, 6, 8, 10) and code 1 gets five. PWM refuses its
    // tenth.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(o.SetAdrBufferInputModulationFM(&source, i % 2), 0);
    EXPECT_EQ(o.SetAdrBufferInputModulationFM(&source, 9), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(o.SetAdrBufferInputModulationPWM(&source, 3), 0);
    EXPECT_EQ(o.SetAdrBufferInputModulationPWM(&source, 3), 1);
    o.SetAmountPWM(3, 1.0f);
    // A PWM amount is stored halved, and setting it reaches every entry that shares the code.
    for (const auto& e : o.GetListePWM())
        EXPECT_EQ(e.mAmount, 0.5f);
    // Drops all five entries of code 1 at once, leaving the six of code 0.
    o.LibereAdrInputModulationFM(1);
    EXPECT_EQ(o.GetListeFM().Nombre(), 6);
    for (const auto& e : o.GetListeFM())
        EXPECT_EQ(e.mCode, 0);
}

TEST_F(OscillateurTableTest, RunawayFrequenciesStayInsideTheWave)
{
    float bloc[kTailleBloc] = {};
    Buffer_Audio fm;
    fm.data = bloc;
    for (float total : {120.0f, -120.0f, 60.0f})
        for (float fs : {8000.0f, 192000.0f})
        {
            COscillateurTable o;
            // At a rate of 8000 Hz, 20000 Hz alone means 128 * 20000 / 8000 = 320 entries per
            // sample, two and a half turns, before modulation multiplies it. Wrapping by a single
            // turn would leave the phase out of range.
            Buffer_Audio* sortie = Prepare(o, fs, 20000.0f, 0.3f, true);
            o.SetAdrBufferInputModulationFM(&fm, 1);
            o.SetAmountFM(1, 1.0f);
            bloc[0] = total;
            for (int b = 0; b < 50; ++b)
            {
                o.Synthese();
                for (int j = 0; j < kTailleBloc; ++j)
                    ASSERT_TRUE(std::isfinite(sortie->data[j]));
                ASSERT_GE(o.GetPhase(), 0.0f);
                // The upper bound is strict because a phase of 128 would index one past the wave's
                // last entry.
                ASSERT_LT(o.GetPhase(), 128.0f);
            }
        }
}

TEST_F(OscillateurTableTest, RenderingAllocatesNothing)
{
    float bloc[kTailleBloc] = {};
    Buffer_Audio fm;
    fm.data = bloc;
    COscillateurTable o[4];
    Buffer_Audio* sorties[4];
    // With notes from 110 to 440 Hz, these widths take in the cross-fade, the spline and the noise
    // generator.
    const float largeurs[] = {0.0f, 0.3f, 0.6f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        sorties[i] = Prepare(o[i], 44100.0f, 110.0f * (i + 1), largeurs[i], true);
        o[i].SetAdrBufferInputModulationFM(&fm, 1);
        o[i].SetAmountFM(1, 1.0f);
    }
    // Opened after the setup, so that only the allocations made while rendering are counted.
    testing_support::AllocationScope scope;
    for (int b = 0; b < 200; ++b)
    {
        // A new modulation value for each block, 0 to 23 semitones, keeps the pitch moving so that
        // its update is covered too.
        bloc[0] = static_cast<float>(b % 24);
        for (COscillateurTable& x : o)
            x.Synthese();
    }
    EXPECT_EQ(scope.count(), 0u);
    (void)sorties;
}

} // namespace
