/*
 * Exercises the audio block pool and the structures that rest on it, checking exact indices,
 * counts and values. Each pool test gets its own fresh pool of 1024 blocks, so block numbers can
 * be predicted from 0 upwards. PrendSortie and RendSortie join a handle, a use count and the pool:
 * the first take draws a block and the last give-back returns it. The later tests need no pool:
 * they cover modulation lists, the sample-rate globals, and listener lists with the values that
 * notify them. The rate globals are shared by the whole program, so the test that changes them
 * ends at 44100 Hz.
 */
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CGlobalValue.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

namespace {

// A new fixture object is built for each test, so no test sees blocks taken or dirtied by another.
// The pool lives on the heap because its samples alone fill 1024 x 128 bytes, or 128 KiB.
class BufferPoolTest : public ::testing::Test
{
protected:
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
};

TEST_F(BufferPoolTest, FreshPoolHandsOutEveryBlockInIndexOrder)
{
    EXPECT_EQ(mPool->NbLibres(), 1024);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(mPool->IndexBloc(mPool->getBuffer()), i);
    EXPECT_EQ(mPool->NbLibres(), 0);

    // None of the 1024 blocks was given back: the reset alone makes them free again and restarts
    // the order at block 0. Pointers taken before it no longer own anything.
    mPool->Reinitialise();
    EXPECT_EQ(mPool->NbLibres(), 1024);
    EXPECT_EQ(mPool->IndexBloc(mPool->getBuffer()), 0);
}

// An output read before its producer first writes it reads silence, whatever the
// memory held before the pool was built there.
TEST(BufferPoolConstructionTest, EveryBlockStartsAsSilence)
{
    // Static storage with the pool's own alignment lets the test choose the bytes that lie under
    // the object before it is constructed.
    alignas(CBufferPoolAudio) static unsigned char memoire[sizeof(CBufferPoolAudio)];
    std::memset(memoire, 0x5a, sizeof memoire);
    CBufferPoolAudio* pool = new (memoire) CBufferPoolAudio();
    for (int i = 0; i < CBufferPoolAudio::kNbBlocs; ++i)
    {
        const float* bloc = pool->getBuffer();
        for (int j = 0; j < kTailleBloc; ++j)
            ASSERT_EQ(bloc[j], 0.0f) << "block " << i << ", sample " << j;
    }
    // Placement new has no matching delete, so the destructor is called by hand; the static array
    // itself needs no release.
    pool->~CBufferPoolAudio();
}

TEST_F(BufferPoolTest, AFreshOrReinitialisedPoolHandsOutSilentBlocks)
{
    // A module may read an input before its producer first writes it.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 1024; ++i)
        {
            float* block = mPool->getBuffer();
            for (int j = 0; j < kTailleBloc; ++j)
            {
                ASSERT_EQ(block[j], 0.0f) << round << " " << i << " " << j;
                // NaN compares unequal to everything, so a sample that Reinitialise left uncleared
                // would fail the check in the second round.
                block[j] = std::nanf("");
            }
        }
        mPool->Reinitialise();
    }
}

TEST_F(BufferPoolTest, BlocksComeBackLastInFirstOut)
{
    float* a = mPool->getBuffer();
    float* b = mPool->getBuffer();
    float* c = mPool->getBuffer();
    // b stays out while a and c go back, so the next two takes give c, then a. The third has to
    // draw an unused block: 0, 1 and 2 are gone, which leaves index 3.
    mPool->releaseBuffer(a);
    mPool->releaseBuffer(c);
    EXPECT_EQ(mPool->getBuffer(), c);
    EXPECT_EQ(mPool->getBuffer(), a);
    EXPECT_EQ(mPool->IndexBloc(mPool->getBuffer()), 3);
    (void)b;
}

