// Vectors of doubles for the kernels that compute several independent filters or
// samples side by side: two doubles (SSE2) and four (AVX2), loads and stores, lane
// selection and rounding through single precision, written so that each lane goes
// through exactly the IEEE operations of the scalar form.
//
// Everything is in an unnamed namespace: each file that includes it, whatever its
// instruction set, keeps its own copy. Includes nothing that defines inline functions.
#pragma once

namespace {
namespace vecteurs_double {

// Two doubles (SSE2) and four doubles (AVX2), with their comparison masks.
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));

template <class T>
struct STraits;

template <>
struct STraits<double>
{
    static constexpr int kVoies = 1;
};

template <>
struct STraits<V2>
{
    static constexpr int kVoies = 2;
    using Masque = M2;
    typedef float Flottants __attribute__((vector_size(8)));
};

template <>
struct STraits<V4>
{
    static constexpr int kVoies = 4;
    using Masque = M4;
    typedef float Flottants __attribute__((vector_size(16)));
};

template <class T>
__attribute__((always_inline)) inline T Lit(const double* p)
{
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
__attribute__((always_inline)) inline void Ecrit(double* p, T v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

template <class T>
__attribute__((always_inline)) inline T Diffuse(double x)
{
    T v;
    for (int i = 0; i < STraits<T>::kVoies; ++i)
        __builtin_memcpy(reinterpret_cast<char*>(&v) + i * sizeof(double), &x, sizeof x);
    return v;
}

__attribute__((always_inline)) inline double Abs(double x)
{
    return __builtin_fabs(x);
}

template <class V, class M = typename STraits<V>::Masque>
__attribute__((always_inline)) inline V Abs(V x)
{
    const M signe = reinterpret_cast<M>(Diffuse<V>(-0.0));
    return reinterpret_cast<V>(reinterpret_cast<M>(x) & ~signe);
}

// m ? a : b, lane by lane.
__attribute__((always_inline)) inline double Choisit(bool m, double a, double b)
{
    return m ? a : b;
}

template <class C, class V, class M = typename STraits<V>::Masque>
__attribute__((always_inline)) inline V Choisit(C m, V a, V b)
{
    const M mm = reinterpret_cast<M>(m);
    return reinterpret_cast<V>((reinterpret_cast<M>(a) & mm) | (reinterpret_cast<M>(b) & ~mm));
}

__attribute__((always_inline)) inline double ArrondiFloat(double x)
{
    return static_cast<double>(static_cast<float>(x));
}

template <class V, class F = typename STraits<V>::Flottants>
__attribute__((always_inline)) inline V ArrondiFloat(V x)
{
    return __builtin_convertvector(__builtin_convertvector(x, F), V);
}

} // namespace vecteurs_double
} // namespace
