/*
 * Turns sound parameters into connections between the modules of each voice, and records those it
 * may have to change or remove. Calls take a voice number through PourVoies and end in three
 * primitives that make, release or weight a connection. A record holds -1 or the connected output,
 * or a 0/1 flag, which keeps a link from being made or released twice. SetSynthesizerMode strips a
 * voice and ConstruitMode rewires it from stored levels, sources and matrix masks, so setters
 * store values even when the current mode cannot use them. InitHalcyn has to run before a mode is
 * chosen.
 */
#include "engine/CInterfaceHalcyn.h"

#include "engine/CHalcyn.h"
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <initializer_list>

namespace
{

// Voice output ids.
enum : int
{
    kOscA = 4,
    kOscB = 10,
    kOscBSync = 11,
    kOscBMod = 12,
    kTable1 = 55,
    kTable2 = 56,
    kTable3 = 57,
    kTable4 = 58,
    kFiltre1 = 59,
    kFiltre2 = 60,
    kAdsr1 = 62,
    kAdsr2 = 63,
    kEnv1 = 70,
    kEnv2 = 71,
    kVca2 = 73,
    kLfo1 = 95,
    kLfo2 = 96,
    kLfo3 = 97,
    kBruit = 98,
    kBruitRose = 99,
    kClavier = 100,
    kGate = 102,
    kVelocite = 104,
    kAfterTouch = 105,
    kMolette = 106,
    kPitchBend = 107,
    kMixer = 111,
};

// Voice input codes.
enum : int
{
    kFreqA = 0,
    kLargeurA = 1,
    kSyncA = 2,
    kFreqB = 4,
    kLargeurB = 5,
    kFreqTable1 = 29,
    kFreqTable2 = 31,
    kFreqTable3 = 33,
    kFreqTable4 = 35,
    kAudioFiltre1 = 37,
    kCutoffFiltre1 = 38,
    kAudioFiltre2 = 40,
    kCutoffFiltre2 = 41,
    kTriggAdsr1 = 46,
    kTriggAdsr2 = 51,
    kTriggEnv1 = 86,
    kTriggEnv2 = 88,
    kAudioVca1 = 90,
    kModVca1 = 92,
    kAudioVca2 = 94,
    kModVca2 = 96,
    kAudioPan = 97,
    kMixerA = 111,
    kTriggMixer = 115,
    // Inputs up to this code are connected on the voice itself; higher ones, such as the matrix
    // destinations 119 to 123, are handed to the synthesizer.
    kDerniereEntreeVoie = 117,
};

// Wheel routes: LFO 1 then noise, each to these five inputs.
constexpr int kEntreesMolette[5] = {kFreqA, kFreqB, kLargeurA, kLargeurB, kCutoffFiltre1};
// Amount factors of the five inputs, for LFO 1 and for noise.
constexpr float kFacteursMoletteLfo[5] = {9.0f, 9.0f, 1.5f, 1.5f, 108.0f};
constexpr float kFacteursMoletteBruit[5] = {12.0f, 12.0f, 1.5f, 1.5f, 108.0f};

// Polyphonic modulation routes, in flag order.
struct SRoutePoly
{
    int output;
    int input;
    float factor;
};
// SetPolyModVoie relies on this order: even entries come from the envelope, odd ones from
// oscillator B, and the index divided by two picks the switch for frequency, width or cutoff.
constexpr SRoutePoly kRoutesPoly[6] = {
    {kAdsr2, kFreqA, 36.0f},  {kOscBMod, kFreqA, 8.0f},          {kAdsr2, kLargeurA, 5.0f},
    {kOscBMod, kLargeurA, 2.0f}, {kAdsr2, kCutoffFiltre1, 100.0f}, {kOscBMod, kCutoffFiltre1, 45.0f},
};

int Oui(int on) { return on != 0 ? 1 : 0; }

// The rate the zones' glide steps are reckoned at.
constexpr float kFreqEchReference = 44100.0f;

}  // namespace

// Maps a matrix line to a voice output. Mode 1 uses the first eight lines, up to kMolette, and the
// last three are connected in mode 2 alone, so the order decides what each mode offers.
const int CInterfaceHalcyn::sTableSourceMatrice[kNbLignesMatrice] = {
    kLfo2, kLfo3, kAfterTouch, kVelocite, kClavier, kEnv1, kEnv2, kMolette, kLfo1, kAdsr2, kAdsr1,
};

// The first number of each pair is the input code that a mask bit connects to. Bits 0 to 14 serve
// modes 1 and 2; the rest, among them the frequency and width of both oscillators and the cutoff
// of filter 1, serve mode 2 only. Stored masks refer to these positions, so reordering changes
// what an existing mask means.
const int CInterfaceHalcyn::sTableDestinationMatrice[kNbDestinationsMatrice][2] = {
    {29, 7},  {31, 7},  {33, 7},  {35, 7}, {116, 1}, {117, 1}, {41, 48}, {87, 1},
    {120, 1}, {119, 1}, {122, 1}, {121, 1}, {96, 1}, {89, 1},  {98, 1},  {0, 12},
    {4, 12},  {3, 1},   {7, 1},   {1, 1},  {5, 1},   {123, 1}, {38, 48}, {92, 1},
};

#define PELLIX_LIGNE_MATRICE {7, 7, 7, 7, 1, 1, 48, 1, 1, 1, 1, 1, 1, 1, 1, 12, 12, 1, 1, 1, 1, 1, 48, 1}
#define PELLIX_LIGNE_ENVELOPPE {24, 24, 24, 24, 1, 1, 48, 1, 1, 1, 1, 1, 1, 1, 1, 24, 24, 1, 1, 1, 1, 1, 48, 1}
// Scale applied to the caller's amount, by line and bit. The two envelope lines, 5 and 6, have 24
// where the others have 7 or 12: an amount of 0.5 on bit 0 becomes 12 from kEnv1 but 3.5 from
// kLfo2.
const float CInterfaceHalcyn::sTableAmount[kNbLignesMatrice][kNbDestinationsMatrice] = {
    PELLIX_LIGNE_MATRICE,   PELLIX_LIGNE_MATRICE,   PELLIX_LIGNE_MATRICE, PELLIX_LIGNE_MATRICE,
    PELLIX_LIGNE_MATRICE,   PELLIX_LIGNE_ENVELOPPE, PELLIX_LIGNE_ENVELOPPE, PELLIX_LIGNE_MATRICE,
    PELLIX_LIGNE_MATRICE,   PELLIX_LIGNE_MATRICE,   PELLIX_LIGNE_MATRICE,
};
#undef PELLIX_LIGNE_MATRICE
#undef PELLIX_LIGNE_ENVELOPPE

