#pragma once
// The sound generator of the Pellix engine: the library's 32-voice synthesizer
// with its keyboard zones, a stereo chorus, two mono delays (left and right), a
// 440 Hz test tone, a smoothed master volume, and an output FIFO that turns the
// synthesizer's 32-sample blocks into blocks of any length. Every sound parameter
// reaches the voices through its facade, CInterfaceHalcyn.
//
// Rendering (SortieEchantillons, SortieEchantillonsAdd, Synthese) allocates
// nothing and holds no lock; whoever changes settings from another thread keeps
// those changes out of a block being rendered.

#include "engine/CInterfaceHalcyn.h"
#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CChorus.h"
#include "QuenvarLibAudio/Commun/CDelai.h"
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"

class CHalcyn
{
public:
    static constexpr int kNbVoies = CSynthetiseur::kNbVoies;
    static constexpr int kTailleFifoSortie = 64;
    static constexpr int kTailleFifoEntree = 8192;

    CHalcyn() {}
    ~CHalcyn() {}
    CHalcyn(const CHalcyn&) = delete;
    CHalcyn& operator=(const CHalcyn&) = delete;

    // Prepares everything at 44.1 kHz: 0 ready, 1 failure.
    int Init();
    // Releases what Init took; safe after a partly failed Init and more than once.
    void Fin();
    CInterfaceHalcyn* GetInterfaceHalcyn() { return &mInterface; }

    // One 32-sample block into `left` and `right` (the output FIFOs at their fill).
    void Synthese(float* left, float* right);
    // Delivers up to *count samples, rendering at most one block first; *count
    // becomes the number delivered and *more is 1 when samples remain held.
    int SortieEchantillons(float* left, float* right, long* count, long* more);
    // The same, adding to both channels.
    int SortieEchantillonsAdd(float* left, float* right, long* count, long* more);
    // Appends samples (zeros for a null source) to the input FIFO, which nothing reads.
    int EntreeEchantillons(float* source, long count);
    int TestFifoSortie() const { return mFifoSortieRemplie; }

    // A new sample rate in Hz: the synthesizer, the chorus, the delays and the
    // volume glide follow it.
    void ChgtFreq(float rate);
    void ChgtFreqEch(float) {}
    void IdleFonction() {}
    // Silences the voices' envelopes and oscillators, empties the delays and the FIFOs.
    void ReStart();
    void AllNoteOff() { mSynthetiseur.AllNoteOff(); }

    void GeneralVolume(float gain) { mVolumeCible = gain; }
    void A440On(int on) { mA440 = on; }
    // Voices allotted to zone 0 in polyphonic play, 1..32.
    void SetNbrVoice(int count);
    void SetUnisson(int on);
    // Keyboard play mode of zone 0, 0..5.
    void SetModeJeux(int mode);
    void SetUnissonModeJeux(int unison, int mode);

    // Settings of the delays, kept so that a new sample rate keeps their times.
    void NiveauDelais(float level);
    void FeedbackDelai(int right, float feedback);
    void TempsDelai(int right, int sync, float time, float tempo);

    // --- Observers. ---
    CSynthetiseur& Synthetiseur() { return mSynthetiseur; }
    const CSynthetiseur& Synthetiseur() const { return mSynthetiseur; }
    CChorus& Chorus() { return mChorus; }
    CDelai& DelaiGauche() { return mDelaiGauche; }
    CDelai& DelaiDroite() { return mDelaiDroite; }
    int ChorusActif() const { return mChorusOn; }
    int DelaiActif() const { return mDelaiOn; }
    float VolumeCible() const { return mVolumeCible; }
    float VolumeCourant() const { return mVolumeCourant; }
    float CoefficientVolume() const { return mCoefVolume; }
    int NbrVoix() const { return mNbrVoix; }
    int Unisson() const { return mUnisson; }
    int ModeJeux() const { return mModeJeux; }
    int LectureEntree() const { return mLectureEntree; }
    int EcritureEntree() const { return mEcritureEntree; }

private:
    friend class CInterfaceHalcyn;

    // Note events, controllers, synthesizer-level modules and every voice for one
    // block: the single place where the voices are rendered.
    void CalculeVoies();
    // Voices 0..count-1 on zone 0, the others removed with their gates closed.
    void AlloueVoix(int count);
    int Livre(float* left, float* right, long* count, long* more, bool add);

    int mChorusOn = 0;
    CChorus mChorus;
    int mDelaiOn = 0;
    CDelai mDelaiGauche;
    CDelai mDelaiDroite;
    CSynthetiseur mSynthetiseur;
    CInterfaceHalcyn mInterface;
    float* mFifoGauche = nullptr;
    float* mFifoDroite = nullptr;
    int mFifoSortieRemplie = 0;
    int mTailleSortie = kTailleFifoSortie;
    int mLectureEntree = 0;
    int mEcritureEntree = kTailleFifoSortie;
    int mTailleEntree = kTailleFifoEntree;
    float* mFifoEntree = nullptr;
    float mVolumeCible = 0.0f;
    float mVolumeCourant = 0.0f;
    int mA440 = 0;
    float mPhaseA440 = 0.0f;
    Buffer_Audio* mSortiesVoies[kNbVoies][4] = {};
    int mNbrVoix = 1;
    int mUnisson = 0;
    int mModeJeux = 0;
    // Last delay settings: level, then per delay (left, right) feedback and time.
    struct SReglageDelai
    {
        float mFeedback = 0.0f;
        int mSync = 0;
        float mTemps = 1000.0f;
        float mTempo = 120.0f;
    };
    float mNiveauDelais = 1.0f;
    SReglageDelai mReglagesDelais[2];
    // One-pole volume glide with a 40 ms time constant at the current rate.
    float mCoefVolume = 0.0f;
};
