#pragma once
// The parsed form of an expression text and what its readers share: the
// postfix program, the function table and the real arithmetic of the language.
// Internal to the engine; the public face is evaluator.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "evaluator.h"
#include "vecmath.h"

namespace fitcore::detail {

enum class Op : std::uint8_t { Int, Real, Name, Neg, Pos, Add, Sub, Mul, Div, Mod, Pow, Call, Fail };

enum class Fn : std::uint8_t {
    Exp, Pow, Absolute, Sqrt, Cbrt, Log, Log10, Log2, Min, Max,
    Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh, Asinh, Acosh, Atanh,
    Pi, E,
};

// One node of the parsed tree, stored in postfix order: operands come before
// their operator, so evaluation is a loop over a value stack with no recursion,
// however long the text.
struct Instr
{
    Op op = Op::Int;
    Fn fn = Fn::Exp;
    bool bigInt = false;     // Int: literal beyond 64 bits (value holds its real reading)
    std::uint32_t argc = 0;  // Call
    std::uint32_t index = 0; // Name: slot; Fail: message
    std::int64_t intValue = 0;
    double realValue = 0.0;
};

struct Program
{
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> messages;
    std::vector<Instr> code;
    std::size_t maxStack = 0;
};

struct FunctionInfo
{
    std::string_view name;
    Fn fn;
    std::uint32_t arity;
};

// Indexed by Fn.
inline constexpr std::array<FunctionInfo, 24> kFunctions = {{
    {"np.exp", Fn::Exp, 1},     {"np.pow", Fn::Pow, 2},     {"np.absolute", Fn::Absolute, 1},
    {"np.sqrt", Fn::Sqrt, 1},   {"np.cbrt", Fn::Cbrt, 1},   {"np.log", Fn::Log, 1},
    {"np.log10", Fn::Log10, 1}, {"np.log2", Fn::Log2, 1},   {"np.min", Fn::Min, 1},
    {"np.max", Fn::Max, 1},     {"np.sin", Fn::Sin, 1},     {"np.cos", Fn::Cos, 1},
    {"np.tan", Fn::Tan, 1},     {"np.asin", Fn::Asin, 1},   {"np.acos", Fn::Acos, 1},
    {"np.atan", Fn::Atan, 1},   {"np.sinh", Fn::Sinh, 1},   {"np.cosh", Fn::Cosh, 1},
    {"np.tanh", Fn::Tanh, 1},   {"np.asinh", Fn::Asinh, 1}, {"np.acosh", Fn::Acosh, 1},
    {"np.atanh", Fn::Atanh, 1}, {"pi", Fn::Pi, 0},          {"e", Fn::E, 0},
}};

inline std::string_view functionName(Fn fn)
{
    return kFunctions[static_cast<std::size_t>(fn)].name;
}

[[noreturn]] inline void throwError(const std::string &message)
{
    throw ExpressionError(message);
}

[[noreturn]] inline void integerOverflow()
{
    throwError("integer overflow");
}

// Tokenises and parses program.text into program (ExpressionError on a syntax error).
void parseProgram(Program &program);

using vecmath::realPower;
using vecmath::realRemainder;

// The element-wise kernel of a one-argument function; Unary::Count for
// np.min and np.max, which reduce instead, and for the others.
constexpr vecmath::Unary kernelOf(Fn fn)
{
    using vecmath::Unary;
    switch (fn) {
    case Fn::Exp: return Unary::Exp;
    case Fn::Absolute: return Unary::Absolute;
    case Fn::Sqrt: return Unary::Sqrt;
    case Fn::Cbrt: return Unary::Cbrt;
    case Fn::Log: return Unary::Log;
    case Fn::Log10: return Unary::Log10;
    case Fn::Log2: return Unary::Log2;
    case Fn::Sin: return Unary::Sin;
    case Fn::Cos: return Unary::Cos;
    case Fn::Tan: return Unary::Tan;
    case Fn::Asin: return Unary::Asin;
    case Fn::Acos: return Unary::Acos;
    case Fn::Atan: return Unary::Atan;
    case Fn::Sinh: return Unary::Sinh;
    case Fn::Cosh: return Unary::Cosh;
    case Fn::Tanh: return Unary::Tanh;
    case Fn::Asinh: return Unary::Asinh;
    case Fn::Acosh: return Unary::Acosh;
    case Fn::Atanh: return Unary::Atanh;
    default: return Unary::Count;
    }
}

// A one-argument function of Fn on a real, with IEEE results (the scalar C
// library function); np.min and np.max of one value give the value.
double applyFunction(Fn fn, double v);

// Single-value mode: `slots` holds one value per entry of program.names (nullptr = unbound).
Number evaluateSingle(const Program &program, std::span<const Number *const> slots);
// Element-wise mode: the slot `sequenceSlot` (or none, -1) is bound to `sequence`.
void evaluateEach(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                  std::span<const double> sequence, ElementwiseResult &out);
// The same, minus `subtrahend` element by element, into `out` (both as long as
// the sequence); a single-valued result stands for every element.
void evaluateEachMinus(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                       std::span<const double> sequence, std::span<const double> subtrahend, std::span<double> out);

} // namespace fitcore::detail
