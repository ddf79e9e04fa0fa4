/*
 * Advances a set of low-frequency waves by one block per GestionLfo call and writes each value to
 * the outputs in use. The setters mostly store values, and those that affect the rate or width
 * raise mRecalcul so that the next block derives the slopes again. Each block sums the modulation
 * inputs, smooths the amount, settles the rate, then steps the random value, the sine phase and
 * the ramp shared by saw, square and triangle. Outputs are counted by GetAdrOutput and
 * LibereAdrOutput, and with no user left the block does nothing. Init must come first, as it sets
 * the slopes and the smoothing coefficient.
 */
#include "QuenvarLibAudio/Commun/CLfo.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <cmath>

namespace {

// Floor for the rates, which are used as divisors: the period stays at or below about 100000.
constexpr float kRateMin = 0.00001f;

// Number 4 has no wave and no buffer, so it is refused between the triangle and the sum.
inline bool SortieValide(int n)
{
    return (n >= 0 && n <= 3) || n == CLfo::kSomme;
}

} // namespace

CLfo::CLfo()
{
    for (Buffer_Audio& s : mSorties)
        s.Vide();
}

int CLfo::Init(CBufferPoolAudio* pool)
{
    mPool = pool;
    mRateLibre = 0.1f;
    mSynchro = 0;
    mTempo = 120.0f;
    mRatio = 1.0f;
    mWidth = 0.5f;
    mRecalcul = 0;
    mEnAttente = 0;
    mRateModule = 0;
    mRampe = 0.0;
    mBasRampe = -1.0;
    mPartieRampe = 0;
    mCarre = 1.0f;
    mTriangle = 0.0;
    mPhaseSinus = 0.0f;
    mValeurAleatoire = 0.0f;
    mCompteurAleatoire = 0;
    mEtatAleatoire = 0;
    for (int& c : mChoix)
        c = 0;
    mChoixAleatoire = 0;
    mSigneScie = 1.0f;
    mScieUnipolaire = 0;
    mCarreUnipolaire = 0;
    mOffset = 0;
    for (int i = 0; i < 6; ++i)
    {
        mSorties[i].utilisation = COMPLETE;
        mUtilisateurs[i] = 0;
    }
    for (float& v : mValeurs)
        v = 0.0f;
    mUtilisateursTotal = 0;
    mActif = 0;
    mAmountBase = 1.0f;
    mAmountCible = 1.0f;
    // Starting from 0 makes the output fade in towards the base amount of 1.
    mAmountLisse = 0.0f;
    for (int t = 0; t < 2; ++t)
    {
        mGlobale[t].Vide();
        for (Liste& l : mParVoix[t])
            l.Vide();
    }
    ChgtFreq();
    // The rate must be known before CalculPentes, which reads mRate.
    mRate = RateDeBase();
    mPeriode = 1.0f / mRate;
    CalculPentes();
    return 0;
}

// Only the smoothing coefficient is refreshed: GestionLfo derives the block duration from mFreqEch
// each time.
void CLfo::ChgtFreq()
{
    mCoefLissage = CoefficientGlissement(8.0f, 32.0f);
}

void CLfo::set_freq(float rate, float ratio)
{
    // The ramp runs twice per period, so halving makes saw, square and triangle repeat at the
    // requested rate: 4 gives a sine at 2 and a saw at 4.
    const float demi = 0.5f * rate;
    mRateLibre = demi >= kRateMin ? demi : kRateMin;
    mRatio = ratio;
    mRecalcul = 1;
}

void CLfo::set_freq_synchro(int on, float tempo)
{
    mSynchro = on;
    mTempo = tempo;
    mRecalcul = 1;
}

void CLfo::set_width(float width)
{
    // Kept inside (0, 1) so that both parts of the ramp have a finite slope.
    mWidth = width >= 1e-6f ? (width <= 1.0f - 1e-6f ? width : 1.0f - 1e-6f) : 1e-6f;
    mRecalcul = 1;
    mEnAttente = 1;
}

