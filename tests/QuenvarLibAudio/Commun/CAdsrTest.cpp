/*
 * Checks the envelope generator sample by sample against a closed-form model of its stages. A
 * small bench wires one envelope to a pool and a gate source, renders it block by block and keeps
 * the whole output, so a test can work out the index where a stage must end and look there. Two
 * timing rules run through the tests: a rising gate is acted on one block late, while a falling
 * gate acts in the block that shows it. The stage reported by a render is the one reached at the
 * end of its block. Other tests cover switches, pedals, hold, modulation connections, output
 * blocks and the absence of allocation.
 */
#include "QuenvarLibAudio/Commun/CAdsr.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace modules_test;

namespace {

// The coefficient the envelope derives for t ms at the current rate.
double Coef(float ms)
{
    // A step of one sample, because the envelope moves its value once per sample. The result
    // depends on the current global rate, so a bench or a rate guard must exist before this is
    // called.
    return CoefficientGlissement(ms, 1.0f);
}

// Index n >= 1 of the first sample at which a one-pole from `depart` towards
// `cible` with coefficient k passes `seuil` (above it when `monte`).
int PremierPassage(double depart, double cible, double k, double seuil, bool monte)
{
    for (int n = 1; n < 10000000; ++n)
    {
        // After n steps the distance to the target has shrunk by (1 - k)^n. Computing each n
        // directly avoids building up the rounding error of a running recurrence.
        const double e = cible + (depart - cible) * std::pow(1.0 - k, n);
        if (monte ? e > seuil : e < seuil)
            return n;
    }
    // The threshold was not passed within ten million steps, for instance because it lies beyond
    // the target.
    return -1;
}

class CBancAdsr
{
public:
    CBancAdsr(float freqEch, int type) : mGarde(freqEch), mPool(NouveauPool())
    {
        // The pool has to be known before GetAdrOutput, which draws the output block from it.
        mAdsr.Init(mPool.get());
        mAdsr.set_Type(type);
        mAdsr.SetAdrBufferTrigg(&mGate.handle);
        mSortie = mAdsr.GetAdrOutput();
        // The block in which a first gate rise is noticed leaves the output untouched, so known
        // zeros here make the start of the recorded signal predictable.
        for (int j = 0; j < kTailleBloc; ++j)
            mSortie->data[j] = 0.0f;
    }

    void Gate(float v) { mGate.Remplit(v); }

    // Renders blocks, appending the output; returns the state after the last.
    int Rend(int blocs)
    {
        // With a block count of 0 the current state is returned unchanged.
        int etat = mAdsr.Etat();
        for (int b = 0; b < blocs; ++b)
        {
            etat = mAdsr.GestionAdsr();
            mSignal.insert(mSignal.end(), mSortie->data, mSortie->data + kTailleBloc);
        }
        return etat;
    }

    // Renders until the state is reached (at most `blocs` blocks); the block count.
    int RendJusqua(int etat, int blocs)
    {
        // The state is compared only after a full block of 32 samples, so a stage that begins and
        // ends inside one block goes unnoticed and the search carries on.
        for (int b = 1; b <= blocs; ++b)
            if (Rend(1) == etat)
                return b;
        return -1;
    }

    // Starts a note from silence: the rise is seen one block late, the next block
    // writes zeros, and the attack starts at the next sample. Returns that index.
    int Note()
    {
        Gate(1.0f);
        Rend(2);
        return static_cast<int>(mSignal.size());
    }

