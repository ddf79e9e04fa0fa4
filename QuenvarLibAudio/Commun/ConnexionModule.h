// Shared pieces of the module connection protocol: taking and giving back an
// output block, and the bounded modulation-input lists.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

// Takes one use of an output: the first use takes a block from the pool and
// stores it in the handle. Returns true when a block was taken by this call
// (callers that clear a newly taken block do it then).
inline bool PrendSortie(CBufferPoolAudio* pool, Buffer_Audio& sortie, int& compte)
{
    const bool nouveau = compte == 0;
    if (nouveau)
        sortie.data = pool->getBuffer();
    ++compte;
    return nouveau;
}

// Gives one use back: the use that brings the count to 0 returns the block
// (data keeps pointing at it). A count that would fall below 0 stays at 0 and
// nothing is given back. Returns true when the block went back to the pool.
inline bool RendSortie(CBufferPoolAudio* pool, Buffer_Audio& sortie, int& compte)
{
    --compte;
    if (compte > 0)
        return false;
    if (compte == 0)
    {
        pool->releaseBuffer(sortie.data);
        return true;
    }
    compte = 0;
    return false;
}

// Takes one use of a module as a whole (the modules that count every output
// number asked for, and their audio input, as uses): it becomes active.
inline void PrendUtilisation(int& compte, int& actif)
{
    ++compte;
    actif = 1;
}

// Gives one use of a module back: the last one leaves it inactive. A count that
// would fall below 0 stays at 0.
inline void RendUtilisation(int& compte, int& actif)
{
    if (--compte <= 0)
    {
        compte = 0;
        actif = 0;
    }
}

// Clears the 32 samples of a block.
inline void EffaceBloc(float* bloc)
{
    for (int i = 0; i < kTailleBloc; ++i)
        bloc[i] = 0.0f;
}

// One entry of a modulation input: the producer's handle, the caller's
// connection code and the amount. Modules needing more per entry derive from it.
struct SEntreeModulation
{
    Buffer_Audio* mAdr = nullptr;
    int mCode = -1;
    float mAmount = 0.0f;
};

// A modulation input: Capacite slots, of which Capacite - 1 are usable.
// Adding to a full list writes the entry into the last slot without counting it
// (the entry has no effect) and reports 1.
template <int Capacite, typename Entree = SEntreeModulation>
class CListeModulation
{
public:
    static_assert(Capacite >= 2, "a modulation list needs at least one usable slot");
    static constexpr int kCapacite = Capacite;
    static constexpr int kUtilisables = Capacite - 1;

    CListeModulation() { Vide(); }

    // Every slot back to {null, code -1, amount 0}, count 0.
    void Vide()
    {
        for (Entree& e : mEntrees)
            e = Entree();
        mNombre = 0;
    }

    // Appends {adr, code, amount 0}; 0, or 1 when the list was already full.
    int Ajoute(Buffer_Audio* adr, int code)
    {
        const int index = mNombre < kUtilisables ? mNombre : kUtilisables;
        mEntrees[index] = Entree();
        mEntrees[index].mAdr = adr;
        mEntrees[index].mCode = code;
        if (mNombre >= kUtilisables)
            return 1;
        ++mNombre;
        return 0;
    }

    // First counted entry with that code, or null.
    Entree* Cherche(int code)
    {
        for (int i = 0; i < mNombre; ++i)
            if (mEntrees[i].mCode == code)
                return &mEntrees[i];
        return nullptr;
    }

    // Removes the first entry with that code; later entries move down in order.
    void RetirePremiere(int code)
    {
        for (int i = 0; i < mNombre; ++i)
            if (mEntrees[i].mCode == code)
            {
                Retire(i);
                return;
            }
    }

    // Removes every entry with that code; the others keep their order.
    void RetireToutes(int code)
    {
        int j = 0;
        for (int i = 0; i < mNombre; ++i)
            if (mEntrees[i].mCode != code)
                mEntrees[j++] = mEntrees[i];
        for (int i = j; i < mNombre; ++i)
            mEntrees[i] = Entree();
        mNombre = j;
    }

    int Nombre() const { return mNombre; }
    Entree& operator[](int i) { return mEntrees[i]; }
    const Entree& operator[](int i) const { return mEntrees[i]; }
    Entree* begin() { return mEntrees; }
    Entree* end() { return mEntrees + mNombre; }
    const Entree* begin() const { return mEntrees; }
    const Entree* end() const { return mEntrees + mNombre; }

private:
    void Retire(int index)
    {
        for (int i = index; i + 1 < mNombre; ++i)
            mEntrees[i] = mEntrees[i + 1];
        mEntrees[mNombre - 1] = Entree();
        --mNombre;
    }

    Entree mEntrees[Capacite];
    int mNombre = 0;
};
