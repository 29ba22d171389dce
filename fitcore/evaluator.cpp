#include "evaluator.h"

#include "errors.h"
#include "numtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace fitcore {

namespace detail {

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

} // namespace detail

using detail::Fn;
using detail::Instr;
using detail::Op;
using detail::Program;

namespace {

// Deeper nesting than this (parentheses, signs, powers, calls) is refused
// before it can exhaust the stack; formulas also arrive from loaded files.
constexpr int kMaxDepth = 200;

// Element-wise evaluation walks the program once per block of this many elements.
constexpr std::size_t kBlock = 512;

struct FunctionInfo
{
    std::string_view name;
    Fn fn;
    std::uint32_t arity;
};

constexpr std::array<FunctionInfo, 24> kFunctions = {{
    {"np.exp", Fn::Exp, 1},     {"np.pow", Fn::Pow, 2},     {"np.absolute", Fn::Absolute, 1},
    {"np.sqrt", Fn::Sqrt, 1},   {"np.cbrt", Fn::Cbrt, 1},   {"np.log", Fn::Log, 1},
    {"np.log10", Fn::Log10, 1}, {"np.log2", Fn::Log2, 1},   {"np.min", Fn::Min, 1},
    {"np.max", Fn::Max, 1},     {"np.sin", Fn::Sin, 1},     {"np.cos", Fn::Cos, 1},
    {"np.tan", Fn::Tan, 1},     {"np.asin", Fn::Asin, 1},   {"np.acos", Fn::Acos, 1},
    {"np.atan", Fn::Atan, 1},   {"np.sinh", Fn::Sinh, 1},   {"np.cosh", Fn::Cosh, 1},
    {"np.tanh", Fn::Tanh, 1},   {"np.asinh", Fn::Asinh, 1}, {"np.acosh", Fn::Acosh, 1},
    {"np.atanh", Fn::Atanh, 1}, {"pi", Fn::Pi, 0},          {"e", Fn::E, 0},
}};

const FunctionInfo *findFunction(std::string_view name)
{
    for (const auto &info : kFunctions)
        if (info.name == name)
            return &info;
    return nullptr;
}

std::string_view functionName(Fn fn)
{
    return kFunctions[static_cast<std::size_t>(fn)].name;
}

[[noreturn]] void throwError(const std::string &message)
{
    throw ExpressionError(message);
}

[[noreturn]] void integerOverflow()
{
    throwError("integer overflow");
}

// ---------------------------------------------------------------- tokens

enum class Tok { Int, Real, Name, NpName, LParen, RParen, Comma, Plus, Minus, Star, Slash, Percent, Power, End };

struct Token
{
    Tok kind = Tok::End;
    std::size_t pos = 0;
    std::string_view text;
    std::int64_t intValue = 0;
    double realValue = 0.0;
    bool bigInt = false;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

// A decimal literal beyond the range of a double: its magnitude decides
// between infinity and zero.
double outOfRangeReal(std::string_view literal)
{
    std::size_t i = 0;
    long long magnitude = 0; // decimal exponent of the first non-zero digit, plus one
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
        const char c = literal[i];
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenNonZero) {
            if (c != '0')
                seenNonZero = true;
            else if (afterPoint)
                --magnitude;
            if (seenNonZero && !afterPoint)
                ++magnitude;
        } else if (!afterPoint) {
            ++magnitude;
        }
    }
    if (!seenNonZero)
        return 0.0;
    long long exponent = 0;
    if (i < literal.size()) {
        ++i;
        bool negative = false;
        if (literal[i] == '+' || literal[i] == '-')
            negative = literal[i++] == '-';
        for (; i < literal.size(); ++i)
            exponent = std::min(exponent * 10 + (literal[i] - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

double readReal(std::string_view literal)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (ec == std::errc::result_out_of_range)
        return outOfRangeReal(literal);
    if (ec != std::errc() || end != literal.data() + literal.size())
        throwError("invalid number literal '" + std::string(literal) + "'");
    return value;
}

class Tokenizer
{
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    Token next()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        Token token;
        token.pos = m_pos;
        if (m_pos >= m_text.size())
            return token;
        const char c = m_text[m_pos];
        if (isDigit(c) || (c == '.' && m_pos + 1 < m_text.size() && isDigit(m_text[m_pos + 1])))
            return number(token);
        if (isNameStart(c))
            return name(token);
        ++m_pos;
        switch (c) {
        case '(': token.kind = Tok::LParen; break;
        case ')': token.kind = Tok::RParen; break;
        case ',': token.kind = Tok::Comma; break;
        case '+': token.kind = Tok::Plus; break;
        case '-': token.kind = Tok::Minus; break;
        case '/': token.kind = Tok::Slash; break;
        case '%': token.kind = Tok::Percent; break;
        case '*':
            token.kind = Tok::Star;
            if (m_pos < m_text.size() && m_text[m_pos] == '*') {
                token.kind = Tok::Power;
                ++m_pos;
            }
            break;
        default:
            syntaxError(token.pos, c);
        }
        token.text = m_text.substr(token.pos, m_pos - token.pos);
        return token;
    }

    [[noreturn]] void syntaxError(std::size_t pos, char c) const
    {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x21 && u < 0x7f)
            throwError("invalid syntax: unexpected '" + std::string(1, c) + "' at position " +
                  std::to_string(pos + 1));
        throwError("invalid syntax: unexpected character at position " + std::to_string(pos + 1));
    }

private:
    std::size_t digits()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
            ++m_pos;
        return m_pos - start;
    }