    // Members are built in this order and destroyed in reverse: the rate is set before the
    // envelope exists, and the pool outlives the envelope that points to it.
    CGardeFreqEch mGarde;
    std::unique_ptr<CBufferPoolAudio> mPool;
    CAdsr mAdsr;
    CSourceBloc mGate;
    Buffer_Audio* mSortie = nullptr;
    std::vector<float> mSignal;
};

TEST(AdsrEnveloppe, FirstRiseAfterInitWaitsOneBlockThenStartsFromZeros)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_temps_attaque(5.0f);
    // 7 is a value the envelope would not produce here, so it separates an untouched block from
    // one written with zeros.
    for (int j = 0; j < kTailleBloc; ++j)
        banc.mSortie->data[j] = 7.0f;
    banc.Gate(1.0f);
    EXPECT_EQ(banc.Rend(1), CAdsr::kFini); // rise ignored, output untouched
    EXPECT_EQ(banc.mSignal[0], 7.0f);
    EXPECT_EQ(banc.mAdsr.Gate(), 0);
    EXPECT_EQ(banc.Rend(1), CAdsr::kAttaque); // note start: zeros
    for (int j = kTailleBloc; j < 2 * kTailleBloc; ++j)
        EXPECT_EQ(banc.mSignal[static_cast<std::size_t>(j)], 0.0f);
    banc.Rend(1);
    const double k = Coef(5.0f);
    // Type 4 aims at 1.5, not 1, so the first step from 0 is k * 1.5. For 5 ms at 44100 Hz, k is
    // about 0.00452 and the sample about 0.0068.
    EXPECT_NEAR(banc.mSignal[2 * kTailleBloc], k * 1.5, 1e-7); // first attack sample
}

struct CasNote
{
    float freqEch;
    int type;
    float attaque, decay, sustain, release;
};

// Lets the test framework name the failing case in words instead of printing its raw bytes.
std::ostream& operator<<(std::ostream& os, const CasNote& c)
{
    return os << "type " << c.type << " at " << c.freqEch << " Hz, A " << c.attaque << " D " << c.decay << " S "
              << c.sustain << " R " << c.release;
}

class AdsrNote : public ::testing::TestWithParam<CasNote>
{
};

