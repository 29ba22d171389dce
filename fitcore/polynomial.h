#pragma once
// Dense polynomial numerics behind LinearFit: least squares on a scaled
// Vandermonde matrix (LAPACK dgelsd) and roots as companion-matrix
// eigenvalues (LAPACK dgeev). Coefficients are always highest power first.

#include <complex>
#include <optional>
#include <vector>

namespace fitcore {

// Horner evaluation, highest power first; 0.0 for no coefficients.
double polyEval(const std::vector<double> &coeffs, double x);

struct PolyLeastSquares
{
    std::vector<double> coeffs; // highest power first, degree + 1 values
    int rank = 0;               // numerical rank of the scaled design matrix
    int columns = 0;            // number of fitted columns
};

// Minimum-norm least-squares polynomial of `degree` through (xs, ys).
// With `constant` the constant term is fixed to it and only x^degree .. x^1
// are fitted to ys - constant, which is the least-squares fit under that
// constraint. Columns are scaled to unit 2-norm, the cutoff for small
// singular values is len(xs)·ε. Throws InvalidArgument for empty or
// non-finite input; warns "Polyfit may be poorly conditioned" when the
// rank falls short of the number of fitted columns.
PolyLeastSquares polyLeastSquares(const std::vector<double> &xs, const std::vector<double> &ys, int degree,
                                  std::optional<double> constant = std::nullopt);

// All complex roots of the polynomial, as the eigenvalues of its companion
// matrix. Leading zero coefficients are dropped, trailing zeros become zero
// roots; a constant has no roots.
std::vector<std::complex<double>> polyRoots(const std::vector<double> &coeffs);

} // namespace fitcore
