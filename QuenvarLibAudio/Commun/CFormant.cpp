/*
 * Runs a block of audio through four peaking bands in series, in place in the output block.
 * Setters and vowel loads only store a band's settings; GestionFormant adds the modulation once
 * per block, and when the result differs from what the band last applied, it computes target
 * coefficients that FiltreBande glides towards sample by sample. Init must come first, then the
 * output must be taken and the state set to running, or GestionFormant returns without touching
 * the output. A band whose applied gain is 0 dB is skipped from the next block until set_gain or a
 * vowel load lights it again.
 */
#include "QuenvarLibAudio/Commun/CFormant.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <cmath>

// Each table holds one setting of one band, indexed by vowel, so a vowel is a column through all
// twelve: vowel 0 gives the first band 980 Hz, 18 dB and resonance 6.
const float CFormant::sFormantF1[kNbVoyelles] = {980.0f, 410.0f, 2430.0f, 400.0f, 150.0f};
const float CFormant::sFormantF2[kNbVoyelles] = {100.0f, 580.0f, 500.0f, 1500.0f, 460.0f};
const float CFormant::sFormantF3[kNbVoyelles] = {1500.0f, 1200.0f, 3700.0f, 840.0f, 1600.0f};
const float CFormant::sFormantF4[kNbVoyelles] = {2500.0f, 2180.0f, 5000.0f, 2600.0f, 2050.0f};
const float CFormant::sFormantG1[kNbVoyelles] = {18.0f, 18.0f, 15.0f, 18.0f, 18.0f};
const float CFormant::sFormantG2[kNbVoyelles] = {-12.0f, -6.0f, -12.0f, -9.0f, -12.0f};
const float CFormant::sFormantG3[kNbVoyelles] = {12.0f, 11.0f, 11.0f, 11.0f, 18.0f};
const float CFormant::sFormantG4[kNbVoyelles] = {6.0f, 5.0f, 8.0f, 8.0f, 10.0f};
const float CFormant::sFormantR1[kNbVoyelles] = {6.0f, 9.4f, 12.0f, 9.4f, 9.0f};
const float CFormant::sFormantR2[kNbVoyelles] = {0.5f, 1.4f, 1.4f, 1.4f, 1.4f};
const float CFormant::sFormantR3[kNbVoyelles] = {40.0f, 20.0f, 20.0f, 20.0f, 20.0f};
const float CFormant::sFormantR4[kNbVoyelles] = {16.0f, 20.0f, 20.0f, 20.0f, 16.0f};

namespace {

// The floor must stay above zero because CalculeCoefficients divides by the resonance. The ceiling
// applies to a modulated resonance only; set_res does not use it.
constexpr float kResonanceMin = 0.01f;
constexpr float kResonanceMax = 40.0f;
constexpr float kFrequenceMin = 1.0f;
constexpr float kFrequenceMax = 20000.0f;
constexpr float kGainMax = 30.0f;
constexpr double kPi = 3.14159265358979323846;

// A band whose memories are all negligible is set to rest, and a coefficient
// this close to its target takes it, so that no state decays into subnormals. A
// band is flushed as a whole at the end of a block: flushing single memories
// would feed the error back and keep the band ringing.
constexpr double kEcartNul = 1e-20;

inline bool BandeValide(long bande)
{
    return bande >= 0 && bande < CFormant::kNbBandes;
}

} // namespace

CFormant::CFormant() = default;

// Resetting the bands also drops their modulation inputs and marks them stopped, so their first
// block computes coefficients without comparing against the applied values.
int CFormant::Init(float freqEch, CBufferPoolAudio* pool)
{
    mPool = pool;
    ChgtFreq(freqEch);
    mCompte = 0;
    mActif = 0;
    mEtat = kEtatArret;
    mEntreeAudio = nullptr;
    mModVoyelle = nullptr;
    mAmountVoyelle = 1.0f;
    mPositionVoyelle = 0.0f;
    mPositionCourante = 0.0f;
    mVoyelleAppliquee = -1.0f;
    for (Bande& b : mBandes)
        b = Bande();
    return 0;
}