// Each stage aims beyond its end level and ends, to the sample, where the one-pole
// passes the end level within 0.001; it then jumps to that level exactly.
TEST_P(AdsrNote, StagesEndToTheSample)
{
    const CasNote c = GetParam();
    CBancAdsr banc(c.freqEch, c.type);
    banc.mAdsr.set_temps_attaque(c.attaque);
    banc.mAdsr.set_temps_decay(c.decay);
    banc.mAdsr.set_niveau_sustain(c.sustain);
    banc.mAdsr.set_temps_release(c.release);
    const double O = banc.mAdsr.Depassement();
    const double U = banc.mAdsr.SousDepassement();
    const double P = 1.0;
    // The envelope raises shorter attacks to 0.1 ms, so the model must do the same; the case with
    // 0.05 ms depends on it.
    const float attaque = std::max(c.attaque, 0.1f);

    const int debut = banc.Note();
    const int nA = PremierPassage(0.0, P * O, Coef(attaque), P - 0.001, true);
    // The decay starts from exactly P, since the attack jumps to its end level, and aims U below
    // the sustain level.
    const int nD = PremierPassage(P, c.sustain - P * U, Coef(c.decay), c.sustain + 0.001, false);
    // Passages are numbered from 1 and the attack's first sample is at debut, hence the -1: the
    // attack ends at debut + nA - 1 and the decay nD samples later.
    const int finDecay = debut + nA + nD - 1;
    // The total wanted is the block containing finDecay plus one more, less those already
    // rendered. With finDecay at 1000 that is 33 blocks; Note has rendered 2, so 31 remain.
    banc.Rend(finDecay / kTailleBloc + 2 - static_cast<int>(banc.mSignal.size()) / kTailleBloc);
    ASSERT_EQ(banc.mAdsr.Etat(), CAdsr::kSustain);
    // This refers to the vector itself, so it also sees the release samples appended below, even
    // if the storage moves.
    const std::vector<float>& s = banc.mSignal;

    const std::size_t finAttaque = static_cast<std::size_t>(debut + nA - 1);
    EXPECT_EQ(s[finAttaque], 1.0f);
    EXPECT_LT(s[finAttaque - 1], P - 0.001);
    EXPECT_EQ(s[static_cast<std::size_t>(finDecay)], c.sustain);
    EXPECT_GE(s[static_cast<std::size_t>(finDecay) - 1], c.sustain + 0.001f);
    // The attack lasts about t ln(O / (O - 1)), to within a sample.
    const double echantillonsAttendus = attaque * c.freqEch / 1000.0 * std::log(O / (O - 1.0));
    // With O = 1.5, ln 3 is about 1.0986, so 10 ms at 44100 Hz lasts about 484 samples. The 2
    // percent margin covers the attack ending 0.001 early.
    EXPECT_NEAR(nA, echantillonsAttendus, 0.02 * echantillonsAttendus + 1.0);

    banc.Gate(0.0f);
    // A fall needs no waiting block, so the release's first sample is the next one rendered.
    const std::size_t debutRelease = banc.mSignal.size();
    // Release times have a minimum of 0.45 ms, which the case with 0.2 ms falls under.
    const int nR = PremierPassage(c.sustain, -P * U, Coef(std::max(c.release, 0.45f)), 0.001, false);
    banc.RendJusqua(CAdsr::kFini, nR / kTailleBloc + 2);
    ASSERT_EQ(banc.mAdsr.Etat(), CAdsr::kFini);
    const std::size_t finRelease = debutRelease + static_cast<std::size_t>(nR - 1);
    EXPECT_EQ(s[finRelease], 0.0f);
    // With a sustain of 0 the first release step is already under 0.001, so nR is 1 and the sample
    // before it belongs to the sustain, which is 0 and would fail this check.
    if (nR > 1)
    {
        EXPECT_GE(s[finRelease - 1], 0.001f);
    }
    for (std::size_t i = finRelease; i < s.size(); ++i)
        EXPECT_EQ(s[i], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Voicings, AdsrNote,
                         ::testing::Values(CasNote{44100.0f, 4, 10.0f, 100.0f, 0.5f, 200.0f},
                                           CasNote{44100.0f, 5, 10.0f, 50.0f, 0.3f, 30.0f},
                                           CasNote{44100.0f, 0, 3.0f, 20.0f, 0.7f, 0.2f},
                                           CasNote{48000.0f, 4, 0.05f, 5.0f, 0.0f, 10.0f},
                                           CasNote{96000.0f, 5, 25.0f, 300.0f, 0.8f, 500.0f},
                                           CasNote{96000.0f, 4, 1.0f, 1.0f, 0.25f, 1.0f}));

TEST(AdsrEnveloppe, VoicingSetsOvershootAndUndershoot)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    CAdsr a;
    a.Init(pool.get());
    struct
    {
        int type;
        float O, U;
    } const suite[] = {{5, 1.05f, 0.2f}, {4, 1.5f, 0.02f}, {5, 1.5f, 0.02f}, {0, 1.05f, 0.2f}, {7, 1.05f, 0.2f}};
    // The order of the rows matters. Type 5 appears twice with different results because it keeps
    // the pair already in force: the initial one at first, then the one type 4 has set.
    for (const auto& c : suite)
    {
        a.set_Type(c.type);
        EXPECT_EQ(a.Depassement(), c.O) << "type " << c.type;
        EXPECT_EQ(a.SousDepassement(), c.U) << "type " << c.type;
    }
}