    Token number(Token token)
    {
        const std::size_t intDigits = digits();
        bool isReal = false;
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            digits();
            isReal = true;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            std::size_t look = m_pos + 1;
            if (look < m_text.size() && (m_text[look] == '+' || m_text[look] == '-'))
                ++look;
            if (look < m_text.size() && isDigit(m_text[look])) {
                m_pos = look;
                digits();
                isReal = true;
            }
        }
        if (m_pos < m_text.size() && (isNameChar(m_text[m_pos]) || m_text[m_pos] == '.'))
            throwError("invalid syntax: malformed number at position " + std::to_string(token.pos + 1));
        token.text = m_text.substr(token.pos, m_pos - token.pos);
        if (isReal) {
            token.kind = Tok::Real;
            token.realValue = readReal(token.text);
            return token;
        }
        if (intDigits > 1 && token.text.find_first_not_of('0') != std::string_view::npos && token.text[0] == '0')
            throwError("invalid syntax: leading zeros in an integer at position " + std::to_string(token.pos + 1));
        token.kind = Tok::Int;
        const auto [end, ec] = std::from_chars(token.text.data(), token.text.data() + token.text.size(),
                                               token.intValue);
        (void)end;
        if (ec != std::errc()) {
            token.bigInt = true;
            token.realValue = readReal(token.text);
        }
        return token;
    }

    Token name(Token token)
    {
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        token.kind = Tok::Name;
        if (m_text.substr(token.pos, m_pos - token.pos) == "np" && m_pos < m_text.size() && m_text[m_pos] == '.') {
            // "np." stands only before a name that is called.
            ++m_pos;
            if (m_pos >= m_text.size() || !isNameStart(m_text[m_pos]))
                throwError("invalid syntax: 'np.' must be followed by a function call at position " +
                      std::to_string(token.pos + 1));
            while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
                ++m_pos;
            std::size_t look = m_pos;
            while (look < m_text.size() && (m_text[look] == ' ' || m_text[look] == '\t'))
                ++look;
            if (look >= m_text.size() || m_text[look] != '(')
                throwError("invalid syntax: 'np.' must be followed by a function call at position " +
                      std::to_string(token.pos + 1));
            token.kind = Tok::NpName;
        }
        token.text = m_text.substr(token.pos, m_pos - token.pos);
        return token;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// ---------------------------------------------------------------- parser

class Parser
{
public:
    Parser(std::string_view text, Program &program) : m_tokens(text), m_program(program) { advance(); }

    void parse()
    {
        if (m_token.kind == Tok::End)
            throwError("invalid syntax: empty expression");
        sum();
        if (m_token.kind != Tok::End)
            unexpected();
    }

private:
    struct DepthGuard
    {
        explicit DepthGuard(int &depth) : m_depth(depth)
        {
            if (++m_depth > kMaxDepth)
                throwError("expression is nested too deeply");
        }
        ~DepthGuard() { --m_depth; }
        DepthGuard(const DepthGuard &) = delete;
        DepthGuard &operator=(const DepthGuard &) = delete;
        int &m_depth;
    };

    void advance() { m_token = m_tokens.next(); }

    [[noreturn]] void unexpected() const
    {
        if (m_token.kind == Tok::End)
            throwError("invalid syntax: unexpected end of expression");
        throwError("invalid syntax: unexpected '" + std::string(m_token.text) + "' at position " +
              std::to_string(m_token.pos + 1));
    }

    void expect(Tok kind)
    {
        if (m_token.kind != kind)
            unexpected();
        advance();
    }

    void emit(Instr instr) { m_program.code.push_back(instr); }

    void emitOp(Op op)
    {
        Instr instr;
        instr.op = op;
        emit(instr);
    }

    void sum()
    {
        term();
        while (m_token.kind == Tok::Plus || m_token.kind == Tok::Minus) {
            const Op op = m_token.kind == Tok::Plus ? Op::Add : Op::Sub;
            advance();
            term();
            emitOp(op);
        }
    }

    void term()
    {
        signedFactor();
        while (m_token.kind == Tok::Star || m_token.kind == Tok::Slash || m_token.kind == Tok::Percent) {
            const Op op = m_token.kind == Tok::Star ? Op::Mul : m_token.kind == Tok::Slash ? Op::Div : Op::Mod;
            advance();
            signedFactor();
            emitOp(op);
        }
    }

    void signedFactor()
    {
        DepthGuard guard(m_depth);
        if (m_token.kind == Tok::Plus || m_token.kind == Tok::Minus) {
            const Op op = m_token.kind == Tok::Plus ? Op::Pos : Op::Neg;
            advance();
            signedFactor();
            emitOp(op);
            return;
        }
        power();
    }

    void power()
    {
        operand();
        if (m_token.kind == Tok::Power) {
            advance();
            signedFactor();
            emitOp(Op::Pow);
        }
    }

    std::uint32_t slotOf(std::string_view name)
    {
        const auto [it, added] = m_slots.try_emplace(name, static_cast<std::uint32_t>(m_program.names.size()));
        if (added)
            m_program.names.emplace_back(name);
        return it->second;
    }

    std::uint32_t message(std::string text)
    {
        m_program.messages.push_back(std::move(text));
        return static_cast<std::uint32_t>(m_program.messages.size() - 1);
    }

    void operand()
    {
        const Token token = m_token;
        switch (token.kind) {
        case Tok::Int: {
            Instr instr;
            instr.op = Op::Int;
            instr.intValue = token.intValue;
            instr.bigInt = token.bigInt;
            instr.realValue = token.realValue;
            emit(instr);
            advance();
            return;
        }
        case Tok::Real: {
            Instr instr;
            instr.op = Op::Real;
            instr.realValue = token.realValue;
            emit(instr);
            advance();
            return;
        }
        case Tok::Name:
        case Tok::NpName:
            advance();
            if (m_token.kind == Tok::LParen) {
                call(token);
                return;
            }
            {
                Instr instr;
                instr.op = Op::Name;
                instr.index = slotOf(token.text);
                emit(instr);
            }
            return;
        case Tok::LParen: {
            DepthGuard guard(m_depth);
            advance();
            sum();
            expect(Tok::RParen);
            return;
        }
        default:
            unexpected();
        }
    }

    void call(const Token &nameToken)
    {
        DepthGuard guard(m_depth);
        const std::size_t start = m_program.code.size();
        advance(); // "("
        std::uint32_t argc = 0;
        if (m_token.kind != Tok::RParen) {
            for (;;) {
                sum();
                ++argc;
                if (m_token.kind != Tok::Comma)
                    break;
                advance();
            }
        }
        expect(Tok::RParen);

        Instr instr;
        const FunctionInfo *info = findFunction(nameToken.text);
        if (!info) {
            // Resolved when evaluated: the call fails there, before its arguments.
            m_program.code.resize(start);
            instr.op = Op::Fail;
            instr.index = message("undefined function '" + std::string(nameToken.text) + "'");
            emit(instr);
            return;
        }
        if (argc != info->arity) {
            instr.op = Op::Fail;
            instr.argc = argc;
            instr.index = message(std::string(info->name) + "() takes exactly " + std::to_string(info->arity) +
                                  (info->arity == 1 ? " argument (" : " arguments (") + std::to_string(argc) +
                                  " given)");
            emit(instr);
            return;
        }
        instr.op = Op::Call;
        instr.fn = info->fn;
        instr.argc = argc;
        emit(instr);
    }

    Tokenizer m_tokens;
    Program &m_program;
    Token m_token;
    int m_depth = 0;
    std::map<std::string_view, std::uint32_t> m_slots; // views into the program's text
};

// Stack effect of one instruction, for sizing the value stacks.
std::size_t maxStackDepth(const std::vector<Instr> &code)
{
    std::size_t depth = 0;
    std::size_t most = 0;
    for (const Instr &instr : code) {
        switch (instr.op) {
        case Op::Int:
        case Op::Real:
        case Op::Name:
            ++depth;
            break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Pow:
            --depth;
            break;
        case Op::Call:
        case Op::Fail:
            depth = depth - instr.argc + 1;
            break;
        case Op::Neg:
        case Op::Pos:
            break;
        }
        most = std::max(most, depth);
    }
    return most;
}

// ---------------------------------------------------------------- arithmetic

// The remainder with the sign of the divisor: a - b*floor(a/b), computed
// without the rounding of the quotient.
double realRemainder(double a, double b)
{
    double mod = std::fmod(a, b);
    if (mod != 0.0 || std::isnan(mod)) {
        if ((b < 0) != (mod < 0))
            mod += b;
    } else {
        mod = std::copysign(0.0, b);
    }
    return mod;
}

// Squares exactly where the general power would round differently.
double realPower(double base, double exponent)
{
    if (exponent == 2.0)
        return base * base;
    return std::pow(base, exponent);
}

std::int64_t checkedPower(std::int64_t base, std::int64_t exponent)
{
    std::int64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) {
            if (__builtin_mul_overflow(result, base, &result))
                integerOverflow();
        }
        exponent >>= 1;
        if (exponent > 0 && __builtin_mul_overflow(base, base, &base))
            integerOverflow();
    }
    return result;
}

