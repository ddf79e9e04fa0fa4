/*
 * Takes single values from an input block, holds them and glides the output toward the held value
 * with a one-pole filter. Taking and releasing outputs counts the uses that switch the module on
 * and borrows the output block from the pool, so Init must have supplied the pool first.
 * GestionSample then does one block of work according to the state and mode set through
 * Parametrage. The held value, the smoothed value and the sample counter carry over from one block
 * to the next.
 */
#include "QuenvarLibAudio/Commun/CSample.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

#include <cmath>

namespace {

// Floor for the sampling rate, so that the period, which divides by it, stays finite and positive.
constexpr float kFrequenceMinimale = 0.000001f;
constexpr float kFrequenceMarquee = 250.0f; // above it the output is not declared block-wise

} // namespace

CSample::CSample() = default;

float CSample::CoefficientLissage() const
{
    // A time of 0 (or less) follows the held value at once.
    if (!(mTempsLissage > 0.0f))
        return 1.0f;
    // The time in ms times the rate in kHz is the time constant in samples. The start value of
    // 0.01 ms at 44100 Hz is 0.441 samples and gives about 0.90 per sample.
    return 1.0f - std::exp(-1.0f / (mTempsLissage * mFreqEch * 0.001f));
}

void CSample::Init(float freqEch, CBufferPoolAudio* pool)
{
    mPool = pool;
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch * 0.001f;
    mUnSurFreqEch = 1.0f / freqEch;
    mEntreeSignal = nullptr;
    mEntreeDeclenchement = nullptr;
    mEntreeModFrequence = nullptr;
    mCompteTotal = 0;
    mCompteSortie = 0;
    mActif = 0;
    mChange = 0;
    mEtat = kEtatArret;
    mFrequence = 1.0f;
    mFrequenceEffective = 1.0f;
    mTempsLissage = 0.01f;
    // Must follow the rate and the time set above, since both enter the coefficient.
    mCoefLissage = CoefficientLissage();
    mMode = 0;
    mValeurTenue = 0.0f;
    mSortieLissee = 0.0f;
    // One second in samples, the period that matches the start rate of 1 Hz.
    mPeriode = freqEch;
    mCompteur = 0.0f;
}

// The counter and held value keep running; the period is worked out again in the next free-running
// block.
void CSample::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch * 0.001f;
    mUnSurFreqEch = 1.0f / freqEch;
    mCoefLissage = CoefficientLissage();
}

// A code copies just its own fields, so a state change leaves the settings alone. A null record or
// another code changes nothing.
int CSample::Parametrage(const ParamSample* param, long code)
{
    if (param == nullptr)
        return 0;
    if (code == kCodeEtat)
    {
        mEtat = param->mEtat;
        mReserve = param->mReserve;
    }
    else if (code == kCodeReglages)
    {
        mFrequence = param->mFrequence;
        mTempsLissage = param->mTempsLissage;
        mMode = param->mMode;
        mCoefLissage = CoefficientLissage();
    }
    return 0;
}

void CSample::SetAdrBufferInput(long numero, Buffer_Audio* adr, long)
{
    switch (numero)
    {
    case kEntreeSignal: mEntreeSignal = adr; break;
    case kEntreeDeclenchement: mEntreeDeclenchement = adr; break;
    case kEntreeModFrequence: mEntreeModFrequence = adr; break;
    default: break;
    }
}

void CSample::LibereAdrInput(long numero, long)
{
    SetAdrBufferInput(numero, nullptr, 0);
}

Buffer_Audio* CSample::GetAdrOutput(long numero)
{
    PrendUtilisation(mCompteTotal, mActif);
    // Arms the single reset that GestionSample makes once the module has gone inactive.
    mChange = 1;
    if (numero != kSortie)
        return nullptr;
    QUENVAR_ASSERT(mPool != nullptr);
    // A newly taken block is silenced so that a reader finds zeros until GestionSample first
    // writes it.
    if (PrendSortie(mPool, mSortie, mCompteSortie))
        EffaceBloc(mSortie.data);
    return &mSortie;
}

