#include "expression.h"

#include "errors.h"
#include "numtext.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace fitcore {

namespace {

// A compiled PCRE2 pattern. Word boundaries, \d, \w and \s follow Unicode
// (letters and digits of every script are word characters), which the checks
// rely on. Subjects must be valid UTF-8 (see validUtf8): checked once up front,
// not on every match, which would make a scan over a long text quadratic.
class Regex
{
public:
    explicit Regex(const std::string &pattern, std::uint32_t extraOptions = 0)
    {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               PCRE2_UTF | PCRE2_UCP | extraOptions, &errorCode,
                               &errorOffset, nullptr);
        if (!m_code) {
            std::array<PCRE2_UCHAR, 256> buffer{};
            pcre2_get_error_message(errorCode, buffer.data(), buffer.size());
            throw std::logic_error("bad pattern " + pattern + ": " + reinterpret_cast<const char *>(buffer.data()));
        }
    }
    ~Regex() { pcre2_code_free(m_code); }
    Regex(const Regex &) = delete;
    Regex &operator=(const Regex &) = delete;

    // The first match at or after `start`, as [begin, end) byte offsets.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view subject, std::size_t start = 0) const
    {
        MatchData data(m_code);
        const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                                   PCRE2_NO_UTF_CHECK, data.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
            return std::nullopt;
        if (rc < 0) // a resource limit: never let a check pass silently
            throw InvalidArgument("The expression could not be checked");
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data.get());
        return std::make_pair(static_cast<std::size_t>(ovector[0]), static_cast<std::size_t>(ovector[1]));
    }

    bool matches(std::string_view subject) const { return find(subject).has_value(); }

    // Every non-overlapping match, left to right.
    std::vector<std::pair<std::size_t, std::size_t>> findAll(std::string_view subject) const
    {
        std::vector<std::pair<std::size_t, std::size_t>> found;
        std::size_t start = 0;
        while (start <= subject.size()) {
            const auto match = find(subject, start);
            if (!match)
                break;
            found.push_back(*match);
            start = match->second > match->first ? match->second : nextCodePoint(subject, match->second);
        }
        return found;
    }

    // Every non-overlapping match replaced by the literal `replacement`.
    std::string replaceAll(std::string_view subject, std::string_view replacement) const
    {
        std::string out;
        std::size_t copied = 0;
        for (const auto &[begin, end] : findAll(subject)) {
            out.append(subject.substr(copied, begin - copied));
            out.append(replacement);
            copied = end;
        }
        out.append(subject.substr(copied));
        return out;
    }

private:
    class MatchData
    {
    public:
        explicit MatchData(const pcre2_code *code) : m_data(pcre2_match_data_create_from_pattern(code, nullptr))
        {
            if (!m_data)
                throw std::bad_alloc();
        }
        ~MatchData() { pcre2_match_data_free(m_data); }
        MatchData(const MatchData &) = delete;
        MatchData &operator=(const MatchData &) = delete;
        pcre2_match_data *get() const { return m_data; }

    private:
        pcre2_match_data *m_data;
    };

    static std::size_t nextCodePoint(std::string_view subject, std::size_t at)
    {
        ++at;
        while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80)
            ++at;
        return at;
    }

    pcre2_code *m_code = nullptr;
};

// The text with every malformed UTF-8 sequence replaced by U+FFFD, which no
// check treats as a word character and the evaluator rejects.
std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        }
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            valid = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Every ASCII character that is not a letter or digit is taken literally.
std::string escapePattern(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (u < 0x80 && !alnum)
            out += '\\';
        out += c;
    }
    return out;
}

// Tested in this order; the first one found decides the message. "import"
// stands twice: the word list first, then the reserved words.
constexpr std::array<std::string_view, 50> kForbiddenKeywords = {
    "import", "os", "exec", "eval", "system", "subprocess", "open", "write", "pickle",
    ";", ":", "\"", "'", "`", "\\",
    "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue", "def", "del",
    "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is", "lambda",
    "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with", "yield",
};

