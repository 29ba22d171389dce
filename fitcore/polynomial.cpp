#include "polynomial.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "errors.h"
#include "lapackls.h"
#include "numtext.h"
#include "polyqr.h"

extern "C" {
// LAPACK (Fortran calling convention: every argument by pointer, hidden
// lengths of character arguments at the end).
void dgeev_(const char *jobvl, const char *jobvr, const int *n, double *a, const int *lda, double *wr, double *wi,
            double *vl, const int *ldvl, double *vr, const int *ldvr, double *work, const int *lwork, int *info,
            std::size_t jobvlLength, std::size_t jobvrLength);
}

namespace fitcore {

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

int checkedInt(std::size_t value, const char *what)
{
    if (value > static_cast<std::size_t>(kIntMax))
        throw InvalidArgument(std::string("Too many ") + what + " for the linear algebra library.");
    return static_cast<int>(value);
}

// 2-norm without spurious overflow or underflow in the sum of squares.
double columnNorm(const double *column, std::size_t rows)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < rows; ++i)
        largest = std::max(largest, std::abs(column[i]));
    if (largest == 0.0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
        const double v = column[i] / largest;
        sum += v * v;
    }
    return largest * std::sqrt(sum);
}

// Refuses x values whose powers up to x^degree overflow double. The largest
// |x| has the largest repeated-product powers, so it alone decides.
void requireFinitePowers(const std::vector<double> &xs, int degree)
{
    double largest = 0.0;
    for (double x : xs)
        largest = std::max(largest, std::abs(x));
    if (largest <= 1.0)
        return;
    double power = largest;
    for (int k = 1; k < degree && std::isfinite(power); ++k)
        power *= largest;
    if (!std::isfinite(power))
        throw InvalidArgument("The x values are too large for a polynomial of degree " +
                              numberText(static_cast<std::int64_t>(degree)) + ": their powers overflow.");
}

// Minimum-norm least squares of the column-scaled Vandermonde matrix in
// double precision (dgelsd). Decides the fits whose data determine fewer
// coefficients than asked for, and warns about them.
PolyLeastSquares minimumNormFit(const std::vector<double> &xs, const std::vector<double> &ys, int degree,
                                std::optional<double> constant, int cols)
{
    const std::size_t rows = xs.size();
    const int m = checkedInt(rows, "data points");
    const int n = cols;

    // Vandermonde matrix, column-major; column j holds x^(degree - j). Powers
    // come from repeated products, filled from the lowest power upwards.
    std::vector<double> a(rows * static_cast<std::size_t>(cols));
    for (int j = cols - 1; j >= 0; --j) {
        const int power = degree - j;
        double *col = a.data() + static_cast<std::size_t>(j) * rows;
        if (power == 0) {
            std::fill(col, col + rows, 1.0);
        } else if (j == cols - 1) {
            // lowest fitted power is x^1 (fixed constant)
            std::copy(xs.begin(), xs.end(), col);
        } else {
            const double *lower = col + rows;
            for (std::size_t i = 0; i < rows; ++i)
                col[i] = lower[i] * xs[i];
        }
    }

    // Scale every column to unit 2-norm; an all-zero column keeps scale 1 so
    // that no 0/0 arises (its coefficient comes out as 0 in the minimum-norm
    // solution).
    std::vector<double> scale(static_cast<std::size_t>(cols));
    for (int j = 0; j < cols; ++j) {
        double *col = a.data() + static_cast<std::size_t>(j) * rows;
        double s = columnNorm(col, rows);
        if (s == 0.0 || !std::isfinite(s))
            s = 1.0;
        scale[static_cast<std::size_t>(j)] = s;
        for (std::size_t i = 0; i < rows; ++i)
            col[i] /= s;
    }

    std::vector<double> b(static_cast<std::size_t>(std::max(m, n)), 0.0);
    for (std::size_t i = 0; i < rows; ++i)
        b[i] = constant ? ys[i] - *constant : ys[i];
    const double rcond = static_cast<double>(rows) * std::numeric_limits<double>::epsilon();
    const int rank = lapackLeastSquares(m, n, a, b, rcond).rank;

    PolyLeastSquares result;
    result.rank = rank;
    result.columns = cols;
    result.coeffs.resize(static_cast<std::size_t>(degree) + 1);
    for (int j = 0; j < cols; ++j)
        result.coeffs[static_cast<std::size_t>(j)] = b[static_cast<std::size_t>(j)] / scale[static_cast<std::size_t>(j)];
    if (constant)
        result.coeffs.back() = *constant;
    if (rank < cols)
        warn("Polyfit may be poorly conditioned");
    return result;
}

} // namespace

