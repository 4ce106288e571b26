/*
 * Works out how a window built of layers passes, reflects and absorbs solar radiation, and how it
 * resists heat flow. Glass stacks are solved one polarisation at a time by summing reflections
 * between layers, while a stack with a blind goes to ScatteringStack, which solves beam and then
 * diffuse fluxes as linear equations. On the thermal side gap conductances feed a resistance
 * chain, and the rating joins that chain to the absorbed solar shares. Layers are stored outermost
 * first; for light from inside the order is reversed and the absorbed shares are put back in
 * stored order. The solvers use fixed arrays of kMaxPanes and expect one gap fewer than panes,
 * which layeredGlazingDefect checks.
 */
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
    // Transmittance, then reflectance for light arriving at the front and at the back. What is
    // left, 1 - t - rf or 1 - t - rb, is absorbed.
    double t = 0, rf = 0, rb = 0;
};

// A sub-stack seen from both sides (its transmittance is the same both
// ways: no layer scatters).
struct Stack
{
    // The defaults describe an empty stack: combining it with another returns the other unchanged.
    // netRadiation relies on this for prefix[0] and suffix[n].
    double t = 1, rf = 0, rb = 0;
};

// `a` outside `b`: the reflections between them summed.
Stack combine(const Stack& a, const Stack& b)
{
    // Light caught between the two loses all but a.rb * b.rf per round trip, so the geometric
    // series sums to 1 / d. Two panes with t 0.8 and reflectances 0.1 give d = 0.99, t = 0.64 /
    // 0.99 = 0.646 and rf = 0.1 + 0.064 / 0.99 = 0.165.
    const double d = 1.0 - a.rb * b.rf;
    // With two facing surfaces that reflect everything the series has no finite sum; the pair then
    // counts as opaque and fully reflecting instead of dividing by zero.
    if (d <= 1e-12)
        return {0.0, 1.0, 1.0};
    return {a.t * b.t / d, a.rf + a.t * a.t * b.rf / d, b.rb + b.t * b.t * a.rb / d};
}

