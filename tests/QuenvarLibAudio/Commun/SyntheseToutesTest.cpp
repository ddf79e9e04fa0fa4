// The 32 voices rendered together (SyntheseToutes: the voices in steps, the filters
// side by side) against the voices rendered one by one (Synthese), wired as the
// built-in engine wires them: the same bits, block after block, in every mode.
#include "CablageMoteur.h"

#include "ModulesTestOutils.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

using essai::CMoteurEssai;

// The set-up in regle is a plain function pointer, so a lambda in the table must capture nothing.
// nom ends up in the test name, where googletest accepts letters and digits but no blanks.
struct SVariante
{
    const char* nom;
    void (*regle)(CMoteurEssai&);
    int nbVoix;
};

// SCas refers to these entries by position, and TousLesCas takes its count from the array's size,
// so an added entry is tested in the three modes without further change.
const SVariante kVariantes[] = {
    {"Plain", [](CMoteurEssai&) {}, 32},
    {"Resonant",
     [](CMoteurEssai& m) {
         m.FiltreResonnance(0, -1, 3.9f);
         m.FiltreResonnance(1, -1, 4.5f);
     },
     32},
    {"StateVariable",
     [](CMoteurEssai& m) {
         m.FilterSetMode(0, -1, CFiltrage::kPasseHaut);
         m.FilterSetMode(1, -1, CFiltrage::kCoupeBande);
     },
     32},
    {"Filter2IntoFilter1KeyboardTracking",
     [](CMoteurEssai& m) {
         for (int v = 0; v < CMoteurEssai::kNbVoies; ++v)
         {
             m.Connecte(v, 60, 0, 37, 0.7f);
             m.Connecte(v, 100, 0, 38, 48.0f);
         }
     },
     32},
    // Filter 2 fed from filter 1 of the same block, as audio and as cutoff modulation.
    {"FiltersInSeries",
     [](CMoteurEssai& m) {
         for (int v = 0; v < CMoteurEssai::kNbVoies; ++v)
         {
             m.Connecte(v, 59, 0, 40, 0.5f);
             m.Connecte(v, 59, 0, 41, 12.0f);
         }
     },
     32},
    {"SomeVoicesWithoutVoicing",
     [](CMoteurEssai& m) {
         // The step of 3 and v % 2 alternate the filter changed: voice 0 has filter 0 set to type
         // 0, voice 3 filter 1, voice 6 filter 0. Voices rendered side by side thus differ in
         // which filter is set so.
         for (int v = 0; v < CMoteurEssai::kNbVoies; v += 3)
             m.Voie(v).mFiltre[v % 2].set_Type(0);
     },
     32},
    {"SixVoices", [](CMoteurEssai&) {}, 6},
};

// Two indexes: mode goes to ModeTous and into kModes, variante into kVariantes.
struct SCas
{
    int mode;
    int variante;
};

// Joins the two names without a separator, so {2, 1} gives "HybridResonant". The result must be
// unique among the cases.
std::string NomCas(const ::testing::TestParamInfo<SCas>& i)
{
    static const char* const kModes[] = {"Subtractive", "Vector", "Hybrid"};
    return std::string(kModes[i.param.mode]) + kVariantes[i.param.variante].nom;
}

// Compares bits, not values: 0.0f and -0.0f count as different, and two NaNs of the same pattern
// as equal. A tolerance here would hide a change in the order of the arithmetic.
bool MemeBloc(const float* a, const float* b)
{
    return std::memcmp(a, b, sizeof(float) * kTailleBloc) == 0;
}

class SyntheseToutesTest : public ::testing::TestWithParam<SCas>
{
};

