/*
 * Clamps x to the ends of a borrowed table, then blends the two neighbouring entries.
 */
#include "QuenvarLibAudio/Commun/CInterpolationX.h"

void CInterpolationTable::set_buffer(float* table, int taille)
{
    mTable = table;
    mTaille = taille;
}

float CInterpolationX::image(float x)
{
    if (mTable == nullptr || mTaille <= 0)
        return 0.0f;
    if (x <= 0.0f)
        return mTable[0];
    if (x >= 1.0f || mTaille == 1)
        return mTable[mTaille - 1];
    // With 5 entries, x = 0.625 gives p = 2.5, halfway between entries 2 and 3.
    const float p = static_cast<float>(mTaille - 1) * x;
    const int i = static_cast<int>(p);
    return mTable[i] + (p - static_cast<float>(i)) * (mTable[i + 1] - mTable[i]);
}
