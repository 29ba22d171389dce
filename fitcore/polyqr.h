#pragma once
// Polynomial least squares by a Householder QR carried out in extended
// precision, for data that determine every coefficient.

#include <optional>
#include <vector>

namespace fitcore {

// The least-squares polynomial of `degree` through (xs, ys), highest power
// first, rounded to double at the end. With `constant` only x^degree .. x^1
// (`columns` = degree) are fitted to ys − constant and the last coefficient
// is the constant; otherwise `columns` = degree + 1. No value when the
// column-scaled Vandermonde matrix has a numerical rank below `columns`
// (dgelsd on the triangular factor, whose singular values are the scaled
// matrix's, with the cutoff len(xs)·ε) or when the scaled problem leaves
// double's range: the minimum-norm solver decides those. Expects finite
// values, at least `columns` points and powers up to x^degree that do not
// overflow.
std::optional<std::vector<double>> extendedQrLeastSquares(const std::vector<double> &xs,
                                                          const std::vector<double> &ys, int degree,
                                                          std::optional<double> constant, int columns);

} // namespace fitcore
