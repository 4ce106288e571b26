/*
 * Provides the inner product on which the other routines rest, a matrix product, a linear solver
 * and an in-place inverse. LUSOLVE and MATLU both factor with row exchanges but differ in layout:
 * LUSOLVE puts the unit diagonal on the upper factor and reduces the right-hand sides as it goes,
 * while MATLU puts it on the lower factor and records the pivot rows. All working storage comes
 * from the caller, and the matrices passed to both are overwritten.
 */
#include "data/physics/MatrixLU.h"

#include <cmath>
#include <utility>

namespace parsek {

namespace {

// 1-based element access of a column-major matrix.
struct Mat
{
    float* p;
    int ld;
    float& operator()(int i, int j) const { return p[static_cast<std::ptrdiff_t>(j - 1) * ld + (i - 1)]; }
};

} // namespace

double DOTPROD(int n, const float* x, int incx, const float* y, int incy)
{
    double s = 0.0;
    for (int k = 0; k < n; ++k)
        s += static_cast<double>(x[static_cast<std::ptrdiff_t>(k) * incx]) *
            static_cast<double>(y[static_cast<std::ptrdiff_t>(k) * incy]);
    return s;
}

// C is written while A and B are still being read, so it must not overlap either of them.
void MATMUL(int m, int k, int n, const float* a, int lda, const float* b, int ldb, float* c, int ldc)
{
    const Mat C{c, ldc};
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= m; ++i)
            C(i, j) = static_cast<float>(DOTPROD(k, a + (i - 1), lda, b + static_cast<std::ptrdiff_t>(j - 1) * ldb, 1));
}

float LUSOLVE(int n, int nrhs, int ld, float* a, float* b)
{
    const Mat A{a, ld}, B{b, ld};
    if (n <= 0)
        return 0.0f;
    float sign = 1.0f;
    // Step j finds column j of L already complete, because the previous step updated it. For rows
    // (2, 1) and (4, 3) the rows are exchanged, U(1, 2) = 3 / 4, L(2, 2) = 1 - 2 * 0.75 = -0.5,
    // and the determinant is -(4 * -0.5) = 2.
    for (int j = 1; j <= n; ++j) {
        if (j < n) {
            int p = j;
            for (int i = j + 1; i <= n; ++i)
                if (std::fabs(A(i, j)) > std::fabs(A(p, j)))
                    p = i;
            if (p != j) {
                for (int c = 1; c <= n; ++c)
                    std::swap(A(j, c), A(p, c));
                for (int r = 1; r <= nrhs; ++r)
                    std::swap(B(j, r), B(p, r));
                sign = -sign;
            }
        }
        if (A(j, j) == 0.0f || !std::isfinite(A(j, j)))
            return 0.0f;
        for (int c = j + 1; c <= n; ++c) {
            // U(j, c) with the unit diagonal, then column j + 1 of L.
            A(j, c) = static_cast<float>((A(j, c) - DOTPROD(j - 1, &A(j, 1), ld, &A(1, c), 1)) / A(j, j));
            // This needs U(j, j + 1), which the line above produces in the first pass of the loop,
            // so the two statements cannot change places.
            A(c, j + 1) = static_cast<float>(A(c, j + 1) - DOTPROD(j, &A(c, 1), ld, &A(1, j + 1), 1));
        }
        // Forward substitution runs along with the factorisation, using row j of L as soon as it
        // is final.
        for (int r = 1; r <= nrhs; ++r)
            B(j, r) = static_cast<float>((B(j, r) - DOTPROD(j - 1, &A(j, 1), ld, &B(1, r), 1)) / A(j, j));
    }
    double det = sign * static_cast<double>(A(1, 1));
    if (std::fabs(det) > kSingularDeterminant)
        for (int j = 2; j <= n; ++j)
            det *= A(j, j);
    if (!std::isfinite(det))
        return 0.0f;
    // Back substitution needs no division, as the upper factor has a unit diagonal.
    if (std::fabs(det) > kSingularDeterminant)
        for (int r = 1; r <= nrhs; ++r)
            for (int i = n - 1; i >= 1; --i)
                B(i, r) = static_cast<float>(B(i, r) - DOTPROD(n - i, &A(i, i + 1), ld, &B(i + 1, r), 1));
    return static_cast<float>(det);
}

