/*
 * Produces an envelope, one 32-sample block per GestionAdsr call, while at least one consumer
 * holds the output. Gate edges read from the trigger buffer choose the stage, then EcritDepuis
 * passes the block to the stage writers, which share mValeur and mEtat and return the next index
 * to fill, so several stages can meet inside one block. The main curves are exponential glides
 * aimed beyond the wanted level and cut off on reaching it. Init must come before GetAdrOutput,
 * and new attack, decay and release coefficients take effect at the next computed block.
 */
#include "QuenvarLibAudio/Commun/CAdsr.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/Enveloppes.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"

#include <cmath>

namespace {

// At least `minimum`; NaN also gives the minimum.
inline float AuMoins(float x, float minimum)
{
    return x >= minimum ? x : minimum;
}

// A tenth of the decay time, kept between 3.5 and 50: a decay of 200 gives 20, 10 gives 3.5 and
// 1000 gives 50.
inline float TempsReleaseCourt(float tempsDecay)
{
    const float t = 0.1f * tempsDecay;
    return t < 3.5f ? 3.5f : (t > 50.0f ? 50.0f : t);
}

} // namespace

CAdsr::CAdsr() = default;

int CAdsr::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    mSortie.utilisation = COMPLETE;
    mEtat = kFini;
    mGate = 0;
    mRelache = 1;
    mRestart = 0;
    mEnCours = 0;
    mValeur = 0.0;
    mNiveauSlop = 1.0f;
    mPic = 1.0f;
    mNiveauSustain = 0.0f;
    mTempsAttaque = mTempsDecay = mTempsRelease = 1.0f;
    mReleaseOn = 1;
    mSustainPedal = 0;
    mSeuil = 0.001f;
    mDepassement = 1.05f;
    mSousDepassement = 0.2f;
    mType = 0;
    mTrigg = nullptr;
    mModulation9.Vide();
    mModulation10.Vide();
    mModulation11.Vide();
    mModulation12.Vide();
    mHold = 0;
    mHoldLatch = 0;

    // Reads the stage times, so it must follow their reset above.
    ChgtFreq();
    mCoefSustain = CoefficientGlissement(2.0f, 1.0f);
    mCoefSlop = CoefficientGlissement(1.0f, 1.0f);
    mCoefReleaseRapide = CoefficientGlissement(20.0f, 1.0f);
    mCoefAttaqueUtil = mCoefAttaque;
    mCoefDecayUtil = mCoefDecay;
    mCoefReleaseUtil = mCoefRelease;

    if (mUtilisateurs > 0 && mSortie.data != nullptr)
        EffaceBloc(mSortie.data);
    mSortieUtilisee = 0;
    mSortieEffacee = 0;
    mUtilisateurs = 0;
    return 0;
}

void CAdsr::ChgtFreq()
{
    mCoefAttaque = CoefficientGlissement(mTempsAttaque, 1.0f);
    mCoefDecay = CoefficientGlissement(mTempsDecay, 1.0f);
    mCoefRelease = CoefficientGlissement(mTempsRelease, 1.0f);
    mCoefReleaseCourt = CoefficientGlissement(TempsReleaseCourt(mTempsDecay), 1.0f);
    mCoefReleaseRapide = CoefficientGlissement(10.0f, 1.0f);
}

void CAdsr::Fin() {}

void CAdsr::set_temps_attaque(float ms)
{
    mTempsAttaque = AuMoins(ms, 0.1f);
    mCoefAttaque = CoefficientGlissement(mTempsAttaque, 1.0f);
}

void CAdsr::set_temps_decay(float ms)
{
    mTempsDecay = AuMoins(ms, 0.1f);
    mCoefDecay = CoefficientGlissement(mTempsDecay, 1.0f);
    mCoefReleaseCourt = CoefficientGlissement(TempsReleaseCourt(mTempsDecay), 1.0f);
}

void CAdsr::set_temps_slop(float ms)
{
    mCoefSlop = CoefficientGlissement(AuMoins(ms, 1.0f), 1.0f);
}

void CAdsr::set_temps_release(float ms)
{
    mTempsRelease = ms > 0.45f ? ms : 0.45f;
    mCoefRelease = CoefficientGlissement(mTempsRelease, 1.0f);
}

// The overshoot shapes the curves. With 1.05 the attack aims just above its peak and flattens as
// it arrives; with 1.5 it is cut off early and stays straighter. An undershoot of 0.02 instead of
// 0.2 gives decay and release a longer tail. Types other than 0 and 4 keep the previous pair.
void CAdsr::set_Type(int type)
{
    mType = type;
    if (type == 0)
    {
        mDepassement = 1.05f;
        mSousDepassement = 0.2f;
    }
    else if (type == 4)
    {
        mDepassement = 1.5f;
        mSousDepassement = 0.02f;
    }
}

// Pressing affects only notes that start later, because the latch is copied at the gate's rise.
// Releasing clears the latch at once, which lets a held envelope begin its real release.
void CAdsr::HoldPedal(int on)
{
    mHold = on;
    if (on == 0)
        mHoldLatch = 0;
}

