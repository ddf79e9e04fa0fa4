// Fixed pool of audio blocks: a free list over blocks stored inline.
//
// Blocks are handed out last-in first-out. Callers only see the samples; the
// pool finds its block header again by stepping back over the link. Exhausting
// the pool, or giving back a null block, is an invariant failure that stops the
// program with the library's assertion message.
#pragma once

#include "Lumvane/Assertions.h"
#include "QuenvarLibAudio/Commun/Buffer_Audio.h"

#include <cstddef>

template <int TailleBloc, int NbBlocs>
class CBufferPool
{
public:
    static constexpr int kTailleBloc = TailleBloc;
    static constexpr int kNbBlocs = NbBlocs;

    CBufferPool() { Reinitialise(); }
    CBufferPool(const CBufferPool&) = delete;
    CBufferPool& operator=(const CBufferPool&) = delete;

    // Rebuilds the free list: every block is free again, silent, and the next
    // takes hand out blocks 0, 1, 2 ... in index order. (A module that reads an
    // input before its producer first writes it then reads silence, never
    // memory nobody wrote.)
    void Reinitialise()
    {
        mTete = &mBlocs[0];
        for (int i = 0; i < NbBlocs - 1; ++i)
            mBlocs[i].mSuivant = &mBlocs[i + 1];
        mBlocs[NbBlocs - 1].mSuivant = nullptr;
        for (Bloc& bloc : mBlocs)
            for (float& x : bloc.mData)
                x = 0.0f;
    }

    // Unlinks the head block and returns its samples (contents left as the
    // last user left them).
    float* getBuffer()
    {
        Bloc* retval = mTete;
        if (retval == nullptr)
            ::quenvar::detail::failedAssertion(__FILE__, kLigneBlocVide, "retval != 0");
        mTete = retval->mSuivant;
        return retval->mData;
    }

    // Links the block whose samples start at inBuffer in front of the head.
    void releaseBuffer(float* inBuffer)
    {
        if (inBuffer == nullptr)
            ::quenvar::detail::failedAssertion(__FILE__, kLigneBlocNul, "inBuffer != 0");
        Bloc* bloc = reinterpret_cast<Bloc*>(reinterpret_cast<char*>(inBuffer) - offsetof(Bloc, mData));
        bloc->mSuivant = mTete;
        mTete = bloc;
    }

    // Number of free blocks (walks the list; for checks, not for the render path).
    int NbLibres() const
    {
        int n = 0;
        for (const Bloc* b = mTete; b != nullptr; b = b->mSuivant)
            ++n;
        return n;
    }

    // Index of the block whose samples start at p, -1 when p is not a block of this pool.
    int IndexBloc(const float* p) const
    {
        for (int i = 0; i < NbBlocs; ++i)
            if (mBlocs[i].mData == p)
                return i;
        return -1;
    }

    // Line numbers the assertion messages carry.
    static constexpr unsigned kLigneBlocVide = 169;
    static constexpr unsigned kLigneBlocNul = 182;

private:
    struct Bloc
    {
        Bloc* mSuivant;
        float mData[TailleBloc];
    };

    Bloc* mTete = nullptr;
    Bloc mBlocs[NbBlocs];
};

// The pool every synthesizer holds.
constexpr int kNbBlocsPool = 1024;
using CBufferPoolAudio = CBufferPool<kTailleBloc, kNbBlocsPool>;
