/*
 * Shifts the spectrum of one audio input, block by block. After Init, the owner connects the audio
 * input, takes outputs and starts the module through its state; GestionBodshift returns early
 * while any of these is lacking. Parametrage only stores values for later blocks. PasDecalage
 * turns the summed modulation into a gliding shift and a phase increment, once per block or per
 * sample, while filter memories and oscillator phases carry over between blocks.
 */
#include "QuenvarLibAudio/Commun/CBodshift.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <cmath>

// The recursion's leading a0 of 1 is left out. The b values sum to about 29.574 and the a values,
// with that 1, to about 29.577, so a constant passes at a gain of nearly 1; changing one value
// alone upsets this balance.
const float CBodshift::sCoefficients_entree[2 * kOrdreFiltre + 1] = {
    // b0 .. b8
    0.125854552f, 0.964385509f, 3.273762465f, 6.429093838f, 7.987725258f, 6.429093838f, 3.273762465f, 0.964385509f,
    0.125854552f,
    // a1 .. a8
    3.736247778f, 6.951776981f, 7.874303818f, 5.905711651f, 2.948990822f, 0.960720479f, 0.182994843f, 0.016576741f,
};

const float CBodshift::sCoefficients_dephaz[kNbSectionsDephasage] = {
    // chain A
    0.99817383f, 0.9833371f, 0.91392684f, 0.6156687f, -0.15356608f,
    // chain B
    -0.67135006f, 0.28765342f, 0.81266415f, 0.96167177f, 0.9932025f,
};

namespace {

constexpr float kDecalageMax = 5000.0f;
constexpr int kSectionsParChaine = CBodshift::kNbSectionsDephasage / 2;

// No state decays into subnormals: glides and the samples handed on (outputs,
// the low-pass result that feeds the all-pass chains) are flushed per sample; a
// recursive filter is set to rest as a whole (each all-pass section on its own)
// once all its memories are negligible, at the end of a block. Flushing single
// memories inside a recursion would feed the error back and keep the filter
// ringing at that level.

// Brings a phase in table-index units into [0, taille).
inline float RamenePhase(float phase, float taille)
{
    // One addition or subtraction covers steps shorter than a turn; fmod handles larger ones. With
    // taille 8192, 8200 becomes 8, while -20000 becomes -11808, then -3616 through fmod and
    // finally 4576.
    if (phase >= taille)
    {
        phase -= taille;
        if (phase >= taille)
            phase = std::fmod(phase, taille);
    }
    else if (phase < 0.0f)
    {
        phase += taille;
        if (phase < 0.0f)
            phase = std::fmod(phase, taille) + taille;
    }
    if (!(phase >= 0.0f && phase < taille)) // not finite, or rounded up to taille
        phase = 0.0f;
    return phase;
}

} // namespace

CBodshift::CBodshift() = default;

int CBodshift::Init(float freqEch, CBufferPoolAudio* pool)
{
    mPool = pool;
    mFreqEch = freqEch;
    mUnSurFreqEch = 1.0f / freqEch;
    mModulation = nullptr;
    mModulationParBloc = 1;
    mModeModulation = 1;
    mMix = 0.5f;
    // Share of the remaining gap closed at each step. At 44100 Hz the time constant is 2.646
    // steps, giving about 0.315. The base frequency takes one step per block, so a move from 100
    // to 200 Hz stands near 131.5 after the first block.
    mCoefGlissement = 1.0f - std::exp(-1.0f / (0.6f * freqEch * 0.0001f));
    mEntreeAudio = nullptr;
    for (Buffer_Audio*& e : mEntreesMod)
        e = nullptr;
    mCompteSomme = 0;
    mCompteDifference = 0;
    mCompteMix = 0;
    mCompteTotal = 0;
    mActif = 0;
    mEtat = kEtatArret;
    for (int i = 0; i < kOrdreFiltre; ++i)
        mEntreesFiltre[i] = mSortiesFiltre[i] = 0.0;
    for (int i = 0; i < kNbSectionsDephasage; ++i)
        mEntreesDephasage[i] = mSortiesDephasage[i] = 0.0;
    mTable = mTableSinus;
    mTailleTable = mTailleTableSinus;
    // A quarter of the table ahead of the sine phase. Both phases later advance by the same
    // increment, so this start value is what sets the 90 degrees between them.
    mPhaseCosinus = static_cast<float>(mTailleTableSinus / 4);
    mPhaseSinus = 0.0f;
    mIncrement = 0.0f;
    mFrequenceBase = 100.0f;
    mFrequenceBaseCible = 100.0f;
    mDecalage = 0.0f;
    mDecalageCible = 0.0f;
    for (float& a : mAmounts)
        a = 1.0f;
    return 0;
}

void CBodshift::Fin()
{
    mTable = nullptr;
}

void CBodshift::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    mUnSurFreqEch = 1.0f / freqEch;
}

