/*
 * Renders one oscillator in blocks of kTailleBloc samples: saw, pulse, triangle, sine, their mix,
 * an auxiliary sum and a sync signal. Synthese decides once per block whether something is wanted
 * and hands over to Generation, which updates drift, width and frequency before running the wave
 * passes. Phases fall from 0.5 to -0.5, and their jumps are smoothed with 16 taps of an
 * oversampled step table, eight of them before the edge. To reach those eight in time, sound runs
 * one block behind the control values and looks eight samples ahead. Init comes first, then an
 * output must be taken.
 */
#include "QuenvarLibAudio/Commun/COscillateurDSP.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"
#include "QuenvarLibAudio/Commun/TablesCreneau.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace {

constexpr double kDeuxPi = 6.28318530718;
constexpr double kRapportChaosDepart = 0.9998999834060669;
// The lower bound must stay above zero: CalculePeriode divides by the frequency, and the period in
// table steps grows as the frequency falls.
constexpr float kFreqMin = 0.1f;
constexpr float kFreqMax = 20000.0f;

// Mean of the edge-drift chaos z (the map 3.92 z (1 - z) settles on this mean from
// every start value).
constexpr float kMoyenneChaosFront = 0.5983f;

// Each saw reset adds A = 1 - k z instead of 1, which shortens the period by k z on
// average; the phase step is scaled by the mean of A so the mean pitch stays exact.
inline float DeriveMoyenneScie(float f)
{
    // These limits and values mirror ka in FacteursDerive and must change together with it. At 20
    // Hz the result is 1 - 0.01 * 0.5983 = 0.994, so a mean reset of 0.994 crossed in steps scaled
    // by 0.994 still lasts fs / 20 samples.
    float k;
    if (f < 32.0f)
        k = 0.01f;
    else if (f < 130.0f)
        k = 0.005f;
    else if (f < 1000.0f)
        k = 0.001f;
    else if (f < 1500.0f)
        k = 0.0007f;
    else
        return 1.0f;
    return 1.0f - k * kMoyenneChaosFront;
}

// Glides and filter states of the oscillator below this are taken as 0.
constexpr float kSeuilNulOscillateur = 1e-15f;

inline float BorneFrequence(float f)
{
    if (!(f >= kFreqMin)) // also NaN
        return kFreqMin;
    return f > kFreqMax ? kFreqMax : f;
}

// Both pointers must give a full block of kTailleBloc floats, and the two ranges may not overlap.
inline void Copie(float* destination, const float* source)
{
    std::memcpy(destination, source, sizeof(float) * kTailleBloc);
}

} // namespace

COscillateurDSP::COscillateurDSP()
{
    for (Buffer_Audio& s : mSorties)
        s.Vide();
}

// Puts the oscillator in its stopped start state. Call it while no output is taken: the use counts
// are zeroed here without going through RendSortie. The rate in mFreqEch is read on the way,
// through InitCreneau and ChgtFreq.
int COscillateurDSP::Init(int voie, int oscillateur, CBufferPoolAudio* pool)
{
    mPool = pool;
    mVoie = voie;
    mOscillateur = oscillateur;
    mType = 11;
    mEtat = kEtatArret;
    mActif = 0;
    mPremierBloc = true;
    mCalcule = false;
    for (int& c : mComptes)
        c = 0;
    mNbUtilisateurs = 0;
    mFM.Vide();
    mAM.Vide();
    mPWM.Vide();
    mEntreeSynchro = nullptr;
    mSynchroOn = false;
    InitCreneau();
    ChgtFreq();

    mFreqCible = 100.0f;
    mFreqBase = 100.0f;
    for (int j = 0; j < kTailleBloc; ++j)
        mFreqCourante[j] = mFreqPrecedente[j] = 100.0f;
    mCouranteParEchantillon = mPrecedenteParEchantillon = false;
    mBasseFrequence = false;
    mLargeurCible = mLargeurLisse = mLargeurBloc = 0.1f;
    mDetune = 1.0f;
    mWaveScie = mWavePulse = mWaveTriangle = false;
    mNiveauScie = mNiveauPulse = mNiveauTriangle = 1.0f;
    mSigneScie = 1.0f;
    mAngle = 0.0;
    mBruit = 10000000;
    mBruitFiltre = 0.0f;
    mFacteurPitch = 1.0f;
    mProfondeurDerive = 1.0f;
    mLissageDerive = 2e-6f;
    mAMBloc = mAMSuivant = 0.0f;
    mPWM_total = 0.0f;
    mGainTriangle = 0.0f;
    mIntegrateur = 0.4f;
    mPasseBas = 0.0f;

    // Spreads the start phases over voices and oscillators in 32 steps. Voice 5, oscillator 2
    // gives 17 / 32 = 0.53125. The second modulo keeps the result in 0 to 31 even for a negative
    // sum.
    mFractionDepart = static_cast<float>(((voie * 3 + oscillateur) % 32 + 32) % 32) / 32.0f;
    mChaosDepart = 0.2 * oscillateur;
    mChaosFront = 0.01f * static_cast<float>(oscillateur);
    // With fraction 0.53125 and chaos 0.4, the phase starts at 0.5 * 0.53125 * 0.4 - 0.5 =
    // -0.39375. The pulse and square states below are derived from the same phase, so that the
    // first edge they meet is one they can take.
    const double u = 0.5 * mFractionDepart * mChaosDepart - 0.5;
    mPhase = mPhaseTriangle = mPhaseSynchro = u;
    mEtatPulse = u < 0.0 ? 0 : 1;
    mPulse = u < 0.0 ? -0.5f : 0.5f;
    mEtatCarre = mPhaseTriangle < 0.0 ? 0 : 1;
    mCarre = mPhaseTriangle < 0.0 ? -0.5f : 0.5f;

    std::memset(mAccScie, 0, sizeof mAccScie);
    std::memset(mAccPulse, 0, sizeof mAccPulse);
    std::memset(mAccCarre, 0, sizeof mAccCarre);
    // Neutral factors for the first block. FacteursDerive copies entries 32 to 39 down to 0 to 7,
    // so these must be filled before it first runs.
    for (int i = 0; i < 40; ++i)
        mDeriveScie[i] = mDeriveFront[i] = 1.0f;
    return 0;
}

