/*
 * Multiplies channel inputs by gliding gains and adds linked channels into the output of a lower
 * one. GestionSuperMixe walks the channels upward, and the order matters: an unlinked channel
 * overwrites its block and becomes the destination, then the linked channels above it add to that
 * block. EtageGain applies the gain and keeps its progress in the channel, so a glide continues
 * across blocks. The setters change targets, not the running gain. The glide coefficients depend
 * on the library's rate, so ChgtFreq must follow a change of it.
 */
#include "QuenvarLibAudio/Commun/CSuperMixe.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <cmath>

namespace {

constexpr float kTempsGlissementMs = 0.3f;
constexpr float kEcartNegligeable = 0.0001f;

} // namespace

CSuperMixe::CSuperMixe()
{
    for (int i = kPremierCanalLineaire; i < kNbCanaux; ++i)
        mCanaux[i].mLineaire = 1;
}

void CSuperMixe::Coefficients()
{
    // 0.3 ms at 44100 Hz is 13.23 samples, which gives about 0.073 per sample.
    mCoefEchantillon = 1.0f - std::exp(-1.0f / (mFreqEch * kTempsGlissementMs * 0.001f));
    // One step with this value covers as much of the glide as kTailleBloc steps at the sample
    // coefficient. It serves the modulation amount, which moves once per block.
    mCoefBloc = 1.0f - std::exp(-static_cast<float>(kTailleBloc) / (kTempsGlissementMs * mFreqEch * 0.001f));
}

int CSuperMixe::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    for (int i = 0; i < kNbCanaux; ++i)
    {
        Canal& c = mCanaux[i];
        c.mEntree = nullptr;
        c.mModulation = nullptr;
        // The count is cleared without giving a block back, so blocks still held must have been
        // returned, or the pool reset, beforehand.
        c.mCompte = 0;
        c.mActif = 1;
        c.mEtat = kEtatMarche;
        c.mGainCible = 1.0f;
        c.mGain = 1.0f;
        c.mAmountCible = 1.0f;
        c.mAmount = 1.0f;
        c.mLie = 0;
        c.mLineaire = i >= kPremierCanalLineaire ? 1 : 0;
    }
    mDestination = nullptr;
    Coefficients();
    return 0;
}

void CSuperMixe::ChgtFreq()
{
    Coefficients();
}

void CSuperMixe::SetAdrBufferInput(long canal, Buffer_Audio* adr)
{
    mCanaux[Borne(canal)].mEntree = adr;
}

void CSuperMixe::LibereAdrInput(long canal)
{
    mCanaux[Borne(canal)].mEntree = nullptr;
}

void CSuperMixe::SetAdrBufferModulation(long canal, Buffer_Audio* adr)
{
    mCanaux[Borne(canal)].mModulation = adr;
}

void CSuperMixe::LibereAdrMod(long canal)
{
    mCanaux[Borne(canal)].mModulation = nullptr;
}

Buffer_Audio* CSuperMixe::GetAdrOutput(long canal)
{
    QUENVAR_ASSERT(mPool != nullptr);
    Canal& c = mCanaux[Borne(canal)];
    // A newly taken block is silenced, so a reader finds zeros until the mixer first writes it.
    if (PrendSortie(mPool, c.mSortie, c.mCompte))
        EffaceBloc(c.mSortie.data);
    c.mActif = 1;
    return &c.mSortie;
}

void CSuperMixe::LibereAdrOutput(long canal)
{
    if (mPool != nullptr)
    {
        Canal& c = mCanaux[Borne(canal)];
        RendSortie(mPool, c.mSortie, c.mCompte);
    }
}

void CSuperMixe::set_etat(int etat)
{
    for (Canal& c : mCanaux)
        c.mEtat = etat;
}

void CSuperMixe::set_gain(int canal, int dB, int inverse)
{
    // -6 dB gives about 0.501, or -0.501 when inverted. As the running gain glides to the target,
    // a change of sign passes through 0 without a jump.
    float cible = std::pow(10.0f, static_cast<float>(dB) * 0.05f);
    if (inverse != 0)
        cible = -cible;
    mCanaux[Borne(canal)].mGainCible = SansDenormal(cible);
}

void CSuperMixe::set_superlink(int canal, int lie)
{
    // Tested before Borne, which would turn a negative number into channel 0. Channel 0 has no
    // lower channel to add into.
    if (canal <= 0)
        return;
    mCanaux[Borne(canal)].mLie = lie;
}

bool CSuperMixe::Necessaire(int canal) const
{
    if (mCanaux[canal].mCompte > 0)
        return true;
    if (mCanaux[canal].mLie == 0)
        return false;
    // Looks down through the linked channels and stops after the first unlinked one. With 1 and 2
    // linked and output 0 taken, channel 2 passes over 1, finds 0 in use and is needed.
    for (int j = canal - 1; j >= 0; --j)
    {
        if (mCanaux[j].mCompte > 0)
            return true;
        if (mCanaux[j].mLie == 0)
            break;
    }
    return false;
}

