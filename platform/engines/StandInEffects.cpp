/*
 * Applies a chorus and an echo to stereo blocks in place, using one circular delay buffer per
 * side. Both write at a shared position that wraps by masking and read behind it with
 * interpolation. The chorus sweeps its delay with two LFOs and has no feedback, while the echo
 * uses a fixed delay per block and feeds each side into the other.
 */
#include "platform/engines/StandInEffects.h"

#include "QuenvarLibAudio/Commun/AntiDenormaux.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace standin {

namespace {

// Reads `buffer` (size a power of two) `delay` samples behind `position`, linearly
// interpolated.
template <int Taille>
float lit(const float (&buffer)[Taille], int position, float delay)
{
    // The mask also wraps negative indexes. At position 2 with delay 5.25 the reads fall at Taille
    // - 3 and Taille - 4, and the result lies a quarter of the way from the first to the second.
    const int entier = static_cast<int>(delay);
    const float fraction = delay - static_cast<float>(entier);
    const float a = buffer[(position - entier) & (Taille - 1)];
    const float b = buffer[(position - entier - 1) & (Taille - 1)];
    return a + fraction * (b - a);
}

// Recirculating samples below this are stored as 0.
constexpr float kSeuilRecirculation = 1e-20f;

} // namespace

// The sweep moves the delay between 0.81 and 1.23 times its centre.
constexpr float kProfondeur = 0.15f;

bool CChorus::Init(float rate)
{
    mFreqEch = rate;
    if (mLfoGauche.Init(rate) != 0 || mLfoDroite.Init(rate) != 0)
        return false;
    SetRate(0.5f);
    return true;
}

void CChorus::ChgtFreq(float rate)
{
    mFreqEch = rate;
    mLfoGauche.ChgtFreq(rate);
    mLfoDroite.ChgtFreq(rate);
}

void CChorus::SetRate(float hz)
{
    // The two sides sweep at slightly different rates, so they never line up.
    mLfoGauche.SetRate(hz, 0.0f);
    mLfoDroite.SetRate(hz * 1.13f, 0.0f);
}

void CChorus::Efface()
{
    std::fill(std::begin(mGauche), std::end(mGauche), 0.0f);
    std::fill(std::begin(mDroite), std::end(mDroite), 0.0f);
}

void CChorus::Traite(float* left, float* right, int n, float mix, float centreMs)
{
    // Milliseconds to samples: 10 ms at 48000 Hz is 480.
    const float centre = centreMs * mFreqEch / 1000.0f;
    // Keeps both interpolation reads inside the buffer, so a long delay cannot wrap round to the
    // newest samples.
    const float limite = static_cast<float>(kTaille - 4);
    // At mix 0 the input passes unchanged; at mix 1 it is 0.6 dry plus 0.7 delayed.
    const float sec = 1.0f - 0.4f * mix;
    const float humide = 0.7f * mix;
    for (int i = 0; i < n; ++i)
    {
        mLfoGauche.GestionLfo();
        mLfoDroite.GestionLfo();
        // Stored before reading, so even a delay below one sample finds the current input.
        mGauche[mPosition] = left[i];
        mDroite[mPosition] = right[i];
        const float dg = std::min(centre * mLfoGauche.SortieLfoPuissance(kProfondeur), limite);
        const float dd = std::min(centre * mLfoDroite.SortieLfoPuissance(kProfondeur), limite);
        const float g = lit(mGauche, mPosition, dg);
        const float d = lit(mDroite, mPosition, dd);
        left[i] = sec * left[i] + humide * g;
        right[i] = sec * right[i] + humide * d;
        mPosition = (mPosition + 1) & (kTaille - 1);
    }
}

void CEcho::Efface()
{
    std::fill(std::begin(mGauche), std::end(mGauche), 0.0f);
    std::fill(std::begin(mDroite), std::end(mDroite), 0.0f);
}

void CEcho::Traite(float* left, float* right, int n, float mix, float delayMs)
{
    // At least one sample, because the loop reads before it writes: at a shorter delay the current
    // cell would still hold the oldest sample.
    const float delai = std::clamp(delayMs * mFreqEch / 1000.0f, 1.0f, static_cast<float>(kTaille - 4));
    const float retour = 0.55f * mix;
    const float humide = 0.5f * mix;
    for (int i = 0; i < n; ++i)
    {
        const float g = lit(mGauche, mPosition, delai);
        const float d = lit(mDroite, mPosition, delai);
        // Each side stores the other's echo, so repeats alternate sides. At mix 1 they shrink by
        // 0.55 each time, and without the threshold a fading tail would sink into denormals, which
        // are slow on many processors.
        mGauche[mPosition] = SansDenormal(left[i] + retour * d, kSeuilRecirculation);
        mDroite[mPosition] = SansDenormal(right[i] + retour * g, kSeuilRecirculation);
        left[i] += humide * g;
        right[i] += humide * d;
        mPosition = (mPosition + 1) & (kTaille - 1);
    }
}

} // namespace standin
