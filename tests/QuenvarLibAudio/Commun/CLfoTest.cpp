/*
 * Drives the wave LFO block by block through a small bench and compares its rates, levels and
 * modulation with values worked out by hand; a last test covers the interpolation table. The bench
 * takes the outputs, renders blocks and keeps one value per block, so the recorded series are
 * sampled at the block rate and not at the sampling rate. The tests render at least one block
 * after a setting before they read a rate. Those that measure levels first let the smoothed amount
 * settle, then empty the records.
 */
#include "QuenvarLibAudio/Commun/CInterpolationX.h"
#include "QuenvarLibAudio/Commun/CLfo.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace modules_test;

namespace {

// Members are built in declaration order: the rate guard, then the pool, then the LFO. Destruction
// runs in reverse, so the LFO goes before the pool whose address it was given.
class CBancLfo
{
public:
    explicit CBancLfo(float freqEch = 44100.0f) : mGarde(freqEch), mPool(NouveauPool()), mFreqEch(freqEch)
    {
        mLfo.Init(mPool.get());
    }

    // Takes every output and renders; records one value per block for each.
    void Prend()
    {
        // Output 4 is left out because GetAdrOutput gives no buffer for it; its slot stays null.
        for (int n : {0, 1, 2, 3, 5})
            mSorties[n] = mLfo.GetAdrOutput(n);
    }

    void Rend(int blocs, int voix = -1)
    {
        for (int b = 0; b < blocs; ++b)
        {
            mLfo.GestionLfo(voix);
            // The last sample of the block is kept. Outputs that were not taken are skipped, so
            // Rend also works before Prend.
            for (int n : {0, 1, 2, 3, 5})
                if (mSorties[n] != nullptr)
                    mValeurs[n].push_back(mSorties[n]->data[kTailleBloc - 1]);
        }
    }

    void Vide()
    {
        for (auto& v : mValeurs)
            v.clear();
    }