// The quotient of two integers rounded once, to the nearest double (ties to
// even), also where the operands are too large to convert exactly.
double integerQuotient(std::int64_t a, std::int64_t b)
{
    constexpr std::int64_t exact = std::int64_t{1} << 53;
    if (a >= -exact && a <= exact && b >= -exact && b <= exact)
        return static_cast<double>(a) / static_cast<double>(b);
    __extension__ using Wide = unsigned __int128;
    const bool negative = (a < 0) != (b < 0);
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
    if (scaled % den != 0)
        quotient |= 1;
    const double magnitude = std::ldexp(static_cast<double>(quotient), -shift);
    return negative ? -magnitude : magnitude;
}

double applyFunction(Fn fn, double v)
{
    switch (fn) {
    case Fn::Exp: return std::exp(v);
    case Fn::Absolute: return std::fabs(v);
    case Fn::Sqrt: return std::sqrt(v);
    case Fn::Cbrt: return std::cbrt(v);
    case Fn::Log: return std::log(v);
    case Fn::Log10: return std::log10(v);
    case Fn::Log2: return std::log2(v);
    case Fn::Sin: return std::sin(v);
    case Fn::Cos: return std::cos(v);
    case Fn::Tan: return std::tan(v);
    case Fn::Asin: return std::asin(v);
    case Fn::Acos: return std::acos(v);
    case Fn::Atan: return std::atan(v);
    case Fn::Sinh: return std::sinh(v);
    case Fn::Cosh: return std::cosh(v);
    case Fn::Tanh: return std::tanh(v);
    case Fn::Asinh: return std::asinh(v);
    case Fn::Acosh: return std::acosh(v);
    case Fn::Atanh: return std::atanh(v);
    case Fn::Min:
    case Fn::Max: return v;
    case Fn::Pow:
    case Fn::Pi:
    case Fn::E: break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// ---------------------------------------------------------------- single-value mode

Number flagged(double value)
{
    return Number::real(value, true);
}

Number realResult(double value, const Number &a, const Number &b)
{
    return Number::real(value, a.ieee() || b.ieee());
}

Number add(const Number &a, const Number &b)
{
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
    if (a.isInteger() && b.isInteger()) {
        if (b.intValue() == 0)
            throwError("division by zero");
        return integerQuotient(a.intValue(), b.intValue());
    }
    const double divisor = b.toDouble();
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
        if (a.intValue() == 0)
            throwError("zero cannot be raised to a negative power");
        return realPower(a.toDouble(), b.toDouble());
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (a.ieee() || b.ieee())
        return flagged(realPower(x, y));
    if (x == 0.0 && y < 0.0)
        throwError("zero cannot be raised to a negative power");
    if (x < 0.0 && std::isfinite(x) && std::isfinite(y) && y != std::floor(y))
        throwError("a negative number cannot be raised to a fractional power");
    const double r = realPower(x, y);
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y))
        throwError("numerical result out of range");
    return r;
}

