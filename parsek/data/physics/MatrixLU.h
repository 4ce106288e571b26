// Small dense linear algebra on REAL (single-precision) matrices stored by
// columns with a leading dimension, used by the custom weighting factors:
// inner products, matrix products, the solution of a linear system with its
// determinant, and matrix inversion in place with its determinant. Sums are
// accumulated in double precision and stored back as REAL.
//
// Element (i, j) of a matrix with leading dimension ld (i, j from 1) is
// a[(j - 1) * ld + (i - 1)].
#pragma once

#include <cstdint>

namespace parsek {

// Sum over k = 1..n of x(1 + (k - 1) incx) * y(1 + (k - 1) incy); 0 for n <= 0.
// Strides are not negative (every caller walks forward).
double DOTPROD(int n, const float* x, int incx, const float* y, int incy);

// C = A B with A m x k, B k x n, C m x n; C is all zeros for k = 0.
void MATMUL(int m, int k, int n, const float* a, int lda, const float* b, int ldb, float* c, int ldc);

// Solves A X = B for nrhs right-hand sides by a Crout factorisation with row
// pivoting. On return B holds X, A its factors; the result is det(A). When a
// pivot is exactly 0 or |det| <= 1e-12 the solve stops (B must not be used).
float LUSOLVE(int n, int nrhs, int ld, float* a, float* b);

// Threshold below which the fit and the room model treat a matrix as singular.
inline constexpr double kSingularDeterminant = 1.0e-12;

// Inverts the n x n matrix A in place (LU with partial pivoting, triangular
// inverses and their product, columns unpermuted) and stores det(A) in d[0].
// v and d are n words of work each. A singular matrix gives d[0] = 0 and A
// must not be used. The determinant has its usual sign, and magnitudes
// outside 1e-36..1e36 are clamped (0, or 1e36 with its sign).
void MATLU(float* a, int lda, int n, float* v, float* d);

} // namespace parsek
