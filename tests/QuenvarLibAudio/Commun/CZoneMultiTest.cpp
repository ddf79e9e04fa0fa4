#include "QuenvarLibAudio/Commun/CZoneMulti.h"

#include "QuenvarLibAudio/Commun/ConnexionModule.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Zones without voices: every voice's gate and tracking outputs are taken, as the
// engine does, so that the gate blocks exist and can be read.
class ZoneTest : public ::testing::Test
{
protected:
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
    std::unique_ptr<CZoneMulti> mZones = std::make_unique<CZoneMulti>();
    Buffer_Audio* mGate[32] = {};
    Buffer_Audio* mSuivi[32] = {};
    Buffer_Audio* mVelocite[32] = {};

    void SetUp() override
    {
        mZones->Init(nullptr, 44100.0f, mPool.get());
        for (int v = 0; v < 32; ++v)
        {
            mGate[v] = mZones->GetAdrOutput(4, v);
            mSuivi[v] = mZones->GetAdrOutput(6, v);
            mVelocite[v] = mZones->GetAdrOutput(104, v);
        }
    }

    void Voix(int zone, int n)
    {
        for (int v = 0; v < n; ++v)
            mZones->AffecteVoie(zone, v);
    }

    void On(int note, int velocite = 100)
    {
        mZones->GestionNote({note, 1, velocite, 16});
        mZones->GestionModulation();
    }
    void Off(int note)
    {
        mZones->GestionNote({note, 0, 0, 16});
        mZones->GestionModulation();
    }
    void Bloc() { mZones->GestionModulation(); }

    bool Gate(int v) const { return mZones->GateEnCours(v) == 1; }
    float Note(int v) const { return mSuivi[v]->data[0] * 48.0f + 60.0f; }
};

// One allocation scenario: events applied one block each, then the expected note
// heard on each voice (0 = gate closed).
struct CasAllocation
{
    const char* nom;
    int mode;
    int nbVoix;
    std::vector<int> evenements; // > 0 note on, < 0 note off
    std::vector<int> attendu;    // per voice: the tracked note while its gate is open, 0 when closed
};

class AllocationTest : public ZoneTest, public ::testing::WithParamInterface<CasAllocation>
{
};

