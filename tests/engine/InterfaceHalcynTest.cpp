// The facade: wiring of the three synthesis modes, mode switches and round
// trips, hybrid routing, matrix extent, wheel and polyphonic modulation, LFO
// waves and effects.
#include "SonEssai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using son_essai::HalcynEssai;
using son_essai::Rend;

constexpr int kAucune = CInterfaceHalcyn::kSourceAucune;
// The low 24 bits set, one for each destination bit of a matrix line.
constexpr int kToutesDestinations = (1 << 24) - 1;

// Everything the wiring leaves behind: the pool blocks in use, the facade's
// connection states, and the entry counts of the voice inputs it wires.
std::vector<int> Signature(HalcynEssai& h)
{
    CInterfaceHalcyn& f = h.f();
    CSynthetiseur& s = h->Synthetiseur();
    // The values are pushed in a fixed order, so two signatures can be compared entry by entry.
    // The pool count comes first and catches blocks that stay taken without showing in a
    // connection state.
    std::vector<int> out{s.NbBlocsPris()};
    for (int v = 0; v < 32; ++v)
    {
        const CVoie& voice = s.mVoie[v];
        for (int value :
             {f.GetModeSynthese(v), f.GetOscAFiltre1(v), f.GetOscBFiltre1(v), f.GetBruitFiltre1(v), f.GetBruitFiltre2(v),
              f.GetMixerFiltre1(v), f.GetMixerFiltre2(v), f.GetFiltre2Filtre1(v), f.GetFiltre1Vca1(v), f.GetFiltre2Vca2(v),
              f.GetOscASync(v), f.GetOscBKeyb(v), f.GetFiltreKeyb(v), voice.mMixer.NbEntrees(),
              voice.mVca[0].NbModulations(), voice.mVca[1].NbModulations(), voice.mEnv4Points[0].NbModulations(),
              voice.mEnv4Points[1].NbModulations()})
            out.push_back(value);
        for (int input = 0; input < 4; ++input)
            out.push_back(f.GetEntreeMixer(v, input));
        for (int route = 0; route < CInterfaceHalcyn::kNbRoutesMolette; ++route)
            out.push_back(f.GetRouteMolette(v, route));
        for (int route = 0; route < CInterfaceHalcyn::kNbRoutesPolyMod; ++route)
            out.push_back(f.GetRoutePolyMod(v, route));
        for (int line = 0; line < CInterfaceHalcyn::kNbLignesMatrice; ++line)
            for (int bit = 0; bit < CInterfaceHalcyn::kNbDestinationsMatrice; ++bit)
                out.push_back(f.GetConnexionMatrice(v, line, bit));
        for (int filter = 0; filter < 2; ++filter)
            for (int input = 0; input < 3; ++input)
                out.push_back(voice.mFiltre[filter].NbEntrees(input));
        for (int osc = 0; osc < 2; ++osc)
        {
            out.push_back(voice.mOscillateurDSP[osc].GetListeFM().Nombre());
            out.push_back(voice.mOscillateurDSP[osc].GetListePWM().Nombre());
            out.push_back(voice.mOscillateurDSP[osc].GetListeAM().Nombre());
        }
        for (int osc = 0; osc < 4; ++osc)
            out.push_back(voice.mOscillateurTable[osc].GetListeFM().Nombre());
        // Starts at 1, so the entries of LFO 0 are not part of the signature.
        for (int lfo = 1; lfo < 3; ++lfo)
            for (int type : {CLfo::kTypeAmount, CLfo::kTypeRate})
                out.push_back(s.mLfo[lfo].NbEntrees(type, v));
    }
    return out;
}

// The velocity, aftertouch and wheel outputs stay taken once taken: taking them
// first makes the pool counts of two wirings comparable.
void PrendSortiesPermanentes(HalcynEssai& h)
{
    // Nothing here is given back on purpose. An instance that has already been through a mode
    // could otherwise hold these outputs while a fresh one does not, and the pool counts would
    // differ with identical wiring.
    for (CVoie& voice : h->Synthetiseur().mVoie)
        for (int output : {104, 105, 106})
            voice.RechercheAdresseSortie(output);
}

