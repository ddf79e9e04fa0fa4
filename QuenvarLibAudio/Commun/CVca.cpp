/*
 * Turns one or two audio inputs into an amplified block per call, scaled by modulation sources and
 * a gliding level. GestionVca first has TraitBufferModulation merge the sources into one gain per
 * sample in the caller's work area, then removes DC from the input mix, applies both gains and
 * feeds the low-pass of output 2. Connections are counted: the module is on while it has at least
 * one input and one output user. Init must come before the other calls, and SetActif must put the
 * module in kEtatMarche before GestionVca computes anything.
 */
#include "QuenvarLibAudio/Commun/CVca.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"

#include <cmath>

namespace {

// Factor of a decibel-mode source: a x v from 0 to 1 spans -160 dB to 0 dB.
inline float FacteurDecibel(float av)
{
    // av = 0.5 gives 10^-4, or -80 dB; av = 0 still gives 10^-8, not an exact zero.
    return std::pow(10.0f, 8.0f * av - 8.0f);
}

} // namespace

CVca::CVca() = default;

int CVca::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    mType = 0;
    mEntree1 = nullptr;
    mEntree2 = nullptr;
    // A block still in use is silenced before its user count is dropped.
    if (mUtilisateursSortie1 > 0 && mSortie1.data != nullptr)
        EffaceBloc(mSortie1.data);
    if (mUtilisateursSortie2 > 0 && mSortie2.data != nullptr)
        EffaceBloc(mSortie2.data);
    mUtilisateursSortie1 = 0;
    mUtilisateursSortie2 = 0;
    mAmountIn1 = 1.0f;
    mAmountIn2 = 1.0f;
    mEstimationDC = 0.0f;
    mSortie1Precedente = 0.0f;
    mEtatPasseBas = 0.0f;
    CoefficientsFiltres();
    mModulation.Vide();
    mEtatLissageModulation = 0.0f;
    mEtat = kEtatArret;
    mOn = 0;
    mArretEnAttente = 0;
    mNbEntrees = 0;
    mUtilisateurs = 0;
    mEntree1Active = mEntree2Active = 0;
    ChgtFreq();
    mNiveau = 1.0f;
    mNiveauCible = 1.0f;
    return 0;
}

// At 48 kHz the low-pass feedback term is 1 - 120 = -119 and its gain 1/121, which gives unity
// gain at DC. The DC pole is 10^(-61.2/48000), about 0.99707, so the estimate moves 0.29 % of the
// way per sample. mFreqEch must already hold the new rate.
void CVca::CoefficientsFiltres()
{
    mRetourPasseBas = 1.0f - mFreqEch / 400.0f;
    mGainPasseBas = 1.0f / (2.0f - mRetourPasseBas);
    mPoleDC = std::pow(10.0f, -61.2f / mFreqEch);
    mGainDC = 1.0f - mPoleDC;
}

void CVca::ChgtFreq()
{
    // The level glide advances once per block and the modulation glide once per sample, hence 32
    // and 1.
    mCoefLissageNiveau = CoefficientGlissement(5.0f, 32.0f);
    mCoefLissageModulation = CoefficientGlissement(5.0f, 1.0f);
    // The DC removal and the output-2 low-pass keep their corner frequencies at the new rate.
    CoefficientsFiltres();
}

void CVca::Fin() {}

void CVca::SetAdrBufferInput(int input, Buffer_Audio* source)
{
    if (input == kEntree1)
        mEntree1 = source;
    else if (input == kEntree2)
        mEntree2 = source;
    else
        return;
    // Each accepted call counts, even on an input already connected, so each needs its own
    // LibereAdrInput.
    ++mNbEntrees;
    if (mUtilisateurs > 0)
    {
        mOn = 1;
        // Armed at the start, so that the first block after a stop clears the outputs once.
        mArretEnAttente = 1;
    }
}

