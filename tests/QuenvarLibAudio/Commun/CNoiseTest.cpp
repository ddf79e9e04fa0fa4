/*
 * Checks the noise generator sample by sample against a local model of its random sequence and
 * pink filter, then measures the spectrum statistically. The generator has one sequence and one
 * filter state shared by its outputs, so the order in which a block fills them decides the
 * expected samples, and the model has to draw and filter in that same order. The fixture starts
 * each test with a new generator and pool; the known seed makes the samples reproducible.
 */
#include "QuenvarLibAudio/Commun/CNoise.h"

#include "AnalyseSignal.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

int32_t Suivant(int32_t s)
{
    // The step is computed unsigned because signed overflow is undefined, while unsigned overflow
    // wraps modulo 2^32, which the sequence needs.
    return static_cast<int32_t>(static_cast<uint32_t>(s) * 196314165u + 907633515u);
}

float Blanc(int32_t s)
{
    // The factor is 2^-31, so the full signed range maps to -1 to 1.
    return static_cast<float>(s) * 4.656612873077393e-10f;
}

// Reference pink filter.
struct Rose
{
    // The first six entries are recursive states that run in parallel; b[6] holds a scaled copy of
    // the previous input. They start at 0, like the generator's filter after Init.
    double b[7] = {};
    float operator()(float x)
    {
        b[0] = 0.99886 * b[0] + 0.0555179 * x;
        b[1] = 0.99332 * b[1] + 0.0750759 * x;
        b[2] = 0.969 * b[2] + 0.153852 * x;
        b[3] = 0.8665 * b[3] + 0.3104856 * x;
        b[4] = 0.55 * b[4] + 0.5329522 * x;
        b[5] = -0.7616 * b[5] - 0.016898 * x;
        const double y = (b[5] + (b[0] + b[1] + b[2] + b[3] + b[4]) + b[6] + 0.5362 * x) * 0.25;
        // Stored after y is formed, so that it enters the sum one sample later.
        b[6] = 0.115926 * x;
        return static_cast<float>(y);
    }
};

class NoiseTest : public ::testing::Test
{
protected:
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    CNoise mNoise;
    void SetUp() override { mNoise.Init(mPool.get()); }
};

TEST_F(NoiseTest, FirstWhiteValuesComeFromTheGenerator)
{
    Buffer_Audio* blanc = mNoise.GetAdrOutput(2);
    EXPECT_EQ(blanc->utilisation, 1);
    mNoise.GestionNoise(-1);
    int32_t s = 10000000;
    s = Suivant(s);
    EXPECT_EQ(s, static_cast<int32_t>(static_cast<uint32_t>(10000000u * 196314165u + 907633515u)));
    EXPECT_FLOAT_EQ(blanc->data[0], static_cast<float>(s * std::ldexp(1.0, -31)));
    for (int j = 1; j < kTailleBloc; ++j)
    {
        s = Suivant(s);
        EXPECT_EQ(blanc->data[j], Blanc(s)) << j;
    }
}

TEST_F(NoiseTest, BothOutputsDrawTheirOwnSamplesThroughOnePinkFilter)
{
    Buffer_Audio* sortie2 = mNoise.GetAdrOutput(2);
    Buffer_Audio* sortie3 = mNoise.GetAdrOutput(3);
    EXPECT_EQ(sortie3->utilisation, 1);
    for (int type : {0, 1})
    {
        SCOPED_TRACE(type);
        // Init restarts the sequence and clears the filter, so both types are checked from the
        // same seed. The outputs are taken again afterwards.
        mNoise.Init(mPool.get());
        sortie2 = mNoise.GetAdrOutput(2);
        sortie3 = mNoise.GetAdrOutput(3);
        mNoise.set_type(type);
        int32_t s = 10000000;
        Rose rose;
        for (int b = 0; b < 20; ++b)
        {
            mNoise.GestionNoise(-1);
            for (int j = 0; j < kTailleBloc; ++j)
            {
                s = Suivant(s);
                const float x = Blanc(s);
                // With type 0 the model filter is left untouched here, so output 3 alone advances
                // it. With type 1 output 2 is filtered first and output 3 continues from the state
                // it leaves.
                const float attendu = type == 0 ? x : rose(x);
                ASSERT_NEAR(sortie2->data[j], attendu, 1e-6f) << "block " << b << " sample " << j;
            }
            for (int j = 0; j < kTailleBloc; ++j)
            {
                // The sequence runs on between the outputs: in the first block, output 3 uses
                // draws 33 to 64.
                s = Suivant(s);
                ASSERT_NEAR(sortie3->data[j], rose(Blanc(s)), 1e-6f) << "block " << b << " sample " << j;
            }
        }
    }
}

