// Stereo chorus: one delay line fed with the mono sum of the input, read by one, two
// or three pairs of taps (left and right). Each pair's delay is swept by its own sine
// LFO through an exponential curve; a slow fourth LFO moves the base delay of the left
// taps up while it moves that of the right taps down. Mix, depth and power glide with a
// 40 ms time constant.
#pragma once

#include "QuenvarLibAudio/Commun/CLfoSin.h"

class CChorus
{
public:
    static constexpr int kLongueurLigne = 65536;
    static constexpr int kMasqueLigne = kLongueurLigne - 1;

    CChorus() {}
    ~CChorus() {}
    CChorus(const CChorus&) = delete;
    CChorus& operator=(const CChorus&) = delete;

    int Init(float freqEch);
    void Fin();
    int setParametre(float mix, int voix, float profondeur, float puissance, float vitesse, float vitesseBase,
                     float largeur);
    void Traitement(float* inL, float* inR, float* outL, float* outR, int n);
    float SortieFifo(float retardMs);
    void ChgtFreq(float freqEch);

    // Observers.
    float GetWet() const { return mWet; }
    float GetDry() const { return mDry; }
    float GetWetCible() const { return mWetCible; }
    float GetPuissance() const { return mPuissance; }
    float GetPuissanceCible() const { return mPuissanceCible; }
    float GetProfondeur() const { return mProfondeur; }
    float GetLargeur() const { return mLargeur; }
    int GetVoixSupplementaires() const { return mVoixSupplementaires; }
    float GetBaseGauche() const { return mBaseGauche; }
    float GetBaseDroite() const { return mBaseDroite; }
    const float* GetLigne() const { return mLigne; }

private:
    float mFreqEch = 44100.0f;
    float mEchParMs = 44.1f;
    float mCoefGlissement = 0.0f;
    float mWetCible = 0.5f;
    float mDryCible = 0.5f;
    float mWet = 0.5f;
    float mDry = 0.5f;
    float* mLigne = nullptr;
    int mLongueur = kLongueurLigne;
    int mMasque = kMasqueLigne;
    int mIndexRecent = 0;
    int mIndexEcriture = 0;
    CLfoSin mLfoVoix1;
    CLfoSin mLfoVoix2;
    CLfoSin mLfoVoix3;
    CLfoSin mLfoBase;
    float mPuissance = 0.5f;
    float mPuissanceCible = 0.5f; // set by setParametre; these starts keep a block before it settled
    float mProfondeurCible = 5.0f;
    float mProfondeur = 5.0f;
    float mFacteur1 = 0.0f;
    float mFacteur2 = 0.0f;
    float mFacteur3 = 0.0f;
    float mLargeur = 0.1f;
    int mVoixSupplementaires = 0;
    float mBaseGauche = 0.0f;
    float mBaseDroite = 0.0f;
};