TEST_P(SyntheseToutesTest, VoicesTogetherEqualVoicesOneByOne)
{
    const SVariante& variante = kVariantes[GetParam().variante];
    CMoteurEssai seules;
    CMoteurEssai ensemble;
    ensemble.mToutesVoies = true;
    // Both engines go through the same calls in the same order; mToutesVoies is the one setting in
    // which they differ.
    for (CMoteurEssai* m : {&seules, &ensemble})
    {
        m->ModeTous(GetParam().mode);
        m->ReglagesBanc();
        // Runs after ReglagesBanc so that the variant has the last word over the common settings.
        variante.regle(*m);
        m->NbVoix(variante.nbVoix);
        m->mChorusOn = m->mDelaiOn = true;
        m->mDelaiGauche.setTime(0, 20.0f, 0.0f);
        m->mDelaiDroite.setTime(0, 30.0f, 0.0f);
        m->mDelaiGauche.setOutLevel(0.3f);
        m->mDelaiDroite.setOutLevel(0.3f);
    }
    float g1[kTailleBloc], d1[kTailleBloc], g2[kTailleBloc], d2[kTailleBloc];
    // Three events shape the run: 32 notes (36 to 67) at block 0, the even ones let go at block
    // 40, then 50, 52, up to 64 played again at block 70. Those eight are even, so they had been
    // let go, while the odd notes are still held. In the six-voice variant the 32 notes compete
    // for six voices.
    for (int b = 0; b < 100; ++b)
    {
        for (CMoteurEssai* m : {&seules, &ensemble})
        {
            if (b == 0)
                for (int n = 0; n < 32; ++n)
                    m->NoteOnOff(3, 36 + n, 64 + n);
            if (b == 40)
                for (int n = 0; n < 32; n += 2)
                    m->NoteOnOff(0, 36 + n, 0);
            if (b == 70)
                for (int n = 0; n < 8; ++n)
                    m->NoteOnOff(3, 50 + 2 * n, 110);
        }
        seules.Bloc(g1, d1);
        ensemble.Bloc(g2, d2);
        SCOPED_TRACE(testing::Message() << "block " << b);
        // Stops at the first block that differs: filter and delay state carries over, so later
        // blocks would mostly repeat the same failure.
        ASSERT_TRUE(MemeBloc(g1, g2));
        ASSERT_TRUE(MemeBloc(d1, d2));
        for (int v = 0; v < CMoteurEssai::kNbVoies; ++v)
        {
            // Checking the playing flag per voice shows a voice that stops a block early or late,
            // even when its output is already silent.
            ASSERT_EQ(seules.Voie(v).mJoue, ensemble.Voie(v).mJoue) << "voice " << v;
            // Comparing the four outputs of a voice tells which voice went wrong, which the mixed
            // channels cannot. The message prints k = 0 to 3 as outputs 72 to 75.
            for (int k = 0; k < 4; ++k)
                ASSERT_TRUE(MemeBloc(seules.mSorties[v][k]->data, ensemble.mSorties[v][k]->data)) << "voice " << v << ", output " << 72 + k;
        }
    }
    for (int v = 0; v < CMoteurEssai::kNbVoies; ++v)
        for (int k = 0; k < CVoie::kNbFiltre; ++k)
        {
            // The filters' internal states are compared once, after the last block, to find a
            // difference that has not reached the sound. Both are real arrays, so sizeof a below
            // covers the kNbEtats doubles and not a pointer.
            double a[CFiltrage::kNbEtats], e[CFiltrage::kNbEtats];
            seules.Voie(v).mFiltre[k].EtatsRecursifs(a);
            ensemble.Voie(v).mFiltre[k].EtatsRecursifs(e);
            EXPECT_EQ(std::memcmp(a, e, sizeof a), 0) << "voice " << v << ", filter " << k;
        }
}

// Crosses the 3 modes with the 7 variants, which makes 21 cases.
std::vector<SCas> TousLesCas()
{
    std::vector<SCas> cas;
    for (int mode = 0; mode < 3; ++mode)
        for (int v = 0; v < static_cast<int>(sizeof(kVariantes) / sizeof(kVariantes[0])); ++v)
            cas.push_back({mode, v});
    return cas;
}

// The prefix names this suite Modes/SyntheseToutesTest, apart from the plain TEST cases below that
// share the second part.
INSTANTIATE_TEST_SUITE_P(Modes, SyntheseToutesTest, ::testing::ValuesIn(TousLesCas()), NomCas);

