/*
 * Smooths the absolute value of the audio input into an envelope and turns a detection level into
 * a gate and its inverse. GestionSuiveur updates the envelope before the gate, so a gate without a
 * side-chain uses the level of the same block. Levels between the two thresholds leave the gate
 * blocks unwritten, which makes those blocks the memory of the gate. Init supplies the pool and
 * leaves the module stopped, so set_etat must start it before blocks are processed.
 */
#include "QuenvarLibAudio/Commun/CSuiveur.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <cmath>

namespace {

inline float CoefficientReponse(float ms, float freqEchKilo)
{
    // A time of 0 (or less) follows the input at once.
    if (!(ms > 0.0f))
        return 1.0f;
    // The product is the time constant in samples: 20 ms at 44.1 kHz is 882 samples, which gives
    // about 0.00113 per sample.
    return 1.0f - std::exp(-1.0f / (ms * freqEchKilo));
}

} // namespace

CSuiveur::CSuiveur() = default;

int CSuiveur::Init(long, CBufferPoolAudio* pool)
{
    mPool = pool;
    mTraitement = 1;
    mEntreeAudio = nullptr;
    mEntreeDetection = nullptr;
    mDetectionConnectee = 0;
    mCompteTotal = 0;
    mActif = 0;
    mChange = 0;
    mEtat = kEtatArret;
    mCompteEntree = 0;
    mEnveloppe = 0.0f;
    mTempsReponse = 20.0f;
    // The envelope follows the input at once until set_ReponseTime or ChgtFreq derives a
    // coefficient from the time.
    mCoefReponse = 1.0f;
    // 1 dB as an amplitude ratio, about 1.122. It must be set before the two thresholds, which
    // become about 0.446 and 0.561 around 0.5.
    mRapportHysteresis = std::pow(10.0f, 0.05f);
    mSeuil = 0.5f;
    mSeuilBas = mSeuil / mRapportHysteresis;
    mSeuilHaut = mSeuil * mRapportHysteresis;
    mReponseCourte = 0;
    mCompteEnveloppe = 0;
    mCompteGate = 0;
    mCompteGateInverse = 0;
    mBlocEnveloppe = 0;
    return 0;
}

void CSuiveur::ChgtFreq(float freqEch)
{
    // All five library values, so that none is left at the old rate.
    SetFreqEchGlobale(freqEch);
    // The stored time in ms is turned into samples again, so the response lasts as long at the new
    // rate.
    mCoefReponse = CoefficientReponse(mTempsReponse, freqEch * 0.001f);
}

void CSuiveur::set_ReponseTime(float ms)
{
    mTempsReponse = ms;
    mCoefReponse = CoefficientReponse(ms, mFreqEchKilo);
}

void CSuiveur::set_Seuil(float dB)
{
    // -6 dB gives about 0.501, with a lower threshold near 0.447 and an upper one near 0.562. Both
    // have to be renewed whenever the middle value changes.
    mSeuil = std::pow(10.0f, dB * 0.05f);
    mSeuilBas = mSeuil / mRapportHysteresis;
    mSeuilHaut = mSeuil * mRapportHysteresis;
}

// An audio connection counts as a use and can switch the module on without any output taken. A
// detection connection does not count.
void CSuiveur::SetAdrBufferInput(long numero, Buffer_Audio* adr)
{
    if (numero == kEntreeAudio)
    {
        mEntreeAudio = adr;
        ++mCompteEntree;
        PrendUtilisation(mCompteTotal, mActif);
        mChange = 1;
    }
    else if (numero == kEntreeDetection)
    {
        mEntreeDetection = adr;
        mDetectionConnectee = 1;
    }
}

void CSuiveur::LibereAdrInput(long numero, long)
{
    if (numero == kEntreeAudio)
    {
        mEntreeAudio = nullptr;
        // Held at 0, so that a surplus release cannot cancel a later connection.
        if (--mCompteEntree < 0)
            mCompteEntree = 0;
        RendUtilisation(mCompteTotal, mActif);
    }
    else if (numero == kEntreeDetection)
    {
        mEntreeDetection = nullptr;
        mDetectionConnectee = 0;
    }
}

// The block count covers the uses of the three outputs together. One envelope use and one gate use
// make it 2, while mCompteEnveloppe is 1.
void CSuiveur::PrendBlocEnveloppe()
{
    if (PrendSortie(mPool, mSortieEnveloppe, mBlocEnveloppe))
        EffaceBloc(mSortieEnveloppe.data);
}

void CSuiveur::RendBlocEnveloppe()
{
    RendSortie(mPool, mSortieEnveloppe, mBlocEnveloppe);
}

Buffer_Audio* CSuiveur::GetAdrOutput(long numero)
{
    PrendUtilisation(mCompteTotal, mActif);
    mChange = 1;
    switch (numero)
    {
    case kSortieEnveloppe:
        QUENVAR_ASSERT(mPool != nullptr);
        PrendBlocEnveloppe();
        ++mCompteEnveloppe;
        return &mSortieEnveloppe;
    case kSortieGate:
        QUENVAR_ASSERT(mPool != nullptr);
        // The gate falls back on the envelope as its detection signal, so it needs that block even
        // if nobody takes the envelope output.
        PrendBlocEnveloppe();
        // A new gate starts closed.
        if (PrendSortie(mPool, mSortieGate, mCompteGate))
            EffaceBloc(mSortieGate.data);
        return &mSortieGate;
    case kSortieGateInverse:
        QUENVAR_ASSERT(mPool != nullptr);
        PrendBlocEnveloppe();
        // Starts at 1, the inverse of a closed gate. The values must be set here because a level
        // between the thresholds would leave the block unwritten.
        if (PrendSortie(mPool, mSortieGateInverse, mCompteGateInverse))
            for (int i = 0; i < kTailleBloc; ++i)
                mSortieGateInverse.data[i] = 1.0f;
        return &mSortieGateInverse;
    default:
        return nullptr;
    }
}

