/*
 * Splits one input block between a left and a right output according to a position that glides
 * from block to block. Mixage() does the work: it clears the outputs in use, sums the modulation
 * into the position, glides, then writes both sides. The outputs are counted by their Get and
 * Libere calls, and a side without users is neither cleared nor written.
 */
#include "QuenvarLibAudio/Commun/CPanoramic.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"

CPanoramic::CPanoramic() = default;

CPanoramic::~CPanoramic() = default;

void CPanoramic::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    mUtilisateursGauche = 0;
    mUtilisateursDroite = 0;
    mEntree = nullptr;
    mEntreeConnectee = 0;
    mModulation.Vide();
    mPosition = mPositionUtilisee = mPositionLissee = 0.5f;
    ChgtFreq();
}

void CPanoramic::ChgtFreq()
{
    mCoefLissage = CoefficientGlissement(5.0f, 32.0f);
}

void CPanoramic::Fin() {}

void CPanoramic::SetAdrBufferInput(Buffer_Audio* source)
{
    mEntree = source;
    mEntreeConnectee = 1;
    mAmountEntree = 0.0f;
}

void CPanoramic::LibereAdrBufferInput()
{
    mEntree = nullptr;
    mEntreeConnectee = 0;
}

void CPanoramic::SetAmountMod(int id, float amount)
{
    for (SEntreeModulation& e : mModulation)
        if (e.mCode == id)
            e.mAmount = amount;
}

Buffer_Audio* CPanoramic::GetAdrOutputLeft()
{
    // When PrendSortie() returns true the block is cleared, so a reader that comes before the next
    // Mixage() gets silence.
    if (PrendSortie(mPool, mSortieGauche, mUtilisateursGauche))
        EffaceBloc(mSortieGauche.data);
    return &mSortieGauche;
}

Buffer_Audio* CPanoramic::GetAdrOutputRight()
{
    if (PrendSortie(mPool, mSortieDroite, mUtilisateursDroite))
        EffaceBloc(mSortieDroite.data);
    return &mSortieDroite;
}

void CPanoramic::LibereAdrOutputLeft()
{
    RendSortie(mPool, mSortieGauche, mUtilisateursGauche);
}

void CPanoramic::LibereAdrOutputRight()
{
    RendSortie(mPool, mSortieDroite, mUtilisateursDroite);
}

void CPanoramic::Mixage()
{
    float* gauche = mUtilisateursGauche > 0 ? mSortieGauche.data : nullptr;
    float* droite = mUtilisateursDroite > 0 ? mSortieDroite.data : nullptr;
    // Clearing comes before the input test, so a panner without input delivers silence. The glide
    // then stands still and resumes from the same position.
    if (gauche != nullptr)
        EffaceBloc(gauche);
    if (droite != nullptr)
        EffaceBloc(droite);
    if (!mEntreeConnectee || mEntree == nullptr)
        return;

    // The sum starts from the set position, which stays unchanged: 0.5 with amount 0.4 and a
    // sample of 1 gives 0.9 for this block.
    float position = mPosition;
    for (const SEntreeModulation& e : mModulation)
        position += e.mAmount * e.mAdr->data[0];
    mPositionUtilisee = position;

    GlisseVers(mPositionLissee, position, mCoefLissage);

    // The two gains sum to 1, even outside the range: p = 1.2 gives 1.2 on the left and -0.2 on
    // the right.
    const float p = mPositionLissee;
    const float* in = mEntree->data;
    if (gauche != nullptr)
        for (int i = 0; i < kTailleBloc; ++i)
            gauche[i] = p * in[i];
    if (droite != nullptr)
        for (int i = 0; i < kTailleBloc; ++i)
            droite[i] = droite[i] + (1.0f - p) * in[i];
}