CInterfaceHalcyn::CInterfaceHalcyn()
{
    RemetAZero();
}

// Resets the records only and releases no connection. Used on a voice that is still wired, it
// would make this class forget links that exist.
void CInterfaceHalcyn::RemetAZero()
{
    for (float& time : mTempsPortamento)
        time = 0.0f;
    for (int v = 0; v < kNbVoies; ++v)
    {
        // -1 matches no mode, so the first SetSynthesizerMode builds the wiring instead of
        // returning early, and finds no old envelopes to release.
        mModeSynthese[v] = -1;
        mFiltreKeyb[v] = 0;
        mOscBKeyb[v] = 0;
        mSyncOscA[v] = 0;
        for (auto& route : mRoutesMolette)
            route[v] = 0;
        for (auto& route : mRoutesPolyMod)
            route[v] = 0;
        mBruitFiltre1[v] = -1;
        mOscAFiltre1[v] = -1;
        mOscBFiltre1[v] = -1;
        mMixerFiltre1[v] = -1;
        mFiltre2Filtre1[v] = -1;
        mBruitFiltre2[v] = -1;
        mMixerFiltre2[v] = -1;
        for (auto& source : mSourcesHybride)
            source[v] = kSourceAucune;
        mHybrideFiltre1Audio[v] = 0;
        mHybrideFiltre2Audio[v] = 0;
        for (auto& input : mEntreesMixer)
            input[v] = -1;
        mSwitchBruitFiltre1[v] = 0;
        mSwitchBruitFiltre2[v] = 0;
        mSwitchFiltre2Filtre1[v] = 0;
        mFiltre1Vca1[v] = 0;
        mFiltre2Vca2[v] = 0;
        mVolumeOscA[v] = 0.0f;
        mVolumeOscB[v] = 0.0f;
        mVolumeBruit[v] = 0.0f;
        mAmountEnvFiltre2[v] = 0.0f;
        mAmountEnvFiltre1[v] = 192.0f;
        for (auto& line : mMatrice[v])
            for (int& state : line)
                state = -1;
        for (int line = 0; line < kNbLignesMatrice; ++line)
        {
            mMasques[v][line] = 0;
            mAmounts[v][line] = 1.0f;
        }
    }
}

// A negative voice means all voices. A number past the last one does nothing, so the lambdas can
// index the arrays without a check of their own.
template <typename F>
void CInterfaceHalcyn::PourVoies(int voice, F f)
{
    if (voice < 0)
    {
        for (int v = 0; v < kNbVoies; ++v)
            f(v);
    }
    else if (voice < kNbVoies)
        f(voice);
}

// --- Connections ---

int CInterfaceHalcyn::ValideConnection(int voice, int output, int base, int input)
{
    // The three primitives share this split by input code. Mind the argument order: the output
    // comes first here, while LibereConnectionEntree and SetAmountEntree take the input first.
    // Both are plain ints, so a swap still compiles.
    PourVoies(voice, [&](int v) {
        if (input > kDerniereEntreeVoie)
            mSynthetiseur->ValideConnection(v, output, base, input);
        else
            mSynthetiseur->mVoie[v].ValideConnection(output, base, input);
    });
    return 0;
}

void CInterfaceHalcyn::LibereConnectionEntree(int voice, int input, int output, int base)
{
    PourVoies(voice, [&](int v) {
        if (input > kDerniereEntreeVoie)
            mSynthetiseur->LibereConnectionEntree(v, input, output, base);
        else
            mSynthetiseur->mVoie[v].LibereConnectionEntree(input, output, base);
    });
}

void CInterfaceHalcyn::SetAmountEntree(int voice, int input, int output, int base, float amount, int option1,
                                       int option2)
{
    PourVoies(voice, [&](int v) {
        if (input > kDerniereEntreeVoie)
            mSynthetiseur->SetAmountEntree(v, input, output, base, amount, option1, option2);
        else
            mSynthetiseur->mVoie[v].SetAmountEntree(input, output, base, amount, option1, option2);
    });
}

void CInterfaceHalcyn::Connecte(int voice, int output, int base, int input, float amount)
{
    ValideConnection(voice, output, base, input);
    SetAmountEntree(voice, input, output, base, amount, 0, 0);
}

void CInterfaceHalcyn::ConnecteSeul(int voice, int output, int base, int input)
{
    ValideConnection(voice, output, base, input);
}

// Releases whichever output the record names, so callers need not know what was connected, then
// writes -1 so that a second call does nothing. The record has to belong to the voice passed in.
void CInterfaceHalcyn::Deconnecte(int voice, int input, int* state, int base)
{
    if (*state < 0)
        return;
    LibereConnectionEntree(voice, input, *state, base);
    *state = -1;
}

// Makes a connection follow a switch, acting only when the switch changes. The link is made
// without an amount, so the caller sets one afterwards; the result tells it whether there is a
// link to set it on.
bool CInterfaceHalcyn::Suit(int voice, int* flag, int on, int output, int base, int input)
{
    on = Oui(on);
    if (on != *flag)
    {
        if (on != 0)
            ValideConnection(voice, output, base, input);
        else
            LibereConnectionEntree(voice, input, output, base);
        *flag = on;
    }
    return on != 0;
}

void CInterfaceHalcyn::ConnecteFlag(int voice, int* flag, int output, int input, float amount)
{
    if (*flag != 0)
        return;
    Connecte(voice, output, kBaseFixe, input, amount);
    *flag = 1;
}

