/*
 * Computes one block of envelope per Gestion call, with a state machine advanced sample by sample.
 * GestionEnveloppe turns trigger edges into state changes, takes one gain for the block, then has
 * AvanceValeur move the raw value, which is smoothed after a jump and scaled into the output.
 * States 0 to 2 run forward along the segments, 3 sustains, 4 to 6 run back, and 7 to 9 hold the
 * point where a back-and-forth run ends. Init comes first, as it supplies the pool, and the
 * envelope is computed only while its output is taken through GetAdrOutput.
 */
#include "QuenvarLibAudio/Commun/CEnv4Points.h"

#include "QuenvarLibAudio/Commun/Enveloppes.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <cmath>

// Indexed by mRepeat. The -1 never matches the loop counter, which starts at 0 and counts up, so
// setting 0 loops without end.
const int CEnv4Points::kLoopRepeat[8] = {-1, 1, 2, 3, 4, 5, 6, 7};
// Indexed by mLoopMode: the last backward state of modes 4 to 6, so mode 4 runs back to point 0,
// mode 5 to point 1 and mode 6 to point 2.
const int CEnv4Points::kLoopFwd[7] = {-1, -1, -1, -1, 6, 5, 4};
// Indexed by mLoopMode: the state entered at point 3 when the loop goes on. Mode 0 goes to the
// sustain, modes 1 to 3 restart a segment, modes 4 to 6 turn back.
const int CEnv4Points::kLoopJump[7] = {3, 0, 1, 2, 4, 4, 4};

namespace {

// States in which the value holds one level until a gate changes: the sustain point,
// the end points of a back-and-forth run, and the end of the release.
inline bool NiveauTenu(int etat)
{
    return etat == 3 || etat == 7 || etat == 8 || etat == 9 || etat == CEnv4Points::kFini;
}

} // namespace

CEnv4Points::CEnv4Points() = default;

int CEnv4Points::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    mSustainPedal = 0;
    mAmount = 1.0f;
    mRefresh = 0;
    mValeur = 0.0f;
    mValeurLissee = 0.0f;
    mSeuil = 0.001f;
    const float niveaux[5] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    const float temps[5] = {10.0f, 1.0f, 1.0f, 10.0f, 10.0f};
    for (int i = 0; i < 5; ++i)
    {
        mNiveau[i] = niveaux[i];
        mTemps[i] = temps[i];
    }
    mCompteur = 0;
    mReleaseMonte = 0;
    mLoopMode = 0;
    mRepeat = 0;
    mCompteurBoucles = 0;
    mGate = 0;
    // Has to follow the levels and times set above, from which it derives the steps and lengths.
    ChgtFreq();
    if (mUtilisateurs > 0 && mSortie.data != nullptr)
        EffaceBloc(mSortie.data);
    mEtat = kFini;
    mTrigg = nullptr;
    mSortieUtilisee = 0;
    mSortieEffacee = 0;
    mUtilisateurs = 0;
    mHold = 0;
    mReleaseEnAttente = 0;
    mModulation.Vide();
    mLissageActif = 0;
    mSortie.utilisation = COMPLETE;
    return 0;
}

// Derives the per-sample figures from levels, times and rate, so it must run again when one of
// them changes. With mFreqEchKilo at 44.1, a 10 ms segment from 0 to 1 has 441 samples and a step
// of about 0.0023.
void CEnv4Points::ChgtFreq()
{
    mCoefLissage = CoefficientGlissement(10.0f, 32.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float echantillons = mTemps[i] * mFreqEchKilo;
        mPas[i] = (mNiveau[i + 1] - mNiveau[i]) / echantillons;
        mLongueur[i] = static_cast<int>(echantillons);
    }
    mCoefRelease[0] = CoefficientGlissement(mTemps[3], 1.0f) * 6.464f;
    mCoefRelease[1] = CoefficientGlissement(mTemps[4], 1.0f) * 6.464f;
}

void CEnv4Points::Fin() {}

void CEnv4Points::set_niveau_point(int point, float niveau)
{
    if (point < 0 || point > 4)
        return;
    mNiveau[point] = niveau;
    // The finished state writes its block only on request, so a new end level has to ask for it.
    if (point == 4)
        mRefresh = 1;
    ChgtFreq();
}

