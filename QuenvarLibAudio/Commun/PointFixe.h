// Fixed points of one-pole steps.
//
// A glide x <- x + k (c - x) toward a constant c ends, in floating point, at a value
// that the step no longer changes. Once one step returns its state bit for bit, every
// later step does too, so the rest of a block can be filled with that value without
// changing a single sample.
#pragma once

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
