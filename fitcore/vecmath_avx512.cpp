// The kernels for AVX-512, eight doubles at a time. Built with -mavx512f and
// used only on processors that have it (vecmath.cpp).
#include "vecmath.h"

#if defined(__AVX512F__)
#include <immintrin.h>

namespace fitcore::vecmath {
namespace {

struct Lanes
{
    using Vec = __m512d;
    static Vec load(const double *p) { return _mm512_loadu_pd(p); }
    static void store(double *p, Vec v) { _mm512_storeu_pd(p, v); }
    static Vec broadcast(double x) { return _mm512_set1_pd(x); }
    // inf - inf and nan - nan are nan, never equal to zero.
    static unsigned finite(Vec v) { return _mm512_cmp_pd_mask(v - v, _mm512_setzero_pd(), _CMP_EQ_OQ); }
    // The zero-masked form: the plain one trips GCC 12's uninitialised-use check.
    static unsigned subnormal(Vec v)
    {
        return _mm512_cmp_pd_mask(abs(v), broadcast(0x1p-1022), _CMP_LT_OQ) &
               _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_NEQ_OQ);
    }
    static Vec sqrt(Vec v) { return _mm512_maskz_sqrt_pd(0xff, v); }
    static Vec abs(Vec v) { return _mm512_abs_pd(v); }
};

} // namespace
} // namespace fitcore::vecmath

#define VECMATH_LANES 8
#include "vecmath_kernels.h"
#endif

namespace fitcore::vecmath {

bool installAvx512([[maybe_unused]] KernelSet &set)
{
#if defined(__AVX512F__)
    installKernels(set, "avx512");
    return true;
#else
    return false;
#endif
}

} // namespace fitcore::vecmath