// Stored settings that reach into every part of the wiring.
void Reglages(CInterfaceHalcyn& f)
{
    // Voice -1 addresses all voices. The tests call this before the first mode is chosen, so the
    // wiring has to be built from what was stored.
    f.SetOscAVolume(0.8f, -1);
    f.SetOscBVolume(0.6f, -1);
    f.SetNoiseVolume(0.2f, -1);
    f.SelectSourceAudio(-1, 0, 1, 4, 5, 1, 1);
    f.ConnectNoiseOnFilter(1, 1, -1, true);
    f.ConnectFiltreVnHalcyn(-1, 1);
    for (int line = 0; line < CInterfaceHalcyn::kNbLignesMatrice; ++line)
        f.SelectMatrixDestination(-1, line, 0x5A5A5A >> line, 0.3f + 0.05f * line, true);
}

int ConnexionsMatrice(CInterfaceHalcyn& f, int v)
{
    int count = 0;
    // An unconnected destination reads -1; a connected one reads the number of its source, which
    // may be 0 or more.
    for (int line = 0; line < CInterfaceHalcyn::kNbLignesMatrice; ++line)
        for (int bit = 0; bit < CInterfaceHalcyn::kNbDestinationsMatrice; ++bit)
            count += f.GetConnexionMatrice(v, line, bit) >= 0 ? 1 : 0;
    return count;
}

// The wiring each mode builds, with and without the hybrid routing stored.
struct SCablage
{
    int mode;
    bool routing;
    // Connections are given as the number of the output feeding them, or -1 for none; vca1 and
    // vca2 are plain 0 or 1 switches.
    int oscA, oscB, noise1, noise2, mixer1, mixer2, filter2Into1, vca1, vca2;
    int inputs[4];
    // Entries counted at the inputs themselves, as a check on the facade's own record of its
    // connections.
    int audio1, audio2, mixerInputs;
};

TEST(InterfaceHalcynTest, EveryModeWiresItsSourcesFiltersAndAmplifiers)
{
    // In the hybrid row with routing, filter 1 has three audio entries (noise 98, mixer 111,
    // filter 2 as 60) and filter 2 has two (noise and mixer). Without routing the hybrid mode
    // connects no source, and both amplifiers stay closed.
    const SCablage cases[] = {
        {0, false, 4, 10, 98, -1, -1, -1, -1, 1, 0, {-1, -1, -1, -1}, 3, 0, 0},
        {1, false, -1, -1, -1, -1, -1, 111, -1, 0, 1, {55, 56, 57, 58}, 0, 1, 4},
        {2, false, -1, -1, -1, -1, -1, -1, -1, 0, 0, {-1, -1, -1, -1}, 0, 0, 0},
        {2, true, -1, -1, 98, 98, 111, 111, 60, 1, 1, {4, 10, 57, 58}, 3, 2, 4},
        // The routing is stored but only the hybrid mode uses it.
        {0, true, 4, 10, 98, -1, -1, -1, -1, 1, 0, {-1, -1, -1, -1}, 3, 0, 0},
        {1, true, -1, -1, -1, -1, -1, 111, -1, 0, 1, {55, 56, 57, 58}, 0, 1, 4},
    };
    for (const SCablage& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.routing ? " with routing" : ""));
        HalcynEssai h;
        CInterfaceHalcyn& f = h.f();
        if (c.routing)
        {
            // Stored before the mode is chosen, so the mode has to pick the routing up when it
            // builds its wiring.
            f.SelectSourceAudio(-1, 0, 1, 4, 5, 1, 1);
            f.ConnectNoiseOnFilter(1, 1, -1, true);
            f.ConnectFiltreVnHalcyn(-1, 1);
        }
        f.SetSynthesizerMode(c.mode, -1);
        // The first voice, one in between and the last stand for the whole set.
        for (int v : {0, 17, 31})
        {
            SCOPED_TRACE(v);
            const CVoie& voice = h->Synthetiseur().mVoie[v];
            EXPECT_EQ(f.GetModeSynthese(v), c.mode);
            EXPECT_EQ(f.GetOscAFiltre1(v), c.oscA);
            EXPECT_EQ(f.GetOscBFiltre1(v), c.oscB);
            EXPECT_EQ(f.GetBruitFiltre1(v), c.noise1);
            EXPECT_EQ(f.GetBruitFiltre2(v), c.noise2);
            EXPECT_EQ(f.GetMixerFiltre1(v), c.mixer1);
            EXPECT_EQ(f.GetMixerFiltre2(v), c.mixer2);
            EXPECT_EQ(f.GetFiltre2Filtre1(v), c.filter2Into1);
            EXPECT_EQ(f.GetFiltre1Vca1(v), c.vca1);
            EXPECT_EQ(f.GetFiltre2Vca2(v), c.vca2);
            for (int input = 0; input < 4; ++input)
                EXPECT_EQ(f.GetEntreeMixer(v, input), c.inputs[input]);
            EXPECT_EQ(voice.mFiltre[0].NbEntrees(CFiltrage::kEntreeAudio), c.audio1);
            EXPECT_EQ(voice.mFiltre[1].NbEntrees(CFiltrage::kEntreeAudio), c.audio2);
            EXPECT_EQ(voice.mMixer.NbEntrees(), c.mixerInputs);
            // The amplifier envelopes of the mode: ADSR 1 on VCA 1, envelope 2 on VCA 2.
            EXPECT_EQ(voice.mVca[0].NbModulations(), c.mode == 1 ? 0 : 1);
            // Mode 0 uses only VCA 1, mode 1 only VCA 2, and mode 2 both, so an envelope on the
            // unused amplifier counts as a fault in the wiring.
            EXPECT_EQ(voice.mVca[1].NbModulations(), c.mode == 0 ? 0 : 1);
        }
    }
}

