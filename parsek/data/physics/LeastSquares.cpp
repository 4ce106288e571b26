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

bool cramerSolve(const FitSystem& system, int m, std::array<float, 6>& coefficients)
{
    coefficients.fill(0.0f);
    FitMatrix copy = system.s;
    const float d = DETERM(copy, m);
    if (d == 0.0f)
        return false;
    for (int i = 1; i <= m - 1 && i <= 6; ++i) {
        FitMatrix col;
        CRAMCOL(system, i, col, m);
        coefficients[static_cast<std::size_t>(i - 1)] = DETERM(col, m) / d;
    }
    return true;
}

} // namespace parsek
