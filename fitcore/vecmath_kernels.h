#pragma once
// The kernels of vecmath.h, written once over a vector of VECMATH_LANES
// doubles. Only the vecmath_<isa>.cpp files include this, each compiled for
// its own instruction set, after defining VECMATH_LANES and, inside an
// anonymous namespace in fitcore::vecmath, a struct Lanes with:
//   Vec                          the vector type (a GCC vector of doubles)
//   load(p), store(p, v)         unaligned memory access
//   broadcast(x)                 every lane x
//   finite(v)                    bit k set when lane k is finite
//   subnormal(v)                 bit k set when lane k is subnormal
//   sqrt(v), abs(v)              exact, as the scalar functions
//
// Everything here has internal linkage and calls no inline function of the
// standard library: an inline function compiled here would use the wider
// instructions, and the linker could hand that copy to code that runs on
// processors without them.

#include <sleef.h>

#include "vecmath.h"

#define VECMATH_PASTE(a, b, c) a##b##c
#define VECMATH_SLEEF_(name, lanes) VECMATH_PASTE(Sleef_##name##d, lanes, _u10)
// The 1-ulp SLEEF function `name` for this width, e.g. Sleef_expd8_u10.
#define VECMATH_SLEEF(name) VECMATH_SLEEF_(name, VECMATH_LANES)

