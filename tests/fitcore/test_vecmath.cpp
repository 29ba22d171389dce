// The element-wise kernels of every instruction set that this processor runs,
// held to the scalar C library functions and to an independent reference: the
// same functions in long double (64-bit mantissa), rounded once.
#include <QtTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "fitcore/vecmath.h"

using fitcore::vecmath::Binary;
using fitcore::vecmath::KernelSet;
using fitcore::vecmath::Unary;
using Reference = long double (*)(long double);

Q_DECLARE_METATYPE(Unary)
Q_DECLARE_METATYPE(Reference)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMin = std::numeric_limits<double>::min();        // smallest normal
constexpr double kTiny = std::numeric_limits<double>::denorm_min(); // smallest subnormal


// Extremes, subnormals, signed zeros, infinities, nan, and the points where a
// function's domain or range ends.
std::vector<double> specialArguments()
{
    std::vector<double> v{0.0, kTiny, 2 * kTiny, 3 * kTiny, 5 * kTiny, 1e-320, 1e-315, 1e-310, kMin / 2, kMin, 1e-300, 1e-20, 1e-8, 0.5, 1.0, 2.0, 10.0,
                          std::numbers::pi / 2, std::numbers::pi, 22.0, 700.0, 709.0, 709.7, 709.78, 709.79, 710.0,
                          710.47, 710.48, 744.0, 745.1, 745.2, 800.0, 1e22, 1e100, 1.3e154, 1.34e154, 1.35e154,
                          1e200, 1e300, kMax, kInf, kNan, 1.0 - 0x1p-53, 1.0 + 0x1p-52};
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

// Every 16th binade from the smallest subnormal to the largest double, with
// a few mantissas each, both signs: the whole range at a fixed cost.
std::vector<double> sweepArguments()
{
    std::vector<double> v;
    for (int e = -1074; e <= 1023; e += 16)
        for (double m : {1.0, 1.1875, 1.5, 1.8125})
            for (double sign : {1.0, -1.0})
                v.push_back(sign * std::ldexp(m, e));
    // Denser where the functions bend: a uniform grid on [-25, 25].
    for (int i = -2500; i <= 2500; ++i)
        v.push_back(i * 0.01 + 0.00123);
    return v;
}

// Distance in units in the last place between two finite doubles.
std::uint64_t ulpDistance(double a, double b)
{
    const auto key = [](double x) {
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t ka = key(a), kb = key(b);
    return ka > kb ? static_cast<std::uint64_t>(ka - kb) : static_cast<std::uint64_t>(kb - ka);
}

// Error of `got` against the exact value `ref` in units of the double's last
// place at `ref` (subnormal spacing below the normal range).
double ulpError(double got, long double ref)
{
    const double rounded = static_cast<double>(ref);
    int exponent = 0;
    std::frexp(rounded, &exponent);
    const long double ulp = std::ldexp(1.0L, std::max(exponent - 53, -1074));
    return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / ulp);
}

bool identical(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

bool sameClass(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b) || a == 0.0 || b == 0.0)
        return a == b && std::signbit(a) == std::signbit(b);
    return true;
}

// Empty when `got` is an acceptable result of the kernel set `set` for the
// scalar result `scalar` and the reference `ref`. The portable set is the
// scalar function, and a vector set may give the scalar function's result.
// Otherwise a vector set gives the same nan, infinity or signed zero, or a
// value within one ulp of the exact value and within one ulp of the scalar
// function beyond the scalar function's own error (the C library's log10,
// sinh, tanh, asinh, acosh, atanh and cbrt are off by more than one ulp in
// places).
QString judge(const KernelSet &set, double got, double scalar, long double ref)
{
    if (identical(got, scalar) && std::signbit(got) == std::signbit(scalar))
        return {};
    if (set.name == "portable")
        return QStringLiteral("differs from the scalar function");
    if (!sameClass(got, scalar))
        return QStringLiteral("class differs");
    if (!std::isfinite(got) || got == 0.0)
        return {};
    const double error = ulpError(got, ref);
    if (error > 1.0 + 0x1p-8)
        return QStringLiteral("%1 ulp from the exact value").arg(error);
    const double scalarError = ulpError(scalar, ref);
    if (static_cast<double>(ulpDistance(got, scalar)) > 1.0 + std::floor(scalarError))
        return QStringLiteral("%1 ulp from the scalar function").arg(ulpDistance(got, scalar));
    return {};
}

QString describe(const KernelSet &set, double x, double got, double scalar)
{
    return QStringLiteral("%1 at %2: %3, scalar %4")
        .arg(QString::fromLatin1(set.name.data(), qsizetype(set.name.size())))
        .arg(x, 0, 'g', 17)
        .arg(got, 0, 'g', 17)
        .arg(scalar, 0, 'g', 17);
}

// Runs a kernel over the arguments as one array, with a length that leaves a
// tail for every vector width.
std::vector<double> runUnary(const KernelSet &set, Unary k, const std::vector<double> &args)
{
    std::vector<double> out(args.size());
    set[k](args.data(), out.data(), args.size());
    return out;
}

} // namespace