float CSuperMixe::Cible(const Canal& c, float m) const
{
    // With an amount of 1, modulation from -1 to 1 scales the gain from 0 to its full target, and
    // 0 gives half of it.
    if (c.mLineaire != 0)
        return c.mGainCible * (c.mAmount * m * 0.5f + 0.5f);
    // With an amount of 1, modulation of 1 multiplies the gain by 100 and -1 divides it by 100; 0
    // leaves the target as it is.
    return SansDenormal(c.mGainCible * std::pow(10.0f, 2.0f * c.mAmount * m));
}

void CSuperMixe::EtageGain(Canal& c, const float* x, float* y)
{
    const Buffer_Audio* mod = c.mModulation;
    float gain = c.mGain;
    // Unless the modulation is NON_DECLAREE, its sample 0 stands for the block and one target is
    // enough. Otherwise the target is worked out per sample.
    if (mod == nullptr || mod->utilisation != NON_DECLAREE)
    {
        // Without modulation the full target applies, on linear channels too, where a modulation
        // of 0 would halve it.
        const float cible = mod == nullptr ? c.mGainCible : Cible(c, mod->data[0]);
        // Close to the target the gain lands on it exactly, which ends the glide and allows a
        // plain multiplication.
        if (std::fabs(gain - cible) < kEcartNegligeable)
        {
            gain = cible;
            for (int i = 0; i < kTailleBloc; ++i)
                y[i] = x[i] * gain;
        }
        else
            for (int i = 0; i < kTailleBloc; ++i)
            {
                gain = SansDenormal(gain - (gain - cible) * mCoefEchantillon);
                y[i] = x[i] * gain;
            }
    }
    else
    {
        const float* m = mod->data;
        for (int i = 0; i < kTailleBloc; ++i)
        {
            gain = SansDenormal(gain - (gain - Cible(c, m[i])) * mCoefEchantillon);
            y[i] = x[i] * gain;
        }
    }
    c.mGain = gain;
}

void CSuperMixe::GestionSuperMixe()
{
    mDestination = nullptr;
    // The block of the current destination, null when its output is not taken.
    float* blocDestination = nullptr;
    for (int i = 0; i < kNbCanaux; ++i)
    {
        Canal& c = mCanaux[i];
        float* bloc = c.mCompte > 0 ? c.mSortie.data : nullptr;
        if (!Necessaire(i))
        {
            // The first unneeded pass ends a glide that nobody hears. The flag then stops this
            // from being repeated until GetAdrOutput sets it again.
            if (c.mActif != 0)
            {
                c.mActif = 0;
                c.mGain = c.mGainCible;
            }
            // An unneeded channel still becomes the destination, here with a null block. A higher
            // linked channel needed for its own output then adds to nothing, not to the output of
            // an earlier group.
            mDestination = &c.mSortie;
            blocDestination = bloc;
            c.mSortie.utilisation = COMPLETE;
            continue;
        }

        c.mAmount = c.mAmount - (c.mAmount - c.mAmountCible) * mCoefBloc;

        if (c.mEtat != kEtatMarche)
        {
            c.mSortie.utilisation = COMPLETE;
            if (bloc != nullptr && bloc[1] != 0.0f)
                c.mGain = c.mGainCible;
            continue;
        }

        if (c.mEntree == nullptr)
        {
            // A linked channel without input adds nothing and leaves the destination in place for
            // the channels above it.
            if (c.mLie == 0)
            {
                mDestination = &c.mSortie;
                blocDestination = bloc;
                c.mSortie.utilisation = COMPLETE;
                // No input: the output is silence, which linked channels add to.
                if (bloc != nullptr)
                    EffaceBloc(bloc);
            }
            continue;
        }

        c.mSortie.utilisation = c.mEntree->utilisation;
        if (c.mLie == 0)
        {
            mDestination = &c.mSortie;
            blocDestination = bloc;
            EtageGain(c, c.mEntree->data, bloc != nullptr ? bloc : mBrouillon);
            continue;
        }

        // Once one summed input is NON_DECLAREE, the sum stays so, because this test keeps later
        // inputs from changing it.
        if (mDestination != nullptr && mDestination->utilisation != NON_DECLAREE)
            mDestination->utilisation = c.mEntree->utilisation;
        // The result needs a place even if the channel's own output is not taken. The scratch
        // block is reused by later channels, so the addition below must follow directly.
        float* y = bloc != nullptr ? bloc : mBrouillon;
        EtageGain(c, c.mEntree->data, y);
        if (blocDestination != nullptr)
            for (int k = 0; k < kTailleBloc; ++k)
                blocDestination[k] += y[k];
    }
}