// An uncoated pane: front and back alike and within what soda-lime glass
// can be; its Fresnel model then gives its angular properties.
bool uncoated(const PaneLayer& p, PaneOptics& optics)
{
    // The pane model takes a single reflectance, so faces that differ by more than 0.001 rule it
    // out; smaller differences are averaged below.
    if (std::fabs(p.frontReflectance - p.backReflectance) > 1e-3)
        return false;
    // The exception serves as the test of whether the model can represent the pane. `optics` is
    // assigned only when true is returned.
    try {
        optics = paneOpticsFromNormal(p.transmittance, 0.5 * (p.frontReflectance + p.backReflectance));
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

const PaneOptics& referenceClear()
{
    // Built on the first call and then shared; layerFaces borrows its change with angle for panes
    // the Fresnel model cannot represent.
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
    // The pane keeps its own normal values and takes the reference pane's angular trend. At normal
    // incidence the transmittance ratio is 1 and `grow` is 0, so the given values come back.
    Optical c[2], c0[2];
    panePolarised(referenceClear(), incidence, c);
    panePolarised(referenceClear(), 0.0, c0);
    for (int k = 0; k < 2; ++k) {
        const double t = p.transmittance * c[k].transmittance / c0[k].transmittance;
        // The share of the way from its normal reflectance to 1 that the reference has covered. If
        // the reference goes from 0.08 to 0.54, `grow` is 0.46 / 0.92 = 0.5, and a coated face of
        // 0.30 goes to 0.65. Reflectance therefore cannot pass 1 however high it starts.
        const double grow = (c[k].reflectance - c0[k].reflectance) / (1.0 - c0[k].reflectance);
        const double rf = p.frontReflectance + (1.0 - p.frontReflectance) * grow;
        const double rb = p.backReflectance + (1.0 - p.backReflectance) * grow;
        // Transmittance and reflectance are scaled separately and could add up to more than 1; the
        // cap keeps the absorptance from going negative.
        out[k] = {t, std::min(rf, 1.0 - t), std::min(rb, 1.0 - t)};
    }
}

// The net-radiation sums of one polarisation: layers outermost first as
// the light meets them.
LayerStackOptics netRadiation(const Face* layers, int n)
{
    // prefix[j] is everything the light meets before layer j, suffix[j] is layer j with everything
    // beyond it. Both need n + 1 entries because the empty stack is one of them.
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
        // The light reaching the front of layer j, including what bounces between it and the
        // layers before it; suffix[j].rf already contains layer j itself.
        const double front = dj > 1e-12 ? prefix[j].t / dj : 0.0;
        const double dn = 1.0 - prefix[j + 1].rb * suffix[j + 1].rf;
        // The forward flux just behind layer j times what the layers beyond return. For the last
        // layer suffix[n].rf is 0, so nothing arrives at its back.
        const double back = dn > 1e-12 ? suffix[j + 1].rf * prefix[j + 1].t / dn : 0.0;
        o.absorbed[std::size_t(j)] =
            front * (1.0 - layers[j].t - layers[j].rf) + back * (1.0 - layers[j].t - layers[j].rb);
    }
    return o;
}

// One layer of a scattering stack as the light meets it: front is the side
// the light enters the stack from.
struct Scatter
{
    // In each name the final F or B tells whether the light arrives at the layer's front or back.
    // flipped() fills this struct by position, so the order of the fields matters.
    double tbbF = 0, tbbB = 0, rbbF = 0, rbbB = 0; // beam kept beam
    double tbdF = 0, tbdB = 0, rbdF = 0, rbdB = 0; // beam turned diffuse
    double tddF = 0, tddB = 0, rddF = 0, rddB = 0; // diffuse
};

// The fluxes in the gaps of a stack of n layers: forward (away from the
// light's side) F[g] and backward B[g] in gap g (0 the light's side, n the
// far side); F[0] and B[n] given, layer j adds its sources sf[j] forward
// and sb[j] backward.
void gapFluxes(int n, const double* tF, const double* tB, const double* rF, const double* rB, const double* sf,
    const double* sb, double* F, double* B)
{
    // Unknowns F[1..n] at 0..n-1 and B[0..n-1] at n..2n-1.
    constexpr int kMax = 2 * kMaxPanes;
    // One row per unknown, with the right-hand side in column `size`. The array is sized for
    // kMaxPanes, so n must not exceed it.
    double m[kMax][kMax + 1] = {};
    const int size = 2 * n;
    // With n = 2, F[1] and F[2] take places 0 and 1, B[0] and B[1] places 2 and 3. The given end
    // fluxes F[0] and B[n] have no place of their own, so the branches for the first and last
    // layer move them to the right-hand side.
    const auto fi = [](int g) { return g - 1; };
    const auto bi = [n](int g) { return n + g; };
    for (int j = 0; j < n; ++j) {
        // F[j+1] = tF F[j] + rB B[j+1] + sf
        int r = fi(j + 1);
        m[r][r] = 1;
        double rhs = sf[j];
        if (j == 0)
            rhs += tF[j] * F[0];
        else
            m[r][fi(j)] -= tF[j];
        if (j + 1 == n)
            rhs += rB[j] * B[n];
        else
            m[r][bi(j + 1)] -= rB[j];
        m[r][size] = rhs;
        // B[j] = rF F[j] + tB B[j+1] + sb
        r = bi(j);
        m[r][r] = 1;
        rhs = sb[j];
        if (j == 0)
            rhs += rF[j] * F[0];
        else
            m[r][fi(j)] -= rF[j];
        if (j + 1 == n)
            rhs += tB[j] * B[n];
        else
            m[r][bi(j + 1)] -= tB[j];
        m[r][size] = rhs;
    }
    // Gaussian elimination, bringing the largest remaining entry of the column to the diagonal to
    // limit rounding error.
    for (int col = 0; col < size; ++col) {
        int best = col;
        for (int r = col + 1; r < size; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[best][col]))
                best = r;
        for (int k = 0; k <= size; ++k)
            std::swap(m[col][k], m[best][k]);
        // A column without a usable pivot is passed over; the back substitution applies the same
        // threshold and sets that unknown to 0, so no division by zero occurs.
        if (std::fabs(m[col][col]) < 1e-300)
            continue;
        for (int r = col + 1; r < size; ++r) {
            const double f = m[r][col] / m[col][col];
            for (int k = col; k <= size; ++k)
                m[r][k] -= f * m[col][k];
        }
    }
    double x[kMax] = {};
    // Solved from the last row up, since each row then refers only to unknowns already found.
    for (int r = size - 1; r >= 0; --r) {
        double v = m[r][size];
        for (int k = r + 1; k < size; ++k)
            v -= m[r][k] * x[k];
        x[r] = std::fabs(m[r][r]) < 1e-300 ? 0.0 : v / m[r][r];
    }
    for (int g = 1; g <= n; ++g)
        F[g] = x[fi(g)];
    for (int g = 0; g < n; ++g)
        B[g] = x[bi(g)];
}

} // namespace