// Keeps the pointer without owning it; later blocks read through it, so the buffer must outlive
// the connection. Null disconnects, and numbers outside 1 to 4 are ignored.
void CBodshift::SetAdrBufferInput(long numero, Buffer_Audio* adr)
{
    if (numero == kEntreeAudio)
        mEntreeAudio = adr;
    else if (numero >= kEntreeMod1 && numero <= kEntreeMod3)
        mEntreesMod[numero - kEntreeMod1] = adr;
}

void CBodshift::LibereAdrInput(long numero)
{
    SetAdrBufferInput(numero, nullptr);
}

Buffer_Audio* CBodshift::GetAdrOutput(long numero)
{
    // Counted before the number is checked, so even a call that returns null needs its matching
    // LibereAdrOutput.
    PrendUtilisation(mCompteTotal, mActif);
    Buffer_Audio* sortie = nullptr;
    int* compte = nullptr;
    switch (numero)
    {
    case kSortieSomme: sortie = &mSortieSomme; compte = &mCompteSomme; break;
    case kSortieDifference: sortie = &mSortieDifference; compte = &mCompteDifference; break;
    case kSortieMix: sortie = &mSortieMix; compte = &mCompteMix; break;
    default: return nullptr;
    }
    QUENVAR_ASSERT(mPool != nullptr);
    if (PrendSortie(mPool, *sortie, *compte))
        EffaceBloc(sortie->data);
    return sortie;
}

void CBodshift::LibereAdrOutput(long numero)
{
    if (mPool != nullptr)
        switch (numero)
        {
        case kSortieSomme: RendSortie(mPool, mSortieSomme, mCompteSomme); break;
        case kSortieDifference: RendSortie(mPool, mSortieDifference, mCompteDifference); break;
        case kSortieMix: RendSortie(mPool, mSortieMix, mCompteMix); break;
        default: break;
        }
    RendUtilisation(mCompteTotal, mActif);
}

void CBodshift::Parametrage(const ParamBodshift* param, long code)
{
    if (param == nullptr)
        return;
    if (code == kCodeReglages)
    {
        // Only the frequency glides to its new value; mode and mix are used as they stand from the
        // next block.
        mFrequenceBaseCible = param->mFrequence;
        mModeModulation = param->mModeModulation;
        mMix = param->mMix;
    }
    else if (code == kCodeAmounts)
    {
        mAmounts[0] = param->mAmount1;
        mAmounts[1] = param->mAmount2;
        mAmounts[2] = param->mAmount3;
    }
}

float CBodshift::ModulationBloc() const
{
    float m = 0.0f;
    for (int k = 0; k < 3; ++k)
        if (mEntreesMod[k] != nullptr)
            m += mAmounts[k] * mEntreesMod[k]->data[0];
    return m;
}

float CBodshift::ModulationEchantillon(int i) const
{
    float m = 0.0f;
    for (int k = 0; k < 3; ++k)
        if (const Buffer_Audio* e = mEntreesMod[k])
            // A block-rate source carries its value in sample 0 only.
            m += mAmounts[k] * e->data[e->utilisation == MINIMALE ? 0 : i];
    return m;
}

void CBodshift::PasDecalage(float m)
{
    // Starting from the previous target lets an unknown mode with nonzero modulation hold its
    // course, without the bound below.
    float cible = mDecalageCible;
    if (m == 0.0f)
        cible = mFrequenceBase;
    else
    {
        bool borne = true;
        switch (mModeModulation)
        {
        case 0: cible = 0.0f; break;
        // With m = 0.1 the factor is 2, so a base of 100 Hz gives 200; m = 1 would give 102400 and
        // is cut to 5000.
        case 1: cible = mFrequenceBase * std::exp2(10.0f * m); break; // 1024^m
        case 2: cible = mFrequenceBase + 5.0f * m; break;
        case 3: cible = mFrequenceBase + 50.0f * m; break;
        case 4: cible = mFrequenceBase + 500.0f * m; break;
        case 5: cible = mFrequenceBase + 5000.0f * m; break;
        default: borne = false; break;
        }
        if (borne)
        {
            // A NaN target would stay in mDecalage for good, since each glide step starts from the
            // last value.
            if (!(cible <= kDecalageMax)) // also NaN
                cible = kDecalageMax;
            if (cible < -kDecalageMax)
                cible = -kDecalageMax;
        }
    }
    mDecalageCible = cible;
    mDecalage = SansDenormal(mDecalage - (mDecalage - cible) * mCoefGlissement);
    // Table entries to advance per sample: 100 Hz over 8192 entries at 44100 Hz gives about 18.58.
    // A negative shift runs the phases backwards.
    mIncrement = mDecalage * static_cast<float>(mTailleTable) * mUnSurFreqEch;
}

