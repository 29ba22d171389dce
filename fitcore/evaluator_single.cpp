// The arithmetic of the language on single values: exact integers, reals that
// raise on division by zero, and IEEE-flagged reals from "np." functions.
#include "evaluator_program.h"

#include <bit>
#include <cmath>
#include <limits>

namespace fitcore::detail {

// ---------------------------------------------------------------- arithmetic

namespace {

// Computes base**exponent by squaring, throwing on any 64-bit overflow. For example 3**5: bit 1
// gives result 3 and base 9, bit 0 squares the base to 81, bit 1 gives 243. The exponent must not
// be negative, because the loop would then skip and return 1; both callers rule that case out
// first. 0**0 gives 1.
std::int64_t checkedPower(std::int64_t base, std::int64_t exponent)
{
    std::int64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) {
            if (__builtin_mul_overflow(result, base, &result))
                integerOverflow();
        }
        exponent >>= 1;
        // Squaring only while bits remain avoids a false overflow after the last bit. For example
        // (2**32)**1 fits, but squaring its base once more would not.
        if (exponent > 0 && __builtin_mul_overflow(base, base, &base))
            integerOverflow();
    }
    return result;
}

// The quotient of two integers rounded once, to the nearest double (ties to
// even), also where the operands are too large to convert exactly.
double integerQuotient(std::int64_t a, std::int64_t b)
{
    // Every integer of magnitude up to 2**53 is an exact double, so a single IEEE division already
    // rounds once; 7/2 gives 3.5.
    constexpr std::int64_t exact = std::int64_t{1} << 53;
    if (a >= -exact && a <= exact && b >= -exact && b <= exact)
        return static_cast<double>(a) / static_cast<double>(b);
    __extension__ using Wide = unsigned __int128;
    const bool negative = (a < 0) != (b < 0);
    // Negating in unsigned arithmetic takes magnitudes without overflow, so the smallest integer
    // becomes 2**63.
    const std::uint64_t num = a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
    const std::uint64_t den = b < 0 ? 0 - static_cast<std::uint64_t>(b) : static_cast<std::uint64_t>(b);
    if (num == 0)
        return negative ? -0.0 : 0.0;
    // Scale the dividend to 127 bits: the integer quotient then has at least 63
    // bits, and a remainder only needs to be kept as a sticky low bit for the
    // single rounding of the conversion to be the rounding of the exact value.
    const int shift = std::countl_zero(num) + 63;
    const Wide scaled = static_cast<Wide>(num) << shift;
    Wide quotient = scaled / den;
    // The sticky bit keeps an inexact quotient from looking like an exact halfway case when the
    // 127-bit quotient is rounded to 53 bits.
    if (scaled % den != 0)
        quotient |= 1;
    // Scaling by a power of two is exact, so the conversion above is the only rounding.
    const double magnitude = std::ldexp(static_cast<double>(quotient), -shift);
    return negative ? -magnitude : magnitude;
}

} // namespace

// Functions with a vecmath kernel go to its scalar form. np.min and np.max of one value are the
// value itself. Any other Fn (np.pow, pi, e) gives NaN, because callSingle handles those itself.
double applyFunction(Fn fn, double v)
{
    const vecmath::Unary kernel = kernelOf(fn);
    if (kernel != vecmath::Unary::Count)
        return vecmath::scalar(kernel, v);
    if (fn == Fn::Min || fn == Fn::Max)
        return v;
    return std::numeric_limits<double>::quiet_NaN();
}

// ---------------------------------------------------------------- single-value mode

namespace {

Number flagged(double value)
{
    // Marks a real as IEEE, so later arithmetic on it gives inf or NaN instead of throwing.
    return Number::real(value, true);
}

Number realResult(double value, const Number &a, const Number &b)
{
    // The IEEE flag spreads if either operand carries it.
    return Number::real(value, a.ieee() || b.ieee());
}

Number add(const Number &a, const Number &b)
{
    // The result stays an exact integer only when both operands are integers. For example 1 + 2.5
    // becomes the real 3.5.
    if (a.isInteger() && b.isInteger()) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a.intValue(), b.intValue(), &r))
            integerOverflow();
        return r;
    }
    return realResult(a.toDouble() + b.toDouble(), a, b);
}

Number subtract(const Number &a, const Number &b)
{
    if (a.isInteger() && b.isInteger()) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a.intValue(), b.intValue(), &r))
            integerOverflow();
        return r;
    }
    return realResult(a.toDouble() - b.toDouble(), a, b);
}

Number multiply(const Number &a, const Number &b)
{
    if (a.isInteger() && b.isInteger()) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a.intValue(), b.intValue(), &r))
            integerOverflow();
        return r;
    }
    return realResult(a.toDouble() * b.toDouble(), a, b);
}

Number divide(const Number &a, const Number &b)
{
    const bool ieee = a.ieee() || b.ieee();
    // Two integers always give a real quotient (7/2 gives 3.5), and an integer zero divisor always
    // throws.
    if (a.isInteger() && b.isInteger()) {
        if (b.intValue() == 0)
            throwError("division by zero");
        return integerQuotient(a.intValue(), b.intValue());
    }
    const double divisor = b.toDouble();
    // A real zero divisor throws unless an operand is flagged; then 1.0/0.0 gives inf.
    if (divisor == 0.0 && !ieee)
        throwError("division by zero");
    return Number::real(a.toDouble() / divisor, ieee);
}

