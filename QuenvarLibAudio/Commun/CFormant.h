// Formant filter: four peaking-equaliser bands in series, each with a centre
// frequency, a gain in dB and a resonance, each setting modulatable, and a
// vowel position that loads all twelve settings from a table of five vowels.
// Coefficients come from an analog prototype by the pre-warped bilinear
// transform, are recomputed only when a setting changes and glide per sample.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

class CFormant
{
public:
    static constexpr int kNbBandes = 4;
    static constexpr int kNbVoyelles = 5;

    // Connection numbers.
    static constexpr long kEntreeAudio = 1;
    static constexpr long kEntreeModFrequence = 2; // 2 .. 5, bands 1 .. 4
    static constexpr long kEntreeModGain = 6;      // 6 .. 9
    static constexpr long kEntreeModResonance = 16; // 16 .. 19
    static constexpr long kEntreeModVoyelle = 20;

    // The five vowels: frequency, gain (dB) and resonance of each band.
    static const float sFormantF1[kNbVoyelles];
    static const float sFormantF2[kNbVoyelles];
    static const float sFormantF3[kNbVoyelles];
    static const float sFormantF4[kNbVoyelles];
    static const float sFormantG1[kNbVoyelles];
    static const float sFormantG2[kNbVoyelles];
    static const float sFormantG3[kNbVoyelles];
    static const float sFormantG4[kNbVoyelles];
    static const float sFormantR1[kNbVoyelles];
    static const float sFormantR2[kNbVoyelles];
    static const float sFormantR3[kNbVoyelles];
    static const float sFormantR4[kNbVoyelles];

    CFormant();
    CFormant(const CFormant&) = delete;
    CFormant& operator=(const CFormant&) = delete;

    // Start values, inputs disconnected, use count 0, inactive, stopped. The
    // output block is taken from the pool when the output is first taken. Returns 0.
    int Init(float freqEch, CBufferPoolAudio* pool);
    void Fin() {}
    void ChgtFreq(float freqEch);

    void SetAdrBufferInput(long numero, Buffer_Audio* adr);
    void LibereAdrInput(long numero);
    // One output; the number is not looked at.
    Buffer_Audio* GetAdrOutput(long numero);
    void LibereAdrOutput(long numero);

    bool OnOff() const { return mActif != 0; }
    void set_etat(long etat) { mEtat = static_cast<int>(etat); }

    // Band setters; the last argument is the band 0 .. 3 (others are ignored).
    void set_freq(float hz, long bande);
    void set_gain(float dB, long bande);
    void set_res(float q, long bande);
    void set_amount_FM(float amount, long bande);
    void set_amount_GM(float amount, long bande);
    void set_amount_RM(float amount, long bande);
    void set_voy_amount(float amount, long inutilise);
    void set_voy(long position, long inutilise);

    void GetFilter(long bande, float* frequence, float* gain, float* resonance) const;

    // Per-block work.
    void GestionFormant();

    bool BandeAllumee(int bande) const { return bande >= 0 && bande < kNbBandes && mBandes[bande].mAllume != 0; }
    float GetVoyelleAppliquee() const { return mVoyelleAppliquee; }
    // Current coefficients of a band: b0, b1, b2, a1, a2.
    void GetCoefficients(int bande, double coefficients[5]) const;

    // Coefficients b0, b1, b2, a1, a2 for a band at f Hz, g dB, resonance q.
    static void CalculeCoefficients(float freqEch, float f, float g, float q, double coefficients[5]);

private:
    struct Bande
    {
        float mFrequence = 100.0f;
        float mGain = 0.0f;
        float mResonance = 1.0f;
        float mAmountFM = 0.0f;
        float mAmountGM = 0.0f;
        float mAmountRM = 0.0f;
        int mAllume = 0;
        int mEtat = kEtatArret;
        float mFrequenceAppliquee = 100.0f;
        float mGainApplique = 0.0f;
        float mResonanceAppliquee = 1.0f;
        double mCoef[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
        double mCoefCible[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
        double mX1 = 0.0, mX2 = 0.0, mY1 = 0.0, mY2 = 0.0;
        Buffer_Audio* mModFrequence = nullptr;
        Buffer_Audio* mModGain = nullptr;
        Buffer_Audio* mModResonance = nullptr;
    };

    void ChargeVoyelle(float position);
    void FiltreBande(Bande& b, float* bloc);

    float mFreqEch = 44100.0f;
    float mFreqEchKilo = 44.1f;
    float mUnSurFreqEch = 1.0f / 44100.0f;
    Buffer_Audio mSortie;
    int mCompte = 0;
    int mActif = 0;
    int mEtat = kEtatArret;
    Buffer_Audio* mEntreeAudio = nullptr;
    Buffer_Audio* mModVoyelle = nullptr;
    float mCoefGlissement = 0.0f;
    float mAmountVoyelle = 1.0f;
    float mPositionVoyelle = 0.0f;
    float mPositionCourante = 0.0f;
    float mVoyelleAppliquee = -1.0f;
    Bande mBandes[kNbBandes];
    CBufferPoolAudio* mPool = nullptr;
};