void CBodshift::GestionBodshift(float* scratch)
{
    mModulation = scratch;
    if (scratch != nullptr)
        EffaceBloc(scratch);
    if (mActif == 0 || mEtat != kEtatMarche || mTable == nullptr)
        return;

    // Per sample as soon as one connected modulation input is not declared.
    mModulationParBloc = 1;
    for (const Buffer_Audio* e : mEntreesMod)
        if (e != nullptr && e->utilisation == NON_DECLAREE)
            mModulationParBloc = 0;

    // 1. base frequency glide
    mFrequenceBase = SansDenormal(mFrequenceBase - (mFrequenceBase - mFrequenceBaseCible) * mCoefGlissement);

    // 2. shift step, once per block at block rate
    if (mModulationParBloc != 0)
    {
        // Placed ahead of the output test, so at block rate the shift keeps gliding while no
        // output is taken; the per-sample path steps only inside the loop.
        const float m = ModulationBloc();
        if (scratch != nullptr)
            scratch[0] = m;
        PasDecalage(m);
    }

    // 3. nothing to write
    if (!SortieUtilisee() || mEntreeAudio == nullptr)
        return;

    // 4. the block
    const float* const b = sCoefficients_entree;
    const float* const a = sCoefficients_entree + kOrdreFiltre + 1;
    const float* const c = sCoefficients_dephaz;
    const float taille = static_cast<float>(mTailleTable);
    const float* x = mEntreeAudio->data;
    float* somme = mCompteSomme > 0 ? mSortieSomme.data : nullptr;
    float* difference = mCompteDifference > 0 ? mSortieDifference.data : nullptr;
    float* mix = mCompteMix > 0 ? mSortieMix.data : nullptr;
    // At 0.5 the B terms cancel, since 0.5 (A + B) + 0.5 (A - B) = A, and both shifted copies
    // sound together.
    const double poidsMix = mMix;

    for (int i = 0; i < kTailleBloc; ++i)
    {
        if (mModulationParBloc == 0)
        {
            const float m = ModulationEchantillon(i);
            if (scratch != nullptr)
                scratch[i] = m;
            PasDecalage(m);
        }

        // eighth-order low-pass
        const double entree = x[i];
        double acc = b[0] * entree;
        for (int k = 0; k < kOrdreFiltre; ++k)
            acc += b[k + 1] * mEntreesFiltre[k] - a[k] * mSortiesFiltre[k];
        const float filtre = EchantillonSansDenormal(acc);
        // Runs from the oldest entry down, so that each value is copied before it is overwritten.
        for (int k = kOrdreFiltre - 1; k > 0; --k)
        {
            mEntreesFiltre[k] = mEntreesFiltre[k - 1];
            mSortiesFiltre[k] = mSortiesFiltre[k - 1];
        }
        mEntreesFiltre[0] = entree;
        mSortiesFiltre[0] = acc;

        // the two all-pass chains
        double voieA = filtre;
        double voieB = filtre;
        for (int s = 0; s < kSectionsParChaine; ++s)
        {
            // Each section computes y = c (x + y1) - x1 from its last input x1 and output y1. Its
            // gain is 1 at every frequency and only the phase turns; a constant 1 settles at -1.
            // Both memories are read before being overwritten, and the input is stored before
            // voieA takes the output.
            const double sortieA = c[s] * (voieA + mSortiesDephasage[s]) - mEntreesDephasage[s];
            mEntreesDephasage[s] = voieA;
            mSortiesDephasage[s] = sortieA;
            voieA = sortieA;
            const int t = s + kSectionsParChaine;
            const double sortieB = c[t] * (voieB + mSortiesDephasage[t]) - mEntreesDephasage[t];
            mEntreesDephasage[t] = voieB;
            mSortiesDephasage[t] = sortieB;
            voieB = sortieB;
        }

        // the quadrature oscillator
        if (mDecalage == 0.0f)
            voieB = 0.0;
        else
        {
            mPhaseCosinus = RamenePhase(mPhaseCosinus + mIncrement, taille);
            voieA *= LectureSinus(mPhaseCosinus);
            mPhaseSinus = RamenePhase(mPhaseSinus + mIncrement, taille);
            voieB *= LectureSinus(mPhaseSinus);
        }

        // At a shift of exactly 0, voieB is 0 and the phases stand still, so each output carries
        // the filtered voieA. Otherwise one sideband cancels in the sum and the other in the
        // difference.
        const double plus = voieA + voieB;
        const double moins = voieA - voieB;
        if (somme != nullptr)
            somme[i] = EchantillonSansDenormal(plus);
        if (difference != nullptr)
            difference[i] = EchantillonSansDenormal(moins);
        if (mix != nullptr)
            mix[i] = EchantillonSansDenormal((1.0 - poidsMix) * plus + poidsMix * moins);
    }
    // 5. the phases are kept for the next block
    bool repos = true;
    for (int k = 0; k < kOrdreFiltre; ++k)
        repos = repos && Negligeable(mEntreesFiltre[k]) && Negligeable(mSortiesFiltre[k]);
    if (repos)
        for (int k = 0; k < kOrdreFiltre; ++k)
            mEntreesFiltre[k] = mSortiesFiltre[k] = 0.0;
    // Feedback stays inside a section, so one can rest while others still ring.
    for (int k = 0; k < kNbSectionsDephasage; ++k)
        if (Negligeable(mEntreesDephasage[k]) && Negligeable(mSortiesDephasage[k]))
            mEntreesDephasage[k] = mSortiesDephasage[k] = 0.0;
}
