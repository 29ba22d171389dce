// The scalar rules of the kernels, the portable kernel set built on them, and
// the choice of the widest set that this processor runs.
#include "vecmath.h"

#include <array>
#include <cmath>
#include <utility>

namespace fitcore::vecmath {

namespace {

// Each Unary kind is resolved at compile time to one std:: call. Any kind not named before the
// final else is computed as v·v.
template <Unary K>
double scalarOf(double v)
{
    if constexpr (K == Unary::Exp)
        return std::exp(v);
    else if constexpr (K == Unary::Log)
        return std::log(v);
    else if constexpr (K == Unary::Log10)
        return std::log10(v);
    else if constexpr (K == Unary::Log2)
        return std::log2(v);
    else if constexpr (K == Unary::Sin)
        return std::sin(v);
    else if constexpr (K == Unary::Cos)
        return std::cos(v);
    else if constexpr (K == Unary::Tan)
        return std::tan(v);
    else if constexpr (K == Unary::Asin)
        return std::asin(v);
    else if constexpr (K == Unary::Acos)
        return std::acos(v);
    else if constexpr (K == Unary::Atan)
        return std::atan(v);
    else if constexpr (K == Unary::Sinh)
        return std::sinh(v);
    else if constexpr (K == Unary::Cosh)
        return std::cosh(v);
    else if constexpr (K == Unary::Tanh)
        return std::tanh(v);
    else if constexpr (K == Unary::Asinh)
        return std::asinh(v);
    else if constexpr (K == Unary::Acosh)
        return std::acosh(v);
    else if constexpr (K == Unary::Atanh)
        return std::atanh(v);
    else if constexpr (K == Unary::Cbrt)
        return std::cbrt(v);
    else if constexpr (K == Unary::Sqrt)
        return std::sqrt(v);
    else if constexpr (K == Unary::Absolute)
        return std::fabs(v);
    else if constexpr (K == Unary::Negate)
        return -v;
    else
        return v * v;
}

// Mod and the remaining kind go through realRemainder and realPower, so the scalar tables and the
// portable kernels share those rules.
template <Binary B>
double binaryOf(double a, double b)
{
    if constexpr (B == Binary::Add)
        return a + b;
    else if constexpr (B == Binary::Sub)
        return a - b;
    else if constexpr (B == Binary::Mul)
        return a * b;
    else if constexpr (B == Binary::Div)
        return a / b;
    else if constexpr (B == Binary::Mod)
        return realRemainder(a, b);
    else
        return realPower(a, b);
}

// Each element is read before it is written, so out may be the same array as in.
template <Unary K>
void portableUnary(const double *in, double *out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = scalarOf<K>(in[i]);
}

template <Binary B>
void portableBoth(const double *a, const double *b, double *out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = binaryOf<B>(a[i], b[i]);
}

// Left keeps the array as the left operand and Right as the right, which matters for the
// non-commutative kinds.
template <Binary B>
void portableLeft(const double *a, double b, double *out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = binaryOf<B>(a[i], b);
}

template <Binary B>
void portableRight(double a, const double *b, double *out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = binaryOf<B>(a, b[i]);
}

template <std::size_t... I>
constexpr std::array<double (*)(double), kUnaryCount> scalarTable(std::index_sequence<I...>)
{
    return {scalarOf<static_cast<Unary>(I)>...};
}

template <std::size_t... I>
constexpr std::array<double (*)(double, double), kBinaryCount> binaryTable(std::index_sequence<I...>)
{
    return {binaryOf<static_cast<Binary>(I)>...};
}

// Built at compile time; scalar() indexes these arrays by the enum's value.
constexpr auto kScalar = scalarTable(std::make_index_sequence<kUnaryCount>());
constexpr auto kBinaryScalar = binaryTable(std::make_index_sequence<kBinaryCount>());

// A fold expression fills every unary slot with its portable loop.
template <std::size_t... I>
void installPortableUnary(KernelSet &set, std::index_sequence<I...>)
{
    ((set.unary[I] = portableUnary<static_cast<Unary>(I)>), ...);
}

template <std::size_t... I>
void installPortableBinary(KernelSet &set, std::index_sequence<I...>)
{
    ((set.both[I] = portableBoth<static_cast<Binary>(I)>), ...);
    ((set.left[I] = portableLeft<static_cast<Binary>(I)>), ...);
    ((set.right[I] = portableRight<static_cast<Binary>(I)>), ...);
}

// Holds every kernel set, and the list of those this processor runs with the widest first and
// portable last.
struct Sets
{
    KernelSet portable;
    KernelSet sse2, avx2, avx512;
    std::vector<const KernelSet *> supported;

    Sets()
    {
        portable.name = "portable";
        installPortableUnary(portable, std::make_index_sequence<kUnaryCount>());
        installPortableBinary(portable, std::make_index_sequence<kBinaryCount>());
        // Each wide set starts as a copy of portable, so any slot its installer leaves untouched
        // keeps the portable kernel.
        sse2 = avx2 = avx512 = portable;
#if defined(__x86_64__) || defined(__i386__)
        // This must run before __builtin_cpu_supports. The pushes go AVX-512, AVX2, SSE2, so
        // front() is the widest set available.
        __builtin_cpu_init();
        // An installer returning false keeps its set out of the list even when the processor has
        // the feature.
        if (__builtin_cpu_supports("avx512f") && installAvx512(avx512))
            supported.push_back(&avx512);
        // The AVX2 set also requires FMA support.
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && installAvx2(avx2))
            supported.push_back(&avx2);
        if (__builtin_cpu_supports("sse2") && installSse2(sse2))
            supported.push_back(&sse2);
#endif
        // Portable is always appended, so supported is never empty and kernels() can take front().
        supported.push_back(&portable);
    }
};

const Sets &sets()
{
    // A function-local static is built once, on first use, with initialisation that is safe across
    // threads.
    static const Sets all;
    return all;
}

} // namespace

double scalar(Unary k, double v)
{
    return kScalar[static_cast<std::size_t>(k)](v);
}

double scalar(Binary k, double a, double b)
{
    return kBinaryScalar[static_cast<std::size_t>(k)](a, b);
}

double realPower(double base, double exponent)
{
    // Squares exactly where the general power could round differently.
    if (exponent == 2.0)
        return base * base;
    // Every other exponent goes to std::pow with its rules; for example, a negative base with 0.5
    // gives NaN.
    return std::pow(base, exponent);
}

// The result takes the sign of b. fmod(−7, 3) = −1 differs in sign from 3, so 3 is added, giving
// 2. fmod(7, −3) = 1 becomes −2.
double realRemainder(double a, double b)
{
    // Computed from fmod, without the rounding of the quotient.
    double mod = std::fmod(a, b);
    // A NaN from fmod, as for b = 0, stays NaN through the sign adjustment.
    if (mod != 0.0 || std::isnan(mod)) {
        if ((b < 0) != (mod < 0))
            mod += b;
    } else {
        // A zero remainder takes b's sign, so 6 mod −3 gives −0.0.
        mod = std::copysign(0.0, b);
    }
    return mod;
}

const KernelSet &kernels()
{
    // The first entry is the widest set this processor supports.
    return *sets().supported.front();
}

std::vector<const KernelSet *> supportedKernels()
{
    // The caller gets a copy of the pointer list, in the same widest-first order.
    return sets().supported;
}

} // namespace fitcore::vecmath
