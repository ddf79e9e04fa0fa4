// Block-rate low-frequency oscillator: once per 32-sample block one value for each
// of five waves (sine, sawtooth, square, triangle, sample-and-hold random) from a
// free or tempo-synchronised rate, scaled by a smoothed amount, written as blocks
// of 32 equal samples (outputs 0 sine, 1 square, 2 saw, 3 triangle, 5 sum).
//
// Amount (type 6) and rate (type 7) are modulated by a global list and by one list
// per voice, so that an LFO shared by all voices can follow one voice's
// modulation. The saw, square and triangle repeat at twice the rate, the sine at
// the rate.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

#include <cstdint>

class CLfo
{
public:
    static constexpr int kNbVoix = 32;
    static constexpr int kTypeAmount = 6;
    static constexpr int kTypeRate = 7;

    // Output numbers.
    static constexpr int kSinus = 0;
    static constexpr int kCarre = 1;
    static constexpr int kScie = 2;
    static constexpr int kTriangle = 3;
    static constexpr int kSomme = 5;

    static constexpr float kRateMax = 50.0f;
    // Tempo a synchronised LFO runs at while the host gives none.
    static constexpr float kTempoParDefaut = 120.0f;

    CLfo();
    CLfo(const CLfo&) = delete;
    CLfo& operator=(const CLfo&) = delete;

    int Init(CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin() {}
    int OnOff() const { return mActif; }

    void set_freq(float rate, float ratio);
    void set_freq_synchro(int on, float tempo);
    void set_width(float width);
    void set_wave(int sine, int saw, int invertSaw, int square, int triangle, int random);
    void set_offset_synth(int, int squareUnipolar, int sawUnipolar, int);
    void set_offset(int offset) { mOffset = offset; }
    void SetAmount(float amount) { mAmountBase = amount; }

    int SetAdrBufferInput(int type, Buffer_Audio* in, int code, int voice);
    void SetAmount(int code, float amount, int type, int voice);
    void LibereAdrInput(int type, int code, int voice);

    Buffer_Audio* GetAdrOutput(int n);
    int LibereAdrOutput(int n);

    void GestionLfo(int voice);

    // Read-only views, for the owner's checks.
    float Rate() const { return mRate; }
    float Periode() const { return mPeriode; }
    float AmountLisse() const { return mAmountLisse; }
    float Width() const { return mWidth; }
    double Rampe() const { return mRampe; }
    float ValeurSinus() const { return mValeurs[kSinus]; }
    float ValeurCarre() const { return mValeurs[kCarre]; }
    float ValeurScie() const { return mValeurs[kScie]; }
    float ValeurTriangle() const { return mValeurs[kTriangle]; }
    float ValeurAleatoire() const { return mValeurAleatoire; }
    int UtilisateursTotal() const { return mUtilisateursTotal; }
    int NbEntrees(int type, int voice) const;

private:
    using Liste = CListeModulation<10>;
    Liste* ListeDe(int type, int voice);
    const Liste* ListeDe(int type, int voice) const;
    bool Choisie(int onde) const;
    void TraitBufferModulation(int voice, float& cibleAmount, float& sommeRate) const;
    void CalculPentes();
    float RateDeBase() const;
    static void Remplit(Buffer_Audio& sortie, int utilisateurs, float valeur);

    CBufferPoolAudio* mPool = nullptr;
    float mRateLibre = 0.1f;
    int mSynchro = 0;
    float mTempo = 120.0f;
    float mRatio = 1.0f;
    float mRate = 0.1f;
    float mPeriode = 10.0f;
    float mWidth = 0.5f;
    int mRecalcul = 0;
    int mEnAttente = 0;
    int mRateModule = 0; // the last rate computed was a modulated one
    double mRampe = 0.0;
    double mPenteDescente = 0.0;
    double mPenteMontee = 0.0;
    double mBasRampe = -1.0;
    double mSeuilCarre = 0.0;
    double mEchelleDescente = 0.0;
    int mPartieRampe = 0;
    float mCarre = 1.0f;
    double mTriangle = 0.0;
    float mPhaseSinus = 0.0f;
    float mValeurAleatoire = 0.0f;
    int mCompteurAleatoire = 0;
    std::uint32_t mEtatAleatoire = 0;

    // Wave selections from set_wave, indexed by output number (0 sine, 1 square,
    // 2 saw, 3 triangle), and the random wave.
    int mChoix[4] = {0, 0, 0, 0};
    int mChoixAleatoire = 0;
    float mSigneScie = 1.0f;
    int mScieUnipolaire = 0;
    int mCarreUnipolaire = 0;
    int mOffset = 0;

    Buffer_Audio mSorties[6];
    int mUtilisateurs[6] = {0, 0, 0, 0, 0, 0};
    int mUtilisateursTotal = 0;
    int mActif = 0;
    float mValeurs[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    float mAmountBase = 1.0f;
    float mAmountCible = 1.0f;
    float mAmountLisse = 0.0f;
    float mCoefLissage = 0.0f;

    Liste mGlobale[2];
    Liste mParVoix[2][kNbVoix];
};
