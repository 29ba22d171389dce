// The tokenizer and parser of the expression language: a text becomes a
// postfix program once, when its evaluator is built.
#include "evaluator_program.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

namespace fitcore::detail {

namespace {

// Deeper nesting than this (parentheses, signs, powers, calls) is refused
// before it can exhaust the stack; formulas also arrive from loaded files.
constexpr int kMaxDepth = 200;

// A linear search of kFunctions by exact text, which for np. calls includes the np. prefix; it
// returns nullptr when no entry matches.
const FunctionInfo *findFunction(std::string_view name)
{
    for (const auto &info : kFunctions)
        if (info.name == name)
            return &info;
    return nullptr;
}

// ---------------------------------------------------------------- tokens

enum class Tok { Int, Real, Name, NpName, LParen, RParen, Comma, Plus, Minus, Star, Slash, Percent, Power, End };

// text views the evaluator's text, so a token lives no longer than that text. intValue holds Int
// literals, and realValue holds Real literals and integers too large for int64.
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

// Only ASCII letters and the underscore start a name; digits may follow.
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
    // magnitude counts the integer digits from the first non-zero one, or minus the zeros right
    // after the point before it. 123.4 gives 3 and 0.005 gives -2, so the value lies in [10^(m-1),
    // 10^m).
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
    // All-zero digits give zero, whatever the exponent.
    if (!seenNonZero)
        return 0.0;
    long long exponent = 0;
    if (i < literal.size()) {
        ++i;
        bool negative = false;
        // Literals come only from the tokenizer, which takes an exponent only when a digit follows
        // it, so these reads stay within the literal.
        if (literal[i] == '+' || literal[i] == '-')
            negative = literal[i++] == '-';
        // Clamping at 1e9 keeps a long exponent from overflowing long long; any clamped exponent
        // is far outside the range of a double either way.
        for (; i < literal.size(); ++i)
            exponent = std::min(exponent * 10 + (literal[i] - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    // A positive sum means the value is at least 1, so it overflowed to infinity; otherwise the
    // value is below 1 and underflowed to zero. 1e400 gives 1 + 400, so infinity, and 1e-400 gives
    // 1 - 400, so 0.0.
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

double readReal(std::string_view literal)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // Out-of-range results are decided by outOfRangeReal, not by whatever value from_chars leaves.
    if (ec == std::errc::result_out_of_range)
        return outOfRangeReal(literal);
    // A literal that from_chars reads only in part, or not at all, is refused as a whole.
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
        // Only spaces and tabs separate tokens; a newline reaches syntaxError.
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        Token token;
        token.pos = m_pos;
        // At the end of the text, the default End token is returned, with pos at the text length.
        if (m_pos >= m_text.size())
            return token;
        const char c = m_text[m_pos];
        // A dot starts a number only before a digit, so .5 is a number and a lone dot is a syntax
        // error.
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
            // Two stars with nothing between them form one Power token; * * stays two Star tokens.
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
        // Printable ASCII other than space is quoted in the message; other bytes are reported by
        // position only. Positions are counted from 1.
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
        // 3. is a real with no fraction digits.
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            digits();
            isReal = true;
        }
        // The e is taken only when a digit follows, optionally after a sign. Otherwise it stays
        // unread, and for 2e or 2e+ the check below refuses the literal.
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
        // A number followed directly by a name character or a second dot, as in 1x or 1.2.3, is
        // refused instead of being split into tokens.
        if (m_pos < m_text.size() && (isNameChar(m_text[m_pos]) || m_text[m_pos] == '.'))
            throwError("invalid syntax: malformed number at position " + std::to_string(token.pos + 1));
        token.text = m_text.substr(token.pos, m_pos - token.pos);
        if (isReal) {
            token.kind = Tok::Real;
            token.realValue = readReal(token.text);
            return token;
        }
        // An integer with more than one digit may not start with 0 unless every digit is 0: 007 is
        // refused, while 0 and 000 are accepted. Reals return before this check, so 007.5 is read.
        if (intDigits > 1 && token.text.find_first_not_of('0') != std::string_view::npos && token.text[0] == '0')
            throwError("invalid syntax: leading zeros in an integer at position " + std::to_string(token.pos + 1));
        token.kind = Tok::Int;
        const auto [end, ec] = std::from_chars(token.text.data(), token.text.data() + token.text.size(),
                                               token.intValue);
        (void)end;
        // The text is all digits here, so from_chars fails only on a value beyond int64. The
        // literal is then kept as bigInt with its real value, so 9223372036854775808 becomes a
        // double.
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
        // Only the exact name np followed by a dot takes this path. The token text then includes
        // np., and a '(' must follow after optional spaces or tabs without being consumed.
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
    // Reads the first token, so m_token always holds the current one.
    Parser(std::string_view text, Program &program) : m_tokens(text), m_program(program) { advance(); }

    void parse()
    {
        // An empty or blank text is refused before any parsing.
        if (m_token.kind == Tok::End)
            throwError("invalid syntax: empty expression");
        sum();
        if (m_token.kind != Tok::End)
            unexpected();
    }

private:
    // Counts the current nesting of signs, parentheses and calls. The destructor lowers the count
    // again, also when the parse unwinds through an exception.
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

    // The grammar runs from loosest to tightest: sum, term, signedFactor, power, operand. Each
    // binary operator is emitted after both of its operands, and sums and terms loop, so a - b - c
    // gives a b Sub c Sub and is left-associative.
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

    // A sign binds more loosely than **, because power parses its own operand first: -2**2 emits 2
    // 2 Pow Neg, which is -4.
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
            // The right operand of ** is a signedFactor, so 2**-1 parses and 2**3**2 groups as
            // 2**(3**2).
            signedFactor();
            emitOp(Op::Pow);
        }
    }

    // Gives each distinct value name a slot in order of first use. The map keys view program.text,
    // which must not change while the parser runs.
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
            // A name followed by '(' is a call and never becomes a slot. An np. token always takes
            // this branch, because the tokenizer already checked for the parenthesis.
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
        // Code emitted from here on belongs to the arguments, so an unknown function can drop it.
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
        // A wrong argument count keeps the argument code ahead of the Fail, with argc set so that
        // the stack accounting pops the arguments. With arity 2 and one argument, the message ends
        // in takes exactly 2 arguments (1 given).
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
    // Replays each instruction's stack effect: literals and names push one, binary operators pop
    // one net, and calls and fails replace argc values with one. For a + b * c the depths run 1,
    // 2, 3, 2, 1, so the result is 3.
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

} // namespace

// Parses first, then sizes the value stack from the finished code; maxStack later sizes the
// element-wise stacks.
void parseProgram(Program &program)
{
    Parser(program.text, program).parse();
    program.maxStack = maxStackDepth(program.code);
}

} // namespace fitcore::detail