    // With blocks of 32 samples, 44100 Hz gives 1378.125 values per second; frequencies measured
    // on the records need this rate.
    double FreqBlocs() const { return mFreqEch / kTailleBloc; }

    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    float mFreqEch;
    CLfo mLfo;
    Buffer_Audio* mSorties[6] = {};
    std::vector<float> mValeurs[6];
};

double Mini(const std::vector<float>& v)
{
    double m = 1e30;
    for (float x : v)
        m = std::min(m, static_cast<double>(x));
    return m;
}

double Maxi(const std::vector<float>& v)
{
    double m = -1e30;
    for (float x : v)
        m = std::max(m, static_cast<double>(x));
    return m;
}

struct CasRate
{
    float freqEch;
    float rate, ratio;
    int synchro;
    float tempo;
    double rho; // the sine's frequency; the other waves run at twice it
};

// GoogleTest finds this operator through the argument's namespace and uses it to print the
// parameter of a failing case.
std::ostream& operator<<(std::ostream& os, const CasRate& c)
{
    os << c.freqEch << " Hz, rate " << c.rate << " ratio " << c.ratio;
    if (c.synchro)
        os << ", synced at " << c.tempo << " bpm";
    return os;
}

class LfoRates : public ::testing::TestWithParam<CasRate>
{
};

TEST_P(LfoRates, WavesRunAtTheirRates)
{
    const CasRate c = GetParam();
    CBancLfo banc(c.freqEch);
    banc.mLfo.set_freq(c.rate, c.ratio);
    banc.mLfo.set_freq_synchro(c.synchro, c.tempo);
    banc.Prend();
    banc.Rend(1);
    EXPECT_NEAR(banc.mLfo.Rate(), c.rho, c.rho * 1e-6);
    EXPECT_NEAR(banc.mLfo.Periode(), 1.0 / c.rho, 1e-6 / c.rho);
    banc.Vide();
    // Eight sine periods are rendered; for rho = 1 at 44100 Hz that is 8 * 1378.125 = 11025
    // blocks.
    const int blocs = static_cast<int>(8.0 / c.rho * banc.FreqBlocs());
    banc.Rend(blocs);
    const double sinus = FrequenceParPassages(banc.mValeurs[0], 0, banc.FreqBlocs());
    EXPECT_NEAR(sinus / c.rho, 1.0, 0.01);
    for (int n : {1, 2, 3})
    {
        const double f = FrequenceParPassages(banc.mValeurs[n], 0, banc.FreqBlocs());
        EXPECT_NEAR(f / (2.0 * c.rho), 1.0, 0.02) << "output " << n;
    }
}

// The two cases with tempo 0 expect what 120 bpm would give: 2 Hz at ratio 1 and 2 / 4 = 0.5 Hz at
// ratio -4.
INSTANTIATE_TEST_SUITE_P(Rates, LfoRates,
                         ::testing::Values(CasRate{44100.0f, 2.0f, 1.0f, 0, 120.0f, 1.0},
                                           CasRate{48000.0f, 7.0f, 1.0f, 0, 120.0f, 3.5},
                                           CasRate{96000.0f, 1.0f, 1.0f, 0, 120.0f, 0.5},
                                           CasRate{44100.0f, 2.0f, 1.0f, 1, 120.0f, 2.0},
                                           CasRate{44100.0f, 2.0f, -2.0f, 1, 120.0f, 1.0},
                                           CasRate{48000.0f, 2.0f, 0.5f, 1, 90.0f, 0.75},
                                           CasRate{44100.0f, 2.0f, 4.0f, 1, 150.0f, 10.0},
                                           // No tempo from the host: the default tempo.
                                           CasRate{44100.0f, 2.0f, 1.0f, 1, 0.0f, 2.0},
                                           CasRate{44100.0f, 2.0f, -4.0f, 1, 0.0f, 0.5}));

TEST(LfoOnde, RateIsLimitedTo50AndRateModulationMultipliesBy256PowerSum)
{
    CBancLfo banc;
    CSourceBloc mod(MINIMALE);
    mod.Remplit(1.0f);
    ASSERT_EQ(banc.mLfo.SetAdrBufferInput(CLfo::kTypeRate, &mod.handle, 4, -1), 0);
    // The input is 1, so the amount is the exponent itself: 0.1 * 256^0.5 = 1.6 Hz here and 25.6
    // Hz at amount 1. Amount 2 would give 6553.6 Hz and meets the limit of 50.
    banc.mLfo.SetAmount(4, 0.5f, CLfo::kTypeRate, -1);
    banc.mLfo.set_freq(0.2f, 1.0f); // 0.1 Hz
    banc.Prend();
    banc.Rend(1);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1 * 16.0, 1e-5);
    banc.mLfo.SetAmount(4, 1.0f, CLfo::kTypeRate, -1);
    banc.Rend(1);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1 * 256.0, 1e-4);
    banc.mLfo.SetAmount(4, 2.0f, CLfo::kTypeRate, -1);
    banc.Rend(1);
    EXPECT_FLOAT_EQ(banc.mLfo.Rate(), 50.0f);
    EXPECT_FLOAT_EQ(banc.mLfo.Periode(), 0.02f);
    // 256^-100 is below the range of single precision and would become 0; the rate must stay
    // positive, as the period is its inverse.
    banc.mLfo.SetAmount(4, -100.0f, CLfo::kTypeRate, -1);
    banc.Rend(1);
    EXPECT_GT(banc.mLfo.Rate(), 0.0f);
    EXPECT_TRUE(std::isfinite(banc.mLfo.ValeurTriangle()));
    // Once the modulation sum is back to 0 the base rate returns.
    banc.mLfo.SetAmount(4, 0.0f, CLfo::kTypeRate, -1);
    banc.Rend(1);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1, 1e-7);
}