TEST(AdsrEnveloppe, SlopeStageSitsBetweenAttackAndDecay)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_temps_attaque(2.0f);
    banc.mAdsr.set_niveau_slop(0.7f);
    banc.mAdsr.set_temps_slop(20.0f);
    banc.mAdsr.set_temps_decay(50.0f);
    banc.mAdsr.set_niveau_sustain(0.2f);
    const int debut = banc.Note();
    const int nA = PremierPassage(0.0, 1.5, Coef(2.0f), 0.999, true);
    // The slope aims 0.02 under its level of 0.7, at 0.68, and ends once the value is below 0.701.
    const int nS = PremierPassage(1.0, 0.7 - 0.02, Coef(20.0f), 0.7f + 0.001f, false);
    banc.Rend((nA + nS) / kTailleBloc + 2);
    const std::vector<float>& s = banc.mSignal;
    const std::size_t finSlope = static_cast<std::size_t>(debut + nA + nS - 1);
    EXPECT_EQ(s[static_cast<std::size_t>(debut + nA - 1)], 1.0f);
    EXPECT_LT(s[finSlope], 0.701f);  // no jump at the end of the slope
    EXPECT_GT(s[finSlope], 0.69f);
    EXPECT_GE(s[finSlope - 1], 0.701f);
    // The decay takes over from there with its own coefficient.
    const double e = s[finSlope];
    const double k = Coef(50.0f);
    // The decay's target is 0.2 - 0.02 = 0.18. Its first step starts from the value the slope
    // really reached, not from 0.7.
    EXPECT_NEAR(s[finSlope + 1], e + k * (0.2 - 0.02 - e), 1e-6);
}

TEST(AdsrEnveloppe, TimesAreRaisedToTheirMinimums)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    CAdsr a;
    a.Init(pool.get());
    a.set_temps_release(0.3f);
    EXPECT_FLOAT_EQ(a.TempsRelease(), 0.45f);
    a.set_temps_release(0.45f);
    EXPECT_FLOAT_EQ(a.TempsRelease(), 0.45f);
    a.set_temps_attaque(0.0f);
    EXPECT_FLOAT_EQ(a.TempsAttaque(), 0.1f);
    a.set_temps_decay(-3.0f);
    EXPECT_FLOAT_EQ(a.TempsDecay(), 0.1f);
    a.set_temps_slop(0.0f);
    // The slope time is checked through its coefficient: a request for 0 ms gives the same
    // coefficient as 1 ms.
    EXPECT_FLOAT_EQ(a.CoefSlop(), CoefficientGlissement(1.0f, 1.0f));
}

struct CasRelease
{
    int type;
    bool releaseOn;
    bool pedale;
    bool chgtFreq;
    float decay;
    float tempsAttendu; // ms
};

std::ostream& operator<<(std::ostream& os, const CasRelease& c)
{
    return os << "type " << c.type << (c.releaseOn ? " release on" : " release off") << (c.pedale ? " pedal down" : "")
              << (c.chgtFreq ? " after a rate change" : "") << " decay " << c.decay;
}

class AdsrRelease : public ::testing::TestWithParam<CasRelease>
{
};

TEST_P(AdsrRelease, ReleaseTimeFollowsSwitchPedalAndVoicing)
{
    const CasRelease c = GetParam();
    CBancAdsr banc(44100.0f, c.type);
    // The rate change comes before the settings and changes what type 5 does with the release
    // switched off: 10 ms instead of 20 in the table below.
    if (c.chgtFreq)
        banc.mAdsr.ChgtFreq();
    banc.mAdsr.set_temps_attaque(1.0f);
    banc.mAdsr.set_temps_decay(c.decay);
    // A sustain of 1 makes the release start from exactly 1, so its curve depends only on U and
    // the release coefficient.
    banc.mAdsr.set_niveau_sustain(1.0f);
    banc.mAdsr.set_temps_release(300.0f);
    banc.mAdsr.ReleaseOn(c.releaseOn);
    banc.mAdsr.SustainPedal(c.pedale);
    banc.Note();
    banc.Rend(20);
    ASSERT_EQ(banc.mAdsr.Etat(), CAdsr::kSustain);
    banc.Gate(0.0f);
    const std::size_t debut = banc.mSignal.size();
    banc.Rend(1);
    const double U = banc.mAdsr.SousDepassement();
    const double k = Coef(c.tempsAttendu);
    // The exponent is j + 1 because the block's first sample has already moved one step away from
    // 1.
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mSignal[debut + static_cast<std::size_t>(j)], -U + (1.0 + U) * std::pow(1.0 - k, j + 1), 1e-6);
}