namespace fitcore::vecmath {
namespace {

constexpr std::size_t W = VECMATH_LANES;
using Vec = Lanes::Vec;

// Runs `op` over whole vectors; the tail goes through the same vector code,
// padded with its last element, so an element's result never depends on
// where it stands. `out` may alias the operands.
template <typename Op>
inline void mapOne(const double *in, double *out, std::size_t n, Op op)
{
    std::size_t i = 0;
    for (; i + W <= n; i += W)
        op(in + i, out + i);
    if (i == n)
        return;
    const std::size_t rest = n - i;
    double a[W], r[W];
    for (std::size_t k = 0; k < W; ++k)
        a[k] = in[i + (k < rest ? k : rest - 1)];
    op(a, r);
    for (std::size_t k = 0; k < rest; ++k)
        out[i + k] = r[k];
}

template <typename Op>
inline void mapTwo(const double *x, const double *y, double *out, std::size_t n, Op op)
{
    std::size_t i = 0;
    for (; i + W <= n; i += W)
        op(x + i, y + i, out + i);
    if (i == n)
        return;
    const std::size_t rest = n - i;
    double a[W], b[W], r[W];
    for (std::size_t k = 0; k < W; ++k) {
        a[k] = x[i + (k < rest ? k : rest - 1)];
        b[k] = y[i + (k < rest ? k : rest - 1)];
    }
    op(a, b, r);
    for (std::size_t k = 0; k < rest; ++k)
        out[i + k] = r[k];
}

// Some lanes are computed again by the scalar function. Those with finite
// operands but a result that is not finite: SLEEF overflows early in a few
// places (sinh and cosh above 709, asinh and acosh above 1.3e154, pow near
// the largest double), while genuine overflows and poles come out the same
// either way. And those with a subnormal argument, where SLEEF's tan and
// asinh lose digits.
//
// Stores `r` into q, with each lane whose bit is set in `redo` replaced by
// `lane(k)`, the scalar rule on that lane's operands.
template <typename Lane>
inline void storeRedoing(double *q, Vec r, unsigned redo, Lane lane)
{
    Lanes::store(q, r);
    if (!redo)
        return;
    for (std::size_t k = 0; k < W; ++k)
        if (redo >> k & 1u)
            q[k] = lane(k);
}

template <auto Sleef, Unary K>
void sleefUnary(const double *in, double *out, std::size_t n)
{
    mapOne(in, out, n, [](const double *p, double *q) {
        const Vec x = Lanes::load(p);
        const Vec r = Sleef(x);
        const unsigned redo = (Lanes::finite(x) & ~Lanes::finite(r)) | Lanes::subnormal(x);
        storeRedoing(q, r, redo, [&x](std::size_t k) { return scalar(K, x[k]); });
    });
}

// The evaluator's real power on whole vectors: an exponent of exactly 2
// squares, like the scalar rule.
inline void powerVec(const double *pa, const double *pb, double *q)
{
    const Vec a = Lanes::load(pa);
    const Vec b = Lanes::load(pb);
    const Vec r = (b == 2.0) ? a * a : VECMATH_SLEEF(pow)(a, b);
    const unsigned redo = Lanes::finite(a) & Lanes::finite(b) & ~Lanes::finite(r);
    storeRedoing(q, r, redo, [&a, &b](std::size_t k) { return realPower(a[k], b[k]); });
}

template <Binary B>
inline Vec arith(Vec a, Vec b)
{
    if constexpr (B == Binary::Add)
        return a + b;
    else if constexpr (B == Binary::Sub)
        return a - b;
    else if constexpr (B == Binary::Mul)
        return a * b;
    else
        return a / b;
}

template <Binary B>
void both(const double *a, const double *b, double *out, std::size_t n)
{
    if constexpr (B == Binary::Pow) {
        mapTwo(a, b, out, n, powerVec);
    } else {
        mapTwo(a, b, out, n, [](const double *x, const double *y, double *q) {
            Lanes::store(q, arith<B>(Lanes::load(x), Lanes::load(y)));
        });
    }
}

template <Binary B>
void left(const double *a, double b, double *out, std::size_t n)
{
    if constexpr (B == Binary::Pow) {
        double bs[W];
        Lanes::store(bs, Lanes::broadcast(b));
        mapOne(a, out, n, [&bs](const double *x, double *q) { powerVec(x, bs, q); });
    } else {
        const Vec bv = Lanes::broadcast(b);
        mapOne(a, out, n, [bv](const double *x, double *q) { Lanes::store(q, arith<B>(Lanes::load(x), bv)); });
    }
}

template <Binary B>
void right(double a, const double *b, double *out, std::size_t n)
{
    if constexpr (B == Binary::Pow) {
        double as[W];
        Lanes::store(as, Lanes::broadcast(a));
        mapOne(b, out, n, [&as](const double *y, double *q) { powerVec(as, y, q); });
    } else {
        const Vec av = Lanes::broadcast(a);
        mapOne(b, out, n, [av](const double *y, double *q) { Lanes::store(q, arith<B>(av, Lanes::load(y))); });
    }
}

template <typename F>
void exactUnary(const double *in, double *out, std::size_t n, F f)
{
    mapOne(in, out, n, [f](const double *p, double *q) { Lanes::store(q, f(Lanes::load(p))); });
}

void sqrtKernel(const double *in, double *out, std::size_t n)
{
    exactUnary(in, out, n, [](Vec x) { return Lanes::sqrt(x); });
}

void absKernel(const double *in, double *out, std::size_t n)
{
    exactUnary(in, out, n, [](Vec x) { return Lanes::abs(x); });
}

void negateKernel(const double *in, double *out, std::size_t n)
{
    exactUnary(in, out, n, [](Vec x) { return -x; });
}

void squareKernel(const double *in, double *out, std::size_t n)
{
    exactUnary(in, out, n, [](Vec x) { return x * x; });
}

template <Binary B>
void installBinary(KernelSet &set)
{
    const auto i = static_cast<std::size_t>(B);
    set.both[i] = both<B>;
    set.left[i] = left<B>;
    set.right[i] = right<B>;
}

// Fills `set` with this width's kernels; Mod keeps the portable ones.
void installKernels(KernelSet &set, std::string_view name)
{
    set.name = name;
    auto put = [&set](Unary k, UnaryKernel f) { set.unary[static_cast<std::size_t>(k)] = f; };
    put(Unary::Exp, sleefUnary<VECMATH_SLEEF(exp), Unary::Exp>);
    put(Unary::Log, sleefUnary<VECMATH_SLEEF(log), Unary::Log>);
    put(Unary::Log10, sleefUnary<VECMATH_SLEEF(log10), Unary::Log10>);
    put(Unary::Log2, sleefUnary<VECMATH_SLEEF(log2), Unary::Log2>);
    put(Unary::Sin, sleefUnary<VECMATH_SLEEF(sin), Unary::Sin>);
    put(Unary::Cos, sleefUnary<VECMATH_SLEEF(cos), Unary::Cos>);
    put(Unary::Tan, sleefUnary<VECMATH_SLEEF(tan), Unary::Tan>);
    put(Unary::Asin, sleefUnary<VECMATH_SLEEF(asin), Unary::Asin>);
    put(Unary::Acos, sleefUnary<VECMATH_SLEEF(acos), Unary::Acos>);
    put(Unary::Atan, sleefUnary<VECMATH_SLEEF(atan), Unary::Atan>);
    put(Unary::Sinh, sleefUnary<VECMATH_SLEEF(sinh), Unary::Sinh>);
    put(Unary::Cosh, sleefUnary<VECMATH_SLEEF(cosh), Unary::Cosh>);
    put(Unary::Tanh, sleefUnary<VECMATH_SLEEF(tanh), Unary::Tanh>);
    put(Unary::Asinh, sleefUnary<VECMATH_SLEEF(asinh), Unary::Asinh>);
    put(Unary::Acosh, sleefUnary<VECMATH_SLEEF(acosh), Unary::Acosh>);
    put(Unary::Atanh, sleefUnary<VECMATH_SLEEF(atanh), Unary::Atanh>);
    put(Unary::Cbrt, sleefUnary<VECMATH_SLEEF(cbrt), Unary::Cbrt>);
    put(Unary::Sqrt, sqrtKernel);
    put(Unary::Absolute, absKernel);
    put(Unary::Negate, negateKernel);
    put(Unary::Square, squareKernel);
    installBinary<Binary::Add>(set);
    installBinary<Binary::Sub>(set);
    installBinary<Binary::Mul>(set);
    installBinary<Binary::Div>(set);
    installBinary<Binary::Pow>(set);
}

} // namespace
} // namespace fitcore::vecmath