// Returns the first fault found as text, or an empty string when there is none. The empty check
// comes first because front() and back() are used further down.
std::string layeredGlazingDefect(const LayeredGlazing& g)
{
    if (g.panes.empty())
        return "it has no glass layer";
    if (g.panes.size() > std::size_t(kMaxPanes))
        return "it has " + std::to_string(g.panes.size()) + " panes; at most " + std::to_string(kMaxPanes);
    if (g.gaps.size() + 1 != g.panes.size())
        return "its panes and gaps do not alternate";
    // The finite test also turns away NaN. The sums below get a margin of 1e-6 so that values such
    // as 0.8 and 0.2 are not refused over rounding.
    auto unit = [](double x) { return std::isfinite(x) && x >= 0 && x <= 1; };
    for (const PaneLayer& p : g.panes) {
        if (!unit(p.transmittance) || !unit(p.frontReflectance) || !unit(p.backReflectance) ||
            p.transmittance + p.frontReflectance > 1 + 1e-6 || p.transmittance + p.backReflectance > 1 + 1e-6)
            return "layer " + p.name + ": its solar transmittance and reflectances are not within 0 and 1";
        // Written as !(x > 0) so that NaN fails too. A zero emissivity would mean a division by
        // zero in gapConductance.
        if (!(p.frontEmissivity > 0) || !(p.backEmissivity > 0) || !unit(p.frontEmissivity) || !unit(p.backEmissivity))
            return "layer " + p.name + ": its emissivities are not above 0 and at most 1";
        if (!(p.thickness > 0 && p.thickness < 1) || !(p.conductivity > 0 && p.conductivity < 1e6) ||
            !std::isfinite(p.thickness / p.conductivity))
            return "layer " + p.name + ": its thickness (below 1 m) and conductivity are not above 0";
        if (p.blind) {
            if (const std::string defect = venetianBlindDefect(*p.blind); !defect.empty())
                return "layer " + p.name + ": " + defect;
            // Compares addresses, which works because `p` refers to the element in the vector
            // itself; a copy in the loop would never match.
            if (&p == &g.panes.front() || &p == &g.panes.back())
                return "layer " + p.name + ": a blind lies between panes, not outside them";
        }
    }
    // Each gas property is a straight line in temperature, so being above 0 at both ends of the
    // range is enough for every temperature between.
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
    // Building the ScatteringStack integrates each glass pane over the hemisphere, so a caller
    // that needs many angles does better to keep one and call at() on it.
    if (holdsBlind(g)) // the sun taken in the plane normal to the slats
        return ScatteringStack(g).at(incidence, incidence, fromInside);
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
        // Puts the shares back under the pane's stored index, so absorbed[i] belongs to g.panes[i]
        // from either side. With three panes and light from inside, j = 0 is pane 2.
        for (int j = 0; j < n; ++j)
            out.absorbed[std::size_t(fromInside ? n - 1 - j : j)] += 0.5 * o.absorbed[std::size_t(j)];
    }
    return out;
}