void CInterfaceHalcyn::DeconnecteFlag(int voice, int* flag, int output, int input)
{
    if (*flag == 0)
        return;
    LibereConnectionEntree(voice, input, output, kBaseFixe);
    *flag = 0;
}

// --- Voice preparation ---

void CInterfaceHalcyn::InitHalcyn(int voice)
{
    PourVoies(voice, [&](int v) { InitVoieHalcyn(v); });
}

// Prepares what does not depend on the synthesis mode: how many modules the voice uses, its
// keyboard and pitch bend routes, and the start settings. No sound source is wired to a filter
// here, nor a filter to an amplifier, so SetSynthesizerMode must follow.
void CInterfaceHalcyn::InitVoieHalcyn(int v)
{
    if (!VoieValide(v))
        return;
    CVoie& voie = mSynthetiseur->mVoie[v];
    voie.mNbAdsr = 2;
    voie.mNbVca = 2;
    voie.mNbOscillateurDSP = 2;
    voie.mNbOscillateurTable = 4;
    voie.mNbLfo = 0;
    voie.mNbFiltre = 2;
    voie.mNbEnv4Points = 2;
    voie.mNbMixer = 1;
    voie.mNbPanoramic = 1;
    mSynthetiseur->mNbLfo = 3;
    mSynthetiseur->mNbNoise = 1;
    voie.SetType(4);
    voie.mFiltre[1].set_Type(5);

    ConnecteSeul(v, kGate, kBaseFixe, kTriggMixer);
    Connecte(v, kClavier, kBaseFixe, kFreqA, 48.0f);
    Connecte(v, kPitchBend, kBaseFixe, kFreqA, 7.0f);
    // Oscillator B gets the pitch bend but not the keyboard. SetOscillateur2Keyb adds that route,
    // and its record starts at 0 to match.
    Connecte(v, kPitchBend, kBaseFixe, kFreqB, 7.0f);
    for (int input : {kFreqTable1, kFreqTable2, kFreqTable3, kFreqTable4})
    {
        Connecte(v, kClavier, kBaseFixe, input, 48.0f);
        Connecte(v, kPitchBend, kBaseFixe, input, 7.0f);
    }
    voie.OscillateurTypeMateriel(15);
    voie.OscillateurRange(0, 0, 3);
    voie.OscillateurRange(1, 0, 3);
    mSynthetiseur->mLfo[0].set_width(0.5f);
    mSynthetiseur->mLfo[0].set_offset_synth(0, 1, 1, 0);
    mSynthetiseur->mLfo[1].set_offset_synth(0, 0, 0, 0);
    mSynthetiseur->mLfo[2].set_offset_synth(0, 0, 0, 0);

    // These records are cleared without releasing anything, so the voice is expected to have no
    // wheel, polyphonic or mixer route connected yet.
    mSyncOscA[v] = 0;
    mFiltreKeyb[v] = 0;
    mOscBKeyb[v] = 0;
    for (auto& route : mRoutesMolette)
        route[v] = 0;
    for (auto& route : mRoutesPolyMod)
        route[v] = 0;
    for (auto& input : mEntreesMixer)
        input[v] = -1;
}

// --- Synthesis modes ---

void CInterfaceHalcyn::SetSynthesizerMode(int mode, int voice)
{
    // Refused before anything is torn down: a voice never loses its wiring to a
    // mode that cannot be built.
    if (mode < 0 || mode > 2)
        return;
    PourVoies(voice, [&](int v) {
        if (mode == mModeSynthese[v])
            return;
        // Read now because ConstruitMode overwrites the record, while steps 4 and 5 need to know
        // which envelopes the voice had. Mode 2 has both sets and goes through both branches.
        const int old = mModeSynthese[v];

        // 1. Direct sources of the filters.
        Deconnecte(v, kAudioFiltre1, &mOscAFiltre1[v], kBaseFixe);
        Deconnecte(v, kAudioFiltre1, &mOscBFiltre1[v], kBaseFixe);
        Deconnecte(v, kAudioFiltre1, &mBruitFiltre1[v], kBaseFixe);
        Deconnecte(v, kAudioFiltre2, &mBruitFiltre2[v], kBaseFixe);
        // 2. Mixer inputs and links, filter 2 into filter 1, the matrix.
        SelectSourceAudioVoie(v, kSourceAucune, kSourceAucune, kSourceAucune, kSourceAucune, 0, 0, false);
        // As in the call above, store is false, so the chosen hybrid sources and this switch
        // survive and are applied again on a return to mode 2. DeconnectAllMatrix likewise leaves
        // the masks and amounts in place.
        ConnectFiltreVnHalcynVoie(v, 0, false);
        DeconnectAllMatrix(v);
        // 3. Filters to amplifiers.
        DeconnecteFlag(v, &mFiltre1Vca1[v], kFiltre1, kAudioVca1);
        DeconnecteFlag(v, &mFiltre2Vca2[v], kFiltre2, kAudioVca2);
        // 4, 5. Envelopes of the old mode.
        if (old == 0 || old == 2)
        {
            LibereConnectionEntree(v, kModVca1, kAdsr1, kBaseFixe);
            // Only the fixed connection goes. The polyphonic modulation and the matrix can link
            // this same output and input under base numbers of their own, and the base passed here
            // tells the three apart.
            LibereConnectionEntree(v, kCutoffFiltre1, kAdsr2, kBaseFixe);
            LibereConnectionEntree(v, kTriggAdsr2, kGate, kBaseFixe);
            LibereConnectionEntree(v, kTriggAdsr1, kGate, kBaseFixe);
        }
        if (old == 1 || old == 2)
        {
            LibereConnectionEntree(v, kCutoffFiltre2, kEnv1, kBaseFixe);
            LibereConnectionEntree(v, kModVca2, kEnv2, kBaseFixe);
            LibereConnectionEntree(v, kTriggEnv1, kGate, kBaseFixe);
            LibereConnectionEntree(v, kTriggEnv2, kGate, kBaseFixe);
            LibereConnectionEntree(v, kAudioPan, kVca2, kBaseFixe);
        }
        // 6. The new mode.
        ConstruitMode(v, mode);
    });
}