// Picks the step table and its oversampling for the sample rate, then derives the limits that keep
// reads inside it. Up to 44.1 kHz the saw has a table of its own; above that, saw and pulse share
// one. Rates over 48 kHz use the last branch, 192 kHz included.
void COscillateurDSP::InitCreneau()
{
    const float fs = mFreqEch;
    if (fs <= 44100.0f)
    {
        mOs = kOsCreneau44;
        mLongueur = kLongueurCreneau44;
        mTablePulse = sCreneau44;
        mTableScie = sCreneauScie44;
    }
    else if (fs <= 48000.0f)
    {
        mOs = kOsCreneau48;
        mLongueur = kLongueurCreneau48;
        mTablePulse = mTableScie = sCreneau48;
    }
    else
    {
        mOs = kOsCreneau96;
        mLongueur = kLongueurCreneau96;
        mTablePulse = mTableScie = sCreneau96;
    }
    // An even length makes the half below exact.
    mLongueur &= ~1;
    // With offset 0, tap 8 lands on mPremier + 8 * mOs = mLongueur / 2, the middle of the table.
    // Taps 0 to 7 therefore lie before the edge and taps 8 to 15 on or after it.
    mPremier = mLongueur / 2 - 8 * mOs;
    // Every read of a step covers first + e + j os, j = 0..15: keep it inside the table.
    mOffsetMin = -mPremier;
    mOffsetMax = mLongueur - 1 - mPremier - 15 * mOs;
    mFreqSurEch = static_cast<double>(mOs) * fs;
}

// Run this again after a change of mFreqEch, since both the table choice and the filter
// coefficient depend on it. 10^(-160 / fs) is a time constant of about 2.7 ms; at 44100 Hz the
// coefficient is about 0.9917.
void COscillateurDSP::ChgtFreq()
{
    InitCreneau();
    // Leak of the triangle's DC blocker: the same time constant at every rate.
    mCoefPasseBas = static_cast<float>(std::pow(10.0, -160.0 / mFreqEch));
}

void COscillateurDSP::ChangementMateriel(int type)
{
    mType = type;
    if (type == 15)
        mSigneScie = -1.0f;
    InitCreneau();
    ChgtFreq();
}

// Stops the oscillator and sets a new start phase between 0 and 0.5. mChaosDepart moves on with
// every block Generation runs, so the start phase differs from one restart to the next.
void COscillateurDSP::Restart()
{
    mEtat = kEtatArret;
    mPremierBloc = true;
    const double u = 0.5 - 0.5 * mFractionDepart * mChaosDepart;
    mPhase = mPhaseTriangle = mPhaseSynchro = u;
    // The pulse leaves state 1 near phase 0.5 - width, so a start below that point begins in state
    // 0. With width 0.1 the limit is 0.4: phase 0.3 starts in state 0, phase 0.45 in state 1.
    if (0.5 - mLargeurCible > u)
    {
        mEtatPulse = 0;
        mPulse = -0.5f;
    }
    else
    {
        mEtatPulse = 1;
        mPulse = 0.5f;
    }
    mEtatCarre = mPhaseTriangle < 0.0 ? 0 : 1;
    mCarre = mPhaseTriangle < 0.0 ? -0.5f : 0.5f;
}

void COscillateurDSP::Actif(int etat)
{
    // Only the change from stopped to running resets the sine angle and the filter. A repeated
    // start leaves a sounding oscillator untouched and so causes no click.
    if (etat == kEtatMarche && mEtat == kEtatArret)
    {
        mPasseBas = 0.0f;
        mAngle = 0.0;
        mPremierBloc = true;
        mCalcule = false;
    }
    mEtat = etat;
}

void COscillateurDSP::SetFreq(float f, int basseFrequence)
{
    // Sets a target only; Generation glides mFreqBase towards it.
    mFreqCible = f * mDetune;
    mBasseFrequence = basseFrequence == 1;
    // The mark tells a reader of these buffers how to take them. TraitBufferModulation reads
    // NON_DECLAREE inputs sample by sample and takes just the first sample of the others, so a
    // slow oscillator costs its readers one value per block.
    const int utilisation = mBasseFrequence ? MINIMALE : NON_DECLAREE;
    for (int n : {0, 1, 2, 3, 4, 6})
        mSorties[n].utilisation = utilisation;
}

void COscillateurDSP::SetWidth(float x)
{
    // The stored width is the complement of x: x = 0.9 gives 0.1. The smoothed value is set as
    // well, so a width set here does not glide, while PWM does.
    mLargeurCible = mLargeurLisse = 1.0f - x;
}

void COscillateurDSP::Bruit(float profondeur, float lissage)
{
    mProfondeurDerive = 0.25f * profondeur;
    mLissageDerive = 0.125f * lissage;
}

void COscillateurDSP::SetWave(int scie, int pulse, int triangle, int)
{
    mWaveScie = scie != 0;
    mWavePulse = pulse != 0;
    mWaveTriangle = triangle != 0;
}

void COscillateurDSP::SetAmountFM(int code, float amount, int a, int b)
{
    // A code without an entry is ignored.
    if (SEntreeFM* e = mFM.Cherche(code))
    {
        e->mAmount = amount;
        e->mOptionA = a;
        e->mOptionB = b;
    }
}

void COscillateurDSP::SetAmountAM(int code, float amount)
{
    if (SEntreeModulation* e = mAM.Cherche(code))
        e->mAmount = amount;
}

void COscillateurDSP::SetAmountPWM(int code, float amount)
{
    // Updates every entry that carries this code, at half the given amount.
    for (SEntreeModulation& e : mPWM)
        if (e.mCode == code)
            e.mAmount = amount * 0.5f;
}

