// Whether the AVX2 kernels may run. Built without AVX2, like the rest of the library.
#include "QuenvarLibAudio/Commun/NoyauxAvx2.h"

namespace noyaux_avx2 {

bool Disponibles()
{
#if defined(QUENVAR_NOYAUX_AVX2) && (defined(__x86_64__) || defined(__i386__))
    static const bool avx2 = [] {
        __builtin_cpu_init(); // in case this runs before the run-time's own constructors
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

} // namespace noyaux_avx2