// The release is set to 300 ms in every row, so an expected 300 means the setting is used and any
// other figure is the time that replaces it. For type 0 with the switch off, that time varies with
// the decay: 3.5 ms for a decay of 10, 50 ms for 2000.
INSTANTIATE_TEST_SUITE_P(Switches, AdsrRelease,
                         ::testing::Values(CasRelease{4, true, false, false, 10.0f, 300.0f},
                                           CasRelease{4, false, false, false, 10.0f, 20.0f},
                                           CasRelease{5, false, false, false, 10.0f, 20.0f},
                                           CasRelease{5, false, false, true, 10.0f, 10.0f},
                                           CasRelease{4, false, true, false, 10.0f, 300.0f},
                                           CasRelease{0, false, true, false, 100.0f, 10.0f},
                                           CasRelease{0, false, false, false, 10.0f, 3.5f},
                                           CasRelease{0, false, false, false, 2000.0f, 50.0f},
                                           CasRelease{0, true, false, false, 2000.0f, 300.0f}));

TEST(AdsrEnveloppe, GateReadsOnlyTheFirstFourSamplesWithHysteresis)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_sustain(0.5f);
    banc.Note();
    banc.Rend(10);
    ASSERT_EQ(banc.mAdsr.Etat(), CAdsr::kSustain);

    banc.Gate(0.25f); // between the thresholds: keeps the gate
    EXPECT_EQ(banc.Rend(1), CAdsr::kSustain);
    banc.Gate(0.0f);
    // 0.39 is too low to open a closed gate but enough to hold an open one. The other 28 samples
    // are 0 and would close it if they were read.
    for (int j = 0; j < 4; ++j)
        banc.mGate.bloc[j] = 0.39f;
    EXPECT_EQ(banc.Rend(1), CAdsr::kSustain); // samples after the fourth are not read
    // Lowering just the fourth sample under the lower threshold closes the gate, which shows that
    // this sample is still read.
    banc.mGate.bloc[3] = 0.09f;
    EXPECT_EQ(banc.Rend(1), CAdsr::kRelease);
    EXPECT_EQ(banc.mAdsr.Gate(), 0);

    banc.Gate(0.0f);
    banc.mGate.bloc[4] = 1.0f;
    banc.Rend(1);
    EXPECT_EQ(banc.mAdsr.Gate(), 0);
    banc.Gate(0.41f);
    banc.Rend(1); // the first rise after a fall waits
    EXPECT_EQ(banc.mAdsr.Gate(), 0);
    banc.Rend(1);
    EXPECT_EQ(banc.mAdsr.Gate(), 1);
}

TEST(AdsrEnveloppe, RetriggerRestartsFromTheCurrentValueAndTypeZeroRaisesThePeak)
{
    for (int type : {0, 4})
    {
        CBancAdsr banc(44100.0f, type);
        banc.mAdsr.set_niveau_sustain(0.6f);
        banc.mAdsr.set_temps_release(500.0f);
        banc.Note();
        banc.Rend(20);
        banc.Gate(0.0f);
        banc.Rend(3);
        banc.Gate(1.0f);
        banc.Rend(1); // waits
        // The waiting block goes on releasing, so the value is taken after it: this is where the
        // new attack starts.
        const double v = banc.mAdsr.Valeur();
        ASSERT_GT(v, 0.3);
        const std::size_t i = banc.mSignal.size();
        banc.Rend(1);
        // Type 0 lifts the peak by 0.45 of the starting value: from 0.5 it would be 1.225. Type 4
        // keeps a peak of 1.
        EXPECT_FLOAT_EQ(banc.mAdsr.Pic(), type == 0 ? static_cast<float>(1.0 + 0.45 * v) : 1.0f);
        // No jump to 0: the attack continues from where the release was.
        const double k = Coef(1.0f);
        // No attack time is set in this test, so the expected step relies on the envelope starting
        // out with 1 ms.
        EXPECT_NEAR(banc.mSignal[i], v + k * (banc.mAdsr.Pic() * banc.mAdsr.Depassement() - v), 1e-6);
    }
}

