// Voices wired as the built-in engine wires them, in its three synthesis modes.
#include "CablageMoteur.h"

#include "AnalyseSignal.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using essai::CMoteurEssai;
using analyse::Efficace;
using analyse::FrequenceParAutocorrelation;

// Left (g) and right (d) samples of one rendering, with equal lengths.
struct Rendu
{
    std::vector<float> g, d;
};

// Renders consecutive blocks straight into two vectors sized beforehand. These are its only two
// allocations, a number the allocation test relies on.
Rendu Rend(CMoteurEssai& m, int blocs)
{
    Rendu r{std::vector<float>(static_cast<size_t>(blocs) * kTailleBloc),
            std::vector<float>(static_cast<size_t>(blocs) * kTailleBloc)};
    for (int b = 0; b < blocs; ++b)
        m.Bloc(&r.g[static_cast<size_t>(b) * kTailleBloc], &r.d[static_cast<size_t>(b) * kTailleBloc]);
    return r;
}

// Adds up mJoue over the 32 voices, which gives a count because the flag is 0 or 1.
int VoixQuiJouent(CMoteurEssai& m)
{
    int n = 0;
    for (int v = 0; v < 32; ++v)
        n += m.Voie(v).mJoue;
    return n;
}

// Common starting settings for both envelopes and both filters. A test that needs other values
// must set them after this call, or they are overwritten. The levels of envelope 1 start and end
// at 0.
void Enveloppes(CMoteurEssai& m)
{
    m.AdsrTempsAttaque(0, -1, 5.0f);
    m.AdsrTempsDecay(0, -1, 100.0f);
    m.AdsrNiveauSustain(0, -1, 0.7f);
    m.AdsrTempsRelease(0, -1, 50.0f);
    m.AdsrTempsAttaque(1, -1, 5.0f);
    m.AdsrTempsRelease(1, -1, 50.0f);
    m.Env4PtsNiveauPoint(1, -1, 0, 0.0f);
    m.Env4PtsNiveauPoint(1, -1, 1, 1.0f);
    m.Env4PtsNiveauPoint(1, -1, 2, 1.0f);
    m.Env4PtsNiveauPoint(1, -1, 3, 1.0f);
    m.Env4PtsNiveauPoint(1, -1, 4, 0.0f);
    m.FiltreCutoff(0, -1, 3000.0f);
    m.FiltreCutoff(1, -1, 3000.0f);
}

class ModeTest : public ::testing::TestWithParam<int>
{
};

// The pool is measured before the mode wiring, after it, and again after 32 notes have sounded.
// The last two counts must be equal: wiring takes every block a voice will need, so playing cannot
// run out of them.
TEST_P(ModeTest, AllVoicesWiredStayWellInsideThePool)
{
    CMoteurEssai m;
    const int avant = m.mSynth->NbBlocsPris();
    m.ModeTous(GetParam());
    const int pris = m.mSynth->NbBlocsPris();
    RecordProperty("pool_blocks", pris);
    std::printf("mode %d: %d pool blocks taken (%d before the mode wiring)\n", GetParam(), pris, avant);
    EXPECT_LT(pris, 900);
    // Playing takes no further blocks.
    m.Accord();
    Enveloppes(m);
    m.NbVoix(32);
    // Code 3 presses a key and code 0 releases it throughout these tests. The 32 different keys
    // give each voice its own note.
    for (int n = 0; n < 32; ++n)
        m.NoteOnOff(3, 40 + n, 100);
    Rend(m, 20);
    EXPECT_EQ(m.mSynth->NbBlocsPris(), pris);
}

TEST_P(ModeTest, ThirtyTwoVoicesRenderWithoutAllocating)
{
    CMoteurEssai m;
    m.ModeTous(GetParam());
    m.Accord();
    Enveloppes(m);
    m.NbVoix(32);
    m.mChorusOn = true;
    m.mDelaiOn = true;
    m.mDelaiGauche.setTime(0, 50.0f, 0.0f);
    m.mDelaiDroite.setTime(0, 75.0f, 0.0f);
    m.mDelaiGauche.setFeedBack(0.4f);
    m.mDelaiDroite.setFeedBack(0.4f);
    m.mDelaiGauche.setOutLevel(0.3f);
    m.mDelaiDroite.setOutLevel(0.3f);
    // Declared outside the counted scope and empty, so it allocates nothing; the vectors made by
    // Rend are moved into it.
    Rendu r;
    {
        // Setup is finished before counting starts, so the scope covers only the note starts and
        // the rendering with chorus and both delays on.
        testing_support::AllocationScope scope;
        for (int n = 0; n < 32; ++n)
            m.NoteOnOff(3, 36 + 2 * n, 100);
        r = Rend(m, 100);
        EXPECT_EQ(scope.count(), 2u); // the two result vectors of Rend
    }
    EXPECT_EQ(VoixQuiJouent(m), 32);
    for (size_t i = 0; i < r.g.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(r.g[i])) << i;
        ASSERT_TRUE(std::isfinite(r.d[i])) << i;
    }
    EXPECT_GT(Efficace(r.g), 1e-3);
    EXPECT_GT(Efficace(r.d), 1e-3);
    // Releases end every voice; silent voices are skipped.
    for (int n = 0; n < 32; ++n)
        m.NoteOnOff(0, 36 + 2 * n, 0);
    // 500 blocks are 16000 samples, about 363 ms at 44.1 kHz, time enough for every release to
    // finish and clear its voice's flag.
    Rend(m, 500);
    EXPECT_EQ(VoixQuiJouent(m), 0);
}

