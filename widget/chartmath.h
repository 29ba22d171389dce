#pragma once
// Pure rules of the chart: axis ranges, label formats, curve refinement,
// line-style table and the small texts the chart writes. No widgets here, so
// tests can check every rule without a window.

#include <QtCore/qnamespace.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chartmath {

struct AxisRange
{
    double min = 0.0;
    double max = 0.0;
    friend bool operator==(const AxisRange &, const AxisRange &) = default;
};

// Smallest and largest finite value over all the given sequences, in order;
// nothing when no value is finite. NaN and infinities never take part.
std::optional<AxisRange> finiteExtremes(std::initializer_list<std::span<const double>> parts);

// A range fit for an axis: finite ends and min < max. A zero span (one point,
// all values equal) is widened around the value so the points stay visible.
AxisRange visibleRange(AxisRange extremes);

// finiteExtremes followed by visibleRange.
std::optional<AxisRange> axisRange(std::initializer_list<std::span<const double>> parts);

// "%.{d}f" or "%.{d}e" while the axis shows its own labels, else "".
std::string labelFormat(bool labelShown, int decimals, bool scientific);

// Refinement of the fitted curve to 10^level points.
enum class Refinement {
    None,    // not ticked, or 10^level does not exceed the data count
    Refine,  // refine at once
    Confirm, // refine after the user agreed (slow level)
    Refuse,  // too many points: refused before anything is allocated
};
inline constexpr int kFirstConfirmedLevel = 6; // levels above 5 ask first
inline constexpr int kMaxRefineLevel = 6;      // 10^6 points at most

Refinement refinement(bool ticked, int level, std::size_t dataCount);
// 10^level; saturates instead of overflowing for absurd levels.
std::uint64_t refinedCount(int level);
// `count` values spread evenly from first to last, both included; the last
// element is `last` itself. Descends when first > last.
std::vector<double> refinedXs(double first, double last, std::size_t count);

// Line styles of the series style dialog, by combo-box index.
inline constexpr std::array<Qt::PenStyle, 5> kPenStyles = {
    Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
// Combo-box index of a pen style; 0 for a style not in the table.
int styleIndex(Qt::PenStyle style);
// Pen style of a combo-box index; SolidLine outside 0..4.
Qt::PenStyle penStyle(int index);

// "background-color: #rrggbb;"
std::string swatchStyle(std::string_view colorName);
// "ChartView size: [W x H]"
std::string sizeLine(int width, int height);

} // namespace chartmath
