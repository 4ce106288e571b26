#include "WindowLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Glazing.h"
#include "PhysicalConstants.h"
#include "Solar.h"

namespace zefsim::engine {
using namespace constants;
namespace {

// One layer's solar properties in one polarisation.
struct Face
{
    double t = 0, rf = 0, rb = 0;
};

// A sub-stack seen from both sides (its transmittance is the same both
// ways: no layer scatters).
struct Stack
{
    double t = 1, rf = 0, rb = 0;
};

// `a` outside `b`: the reflections between them summed.
Stack combine(const Stack& a, const Stack& b)
{
    const double d = 1.0 - a.rb * b.rf;
    if (d <= 1e-12)
        return {0.0, 1.0, 1.0};
    return {a.t * b.t / d, a.rf + a.t * a.t * b.rf / d, b.rb + b.t * b.t * a.rb / d};
}

// An uncoated pane: front and back alike and within what soda-lime glass
// can be; its Fresnel model then gives its angular properties.
bool uncoated(const PaneLayer& p, PaneOptics& optics)
{
    if (std::fabs(p.frontReflectance - p.backReflectance) > 1e-3)
        return false;
    try {
        optics = paneOpticsFromNormal(p.transmittance, 0.5 * (p.frontReflectance + p.backReflectance));
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

const PaneOptics& referenceClear()
{
    static const PaneOptics pane = paneOpticsFromNormal(kReferenceGlassTransmittance, kReferenceGlassReflectance);
    return pane;
}

// The layers' two polarisations at an angle.
void layerFaces(const PaneLayer& p, double incidence, Face out[2])
{
    PaneOptics own;
    if (uncoated(p, own)) {
        Optical o[2];
        panePolarised(own, incidence, o);
        for (int k = 0; k < 2; ++k)
            out[k] = {o[k].transmittance, o[k].reflectance, o[k].reflectance};
        return;
    }
    Optical c[2], c0[2];
    panePolarised(referenceClear(), incidence, c);
    panePolarised(referenceClear(), 0.0, c0);
    for (int k = 0; k < 2; ++k) {
        const double t = p.transmittance * c[k].transmittance / c0[k].transmittance;
        const double grow = (c[k].reflectance - c0[k].reflectance) / (1.0 - c0[k].reflectance);
        const double rf = p.frontReflectance + (1.0 - p.frontReflectance) * grow;
        const double rb = p.backReflectance + (1.0 - p.backReflectance) * grow;
        out[k] = {t, std::min(rf, 1.0 - t), std::min(rb, 1.0 - t)};
    }
}

// The net-radiation sums of one polarisation: layers outermost first as
// the light meets them.
LayerStackOptics netRadiation(const Face* layers, int n)
{
    Stack prefix[kMaxPanes + 1], suffix[kMaxPanes + 1];
    for (int j = 0; j < n; ++j)
        prefix[j + 1] = combine(prefix[j], {layers[j].t, layers[j].rf, layers[j].rb});
    for (int j = n - 1; j >= 0; --j)
        suffix[j] = combine({layers[j].t, layers[j].rf, layers[j].rb}, suffix[j + 1]);
    LayerStackOptics o;
    o.transmittance = prefix[n].t;
    o.reflectance = prefix[n].rf;
    for (int j = 0; j < n; ++j) {
        // Arriving at layer j from the light's side and, reflected back by
        // the layers beyond it, at its other face.
        const double dj = 1.0 - prefix[j].rb * suffix[j].rf;
        const double front = dj > 1e-12 ? prefix[j].t / dj : 0.0;
        const double dn = 1.0 - prefix[j + 1].rb * suffix[j + 1].rf;
        const double back = dn > 1e-12 ? suffix[j + 1].rf * prefix[j + 1].t / dn : 0.0;
        o.absorbed[std::size_t(j)] =
            front * (1.0 - layers[j].t - layers[j].rf) + back * (1.0 - layers[j].t - layers[j].rb);
    }
    return o;
}

} // namespace

std::string layeredGlazingDefect(const LayeredGlazing& g)
{
    if (g.panes.empty())
        return "it has no glass layer";
    if (g.panes.size() > std::size_t(kMaxPanes))
        return "it has " + std::to_string(g.panes.size()) + " panes; at most " + std::to_string(kMaxPanes);
    if (g.gaps.size() + 1 != g.panes.size())
        return "its panes and gaps do not alternate";
    auto unit = [](double x) { return std::isfinite(x) && x >= 0 && x <= 1; };
    for (const PaneLayer& p : g.panes) {
        if (!unit(p.transmittance) || !unit(p.frontReflectance) || !unit(p.backReflectance) ||
            p.transmittance + p.frontReflectance > 1 + 1e-6 || p.transmittance + p.backReflectance > 1 + 1e-6)
            return "layer " + p.name + ": its solar transmittance and reflectances are not within 0 and 1";
        if (!(p.frontEmissivity > 0) || !(p.backEmissivity > 0) || !unit(p.frontEmissivity) || !unit(p.backEmissivity))
            return "layer " + p.name + ": its emissivities are not above 0 and at most 1";
        if (!(p.thickness > 0 && p.thickness < 1) || !(p.conductivity > 0 && p.conductivity < 1e6) ||
            !std::isfinite(p.thickness / p.conductivity))
            return "layer " + p.name + ": its thickness (below 1 m) and conductivity are not above 0";
    }
    for (const GapLayer& gap : g.gaps) {
        const GasFill& f = gap.gas;
        if (!(gap.width > 0 && gap.width < 1))
            return "gap " + gap.name + ": its width is not above 0 and below 1 m";
        for (double c : {f.k0, f.k1, f.mu0, f.mu1, f.rho0, f.rho1, f.pr0, f.pr1})
            if (!std::isfinite(c))
                return "gap " + gap.name + ": its gas properties are not numbers";
        // The gas at -40 C and 60 C must conduct, flow and weigh.
        for (double t : {-40.0, 60.0})
            if (!(f.k0 + f.k1 * 1e-5 * t > 0) || !(f.mu0 * 1e-5 + f.mu1 * 1e-7 * t > 0) || !(f.rho0 + f.rho1 * t > 0) ||
                !(f.pr0 + f.pr1 * t > 0))
                return "gap " + gap.name + ": its gas properties are not above 0 between -40 C and 60 C";
    }
    return {};
}

LayerStackOptics layeredOpticsAt(const LayeredGlazing& g, double incidence, bool fromInside)
{
    const int n = int(std::min<std::size_t>(g.panes.size(), kMaxPanes));
    Face faces[2][kMaxPanes];
    for (int j = 0; j < n; ++j) {
        Face f[2];
        layerFaces(g.panes[std::size_t(j)], incidence, f);
        for (int k = 0; k < 2; ++k) {
            if (fromInside) // the light meets the innermost first, by its back face
                faces[k][n - 1 - j] = {f[k].t, f[k].rb, f[k].rf};
            else
                faces[k][j] = f[k];
        }
    }
    LayerStackOptics out;
    for (int k = 0; k < 2; ++k) {
        const LayerStackOptics o = netRadiation(faces[k], n);
        out.transmittance += 0.5 * o.transmittance;
        out.reflectance += 0.5 * o.reflectance;
        for (int j = 0; j < n; ++j)
            out.absorbed[std::size_t(fromInside ? n - 1 - j : j)] += 0.5 * o.absorbed[std::size_t(j)];
    }
    return out;
}

LayerStackOptics layeredOpticsDiffuse(const LayeredGlazing& g, bool fromInside)
{
    // Simpson's rule over the hemisphere, weighted by cos sin (isotropic radiance).
    constexpr int kIntervals = 180;
    const double h = (kPi / 2) / kIntervals;
    LayerStackOptics sum;
    for (int i = 0; i <= kIntervals; ++i) {
        const double theta = i * h;
        const double weight = (i == 0 || i == kIntervals) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        const double w = weight * std::sin(theta) * std::cos(theta);
        const LayerStackOptics s = layeredOpticsAt(g, theta, fromInside);
        sum.transmittance += w * s.transmittance;
        sum.reflectance += w * s.reflectance;
        for (int k = 0; k < kMaxPanes; ++k)
            sum.absorbed[std::size_t(k)] += w * s.absorbed[std::size_t(k)];
    }
    const double scale = 2.0 * h / 3.0;
    sum.transmittance *= scale;
    sum.reflectance *= scale;
    for (double& a : sum.absorbed)
        a *= scale;
    return sum;
}

GapConductance gapConductance(
    const GapLayer& gap, double emissivityOut, double emissivityIn, double faceOut, double faceIn)
{
    const GasFill& f = gap.gas;
    const double mean = 0.5 * (faceOut + faceIn) + kKelvinOffset;
    const double t = mean - kKelvinOffset;
    const double k = f.k0 + f.k1 * 1e-5 * t, mu = f.mu0 * 1e-5 + f.mu1 * 1e-7 * t, rho = f.rho0 + f.rho1 * t,
                 pr = f.pr0 + f.pr1 * t;
    const double d = gap.width;
    const double dt = std::max(std::fabs(faceOut - faceIn), 1e-3);
    const double ra = rho * rho * kGravity * d * d * d * dt * pr / (mu * mu * mean);
    // ISO 15099 (vertical cavity): the larger of the two regimes' Nusselt numbers.
    const double nu1 = ra > 5e4 ? 0.0673838 * std::cbrt(ra)
        : ra > 1e4              ? 0.028154 * std::pow(ra, 0.4134)
                                : 1.0 + 1.7596678e-10 * std::pow(ra, 2.2984755);
    const double nu2 = 0.242 * std::pow(ra * d / kCavityHeight, 0.272);
    GapConductance c;
    c.nusselt = std::max(nu1, nu2);
    c.convective = c.nusselt * k / d;
    c.radiative = 4.0 * kStefanBoltzmann * mean * mean * mean / (1.0 / emissivityOut + 1.0 / emissivityIn - 1.0);
    return c;
}

LayerResistances layerResistances(const LayeredGlazing& g, double outerFace, double innerFace)
{
    const std::size_t n = std::min<std::size_t>(g.panes.size(), kMaxPanes);
    double pane[kMaxPanes] = {}, gapR[kMaxPanes] = {};
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += pane[i] = g.panes[i].thickness / g.panes[i].conductivity;
    // A first guess of each gap: still gas and radiation at the faces' mean.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const GapConductance c = gapConductance(g.gaps[i], g.panes[i].backEmissivity, g.panes[i + 1].frontEmissivity,
            0.5 * (outerFace + innerFace), 0.5 * (outerFace + innerFace));
        sum += gapR[i] = 1.0 / (c.convective / c.nusselt + c.radiative);
    }
    for (int pass = 0; pass < 2; ++pass) {
        // The faces of each gap where the resistances share the difference.
        double at = pane[0];
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double out = outerFace + (innerFace - outerFace) * at / sum;
            const double in = outerFace + (innerFace - outerFace) * (at + gapR[i]) / sum;
            const GapConductance c =
                gapConductance(g.gaps[i], g.panes[i].backEmissivity, g.panes[i + 1].frontEmissivity, out, in);
            at += gapR[i] + pane[i + 1];
            gapR[i] = 1.0 / (c.convective + c.radiative);
        }
        sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += pane[i] + (i + 1 < n ? gapR[i] : 0.0);
    }
    LayerResistances r;
    r.total = sum;
    double at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        r.toPane[i] = at + 0.5 * pane[i];
        at += pane[i] + (i + 1 < n ? gapR[i] : 0.0);
    }
    return r;
}

