// The synthesizer core: output FIFO, test tone, master volume glide, sample-rate
// changes, zone allotment by unison and play mode, restart, input FIFO.
#include "SonEssai.h"

#include "common/AllocCounter.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using son_essai::HalcynEssai;
using son_essai::Rend;

TEST(HalcynTest, InitLeavesOneVoiceOnZoneZeroAndSilence)
{
    HalcynEssai h;
    const CZoneMulti& zones = h->Synthetiseur().mZoneMulti;
    EXPECT_EQ(zones.NoteBasse(0), 0);
    EXPECT_EQ(zones.NoteHaute(0), 127);
    for (int zone = 1; zone < 4; ++zone)
    {
        EXPECT_EQ(zones.NoteHaute(zone), 0);
        EXPECT_EQ(zones.Clavier(zone).NbVoix(), 0);
    }
    // Fatal, unlike the checks around it, because the next line reads slot 0, which has a meaning
    // only if a voice is allotted.
    ASSERT_EQ(zones.Clavier(0).NbVoix(), 1);
    EXPECT_EQ(zones.Clavier(0).Voix(0), 0);
    EXPECT_EQ(h->NbrVoix(), 1);
    EXPECT_EQ(h->Unisson(), 0);
    EXPECT_EQ(h->ChorusActif(), 0);
    EXPECT_EQ(h->DelaiActif(), 0);
    EXPECT_EQ(h->TestFifoSortie(), 0);
    EXPECT_EQ(h->LectureEntree(), 0);
    // The write position starts 64 samples ahead of the read position; the input FIFO test below
    // counts from this offset.
    EXPECT_EQ(h->EcritureEntree(), 64);
    // The gain step per sample for a 40 ms constant at 44100 Hz: 1 - exp(-1 / (44.1 * 40)) = 1 -
    // exp(-1 / 1764), about 0.000566733.
    EXPECT_NEAR(h->CoefficientVolume(), 0.000566733f, 1e-9f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(h.f().GetModeSynthese(v), -1);

    // Even with the tone on, nothing sounds until a volume is set.
    h->A440On(1);
    const auto out = Rend(*h, 256);
    // Maximum and minimum both being 0 leaves no room for a sample of either sign.
    EXPECT_EQ(*std::max_element(out.g.begin(), out.g.end()), 0.0f);
    EXPECT_EQ(*std::min_element(out.g.begin(), out.g.end()), 0.0f);
}

// One request to the FIFO and what it answers.
struct SDemande
{
    long wanted;
    long delivered;
    // 1 while samples are still held after the request, 0 once the FIFO is empty, even when fewer
    // samples than wanted were delivered.
    long more;
    int blocks;  // blocks rendered by this request
    int fill;    // samples held afterwards
};

// The rows form one sequence on a single instance: each starts from the fill the row before it
// left, so they cannot be reordered or removed singly.
TEST(HalcynTest, FifoRendersOneBlockPerRequestAtMost)
{
    const SDemande demandes[] = {
        {100, 32, 0, 1, 0},  // an empty FIFO: one block, the caller asks again
        {68, 32, 0, 1, 0},
        {10, 10, 1, 1, 22},  // renders 32, keeps 22
        {10, 10, 1, 0, 12},  // renders nothing new
        {20, 20, 1, 1, 24},  // 12 held are fewer than asked: one block more
        {0, 0, 1, 0, 24},
        {24, 24, 0, 0, 0},
        {1, 1, 1, 1, 31},
        {63, 63, 0, 1, 0},   // 31 held: a block first, then 63 (the most a request gets)
    };
    HalcynEssai h;
    float left[128], right[128];
    int step = 0;
    for (const SDemande& d : demandes)
    {
        SCOPED_TRACE(step++);
        const int before = h->TestFifoSortie();
        long count = d.wanted;
        // A value the call never answers with, so a flag left unwritten fails the comparison
        // below.
        long more = -1;
        EXPECT_EQ(h->SortieEchantillons(left, right, &count, &more), 0);
        // Blocks cannot be observed directly, so they follow from the balance: samples held
        // afterwards plus samples delivered, less samples held before, in units of 32. Third row:
        // (22 + 10 - 0) / 32 = 1; last row: (0 + 63 - 31) / 32 = 1.
        const int blocks = (h->TestFifoSortie() + static_cast<int>(count) - before) / 32;
        EXPECT_EQ(count, d.delivered);
        EXPECT_EQ(more, d.more);
        EXPECT_EQ(blocks, d.blocks);
        EXPECT_EQ(h->TestFifoSortie(), d.fill);
        EXPECT_LT(h->TestFifoSortie(), 64);
    }
}

TEST(HalcynTest, AddingDeliveryAddsWhatReplacingWrites)
{
    // Two instances set up alike render the same first block, so the replacing output of one
    // serves as the reference for the adding output of the other.
    HalcynEssai a, b;
    for (HalcynEssai* h : {&a, &b})
    {
        (*h)->GeneralVolume(1.0f);
        (*h)->A440On(1);
    }
    float replaced[40], rightReplaced[40], added[40], rightAdded[40];
    std::fill(added, added + 40, 0.5f);
    // The tone is equal on both sides, so the channels start from opposite offsets; a mix-up of
    // left and right would otherwise go unnoticed.
    std::fill(rightAdded, rightAdded + 40, -0.5f);
    long count = 40, more = 0;
    a->SortieEchantillons(replaced, rightReplaced, &count, &more);
    ASSERT_EQ(count, 32);
    // count carries the request in and the delivery out. It holds 32 after the first call and must
    // be set again to ask for the same 40.
    count = 40;
    b->SortieEchantillonsAdd(added, rightAdded, &count, &more);
    ASSERT_EQ(count, 32);
    for (int j = 0; j < 32; ++j)
    {
        EXPECT_FLOAT_EQ(added[j], 0.5f + replaced[j]);
        EXPECT_FLOAT_EQ(rightAdded[j], -0.5f + rightReplaced[j]);
    }
    EXPECT_EQ(added[32], 0.5f) << "beyond the delivered count nothing is touched";
}

class HalcynTauxTest : public ::testing::TestWithParam<float>
{
};

TEST_P(HalcynTauxTest, TestToneIsA440AtAQuarterOfTheVolume)
{
    const float rate = GetParam();
    HalcynEssai h;
    h->ChgtFreq(rate);
    h->GeneralVolume(1.0f);
    // One second is 25 time constants of 40 ms, which leaves no measurable remainder of the glide
    // in the peaks checked below.
    Rend(*h, static_cast<int>(rate));  // the glide settles
    h->A440On(1);
    // Half a second holds about 220 periods of the tone, enough to average the frequency to within
    // 0.05 Hz.
    const auto out = Rend(*h, static_cast<int>(rate / 2));
    EXPECT_EQ(out.g, out.d);
    EXPECT_NEAR(analyse::Maximum(out.g), 0.25f, 2e-4f);
    EXPECT_NEAR(analyse::Minimum(out.g), -0.25f, 2e-4f);
    EXPECT_NEAR(analyse::FrequenceParPassages(out.g, rate), 440.0, 0.05);

    // The tone sounds only for exactly 1.
    h->A440On(2);
    const auto silent = Rend(*h, 256);
    EXPECT_EQ(analyse::Maximum(silent.g), 0.0f);
}

TEST_P(HalcynTauxTest, VolumeGlidesFromZeroWithAFortyMillisecondConstant)
{
    const float rate = GetParam();
    HalcynEssai h;
    h->ChgtFreq(rate);
    h->A440On(1);
    // Rounded to whole blocks so that the FIFO ends empty and VolumeCourant stands exactly at the
    // last delivered sample. At 44100 Hz, 55.125 becomes 55 blocks or 1760 samples, and the
    // expected gain is 1 - exp(-1760 / 1764), about 0.6313.
    const int blocks = static_cast<int>(std::lround(0.040 * rate / 32.0));
    const int samples = 32 * blocks;
    h->GeneralVolume(1.0f);
    const auto out = Rend(*h, samples);
    const double expected = 1.0 - std::exp(-samples / (rate / 1000.0 * 40.0));
    EXPECT_NEAR(h->VolumeCourant(), expected, 2e-4);
    EXPECT_NEAR(h->VolumeCourant(), 1.0 - std::exp(-1.0), 0.01) << "about 63 % after 40 ms";
    // Every sample is the tone times the gain of its own step.
    EXPECT_GT(std::fabs(out.g[static_cast<std::size_t>(samples - 1)]), 0.0f);
    // The first gain step is below 0.0006 even at the lowest rate tested, so a first sample above
    // this bound would mean that the volume jumped.
    EXPECT_LT(std::fabs(out.g[0]), 0.25f * 0.001f);
}

TEST_P(HalcynTauxTest, RateChangeReachesTheDelaysAndTheChorus)
{
    const float rate = GetParam();
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    // The times are set before the rate changes, so the checks below pass only if ChgtFreq
    // converts the stored times again.
    f.TimeDelay(0, 0, 100.0f, 120.0f);  // 100 ms
    f.TimeDelay(1, 1, 1.0f, 120.0f);    // one beat at 120 bpm: 500 ms
    f.FeedBackDelay(0, 0.4f);
    f.DryWetDelay(0.7f);
    f.ChorusParametres(1.0f, 0.5f, 0.3f, 0.7f);
    h->ChgtFreq(rate);

    // Delay targets are held in samples: at 48000 Hz, 100 ms gives 4800 and 500 ms gives 24000.
    EXPECT_EQ(h->DelaiGauche().GetRetardCible(), static_cast<int>(rate * 0.1f));
    EXPECT_EQ(h->DelaiDroite().GetRetardCible(), static_cast<int>(rate * 0.5f));
    // The longest delay in milliseconds is the line length over the samples per millisecond,
    // 262144 / 48 or about 5461 ms at 48000 Hz, so it shrinks as the rate rises.
    EXPECT_NEAR(h->DelaiGauche().GetTempsMax(), 262144.0f / (rate / 1000.0f), 0.01f);
    EXPECT_FLOAT_EQ(h->DelaiGauche().GetFeedbackCible(), 0.4f);
    EXPECT_FLOAT_EQ(h->DelaiGauche().GetNiveauCible(), 0.7f);
    EXPECT_FLOAT_EQ(h->DelaiDroite().GetNiveauCible(), 0.7f);
    EXPECT_NEAR(h->CoefficientVolume(), 1.0 - std::exp(-1.0 / (rate / 1000.0 * 40.0)), 1e-9);

    // An impulse through the delay comes back after 100 ms of the new rate.
    std::vector<float> line(static_cast<std::size_t>(rate * 0.2f), 0.0f);
    line[0] = 1.0f;
    for (std::size_t at = 0; at + 32 <= line.size(); at += 32)
        h->DelaiGauche().TraitementMono(&line[at], &line[at], 32);
    // The search skips index 0, where the impulse itself went in. The line ends at 200 ms, before
    // a second echo could compete with the first.
    std::size_t loudest = 1;
    for (std::size_t i = 1; i < line.size(); ++i)
        if (std::fabs(line[i]) > std::fabs(line[loudest]))
            loudest = i;
    EXPECT_NEAR(static_cast<double>(loudest), rate * 0.1, 1.0);

    // The chorus works as one prepared for the new rate from the start.
    CChorus fresh;
    fresh.Init(rate);
    fresh.setParametre(0.5f, 2, 20.0f, 0.3f, 0.7f, 0.02f, 0.2f);
    std::vector<float> inL(4096), inR(4096);
    for (std::size_t i = 0; i < inL.size(); ++i)
    {
        // Each channel gets its own frequency, so crossed channels could not pass for equal ones.
        inL[i] = std::sin(0.03f * static_cast<float>(i));
        inR[i] = std::cos(0.011f * static_cast<float>(i));
    }
    // Processing is done in place, so each chorus needs its own copy of the input.
    std::vector<float> aL(inL), aR(inR), bL(inL), bR(inR);
    for (std::size_t at = 0; at < inL.size(); at += 32)
    {
        h->Chorus().Traitement(&aL[at], &aR[at], &aL[at], &aR[at], 32);
        fresh.Traitement(&bL[at], &bR[at], &bL[at], &bR[at], 32);
    }
    // Called before the comparisons because a failing ASSERT_NEAR returns from the test at once
    // and would skip it.
    fresh.Fin();
    for (std::size_t i = 0; i < aL.size(); ++i)
    {
        ASSERT_NEAR(aL[i], bL[i], 1e-5f) << i;
        ASSERT_NEAR(aR[i], bR[i], 1e-5f) << i;
    }
}

TEST_P(HalcynTauxTest, GlidesLastAsLongAtAnyRate)
{
    const float rate = GetParam();
    HalcynEssai h;
    // Set at the initial rate, so the first check shows that ChgtFreq rescales a glide already
    // stored.
    h.f().PortamentoValeur(0, 100.0f);
    h->ChgtFreq(rate);
    const CClavier& zone = h->Synthetiseur().mZoneMulti.Clavier(0);
    // One step per block: as many blocks more as the rate is higher.
    EXPECT_NEAR(zone.Portamento(), 127.0f / (1000.0f * rate / 44100.0f), 1e-6f);
    // Zone -1 addresses all four zones. This time the value arrives after the rate change and must
    // come out scaled as well.
    h.f().PortamentoValeur(-1, 20.0f);
    for (int z = 0; z < 4; ++z)
        EXPECT_NEAR(h->Synthetiseur().mZoneMulti.Clavier(z).Portamento(), 127.0f / (200.0f * rate / 44100.0f), 1e-6f);
    h.f().PortamentoValeur(0, 0.0f);
    EXPECT_EQ(zone.Portamento(), 1.0f) << "no glide";
}

INSTANTIATE_TEST_SUITE_P(Taux, HalcynTauxTest, ::testing::Values(44100.0f, 48000.0f, 96000.0f));

// Zone 0 after a voice count, a play mode and a unison switch, in that order.
struct SAllotement
{
    int count;
    int mode;
    int unison;
    int zoneMode;
    int voices;
};

TEST(HalcynTest, UnisonAndPlayModeAllotTheVoicesOfZoneZero)
{
    // Without unison, modes 0 and 1 get the full count while 2 to 5 get one voice. With unison the
    // full count is allotted in the cases listed; modes 0 and 1 turn into zone mode 3, whereas 2
    // and 4 keep their number.
    const SAllotement cases[] = {
        {8, 0, 0, 0, 8}, {8, 1, 0, 1, 8}, {8, 0, 1, 3, 8},  {4, 1, 1, 3, 4},  {8, 2, 0, 2, 1},
        {8, 5, 0, 5, 1}, {8, 2, 1, 2, 8}, {16, 4, 1, 4, 16}, {32, 3, 0, 3, 1}, {32, 0, 0, 0, 32},
    };
    for (const SAllotement& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " voices, mode " << c.mode << ", unison " << c.unison);
        HalcynEssai h;
        h->SetNbrVoice(c.count);
        h->SetModeJeux(c.mode);
        h->SetUnisson(c.unison);
        const CZoneMulti& zones = h->Synthetiseur().mZoneMulti;
        const CClavier& zone = zones.Clavier(0);
        EXPECT_EQ(zone.GetModeJeux(), c.zoneMode);
        ASSERT_EQ(zone.NbVoix(), c.voices);
        for (int slot = 0; slot < c.voices; ++slot)
            EXPECT_EQ(zone.Voix(slot), slot);
        // Voices outside the allotment must have a closed gate, or they would sound with no zone
        // to release them.
        for (int v = c.voices; v < 32; ++v)
            EXPECT_EQ(zones.ValeurGate(v), 0);
    }
}

