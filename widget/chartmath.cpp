/*
 * Turns chart data into axis ranges, printf-style label formats, refinement decisions and evenly
 * spaced x values, plus pen-style lookups and small style texts. axisRange chains finiteExtremes
 * into visibleRange; refinement judges a level against the data count through refinedCount, while
 * refinedXs spreads whatever count it is given. No state is kept between calls.
 */
#include "widget/chartmath.h"

#include "fitcore/numtext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chartmath {

std::optional<AxisRange> finiteExtremes(std::initializer_list<std::span<const double>> parts)
{
    std::optional<AxisRange> out;
    for (const auto part : parts) {
        for (const double v : part) {
            if (!std::isfinite(v))
                continue;
            // The first finite value seeds both ends, so a single finite value gives min == max.
            if (!out) {
                out = AxisRange{v, v};
                continue;
            }
            if (v < out->min)
                out->min = v;
            if (v > out->max)
                out->max = v;
        }
    }
    return out;
}

AxisRange visibleRange(AxisRange r)
{
    // A proper span passes unchanged; an equal or reversed pair is rebuilt around min.
    if (r.min < r.max)
        return r;
    const double v = r.min;
    constexpr double big = std::numeric_limits<double>::max();
    // A tenth of the value on either side keeps the scale of the labels; zero
    // (and values too small for a tenth to count) get one unit instead.
    double delta = std::abs(v) * 0.1;
    // Example: 50 gives {45, 55}. The clamps keep both ends finite, so the largest double gives
    // {0.9 × max, max} rather than an infinite top.
    double lo = std::max(v - delta, -big);
    double hi = std::min(v + delta, big);
    // Zero makes delta 0, so lo == hi and the fallback yields {-1, 1}.
    if (!(lo < hi)) {
        delta = 1.0;
        lo = v - delta;
        hi = v + delta;
    }
    return {lo, hi};
}

std::optional<AxisRange> axisRange(std::initializer_list<std::span<const double>> parts)
{
    const auto extremes = finiteExtremes(parts);
    if (!extremes)
        return std::nullopt;
    return visibleRange(*extremes);
}

std::string labelFormat(bool labelShown, int decimals, bool scientific)
{
    if (!labelShown)
        return {};
    // Negative decimals count as zero, so (true, -2, true) gives "%.0e".
    return "%." + fitcore::numberText(std::int64_t{std::max(decimals, 0)}) + (scientific ? "e" : "f");
}

std::uint64_t refinedCount(int level)
{
    std::uint64_t n = 1;
    for (int i = 0; i < level; ++i) {
        // Tested before multiplying, so level 19 still gives 10^19 while level 20 saturates.
        if (n > std::numeric_limits<std::uint64_t>::max() / 10)
            return std::numeric_limits<std::uint64_t>::max();
        n *= 10;
    }
    return n;
}

Refinement refinement(bool ticked, int level, std::size_t dataCount)
{
    // The None tests come first, so even a level above the maximum gives None when unticked.
    // Example: level 3 with 500 points gives Refine, and with 2000 points None.
    if (!ticked || level < 0 || refinedCount(level) <= dataCount)
        return Refinement::None;
    if (level > kMaxRefineLevel)
        return Refinement::Refuse;
    // Both constants are 6, so Confirm is reached only at level 6.
    if (level >= kFirstConfirmedLevel)
        return Refinement::Confirm;
    return Refinement::Refine;
}

std::vector<double> refinedXs(double first, double last, std::size_t count)
{
    std::vector<double> xs;
    if (count == 0)
        return xs;
    xs.resize(count);
    if (count == 1) {
        xs[0] = last;
        return xs;
    }
    const double steps = static_cast<double>(count - 1);
    double step = (last - first) / steps;
    // Ends of opposite sign near the largest double: the difference overflows,
    // the two quotients do not.
    if (!std::isfinite(step) && std::isfinite(first) && std::isfinite(last))
        step = last / steps - first / steps;
    for (std::size_t i = 0; i + 1 < count; ++i)
        xs[i] = first + static_cast<double>(i) * step;
    // Set directly so rounding in first + i × step cannot miss the end; 0 to 1 with count 5 gives
    // 0, 0.25, 0.5, 0.75, 1.
    xs[count - 1] = last;
    return xs;
}

int styleIndex(Qt::PenStyle style)
{
    const auto it = std::find(kPenStyles.begin(), kPenStyles.end(), style);
    return it == kPenStyles.end() ? 0 : static_cast<int>(it - kPenStyles.begin());
}

Qt::PenStyle penStyle(int index)
{
    if (index < 0 || index >= static_cast<int>(kPenStyles.size()))
        return Qt::SolidLine;
    return kPenStyles[static_cast<std::size_t>(index)];
}

std::string swatchStyle(std::string_view colorName)
{
    std::string out = "background-color: ";
    out += colorName;
    out += ';';
    return out;
}

std::string sizeLine(int width, int height)
{
    return "ChartView size: [" + fitcore::numberText(std::int64_t{width}) + " x " +
           fitcore::numberText(std::int64_t{height}) + "]";
}

} // namespace chartmath