LayerStackOptics layeredOpticsDiffuse(const LayeredGlazing& g, bool fromInside)
{
    if (holdsBlind(g))
        return ScatteringStack(g).diffuse(fromInside);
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
    // h / 3 belongs to Simpson's rule. The 2 normalises the weight, as cos sin integrates to 1/2
    // from 0 to 90 degrees; a stack that passes everything thus comes out as 1.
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
    // Kelvin for the Rayleigh number and radiation, Celsius for the linear gas properties.
    const double mean = 0.5 * (faceOut + faceIn) + kKelvinOffset;
    const double t = mean - kKelvinOffset;
    const double k = f.k0 + f.k1 * 1e-5 * t, mu = f.mu0 * 1e-5 + f.mu1 * 1e-7 * t, rho = f.rho0 + f.rho1 * t,
                 pr = f.pr0 + f.pr1 * t;
    const double d = gap.width;
    // The floor of 0.001 K keeps the Rayleigh number above 0 for equal faces, where the gap then
    // behaves almost as still gas.
    const double dt = std::max(std::fabs(faceOut - faceIn), 1e-3);
    // The Rayleigh number picks the branch below: 20000 falls in the middle one and gives 0.028154
    // * 20000^0.4134, about 1.69.
    const double ra = rho * rho * kGravity * d * d * d * dt * pr / (mu * mu * mean);
    // ISO 15099 (vertical cavity): the larger of the two regimes' Nusselt numbers.
    const double nu1 = ra > 5e4 ? 0.0673838 * std::cbrt(ra)
        : ra > 1e4              ? 0.028154 * std::pow(ra, 0.4134)
                                : 1.0 + 1.7596678e-10 * std::pow(ra, 2.2984755);
    const double nu2 = 0.242 * std::pow(ra * d / kCavityHeight, 0.272);
    GapConductance c;
    c.nusselt = std::max(nu1, nu2);
    c.convective = c.nusselt * k / d;
    // Radiation between two parallel faces, linearised about the mean temperature. Emissivities of
    // 0.84 on both sides give a factor of 1 / 1.381 = 0.72; lowering one to 0.1 cuts it to about
    // 0.10.
    c.radiative = 4.0 * kStefanBoltzmann * mean * mean * mean / (1.0 / emissivityOut + 1.0 / emissivityIn - 1.0);
    return c;
}

// The gap resistances depend on the face temperatures, which depend on the resistances, so a first
// guess is refined in two passes. Panes have fixed resistances, thickness over conductivity.
LayerResistances layerResistances(const LayeredGlazing& g, double outerFace, double innerFace)
{
    const std::size_t n = std::min<std::size_t>(g.panes.size(), kMaxPanes);
    double pane[kMaxPanes] = {}, gapR[kMaxPanes] = {};
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += pane[i] = g.panes[i].thickness / g.panes[i].conductivity;
    // A first guess of each gap: still gas and radiation at the faces' mean.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Both faces get the same temperature, and dividing by the Nusselt number below removes
        // what convection remains, leaving pure conduction.
        const GapConductance c = gapConductance(g.gaps[i], g.panes[i].backEmissivity, g.panes[i + 1].frontEmissivity,
            0.5 * (outerFace + innerFace), 0.5 * (outerFace + innerFace));
        sum += gapR[i] = 1.0 / (c.convective / c.nusselt + c.radiative);
    }
    for (int pass = 0; pass < 2; ++pass) {
        // The faces of each gap where the resistances share the difference.
        double at = pane[0];
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Temperature falls in proportion to the resistance passed, so `at / sum` is the share
            // of the difference used up at this face.
            const double out = outerFace + (innerFace - outerFace) * at / sum;
            const double in = outerFace + (innerFace - outerFace) * (at + gapR[i]) / sum;
            const GapConductance c =
                gapConductance(g.gaps[i], g.panes[i].backEmissivity, g.panes[i + 1].frontEmissivity, out, in);
            // `at` must advance by the old gap resistance before the next line replaces it: `sum`
            // is still made of the old values, and mixing the two would misplace the later faces.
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
        // Measured from the outer face to the middle of the pane. With panes of 0.006 and a gap of
        // 0.15 m2K/W the second pane lies at 0.006 + 0.15 + 0.003 = 0.159.
        r.toPane[i] = at + 0.5 * pane[i];
        at += pane[i] + (i + 1 < n ? gapR[i] : 0.0);
    }
    return r;
}