TEST(AdsrEnveloppe, AllNoteOffActsOnlyWithHold)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_sustain(0.5f);
    banc.Note();
    banc.Rend(10);
    banc.mAdsr.AllNoteOff();
    EXPECT_EQ(banc.mAdsr.Etat(), CAdsr::kSustain);
    // With hold on, the same call ends the envelope at once, skipping the release, and the next
    // block is all zeros.
    banc.mAdsr.HoldPedal(1);
    banc.mAdsr.AllNoteOff();
    EXPECT_EQ(banc.mAdsr.Etat(), CAdsr::kFini);
    EXPECT_EQ(banc.Rend(1), CAdsr::kFini);
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(banc.mSortie->data[j], 0.0f);
}

TEST(AdsrEnveloppe, RestartZeroesTheValueWithoutChangingTheStage)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_sustain(0.5f);
    banc.Note();
    banc.Rend(10);
    banc.mAdsr.ReStart();
    EXPECT_EQ(banc.Rend(1), CAdsr::kSustain);
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(banc.mSortie->data[j], 0.0f);
    banc.Rend(1);
    // After one block of zeros the sustain glides back with a 2 ms coefficient rather than
    // jumping. By the end of the next block it has reached about 0.152 of the 0.5.
    const double ks = CoefficientGlissement(2.0f, 1.0f);
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_NEAR(banc.mSortie->data[j], 0.5 * (1.0 - std::pow(1.0 - ks, j + 1)), 1e-6);
}

TEST(AdsrEnveloppe, HoldLatchKeepsTheSustainUntilTheHoldIsCleared)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_sustain(0.5f);
    banc.mAdsr.set_temps_release(5.0f);
    banc.mAdsr.HoldPedal(1);
    banc.Note();
    banc.Rend(10);
    // Latched at the note start: the decay ends in the release stage, held at S.
    EXPECT_EQ(banc.mAdsr.Etat(), CAdsr::kRelease);
    EXPECT_EQ(banc.mSortie->data[kTailleBloc - 1], 0.5f);
    banc.Gate(0.0f);
    // 20 blocks last about 14.5 ms against a release time of 5 ms, so a release that was really
    // running would have left 0.5 far behind.
    banc.Rend(20);
    EXPECT_EQ(banc.mAdsr.Etat(), CAdsr::kRelease);
    EXPECT_EQ(banc.mSortie->data[kTailleBloc - 1], 0.5f);
    banc.mAdsr.HoldPedal(0);
    EXPECT_EQ(banc.RendJusqua(CAdsr::kFini, 100) > 0, true);
}

TEST(AdsrEnveloppe, HoldClearedWhileTheKeyIsDownStillReleases)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_sustain(0.5f);
    banc.mAdsr.HoldPedal(1);
    banc.Note();
    banc.Rend(10);
    // The envelope is already in its release stage, held there by the latch, so clearing the hold
    // lets it fall to the end even though the gate still reads 1.
    banc.mAdsr.HoldPedal(0);
    EXPECT_GT(banc.RendJusqua(CAdsr::kFini, 100), 0);
    EXPECT_EQ(banc.mAdsr.Gate(), 1);
}

