/*
 * Feeds note events into the synthesizer's ring and checks what reaches the key zones when Gestion
 * runs. NoteOnOff just queues; Gestion empties the ring in order and then applies the releases
 * that found it full, so a test queues first, runs a block, and then reads the keys and gates.
 * Further tests cover connections to the LFOs and noise source shared by the voices, and the
 * counters that decide which of these run. The fixture initialises the synthesizer and takes all
 * 32 gate outputs beforehand.
 */
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

class SynthTest : public ::testing::Test
{
protected:
    std::unique_ptr<CSynthetiseur> mSynth = std::make_unique<CSynthetiseur>();
    void SetUp() override
    {
        mSynth->Init();
        // The gates exist once taken, as the engine takes them.
        for (int v = 0; v < 32; ++v)
            mSynth->mVoie[v].RechercheAdresseSortie(102);
    }
    void TearDown() override { mSynth->Fin(); }

    CZoneMulti& Zones() { return mSynth->mZoneMulti; }
    // Counts the voices whose gate is open. The sum works as a count because GateEnCours
    // contributes 1 for an open gate and 0 for a closed one.
    int GatesOuvertes()
    {
        int n = 0;
        for (int v = 0; v < 32; ++v)
            n += Zones().GateEnCours(v);
        return n;
    }
};

TEST_F(SynthTest, InitSetsRateAndEmptiesTheRing)
{
    // A different rate is set first to show that Init puts 44100 back. The derived values follow
    // from it: 44.1 per millisecond, and 44.1 / 32 = 1.378125. Init is called here on a
    // synthesizer already in use, so it has to start again from a full pool.
    SetFreqEchGlobale(48000.0f);
    mSynth->Init();
    EXPECT_EQ(mFreqEch, 44100.0f);
    EXPECT_FLOAT_EQ(mFreqEchKilo, 44.1f);
    EXPECT_FLOAT_EQ(mUnSurNbEchDeltaFreqEch, 1.378125f);
    EXPECT_EQ(mSynth->NbEvenementsEnAttente(), 0);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(mSynth->NoteFifo(i), -1);
        EXPECT_EQ(mSynth->VelociteFifo(i), 0);
    }
    EXPECT_EQ(mSynth->mNbLfo, 0);
    EXPECT_EQ(mSynth->mNbNoise, 0);
    // Init rebuilt the pool: the gates taken by SetUp are free again.
    auto neuf = std::make_unique<CSynthetiseur>();
    neuf->Init();
    // The comparison is with a fresh instance rather than with zero, because Init may itself hold
    // blocks.
    EXPECT_EQ(mSynth->NbBlocsPris(), neuf->NbBlocsPris());
}

// One call to NoteOnOff and the signed value it should leave in the first slot.
struct CasFile
{
    int kind, note, velocite;
    int attendu;
};

class FileTest : public SynthTest, public ::testing::WithParamInterface<CasFile>
{
};

TEST_P(FileTest, QueuedValue)
{
    const CasFile c = GetParam();
    mSynth->NoteOnOff(c.kind, c.note, c.velocite);
    EXPECT_EQ(mSynth->NoteFifo(0), c.attendu);
    EXPECT_EQ(mSynth->VelociteFifo(0), c.velocite);
    // An empty slot also reads -1, so the write index is what proves that an event was queued in
    // the case that stores -1.
    EXPECT_EQ(mSynth->IndexEcriture(), 1);
}

// The sign carries the kind: kind 3 is stored positive, kinds 0 and 1 negative. Notes are held to
// 21 to 127 first, so 5 becomes 21 and a release of 200 becomes -127. A release of -1 is kept as
// -1, which cannot be confused with a real release, since those run from -127 to -21.
INSTANTIATE_TEST_SUITE_P(Cas, FileTest,
                         ::testing::Values(CasFile{3, 5, 90, 21}, CasFile{0, 200, 0, -127}, CasFile{3, -1, 7, 21},
                                           CasFile{0, -1, 0, -1}, CasFile{1, 60, 64, -60}, CasFile{3, 127, 1, 127},
                                           CasFile{3, 128, 1, 127}, CasFile{0, 20, 0, -21}));

TEST_F(SynthTest, EventsOfOneBlockReachTheZonesInOrder)
{
    for (int v = 0; v < 4; ++v)
        Zones().AffecteVoie(0, v);
    Zones().Clavier(0).ModeJeux(5); // last note wins: the order decides
    mSynth->NoteOnOff(3, 60, 100);
    mSynth->NoteOnOff(3, 64, 100);
    mSynth->NoteOnOff(3, 62, 100);
    mSynth->NoteOnOff(0, 64, 0);
    EXPECT_EQ(mSynth->NbEvenementsEnAttente(), 4);
    mSynth->Gestion();
    EXPECT_EQ(mSynth->NbEvenementsEnAttente(), 0);
    // Keys 60 and 62 are still down and 62 was pressed last, so the four voices all play it. Had
    // the release of 64 been applied before its press, three keys would be held.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Zones().Clavier(0).Note(k), 62);
    EXPECT_EQ(Zones().Clavier(0).NbNotes(), 2);
}

