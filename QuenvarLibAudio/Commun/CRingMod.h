// Ring modulator: multiplies its audio input by an external carrier or by its
// own sine oscillator and mixes the product with the dry input by a depth. The
// oscillator frequency and the depth can be modulated (sample 0, once per block).
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

class CRingMod
{
public:
    // Connection numbers.
    static constexpr long kEntreeAudio = 1;
    static constexpr long kEntreeModFrequence = 2;
    static constexpr long kEntreeModProfondeur = 3;
    static constexpr long kSortie = 4;
    static constexpr long kEntreePorteuse = 5;

    CRingMod();
    CRingMod(const CRingMod&) = delete;
    CRingMod& operator=(const CRingMod&) = delete;

    // Start values, inputs disconnected, use counts 0, inactive, stopped. The
    // output block is taken from the pool when the output is first taken.
    int Init(float freqEch, CBufferPoolAudio* pool);
    void Fin() {}
    void ChgtFreq(float freqEch);

    void SetAdrBufferInput(long numero, Buffer_Audio* adr);
    void LibereAdrInput(long numero);
    // Any number counts as a use of the module; only 4 takes the output (null otherwise).
    Buffer_Audio* GetAdrOutput(long numero);
    void LibereAdrOutput(long numero);

    bool OnOff() const { return mActif != 0; }
    void set_etat(long etat) { mEtat = static_cast<int>(etat); }

    void set_freq(float hz) { mFrequence = hz; }
    void set_amount_sin(float profondeur) { mAmountSinus = profondeur; }
    void set_amount_FM(float amount) { mAmountFM = amount; }
    void set_amount_depth(float amount) { mAmountProfondeur = amount; }

    // Per-block work: runs while active and started.
    void GestionRingMod();

    float GetFrequenceCourante() const { return mFrequenceCourante; }
    float GetProfondeurCible() const { return mProfondeurCible; }
    float GetProfondeur() const { return mProfondeurPrecedente; }
    float GetPhase() const { return mPhase; }
    float GetCoefficientGlissement() const { return mCoefGlissement; }

private:
    void Coefficients();

    float mFreqEch = 44100.0f;
    float mUnSurFreqEch = 1.0f / 44100.0f;
    float mCoefGlissement = 0.0f;
    Buffer_Audio* mEntreeAudio = nullptr;
    Buffer_Audio* mEntreeModFrequence = nullptr;
    Buffer_Audio* mEntreeModProfondeur = nullptr;
    Buffer_Audio* mEntreePorteuse = nullptr;
    Buffer_Audio mSortie;
    int mCompteTotal = 0;
    int mCompteSortie = 0;
    int mActif = 0;
    int mEtat = kEtatArret;
    const float* mTable = nullptr;
    int mTailleTable = 0;
    float mPhase = 0.0f;
    float mIncrement = 0.0f;
    float mFrequence = 100.0f;
    float mFrequenceCourante = 100.0f;
    float mAmountSinus = 1.0f;
    float mAmountFM = 1.0f;
    float mAmountProfondeur = 1.0f;
    float mProfondeurCible = 1.0f;
    float mProfondeurPrecedente = 1.0f;
    CBufferPoolAudio* mPool = nullptr;
};