TEST(HalcynTest, MonophonicPlayKeepsOneVoiceUntilUnisonStacksThem)
{
    HalcynEssai h;
    const CClavier& zone = h->Synthetiseur().mZoneMulti.Clavier(0);
    h->SetModeJeux(2);
    // Here the mode comes before the count, the reverse of the test above. The 8 must be
    // remembered although only one voice is allotted, since unison brings it back.
    h->SetNbrVoice(8);
    EXPECT_EQ(zone.NbVoix(), 1);
    h->SetUnisson(1);
    EXPECT_EQ(zone.NbVoix(), 8);
    EXPECT_EQ(zone.GetModeJeux(), 2);
    h->SetUnisson(0);
    EXPECT_EQ(zone.NbVoix(), 1);

    // Polyphonic play with unison plays mode 3 over the voices already allotted.
    h->SetModeJeux(0);
    EXPECT_EQ(zone.NbVoix(), 8);
    h->SetUnisson(1);
    EXPECT_EQ(zone.GetModeJeux(), 3);
    EXPECT_EQ(zone.NbVoix(), 8);

    // Counts outside 1..32 are held at the nearest end.
    h->SetUnisson(0);
    h->SetNbrVoice(0);
    EXPECT_EQ(zone.NbVoix(), 1);
    h->SetNbrVoice(99);
    EXPECT_EQ(zone.NbVoix(), 32);
}

