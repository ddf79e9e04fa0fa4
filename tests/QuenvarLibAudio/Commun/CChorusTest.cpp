#include "QuenvarLibAudio/Commun/CChorus.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBloc = 32;

struct Stereo
{
    std::vector<float> g, d;
};

class ChorusTest : public ::testing::Test
{
protected:
    CChorus mChorus;
    // 32 samples per millisecond, so delays in ms map to exact sample positions.
    void SetUp() override { mChorus.Init(32000.0f); }
    void TearDown() override { mChorus.Fin(); }

    Stereo Passe(const std::vector<float>& g, const std::vector<float>& d)
    {
        Stereo s{std::vector<float>(g.size()), std::vector<float>(d.size())};
        for (size_t i = 0; i + kBloc <= g.size(); i += kBloc)
            mChorus.Traitement(const_cast<float*>(&g[i]), const_cast<float*>(&d[i]), &s.g[i], &s.d[i], kBloc);
        return s;
    }

    void Silence(int blocs)
    {
        float z[kBloc] = {};
        for (int i = 0; i < blocs; ++i)
            mChorus.Traitement(z, z, z, z, kBloc);
    }

    // Settles the glides on silence.
    void Stabilise() { Silence(4000); }
};

std::vector<float> Impulsion(size_t n, size_t p)
{
    std::vector<float> s(n, 0.0f);
    s[p] = 1.0f;
    return s;
}

TEST_F(ChorusTest, InitStartValues)
{
    EXPECT_EQ(mChorus.GetWet(), 0.5f);
    EXPECT_EQ(mChorus.GetDry(), 0.5f);
    EXPECT_EQ(mChorus.GetProfondeur(), 5.0f);
    EXPECT_EQ(mChorus.GetPuissance(), 0.5f);
    EXPECT_FLOAT_EQ(mChorus.GetLargeur(), 0.1f);
    ASSERT_NE(mChorus.GetLigne(), nullptr);
    for (int i = 0; i < CChorus::kLongueurLigne; ++i)
        ASSERT_EQ(mChorus.GetLigne()[i], 0.0f);
}

TEST_F(ChorusTest, MixZeroOnceSettledPassesTheInputExactly)
{
    mChorus.setParametre(0.0f, 2, 20.0f, 1.0f, 0.5f, 0.02f, 0.2f);
    Stabilise();
    std::vector<float> g(64 * kBloc), d(64 * kBloc);
    for (size_t i = 0; i < g.size(); ++i)
    {
        g[i] = std::sin(0.05f * static_cast<float>(i));
        d[i] = std::cos(0.031f * static_cast<float>(i));
    }
    const Stereo s = Passe(g, d);
    EXPECT_EQ(s.g, g);
    EXPECT_EQ(s.d, d);
}

// Impulse responses with power 0 (no sweep) and width 0 (no base delay): every tap
// sits at the depth, reads the negated B-spline weights, and pairs add up.
struct CasImpulsion
{
    int voix;
    float profondeurMs;
    float echelle;              // number of tap pairs heard
    std::vector<float> poids;   // response at lags retard, retard + 1, retard + 2
    int retard;
};

class ChorusImpulsionTest : public ChorusTest, public ::testing::WithParamInterface<CasImpulsion>
{
};