Buffer_Audio* COscillateurDSP::GetAdrOutput(int n)
{
    // A refused request still counts as a user. LibereAdrOutput lowers the count for an out of
    // range number too, so pair each call with one release, even when the result is null.
    ++mNbUtilisateurs;
    mActif = 1;
    if (n < 0 || n >= kNbSorties || n == kSortieSynchro)
        return nullptr;
    if (PrendSortie(mPool, mSorties[n], mComptes[n]) && (n == kSortieMix || n == kSortieAuxiliaire))
        EffaceBloc(mSorties[n].data);
    return &mSorties[n];
}

Buffer_Audio* COscillateurDSP::GetAdrOutputSynchro()
{
    ++mNbUtilisateurs;
    mActif = 1;
    PrendSortie(mPool, mSorties[kSortieSynchro], mComptes[kSortieSynchro]);
    EffaceBloc(mSorties[kSortieSynchro].data);
    return &mSorties[kSortieSynchro];
}

int COscillateurDSP::LibereAdrOutput(int n)
{
    if (n >= 0 && n < kNbSorties)
        RendSortie(mPool, mSorties[n], mComptes[n]);
    if (mNbUtilisateurs > 0)
        --mNbUtilisateurs;
    // The last release clears mActif, and Synthese then stops generating whatever the individual
    // counts say.
    if (mNbUtilisateurs == 0)
        mActif = 0;
    return mNbUtilisateurs;
}

// --- per block ----------------------------------------------------------------------

void COscillateurDSP::Synthese()
{
    if (mEtat != kEtatMarche)
        return;
    // Once the mix is taken, the switches from SetWave choose the waves and the counts of the
    // separate wave outputs no longer matter. Sine and sync follow their own counts in both cases.
    // The auxiliary output alone does not start a render.
    const bool mix = mComptes[kSortieMix] > 0;
    const bool scie = mix ? mWaveScie : mComptes[kSortieScie] > 0;
    const bool pulse = mix ? mWavePulse : mComptes[kSortiePulse] > 0;
    const bool triangle = mix ? mWaveTriangle : mComptes[kSortieTriangle] > 0;
    const bool sinus = mComptes[kSortieSinus] > 0;
    const bool synchro = mComptes[kSortieSynchro] > 0;
    if (mActif && (scie || pulse || triangle || sinus || synchro))
    {
        Generation();
        mPremierBloc = false;
        mCalcule = true;
        return;
    }
    // First idle block after a run: arm mPremierBloc, so that the next render goes through the
    // priming block and does not resume from old corrections and filter states.
    if (mCalcule)
    {
        mAngle = 0.0;
        mPasseBas = 0.0f;
        mPremierBloc = true;
        mCalcule = false;
    }
    else if (mix)
    {
        EffaceBloc(mSorties[kSortieMix].data);
        if (mComptes[kSortieAuxiliaire] > 0)
            EffaceBloc(mSorties[kSortieAuxiliaire].data);
    }
}