void CEnv4Points::set_temps_point(int temps, float ms)
{
    if (temps < 1 || temps > 5)
        return;
    // The 1 ms floor keeps the divisor in ChgtFreq above zero; NaN fails the comparison and
    // becomes 1 too. Times 1 to 3 belong to the segments, 4 to the release and 5 to the release
    // with the sustain pedal down.
    mTemps[temps - 1] = ms >= 1.0f ? ms : 1.0f;
    ChgtFreq();
}

void CEnv4Points::set_loop(float mode)
{
    // The limit matches the seven entries of kLoopFwd and kLoopJump, which this value indexes.
    mLoopMode = BorneReglage(mode, 6);
}

void CEnv4Points::set_repeat(float repeat)
{
    mRepeat = BorneReglage(repeat, 7);
}

void CEnv4Points::SetAmount(int id, float amount)
{
    for (SEntreeModulation& e : mModulation)
        if (e.mCode == id)
            e.mAmount = amount;
}

int CEnv4Points::SetAdrBufferModulation(Buffer_Audio* source, int id)
{
    return mModulation.Ajoute(source, id);
}

void CEnv4Points::DebutRelease()
{
    mEtat = kRelease;
    // The direction is fixed here because the end test in AvanceValeur must know from which side
    // the value nears point 4.
    mReleaseMonte = mNiveau[4] > mValeur ? 1 : 0;
}

void CEnv4Points::HoldPedal(int on)
{
    mHold = on;
    // A gate that fell while the pedal was down left its release pending; lifting the pedal starts
    // it from the current value.
    if (on == 0 && mReleaseEnAttente)
        DebutRelease();
    mReleaseEnAttente = 0;
}

void CEnv4Points::AllNoteOff()
{
    if (mHold)
    {
        mEtat = kFini;
        mReleaseEnAttente = 0;
    }
}

void CEnv4Points::ReStart()
{
    if (mSortieUtilisee)
        EffaceBloc(mSortie.data);
    mEtat = kFini;
}

Buffer_Audio* CEnv4Points::GetAdrOutput()
{
    PrendSortie(mPool, mSortie, mUtilisateurs);
    mSortieUtilisee = 1;
    mSortieEffacee = 1;
    return &mSortie;
}

void CEnv4Points::LibereAdrOutput()
{
    RendSortie(mPool, mSortie, mUtilisateurs);
    if (mUtilisateurs == 0)
        mSortieUtilisee = 0;
}

// Once the last user has given the output back, the next call sets kEteint. Clearing
// mSortieEffacee makes that happen once, so a state set later, by ReStart for instance, is kept.
int CEnv4Points::Gestion()
{
    if (mSortieUtilisee)
        GestionEnveloppe();
    else if (mSortieEffacee)
    {
        mSortieEffacee = 0;
        mEtat = kEteint;
    }
    return mEtat;
}

float CEnv4Points::Gain() const
{
    float somme = 0.0f;
    float produit = 1.0f;
    for (const SEntreeModulation& e : mModulation)
    {
        const Buffer_Audio* source = e.mAdr;
        const float v = source->data[0];
        if (source->calcul == 1)
            somme += 3.5f * e.mAmount * (v - source->bas) * (source->haut - source->bas);
        else
            produit *= v * e.mAmount;
    }
    return (mAmount + somme) * produit;
}

void CEnv4Points::GestionEnveloppe()
{
    if (mTrigg != nullptr)
    {
        const float* t = mTrigg->data;
        for (int i = 0; i < 4; ++i)
        {
            // The four trigger values are handled in order before any output is written, so a gate
            // that falls and rises again within them still restarts the envelope, from the start
            // of this block.
            const int gate = GateDeclenchement(t[i], mGate);
            if (gate == mGate)
                continue;
            if (gate)
            {
                mEtat = 0;
                mValeur = mNiveau[0];
                // The raw value jumps to point 0 while mValeurLissee stays where it was; gliding
                // between them avoids a click on a retrigger.
                mLissageActif = 1;
                mCompteurBoucles = 0;
                mCompteur = 0;
            }
            else if (mHold)
                mReleaseEnAttente = 1;
            else
                DebutRelease();
            mGate = gate;
        }
    }

    const float gain = Gain();
    float* out = mSortie.data;
    if (mEtat == kFini)
    {
        // The level is written once, then the block is left as it stands until something sets
        // mRefresh again.
        if (mRefresh)
        {
            mValeur = 0.0f;
            mRefresh = 0;
            const float v = gain * mNiveau[4];
            for (int i = 0; i < kTailleBloc; ++i)
                out[i] = v;
        }
        return;
    }

    const float k = mCoefLissage;
    for (int i = 0; i < kTailleBloc; ++i)
    {
        // The held states never change state by themselves, so a single AvanceValeur call serves
        // the rest of the block.
        if (!mLissageActif && NiveauTenu(mEtat))
        {
            // A held level with no smoothing under way: the rest of the block is that level.
            AvanceValeur();
            mValeurLissee = mValeur;
            const float v = gain * mValeurLissee;
            for (; i < kTailleBloc; ++i)
                out[i] = v;
            break;
        }
        AvanceValeur();
        if (mLissageActif)
        {
            mValeurLissee += k * (mValeur - mValeurLissee);
            // The glide never quite arrives; below a gap of 0.01 the output takes the raw value
            // directly.
            if (std::fabs(mValeur - mValeurLissee) < 0.01f)
                mLissageActif = 0;
        }
        else
            mValeurLissee = mValeur;
        out[i] = gain * mValeurLissee;
    }
    // Makes the first block after the envelope finishes get rewritten in full at the end level.
    mRefresh = 1;
}