// The argument order differs from the output numbers that index mChoix. Waves are not exclusive:
// those selected are added together in the sum.
void CLfo::set_wave(int sine, int saw, int invertSaw, int square, int triangle, int random)
{
    mChoix[kSinus] = sine;
    mChoix[kScie] = saw;
    mSigneScie = invertSaw ? -1.0f : 1.0f;
    mChoix[kCarre] = square;
    mChoix[kTriangle] = triangle;
    mChoixAleatoire = random;
}

void CLfo::set_offset_synth(int, int squareUnipolar, int sawUnipolar, int)
{
    mCarreUnipolaire = squareUnipolar;
    mScieUnipolaire = sawUnipolar;
}

// Type 6 maps to index 0 and type 7 to index 1. A negative voice selects the global list; another
// type or a voice of 32 or more gives null, which the callers turn into a refusal or no action.
CLfo::Liste* CLfo::ListeDe(int type, int voice)
{
    if (type != kTypeAmount && type != kTypeRate)
        return nullptr;
    const int t = type - kTypeAmount;
    if (voice < 0)
        return &mGlobale[t];
    if (voice >= kNbVoix)
        return nullptr;
    return &mParVoix[t][voice];
}

const CLfo::Liste* CLfo::ListeDe(int type, int voice) const
{
    return const_cast<CLfo*>(this)->ListeDe(type, voice);
}

int CLfo::NbEntrees(int type, int voice) const
{
    const Liste* l = ListeDe(type, voice);
    return l ? l->Nombre() : 0;
}

int CLfo::SetAdrBufferInput(int type, Buffer_Audio* in, int code, int voice)
{
    Liste* l = ListeDe(type, voice);
    if (l == nullptr)
        return 1;
    return l->Ajoute(in, code);
}

void CLfo::SetAmount(int code, float amount, int type, int voice)
{
    Liste* l = ListeDe(type, voice);
    if (l == nullptr)
        return;
    // Every entry carrying the code is updated, not just the first.
    for (SEntreeModulation& e : *l)
        if (e.mCode == code)
            e.mAmount = amount;
}

void CLfo::LibereAdrInput(int type, int code, int voice)
{
    Liste* l = ListeDe(type, voice);
    if (l != nullptr)
        l->RetireToutes(code);
}

// The request is counted before the number is checked, so even one that returns null keeps the LFO
// active until a matching LibereAdrOutput.
Buffer_Audio* CLfo::GetAdrOutput(int n)
{
    ++mUtilisateursTotal;
    mActif = 1;
    if (!SortieValide(n))
        return nullptr;
    PrendSortie(mPool, mSorties[n], mUtilisateurs[n]);
    return &mSorties[n];
}

// Returns the users left over all outputs; at 0 the LFO stops being computed and its phases stay
// frozen.
int CLfo::LibereAdrOutput(int n)
{
    if (SortieValide(n) && mUtilisateurs[n] > 0)
        RendSortie(mPool, mSorties[n], mUtilisateurs[n]);
    if (mUtilisateursTotal > 0)
        --mUtilisateursTotal;
    if (mUtilisateursTotal == 0)
        mActif = 0;
    return mUtilisateursTotal;
}

// A wave runs when selected or when its own output is connected, and in both cases it also enters
// the sum.
bool CLfo::Choisie(int onde) const
{
    return mChoix[onde] != 0 || mUtilisateurs[onde] > 0;
}

float CLfo::RateDeBase() const
{
    if (!mSynchro)
        return mRateLibre;
    // A host without tempo reports 0: the LFO then keeps running at the default tempo.
    const float tempo = (mTempo > 0.0f && std::isfinite(mTempo)) ? mTempo : kTempoParDefaut;
    // A positive ratio multiplies the beat rate and a negative one divides it: at tempo 120, ratio
    // 2 gives 4 and ratio -4 gives 0.5. Ratio 0 falls to the floor.
    const float rate = mRatio >= 0.0f ? mRatio * tempo / 60.0f : tempo / (-60.0f * mRatio);
    return rate >= kRateMin ? rate : kRateMin;
}

