/*
 * Turns a SolveResult into its x values or text, choosing by the alternative the variant holds,
 * and joins results into a bracketed list.
 */
#include "solveresult.h"

#include "numtext.h"

namespace fitcore {

std::vector<double> SolveResult::values() const
{
    if (isReal())
        return {real()};
    if (isRecord())
        return record().x;
    // An empty result gives an empty vector here and None as text.
    return {};
}

std::string SolveResult::text() const
{
    if (isReal())
        return numberText(real());
    if (isRecord())
        return "{'x': " + sequenceText(record().x) + ", 'y': " + numberText(record().y) + "}";
    return "None";
}

std::string sequenceText(const std::vector<SolveResult> &results)
{
    std::string out = "[";
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (i)
            out += ", ";
        out += results[i].text();
    }
    out += ']';
    return out;
}

} // namespace fitcore