Number negate(const Number &a)
{
    if (a.isInteger()) {
        if (a.intValue() == std::numeric_limits<std::int64_t>::min())
            integerOverflow();
        return -a.intValue();
    }
    return Number::real(-a.realValue(), a.ieee());
}

Number callSingle(Fn fn, const Number *args)
{
    switch (fn) {
    case Fn::Pi: return pi();
    case Fn::E: return e();
    case Fn::Pow: {
        const Number &a = args[0];
        const Number &b = args[1];
        if (a.isInteger() && b.isInteger()) {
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
        if (args[0].isInteger())
            return args[0];
        return flagged(args[0].realValue());
    default: return flagged(applyFunction(fn, args[0].toDouble()));
    }
}

Number boundValue(const Number &value)
{
    // Bound values never carry the IEEE property.
    return value.isInteger() ? Number(value.intValue()) : Number(value.realValue());
}

Number evaluateSingle(const Program &program, std::span<const Number *const> slots)
{
    std::vector<Number> stack;
    stack.reserve(program.maxStack);
    for (const Instr &instr : program.code) {
        switch (instr.op) {
        case Op::Int:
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
            const Number result = callSingle(instr.fn, stack.data() + stack.size() - instr.argc);
            stack.resize(stack.size() - instr.argc);
            stack.push_back(result);
            break;
        }
        case Op::Fail: throwError(program.messages[instr.index]);
        }
    }
    return stack.back();
}

// ---------------------------------------------------------------- element-wise mode

// One step of the block program: computes one sequence-valued node for a block
// of elements. Single-valued nodes were folded into constants beforehand.
struct Step
{
    enum Kind : std::uint8_t { Load, Negate, Function, BothSeq, SeqScalar, ScalarSeq } kind;
    Op op = Op::Add; // binary steps
    Fn fn = Fn::Exp; // Function
    double scalar = 0.0;
};

template <typename F>
void mapUnary(const double *in, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(in[i]);
}

void functionBlock(Fn fn, const double *in, double *out, std::size_t n)
{
    switch (fn) {
    case Fn::Exp: mapUnary(in, out, n, [](double v) { return std::exp(v); }); break;
    case Fn::Absolute: mapUnary(in, out, n, [](double v) { return std::fabs(v); }); break;
    case Fn::Sqrt: mapUnary(in, out, n, [](double v) { return std::sqrt(v); }); break;
    case Fn::Cbrt: mapUnary(in, out, n, [](double v) { return std::cbrt(v); }); break;
    case Fn::Log: mapUnary(in, out, n, [](double v) { return std::log(v); }); break;
    case Fn::Log10: mapUnary(in, out, n, [](double v) { return std::log10(v); }); break;
    case Fn::Log2: mapUnary(in, out, n, [](double v) { return std::log2(v); }); break;
    case Fn::Sin: mapUnary(in, out, n, [](double v) { return std::sin(v); }); break;
    case Fn::Cos: mapUnary(in, out, n, [](double v) { return std::cos(v); }); break;
    case Fn::Tan: mapUnary(in, out, n, [](double v) { return std::tan(v); }); break;
    default: mapUnary(in, out, n, [fn](double v) { return applyFunction(fn, v); }); break;
    }
}

template <typename F>
void mapBinary(const double *a, const double *b, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b[i]);
}