void CLfo::CalculPentes()
{
    // The ramp falls from +1 to -1 once per half period of the sine; the rising part
    // of the triangle (square at 0) takes the fraction w of it.
    const double rho = mRate;
    const double w = mWidth;
    mPenteDescente = 4.0 * rho;
    mPenteMontee = 2.0 * rho / w;
    mBasRampe = -1.0;
    // With w = 0.25 the threshold is 0.5 and the scale below is -1/3, so the triangle is 0.5 + 1.5
    // * (-1/3) = 0 at the threshold and -1 at the bottom of the ramp.
    mSeuilCarre = 1.0 - 2.0 * w;
    mEchelleDescente = (2.0 * w - 1.0) / (2.0 - 2.0 * w);
}

// Only the first sample of each input is read, as the LFO gives one value per block. Amount inputs
// add to the base amount, rate inputs to 0; a voice outside 0..31 gets the global lists alone.
void CLfo::TraitBufferModulation(int voice, float& cibleAmount, float& sommeRate) const
{
    cibleAmount = mAmountBase;
    sommeRate = 0.0f;
    for (const SEntreeModulation& e : mGlobale[0])
        cibleAmount += e.mAdr->data[0] * e.mAmount;
    for (const SEntreeModulation& e : mGlobale[1])
        sommeRate += e.mAdr->data[0] * e.mAmount;
    if (voice >= 0 && voice < kNbVoix)
    {
        for (const SEntreeModulation& e : mParVoix[0][voice])
            cibleAmount += e.mAdr->data[0] * e.mAmount;
        for (const SEntreeModulation& e : mParVoix[1][voice])
            sommeRate += e.mAdr->data[0] * e.mAmount;
    }
}

void CLfo::Remplit(Buffer_Audio& sortie, int utilisateurs, float valeur)
{
    // GetAdrOutput is what obtains the block, so an output without users must not be written.
    if (utilisateurs <= 0)
        return;
    float* d = sortie.data;
    for (int i = 0; i < kTailleBloc; ++i)
        d[i] = valeur;
}