TEST_P(AllocationTest, VoicesAfterEvents)
{
    const CasAllocation& c = GetParam();
    Voix(0, c.nbVoix);
    mZones->Clavier(0).ModeJeux(c.mode);
    for (int e : c.evenements)
    {
        if (e > 0)
            On(e);
        else
            Off(-e);
    }
    Bloc();
    for (int v = 0; v < c.nbVoix; ++v)
    {
        SCOPED_TRACE(v);
        if (c.attendu[v] == 0)
            EXPECT_FALSE(Gate(v));
        else
        {
            EXPECT_TRUE(Gate(v));
            EXPECT_NEAR(Note(v), static_cast<float>(c.attendu[v]), 1e-4f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AllocationTest,
    ::testing::Values(
        // Round robin takes the voices in turn, starting after the last one.
        CasAllocation{"TourneMainEnOrdre", 0, 4, {60, 62, 64}, {0, 60, 62, 64}},
        CasAllocation{"TourneMainReprendLibre", 0, 4, {60, 62, -60, 64, 65}, {65, 0, 62, 64}},
        // All voices gated: the voice after the last one allocated is stolen.
        CasAllocation{"TourneMainVole", 0, 3, {60, 62, 64, 65}, {64, 65, 62}},
        CasAllocation{"TourneMainVoleEtRelache", 0, 3, {60, 62, 64, 65, -65}, {64, 60, 62}},
        // More keys than voices: a released voice resumes the lowest held key no voice plays.
        CasAllocation{"TourneMainReprise", 0, 2, {60, 62, 64, -62}, {60, 64}},
        CasAllocation{"PremiereLibre", 1, 4, {60, 62, -60, 64}, {64, 62, 0, 0}},
        CasAllocation{"PremiereLibreVoleLaDerniere", 1, 3, {60, 62, 64, 65, 67}, {60, 62, 67}},
        // First-free resumes the most recent held key.
        CasAllocation{"PremiereLibreRepriseRecente", 1, 2, {60, 62, 64, 65, -65}, {60, 64}},
        CasAllocation{"MemeNote", 2, 3, {60, -60, 62, -62, 60}, {60, 0, 0}},
        CasAllocation{"MonoGrave", 3, 2, {60, 64}, {60, 60}},
        CasAllocation{"MonoGraveDescend", 3, 2, {60, 55}, {55, 55}},
        CasAllocation{"MonoGraveReprise", 3, 2, {60, 64, -60}, {64, 64}},
        CasAllocation{"MonoAigu", 4, 2, {60, 64}, {64, 64}},
        CasAllocation{"MonoAiguReprise", 4, 3, {60, 64, 62, -64}, {62, 62, 62}},
        CasAllocation{"MonoDerniere", 5, 2, {60, 64, 55}, {55, 55}},
        CasAllocation{"MonoDerniereReprise", 5, 2, {60, 64, 55, -55}, {64, 64}},
        CasAllocation{"MonoFinDePhrase", 5, 2, {60, 64, -64, -60}, {0, 0}},
        CasAllocation{"NoteTenueIgnoree", 0, 4, {60, 60}, {0, 60, 0, 0}}),
    [](const ::testing::TestParamInfo<CasAllocation>& i) { return std::string(i.param.nom); });

TEST_F(ZoneTest, RepressingAHeldKeyChangesNothing)
{
    Voix(0, 4);
    On(60);
    const CClavier& c = mZones->Clavier(0);
    const int joue = c.NbJoue(), notes = c.NbNotes(), age = c.Age();
    On(60);
    EXPECT_EQ(c.NbJoue(), joue);
    EXPECT_EQ(c.NbNotes(), notes);
    EXPECT_EQ(c.Age(), age);
    EXPECT_EQ(mZones->EtatGate(1), 0); // no new gate event
}

TEST_F(ZoneTest, ResumedKeyKeepsItsOwnVelocity)
{
    Voix(0, 2);
    On(60, 30);
    On(62, 90);
    On(64, 120); // steals voice 1, which played 60
    EXPECT_NEAR(mVelocite[1]->data[0], 120.0f / 127.0f, 1e-6f);
    Off(62);     // voice 0 resumes 60 without a new gate
    EXPECT_EQ(mZones->EtatGate(0), 0);
    EXPECT_NEAR(Note(0), 60.0f, 1e-4f);
    EXPECT_NEAR(mVelocite[0]->data[0], 30.0f / 127.0f, 1e-6f);
}

TEST_F(ZoneTest, MonoLowWinsMovesWithoutGateOnRelease)
{
    Voix(0, 2);
    mZones->Clavier(0).ModeJeux(3);
    On(60);
    On(64);
    Bloc();
    Off(60);
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ(mZones->EtatGate(v), 0); // no new gate event
        EXPECT_NEAR(Note(v), 64.0f, 1e-4f);
        EXPECT_TRUE(Gate(v));
    }
    EXPECT_EQ(mZones->Clavier(0).Index(), 0);
}

TEST_F(ZoneTest, RetriggerOfAnOpenGateMakesOneZeroSample)
{
    Voix(0, 1);
    mZones->Clavier(0).ModeJeux(5);
    On(60);
    Bloc();
    for (int j = 0; j < 32; ++j)
        ASSERT_EQ(mGate[0]->data[j], 1.0f);
    On(62); // not legato: a new gate on an open gate
    for (int j = 0; j < 32; ++j)
        ASSERT_EQ(mGate[0]->data[j], j == 1 ? 0.0f : 1.0f) << j;
    Bloc();
    for (int j = 0; j < 32; ++j)
        ASSERT_EQ(mGate[0]->data[j], 1.0f) << j;
}

TEST_F(ZoneTest, LegatoOpensTheGateOnlyForANewPhrase)
{
    Voix(0, 2);
    mZones->Clavier(0).ModeJeux(5);
    mZones->Clavier(0).SetLegatoOnOff(1);
    On(60);
    Bloc();
    On(62);
    EXPECT_EQ(mZones->EtatGate(0), 0);
    EXPECT_EQ(mGate[0]->data[1], 1.0f);
    EXPECT_NEAR(Note(0), 62.0f, 1e-4f);
    Off(62);
    Off(60);
    EXPECT_FALSE(Gate(0));
    On(64); // new phrase
    EXPECT_EQ(mZones->EtatGate(0), 1);
    EXPECT_TRUE(Gate(0));
}

struct CasPortamento
{
    float temps;
    int onOff;
    float pas; // expected step; 1.0 disables glide
};

class PortamentoTest : public ZoneTest, public ::testing::WithParamInterface<CasPortamento>
{
};

TEST_P(PortamentoTest, GlidesByTheStepPerBlock)
{
    const CasPortamento c = GetParam();
    Voix(0, 1);
    CClavier& k = mZones->Clavier(0);
    k.ModeJeux(5);
    k.SetPortamento(c.temps);
    k.SetPortamentoOnOff(c.onOff);
    EXPECT_FLOAT_EQ(k.Portamento(), c.pas);
    const bool glisse = c.onOff != 0 && c.pas != 1.0f;
    On(60);
    // Mode 2 of the switch starts a phrase on its note; mode 1 glides from the last pitch (0).
    if (glisse && c.onOff == 1)
        EXPECT_NEAR(Note(0), c.pas, 1e-4f);
    else
        EXPECT_NEAR(Note(0), 60.0f, 1e-4f);
    for (int i = 0; i < 2000; ++i)
        Bloc();
    On(72);
    float attendu = glisse ? 60.0f + c.pas : 72.0f;
    if (attendu > 72.0f)
        attendu = 72.0f;
    EXPECT_NEAR(Note(0), attendu, 1e-3f);
    for (int i = 0; i < 2000; ++i)
        Bloc();
    EXPECT_NEAR(Note(0), 72.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cas, PortamentoTest,
                         ::testing::Values(CasPortamento{0.0f, 1, 1.0f}, CasPortamento{12.7f, 1, 1.0f},
                                           CasPortamento{100.0f, 1, 0.127f}, CasPortamento{100.0f, 2, 0.127f},
                                           CasPortamento{100.0f, 0, 0.127f}, CasPortamento{5.0f, 2, 2.54f}));

TEST_F(ZoneTest, GlideMovesTrackingEachBlock)
{
    Voix(0, 1);
    CClavier& k = mZones->Clavier(0);
    k.ModeJeux(5);
    k.SetPortamento(127.0f); // 0.1 note per block
    k.SetPortamentoOnOff(2);
    On(60);
    On(61);
    EXPECT_NEAR(Note(0), 60.1f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        Bloc();
    EXPECT_NEAR(Note(0), 60.5f, 1e-4f);
    EXPECT_NEAR(k.Pitch(0), 60.5f, 1e-4f);
}

TEST_F(ZoneTest, TrackingAndVelocityFormulas)
{
    Voix(0, 1);
    On(72, 127);
    EXPECT_FLOAT_EQ(mSuivi[0]->data[0], (72.0f - 60.0f) * 0.25f / 12.0f);
    EXPECT_FLOAT_EQ(mVelocite[0]->data[0], 1.0f);
    EXPECT_EQ(mSuivi[0]->utilisation, MINIMALE);
    EXPECT_EQ(mSuivi[0]->calcul, 2);
    EXPECT_EQ(mVelocite[0]->calcul, 1);
}

TEST_F(ZoneTest, AllNotesOffClosesEveryGateAndResetsCounts)
{
    Voix(0, 4);
    for (int n : {60, 62, 64, 65, 67})
        On(n);
    mZones->GestionNote({-1, 0, 0, 16});
    Bloc();
    for (int v = 0; v < 4; ++v)
        EXPECT_FALSE(Gate(v));
    const CClavier& c = mZones->Clavier(0);
    EXPECT_EQ(c.NbNotes(), 0);
    EXPECT_EQ(c.NbJoue(), 0);
    EXPECT_EQ(c.Age(), 0);
    On(60);
    EXPECT_EQ(c.NbJoue(), 1);
}

TEST_F(ZoneTest, AgesRenumberAndTheNewestStaysNewest)
{
    Voix(0, 2);
    mZones->Clavier(0).ModeJeux(5);
    On(40); // held all along
    On(41);
    for (int i = 0; i < 140; ++i)
    {
        On(50 + (i % 2));
        Off(50 + (i % 2));
    }
    On(70);
    const CClavier& c = mZones->Clavier(0);
    EXPECT_LE(c.Age(), 129);
    EXPECT_GT(c.AgeNote(70), c.AgeNote(41));
    EXPECT_GE(c.AgeNote(41), c.AgeNote(40));
    Off(70); // last wins: resumes the most recent held key
    EXPECT_NEAR(Note(0), 41.0f, 1e-4f);
}

TEST_F(ZoneTest, RoutingByRangeAndChannel)
{
    mZones->SetZone(0, 0, 59, 16);
    mZones->SetZone(1, 60, 127, 3);
    mZones->AffecteVoie(0, 0);
    mZones->AffecteVoie(1, 1);
    mZones->GestionNote({50, 1, 100, 5});
    mZones->GestionNote({70, 1, 100, 5}); // wrong channel for zone 1
    Bloc();
    EXPECT_TRUE(Gate(0));
    EXPECT_FALSE(Gate(1));
    mZones->GestionNote({70, 1, 100, 3});
    Bloc();
    EXPECT_TRUE(Gate(1));
}

TEST_F(ZoneTest, AssignmentLimitAndRemoval)
{
    testing::internal::CaptureStdout();
    for (int v = 0; v < 33; ++v)
        mZones->AffecteVoie(0, v % 32);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't affect voice. Not enough space\n");
    CClavier& c = mZones->Clavier(0);
    EXPECT_EQ(c.NbVoix(), 32);
    On(60);
    On(61);
    EXPECT_EQ(c.Index(), 2);
    mZones->DeAffecteVoie(0, 0);
    EXPECT_EQ(c.NbVoix(), 31);
    EXPECT_EQ(c.Voix(0), 1);
    EXPECT_EQ(c.Index(), 1);
}

// A zone that loses every voice while a key is held: the voices leave with their gates
// closed, the release still frees the key, and when the voices come back nothing sounds
// until the key is pressed again. Argument: the play mode.
class ZoneSansVoixTest : public ZoneTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ZoneSansVoixTest, AZoneWithoutVoicesStillReleasesItsKeys)
{
    CClavier& c = mZones->Clavier(0);
    c.ModeJeux(GetParam());
    Voix(0, 2);
    On(60);
    ASSERT_TRUE(Gate(0) || Gate(1));
    mZones->DeAffecteVoie(0, 0);
    mZones->DeAffecteVoie(0, 1);
    Bloc();
    EXPECT_FALSE(Gate(0));
    EXPECT_FALSE(Gate(1));
    Off(60);
    EXPECT_EQ(c.NbNotes(), 0);
    EXPECT_EQ(c.AgeNote(60), -1);
    Voix(0, 2);
    Bloc();
    EXPECT_FALSE(Gate(0));
    EXPECT_FALSE(Gate(1));
    On(60);
    EXPECT_TRUE(Gate(0) || Gate(1));
    Off(60);
    Bloc();
    EXPECT_FALSE(Gate(0));
    EXPECT_FALSE(Gate(1));
    EXPECT_EQ(c.NbJoue(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZoneSansVoixTest, ::testing::Range(0, 6));

// A voice taken out of the middle of a zone: it stops, and the later voices keep the
// notes they play, so each release reaches its own voice. The key the removed voice
// played is still held: the next voice set free resumes it.
TEST_F(ZoneTest, RemovingAVoiceKeepsTheOthersOnTheirNotes)
{
    Voix(0, 3);
    mZones->Clavier(0).ModeJeux(1); // first free: voice 0, 1, 2 in turn
    On(60);
    On(62);
    On(64);
    mZones->DeAffecteVoie(0, 1);
    Bloc();
    EXPECT_FALSE(Gate(1));
    EXPECT_TRUE(Gate(0));
    EXPECT_TRUE(Gate(2));
    Off(64);
    EXPECT_TRUE(Gate(2));
    EXPECT_NEAR(Note(2), 62.0f, 1e-4f);
    EXPECT_NEAR(Note(0), 60.0f, 1e-4f);
    Off(62);
    EXPECT_FALSE(Gate(2));
    EXPECT_TRUE(Gate(0));
    Off(60);
    EXPECT_FALSE(Gate(0));
    EXPECT_EQ(mZones->Clavier(0).NbNotes(), 0);
}

TEST_F(ZoneTest, ControllersSmoothWithTheirCoefficients)
{
    Buffer_Audio* bend = mZones->GetAdrOutput(1, 0);
    Buffer_Audio* molette = mZones->GetAdrOutput(0, 0);
    Buffer_Audio* at = mZones->GetAdrOutput(2, 3);
    EXPECT_EQ(at->calcul, 1);
    // Large bend jump: 10 ms coefficient.
    mZones->SetPitchBend(1.0f);
    Bloc();
    float s = 0.0f;
    for (int j = 0; j < 32; ++j)
    {
        s -= (s - 1.0f) * mZones->CoeffRapide();
        ASSERT_FLOAT_EQ(bend->data[j], s);
    }
    // Small one: 50 ms coefficient.
    for (int i = 0; i < 3000; ++i)
        Bloc();
    ASSERT_EQ(bend->data[31], 1.0f);
    mZones->SetPitchBend(0.8f);
    Bloc();
    EXPECT_FLOAT_EQ(bend->data[0], 1.0f - 0.2f * mZones->CoeffLent());
    // Below 0.0001 it snaps.
    for (int i = 0; i < 3000; ++i)
        Bloc();
    mZones->SetPitchBend(0.80005f);
    Bloc();
    EXPECT_EQ(bend->data[0], 0.80005f);
    mZones->SetMolette(0.5f);
    Bloc();
    EXPECT_FLOAT_EQ(molette->data[0], 0.5f * mZones->CoeffMolette());
    mZones->SetAfterTouch(1.0f, 3);
    mZones->SetAfterTouch(1.0f, 4); // output not taken: held at 0
    Bloc();
    EXPECT_FLOAT_EQ(at->data[0], mZones->CoeffAfterTouch());
    EXPECT_EQ(mZones->AfterTouchLisse(4), 0.0f);
    EXPECT_NEAR(mZones->CoeffLent(), 1.0f - std::exp(-1.0f / (50.0f * 44.1f)), 1e-7f);
}

TEST_F(ZoneTest, GateAndTrackingOutputsStayTaken)
{
    const int libres = mPool->NbLibres();
    mZones->LibereAdrOutput(4, 0);
    mZones->LibereAdrOutput(6, 0);
    EXPECT_EQ(mPool->NbLibres(), libres);
    mZones->LibereAdrOutput(104, 0);
    EXPECT_EQ(mPool->NbLibres(), libres + 1);
    EXPECT_EQ(mZones->GetAdrOutput(5, 0), nullptr);
    EXPECT_EQ(mZones->GetAdrOutput(4, 32), nullptr);
}

TEST_F(ZoneTest, ANewlyTakenGateReadsClosed)
{
    // A block given back with ones in it comes back as the gate of another voice.
    auto pool = std::make_unique<CBufferPoolAudio>();
    CZoneMulti zones;
    zones.Init(nullptr, 44100.0f, pool.get());
    float* b = pool->getBuffer();
    for (int j = 0; j < 32; ++j)
        b[j] = 1.0f;
    pool->releaseBuffer(b);
    Buffer_Audio* gate = zones.GetAdrOutput(4, 9);
    ASSERT_EQ(gate->data, b);
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(gate->data[j], 0.0f);
    EXPECT_EQ(zones.GateEnCours(9), 0);
}

TEST_F(ZoneTest, NotesAndBlocksAllocateNothing)
{
    Voix(0, 8);
    testing_support::AllocationScope scope;
    for (int i = 0; i < 200; ++i)
    {
        On(40 + i % 50);
        if (i % 3 == 0)
            Off(40 + (i / 2) % 50);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
