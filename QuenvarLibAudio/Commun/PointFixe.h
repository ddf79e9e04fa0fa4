// Fixed points of one-pole steps.
//
// A glide x <- x + k (c - x) toward a constant c ends, in floating point, at a value
// that the step no longer changes. Once one step returns its state bit for bit, every
// later step does too, so the rest of a block can be filled with that value without
// changing a single sample.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"

#include <cmath>
#include <cstdint>
#include <cstring>

inline bool PointFixe(double avant, double apres)
{
    uint64_t a, b;
    std::memcpy(&a, &avant, sizeof a);
    std::memcpy(&b, &apres, sizeof b);
    return a == b;
}

inline bool PointFixe(float avant, float apres)
{
    uint32_t a, b;
    std::memcpy(&a, &avant, sizeof a);
    std::memcpy(&b, &apres, sizeof b);
    return a == b;
}

// One block of the glide s <- s - k (s - cible) from state s: lisse[j] is the
// state after step j (from the fixed point on, that value). Returns the final state.
inline float GlisseBloc(float s, float cible, float k, float* lisse)
{
    for (int j = 0; j < kTailleBloc; ++j)
    {
        const float suivant = s - k * (s - cible);
        if (PointFixe(s, suivant))
        {
            for (; j < kTailleBloc; ++j)
                lisse[j] = s;
            break;
        }
        s = suivant;
        lisse[j] = s;
    }
    return s;
}

// One block-rate step of the glide x <- x + k (cible - x) that snaps to cible once
// within 1e-8 of it, or once float resolution stops the step short of it.
inline void GlisseVers(float& x, float cible, float k)
{
    if (x == cible)
        return;
    const float avant = x;
    x += (cible - avant) * k;
    if (std::fabs(cible - x) < 0.00000001f || x == avant)
        x = cible;
}