TEST(LfoOnde, PerVoiceListsCountOnlyForTheirVoice)
{
    CBancLfo banc;
    CSourceBloc mod(MINIMALE);
    mod.Remplit(0.5f);
    ASSERT_EQ(banc.mLfo.SetAdrBufferInput(CLfo::kTypeRate, &mod.handle, 9, 3), 0);
    // The exponent is 0.5 * 0.25 = 0.125 and 256^0.125 = 2, so voice 3 runs at 0.2 Hz while
    // renderings for -1 and 4 keep 0.1 Hz.
    banc.mLfo.SetAmount(9, 0.25f, CLfo::kTypeRate, 3);
    CSourceBloc amount(MINIMALE);
    amount.Remplit(1.0f);
    ASSERT_EQ(banc.mLfo.SetAdrBufferInput(CLfo::kTypeAmount, &amount.handle, 8, 3), 0);
    banc.mLfo.SetAmount(8, -0.5f, CLfo::kTypeAmount, 3);
    banc.Prend();
    banc.Rend(1, 3);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1 * std::pow(256.0, 0.125), 1e-6);
    banc.Rend(1, -1);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1, 1e-7);
    banc.Rend(1, 4);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1, 1e-7);

    // A modulation that returns to 0 gives the base rate back.
    mod.Remplit(0.0f);
    banc.Rend(1, 3);
    EXPECT_NEAR(banc.mLfo.Rate(), 0.1, 1e-7);

    // The amount: 1.0 globally, 0.5 for voice 3, reached with an 8 ms glide.
    CBancLfo a;
    a.mLfo.SetAdrBufferInput(CLfo::kTypeAmount, &amount.handle, 8, 3);
    a.mLfo.SetAmount(8, -0.5f, CLfo::kTypeAmount, 3);
    a.Prend();
    // A glide from 0 towards 0.5 leaves a gap that shrinks by the factor 1 - k at each block,
    // hence the closed form after n blocks. It needs a fresh bench, whose amount still starts from
    // 0.
    const double k = CoefficientGlissement(8.0f, 32.0f);
    for (int n = 1; n <= 20; ++n)
    {
        a.Rend(1, 3);
        ASSERT_NEAR(a.mLfo.AmountLisse(), 0.5 * (1.0 - std::pow(1.0 - k, n)), 1e-6);
    }
}

TEST(LfoOnde, LevelsOfEachWave)
{
    struct
    {
        // A unipolar wave covers 0 to 1 instead of -1 to 1. The third case shows that an inverted
        // unipolar saw stays within 0 to 1 and that the square's range has its own switch.
        int scieUni, carreUni, inverse;
        double scieMin, scieMax, carreMin, carreMax;
    } const cas[] = {{0, 0, 0, -1.0, 1.0, -1.0, 1.0}, {1, 1, 0, 0.0, 1.0, 0.0, 1.0}, {1, 0, 1, 0.0, 1.0, -1.0, 1.0}};
    for (const auto& c : cas)
    {
        CBancLfo banc;
        banc.mLfo.set_freq(1.0f, 1.0f);
        banc.mLfo.set_offset_synth(0, c.carreUni, c.scieUni, 0);
        banc.mLfo.set_wave(0, 0, c.inverse, 0, 0, 0);
        banc.Prend();
        banc.Rend(2000); // the amount reaches 1
        banc.Vide();
        // Four seconds hold two periods of the sine at 0.5 Hz and four of the other waves at 1 Hz,
        // enough to meet both extremes.
        banc.Rend(static_cast<int>(4.0 * banc.FreqBlocs()));
        EXPECT_NEAR(Mini(banc.mValeurs[2]), c.scieMin, 0.01);
        EXPECT_NEAR(Maxi(banc.mValeurs[2]), c.scieMax, 0.01);
        EXPECT_NEAR(Mini(banc.mValeurs[1]), c.carreMin, 1e-5);
        EXPECT_NEAR(Maxi(banc.mValeurs[1]), c.carreMax, 1e-5);
        EXPECT_NEAR(Mini(banc.mValeurs[3]), -0.4, 0.01);
        EXPECT_NEAR(Maxi(banc.mValeurs[3]), 0.4, 0.01);
        EXPECT_NEAR(Mini(banc.mValeurs[0]), -1.0, 0.001);
        EXPECT_NEAR(Maxi(banc.mValeurs[0]), 1.0, 0.001);
    }
}

