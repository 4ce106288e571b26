// The small dense systems of a constrained least-squares fit (at most 7 x 7),
// solved by Cramer's rule with determinants by elimination.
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
// Solves for the first m - 1 components by Cramer's rule (the others and
// all of them when singular are 0). Returns false when the system is
// singular.
bool cramerSolve(const FitSystem& system, int m, std::array<float, 6>& coefficients);

} // namespace parsek
