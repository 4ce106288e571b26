/*
 * Turns a table of wall layers into three series of hourly heat-flux terms for a triangular
 * temperature pulse. Each layer becomes a speed factor pair, and the product of the layer matrices
 * is written out as sums of sines and cosines in an Expansion. A walk along beta brackets the sign
 * changes of one of those sums, refines them to roots and stores a residue per root. The main
 * routine then adds a polynomial part and the residues term by term until the series settles. The
 * order is fixed, since the walk needs the finished expansion and the terms need the roots in
 * ascending order.
 */
#include "data/physics/ConductionRF.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace parsek {
namespace {

// Sums of many terms of mixed size: each term goes to a bin by magnitude
// and the bins are added at the end, largest bin first, then the others
// from the smallest.
class BinnedSum
{
public:
    void clear() { bins_.fill(0.0); } // RFBINCLR
    void add(double v) // RFBINADD
    {
        const double a = std::fabs(v);
        // Limits belong to the lower bin, so 1000 goes to bin 1. A NaN fails all four comparisons,
        // lands in the last bin and so still shows in the total.
        const int k = a <= 1.0 ? 0 : a <= 1e3 ? 1 : a <= 1e6 ? 2 : a <= 1e9 ? 3 : 4;
        bins_[static_cast<std::size_t>(k)] += v;
    }
    double total() const // RFBINSUM
    {
        double s = bins_[4];
        for (std::size_t k = 0; k < 4; ++k)
            s += bins_[k];
        return s;
    }

private:
    std::array<double, 5> bins_{};
};

// The wall's matrix elements, with one entry per sign combination in each vector. At s = i beta, p
// and t weight cosines and q weights sines of beta x om. Entry 0 has all signs positive, so om[0]
// is the largest frequency; others can be negative.
struct Expansion
{
    std::vector<double> om, p, q, t;
    double rt = 0.0; // total resistance
    double sp = 0.0, st = 0.0, sq = 0.0;