void CAdsr::ReStart()
{
    if (mSortieUtilisee)
        mRestart = 1;
}

void CAdsr::AllNoteOff()
{
    if (mHold)
        mEtat = kFini;
}

CListeModulation<10>* CAdsr::ListeModulation(int input)
{
    switch (input)
    {
    case 9: return &mModulation9;
    case 10: return &mModulation10;
    case 11: return &mModulation11;
    case 12: return &mModulation12;
    default: return nullptr;
    }
}

// Inputs 9 to 12 have a list; for another number nothing is added and that number is returned.
int CAdsr::SetAdrModulation(int input, Buffer_Audio* source, int id)
{
    CListeModulation<10>* liste = ListeModulation(input);
    if (liste == nullptr)
        return input;
    return liste->Ajoute(source, id);
}

int CAdsr::NbModulations(int input) const
{
    switch (input)
    {
    case 9: return mModulation9.Nombre();
    case 10: return mModulation10.Nombre();
    case 11: return mModulation11.Nombre();
    case 12: return mModulation12.Nombre();
    default: return 0;
    }
}

Buffer_Audio* CAdsr::GetAdrOutput()
{
    // An envelope that has not run yet writes nothing: a newly taken block starts silent.
    if (PrendSortie(mPool, mSortie, mUtilisateurs))
        EffaceBloc(mSortie.data);
    mSortieUtilisee = 1;
    mSortieEffacee = 1;
    return &mSortie;
}

void CAdsr::LibereAdrOutput()
{
    RendSortie(mPool, mSortie, mUtilisateurs);
    if (mUtilisateurs == 0)
        mSortieUtilisee = 0;
}

// Once the last consumer has left, the first call switches the state to kEteint and later calls
// leave it alone. GetAdrOutput rearms this.
int CAdsr::GestionAdsr()
{
    if (mSortieUtilisee)
        GestionAdsrEnveloppe();
    else if (mSortieEffacee)
    {
        mSortieEffacee = 0;
        mEtat = kEteint;
    }
    return mEtat;
}

void CAdsr::TraitBufferModulation()
{
    mCoefAttaqueUtil = mCoefAttaque;
    mCoefDecayUtil = mCoefDecay;
    // With release off, type 0 uses the short release derived from the decay time, and other types
    // use the fast one unless the sustain pedal is down.
    if (mReleaseOn || (mType != 0 && mSustainPedal))
        mCoefReleaseUtil = mCoefRelease;
    else
        mCoefReleaseUtil = mType != 0 ? mCoefReleaseRapide : mCoefReleaseCourt;
}

void CAdsr::GestionAdsrEnveloppe()
{
    if (mTrigg != nullptr)
    {
        const float* t = mTrigg->data;
        for (int i = 0; i < 4; ++i)
        {
            const int gate = GateDeclenchement(t[i], mGate);
            if (gate == mGate)
                continue;
            if (gate)
            {
                // mGate stays unchanged on this path, so the next block detects the same rise
                // again and, with mRelache now 0, starts the note.
                if (mRelache)
                {
                    // The first rise after a fall waits for the next block.
                    mRelache = 0;
                    return;
                }
                mEtat = kDebut;
                mHoldLatch = mHold;
                // A type 0 retrigger over a sounding envelope peaks higher: from 0.6 the peak is
                // 1.27, from silence 1.0.
                mPic = mType == 0 ? static_cast<float>(1.0 + 0.45 * mValeur) : 1.0f;
            }
            else
            {
                mEtat = kRelease;
                mRelache = 1;
            }
            mGate = gate;
        }
    }

    float* out = mSortie.data;
    // Costs one silent block and leaves mEtat alone, so the current stage resumes from zero in the
    // next block.
    if (mRestart)
    {
        mValeur = 0.0;
        EffaceBloc(out);
        mEnCours = 0;
        mRestart = 0;
        return;
    }
    if (mEtat == kFini)
    {
        // The block where the release ended may still begin with nonzero samples. It is cleared
        // once here, then left as it is.
        if (mEnCours)
        {
            mValeur = 0.0;
            EffaceBloc(out);
            mEnCours = 0;
        }
        return;
    }

    TraitBufferModulation();

    if (mEtat == kDebut)
    {
        mEtat = kAttaque;
        // From silence the first block is zeros and the attack rises in the next one; otherwise
        // the attack continues from the current value without a jump.
        if (mValeur == 0.0)
            EffaceBloc(out);
        else
            EcritDepuis(0);
    }
    else
        EcritDepuis(0);
    mEnCours = 1;
}

void CAdsr::EcritDepuis(int debut)
{
    int i = debut;
    while (i < kTailleBloc)
    {
        switch (mEtat)
        {
        case kAttaque: i = MajBufferSortieAttaque(i); break;
        case kSlop: i = MajBufferSortieSlop(i); break;
        case kDecay: i = MajBufferSortieDecay(i); break;
        case kSustain: i = MajBufferSortieSustain(i); break;
        // While the hold is latched, a fallen gate keeps running the decay writer, which settles
        // at the sustain level instead of falling to zero.
        case kRelease: i = mHoldLatch ? MajBufferSortieDecay(i) : MajBufferSortieRelease(i); break;
        default: return;
        }
    }
}

