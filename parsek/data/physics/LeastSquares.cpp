/*
 * Fits one of five curve forms to a table of points while holding the curve to row 0 exactly.
 * constrainedCurveFit sums basis products over the remaining rows, borders them with the
 * constraint, and passes the system to CFITSOLVE, which divides determinants obtained through
 * CRAMCOL and DETERM. The solution is then arranged in the slot order that curveFitValue reads. No
 * state is kept between calls.
 */
#include "data/physics/LeastSquares.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace parsek {

float DETERM(FitMatrix& a, int m)
{
    m = std::clamp(m, 0, 7);
    if (m == 0)
        return 0.0f;
    std::array<std::array<double, 7>, 7> d{};
    double scale = 0.0;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) {
            d[r][c] = a[r][c];
            scale = std::max(scale, std::fabs(d[r][c]));
        }
    // The threshold scales with the largest element, so the units of the data do not decide
    // singularity. An all-zero matrix gives 0 here and still fails the strict comparisons below,
    // as does a NaN pivot.
    const double tol = 1e-14 * scale;
    double product = 1.0;
    for (int w = m - 1; w >= 1; --w) {
        int p = 0;
        for (int c = 1; c <= w; ++c)
            if (std::fabs(d[w][c]) > std::fabs(d[w][p]))
                p = c;
        if (!(std::fabs(d[w][p]) > tol))
            return 0.0f;
        if (p != w) {
            for (int r = 0; r <= w; ++r)
                std::swap(d[r][p], d[r][w]);
            // Exchanging two columns reverses the sign of the determinant.
            product = -product;
        }
        for (int r = 0; r < w; ++r)
            for (int c = 0; c < w; ++c)
                d[r][c] -= d[r][w] * d[w][c] / d[w][w];
        product *= d[w][w];
    }
    if (!(std::fabs(d[0][0]) > tol))
        return 0.0f;
    product *= d[0][0];
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c)
            a[r][c] = static_cast<float>(d[r][c]);
    return std::isfinite(product) ? static_cast<float>(product) : 0.0f;
}

void CRAMCOL(const FitSystem& system, int i, FitMatrix& out, int m)
{
    out = system.s;
    for (int r = 0; r < m; ++r)
        out[static_cast<std::size_t>(r)][static_cast<std::size_t>(i - 1)] = system.b[static_cast<std::size_t>(r)];
}

bool CFITSOLVE(const FitSystem& system, int m, std::array<float, 6>& coefficients)
{
    coefficients.fill(0.0f);
    // DETERM overwrites its argument, so it works on a copy and CRAMCOL can still start from the
    // intact system.
    FitMatrix copy = system.s;
    const float d = DETERM(copy, m);
    if (d == 0.0f)
        return true;
    // Component m is the multiplier of the constraint, not a coefficient, so it is not solved for.
    for (int i = 1; i <= m - 1 && i <= 6; ++i) {
        FitMatrix col;
        CRAMCOL(system, i, col, m);
        coefficients[static_cast<std::size_t>(i - 1)] = DETERM(col, m) / d;
    }
    return false;
}

namespace {

// The basis functions of a form at (x, y); returns their count.
int basis(int form, double x, double y, double* phi)
{
    switch (form) {
    case 1:
        phi[0] = 1, phi[1] = x;
        return 2;
    case 2:
        phi[0] = 1, phi[1] = x, phi[2] = y;
        return 3;
    case 3:
        phi[0] = 1, phi[1] = x, phi[2] = x * x;
        return 3;
    case 5:
        phi[0] = 1, phi[1] = x, phi[2] = x * x, phi[3] = x * x * x;
        return 4;
    case 4:
        phi[0] = 1, phi[1] = x, phi[2] = x * x, phi[3] = y, phi[4] = y * y, phi[5] = x * y;
        return 6;
    default:
        return 0;
    }
}

} // namespace

bool curveFitTwoVariables(int form) { return form == 2 || form == 4; }

float curveFitValue(int form, const std::array<float, 6>& c, float x, float y)
{
    if (curveFitTwoVariables(form))
        return c[0] + c[1] * x + c[2] * x * x + c[3] * y + c[4] * y * y + c[5] * x * y;
    return c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x;
}

CurveFitOutcome constrainedCurveFit(int form, int n, const PointTable& table, std::array<float, 6>& coefficients)
{
    coefficients.fill(0.0f);
    const bool two = curveFitTwoVariables(form);
    n = std::clamp(n, 0, kCurveFitPoints);
    if (n < 1 || form < 1 || form > 5)
        return CurveFitOutcome::NoFit;
    const auto& r0 = table[0];
    const double x0 = r0[0], y0 = two ? r0[1] : 0.0, z0 = two ? r0[2] : r0[1];
    double phi[6] = {}, phi0[6] = {};
    const int nb = basis(form, x0, y0, phi0);
    // The sums are kept in double and stored as REAL once complete.
    std::array<std::array<double, 7>, 7> s{};
    std::array<double, 7> b{};
    // Row 0 enters only through the constraint. With n = 1 the sums stay zero and the solve
    // reports Singular.
    for (int i = 1; i < n; ++i) {
        const auto& p = table[static_cast<std::size_t>(i)];
        double x = p[0], y = two ? p[1] : 0.0;
        const double z = two ? p[2] : p[1];
        if (two) {
            x = static_cast<float>(p[0] * 1.00001f);
            y = static_cast<float>(p[1] * 1.00001f);
        }
        basis(form, x, y, phi);
        for (int j = 0; j < nb; ++j) {
            for (int k = 0; k < nb; ++k)
                s[j][k] += phi[j] * phi[k];
            b[j] += phi[j] * z;
        }
    }
    FitSystem system;
    for (int j = 0; j < nb; ++j) {
        for (int k = 0; k < nb; ++k)
            system.s[j][k] = static_cast<float>(s[j][k]);
        // The border makes the last equation say that the curve at row 0 equals z0. A line through
        // (0, 1) with points (1, 3) and (2, 5) gives rows (2, 3, 1), (3, 5, 0), (1, 0, 0) and
        // right side 8, 13, 1, hence coefficients 1 and 2.
        system.s[j][nb] = system.s[nb][j] = static_cast<float>(phi0[j]);
        system.b[j] = static_cast<float>(b[j]);
    }
    system.s[nb][nb] = 0.0f;
    system.b[nb] = static_cast<float>(z0);
    std::array<float, 6> solution{};
    if (CFITSOLVE(system, nb + 1, solution))
        return CurveFitOutcome::Singular;
    coefficients = solution;
    // The bi-linear basis has y third, but curveFitValue reads y from the fourth slot and x
    // squared from the third.
    if (form == 2) {
        coefficients[3] = coefficients[2];
        coefficients[2] = 0.0f;
    }
    return CurveFitOutcome::Fitted;
}

} // namespace parsek