void CLfo::GestionLfo(int voice)
{
    if (!mActif)
        return;

    float m;
    TraitBufferModulation(voice, mAmountCible, m);
    mAmountLisse -= (mAmountLisse - mAmountCible) * mCoefLissage;
    // Ends the decaying tail and also stops negative values: a negative target gives silence, not
    // an inverted wave.
    if (mAmountLisse < 1e-20f)
        mAmountLisse = 0.0f;
    const float A = mAmountLisse;

    const float rate0 = RateDeBase();
    // A connected voice input forces the rate to be derived at each block, even when the
    // modulation sum is 0.
    const bool voixModulee = voice >= 0 && voice < kNbVoix && mParVoix[1][voice].Nombre() > 0;
    if (m != 0.0f || voixModulee)
    {
        // Exponential: m = 0.125 doubles the rate, -0.125 halves it, and 1 multiplies it by 256.
        // The negated test below also catches NaN.
        float rate = rate0 * std::exp2(8.0f * m);
        if (!(rate >= kRateMin))
            rate = kRateMin;
        mRate = rate;
        mPeriode = 1.0f / mRate;
        mRecalcul = 1;
        mRateModule = 1;
    }
    else if (mRecalcul || mRateModule)
    {
        // Also once the modulation has gone back to 0: the rate returns to its base.
        mRate = rate0;
        mPeriode = 1.0f / mRate;
        mRecalcul = 1;
        mRateModule = 0;
    }
    // Applies to the base rate as well as a modulated one; 0.02 is the period at 50.
    if (mRate > kRateMax)
    {
        mRate = kRateMax;
        mPeriode = 0.02f;
    }
    if (mRecalcul)
    {
        CalculPentes();
        mRecalcul = 0;
    }

    // Block duration in seconds, about 0.00073 at 44100 Hz; the sine phase and the ramp advance by
    // it.
    const float b = static_cast<float>(kTailleBloc) / mFreqEch;
    float somme = 0.0f;

    if (mChoixAleatoire)
    {
        // The counter is in blocks. At 44100 Hz and rate 1 the limit is about 689 blocks, half a
        // second, so new values come at about twice the rate, like the saw.
        if (static_cast<float>(mCompteurAleatoire) < mFreqEch / (64.0f * mRate))
            ++mCompteurAleatoire;
        else
        {
            mCompteurAleatoire = 0;
            mEtatAleatoire = mEtatAleatoire * 196314165u + 907633515u;
            // The state read as signed and divided by 2^31 lies in -1..1. The amount is applied at
            // the draw, so a held value ignores later amount changes.
            mValeurAleatoire = static_cast<float>(static_cast<std::int32_t>(mEtatAleatoire)) * (1.0f / 2147483648.0f) * A;
        }
        somme += mValeurAleatoire;
    }

    if (Choisie(kSinus))
    {
        const float increment = static_cast<float>(mTailleTableSinus) * b * mRate;
        float phase = mPhaseSinus + increment;
        // Removes whole turns by truncation, keeping the phase within the table for LectureSinus.
        phase -= static_cast<float>(mTailleTableSinus) * static_cast<float>(static_cast<int>(phase / static_cast<float>(mTailleTableSinus)));
        if (phase < 0.0f)
            phase = 0.0f;
        mPhaseSinus = phase;
        const float sinus = LectureSinus(phase) * A;
        mValeurs[kSinus] = sinus;
        Remplit(mSorties[kSinus], mUtilisateurs[kSinus], sinus);
        somme += sinus;
    }

    const bool scie = Choisie(kScie);
    const bool carre = Choisie(kCarre);
    const bool triangle = Choisie(kTriangle);
    if (scie || carre || triangle)
    {
        const double bd = b;
        mRampe -= bd * mPenteDescente;
        // Part 0 has the square at 1 and the triangle falling; part 1 has the square at 0 and the
        // triangle rising.
        if (mPartieRampe == 0)
        {
            mTriangle = mRampe + (mRampe + 1.0) * mEchelleDescente;
            if (mRampe < mBasRampe)
            {
                mPartieRampe = 1;
                mCarre = 0.0f;
                // Adding 2 instead of resetting to 1 keeps the overshoot, so the period does not
                // drift: -1.03 becomes 0.97.
                mRampe += 2.0;
                if (mEnAttente)
                {
                    CalculPentes();
                    mEnAttente = 0;
                }
            }
        }
        else
        {
            mTriangle += bd * mPenteMontee;
            if (mRampe < mSeuilCarre)
            {
                mCarre = 1.0f;
                mPartieRampe = 0;
                // Taking the triangle from the ramp again discards the error accumulated while it
                // was summed step by step.
                mTriangle = mRampe + (mRampe + 1.0) * mEchelleDescente;
            }
        }
        if (scie)
        {
            const float r = static_cast<float>(mRampe) * mSigneScie;
            const float v = mScieUnipolaire ? A * (r + 1.0f) * 0.5f : A * r;
            mValeurs[kScie] = v;
            Remplit(mSorties[kScie], mUtilisateurs[kScie], v);
            somme += v;
        }
        if (carre)
        {
            const float v = mCarreUnipolaire ? A * mCarre : A * (mCarre - 0.5f) * 2.0f;
            mValeurs[kCarre] = v;
            Remplit(mSorties[kCarre], mUtilisateurs[kCarre], v);
            somme += v;
        }
        if (triangle)
        {
            // The triangle runs from about -1 to 0; centred and scaled, it spans about -0.4 A to
            // 0.4 A.
            const float v = A * (static_cast<float>(mTriangle) + 0.5f) * 0.8f;
            mValeurs[kTriangle] = v;
            Remplit(mSorties[kTriangle], mUtilisateurs[kTriangle], v);
            somme += v;
        }
    }

    // The sum is not normalised: a sine and a saw together can reach 2 A.
    Remplit(mSorties[kSomme], mUtilisateurs[kSomme], somme);
}