TEST_F(SynthTest, RingWrapsAroundAfterSixtyThree)
{
    Zones().AffecteVoie(0, 0);
    for (int tour = 0; tour < 5; ++tour)
    {
        // Each round queues 20 press and release pairs of one key. Forty events fit in the ring,
        // but the write index passes the end from the second round on: 80 becomes 16.
        for (int i = 0; i < 40; ++i)
            mSynth->NoteOnOff(i % 2 ? 0 : 3, 60, 100);
        mSynth->Gestion();
        EXPECT_EQ(mSynth->NbEvenementsEnAttente(), 0);
    }
    // 200 modulo 64 is 8: the index counts slots, not events.
    EXPECT_EQ(mSynth->IndexEcriture(), 200 % 64);
    EXPECT_EQ(mSynth->NbNotesOnRefusees(), 0u);
    EXPECT_EQ(Zones().Clavier(0).NbNotes(), 0);
}

// Floods of events between two blocks: whatever their number, every release reaches
// the zones, so no key stays held and no gate stays open.
struct CasFlot
{
    const char* nom;
    int nbVoix;
    int mode;
    uint32_t graine;
    int nbEvenements;
};

class FlotTest : public SynthTest, public ::testing::WithParamInterface<CasFlot>
{
};

TEST_P(FlotTest, NoNoteIsLeftHeld)
{
    const CasFlot c = GetParam();
    for (int v = 0; v < c.nbVoix; ++v)
        Zones().AffecteVoie(0, v);
    Zones().Clavier(0).ModeJeux(c.mode);
    uint32_t x = c.graine;
    auto hasard = [&x]() {
        // A small congruential generator with a fixed seed makes a failing case repeatable. The
        // shift drops the low bits, which have short periods when the modulus is a power of two.
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    // Keys the player believes are down. It may include presses that the full ring refused, so the
    // releases below also reach keys that the zones never saw.
    std::set<int> enfoncees;
    // Several blocks of random keys: first a flood, then blocks of ordinary size.
    for (int bloc = 0; bloc < 6; ++bloc)
    {
        const int n = bloc == 0 ? c.nbEvenements : 20;
        for (int i = 0; i < n; ++i)
        {
            const int note = 21 + static_cast<int>(hasard() % 40);
            // About two events in three are presses, so held keys build up. Keys run from 21 to
            // 60, and repeats of the same key are frequent.
            if (hasard() % 3 != 0)
            {
                mSynth->NoteOnOff(3, note, 100);
                enfoncees.insert(note);
            }
            else
            {
                mSynth->NoteOnOff(0, note, 0);
                enfoncees.erase(note);
            }
        }
        mSynth->Gestion();
    }
    // The player lets go of every key still down, all in one block.
    for (int note : enfoncees)
        mSynth->NoteOnOff(0, note, 0);
    // With the loop before it, up to 80 releases arrive in one block, more than the ring holds.
    // Many are for keys already up and must do nothing.
    for (int note = 21; note < 61; ++note)
        mSynth->NoteOnOff(0, note, 0); // and a second flood of releases
    mSynth->Gestion();
    mSynth->Gestion();
    EXPECT_EQ(Zones().Clavier(0).NbNotes(), 0);
    EXPECT_EQ(Zones().Clavier(0).NbJoue(), 0);
    EXPECT_EQ(GatesOuvertes(), 0);
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ(Zones().Clavier(0).AgeNote(n), -1) << n;
}

// The sizes 63 and 64 sit on either side of the ring's capacity. The last argument names the
// cases; the test framework accepts just letters, digits and underscores there, and the names must
// differ.
INSTANTIATE_TEST_SUITE_P(Flots, FlotTest,
                         ::testing::Values(CasFlot{"Petit", 8, 0, 1u, 50}, CasFlot{"Plein", 8, 0, 2u, 63},
                                           CasFlot{"Deborde", 8, 0, 3u, 64}, CasFlot{"Enorme", 32, 0, 4u, 5000},
                                           CasFlot{"PremiereLibre", 4, 1, 5u, 700},
                                           CasFlot{"Unisson", 6, 3, 6u, 300}, CasFlot{"Derniere", 3, 5, 7u, 1000},
                                           CasFlot{"MemeNote", 5, 2, 8u, 2000}),
                         [](const ::testing::TestParamInfo<CasFlot>& i) { return std::string(i.param.nom); });

TEST_F(SynthTest, FullRingStillTakesReleasesAndRefusesNewKeys)
{
    for (int v = 0; v < 32; ++v)
        Zones().AffecteVoie(0, v);
    // Of the 64 slots 63 can be filled, so these presses fill the ring exactly. Notes 40 to 102
    // stay clear of 110, the one that is refused.
    for (int n = 0; n < 63; ++n)
        mSynth->NoteOnOff(3, 40 + n, 100);
    EXPECT_EQ(mSynth->NbEvenementsEnAttente(), 63);
    mSynth->NoteOnOff(3, 110, 100); // refused
    for (int n = 0; n < 63; ++n)
        mSynth->NoteOnOff(0, 40 + n, 0); // all wait beside the ring
    // Just the refused press is counted; the 63 releases that waited are not refusals.
    EXPECT_EQ(mSynth->NbNotesOnRefusees(), 1u);
    mSynth->Gestion();
    EXPECT_EQ(Zones().Clavier(0).NbNotes(), 0);
    EXPECT_EQ(Zones().Clavier(0).AgeNote(110), -1);
    // Releases waiting beside the ring are applied after the ring's own events.
    mSynth->Gestion();
    EXPECT_EQ(GatesOuvertes(), 0);
}

TEST_F(SynthTest, AllNotesOffThroughAFullRing)
{
    for (int v = 0; v < 8; ++v)
        Zones().AffecteVoie(0, v);
    // The ring is full before AllNoteOff is called, so its request has to get through without a
    // free slot.
    for (int n = 0; n < 63; ++n)
        mSynth->NoteOnOff(3, 30 + n, 100);
    mSynth->AllNoteOff();
    mSynth->Gestion();
    mSynth->Gestion();
    EXPECT_EQ(Zones().Clavier(0).NbNotes(), 0);
    EXPECT_EQ(GatesOuvertes(), 0);
}

TEST_F(SynthTest, QueueingAndDeliveringAllocateNothing)
{
    for (int v = 0; v < 8; ++v)
        Zones().AffecteVoie(0, v);
    testing_support::AllocationScope scope;
    for (int b = 0; b < 50; ++b)
    {
        // A hundred events exceed the capacity, so refusing presses and holding releases aside are
        // measured as well as ordinary queueing.
        for (int i = 0; i < 100; ++i)
            mSynth->NoteOnOff(i % 2 ? 0 : 3, 30 + (i * 7) % 60, 90);
        mSynth->Gestion();
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST_F(SynthTest, SynthesizerLevelConnections)
{
    // LFO 2 amount ('w') fed from voice 3's velocity output.
    mSynth->ValideConnection(3, 104, 112, 'w');
    EXPECT_EQ(mSynth->mLfo[1].NbEntrees(CLfo::kTypeAmount, 3), 1);
    mSynth->ValideConnection(3, 104, 0, 'w');
    EXPECT_EQ(mSynth->mLfo[1].NbEntrees(CLfo::kTypeAmount, 3), 2);
    mSynth->ValideConnection(4, 100, 0, 'z');
    EXPECT_EQ(mSynth->mLfo[2].NbEntrees(CLfo::kTypeRate, 4), 1);
    mSynth->ValideConnection(5, 105, 0, '{');
    EXPECT_EQ(mSynth->mNoise.Liste(5)->Nombre(), 1);
    mSynth->LibereConnectionEntree(3, 'w', 104, 112);
    EXPECT_EQ(mSynth->mLfo[1].NbEntrees(CLfo::kTypeAmount, 3), 1);
    mSynth->LibereConnectionEntree(3, -1, 104, 0); // negative input: nothing
    EXPECT_EQ(mSynth->mLfo[1].NbEntrees(CLfo::kTypeAmount, 3), 1);
    mSynth->LibereConnectionEntree(5, '{', 105, 0);
    EXPECT_EQ(mSynth->mNoise.Liste(5)->Nombre(), 0);
    // Codes outside the table change nothing.
    mSynth->ValideConnection(3, 104, 0, 'v');
    EXPECT_EQ(mSynth->mLfo[1].NbEntrees(CLfo::kTypeAmount, 3), 1);
}

TEST_F(SynthTest, RunsOnlyTheCountedSynthesizerModules)
{
    // The value 7 is a marker: it survives as long as the noise source does not write to its taken
    // output. Taking the output is not enough to make it run; the count must also be raised.
    Buffer_Audio* bruit = mSynth->mVoie[0].RechercheAdresseSortie(98);
    for (int j = 0; j < 32; ++j)
        bruit->data[j] = 7.0f;
    mSynth->Gestion();
    EXPECT_EQ(bruit->data[0], 7.0f); // mNbNoise 0: not run
    mSynth->mNbNoise = 1;
    mSynth->Gestion();
    EXPECT_NE(bruit->data[0], 7.0f);
}

} // namespace
