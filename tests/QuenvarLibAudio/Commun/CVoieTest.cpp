/*
 * Checks one voice of the synthesizer: its tuning tables and pitch formula, the numbers that name
 * its outputs and inputs, and the rule that marks it as playing. Voices are reached through an
 * initialised synthesizer, because their outputs use its buffer pool and some ids lead to its
 * shared modules. RechercheAdresseSortie takes an output, and a connection joins such an output to
 * a numbered input, after which its amount can be set. The last test goes through the interface,
 * which forwards a setting to one voice or to all.
 */
#include "QuenvarLibAudio/Commun/CInterfaceSynthetiseur.h"
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>

namespace {

class VoieTest : public ::testing::Test
{
protected:
    std::unique_ptr<CSynthetiseur> mSynth = std::make_unique<CSynthetiseur>();
    void SetUp() override { mSynth->Init(); }
    void TearDown() override { mSynth->Fin(); }
    CVoie& Voie(int v = 0) { return mSynth->mVoie[v]; }
};

TEST_F(VoieTest, SharedTables)
{
    // Both tables rise by one semitone per entry, 2^(1/12), but unity sits at entry 24 in the
    // first and at 36 in the second. The same entry is therefore an octave lower in the second.
    EXPECT_FLOAT_EQ(CVoie::sTableAccordDemi[24], 1.0f);
    EXPECT_FLOAT_EQ(CVoie::sTableAccordDemi[0], 0.25f);
    EXPECT_FLOAT_EQ(CVoie::sTableAccordDemi[48], 4.0f);
    EXPECT_FLOAT_EQ(CVoie::sOscTableAccord[36], 1.0f);
    EXPECT_FLOAT_EQ(CVoie::sOscTableAccord[0], 0.125f);
    EXPECT_FLOAT_EQ(CVoie::sOscTableAccord[48], 2.0f);
    // Semitone steps for 64 positions: 24 semitones spread unevenly, so some steps last two
    // positions and others three. The upper table goes from 0 to 24 semitones, the lower one from
    // -24 to 0.
    static const int u[64] = {0,  0,  1,  1,  1,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  6,  6,  6,  7,  7,  7,  8,
                              8,  9,  9,  9,  10, 10, 10, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 15, 15, 15, 16, 16,
                              16, 17, 17, 18, 18, 18, 19, 19, 19, 20, 20, 21, 21, 21, 22, 22, 22, 23, 23, 24};
    for (int k = 0; k < 64; ++k)
    {
        EXPECT_NEAR(CVoie::_HalcynCourseTuneUp[k], std::pow(1.059463, u[k]), 1e-6) << k;
        EXPECT_NEAR(CVoie::_HalcynCourseTuneDown[k], std::pow(1.059463, u[k] - 24), 1e-6) << k;
    }
    EXPECT_FLOAT_EQ(CVoie::sTableDetune[0], -0.6813f);
    EXPECT_FLOAT_EQ(CVoie::sTableDetune[31], -0.3093f);
}

TEST_F(VoieTest, InitValues)
{
    CVoie& v = Voie(5);
    EXPECT_EQ(v.mJoue, 0);
    EXPECT_EQ(v.mNbAdsr + v.mNbEnv4Points + v.mNbVca + v.mNbOscillateurTable + v.mNbOscillateurDSP + v.mNbLfo +
                  v.mNbFiltre + v.mNbMixer,
              0);
    // The starting detune differs per voice, through its own table entry, and stays very close to
    // 1.
    EXPECT_FLOAT_EQ(v.GetFacteurDetune(), CVoie::sTableDetune[5] * 1e-4f + 1.0f);
    EXPECT_EQ(v.GetTuneGeneral(), 1.0f);
    EXPECT_EQ(v.GetRange(0, 0), 4);
    EXPECT_EQ(v.GetRange(0, 1), 3);
    EXPECT_EQ(v.GetCoarse(8, 0), 0.5f);
    EXPECT_EQ(v.GetCoarse(3, 1), 0.5f);
}

// One pitch setting with the frequency expected before detune and general tune are applied.
struct CasPitch
{
    int range;
    float coarse; // x given to OscillateurCoarseTune, type 0
    float fine;
    float attendu; // before the detune and tune factors
    int basse;
};

class PitchTest : public VoieTest, public ::testing::WithParamInterface<CasPitch>
{
};

TEST_P(PitchTest, FrequencyOfEachRange)
{
    const CasPitch c = GetParam();
    for (int kind : {0, 1})
    {
        CVoie& v = Voie(0);
        v.OscillateurFineTune(1, kind, c.fine);
        v.OscillateurRange(1, kind, c.range);
        if (kind == 0)
            v.OscillateurCoarseTune(1, 0, c.coarse);
        else
            v.OscillateurCoarseTune(1, 1, c.coarse + 0.25f); // same factor from the other table
        // Starts at -1 so that the check also proves the flag is written when the answer is 0.
        int basse = -1;
        const float f = v.FrequenceOscillateur(1, kind, &basse);
        // The magnitude is used in the tolerance because range 0 can give a negative frequency.
        EXPECT_NEAR(f, c.attendu * v.GetFacteurDetune(), std::fabs(c.attendu) * 1e-5f + 1e-5f) << kind;
        EXPECT_EQ(basse, c.basse);
    }
}

// Ranges 1 to 5 step by octaves around 261.62 Hz at range 3, from 65.405 at range 1 to 1046.48 at
// range 5, where a fine tune of 0.5 halves it. An unknown range such as 9 acts like 3. Range 0 has
// its own scale and an offset: 0.25 x 7.718 x 0.1 - 1.8616 = -1.66865. It alone sets the low flag.
INSTANTIATE_TEST_SUITE_P(Cas, PitchTest,
                         ::testing::Values(CasPitch{3, 0.5f, 1.0f, 261.62f, 0}, CasPitch{1, 0.5f, 1.0f, 65.405f, 0},
                                           CasPitch{2, 0.5f, 2.0f, 261.62f, 0}, CasPitch{4, 0.5f, 1.0f, 523.24f, 0},
                                           CasPitch{5, 0.5f, 0.5f, 523.24f, 0}, CasPitch{9, 0.5f, 1.0f, 261.62f, 0},
                                           CasPitch{3, 0.75f, 1.0f, 523.24f, 0},
                                           // Range 0 may be negative; passed on as computed.
                                           CasPitch{0, 0.0f, 0.1f, 0.25f * 7.718f * 0.1f - 1.8616f, 1},
                                           CasPitch{0, 0.5f, 1.0f, 7.718f - 1.8616f, 1}));

TEST_F(VoieTest, CoarseTuneTables)
{
    CVoie& v = Voie(0);
    v.OscillateurCoarseTune(0, 0, 1.0f);
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 0), 4.0f);
    v.OscillateurCoarseTune(0, 1, 1.0f);
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 1), 2.0f);
    // Type 4 switches to the pair of 64-entry tables. Positions up to and including 0.5 read the
    // lower table, so 0.5 gives its last entry, and those above read the upper one. The ends are
    // 3.999991 and 0.250001 rather than 4 and 0.25 because the semitone is rounded to 1.059463.
    v.SetType(4);
    v.OscillateurCoarseTune(0, 0, 1.0f);
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 0), 3.999991f);
    v.OscillateurCoarseTune(0, 0, 0.51f);
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 0), 1.0f);
    v.OscillateurCoarseTune(0, 0, 0.5f);
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 0), CVoie::_HalcynCourseTuneDown[63]);
    v.OscillateurCoarseTune(0, 0, 0.0f);
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 0), 0.250001f);
    v.OscillateurCoarseTune(0, 0, 7.0f); // out of range: held at the last entry
    EXPECT_FLOAT_EQ(v.GetCoarse(0, 0), 3.999991f);
}