GlazingRating rateGlazing(const LayeredGlazing& g)
{
    constexpr double kOutside = -18.0, kInside = 21.0;
    const double ro = 1.0 / kRatedOutsideFilm, ri = 1.0 / kRatedInsideFilm;
    // Starting guesses only, here -14.1 C and 1.5 C; the loop replaces them.
    double outer = kOutside + 0.1 * (kInside - kOutside), inner = kInside - 0.5 * (kInside - kOutside);
    LayerResistances r;
    double total = 0;
    // Repeats until the flux through films and glazing reproduces the face temperatures it was
    // based on, within 1e-6 K on both faces. After 50 passes the latest values are used as they
    // are.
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
    // Starts from the directly transmitted part; the loop adds the share of each pane's absorbed
    // heat that flows inward.
    rating.shgc = normal.transmittance;
    for (std::size_t i = 0; i < g.panes.size() && i < std::size_t(kMaxPanes); ++i) {
        rating.absorbed[i] = normal.absorbed[i];
        // Heat released in a pane leaves inward in proportion to the resistance on its outward
        // side. With 0.2 m2K/W outward of 0.4 in total the fraction is 0.5, so an absorbed 0.1
        // adds 0.05 to the gain.
        rating.inwardFraction[i] = (ro + r.toPane[i]) / total;
        rating.shgc += rating.inwardFraction[i] * normal.absorbed[i];
    }
    return rating;
}

// Finds the pane by two nested bisections: for each trial reflectance the inner one matches the
// stack's transmittance, the outer one then matches the absorptance of the outermost pane. Throws
// std::invalid_argument when no such pane is found.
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
        // The upper limit 1 - r keeps transmittance and reflectance of a trial pane from adding up
        // to more than 1.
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
    // The searches leave their last trial in the panes, so the final pair has to be written again
    // before the check.
    const double r = 0.5 * (lo + hi);
    set(transmittanceFor(r), r);
    // Bisection ends on some value even when the target lies out of reach, so the result is
    // measured against both targets with a tolerance of 0.001.
    const LayerStackOptics check = layeredOpticsAt(g, 0.0);
    if (std::fabs(check.transmittance - transmittance) > 1e-3 || std::fabs(check.absorbed[0] - outerAbsorptance) > 1e-3)
        throw std::invalid_argument("no stack of identical panes has these properties");
    return g;
}

bool holdsBlind(const LayeredGlazing& g)
{
    for (const PaneLayer& p : g.panes)
        if (p.blind)
            return true;
    return false;
}

struct ScatteringStack::Data
{
    // A copy, because at() still needs the panes for the beam at every angle.
    LayeredGlazing g;
    int n = 0;
    // Each layer outermost first, its diffuse properties as seen from
    // outside (front) and from inside (back).
    std::array<Scatter, kMaxPanes> diffuse{};
};