void CSuiveur::LibereAdrOutput(long numero, long)
{
    // Only a use that was taken gives its blocks back.
    switch (numero)
    {
    case kSortieEnveloppe:
        // The envelope output has its own count, so releasing it cannot give back a block that a
        // gate still holds.
        if (mCompteEnveloppe > 0)
        {
            --mCompteEnveloppe;
            RendBlocEnveloppe();
        }
        break;
    case kSortieGate:
        if (mCompteGate > 0)
        {
            RendSortie(mPool, mSortieGate, mCompteGate);
            RendBlocEnveloppe();
        }
        break;
    case kSortieGateInverse:
        if (mCompteGateInverse > 0)
        {
            RendSortie(mPool, mSortieGateInverse, mCompteGateInverse);
            RendBlocEnveloppe();
        }
        break;
    default:
        break;
    }
    // Matches GetAdrOutput, which counts a use whatever the number.
    RendUtilisation(mCompteTotal, mActif);
}

// The gate value a detection level asks for: 1 above the upper threshold, 0 below
// the lower one, -1 in between (and for NaN): the gate holds.
inline float CSuiveur::Ouverture(float v) const
{
    // A side-chain signal can be negative, so its size is compared. With the start thresholds, 0.6
    // or -0.6 opens, 0.5 holds and 0.4 closes.
    const float a = std::fabs(v);
    if (a > mSeuilHaut)
        return 1.0f;
    if (a < mSeuilBas)
        return 0.0f;
    return -1.0f;
}

// Sample i of the taken gate outputs follows the detection level v, unless it holds.
inline void CSuiveur::Decide(float v, int i)
{
    const float ouvert = Ouverture(v);
    if (ouvert < 0.0f)
        return;
    // A gate output that is not taken has no block to write to, hence the separate tests.
    if (mCompteGate > 0)
        mSortieGate.data[i] = ouvert;
    if (mCompteGateInverse > 0)
        mSortieGateInverse.data[i] = 1.0f - ouvert;
}

// The same for a block-rate level: one decision for the whole block.
void CSuiveur::DecideBloc(float v)
{
    const float ouvert = Ouverture(v);
    // Returning without a write is the hold: the block keeps what earlier decisions left in it.
    if (ouvert < 0.0f)
        return;
    if (mCompteGate > 0)
        for (int i = 0; i < kTailleBloc; ++i)
            mSortieGate.data[i] = ouvert;
    if (mCompteGateInverse > 0)
        for (int i = 0; i < kTailleBloc; ++i)
            mSortieGateInverse.data[i] = 1.0f - ouvert;
}

void CSuiveur::GestionSuiveur()
{
    // 1. inactive
    if (mActif == 0)
    {
        if (mChange != 0)
        {
            mChange = 0;
            mEnveloppe = 0.0f;
        }
        return;
    }
    // 2. stopped
    if (mEtat != kEtatMarche)
    {
        mTraitement = 0;
        // The envelope will rise from 0 when the module runs again. The output blocks are not
        // written while stopped.
        mEnveloppe = 0.0f;
        return;
    }
    // 3. envelope
    if (mCompteEntree > 0)
    {
        mTraitement = 1;
        // The pointer can be null while the count is above 0, because one release clears it but
        // lowers the count by one. The envelope then keeps its last value.
        if (mEntreeAudio != nullptr)
        {
            // The envelope is computed even without a block, so its value is current when an
            // output is taken later.
            const bool ecrit = mBlocEnveloppe > 0;
            // MINIMALE makes the gate stage below read sample 0 for the whole block; the short
            // response passes on what the input declares.
            if (ecrit)
                mSortieEnveloppe.utilisation = mReponseCourte != 0 ? mEntreeAudio->utilisation : MINIMALE;
            const float* x = mEntreeAudio->data;
            float* sortie = mSortieEnveloppe.data;
            float e = mEnveloppe;
            const float c = mCoefReponse;
            for (int i = 0; i < kTailleBloc; ++i)
            {
                // Rise and fall share one coefficient. An input of -0.8 with an envelope of 0.2
                // and a coefficient of 0.5 gives 0.5.
                e = SansDenormal(e + (std::fabs(x[i]) - e) * c);
                if (ecrit)
                    sortie[i] = e;
            }
            mEnveloppe = e;
        }
    }
    else
        mTraitement = 0;

    // 4. gate
    if (CompteGate() > 0)
    {
        // The side-chain takes precedence when it is connected and has a buffer. This stage also
        // runs without audio input, so a side-chain alone can drive the gate.
        const Buffer_Audio* detection = mDetectionConnectee != 0 && mEntreeDetection != nullptr ? mEntreeDetection : &mSortieEnveloppe;
        if (detection->data == nullptr)
            return;
        if (detection->utilisation == MINIMALE)
            DecideBloc(detection->data[0]);
        else
            for (int i = 0; i < kTailleBloc; ++i)
                Decide(detection->data[i], i);
    }
}
