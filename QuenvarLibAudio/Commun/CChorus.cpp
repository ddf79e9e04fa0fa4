/*
 * Renders the chorus sample by sample: Traitement writes the mono input to a ring, and reads each
 * tap before advancing its LFO, whose value steers the next sample. setParametre sets targets for
 * the gliding values, while voice count, LFO rates and width apply without a glide. Init must come
 * first, as it allocates the ring that Fin frees.
 */
#include "QuenvarLibAudio/Commun/CChorus.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"

#include <cmath>

namespace {

// Share of the gap closed per sample. At 44.1 samples per ms it is about 0.000567, and 63 percent
// of the way is covered after 40 ms.
float CoefficientQuaranteMs(float echParMs)
{
    return 1.0f - std::exp(-1.0f / (40.0f * echParMs));
}

} // namespace

int CChorus::Init(float freqEch)
{
    mFreqEch = freqEch;
    mEchParMs = freqEch / 1000.0f;
    mCoefGlissement = CoefficientQuaranteMs(mEchParMs);
    mWetCible = 0.5f;
    mDryCible = 0.5f;
    mWet = 0.5f;
    mDry = 0.5f;
    mLongueur = kLongueurLigne;
    mMasque = kMasqueLigne;
    if (mLigne == nullptr)
        mLigne = new float[kLongueurLigne];
    for (int i = 0; i < kLongueurLigne; ++i)
        mLigne[i] = 0.0f;
    mIndexEcriture = 0;
    mIndexRecent = 0;
    mProfondeur = 5.0f;
    mPuissance = 0.5f;
    mLfoVoix1.Init(freqEch);
    mLfoVoix1.SetRate(0.015f, 0.0f);
    mLfoVoix2.Init(freqEch);
    mLfoVoix2.SetRate(0.015f, 0.0f);
    mLfoVoix3.Init(freqEch);
    mLfoVoix3.SetRate(0.015f, 0.0f);
    mLfoBase.Init(freqEch);
    mLfoBase.SetRate(0.015f, 0.0f);
    mLargeur = 0.1f;
    mFacteur1 = 0.0f;
    mFacteur2 = 0.0f;
    mFacteur3 = 0.0f;
    mBaseGauche = 0.0f;
    mBaseDroite = 0.0f;
    return 0;
}

void CChorus::Fin()
{
    mLfoVoix1.Fin();
    mLfoVoix2.Fin();
    mLfoVoix3.Fin();
    mLfoBase.Fin();
    delete[] mLigne;
    mLigne = nullptr;
}

int CChorus::setParametre(float mix, int voix, float profondeur, float puissance, float vitesse, float vitesseBase,
                          float largeur)
{
    mWetCible = mix;
    mDryCible = 1.0f - mix;
    mVoixSupplementaires = voix;
    mProfondeurCible = profondeur;
    // The exponent table of the sine LFOs covers [-1, 1].
    if (puissance > 1.0f)
        puissance = 1.0f;
    else if (!(puissance >= -1.0f))
        puissance = -1.0f;
    mPuissanceCible = puissance;
    mLfoVoix1.SetRate(vitesse, 0.0f);
    mLfoVoix2.SetRate(vitesse * 0.707106f, 0.0f);
    mLfoVoix3.SetRate(vitesse * 0.707106f * 0.5f, 0.0f);
    mLfoBase.SetRate(vitesseBase, 0.0f);
    // A width of 1 becomes 0.25, hence an amplitude of 12.5 ms in Traitement.
    mLargeur = largeur * 0.25f;
    return 0;
}

