// Single-cycle wave-table oscillator: one of 95 stored waves of 128 samples, chosen by
// the width, or white noise in place of the 96th. Block-rate FM in semitones, a 1 ms
// glide toward the modulated pitch and a slow chaotic drift. Between table samples it
// cross-fades with cos^2 below 258 Hz (keeping steep edges steep below 128 Hz) and uses
// a quadratic B-spline over a thinned wave above.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CModule.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

#include <cstdint>

class COscillateurTable : public CModule
{
public:
    static constexpr int kOndeBruit = 95;

    using ListeFM = CListeModulation<12>;
    using ListePWM = CListeModulation<10>;

    COscillateurTable();

    int Init(int oscillateur, CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin() {}
    void Actif(int etat);
    int OnOff() const { return mActif; }

    void SetFreq(float f, int) { mFrequence = f * mDetune; }
    void SetWidth(float w) { mLargeur = w; }
    void DetuneOscillateur(float facteur) { mDetune = facteur; }
    void Bruit(float profondeur, float coefficient);

    int SetAdrBufferInputModulationFM(Buffer_Audio* in, int code) { return mFM.Ajoute(in, code); }
    int SetAdrBufferInputModulationPWM(Buffer_Audio* in, int code) { return mPWM.Ajoute(in, code); }
    void SetAmountFM(int code, float amount);
    void SetAmountPWM(int code, float amount);
    void LibereAdrInputModulationFM(int code) { mFM.RetireToutes(code); }
    void LibereAdrInputModulationPWM(int code) { mPWM.RetireToutes(code); }

    Buffer_Audio* GetAdrOutput();
    int LibereAdrOutput();

    void Synthese();

    // The wave a width selects: (int)(width x 95), the width taken within [0, 1].
    static int OndePourLargeur(float largeur);

    // Observers.
    int GetEtat() const { return mEtat; }
    float GetPhase() const { return mPhase; }
    float GetFrequence() const { return mFrequence; }
    float GetCibleModulee() const { return mCibleModulee; }
    float GetFrequenceLissee() const { return mFrequenceLissee; }
    float GetCoefGlissement() const { return mCoefGlissement; }
    float GetTotalPWM() const { return mTotalPWM; }
    const ListeFM& GetListeFM() const { return mFM; }
    const ListePWM& GetListePWM() const { return mPWM; }

private:
    CBufferPoolAudio* mPool = nullptr;
    int mOscillateur = 0;
    int mEtat = kEtatArret;
    float mFrequence = 100.0f;
    float mCibleModulee = 100.0f;
    float mFrequenceLissee = 100.0f;
    float mCoefGlissement = 0.0f;
    float mLargeur = 0.1f;
    float mDetune = 1.0f;
    float mPhase = 0.0f;
    float mIncrement = 0.0f;
    float mTotalFM = 0.0f;
    float mTotalPWM = 0.0f;
    ListeFM mFM;
    ListePWM mPWM;
    double mChaos = 0.0;
    float mDerive = 0.0f;
    float mProfondeurDerive = 0.1f;
    float mCoefDerive = 2e-6f;
    int32_t mBruit = 10000000;
    Buffer_Audio mSortie;
    int mCompte = 0;
    int mActif = 0;
};
