/*
 * Turns the solar properties of glass at normal incidence into values for every angle and for
 * diffuse light. paneOpticsFromNormal recovers a refractive index and an absorption depth;
 * panePolarised takes these to an angle through fresnel and slab, and stackAt builds one or two
 * panes from the result. The GlazingTable constructors sample whole degrees once, so that at()
 * only interpolates during a simulation. Layered glazing enters the same table from its own
 * optics, and a shading coefficient is served by scaling a reference pane's table.
 */
#include "Glazing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Solar.h"

namespace zefsim::engine {
namespace {

// One slab with face reflectance r and internal transmittance tau, all
// reflections summed (Duffie & Beckman eqs. 5.3.1-5.3.3).
Optical slab(double r, double tau)
{
    Optical o;
    // Each round trip inside the glass multiplies the light by r^2 tau^2, and this sums that
    // geometric series. With r = 0.04 and no absorption, T = 0.9216 / 0.9984 = 0.923 and R =
    // 0.077.
    double denominator = 1.0 - r * r * tau * tau;
    o.transmittance = tau * (1.0 - r) * (1.0 - r) / denominator;
    o.reflectance = r + r * tau * o.transmittance;
    // Taken as the remainder, so the three parts sum to 1.
    o.absorptance = 1.0 - o.transmittance - o.reflectance;
    return o;
}

// Face reflectances of the two polarisations (Fresnel), for air into glass of index n.
void fresnel(double n, double incidence, double& rs, double& rp, double& cosRefracted)
{
    double ci = std::cos(incidence);
    // Snell's law gives the sine of the refracted angle, and the floor at zero below keeps the
    // square root real. At normal incidence both polarisations give ((n - 1) / (n + 1))^2, about
    // 0.043 for n = 1.526.
    double st = std::sin(incidence) / n;
    double ct = std::sqrt(std::max(0.0, 1.0 - st * st));
    cosRefracted = ct;
    double s = (ci - n * ct) / (ci + n * ct);
    double p = (n * ci - ct) / (n * ci + ct);
    rs = s * s;
    rp = p * p;
}

} // namespace

// The two polarisations of a pane at an angle.
void panePolarised(const PaneOptics& pane, double incidence, Optical out[2])
{
    // At grazing incidence the face reflectance reaches 1, and for glass that absorbs nothing slab
    // would divide zero by zero. Full reflection is set directly instead.
    if (incidence >= kPi / 2 - 1e-9) {
        out[0] = out[1] = Optical{0.0, 1.0, 0.0};
        return;
    }
    double rs, rp, ct;
    fresnel(pane.refractiveIndex, incidence, rs, rp, ct);
    // The slanted path is longer by 1 / cos of the refracted angle. Refraction bounds this: for n
    // = 1.526 the path is at most about 1.32 times the thickness.
    double tau = std::exp(-pane.absorptionDepth / ct);
    out[0] = slab(rs, tau);
    out[1] = slab(rp, tau);
}

namespace {

// Two identical panes, one polarisation (net radiation method, Duffie &
// Beckman eq. 5.3.5 for transmittance; the absorbed parts follow the same sums).
StackOptics twoPanes(const Optical& p)
{
    StackOptics s;
    // Sums the reflections back and forth in the gap between the panes. For T = 0.8, R = 0.1 and A
    // = 0.1 the stack transmits 0.646, reflects 0.165 and absorbs 0.108 and 0.081, which add up to
    // 1.
    double denominator = 1.0 - p.reflectance * p.reflectance;
    if (denominator <= 0) { // grazing incidence: all reflected
        s.reflectance = 1.0;
        return s;
    }
    s.transmittance = p.transmittance * p.transmittance / denominator;
    s.reflectance = p.reflectance + p.transmittance * p.transmittance * p.reflectance / denominator;
    // The outer pane absorbs from the incoming beam and again from what the inner pane sends back,
    // the inner one only from what comes through the gap.
    s.absorbed[0] = p.absorptance * (1.0 + p.transmittance * p.reflectance / denominator);
    s.absorbed[1] = p.transmittance * p.absorptance / denominator;
    return s;
}

} // namespace

PaneOptics paneOpticsFromNormal(double transmittance, double reflectance)
{
    if (!(transmittance > 0 && reflectance > 0 && transmittance + reflectance < 1.0))
        throw std::invalid_argument("glass transmittance and reflectance must be positive with a sum below 1");
    // Solve T = tau (1-r)^2 / (1 - r^2 tau^2), R = r (1 + tau T) for the face
    // reflectance r and internal transmittance tau by fixed-point iteration.
    double r = reflectance / 2;
    double tau = 1.0;
    for (int i = 0; i < 200; ++i) {
        // The first equation rearranged is a tau^2 + b tau - T = 0, of which the positive root is
        // taken. When r is so small that a vanishes, the linear form avoids a division by zero.
        double a = transmittance * r * r, b = (1.0 - r) * (1.0 - r);
        tau = a > 0 ? (-b + std::sqrt(b * b + 4.0 * a * transmittance)) / (2.0 * a) : transmittance / b;
        double next = reflectance / (1.0 + tau * transmittance);
        if (std::fabs(next - r) < 1e-15) {
            r = next;
            break;
        }
        r = next;
    }
    // Rounding may leave tau a hair above 1 for clear glass; that is accepted here and cut to 1
    // before the logarithm, so the depth is never negative.
    if (!(tau > 0 && tau <= 1.0 + 1e-12) || !(r > 0 && r < 0.5))
        throw std::invalid_argument("no uncoated glass has this transmittance and reflectance");
    PaneOptics pane;
    double sr = std::sqrt(r);
    // Inverts the normal-incidence reflectance r = ((n - 1) / (n + 1))^2. A transmittance of 0.86
    // with a reflectance of 0.08 gives r of about 0.044, an index of about 1.53 and a depth of
    // about 0.062.
    pane.refractiveIndex = (1.0 + sr) / (1.0 - sr);
    pane.absorptionDepth = -std::log(std::min(tau, 1.0));
    return pane;
}

Optical paneAt(const PaneOptics& pane, double incidence)
{
    Optical p[2];
    panePolarised(pane, incidence, p);
    return {0.5 * (p[0].transmittance + p[1].transmittance), 0.5 * (p[0].reflectance + p[1].reflectance),
        0.5 * (p[0].absorptance + p[1].absorptance)};
}

StackOptics stackAt(const PaneOptics& pane, int panes, double incidence)
{
    if (panes < 1 || panes > 2)
        throw std::invalid_argument("glazing with 1 or 2 panes only");
    Optical p[2];
    panePolarised(pane, incidence, p);
    StackOptics out;
    // Each polarisation passes through the whole stack before averaging, because the first pane
    // changes the mix that reaches the second. Averaging the panes first would give another result
    // for two panes.
    for (const Optical& one : p) {
        StackOptics s;
        if (panes == 1) {
            s.transmittance = one.transmittance;
            s.reflectance = one.reflectance;
            s.absorbed[0] = one.absorptance;
        } else {
            s = twoPanes(one);
        }
        out.transmittance += 0.5 * s.transmittance;
        out.reflectance += 0.5 * s.reflectance;
        out.absorbed[0] += 0.5 * s.absorbed[0];
        out.absorbed[1] += 0.5 * s.absorbed[1];
    }
    return out;
}

StackOptics stackDiffuse(const PaneOptics& pane, int panes)
{
    // Gauss-Legendre would do; Simpson's rule on 180 intervals is exact to
    // far below the data's precision.
    constexpr int kIntervals = 180;
    StackOptics sum;
    double h = (kPi / 2) / kIntervals;
    for (int i = 0; i <= kIntervals; ++i) {
        double theta = i * h;
        // Simpson's weights run 1, 4, 2, ..., 4, 1 and need an even number of intervals, so
        // kIntervals must stay even.
        double weight = (i == 0 || i == kIntervals) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        double w = weight * std::sin(theta) * std::cos(theta);
        StackOptics s = stackAt(pane, panes, theta);
        sum.transmittance += w * s.transmittance;
        sum.reflectance += w * s.reflectance;
        sum.absorbed[0] += w * s.absorbed[0];
        sum.absorbed[1] += w * s.absorbed[1];
    }
    // The h / 3 belongs to Simpson's rule. The integral of sin x cos over the quarter circle is
    // one half, so doubling leaves a property that does not vary with angle unchanged.
    double scale = 2.0 * h / 3.0; // x 2 for the hemisphere's normalisation
    sum.transmittance *= scale;
    sum.reflectance *= scale;
    sum.absorbed[0] *= scale;
    sum.absorbed[1] *= scale;
    return sum;
}

GlazingTable::GlazingTable(const PaneOptics& pane, int panes)
{
    for (int d = 0; d <= 90; ++d)
        table_[d] = stackAt(pane, panes, d * kDegree);
    diffuse_ = stackDiffuse(pane, panes);
}

StackOptics GlazingTable::at(double cosIncidence) const
{
    // A cosine below zero, with the beam behind the glazing, is read as 90 degrees, and one
    // rounded above 1 as normal incidence; acos would give NaN for values beyond 1.
    double degrees = std::acos(std::clamp(cosIncidence, 0.0, 1.0)) / kDegree;
    // Stopping at 89 keeps i + 1 inside the 91 entries; at 90 degrees f is then 1 and the last
    // entry comes out exactly. At 37.25 degrees a quarter of the step from 37 to 38 is added.
    int i = std::min(static_cast<int>(degrees), 89);
    double f = degrees - i;
    const StackOptics &a = table_[i], &b = table_[i + 1];
    StackOptics s;
    s.transmittance = a.transmittance + f * (b.transmittance - a.transmittance);
    s.reflectance = a.reflectance + f * (b.reflectance - a.reflectance);
    for (int k = 0; k < kMaxPanes; ++k)
        s.absorbed[k] = a.absorbed[k] + f * (b.absorbed[k] - a.absorbed[k]);
    return s;
}

namespace {
StackOptics fromLayers(const LayerStackOptics& o)
{
    StackOptics s;
    s.transmittance = o.transmittance;
    s.reflectance = o.reflectance;
    for (int k = 0; k < kMaxPanes; ++k)
        s.absorbed[k] = o.absorbed[std::size_t(k)];
    return s;
}
} // namespace

GlazingTable::GlazingTable(const LayeredGlazing& layers)
{
    for (int d = 0; d <= 90; ++d)
        table_[d] = fromLayers(layeredOpticsAt(layers, d * kDegree));
    diffuse_ = fromLayers(layeredOpticsDiffuse(layers));
    diffuseBack_ = fromLayers(layeredOpticsDiffuse(layers, true));
}

GlazingTable GlazingTable::scaledPane(double factor) const
{
    GlazingTable t = *this;
    auto scale = [factor](StackOptics& s) {
        s.transmittance *= factor;
        const double absorbed = factor * (s.absorbed[0] + s.absorbed[1]);
        // In a scaled table the two slots stand for the faces of one pane, not for two panes, so
        // both must be counted to get the pane's absorbed heat.
        s.absorbed[0] = s.absorbed[1] = 0.5 * absorbed;
        // What is no longer transmitted or absorbed is reflected: 0.86, 0.06 and 0.08 at a factor
        // of 0.5 become 0.43, 0.03 and 0.54. The floor acts once the factor takes the first two
        // past 1.
        s.reflectance = std::max(0.0, 1.0 - s.transmittance - absorbed);
    };
    for (StackOptics& s : t.table_)
        scale(s);
    scale(t.diffuse_);
    return t;
}

GlazingTable shadingCoefficientGlazing(double shadingCoefficient)
{
    // Built on the first call and kept, since filling it takes 91 angles and a further 181 for the
    // diffuse values. Each call returns its own scaled copy.
    static const GlazingTable reference(
        paneOpticsFromNormal(kReferenceGlassTransmittance, kReferenceGlassReflectance), 1);
    return reference.scaledPane(shadingCoefficient);
}

double shadingCoefficientGlassResistance(double uValue)
{
    constexpr double kThinGlass = 0.003 / 1.0; // 3 mm at 1 W/(m K)
    // A U-value of 5 leaves 0.2 - 0.0294 - 0.1206 = 0.050 m2 K/W for the glass. Above about 6.5
    // the films alone use up nearly all the resistance and the thin-glass minimum takes over.
    return std::max(kThinGlass, 1.0 / uValue - 1.0 / kRatedOutsideFilm - 1.0 / kRatedInsideFilm);
}

} // namespace zefsim::engine
