/*
 * Keeps recent samples contiguous in caller-owned storage, so they can be read as a plain array
 * without wrapping. New samples go after the newest one; when room runs out, a short history is
 * moved to the front and writing resumes behind it. The sizes must satisfy 2 <= keep <= window <=
 * capacity, and the storage must outlive the object.
 */
#include "QuenvarLibAudio/Commun/Circular_Buffer.h"

Circular_Buffer_Float::Circular_Buffer_Float(float* storage, int keep, int window, int capacity, float value)
    : mGarde(keep), mFenetre(window), mCapacite(capacity), mDebut(storage), mPlusRecent(storage)
{
    change_target(storage, keep, window, capacity, value);
}

// Contents are not carried over: the new storage starts with keep copies of value.
void Circular_Buffer_Float::change_target(float* storage, int keep, int window, int capacity, float value)
{
    QUENVAR_ASSERT(storage != nullptr && keep >= 2 && keep <= window && window <= capacity);
    mGarde = keep;
    mFenetre = window;
    mCapacite = capacity;
    mDebut = storage;
    clear(value);
}

void Circular_Buffer_Float::clear(float value)
{
    for (int i = 0; i < mGarde; ++i)
        mDebut[i] = value;
    mPlusRecent = mDebut + (mGarde - 1);
}

void Circular_Buffer_Float::fill(float value)
{
    for (int i = 0; i < mFenetre; ++i)
        mDebut[i] = value;
    mPlusRecent = mDebut + (mFenetre - 1);
}

// Moves the newest keep - 1 samples to the front. The source never lies before the destination, so
// the ascending copy is correct even when they overlap.
void Circular_Buffer_Float::copier_garde()
{
    // The storage never holds fewer than keep - 1 samples when this runs.
    const float* source = mPlusRecent - (mGarde - 2);
    for (int i = 0; i < mGarde - 1; ++i)
        mDebut[i] = source[i];
    mPlusRecent = mDebut + (mGarde - 2);
}

void Circular_Buffer_Float::next_all(float value)
{
    int n = count();
    if (n < mFenetre)
    {
        for (; n < mFenetre; ++n)
            Ajoute(value);
        return;
    }
    // With keep 4, window 16 and capacity 64, each call adds 13 samples: the count goes 16, 29,
    // 42, 55. Then only 9 places remain, so 3 samples move to the front and 13 follow, giving 16
    // again.
    if (mCapacite - n > mFenetre - mGarde)
    {
        for (int i = 0; i < mFenetre - mGarde + 1; ++i)
            Ajoute(value);
        return;
    }
    copier_garde();
    for (n = count(); n < mFenetre; ++n)
        Ajoute(value);
}

void Circular_Buffer_Float::next_n(const float* block, int n)
{
    if (n <= 0)
        return;
    // The block alone fills the window, so only its last window samples are stored.
    if (n >= mFenetre)
    {
        const float* source = block + (n - mFenetre);
        for (int i = 0; i < mFenetre; ++i)
            mDebut[i] = source[i];
        mPlusRecent = mDebut + (mFenetre - 1);
        return;
    }
    const int stockes = count();
    const int place = mCapacite - stockes;
    if (n <= place)
    {
        for (int i = 0; i < n; ++i)
            Ajoute(block[i]);
        return;
    }
    // Since n exceeds the room, at least keep samples remain either way. With keep 4, room 4 and n
    // 10, t is 1 and 9 block samples are stored; with room 2, t is -1 and one old sample precedes
    // all 10.
    const int t = place - mGarde + 1;
    if (t >= 0)
    {
        // Restart with the block from index t on; the old contents are dropped.
        for (int i = t; i < n; ++i)
            mDebut[i - t] = block[i];
        mPlusRecent = mDebut + (n - t - 1);
        return;
    }
    // Keep the newest -t stored samples, then append the whole block. The kept
    // part is held to what the storage can take beside the block.
    int gardes = -t;
    // Matters when capacity is close to window: with keep 4, both sizes 16, no room and n 15, the
    // 3 wanted samples are cut to 1.
    if (gardes > mCapacite - n)
        gardes = mCapacite - n;
    const float* source = mPlusRecent - (gardes - 1);
    for (int i = 0; i < gardes; ++i)
        mDebut[i] = source[i];
    mPlusRecent = mDebut + (gardes - 1);
    for (int i = 0; i < n; ++i)
        Ajoute(block[i]);
}