class TestVecmath : public QObject
{
    Q_OBJECT
private slots:
    void setsOfThisProcessor()
    {
        const auto sets = fitcore::vecmath::supportedKernels();
        QVERIFY(!sets.empty());
        QCOMPARE(sets.back()->name, std::string_view("portable"));
        QCOMPARE(&fitcore::vecmath::kernels(), sets.front());
        for (const KernelSet *set : sets) {
            for (auto f : set->unary)
                QVERIFY(f);
            for (std::size_t i = 0; i < fitcore::vecmath::kBinaryCount; ++i)
                QVERIFY(set->both[i] && set->left[i] && set->right[i]);
        }
#if defined(__x86_64__)
        // Every x86-64 processor has SSE2, so at least one vector set runs.
        QVERIFY(sets.size() >= 2);
        if (__builtin_cpu_supports("avx512f"))
            QCOMPARE(sets.front()->name, std::string_view("avx512"));
#endif
    }

    // Within one ulp of the exact value, agreeing with the scalar function on
    // every nan, infinity and signed zero, at the special points and over the
    // whole range of doubles.
    void functions_data()
    {
        QTest::addColumn<Unary>("kernel");
        QTest::addColumn<Reference>("reference");
        const auto row = [](const char *name, Unary k, Reference ref) { QTest::newRow(name) << k << ref; };
        row("exp", Unary::Exp, [](long double x) { return std::exp(x); });
        row("log", Unary::Log, [](long double x) { return std::log(x); });
        row("log10", Unary::Log10, [](long double x) { return std::log10(x); });
        row("log2", Unary::Log2, [](long double x) { return std::log2(x); });
        row("sin", Unary::Sin, [](long double x) { return std::sin(x); });
        row("cos", Unary::Cos, [](long double x) { return std::cos(x); });
        row("tan", Unary::Tan, [](long double x) { return std::tan(x); });
        row("asin", Unary::Asin, [](long double x) { return std::asin(x); });
        row("acos", Unary::Acos, [](long double x) { return std::acos(x); });
        row("atan", Unary::Atan, [](long double x) { return std::atan(x); });
        row("sinh", Unary::Sinh, [](long double x) { return std::sinh(x); });
        row("cosh", Unary::Cosh, [](long double x) { return std::cosh(x); });
        row("tanh", Unary::Tanh, [](long double x) { return std::tanh(x); });
        row("asinh", Unary::Asinh, [](long double x) { return std::asinh(x); });
        row("acosh", Unary::Acosh, [](long double x) { return std::acosh(x); });
        row("atanh", Unary::Atanh, [](long double x) { return std::atanh(x); });
        row("cbrt", Unary::Cbrt, [](long double x) { return std::cbrt(x); });
        row("sqrt", Unary::Sqrt, [](long double x) { return std::sqrt(x); });
    }
    void functions()
    {
        QFETCH(Unary, kernel);
        QFETCH(Reference, reference);
        std::vector<double> args = specialArguments();
        const std::vector<double> sweep = sweepArguments();
        args.insert(args.end(), sweep.begin(), sweep.end());
        // The inverse trigonometric and hyperbolic functions live near [-1, 1].
        for (int i = -1000; i <= 1000; ++i)
            args.push_back(i / 1000.0 + 0.000123);
        for (const KernelSet *set : fitcore::vecmath::supportedKernels()) {
            const std::vector<double> got = runUnary(*set, kernel, args);
            for (std::size_t i = 0; i < args.size(); ++i) {
                const double scalar = fitcore::vecmath::scalar(kernel, args[i]);
                const QString fault = judge(*set, got[i], scalar, reference(args[i]));
                if (!fault.isEmpty())
                    QFAIL(qPrintable(describe(*set, args[i], got[i], scalar) + ": " + fault));
            }
        }
    }

