#pragma once
// Parameter facade of the Pellix synthesizer core. Beyond the library facade's
// setters it wires every voice for one of three synthesis modes (0 two-oscillator
// subtractive, 1 four-wave-table vector, 2 hybrid), keeps the hybrid audio
// routing, the modulation matrix, the wheel and polyphonic modulation routes, and
// drives the chorus and the two delays of its CHalcyn.
//
// Every operation that addresses voices takes 0..31 or -1 (all voices in turn).
// Connections are tracked here so that each one is made and given back exactly
// once: a connection state holds the connected output id, or -1.

#include "QuenvarLibAudio/Commun/CInterfaceSynthetiseur.h"

class CHalcyn;

class CInterfaceHalcyn : public CInterfaceSynthetiseur
{
public:
    static constexpr int kNbVoies = 32;
    static constexpr int kNbLignesMatrice = 11;
    static constexpr int kNbDestinationsMatrice = 24;
    static constexpr int kNbRoutesMolette = 10;
    static constexpr int kNbRoutesPolyMod = 6;
    // Slot bases: fixed wiring and switches, modulation matrix, polyphonic modulation.
    static constexpr int kBaseFixe = 0;
    static constexpr int kBaseMatrice = 112;
    static constexpr int kBasePolyMod = 2352;
    // Hybrid source codes: 0 oscillator A, 1 oscillator B, 2..5 wave tables 1..4.
    static constexpr int kSourceAucune = 6;

    // Source output of each matrix line.
    static const int sTableSourceMatrice[kNbLignesMatrice];
    // Input code of each destination bit, with a second value nothing reads.
    static const int sTableDestinationMatrice[kNbDestinationsMatrice][2];
    // Scale of each line and destination.
    static const float sTableAmount[kNbLignesMatrice][kNbDestinationsMatrice];

    CInterfaceHalcyn();
    ~CInterfaceHalcyn() {}
    CInterfaceHalcyn(const CInterfaceHalcyn&) = delete;
    CInterfaceHalcyn& operator=(const CInterfaceHalcyn&) = delete;

    void InitInterfaceHalcyn(CHalcyn* halcyn) { mHalcyn = halcyn; }
    // Every state back to its initial value (no voice wired), for a synthesizer
    // that has just been initialised again.
    void RemetAZero();
    void InitHalcyn(int voice);
    void InitVoieHalcyn(int voice);

    // --- Synthesis modes and hybrid routing. ---
    // Rebuilds the voice(s) for mode 0, 1 or 2. Any other mode is refused before
    // anything is torn down; the same mode again changes nothing.
    void SetSynthesizerMode(int mode, int voice);
    void SelectSourceAudio(int voice, int a, int b, int c, int d, int filter1, int filter2);
    void SelectSourceAudioVoie(int voice, int a, int b, int c, int d, int filter1, int filter2, bool store);
    void ConnectOsc(int voice, int output, int* state, int input);
    void ConnectFilterOnVca(int voice);
    void ConnectNoiseOnFilter(int onFilter1, int onFilter2, int voice, bool store);
    void ConnectFiltreVnHalcyn(int voice, int on);
    void ConnectFiltreVnHalcynVoie(int voice, int on, bool store);

    // --- Levels, oscillators, filters, envelopes. ---
    void SetOscAVolume(float level, int voice);
    void SetOscBVolume(float level, int voice);
    void SetNoiseVolume(float level, int voice);
    void SetOscillateur1Sync(int voice, int on);
    void SetOscillateur2Keyb(int voice, int on);
    void SetFilterKeyb(int voice, float amount);
    void AmountEnveloppeFilter(int voice, float amount);
    void SetEnvFilterVnAmount(int voice, float amount, bool store);
    void SetEnvVCAVnAmount(int voice, float amount);
    void SetPitchWheelRange(int voice, float amount);

    // --- Wheel and polyphonic modulation. ---
    void SetWheelMod(int voice, int freqA, int freqB, int widthA, int widthB, int filter, float mix, float amount);
    void SetWheelModVoie(int voice, int freqA, int freqB, int widthA, int widthB, int filter, float mix, float amount);
    void SetWheelAmount(int voice, float mix, float amount);
    void SetPolyMod(int voice, int freqA, int widthA, int filter, float envelopeAmount, float oscillatorAmount);
    void SetPolyModVoie(int voice, int freqA, int widthA, int filter, float envelopeAmount, float oscillatorAmount);

    // --- Modulation matrix. ---
    void SelectMatrixDestination(int voice, int line, int mask, float amount, bool store);
    void SelectMatrixDestinationVoie(int voice, int line, int mask, float amount, bool store);
    void DeconnectAllMatrix(int voice);
    void ReconnectAllMatrix(int voice);

    // --- Glide. ---
    // Glide time of a zone (-1: all four). The zones step their glide once per
    // block, so the time is given to them scaled by the rate: a glide lasts as
    // long at 48 or 96 kHz as at 44.1 kHz.
    void PortamentoValeur(int zone, float time);
    // Gives every zone its glide time again for the current rate.
    void ReglePortamentos();
    float GetTempsPortamento(int zone) const { return mTempsPortamento[zone]; }

    // --- Synthesizer-level LFOs (0..2). ---
    void SpeedLfoMono(int lfo, float rate, float division);
    void SynchroLfoMono(int lfo, int on, float tempo);
    // One of five waveforms: 0 triangle, 1 square, 2 saw, 3 reversed saw, 4 random;
    // any other value switches every waveform off.
    void SetWaveLfoMono(int lfo, float wave);
    // A combination; any saw it selects is reversed.
    void SetWaveLfoMono(int lfo, int saw, int square, int triangle);
    void SetWaveLfoPoly(int voice, int lfo, float wave);