TEST(InterfaceHalcynTest, EverySwitchLeavesTheWiringOfAFreshBuild)
{
    // Nine pairs, including a switch from a mode to itself, which must leave the wiring as it is.
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
        {
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            HalcynEssai direct, switched;
            // Done on both instances before anything else, so that their pool counts start from
            // the same state.
            PrendSortiesPermanentes(direct);
            PrendSortiesPermanentes(switched);
            Reglages(direct.f());
            Reglages(switched.f());
            direct.f().SetSynthesizerMode(to, -1);
            switched.f().SetSynthesizerMode(from, -1);
            // Taken between the two switches, as the reference for the way back.
            const std::vector<int> before = Signature(switched);
            switched.f().SetSynthesizerMode(to, -1);
            EXPECT_EQ(Signature(switched), Signature(direct));
            // And back: the round trip restores the first wiring.
            switched.f().SetSynthesizerMode(from, -1);
            EXPECT_EQ(Signature(switched), before);
        }
}

TEST(InterfaceHalcynTest, ModesOutsideTheThreeAreRefusedBeforeAnythingIsTornDown)
{
    HalcynEssai h;
    PrendSortiesPermanentes(h);
    Reglages(h.f());
    // A fully wired mode is the starting point, since a refusal that came after the teardown would
    // then show as missing connections.
    h.f().SetSynthesizerMode(1, -1);
    const std::vector<int> wired = Signature(h);
    // The value just past the last mode, two more distant ones, and one near the lower end of int,
    // which a plain table index would not survive.
    for (int mode : {3, -1, 7, -2147483647})
    {
        h.f().SetSynthesizerMode(mode, -1);
        EXPECT_EQ(Signature(h), wired) << mode;
    }
    // The same mode again changes nothing either.
    h.f().SetSynthesizerMode(1, -1);
    EXPECT_EQ(Signature(h), wired);
}

