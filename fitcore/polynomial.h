#pragma once
// Dense polynomial numerics behind LinearFit: least squares on the
// column-scaled Vandermonde matrix and roots as companion-matrix eigenvalues
// (LAPACK dgeev). Coefficients are always highest power first.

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

// Least-squares polynomial of `degree` through (xs, ys). With `constant` the
// constant term is fixed to it and only x^degree .. x^1 are fitted to
// ys - constant, which is the least-squares fit under that constraint.
// Columns are scaled to unit 2-norm, the cutoff for small singular values is
// len(xs)·ε. Data that determine every coefficient are solved by a
// Householder QR in extended precision; otherwise the minimum-norm solution
// (LAPACK dgelsd, double precision) is returned with the warning "Polyfit may
// be poorly conditioned". Throws InvalidArgument for empty or non-finite
// input.
PolyLeastSquares polyLeastSquares(const std::vector<double> &xs, const std::vector<double> &ys, int degree,
                                  std::optional<double> constant = std::nullopt);

// All complex roots of the polynomial, as the eigenvalues of its companion
// matrix. Leading zero coefficients are dropped, trailing zeros become zero
// roots; a constant has no roots.
std::vector<std::complex<double>> polyRoots(const std::vector<double> &coeffs);

} // namespace fitcore