void MATLU(float* a, int lda, int n, float* v, float* d)
{
    const Mat A{a, lda};
    if (n <= 0) {
        d[0] = 0.0f;
        return;
    }
    if (n == 1) {
        d[0] = A(1, 1);
        if (A(1, 1) != 0.0f)
            A(1, 1) = 1.0f / A(1, 1);
        return;
    }
    // Factorisation: unit lower factor below the diagonal, upper factor on
    // and above it; v(k) the row chosen as pivot of column k.
    int swaps = 0;
    for (int j = 1; j <= n; ++j) {
        int p = j;
        for (int i = j; i <= n; ++i) {
            // From index j on, v holds the candidate pivots of this column; the entries before it
            // already hold pivot row numbers.
            v[i - 1] = static_cast<float>(A(i, j) - DOTPROD(j - 1, &A(i, 1), lda, &A(1, j), 1));
            if (std::fabs(v[i - 1]) > std::fabs(v[p - 1]))
                p = i;
        }
        if (v[p - 1] == 0.0f || !std::isfinite(v[p - 1])) {
            d[0] = 0.0f;
            return;
        }
        if (p != j) {
            std::swap(v[j - 1], v[p - 1]);
            for (int c = 1; c <= n; ++c)
                std::swap(A(j, c), A(p, c));
            ++swaps;
        }
        const float u = v[j - 1];
        A(j, j) = u;
        // The pivot value was saved in u first, since this slot now takes the row number needed
        // for the final column exchanges.
        v[j - 1] = static_cast<float>(p);
        for (int i = j + 1; i <= n; ++i) {
            A(i, j) = v[i - 1] / u;
            A(j, i) = static_cast<float>(A(j, i) - DOTPROD(j - 1, &A(j, 1), lda, &A(1, i), 1));
        }
    }

    // Determinant as mantissa and decimal exponent, kept in [0.1, 1).
    double m = 1.0;
    int e = 0;
    // Rescaling after each factor keeps a long product from overflowing. A determinant of 250 ends
    // as m = 0.25 and e = 3.
    for (int j = 1; j <= n; ++j) {
        m *= A(j, j);
        while (std::fabs(m) >= 1.0) {
            m *= 0.1;
            ++e;
        }
        while (m != 0.0 && std::fabs(m) < 0.1) {
            m *= 10.0;
            --e;
        }
    }
    if (swaps % 2 == 1)
        m = -m;

    // Inverse of the unit lower factor, column by column.
    for (int j = 2; j <= n; ++j)
        for (int i = j; i <= n; ++i) {
            // Columns from j on still hold the original factor, while the elements above row i in
            // column j - 1 are already inverted. Going left to right and downward preserves both
            // conditions.
            double s = A(i, j - 1);
            for (int k = j; k < i; ++k)
                s += static_cast<double>(A(i, k)) * A(k, j - 1);
            A(i, j - 1) = static_cast<float>(-s);
        }

    // Inverse of the upper factor times the lower inverse, rows from the
    // bottom; the right part of a row is staged in d while the row's upper
    // factor is still needed.
    A(n, n) = 1.0f / A(n, n);
    for (int c = 1; c < n; ++c)
        A(n, c) *= A(n, n);
    // Each row solves U X = inverse of L, using the finished rows below. That lower inverse is
    // stored left of the diagonal, is 1 on it and 0 to the right, which gives the three cases.
    // Staging uses d[1] onward only.
    for (int k = n - 1; k >= 1; --k) {
        const double r = 1.0 / A(k, k);
        const int below = n - k;
        for (int c = 1; c < k; ++c)
            A(k, c) = static_cast<float>((A(k, c) - DOTPROD(below, &A(k, k + 1), lda, &A(k + 1, c), 1)) * r);
        for (int c = k + 1; c <= n; ++c)
            d[c - 1] = static_cast<float>(-DOTPROD(below, &A(k, k + 1), lda, &A(k + 1, c), 1) * r);
        A(k, k) = static_cast<float>((1.0 - DOTPROD(below, &A(k, k + 1), lda, &A(k + 1, k), 1)) * r);
        for (int c = k + 1; c <= n; ++c)
            A(k, c) = d[c - 1];
    }

    // Undo the row interchanges as column interchanges.
    for (int k = n - 1; k >= 1; --k) {
        // The exchanges are undone in reverse order of their making. Column n had no other row to
        // choose, so the loop starts at n - 1.
        const int p = static_cast<int>(v[k - 1]);
        if (p != k)
            for (int i = 1; i <= n; ++i)
                std::swap(A(i, k), A(i, p));
    }

    // Testing the exponent first keeps the conversion within float range: 3e-40 has m = 0.3 and e
    // = -39, and comes out as 0.
    if (m == 0.0 || e <= -36)
        d[0] = 0.0f;
    else if (e >= 36)
        d[0] = m < 0.0 ? -1.0e36f : 1.0e36f;
    else
        d[0] = static_cast<float>(m * std::pow(10.0, e));
}

} // namespace parsek
