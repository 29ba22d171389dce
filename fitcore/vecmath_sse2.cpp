// The kernels for SSE2, two doubles at a time, through SLEEF's dispatcher for
// that width; every x86-64 processor has them.
#include "vecmath.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace fitcore::vecmath {
namespace {

struct Lanes
{
    using Vec = __m128d;
    static Vec load(const double *p) { return _mm_loadu_pd(p); }
    static void store(double *p, Vec v) { _mm_storeu_pd(p, v); }
    static Vec broadcast(double x) { return _mm_set1_pd(x); }
    // inf - inf and nan - nan are nan, never equal to zero.
    static unsigned finite(Vec v)
    {
        return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpeq_pd(v - v, _mm_setzero_pd())));
    }
    static unsigned subnormal(Vec v)
    {
        const Vec tiny = _mm_cmplt_pd(abs(v), broadcast(0x1p-1022));
        return static_cast<unsigned>(_mm_movemask_pd(_mm_and_pd(tiny, _mm_cmpneq_pd(v, _mm_setzero_pd()))));
    }
    static Vec sqrt(Vec v) { return _mm_sqrt_pd(v); }
    static Vec abs(Vec v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
};

} // namespace
} // namespace fitcore::vecmath

#define VECMATH_LANES 2
#include "vecmath_kernels.h"
#endif

namespace fitcore::vecmath {

bool installSse2([[maybe_unused]] KernelSet &set)
{
#if defined(__SSE2__)
    installKernels(set, "sse2");
    return true;
#else
    return false;
#endif
}

} // namespace fitcore::vecmath