TEST(LfoOnde, SawDescendsAndUnipolarInvertedSawIsOneMinusRampOverTwo)
{
    CBancLfo banc;
    banc.mLfo.set_freq(1.0f, 1.0f);
    banc.mLfo.set_offset_synth(0, 0, 1, 0);
    banc.mLfo.set_wave(0, 1, 1, 0, 0, 0);
    banc.Prend();
    banc.Rend(2000);
    for (int b = 0; b < 100; ++b)
    {
        banc.Rend(1);
        // The amount and the ramp belong to the block just rendered: a ramp of -1 gives A and a
        // ramp of 1 gives 0.
        const double A = banc.mLfo.AmountLisse();
        ASSERT_NEAR(banc.mLfo.ValeurScie(), A * (1.0 - banc.mLfo.Rampe()) / 2.0, 1e-6);
    }
}

TEST(LfoOnde, SquareIsHalfDutyAndWidthSetsTheDuty)
{
    for (float w : {0.5f, 0.25f, 0.8f})
    {
        CBancLfo banc;
        banc.mLfo.set_freq(1.0f, 1.0f);
        banc.mLfo.set_width(w);
        banc.Prend();
        banc.Rend(2000);
        banc.Vide();
        banc.Rend(static_cast<int>(6.0 * banc.FreqBlocs()));
        // The share of negative blocks is the low part of the cycle, so a width of 0.25 must leave
        // the square low for a quarter of the time.
        int bas = 0;
        for (float v : banc.mValeurs[1])
            bas += v < 0.0f;
        EXPECT_NEAR(static_cast<double>(bas) / banc.mValeurs[1].size(), w, 0.01) << w;
        // The width changes the shape, not the rate.
        EXPECT_NEAR(FrequenceParPassages(banc.mValeurs[1], 0, banc.FreqBlocs()), 1.0, 0.02) << w;
        EXPECT_NEAR(Mini(banc.mValeurs[3]), -0.4, 0.01) << w;
        EXPECT_NEAR(Maxi(banc.mValeurs[3]), 0.4, 0.01) << w;
    }
}

TEST(LfoOnde, RandomValueChangesTwicePerPeriodFromItsSequence)
{
    CBancLfo banc;
    banc.mLfo.set_freq(4.0f, 1.0f); // rho = 2
    banc.mLfo.set_wave(0, 0, 0, 0, 0, 1);
    Buffer_Audio* somme = banc.mLfo.GetAdrOutput(5);
    // Two values per period at rho = 2 make four per second: 44100 / 128 = 344.5, floored to 344,
    // plus 2 gives one new value every 346 blocks.
    const int cadence = static_cast<int>(std::floor(44100.0 / (64.0 * 2.0))) + 2; // counter 0..344, then a new value
    std::uint32_t etat = 0;
    int changements = 0;
    int dernier = 0;
    for (int b = 1; b <= cadence * 4; ++b)
    {
        const float avant = banc.mLfo.ValeurAleatoire();
        banc.mLfo.GestionLfo(-1);
        // A change or a due block leads here, so an early change and a missing one both fail.
        // Between draws the value must hold even while the amount glides, since the scaling is
        // applied at the draw.
        if (banc.mLfo.ValeurAleatoire() != avant || (b % cadence) == 0)
        {
            if ((b % cadence) != 0)
                ADD_FAILURE() << "changed at block " << b;
            // Unsigned arithmetic wraps modulo 2^32, and reading the state as signed puts the
            // value between -1 and 1. From state 0 the first draw is 907633515 / 2^31, about 0.423
            // before the amount.
            etat = etat * 196314165u + 907633515u;
            const float attendu = static_cast<float>(static_cast<std::int32_t>(etat)) * (1.0f / 2147483648.0f) * banc.mLfo.AmountLisse();
            EXPECT_FLOAT_EQ(banc.mLfo.ValeurAleatoire(), attendu) << "block " << b;
            ++changements;
            dernier = b;
        }
        EXPECT_EQ(somme->data[0], banc.mLfo.ValeurAleatoire());
    }
    EXPECT_EQ(changements, 4);
    EXPECT_EQ(dernier, cadence * 4);
}