// Renders one block. The order matters: modulation first, then width and frequency, then drift,
// then the waves, because the look-ahead needs the next block's width, frequencies and drift
// factors already in place.
void COscillateurDSP::Generation()
{
    // This selection repeats the one in Synthese and must stay the same, or a wave could start a
    // render there and be missing here.
    const bool mix = mComptes[kSortieMix] > 0;
    const bool scie = mix ? mWaveScie : mComptes[kSortieScie] > 0;
    const bool pulse = mix ? mWavePulse : mComptes[kSortiePulse] > 0;
    const bool triangle = mix ? mWaveTriangle : mComptes[kSortieTriangle] > 0;
    const bool sinus = mComptes[kSortieSinus] > 0;
    const bool synchro = mComptes[kSortieSynchro] > 0;
    const bool aux = mComptes[kSortieAuxiliaire] > 0;

    // Start-phase chaos.
    double x = 4.0 * kRapportChaosDepart * mChaosDepart * (1.0 - mChaosDepart);
    if (x < 1e-7)
        x = 1e-6;
    if (x > 0.9999999)
        x = 0.999999;
    mChaosDepart = x;

    // Pitch noise.
    mBruit = static_cast<int32_t>(static_cast<uint32_t>(mBruit) * 296314169u + 970633518u);
    const float n = (static_cast<float>(mBruit) * 4.656612873077393e-10f + 1.0f) * 0.5f;
    // One-pole low-pass, run once per block on noise between -1 and 1. The pitch factor below
    // therefore wanders slowly around 1 by at most about twice mProfondeurDerive, as long as
    // mLissageDerive stays between 0 and 1.
    mBruitFiltre -= mLissageDerive * (mBruitFiltre - (1.0f - 2.0f * n));
    mFacteurPitch = 1.0f + 2.0f * mProfondeurDerive * mBruitFiltre;

    TraitBufferModulation(scie, pulse, triangle);

    // Width: this block uses the smoothed width as it stood before it.
    mLargeurBloc = mLargeurLisse;
    // Moves 5 % of the way per block: from 0.1 towards 0.5 the next value is 0.12. The result
    // becomes mLargeurBloc in the next block, which is why the look-ahead may already use it.
    mLargeurLisse -= 0.05f * (mLargeurLisse - (mLargeurCible + mPWM_total));
    // Written as a negated test so that a NaN from a PWM input also ends at 0.02 and does not stay
    // in the filter.
    if (!(mLargeurLisse >= 0.02f))
        mLargeurLisse = 0.02f;
    if (mLargeurLisse > 1.0f)
        mLargeurLisse = 1.0f;
    if (mPremierBloc)
        mLargeurBloc = mLargeurLisse;

    // Priming block: the taken buffers are cleared and the correction and filter states reset. The
    // waves read mFreqPrecedente, which holds a converted frequency of this run only after one
    // block has passed.
    if (mPremierBloc)
    {
        if (mix)
            EffaceBloc(mSorties[kSortieMix].data);
        else
        {
            if (scie)
                EffaceBloc(mSorties[kSortieScie].data);
            if (pulse)
                EffaceBloc(mSorties[kSortiePulse].data);
            if (triangle)
                EffaceBloc(mSorties[kSortieTriangle].data);
        }
        if (sinus)
            EffaceBloc(mSorties[kSortieSinus].data);
        if (aux)
            EffaceBloc(mSorties[kSortieAuxiliaire].data);
        if (synchro)
            EffaceBloc(mSorties[kSortieSynchro].data);
        std::memset(mAccScie, 0, sizeof mAccScie);
        std::memset(mAccPulse, 0, sizeof mAccPulse);
        std::memset(mAccCarre, 0, sizeof mAccCarre);
        mAMBloc = mAMSuivant = 0.0f;
        mIntegrateur = 0.4f;
        mPasseBas = 0.0f;
    }

    // The glide covers 30 % of the remaining distance per block: from 100 Hz towards 200 Hz it
    // gives 130, then 151.
    mFreqBase = SansDenormal(mFreqBase - 0.3f * (mFreqBase - mFreqCible), kSeuilNulOscillateur);
    ConversionFrequences();
    FacteursDerive();

    if (mPremierBloc)
        return; // the waves begin in the next block

    // Every pass writes all 32 samples of its own buffer; the auxiliary sum starts from
    // the saw and pulse pass, or from zero without it.
    float bufScie[kTailleBloc];
    float bufPulse[kTailleBloc];
    float bufTriangle[kTailleBloc];
    float bufAux[kTailleBloc];

    // This pass has to come before the triangle: it overwrites bufAux, while PasseTriangle adds to
    // it.
    if (scie || pulse)
        PasseScieEtPulse(scie, pulse, bufScie, bufPulse, bufAux);
    else
        for (float& v : bufAux)
            v = 0.0f;
    // A wave that stops leaves no correction behind for when it runs again.
    if (!scie && mScieCorrigee)
        std::memset(mAccScie, 0, sizeof mAccScie);
    if (!pulse && mPulseCorrige)
        std::memset(mAccPulse, 0, sizeof mAccPulse);
    mScieCorrigee = scie;
    mPulseCorrige = pulse;
    if (triangle)
        PasseTriangle(bufTriangle, bufAux);
    else if (mCarreCorrige)
        std::memset(mAccCarre, 0, sizeof mAccCarre);
    mCarreCorrige = triangle;
    if (sinus)
        PasseSinus(mSorties[kSortieSinus].data);
    if (synchro)
        PasseSynchro(mSorties[kSortieSynchro].data);

    if (mix)
    {
        // A wave that does not run adds a block of zeros.
        static const float kZeros[kTailleBloc] = {};
        const float* a = scie ? bufScie : kZeros;
        const float* b = pulse ? bufPulse : kZeros;
        const float* c = triangle ? bufTriangle : kZeros;
        float* sortie = mSorties[kSortieMix].data;
        for (int j = 0; j < kTailleBloc; ++j)
            sortie[j] = a[j] + b[j] + c[j];
    }
    else
    {
        if (scie)
            Copie(mSorties[kSortieScie].data, bufScie);
        if (pulse)
            Copie(mSorties[kSortiePulse].data, bufPulse);
        if (triangle)
            Copie(mSorties[kSortieTriangle].data, bufTriangle);
    }
    if (aux)
        Copie(mSorties[kSortieAuxiliaire].data, bufAux);
}

// Sets the wave levels and gathers the FM, PWM and AM inputs. Inputs without a buffer are skipped
// for FM and PWM. FM and AM both reach the sound one block later, through the previous frequency
// buffer and mAMBloc.
void COscillateurDSP::TraitBufferModulation(bool scie, bool pulse, bool triangle)
{
    if (mType == 15)
    {
        // One bit per wave: saw and triangle together give 1 | 4 = 5. A wave alone plays at full
        // level and combinations are turned down. Cases that leave a level unset are those where
        // that wave does not run.
        const int jeu = (scie ? 1 : 0) | (pulse ? 2 : 0) | (triangle ? 4 : 0);
        switch (jeu)
        {
        case 1:
        case 2:
        case 4:
            mNiveauScie = 1.0f;
            mNiveauPulse = 1.0f;
            mNiveauTriangle = 10.0f;
            break;
        case 3:
            mNiveauScie = 1.0f;
            mNiveauPulse = 0.31f;
            break;
        case 5:
            mNiveauScie = 0.28f;
            mNiveauTriangle = 10.0f;
            break;
        case 6:
            mNiveauPulse = 0.2f;
            mNiveauTriangle = 10.0f;
            break;
        default:
            mNiveauScie = 0.28f;
            mNiveauPulse = 0.14f;
            mNiveauTriangle = 10.0f;
            break;
        }
    }
    else
        mNiveauScie = mNiveauPulse = mNiveauTriangle = 1.0f;

    // The current frequency buffer becomes the previous one; the new one takes the FM sum.
    Copie(mFreqPrecedente, mFreqCourante);
    mPrecedenteParEchantillon = mCouranteParEchantillon;
    mCouranteParEchantillon = false;
    float constante = 0.0f;
    for (const SEntreeFM& e : mFM)
    {
        if (e.mAdr == nullptr || e.mAdr->data == nullptr)
            continue;
        // One input marked NON_DECLAREE switches the whole block to per-sample frequencies. Inputs
        // with another mark add their first sample to the constant part, which is then spread over
        // the block.
        if (e.mAdr->utilisation == NON_DECLAREE)
            mCouranteParEchantillon = true;
        else
            constante += e.mAmount * e.mAdr->data[0];
    }
    for (int j = 0; j < kTailleBloc; ++j)
        mFreqCourante[j] = constante;
    if (mCouranteParEchantillon)
        for (const SEntreeFM& e : mFM)
            if (e.mAdr != nullptr && e.mAdr->data != nullptr && e.mAdr->utilisation == NON_DECLAREE)
            {
                const float* d = e.mAdr->data;
                for (int j = 0; j < kTailleBloc; ++j)
                    mFreqCourante[j] += e.mAmount * d[j];
            }

    float pwm = 0.0f;
    for (const SEntreeModulation& e : mPWM)
        if (e.mAdr != nullptr && e.mAdr->data != nullptr)
            pwm += e.mAmount * e.mAdr->data[0];
    mPWM_total = pwm;

    // The product is added to the wave levels and does not multiply them. An input without a
    // buffer counts as 0 and so brings the whole product to 0, the same value as with no AM input.
    mAMBloc = mAMSuivant;
    if (mAM.Nombre() == 0)
        mAMSuivant = 0.0f;
    else
    {
        float produit = 1.0f;
        for (const SEntreeModulation& e : mAM)
            produit *= (e.mAdr != nullptr && e.mAdr->data != nullptr) ? e.mAmount * e.mAdr->data[0] : 0.0f;
        mAMSuivant = produit;
    }
}

