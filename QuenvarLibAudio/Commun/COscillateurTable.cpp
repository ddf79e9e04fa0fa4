/*
 * Fills one output block per Synthese() call, from a stored waveform or from noise. The setters
 * and connections only store values; Synthese() turns them, once per block, into a modulated
 * target, a glided frequency and a drifted frequency F, and F then decides how the table is read.
 * It does nothing until GetAdrOutput() has marked the output as used and Actif() has started the
 * oscillator. Phase, glide, drift and noise state carry over from block to block until Init()
 * resets them.
 */
#include "QuenvarLibAudio/Commun/COscillateurTable.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/NoyauCosinus.h"
#include "QuenvarLibAudio/Commun/NoyauxAvx2.h"
#include "QuenvarLibAudio/Commun/TableOscillateurVN.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <cmath>

namespace {

constexpr float kDemiPi = 1.5707963f;
constexpr float kTaille = static_cast<float>(kTailleOndeVN);

} // namespace

COscillateurTable::COscillateurTable()
{
    mSortie.Vide();
}

int COscillateurTable::Init(int oscillateur, CBufferPoolAudio* pool)
{
    if (mCompte > 0 && mSortie.data != nullptr)
        EffaceBloc(mSortie.data);
    mPool = pool;
    mOscillateur = oscillateur;
    mEtat = kEtatArret;
    mFrequence = mCibleModulee = mFrequenceLissee = 100.0f;
    mCoefGlissement = CoefficientGlissement(1.0f, static_cast<float>(kTailleBloc));
    mLargeur = 0.1f;
    mDetune = 1.0f;
    mPhase = 0.0f;
    mIncrement = kTaille * 100.0f / mFreqEch;
    mTotalFM = mTotalPWM = 0.0f;
    mFM.Vide();
    mPWM.Vide();
    // The oscillator number sets where the chaotic sequence starts: 1 gives 0.1, 3 gives 0.3.
    // Number 0 gives 0, which the map would repeat for ever; the lower bound in Synthese() lifts
    // it off.
    mChaos = 0.1 * oscillateur;
    mDerive = 0.0f;
    mProfondeurDerive = 0.1f;
    mCoefDerive = 2e-6f;
    mBruit = 10000000;
    mCompte = 0;
    mActif = 0;
    return 0;
}

void COscillateurTable::ChgtFreq()
{
    // The 1 ms glide keeps its time constant at the new rate.
    mCoefGlissement = CoefficientGlissement(1.0f, static_cast<float>(kTailleBloc));
}

void COscillateurTable::Actif(int etat)
{
    // A start from the stopped state jumps the glide to the set frequency, so the first block does
    // not slide from the pitch held before. A repeated start leaves a running glide alone.
    if (etat == kEtatMarche && mEtat == kEtatArret)
    {
        mFrequenceLissee = mCibleModulee = mFrequence;
        if (mCompte > 0)
            EffaceBloc(mSortie.data);
    }
    mEtat = etat;
}

void COscillateurTable::Bruit(float profondeur, float coefficient)
{
    mProfondeurDerive = profondeur;
    mCoefDerive = coefficient;
}

void COscillateurTable::SetAmountFM(int code, float amount)
{
    if (SEntreeModulation* e = mFM.Cherche(code))
        e->mAmount = amount;
}

void COscillateurTable::SetAmountPWM(int code, float amount)
{
    // Sets every entry with this code and stores half the amount: 1.0 is kept as 0.5. An unknown
    // code changes nothing.
    for (SEntreeModulation& e : mPWM)
        if (e.mCode == code)
            e.mAmount = amount * 0.5f;
}

Buffer_Audio* COscillateurTable::GetAdrOutput()
{
    PrendSortie(mPool, mSortie, mCompte);
    mActif = 1;
    return &mSortie;
}

int COscillateurTable::LibereAdrOutput()
{
    RendSortie(mPool, mSortie, mCompte);
    if (mCompte == 0)
        mActif = 0;
    return mCompte;
}

int COscillateurTable::OndePourLargeur(float largeur)
{
    if (!(largeur > 0.0f)) // also NaN
        return 0;
    if (largeur > 1.0f)
        largeur = 1.0f;
    // The product is cut, not rounded: 0.1 gives 9 (from 9.5) and 0.5 gives 47. Only a width of 1
    // or more reaches 95, the noise.
    return static_cast<int>(largeur * 95.0f);
}

