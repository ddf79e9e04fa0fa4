// One voice of a stand-in engine, wired from the synthesis library's modules as the
// instrument's character asks: the sources (analog, wave-table, organ or vector),
// an optional noise, the filter with its envelope, the amplifier envelope, the
// amplifier and the panner. The engine drives it once per 32-sample block.
#pragma once

#include "platform/engines/StandInTables.h"

#include "QuenvarLibAudio/Commun/CAdsr.h"
#include "QuenvarLibAudio/Commun/CEnv4Points.h"
#include "QuenvarLibAudio/Commun/CFiltrage.h"
#include "QuenvarLibAudio/Commun/CNoise.h"
#include "QuenvarLibAudio/Commun/COscillateurDSP.h"
#include "QuenvarLibAudio/Commun/COscillateurTable.h"
#include "QuenvarLibAudio/Commun/CPanoramic.h"
#include "QuenvarLibAudio/Commun/CVca.h"
#include "QuenvarLibAudio/Commun/MixerVN.h"

namespace standin {

// What the engine computes once per block for all its voices.
struct SVoiceControl
{
    float tuneSemis = 0.0f;       // tune and exponential pitch bend
    float linearBend = 1.0f;      // frequency ratio of a linear pitch bend
    float glideCoef = 1.0f;       // per-block pitch glide (1: none)
    float detuneSemis = 0.0f;     // source B (vector: B, C, D) against A
    float oscMix = 0.5f;          // 0 source A only, 1 source B only
    float noise = 0.0f;
    float widthA = 0.5f;          // pulse width or wave position 0..1
    float widthB = 0.5f;
    float lfoValue = 0.0f;        // the LFO's current value, for wave positions
    float lfoWidth = 0.0f;        // LFO to pulse width or wave position
    float lfoPitchSemis = 0.0f;
    float vibratoSemis = 0.0f;
    float cutoffHz = 1000.0f;
    float resonance = 1.0f;
    float filterEnvSemis = 0.0f;
    float lfoCutoffSemis = 0.0f;
    float keyTrack = 0.0f;        // semitones of cutoff per semitone of note
    float velocityCutoffSemis = 0.0f;
    float pressureSemis = 0.0f;   // cutoff at full aftertouch
    float seqSemis = 0.0f;
    float attackMs = 1.0f, decayMs = 100.0f, sustain = 1.0f, releaseMs = 100.0f;
    float percussionMs = 0.0f, percussionLevel = 0.0f;
    float filterAttackMs = 1.0f, filterDecayMs = 100.0f, filterSustain = 0.0f, filterReleaseMs = 100.0f;
    int envLoop = 0;
    float vectorX = 0.5f, vectorY = 0.5f, vectorTimeMs = 200.0f, lfoVector = 0.0f;
};

class CStandInVoice
{
public:
    CStandInVoice() = default;
    CStandInVoice(const CStandInVoice&) = delete;
    CStandInVoice& operator=(const CStandInVoice&) = delete;

    // Initialises and wires every module the character uses. The sample-rate globals
    // must already hold the rate. `lfo` and `vibrato` are the engine's shared LFO
    // outputs, which the voice reads as modulation.
    void Construit(const SCharacter& character, CBufferPoolAudio* pool, int index, float rate, Buffer_Audio* lfo,
                   Buffer_Audio* vibrato);

    // Starts `note`. A sounding voice is retriggered unless `legato`; an idle one
    // starts from the beginning. `gain` is the amplifier level, `pan` the position
    // (1 left, 0 right), `detuneSemis` a fixed offset (unison).
    void NoteOn(int note, float velocity, float gain, float pan, float detuneSemis, bool legato);
    // Moves a held voice to another note without a new attack (mono legato).
    void Glisse(int note) { mNote = note; mCible = static_cast<float>(note); }
    void NoteOff();
    // Silences the voice at once.
    void Coupe();
    void SetPression(float pressure) { mPression = pressure; }

    // Computes one block and adds it to `left` and `right`; `work` is 256 floats.
    void Bloc(const SVoiceControl& control, float* work, float* left, float* right);

    bool Active() const { return mActive; }
    bool Gate() const { return mGate; }
    int Note() const { return mNote; }
    unsigned Age() const { return mAge; }

private:
    void Demarre();
    void Arrete();
    void Enveloppes(const SVoiceControl& c);

    static constexpr int kCodeA = 1;
    static constexpr int kCodeB = 2;
    static constexpr int kCodeBruit = 3;
    static constexpr int kCodeEnveloppe = 10;
    static constexpr int kCodeLfo = 11;
    static constexpr int kCodeControle = 12;
    static constexpr int kCodeAmp = 20;
    static constexpr int kCodeVibrato = 30;

    const SCharacter* mCharacter = nullptr;

    COscillateurDSP mOscA, mOscB;
    COscillateurTable mTable[4];
    CMixerVN mVecteur;
    CNoise mBruit;
    CFiltrage mFiltre;
    CAdsr mAmpAdsr, mFiltreAdsr;
    CEnv4Points mAmp4, mFiltre4;
    CVca mVca;
    CPanoramic mPan;

    Buffer_Audio* mGauche = nullptr;
    Buffer_Audio* mDroite = nullptr;
    bool mBruitBranche = false;

    float mGateBloc[kTailleBloc] = {};
    Buffer_Audio mGateSortie;
    float mControleBloc[kTailleBloc] = {};
    Buffer_Audio mControle;

    bool mActive = false;
    bool mGate = false;
    bool mRetrigger = false;
    bool mDebute = false;     // the amplifier envelope has left its finished state
    bool mArretDiffere = false; // note-off waiting for the envelopes to see the gate
    bool mDemarrer = false;     // the sounding modules start with the next block
    unsigned mAge = 0;        // blocks since the note started
    int mNote = 60;
    float mCible = 60.0f;     // pitch target in semitones
    float mHauteur = 60.0f;   // gliding pitch
    float mVelocite = 1.0f;
    float mGain = 1.0f;
    float mPanPosition = 0.5f;
    float mDetune = 0.0f;
    float mPression = 0.0f;

    // Envelope settings as last given to the modules.
    float mDernier[12] = {};
    int mDerniereBoucle = -1;
};

} // namespace standin
