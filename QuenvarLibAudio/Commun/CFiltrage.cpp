/*
 * Turns the mixed audio inputs of a voice into one filtered block, either alone (Filtrage) or side
 * by side with other filters (FiltrageGroupe). DebutBloc glides the cutoff, adds a slow random
 * drift and leaves the mixed input and the semitone modulation in the two halves of the work area.
 * The state-variable modes then run sample by sample on the members, while the ladder copies its
 * states into a lane of SBlocsLadder, runs a kernel there and copies them back. The sample rate
 * and its inverse are globals shared by the filters. Init comes first, and a block is computed
 * only once GetAdrOutput has claimed the output and set_etat has started the filter.
 */
#include "QuenvarLibAudio/Commun/CFiltrage.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/NoyauLadder.h"
#include "QuenvarLibAudio/Commun/NoyauxAvx2.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Symmetric half-band low-pass (the taps sum to 1.15).
const double CFiltrage::kDecimCoeff[CFiltrage::kTailleHistorique] = {
    0.111, 0.0, -0.1032, 0.0, 0.3172, 0.5, 0.3172, 0.0, -0.1032, 0.0, 0.111};

// Stays outside the unnamed namespace because the header forward-declares it and CFiltrage keeps a
// pointer to a row.
struct SLigneLadder
{
    // Highest cutoff in Hz that CoefficientsLadder lets through, before LimiteLadder scales it for
    // low rates.
    double limite;
    // Coefficients of a fourth-degree polynomial in the cutoff in Hz, highest power first, as the
    // nested evaluation in CoefficientsLadder takes them. The result multiplies the resonance to
    // give the feedback. With the kHalcynBloc row, 1000 Hz gives about 1.040.
    double c4, c3, c2, c1, c0;
};