TEST(AdsrEnveloppe, ModulationConnectionsAreStoredButChangeNothing)
{
    CBancAdsr avec(44100.0f, 4);
    CBancAdsr sans(44100.0f, 4);
    CSourceBloc mod;
    mod.Remplit(0.9f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(avec.mAdsr.SetAdrModulation(10, &mod.handle, i), 0);
    // The tenth connection to the same target is refused with 1 and leaves the count at 9.
    EXPECT_EQ(avec.mAdsr.SetAdrModulation(10, &mod.handle, 9), 1);
    EXPECT_EQ(avec.mAdsr.NbModulations(10), 9);
    EXPECT_EQ(avec.mAdsr.SetAdrModulation(12, &mod.handle, 1), 0);
    EXPECT_EQ(avec.mAdsr.SetAdrModulation(13, &mod.handle, 1), 13);
    for (CBancAdsr* b : {&avec, &sans})
    {
        b->mAdsr.set_temps_attaque(3.0f);
        b->mAdsr.set_niveau_sustain(0.4f);
        b->Note();
        b->Rend(10);
    }
    // The exact comparison works because both envelopes get identical settings and gates; the
    // source at 0.9 would show in the samples if it had any effect.
    EXPECT_EQ(avec.mSignal, sans.mSignal);
}

TEST(AdsrEnveloppe, ReleasingTheLastConsumerTurnsItOff)
{
    CBancAdsr banc(44100.0f, 4);
    banc.Note();
    // The bench took the output once, so a single give-back removes the last consumer. The
    // envelope then reports itself off on each further call.
    banc.mAdsr.LibereAdrOutput();
    EXPECT_EQ(banc.mAdsr.GestionAdsr(), CAdsr::kEteint);
    EXPECT_EQ(banc.mAdsr.GestionAdsr(), CAdsr::kEteint);
}

TEST(AdsrEnveloppe, ValueNeverBecomesSubnormal)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_sustain(0.5f);
    banc.Note();
    banc.Rend(10);
    banc.mAdsr.set_niveau_sustain(0.0f); // the sustain glides towards 0
    // About two seconds of a 2 ms glide. Left to shrink by a constant factor, the value would pass
    // under the smallest normal float after roughly 175 ms and the smallest normal double after
    // about 1.4 s, so both ranges are covered.
    for (int b = 0; b < 44100 * 2 / kTailleBloc; ++b)
    {
        banc.mAdsr.GestionAdsr();
        ASSERT_FALSE(EstSubnormal(banc.mAdsr.Valeur())) << "block " << b;
        for (int j = 0; j < kTailleBloc; ++j)
            ASSERT_FALSE(EstSubnormal(banc.mSortie->data[j])) << "block " << b;
    }
    EXPECT_EQ(banc.mAdsr.Valeur(), 0.0);
}

TEST(AdsrEnveloppe, RenderingAllocatesNothing)
{
    CBancAdsr banc(44100.0f, 4);
    banc.mAdsr.set_niveau_slop(0.8f);
    banc.mAdsr.set_niveau_sustain(0.5f);
    // Counting starts after the bench is built, since its setup allocates. The loops call
    // GestionAdsr directly because Rend appends to a vector, which would allocate as well.
    testing_support::AllocationScope scope;
    banc.Gate(1.0f);
    for (int b = 0; b < 200; ++b)
        banc.mAdsr.GestionAdsr();
    banc.Gate(0.0f);
    for (int b = 0; b < 200; ++b)
        banc.mAdsr.GestionAdsr();
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace

namespace {

// An envelope writes nothing before its first gate: its newly taken output block
// must not carry what the block's last user left in it.
TEST(AdsrEnveloppe, ANewlyTakenOutputStartsSilent)
{
    CGardeFreqEch garde(44100.0f);
    auto pool = NouveauPool();
    // The pool gives back the most recently released block first, so dirtying one block and
    // releasing it ensures that the envelope receives exactly that one.
    float* used = pool->getBuffer();
    for (int j = 0; j < kTailleBloc; ++j)
        used[j] = 1e30f;
    pool->releaseBuffer(used);

    CAdsr adsr;
    adsr.Init(pool.get());
    adsr.set_Type(4);
    Buffer_Audio* out = adsr.GetAdrOutput();
    ASSERT_EQ(out->data, used) << "the pool hands the same block out again";
    adsr.GestionAdsr();
    for (int j = 0; j < kTailleBloc; ++j)
        EXPECT_EQ(out->data[j], 0.0f) << j;
}

} // namespace
