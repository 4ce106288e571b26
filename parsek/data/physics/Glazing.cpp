#include "data/physics/Glazing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace parsek {
namespace {

constexpr double kInsideTemp = 293.0; // K
constexpr double kOutsideTemp = 255.2; // K
constexpr double kStefanBoltzmann = 5.67e-8;
constexpr double kGravity = 9.81;
constexpr double kKelvinShift = 273.0;

constexpr int kProfileIterations = 100;
constexpr double kProfileTolerance = 1e-10; // m2-K/W

// Free convection in a vertical gap, continuous in the Rayleigh number.
double gapNusselt(double ra)
{
    if (!(ra > 0.0) || !std::isfinite(ra))
        return 1.0;
    return std::pow(1.0 + std::pow(0.0303 * std::pow(ra, 0.402), 11.0), 0.091);
}

// The resistance of a gap between glass surfaces at tOut and tIn (K):
// radiation between the two surfaces plus conduction and free convection
// of the gas at the gap's mean temperature and across its own temperature
// difference. Gas data that give no positive viscosity or density (a
// temperature term that runs the viscosity through zero) leave the gas
// conducting as still gas.
double gapResistance(const GlazingGap& gap, double e1, double e2, double tOut, double tIn)
{
    const double e = e1 > 0.0 && e2 > 0.0 ? 1.0 / (1.0 / e1 + 1.0 / e2 - 1.0) : 0.0;
    const double ts = tOut + tIn;
    const double hr = e * kStefanBoltzmann * 0.5 * ts * ts * ts;
    const double tGas = 0.5 * ts;
    const double t = tGas - kKelvinShift;
    const auto& c = gap.gas;
    const double cond = c[0] + c[1] * 1e-5 * t;
    const double mu = c[2] * 1e-5 + c[3] * 1e-7 * t;
    const double rho = c[4] + c[5] * t;
    const double pr = c[6] + c[7] * t;
    const double d = gap.width;
    double hc = 0.0;
    if (d > 0.0 && cond > 0.0) {
        double nu = 1.0;
        if (mu > 0.0 && rho > 0.0 && pr > 0.0 && tGas > 0.0) {
            const double gr = rho * rho * kGravity * d * d * d * std::fabs(tIn - tOut) / (mu * mu * tGas);
            nu = gapNusselt(gr * pr);
        }
        hc = nu * cond / d;
    }
    return hr + hc > 0.0 && std::isfinite(hr + hc) ? 1.0 / (hr + hc) : 0.0;
}

} // namespace

double referenceShgc()
{
    const double tref = kRefTrans[0] + kRefTrans[1] + kRefTrans[2] + kRefTrans[3];
    const double aref = kRefAbs[0] + kRefAbs[1] + kRefAbs[2] / (1.0 + kRefAbs[3]);
    return tref + (kGlazingOutsideFilm / kRefTotalResistance) * aref;
}

std::optional<GlazingResult> glazingConductance(
    std::span<const GlazingPane> panes, std::span<const GlazingGap> gaps, double solarTransmittance)
{
    if (panes.empty() || gaps.size() + 1 != panes.size())
        return std::nullopt;
    const auto g = static_cast<int>(gaps.size());
    // Fixed profile over the 2G + 1 layer positions (1-based j).
    const double dT = g >= 1 ? (kInsideTemp - kOutsideTemp) / g : 0.0;
    auto temp = [&](int j) { return g >= 1 ? kOutsideTemp + (j - 1) * 0.5 * dT : (kInsideTemp + kOutsideTemp) * 0.5; };

    GlazingResult out;
    double r = 0.0;
    std::vector<double> absorptance;
    for (const GlazingPane& p : panes) {
        // A pane resists by its thickness over its conductivity.
        if (p.thickness > 0.0 && p.conductivity > 0.0)
            r += p.thickness / p.conductivity;
        absorptance.push_back(1.0 - p.solarTrans - p.solarReflFront);
    }
    // Each gap is rated at the temperatures of the glass surfaces around it.
    // They start from the fixed linear profile and are then solved: the
    // rating films, the panes and the gaps carry one heat flow in series.
    const auto emissivities = [&](int k) {
        return std::pair{
            panes[static_cast<std::size_t>(k - 1)].emissBack, panes[static_cast<std::size_t>(k)].emissFront};
    };
    std::vector<double> rg(static_cast<std::size_t>(g), 0.0);
    for (int k = 1; k <= g; ++k) {
        const auto [e1, e2] = emissivities(k);
        rg[static_cast<std::size_t>(k - 1)] =
            gapResistance(gaps[static_cast<std::size_t>(k - 1)], e1, e2, temp(2 * k - 1), temp(2 * k + 1));
    }
    const double panesR = r;
    for (int it = 0; it < kProfileIterations && g > 0; ++it) {
        double total = panesR + kGlazingOutsideFilm + kGlazingInsideFilm;
        for (const double v : rg)
            total += v;
        const double q = (kInsideTemp - kOutsideTemp) / total;
        double surface = kOutsideTemp + q * kGlazingOutsideFilm;
        double change = 0.0;
        for (int k = 1; k <= g; ++k) {
            const GlazingPane& pane = panes[static_cast<std::size_t>(k - 1)];
            if (pane.thickness > 0.0 && pane.conductivity > 0.0)
                surface += q * pane.thickness / pane.conductivity;
            double& gapR = rg[static_cast<std::size_t>(k - 1)];
            const double inner = surface + q * gapR;
            const auto [e1, e2] = emissivities(k);
            const double next = gapResistance(gaps[static_cast<std::size_t>(k - 1)], e1, e2, surface, inner);
            change = std::max(change, std::fabs(next - gapR));
            gapR = next;
            surface = inner;
        }
        if (change < kProfileTolerance)
            break;
    }
    for (const double v : rg) {
        out.gapResistance.push_back(v);
        r += v;
    }
    if (!(r > 0.0) || !std::isfinite(r))
        return std::nullopt;
    out.conductance = 1.0 / r;

    // Inward-flowing fraction of the heat each pane absorbs.
    const double x = r + kGlazingOutsideFilm + kGlazingInsideFilm;
    double n = kGlazingOutsideFilm / x;
    double s = n * absorptance[0];
    for (int k = 1; k <= g; ++k) {
        n += out.gapResistance[static_cast<std::size_t>(k - 1)] / x;
        s += n * absorptance[static_cast<std::size_t>(k)];
    }
    out.shgc = solarTransmittance + s;
    out.shadingCoefficient = out.shgc / referenceShgc();
    return out;
}

} // namespace parsek