TEST(InterfaceHalcynTest, MatrixExtentFollowsTheMode)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    for (int line = 0; line < CInterfaceHalcyn::kNbLignesMatrice; ++line)
        f.SelectMatrixDestination(-1, line, kToutesDestinations, 0.5f, true);
    // Without a mode, and in mode 0, the lines are only stored.
    EXPECT_EQ(ConnexionsMatrice(f, 5), 0);
    EXPECT_EQ(f.GetMasqueMatrice(5, 10), kToutesDestinations);
    f.SetSynthesizerMode(0, -1);
    EXPECT_EQ(ConnexionsMatrice(f, 5), 0);
    // Mode 1: lines 0..7, destinations 0..14.
    f.SetSynthesizerMode(1, -1);
    // Of the 11 lines and 24 destinations stored, mode 1 connects 8 * 15 = 120. The next three
    // checks look at the last connected corner and the first unconnected position on either side.
    EXPECT_EQ(ConnexionsMatrice(f, 5), 8 * 15);
    EXPECT_EQ(f.GetConnexionMatrice(5, 7, 14), CInterfaceHalcyn::sTableSourceMatrice[7]);
    EXPECT_EQ(f.GetConnexionMatrice(5, 8, 0), -1);
    EXPECT_EQ(f.GetConnexionMatrice(5, 0, 15), -1);
    // Mode 2: everything.
    f.SetSynthesizerMode(2, -1);
    // 11 * 24 = 264 connections, with no new call to SelectMatrixDestination: the switch alone
    // extends the matrix.
    EXPECT_EQ(ConnexionsMatrice(f, 5), 11 * 24);
    // 1 -> 0 -> 1 restores the lines from the stored masks.
    f.SetSynthesizerMode(1, -1);
    f.SetSynthesizerMode(0, -1);
    EXPECT_EQ(ConnexionsMatrice(f, 5), 0);
    f.SetSynthesizerMode(1, -1);
    EXPECT_EQ(ConnexionsMatrice(f, 5), 8 * 15);
    // Clearing a bit gives its connection back.
    f.SelectMatrixDestination(-1, 3, kToutesDestinations & ~(1 << 2), 0.5f, true);
    EXPECT_EQ(f.GetConnexionMatrice(5, 3, 2), -1);
    EXPECT_EQ(ConnexionsMatrice(f, 5), 8 * 15 - 1);
}

TEST(InterfaceHalcynTest, MatrixAmountIsTheLineAmountTimesTheScale)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    // Mode 2 is needed because destination 15 lies outside the extent of mode 1.
    f.SetSynthesizerMode(2, -1);
    // Line 5 (envelope 1) on wave-table 1 frequency, line 3 (velocity) on
    // oscillator A frequency.
    f.SelectMatrixDestination(-1, 5, 1 << 0, 0.5f, true);
    f.SelectMatrixDestination(-1, 3, 1 << 15, -0.25f, true);
    const CVoie& voice = h->Synthetiseur().mVoie[9];
    auto tableFm = voice.mOscillateurTable[0].GetListeFM();
    // Matrix entries are found under the output number plus 112: here output 70, and below 104 for
    // velocity. Searching for the bare number would look for a different entry.
    const auto* table = tableFm.Cherche(70 + 112);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(table, nullptr);
    // Full scale is 24 for the wave-table frequency and 12 for the oscillator frequency, so the
    // amounts are 0.5 * 24 = 12 and, below, -0.25 * 12 = -3. The sign of the line amount is kept.
    EXPECT_FLOAT_EQ(table->mAmount, 0.5f * 24.0f);
    auto fm = voice.mOscillateurDSP[0].GetListeFM();
    const auto* osc = fm.Cherche(104 + 112);
    ASSERT_NE(osc, nullptr);
    EXPECT_FLOAT_EQ(osc->mAmount, -0.25f * 12.0f);
    // A line beyond the mode's extent in mode 1 does nothing; it takes effect in mode 2.
    HalcynEssai v;
    v.f().SetSynthesizerMode(1, -1);
    v.f().SelectMatrixDestination(-1, 9, 1 << 22, 1.0f, true);
    EXPECT_EQ(v.f().GetConnexionMatrice(0, 9, 22), -1);
    v.f().SetSynthesizerMode(2, -1);
    EXPECT_EQ(v.f().GetConnexionMatrice(0, 9, 22), 63);
}