TEST_F(NoiseTest, LevelIsTheProductOfTheAmplitudeInputs)
{
    float un[kTailleBloc];
    float demi[kTailleBloc];
    for (int j = 0; j < kTailleBloc; ++j)
    {
        un[j] = 1.0f;
        demi[j] = 0.5f;
    }
    Buffer_Audio a, b;
    a.data = un;
    b.data = demi;

    // The level is computed although no output is taken yet; with no inputs the product is 1.
    mNoise.GestionNoise(-1);
    EXPECT_EQ(mNoise.GetNiveau(), 1.0f);

    EXPECT_EQ(mNoise.SetAdrBufferInputModulationAM(&a, 10, -1), 0);
    mNoise.SetAmountAM(10, 0.5f, -1);
    mNoise.GestionNoise(-1);
    EXPECT_EQ(mNoise.GetNiveau(), 0.5f);

    EXPECT_EQ(mNoise.SetAdrBufferInputModulationAM(&b, 11, 7), 0);
    EXPECT_EQ(mNoise.SetAdrBufferInputModulationAM(&b, 11, 7), 0);
    mNoise.SetAmountAM(11, 1.0f, 7); // the first entry only
    mNoise.GestionNoise(7);
    EXPECT_EQ(mNoise.GetNiveau(), 0.0f); // 0.5 * (0.5 * 1) * (0.5 * 0)
    mNoise.GestionNoise(3);
    EXPECT_EQ(mNoise.GetNiveau(), 0.5f); // voice 3 has no entries
    mNoise.GestionNoise(-1);
    EXPECT_EQ(mNoise.GetNiveau(), 0.5f); // the voices' lists count only for a voice

    // Removing a code that two entries of a voice's list carry removes both.
    mNoise.LibereAdrInputModulationAM(11, 7);
    EXPECT_EQ(mNoise.Liste(7)->Nombre(), 0);

    // Lists hold three entries; out-of-range voices are ignored.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(mNoise.SetAdrBufferInputModulationAM(&a, 20 + i, -1), 0);
    EXPECT_EQ(mNoise.SetAdrBufferInputModulationAM(&a, 30, -1), 1);
    EXPECT_EQ(mNoise.Liste(-1)->Nombre(), 3);
    EXPECT_EQ(mNoise.SetAdrBufferInputModulationAM(&a, 1, 32), 1);
    mNoise.SetAmountAM(1, 1.0f, 99);
    mNoise.LibereAdrInputModulationAM(1, 99);

    // The level scales the output.
    mNoise.LibereAdrInputModulationAM(20, -1);
    // Entries 20 and 21 were given no amount and would hold the level at 0; once they are gone,
    // code 10 alone gives 0.5.
    mNoise.LibereAdrInputModulationAM(21, -1);
    Buffer_Audio* blanc = mNoise.GetAdrOutput(2);
    mNoise.GestionNoise(-1);
    // The earlier calls ran without a user, so the generator has not moved and this block starts
    // with the first draw.
    int32_t s = Suivant(10000000);
    EXPECT_FLOAT_EQ(blanc->data[0], Blanc(s) * 0.5f);
}

