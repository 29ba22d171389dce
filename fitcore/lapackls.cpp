/*
 * Wraps LAPACK dgelsd in two calls. The first, with lwork = -1, only reports the double and
 * integer workspace sizes. The second solves with buffers of those sizes. `a` is overwritten, `b`
 * receives the solution, and the rank and singular values come back in the result.
 */
#include "lapackls.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "errors.h"
#include "numtext.h"

extern "C" {
// LAPACK (Fortran calling convention: every argument by pointer).
void dgelsd_(const int *m, const int *n, const int *nrhs, double *a, const int *lda, double *b, const int *ldb,
             double *s, const double *rcond, int *rank, double *work, const int *lwork, int *iwork, int *info);
}

namespace fitcore {

LapackLeastSquares lapackLeastSquares(int m, int n, std::vector<double> &a, std::vector<double> &b, double rcond)
{
    const int nrhs = 1;
    const int lda = m;
    const int ldb = std::max(m, n);
    LapackLeastSquares result;
    result.singularValues.resize(static_cast<std::size_t>(std::min(m, n)));
    int info = 0;
    // With lwork = -1, dgelsd solves nothing and writes the workspace sizes it needs into workSize
    // and iworkSize.
    int lwork = -1;
    double workSize = 0.0;
    int iworkSize = 0;
    dgelsd_(&m, &n, &nrhs, a.data(), &lda, b.data(), &ldb, result.singularValues.data(), &rcond, &result.rank,
            &workSize, &lwork, &iworkSize, &info);
    if (info != 0)
        throw Error("Linear least squares: workspace query failed (info " +
                    numberText(static_cast<std::int64_t>(info)) + ").");
    // The size arrives as a double; the added 1 covers any fraction lost when it is converted to
    // int.
    lwork = static_cast<int>(workSize) + 1;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    // Taking the maximum with 1 gives a non-empty buffer even when the query reports 0.
    std::vector<int> iwork(static_cast<std::size_t>(std::max(iworkSize, 1)));
    dgelsd_(&m, &n, &nrhs, a.data(), &lda, b.data(), &ldb, result.singularValues.data(), &rcond, &result.rank,
            work.data(), &lwork, iwork.data(), &info);
    if (info > 0)
        throw Error("SVD did not converge in linear least squares.");
    if (info < 0)
        throw Error("Linear least squares: invalid argument " + numberText(static_cast<std::int64_t>(-info)) + ".");
    return result;
}

} // namespace fitcore