TEST(InterfaceHalcynTest, HybridSourcesAreAcceptedOnlyOnTheirOwnInput)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    f.SetSynthesizerMode(2, -1);
    // Wave table 2 (code 3) on input A and wave table 1 (code 2) on input B: both empty.
    f.SelectSourceAudio(-1, 3, 2, 5, 4, 1, 0);
    // Codes 5 and 4 on the last two inputs are exchanged as well, so all four inputs have to stay
    // empty.
    for (int input = 0; input < 4; ++input)
        EXPECT_EQ(f.GetEntreeMixer(4, input), -1) << input;
    // The same four codes, each on its own input this time, connect outputs 55 to 58 in order.
    f.SelectSourceAudio(-1, 2, 3, 4, 5, 1, 0);
    EXPECT_EQ(f.GetEntreeMixer(4, 0), 55);
    EXPECT_EQ(f.GetEntreeMixer(4, 1), 56);
    EXPECT_EQ(f.GetEntreeMixer(4, 2), 57);
    EXPECT_EQ(f.GetEntreeMixer(4, 3), 58);
    EXPECT_EQ(h->Synthetiseur().mVoie[4].mMixer.NbEntrees(), 4);
}

TEST(InterfaceHalcynTest, FilterOneSoundsOnlyWithASource)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    f.SetSynthesizerMode(2, -1);
    // The last two arguments send the mixer to filter 1 and to filter 2; here it goes to filter 2
    // only, which leaves filter 1 without a source.
    f.SelectSourceAudio(-1, 0, 1, kAucune, kAucune, 0, 1);
    EXPECT_EQ(f.GetFiltre1Vca1(3), 0) << "no mixer, no noise, no filter 2 on filter 1";
    EXPECT_EQ(f.GetFiltre2Vca2(3), 1);
    // The first two arguments are separate switches for noise on filter 1 and on filter 2, so the
    // 0, 0 further down removes it from both.
    f.ConnectNoiseOnFilter(1, 0, -1, true);
    EXPECT_EQ(f.GetBruitFiltre1(3), 98);
    EXPECT_EQ(f.GetFiltre1Vca1(3), 1);
    f.ConnectNoiseOnFilter(0, 0, -1, true);
    EXPECT_EQ(f.GetFiltre1Vca1(3), 0);
    // Filter 2 feeding filter 1 is a source in its own right: the amplifier opens again with
    // neither mixer nor noise connected there.
    f.ConnectFiltreVnHalcyn(-1, 1);
    EXPECT_EQ(f.GetFiltre1Vca1(3), 1);
    // Source levels follow the stored source of each mixer input.
    f.SetOscAVolume(0.3f, -1);
    f.SetNoiseVolume(0.4f, -1);
    f.ConnectNoiseOnFilter(0, 1, -1, true);
    const CVoie& voice = h->Synthetiseur().mVoie[3];
    EXPECT_EQ(f.GetBruitFiltre2(3), 98);
    // One entry for the mixer, still connected from the selection above, and one for the noise
    // just added.
    EXPECT_EQ(voice.mFiltre[1].NbEntrees(CFiltrage::kEntreeAudio), 1 + 1);
}