TEST_F(VoieTest, TuneAndDetune)
{
    CVoie& v = Voie(2);
    const float d = CVoie::sTableDetune[2];
    v.TuneGeneral(1.5f);
    EXPECT_FLOAT_EQ(v.GetTuneGeneral(), 1.5f);
    v.DetuneVoie(1.0f, 10.0f);
    // The voice's own table entry is scaled by the amount, so one setting spreads the voices apart
    // instead of shifting them together.
    EXPECT_FLOAT_EQ(v.GetFacteurDetune(), 10.0f * d * 0.00025f + 1.0f);
    const float f = v.FrequenceOscillateur(0, 0);
    // The factors in order are fine tune, base frequency, the octave of the default range 4, the
    // default coarse value, detune and general tune. Setting the detune left the general tune of
    // 1.5 in force.
    EXPECT_FLOAT_EQ(f, 1.0f * 261.62f * 2.0f * 0.5f * v.GetFacteurDetune() * 1.5f);
}

TEST_F(VoieTest, OutputIds)
{
    // Ids that name an output, completed by 0 to 54 for the oscillators. The others, negative ones
    // included, must return null.
    std::set<long> valides = {55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75,
                              78, 95, 96, 97, 98, 99, 100, 102, 104, 105, 106, 107, 111};
    for (long id = 0; id <= 54; ++id)
        valides.insert(id);
    for (long id = -2; id <= 120; ++id)
    {
        Buffer_Audio* b = Voie(1).RechercheAdresseSortie(id);
        EXPECT_EQ(b != nullptr, valides.count(id) == 1) << id;
        if (b != nullptr)
        {
            EXPECT_NE(b->data, nullptr) << id;
        }
    }
    // Distinct ids of one oscillator are distinct outputs; the sync output is its own.
    EXPECT_EQ(Voie(1).RechercheAdresseSortie(4), Voie(1).mOscillateurDSP[0].GetAdrOutput(4));
    // An oscillator's ids are not in the order of its output numbers: id 0 is output 3, while id 4
    // is output 4. Comparing pointers works because taking an output again returns the same
    // buffer.
    EXPECT_EQ(Voie(1).RechercheAdresseSortie(0), Voie(1).mOscillateurDSP[0].GetAdrOutput(3));
    EXPECT_EQ(Voie(1).RechercheAdresseSortie(12), Voie(1).mOscillateurDSP[1].GetAdrOutput(6));
    EXPECT_EQ(Voie(1).RechercheAdresseSortie(11), Voie(1).mOscillateurDSP[1].GetAdrOutputSynchro());
    EXPECT_EQ(Voie(1).RechercheAdresseSortie(16), Voie(1).mOscillateurDSP[2].GetAdrOutput(1));
    EXPECT_EQ(Voie(1).RechercheAdresseSortie(54), Voie(1).mOscillateurDSP[8].GetAdrOutputSynchro());
    // 91 to 94 take nothing from synthesizer LFO 1.
    EXPECT_EQ(mSynth->mLfo[0].UtilisateursTotal(), 1); // the one take of 95 above
}