namespace {

constexpr double kPi = 3.14159265358979323846;

using noyau_ladder::ExpPolynome;
using noyau_ladder::TanhThermique;

constexpr SLigneLadder kHalcynBloc = {19999.0, -1.2589e-18, 2.0765e-14, -1.9622e-9, 4.1825e-5, 1.0003};
// Same polynomial as kHalcynBloc. Only the limit is lower, for lanes that redraw their
// coefficients at each sample.
constexpr SLigneLadder kHalcynEchantillon = {19000.0, -1.2589e-18, 2.0765e-14, -1.9622e-9, 4.1825e-5, 1.0003};
constexpr SLigneLadder kHalcyn96 = {30000.0, -2.7246e-19, 9.5031e-15, -4.3173e-10, 1.8039e-5, 0.9995};
constexpr SLigneLadder kVantor = {19999.0, -4.3912e-18, 1.2845e-13, -3.0724e-9, 3.931e-5, 0.99808};
constexpr SLigneLadder kVantor96 = {33000.0, 1.6574e-20, -3.5894e-15, -1.9982e-10, 1.4763e-5, 1.0201};

// The rate the ladder's upper limits are drawn for; below it they shrink with the
// rate so that the ladder keeps the same normalised range (and stays stable).
constexpr double kFreqEchReferenceLadder = 44100.0;

// Picks the row for a voicing at the current global rate. The 96 kHz rows need a rate of exactly
// 96000, so 88200 still takes the ordinary ones. A type other than kTypeVantor gets a Halcyn row,
// and parEchantillon matters only for Halcyn below 96 kHz. The rows are constants with static
// lifetime, so a caller may keep the address.
const SLigneLadder& LigneLadder(int type, bool parEchantillon)
{
    const bool a96 = mFreqEch == 96000.0f;
    if (type == CFiltrage::kTypeVantor)
        return a96 ? kVantor96 : kVantor;
    if (a96)
        return kHalcyn96;
    return parEchantillon ? kHalcynEchantillon : kHalcynBloc;
}

// Lanes [debut, fin) left empty in the last group: zeros, which stay zeros.
//
// Written row by row, one memset over each row's run of lanes. Walking a lane's column
// (lane outer, rows inner) from a lane chosen at run time let GCC 12's outer-loop
// vectoriser pair two lanes in one aligned 16-byte store, taking the workspace's 64-byte
// alignment for &row[debut] whatever debut is: a Release build crashed whenever the
// first empty lane was odd (1, 5, 9 ... voices on the AVX2 path). A memset assumes no
// alignment, and no loop over the lanes is left for the vectoriser to pair.
template <int L>
void VideVoiesLadder(SBlocsLadder<L>& b, int debut, int fin)
{
    // Nothing to clear when the prepared lanes fill the last group exactly.
    if (debut >= fin)
        return;
    const std::size_t octets = static_cast<std::size_t>(fin - debut) * sizeof(double);
    const auto vide = [&](double* ligne) { std::memset(ligne + debut, 0, octets); };
    for (int j = 0; j < kTailleBloc; ++j)
    {
        vide(b.entree[j]);
        vide(b.cutoff[j]);
    }
    vide(b.gain);
    vide(b.retour);
    for (int i = 0; i < 4; ++i)
    {
        vide(b.etage[i]);
        vide(b.tanhEtage[i]);
    }
    vide(b.etage4Precedent);
    vide(b.retourLadder);
    for (int i = 0; i < SBlocsLadder<L>::kHistorique; ++i)
        vide(b.historique[i]);
    for (int s = 0; s < 2; ++s)
    {
        vide(b.seuil[s]);
        vide(b.unMoinsSeuil[s]);
        vide(b.inverse[s]);
    }
    vide(b.echelle);
    vide(b.limite);
    vide(b.resonance);
    vide(b.unSurDoubleFreqEch);
    vide(b.echelleThermique);
    for (int k = 0; k < 5; ++k)
        vide(b.compensation[k]);
}

using vecteurs_double::V2;
// Two and four floats in one register, narrower partners of V2 for the conversions between samples
// and the ladder's doubles. They are loaded and stored through memcpy, which asks no alignment of
// the sample blocks.
typedef float F2 __attribute__((vector_size(8)));
typedef float F4 __attribute__((vector_size(16)));

// b.entree[j][l] = entrees[l][j] + kicks[l] for the n lanes: four lanes by four
// samples at a time, turned from the lanes' blocks into the rows.
template <int L>
void RemplitEntrees(SBlocsLadder<L>& b, const float* const* entrees, const double* kicks, int n)
{
    int l = 0;
    for (; l + 4 <= n; l += 4)
    {
        const V2 kick01 = {kicks[l], kicks[l + 1]};
        const V2 kick23 = {kicks[l + 2], kicks[l + 3]};
        for (int j = 0; j < kTailleBloc; j += 4)
        {
            F4 a, c, d, e;
            std::memcpy(&a, entrees[l] + j, sizeof a);
            std::memcpy(&c, entrees[l + 1] + j, sizeof c);
            std::memcpy(&d, entrees[l + 2] + j, sizeof d);
            std::memcpy(&e, entrees[l + 3] + j, sizeof e);
            // A 4 by 4 transpose in two stages. t0 holds a0 c0 a1 c1 and t2 holds d0 e0 d1 e1, so
            // the first row becomes a0 c0 d0 e0: sample j of four neighbouring lanes.
            const F4 t0 = __builtin_shufflevector(a, c, 0, 4, 1, 5);
            const F4 t1 = __builtin_shufflevector(a, c, 2, 6, 3, 7);
            const F4 t2 = __builtin_shufflevector(d, e, 0, 4, 1, 5);
            const F4 t3 = __builtin_shufflevector(d, e, 2, 6, 3, 7);
            const F4 lignes[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
                                  __builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
            for (int q = 0; q < 4; ++q)
            {
                const V2 bas = __builtin_convertvector(__builtin_shufflevector(lignes[q], lignes[q], 0, 1), V2) + kick01;
                const V2 haut = __builtin_convertvector(__builtin_shufflevector(lignes[q], lignes[q], 2, 3), V2) + kick23;
                std::memcpy(&b.entree[j + q][l], &bas, sizeof bas);
                std::memcpy(&b.entree[j + q][l + 2], &haut, sizeof haut);
            }
        }
    }
    // The last lanes row by row, never down a column from lane l (see VideVoiesLadder).
    for (int j = 0; j < kTailleBloc; ++j)
        for (int k = l; k < n; ++k)
            b.entree[j][k] = static_cast<double>(entrees[k][j]) + kicks[k];
}

// sorties[l][j] = b.sortie[j][l] as a sample (EchantillonSansDenormal) for the n lanes,
// two lanes by two samples at a time.
template <int L>
void EcritSorties(const SBlocsLadder<L>& b, float* const* sorties, int n)
{
    const V2 seuil = {kSeuilSortieNulle, kSeuilSortieNulle};
    const V2 zero = {0.0, 0.0};
    int l = 0;
    for (; l + 2 <= n; l += 2)
        for (int j = 0; j < kTailleBloc; j += 2)
        {
            V2 a, c;
            std::memcpy(&a, &b.sortie[j][l], sizeof a);
            std::memcpy(&c, &b.sortie[j + 1][l], sizeof c);
            // Turns two rows of two lanes into two lanes of two samples: v0 is samples j and j + 1
            // of lane l, v1 the same samples of lane l + 1.
            V2 v0 = __builtin_shufflevector(a, c, 0, 2);
            V2 v1 = __builtin_shufflevector(a, c, 1, 3);
            // The threshold is tested in double, before narrowing, so that tiny values become
            // exact zeros rather than denormal floats.
            v0 = vecteurs_double::Choisit(vecteurs_double::Abs(v0) < seuil, zero, v0);
            v1 = vecteurs_double::Choisit(vecteurs_double::Abs(v1) < seuil, zero, v1);
            const F2 f0 = __builtin_convertvector(v0, F2);
            const F2 f1 = __builtin_convertvector(v1, F2);
            std::memcpy(sorties[l] + j, &f0, sizeof f0);
            std::memcpy(sorties[l + 1] + j, &f1, sizeof f1);
        }
    // The last lane row by row, never down a column from lane l (see VideVoiesLadder).
    for (int j = 0; j < kTailleBloc; ++j)
        for (int k = l; k < n; ++k)
            sorties[k][j] = EchantillonSansDenormal(b.sortie[j][k]);
}

} // namespace

CFiltrage::CFiltrage() = default;

CFiltrage::~CFiltrage() = default;

// Resets every state and setting, then writes the shared rate. The type becomes 0, for which
// PrepareLadder computes nothing, so mode 0 leaves its output untouched until set_Type selects one
// of the two voicings. Inputs are emptied and the output counts as unclaimed, so both must be
// connected again afterwards.
int CFiltrage::Init(float freqEch, CBufferPoolAudio* pool)
{
    mPool = pool;
    mMode = kPasseBas;
    mType = 0;
    mEtat = kEtatArret;
    mModFreq.Vide();
    mModResonance.Vide();
    mEntreesAudio.Vide();
    for (double& e : mEtage)
        e = 0.0;
    mEtage4Precedent = 0.0;
    mRetourLadder = 0.0;
    mHigh = mBand = mLow = mNotch = 0.0;
    for (int i = 0; i < kTailleHistorique; ++i)
    {
        mHistoriqueLadder[i] = 0.0;
        mHistoriqueModulation[i] = 0.0;
    }
    mIndexHistoriqueLadder = 0;
    mIndexHistoriqueModulation = 0;
    mEtatLissageModulation = 0.0f;
    mModulationResonance = 0.0f;
    mEchantillonEntree = mEchantillonSortie = 0.0f;
    mCutoffLisse = 0.0;
    mCutoffModuleBase = 0.0;
    mCutoffUtilise = 0.0;
    mResonanceUtilisee = 0.4;
    mEchelleThermiqueInverse = 40000.0;
    mResonance = 1.0;
    mCutoff = 10000.0;
    mTune = 1.0f;
    mCutoffNormalise = mFacteurAccord = mCompensationResonance = 0.0;
    mGainLadder = 0.0f;
    mCoefficientsEnAttente = false;
    mGainKick = 2.5;
    mLissageDerive = 0.000002f;
    mAmountDerive = 0.1f;
    mEtatChaos = 0.1;
    mParametreChaos = 1.0;
    mDerive = 0.0f;
    mSvQ = 0.0f;
    mSvFrequence = mSvAmortissement = 0.0;
    mFlagAudio = 0;
    mFlagBloc = 0;
    mKick = 0.0;

    mFreqEch = freqEch;
    mFreqEchKilo = freqEch / 1000.0f;
    mUnSurFreqEch = 1.0f / freqEch;
    mUnSurDoubleFreqEch = 1.0 / (2.0 * static_cast<double>(freqEch));

    if (mUtilisateurs > 0 && mSortie.data != nullptr)
        EffaceBloc(mSortie.data);
    mSortieUtilisee = 0;
    mUtilisateurs = 0;
    InitLissage();
    return 0;
}

void CFiltrage::ChgtFreq(float freqEch)
{
    // Must come before the rate changes. Pending coefficients carry their own copy of the inverse
    // rate, but they also read mUnSurDoubleFreqEch, which is overwritten just below.
    ActualiseCoefficients();
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch / 1000.0f;
    mUnSurFreqEch = 1.0f / freqEch;
    mUnSurDoubleFreqEch = 1.0 / (2.0 * static_cast<double>(freqEch));
    InitLissage();
}

// Draws the glide coefficients again. The modulation coefficient is a fixed per-sample step of
// about 0.0444, whatever the rate. The second argument of the other two matches how often they are
// applied: at each sample for input gains, once per 32-sample block for the cutoff.
void CFiltrage::InitLissage()
{
    mCoefLissageModulation = 1.0f - std::exp(-1.0f / 22.0f);
    mCoefLissageEntree = CoefficientGlissement(40.0f, 1.0f);
    mCoefLissageCutoff = CoefficientGlissement(100.0f, 32.0f);
}

void CFiltrage::Fin() {}

// Returns 1 without adding anything when the input number is unknown or the list already holds
// kUtilisables entries.
int CFiltrage::SetAdrBufferInput(int input, Buffer_Audio* source, int id)
{
    switch (input)
    {
    case kEntreeFrequence:
        return mModFreq.Nombre() < mModFreq.kUtilisables ? mModFreq.Ajoute(source, id) : 1;
    case kEntreeResonance:
        return mModResonance.Nombre() < mModResonance.kUtilisables ? mModResonance.Ajoute(source, id) : 1;
    case kEntreeAudio:
        return mEntreesAudio.Nombre() < mEntreesAudio.kUtilisables ? mEntreesAudio.Ajoute(source, id) : 1;
    default:
        return 1;
    }
}

void CFiltrage::LibereAdrInput(int input, int id)
{
    switch (input)
    {
    case kEntreeFrequence: mModFreq.RetireToutes(id); break;
    case kEntreeResonance: mModResonance.RetireToutes(id); break;
    case kEntreeAudio: mEntreesAudio.RetireToutes(id); break;
    default: break;
    }
}

// Changes every entry of that input that carries the id. For an audio input this moves only the
// target: mGain follows it in TraitBufferEntree, which avoids a step in level.
void CFiltrage::SetAmount(int id, float amount, int input)
{
    switch (input)
    {
    case kEntreeFrequence:
        for (SEntreeModulation& e : mModFreq)
            if (e.mCode == id)
                e.mAmount = amount;
        break;
    case kEntreeResonance:
        for (SEntreeModulation& e : mModResonance)
            if (e.mCode == id)
                e.mAmount = amount;
        break;
    case kEntreeAudio:
        for (SEntreeAudioFiltre& e : mEntreesAudio)
            if (e.mCode == id)
                e.mAmount = amount;
        break;
    default:
        break;
    }
}

int CFiltrage::NbEntrees(int input) const
{
    switch (input)
    {
    case kEntreeFrequence: return mModFreq.Nombre();
    case kEntreeResonance: return mModResonance.Nombre();
    case kEntreeAudio: return mEntreesAudio.Nombre();
    default: return 0;
    }
}

// Each call adds a user of the output and needs one LibereAdrOutput in return. The filter renders
// only while mSortieUtilisee is set, and that flag falls when the last user leaves.
Buffer_Audio* CFiltrage::GetAdrOutput()
{
    PrendSortie(mPool, mSortie, mUtilisateurs);
    mSortieUtilisee = 1;
    return &mSortie;
}

void CFiltrage::LibereAdrOutput()
{
    RendSortie(mPool, mSortie, mUtilisateurs);
    if (mUtilisateurs == 0)
        mSortieUtilisee = 0;
}

void CFiltrage::set_etat(long etat)
{
    // Starting from the stopped state jumps the cutoff and the input gains straight to their
    // targets, so a new note does not begin with a glide left from the previous one. A change from
    // another state to running keeps the glides going.
    if (etat == kEtatMarche && mEtat == kEtatArret)
    {
        mCutoffLisse = static_cast<double>(mTune) * mCutoff;
        for (SEntreeAudioFiltre& e : mEntreesAudio)
            e.mGain = e.mAmount;
    }
    mEtat = static_cast<int>(etat);
}

// Only the lower bound is applied here. The upper one depends on the mode, voicing and rate, and
// is applied when the coefficients are drawn.
void CFiltrage::set_cutoff(float hz)
{
    mCutoff = hz < 6.0f ? 6.0 : static_cast<double>(hz);
}

void CFiltrage::set_resonnance(float resonance)
{
    mResonance = resonance > 4.5f ? 4.5 : static_cast<double>(resonance);
}

// Sets the depth and glide of the cutoff drift in DebutBloc. An amount of 0.1 lets the drift move
// the cutoff by at most about 10 percent either way.
void CFiltrage::Bruit(float amount, float glide)
{
    mAmountDerive = amount;
    mLissageDerive = glide;
}

double CFiltrage::LimiteLadder(bool parEchantillon) const
{
    const double limite = LigneLadder(mType, parEchantillon && mType == kTypeHalcyn).limite;
    if (mFreqEch == 96000.0f || mFreqEch >= kFreqEchReferenceLadder)
        return limite;
    // Below 44100 Hz the limit shrinks in proportion: 19999 Hz becomes 9999.5 Hz at 22050. At or
    // above 44100 the row's value is used as it is.
    return limite / kFreqEchReferenceLadder * static_cast<double>(mFreqEch);
}

void CFiltrage::EtatsRecursifs(double (&etats)[kNbEtats]) const
{
    etats[0] = mEtage[0];
    etats[1] = mEtage[1];
    etats[2] = mEtage[2];
    etats[3] = mEtage[3];
    etats[4] = mEtage4Precedent;
    etats[5] = mRetourLadder;
    etats[6] = mHigh;
    etats[7] = mBand;
    etats[8] = mLow;
    etats[9] = mNotch;
    etats[10] = mEtatLissageModulation;
    etats[11] = mCutoffLisse;
    etats[12] = mDerive;
    etats[13] = mCutoffModuleBase;
}

void CFiltrage::Filtrage(float* work)
{
    // When DebutBloc ends the block there is nothing to filter, and the recursive states keep
    // their values for the next block that runs.
    if (!DebutBloc(work))
        return;
    switch (mMode)
    {
    case kPasseBas: FiltrageLowNonLin(); break;
    case kPasseHaut: FiltrageSVHigh(); break;
    case kPasseBande: FiltrageSVBand(); break;
    case kCoupeBande: FiltrageSVBandReject(); break;
    default: break;
    }
    EcraseEtats();
}

// Everything of a block before the filter itself: false when the block ends here.
bool CFiltrage::DebutBloc(float* work)
{
    // The first 32 floats of the work area receive the mixed input, the next 32 the modulation.
    // The pointers stay in use until the end of the block, as TermineLadder reads the last input
    // sample again.
    mBlocEntree = work;
    mBlocModulation = work + kTailleBloc;
    if (!mSortieUtilisee)
        return false;
    if (mEtat != kEtatMarche)
        return false;
    // With no audio input, a low resonance gives a cleared output and no filtering. Above 3.5 the
    // ladder goes on, because its kick still feeds it: at 3.5 without modulation, mKick is about
    // 0.0075.
    if (mEntreesAudio.Nombre() == 0 && mResonance <= 3.5)
    {
        EffaceBloc(mSortie.data);
        return false;
    }

    // One glide step per block toward tune times cutoff. It is skipped while the block ends early
    // above, so the glide stands still in an idle filter.
    mCutoffLisse -= static_cast<double>(mCoefLissageCutoff) * (mCutoffLisse - static_cast<double>(mTune) * mCutoff);

    // Logistic map used as a cheap random source: from 0.1 it gives 0.36, then 0.9216. Its target
    // for the drift, 1 - 2x, stays within -1 to 1; 0.36 gives 0.28.
    double x = 4.0 * mParametreChaos * mEtatChaos * (1.0 - mEtatChaos);
    // 0 is a fixed point of the map and 1 leads to it, so either would freeze the drift for good.
    // Both are nudged just inside the interval.
    if (x == 0.0)
        x = 0.000001;
    else if (x == 1.0)
        x = 0.999999;
    mEtatChaos = x;
    mDerive -= mLissageDerive * (mDerive - static_cast<float>(1.0 - 2.0 * x));
    mCutoffModuleBase = (static_cast<double>(mDerive) * mAmountDerive + 1.0) * mCutoffLisse;

    TraitBufferModulationFreq();

    float modRes = 0.0f;
    for (const SEntreeModulation& e : mModResonance)
        modRes += e.mAmount * e.mAdr->data[0];
    mModulationResonance = modRes;

    TraitBufferEntree();
    return true;
}

// Builds the semitone modulation of each sample. MINIMALE sources give one value per block, summed
// in somme and then smoothed. COMPLETE sources are added sample by sample, and the remaining kinds
// pass through an 11-tap low-pass first.
void CFiltrage::TraitBufferModulationFreq()
{
    float* mod = mBlocModulation;
    float somme = 0.0f;
    // The work area arrives with unknown content, so the first per-sample source stores into mod
    // and the later ones add to it. This flag tells which of the two applies.
    bool ecrit = false;
    for (const SEntreeModulation& e : mModFreq)
    {
        const Buffer_Audio* source = e.mAdr;
        const float* v = source->data;
        const float a = e.mAmount;
        if (source->utilisation == MINIMALE)
        {
            somme += a * v[0];
            if (source->calcul == 2)
                somme += a * 0.5f;
            mFlagBloc = 1;
        }
        else if (source->utilisation == COMPLETE)
        {
            if (ecrit)
                for (int j = 0; j < kTailleBloc; ++j)
                    mod[j] += a * v[j];
            else
                for (int j = 0; j < kTailleBloc; ++j)
                    mod[j] = a * v[j];
            ecrit = true;
            mFlagAudio = 1;
        }
        else
        {
            const bool premier = !ecrit;
            for (int j = 0; j < kTailleBloc; ++j)
            {
                mHistoriqueModulation[mIndexHistoriqueModulation] = v[j];
                mIndexHistoriqueModulation = mIndexHistoriqueModulation == kTailleHistorique - 1 ? 0 : mIndexHistoriqueModulation + 1;
                double h = 0.0;
                // After the write the index has moved on to the oldest of the 11 values, where the
                // sum starts. The taps are symmetric, so running from oldest to newest or back
                // gives the same result.
                int k = mIndexHistoriqueModulation;
                for (int t = 0; t < kTailleHistorique; ++t)
                {
                    h += kDecimCoeff[t] * mHistoriqueModulation[k];
                    k = k == kTailleHistorique - 1 ? 0 : k + 1;
                }
                const float valeur = static_cast<float>(a * h);
                if (premier)
                    mod[j] = valeur + a * 0.5f;
                else
                    mod[j] += valeur;
            }
            ecrit = true;
            mFlagBloc = 0;
        }
    }

    // The glide toward the block-rate sum.
    float lisse[kTailleBloc];
    // Runs even when no source is connected: somme is then 0, the old offset glides away, and mod
    // still gets a defined value for every sample.
    const float s = GlisseBloc(mEtatLissageModulation, somme, mCoefLissageModulation, lisse);
    if (ecrit)
        for (int j = 0; j < kTailleBloc; ++j)
            mod[j] += lisse[j];
    else
        for (int j = 0; j < kTailleBloc; ++j)
            mod[j] = lisse[j];
    mEtatLissageModulation = s;
}

// Mixes the inputs into the first half of the work area. The first entry stores and the others
// add, so the area needs no clearing unless there is no input at all.
void CFiltrage::TraitBufferEntree()
{
    float* in = mBlocEntree;
    if (mEntreesAudio.Nombre() == 0)
    {
        EffaceBloc(in);
        return;
    }
    const float k = mCoefLissageEntree;
    bool premier = true;
    for (SEntreeAudioFiltre& e : mEntreesAudio)
    {
        const float* v = e.mAdr->data;
        const float a = e.mAmount;
        float c = e.mGain;
        // A gain more than 0.001 from its target glides at each sample. Closer than that it snaps
        // to the target, which ends the glide and lets the plain multiply loop take over.
        if (std::fabs(a - c) > 0.001f)
        {
            for (int j = 0; j < kTailleBloc; ++j)
            {
                c -= k * (c - a);
                in[j] = premier ? c * v[j] : in[j] + c * v[j];
            }
        }
        else
        {
            c = a;
            if (premier)
                for (int j = 0; j < kTailleBloc; ++j)
                    in[j] = a * v[j];
            else
                for (int j = 0; j < kTailleBloc; ++j)
                    in[j] += a * v[j];
        }
        e.mGain = c;
        premier = false;
    }
}

double CFiltrage::CutoffDeModulation(float demiTons) const
{
    // The product is rounded to float before it is used. LadderGroupe rounds its per-sample
    // cutoffs in the same way, so the coefficients drawn later for the last sample match those of
    // the lane.
    return static_cast<double>(static_cast<float>(mCutoffModuleBase * static_cast<double>(RapportDemiTonFiltre(demiTons))));
}

void CFiltrage::CoefficientsLadder(double f, bool parEchantillon)
{
    CoefficientsLadder(f, LigneLadder(mType, parEchantillon), LimiteLadder(parEchantillon), mUnSurFreqEch);
}

// Const because the cutoff in use and the coefficients are mutable, which lets the read-only
// getters finish a deferred computation. The rate comes in as an argument for the same reason: a
// deferred call passes the one saved with its block.
void CFiltrage::CoefficientsLadder(double f, const SLigneLadder& l, double limite, float unSurFreqEch) const
{
    mCoefficientsEnAttente = false;
    // Keeps the cutoff between 10 Hz and the limit, whatever the modulation asks for.
    if (f > limite)
        f = limite;
    if (f < 10.0)
        f = 10.0;
    mCutoffUtilise = f;
    mCompensationResonance = (((l.c4 * f + l.c3) * f + l.c2) * f + l.c1) * f + l.c0;
    const double n = f * static_cast<double>(unSurFreqEch);
    mCutoffNormalise = n;
    // Tuning correction as a polynomial in cutoff over sample rate. For 1000 Hz at 44100, n is
    // about 0.0227 and the factor about 0.984. The gain below uses twice the rate, since the
    // ladder takes two sub-steps per sample.
    mFacteurAccord = ((1.873 * n + 0.4955) * n - 0.649) * n + 0.9988;
    mGainLadder = static_cast<float>((1.0 - ExpPolynome(-2.0 * kPi * mFacteurAccord * f * mUnSurDoubleFreqEch)) * mEchelleThermiqueInverse);
}

// Lets CutoffUtilise and GainLadder report the last sample of a per-sample block without paying
// for it in each block. CoefficientsLadder clears the flag, so a second read costs nothing.
void CFiltrage::ActualiseCoefficients() const
{
    if (!mCoefficientsEnAttente)
        return;
    // As they would have been computed when the block ran, with the rate of that moment.
    CoefficientsLadder(mCutoffEnAttente, *mLigneEnAttente, mLimiteEnAttente, mUnSurFreqEchEnAttente);
}

// Fills lane `voie` of b for this block with the states and what the coefficients
// are drawn with, and v with the rest of what the lane needs (the per-sample rows
// are filled by the group, row by row). Sets the resonance in use and the kick, and
// leaves the filter with the coefficients of the last sample, as if it had computed
// them sample by sample. False when the type computes nothing.
template <int L>
bool CFiltrage::PrepareLadder(SBlocsLadder<L>& b, int voie, SVoieLadder& v)
{
    // Modulation counts four times. A base of 1 with modulation 0.5 gives 3, hence a kick of
    // 0.00405, which mGainKick turns into about 0.0101 added to every input sample.
    double r = 4.0 * static_cast<double>(mModulationResonance) + mResonance;
    // Written as a negated comparison so that a NaN also falls back to 0.4.
    if (!(r > 0.4))
        r = 0.4;
    mResonanceUtilisee = r;
    mKick = r >= 3.0 ? 0.00005 * r * r * r * r : 0.0;

    if (mType != kTypeHalcyn && mType != kTypeVantor)
        return false;
    const bool vantor = mType == kTypeVantor;
    const bool parBloc = vantor || (mFlagAudio == 1 && mFlagBloc == 1);

    for (int i = 0; i < 4; ++i)
    {
        b.etage[i][voie] = mEtage[i];
        // The tanh of each stage is drawn again from the stage itself, so only the stages need to
        // be kept between blocks.
        b.tanhEtage[i][voie] = TanhThermique(mEtage[i]);
    }
    b.etage4Precedent[voie] = mEtage4Precedent;
    b.retourLadder[voie] = mRetourLadder;
    // Unrolls the ring so that row 0 is the slot the next sub-step writes. Filters at different
    // ring positions can then share one kernel position.
    for (int i = 0, k = mIndexHistoriqueLadder; i < kTailleHistorique; ++i, k = k == kTailleHistorique - 1 ? 0 : k + 1)
        b.historique[i][voie] = mHistoriqueLadder[k];

    const SLigneLadder& ligne = LigneLadder(mType, !parBloc);
    const double limite = LimiteLadder(!parBloc);
    b.limite[voie] = limite;
    b.compensation[0][voie] = ligne.c4;
    b.compensation[1][voie] = ligne.c3;
    b.compensation[2][voie] = ligne.c2;
    b.compensation[3][voie] = ligne.c1;
    b.compensation[4][voie] = ligne.c0;
    b.resonance[voie] = mResonanceUtilisee;
    b.unSurDoubleFreqEch[voie] = mUnSurDoubleFreqEch;
    b.echelleThermique[voie] = mEchelleThermiqueInverse;

    if (vantor)
        for (int s = 0; s < 2; ++s)
        {
            // These thresholds and their companions keep one relation: unMoinsSeuil is 1 - seuil
            // and inverse is 1 / (1.5 * unMoinsSeuil), about 1.667 here. They must be changed
            // together.
            b.seuil[s][voie] = 0.6;
            b.unMoinsSeuil[s][voie] = 0.4;
            b.inverse[s][voie] = 1.0 / (1.5 * 0.4);
        }
    else
    {
        // The first sub-step takes the constants in single precision.
        b.seuil[0][voie] = static_cast<double>(0.00001f);
        b.unMoinsSeuil[0][voie] = static_cast<double>(0.99999f);
        b.inverse[0][voie] = static_cast<double>(static_cast<float>(1.0 / (1.5 * 0.99999)));
        b.seuil[1][voie] = 0.00001;
        b.unMoinsSeuil[1][voie] = 0.99999;
        b.inverse[1][voie] = 1.0 / (1.5 * 0.99999);
    }
    b.echelle[voie] = vantor ? 1.7 : 1.0;

    v.entree = mBlocEntree;
    v.modulation = mBlocModulation;
    v.sortie = mSortie.data;
    v.kick = mGainKick * mKick;
    v.cutoffBase = mCutoffModuleBase;
    v.parEchantillon = !parBloc;
    if (parBloc)
    {
        // One set of coefficients serves the whole block, drawn from the first modulation sample.
        v.cutoff = CutoffDeModulation(mBlocModulation[0]);
        CoefficientsLadder(v.cutoff, ligne, limite, mUnSurFreqEch);
        v.gain = static_cast<double>(mGainLadder);
        v.retour = mResonanceUtilisee * mCompensationResonance;
    }
    else
    {
        // The lane draws every sample's coefficients; the filter's copy (those of the
        // last sample) waits until it is asked for.
        mCoefficientsEnAttente = true;
        mCutoffEnAttente = CutoffDeModulation(mBlocModulation[kTailleBloc - 1]);
        // The row is one of the static constants, so the address stays valid however long the
        // request waits.
        mLigneEnAttente = &ligne;
        mLimiteEnAttente = limite;
        mUnSurFreqEchEnAttente = mUnSurFreqEch;
    }
    return true;
}

// Takes the states of lane `voie` back from b after the block.
template <int L>
void CFiltrage::TermineLadder(const SBlocsLadder<L>& b, int voie)
{
    for (int i = 0; i < 4; ++i)
        mEtage[i] = b.etage[i][voie];
    mEtage4Precedent = b.etage4Precedent[voie];
    mRetourLadder = b.retourLadder[voie];
    // Walks the ring from the same start as PrepareLadder, so each row returns to the slot it came
    // from. The index must not move before this loop. It then advances by 64 modulo 11, that is 9
    // slots: from 0 to 9, or from 5 to 3.
    for (int i = 0, k = mIndexHistoriqueLadder; i < kTailleHistorique; ++i, k = k == kTailleHistorique - 1 ? 0 : k + 1)
        mHistoriqueLadder[k] = b.historique[i][voie];
    // 64 sub-steps were written from the old position.
    mIndexHistoriqueLadder = (mIndexHistoriqueLadder + 2 * kTailleBloc) % kTailleHistorique;
    mEchantillonEntree = mBlocEntree[kTailleBloc - 1];
    mEchantillonSortie = mSortie.data[kTailleBloc - 1];
}

// The block of the n lanes prepared in b: the per-sample rows (inputs and, where
// coefficients follow the modulation, cutoffs), the ladder, and the outputs.
template <int L>
void CFiltrage::LadderGroupe(SBlocsLadder<L>& b, const SVoieLadder* voies, int n, bool avx2)
{
    const float* entrees[L];
    double kicks[L];
    int nbParEchantillon = 0;
    for (int l = 0; l < n; ++l)
    {
        entrees[l] = voies[l].entree;
        kicks[l] = voies[l].kick;
        nbParEchantillon += voies[l].parEchantillon ? 1 : 0;
    }
    // One lane that needs per-sample coefficients switches the whole group to that kernel, since
    // the lanes advance together.
    const bool parEchantillon = nbParEchantillon > 0;

    RemplitEntrees(b, entrees, kicks, n);
    for (int l = 0; l < n; ++l)
    {
        const SVoieLadder& v = voies[l];
        if (v.parEchantillon)
        {
            // The cutoff of every sample.
            float rapports[kTailleBloc];
            for (int j = 0; j < kTailleBloc; ++j)
                rapports[j] = RapportDemiTonFiltre(v.modulation[j]);
            const double base = v.cutoffBase;
            for (int j = 0; j < kTailleBloc; ++j)
                b.cutoff[j][l] = static_cast<double>(static_cast<float>(base * static_cast<double>(rapports[j])));
        }
        else if (parEchantillon)
        {
            // Among lanes that follow their modulation, a lane whose coefficients hold
            // for the block gets the same values again from its constant cutoff.
            for (int j = 0; j < kTailleBloc; ++j)
                b.cutoff[j][l] = v.cutoff;
        }
        b.gain[l] = v.gain;
        b.retour[l] = v.retour;
    }

    const int W = L == 1 ? 1 : (avx2 ? 4 : 2); // lanes per kernel step
    // Rounds up to whole registers and clears the unused lanes. Five lanes take two groups of four
    // with AVX2, clearing lanes 5 to 7, or three groups of two without it, clearing lane 5. Values
    // left there by an earlier group would otherwise be computed as well.
    const int paquets = (n + W - 1) / W;
    VideVoiesLadder(b, n, paquets * W);

    // One inverse rate serves all the lanes because the rate is global.
    const double unSurFreqEch = static_cast<double>(mUnSurFreqEch);
    if constexpr (L == 1)
    {
        (void)avx2;
        if (parEchantillon)
            noyau_ladder::BlocLadder<double, true>(b, 1, unSurFreqEch);
        else
            noyau_ladder::BlocLadder<double, false>(b, 1, unSurFreqEch);
    }
    else
    {
        static_assert(L == kVoiesGroupeLadder, "the group kernels are built for the group workspace");
        if (avx2)
            noyaux_avx2::BlocLadder(b, paquets, parEchantillon, unSurFreqEch);
        else if (parEchantillon)
            noyau_ladder::BlocLadder<noyau_ladder::V2, true>(b, paquets, unSurFreqEch);
        else
            noyau_ladder::BlocLadder<noyau_ladder::V2, false>(b, paquets, unSurFreqEch);
    }

    float* sorties[L];
    for (int l = 0; l < n; ++l)
        sorties[l] = voies[l].sortie;
    EcritSorties(b, sorties, n);
}

// The single-filter path uses a one-lane workspace on the stack with the same three steps as the
// group. When the type computes nothing, the output block is left as it was.
void CFiltrage::FiltrageLowNonLin()
{
    SBlocsLadder<1> b;
    SVoieLadder v;
    if (!PrepareLadder(b, 0, v))
        return;
    LadderGroupe(b, &v, 1, false);
    TermineLadder(b, 0);
}

namespace {
bool sLadderAvx2Autorise = true;
} // namespace

bool CFiltrage::LadderAvx2()
{
    return sLadderAvx2Autorise && noyaux_avx2::Disponibles();
}

void CFiltrage::AutoriseLadderAvx2(bool autorise)
{
    sLadderAvx2Autorise = autorise;
}

void CFiltrage::FiltrageGroupe(CFiltrage* const* filtres, float* const* travail, int nombre, CEspaceGroupe& b)
{
    // Full groups go first, each finished before the next one refills b. The strict test leaves
    // between 1 and kMaxGroupe filters for the code below, or none when nombre is 0.
    for (; nombre > kMaxGroupe; nombre -= kMaxGroupe, filtres += kMaxGroupe, travail += kMaxGroupe)
        FiltrageGroupe(filtres, travail, kMaxGroupe, b);

    CFiltrage* ladders[kMaxGroupe];
    SVoieLadder voies[kMaxGroupe];
    int n = 0;
    for (int i = 0; i < nombre; ++i)
    {
        CFiltrage& f = *filtres[i];
        if (!f.DebutBloc(travail[i]))
            continue;
        switch (f.mMode)
        {
        case kPasseBas:
            if (f.PrepareLadder(b, n, voies[n]))
            {
                // Lanes are packed without gaps. If filters 0 and 2 are ladders and filter 1 is a
                // high-pass, they take lanes 0 and 1, and ladders remembers whose lane is whose.
                // The continue skips EcraseEtats, which has to wait until the states are back from
                // b.
                ladders[n++] = &f;
                continue;
            }
            break;
        case kPasseHaut: f.FiltrageSVHigh(); break;
        case kPasseBande: f.FiltrageSVBand(); break;
        case kCoupeBande: f.FiltrageSVBandReject(); break;
        default: break;
        }
        f.EcraseEtats();
    }
    if (n == 0)
        return;

    LadderGroupe(b, voies, n, LadderAvx2());
    for (int voie = 0; voie < n; ++voie)
    {
        ladders[voie]->TermineLadder(b, voie);
        ladders[voie]->EcraseEtats();
    }
}

void CFiltrage::CoefficientsSV()
{
    // The clamp is written back to mResonance, so it lasts beyond this block and Resonance()
    // reports it. Full resonance gives zero damping, which only the band-reject mode is allowed to
    // reach.
    const double limite = mMode == kCoupeBande ? 4.0 : 3.95;
    if (mResonance > limite)
        mResonance = limite;
    if (mResonance <= 0.0)
        mResonance = 0.0001;

    double f = CutoffDeModulation(mBlocModulation[0]);
    // The lower bound also keeps F above zero, as the damping limit divides by it.
    f = std::min(std::max(f, 10.0), 19999.0);
    // Drops a ladder request still pending from mode 0. Otherwise a later CutoffUtilise would
    // overwrite the cutoff set here.
    mCoefficientsEnAttente = false;
    mCutoffUtilise = f;
    mSvQ = static_cast<float>(mResonance * 0.25);
    // The filter is iterated twice per sample: its frequency is drawn for twice the rate.
    const double x = kPi * f * mUnSurDoubleFreqEch;
    const double x2 = x * x;
    // F is 2 sin(x), from the series up to the seventh power. For 1000 Hz at 44100, x is about
    // 0.0356 and F about 0.0712.
    const double F = 2.0 * x * (1.0 - x2 / 6.0 + x2 * x2 / 120.0 - x2 * x2 * x2 / 5040.0);
    mSvFrequence = F;
    const double q4 = std::sqrt(std::sqrt(static_cast<double>(mSvQ)));
    // Damping falls from 2 toward 0 as resonance rises: resonance 1 gives mSvQ 0.25 and a damping
    // of about 0.586. The last bound keeps the iteration stable at high cutoffs: at 19999 Hz and
    // 44100 it limits the damping to about 0.88.
    mSvAmortissement = std::min(std::min(2.0 * (1.0 - q4), 2.0), 2.0 / F - F / 2.0);
}

// Two iterations on the same input sample, whose chosen outputs are averaged. The order matters:
// mLow takes the band value of the previous iteration, mHigh the new low, and mBand the new high.
template <int Sortie>
inline void CFiltrage::PasSV()
{
    const double x = static_cast<double>(mEchantillonEntree) + mGainKick * mKick;
    const double F = mSvFrequence;
    const double D = mSvAmortissement;
    double somme = 0.0;
    for (int iteration = 0; iteration < 2; ++iteration)
    {
        mNotch = x - D * mBand;
        mLow += F * mBand;
        mHigh = mNotch - mLow;
        mBand = F * mHigh + mBand;
        somme += Sortie == kPasseHaut ? mHigh : (Sortie == kPasseBande ? mBand : mNotch);
    }
    mEchantillonSortie = EchantillonSansDenormal(0.5 * somme);
}

void CFiltrage::CalculFiltreSVHigh()
{
    PasSV<kPasseHaut>();
}

void CFiltrage::CalculFiltreSVBand()
{
    PasSV<kPasseBande>();
}

void CFiltrage::CalculFiltreSVBandReject()
{
    PasSV<kCoupeBande>();
}

// The sample passes to the step through mEchantillonEntree and comes back in mEchantillonSortie.
// The coefficients are drawn once, so cutoff and resonance hold for the whole block.
template <int Sortie>
inline void CFiltrage::FiltrageSV()
{
    CoefficientsSV();
    const float* in = mBlocEntree;
    float* out = mSortie.data;
    for (int j = 0; j < kTailleBloc; ++j)
    {
        mEchantillonEntree = in[j];
        if (Sortie == kPasseHaut)
            CalculFiltreSVHigh();
        else if (Sortie == kPasseBande)
            CalculFiltreSVBand();
        else
            CalculFiltreSVBandReject();
        out[j] = mEchantillonSortie;
    }
}

void CFiltrage::FiltrageSVHigh()
{
    FiltrageSV<kPasseHaut>();
}

void CFiltrage::FiltrageSVBand()
{
    FiltrageSV<kPasseBande>();
}

void CFiltrage::FiltrageSVBandReject()
{
    FiltrageSV<kCoupeBande>();
}

// Run after each filtered block so that decaying tails reach zero instead of lingering as denormal
// numbers, which are slow to compute on many processors. For a ladder this has to follow
// TermineLadder, which overwrites the same members.
void CFiltrage::EcraseEtats()
{
    for (double& e : mEtage)
        EcraseEtat(e);
    EcraseEtat(mEtage4Precedent);
    EcraseEtat(mRetourLadder);
    for (double& h : mHistoriqueLadder)
        EcraseEtat(h);
    EcraseEtat(mHigh);
    EcraseEtat(mBand);
    EcraseEtat(mLow);
    EcraseEtat(mNotch);
    EcraseEtat(mEtatLissageModulation);
}