TEST_F(BufferPoolTest, BlocksDoNotOverlap)
{
    std::vector<float*> blocs;
    // Every block is filled before any is read back. If two shared memory, the later number would
    // have overwritten the earlier one.
    for (int i = 0; i < 1024; ++i)
    {
        float* p = mPool->getBuffer();
        for (int j = 0; j < kTailleBloc; ++j)
            p[j] = static_cast<float>(i);
        blocs.push_back(p);
    }
    for (int i = 0; i < 1024; ++i)
        for (int j = 0; j < kTailleBloc; ++j)
            ASSERT_EQ(blocs[static_cast<std::size_t>(i)][j], static_cast<float>(i));
    for (float* p : blocs)
        mPool->releaseBuffer(p);
    EXPECT_EQ(mPool->NbLibres(), 1024);
}

using BufferPoolDeathTest = BufferPoolTest;

TEST_F(BufferPoolDeathTest, TakingFromAnEmptyPoolStopsTheProgram)
{
    for (int i = 0; i < 1024; ++i)
        mPool->getBuffer();
    // The statement runs in a child process, so the parent's pool is unchanged. The pattern
    // includes the header's line number, so moving that assertion within CBufferPool.h breaks this
    // test.
    EXPECT_DEATH(mPool->getBuffer(), "CBufferPool\\.h:169: failed assertion `retval != 0'");
}

TEST_F(BufferPoolDeathTest, GivingBackANullBlockStopsTheProgram)
{
    EXPECT_DEATH(mPool->releaseBuffer(nullptr), "CBufferPool\\.h:182: failed assertion `inBuffer != 0'");
    Buffer_Audio neverFilled;
    // A count of 1 with a null handle makes this the last give-back, so RendSortie passes the null
    // pointer on to releaseBuffer and meets the same assertion.
    int count = 1;
    EXPECT_DEATH(RendSortie(mPool.get(), neverFilled, count), "CBufferPool\\.h:182: failed assertion `inBuffer != 0'");
}

TEST(BufferAudioTest, ConstructedHandleIsEmpty)
{
    Buffer_Audio h;
    EXPECT_EQ(h.data, nullptr);
    EXPECT_EQ(h.utilisation, 0);
    EXPECT_EQ(h.calcul, 0);
    EXPECT_EQ(h.bas, 0.0f);
    EXPECT_EQ(h.haut, 1.0f);
    // 128 bytes at 4 bytes per float means a block holds 32 samples.
    EXPECT_EQ(sizeof(float) * kTailleBloc, 128u);
}

TEST_F(BufferPoolTest, OutputTakenTwiceSharesOneBlockUntilTheLastGiveBack)
{
    Buffer_Audio sortie;
    int compte = 0;
    EXPECT_TRUE(PrendSortie(mPool.get(), sortie, compte));
    float* bloc = sortie.data;
    // The return value tells whether a block was really drawn. Here only the count moves, from 1
    // to 2, and the pool stays at 1023 free blocks.
    EXPECT_FALSE(PrendSortie(mPool.get(), sortie, compte));
    EXPECT_EQ(sortie.data, bloc);
    EXPECT_EQ(compte, 2);
    EXPECT_EQ(mPool->NbLibres(), 1023);

    EXPECT_FALSE(RendSortie(mPool.get(), sortie, compte));
    EXPECT_EQ(mPool->NbLibres(), 1023);
    EXPECT_TRUE(RendSortie(mPool.get(), sortie, compte));
    EXPECT_EQ(compte, 0);
    EXPECT_EQ(mPool->NbLibres(), 1024);
    EXPECT_EQ(sortie.data, bloc); // the handle still names the old block

    // The next take anywhere receives that very block.
    Buffer_Audio autre;
    int compteAutre = 0;
    PrendSortie(mPool.get(), autre, compteAutre);
    EXPECT_EQ(autre.data, bloc);
}

TEST_F(BufferPoolTest, GivingBackAnOutputNeverTakenChangesNothing)
{
    Buffer_Audio sortie;
    int compte = 0;
    // The count stops at 0 instead of going negative, and the null handle never reaches the pool,
    // where it would trip the assertion.
    EXPECT_FALSE(RendSortie(mPool.get(), sortie, compte));
    EXPECT_EQ(compte, 0);
    EXPECT_EQ(mPool->NbLibres(), 1024);
    EXPECT_EQ(mPool->IndexBloc(mPool->getBuffer()), 0);
}

