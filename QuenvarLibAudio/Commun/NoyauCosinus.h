// cos^2 over [0, pi/2] for the wave-table oscillator's cross-fade, for a scalar and
// for vectors of doubles (the same operations in the same order in every lane).
//
// Everything is in an unnamed namespace (see VecteursDouble.h).
#pragma once

#include "QuenvarLibAudio/Commun/VecteursDouble.h"

namespace {
namespace noyau_cosinus {

using namespace vecteurs_double;

// cos x for x in [0, pi/2]: the Taylor series to x^22 (the first term left out is
// below 1e-19 there), within a unit or so in the last place of a double. The
// cross-fade rounded to single precision comes out as with the library's cosine.
template <class T>
__attribute__((always_inline)) inline T CosinusQuartDeTour(T x)
{
    const T z = x * x;
    T p = z * (-1.0 / 1124000727777607680000.0) + 1.0 / 2432902008176640000.0;
    p = p * z - 1.0 / 6402373705728000.0;
    p = p * z + 1.0 / 20922789888000.0;
    p = p * z - 1.0 / 87178291200.0;
    p = p * z + 1.0 / 479001600.0;
    p = p * z - 1.0 / 3628800.0;
    p = p * z + 1.0 / 40320.0;
    p = p * z - 1.0 / 720.0;
    p = p * z + 1.0 / 24.0;
    p = p * z - 0.5;
    return p * z + 1.0;
}

// x[j] <- cos^2 x[j] for the n values of x (n a multiple of the lanes of T).
template <class T>
__attribute__((always_inline)) inline void CosinusCarres(double* x, int n)
{
    for (int j = 0; j < n; j += STraits<T>::kVoies)
    {
        const T a = CosinusQuartDeTour(Lit<T>(&x[j]));
        Ecrit(&x[j], a * a);
    }
}

} // namespace noyau_cosinus
} // namespace