// The hybrid wiring at 96 kHz (the ladder's own coefficient rows) and with the
// 128-bit kernel where the 256-bit one would run.
TEST(SyntheseToutesTest, HybridAt96kHzAndOnTheNarrowKernel)
{
    for (bool avx2 : {true, false})
    {
        SCOPED_TRACE(avx2 ? "AVX2 where available" : "SSE2");
        // Declared before the two engines, so it is destroyed after them at the end of the pass.
        modules_test::CGardeFreqEch garde(44100.0f);
        CFiltrage::AutoriseLadderAvx2(avx2);
        CMoteurEssai seules;
        CMoteurEssai ensemble;
        ensemble.mToutesVoies = true;
        for (CMoteurEssai* m : {&seules, &ensemble})
        {
            m->ModeTous(2);
            m->ReglagesBanc();
            // The rate changes after wiring and settings but before the first note, so the
            // compared blocks are all rendered at 96000.
            m->mSynth->ChgtFreq(96000.0f);
            for (int n = 0; n < 32; ++n)
                m->NoteOnOff(3, 40 + n, 90);
        }
        float g1[kTailleBloc], d1[kTailleBloc], g2[kTailleBloc], d2[kTailleBloc];
        for (int b = 0; b < 60; ++b)
        {
            seules.Bloc(g1, d1);
            ensemble.Bloc(g2, d2);
            ASSERT_TRUE(MemeBloc(g1, g2)) << "block " << b;
            ASSERT_TRUE(MemeBloc(d1, d2)) << "block " << b;
        }
        CFiltrage::AutoriseLadderAvx2(true);
    }
}

TEST(SyntheseToutesTest, RendersWithoutAllocating)
{
    CMoteurEssai m;
    m.mToutesVoies = true;
    m.ModeTous(2);
    m.ReglagesBanc();
    for (int n = 0; n < 32; ++n)
        m.NoteOnOff(3, 36 + n, 100);
    float g[kTailleBloc], d[kTailleBloc];
    // One block is rendered before counting starts, so whatever the first rendering sets up is
    // left out of the count.
    m.Bloc(g, d);
    testing_support::AllocationScope scope;
    for (int b = 0; b < 50; ++b)
        m.Bloc(g, d);
    EXPECT_EQ(scope.count(), 0u);
}

// Levels and samples of the first 64 blocks of the benchmark's settings, as the voices
// rendered them before they were rendered together: neither path has drifted.
TEST(SyntheseToutesTest, RenderedLevelsAreUnchanged)
{
    struct SAttendu
    {
        int mode;
        // Root mean square of the left and right channels over the whole run.
        double efficaceG, efficaceD;
        float echantillons[4]; // left 0 and 17, right 5 and 31 of block 63
    };
    // Recorded results, not computed ones: a deliberate change to the sound or to ReglagesBanc
    // needs new numbers here.
    const SAttendu attendus[] = {
        {0, 1.75679548, 1.75679548, {1.72280049f, 0.892576098f, 2.00121403f, -1.03141582f}},
        {1, 1.41916769, 0.637189171, {-0.995642662f, -1.88591671f, -0.519784927f, -1.03821969f}},
        {2, 1.64176611, 1.06659563, {-2.95140886f, -1.20505548f, -2.10808182f, -0.14520143f}},
    };
    for (const SAttendu& a : attendus)
        for (bool toutes : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "mode " << a.mode << (toutes ? ", together" : ", one by one"));
            CMoteurEssai m;
            m.mToutesVoies = toutes;
            m.ModeTous(a.mode);
            m.ReglagesBanc();
            for (int n = 0; n < 32; ++n)
                m.NoteOnOff(3, 36 + n, 64 + n);
            float g[kTailleBloc], d[kTailleBloc];
            double eg = 0.0, ed = 0.0;
            for (int b = 0; b < 64; ++b)
            {
                m.Bloc(g, d);
                for (int j = 0; j < kTailleBloc; ++j)
                {
                    // The cast comes before the product, so both the square and the sum are in
                    // double and 2048 additions lose nothing that matters at 1e-6.
                    eg += static_cast<double>(g[j]) * g[j];
                    ed += static_cast<double>(d[j]) * d[j];
                }
            }
            // 2048 is 64 blocks of 32 samples. The tolerance on levels is relative, about 1.8e-6
            // for mode 0, while the samples below have an absolute one. g and d still hold block
            // 63 here.
            EXPECT_NEAR(std::sqrt(eg / 2048.0), a.efficaceG, 1e-6 * a.efficaceG);
            EXPECT_NEAR(std::sqrt(ed / 2048.0), a.efficaceD, 1e-6 * a.efficaceD);
            EXPECT_NEAR(g[0], a.echantillons[0], 1e-6);
            EXPECT_NEAR(g[17], a.echantillons[1], 1e-6);
            EXPECT_NEAR(d[5], a.echantillons[2], 1e-6);
            EXPECT_NEAR(d[31], a.echantillons[3], 1e-6);
        }
}

} // namespace
