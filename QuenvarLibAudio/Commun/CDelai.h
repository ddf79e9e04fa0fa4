// Mono feedback delay: one recirculating line of 2^18 samples with one read tap.
// The time is given in milliseconds or as a note value at a tempo; a change of time
// crossfades from the old tap to the new one, and level and feedback glide (3 ms).
#pragma once

class CDelai
{
public:
    static constexpr int kLongueurLigne = 262144;
    static constexpr int kMasqueLigne = kLongueurLigne - 1;

    CDelai() {}
    ~CDelai() {}
    CDelai(const CDelai&) = delete;
    CDelai& operator=(const CDelai&) = delete;

    int Init(float freqEch);
    void Fin();

    void setOutLevel(float niveau) { mNiveauCible = niveau; }
    void setFeedBack(float feedback) { mFeedbackCible = feedback > 0.99f ? 0.99f : feedback; }
    int setTime(int mode, float valeur, float tempo);

    // The input feeds the line; the delayed signal is mixed into out (in may equal out).
    void TraitementMono(float* in, float* out, int n);

    void ReStart();
    void ReInitFifo() { ReStart(); }
    void ChgtFreq(float freqEch);

    // Observers.
    float GetNiveau() const { return mNiveau; }
    float GetNiveauCible() const { return mNiveauCible; }
    float GetFeedback() const { return mFeedback; }
    float GetFeedbackCible() const { return mFeedbackCible; }
    float GetFondu() const { return mFondu; }
    float GetTempsMax() const { return mTempsMax; }
    float GetTempsCourant() const { return mTempsCourant; }
    float GetTempsCible() const { return mTempsCible; }
    int GetRetardCourant() const { return mRetardCourant; }
    int GetRetardCible() const { return mRetardCible; }
    const float* GetLigne() const { return mLigne; }

private:
    int RetardPour(float tempsMs) const;

    float mFreqEch = 44100.0f;
    float mEchParMs = 44.1f;
    float mFondu = 1.0f;
    float mCoefGlissement = 0.0f;
    float mNiveauCible = 1.0f;
    float mNiveau = 1.0f;
    float* mLigne = nullptr;
    int mLongueur = kLongueurLigne;
    int mMasque = kMasqueLigne;
    int mIndexRecent = kMasqueLigne;
    int mIndexEcriture = 0;
    float mFeedback = 0.0f;
    float mFeedbackCible = 0.0f;
    float mTempsMax = 0.0f;
    float mTempsCourant = 1000.0f;
    float mTempsCible = 1000.0f;
    int mRetardCourant = 0;
    int mRetardCible = 0;
};
