// libFuzzer harness: a polynomial fit of raw doubles. Byte 0 picks the degree
// (1 to 12), byte 1 the flags (bit 0: fixed y-intercept, taken from the next
// eight bytes; bit 1: x descending); the rest are (x, y) pairs of doubles.
#include "fitcore/errors.h"
#include "fitcore/linearfit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

double readDouble(const std::uint8_t *data)
{
    double v = 0.0;
    std::memcpy(&v, data, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The "Fitting" lines and the warnings would only flood the run.
    static std::ostream quiet(nullptr);
    static const bool silenced = [] {
        fitcore::setOutputStream(&quiet);
        fitcore::setWarningSink([](fitcore::WarningKind, const std::string &) {});
        return true;
    }();
    (void)silenced;
    if (size < 2)
        return 0;
    const int degree = 1 + data[0] % 12;
    const bool fixed = data[1] & 1;
    const bool descending = data[1] & 2;
    std::size_t at = 2;
    std::optional<double> intercept;
    if (fixed) {
        if (size < at + 8)
            return 0;
        intercept = readDouble(data + at);
        at += 8;
    }
    std::vector<std::pair<double, double>> points;
    for (; at + 16 <= size; at += 16) {
        const double x = readDouble(data + at);
        if (!std::isnan(x)) // a NaN has no place in the sorted order the constructor asks for
            points.emplace_back(x, readDouble(data + at + 8));
    }
    std::stable_sort(points.begin(), points.end(), [descending](const auto &a, const auto &b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    std::vector<double> xs, ys;
    for (const auto &[x, y] : points) {
        xs.push_back(x);
        ys.push_back(y);
    }
    try {
        fitcore::LinearFit fit(xs, ys, degree, intercept);
        const std::vector<double> params = fit.fit();
        if (params.size() != static_cast<std::size_t>(degree) + 1 || (intercept && params.back() != *intercept))
            std::abort();
        (void)fit.r_squared();
    } catch (const fitcore::Error &) {
    }
    return 0;
}