TEST_P(ModeTest, PitchFollowsTheKeyboard)
{
    CMoteurEssai m;
    // These settings remove what could blur the measured period, leaving one plain waveform whose
    // repetition follows the key.
    m.mVolumeB = 0.0f;
    m.mVolumeBruit = 0.0f;
    m.mEnveloppeFiltre1 = 0.0f;
    m.mMatrice = false;
    m.ModeTous(GetParam());
    m.Accord();
    Enveloppes(m);
    m.FiltreCutoff(0, -1, 1500.0f);
    m.FiltreCutoff(1, -1, 1500.0f);
    m.FiltreResonnance(0, -1, 0.0f);
    m.FiltreResonnance(1, -1, 0.0f);
    m.SetOscillateurWave(0, -1, 0, 0, 1, 0); // triangle
    m.SetPanoramic(-1, 0, 0.25f);
    for (int o = 0; o < 4; ++o)
        m.SetOscillateurWidth(o, 1, -1, 0.0f);
    struct
    {
        int note;
        double hz;
    } cas[] = {{69, 440.0}, {57, 220.0}, {76, 659.255}};
    // The keys are 440 Hz, the octave below it, and seven semitones above it: 440 * 2^(7/12) =
    // 659.255 Hz.
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.note);
        m.NoteOnOff(3, c.note, 100);
        // The first 100 blocks contain the attack and the decay. They are thrown away so that the
        // measurement uses a steady level.
        Rend(m, 100);
        const Rendu r = Rend(m, 200);
        // The search covers lags from 44 to 294 samples. The three periods, about 100.2, 200.5 and
        // 66.9 samples, lie inside it; a key outside roughly 150 to 1000 Hz would need other
        // limits.
        const double f = FrequenceParAutocorrelation(r.d, 44100.0, 44100 / 1000, 44100 / 150);
        EXPECT_NEAR(f, c.hz, c.hz * 0.005);
        if (GetParam() == essai::kSoustractif)
        {
            EXPECT_EQ(r.g, r.d) << "the subtractive mode is mono";
        }
        else
        {
            EXPECT_NE(r.g, r.d) << "off-centre, the panner feeds the sides unequally";
        }
        // The key is released and given 200 blocks to fade, so the next measurement does not
        // contain two notes.
        m.NoteOnOff(0, c.note, 0);
        Rend(m, 200);
    }
}

// Turns the parameter into the test's name by using it as an index, so the names must follow the
// order of the mode numbers and a new mode needs an entry here.
std::string NomMode(const ::testing::TestParamInfo<int>& i)
{
    static const char* const noms[] = {"Soustractif", "Vectoriel", "Hybride"};
    return noms[i.param];
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::Values(0, 1, 2), NomMode);

