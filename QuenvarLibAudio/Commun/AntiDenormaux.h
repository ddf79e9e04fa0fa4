// Keeps decaying recursive states out of the subnormal range.
//
// A one-pole or a filter fed with silence decays towards 0 and, left alone, ends
// in subnormal numbers, which cost a slow path on every operation. States are
// set to exactly 0 once they fall below about -400 dB; samples computed from
// double-precision states are written as 0 below the float normal range, and so
// are float glides and recirculating float samples.
#pragma once

#include <cmath>

inline constexpr double kSeuilEtatNul = 1e-20;
inline constexpr double kSeuilSortieNulle = 1e-30;
inline constexpr float kSeuilNulF = 1e-30f;

inline void EcraseEtat(double& x)
{
    if (std::fabs(x) < kSeuilEtatNul)
        x = 0.0;
}

inline void EcraseEtat(float& x)
{
    if (std::fabs(x) < static_cast<float>(kSeuilEtatNul))
        x = 0.0f;
}

// A sample for a float block from a double-precision value.
inline float EchantillonSansDenormal(double v)
{
    return std::fabs(v) < kSeuilSortieNulle ? 0.0f : static_cast<float>(v);
}

// A float value (a glide, a sample fed back into a line) written as 0 when its
// magnitude is below seuil.
inline float SansDenormal(float v, float seuil = kSeuilNulF)
{
    return std::fabs(v) < seuil ? 0.0f : v;
}

// A double-precision memory below the float normal range. Recursive filters set
// all their memories to rest once each one is: flushing single memories inside a
// recursion would feed the error back and keep the filter ringing.
inline bool Negligeable(double v)
{
    return std::fabs(v) < kSeuilSortieNulle;
}