void COscillateurTable::Synthese()
{
    if (!mActif || mEtat != kEtatMarche)
        return;

    // Block-rate modulation: sample 0 of every source.
    float fm = 0.0f;
    for (const SEntreeModulation& e : mFM)
        if (e.mAdr != nullptr && e.mAdr->data != nullptr)
            fm += e.mAmount * e.mAdr->data[0];
    float pwm = 0.0f;
    for (const SEntreeModulation& e : mPWM)
        if (e.mAdr != nullptr && e.mAdr->data != nullptr)
            pwm += e.mAmount * e.mAdr->data[0];
    mTotalFM = fm;
    mTotalPWM = pwm; // summed, moves nothing

    // mFrequence already contains the detune factor applied by SetFreq(). A zero sum skips the
    // conversion, so an unmodulated pitch stays exact.
    mCibleModulee = fm == 0.0f ? mFrequence : mFrequence * RapportDemiTonOscillateur(fm);
    mFrequenceLissee -= mCoefGlissement * (mFrequenceLissee - mCibleModulee);
    mFrequenceLissee = SansDenormal(mFrequenceLissee, 1e-15f); // a glide toward 0 Hz must not end in subnormals

    // One step of the logistic map: 0.1 gives 0.36, so the drift is pulled toward 1 - 0.72 = 0.28.
    // The bounds keep the sequence alive, since 1 maps to 0 and 0 to itself; 0.5 would give 1 and
    // is held at 0.999999.
    double c = 4.0 * mChaos * (1.0 - mChaos);
    if (c < 1e-7)
        c = 1e-6;
    if (c > 0.9999999)
        c = 0.999999;
    mChaos = c;
    mDerive -= mCoefDerive * (mDerive - static_cast<float>(1.0 - 2.0 * c));
    const float F = (1.0f + mProfondeurDerive * mDerive) * mFrequenceLissee;

    float* sortie = mSortie.data;
    const int onde = OndePourLargeur(mLargeur);
    // Noise leaves before the phase is touched, so a later return to a stored wave resumes at the
    // old position. Glide and drift have already advanced.
    if (onde == kOndeBruit)
    {
        for (int j = 0; j < kTailleBloc; ++j)
        {
            // The product is taken unsigned because it is meant to wrap, and signed overflow would
            // be undefined. The scale is 2^-31 x 0.6, so samples stay within -0.6 and 0.6.
            mBruit = static_cast<int32_t>(static_cast<uint32_t>(mBruit) * 196314165u + 907633518u);
            sortie[j] = static_cast<float>(mBruit) * 4.656612873077393e-10f * 0.6f;
        }
        return;
    }

    const float* W = _sTableOscillateurVN + onde * kTailleOndeVN;
    mIncrement = kTaille * F / mFreqEch;
    float phase = mPhase;
    const float increment = mIncrement;

    // The phase runs downward, so the wave is read from its end to its start. Adding whole turns
    // covers steps longer than the table: -130 needs 2 turns and becomes 126.
    auto Avance = [&phase, increment]() {
        phase -= increment;
        if (phase < 0.0f)
            phase += kTaille * std::ceil(-phase / kTaille);
        if (!(phase < kTaille) || !(phase >= 0.0f)) // rounding at 128, or a runaway frequency
            phase = 0.0f;
    };

    if (F >= 258.0f)
    {
        // Quadratic B-spline over every m-th sample of the wave.
        const int m = F < 344.0f ? 1 : (F < 688.0f ? 2 : 4);
        // The thinning step m grows with F. With m = 4 and phase 126, t is 31.5, so samples 124, 0
        // and 4 are weighted 0.125, 0.75 and 0.125. The weights sum to 1 for any t, and the masks
        // need a power-of-two table length.
        const float unSurM = 1.0f / static_cast<float>(m);
        for (int j = 0; j < kTailleBloc; ++j)
        {
            Avance();
            float t = phase * unSurM;
            const int i = static_cast<int>(t);
            const int u = m * i;
            t -= static_cast<float>(i);
            const int v = (u + m) & (kTailleOndeVN - 1);
            const int v2 = (v + m) & (kTailleOndeVN - 1);
            sortie[j] = 0.5f * (1.0f - t) * (1.0f - t) * W[u] + (0.5f + t - t * t) * W[v] + 0.5f * t * t * W[v2];
        }
    }
    else
    {
        // cos^2 cross-fade between neighbours; below 128 Hz a steep edge stays steep.
        // The positions first, then the cosines of the whole block (independent of one
        // another), then the cross-fades.
        const bool garderFronts = F < 128.0f;
        int index[kTailleBloc];
        alignas(32) double poids[kTailleBloc];
        for (int j = 0; j < kTailleBloc; ++j)
        {
            Avance();
            const int o = static_cast<int>(phase);
            const int o2 = (o + 1) & (kTailleOndeVN - 1);
            float t = phase - static_cast<float>(o);
            // Between two samples more than 0.8 apart, the middle of the fade is skipped: t = 0.4
            // becomes 0.1, which keeps about 98% of the nearer sample, and the jump to the other
            // side falls at t = 0.5.
            if (garderFronts && std::fabs(W[o] - W[o2]) > 0.8f && t > 0.1f && t < 0.9f)
                t = t > 0.5f ? 0.9f : 0.1f;
            index[j] = o;
            // Holds the angle for now; CosinusCarres() replaces it in place with the weight of
            // W[o].
            poids[j] = static_cast<double>(t * kDemiPi);
        }
        if (noyaux_avx2::Disponibles())
            noyaux_avx2::CosinusCarres(poids, kTailleBloc);
        else
            noyau_cosinus::CosinusCarres<noyau_cosinus::V2>(poids, kTailleBloc);
        // poids[j] is now cos^2, and sin^2 = 1 - cos^2.
        for (int j = 0; j < kTailleBloc; ++j)
        {
            const int o = index[j];
            const int o2 = (o + 1) & (kTailleOndeVN - 1);
            const double c2 = poids[j];
            sortie[j] = static_cast<float>(W[o] * c2 + W[o2] * (1.0 - c2));
        }
    }
    mPhase = phase;
}