TEST_F(VoieTest, GiveBackOfOutputs)
{
    CBufferPoolAudio& pool = mSynth->mBufferPool;
    // Each of these outputs costs one pool block while it has a user, and a single release returns
    // it. The free count is read anew for each id, so the cases do not depend on one another.
    for (long id : {4L, 59L, 62L, 72L, 74L, 98L, 107L, 111L})
    {
        const int libres = pool.NbLibres();
        Voie(0).RechercheAdresseSortie(id);
        EXPECT_EQ(pool.NbLibres(), libres - 1) << id;
        Voie(0).LibereAdresseSortie(id);
        EXPECT_EQ(pool.NbLibres(), libres) << id;
    }
    // Ids that stay taken once taken.
    for (long id : {100L, 102L, 104L, 105L, 106L})
    {
        const int libres = pool.NbLibres();
        Voie(0).RechercheAdresseSortie(id);
        Voie(0).LibereAdresseSortie(id);
        EXPECT_EQ(pool.NbLibres(), libres - 1) << id;
    }
}

TEST_F(VoieTest, ConnectionCodesKeepTwoConnectionsApart)
{
    CVoie& v = Voie(0);
    v.ValideConnection(63, 0, 0);
    // The same output goes twice to the same input. The connection number is added to the source
    // id to form the code, giving 63 and 64, so either can be changed or removed alone.
    v.ValideConnection(63, 1, 0);
    const auto& fm = v.mOscillateurDSP[0].GetListeFM();
    ASSERT_EQ(fm.Nombre(), 2);
    // The arguments are input, source and connection number, then the amount and two options. Just
    // the entry with code 64 may change; the other keeps its initial amount of 0.
    v.SetAmountEntree(0, 63, 1, 5.0f, 0, 1);
    EXPECT_EQ(fm[0].mAmount, 0.0f);
    EXPECT_EQ(fm[1].mAmount, 5.0f);
    EXPECT_EQ(fm[1].mOptionB, 1);
    v.LibereConnectionEntree(0, 63, 0);
    ASSERT_EQ(fm.Nombre(), 1);
    EXPECT_EQ(fm[0].mCode, 64);
    // Negative input or source: nothing.
    v.LibereConnectionEntree(-1, 63, 1);
    v.LibereConnectionEntree(0, -1, 64);
    EXPECT_EQ(fm.Nombre(), 1);
    // An id that names nothing connects nothing.
    v.ValideConnection(91, 0, 1);
    // Input 1 is the pulse-width input of the first oscillator. The lookup of 91 returns null, and
    // no entry may be added for it.
    EXPECT_EQ(v.mOscillateurDSP[0].GetListePWM().Nombre(), 0);
}