TEST_F(BufferPoolTest, DistinctOutputsTakeConsecutiveBlocks)
{
    Buffer_Audio sorties[5];
    int comptes[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        PrendSortie(mPool.get(), sorties[i], comptes[i]);
        EXPECT_EQ(mPool->IndexBloc(sorties[i].data), i);
    }
}

// --- modulation lists ---

struct SEntreeFM : SEntreeModulation
{
    int mOptionA = 0;
    int mOptionB = 0;
};

TEST(ListeModulationTest, FullListRefusesTheEntryWithoutCountingIt)
{
    CListeModulation<12, SEntreeFM> liste;
    Buffer_Audio sources[12];
    // Codes 100 to 110 fill the 11 places that count; a list declared with 12 keeps its last slot
    // out of the count.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(liste.Ajoute(&sources[i], 100 + i), 0);
    EXPECT_EQ(liste.Nombre(), 11);
    EXPECT_EQ(liste.Ajoute(&sources[11], 111), 1);
    EXPECT_EQ(liste.Nombre(), 11);
    EXPECT_EQ(liste.Cherche(111), nullptr);
    EXPECT_EQ(liste[11].mCode, 111); // written into the last slot, not counted
    for (const SEntreeFM& e : liste)
        EXPECT_EQ(e.mAmount, 0.0f);
}

TEST(ListeModulationTest, RemovalKeepsTheOrderOfTheOthers)
{
    struct Cas
    {
        const char* nom;
        bool toutes;
        std::vector<int> restants;
    };
    // Both cases start from 1, 7, 3, 7, 5, 7. Removing every 7 leaves 1, 3, 5; removing just the
    // first leaves 1, 3, 7, 5, 7.
    const Cas cas[] = {
        {"every entry", true, {1, 3, 5}},
        {"first entry", false, {1, 3, 7, 5, 7}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        CListeModulation<10> liste;
        Buffer_Audio source;
        for (int code : {1, 7, 3, 7, 5, 7})
            liste.Ajoute(&source, code);
        if (c.toutes)
            liste.RetireToutes(7);
        else
            liste.RetirePremiere(7);
        std::vector<int> codes;
        for (const SEntreeModulation& e : liste)
            codes.push_back(e.mCode);
        EXPECT_EQ(codes, c.restants);
        liste.RetireToutes(42); // unknown code: nothing happens
        EXPECT_EQ(liste.Nombre(), static_cast<int>(c.restants.size()));
    }
}

TEST(ListeModulationTest, FindsTheFirstEntryWithACode)
{
    CListeModulation<4> liste;
    Buffer_Audio a, b;
    liste.Ajoute(&a, 9);
    liste.Ajoute(&b, 9);
    ASSERT_NE(liste.Cherche(9), nullptr);
    EXPECT_EQ(liste.Cherche(9)->mAdr, &a);
    // Cherche returns a pointer into the list, so this write lands in entry 0; entry 1, with the
    // same code, keeps its 0.
    liste.Cherche(9)->mAmount = 0.5f;
    EXPECT_EQ(liste[1].mAmount, 0.0f);
    EXPECT_EQ(liste.Cherche(3), nullptr);
    liste.Vide();
    EXPECT_EQ(liste.Nombre(), 0);
    // Emptying also resets the slot's code to -1, so an old code does not linger behind the zero
    // count.
    EXPECT_EQ(liste[0].mCode, -1);
}

// --- sample-rate globals ---

TEST(GlobalesAudioTest, RateSetsEveryDerivedValue)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f, 22050.0f})
    {
        SetFreqEchGlobale(fs);
        EXPECT_EQ(mFreqEch, fs);
        EXPECT_FLOAT_EQ(mFreqEchKilo, fs / 1000.0f);
        EXPECT_FLOAT_EQ(mUnSurFreqEch, 1.0f / fs);
        EXPECT_FLOAT_EQ(mUnSurNbEchDeltaFreqEch, fs / 32000.0f);
        EXPECT_FLOAT_EQ(mNbEchDeltaFreqEch, 32000.0f / fs);
    }
    // Puts the shared rate back for later tests, and the two checks below need it. At 44100 Hz, 1
    // ms is 44.1 samples, so a step of 32 samples gives 1 - exp(-32 / 44.1), about 0.516.
    SetFreqEchGlobale(44100.0f);
    EXPECT_NEAR(CoefficientGlissement(1.0f, 32.0f), 1.0 - std::exp(-32.0 / 44.1), 1e-6);
    EXPECT_NEAR(CoefficientGlissement(10.0f, 1.0f), 1.0 - std::exp(-1.0 / 441.0), 1e-7);
}