// Wires a voice that SetSynthesizerMode has just stripped. Mode 0 sends the oscillators and noise
// straight to filter 1 and the first amplifier, mode 1 sends four tables through the mixer to
// filter 2 and the second amplifier, and mode 2 can use both paths. On a voice still wired it
// would ask for the same connections a second time.
void CInterfaceHalcyn::ConstruitMode(int v, int mode)
{
    CVoie& voie = mSynthetiseur->mVoie[v];
    if (mode == 0)
    {
        mModeSynthese[v] = 0;
        Connecte(v, kOscA, kBaseFixe, kAudioFiltre1, mVolumeOscA[v]);
        Connecte(v, kOscB, kBaseFixe, kAudioFiltre1, mVolumeOscB[v]);
        Connecte(v, kBruit, kBaseFixe, kAudioFiltre1, mVolumeBruit[v]);
        mOscAFiltre1[v] = kOscA;
        mOscBFiltre1[v] = kOscB;
        mBruitFiltre1[v] = kBruit;
        ConnecteSeul(v, kAdsr1, kBaseFixe, kModVca1);
        voie.VcaAmountMod(0, kAdsr1, 1.0f, 0);
        Connecte(v, kAdsr2, kBaseFixe, kCutoffFiltre1, mAmountEnvFiltre1[v]);
        ConnecteSeul(v, kGate, kBaseFixe, kTriggAdsr2);
        ConnecteSeul(v, kGate, kBaseFixe, kTriggAdsr1);
        ConnecteSeul(v, kFiltre1, kBaseFixe, kAudioVca1);
        mFiltre1Vca1[v] = 1;
        voie.VcaAmountIn1(0, 1.0f);
        voie.VcaAmountIn1(1, 0.0f);
        return;
    }
    if (mode == 1)
    {
        // Set before the calls below because they read it. Left at 2, SelectSourceAudioVoie would
        // link filter 2 to its amplifier itself, and the matrix would come back with the limits of
        // mode 2.
        mModeSynthese[v] = 1;
        SelectSourceAudioVoie(v, 2, 3, 4, 5, 0, 1, false);
        Connecte(v, kEnv1, kBaseFixe, kCutoffFiltre2, 108.0f);
        ConnecteSeul(v, kEnv2, kBaseFixe, kModVca2);
        voie.VcaAmountMod(1, kEnv2, 1.0f, 0);
        ConnecteSeul(v, kGate, kBaseFixe, kTriggEnv1);
        ConnecteSeul(v, kGate, kBaseFixe, kTriggEnv2);
        ConnecteSeul(v, kFiltre2, kBaseFixe, kAudioVca2);
        mFiltre2Vca2[v] = 1;
        QueueVectorielle(v, 0.0f);
        return;
    }
    // With the mode already at 2, SelectSourceAudioVoie finishes with ConnectFilterOnVca, which
    // makes the filter to amplifier links that this branch does not make itself.
    mModeSynthese[v] = 2;
    SelectSourceAudioVoie(v, mSourcesHybride[0][v], mSourcesHybride[1][v], mSourcesHybride[2][v],
                          mSourcesHybride[3][v], mHybrideFiltre1Audio[v], mHybrideFiltre2Audio[v], false);
    ConnecteSeul(v, kAdsr1, kBaseFixe, kModVca1);
    voie.VcaAmountMod(0, kAdsr1, 1.0f, 0);
    Connecte(v, kAdsr2, kBaseFixe, kCutoffFiltre1, mAmountEnvFiltre1[v]);
    Connecte(v, kEnv1, kBaseFixe, kCutoffFiltre2, 108.0f);
    ConnecteSeul(v, kEnv2, kBaseFixe, kModVca2);
    voie.VcaAmountMod(1, kEnv2, 1.0f, 0);
    for (int input : {kTriggAdsr2, kTriggAdsr1, kTriggEnv1, kTriggEnv2})
        ConnecteSeul(v, kGate, kBaseFixe, input);
    // The voice's noise switches, applied to every voice in the hybrid mode.
    ConnectNoiseOnFilter(mSwitchBruitFiltre1[v], mSwitchBruitFiltre2[v], -1, false);
    ConnectFiltreVnHalcynVoie(v, mSwitchFiltre2Filtre1[v], false);
    QueueVectorielle(v, 1.0f);
}

// Common end of modes 1 and 2: the second amplifier goes into the panoramic module, then the
// matrix is restored. `vca1Level` is 0 in mode 1, where no filter feeds the first amplifier, and 1
// in mode 2.
void CInterfaceHalcyn::QueueVectorielle(int v, float vca1Level)
{
    CVoie& voie = mSynthetiseur->mVoie[v];
    ConnecteSeul(v, kVca2, kBaseFixe, kAudioPan);
    voie.PanoramicAmountMod(0, kVca2, 1.0f);
    voie.VcaAmountIn1(0, vca1Level);
    voie.VcaAmountIn1(1, 1.0f);
    ReconnectAllMatrix(v);
}

// --- Hybrid routing ---

void CInterfaceHalcyn::SelectSourceAudio(int voice, int a, int b, int c, int d, int filter1, int filter2)
{
    PourVoies(voice, [&](int v) { SelectSourceAudioVoie(v, a, b, c, d, filter1, filter2, true); });
}

