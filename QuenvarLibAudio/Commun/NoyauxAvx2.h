// The library's kernels built for processors with AVX2 (NoyauxAvx2.cpp, the one file
// built with AVX2, and without fused multiply-adds so that every kernel computes the
// bits of its scalar form). Call them only when Disponibles() says so.
#pragma once

#include "QuenvarLibAudio/Commun/CFiltrageLadder.h"

namespace noyaux_avx2 {

// True when the kernels were built for AVX2 and this processor has it.
bool Disponibles();

// The filters' side-by-side ladder (NoyauLadder.h) on four lanes at a time.
void BlocLadder(SBlocsLadder<kVoiesGroupeLadder>& b, int nbPaquets, bool parEchantillon, double unSurFreqEch);

// x[j] <- cos^2 x[j] (NoyauCosinus.h), n a multiple of 4.
void CosinusCarres(double* x, int n);

} // namespace noyaux_avx2