// Diffuse properties do not depend on the sun's angle, so they are worked out once here and at()
// adds just the beam parts.
ScatteringStack::ScatteringStack(const LayeredGlazing& g)
{
    auto d = std::make_shared<Data>();
    d->g = g;
    d->n = int(std::min<std::size_t>(g.panes.size(), kMaxPanes));
    for (int j = 0; j < d->n; ++j) {
        const PaneLayer& p = g.panes[std::size_t(j)];
        Scatter& s = d->diffuse[std::size_t(j)];
        if (p.blind) {
            const BlindDiffuseOptics f = blindDiffuse(*p.blind), b = blindDiffuse(*p.blind, true);
            s.tddF = f.transmittance, s.rddF = f.reflectance, s.tddB = b.transmittance, s.rddB = b.reflectance;
            continue;
        }
        // Hemispherical by Simpson's rule, weighted by cos sin.
        constexpr int kIntervals = 90;
        const double h = (kPi / 2) / kIntervals;
        for (int i = 0; i <= kIntervals; ++i) {
            const double theta = i * h;
            // Simpson's coefficient, the cos sin weight and the normalising 2h / 3 in one factor;
            // the 0.5 below averages the two polarisations.
            const double w = ((i == 0 || i == kIntervals) ? 1.0 : (i % 2 ? 4.0 : 2.0)) * std::sin(theta) *
                std::cos(theta) * 2.0 * h / 3.0;
            Face f[2];
            layerFaces(p, theta, f);
            for (int k = 0; k < 2; ++k) {
                s.tddF += 0.5 * w * f[k].t;
                s.rddF += 0.5 * w * f[k].rf;
                s.rddB += 0.5 * w * f[k].rb;
            }
        }
        // A glass pane transmits alike both ways, so one integral serves for both; its
        // reflectances may differ and are summed separately.
        s.tddB = s.tddF;
    }
    d_ = std::move(d);
}

namespace {
// The layers in the light's order, faces swapped when it comes from inside.
Scatter flipped(const Scatter& s)
{
    // Follows the field order of Scatter with every F and B pair exchanged; a field added or moved
    // there must be matched here.
    return {s.tbbB, s.tbbF, s.rbbB, s.rbbF, s.tbdB, s.tbdF, s.rbdB, s.rbdF, s.tddB, s.tddF, s.rddB, s.rddF};
}

// Sums the stack: beam of one polarisation layers `beam` (their beam and
// beam-turned-diffuse parts), `diff` the diffuse parts; the beam and the
// diffuse arriving from the light's side; weight of this pass.
void scatterPass(int n, const Scatter* L, double beamIn, double diffuseIn, double weight, LayerStackOptics& out)
{
    // Two solves share these arrays: first the beam with the beam properties, then the diffuse
    // light with the diffuse ones.
    double tF[kMaxPanes] = {}, tB[kMaxPanes] = {}, rF[kMaxPanes] = {}, rB[kMaxPanes] = {}, zero[kMaxPanes] = {};
    double F[kMaxPanes + 1] = {}, B[kMaxPanes + 1] = {};
    for (int j = 0; j < n; ++j)
        tF[j] = L[j].tbbF, tB[j] = L[j].tbbB, rF[j] = L[j].rbbF, rB[j] = L[j].rbbB;
    F[0] = beamIn, B[n] = 0;
    gapFluxes(n, tF, tB, rF, rB, zero, zero, F, B);
    double sf[kMaxPanes] = {}, sb[kMaxPanes] = {};
    for (int j = 0; j < n; ++j) {
        sf[j] = L[j].tbdF * F[j] + L[j].tbdB * B[j + 1];
        sb[j] = L[j].rbdF * F[j] + L[j].rbdB * B[j + 1];
        // Light that turns diffuse is not absorbed at this point, so it is subtracted here too;
        // its absorption is counted after the second solve.
        const double aF = 1.0 - L[j].tbbF - L[j].rbbF - L[j].tbdF - L[j].rbdF;
        const double aB = 1.0 - L[j].tbbB - L[j].rbbB - L[j].tbdB - L[j].rbdB;
        out.absorbed[std::size_t(j)] += weight * (aF * F[j] + aB * B[j + 1]);
        tF[j] = L[j].tddF, tB[j] = L[j].tddB, rF[j] = L[j].rddF, rB[j] = L[j].rddB;
    }
    // Beam that leaves unscattered counts in both totals, while the diffuse part further down goes
    // into `transmittance` alone. Their difference is what leaves as diffuse light.
    out.transmittance += weight * F[n];
    out.beamTransmittance += weight * F[n];
    out.reflectance += weight * B[0];
    double f[kMaxPanes + 1] = {}, b[kMaxPanes + 1] = {};
    f[0] = diffuseIn, b[n] = 0;
    gapFluxes(n, tF, tB, rF, rB, sf, sb, f, b);
    for (int j = 0; j < n; ++j)
        out.absorbed[std::size_t(j)] +=
            weight * ((1.0 - L[j].tddF - L[j].rddF) * f[j] + (1.0 - L[j].tddB - L[j].rddB) * b[j + 1]);
    out.transmittance += weight * f[n];
    out.reflectance += weight * b[0];
}

void inLightOrder(
    int n, const Scatter* L, bool fromInside, double beamIn, double diffuseIn, double weight, LayerStackOptics& out)
{
    Scatter order[kMaxPanes];
    for (int j = 0; j < n; ++j)
        order[j] = fromInside ? flipped(L[n - 1 - j]) : L[j];
    // Collected separately first, since its absorbed shares are in the light's order and have to
    // be mapped back before they are added to `out`.
    LayerStackOptics o;
    scatterPass(n, order, beamIn, diffuseIn, 1.0, o);
    out.transmittance += weight * o.transmittance;
    out.beamTransmittance += weight * o.beamTransmittance;
    out.reflectance += weight * o.reflectance;
    for (int j = 0; j < n; ++j)
        out.absorbed[std::size_t(fromInside ? n - 1 - j : j)] += weight * o.absorbed[std::size_t(j)];
}
} // namespace