TEST(HalcynTest, RestartEmptiesTheDelaysAndOwesSilence)
{
    HalcynEssai h;
    son_essai::PrepareMode(h.f(), 0);
    h->GeneralVolume(1.0f);
    h.f().DelayOn(1);
    h.f().DryWetDelay(0.5f);
    h.f().TimeDelay(0, 0, 20.0f, 120.0f);
    h.f().TimeDelay(1, 0, 20.0f, 120.0f);
    h->GetInterfaceHalcyn()->NoteOnOff(3, 69, 100);
    // 4096 samples are 128 whole blocks, so the FIFO is empty afterwards, and the 20 ms delays
    // (882 samples at 44100 Hz) have had time to fill with sound.
    Rend(*h, 4096);
    float left[10], right[10];
    long count = 10, more = 0;
    h->SortieEchantillons(left, right, &count, &more);
    // Ten samples taken from a fresh block of 32 leave 22 in the FIFO for the restart to deal
    // with.
    ASSERT_EQ(h->TestFifoSortie(), 22);
    const float* line = h->DelaiGauche().GetLigne();
    // Compared by magnitude, as the loudest sample may be negative. The line must hold sound here,
    // or finding it empty later would prove nothing.
    ASSERT_GT(std::fabs(*std::max_element(line, line + CDelai::kLongueurLigne, [](float a, float b) {
                  return std::fabs(a) < std::fabs(b);
              })),
              0.0f);

    h->ReStart();
    // The restart keeps the number of samples owed and silences their content, so a caller that
    // was promised 22 samples still gets them.
    EXPECT_EQ(h->TestFifoSortie(), 22);
    for (const CDelai* delay : {&h->DelaiGauche(), &h->DelaiDroite()})
    {
        const float* l = delay->GetLigne();
        EXPECT_TRUE(std::all_of(l, l + CDelai::kLongueurLigne, [](float x) { return x == 0.0f; }));
    }
    float owed[22], owedRight[22];
    count = 22;
    h->SortieEchantillons(owed, owedRight, &count, &more);
    EXPECT_EQ(count, 22);
    EXPECT_TRUE(std::all_of(owed, owed + 22, [](float x) { return x == 0.0f; }));
    EXPECT_TRUE(std::all_of(owedRight, owedRight + 22, [](float x) { return x == 0.0f; }));
}