TEST(InterfaceHalcynTest, WheelRoutesAndAmountsCrossfadeFromLfoToNoise)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    f.SetSynthesizerMode(0, -1);
    // Taken after the mode is wired, so that it counts only what the wheel adds; switching off
    // must come back to exactly this number.
    const int before = h->Synthetiseur().NbBlocsPris();
    f.SetWheelMod(-1, 1, 0, 0, 0, 1, 0.25f, 1.0f);
    auto fm = h->Synthetiseur().mVoie[2].mOscillateurDSP[0].GetListeFM();
    ASSERT_NE(fm.Cherche(95), nullptr);
    ASSERT_NE(fm.Cherche(99), nullptr);
    // With the mix at 0.25, the LFO (95) gets 0.75 * 9 = 6.75 and the noise (99) gets 0.25 * 12 =
    // 3.
    EXPECT_FLOAT_EQ(fm.Cherche(95)->mAmount, 6.75f);
    EXPECT_FLOAT_EQ(fm.Cherche(99)->mAmount, 3.0f);
    EXPECT_EQ(f.GetRouteMolette(2, 0), 1);
    EXPECT_EQ(f.GetRouteMolette(2, 9), 1);
    EXPECT_EQ(f.GetRouteMolette(2, 1), 0);
    // The same switches again connect nothing more; switching off gives back.
    const int wired = h->Synthetiseur().NbBlocsPris();
    // Only mix and depth differ from the first call. Existing connections should take the new
    // amounts without drawing further blocks from the pool.
    f.SetWheelMod(-1, 1, 0, 0, 0, 1, 0.5f, 0.5f);
    EXPECT_EQ(h->Synthetiseur().NbBlocsPris(), wired);
    f.SetWheelMod(-1, 0, 0, 0, 0, 0, 0.5f, 0.5f);
    EXPECT_EQ(h->Synthetiseur().NbBlocsPris(), before);
    // The list is fetched again instead of reusing the one read before the switch-off.
    auto empty = h->Synthetiseur().mVoie[2].mOscillateurDSP[0].GetListeFM();
    EXPECT_EQ(empty.Cherche(95), nullptr);
}

TEST(InterfaceHalcynTest, PolyModulationFollowsItsSwitchesAndAmounts)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    f.SetSynthesizerMode(0, -1);
    const int before = h->Synthetiseur().NbBlocsPris();
    f.SetPolyMod(-1, 1, 1, 1, 0.5f, 0.25f);
    for (int route = 0; route < 6; ++route)
        EXPECT_EQ(f.GetRoutePolyMod(7, route), 1) << route;
    const CVoie& voice = h->Synthetiseur().mVoie[7];
    auto fm = voice.mOscillateurDSP[0].GetListeFM();
    // Poly modulation entries are found under the output number plus 2352, an offset of their own
    // next to the matrix's 112 and the bare numbers of the wheel.
    ASSERT_NE(fm.Cherche(63 + 2352), nullptr);
    // The amounts reach the list scaled: 0.5 * 36 = 18 for the envelope entry, and 0.25 * 8 = 2
    // for the oscillator entry below.
    EXPECT_FLOAT_EQ(fm.Cherche(63 + 2352)->mAmount, 18.0f);
    ASSERT_NE(fm.Cherche(12 + 2352), nullptr);
    EXPECT_FLOAT_EQ(fm.Cherche(12 + 2352)->mAmount, 2.0f);
    // An envelope amount of 0 gives back the three envelope routes, whatever the switches.
    f.SetPolyMod(-1, 1, 1, 1, 0.0f, 0.25f);
    // Even route numbers carry the envelope and odd ones the oscillator, so one amount of 0 must
    // release exactly half of the six.
    for (int route : {0, 2, 4})
        EXPECT_EQ(f.GetRoutePolyMod(7, route), 0) << route;
    for (int route : {1, 3, 5})
        EXPECT_EQ(f.GetRoutePolyMod(7, route), 1) << route;
    // The three switches are still on, yet with both amounts at 0 no route may keep a block.
    f.SetPolyMod(-1, 1, 1, 1, 0.0f, 0.0f);
    EXPECT_EQ(h->Synthetiseur().NbBlocsPris(), before);
}

