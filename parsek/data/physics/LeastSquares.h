// The constrained least-squares fit of a curve: a polynomial of one or two
// independent values forced through a reference point by a Lagrange row, its
// small dense normal equations (at most 7 x 7) solved by Cramer's rule with
// determinants by elimination.
#pragma once

#include <array>

namespace parsek {

using FitMatrix = std::array<std::array<float, 7>, 7>;

// The normal equations of a fit with the constraint row and column.
struct FitSystem
{
    FitMatrix s{};
    std::array<float, 7> b{};
};

// Determinant of the leading m x m part, destroying the matrix; 0 when a
// pivot vanishes against the size of the matrix.
float DETERM(FitMatrix& a, int m);
// The normal matrix with column i (1-based) replaced by the right-hand side.
void CRAMCOL(const FitSystem& system, int i, FitMatrix& out, int m);
// Solves for the first m - 1 components by Cramer's rule. Returns true when
// the system is singular; the coefficients are then all 0 (as are those
// beyond m - 1 always).
bool CFITSOLVE(const FitSystem& system, int m, std::array<float, 6>& coefficients);

// The most data points of one fit.
inline constexpr int kCurveFitPoints = 20;

// Point table rows: (x, y, z) for three-value forms, (x, z, 0) for two-value
// forms; row 0 is the point the curve passes through.
using PointTable = std::array<std::array<float, 3>, kCurveFitPoints + 1>;

// Whether a fit form (1 line, 2 bi-linear, 3 quadratic, 4 bi-quadratic,
// 5 cubic) has two independent values.
bool curveFitTwoVariables(int form);

// The curve's value at (x, y) from the coefficients in the stored order
// (c1 constant, c2 x, c3 x^2, c4 y or x^3, c5 y^2, c6 x y).
float curveFitValue(int form, const std::array<float, 6>& coefficients, float x, float y);

enum class CurveFitOutcome {
    Fitted,
    Singular, // the points do not determine the curve: coefficients 0
    NoFit, // no point or no form: coefficients 0
};

// Fits form to the first n rows of the table (at most kCurveFitPoints), the
// curve passing through row 0 and fitting rows 1..n-1 by least squares. The
// coefficients come out in the stored order. The fit points of a
// two-variable form are taken at 1.00001 times their x and y, the reference
// point as it stands.
CurveFitOutcome constrainedCurveFit(int form, int n, const PointTable& table, std::array<float, 6>& coefficients);

} // namespace parsek
