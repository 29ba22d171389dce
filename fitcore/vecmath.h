#pragma once
// Element-wise kernels over arrays of doubles for the evaluator's block
// interpreter, run with the widest vector instructions the processor offers.
//
// The transcendental functions come from SLEEF's 1-ulp family; arithmetic,
// sqrt, absolute value and negation round exactly like scalar code. Each
// element's result depends only on that element's operands, never on its
// position in the array or on the array's length. Internal to the engine.

#include <cstddef>
#include <string_view>
#include <vector>

namespace fitcore::vecmath {

// One-operand kernels.
enum class Unary : unsigned char {
    Exp, Log, Log10, Log2, Sin, Cos, Tan, Asin, Acos, Atan,
    Sinh, Cosh, Tanh, Asinh, Acosh, Atanh, Cbrt,
    Sqrt, Absolute, Negate, Square,
    Count
};

// Two-operand kernels. Pow follows the evaluator's real power (an exponent
// of exactly 2 squares); Mod takes the sign of the divisor.
enum class Binary : unsigned char { Add, Sub, Mul, Div, Mod, Pow, Count };

inline constexpr std::size_t kUnaryCount = static_cast<std::size_t>(Unary::Count);
inline constexpr std::size_t kBinaryCount = static_cast<std::size_t>(Binary::Count);

using UnaryKernel = void (*)(const double *in, double *out, std::size_t n);
// out[i] = a[i] op b[i]
using BothKernel = void (*)(const double *a, const double *b, double *out, std::size_t n);
// out[i] = a[i] op b
using LeftKernel = void (*)(const double *a, double b, double *out, std::size_t n);
// out[i] = a op b[i]
using RightKernel = void (*)(double a, const double *b, double *out, std::size_t n);

// The kernels of one instruction set. `out` may be the same array as an operand.
struct KernelSet
{
    std::string_view name;
    UnaryKernel unary[kUnaryCount] = {};
    BothKernel both[kBinaryCount] = {};
    LeftKernel left[kBinaryCount] = {};
    RightKernel right[kBinaryCount] = {};

    UnaryKernel operator[](Unary k) const { return unary[static_cast<std::size_t>(k)]; }
};

// The scalar C library function of a one-operand kernel: the reference that
// every set is held to, and what the single-value mode computes.
double scalar(Unary k, double v);
// The scalar rule of a two-operand kernel.
double scalar(Binary k, double a, double b);
// The real power of the language: an exponent of exactly 2 squares.
double realPower(double base, double exponent);
// The remainder with the sign of the divisor: a - b*floor(a/b).
double realRemainder(double a, double b);

// The set for the widest instruction set that this processor supports.
const KernelSet &kernels();

// Every set that this build holds and this processor can run, widest first;
// the last is the portable one, which calls the scalar C library functions.
std::vector<const KernelSet *> supportedKernels();

// Fill `set` with the kernels of one instruction set, leaving the others as
// they are; false when this build does not hold that set.
bool installSse2(KernelSet &set);
bool installAvx2(KernelSet &set);
bool installAvx512(KernelSet &set);

} // namespace fitcore::vecmath