void CVca::LibereAdrInput(long input)
{
    if (input == kEntree1)
        mEntree1 = nullptr;
    else if (input == kEntree2)
        mEntree2 = nullptr;
    else
        return;
    if (mNbEntrees > 0)
        --mNbEntrees;
    // mArretEnAttente stays set, which keeps OnOff true until GestionVca has done that clearing.
    if (mNbEntrees == 0)
        mOn = 0;
}

Buffer_Audio* CVca::GetAdrOutput(long output)
{
    Buffer_Audio* sortie;
    if (output == kSortie1)
    {
        if (PrendSortie(mPool, mSortie1, mUtilisateursSortie1))
            EffaceBloc(mSortie1.data);
        sortie = &mSortie1;
    }
    else if (output == kSortie2)
    {
        if (PrendSortie(mPool, mSortie2, mUtilisateursSortie2))
            EffaceBloc(mSortie2.data);
        sortie = &mSortie2;
    }
    else
        return nullptr;
    ++mUtilisateurs;
    if (mNbEntrees > 0)
    {
        mOn = 1;
        mArretEnAttente = 1;
    }
    return sortie;
}

void CVca::LibereAdrOutput(long output)
{
    if (output == kSortie1)
    {
        // An unmatched release leaves here, before it can lower the common count and stop the
        // module for another reader.
        if (mUtilisateursSortie1 <= 0)
            return;
        RendSortie(mPool, mSortie1, mUtilisateursSortie1);
    }
    else if (output == kSortie2)
    {
        if (mUtilisateursSortie2 <= 0)
            return;
        RendSortie(mPool, mSortie2, mUtilisateursSortie2);
    }
    else
        return;
    if (mUtilisateurs > 0)
        --mUtilisateurs;
    if (mUtilisateurs == 0)
        mOn = 0;
}

// Modulation sources are not counted as inputs, so they cannot switch the module on by themselves.
int CVca::SetAdrModulation(Buffer_Audio* source, int id)
{
    return mModulation.Ajoute(source, id);
}

void CVca::set_AmountAm(int id, float amount, int decibel)
{
    for (SEntreeModulationVca& e : mModulation)
        if (e.mCode == id)
        {
            e.mAmount = amount;
            e.mDecibel = decibel;
        }
}

// Sources take three paths: those with calcul at 1 add to a factor around 1, MINIMALE ones give
// one value per block, and the others one value per sample. The first two are read at sample 0
// only, so their product is glided across the block to avoid steps.
void CVca::TraitBufferModulation(float* work)
{
    float* m = work;
    mBlocModulation = m;
    float somme = 0.0f;
    float produit = 1.0f;
    bool minimale = false;
    bool parBloc = false;
    bool ecrit = false;
    const bool multiplie = mType == 4;
    for (const SEntreeModulationVca& e : mModulation)
    {
        const Buffer_Audio* source = e.mAdr;
        const float* v = source->data;
        const float a = e.mAmount;
        if (source->calcul == 1)
        {
            somme += (v[0] - source->bas) * (source->haut - source->bas) * a;
            parBloc = true;
        }
        else if (source->utilisation == MINIMALE)
        {
            const float g = e.mDecibel ? FacteurDecibel(a * v[0]) : a * v[0];
            // The first source replaces the initial 1 instead of joining it. Gains of 0.5 and 0.4
            // then make 0.2 for type 4 and 0.9 for the other types.
            if (!minimale)
                produit = g;
            else if (multiplie)
                produit *= g;
            else
                produit += g;
            minimale = true;
            parBloc = true;
        }
        else
        {
            for (int j = 0; j < kTailleBloc; ++j)
            {
                const float g = e.mDecibel ? FacteurDecibel(a * v[j]) : a * v[j];
                if (!ecrit)
                    m[j] = g;
                else if (multiplie)
                    m[j] *= g;
                else
                    m[j] += g;
            }
            ecrit = true;
        }
    }

    if (parBloc)
    {
        float f = 1.0f + somme;
        if (minimale)
            f *= produit;
        // The glide toward f.
        float lisse[kTailleBloc];
        const float s = GlisseBloc(mEtatLissageModulation, f, mCoefLissageModulation, lisse);
        if (ecrit)
            for (int j = 0; j < kTailleBloc; ++j)
                m[j] *= lisse[j];
        else
            for (int j = 0; j < kTailleBloc; ++j)
                m[j] = lisse[j];
        mEtatLissageModulation = s;
    }
    else if (!ecrit)
        for (int j = 0; j < kTailleBloc; ++j)
            m[j] = 1.0f;
}