TEST(InterfaceHalcynTest, SyncAndKeyboardSwitchesConnectOnlyOnAChange)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    f.SetSynthesizerMode(0, -1);
    const int before = h->Synthetiseur().NbBlocsPris();
    // The list is not assumed to be empty at this point, so the check below compares with this
    // count instead of a fixed number.
    const int fm = h->Synthetiseur().mVoie[0].mOscillateurDSP[1].GetListeFM().Nombre();
    // Setting the same state three times must connect once; a connection for each call would leave
    // three entries and blocks that a single switch-off does not give back.
    for (int round = 0; round < 3; ++round)
    {
        f.SetOscillateur1Sync(-1, 1);
        f.SetOscillateur2Keyb(-1, 1);
        // The keyboard amount doubles as the switch: a value other than 0 connects, and 0
        // disconnects below.
        f.SetFilterKeyb(-1, 12.0f);
    }
    EXPECT_EQ(f.GetOscASync(0), 1);
    EXPECT_EQ(h->Synthetiseur().mVoie[0].mOscillateurDSP[1].GetListeFM().Nombre(), fm + 1);
    f.SetOscillateur1Sync(-1, 0);
    f.SetOscillateur2Keyb(-1, 0);
    f.SetFilterKeyb(-1, 0.0f);
    // A second switch-off in a row, which must not release a block twice; the pool count below
    // would then be too low.
    f.SetOscillateur2Keyb(-1, 0);
    EXPECT_EQ(h->Synthetiseur().NbBlocsPris(), before);
    EXPECT_EQ(h->Synthetiseur().mVoie[0].mOscillateurDSP[1].GetListeFM().Nombre(), fm);
}

TEST(InterfaceHalcynTest, LfoWaveNumbersOutsideTheFiveSilenceTheLfo)
{
    HalcynEssai h;
    CInterfaceHalcyn& f = h.f();
    f.SetSynthesizerMode(1, -1);
    f.SelectMatrixDestination(-1, 0, 1 << 4, 1.0f, true);  // LFO 2 in use
    f.SpeedLfoMono(1, 20.0f, 1.0f);
    f.SetAmountLfoMono(1, 1.0f);
    // Takes the output for the duration of the test and returns its buffer, which each Gestion
    // call refills with one block. It is given back at the end.
    Buffer_Audio* sum = h->Synthetiseur().mVoie[0].RechercheAdresseSortie(96);
    const auto loudest = [&] {
        float peak = 0.0f;
        // 200 blocks of 32 samples are 6400 samples, about 145 ms at 44100 Hz. A single block
        // would be too short to be sure of meeting the peak of a slow wave.
        for (int block = 0; block < 200; ++block)
        {
            h->Synthetiseur().Gestion();
            for (int j = 0; j < 32; ++j)
                peak = std::max(peak, std::fabs(sum->data[j]));
        }
        return peak;
    };
    f.SetWaveLfoMono(1, 1.0f);
    EXPECT_GT(loudest(), 0.5f);
    // 2.5 lies between two wave numbers and must match neither, rather than being rounded to one
    // of them.
    f.SetWaveLfoMono(1, 2.5f);
    loudest();  // the smoothed level settles
    EXPECT_LT(loudest(), 1e-3f);
    // Pairs with the RechercheAdresseSortie call above; it comes after the last use of sum.
    h->Synthetiseur().mVoie[0].LibereAdresseSortie(96);
}

TEST(InterfaceHalcynTest, DelayOnAlwaysEmptiesBothLines)
{
    HalcynEssai h;
    son_essai::PrepareMode(h.f(), 0);
    h->GeneralVolume(1.0f);
    h.f().DelayOn(1);
    h.f().DryWetDelay(0.5f);
    h->GetInterfaceHalcyn()->NoteOnOff(3, 60, 100);
    Rend(*h, 2048);
    const float* line = h->DelaiDroite().GetLigne();
    // Proves that the note reached the line; without it, the check for empty lines would pass even
    // if nothing had been cleared.
    ASSERT_FALSE(std::all_of(line, line + CDelai::kLongueurLigne, [](float x) { return x == 0.0f; }));
    // The delay is already on, so nothing changes, yet the lines must still be emptied, unlike the
    // sync and keyboard switches, which ignore a repeated value.
    h.f().DelayOn(1);
    for (const CDelai* delay : {&h->DelaiGauche(), &h->DelaiDroite()})
    {
        const float* l = delay->GetLigne();
        EXPECT_TRUE(std::all_of(l, l + CDelai::kLongueurLigne, [](float x) { return x == 0.0f; }));
    }
    // Emptying the lines must not switch the effect off.
    EXPECT_EQ(h->DelaiActif(), 1);
}

}  // namespace