struct CasEntree
{
    int entree;
    int source;
    float amount;
};

TEST_F(VoieTest, InputCodesReachTheirModules)
{
    CVoie& v = Voie(0);
    // Filter 1: 37 audio (input 2), 38 cutoff (0), 39 resonance (1).
    v.ValideConnection(63, 0, 38);
    v.SetAmountEntree(38, 63, 0, 2.0f, 0, 0);
    EXPECT_EQ(v.mFiltre[0].NbEntrees(0), 1);
    // The second filter's codes follow three after the first's, so 42 is its resonance as 39 is
    // that of the first.
    v.ValideConnection(62, 0, 42);
    EXPECT_EQ(v.mFiltre[1].NbEntrees(1), 1);
    // Wave-table 3 PWM, oscillator 3 FM.
    v.ValideConnection(63, 0, 34);
    EXPECT_EQ(v.mOscillateurTable[2].GetListePWM().Nombre(), 1);
    v.ValideConnection(63, 0, 8);
    EXPECT_EQ(v.mOscillateurDSP[2].GetListeFM().Nombre(), 1);
    // Four-point envelope 2 modulation, VCA 2 modulation, panner modulation, mixer BD.
    v.ValideConnection(63, 0, 89);
    EXPECT_EQ(v.mEnv4Points[1].NbModulations(), 1);
    v.ValideConnection(63, 0, 96);
    // The amount is looked up by input and source, so it is set after the connection exists.
    v.SetAmountEntree(96, 63, 0, 0.5f, 1, 0);
    EXPECT_EQ(v.mVca[1].NbModulations(), 1);
    v.ValideConnection(63, 0, 98);
    EXPECT_EQ(v.mPanoramic.NbModulations(), 1);
    v.SetAmountEntree(97, 63, 0, 0.7f, 0, 0);
    EXPECT_FLOAT_EQ(v.mPanoramic.AmountEntree(), 0.7f);
    // Disconnections.
    v.LibereConnectionEntree(38, 63, 0);
    v.LibereConnectionEntree(96, 63, 0);
    v.LibereConnectionEntree(98, 63, 0);
    v.LibereConnectionEntree(89, 63, 0);
    EXPECT_EQ(v.mFiltre[0].NbEntrees(0), 0);
    EXPECT_EQ(v.mVca[1].NbModulations(), 0);
    EXPECT_EQ(v.mPanoramic.NbModulations(), 0);
    EXPECT_EQ(v.mEnv4Points[1].NbModulations(), 0);
    // Codes outside the table do nothing (the output is still taken and given back).
    const int libres = mSynth->mBufferPool.NbLibres();
    v.ValideConnection(59, 0, 60);
    v.LibereConnectionEntree(60, 59, 0);
    EXPECT_EQ(mSynth->mBufferPool.NbLibres(), libres);
}