TEST(LfoOnde, SumAddsTheSelectedWaves)
{
    CBancLfo banc;
    banc.mLfo.set_freq(1.0f, 1.0f);
    // The square and the random wave are left unselected, so either one leaking into the sum would
    // break the equality.
    banc.mLfo.set_wave(1, 1, 0, 0, 1, 0);
    Buffer_Audio* somme = banc.mLfo.GetAdrOutput(5);
    for (int b = 0; b < 300; ++b)
    {
        banc.mLfo.GestionLfo(-1);
        ASSERT_FLOAT_EQ(somme->data[7], banc.mLfo.ValeurSinus() + banc.mLfo.ValeurScie() + banc.mLfo.ValeurTriangle());
    }
}

TEST(LfoOnde, OutputNumbersAndActivity)
{
    CBancLfo banc;
    EXPECT_EQ(banc.mLfo.OnOff(), 0);
    EXPECT_EQ(banc.mLfo.GetAdrOutput(4), nullptr);
    EXPECT_EQ(banc.mLfo.GetAdrOutput(9), nullptr);
    EXPECT_EQ(banc.mLfo.OnOff(), 1);
    // Both refused numbers still count as users, which is why the releases of 4 and 9 below bring
    // the count from 3 to 2, then to 1.
    EXPECT_EQ(banc.mLfo.UtilisateursTotal(), 2);
    Buffer_Audio* sinus = banc.mLfo.GetAdrOutput(0);
    ASSERT_NE(sinus, nullptr);
    EXPECT_EQ(sinus->utilisation, COMPLETE);
    EXPECT_EQ(banc.mLfo.LibereAdrOutput(4), 2);
    EXPECT_EQ(banc.mLfo.LibereAdrOutput(9), 1);
    banc.mLfo.GestionLfo(-1);
    const float v = sinus->data[0];
    EXPECT_EQ(banc.mLfo.LibereAdrOutput(0), 0);
    EXPECT_EQ(banc.mLfo.OnOff(), 0);
    banc.mLfo.GestionLfo(-1); // inactive: computes nothing
    EXPECT_EQ(sinus->data[0], v);
}

TEST(LfoOnde, ConnectionsAreRefusedBeyondNineOrOnUnknownListsAndReleasedByCode)
{
    CBancLfo banc;
    CSourceBloc s(MINIMALE);
    // Codes 0, 1 and 2 get three entries each, so releasing code 1 later removes three at once and
    // leaves 6.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(banc.mLfo.SetAdrBufferInput(CLfo::kTypeAmount, &s.handle, i % 3, -1), 0);
    EXPECT_EQ(banc.mLfo.SetAdrBufferInput(CLfo::kTypeAmount, &s.handle, 50, -1), 1);
    EXPECT_EQ(banc.mLfo.NbEntrees(CLfo::kTypeAmount, -1), 9);
    EXPECT_EQ(banc.mLfo.SetAdrBufferInput(5, &s.handle, 1, -1), 1);
    EXPECT_EQ(banc.mLfo.SetAdrBufferInput(CLfo::kTypeRate, &s.handle, 1, 32), 1);
    banc.mLfo.LibereAdrInput(CLfo::kTypeAmount, 1, -1);
    EXPECT_EQ(banc.mLfo.NbEntrees(CLfo::kTypeAmount, -1), 6);
}

