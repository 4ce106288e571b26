/*
 * Fits a transfer function to a room's pulse response by solving one linear system: the first M -
 * 1 equations match the response hour by hour, apart from one replaced for the solar type, and the
 * last matches its whole sum. WFDECN builds and solves the system, then hands the coefficients to
 * WFQOUT, which runs the recurrence forward and counts the hours that fail.
 * normaliseAirTemperature works on an already fitted numerator, in place, with the steady-state
 * value from zoneConductance.
 */
#include "data/physics/WfFit.h"

#include "data/physics/MatrixLU.h"

#include <algorithm>
#include <cmath>

namespace parsek {

namespace {

constexpr int kFitLd = kMaxNumerator;
constexpr float kPulseTolerance = 0.001f;
constexpr int kAirSettledHour = 10;

} // namespace

WfCheck WFQOUT(int t, int nnu, int nde, int nt, const float* nu, const float* w)
{
    WfCheck out;
    nt = std::clamp(nt, 0, kResponseTerms);
    for (int k = 1; k <= nt; ++k) {
        double y = k <= nnu ? nu[k - 1] : 0.0;
        for (int j = 1; j <= nde && k - j >= 1; ++j)
            y -= static_cast<double>(w[j - 1]) * out.y[static_cast<std::size_t>(k - j - 1)];
        const float yk = static_cast<float>(y);
        out.y[static_cast<std::size_t>(k - 1)] = yk;
        if (t == kWfAirTemperature) {
            // Nothing is counted before hour 10, and a negative value does not count at any hour.
            if (k >= kAirSettledHour && yk > kPulseTolerance)
                ++out.risingOrNegativeHours;
        } else if (yk < -kPulseTolerance || (k > 1 && yk > out.y[static_cast<std::size_t>(k - 2)])) {
            ++out.risingOrNegativeHours;
        }
    }
    if (t == kWfAirTemperature) {
        double d = 1.0;
        for (int j = 0; j < nde; ++j)
            d += w[j];
        out.denominatorFailed = d <= 0.0;
    }
    return out;
}

WfFitResult WFDECN(int t, int nnu, int nde, const WfResponse& response, float* nu, float* w)
{
    WfFitResult out;
    const int n = std::clamp(response.count, 0, kResponseTerms);
    const auto R = [&](int k) {
        return k >= 1 && k <= n ? static_cast<double>(response.q[static_cast<std::size_t>(k - 1)]) : 0.0;
    };
    // The tail ratio and the whole sequence with its geometric tail (a
    // tail that does not decay adds nothing).
    const double c = n >= 2 && R(n - 1) != 0.0 ? R(n) / R(n - 1) : 0.0;
    double S = 0.0;
    for (int k = 1; k < n; ++k)
        S += R(k);
    // Terms 1, 0.5, 0.25 give c = 0.5 and S = 1.5 + 0.25 / (1 - 0.5) = 2.
    S += std::fabs(c) < 1.0 ? R(n) / (1.0 - c) : R(n);
    out.S = static_cast<float>(S);

    const int M = nnu + nde;
    if (M < 1 || M > kMaxNumerator || nde > kMaxDenominator)
        return out;
    std::array<float, kFitLd * kFitLd> A{};
    const auto a = [&](int i, int j) -> float& { return A[static_cast<std::size_t>((j - 1) * kFitLd + (i - 1))]; };
    // Row k says nu(k) minus the sum of w(i) R(k - i) equals R(k); past nnu there is no nu(k), so
    // those rows bind the denominator alone.
    for (int k = 1; k <= M - 1; ++k) {
        nu[k - 1] = static_cast<float>(R(k));
        for (int j = 1; j <= nnu; ++j)
            a(k, j) = j == k ? 1.0f : 0.0f;
        for (int i = 1; i <= nde; ++i)
            a(k, nnu + i) = static_cast<float>(-R(k - i));
    }
    if (t == kWfSolar && M == 5) {
        // The slower pole of the fitted function is the tail ratio.
        for (int j = 1; j <= 3; ++j)
            a(4, j) = 0.0f;
        // With nnu = 3 the row reads w(1) + w(2) / c = -c, so c is a root of z^2 + w(1) z + w(2).
        a(4, 4) = 1.0f;
        a(4, 5) = c != 0.0 ? static_cast<float>(1.0 / c) : INFINITY;
        nu[3] = static_cast<float>(-c);
    }
    for (int j = 1; j <= nnu; ++j)
        a(M, j) = 1.0f;
    for (int i = 1; i <= nde; ++i)
        a(M, nnu + i) = static_cast<float>(-S);
    nu[M - 1] = static_cast<float>(S);

    out.determinant = LUSOLVE(M, 1, kFitLd, A.data(), nu);
    // The negated test also catches a NaN determinant. On this return w is untouched and check
    // holds its defaults, so solved must be looked at first.
    if (!(std::fabs(out.determinant) >= kSingularDeterminant))
        return out;
    out.solved = true;
    for (int i = 1; i <= nde; ++i)
        w[i - 1] = nu[nnu + i - 1];
    out.check = WFQOUT(t, nnu, nde, n, nu, w);
    return out;
}

float zoneConductance(int n, int m, const float* nu, const float* w)
{
    double s = 0.0, d = 1.0;
    for (int j = 0; j < n; ++j)
        s += nu[j];
    for (int j = 0; j < m; ++j)
        d += w[j];
    return d != 0.0 ? static_cast<float>(s / d) : 0.0f;
}

void normaliseAirTemperature(int n, int m, float* nu, const float* w, float floorArea)
{
    const double z = zoneConductance(n, m, nu, w);
    const double flar = std::max(floorArea, 0.01f);
    if (n < 1)
        return;
    if (n == 1) {
        nu[0] = static_cast<float>((nu[0] - z) / flar);
        return;
    }
    nu[0] = static_cast<float>((nu[0] - z) / flar);
    // For nu = 2, -1, 0.2 and w = -0.4, z is 1.2 / 0.6 = 2; before the division by area the terms
    // become 0, -0.2, 0.2 and sum to zero.
    for (int j = 2; j <= n - 1; ++j)
        nu[j - 1] = static_cast<float>((nu[j - 1] - z * (j - 1 <= m ? w[j - 2] : 0.0f)) / flar);
    nu[n - 1] = static_cast<float>(nu[n - 1] / flar);
}

} // namespace parsek