// Connects up to four sources to the mixer and the mixer to the filters. With `store` the choice
// is remembered, and outside mode 2 nothing more happens. Without it, mode changes use this method
// to fill or empty a voice while the remembered choice stays untouched.
void CInterfaceHalcyn::SelectSourceAudioVoie(int v, int a, int b, int c, int d, int filter1, int filter2, bool store)
{
    if (!VoieValide(v))
        return;
    if (store)
    {
        mSourcesHybride[0][v] = a;
        mSourcesHybride[1][v] = b;
        mSourcesHybride[2][v] = c;
        mSourcesHybride[3][v] = d;
        mHybrideFiltre1Audio[v] = filter1;
        mHybrideFiltre2Audio[v] = filter2;
        if (mModeSynthese[v] != 2)
            return;
    }
    // Each source code is accepted only on its own mixer input.
    if (a == 0)
    {
        ConnectOsc(v, kOscA, &mEntreesMixer[0][v], kMixerA);
        SetVnMixerInputAmount(v, 0, 0, mVolumeOscA[v]);
    }
    else if (a == 2)
    {
        ConnectOsc(v, kTable1, &mEntreesMixer[0][v], kMixerA);
        // The level has to be set again for a table, because this input may still carry the volume
        // of oscillator A.
        SetVnMixerInputAmount(v, 0, 0, 1.0f);
    }
    else
        ConnectOsc(v, -1, &mEntreesMixer[0][v], kMixerA);

    if (b == 1)
    {
        ConnectOsc(v, kOscB, &mEntreesMixer[1][v], kMixerA + 1);
        SetVnMixerInputAmount(v, 0, 1, mVolumeOscB[v]);
    }
    else if (b == 3)
    {
        ConnectOsc(v, kTable2, &mEntreesMixer[1][v], kMixerA + 1);
        SetVnMixerInputAmount(v, 0, 1, 1.0f);
    }
    else
        ConnectOsc(v, -1, &mEntreesMixer[1][v], kMixerA + 1);

    ConnectOsc(v, c == 4 ? kTable3 : -1, &mEntreesMixer[2][v], kMixerA + 2);
    ConnectOsc(v, d == 5 ? kTable4 : -1, &mEntreesMixer[3][v], kMixerA + 3);

    if (filter1 == 0)
        Deconnecte(v, kAudioFiltre1, &mMixerFiltre1[v], kBaseFixe);
    else if (mMixerFiltre1[v] < 0)
    {
        Connecte(v, kMixer, kBaseFixe, kAudioFiltre1, 1.0f);
        mMixerFiltre1[v] = kMixer;
    }
    if (filter2 == 0)
        Deconnecte(v, kAudioFiltre2, &mMixerFiltre2[v], kBaseFixe);
    else if (mMixerFiltre2[v] < 0)
    {
        Connecte(v, kMixer, kBaseFixe, kAudioFiltre2, 1.0f);
        mMixerFiltre2[v] = kMixer;
    }
    if (mModeSynthese[v] == 2)
        ConnectFilterOnVca(v);
}

// Swaps the source of one mixer input; an output of -1 leaves it empty. The old source is released
// before the new one is connected, so the input does not carry both. Asking for the source already
// there does nothing.
void CInterfaceHalcyn::ConnectOsc(int v, int output, int* state, int input)
{
    if (*state == output)
        return;
    if (*state >= 0)
        LibereConnectionEntree(v, input, *state, kBaseFixe);
    *state = output;
    if (output >= 0)
        ConnecteSeul(v, output, kBaseFixe, input);
}

// Derives the filter to amplifier links from the records, so a change to a filter's sources in
// mode 2 has to be followed by this call. Filter 2 feeding filter 1 counts as a source of filter
// 1: with noise on filter 2 and that link on, both filters reach their amplifiers.
void CInterfaceHalcyn::ConnectFilterOnVca(int v)
{
    if (!VoieValide(v))
        return;
    const bool source1 = mMixerFiltre1[v] >= 0 || mFiltre2Filtre1[v] >= 0 || mBruitFiltre1[v] >= 0;
    if (source1)
        ConnecteFlag(v, &mFiltre1Vca1[v], kFiltre1, kAudioVca1, 1.0f);
    else
        DeconnecteFlag(v, &mFiltre1Vca1[v], kFiltre1, kAudioVca1);
    const bool source2 = mMixerFiltre2[v] >= 0 || mBruitFiltre2[v] >= 0;
    if (source2)
        ConnecteFlag(v, &mFiltre2Vca2[v], kFiltre2, kAudioVca2, 1.0f);
    else
        DeconnecteFlag(v, &mFiltre2Vca2[v], kFiltre2, kAudioVca2);
}

void CInterfaceHalcyn::ConnectNoiseOnFilter(int onFilter1, int onFilter2, int voice, bool store)
{
    if (voice < 0)
    {
        for (int v = 0; v < kNbVoies; ++v)
            ConnectNoiseOnFilter(onFilter1, onFilter2, v, true);
        return;
    }
    if (!VoieValide(voice))
        return;
    const int v = voice;
    if (store)
    {
        mSwitchBruitFiltre1[v] = onFilter1;
        mSwitchBruitFiltre2[v] = onFilter2;
    }
    if (mModeSynthese[v] != 2)
        return;
    if (onFilter1 == 0)
        Deconnecte(v, kAudioFiltre1, &mBruitFiltre1[v], kBaseFixe);
    else if (mBruitFiltre1[v] < 0)
    {
        Connecte(v, kBruit, kBaseFixe, kAudioFiltre1, mVolumeBruit[v]);
        mBruitFiltre1[v] = kBruit;
    }
    if (onFilter2 == 0)
        Deconnecte(v, kAudioFiltre2, &mBruitFiltre2[v], kBaseFixe);
    else if (mBruitFiltre2[v] < 0)
    {
        Connecte(v, kBruit, kBaseFixe, kAudioFiltre2, mVolumeBruit[v]);
        mBruitFiltre2[v] = kBruit;
    }
    ConnectFilterOnVca(v);
}

void CInterfaceHalcyn::ConnectFiltreVnHalcyn(int voice, int on)
{
    PourVoies(voice, [&](int v) { ConnectFiltreVnHalcynVoie(v, on, true); });
}