    // --- Effects of the engine. ---
    void ChorusOn(int on);
    void ChorusParametres(float type, float mix, float depth, float rate);
    void DelayOn(int on);
    void DryWetDelay(float level);
    void FeedBackDelay(int right, float feedback);
    void TimeDelay(int right, int sync, float time, float tempo);

    // --- Connections: input codes above 117 are synthesizer-level inputs. ---
    int ValideConnection(int voice, int output, int base, int input);
    void LibereConnectionEntree(int voice, int input, int output, int base);
    void SetAmountEntree(int voice, int input, int output, int base, float amount, int option1, int option2);

    // --- Observers. ---
    int GetModeSynthese(int voice) const { return mModeSynthese[voice]; }
    int GetConnexionMatrice(int voice, int line, int bit) const { return mMatrice[voice][line][bit]; }
    int GetMasqueMatrice(int voice, int line) const { return mMasques[voice][line]; }
    float GetAmountMatrice(int voice, int line) const { return mAmounts[voice][line]; }
    int GetEntreeMixer(int voice, int input) const { return mEntreesMixer[input][voice]; }
    int GetSourceHybride(int voice, int input) const { return mSourcesHybride[input][voice]; }
    int GetBruitFiltre1(int voice) const { return mBruitFiltre1[voice]; }
    int GetBruitFiltre2(int voice) const { return mBruitFiltre2[voice]; }
    int GetOscAFiltre1(int voice) const { return mOscAFiltre1[voice]; }
    int GetOscBFiltre1(int voice) const { return mOscBFiltre1[voice]; }
    int GetMixerFiltre1(int voice) const { return mMixerFiltre1[voice]; }
    int GetMixerFiltre2(int voice) const { return mMixerFiltre2[voice]; }
    int GetFiltre2Filtre1(int voice) const { return mFiltre2Filtre1[voice]; }
    int GetFiltre1Vca1(int voice) const { return mFiltre1Vca1[voice]; }
    int GetFiltre2Vca2(int voice) const { return mFiltre2Vca2[voice]; }
    int GetRouteMolette(int voice, int route) const { return mRoutesMolette[route][voice]; }
    int GetRoutePolyMod(int voice, int route) const { return mRoutesPolyMod[route][voice]; }
    int GetFiltreKeyb(int voice) const { return mFiltreKeyb[voice]; }
    int GetOscBKeyb(int voice) const { return mOscBKeyb[voice]; }
    int GetOscASync(int voice) const { return mSyncOscA[voice]; }
    float GetAmountEnvFiltre1(int voice) const { return mAmountEnvFiltre1[voice]; }
    float GetAmountEnvFiltre2(int voice) const { return mAmountEnvFiltre2[voice]; }
    float GetVolumeOscA(int voice) const { return mVolumeOscA[voice]; }
    float GetVolumeOscB(int voice) const { return mVolumeOscB[voice]; }
    float GetVolumeBruit(int voice) const { return mVolumeBruit[voice]; }

private:
    template <typename F>
    void PourVoies(int voice, F f);
    bool VoieValide(int voice) const { return voice >= 0 && voice < kNbVoies; }
    // Connects output to input at `base` and sets its amount.
    void Connecte(int voice, int output, int base, int input, float amount);
    // Connects without setting an amount.
    void ConnecteSeul(int voice, int output, int base, int input);
    // Gives back a tracked connection (state -1 afterwards); nothing when not connected.
    void Deconnecte(int voice, int input, int* state, int base);
    // Flag-tracked connection of output to input at `base`, made or given back to
    // follow `on`; true when it is connected afterwards.
    bool Suit(int voice, int* flag, int on, int output, int base, int input);
    void ConnecteFlag(int voice, int* flag, int output, int input, float amount);
    void DeconnecteFlag(int voice, int* flag, int output, int input);
    void ConstruitMode(int voice, int mode);
    void QueueVectorielle(int voice, float vca1Level);

    CHalcyn* mHalcyn = nullptr;
    int mModeSynthese[kNbVoies];
    int mFiltreKeyb[kNbVoies];
    int mOscBKeyb[kNbVoies];
    int mSyncOscA[kNbVoies];
    int mRoutesMolette[kNbRoutesMolette][kNbVoies];
    int mRoutesPolyMod[kNbRoutesPolyMod][kNbVoies];
    int mBruitFiltre1[kNbVoies];
    int mOscAFiltre1[kNbVoies];
    int mOscBFiltre1[kNbVoies];
    int mMixerFiltre1[kNbVoies];
    int mFiltre2Filtre1[kNbVoies];
    int mBruitFiltre2[kNbVoies];
    int mMixerFiltre2[kNbVoies];
    int mSourcesHybride[4][kNbVoies];
    int mHybrideFiltre1Audio[kNbVoies];
    int mHybrideFiltre2Audio[kNbVoies];
    int mEntreesMixer[4][kNbVoies];
    int mSwitchBruitFiltre1[kNbVoies];
    int mSwitchBruitFiltre2[kNbVoies];
    int mSwitchFiltre2Filtre1[kNbVoies];
    int mFiltre1Vca1[kNbVoies];
    int mFiltre2Vca2[kNbVoies];
    float mVolumeOscA[kNbVoies];
    float mVolumeOscB[kNbVoies];
    float mVolumeBruit[kNbVoies];
    float mAmountEnvFiltre2[kNbVoies];
    float mAmountEnvFiltre1[kNbVoies];
    float mTempsPortamento[4];
    int mMatrice[kNbVoies][kNbLignesMatrice][kNbDestinationsMatrice];
    int mMasques[kNbVoies][kNbLignesMatrice];
    float mAmounts[kNbVoies][kNbLignesMatrice];
};