struct FunctionEntry
{
    std::string_view name;
    std::string_view target;
};

// Applied in this order.
constexpr std::array<FunctionEntry, 24> kFunctionMap = {{
    {"exp", "np.exp"},     {"pow", "np.pow"},     {"abs", "np.absolute"}, {"sqrt", "np.sqrt"},
    {"cbrt", "np.cbrt"},   {"log", "np.log"},     {"log10", "np.log10"},  {"log2", "np.log2"},
    {"min", "np.min"},     {"max", "np.max"},     {"sin", "np.sin"},      {"cos", "np.cos"},
    {"tan", "np.tan"},     {"asin", "np.asin"},   {"acos", "np.acos"},    {"atan", "np.atan"},
    {"sinh", "np.sinh"},   {"cosh", "np.cosh"},   {"tanh", "np.tanh"},    {"asinh", "np.asinh"},
    {"acosh", "np.acosh"}, {"atanh", "np.atanh"}, {"pi", "pi"},           {"e", "e"},
}};

// "\b<entry>\b", ignoring letter case: for words, no word character around
// them; for the single characters, a word character on both sides.
const std::vector<std::unique_ptr<Regex>> &forbiddenPatterns()
{
    static const std::vector<std::unique_ptr<Regex>> patterns = [] {
        std::vector<std::unique_ptr<Regex>> list;
        for (std::string_view entry : kForbiddenKeywords)
            list.push_back(std::make_unique<Regex>("\\b" + escapePattern(entry) + "\\b", PCRE2_CASELESS));
        return list;
    }();
    return patterns;
}

const std::vector<std::unique_ptr<Regex>> &functionPatterns()
{
    static const std::vector<std::unique_ptr<Regex>> patterns = [] {
        std::vector<std::unique_ptr<Regex>> list;
        for (const FunctionEntry &entry : kFunctionMap)
            list.push_back(std::make_unique<Regex>("\\b" + escapePattern(entry.name) + "\\s*\\("));
        return list;
    }();
    return patterns;
}

std::string substring(std::string_view text, const std::pair<std::size_t, std::size_t> &range)
{
    return std::string(text.substr(range.first, range.second - range.first));
}

[[noreturn]] void fail(const std::string &message)
{
    throw InvalidArgument(message);
}

void checkOperatorRuns(std::string_view tempExpr)
{
    static const Regex runs(R"(([+\-*/%^]+))");
    for (const auto &range : runs.findAll(tempExpr)) {
        const std::string run = substring(tempExpr, range);
        if (run.size() == 1 || run == "**")
            continue;
        const char *reason = nullptr;
        switch (run.front()) {
        case '*':
            reason = "' (Multiplication operator cannot be followed by other operators)";
            break;
        case '+':
            reason = "' (Plus operator cannot be followed by other operators)";
            break;
        case '/':
            reason = "' (Division operator cannot be followed by other operators)";
            break;
        case '-':
            reason = "' (Minus operator must be wrapped in parentheses for negative numbers)";
            break;
        default: // "%" and "^" runs are left for the evaluator
            continue;
        }
        fail("Illegal operator combination: '" + run + reason);
    }
}

bool isIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string> variableNames(std::string_view protectedExpr, std::string_view expr, bool haveX)
{
    static const Regex namePattern(R"(\b[a-zA-Z_][a-zA-Z0-9_]*\b)");
    // The names used as calls: "\b<name>\s*\(" for some name is exactly an
    // ASCII name with no word character before it, then blanks and "(".
    static const Regex callPattern(R"(\b([a-zA-Z_][a-zA-Z0-9_]*)\s*\()");
    std::set<std::string, std::less<>> calls;
    for (const auto &range : callPattern.findAll(expr)) {
        std::string call = substring(expr, range);
        call.erase(std::find_if(call.begin(), call.end(), [](char c) { return !isIdentifierChar(c); }), call.end());
        calls.insert(std::move(call));
    }
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> names;
    for (const auto &range : namePattern.findAll(protectedExpr)) {
        std::string name = substring(protectedExpr, range);
        if (name == "SCINOT" || name == "x")
            continue;
        if (!seen.insert(name).second)
            continue;
        // A name used as a call anywhere is a function, never a variable.
        if (calls.contains(name))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    if (haveX)
        names.insert(names.begin(), "x");
    return names;
}

} // namespace