// Turns the FM sums into frequencies in place, so it must run exactly once on each new buffer.
// With block-rate modulation one conversion serves all samples.
void COscillateurDSP::ConversionFrequences()
{
    const float base = mFreqBase * mFacteurPitch;
    if (!mCouranteParEchantillon)
    {
        const float f = BorneFrequence(RapportDemiTonOscillateur(mFreqCourante[0]) * base);
        for (int j = 0; j < kTailleBloc; ++j)
            mFreqCourante[j] = f;
        return;
    }
    for (int j = 0; j < kTailleBloc; ++j)
        mFreqCourante[j] = BorneFrequence(RapportDemiTonOscillateur(mFreqCourante[j]) * base);
}

// Fills the factors for positions 0 to 39, the last eight belonging to the next block. They are
// copied down to 0 to 7 there, so an edge seen by the look-ahead and played later gets the same
// factor both times.
void COscillateurDSP::FacteursDerive()
{
    for (int i = 0; i < 8; ++i)
    {
        mDeriveScie[i] = mDeriveScie[32 + i];
        mDeriveFront[i] = mDeriveFront[32 + i];
    }
    // The drift depths for this block's frequency.
    const float f = mFreqPrecedente[0];
    float ka = 0.0f;
    float kb = 0.0f;
    bool fixe = false;
    if (f < 32.0f)
    {
        ka = 0.01f;
        kb = 0.05f;
    }
    else if (f < 65.0f)
    {
        ka = 0.005f;
        kb = 0.02f;
    }
    else if (f < 130.0f)
    {
        ka = 0.005f;
        kb = 0.03f;
    }
    else if (f < 1000.0f)
    {
        ka = 0.001f;
        kb = 0.005f;
    }
    else if (f < 1500.0f)
    {
        ka = 0.0007f;
        kb = 0.001f;
    }
    else
        fixe = true;
    float z = mChaosFront;
    for (int i = 0; i < 16; ++i)
    {
        // One chaos value serves two neighbouring samples: 16 turns fill entries 8 to 39. The
        // clamps keep z off 0, where the map would stay for good.
        z = 4.0f * 0.98f * z * (1.0f - z);
        if (z < 1e-6f)
            z = 1e-5f;
        if (z > 0.999999f)
            z = 0.99999f;
        const float a = fixe ? 1.0f : 1.0f - ka * z;
        const float b = fixe ? 1.0f : 1.0f - kb * z;
        // The saw factor changes how far the phase jumps at a reset, and with it the period. The
        // front factor scales just the correction around pulse and square edges, not their levels.
        mDeriveScie[8 + 2 * i] = mDeriveScie[9 + 2 * i] = a;
        mDeriveFront[8 + 2 * i] = mDeriveFront[9 + 2 * i] = b;
    }
    mChaosFront = z;
}

// --- band-limited steps -------------------------------------------------------------

void COscillateurDSP::Periode(float f, double largeur, SPeriode& p) const
{
    for (const SPeriodeMemorisee& m : mPeriodes)
        if (PointFixe(m.f, f) && PointFixe(m.largeur, largeur) && PointFixe(m.freqEch, mFreqEch) &&
            PointFixe(m.freqSurEch, mFreqSurEch))
        {
            p = m.p;
            return;
        }
    CalculePeriode(f, largeur, p);
    SPeriodeMemorisee& m = mPeriodes[mProchainePeriode];
    mProchainePeriode ^= 1;
    m.f = f;
    m.largeur = largeur;
    m.freqEch = mFreqEch;
    m.freqSurEch = mFreqSurEch;
    m.p = p;
}

void COscillateurDSP::CalculePeriode(float f, double largeur, SPeriode& p) const
{
    // At 440 Hz and 48000 Hz, fe is about 439.74 and w about 0.00916. A reset is due at e, half a
    // sample before -0.5, so the chosen sample is the one nearest to the true edge.
    const double fe = static_cast<double>(f) * DeriveMoyenneScie(f);
    p.w = fe / mFreqEch;
    p.e = 0.5 * p.w - 0.5;
    // 64-bit: at 192 kHz and 0.1 Hz a period spans about 3.9e9 table steps.
    p.pas = static_cast<int64_t>(mFreqSurEch / fe + 0.5);
    // At least one step, because pas is a divisor in g.
    if (p.pas < 1)
        p.pas = 1;
    // The fall threshold g is built from the rounded pasHaut, not from the width, so that it
    // agrees with the reference later passed to Offset.
    p.pasHaut = static_cast<int64_t>(static_cast<double>(p.pas) * largeur + 0.5);
    p.g = 0.5 - static_cast<double>(p.pasHaut) / static_cast<double>(p.pas) + 2.0 * largeur * p.w;
}

