#include "polyqr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lapackls.h"

namespace fitcore {

namespace {

// The 80-bit x87 format on x86-64: 64 mantissa bits against double's 53,
// enough to carry ill-conditioned polynomial fits to the digits the data
// determine.
using Wide = long double;

// Rows of the Vandermonde matrix folded into the factor at a time: the
// working set stays one block, however many points there are.
constexpr std::size_t kBlockRows = 128;

// Upper triangular R (column-major n × n) of the Householder QR of the
// Vandermonde matrix, the first n values of Qᵀ·(y − constant), and the sum
// of squares of the rest, which is the squared residual norm.
struct TriangularFactor
{
    explicit TriangularFactor(std::size_t columns) : n(columns), r(columns * columns, 0.0L), qty(columns, 0.0L) {}
    std::size_t n;
    std::vector<Wide> r;
    std::vector<Wide> qty;
    Wide residualSquares = 0.0L;
};

// The block of rows being folded, column-major with `stride` rows per column:
// the n matrix columns, then the right-hand side. Each extended value is kept
// as a double and the double remainder (both exact: the remainder has at
// most 11 significant bits), because storing and loading the 80-bit format
// costs several times the arithmetic around it.
class Block
{
public:
    Block(std::size_t stride, std::size_t columns) : m_stride(stride), m_hi(stride * columns), m_lo(stride * columns) {}