template <typename F>
void mapLeft(const double *a, double b, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b);
}

template <typename F>
void mapRight(double a, const double *b, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(a, b[i]);
}

// Dispatches the operator once per block so the inner loops stay simple.
template <typename Apply>
void binaryBlock(Op op, Apply apply)
{
    switch (op) {
    case Op::Add: apply([](double a, double b) { return a + b; }); break;
    case Op::Sub: apply([](double a, double b) { return a - b; }); break;
    case Op::Mul: apply([](double a, double b) { return a * b; }); break;
    case Op::Div: apply([](double a, double b) { return a / b; }); break;
    case Op::Mod: apply([](double a, double b) { return realRemainder(a, b); }); break;
    default: apply([](double a, double b) { return realPower(a, b); }); break;
    }
}

// The same operator on two single values (folding constants).
double applyBinary(Op op, double a, double b)
{
    double result = 0.0;
    binaryBlock(op, [&](auto f) { result = f(a, b); });
    return result;
}

class BlockRunner
{
public:
    // A block never holds more than the sequence: a fit over a few points
    // calls this for every model evaluation, and zeroing full-size blocks
    // there would cost more than the arithmetic.
    BlockRunner(std::size_t depth, std::span<const double> sequence)
        : m_stride(std::clamp<std::size_t>(sequence.size(), 1, kBlock)),
          m_buffers(std::max<std::size_t>(depth, 1) * m_stride), m_pointers(std::max<std::size_t>(depth, 1)),
          m_sequence(sequence)
    {
    }

