// Sample and hold: samples its input at a fixed rate, or whenever a trigger
// input reads 1, holds the value and passes it through a one-pole smoother.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

// Parameter record of the sample and hold.
struct ParamSample
{
    int mEnTete = 0;             // header common to parameter records, not read here
    int mEtat = kEtatArret;      // state code (code 54)
    int mReserve = 0;            // kept, not used
    float mTempsLissage = 0.01f; // smoothing time, ms (code 55)
    float mFrequence = 1.0f;     // sampling rate, Hz (code 55)
    int mMode = 0;               // 0 free-running, otherwise triggered (code 55)
};

class CSample
{
public:
    // Connection numbers.
    static constexpr long kEntreeSignal = 1;
    static constexpr long kEntreeDeclenchement = 2;
    static constexpr long kEntreeModFrequence = 3;
    static constexpr long kSortie = 4;

    // Parametrage codes.
    static constexpr long kCodeEtat = 54;
    static constexpr long kCodeReglages = 55;

    CSample();
    CSample(const CSample&) = delete;
    CSample& operator=(const CSample&) = delete;

    // Start values, inputs unconnected, use counts 0, inactive, stopped. The
    // output block is taken from the pool when the output is first taken.
    void Init(float freqEch, CBufferPoolAudio* pool);
    void Fin() {}
    void ChgtFreq(float freqEch);
    int Parametrage(const ParamSample* param, long code);

    void SetAdrBufferInput(long numero, Buffer_Audio* adr, long inutilise = 0);
    void LibereAdrInput(long numero, long inutilise = 0);
    // Any number counts as a use of the module; only 4 takes the output (null otherwise).
    Buffer_Audio* GetAdrOutput(long numero);
    void LibereAdrOutput(long numero, long inutilise = 0);

    bool OnOff() const { return mActif != 0; }

    // Per-block work.
    void GestionSample();

    float GetValeurTenue() const { return mValeurTenue; }
    float GetSortieLissee() const { return mSortieLissee; }
    float GetCoefficientLissage() const { return mCoefLissage; }
    float GetFrequenceEffective() const { return mFrequenceEffective; }
    float GetCompteur() const { return mCompteur; }

private:
    float CoefficientLissage() const;

    float mFreqEch = 44100.0f;
    float mFreqEchKilo = 44.1f;
    float mUnSurFreqEch = 1.0f / 44100.0f;
    Buffer_Audio mSortie;
    Buffer_Audio* mEntreeSignal = nullptr;
    Buffer_Audio* mEntreeDeclenchement = nullptr;
    Buffer_Audio* mEntreeModFrequence = nullptr;
    int mCompteTotal = 0;
    int mCompteSortie = 0;
    int mActif = 0;
    int mChange = 0;
    int mEtat = kEtatArret;
    int mReserve = 0;
    float mFrequence = 1.0f;
    float mFrequenceEffective = 1.0f;
    float mTempsLissage = 0.01f;
    float mCoefLissage = 1.0f;
    int mMode = 0;
    float mValeurTenue = 0.0f;
    float mSortieLissee = 0.0f;
    float mPeriode = 44100.0f;
    float mCompteur = 0.0f;
    CBufferPoolAudio* mPool = nullptr;
};