// `incidence` sets the angular properties of the glass panes, `profile` those of the blinds.
LayerStackOptics ScatteringStack::at(double incidence, double profile, bool fromInside) const
{
    const int n = d_->n;
    Scatter L[2][kMaxPanes];
    for (int j = 0; j < n; ++j) {
        const PaneLayer& p = d_->g.panes[std::size_t(j)];
        for (int k = 0; k < 2; ++k)
            L[k][j] = d_->diffuse[std::size_t(j)];
        // The blind's values do not depend on polarisation, so both copies get the same. Its beam
        // reflectances stay 0: all it reflects is treated as diffuse.
        if (p.blind) {
            const BlindBeamOptics f = blindBeam(*p.blind, profile), b = blindBeam(*p.blind, profile, true);
            for (int k = 0; k < 2; ++k) {
                Scatter& s = L[k][j];
                s.tbbF = f.beamBeam, s.tbdF = f.beamDiffuse, s.rbdF = f.reflectance;
                s.tbbB = b.beamBeam, s.tbdB = b.beamDiffuse, s.rbdB = b.reflectance;
            }
            continue;
        }
        Face f[2];
        layerFaces(p, incidence, f);
        for (int k = 0; k < 2; ++k) {
            Scatter& s = L[k][j];
            s.tbbF = s.tbbB = f[k].t, s.rbbF = f[k].rf, s.rbbB = f[k].rb;
        }
    }
    LayerStackOptics out;
    // Each polarisation carries a full unit beam and counts half, which gives the average for
    // unpolarised light.
    for (int k = 0; k < 2; ++k)
        inLightOrder(n, L[k], fromInside, 1.0, 0.0, 0.5, out);
    return out;
}

LayerStackOptics ScatteringStack::diffuse(bool fromInside) const
{
    LayerStackOptics out;
    // No beam and one unit of diffuse light. The stored diffuse properties are already averaged
    // over polarisation, so a single pass at full weight is enough.
    inLightOrder(d_->n, d_->diffuse.data(), fromInside, 0.0, 1.0, 1.0, out);
    return out;
}

} // namespace zefsim::engine