TEST_F(NoiseTest, ActivityFollowsTheUsers)
{
    EXPECT_EQ(mNoise.OnOff(), 0);
    // Output 4 has no buffer yet counts as a user, so it must be released like the others to
    // switch the generator off.
    EXPECT_EQ(mNoise.GetAdrOutput(4), nullptr);
    EXPECT_EQ(mNoise.OnOff(), 1);
    Buffer_Audio* rose = mNoise.GetAdrOutput(3);
    rose->data[5] = 9.0f;
    EXPECT_EQ(mNoise.GetAdrOutput(3), rose);
    EXPECT_EQ(rose->data[5], 0.0f); // cleared at every take
    EXPECT_EQ(mNoise.GetNbUtilisateurs(), 3);
    EXPECT_EQ(mNoise.LibereAdrOutput(3), 2);
    EXPECT_EQ(mNoise.LibereAdrOutput(3), 1);
    EXPECT_EQ(mNoise.LibereAdrOutput(4), 0);
    EXPECT_EQ(mNoise.OnOff(), 0);
    EXPECT_EQ(mPool->NbLibres(), 1024);

    // Inactive: the generator does not move.
    mNoise.GestionNoise(-1);
    Buffer_Audio* blanc = mNoise.GetAdrOutput(2);
    mNoise.GestionNoise(-1);
    EXPECT_EQ(blanc->data[0], Blanc(Suivant(10000000)));
}

// Mean power per octave band from 160 Hz to 10.24 kHz (at 44.1 kHz).
std::vector<double> PuissanceParOctave(const std::vector<float>& y)
{
    const std::size_t taille = 4096;
    const std::vector<double> p = analyse::PuissanceMoyenneParBin(y, taille);
    // A bin is 44100 / 4096 = 10.77 Hz wide, so even the lowest band holds 15 bins and the
    // division by n is defined.
    const double largeurBin = 44100.0 / static_cast<double>(taille);
    std::vector<double> bandes;
    // The lower edges run from 160 to 5120, six bands. Each band is averaged over its bins rather
    // than added up, so white noise stays level and pink noise drops by 3 dB although the bands
    // double in width.
    for (double bas = 160.0; bas < 10000.0; bas *= 2.0)
    {
        double somme = 0.0;
        int n = 0;
        for (std::size_t k = 1; k < p.size(); ++k)
        {
            const double f = static_cast<double>(k) * largeurBin;
            if (f >= bas && f < 2.0 * bas)
            {
                somme += p[k];
                ++n;
            }
        }
        bandes.push_back(10.0 * std::log10(somme / n));
    }
    return bandes;
}

TEST_F(NoiseTest, PinkFallsThreeDecibelsPerOctaveAndWhiteIsFlat)
{
    Buffer_Audio* blanc = mNoise.GetAdrOutput(2);
    Buffer_Audio* rose = mNoise.GetAdrOutput(3);
    std::vector<float> yb, yr;
    const int blocs = 1 << 13; // 2^18 samples each
    for (int b = 0; b < blocs; ++b)
    {
        mNoise.GestionNoise(-1);
        yb.insert(yb.end(), blanc->data, blanc->data + kTailleBloc);
        yr.insert(yr.end(), rose->data, rose->data + kTailleBloc);
    }
    EXPECT_GE(analyse::Minimum(yb), -1.0f);
    EXPECT_LE(analyse::Maximum(yb), 1.0f);
    // Uniform values from -1 to 1 have an effective value of 1 / sqrt(3), about 0.577.
    EXPECT_NEAR(analyse::Efficace(yb), 1.0 / std::sqrt(3.0), 0.01);

    const std::vector<double> b = PuissanceParOctave(yb);
    const std::vector<double> r = PuissanceParOctave(yr);
    for (std::size_t i = 1; i < b.size(); ++i)
    {
        EXPECT_NEAR(b[i] - b[i - 1], 0.0, 0.4) << "white, octave " << i;
        EXPECT_NEAR(r[i] - r[i - 1], -3.0, 0.4) << "pink, octave " << i;
    }
}

TEST_F(NoiseTest, RenderingAllocatesNothing)
{
    mNoise.GetAdrOutput(2);
    mNoise.GetAdrOutput(3);
    mNoise.set_type(1);
    testing_support::AllocationScope scope;
    for (int b = 0; b < 100; ++b)
        mNoise.GestionNoise(b % 32);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