    // Runs steps [from, to) over the block starting at `offset`; returns the
    // block that the one remaining sequence value occupies.
    const double *run(std::span<const Step> steps, std::size_t offset, std::size_t n)
    {
        std::size_t top = 0;
        for (const Step &step : steps) {
            switch (step.kind) {
            case Step::Load:
                m_pointers[top++] = m_sequence.data() + offset;
                break;
            case Step::Negate: {
                double *out = buffer(top - 1);
                mapUnary(m_pointers[top - 1], out, n, [](double v) { return -v; });
                m_pointers[top - 1] = out;
                break;
            }
            case Step::Function: {
                double *out = buffer(top - 1);
                functionBlock(step.fn, m_pointers[top - 1], out, n);
                m_pointers[top - 1] = out;
                break;
            }
            case Step::BothSeq: {
                double *out = buffer(top - 2);
                const double *a = m_pointers[top - 2];
                const double *b = m_pointers[top - 1];
                binaryBlock(step.op, [&](auto f) { mapBinary(a, b, out, n, f); });
                m_pointers[top - 2] = out;
                --top;
                break;
            }
            case Step::SeqScalar: {
                double *out = buffer(top - 1);
                const double *a = m_pointers[top - 1];
                const double b = step.scalar;
                if (step.op == Op::Pow && b == 2.0)
                    mapUnary(a, out, n, [](double v) { return v * v; });
                else
                    binaryBlock(step.op, [&](auto f) { mapLeft(a, b, out, n, f); });
                m_pointers[top - 1] = out;
                break;
            }
            case Step::ScalarSeq: {
                double *out = buffer(top - 1);
                const double a = step.scalar;
                const double *b = m_pointers[top - 1];
                binaryBlock(step.op, [&](auto f) { mapRight(a, b, out, n, f); });
                m_pointers[top - 1] = out;
                break;
            }
            }
        }
        return m_pointers[0];
    }

private:
    double *buffer(std::size_t level) { return m_buffers.data() + level * m_stride; }

    std::size_t m_stride;
    std::vector<double> m_buffers;
    std::vector<const double *> m_pointers;
    std::span<const double> m_sequence;
};

struct Entry
{
    bool sequence = false;
    double value = 0.0;
    std::size_t firstStep = 0; // sequence entries: where their steps begin
};

// np.min / np.max of a sequence: runs the argument's steps over every block.
double reduce(Fn fn, std::span<const Step> steps, std::size_t depth, std::span<const double> sequence)
{
    if (sequence.empty())
        throwError(std::string(functionName(fn)) + "() of an empty sequence");
    BlockRunner runner(depth, sequence);
    double result = fn == Fn::Min ? std::numeric_limits<double>::infinity()
                                  : -std::numeric_limits<double>::infinity();
    for (std::size_t offset = 0; offset < sequence.size(); offset += kBlock) {
        const std::size_t n = std::min(kBlock, sequence.size() - offset);
        const double *block = runner.run(steps, offset, n);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = block[i];
            if (std::isnan(v))
                return v;
            result = fn == Fn::Min ? std::min(result, v) : std::max(result, v);
        }
    }
    return result;
}