    std::size_t stride() const { return m_stride; }
    Wide at(std::size_t column, std::size_t row) const
    {
        const std::size_t i = column * m_stride + row;
        return static_cast<Wide>(m_hi[i]) + static_cast<Wide>(m_lo[i]);
    }
    void set(std::size_t column, std::size_t row, Wide value)
    {
        const std::size_t i = column * m_stride + row;
        const double hi = static_cast<double>(value);
        m_hi[i] = hi;
        m_lo[i] = static_cast<double>(value - static_cast<Wide>(hi));
    }

private:
    std::size_t m_stride;
    std::vector<double> m_hi;
    std::vector<double> m_lo;
};

// Up to this many columns share one pass over the block, reading the
// reflection's vector once for all of them.
constexpr std::size_t kGroup = 4;
static_assert(kGroup == 4, "foldRows dispatches groups of 1 to 4 columns");

// Applies the reflection I − τ·v·vᵀ, v = (v0 in R's row j, block column j
// below), to the G columns from `first` on of the stacked [R; block];
// tops[c] is R's entry in row j of each.
template <std::size_t G>
void reflectGroup(Block &block, std::size_t rows, std::size_t j, Wide v0, Wide tau, std::size_t first, Wide *const *tops)
{
    Wide dot[G] = {};
    for (std::size_t i = 0; i < rows; ++i) {
        const Wide v = block.at(j, i);
        for (std::size_t c = 0; c < G; ++c)
            dot[c] += v * block.at(first + c, i);
    }
    Wide g[G];
    for (std::size_t c = 0; c < G; ++c) {
        g[c] = (dot[c] + v0 * *tops[c]) * tau;
        *tops[c] -= g[c] * v0;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const Wide v = block.at(j, i);
        for (std::size_t c = 0; c < G; ++c)
            block.set(first + c, i, block.at(first + c, i) - g[c] * v);
    }
}

// Folds the block's first `rows` rows into the factor: Householder
// reflections of the stacked [R; block] zero the block and update R and Qᵀy.
void foldRows(TriangularFactor &f, Block &block, std::size_t rows)
{
    const std::size_t n = f.n;
    for (std::size_t j = 0; j < n; ++j) {
        Wide sigma = 0.0L;
        for (std::size_t i = 0; i < rows; ++i) {
            const Wide v = block.at(j, i);
            sigma += v * v;
        }
        if (sigma == 0.0L)
            continue; // nothing below the diagonal: the reflection is the identity
        Wide &diagonal = f.r[j + j * n];
        const Wide alpha = diagonal;
        const Wide norm = std::sqrt(alpha * alpha + sigma);
        // The sign opposite to alpha's keeps v0 free of cancellation.
        const Wide beta = alpha > 0.0L ? -norm : norm;
        const Wide v0 = alpha - beta;
        const Wide tau = 2.0L / (v0 * v0 + sigma);
        diagonal = beta;
        for (std::size_t first = j + 1; first <= n; first += kGroup) {
            const std::size_t count = std::min(kGroup, n + 1 - first);
            Wide *tops[kGroup] = {};
            for (std::size_t c = 0; c < count; ++c)
                tops[c] = first + c < n ? &f.r[j + (first + c) * n] : &f.qty[j];
            switch (count) {
            case 4:
                reflectGroup<4>(block, rows, j, v0, tau, first, tops);
                break;
            case 3:
                reflectGroup<3>(block, rows, j, v0, tau, first, tops);
                break;
            case 2:
                reflectGroup<2>(block, rows, j, v0, tau, first, tops);
                break;
            default:
                reflectGroup<1>(block, rows, j, v0, tau, first, tops);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const Wide rest = block.at(n, i);
        f.residualSquares += rest * rest;
    }
}

TriangularFactor factorise(const std::vector<double> &xs, const std::vector<double> &ys, std::size_t n,
                           std::optional<double> constant)
{
    const std::size_t rows = xs.size();
    const Wide shift = constant ? static_cast<Wide>(*constant) : 0.0L;
    TriangularFactor f(n);
    Block block(std::min(kBlockRows, rows), n + 1);
    for (std::size_t first = 0; first < rows; first += block.stride()) {
        const std::size_t count = std::min(block.stride(), rows - first);
        for (std::size_t i = 0; i < count; ++i) {
            // Column j holds x^(degree − j); the last is x^0, or x^1 when the
            // constant is fixed.
            const Wide x = xs[first + i];
            Wide power = constant ? x : 1.0L;
            for (std::size_t j = n; j-- > 0;) {
                block.set(j, i, power);
                power *= x;
            }
            block.set(n, i, static_cast<Wide>(ys[first + i]) - shift);
        }
        foldRows(f, block, count);
    }
    return f;
}

// A value as the unevaluated sum hi + lo, about twice Wide's precision.
struct WidePair
{
    Wide hi = 0.0L;
    Wide lo = 0.0L;
};

// s + e == a + b exactly (Knuth).
void twoSum(Wide a, Wide b, Wide &s, Wide &e)
{
    s = a + b;
    const Wide z = s - a;
    e = (a - (s - z)) + (b - z);
}

// p + e == a·b exactly (Dekker): each factor is split into two halves of
// 32 mantissa bits, whose products are exact.
void twoProduct(Wide a, Wide b, Wide &p, Wide &e)
{
    constexpr Wide kSplitter = 4294967297.0L; // 2^32 + 1
    const auto split = [](Wide v, Wide &high, Wide &low) {
        const Wide t = kSplitter * v;
        high = t - (t - v);
        low = v - high;
    };
    Wide ah = 0.0L, al = 0.0L, bh = 0.0L, bl = 0.0L;
    split(a, ah, al);
    split(b, bh, bl);
    p = a * b;
    e = al * bl - (((p - ah * bh) - al * bh) - ah * bl);
}

void addPair(WidePair &acc, WidePair value)
{
    Wide s = 0.0L, e = 0.0L;
    twoSum(acc.hi, value.hi, s, e);
    acc.hi = s;
    acc.lo += e + value.lo;
}

// acc += value·factor
void addProduct(WidePair &acc, WidePair value, Wide factor)
{
    Wide p = 0.0L, e = 0.0L;
    twoProduct(value.hi, factor, p, e);
    addPair(acc, {p, e + value.lo * factor});
}

// Σ x^p (p = 0 .. 2·degree) and Σ x^p·y (p = 0 .. degree) at pair
// precision: the entries of the normal equations, from which the normal
// residual of any coefficients follows without the cancellation that limits
// the factorisation.
struct Moments
{
    std::vector<WidePair> powers;
    std::vector<WidePair> weighted;
};

Moments moments(const std::vector<double> &xs, const std::vector<double> &ys, int degree)
{
    const std::size_t top = static_cast<std::size_t>(degree);
    Moments m{std::vector<WidePair>(2 * top + 1), std::vector<WidePair>(top + 1)};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const Wide x = xs[i];
        const Wide y = ys[i];
        WidePair power{1.0L, 0.0L};
        for (std::size_t p = 0; p <= 2 * top; ++p) {
            addPair(m.powers[p], power);
            if (p <= top)
                addProduct(m.weighted[p], power, y);
            Wide h = 0.0L, l = 0.0L;
            twoProduct(power.hi, x, h, l);
            power = {h, l + power.lo * x};
        }
    }
    return m;
}

// Aᵀ·(y − constant − A·a): zero at the least-squares solution.
std::vector<Wide> normalResidual(const Moments &m, int degree, Wide constant, const std::vector<Wide> &a)
{
    const std::size_t top = static_cast<std::size_t>(degree);
    std::vector<Wide> g(a.size());
    for (std::size_t j = 0; j < a.size(); ++j) {
        const std::size_t pj = top - j;
        WidePair acc = m.weighted[pj];
        addProduct(acc, m.powers[pj], -constant);
        for (std::size_t k = 0; k < a.size(); ++k)
            addProduct(acc, m.powers[pj + top - k], -a[k]);
        g[j] = acc.hi + acc.lo;
    }
    return g;
}

// Solves R·d = b in place by back substitution.
void solveUpper(const TriangularFactor &f, std::vector<Wide> &b)
{
    const std::size_t n = f.n;
    for (std::size_t j = n; j-- > 0;) {
        Wide sum = b[j];
        for (std::size_t c = j + 1; c < n; ++c)
            sum -= f.r[j + c * n] * b[c];
        b[j] = sum / f.r[j + j * n];
    }
}

// Solves RᵀR·d = g in place (Rᵀ forward, then R backward).
void solveSemiNormal(const TriangularFactor &f, std::vector<Wide> &g)
{
    const std::size_t n = f.n;
    for (std::size_t j = 0; j < n; ++j) {
        Wide sum = g[j];
        for (std::size_t c = 0; c < j; ++c)
            sum -= f.r[c + j * n] * g[c];
        g[j] = sum / f.r[j + j * n];
    }
    solveUpper(f, g);
}

// Size of a normal residual for the column-scaled matrix.
Wide scaledNorm(const std::vector<Wide> &g, const std::vector<Wide> &scale)
{
    Wide sum = 0.0L;
    for (std::size_t j = 0; j < g.size(); ++j)
        sum += (g[j] / scale[j]) * (g[j] / scale[j]);
    return std::sqrt(sum);
}

// Iterative refinement on the semi-normal equations with normal residuals
// from the pair-precision moments; a step is kept only while it shrinks the
// residual, so a problem too ill-conditioned to converge keeps the QR answer.
void refine(const TriangularFactor &f, const Moments &m, int degree, Wide constant, const std::vector<Wide> &scale,
            std::vector<Wide> &a)
{
    constexpr int kMaxSteps = 3;
    std::vector<Wide> g = normalResidual(m, degree, constant, a);
    Wide size = scaledNorm(g, scale);
    for (int step = 0; step < kMaxSteps && size > 0.0L; ++step) {
        solveSemiNormal(f, g);
        std::vector<Wide> next = a;
        for (std::size_t j = 0; j < a.size(); ++j)
            next[j] += g[j];
        std::vector<Wide> nextG = normalResidual(m, degree, constant, next);
        const Wide nextSize = scaledNorm(nextG, scale);
        if (!(nextSize < size))
            break;
        a = std::move(next);
        g = std::move(nextG);
        size = nextSize;
    }
}

} // namespace

std::optional<std::vector<double>> extendedQrLeastSquares(const std::vector<double> &xs,
                                                          const std::vector<double> &ys, int degree,
                                                          std::optional<double> constant, int columns)
{
    const std::size_t n = static_cast<std::size_t>(columns);
    const TriangularFactor f = factorise(xs, ys, n, constant);

    // The column norms of R are those of the Vandermonde matrix; R with its
    // columns divided by them is the triangular factor of the column-scaled
    // matrix.
    std::vector<Wide> scale(n);
    std::vector<double> scaled(n * n, 0.0);
    for (std::size_t c = 0; c < n; ++c) {
        Wide sum = 0.0L;
        for (std::size_t r = 0; r <= c; ++r)
            sum += f.r[r + c * n] * f.r[r + c * n];
        scale[c] = std::sqrt(sum);
        if (!(scale[c] >= std::numeric_limits<double>::min() && scale[c] <= std::numeric_limits<double>::max()))
            return std::nullopt;
        for (std::size_t r = 0; r <= c; ++r)
            scaled[r + c * n] = static_cast<double>(f.r[r + c * n] / scale[c]);
    }
    std::vector<double> unused(n, 0.0); // only the rank and the singular values are wanted
    const auto svd = lapackLeastSquares(columns, columns, scaled, unused,
                                        static_cast<double>(xs.size()) * std::numeric_limits<double>::epsilon());
    if (svd.rank < columns)
        return std::nullopt;

    // R·a = Qᵀy.
    std::vector<Wide> a(f.qty);
    solveUpper(f, a);

    // The factorisation's own relative error grows like ε·κ(1 + κ·η) (ε
    // Wide's epsilon, κ the scaled condition number, η the residual relative
    // to the fitted values), up to about a hundred times that in practice.
    // Refining costs a second pass over the data at pair precision, spent
    // only when that error could reach double's last bit.
    Wide fitted = 0.0L;
    for (std::size_t j = 0; j < n; ++j)
        fitted += (a[j] * scale[j]) * (a[j] * scale[j]);
    const Wide largest = svd.singularValues.front();
    const Wide kappa = largest / svd.singularValues.back();
    const Wide eta = std::sqrt(f.residualSquares) / (largest * std::sqrt(fitted));
    const Wide amplification = kappa * (1.0L + kappa * eta);
    constexpr Wide kErrorFactor = 128.0L;
    if (!(kErrorFactor * std::numeric_limits<Wide>::epsilon() * amplification <=
          static_cast<Wide>(std::numeric_limits<double>::epsilon())))
        refine(f, moments(xs, ys, degree), degree, constant ? static_cast<Wide>(*constant) : 0.0L, scale, a);

    std::vector<double> coeffs(static_cast<std::size_t>(degree) + 1);
    for (std::size_t j = 0; j < n; ++j) {
        coeffs[j] = static_cast<double>(a[j]);
        if (!std::isfinite(coeffs[j]))
            return std::nullopt;
    }
    if (constant)
        coeffs.back() = *constant;
    return coeffs;
}

} // namespace fitcore
