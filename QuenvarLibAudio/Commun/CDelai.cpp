/*
 * Runs a feedback delay over a ring buffer that Init allocates and Fin frees. The setters move
 * targets for level, feedback and time; TraitementMono carries the working values towards them,
 * and uses a simpler loop once they have settled. The write index and the index of the last
 * written sample persist between calls, so successive blocks join up. Init has to come before any
 * processing, which reads and writes the line directly.
 */
#include "QuenvarLibAudio/Commun/CDelai.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"

#include <cmath>

namespace {

// One-pole coefficient with a 3 ms time constant: at 44.1 samples per ms it is 1 - exp(-1/132.3),
// about 0.0075, so a glide covers some 63% of its gap in 3 ms.
float CoefficientTroisMs(float echParMs)
{
    return 1.0f - std::exp(-1.0f / (3.0f * echParMs));
}

} // namespace

int CDelai::RetardPour(float tempsMs) const
{
    // Converted in double so that whole milliseconds give whole sample counts
    // (1000 ms is 44100 samples at 44100 Hz, not one less).
    const double d = static_cast<double>(tempsMs) * static_cast<double>(mFreqEch) * 0.001;
    // The negated comparison also catches NaN, whose cast to int would be undefined.
    if (!(d < kMasqueLigne))
        return kMasqueLigne;
    if (d < -kMasqueLigne)
        return -kMasqueLigne;
    return static_cast<int>(d);
}

int CDelai::Init(float freqEch)
{
    mFreqEch = freqEch;
    mEchParMs = freqEch * 0.001f;
    mCoefGlissement = CoefficientTroisMs(mEchParMs);
    mNiveauCible = 1.0f;
    mNiveau = 1.0f;
    mFondu = 1.0f;
    mLongueur = kLongueurLigne;
    mMasque = kMasqueLigne;
    // 262144 samples at 44.1 per ms give about 5944 ms.
    mTempsMax = static_cast<float>(kLongueurLigne) / mEchParMs;
    // A repeated Init keeps the line it already has and just clears it.
    if (mLigne == nullptr)
        mLigne = new float[kLongueurLigne];
    for (int i = 0; i < kLongueurLigne; ++i)
            mLigne[i] = 0.0f;
    mIndexEcriture = 0;
    mIndexRecent = kMasqueLigne;
    mTempsCourant = 1000.0f;
    mTempsCible = 1000.0f;
    mRetardCourant = RetardPour(1000.0f);
    mRetardCible = mRetardCourant;
    mFeedback = 0.0f;
    mFeedbackCible = 0.0f;
    return 0;
}

void CDelai::Fin()
{
    // The destructor does not free the line, so the owner must call this; the null pointer lets a
    // later Init allocate again.
    delete[] mLigne;
    mLigne = nullptr;
}

int CDelai::setTime(int mode, float valeur, float tempo)
{
    if (mode == 0)
        mTempsCible = valeur;
    else if (tempo != 0.0f)
    {
        // One beat in ms, 500 at tempo 120: a valeur of 0.5 gives 250 ms, and -4 divides instead,
        // giving 125 ms. A tempo of 0 keeps the previous target.
        const float temps = 60000.0f / tempo;
        mTempsCible = valeur >= 0.0f ? valeur * temps : temps / -valeur;
    }
    if (mTempsCible > mTempsMax)
        mTempsCible = mTempsMax;
    mRetardCible = RetardPour(mTempsCible);
    return mRetardCible;
}

void CDelai::TraitementMono(float* in, float* out, int n)
{
    float* const ligne = mLigne;
    const int masque = mMasque;
    int recent = mIndexRecent;
    int ecriture = mIndexEcriture;

    // The times can be compared exactly because a finished crossfade copies the target into the
    // current time.
    const bool stable = std::fabs(mNiveau - mNiveauCible) <= 0.0001f && std::fabs(mFeedback - mFeedbackCible) <= 0.0001f &&
                        mTempsCourant == mTempsCible;
    if (stable)
    {
        mNiveau = mNiveauCible;
        mFeedback = mFeedbackCible;
        const float niveau = mNiveau;
        const float sec = 1.0f - niveau;
        const float feedback = mFeedback;
        const int retard = mRetardCourant;
        for (int k = 0; k < n; ++k)
        {
            // The mask wraps negative positions too: recent 5 with retard 10 gives -5, which
            // becomes 262139.
            const float t = ligne[(recent - retard) & masque];
            ligne[ecriture] = SansDenormal(t * feedback + in[k]);
            recent = ecriture;
            ecriture = (ecriture + 1) & masque;
            out[k] = sec * out[k] + t * niveau;
        }
    }
    else
    {
        // Exactly 1 means no fade is under way, so a new one starts on the old tap.
        if (mFondu == 1.0f)
            mFondu = 0.0f;
        const float c = mCoefGlissement;
        float niveau = mNiveau;
        float feedback = mFeedback;
        float fondu = mFondu;
        const int retardCourant = mRetardCourant;
        const int retardCible = mRetardCible;
        for (int k = 0; k < n; ++k)
        {
            niveau -= (niveau - mNiveauCible) * c;
            feedback -= (feedback - mFeedbackCible) * c;
            fondu -= (fondu - 1.0f) * c;
            const float t = (1.0f - fondu) * ligne[(recent - retardCourant) & masque] +
                            fondu * ligne[(recent - retardCible) & masque];
            ligne[ecriture] = SansDenormal(t * feedback + in[k]);
            recent = ecriture;
            ecriture = (ecriture + 1) & masque;
            out[k] = (1.0f - niveau) * out[k] + t * niveau;
        }
        mNiveau = niveau;
        mFeedback = feedback;
        mFondu = fondu;
        // The fade only approaches 1, so past 0.99 at the end of a block it counts as done and the
        // target tap becomes the current one.
        if (mFondu > 0.99f)
        {
            mFondu = 1.0f;
            mTempsCourant = mTempsCible;
            mRetardCourant = RetardPour(mTempsCourant);
        }
    }
    mIndexRecent = recent;
    mIndexEcriture = ecriture;
}

void CDelai::ReStart()
{
    if (mLigne == nullptr)
        return;
    for (int i = 0; i < kLongueurLigne; ++i)
        mLigne[i] = 0.0f;
}

void CDelai::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    mEchParMs = freqEch * 0.001f;
    mCoefGlissement = CoefficientTroisMs(mEchParMs);
}
