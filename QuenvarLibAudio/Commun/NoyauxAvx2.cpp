// The library's AVX2 kernels. This file alone is built with AVX2 (CMakeLists.txt);
// it holds nothing but the kernels, and nothing here runs unless
// noyaux_avx2::Disponibles() (ProcesseurAvx2.cpp, built without AVX2) said so.
#include "QuenvarLibAudio/Commun/NoyauxAvx2.h"

#if defined(__AVX2__)
#include "QuenvarLibAudio/Commun/NoyauCosinus.h"
#include "QuenvarLibAudio/Commun/NoyauLadder.h"
#endif

namespace noyaux_avx2 {

void BlocLadder(SBlocsLadder<kVoiesGroupeLadder>& b, int nbPaquets, bool parEchantillon, double unSurFreqEch)
{
#if defined(__AVX2__)
    if (parEchantillon)
        noyau_ladder::BlocLadder<noyau_ladder::V4, true>(b, nbPaquets, unSurFreqEch);
    else
        noyau_ladder::BlocLadder<noyau_ladder::V4, false>(b, nbPaquets, unSurFreqEch);
#else
    (void)b;
    (void)nbPaquets;
    (void)parEchantillon;
    (void)unSurFreqEch;
#endif
}

void CosinusCarres(double* x, int n)
{
#if defined(__AVX2__)
    noyau_cosinus::CosinusCarres<noyau_cosinus::V4>(x, n);
#else
    (void)x;
    (void)n;
#endif
}

} // namespace noyaux_avx2