TEST(HalcynTest, InputFifoKeepsInsideItsBuffer)
{
    HalcynEssai h;
    std::vector<float> samples(9000, 0.25f);
    h->EntreeEchantillons(samples.data(), 100);
    EXPECT_EQ(h->EcritureEntree(), 164);
    // More than the room left: the write position stops at the end of the buffer.
    h->EntreeEchantillons(samples.data(), 9000);
    // 164 + 9000 would pass the end of the buffer, so the surplus samples are dropped and neither
    // position wraps round.
    EXPECT_EQ(h->EcritureEntree(), CHalcyn::kTailleFifoEntree);
    EXPECT_EQ(h->LectureEntree(), 0);
    h->EntreeEchantillons(nullptr, 10);
    EXPECT_EQ(h->EcritureEntree(), CHalcyn::kTailleFifoEntree);
    h->EntreeEchantillons(nullptr, -5);
    EXPECT_EQ(h->EcritureEntree(), CHalcyn::kTailleFifoEntree);
}

class HalcynRenduTest : public ::testing::TestWithParam<int>
{
};

TEST_P(HalcynRenduTest, ThirtyTwoVoicesWithEffectsRenderWithoutAllocating)
{
    HalcynEssai h;
    son_essai::PrepareMode(h.f(), GetParam());
    h->SetNbrVoice(32);
    h->GeneralVolume(1.0f);
    h.f().ChorusOn(1);
    h.f().DelayOn(1);
    h.f().DryWetDelay(0.3f);
    h.f().FeedBackDelay(0, 0.5f);
    h.f().FeedBackDelay(1, 0.5f);
    // 1 << line gives each matrix line a destination of its own, so that many kinds of modulation
    // input run at once.
    for (int line = 0; line < CInterfaceHalcyn::kNbLignesMatrice; ++line)
        h.f().SelectMatrixDestination(-1, line, 1 << line, 0.1f, true);
    float left[64], right[64];
    {
        // Counting starts only here, after construction and wiring, which may allocate; the notes
        // and the rendering may not.
        testing_support::AllocationScope scope;
        for (int n = 0; n < 32; ++n)
            h->GetInterfaceHalcyn()->NoteOnOff(3, 40 + n, 100);
        for (int step = 0; step < 300; ++step)
        {
            // Requests run from 1 to 57 in steps of 7, so block and request borders keep shifting
            // against each other.
            long count = 1 + (step * 7) % 63;
            long more = 0;
            h->SortieEchantillons(left, right, &count, &more);
        }
        EXPECT_EQ(scope.count(), 0u);
    }
    int sounding = 0;
    for (const CVoie& voice : h->Synthetiseur().mVoie)
        sounding += voice.mJoue != 0 ? 1 : 0;
    EXPECT_EQ(sounding, 32);
    // A NaN in a filter or delay feeds back on itself, so the samples of the last request are
    // enough to reveal one from earlier.
    EXPECT_TRUE(std::isfinite(left[0]) && std::isfinite(right[0]));
}

INSTANTIATE_TEST_SUITE_P(Modes, HalcynRenduTest, ::testing::Values(0, 1, 2));

}  // namespace