    // RFSINSUM over the Q coefficients: the transfer element times beta.
    double b(double beta) const
    {
        BinnedSum s;
        for (std::size_t m = 0; m < om.size(); ++m)
            s.add(q[m] * std::sin(beta * om[m]));
        return s.total();
    }
    // Derivative of b with respect to beta. It serves as the Newton slope and also as the sign
    // that tells whether a root was skipped.
    double db(double beta) const
    {
        BinnedSum s;
        for (std::size_t m = 0; m < om.size(); ++m)
            s.add(q[m] * om[m] * std::cos(beta * om[m]));
        return s.total();
    }
    double cosSum(const std::vector<double>& c, double beta) const
    {
        BinnedSum s;
        for (std::size_t m = 0; m < om.size(); ++m)
            s.add(c[m] * std::cos(beta * om[m]));
        return s.total();
    }
};

// Halves the bracket [lo, hi] (flo = B(lo), the ends differing in sign)
// until it is no wider than the width.
void halveBracket(const Expansion& ex, double& lo, double& hi, double& flo, double width)
{
    for (int i = 0; i < 200 && hi - lo > width; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double fm = ex.b(mid);
        // Keeps the sign change between lo and hi, which is why flo must be B(lo) on entry. Zero
        // counts as positive here.
        if ((fm < 0.0) == (flo < 0.0)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
        }
    }
}

struct Root
{
    // e is beta squared, the decay rate per hour; rx, ry and rz are the root's residues for the X,
    // Y and Z series.
    double e = 0.0, rx = 0.0, ry = 0.0, rz = 0.0;
};

// RFNEWTON: refines a root inside the bracket [lo, hi] whose ends differ in
// sign; falls back to bisection when a Newton step leaves the bracket.
double refineRoot(const Expansion& ex, double lo, double hi)
{
    double flo = ex.b(lo);
    double beta = 0.5 * (lo + hi);
    for (int i = 0; i < 21; ++i) {
        const double d = ex.db(beta);
        if (d == 0.0)
            break;
        const double corr = ex.b(beta) / d;
        const double next = beta - corr;
        // Written as a negation so that a NaN step also leaves the loop. Newton never narrows lo
        // and hi, so the bisection below still starts from a valid bracket.
        if (!(next > lo && next < hi))
            break;
        beta = next;
        if (std::fabs(corr) <= 1e-10)
            return beta;
    }
    // Bisection to the end of the double range of the bracket.
    halveBracket(ex, lo, hi, flo, 1e-13 * std::max(1.0, hi));
    return 0.5 * (lo + hi);
}

// RFROOTS: walks upward from the first-root estimate, brackets each sign
// change, and checks that the slopes at consecutive roots alternate.
std::vector<Root> findRoots(const Expansion& ex, bool& tooMany)
{
    tooMany = false;
    std::vector<Root> roots;
    // A root at beta = 6 decays by exp(-36), about 2e-16, in the first hour, so higher roots would
    // add practically nothing to the terms.
    constexpr double kUpper = 6.0;
    // A quarter of the half period of the fastest sine. With om[0] = 2 the step is 0.393 and the
    // least step 0.0087.
    const double h0 = std::numbers::pi / (4.0 * ex.om[0]);
    const double hmin = h0 / 45.0;
    double h = h0;
    // Zero of the first two series terms of B. For a single layer rt / sq is 6 / w^2, so the start
    // is 2.449 / w, below the true root pi / w. B is positive just above 0, so a value at or below
    // 0 here means a root was passed.
    double start = std::sqrt(ex.rt / ex.sq);
    // A start beyond the first root would lose it: start low instead.
    if (!(start > 0.0) || !std::isfinite(start) || ex.b(start) <= 0.0)
        start = hmin;
    double lastSlope = 0.0;
    double prevRoot = 0.0;

    // Accepts the root in [lo, hi]; false when its slope shows a skipped root.
    auto accept = [&](double lo, double hi, double& at) {
        const double beta = refineRoot(ex, lo, hi);
        const double d = ex.db(beta);
        // B leaves 0 upward, so it must fall through its first root, and the slopes then
        // alternate. Two equal signs in a row mean a root between them was missed.
        const bool alternates = roots.empty() ? d < 0.0 : (d < 0.0) != (lastSlope < 0.0);
        at = beta;
        // At the least step the root is taken regardless, otherwise the walk would retry the same
        // stretch forever.
        if (!alternates && h > hmin)
            return false;
        Root r;
        r.e = beta * beta;
        const double g = -2.0 / (r.e * d);
        r.rx = g * ex.cosSum(ex.t, beta);
        r.ry = g;
        r.rz = g * ex.cosSum(ex.p, beta);
        roots.push_back(r);
        lastSlope = d;
        prevRoot = beta;
        return true;
    };

    double b = start;
    double fb = ex.b(b);
    while (b <= kUpper) {
        if (roots.size() > static_cast<std::size_t>(kMaxResponseRoots)) {
            tooMany = true;
            break;
        }
        const double bn = b + h;
        const double fn = ex.b(bn);
        // The points where a sign change lies, in order: one step, or the
        // fine scan of a near-touching minimum of |B|.
        std::vector<std::pair<double, double>> brackets;
        // The test for fn == 0 catches a positive fb followed by an exact zero, which the sign
        // comparison does not see as a change.
        if ((fb < 0.0) != (fn < 0.0) || fn == 0.0) {
            brackets.emplace_back(b, bn);
        } else if (fb != 0.0) {
            const double fnn = ex.b(bn + h);
            const double r = fn / fb;
            const double r2 = fnn / fn;
            // |B| falls and then rises without changing sign, and at least one change is by more
            // than a factor of two. Values 1.0, 0.3, 0.4 give ratios 0.3 and 1.33 and start the
            // scan, because two close roots may hide in the dip.
            if (r <= 1.0 && 1.0 <= r2 && (r < 0.5 || r2 > 2.0)) {
                double a = b, fa = fb;
                // The extra half step keeps the last point in the scan despite rounding.
                for (double x = b + hmin; x <= bn + h + 0.5 * hmin; x += hmin) {
                    const double fx = ex.b(x);
                    if ((fa < 0.0) != (fx < 0.0))
                        brackets.emplace_back(a, x);
                    a = x;
                    fa = fx;
                }
            }
        }
        bool skipped = false;
        double resume = bn;
        for (auto [lo, hi] : brackets) {
            // Halve the bracket down to the least step before refining.
            double flo = ex.b(lo);
            halveBracket(ex, lo, hi, flo, hmin);
            double at = 0.0;
            if (!accept(lo, hi, at)) {
                skipped = true;
                break;
            }
            resume = std::max(resume, at + hmin);
        }
        if (skipped) {
            // Goes back to just past the last accepted root with half the step. The smaller step
            // stays in force for the rest of the walk, and roots already stored are kept.
            h = std::max(0.5 * h, hmin);
            b = roots.empty() ? start : prevRoot + hmin;
            fb = ex.b(b);
            continue;
        }
        // Resumes beyond the last root, so that its sign change is not bracketed twice; after a
        // fine scan that root may lie past bn.
        if (!brackets.empty() && !roots.empty())
            resume = std::max(bn, prevRoot + hmin);
        b = resume;
        fb = ex.b(b);
    }
    if (roots.size() > static_cast<std::size_t>(kMaxResponseRoots)) {
        tooMany = true;
        roots.resize(kMaxResponseRoots);
    }
    return roots;
}

} // namespace

