#pragma once
// Reading NIST's reference data files: their numbers, and their points in the
// order the fits take them.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nistdata {

// The lines of the file at `path`; none where it cannot be read, so that a
// missing data set fails its test by name instead of reading as empty.
inline std::optional<std::vector<std::string>> readLines(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (in.bad())
        return std::nullopt;
    return lines;
}

// A number as the files write it, a leading '+' allowed; NaN when unreadable.
inline double parseNumber(const std::string &text)
{
    double v = std::nan("");
    const char *begin = text.data();
    if (!text.empty() && text[0] == '+')
        ++begin;
    std::from_chars(begin, text.data() + text.size(), v);
    return v;
}

// Appends the (x, y) points to `x` and `y` in ascending x. The fits take sorted
// x; the order of the points does not change a least-squares problem.
inline void appendSortedByX(std::vector<std::pair<double, double>> points, std::vector<double> &x,
                            std::vector<double> &y)
{
    std::stable_sort(points.begin(), points.end(), [](auto a, auto b) { return a.first < b.first; });
    for (auto [px, py] : points) {
        x.push_back(px);
        y.push_back(py);
    }
}

} // namespace nistdata
