// One polyphonic voice: a fixed superset of modules held by value, the pitch model of
// its oscillators, the per-block order of processing, and the voice-level patch
// interface that wires module outputs to module inputs by number.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CAdsr.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CEnv4Points.h"
#include "QuenvarLibAudio/Commun/CFiltrage.h"
#include "QuenvarLibAudio/Commun/CLfo.h"
#include "QuenvarLibAudio/Commun/CNoise.h"
#include "QuenvarLibAudio/Commun/COscillateurDSP.h"
#include "QuenvarLibAudio/Commun/COscillateurTable.h"
#include "QuenvarLibAudio/Commun/CPanoramic.h"
#include "QuenvarLibAudio/Commun/CVca.h"
#include "QuenvarLibAudio/Commun/MixerVN.h"

class CSynthetiseur;

// The type in which an output handle is passed to an input.
union UBuffer
{
    Buffer_Audio* audio;
};

class CVoie
{
public:
    static constexpr int kNbAdsr = 6;
    static constexpr int kNbEnv4Points = 2;
    static constexpr int kNbVca = 2;
    static constexpr int kNbOscillateurTable = 4;
    static constexpr int kNbOscillateurDSP = 9;
    static constexpr int kNbLfo = 2;
    static constexpr int kNbFiltre = 3;
    static constexpr int kTailleTravail = 256;

    static float sTableAccordDemi[49];
    static float sOscTableAccord[49];
    static const float _HalcynCourseTuneUp[64];
    static const float _HalcynCourseTuneDown[64];
    static const float sTableDetune[32];

    CVoie();
    ~CVoie();
    CVoie(const CVoie&) = delete;
    CVoie& operator=(const CVoie&) = delete;

    int Init(float freqEch, int numeroVoie, float detune, CSynthetiseur* synth, CBufferPoolAudio* pool);
    void Fin();
    void ChgtFreq();
    void Gestion();
    // Gestion in three steps, so that the owner can run the filters of many voices
    // together: GestionAvantFiltres (envelopes, start and stop, LFOs, oscillators,
    // noise, mixer; returns mJoue), then Filtrage of the first mNbFiltre filters in
    // index order with Travail() as their work area, then GestionApresFiltres
    // (amplifiers, panner), the last two only when the first returned 1.
    int GestionAvantFiltres();
    void GestionApresFiltres();
    float* Travail() { return mTravail; }
    void ReStart();
    void AllNoteOff();
    void ReleaseOn(int on);
    void SustainPedal(int on);
    void KeybHold(int on);
    void SetType(int type);

    // Pitch.
    void ProgrammeOscillateurFreq(int osc, int kind);
    void TuneGeneral(float tune);
    void DetuneVoie(float, float amount);

    // Parameters (kind 1 = wave-table oscillator, otherwise analog).
    void OscillateurRange(int osc, int kind, int range);
    void OscillateurFineTune(int osc, int kind, float f);
    void OscillateurCoarseTune(int osc, int kind, float x);
    void OscillateurWidth(int osc, int kind, float w);
    void OscillateurSynchro(int osc, int on) { mOscillateurDSP[osc].SetSynchro(on); }
    void OscillateurWave(int osc, int a, int b, int c, int d) { mOscillateurDSP[osc].SetWave(a, b, c, d); }
    void OscillateurTypeMateriel(int type);
    void VcaAmountMod(int vca, int code, float a, int p) { mVca[vca].set_AmountAm(code, a, p); }
    void VcaAmountIn1(int vca, float a) { mVca[vca].set_AmountIn1(a); }
    void PanoramicPan(int, float p) { mPanoramic.SetPan(p); }
    void PanoramicAmountMod(int, int code, float a) { mPanoramic.SetAmountMod(code, a); }
    void AdsrTempsAttaque(int adsr, float v) { mAdsr[adsr].set_temps_attaque(v); }
    void AdsrTempsDecay(int adsr, float v) { mAdsr[adsr].set_temps_decay(v); }
    void AdsrTempsRelease(int adsr, float v) { mAdsr[adsr].set_temps_release(v); }
    void AdsrNiveauSustain(int adsr, float v) { mAdsr[adsr].set_niveau_sustain(v); }
    void Env4PtsLoop(int env, float v) { mEnv4Points[env].set_loop(v); }
    void Env4PtsRepeat(int env, float v) { mEnv4Points[env].set_repeat(v); }
    void Env4PtsTempsPoint(int env, int point, float v) { mEnv4Points[env].set_temps_point(point, v); }
    void Env4PtsNiveauPoint(int env, int point, float v) { mEnv4Points[env].set_niveau_point(point, v); }
    void FiltreDetune(int filtre, float x) { mFiltre[filtre].Bruit(x * 0.1f + 0.001f, x * 0.01f + 0.0001f); }
    void FiltreCutoff(int filtre, float v) { mFiltre[filtre].set_cutoff(v); }
    void FiltreResonnance(int filtre, float v) { mFiltre[filtre].set_resonnance(v); }