GlazingRating rateGlazing(const LayeredGlazing& g)
{
    constexpr double kOutside = -18.0, kInside = 21.0;
    const double ro = 1.0 / kRatedOutsideFilm, ri = 1.0 / kRatedInsideFilm;
    double outer = kOutside + 0.1 * (kInside - kOutside), inner = kInside - 0.5 * (kInside - kOutside);
    LayerResistances r;
    double total = 0;
    for (int pass = 0; pass < 50; ++pass) {
        r = layerResistances(g, outer, inner);
        total = ro + r.total + ri;
        const double q = (kInside - kOutside) / total;
        const double o = kOutside + q * ro, i = kInside - q * ri;
        const bool settled = std::fabs(o - outer) < 1e-6 && std::fabs(i - inner) < 1e-6;
        outer = o, inner = i;
        if (settled)
            break;
    }
    GlazingRating rating;
    rating.uValue = 1.0 / total;
    const LayerStackOptics normal = layeredOpticsAt(g, 0.0);
    rating.transmittance = normal.transmittance;
    rating.shgc = normal.transmittance;
    for (std::size_t i = 0; i < g.panes.size() && i < std::size_t(kMaxPanes); ++i) {
        rating.absorbed[i] = normal.absorbed[i];
        rating.inwardFraction[i] = (ro + r.toPane[i]) / total;
        rating.shgc += rating.inwardFraction[i] * normal.absorbed[i];
    }
    return rating;
}

