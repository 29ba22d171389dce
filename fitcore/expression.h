#pragma once
// The gate of the expression language: checks a formula as the user typed it,
// rejects unsafe or malformed texts with fixed English messages, and rewrites
// an accepted text into the form the ExpressionEvaluator understands.
// Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace fitcore {

// The result of parse_expression.
struct ParsedExpression
{
    // The rewritten expression, ready for ExpressionEvaluator.
    std::string function_text;
    // The names to bind, without repeats: "x" first (only when have_x), then the
    // others in ascending order of character codes.
    std::vector<std::string> variables;

    bool operator==(const ParsedExpression &) const = default;
};

// Checks and rewrites `expression` (a formula without a leading "="). With
// have_x the text must contain the independent variable x, which then heads
// the variable list. Throws InvalidArgument with the first failing check's message.
ParsedExpression parse_expression(std::string_view expression, bool have_x = true);

} // namespace fitcore