void CFormant::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch * 0.001f;
    mUnSurFreqEch = 1.0f / freqEch;
    // One-pole glide with a time constant of half a millisecond: at 44100 Hz that is 22.05
    // samples, so each sample covers about 4.4 % of the remaining distance.
    mCoefGlissement = 1.0f - std::exp(-1.0f / (mFreqEchKilo * 0.5f));
    // The coefficients depend on the rate: every band recomputes them on its next block.
    for (Bande& b : mBandes)
        b.mFrequenceAppliquee = -1.0f;
}

// A null address disconnects the input. Number 7, for example, is 7 - 6 = band index 1 of the gain
// modulation; numbers outside the ranges, such as 10 to 15, are ignored.
void CFormant::SetAdrBufferInput(long numero, Buffer_Audio* adr)
{
    if (numero == kEntreeAudio)
        mEntreeAudio = adr;
    else if (numero >= kEntreeModFrequence && numero < kEntreeModFrequence + kNbBandes)
        mBandes[numero - kEntreeModFrequence].mModFrequence = adr;
    else if (numero >= kEntreeModGain && numero < kEntreeModGain + kNbBandes)
        mBandes[numero - kEntreeModGain].mModGain = adr;
    else if (numero >= kEntreeModResonance && numero < kEntreeModResonance + kNbBandes)
        mBandes[numero - kEntreeModResonance].mModResonance = adr;
    else if (numero == kEntreeModVoyelle)
        mModVoyelle = adr;
}

void CFormant::LibereAdrInput(long numero)
{
    SetAdrBufferInput(numero, nullptr);
}

// The block is cleared when PrendSortie reports true, so a reader that runs before the first
// GestionFormant finds silence.
Buffer_Audio* CFormant::GetAdrOutput(long)
{
    QUENVAR_ASSERT(mPool != nullptr);
    if (PrendSortie(mPool, mSortie, mCompte))
        EffaceBloc(mSortie.data);
    mActif = 1;
    return &mSortie;
}

void CFormant::LibereAdrOutput(long)
{
    if (mPool != nullptr)
        RendSortie(mPool, mSortie, mCompte);
    // Stays active while another user still holds the output.
    if (mCompte <= 0)
        mActif = 0;
}

void CFormant::set_freq(float hz, long bande)
{
    if (BandeValide(bande))
        mBandes[bande].mFrequence = hz;
}

// A gain of 0 does not put the band out here: it runs one more block gliding towards the neutral
// coefficients, and GestionFormant then turns it off.
void CFormant::set_gain(float dB, long bande)
{
    if (!BandeValide(bande))
        return;
    mBandes[bande].mGain = dB;
    if (dB != 0.0f)
        mBandes[bande].mAllume = 1;
}

void CFormant::set_res(float q, long bande)
{
    if (BandeValide(bande))
        mBandes[bande].mResonance = q < kResonanceMin ? kResonanceMin : q;
}

void CFormant::set_amount_FM(float amount, long bande)
{
    if (BandeValide(bande))
        mBandes[bande].mAmountFM = amount;
}

void CFormant::set_amount_GM(float amount, long bande)
{
    if (BandeValide(bande))
        mBandes[bande].mAmountGM = amount;
}

void CFormant::set_amount_RM(float amount, long bande)
{
    if (BandeValide(bande))
        mBandes[bande].mAmountRM = amount;
}

void CFormant::set_voy_amount(float amount, long)
{
    mAmountVoyelle = amount;
}

void CFormant::set_voy(long position, long)
{
    float p = static_cast<float>(position);
    if (p < 0.0f)
        p = 0.0f;
    // Returning early on an unchanged position keeps band settings made by hand since the last
    // load.
    if (p == mPositionVoyelle)
        return;
    mPositionVoyelle = p;
    mPositionCourante = p;
    ChargeVoyelle(p);
}

// Gives the stored settings, without modulation. Null pointers are skipped, and a bad band number
// leaves the outputs unwritten.
void CFormant::GetFilter(long bande, float* frequence, float* gain, float* resonance) const
{
    if (!BandeValide(bande))
        return;
    const Bande& b = mBandes[bande];
    if (frequence != nullptr)
        *frequence = b.mFrequence;
    if (gain != nullptr)
        *gain = b.mGain;
    if (resonance != nullptr)
        *resonance = b.mResonance;
}