void CSample::LibereAdrOutput(long numero, long)
{
    if (numero == kSortie && mPool != nullptr)
        RendSortie(mPool, mSortie, mCompteSortie);
    RendUtilisation(mCompteTotal, mActif);
}

void CSample::GestionSample()
{
    // 1. inactive
    if (mActif == 0)
    {
        if (mChange != 0)
        {
            mChange = 0;
            mValeurTenue = 0.0f;
            mSortieLissee = 0.0f;
        }
        return;
    }
    // 2. stopped or nothing to sample
    if (mEtat != kEtatMarche || mEntreeSignal == nullptr)
    {
        mValeurTenue = 0.0f;
        mSortieLissee = 0.0f;
        return;
    }
    // 3.
    mSortie.utilisation = mEntreeSignal->utilisation;
    const float* x = mEntreeSignal->data;
    const float coef = mCoefLissage;
    float y = mSortieLissee;

    if (mMode != 0)
    {
        // 4. triggered: a trigger block reading exactly 1 samples sample 0
        mCompteur = 0.0f;
        // Sample 0 alone decides for the block; otherwise the value taken earlier stays held.
        if (mEntreeDeclenchement != nullptr && mEntreeDeclenchement->data[0] == 1.0f)
            mValeurTenue = x[0];
        if (mCompteSortie > 0)
        {
            mSortie.utilisation = COMPLETE;
            float* sortie = mSortie.data;
            for (int i = 0; i < kTailleBloc; ++i)
            {
                // Moves y by the fraction coef of the distance left. From 0 toward 1 with 0.25,
                // the samples are 0.25, 0.4375, 0.578.
                y = SansDenormal(y - (y - mValeurTenue) * coef);
                sortie[i] = y;
            }
            mSortieLissee = y;
        }
        else
            mSortieLissee = 0.0f;
        return;
    }

    // 5. free-running
    if (mCompteSortie <= 0)
    {
        // With no reader the state is cleared, so the next use starts at 0 and waits a full period
        // for its first value.
        mCompteur = 0.0f;
        mValeurTenue = 0.0f;
        mSortieLissee = 0.0f;
        return;
    }
    float frequence = mFrequence;
    // One unit of modulation spans six octaves: 0.5 multiplies the rate by 8 and -0.5 divides it
    // by 8. It is read once per block.
    if (mEntreeModFrequence != nullptr && mEntreeModFrequence->data[0] != 0.0f)
        frequence = mFrequence * std::pow(64.0f, mEntreeModFrequence->data[0]);
    if (!(frequence >= kFrequenceMinimale)) // also NaN
        frequence = kFrequenceMinimale;
    mFrequenceEffective = frequence;
    mSortie.utilisation = frequence <= kFrequenceMarquee ? COMPLETE : NON_DECLAREE;
    mPeriode = mFreqEch / frequence;

    float* sortie = mSortie.data;
    // True when the next sampling instant lies beyond this block, so the counter can advance in
    // one step.
    if (mPeriode - static_cast<float>(kTailleBloc) > mCompteur)
    {
        mCompteur += static_cast<float>(kTailleBloc);
        for (int i = 0; i < kTailleBloc; ++i)
        {
            y = SansDenormal(y - (y - mValeurTenue) * coef);
            sortie[i] = y;
        }
    }
    else
    {
        for (int i = 0; i < kTailleBloc; ++i)
        {
            mCompteur += 1.0f;
            if (mCompteur >= mPeriode)
            {
                // Subtracting the period keeps the fraction. With a period of 100.5 the first
                // value comes at count 101 and leaves 0.5, so the next comes 100 samples later and
                // the average is exact.
                mCompteur -= mPeriode;
                mValeurTenue = x[i];
            }
            y = SansDenormal(y - (y - mValeurTenue) * coef);
            sortie[i] = y;
        }
    }
    // 6.
    mSortieLissee = y;
}
