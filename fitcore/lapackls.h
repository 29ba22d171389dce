#pragma once
// Minimum-norm linear least squares through LAPACK dgelsd (SVD based), with
// the numerical rank and the singular values it decides by.

#include <vector>

namespace fitcore {

struct LapackLeastSquares
{
    int rank = 0;
    std::vector<double> singularValues; // descending, min(m, n) values
};

// Solves the column-major m × n system `a`·x ≈ b in the least-squares sense;
// b holds max(m, n) values and receives x in its first n. Singular values
// below rcond times the largest count as zero. Throws Error when LAPACK
// fails.
LapackLeastSquares lapackLeastSquares(int m, int n, std::vector<double> &a, std::vector<double> &b, double rcond);

} // namespace fitcore