int COscillateurDSP::Offset(double phase, int64_t pas, int64_t reference) const
{
    // Distance from the true edge to the sample, in table steps. With pas and reference 1000,
    // phase -0.497 gives 997 - 1000 = -3, an edge three steps ahead; phase -0.502 gives 2, an edge
    // just passed.
    double e = std::trunc((0.5 - phase) * static_cast<double>(pas) + 0.5) - static_cast<double>(reference);
    if (!(e >= mOffsetMin)) // also NaN
        e = mOffsetMin;
    if (e > mOffsetMax)
        e = mOffsetMax;
    return static_cast<int>(e);
}

int COscillateurDSP::OffsetSynchro(float valeur) const
{
    // Undoes the coding of PasseSynchro, which sends mPremier plus the offset. Sender and receiver
    // must therefore use the same table layout.
    double e = std::trunc(static_cast<double>(valeur)) - mPremier;
    if (!(e >= mOffsetMin))
        e = mOffsetMin;
    if (e > mOffsetMax)
        e = mOffsetMax;
    return static_cast<int>(e);
}

// acc holds positions -8 .. 39 of the block at indexes 0 .. 47.
void COscillateurDSP::AjouteMarche(float* acc, int s, float h, int e, const float* table) const
{
    const float* t = table + mPremier + e;
    const int os = mOs;
    // The raw wave jumps by its full height at sample s. Before s the correction adds the rise of
    // the table; from s on it takes away the part of the jump not yet reached, hence the minus 1.
    // The result is for unit height, scaled by h.
    for (int j = 0; j < 8; ++j)
        acc[s + j] += h * t[j * os];
    for (int j = 0; j < 8; ++j)
        acc[s + 8 + j] += h * (t[(8 + j) * os] - 1.0f);
}

// The part before the edge of a step found at a position of the next block; only
// what lands in this block is kept (the next block adds the rest itself).
void COscillateurDSP::AjouteAvantMarche(float* acc, int position, float h, int e, const float* table) const
{
    const float* t = table + mPremier + e;
    for (int j = 0; j < 8; ++j)
    {
        const int p = position - 8 + j;
        // For an edge at position 35 the taps cover 27 to 34, and 27 to 31 are kept. An edge at 39
        // still reaches 31 and one at 40 reaches nothing here, so eight samples of look-ahead are
        // enough.
        if (p >= kTailleBloc)
            break;
        acc[p + 8] += h * t[j * mOs];
    }
}

void COscillateurDSP::ReporteCorrection(float* acc)
{
    // Positions 32..39 become 0..7 of the next block; the rest starts empty.
    static const float kVide[48] = {};
    float report[8];
    // Save the tail before clearing, which wipes it. Indexes 0 to 7 are dropped: they are
    // positions before the block, already covered by the previous look-ahead.
    std::memcpy(report, acc + 40, sizeof report);
    std::memcpy(acc, kVide, sizeof kVide);
    std::memcpy(acc + 8, report, sizeof report);
}

// Writes the raw waves sample by sample while collecting step corrections, then adds those
// corrections. Phase and pulse state are followed even for the wave not asked for, so it can join
// later in step.
void COscillateurDSP::PasseScieEtPulse(bool scie, bool pulse, float* sortieScie, float* sortiePulse, float* aux)
{
    if (mPhase < -10.0)
        mPhase = 0.5;
    const float* A = mDeriveScie;
    const float* B = mDeriveFront;
    const float H = (mNiveauScie + mAMBloc) * mSigneScie;
    const float I = -(mNiveauPulse + mAMBloc);
    const float demiI = 0.5f * I;
    const double largeur = mLargeurBloc;
    const float* synchro = (mSynchroOn && mEntreeSynchro != nullptr) ? mEntreeSynchro->data : nullptr;
    const bool parEchantillon = mPrecedenteParEchantillon;
    const double unSurOs = 1.0 / mOs;

    // The pulse level and state live in registers through the loop.
    float niveauPulse = mPulse;
    int etatPulse = mEtatPulse;
    double u = mPhase;
    SPeriode p;
    Periode(mFreqPrecedente[0], largeur, p);
    // One loop, built for each of: a period per sample or for the block, a sync input
    // or none, so that the common case runs without the tests of the others.
    auto boucle = [&](auto periodeParEchantillon, auto avecSynchro) {
        SPeriode q = p; // a copy of its own, which nothing else can reach, stays in registers
        for (int s = 0; s < kTailleBloc; ++s)
        {
            if (decltype(periodeParEchantillon)::value)
                Periode(mFreqPrecedente[s], largeur, q);
            u -= q.w;
            const float v = decltype(avecSynchro)::value ? synchro[s] : 0.0f;
            // Zero means no sync on this sample; other values carry the table offset of the edge.
            // Sync is tested first, so it takes the place of a reset that would fall on the same
            // sample.
            if (v != 0.0f)
            {
                const int e = OffsetSynchro(v);
                if (etatPulse == 0)
                {
                    niveauPulse = demiI;
                    etatPulse = 1;
                    if (pulse)
                        AjouteMarche(mAccPulse, s, B[s], e, mTablePulse);
                }
                const double u2 = 0.55 - q.w * (1.0 + e * unSurOs);
                if (scie)
                {
                    // A synced saw is cut in mid-cycle, so its step is smaller than a full reset.
                    // In block mode the height is u2 - u, exactly the distance the phase jumps.
                    const float h = parEchantillon ? static_cast<float>(A[s] * (0.5 - u)) : static_cast<float>(u2 - u);
                    AjouteMarche(mAccScie, s, h, e, mTableScie);
                }
                u = u2;
            }
            else if (u <= q.e)
            {
                const int e = Offset(u, q.pas, q.pas);
                if (scie)
                    AjouteMarche(mAccScie, s, A[s], e, mTableScie);
                if (pulse && etatPulse == 0)
                    AjouteMarche(mAccPulse, s, B[s], e, mTablePulse);
                niveauPulse = demiI;
                etatPulse = 1;
                // The phase jumps by the same A[s] that scaled the correction. If the two
                // differed, a small raw step would remain in the saw.
                u += A[s];
            }
            else if (u <= q.g && etatPulse == 1)
            {
                niveauPulse = -demiI;
                etatPulse = 0;
                if (pulse)
                    AjouteMarche(mAccPulse, s, -B[s], Offset(u, q.pas, q.pasHaut), mTablePulse);
            }
            const float uf = static_cast<float>(u);
            sortiePulse[s] = niveauPulse;
            sortieScie[s] = H * uf;
            // The offsets place both waves at 0 at the start of a cycle: the pulse term is 0 in
            // state 1 and the saw term is 0 at phase 0.5.
            aux[s] = (pulse ? niveauPulse - demiI : 0.0f) + (scie ? H * (uf - 0.5f) : 0.0f);
        }
    };
    if (parEchantillon)
    {
        if (synchro != nullptr)
            boucle(std::true_type(), std::true_type());
        else
            boucle(std::true_type(), std::false_type());
    }
    else if (synchro != nullptr)
        boucle(std::false_type(), std::true_type());
    else
        boucle(std::false_type(), std::false_type());
    mPulse = niveauPulse;
    mEtatPulse = etatPulse;
    mPhase = u;

    // Needs the phase and pulse state just stored, and must come before the corrections are added,
    // since it still writes to the last eight samples of this block.
    AnticipationScieEtPulse(scie, pulse);

    for (int j = 0; j < kTailleBloc; ++j)
    {
        if (scie)
        {
            const float c = H * mAccScie[j + 8];
            sortieScie[j] += c;
            aux[j] += c;
        }
        if (pulse)
        {
            const float c = I * mAccPulse[j + 8];
            sortiePulse[j] += c;
            aux[j] += c;
        }
    }
    ReporteCorrection(mAccScie);
    ReporteCorrection(mAccPulse);
}

