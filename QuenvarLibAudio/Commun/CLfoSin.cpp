/*
 * Steps through a one-turn sine table with linear interpolation and can turn the last value into a
 * factor between 0.25 and 4. Init must succeed before GestionLfo or SortieLfoPuissance is called,
 * as both read its tables; the second uses the value left by the first.
 */
#include "QuenvarLibAudio/Commun/CLfoSin.h"

#include <cmath>
#include <new>

int CLfoSin::Init(float freqEch)
{
    // Frees earlier tables, so Init can be called again without leaking.
    Fin();
    mFreqEch = freqEch;
    mPas = 1.0f / freqEch;
    mRate = 0.1f;
    mPhase = 0.0;
    mValeur = 0.0f;
    mTableSinus = new (std::nothrow) float[kTailleTable + 1];
    mTablePuissance = new (std::nothrow) float[kTailleTable];
    if (mTableSinus == nullptr || mTablePuissance == nullptr)
    {
        Fin();
        return 1;
    }
    const double deuxPi = 6.283185307179586476925;
    for (int i = 0; i < kTailleTable; ++i)
        mTableSinus[i] = static_cast<float>(std::sin(deuxPi * i / kTailleTable));
    // The extra entry repeats the first, so interpolation from index 8191 joins the next turn.
    mTableSinus[kTailleTable] = mTableSinus[0];
    // Entry 0 is 0.25, entry 4095 is 1 and entry 8190 is 4.
    for (int i = 0; i < kTailleTable; ++i)
        mTablePuissance[i] = static_cast<float>(std::pow(4.0, (2.0 * i - 8190.0) / 8190.0));
    return 0;
}

void CLfoSin::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    mPas = 1.0f / freqEch;
}

// The second argument is ignored.
void CLfoSin::SetRate(float rate, float)
{
    mRate = rate >= 1e-6f ? rate : 1e-6f;
}

float CLfoSin::GestionLfo()
{
    mPhase += static_cast<double>(kTailleTable) * mPas * mRate;
    while (mPhase >= static_cast<double>(kTailleTable))
        mPhase -= static_cast<double>(kTailleTable);
    const int i = static_cast<int>(mPhase);
    const float f = static_cast<float>(mPhase - static_cast<double>(i));
    mValeur = (1.0f - f) * mTableSinus[i] + f * mTableSinus[i + 1];
    return mValeur;
}

float CLfoSin::SortieLfoPuissance(float depth) const
{
    float y = depth * mValeur * 4095.0f + 4095.0f;
    // Below -1 the product would index before the table: it is held at 0.25.
    if (!(y >= 0.0f))
        y = 0.0f;
    const int entier = static_cast<int>(y);
    // Capped at 8190 so that i + 1 stays within the table.
    const int i = entier < kTailleTable - 2 ? entier : kTailleTable - 2;
    const float f = y - static_cast<float>(entier);
    return (1.0f - f) * mTablePuissance[i] + f * mTablePuissance[i + 1];
}

void CLfoSin::Fin()
{
    delete[] mTableSinus;
    delete[] mTablePuissance;
    mTableSinus = nullptr;
    mTablePuissance = nullptr;
}