// One sample of a linear segment (0: point 0 -> 1, 1: 1 -> 2, 2: 2 -> 3), run
// up or back down. True at the sample that ends it, which holds the end level.
bool CEnv4Points::AvanceSegment(int segment, bool descend)
{
    // A length of 441 gives 442 steps, and the next call lands on the point's exact level, which
    // removes the extra step and the accumulated rounding.
    if (mCompteur > mLongueur[segment])
    {
        mCompteur = 0;
        mValeur = descend ? mNiveau[segment] : mNiveau[segment + 1];
        return true;
    }
    mValeur += descend ? -mPas[segment] : mPas[segment];
    ++mCompteur;
    return false;
}

void CEnv4Points::AvanceValeur()
{
    // Back-and-forth runs count their arrivals at point 3 before testing, hence the + 1: a repeat
    // of 1 stops when the counter is 2, after two round trips. The endless setting gives 0, which
    // the counter has already passed.
    const int finAllerRetour = kLoopRepeat[mRepeat] + 1;
    switch (mEtat)
    {
    case 0:
        if (AvanceSegment(0, false))
            mEtat = 1;
        break;
    case 1:
        if (AvanceSegment(1, false))
            mEtat = 2;
        break;
    case 2:
        if (AvanceSegment(2, false))
        {
            // Here the test precedes the count: with a repeat of 1 the first pass sees 0 and
            // loops, the second sees 1 and sustains.
            if (mLoopMode <= 3 && mCompteurBoucles == kLoopRepeat[mRepeat])
                mEtat = 3;
            else
            {
                mEtat = kLoopJump[mLoopMode];
                // Modes 1 to 3 leap from point 3 to the start of an earlier segment, so the value
                // is reset and smoothed. The other modes carry on from point 3 without a jump.
                if (mEtat <= 2)
                {
                    mValeur = mNiveau[mEtat];
                    mLissageActif = 1;
                }
                ++mCompteurBoucles;
            }
        }
        break;
    case 3: mValeur = mNiveau[3]; break;
    case 4:
        if (AvanceSegment(2, true))
            mEtat = kLoopFwd[mLoopMode] != 4 ? 5 : (mCompteurBoucles == finAllerRetour ? 9 : 2);
        break;
    case 5:
        if (AvanceSegment(1, true))
            mEtat = kLoopFwd[mLoopMode] != 5 ? 6 : (mCompteurBoucles == finAllerRetour ? 8 : 1);
        break;
    case 6:
        if (AvanceSegment(0, true))
            mEtat = mCompteurBoucles == finAllerRetour ? 7 : 0;
        break;
    case 7: mValeur = mNiveau[0]; break;
    case 8: mValeur = mNiveau[1]; break;
    case 9: mValeur = mNiveau[2]; break;
    case kRelease:
    {
        const float cible = mNiveau[4];
        const float c = mSustainPedal ? mCoefRelease[1] : mCoefRelease[0];
        mValeur += (cible - mValeur) * c;
        // An exponential approach never reaches its target, so coming within mSeuil ends the
        // release. A release that starts at the target ends on its first sample.
        if (mReleaseMonte ? mValeur > cible - mSeuil : mValeur < cible + mSeuil)
            mEtat = kFini;
        break;
    }
    case kFini: mValeur = mNiveau[4]; break;
    default: break;
    }
}