    // The real power: every pair of a table of bases and exponents, including
    // the exponent 2 that squares, negative bases and integral exponents.
    void power()
    {
        std::vector<double> bases = specialArguments();
        for (double b : {0.3, 1.7, 3.0, 7.25, 123.456, 1e-5})
            bases.insert(bases.end(), {b, -b});
        const std::vector<double> exponents{0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 0.5, -0.5, 1.0 / 3, 2.5, 10.0,
                                            -10.0, 100.0, 1023.0, 1075.0, -1075.0, 1e10, 1e300, -1e300, kInf, -kInf,
                                            kNan, 0.999999, 1.000001, 9007199254740993.0};
        std::vector<double> a, b;
        for (double x : bases)
            for (double y : exponents) {
                a.push_back(x);
                b.push_back(y);
            }
        for (const KernelSet *set : fitcore::vecmath::supportedKernels()) {
            std::vector<double> both(a.size()), left(a.size()), right(a.size());
            set->both[static_cast<std::size_t>(Binary::Pow)](a.data(), b.data(), both.data(), a.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                set->left[static_cast<std::size_t>(Binary::Pow)](&a[i], b[i], &left[i], 1);
                set->right[static_cast<std::size_t>(Binary::Pow)](a[i], &b[i], &right[i], 1);
            }
            for (std::size_t i = 0; i < a.size(); ++i) {
                const double scalar = fitcore::vecmath::realPower(a[i], b[i]);
                const long double exact = b[i] == 2.0 ? static_cast<long double>(scalar)
                                                      : std::pow(static_cast<long double>(a[i]), b[i]);
                QString fault = judge(*set, both[i], scalar, exact);
                if (fault.isEmpty() && !identical(left[i], both[i]))
                    fault = "base-sequence kernel differs";
                if (fault.isEmpty() && !identical(right[i], both[i]))
                    fault = "exponent-sequence kernel differs";
                if (!fault.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("pow(%1, %2) ").arg(a[i], 0, 'g', 17).arg(b[i], 0, 'g', 17) +
                                     describe(*set, a[i], both[i], scalar) + ": " + fault));
            }
        }
    }

    // Arithmetic, absolute value, negation and squares round like scalar
    // code: bit for bit, over every pair of special values.
    void exactKernels()
    {
        std::vector<double> values = specialArguments();
        for (double v : {0.1, 3.0, 1e-3, 7.5})
            values.insert(values.end(), {v, -v});
        std::vector<double> a, b;
        for (double x : values)
            for (double y : values) {
                a.push_back(x);
                b.push_back(y);
            }
        const auto count = fitcore::vecmath::kBinaryCount - 1; // all but Pow
        for (const KernelSet *set : fitcore::vecmath::supportedKernels()) {
            std::vector<double> out(a.size()), one(1);
            for (std::size_t k = 0; k < count; ++k) {
                const auto op = static_cast<Binary>(k);
                set->both[k](a.data(), b.data(), out.data(), a.size());
                for (std::size_t i = 0; i < a.size(); ++i) {
                    double want = 0.0;
                    switch (op) {
                    case Binary::Add: want = a[i] + b[i]; break;
                    case Binary::Sub: want = a[i] - b[i]; break;
                    case Binary::Mul: want = a[i] * b[i]; break;
                    case Binary::Div: want = a[i] / b[i]; break;
                    default: want = fitcore::vecmath::realRemainder(a[i], b[i]); break;
                    }
                    set->left[k](&a[i], b[i], one.data(), 1);
                    const double left = one[0];
                    set->right[k](a[i], &b[i], one.data(), 1);
                    if (!identical(out[i], want) || !identical(left, want) || !identical(one[0], want))
                        QFAIL(qPrintable(QStringLiteral("%1: operator %2 on %3, %4 gives %5, expected %6")
                                             .arg(QString::fromLatin1(set->name.data(), qsizetype(set->name.size())))
                                             .arg(k)
                                             .arg(a[i], 0, 'g', 17)
                                             .arg(b[i], 0, 'g', 17)
                                             .arg(out[i], 0, 'g', 17)
                                             .arg(want, 0, 'g', 17)));
                }
            }
            for (Unary k : {Unary::Sqrt, Unary::Absolute, Unary::Negate, Unary::Square}) {
                const std::vector<double> got = runUnary(*set, k, values);
                for (std::size_t i = 0; i < values.size(); ++i) {
                    const double want = fitcore::vecmath::scalar(k, values[i]);
                    if (!identical(got[i], want) || std::signbit(got[i]) != std::signbit(want))
                        QFAIL(qPrintable(describe(*set, values[i], got[i], want)));
                }
            }
        }
    }

    // An element's result does not depend on its place in the array, on the
    // array's length (the tail of every vector width) or on the output being
    // the input array itself.
    void independentOfPosition()
    {
        std::vector<double> args;
        for (int i = 0; i < 37; ++i)
            args.push_back(-20.0 + i * 1.13);
        args[5] = kNan;
        args[11] = 800.0;
        args[30] = -kInf;
        for (const KernelSet *set : fitcore::vecmath::supportedKernels()) {
            for (std::size_t k = 0; k < fitcore::vecmath::kUnaryCount; ++k) {
                const auto kernel = static_cast<Unary>(k);
                const std::vector<double> whole = runUnary(*set, kernel, args);
                std::vector<double> inPlace = args;
                (*set)[kernel](inPlace.data(), inPlace.data(), inPlace.size());
                for (std::size_t n = 1; n <= args.size(); ++n) {
                    double last = 0.0;
                    (*set)[kernel](args.data() + n - 1, &last, 1);
                    if (!identical(last, whole[n - 1]) || !identical(inPlace[n - 1], whole[n - 1]))
                        QFAIL(qPrintable(describe(*set, args[n - 1], last, whole[n - 1]) +
                                         QStringLiteral(" (kernel %1)").arg(k)));
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestVecmath)
#include "test_vecmath.moc"
