// The filters' side-by-side ladder for processors with 256-bit registers. This file
// alone is built with AVX2 (and without fused multiply-adds, so that every lane
// computes exactly what the scalar ladder computes); the filter calls it only when
// the processor has AVX2. It defines nothing else.
#include "QuenvarLibAudio/Commun/CFiltrageLadder.h"

#if defined(__AVX2__)
#include "QuenvarLibAudio/Commun/NoyauLadder.h"
#endif

namespace noyau_ladder_avx2 {

bool Compile()
{
#if defined(__AVX2__)
    return true;
#else
    return false;
#endif
}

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

} // namespace noyau_ladder_avx2