ParsedExpression parse_expression(std::string_view given, bool have_x)
{
    const std::string expression = validUtf8(given);

    // 1. Forbidden words and characters.
    const auto &forbidden = forbiddenPatterns();
    for (std::size_t i = 0; i < kForbiddenKeywords.size(); ++i) {
        if (forbidden[i]->matches(expression))
            fail("Illegal character or keyword: '" + std::string(kForbiddenKeywords[i]) + "'");
    }

    // 2. A capital X is the independent variable too.
    std::string expr(expression);
    std::replace(expr.begin(), expr.end(), 'X', 'x');

    // 3. Runs of x, also inside longer names.
    if (expr.find("xx") != std::string::npos)
        fail("The expression contains consecutive 'x', please use operators to separate");

    // 4. Any x counts.
    if (have_x && expr.find('x') == std::string::npos)
        fail("The expression must contain the independent variable x");

    // 5. Mask numbers in exponent notation so their "e" is not taken for a name.
    // The look-behind only skips digit starts inside a run of digits, where a
    // match would already have begun at the run's first digit: same matches, but
    // linear time on long digit runs. A "." right after a digit may still start
    // one (1e5.5e3 is masked twice, back to back).
    static const Regex scientific(R"((?:(?<!\d)|(?=\.))(\d+\.?\d*e[+-]?\d+|\d*\.?\d+e[+-]?\d+))",
                                  PCRE2_CASELESS);
    const std::string protectedExpr = scientific.replaceAll(expr, "SCINOT");

    // 6.
    static const Regex scientificGlued("SCINOT[a-zA-Z_]");
    if (scientificGlued.matches(protectedExpr))
        fail("Scientific notation must be followed by an operator, not directly by a variable");

    // 7.
    static const Regex digitName(R"(\b\d+[a-zA-Z_]+\b)");
    const auto badNames = digitName.findAll(protectedExpr);
    if (!badNames.empty()) {
        std::vector<std::string> list;
        for (const auto &range : badNames)
            list.push_back(substring(protectedExpr, range));
        fail("Invalid variable name: " + sequenceText(list) + " - Variable names must start with a letter");
    }

    // 8.
    static const Regex digitLetter(R"(\d[a-zA-Z_])"); // same test as \d+[a-zA-Z_], linear
    if (digitLetter.matches(protectedExpr))
        fail("Numbers and variables must be separated by operators");

    // 9.
    static const Regex whiteSpace(R"(\s+)");
    const std::string tempExpr = whiteSpace.replaceAll(expr, "");

    // 10.
    checkOperatorRuns(tempExpr);

    // 11.
    static const Regex negative(R"((?<=[+\-*/^])-(?=[a-zA-Z0-9_(]))");
    if (negative.matches(tempExpr))
        fail("Negative numbers must be enclosed in parentheses, e.g., (-a) instead of *-a");

    // 12.
    static const Regex missingOperator(R"(\b[a-zA-Z_][a-zA-Z0-9_]*\s+[a-zA-Z_][a-zA-Z0-9_]*\b)");
    if (missingOperator.matches(expr))
        fail("Missing operator between variables");

    // 13. Rewriting.
    std::string converted;
    converted.reserve(expr.size() + 16);
    for (char c : expr) {
        if (c == '^')
            converted += "**";
        else
            converted += c;
    }
    const auto &functions = functionPatterns();
    for (std::size_t i = 0; i < kFunctionMap.size(); ++i)
        converted = functions[i]->replaceAll(converted, std::string(kFunctionMap[i].target) + "(");

    // 14, 15.
    return ParsedExpression{std::move(converted), variableNames(protectedExpr, expr, have_x)};
}

} // namespace fitcore