RfOutcome computeResponseFactors(LayerTable& table, const RfOptions& options, ResponseFactors& out)
{
    out = ResponseFactors{};
    // The check comes before the write because rows holds 10 entries. Ten layers pass without a
    // film, but not with one.
    if (table.film > 0.0f) {
        if (table.count + 1 > kMaxLayers)
            return RfOutcome::TooManyLayers;
        table.rows[static_cast<std::size_t>(table.count)] = LayerRow{0.0f, 0.0f, 0.0f, 0.0f, table.film};
        table.count += 1;
    }
    const int nl = std::clamp(table.count, 0, kMaxLayers);
    if (nl == 0)
        return RfOutcome::NoRoot;

    // Layer factors: w / kappa is the layer's resistance, w x kappa its capacity.
    std::array<double, kMaxLayers> w{}, kappa{};
    double rt = 0.0;
    for (int i = 0; i < nl; ++i) {
        const LayerRow& row = table.rows[static_cast<std::size_t>(i)];
        if (row.density == 0.0f) {
            const double r = std::max<double>(row.resistance, 1e-12);
            // A massless layer gets a token capacity of 1e-6 so that it fits the same formulas.
            // For r = 4, w = 0.002 and kappa = 0.0005, and w / kappa gives back 4.
            w[i] = 0.001 * std::sqrt(r);
            kappa[i] = 0.001 / std::sqrt(r);
        } else {
            double v = std::sqrt(double(row.conductivity) / (double(row.density) * double(row.specificHeat)));
            if (options.metric)
                v *= 60.0;
            w[i] = row.thickness / v;
            kappa[i] = row.conductivity / v;
        }
        rt += row.conductivity > 0.0f ? double(row.thickness) / row.conductivity : double(row.resistance);
    }
    if (!(rt > 0.0) || !std::isfinite(rt))
        return RfOutcome::NoRoot;
    // The negated test also rejects NaN. One layer of zero thickness gives w = 0 and ends the
    // whole computation with NoRoot.
    for (int i = 0; i < nl; ++i)
        if (!(w[i] > 0.0 && kappa[i] > 0.0 && std::isfinite(w[i]) && std::isfinite(kappa[i])))
            return RfOutcome::NoRoot;

    // One exponential per sign combination of layers 2..NL.
    Expansion ex;
    ex.rt = rt;
    const int combos = 1 << (nl - 1);
    ex.om.resize(combos);
    ex.p.resize(combos);
    ex.q.resize(combos);
    ex.t.resize(combos);
    BinnedSum sp, st, sq;
    for (int m = 0; m < combos; ++m) {
        double om = w[0], p = 1.0, q = 1.0 / kappa[0], r = kappa[0], t = 1.0;
        for (int i = 1; i < nl; ++i) {
            // Bit i - 1 of m sets the sign of layer index i. With three layers, m = 1 gives om =
            // w[0] - w[1] + w[2].
            const double s = ((m >> (i - 1)) & 1) ? -1.0 : 1.0;
            const double wi = s * w[i], ki = s * kappa[i];
            om += wi;
            // One matrix multiplication in terms of cosh and sinh products. All four new values
            // need the old ones, hence the temporaries; the factor of one half per product is
            // collected in the division by combos.
            const double np = p + q * ki, nq = q + p / ki, nr = r + t * ki, nt = t + r / ki;
            p = np;
            q = nq;
            r = nr;
            t = nt;
        }
        const auto k = static_cast<std::size_t>(m);
        ex.om[k] = om;
        ex.p[k] = p / combos;
        ex.q[k] = q / combos;
        ex.t[k] = t / combos;
        sp.add(ex.p[k] * om * om);
        st.add(ex.t[k] * om * om);
        sq.add(ex.q[k] * om * om * om);
    }
    ex.sp = sp.total();
    ex.st = st.total();
    ex.sq = sq.total() / 6.0;
    if (!(ex.sq > 0.0))
        return RfOutcome::NoRoot;

    bool tooMany = false;
    const std::vector<Root> roots = findRoots(ex, tooMany);
    if (roots.empty())
        return RfOutcome::NoRoot;
    for (const Root& r : roots)
        out.roots.push_back(r.e);

    const double rt2 = rt * rt;
    // Constant part of the wall's response to a temperature ramp, from the s^2 coefficients of the
    // matrix elements. The ramp response at hour t is t / rt plus this constant plus the decaying
    // residues.
    const double cx = (rt * ex.st * 0.5 - ex.sq) / rt2;
    const double cy = -ex.sq / rt2;
    const double cz = (rt * ex.sp * 0.5 - ex.sq) / rt2;
    const double cr = std::exp(-roots.front().e);
    out.commonRatio = static_cast<float>(cr);

    const double tol = options.tolerance;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    int j = 1;
    bool settled = false;
    for (; j <= kMaxResponseTerms; ++j) {
        const int t = j - 1;
        double x = 0.0, y = 0.0, z = 0.0;
        // A triangular pulse is the second difference of ramps, so term 1 is the ramp at hour 1
        // and term 2 is ramp(2) - 2 ramp(1), whose linear parts cancel to -cx. From term 3 on the
        // polynomial part vanishes entirely.
        if (j == 1) {
            x = 1.0 / rt + cx;
            y = 1.0 / rt + cy;
            z = 1.0 / rt + cz;
        } else if (j == 2) {
            x = -cx;
            y = -cy;
            z = -cz;
        }
        for (const Root& r : roots) {
            // The roots ascend, so once one has decayed below exp(-30), about 1e-13, the later
            // ones are smaller still.
            if (t * r.e > 30.0)
                break;
            const double e = std::exp(-r.e);
            const double f = j == 1 ? e : j == 2 ? e * e - 2.0 * e : std::exp(-t * r.e) * (1.0 / e + e - 2.0);
            x += f * r.rx;
            y += f * r.ry;
            z += f * r.rz;
        }
        const auto k = static_cast<std::size_t>(j - 1);
        out.x[k] = static_cast<float>(x);
        out.y[k] = static_cast<float>(y);
        out.z[k] = static_cast<float>(z);
        sx += x;
        sy += y;
        sz += z;
        if (j < 3)
            continue;
        // One-sided tests: X and Z are expected to approach zero from below and Y from above.
        if (x > -tol && y < tol && z > -tol) {
            settled = true;
            break;
        }
        const double x1 = out.x[k - 1], x2 = out.x[k - 2];
        const double y1 = out.y[k - 1], y2 = out.y[k - 2];
        const double z1 = out.z[k - 1], z2 = out.z[k - 2];
        const double xs = out.x[k], ys = out.y[k], zs = out.z[k];
        auto ratioOff = [cr](double now, double before) {
            // Within 0.5 percent of the common ratio: for cr = 0.6 the quotient must lie between
            // 0.597 and 0.603. A zero predecessor counts as off and avoids the division.
            return before == 0.0 || std::fabs(now / before - cr) / cr >= 0.005;
        };
        // Goes on while a series moves away from zero, its steps grow, or its decay is off the
        // common ratio. The stored REAL values are compared, not the doubles.
        const bool goOn = x1 - xs > 0.0 || y1 - ys < 0.0 || z1 - zs > 0.0 || x1 - xs < x2 - x1 || y2 - y1 < y1 - ys ||
            z1 - zs < z2 - z1 || ratioOff(xs, x1) || ratioOff(ys, y1) || ratioOff(zs, z1);
        if (!goOn && options.stopAtCommonRatio) {
            settled = true;
            break;
        }
    }
    // An unsettled series reports 101, although 100 entries are filled.
    out.terms = settled ? j : kMaxResponseTerms + 1;
    out.uValue = static_cast<float>(1.0 / rt);
    // The sums cover the computed terms, so after a stop at the common ratio they leave out the
    // tail.
    out.sumX = static_cast<float>(sx);
    out.sumY = static_cast<float>(sy);
    out.sumZ = static_cast<float>(sz);
    // Results are already filled in here, so the caller can still use them after either of these
    // two outcomes.
    if (tooMany)
        return RfOutcome::TooManyRoots;
    if (out.terms >= kMaxResponseTerms)
        return RfOutcome::NotSettled;
    return RfOutcome::Done;
}

} // namespace parsek
