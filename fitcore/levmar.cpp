/*
 * Runs MINPACK lmdif on a C++ ResidualFunction. lmdif's callback receives no user pointer, so
 * minimizeLeastSquares puts a CallContext in a thread-local variable, and ContextGuard sets it for
 * the call and restores it afterwards. residualCallback reads that context, passes the raw arrays
 * on as spans, and catches any exception instead of letting it cross the Fortran frames. Once
 * lmdif returns, a caught exception is rethrown first. Otherwise the info code is turned into
 * InvalidArgument, MinimizerError or the fitted parameters.
 */
#include "levmar.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "numtext.h"

extern "C" {
// MINPACK (Fortran): every argument by pointer.
void lmdif_(void (*fcn)(int *m, int *n, double *x, double *fvec, int *iflag), int *m, int *n, double *x,
            double *fvec, double *ftol, double *xtol, double *gtol, int *maxfev, double *epsfcn, double *diag,
            int *mode, double *factor, int *nprint, int *info, int *nfev, double *fjac, int *ldfjac, int *ipvt,
            double *qtf, double *wa1, double *wa2, double *wa3, double *wa4);
}

namespace fitcore {

namespace {

struct CallContext
{
    // A non-owning pointer, valid only while minimizeLeastSquares is running; `error` keeps the
    // first exception the callback threw.
    const ResidualFunction *residuals = nullptr;
    std::exception_ptr error;
};

// lmdif's callback carries no user data, so the running minimisation is
// found here; nested minimisations on one thread restore the outer one.
thread_local CallContext *currentContext = nullptr;

// No exception may unwind through the Fortran frames: it is kept, MINPACK is
// asked to stop with a negative iflag, and it is rethrown after lmdif returns.
void residualCallback(int *m, int *n, double *x, double *fvec, int *iflag) noexcept
{
    CallContext *ctx = currentContext;
    // When no context is set or an exception is already stored, the model is not called again and
    // lmdif is told to stop.
    if (!ctx || ctx->error) {
        *iflag = -1;
        return;
    }
    try {
        (*ctx->residuals)(std::span<const double>(x, static_cast<std::size_t>(*n)),
                          std::span<double>(fvec, static_cast<std::size_t>(*m)));
    } catch (...) {
        ctx->error = std::current_exception();
        *iflag = -1;
    }
}

class ContextGuard
{
public:
    // Saves the outer context so that a nested minimisation restores it. Copying is deleted so
    // that the restore happens exactly once.
    explicit ContextGuard(CallContext *ctx) : m_previous(currentContext) { currentContext = ctx; }
    ~ContextGuard() { currentContext = m_previous; }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    CallContext *m_previous;
};

// Turns lmdif's non-converged codes 5 to 8 into reasons that quote the bounding setting. For
// example, info 5 with maxfev 1000 gives "the cap of 1000 model evaluations was reached before
// convergence."
std::string stopReason(int info, const MinimizerSettings &s)
{
    switch (info) {
    case 5:
        return "the cap of " + numberText(static_cast<std::int64_t>(s.maxfev)) +
               " model evaluations was reached before convergence.";
    case 6:
        return "the sum of squares cannot be reduced further within the tolerance ftol = " + numberText(s.ftol) +
               ".";
    case 7:
        return "the parameters cannot be improved further within the tolerance xtol = " + numberText(s.xtol) + ".";
    case 8:
        return "the residuals are orthogonal to the Jacobian to machine precision (gtol = " + numberText(s.gtol) +
               ").";
    default:
        return "the minimiser stopped for an unknown reason (" + numberText(static_cast<std::int64_t>(info)) + ").";
    }
}

bool allFinite(std::span<const double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

std::vector<double> minimizeLeastSquares(const ResidualFunction &residuals, std::size_t count,
                                         std::vector<double> start, const MinimizerSettings &settings)
{
    constexpr std::size_t intMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (start.empty())
        throw InvalidArgument("Improper input: there are no parameters to fit.");
    if (count < start.size())
        throw InvalidArgument("Improper input: " + numberText(static_cast<std::int64_t>(start.size())) +
                              " parameters need at least as many data points, but there are " +
                              numberText(static_cast<std::int64_t>(count)) + ".");
    // lmdif takes int sizes, and fjac holds count × parameters entries. For example, 1,000,000
    // points with 3,000 parameters is 3e9 entries, which exceeds the int maximum and is rejected.
    if (count > intMax || count * start.size() > intMax)
        throw InvalidArgument("Improper input: too many data points for the minimiser.");
    if (!allFinite(start))
        throw InvalidArgument("Improper input: the starting values must be finite numbers.");

    int m = static_cast<int>(count);
    int n = static_cast<int>(start.size());
    // The arrays of one value per data point are written before they are read
    // (the residuals here, the rest by lmdif): they are not cleared first,
    // which for large data costs a pass over megabytes.
    const std::unique_ptr<double[]> fvecStore(new double[count]);
    const std::span<double> fvec(fvecStore.get(), count);
    // The start is evaluated here, so that non-finite residuals there are reported as
    // InvalidArgument rather than as a minimiser failure.
    residuals(start, fvec);
    if (!allFinite(fvec))
        throw InvalidArgument("The model's residuals are not finite numbers at the starting values.");

    const std::unique_ptr<double[]> fjac(new double[count * start.size()]), wa4(new double[count]);
    std::vector<double> diag(start.size()), qtf(start.size());
    std::vector<double> wa1(start.size()), wa2(start.size()), wa3(start.size());
    std::vector<int> ipvt(start.size());
    double ftol = settings.ftol, xtol = settings.xtol, gtol = settings.gtol;
    double epsfcn = settings.epsfcn, factor = settings.factor;
    int maxfev = settings.maxfev;
    // mode 1 lets lmdif choose the variable scaling in diag, nprint 0 turns off progress calls,
    // and ldfjac = m because fjac is column-major m × n.
    int mode = 1, nprint = 0, info = 0, nfev = 0, ldfjac = m;

    CallContext ctx{&residuals, nullptr};
    {
        ContextGuard guard(&ctx);
        // `start` goes in as the initial guess and comes back holding the final parameters; fvec
        // comes back holding the residuals at those parameters.
        lmdif_(residualCallback, &m, &n, start.data(), fvec.data(), &ftol, &xtol, &gtol, &maxfev, &epsfcn,
               diag.data(), &mode, &factor, &nprint, &info, &nfev, fjac.get(), &ldfjac, ipvt.data(), qtf.data(),
               wa1.data(), wa2.data(), wa3.data(), wa4.get());
    }
    // A caught exception takes precedence, because the info code then only reflects the forced
    // stop.
    if (ctx.error)
        std::rethrow_exception(ctx.error);
    // info 0 is lmdif's code for improper input.
    if (info == 0)
        throw InvalidArgument("Improper input: the minimiser refused its settings.");
    // Codes 1 to 4 mean convergence; every other value goes through stopReason, and unlisted
    // values get its generic message.
    if (info < 1 || info > 4)
        throw MinimizerError(stopReason(info, settings));
    // Convergence alone is not accepted: the final parameters and residuals must also be finite.
    if (!allFinite(start) || !allFinite(fvec))
        throw MinimizerError("the model gave values that are not finite numbers.");
    return start;
}

} // namespace fitcore
