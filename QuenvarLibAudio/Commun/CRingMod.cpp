/*
 * Multiplies the input by a carrier and blends the product with the dry signal, one block per
 * GestionRingMod() call. Each call derives the frequency and the depth target from the settings
 * and from sample 0 of the modulation inputs, then glides the depth and writes the block. An
 * external carrier replaces the internal sine when one is connected. Init() must come first, since
 * it supplies the pool and the sine table, and work starts once an output is taken and the state
 * is set to running.
 */
#include "QuenvarLibAudio/Commun/CRingMod.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <cmath>

CRingMod::CRingMod() = default;

void CRingMod::Coefficients()
{
    mUnSurFreqEch = 1.0f / mFreqEch;
    // Share of the remaining distance the depth covers in each block: about 0.9995 at 44100 Hz and
    // 0.97 at 96000 Hz, so the target is nearly reached in one block.
    mCoefGlissement = 1.0f - std::exp(-1.0f / (0.03f * mFreqEch * 0.0001f));
}

int CRingMod::Init(float freqEch, CBufferPoolAudio* pool)
{
    mPool = pool;
    mFreqEch = freqEch;
    Coefficients();
    mEntreeAudio = nullptr;
    mEntreeModFrequence = nullptr;
    mEntreeModProfondeur = nullptr;
    mEntreePorteuse = nullptr;
    mCompteTotal = 0;
    mCompteSortie = 0;
    mActif = 0;
    mEtat = kEtatArret;
    mTable = mTableSinus;
    mTailleTable = mTailleTableSinus;
    mPhase = 0.0f;
    mIncrement = 0.0f;
    mFrequence = 100.0f;
    mFrequenceCourante = 100.0f;
    mAmountSinus = 1.0f;
    mAmountFM = 1.0f;
    mAmountProfondeur = 1.0f;
    mProfondeurCible = 1.0f;
    mProfondeurPrecedente = 1.0f;
    return 0;
}

void CRingMod::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    Coefficients();
}

void CRingMod::SetAdrBufferInput(long numero, Buffer_Audio* adr)
{
    switch (numero)
    {
    case kEntreeAudio: mEntreeAudio = adr; break;
    case kEntreeModFrequence: mEntreeModFrequence = adr; break;
    case kEntreeModProfondeur: mEntreeModProfondeur = adr; break;
    case kEntreePorteuse: mEntreePorteuse = adr; break;
    default: break;
    }
}

void CRingMod::LibereAdrInput(long numero)
{
    SetAdrBufferInput(numero, nullptr);
}

Buffer_Audio* CRingMod::GetAdrOutput(long numero)
{
    // The use is counted before the number is checked, so each call needs a matching
    // LibereAdrOutput(), even one that returned null.
    PrendUtilisation(mCompteTotal, mActif);
    if (numero != kSortie)
        return nullptr;
    QUENVAR_ASSERT(mPool != nullptr);
    if (PrendSortie(mPool, mSortie, mCompteSortie))
        EffaceBloc(mSortie.data);
    return &mSortie;
}

void CRingMod::LibereAdrOutput(long numero)
{
    if (numero == kSortie && mPool != nullptr)
        RendSortie(mPool, mSortie, mCompteSortie);
    RendUtilisation(mCompteTotal, mActif);
}

void CRingMod::GestionRingMod()
{
    if (mActif == 0 || mEtat != kEtatMarche || mTable == nullptr)
        return;

    // 1. working frequency, at most 5000 Hz and at least 0.01 Hz
    float frequence = mFrequence;
    if (mEntreeModFrequence != nullptr)
    {
        // The exponent spans six octaves per unit: 100 Hz with u = 0.5 becomes 800 Hz.
        const float u = mEntreeModFrequence->data[0] * mAmountFM;
        if (u != 0.0f)
            frequence = mFrequence * std::pow(64.0f, u);
    }
    // Written as a negated test so that NaN also ends at 5000 Hz.
    if (!(frequence <= 5000.0f))
        frequence = 5000.0f;
    if (frequence < 0.01f)
        frequence = 0.01f;
    mFrequenceCourante = frequence;

    // 2. depth target, in [0, 1]
    float cible = mAmountSinus;
    if (mEntreeModProfondeur != nullptr)
    {
        // The added 0.01 lets modulation open a depth set to 0: u = 1 gives 0.01 x 100 = 1. With u
        // = 0 the set depth is used without it.
        const float u = mEntreeModProfondeur->data[0] * mAmountProfondeur;
        if (u != 0.0f)
            cible = (0.01f + mAmountSinus) * std::pow(10.0f, 2.0f * u);
    }
    if (!(cible >= 0.0f))
        cible = 0.0f;
    if (cible > 1.0f)
        cible = 1.0f;
    mProfondeurCible = SansDenormal(cible);

    // 3. oscillator step
    mIncrement = static_cast<float>(mTailleTable) * frequence * mUnSurFreqEch;

    // 4. nothing to write
    if (mCompteSortie <= 0 || mEntreeAudio == nullptr)
        return;

    // 5. depth for this block
    float d = mProfondeurPrecedente;
    // Closer than 0.0001 the depth takes the target itself, which ends the glide exactly.
    if (std::fabs(d - mProfondeurCible) < 0.0001f)
        d = mProfondeurCible;
    else
        d = SansDenormal(d - (d - mProfondeurCible) * mCoefGlissement);

    // 6. the block
    const float* x = mEntreeAudio->data;
    float* y = mSortie.data;
    const float sec = 1.0f - d;
    // With an external carrier the internal phase does not advance; it continues from its old
    // place once the carrier is removed.
    if (mEntreePorteuse != nullptr)
    {
        const float* porteuse = mEntreePorteuse->data;
        for (int i = 0; i < kTailleBloc; ++i)
            y[i] = d * porteuse[i] * x[i] + sec * x[i];
    }
    else
    {
        const float taille = static_cast<float>(mTailleTable);
        const float dernier = taille - 1.0f;
        float phase = mPhase;
        for (int i = 0; i < kTailleBloc; ++i)
        {
            phase += mIncrement;
            // Positions past the last index wrap to between -1 and 0, so with a table of 1024
            // steps 1023.4 becomes -0.6. The fmod is reached only when the step exceeds the table
            // length, that is, when the frequency is above the sample rate.
            if (phase > dernier)
            {
                phase -= taille;
                if (phase > dernier)
                    phase = std::fmod(phase, taille);
                if (phase > dernier)
                    phase -= taille;
            }
            if (!(phase > -1.0f && phase <= dernier)) // not finite
                phase = 0.0f;
            const float s = LectureSinus(phase);
            y[i] = s * d * x[i] + sec * x[i];
        }
        mPhase = phase;
    }

    // 7. held for the next block
    mProfondeurPrecedente = d;
}