void evaluateEach(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                  std::span<const double> sequence, ElementwiseResult &out)
{
    // Fold every single-valued node to a constant and translate the
    // sequence-valued ones into block steps, in one pass over the program.
    std::vector<Entry> stack;
    stack.reserve(program.maxStack);
    std::vector<Step> steps;
    for (const Instr &instr : program.code) {
        switch (instr.op) {
        case Op::Int:
            stack.push_back({false, instr.bigInt ? instr.realValue : static_cast<double>(instr.intValue), 0});
            break;
        case Op::Real: stack.push_back({false, instr.realValue, 0}); break;
        case Op::Name:
            if (static_cast<std::ptrdiff_t>(instr.index) == sequenceSlot) {
                stack.push_back({true, 0.0, steps.size()});
                steps.push_back({Step::Load});
                break;
            }
            if (!slots[instr.index])
                throwError("name '" + program.names[instr.index] + "' is not defined");
            stack.push_back({false, slots[instr.index]->toDouble(), 0});
            break;
        case Op::Neg:
            if (stack.back().sequence)
                steps.push_back({Step::Negate});
            else
                stack.back().value = -stack.back().value;
            break;
        case Op::Pos: break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Pow: {
            const Entry b = stack.back();
            stack.pop_back();
            Entry &a = stack.back();
            if (!a.sequence && !b.sequence) {
                a.value = applyBinary(instr.op, a.value, b.value);
            } else if (a.sequence && b.sequence) {
                steps.push_back({Step::BothSeq, instr.op});
            } else if (a.sequence) {
                steps.push_back({Step::SeqScalar, instr.op, Fn::Exp, b.value});
            } else {
                steps.push_back({Step::ScalarSeq, instr.op, Fn::Exp, a.value});
                a = {true, 0.0, b.firstStep};
            }
            break;
        }
        case Op::Call: {
            if (instr.fn == Fn::Pi || instr.fn == Fn::E) {
                stack.push_back({false, instr.fn == Fn::Pi ? pi() : e(), 0});
                break;
            }
            if (instr.fn == Fn::Pow) {
                const Entry b = stack.back();
                stack.pop_back();
                Entry &a = stack.back();
                if (!a.sequence && !b.sequence) {
                    a.value = realPower(a.value, b.value);
                } else if (a.sequence && b.sequence) {
                    steps.push_back({Step::BothSeq, Op::Pow});
                } else if (a.sequence) {
                    steps.push_back({Step::SeqScalar, Op::Pow, Fn::Exp, b.value});
                } else {
                    steps.push_back({Step::ScalarSeq, Op::Pow, Fn::Exp, a.value});
                    a = {true, 0.0, b.firstStep};
                }
                break;
            }
            Entry &arg = stack.back();
            if (!arg.sequence) {
                arg.value = applyFunction(instr.fn, arg.value);
            } else if (instr.fn == Fn::Min || instr.fn == Fn::Max) {
                const std::span<const Step> argSteps(steps.data() + arg.firstStep, steps.size() - arg.firstStep);
                const double reduced = reduce(instr.fn, argSteps, program.maxStack, sequence);
                steps.resize(arg.firstStep);
                arg = {false, reduced, 0};
            } else {
                steps.push_back({Step::Function, Op::Add, instr.fn});
            }
            break;
        }
        case Op::Fail: throwError(program.messages[instr.index]);
        }
    }

    const Entry &result = stack.back();
    if (!result.sequence) {
        out.is_sequence = false;
        out.value = result.value;
        out.values.clear();
        return;
    }
    out.is_sequence = true;
    out.value = 0.0;
    out.values.resize(sequence.size());
    BlockRunner runner(program.maxStack, sequence);
    for (std::size_t offset = 0; offset < sequence.size(); offset += kBlock) {
        const std::size_t n = std::min(kBlock, sequence.size() - offset);
        const double *block = runner.run(steps, offset, n);
        std::copy(block, block + n, out.values.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

} // namespace

// ---------------------------------------------------------------- Number

std::string Number::text() const
{
    return m_isReal ? numberText(m_real) : numberText(m_int);
}

bool Number::operator==(const Number &other) const
{
    if (m_isReal != other.m_isReal)
        return false;
    return m_isReal ? m_real == other.m_real : m_int == other.m_int;
}

// ---------------------------------------------------------------- ExpressionEvaluator

ExpressionEvaluator::ExpressionEvaluator(std::string_view text)
{
    auto program = std::make_shared<Program>();
    program->text = std::string(text);
    Parser(program->text, *program).parse();
    program->maxStack = maxStackDepth(program->code);
    m_program = std::move(program);
}

ExpressionEvaluator::~ExpressionEvaluator() = default;
ExpressionEvaluator::ExpressionEvaluator(const ExpressionEvaluator &) = default;
ExpressionEvaluator &ExpressionEvaluator::operator=(const ExpressionEvaluator &) = default;
ExpressionEvaluator::ExpressionEvaluator(ExpressionEvaluator &&) noexcept = default;
ExpressionEvaluator &ExpressionEvaluator::operator=(ExpressionEvaluator &&) noexcept = default;

const std::string &ExpressionEvaluator::text() const
{
    return m_program->text;
}

const std::vector<std::string> &ExpressionEvaluator::names() const
{
    return m_program->names;
}

namespace {

std::vector<const Number *> lookUp(const std::vector<std::string> &names, const Bindings &bindings)
{
    std::vector<const Number *> slots(names.size(), nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto it = bindings.find(names[i]);
        if (it != bindings.end())
            slots[i] = &it->second;
    }
    return slots;
}

} // namespace

Number ExpressionEvaluator::evaluate(const Bindings &bindings) const
{
    return evaluateSlots(lookUp(m_program->names, bindings));
}

ElementwiseResult ExpressionEvaluator::evaluate_each(const Bindings &bindings, std::string_view name,
                                                     std::span<const double> sequence) const
{
    ElementwiseResult out;
    evaluate_each(bindings, name, sequence, out);
    return out;
}

void ExpressionEvaluator::evaluate_each(const Bindings &bindings, std::string_view name,
                                        std::span<const double> sequence, ElementwiseResult &out) const
{
    const auto &names = m_program->names;
    const auto it = std::find(names.begin(), names.end(), name);
    const std::ptrdiff_t sequenceSlot = it == names.end() ? -1 : it - names.begin();
    evaluateSlotsEach(lookUp(names, bindings), sequenceSlot, sequence, out);
}

Number ExpressionEvaluator::evaluateSlots(std::span<const Number *const> slots) const
{
    if (slots.size() != m_program->names.size())
        throwError("wrong number of bound values");
    return evaluateSingle(*m_program, slots);
}

void ExpressionEvaluator::evaluateSlotsEach(std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                                            std::span<const double> sequence, ElementwiseResult &out) const
{
    if (slots.size() != m_program->names.size())
        throwError("wrong number of bound values");
    evaluateEach(*m_program, slots, sequenceSlot, sequence, out);
}

// ---------------------------------------------------------------- ModelFunction

ModelFunction::ModelFunction(std::vector<std::string> parameter_names, std::string text)
    : m_names(std::move(parameter_names)), m_text(std::move(text)), m_evaluator(m_text)
{
    if (m_names.empty())
        throwError("a model needs at least one name");
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (std::find(m_names.begin(), m_names.begin() + static_cast<std::ptrdiff_t>(i), m_names[i]) !=
            m_names.begin() + static_cast<std::ptrdiff_t>(i))
            throwError("repeated parameter name '" + m_names[i] + "'");
    }
    for (const std::string &name : m_evaluator.names()) {
        const auto it = std::find(m_names.begin(), m_names.end(), name);
        m_slotToParam.push_back(it == m_names.end() ? -1 : it - m_names.begin());
    }
}

namespace {

void checkParams(std::size_t expected, std::size_t given)
{
    if (expected != given)
        throwError("the model takes " + std::to_string(expected) + (expected == 1 ? " parameter value (" : " parameter values (") +
              std::to_string(given) + " given)");
}

} // namespace

Number ModelFunction::evaluate(double x, std::span<const double> params) const
{
    checkParams(m_names.size() - 1, params.size());
    std::vector<Number> values(m_slotToParam.size());
    std::vector<const Number *> slots(m_slotToParam.size(), nullptr);
    for (std::size_t i = 0; i < m_slotToParam.size(); ++i) {
        const std::ptrdiff_t p = m_slotToParam[i];
        if (p < 0)
            continue;
        values[i] = Number(p == 0 ? x : params[static_cast<std::size_t>(p - 1)]);
        slots[i] = &values[i];
    }
    return m_evaluator.evaluateSlots(slots);
}

ElementwiseResult ModelFunction::evaluate_each(std::span<const double> xs, std::span<const double> params) const
{
    ElementwiseResult out;
    evaluate_each(xs, params, out);
    return out;
}

void ModelFunction::evaluate_each(std::span<const double> xs, std::span<const double> params,
                                  ElementwiseResult &out) const
{
    checkParams(m_names.size() - 1, params.size());
    std::vector<Number> values(m_slotToParam.size());
    std::vector<const Number *> slots(m_slotToParam.size(), nullptr);
    std::ptrdiff_t sequenceSlot = -1;
    for (std::size_t i = 0; i < m_slotToParam.size(); ++i) {
        const std::ptrdiff_t p = m_slotToParam[i];
        if (p == 0)
            sequenceSlot = static_cast<std::ptrdiff_t>(i);
        if (p <= 0)
            continue;
        values[i] = Number(params[static_cast<std::size_t>(p - 1)]);
        slots[i] = &values[i];
    }
    m_evaluator.evaluateSlotsEach(slots, sequenceSlot, xs, out);
}

double pi()
{
    return 3.141592653589793;
}

double e()
{
    return 2.718281828459045;
}

} // namespace fitcore