void CInterfaceHalcyn::ConnectFiltreVnHalcynVoie(int v, int on, bool store)
{
    if (!VoieValide(v))
        return;
    if (store)
        mSwitchFiltre2Filtre1[v] = on;
    if (on == 0)
        Deconnecte(v, kAudioFiltre1, &mFiltre2Filtre1[v], kBaseFixe);
    else if (mFiltre2Filtre1[v] < 0)
    {
        Connecte(v, kFiltre2, kBaseFixe, kAudioFiltre1, 1.0f);
        mFiltre2Filtre1[v] = kFiltre2;
    }
    // Modes 0 and 1 wire their amplifiers in ConstruitMode, so the links are derived again in mode
    // 2 only.
    if (mModeSynthese[v] == 2)
        ConnectFilterOnVca(v);
}

// --- Levels ---

void CInterfaceHalcyn::SetOscAVolume(float level, int voice)
{
    // The level goes where the oscillator is heard: on the filter 1 connection in mode 0, on the
    // mixer input in mode 2. The source test keeps it from overwriting the fixed level 1 of table
    // 1 when that table holds the input. In mode 1 it is just stored.
    PourVoies(voice, [&](int v) {
        mVolumeOscA[v] = level;
        if (mModeSynthese[v] == 0)
            SetAmountEntree(v, kAudioFiltre1, kOscA, kBaseFixe, level, 0, 0);
        else if (mModeSynthese[v] == 2 && mSourcesHybride[0][v] == 0)
            SetVnMixerInputAmount(v, 0, 0, level);
    });
}

void CInterfaceHalcyn::SetOscBVolume(float level, int voice)
{
    PourVoies(voice, [&](int v) {
        mVolumeOscB[v] = level;
        if (mModeSynthese[v] == 0)
            SetAmountEntree(v, kAudioFiltre1, kOscB, kBaseFixe, level, 0, 0);
        else if (mModeSynthese[v] == 2 && mSourcesHybride[1][v] == 1)
            SetVnMixerInputAmount(v, 0, 1, level);
    });
}

void CInterfaceHalcyn::SetNoiseVolume(float level, int voice)
{
    PourVoies(voice, [&](int v) {
        mVolumeBruit[v] = level;
        if (mModeSynthese[v] == 0)
            SetAmountEntree(v, kAudioFiltre1, kBruit, kBaseFixe, level, 0, 0);
        else if (mModeSynthese[v] == 2)
        {
            // Noise may feed either filter, both or none in this mode, so the records decide which
            // connections get the new level. A filter given noise later takes the stored value.
            if (mBruitFiltre1[v] >= 0)
                SetAmountEntree(v, kAudioFiltre1, kBruit, kBaseFixe, level, 0, 0);
            if (mBruitFiltre2[v] >= 0)
                SetAmountEntree(v, kAudioFiltre2, kBruit, kBaseFixe, level, 0, 0);
        }
    });
}

// --- Oscillators ---

void CInterfaceHalcyn::SetOscillateur1Sync(int voice, int on)
{
    on = Oui(on);
    PourVoies(voice, [&](int v) {
        if (on == mSyncOscA[v])
            return;
        mSyncOscA[v] = on;
        CVoie& voie = mSynthetiseur->mVoie[v];
        if (on != 0)
        {
            // The source is connected before sync is turned on and, below, removed after sync is
            // off, so oscillator A is not left synchronised to an input without a source.
            ConnecteSeul(v, kOscBSync, kBaseFixe, kSyncA);
            voie.OscillateurSynchro(0, on);
        }
        else
        {
            voie.OscillateurSynchro(0, 0);
            LibereConnectionEntree(v, kSyncA, kOscBSync, kBaseFixe);
        }
    });
}

void CInterfaceHalcyn::SetOscillateur2Keyb(int voice, int on)
{
    on = Oui(on);
    PourVoies(voice, [&](int v) {
        if (on == mOscBKeyb[v])
            return;
        if (on != 0)
            Connecte(v, kClavier, kBaseFixe, kFreqB, 48.0f);
        else
            LibereConnectionEntree(v, kFreqB, kClavier, kBaseFixe);
        mOscBKeyb[v] = on;
    });
}

void CInterfaceHalcyn::SetPitchWheelRange(int voice, float amount)
{
    PourVoies(voice, [&](int v) {
        for (int input : {kFreqA, kFreqB, kFreqTable1, kFreqTable2, kFreqTable3, kFreqTable4})
            SetAmountEntree(v, input, kPitchBend, kBaseFixe, amount, 0, 0);
    });
}

// --- Filters and envelopes ---

void CInterfaceHalcyn::SetFilterKeyb(int voice, float amount)
{
    // Zero means no connection at all. Going from 0 to 0.5, then 0.8, then 0 makes the link,
    // changes its amount and releases it.
    const int on = amount != 0.0f ? 1 : 0;
    PourVoies(voice, [&](int v) {
        if (on != mFiltreKeyb[v])
        {
            mFiltreKeyb[v] = on;
            if (on != 0)
                Connecte(v, kClavier, kBaseFixe, kCutoffFiltre1, amount);
            else
                LibereConnectionEntree(v, kCutoffFiltre1, kClavier, kBaseFixe);
        }
        else if (on != 0)
            SetAmountEntree(v, kCutoffFiltre1, kClavier, kBaseFixe, amount, 0, 0);
    });
}

// ConstruitMode reads the stored amount when it builds mode 0 or 2, so a value given in mode 1 is
// used at the next change.
void CInterfaceHalcyn::AmountEnveloppeFilter(int voice, float amount)
{
    PourVoies(voice, [&](int v) {
        mAmountEnvFiltre1[v] = amount;
        SetAmountEntree(v, kCutoffFiltre1, kAdsr2, kBaseFixe, amount, 0, 0);
    });
}

void CInterfaceHalcyn::SetEnvFilterVnAmount(int voice, float amount, bool store)
{
    PourVoies(voice, [&](int v) {
        if (store || voice < 0)
            mAmountEnvFiltre2[v] = amount;
        // Sets the amount of the envelope itself; its connection to the cutoff of filter 2 keeps
        // the 108 given by ConstruitMode.
        mSynthetiseur->mVoie[v].mEnv4Points[0].SetAmount(amount);
    });
}