// These are the gliding values in use, which may still be on their way to the target.
void CFormant::GetCoefficients(int bande, double coefficients[5]) const
{
    if (bande < 0 || bande >= kNbBandes)
        return;
    for (int k = 0; k < 5; ++k)
        coefficients[k] = mBandes[bande].mCoef[k];
}

void CFormant::ChargeVoyelle(float position)
{
    // Each vowel covers a fifth of the range, with no interpolation: 0.5 gives 2.5, truncated to
    // vowel 2, while 1.0 gives 5 and is held to 4.
    int index = static_cast<int>(5.0f * position);
    if (index > kNbVoyelles - 1)
        index = kNbVoyelles - 1;
    if (index < 0)
        index = 0;
    const float* const frequences[kNbBandes] = {sFormantF1, sFormantF2, sFormantF3, sFormantF4};
    const float* const gains[kNbBandes] = {sFormantG1, sFormantG2, sFormantG3, sFormantG4};
    const float* const resonances[kNbBandes] = {sFormantR1, sFormantR2, sFormantR3, sFormantR4};
    for (int i = 0; i < kNbBandes; ++i)
    {
        mBandes[i].mFrequence = frequences[i][index];
        mBandes[i].mGain = gains[i][index];
        mBandes[i].mResonance = resonances[i][index];
        mBandes[i].mAllume = 1;
    }
}

// Worked case: f = fs / 4, g = 20, q = 1 gives a numerator of 12, 0, -8 and a denominator of 3, 0,
// 1, hence 4, 0, -8/3, 0, 1/3. The gain is then 10 at the centre and 1 at 0 Hz. Both freqEch and q
// must be non-zero.
void CFormant::CalculeCoefficients(float freqEch, float f, float g, float q, double c[5])
{
    // At 0 dB the band passes its input unchanged, so the table lookups can be skipped.
    if (g == 0.0f)
    {
        c[0] = 1.0;
        c[1] = c[2] = c[3] = c[4] = 0.0;
        return;
    }
    const double fs = freqEch;
    // Pre-warping makes omega * h equal tan(pi f / fs), which puts the digital peak exactly at f
    // despite the bilinear transform's frequency squeeze.
    const double prechauffee = fs / kPi * static_cast<double>(LectureTan(static_cast<float>(kPi * f / fs)));
    const double omega = 2.0 * kPi * prechauffee;
    const float a = LecturePuissance10(g / 20.0f);
    const double amplitude = a >= 1.0f ? a : 1.0f / a;
    const double h = 0.5 / fs;
    const double c0h2 = omega * omega * h * h;
    const double amortissement = omega / q * h;

    double num[3] = {1.0 + amplitude * amortissement + c0h2, 2.0 * (c0h2 - 1.0), 1.0 - amplitude * amortissement + c0h2};
    double den[3] = {1.0 + amortissement + c0h2, 2.0 * (c0h2 - 1.0), 1.0 - amortissement + c0h2};
    // A cut is the exact inverse of the boost of the same size, obtained by exchanging numerator
    // and denominator; -20 dB thus gives 1/10 at the centre.
    if (a < 1.0f)
        for (int k = 0; k < 3; ++k)
        {
            const double t = num[k];
            num[k] = den[k];
            den[k] = t;
        }
    // Dividing by den[0] makes the leading feedback coefficient 1, so it needs no storage.
    c[0] = num[0] / den[0];
    c[1] = num[1] / den[0];
    c[2] = num[2] / den[0];
    c[3] = den[1] / den[0];
    c[4] = den[2] / den[0];
}

void CFormant::FiltreBande(Bande& b, float* bloc)
{
    const double facteur = mCoefGlissement;
    double x1 = b.mX1, x2 = b.mX2, y1 = b.mY1, y2 = b.mY2;
    for (int i = 0; i < kTailleBloc; ++i)
    {
        for (int k = 0; k < 5; ++k)
        {
            const double ecart = b.mCoef[k] - b.mCoefCible[k];
            b.mCoef[k] = (ecart < kEcartNul && ecart > -kEcartNul) ? b.mCoefCible[k] : b.mCoef[k] - ecart * facteur;
        }
        const double x = bloc[i];
        // Direct form I: the memories are past inputs and outputs, not values scaled by the
        // coefficients, which suits coefficients that move on every sample.
        const double y = b.mCoef[0] * x + b.mCoef[1] * x1 + b.mCoef[2] * x2 - b.mCoef[3] * y1 - b.mCoef[4] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        // The memory keeps the full double result; only the sample written to the block goes
        // through the denormal guard.
        y1 = y;
        bloc[i] = EchantillonSansDenormal(y);
    }
    if (Negligeable(x1) && Negligeable(x2) && Negligeable(y1) && Negligeable(y2))
        x1 = x2 = y1 = y2 = 0.0;
    b.mX1 = x1;
    b.mX2 = x2;
    b.mY1 = y1;
    b.mY2 = y2;
}