float CChorus::SortieFifo(float retardMs)
{
    const float d = retardMs * mEchParMs;
    const int i = static_cast<int>(d);
    const double f = static_cast<double>(d - static_cast<float>(i));
    // The mask also wraps negative positions, so 3 back from 0 gives 65533; this needs a
    // power-of-two length.
    const int j = (mIndexRecent - i) & mMasque;
    // The three weights sum to -1, so the tap comes out inverted. At f = 0 they are -0.5, -0.5 and
    // 0; near f = 1 they approach 0, -0.5 and -0.5, which matches the next whole delay, so a swept
    // tap doesn't jump there.
    const double a = -0.5 * (1.0 - f) * (1.0 - f);
    const double b = -0.5 * (1.0 + f) * (1.0 + f) + 1.5 * f * f;
    const double c = -0.5 * f * f;
    const double r = a * mLigne[j] + b * mLigne[(j - 1) & mMasque] + c * mLigne[(j - 2) & mMasque];
    return static_cast<float>(r);
}

void CChorus::Traitement(float* inL, float* inR, float* outL, float* outR, int n)
{
    // Judged once per call. Dry needs no test because it mirrors wet: both start at 0.5, their
    // targets sum to 1 and they share one coefficient.
    const bool stable = std::fabs(mWet - mWetCible) <= 0.0001f && std::fabs(mPuissance - mPuissanceCible) <= 0.0001f &&
                        std::fabs(mProfondeur - mProfondeurCible) <= 0.01f;
    if (stable)
    {
        mWet = mWetCible;
        mDry = mDryCible;
        mPuissance = mPuissanceCible;
        mProfondeur = mProfondeurCible;
    }
    const float c = mCoefGlissement;
    const float amplitude = 50.0f * mLargeur;
    for (int k = 0; k < n; ++k)
    {
        if (!stable)
        {
            mWet -= (mWet - mWetCible) * c;
            mDry -= (mDry - mDryCible) * c;
            mPuissance -= (mPuissance - mPuissanceCible) * c;
            mProfondeur -= (mProfondeur - mProfondeurCible) * c;
        }
        // Both inputs are read before either output is written, so processing in place works.
        const float gauche = inL[k];
        const float droite = inR[k];
        mLigne[mIndexEcriture] = SansDenormal((gauche + droite) * 0.5f);
        mIndexRecent = mIndexEcriture;
        mIndexEcriture = (mIndexEcriture + 1) & mMasque;

        float l = SortieFifo(mBaseGauche + mProfondeur * mFacteur1);
        float r = SortieFifo(mBaseDroite + mProfondeur * mFacteur1);
        if (mVoixSupplementaires != 0)
        {
            l += SortieFifo(mBaseGauche + mProfondeur * mFacteur2);
            r += SortieFifo(mBaseDroite + mProfondeur * mFacteur2);
            if (mVoixSupplementaires != 1)
            {
                l += SortieFifo(mBaseGauche + mProfondeur * mFacteur3);
                r += SortieFifo(mBaseDroite + mProfondeur * mFacteur3);
                mLfoVoix3.GestionLfo();
                mFacteur3 = mLfoVoix3.SortieLfoPuissance(mPuissance);
            }
            mLfoVoix2.GestionLfo();
            mFacteur2 = mLfoVoix2.SortieLfoPuissance(mPuissance);
        }
        mLfoVoix1.GestionLfo();
        mFacteur1 = mLfoVoix1.SortieLfoPuissance(mPuissance);

        outL[k] = gauche * mDry + l * mWet;
        outR[k] = droite * mDry + r * mWet;

        const float s = mLfoBase.GestionLfo();
        // The two bases add up to twice the amplitude: with 5 ms and s = 0.5 they are 7.5 and 2.5
        // ms.
        mBaseGauche = amplitude + s * amplitude;
        mBaseDroite = amplitude - s * amplitude;
    }
}

void CChorus::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    // Delays are held in ms, so 5 ms goes from 220.5 samples at 44100 Hz to 240 at 48000.
    mEchParMs = freqEch / 1000.0f;
    mCoefGlissement = CoefficientQuaranteMs(mEchParMs);
    mLfoVoix1.ChgtFreq(freqEch);
    mLfoVoix2.ChgtFreq(freqEch);
    mLfoVoix3.ChgtFreq(freqEch);
    mLfoBase.ChgtFreq(freqEch);
}