// Runs the first eight samples of the next block on copies of the state, so that the
// parts of its steps that lie before their edges land at the end of this block.
void COscillateurDSP::AnticipationScieEtPulse(bool scie, bool pulse)
{
    const float* A = mDeriveScie;
    const float* B = mDeriveFront;
    const float* synchro = (mSynchroOn && mEntreeSynchro != nullptr) ? mEntreeSynchro->data : nullptr;
    const bool parEchantillon = mCouranteParEchantillon;
    // The loop below repeats the edge tests of PasseScieEtPulse with the next block's width,
    // frequencies and factors. Keep the tests alike: an edge found in one place and missed in the
    // other would get half of its correction.
    const double largeur = mLargeurLisse; // the next block's width
    const double unSurOs = 1.0 / mOs;

    double u = mPhase;
    int etat = mEtatPulse;
    SPeriode p;
    Periode(mFreqCourante[0], largeur, p);
    for (int k = 0; k < 8; ++k)
    {
        if (parEchantillon)
            Periode(mFreqCourante[k], largeur, p);
        const int position = kTailleBloc + k;
        u -= p.w;
        const float v = synchro != nullptr ? synchro[k] : 0.0f;
        if (v != 0.0f)
        {
            const int e = OffsetSynchro(v);
            if (etat == 0)
            {
                etat = 1;
                if (pulse)
                    AjouteAvantMarche(mAccPulse, position, B[position], e, mTablePulse);
            }
            const double u2 = parEchantillon ? 0.5 - e * p.w * unSurOs : 0.55 - p.w * (1.0 + e * unSurOs);
            if (scie)
            {
                const float h = parEchantillon ? static_cast<float>(A[position] * (0.5 - u)) : static_cast<float>(u2 - u);
                AjouteAvantMarche(mAccScie, position, h, e, mTableScie);
            }
            u = u2;
        }
        else if (u <= p.e)
        {
            const int e = Offset(u, p.pas, p.pas);
            if (scie)
                AjouteAvantMarche(mAccScie, position, A[position], e, mTableScie);
            if (pulse && etat == 0)
                AjouteAvantMarche(mAccPulse, position, B[position], e, mTablePulse);
            etat = 1;
            u += A[position];
        }
        else if (u <= p.g && etat == 1)
        {
            etat = 0;
            if (pulse)
                AjouteAvantMarche(mAccPulse, position, -B[position], Offset(u, p.pas, p.pasHaut), mTablePulse);
        }
    }
}