    // Patch interface.
    Buffer_Audio* RechercheAdresseSortie(long id);
    void LibereAdresseSortie(long id);
    void InitAdresseEntree(int input, UBuffer buffer, int code);
    void LibereAdresseEntree(int input, int code);
    int ValideConnection(int source, int offset, int input);
    void LibereConnectionEntree(int input, int source, int offset);
    void SetAmountEntree(int input, int source, int offset, float amount, int p, int q);

    // Observers.
    int GetType() const { return mType; }
    float GetFacteurDetune() const { return mFacteurDetune; }
    float GetTuneGeneral() const { return mTuneGeneral; }
    float GetCoarse(int osc, int kind) const { return kind == 1 ? mCoarseOscTable[osc] : mCoarseOsc[osc]; }
    int GetRange(int osc, int kind) const { return kind == 1 ? mRangeOscTable[osc] : mRangeOsc[osc]; }
    // The frequency and low-range flag that the pitch model gives an oscillator.
    float FrequenceOscillateur(int osc, int kind, int* basse = nullptr) const;

    int mJoue = 0;
    CSynthetiseur* mSynthetiseur = nullptr;
    CAdsr mAdsr[kNbAdsr];
    int mNbAdsr = 0;
    CEnv4Points mEnv4Points[kNbEnv4Points];
    int mNbEnv4Points = 0;
    CVca mVca[kNbVca];
    int mNbVca = 0;
    COscillateurTable mOscillateurTable[kNbOscillateurTable];
    int mNbOscillateurTable = 0;
    COscillateurDSP mOscillateurDSP[kNbOscillateurDSP];
    int mNbOscillateurDSP = 0;
    CLfo mLfo[kNbLfo];
    int mNbLfo = 0;
    CFiltrage mFiltre[kNbFiltre];
    int mNbFiltre = 0;
    CNoise mNoise;
    CMixerVN mMixer;
    int mNbMixer = 0;
    CPanoramic mPanoramic;
    int mNbPanoramic = 0;

private:
    void Demarre();
    void Arrete();

    int mRangeOsc[kNbOscillateurDSP] = {};
    float mCoarseOsc[kNbOscillateurDSP] = {};
    float mFineOsc[kNbOscillateurDSP] = {};
    float mFacteurDetune = 1.0f;
    float mTuneGeneral = 1.0f;
    float mFrequenceBase = 261.62f;
    float mDetuneVoie = 0.0f;
    double mDemiTon = 1.0594630943592953;
    int mRangeOscTable[kNbOscillateurTable] = {};
    float mCoarseOscTable[kNbOscillateurTable] = {};
    float mFineOscTable[kNbOscillateurTable] = {};
    int mNumeroVoie = 0;
    int mType = 0;
    float mTravail[kTailleTravail] = {};
};