Number remainder(const Number &a, const Number &b)
{
    const bool ieee = a.ieee() || b.ieee();
    if (a.isInteger() && b.isInteger()) {
        const std::int64_t x = a.intValue();
        const std::int64_t y = b.intValue();
        if (y == 0)
            throwError("remainder by zero");
        if (y == -1)
            return std::int64_t{0}; // also for the smallest integer, whose quotient would overflow
        std::int64_t r = x % y;
        // Moves the remainder to the sign of the divisor. -7 % 3: C++ gives -1, which plus 3 is 2.
        // 7 % -3: 1 becomes -2.
        if (r != 0 && ((r < 0) != (y < 0)))
            r += y;
        return r;
    }
    const double divisor = b.toDouble();
    if (divisor == 0.0 && !ieee)
        throwError("remainder by zero");
    return Number::real(realRemainder(a.toDouble(), divisor), ieee);
}

Number power(const Number &a, const Number &b)
{
    if (a.isInteger() && b.isInteger()) {
        if (b.intValue() >= 0)
            return checkedPower(a.intValue(), b.intValue());
        // For a negative integer exponent the result is real, so 2 ** -1 gives 0.5.
        if (a.intValue() == 0)
            throwError("zero cannot be raised to a negative power");
        return realPower(a.toDouble(), b.toDouble());
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    // Flagged operands skip every check below and keep IEEE results.
    if (a.ieee() || b.ieee())
        return flagged(realPower(x, y));
    if (x == 0.0 && y < 0.0)
        throwError("zero cannot be raised to a negative power");
    // (-8.0)**0.5 throws, but (-8.0)**2.0 is allowed because its exponent is whole.
    if (x < 0.0 && std::isfinite(x) && std::isfinite(y) && y != std::floor(y))
        throwError("a negative number cannot be raised to a fractional power");
    const double r = realPower(x, y);
    // Only finite inputs can overflow here: 10.0**400.0 throws, while an infinite input passes
    // through as inf.
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y))
        throwError("numerical result out of range");
    return r;
}

Number negate(const Number &a)
{
    if (a.isInteger()) {
        // The smallest integer has no positive counterpart in 64 bits.
        if (a.intValue() == std::numeric_limits<std::int64_t>::min())
            integerOverflow();
        return -a.intValue();
    }
    return Number::real(-a.realValue(), a.ieee());
}

// args points at the instruction's argc values on the stack, with the first argument first.
Number callSingle(Fn fn, const Number *args)
{
    switch (fn) {
    case Fn::Pi: return pi();
    case Fn::E: return e();
    case Fn::Pow: {
        const Number &a = args[0];
        const Number &b = args[1];
        if (a.isInteger() && b.isInteger()) {
            // Unlike the ** operator, np.pow of integers rejects a negative exponent instead of
            // giving a real.
            if (b.intValue() < 0)
                throwError("integers to negative integer powers are not allowed");
            return checkedPower(a.intValue(), b.intValue());
        }
        return flagged(realPower(a.toDouble(), b.toDouble()));
    }
    case Fn::Absolute:
        if (args[0].isInteger()) {
            if (args[0].intValue() == std::numeric_limits<std::int64_t>::min())
                integerOverflow();
            return args[0].intValue() < 0 ? -args[0].intValue() : args[0].intValue();
        }
        return flagged(std::fabs(args[0].realValue()));
    case Fn::Min:
    case Fn::Max:
        // An integer argument is returned unchanged and unflagged; a real argument comes back
        // flagged.
        if (args[0].isInteger())
            return args[0];
        return flagged(args[0].realValue());
    // Every remaining function works on the double form and is flagged, so np.sqrt(4) gives a
    // flagged 2.0.
    default: return flagged(applyFunction(fn, args[0].toDouble()));
    }
}

Number boundValue(const Number &value)
{
    // Bound values never carry the IEEE property.
    return value.isInteger() ? Number(value.intValue()) : Number(value.realValue());
}

} // namespace

Number evaluateSingle(const Program &program, std::span<const Number *const> slots)
{
    std::vector<Number> stack;
    // Reserves the stack to the depth that program.maxStack records.
    stack.reserve(program.maxStack);
    for (const Instr &instr : program.code) {
        switch (instr.op) {
        case Op::Int:
            // An oversized literal fails only when it is reached in postfix order, after any
            // earlier error.
            if (instr.bigInt)
                integerOverflow();
            stack.emplace_back(instr.intValue);
            break;
        case Op::Real: stack.emplace_back(instr.realValue); break;
        case Op::Name: {
            const Number *value = slots[instr.index];
            if (!value)
                throwError("name '" + program.names[instr.index] + "' is not defined");
            stack.push_back(boundValue(*value));
            break;
        }
        case Op::Neg: stack.back() = negate(stack.back()); break;
        case Op::Pos: break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Pow: {
            // The right operand is on top. For a - b the program is a b Sub, so b is popped and a
            // is replaced in place.
            const Number b = stack.back();
            stack.pop_back();
            Number &a = stack.back();
            switch (instr.op) {
            case Op::Add: a = add(a, b); break;
            case Op::Sub: a = subtract(a, b); break;
            case Op::Mul: a = multiply(a, b); break;
            case Op::Div: a = divide(a, b); break;
            case Op::Mod: a = remainder(a, b); break;
            default: a = power(a, b); break;
            }
            break;
        }
        case Op::Call: {
            // Pops argc arguments and pushes the one result.
            const Number result = callSingle(instr.fn, stack.data() + stack.size() - instr.argc);
            stack.resize(stack.size() - instr.argc);
            stack.push_back(result);
            break;
        }
        // Parse-time problems recorded as Fail raise their message only when evaluation reaches
        // them.
        case Op::Fail: throwError(program.messages[instr.index]);
        }
    }
    // After the whole program one value is left on the stack, and it is the result.
    return stack.back();
}

} // namespace fitcore::detail