TEST_F(VoieTest, TypeFourActivityRule)
{
    // Envelope 2 of each kind runs, but only ADSR 1 and four-point envelope 2 count.
    CVoie& v = Voie(0);
    // The counts tell the voice how many envelopes of each kind to run. Two of each are needed for
    // the second ones to take part.
    v.mNbAdsr = 2;
    v.mNbEnv4Points = 2;
    v.SetType(4);
    Buffer_Audio porte;
    float haut[32];
    for (float& x : haut)
        x = 1.0f;
    porte.data = haut;
    porte.utilisation = COMPLETE;
    // Just the envelopes that type 4 ignores get a gate: the second ADSR and the first four-point
    // one. The gate stays at 1, so they remain held.
    v.mAdsr[1].SetAdrBufferTrigg(&porte);
    v.mEnv4Points[0].SetAdrBufferTrigg(&porte);
    for (long id : {62L, 63L, 70L, 71L})
        v.RechercheAdresseSortie(id);
    v.mAdsr[0].LibereAdrTrigg();
    v.mEnv4Points[1].LibereAdrTrigg();
    for (int b = 0; b < 10; ++b)
        v.Gestion();
    EXPECT_EQ(v.mJoue, 0);
    // The ADSR is still running, so the 0 above comes from the rule and not from an envelope that
    // has ended.
    EXPECT_NE(v.mAdsr[1].Etat(), CAdsr::kFini);
    // The other type counts every running envelope.
    v.SetType(0);
    for (int b = 0; b < 3; ++b)
        v.Gestion();
    EXPECT_EQ(v.mJoue, 1);
}

TEST_F(VoieTest, SettersReachEveryVoiceOrOne)
{
    CInterfaceSynthetiseur itf;
    itf.InitInterfaceSynthetiseur(mSynth.get());
    // Voice 31 is the last one, so a setting that reached too few voices or the wrong one would
    // show. The others must keep the initial 1.
    itf.AdsrTempsAttaque(1, 31, 123.0f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(Voie(v).mAdsr[1].TempsAttaque(), v == 31 ? 123.0f : 1.0f) << v;
    // A voice number of -1 means all 32 voices, and it also replaces the value set for one voice
    // before.
    itf.AdsrTempsAttaque(1, -1, 77.0f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(Voie(v).mAdsr[1].TempsAttaque(), 77.0f) << v;
    itf.SetOscillateurRange(3, 1, 7, 5);
    EXPECT_EQ(Voie(7).GetRange(3, 1), 5);
    EXPECT_EQ(Voie(6).GetRange(3, 1), 3);
    itf.FilterSetMode(2, -1, 3);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(Voie(v).mFiltre[2].Mode(), 3);
    itf.VoiceDetune(-1, 20.0f);
    // Even when all voices are set together, each one applies its own table entry, so the factors
    // differ.
    for (int v = 0; v < 32; ++v)
        EXPECT_FLOAT_EQ(Voie(v).GetFacteurDetune(), 20.0f * CVoie::sTableDetune[v] * 0.00025f + 1.0f);
    itf.SetModeJeux(2, 4);
    EXPECT_EQ(mSynth->mZoneMulti.Clavier(2).GetModeJeux(), 4);
    EXPECT_EQ(mSynth->mZoneMulti.Clavier(1).GetModeJeux(), 0);
    itf.PortamentoValeur(-1, 10.0f);
    // The value is rescaled on the way: 10 arrives as 1.27 in each of the four zones.
    for (int z = 0; z < 4; ++z)
        EXPECT_FLOAT_EQ(mSynth->mZoneMulti.Clavier(z).Portamento(), 1.27f);
    itf.SetVnMixerPosition(-1, 0, 0.25f, 0.75f);
    itf.SetAmountLfoMono(2, 0.5f);
    // The event goes into the synthesizer's ring, so it can be read there before a block has run.
    itf.NoteOnOff(3, 60, 10);
    EXPECT_EQ(mSynth->NoteFifo(0), 60);
}

} // namespace