void CVca::GestionVca(float* work)
{
    if (!mOn)
    {
        if (mArretEnAttente)
        {
            // Done once per stop; later idle blocks cost only the test.
            mArretEnAttente = 0;
            if (mUtilisateursSortie1 > 0)
                EffaceBloc(mSortie1.data);
            if (mUtilisateursSortie2 > 0)
                EffaceBloc(mSortie2.data);
            mEtatLissageModulation = 0.0f;
            mEstimationDC = 0.0f;
            mSortie1Precedente = 0.0f;
        }
        return;
    }
    if (mEtat != kEtatMarche)
        return;

    TraitBufferModulation(work);
    const float* m = mBlocModulation;

    // The level takes one step per block and is constant inside it. The floor below lets a fade
    // toward 0 end at exactly 0.
    mNiveau -= (mNiveau - mNiveauCible) * mCoefLissageNiveau;
    if (mNiveau < 0.00000001f)
        mNiveau = 0.0f;

    mEntree1Active = mEntree1 != nullptr && mAmountIn1 != 0.0f;
    mEntree2Active = mEntree2 != nullptr && mAmountIn2 != 0.0f;
    float* out1 = mUtilisateursSortie1 > 0 ? mSortie1.data : nullptr;

    if (mEntree1Active)
    {
        const float* in1 = mEntree1->data;
        const float* in2 = mEntree2Active ? mEntree2->data : nullptr;
        const float a1 = mAmountIn1;
        const float a2 = mAmountIn2;
        const float B = mPoleDC;
        const float unMoinsB = mGainDC;
        const float niveau = mNiveau;
        float* out2 = mUtilisateursSortie2 > 0 ? mSortie2.data : nullptr;
        const float G = mGainPasseBas;
        const float GA = mGainPasseBas * mRetourPasseBas;
        float D = mEstimationDC;
        float z = mEtatPasseBas;
        float yPrec = mSortie1Precedente;
        for (int i = 0; i < kTailleBloc; ++i)
        {
            float x = a1 * in1[i];
            if (in2 != nullptr)
                x += a2 * in2[i];
            // The estimate is taken before the gains, so modulation does not disturb it. A
            // constant input draws D to its own value, and the output fades to 0.
            D = D * B + x * unMoinsB;
            const float y = (x - D) * m[i] * niveau;
            if (out1 != nullptr)
                out1[i] = y;
            if (out2 != nullptr)
            {
                z = G * (y + yPrec) - GA * z;
                out2[i] = z;
                yPrec = y;
            }
        }
        mEstimationDC = D;
        mEtatPasseBas = z;
        mSortie1Precedente = yPrec;
    }
    else if (mEntree2Active)
    {
        // Input 2 alone takes a shorter path, with its amount and the modulation as the only
        // gains.
        if (out1 != nullptr)
        {
            const float* in2 = mEntree2->data;
            const float a2 = mAmountIn2;
            for (int i = 0; i < kTailleBloc; ++i)
                out1[i] = in2[i] * a2 * m[i];
        }
    }
    else if (out1 != nullptr)
        EffaceBloc(out1);

    // Recursive states decay toward zero in silence; this keeps them from lingering as slow
    // denormal numbers.
    EcraseEtat(mEstimationDC);
    EcraseEtat(mEtatPasseBas);
    EcraseEtat(mSortie1Precedente);
    EcraseEtat(mEtatLissageModulation);
}
