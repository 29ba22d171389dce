// The kernels for AVX2, four doubles at a time, through SLEEF's dispatcher
// for that width. Built with -mavx2 -mfma and used only on processors that
// have both (vecmath.cpp).
#include "vecmath.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace fitcore::vecmath {
namespace {

struct Lanes
{
    using Vec = __m256d;
    static Vec load(const double *p) { return _mm256_loadu_pd(p); }
    static void store(double *p, Vec v) { _mm256_storeu_pd(p, v); }
    static Vec broadcast(double x) { return _mm256_set1_pd(x); }
    // inf - inf and nan - nan are nan, never equal to zero.
    static unsigned finite(Vec v)
    {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(v - v, _mm256_setzero_pd(), _CMP_EQ_OQ)));
    }
    static unsigned subnormal(Vec v)
    {
        const Vec tiny = _mm256_cmp_pd(abs(v), broadcast(0x1p-1022), _CMP_LT_OQ);
        return static_cast<unsigned>(
            _mm256_movemask_pd(_mm256_and_pd(tiny, _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_NEQ_OQ))));
    }
    static Vec sqrt(Vec v) { return _mm256_sqrt_pd(v); }
    static Vec abs(Vec v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
};

} // namespace
} // namespace fitcore::vecmath

#define VECMATH_LANES 4
#include "vecmath_kernels.h"
#endif

namespace fitcore::vecmath {

bool installAvx2([[maybe_unused]] KernelSet &set)
{
#if defined(__AVX2__)
    installKernels(set, "avx2");
    return true;
#else
    return false;
#endif
}

} // namespace fitcore::vecmath