// --- observable values ---

class Compteur : public Recepteur
{
public:
    void notifie(int id) override { mIds.push_back(id); }
    std::vector<int> mIds;
};

TEST(EmetteurTest, HolesAreReusedAndTheLastSlotShrinksTheList)
{
    Recepteur* tableau[8] = {};
    Emetteur e(tableau);
    Compteur a, b, c, d;
    e.inscrire(&a);
    e.inscrire(&b);
    e.inscrire(&c);
    EXPECT_EQ(e.nbAuditeurs(), 3);

    // nbAuditeurs counts slots in use including holes, so it stays at 3 while slot 1 reads null.
    e.desinscrire(&b); // middle: leaves a hole
    EXPECT_EQ(e.nbAuditeurs(), 3);
    EXPECT_EQ(e.nbTrous(), 1);
    EXPECT_EQ(e.auditeur(1), nullptr);
    e.inscrire(&d); // reuses it
    EXPECT_EQ(e.auditeur(1), &d);
    EXPECT_EQ(e.nbTrous(), 0);
    EXPECT_EQ(e.nbAuditeurs(), 3);

    e.desinscrire(&c); // last: shrinks without a hole
    EXPECT_EQ(e.nbAuditeurs(), 2);
    EXPECT_EQ(e.nbTrous(), 0);
    e.desinscrire(&b); // not there: nothing
    EXPECT_EQ(e.nbAuditeurs(), 2);

    e.broadcast(7);
    EXPECT_EQ(a.mIds, std::vector<int>{7});
    EXPECT_EQ(d.mIds, std::vector<int>{7});
    EXPECT_TRUE(c.mIds.empty());

    // Slot 0 becomes a hole first. Removing d from the last slot then drops the trailing hole too,
    // taking the count from 2 to 0 rather than to 1.
    e.desinscrire(&a); // a hole, then the last one: the list empties
    e.desinscrire(&d);
    EXPECT_EQ(e.nbAuditeurs(), 0);
    EXPECT_EQ(e.nbTrous(), 0);
}

TEST(GlobalValueTest, ValueAndReciprocalNotifyTheirId)
{
    Recepteur* tableau[4] = {};
    CGlobalVR v(5, tableau, 8.0f);
    EXPECT_EQ(v.getValue(), 8.0f);
    EXPECT_EQ(v.getRecip(), 0.125f);
    Compteur r;
    v.emetteur().inscrire(&r);
    // Either setter updates both halves and notifies once: value 4 gives reciprocal 0.25, then
    // reciprocal 0.5 gives value 2. Powers of two make the exact comparisons valid.
    v.setValue(4.0f);
    EXPECT_EQ(v.getRecip(), 0.25f);
    v.setRecip(0.5f);
    EXPECT_EQ(v.getValue(), 2.0f);
    EXPECT_EQ(r.mIds, (std::vector<int>{5, 5}));

    EXPECT_EQ(gFreqEch.getId(), 0);
    EXPECT_EQ(gFreqEch.getValue(), 44100.0f);
    EXPECT_EQ(gFreqEch.getRecip(), 1.0f / 44100.0f);
}

} // namespace