void CFormant::GestionFormant()
{
    if (mActif == 0 || mEtat != kEtatMarche || mEntreeAudio == nullptr || mCompte <= 0)
        return;

    // 1. vowel modulation
    if (mModVoyelle != nullptr)
    {
        // Only the first sample of the modulation block is read. With position 0, amount 1 and a
        // modulation of 1, v is 0.5, which selects vowel 2.
        float v = mAmountVoyelle * mModVoyelle->data[0] * 0.5f + mPositionVoyelle;
        if (!(v >= 0.0f)) // also NaN
            v = 0.0f;
        if (v > 1.0f)
            v = 1.0f;
        // Reloading only on a change lets setter calls survive while the modulation holds still.
        // The start value -1 lies outside 0 to 1, so the first modulated block loads.
        if (v != mVoyelleAppliquee)
        {
            ChargeVoyelle(v);
            mVoyelleAppliquee = v;
        }
    }

    // 2. the dry signal
    float* bloc = mSortie.data;
    // The bands filter in place, so they work on a copy and leave the source's block intact for
    // its other readers.
    const float* x = mEntreeAudio->data;
    for (int i = 0; i < kTailleBloc; ++i)
        bloc[i] = x[i];

    // 3. the bands in series
    for (Bande& b : mBandes)
    {
        if (b.mAllume != 0)
        {
            float f = b.mFrequence;
            if (b.mModFrequence != nullptr)
            {
                f = b.mFrequence * LecturePuissance512(b.mAmountFM * b.mModFrequence->data[0]);
                // The negated test also sends a NaN to the floor; the gain and resonance limits
                // below use the same form.
                if (!(f >= kFrequenceMin))
                    f = kFrequenceMin;
                if (f > kFrequenceMax)
                    f = kFrequenceMax;
            }
            float g = b.mGain;
            if (b.mModGain != nullptr)
            {
                // One unit of modulation at amount 1 is worth 12 dB: a stored 18 dB reaches 30,
                // and anything beyond is held there.
                g = b.mAmountGM * b.mModGain->data[0] * 12.0f + b.mGain;
                if (!(g <= kGainMax))
                    g = kGainMax;
            }
            float q = b.mResonance;
            if (b.mModResonance != nullptr)
            {
                q = b.mAmountRM * b.mModResonance->data[0] * 40.0f + b.mResonance;
                if (!(q >= kResonanceMin))
                    q = kResonanceMin;
                if (q > kResonanceMax)
                    q = kResonanceMax;
            }

            // A running band only gets a new target, keeping its memories and current coefficients
            // so that the change glides without a click.
            if (b.mEtat == kEtatMarche)
            {
                if (f != b.mFrequenceAppliquee || g != b.mGainApplique || q != b.mResonanceAppliquee)
                {
                    CalculeCoefficients(mFreqEch, f, g, q, b.mCoefCible);
                    b.mFrequenceAppliquee = f;
                    b.mGainApplique = g;
                    b.mResonanceAppliquee = q;
                }
            }
            else
            {
                CalculeCoefficients(mFreqEch, f, g, q, b.mCoefCible);
                // On a band's first block there is nothing to glide from, so it starts directly at
                // the target with empty memories.
                for (int k = 0; k < 5; ++k)
                    b.mCoef[k] = b.mCoefCible[k];
                b.mX1 = b.mX2 = b.mY1 = b.mY2 = 0.0;
                b.mFrequenceAppliquee = f;
                b.mGainApplique = g;
                b.mResonanceAppliquee = q;
                b.mEtat = mEtat;
            }
            FiltreBande(b, bloc);
        }
        // Uses the modulated gain just applied, not the stored one.
        b.mAllume = b.mGainApplique != 0.0f ? 1 : 0;
    }
}
