// Window buffers: the newest samples of a stream kept contiguous in a storage
// array supplied by the owner, so that filters read their history without
// wrapping indexes. When the storage is full, the part still needed is copied
// back to its start.
#pragma once

#include "Lumvane/Assertions.h"

// Window of `window` samples over a storage of `capacity` samples. The newest
// window samples always lie contiguously, the newest last.
template <typename T>
class Circular_Buffer
{
public:
    Circular_Buffer(T* storage, int window, int capacity, T value = T())
        : mFenetre(window), mLongueurRaz(window), mCapacite(capacity), mDebut(storage), mPlusRecent(storage)
    {
        QUENVAR_ASSERT(storage != nullptr && window >= 2 && window <= capacity);
        clear(value);
    }

    // The first clear-length entries take the value; the newest is entry window - 1.
    void clear(T value)
    {
        for (int i = 0; i < mLongueurRaz; ++i)
            mDebut[i] = value;
        mPlusRecent = mDebut + (mFenetre - 1);
    }

    // Copies the newest window - 1 samples, in order, to the start of the storage;
    // the newest is then entry window - 2.
    void copier_garde()
    {
        const T* source = mPlusRecent - (mFenetre - 2);
        for (int i = 0; i < mFenetre - 1; ++i)
            mDebut[i] = source[i];
        mPlusRecent = mDebut + (mFenetre - 2);
    }

    // Appends one sample, copying the window back first when the storage is full.
    void next(T value)
    {
        if (mPlusRecent == mDebut + (mCapacite - 1))
            copier_garde();
        ++mPlusRecent;
        *mPlusRecent = value;
    }

    // The newest sample; older ones precede it: newest()[-i] for i < window.
    const T* newest() const { return mPlusRecent; }
    int indexNewest() const { return static_cast<int>(mPlusRecent - mDebut); }
    int window() const { return mFenetre; }
    int capacity() const { return mCapacite; }

private:
    int mFenetre;     // window length
    int mLongueurRaz; // clear length (the window length in every use)
    int mCapacite;    // storage length
    T* mDebut;        // start of the storage
    T* mPlusRecent;   // newest sample
};

// Window buffer with block writes: keeps at least `keep` samples across a
// copy-back and fills up to `window` samples.
class Circular_Buffer_Float
{
public:
    Circular_Buffer_Float(float* storage, int keep, int window, int capacity, float value);

    // Points the object at another storage and configuration, then clear(value).
    void change_target(float* storage, int keep, int window, int capacity, float value);

    // The first keep entries take the value; the newest is entry keep - 1.
    void clear(float value);
    // The first window entries take the value; the newest is entry window - 1.
    void fill(float value);
    // Copies the newest keep - 1 samples to the start; the newest is then entry keep - 2.
    void copier_garde();
    // Appends the value until the window is full (see the .cpp for the cases).
    void next_all(float value);
    // Appends a block of n samples.
    void next_n(const float* block, int n);

    const float* newest() const { return mPlusRecent; }
    const float* storage() const { return mDebut; }
    // Number of stored samples (index of the newest + 1).
    int count() const { return static_cast<int>(mPlusRecent - mDebut) + 1; }
    int keep() const { return mGarde; }
    int window() const { return mFenetre; }
    int capacity() const { return mCapacite; }

private:
    void Ajoute(float value) { *++mPlusRecent = value; }

    int mGarde;       // keep length
    int mFenetre;     // window length
    int mCapacite;    // storage length
    float* mDebut;    // start of the storage
    float* mPlusRecent; // newest sample
};