TEST_P(ChorusImpulsionTest, ResponseOfTheTaps)
{
    const CasImpulsion c = GetParam();
    mChorus.setParametre(1.0f, c.voix, c.profondeurMs, 0.0f, 3.0f, 0.5f, 0.0f);
    Stabilise();
    ASSERT_EQ(mChorus.GetPuissance(), 0.0f);
    ASSERT_EQ(mChorus.GetWet(), 1.0f);
    const size_t p = 100;
    const std::vector<float> in = Impulsion(8 * kBloc, p);
    const Stereo s = Passe(in, in);
    for (size_t i = 0; i < in.size(); ++i)
    {
        float attendu = 0.0f;
        const long lag = static_cast<long>(i) - static_cast<long>(p);
        if (lag >= c.retard && lag < c.retard + static_cast<long>(c.poids.size()))
            attendu = c.echelle * c.poids[static_cast<size_t>(lag - c.retard)];
        ASSERT_FLOAT_EQ(s.g[i], attendu) << i;
        ASSERT_FLOAT_EQ(s.d[i], attendu) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChorusImpulsionTest,
    ::testing::Values(CasImpulsion{0, 1.0f, 1.0f, {-0.5f, -0.5f}, 32},
                      CasImpulsion{0, 1.015625f, 1.0f, {-0.125f, -0.75f, -0.125f}, 32},
                      CasImpulsion{1, 1.0f, 2.0f, {-0.5f, -0.5f}, 32},
                      CasImpulsion{2, 1.0f, 3.0f, {-0.5f, -0.5f}, 32},
                      CasImpulsion{5, 2.0f, 3.0f, {-0.5f, -0.5f}, 64},
                      CasImpulsion{-1, 0.0f, 3.0f, {-0.5f, -0.5f}, 0}));

// Lag of the centre of mass of a response.
double Centre(const std::vector<float>& r, size_t depuis)
{
    double m = 0.0, s = 0.0;
    for (size_t i = depuis; i < r.size(); ++i)
    {
        m += std::fabs(r[i]) * static_cast<double>(i - depuis);
        s += std::fabs(r[i]);
    }
    return m / s;
}

TEST_F(ChorusTest, BaseLfoMovesLeftUpAndRightDown)
{
    // Base LFO at 1 Hz: a quarter period later its sine is near 1, so the left taps sit
    // near 25 x width ms and the right ones near 0 (plus the depth on both).
    mChorus.setParametre(1.0f, 0, 1.0f, 0.0f, 3.0f, 1.0f, 0.4f);
    Silence(250); // 0.25 s at 32 kHz
    EXPECT_NEAR(mChorus.GetBaseGauche(), 10.0f, 0.05f);
    EXPECT_NEAR(mChorus.GetBaseDroite(), 0.0f, 0.05f);
    EXPECT_NEAR(mChorus.GetBaseGauche() + mChorus.GetBaseDroite(), 10.0f, 1e-4f);
    const std::vector<float> in = Impulsion(16 * kBloc, 0);
    const Stereo s = Passe(in, in);
    // Taps read about d + 0.5 samples ago.
    EXPECT_NEAR(Centre(s.g, 0), 11.0 * 32 + 0.5, 1.0);
    EXPECT_NEAR(Centre(s.d, 0), 1.0 * 32 + 0.5, 1.0);
}

TEST_F(ChorusTest, SweepFollowsTheVoiceLfoThroughTheExponent)
{
    // Power 1: the tap of pair 1 moves between depth / 4 and depth x 4.
    mChorus.setParametre(1.0f, 0, 2.0f, 1.0f, 2.0f, 0.000001f, 0.0f);
    Stabilise();
    double plusPetit = 1e9, plusGrand = 0.0;
    for (int essai = 0; essai < 40; ++essai)
    {
        Silence(12); // about 1/84 s apart: spread over the LFO's 0.5 s period
        const std::vector<float> in = Impulsion(16 * kBloc, 0);
        const Stereo s = Passe(in, in);
        const double c = Centre(s.g, 0);
        plusPetit = std::min(plusPetit, c);
        plusGrand = std::max(plusGrand, c);
    }
    EXPECT_NEAR(plusPetit, 0.5 * 32 + 0.5, 2.0);
    EXPECT_NEAR(plusGrand, 8.0 * 32 + 0.5, 8.0);
}

TEST_F(ChorusTest, MixGlidesWithFortyMillisecondsThenSnaps)
{
    mChorus.setParametre(0.5f, 0, 5.0f, 0.5f, 0.015f, 0.015f, 0.4f);
    Stabilise();
    mChorus.setParametre(1.0f, 0, 5.0f, 0.5f, 0.015f, 0.015f, 0.4f);
    Silence(1);
    const double c = 1.0 - std::exp(-1.0 / (40.0 * 32.0));
    EXPECT_NEAR(mChorus.GetWet(), 1.0 - 0.5 * std::pow(1.0 - c, 32), 1e-5);
    EXPECT_NEAR(mChorus.GetDry(), 0.5 * std::pow(1.0 - c, 32), 1e-5);
    // The first block that starts within 0.0001 of the target snaps to it.
    int blocs = 1;
    while (mChorus.GetWet() != 1.0f && blocs < 10000)
    {
        const bool proche = std::fabs(mChorus.GetWet() - 1.0f) <= 0.0001f;
        Silence(1);
        ++blocs;
        if (proche)
            break;
    }
    EXPECT_EQ(mChorus.GetWet(), 1.0f);
    EXPECT_EQ(mChorus.GetDry(), 0.0f);
    const int attendu = static_cast<int>(std::ceil(std::log(0.0001 / 0.5) / std::log(1.0 - c) / 32.0)) + 1;
    // Near the target the float steps are about one unit in the last place, so the
    // float glide ends a few blocks after the exact one.
    EXPECT_GE(blocs, attendu);
    EXPECT_LE(blocs, attendu + 4);
}

TEST_F(ChorusTest, PowerIsLimitedAndVoicesTakeEffectAtOnce)
{
    mChorus.setParametre(1.0f, 0, 1.0f, 1.5f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(mChorus.GetPuissanceCible(), 1.0f);
    mChorus.setParametre(1.0f, 0, 1.0f, -3.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(mChorus.GetPuissanceCible(), -1.0f);
    mChorus.setParametre(1.0f, 2, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(mChorus.GetVoixSupplementaires(), 2);
    EXPECT_FLOAT_EQ(mChorus.GetLargeur(), 0.0f);
}

TEST_F(ChorusTest, InPlaceEqualsSeparateBuffers)
{
    CChorus autre;
    autre.Init(32000.0f);
    mChorus.setParametre(0.6f, 2, 4.0f, 0.7f, 0.8f, 0.1f, 0.3f);
    autre.setParametre(0.6f, 2, 4.0f, 0.7f, 0.8f, 0.1f, 0.3f);
    std::vector<float> g(200 * kBloc), d(200 * kBloc);
    for (size_t i = 0; i < g.size(); ++i)
    {
        g[i] = std::sin(0.013f * static_cast<float>(i));
        d[i] = 0.5f * std::sin(0.029f * static_cast<float>(i));
    }
    const Stereo separe = Passe(g, d);
    for (size_t i = 0; i < g.size(); i += kBloc)
        autre.Traitement(&g[i], &d[i], &g[i], &d[i], kBloc);
    EXPECT_EQ(g, separe.g);
    EXPECT_EQ(d, separe.d);
    autre.Fin();
}

TEST_F(ChorusTest, WidthZeroReadsTheSamePositionsLeftAndRight)
{
    mChorus.setParametre(0.7f, 1, 3.0f, 0.8f, 1.3f, 2.0f, 0.0f);
    std::vector<float> g(100 * kBloc), d(100 * kBloc);
    for (size_t i = 0; i < g.size(); ++i)
    {
        g[i] = std::sin(0.02f * static_cast<float>(i));
        d[i] = g[i];
    }
    const Stereo s = Passe(g, d);
    EXPECT_EQ(s.g, s.d);
    EXPECT_EQ(mChorus.GetBaseGauche(), 0.0f);
}

TEST_F(ChorusTest, TinyInputIsStoredAsZero)
{
    float g[kBloc], d[kBloc];
    for (int j = 0; j < kBloc; ++j)
        g[j] = d[j] = 1e-39f;
    mChorus.Traitement(g, d, g, d, kBloc);
    for (int i = 0; i < CChorus::kLongueurLigne; ++i)
        ASSERT_EQ(mChorus.GetLigne()[i], 0.0f) << i;
}

TEST_F(ChorusTest, BlocksAllocateNothingAndFinReleasesTheLine)
{
    mChorus.setParametre(0.5f, 2, 5.0f, 0.5f, 0.5f, 0.1f, 0.2f);
    float g[kBloc] = {}, d[kBloc] = {};
    {
        testing_support::AllocationScope scope;
        for (int i = 0; i < 64; ++i)
            mChorus.Traitement(g, d, g, d, kBloc);
        EXPECT_EQ(scope.count(), 0u);
    }
    mChorus.Fin();
    EXPECT_EQ(mChorus.GetLigne(), nullptr);
    mChorus.Init(44100.0f);
    EXPECT_NE(mChorus.GetLigne(), nullptr);
}

} // namespace