double polyEval(const std::vector<double> &coeffs, double x)
{
    double v = 0.0;
    for (double c : coeffs)
        v = v * x + c;
    return v;
}

PolyLeastSquares polyLeastSquares(const std::vector<double> &xs, const std::vector<double> &ys, int degree,
                                  std::optional<double> constant)
{
    if (degree < 1)
        throw InvalidArgument("Degree must be at least 1.");
    if (xs.size() != ys.size())
        throw InvalidArgument("x and y must have the same number of points.");
    if (xs.empty())
        throw InvalidArgument("Cannot fit a polynomial to no data points.");
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            throw InvalidArgument("Cannot fit a polynomial to values that are not finite numbers.");
    }
    if (constant && !std::isfinite(*constant))
        throw InvalidArgument("The y-intercept must be a finite number.");

    const std::size_t rows = xs.size();
    // Fitted powers, highest first: degree .. 0, or degree .. 1 with a fixed
    // constant. Counted in 64 bits: degree + 1 must not wrap for the largest int.
    const std::int64_t fittedColumns = constant ? std::int64_t{degree} : std::int64_t{degree} + 1;
    if (static_cast<double>(rows) * static_cast<double>(fittedColumns) > 1e9)
        throw InvalidArgument("The polynomial fit is too large: reduce the degree or the number of points.");
    const int cols = static_cast<int>(fittedColumns);
    checkedInt(rows, "data points");
    requireFinitePowers(xs, degree);

    // Fewer points than coefficients never determine them all, and neither do
    // more than kMaxExtendedColumns powers of real x at the rank cutoff: the
    // scaled Vandermonde matrix's condition grows like (1 + √2)^columns,
    // past 10^14 at 40 columns even on Chebyshev points. The minimum-norm
    // solver also takes whatever the extended QR turns down.
    constexpr int kMaxExtendedColumns = 128;
    if (rows >= static_cast<std::size_t>(cols) && cols <= kMaxExtendedColumns) {
        if (auto coeffs = extendedQrLeastSquares(xs, ys, degree, constant, cols)) {
            PolyLeastSquares result;
            result.rank = cols;
            result.columns = cols;
            result.coeffs = std::move(*coeffs);
            return result;
        }
    }
    return minimumNormFit(xs, ys, degree, constant, cols);
}

std::vector<std::complex<double>> polyRoots(const std::vector<double> &coeffs)
{
    for (double c : coeffs) {
        if (!std::isfinite(c))
            throw InvalidArgument("Cannot find the roots of a polynomial whose coefficients are not finite numbers.");
    }
    auto first = std::find_if(coeffs.begin(), coeffs.end(), [](double c) { return c != 0.0; });
    if (first == coeffs.end())
        return {};
    auto last = std::find_if(coeffs.rbegin(), coeffs.rend(), [](double c) { return c != 0.0; }).base();
    const std::size_t zeroRoots = static_cast<std::size_t>(coeffs.end() - last);
    const std::vector<double> p(first, last);

    std::vector<std::complex<double>> roots;
    const std::size_t size = p.size() - 1;
    if (size > 0) {
        const int k = checkedInt(size, "coefficients");
        // Companion matrix, column-major: first row -p[1..]/p[0], ones below the diagonal.
        std::vector<double> a(size * size, 0.0);
        for (std::size_t c = 0; c < size; ++c)
            a[c * size] = -p[c + 1] / p[0];
        for (std::size_t r = 1; r < size; ++r)
            a[r + (r - 1) * size] = 1.0;
        std::vector<double> wr(size), wi(size);
        double dummy = 0.0;
        const int one = 1;
        int info = 0;
        int lwork = -1;
        double workSize = 0.0;
        dgeev_("N", "N", &k, a.data(), &k, wr.data(), wi.data(), &dummy, &one, &dummy, &one, &workSize, &lwork,
               &info, 1, 1);
        lwork = std::max(static_cast<int>(workSize), 3 * k) + 1;
        std::vector<double> work(static_cast<std::size_t>(lwork));
        dgeev_("N", "N", &k, a.data(), &k, wr.data(), wi.data(), &dummy, &one, &dummy, &one, work.data(), &lwork,
               &info, 1, 1);
        if (info > 0)
            throw Error("Eigenvalues did not converge while finding the polynomial's roots.");
        if (info < 0)
            throw Error("Polynomial roots: invalid argument " + numberText(static_cast<std::int64_t>(-info)) + ".");
        roots.reserve(size + zeroRoots);
        for (std::size_t i = 0; i < size; ++i)
            roots.emplace_back(wr[i], wi[i]);
    }
    roots.insert(roots.end(), zeroRoots, std::complex<double>(0.0, 0.0));
    return roots;
}

} // namespace fitcore
