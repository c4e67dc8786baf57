/*
 * On x86, clears the upper AVX register halves with vzeroupper if the processor reports AVX,
 * tested once; elsewhere does nothing.
 */
#include "core/VectorState.h"

namespace quillon {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void zeroUpper() {
    __builtin_ia32_vzeroupper();
}

}  // namespace

void clearUpperVectorState() {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        zeroUpper();
    }
}

#else

void clearUpperVectorState() {}

#endif

}  // namespace quillon