int CAdsr::MajBufferSortieAttaque(int debut)
{
    EcraseEtat(mValeur);
    float* out = mSortie.data;
    const double pic = mPic;
    // Gliding to the peak itself would only approach it. With a peak of 1 and an overshoot of 1.05
    // the target is 1.05, and the stage ends above 0.999, where the value snaps to 1.
    const double cible = pic * static_cast<double>(mDepassement);
    const double fin = pic - static_cast<double>(mSeuil);
    const double k = mCoefAttaqueUtil;
    double e = mValeur;
    for (int i = debut; i < kTailleBloc; ++i)
    {
        e += k * (cible - e);
        if (e > fin)
        {
            e = pic;
            out[i] = static_cast<float>(e);
            mValeur = e;
            mEtat = mNiveauSlop != 1.0f ? kSlop : kDecay;
            return i + 1;
        }
        out[i] = static_cast<float>(e);
    }
    mValeur = e;
    return kTailleBloc;
}

int CAdsr::MajBufferSortieSlop(int debut)
{
    float* out = mSortie.data;
    // For a level of 0.8, a peak of 1 and an undershoot of 0.2, the target is 0.6 and the stage
    // ends below 0.801.
    const double cible = static_cast<double>(mNiveauSlop) - static_cast<double>(mPic) * mSousDepassement;
    const double fin = static_cast<double>(mNiveauSlop) + mSeuil;
    const double k = mCoefSlop;
    double e = mValeur;
    for (int i = debut; i < kTailleBloc; ++i)
    {
        e += k * (cible - e);
        out[i] = static_cast<float>(e);
        if (e < fin)
        {
            mValeur = e;
            mEtat = kDecay;
            return i + 1;
        }
    }
    mValeur = e;
    return kTailleBloc;
}

int CAdsr::MajBufferSortieDecay(int debut)
{
    EcraseEtat(mValeur);
    float* out = mSortie.data;
    const double sustain = mNiveauSustain;
    const double cible = sustain - static_cast<double>(mPic) * mSousDepassement;
    const double fin = sustain + mSeuil;
    const double k = mCoefDecayUtil;
    double e = mValeur;
    int i = debut;
    // A held envelope returns here each block already at sustain, so it skips the decay loop and
    // glides below. If the sustain level has been lowered, the value lies above the limit and
    // decays again.
    bool atteint = debut == 0 && e < fin; // a block that begins there starts as sustain
    for (; i < kTailleBloc && !atteint; ++i)
    {
        e += k * (cible - e);
        if (e < fin)
        {
            e = sustain;
            atteint = true;
        }
        out[i] = static_cast<float>(e);
    }
    mValeur = e;
    if (!atteint)
        return kTailleBloc;
    if (!mHoldLatch)
    {
        mEtat = kSustain;
        return i;
    }
    // Held: the envelope stays at the sustain level in the release stage until
    // the hold is cleared.
    mEtat = kRelease;
    const double ks = mCoefSustain;
    for (; i < kTailleBloc; ++i)
    {
        e += ks * (sustain - e);
        out[i] = static_cast<float>(e);
    }
    mValeur = e;
    return kTailleBloc;
}

int CAdsr::MajBufferSortieSustain(int debut)
{
    EcraseEtat(mValeur);
    float* out = mSortie.data;
    const double sustain = mNiveauSustain;
    const double k = mCoefSustain;
    double e = mValeur;
    for (int i = debut; i < kTailleBloc; ++i)
    {
        const double suivant = e + k * (sustain - e);
        if (PointFixe(e, suivant))
        {
            // Settled: the rest of the block holds this value.
            const float v = static_cast<float>(e);
            for (; i < kTailleBloc; ++i)
                out[i] = v;
            break;
        }
        e = suivant;
        out[i] = static_cast<float>(e);
    }
    mValeur = e;
    return kTailleBloc;
}

int CAdsr::MajBufferSortieRelease(int debut)
{
    EcraseEtat(mValeur);
    float* out = mSortie.data;
    // Aiming below zero makes the release end in finite time: with a peak of 1 and an undershoot
    // of 0.2 it heads for -0.2 and stops under mSeuil.
    const double cible = -static_cast<double>(mPic) * mSousDepassement;
    const double fin = mSeuil;
    const double k = mCoefReleaseUtil;
    double e = mValeur;
    for (int i = debut; i < kTailleBloc; ++i)
    {
        e += k * (cible - e);
        if (e < fin)
        {
            // An exact zero is what the next start tests to recognise silence.
            mValeur = 0.0;
            mEtat = kFini;
            for (int j = i; j < kTailleBloc; ++j)
                out[j] = 0.0f;
            return kTailleBloc;
        }
        out[i] = static_cast<float>(e);
    }
    mValeur = e;
    return kTailleBloc;
}