void CInterfaceHalcyn::SetEnvVCAVnAmount(int voice, float amount)
{
    PourVoies(voice, [&](int v) { mSynthetiseur->mVoie[v].mEnv4Points[1].SetAmount(amount); });
}

// --- Wheel and polyphonic modulation ---

void CInterfaceHalcyn::SetWheelMod(int voice, int freqA, int freqB, int widthA, int widthB, int filter, float mix,
                                   float amount)
{
    PourVoies(voice, [&](int v) { SetWheelModVoie(v, freqA, freqB, widthA, widthB, filter, mix, amount); });
}

void CInterfaceHalcyn::SetWheelModVoie(int v, int freqA, int freqB, int widthA, int widthB, int filter, float mix,
                                       float amount)
{
    if (!VoieValide(v))
        return;
    const int switches[5] = {freqA, freqB, widthA, widthB, filter};
    for (int r = 0; r < 5; ++r)
    {
        // Each switch drives two links, LFO 1 at index r and noise at r + 5, and SetWheelAmount
        // finds them by the same indexes. Suit gives them no amount, so SetWheelAmount has to
        // follow the loop.
        Suit(v, &mRoutesMolette[r][v], switches[r], kLfo1, kBaseFixe, kEntreesMolette[r]);
        Suit(v, &mRoutesMolette[r + 5][v], switches[r], kBruitRose, kBaseFixe, kEntreesMolette[r]);
    }
    SetWheelAmount(v, mix, amount);
}

void CInterfaceHalcyn::SetWheelAmount(int voice, float mix, float amount)
{
    // The mix divides the wheel amount between the two sources. Amount 0.5 and mix 0.25 give 0.375
    // to the LFO and 0.125 to the noise, so the cutoff gets 108 * 0.375 = 40.5 and 108 * 0.125 =
    // 13.5.
    const float lfo = amount * (1.0f - mix);
    const float bruit = amount * mix;
    PourVoies(voice, [&](int v) {
        for (int r = 0; r < 5; ++r)
        {
            if (mRoutesMolette[r][v] != 0)
                SetAmountEntree(v, kEntreesMolette[r], kLfo1, kBaseFixe, kFacteursMoletteLfo[r] * lfo, 0, 0);
            if (mRoutesMolette[r + 5][v] != 0)
                SetAmountEntree(v, kEntreesMolette[r], kBruitRose, kBaseFixe, kFacteursMoletteBruit[r] * bruit, 0, 0);
        }
    });
}

void CInterfaceHalcyn::SetPolyMod(int voice, int freqA, int widthA, int filter, float envelopeAmount,
                                  float oscillatorAmount)
{
    PourVoies(voice, [&](int v) { SetPolyModVoie(v, freqA, widthA, filter, envelopeAmount, oscillatorAmount); });
}

void CInterfaceHalcyn::SetPolyModVoie(int v, int freqA, int widthA, int filter, float envelopeAmount,
                                      float oscillatorAmount)
{
    if (!VoieValide(v))
        return;
    // Reduced to 0 or 1 because they are combined with & below, where a raw switch value of 2 and
    // a 1 would give 0.
    const int switches[3] = {Oui(freqA), Oui(widthA), Oui(filter)};
    const int env = envelopeAmount != 0.0f ? 1 : 0;
    const int osc = oscillatorAmount != 0.0f ? 1 : 0;
    for (int r = 0; r < kNbRoutesPolyMod; ++r)
    {
        const bool fromEnvelope = (r % 2) == 0;
        // A route needs both its switch and a nonzero amount. With the frequency switch on,
        // envelope 0.5 and oscillator 0, route 0 is connected at 36 * 0.5 = 18 and route 1 is
        // released.
        const int on = switches[r / 2] & (fromEnvelope ? env : osc);
        const SRoutePoly& route = kRoutesPoly[r];
        if (!Suit(v, &mRoutesPolyMod[r][v], on, route.output, kBasePolyMod, route.input))
            continue;
        const float amount = route.factor * (fromEnvelope ? envelopeAmount : oscillatorAmount);
        // Oscillator B on oscillator A's frequency carries the FM options 0 and 1.
        const int option2 = (route.output == kOscBMod && route.input == kFreqA) ? 1 : 0;
        SetAmountEntree(v, route.input, route.output, kBasePolyMod, amount, 0, option2);
    }
}

// --- Modulation matrix ---

void CInterfaceHalcyn::SelectMatrixDestination(int voice, int line, int mask, float amount, bool)
{
    PourVoies(voice, [&](int v) { SelectMatrixDestinationVoie(v, line, mask, amount, true); });
}

void CInterfaceHalcyn::SelectMatrixDestinationVoie(int v, int line, int mask, float amount, bool store)
{
    if (!VoieValide(v) || line < 0 || line >= kNbLignesMatrice)
        return;
    if (store)
    {
        mMasques[v][line] = mask;
        mAmounts[v][line] = amount;
    }
    int lines = 0;
    int bits = 0;
    if (mModeSynthese[v] == 1)
    {
        lines = 8;
        bits = 15;
    }
    else if (mModeSynthese[v] == 2)
    {
        lines = kNbLignesMatrice;
        bits = kNbDestinationsMatrice;
    }
    if (line >= lines)
        return;
    const int source = sTableSourceMatrice[line];
    for (int bit = 0; bit < bits; ++bit)
    {
        int& state = mMatrice[v][line][bit];
        const int input = sTableDestinationMatrice[bit][0];
        if ((static_cast<unsigned>(mask) >> bit) & 1u)
        {
            if (state < 0)
            {
                ValideConnection(v, source, kBaseMatrice, input);
                state = source;
            }
            // Set on existing links as well as new ones, so a change of amount alone takes effect.
            SetAmountEntree(v, input, source, kBaseMatrice, amount * sTableAmount[line][bit], 0, 0);
        }
        else if (state >= 0)
        {
            LibereConnectionEntree(v, input, state, kBaseMatrice);
            state = -1;
        }
    }
}