TEST(MoteurTest, EnvelopeStartsAndEndsTheVoice)
{
    CMoteurEssai m;
    m.mVolumeB = 0.0f;
    m.mVolumeBruit = 0.0f;
    m.ModeTous(essai::kSoustractif);
    m.Accord();
    Enveloppes(m);
    // Replaces values set by Enveloppes: the low sustain of 0.25 makes the peak of the attack easy
    // to tell from the level held afterwards.
    m.AdsrTempsAttaque(0, -1, 20.0f);
    m.AdsrTempsDecay(0, -1, 50.0f);
    m.AdsrNiveauSustain(0, -1, 0.25f);
    m.AdsrTempsRelease(0, -1, 30.0f);
    Buffer_Audio* adsr = m.Voie(0).RechercheAdresseSortie(62);
    EXPECT_EQ(VoixQuiJouent(m), 0);
    m.NoteOnOff(3, 60, 100);
    float pic = 0.0f;
    int blocsAvantJoue = -1;
    // The loop notes the first block in which the voice is marked as playing, and the highest
    // envelope value seen at block ends. The 600 blocks go well past the decay, so the final value
    // is the sustain level.
    for (int b = 0; b < 600; ++b)
    {
        float g[32], d[32];
        m.Bloc(g, d);
        if (blocsAvantJoue < 0 && m.Voie(0).mJoue)
            blocsAvantJoue = b;
        pic = std::max(pic, adsr->data[31]);
    }
    EXPECT_GE(blocsAvantJoue, 0);
    EXPECT_LE(blocsAvantJoue, 3);
    EXPECT_GT(pic, 0.9f);
    EXPECT_NEAR(adsr->data[31], 0.25f, 0.02f);
    EXPECT_EQ(VoixQuiJouent(m), 1);
    // The oscillator of a sounding voice runs.
    Buffer_Audio* osc = m.Voie(0).RechercheAdresseSortie(4);
    m.NoteOnOff(0, 60, 0);
    int blocsFin = -1;
    // Stops at the first block where the voice is no longer playing. If that never happens,
    // blocsFin stays at -1 and the check for a minimum duration fails.
    for (int b = 0; b < 400 && blocsFin < 0; ++b)
    {
        float g[32], d[32];
        m.Bloc(g, d);
        if (!m.Voie(0).mJoue)
            blocsFin = b;
    }
    EXPECT_GT(blocsFin, 10);  // the release takes time
    EXPECT_LT(blocsFin, 300);
    // Silent: the oscillator and amplifier are no longer processed.
    EXPECT_EQ(m.Voie(0).mOscillateurDSP[0].GetEtat(), kEtatArret);
    // The oscillator's buffer is copied, and one more block must leave it identical, which shows
    // that the stopped voice no longer writes to it.
    std::vector<float> avant(osc->data, osc->data + 32);
    float g[32], d[32];
    m.Bloc(g, d);
    EXPECT_EQ(std::vector<float>(osc->data, osc->data + 32), avant);
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(g[j], 0.0f);
    // A new note starts every counted module again.
    m.NoteOnOff(3, 62, 100);
    // Four blocks are enough for the voice to restart, in line with the limit on the start delay
    // checked above.
    for (int b = 0; b < 4; ++b)
        m.Bloc(g, d);
    EXPECT_EQ(m.Voie(0).mJoue, 1);
    EXPECT_EQ(m.Voie(0).mOscillateurDSP[0].GetEtat(), kEtatMarche);
    EXPECT_EQ(m.Voie(0).mOscillateurDSP[1].GetEtat(), kEtatMarche);
    EXPECT_EQ(m.Voie(0).mVca[0].Etat(), kEtatMarche);
    EXPECT_EQ(m.Voie(0).mFiltre[0].Etat(), kEtatMarche);
    // Beyond the counts nothing starts.
    EXPECT_EQ(m.Voie(0).mOscillateurDSP[2].GetEtat(), kEtatArret);
}

// With four voices and four keys every gate is on, so the fifth key can only be served by taking a
// voice. Voices are handed out in the order 1, 2, 3, 0, and the turn comes back to voice 1.
TEST(MoteurTest, PolyphonicAllocationThroughTheRing)
{
    CMoteurEssai m;
    m.ModeTous(essai::kSoustractif);
    Enveloppes(m);
    m.NbVoix(4);
    m.SetModeJeux(0, 0);
    for (int n : {60, 62, 64, 65})
        m.NoteOnOff(3, n, 100);
    Rend(m, 4);
    EXPECT_EQ(VoixQuiJouent(m), 4);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(m.mSynth->mZoneMulti.GateEnCours(v), 1);
    // A fifth key steals the voice after the last one allotted (voice 1: the first note
    // went to voice 1, the fourth to voice 0).
    m.NoteOnOff(3, 67, 100);
    Rend(m, 1);
    const CClavier& c = m.mSynth->mZoneMulti.Clavier(0);
    EXPECT_EQ(c.Note(1), 67);
    EXPECT_EQ(m.mSynth->mZoneMulti.DerniereVoie(), 1);
    // Unison in mode 3 stacks every allotted voice on the lowest key.
    m.NoteOnOff(0, -1, 0);
    Rend(m, 1);
    m.SetModeJeux(0, 3);
    // The lowest key is neither the first nor the last one pressed, so finding 60 on all four
    // voices rules out a choice based on order.
    m.NoteOnOff(3, 64, 100);
    m.NoteOnOff(3, 60, 100);
    m.NoteOnOff(3, 67, 100);
    Rend(m, 2);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.Note(k), 60);
}

} // namespace