// Produces the triangle in one of two ways, chosen by mBasseFrequence. Both take a single
// frequency for the whole block, even when the saw and pulse follow FM per sample.
void COscillateurDSP::PasseTriangle(float* sortie, float* aux)
{
    const float* A = mDeriveScie;
    const float* B = mDeriveFront;
    mGainTriangle = SansDenormal(mGainTriangle - 0.3f * (mGainTriangle - (mNiveauTriangle + mAMBloc)), kSeuilNulOscillateur);

    SPeriode p;
    Periode(mFreqPrecedente[0], 0.5, p);
    double ph = mPhaseTriangle;

    if (mBasseFrequence)
    {
        // A parabola on the triangle phase: no band-limiting, no integrator.
        for (int s = 0; s < kTailleBloc; ++s)
        {
            ph -= p.w;
            if (ph <= p.e)
            {
                ph += A[s];
                mCarre = 0.5f;
                mEtatCarre = 1;
            }
            else if (ph <= 0.0)
            {
                mCarre = -0.5f;
                mEtatCarre = 0;
            }
            // Gives 0.5 at phase -0.5 and 0.5, and -0.5 at phase 0. The triangle gain is not
            // applied on this path.
            const float parabole = static_cast<float>(4.0 * ph * ph - 0.5);
            sortie[s] = parabole;
            aux[s] += parabole;
        }
        mPhaseTriangle = ph;
        // The parabola uses no step corrections; clearing them keeps old ones from sounding when
        // the normal path takes over again.
        std::memset(mAccCarre, 0, sizeof mAccCarre);
        return;
    }

    // A square of fixed 50 % duty, band-limited like the pulse, then integrated.
    const double g = 0.5 - static_cast<double>(p.pasHaut) / static_cast<double>(p.pas) + 2.0 * mLargeurBloc * p.w;
    float carre[kTailleBloc];
    for (int s = 0; s < kTailleBloc; ++s)
    {
        ph -= p.w;
        if (ph <= p.e)
        {
            if (mEtatCarre == 0)
                AjouteMarche(mAccCarre, s, B[s], Offset(ph, p.pas, p.pas), mTablePulse);
            mCarre = 0.5f;
            mEtatCarre = 1;
            ph += A[s];
        }
        else if (ph <= g && mEtatCarre == 1)
        {
            mCarre = -0.5f;
            mEtatCarre = 0;
            AjouteMarche(mAccCarre, s, -B[s], Offset(ph, p.pas, p.pasHaut), mTablePulse);
        }
        carre[s] = mCarre;
        // The auxiliary sum receives the parabola here too, not the integrated triangle written to
        // the main output.
        aux[s] += static_cast<float>(4.0 * ph * ph - 0.5);
    }
    mPhaseTriangle = ph;

    // Look-ahead of the square's next edges.
    SPeriode q;
    Periode(mFreqCourante[0], 0.5, q);
    // mLargeurLisse is the width the next block will use, so this threshold matches the one
    // computed there. From here on ph is a scratch copy; mPhaseTriangle is already stored.
    const double gq = 0.5 - static_cast<double>(q.pasHaut) / static_cast<double>(q.pas) + 2.0 * mLargeurLisse * q.w;
    int etat = mEtatCarre;
    for (int k = 0; k < 8; ++k)
    {
        const int position = kTailleBloc + k;
        ph -= q.w;
        if (ph <= q.e)
        {
            if (etat == 0)
                AjouteAvantMarche(mAccCarre, position, B[position], Offset(ph, q.pas, q.pas), mTablePulse);
            etat = 1;
            ph += A[position];
        }
        else if (ph <= gq && etat == 1)
        {
            etat = 0;
            AjouteAvantMarche(mAccCarre, position, -B[position], Offset(ph, q.pas, q.pasHaut), mTablePulse);
        }
    }
    for (int j = 0; j < kTailleBloc; ++j)
        carre[j] += mAccCarre[j + 8];
    ReporteCorrection(mAccCarre);

    // The integrator's slope follows the frequency, scaled so that the level does not
    // depend on the sample rate.
    const float pente = mFreqCourante[0] / 5200.0f * (44100.0f / mFreqEch);
    const float a = mCoefPasseBas;
    const float gain = 0.05f * mGainTriangle;
    for (int j = 0; j < kTailleBloc; ++j)
    {
        mIntegrateur += pente * carre[j];
        // Tracks the slow mean of the integrator; subtracting it from the output removes the
        // offset that a plain running sum would carry.
        mPasseBas = a * mPasseBas + (1.0f - a) * mIntegrateur;
        sortie[j] = gain * (mIntegrateur - mPasseBas);
    }
    mPasseBas = SansDenormal(mPasseBas, kSeuilNulOscillateur);
    mIntegrateur = SansDenormal(mIntegrateur, kSeuilNulOscillateur);
}

void COscillateurDSP::PasseSinus(float* sortie)
{
    // With one frequency per block the sine comes from sin(a) = 2 cos(w) sin(a - w) - sin(a - 2w),
    // one multiplication per sample. The two start values are recomputed from mAngle in each
    // block, so rounding errors do not build up.
    if (!mPrecedenteParEchantillon)
    {
        const double omega = kDeuxPi * mFreqPrecedente[0] / mFreqEch;
        const double c = 2.0 * std::cos(omega);
        double y1 = std::sin(mAngle - omega);
        double y2 = std::sin(mAngle - 2.0 * omega);
        for (int s = 0; s < kTailleBloc; ++s)
        {
            const double y = c * y1 - y2;
            sortie[s] = static_cast<float>(y);
            y2 = y1;
            y1 = y;
        }
        mAngle += kTailleBloc * omega;
    }
    else
    {
        for (int s = 0; s < kTailleBloc; ++s)
        {
            sortie[s] = static_cast<float>(std::sin(mAngle));
            mAngle += kDeuxPi * mFreqPrecedente[s] / mFreqEch;
        }
    }
    // Keep the angle within one turn, so long notes neither drift nor click.
    if (mAngle >= kDeuxPi)
        mAngle -= kDeuxPi * std::floor(mAngle / kDeuxPi);
}

// Writes 0 except on samples where the phase wraps, which carry mPremier plus the table offset for
// OffsetSynchro to decode. It has its own phase, so the signal does not depend on whether saw or
// pulse run.
void COscillateurDSP::PasseSynchro(float* sortie)
{
    const float* A = mDeriveScie;
    double ph = mPhaseSynchro;
    SPeriode p;
    if (!mPrecedenteParEchantillon)
    {
        Periode(mFreqPrecedente[0], 0.5, p);
        for (int s = 0; s < kTailleBloc; ++s)
        {
            ph -= p.w;
            if (ph <= p.e)
            {
                sortie[s] = static_cast<float>(mPremier + Offset(ph, p.pas, p.pas));
                ph += A[s];
            }
            else
                sortie[s] = 0.0f;
        }
    }
    else
    {
        for (int s = 0; s < kTailleBloc; ++s)
        {
            Periode(mFreqPrecedente[s], 0.5, p);
            ph -= p.w;
            // With per-sample frequencies the wrap is taken on the first sample at or past -0.5,
            // so the offset is not negative; the block path above wraps up to half a sample early.
            // The phase jumps by a full 1 here, without drift.
            if (ph <= -0.5)
            {
                sortie[s] = static_cast<float>(mPremier + Offset(ph, p.pas, p.pas));
                ph += 1.0;
            }
            else
                sortie[s] = 0.0f;
        }
    }
    mPhaseSynchro = ph;
}