void CInterfaceHalcyn::DeconnectAllMatrix(int voice)
{
    // Goes by the records over the whole table and not by the limits of a mode, so no link is
    // passed over. Masks and amounts stay for ReconnectAllMatrix.
    PourVoies(voice, [&](int v) {
        for (int line = 0; line < kNbLignesMatrice; ++line)
            for (int bit = 0; bit < kNbDestinationsMatrice; ++bit)
            {
                int& state = mMatrice[v][line][bit];
                if (state < 0)
                    continue;
                LibereConnectionEntree(v, sTableDestinationMatrice[bit][0], state, kBaseMatrice);
                state = -1;
            }
    });
}

void CInterfaceHalcyn::ReconnectAllMatrix(int voice)
{
    // Replays the stored lines under the limits of the current mode, so mModeSynthese has to be
    // set first. A line chosen in mode 2 comes back with mode 2, even after a spell in mode 1.
    PourVoies(voice, [&](int v) {
        for (int line = 0; line < kNbLignesMatrice; ++line)
            SelectMatrixDestinationVoie(v, line, mMasques[v][line], mAmounts[v][line], false);
    });
}

// --- Glide ---

void CInterfaceHalcyn::PortamentoValeur(int zone, float time)
{
    for (int z = 0; z < CZoneMulti::kNbZones; ++z)
    {
        if (zone >= 0 && zone < CZoneMulti::kNbZones && z != zone)
            continue;
        // Kept unscaled and scaled only on its way out: at 88200 Hz a time of 100 is passed on as
        // 200. Storing the scaled value would make each rate change multiply it again.
        mTempsPortamento[z] = time;
        CInterfaceSynthetiseur::PortamentoValeur(z, time * (mFreqEch / kFreqEchReference));
    }
}

void CInterfaceHalcyn::ReglePortamentos()
{
    // Starts from the unscaled times, so going to 88200 Hz and back to 44100 Hz gives the first
    // values again. The qualified call reaches the base class; this class's own method would
    // record the scaled time.
    for (int z = 0; z < CZoneMulti::kNbZones; ++z)
        CInterfaceSynthetiseur::PortamentoValeur(z, mTempsPortamento[z] * (mFreqEch / kFreqEchReference));
}

// --- Synthesizer-level LFOs ---

void CInterfaceHalcyn::SpeedLfoMono(int lfo, float rate, float division)
{
    if (lfo >= 0 && lfo < CSynthetiseur::kNbLfo)
        CInterfaceSynthetiseur::SpeedLfoMono(lfo, rate, division);
}

void CInterfaceHalcyn::SynchroLfoMono(int lfo, int on, float tempo)
{
    if (lfo >= 0 && lfo < CSynthetiseur::kNbLfo)
        CInterfaceSynthetiseur::SetSynchroLfoMono(lfo, on, tempo);
}

void CInterfaceHalcyn::SetWaveLfoMono(int lfo, float wave)
{
    if (lfo < 0 || lfo >= CSynthetiseur::kNbLfo)
        return;
    // The comparisons are exact: 0 is triangle, 1 square, 2 saw, 3 saw with the reversed flag and
    // 4 random. Another value, such as 1.5, leaves all five flags at 0.
    const int triangle = wave == 0.0f ? 1 : 0;
    const int square = wave == 1.0f ? 1 : 0;
    const int saw = (wave == 2.0f || wave == 3.0f) ? 1 : 0;
    const int reversed = wave == 3.0f ? 1 : 0;
    const int random = wave == 4.0f ? 1 : 0;
    CInterfaceSynthetiseur::SetWaveLfoMono(lfo, 0, saw, reversed, square, triangle, random);
    SetOffsetLfoMono(lfo, 0);
}

void CInterfaceHalcyn::SetWaveLfoMono(int lfo, int saw, int square, int triangle)
{
    if (lfo < 0 || lfo >= CSynthetiseur::kNbLfo)
        return;
    // The three shapes are separate switches here and can be combined, while the reversed flag is
    // fixed at 1.
    CInterfaceSynthetiseur::SetWaveLfoMono(lfo, 0, saw, 1, square, triangle, 0);
    SetOffsetLfoMono(lfo, 0);
}

void CInterfaceHalcyn::SetWaveLfoPoly(int voice, int lfo, float wave)
{
    if (lfo < 0 || lfo >= CVoie::kNbLfo)
        return;
    SetOffsetLfoPoly(voice, lfo, 1);
    CInterfaceSynthetiseur::SetWaveLfoPoly(voice, lfo, 0, wave == 2.0f, wave == 3.0f, wave == 1.0f, wave == 0.0f,
                                           wave == 4.0f);
}

// --- Effects ---

void CInterfaceHalcyn::ChorusOn(int on)
{
    mHalcyn->mChorusOn = on;
}

void CInterfaceHalcyn::ChorusParametres(float type, float mix, float depth, float rate)
{
    // Splits the range 0 to 1 into three equal parts: 0.2 gives 0, 0.5 gives 1 and 0.9 gives 2.
    // Values below 0 or above 1 fall into the first or last part.
    const int voices = type < 1.0f / 3.0f ? 0 : (type < 2.0f / 3.0f ? 1 : 2);
    mHalcyn->mChorus.setParametre(mix, voices, 20.0f, depth, rate, 0.02f, 0.2f);
}

void CInterfaceHalcyn::DelayOn(int on)
{
    mHalcyn->mDelaiOn = on;
    // Both lines are emptied on each call, whether switching on or off, so echoes from an earlier
    // use do not come back.
    mHalcyn->mDelaiGauche.ReStart();
    mHalcyn->mDelaiDroite.ReStart();
}

void CInterfaceHalcyn::DryWetDelay(float level)
{
    // Goes through CHalcyn, as the two setters below do, so that the value is recorded there and
    // given back when a rate change prepares the delays again.
    mHalcyn->NiveauDelais(level);
}

void CInterfaceHalcyn::FeedBackDelay(int right, float feedback)
{
    mHalcyn->FeedbackDelai(right, feedback);
}

void CInterfaceHalcyn::TimeDelay(int right, int sync, float time, float tempo)
{
    mHalcyn->TempsDelai(right, sync, time, tempo);
}
