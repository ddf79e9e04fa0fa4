/*
 * Generates noise from one integer generator, optionally through a pink filter, and scales it by
 * the product of the amplitude inputs. GetAdrOutput and LibereAdrOutput count the users of each
 * output; GestionNoise, called once per block, updates the level and fills the outputs in use.
 * Both outputs share the generator state and the filter memory.
 */
#include "QuenvarLibAudio/Commun/CNoise.h"

namespace {

// 2^-31, which brings a signed 32-bit state into -1..1.
constexpr float kDeuxMoins31 = 4.656612873077393e-10f;

} // namespace

CNoise::CNoise()
{
    mSortieBruit.Vide();
    mSortieRose.Vide();
}

void CNoise::Init(CBufferPoolAudio* pool)
{
    // Blocks still connected are silenced here, before the counts that identify them are reset.
    if (mCompteBruit > 0 && mSortieBruit.data != nullptr)
        EffaceBloc(mSortieBruit.data);
    if (mCompteRose > 0 && mSortieRose.data != nullptr)
        EffaceBloc(mSortieRose.data);
    mPool = pool;
    mSortieBruit.utilisation = COMPLETE;
    mCompteBruit = mCompteRose = mNbUtilisateurs = 0;
    mActif = 0;
    mType = 0;
    // A fixed seed: the same sequence starts again after each Init.
    mEtat = 10000000;
    for (float& b : mB)
        b = 0.0f;
    mNiveau = 1.0f;
    mAMGlobal.Vide();
    for (ListeAM& l : mAMVoies)
        l.Vide();
}

Buffer_Audio* CNoise::GetAdrOutput(int n)
{
    // Counted even for an unknown output number that returns null, so each request needs its
    // matching release.
    ++mNbUtilisateurs;
    mActif = 1;
    if (n == kSortieBruit)
    {
        PrendSortie(mPool, mSortieBruit, mCompteBruit);
        return &mSortieBruit;
    }
    if (n == kSortieRose)
    {
        PrendSortie(mPool, mSortieRose, mCompteRose);
        mSortieRose.utilisation = COMPLETE;
        // The block is cleared at each new connection, including when another user already reads
        // it.
        EffaceBloc(mSortieRose.data);
        return &mSortieRose;
    }
    return nullptr;
}

int CNoise::LibereAdrOutput(int n)
{
    if (n == kSortieBruit)
        RendSortie(mPool, mSortieBruit, mCompteBruit);
    else if (n == kSortieRose)
        RendSortie(mPool, mSortieRose, mCompteRose);
    if (mNbUtilisateurs > 0)
        --mNbUtilisateurs;
    if (mNbUtilisateurs == 0)
        mActif = 0;
    return mNbUtilisateurs;
}

// A negative voice selects the global list; 32 or more gives null, which makes the setters do
// nothing and the connection return 1.
CNoise::ListeAM* CNoise::ListeModifiable(int voie)
{
    if (voie < 0)
        return &mAMGlobal;
    return voie < kNbVoies ? &mAMVoies[voie] : nullptr;
}

const CNoise::ListeAM* CNoise::Liste(int voie) const
{
    return const_cast<CNoise*>(this)->ListeModifiable(voie);
}

int CNoise::SetAdrBufferInputModulationAM(Buffer_Audio* in, int code, int voie)
{
    ListeAM* l = ListeModifiable(voie);
    return l != nullptr ? l->Ajoute(in, code) : 1;
}

void CNoise::SetAmountAM(int code, float amount, int voie)
{
    if (ListeAM* l = ListeModifiable(voie))
        if (SEntreeModulation* e = l->Cherche(code))
            e->mAmount = amount;
}

void CNoise::LibereAdrInputModulationAM(int code, int voie)
{
    if (ListeAM* l = ListeModifiable(voie))
        l->RetireToutes(code);
}

// Seven-term pink filter (Kellet's refined method).
inline float CNoise::Rose(float x)
{
    mB[0] = 0.99886f * mB[0] + 0.0555179f * x;
    mB[1] = 0.99332f * mB[1] + 0.0750759f * x;
    mB[2] = 0.969f * mB[2] + 0.153852f * x;
    mB[3] = 0.8665f * mB[3] + 0.3104856f * x;
    mB[4] = 0.55f * mB[4] + 0.5329522f * x;
    mB[5] = -0.7616f * mB[5] - 0.016898f * x;
    const float y = (mB[5] + (mB[0] + mB[1] + mB[2] + mB[3] + mB[4]) + mB[6] + 0.5362f * x) * 0.25f;
    // Updated after y is formed, because this term must carry the previous sample's input.
    mB[6] = 0.115926f * x;
    return y;
}

void CNoise::GestionNoise(int voie)
{
    // No input leaves the level at 1, while an input without a buffer makes it 0. Inputs of 0.5
    // and 0.8 with amounts of 1 give 0.4. The level is updated even when no output is in use.
    float r = 1.0f;
    for (const SEntreeModulation& e : mAMGlobal)
        r *= (e.mAdr != nullptr && e.mAdr->data != nullptr) ? e.mAdr->data[0] * e.mAmount : 0.0f;
    if (voie >= 0 && voie < kNbVoies)
        for (const SEntreeModulation& e : mAMVoies[voie])
            r *= (e.mAdr != nullptr && e.mAdr->data != nullptr) ? e.mAdr->data[0] * e.mAmount : 0.0f;
    mNiveau = r;

    if (!mActif)
        return;
    if (mCompteBruit > 0)
    {
        float* sortie = mSortieBruit.data;
        for (int j = 0; j < kTailleBloc; ++j)
        {
            // The product is taken unsigned so that it wraps; signed overflow would be undefined.
            mEtat = static_cast<int32_t>(static_cast<uint32_t>(mEtat) * 196314165u + 907633515u);
            const float x = static_cast<float>(mEtat) * kDeuxMoins31;
            sortie[j] = (mType == 0 ? x : Rose(x)) * r;
        }
    }
    if (mCompteRose > 0)
    {
        float* sortie = mSortieRose.data;
        for (int j = 0; j < kTailleBloc; ++j)
        {
            // Continues from the state left by the loop above, so with both outputs connected they
            // carry different samples.
            mEtat = static_cast<int32_t>(static_cast<uint32_t>(mEtat) * 196314165u + 907633515u);
            sortie[j] = Rose(static_cast<float>(mEtat) * kDeuxMoins31) * r;
        }
    }
}