LayeredGlazing identicalPanes(int panes, double transmittance, double outerAbsorptance, double gapWidth)
{
    if (panes < 1 || panes > kMaxPanes || !(transmittance > 0 && transmittance < 1) ||
        !(outerAbsorptance >= 0 && outerAbsorptance < 1) || !(gapWidth > 0))
        throw std::invalid_argument("no stack of identical panes has these properties");
    LayeredGlazing g;
    g.panes.resize(std::size_t(panes));
    g.gaps.resize(std::size_t(panes - 1));
    for (GapLayer& gap : g.gaps)
        gap.width = gapWidth;
    auto set = [&](double t, double r) {
        for (PaneLayer& p : g.panes) {
            p.transmittance = t;
            p.frontReflectance = p.backReflectance = r;
        }
    };
    // For a pane reflectance r, the pane transmittance that gives the
    // stack's (it rises with it); then r such that the outer pane absorbs
    // what is given (more reflectance, less absorptance).
    auto transmittanceFor = [&](double r) {
        double lo = 0.0, hi = 1.0 - r;
        for (int i = 0; i < 60; ++i) {
            const double t = 0.5 * (lo + hi);
            set(t, r);
            (layeredOpticsAt(g, 0.0).transmittance < transmittance ? lo : hi) = t;
        }
        return 0.5 * (lo + hi);
    };
    double lo = 0.0, hi = 0.5;
    for (int i = 0; i < 50; ++i) {
        const double r = 0.5 * (lo + hi);
        set(transmittanceFor(r), r);
        (layeredOpticsAt(g, 0.0).absorbed[0] > outerAbsorptance ? lo : hi) = r;
    }
    const double r = 0.5 * (lo + hi);
    set(transmittanceFor(r), r);
    const LayerStackOptics check = layeredOpticsAt(g, 0.0);
    if (std::fabs(check.transmittance - transmittance) > 1e-3 || std::fabs(check.absorbed[0] - outerAbsorptance) > 1e-3)
        throw std::invalid_argument("no stack of identical panes has these properties");
    return g;
}

} // namespace zefsim::engine