TEST(LfoOnde, SyncedLfoWithoutTempoNeitherFreezesNorComputesNaN)
{
    for (float tempo : {0.0f, -10.0f, std::nanf("")})
    {
        CBancLfo banc;
        banc.mLfo.set_wave(1, 1, 0, 1, 1, 1);
        banc.mLfo.set_freq(1.0f, 1.0f);
        banc.mLfo.set_freq_synchro(1, tempo);
        banc.Prend();
        banc.Rend(static_cast<int>(banc.FreqBlocs()));
        // These tempos fall back to the rate of 120 bpm at ratio 1, so the saw, at twice the
        // sine's frequency, is expected at 4 Hz.
        EXPECT_FLOAT_EQ(banc.mLfo.Rate(), 2.0f);
        for (int n : {0, 1, 2, 3, 5})
            for (float v : banc.mValeurs[n])
                ASSERT_TRUE(std::isfinite(v)) << tempo;
        EXPECT_NEAR(FrequenceParPassages(banc.mValeurs[2], 0, banc.FreqBlocs()), 4.0, 0.1);
    }
    // A zero tempo ratio is held at the lowest rate instead of 0.
    CBancLfo zero;
    zero.mLfo.set_freq(1.0f, 0.0f);
    zero.mLfo.set_freq_synchro(1, 120.0f);
    zero.Prend();
    zero.Rend(10);
    EXPECT_GT(zero.mLfo.Rate(), 0.0f);
    for (float v : zero.mValeurs[3])
        EXPECT_TRUE(std::isfinite(v));
}

TEST(LfoOnde, FreeRateAndWidthHaveLowerBounds)
{
    CBancLfo banc;
    banc.mLfo.set_freq(0.0f, 1.0f);
    banc.mLfo.set_width(0.0f);
    banc.Prend();
    banc.Rend(3);
    EXPECT_FLOAT_EQ(banc.mLfo.Rate(), 0.00001f);
    EXPECT_FLOAT_EQ(banc.mLfo.Width(), 1e-6f);
    for (float v : banc.mValeurs[3])
        EXPECT_TRUE(std::isfinite(v));
}

TEST(LfoOnde, RenderingAllocatesNothing)
{
    CBancLfo banc;
    banc.mLfo.set_wave(1, 1, 1, 1, 1, 1);
    for (int n : {0, 1, 2, 3, 5})
        banc.mLfo.GetAdrOutput(n);
    CSourceBloc mod(MINIMALE);
    banc.mLfo.SetAdrBufferInput(CLfo::kTypeRate, &mod.handle, 1, 2);
    testing_support::AllocationScope scope;
    // Voices 0 to 3 take turns, so blocks run both with and without the rate list of voice 2.
    for (int b = 0; b < 500; ++b)
        banc.mLfo.GestionLfo(b % 4);
    EXPECT_EQ(scope.count(), 0u);
}

TEST(InterpolationTable, InterpolatesOverZeroToOne)
{
    float table[3] = {0.0f, 10.0f, 20.0f};
    CInterpolationX x;
    EXPECT_EQ(x.image(0.5f), 0.0f); // no table yet
    x.set_buffer(table, 3);
    EXPECT_FLOAT_EQ(x.image(0.5f), 10.0f);
    // Three entries make two intervals over 0 to 1: 0.25 falls at position 0.5, halfway between 0
    // and 10. Arguments outside the range give the nearest end entry.
    EXPECT_FLOAT_EQ(x.image(0.25f), 5.0f);
    EXPECT_FLOAT_EQ(x.image(2.0f), 20.0f);
    EXPECT_FLOAT_EQ(x.image(-1.0f), 0.0f);
    CInterpolationTable& base = x;
    EXPECT_FLOAT_EQ(base.image(0.75f), 15.0f);
    float un[1] = {4.0f};
    x.set_buffer(un, 1);
    EXPECT_FLOAT_EQ(x.image(0.5f), 4.0f);
}

} // namespace
