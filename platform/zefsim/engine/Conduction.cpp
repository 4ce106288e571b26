/*
 * Reduces a wall, given as layers or as response factors, to linear equations for the heat flux at
 * its two faces, and carries its thermal state from step to step. The layer constructor builds a
 * chain of capacities and conductances and condenses it into phi_, gammaStart_ and gammaEnd_; the
 * factor constructor keeps the series instead, and useFactors_ selects the path later. A State
 * comes from steadyState, goes through fluxes, which leaves the end temperatures open, and then
 * through advance, which takes their values. It must stay with the construction it was made for,
 * as the meaning of its nodes depends on it.
 */
#include "Conduction.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zefsim::engine {

ConductionModel::ConductionModel(const std::vector<Material>& layers, double timeStep) : timeStep_(timeStep)
{
    if (layers.empty())
        throw std::invalid_argument("a construction needs at least one layer");
    // Node 0 is the outside surface. Each link added below brings one new node, so link_[j] joins
    // nodes j and j + 1.
    capacity_.push_back(0.0);
    double pendingResistance = 0; // consecutive layers without mass become one resistance
    double totalResistance = 0;
    for (const Material& m : layers) {
        // Lacking any one of the three, a layer stores no heat but may still resist: 0.05 m at
        // 0.04 W/(m K) counts as 1.25 m2 K/W unless a resistance is given.
        bool massless = m.thickness <= 0 || m.density <= 0 || m.specificHeat <= 0;
        if (massless) {
            double r = m.resistance > 0                   ? m.resistance
                : (m.thickness > 0 && m.conductivity > 0) ? m.thickness / m.conductivity
                                                          : -1.0;
            if (r <= 0)
                throw std::invalid_argument("layer \"" + m.name + "\" has neither a resistance nor a thickness");
            pendingResistance += r;
            totalResistance += r;
            continue;
        }
        if (m.conductivity <= 0)
            throw std::invalid_argument("layer \"" + m.name + "\" has no conductivity");
        // The new node starts empty and takes the first half slice of this layer. Inner nodes thus
        // end with a capacity above zero, which the division by c further down needs; only a
        // surface node can stay at zero.
        if (pendingResistance > 0) {
            link_.push_back(1.0 / pendingResistance);
            capacity_.push_back(0.0);
            pendingResistance = 0;
        }
        // Slices no thicker than a quarter of the step's penetration depth
        // sqrt(alpha dt), at least two per layer.
        double diffusivity = m.conductivity / (m.density * m.specificHeat);
        double depth = std::sqrt(diffusivity * timeStep);
        // For 0.2 m of diffusivity 5e-7 m2/s and a 3600 s step, depth is 0.042 m and 18.9 rounds
        // up to 19 slices. The cap of 24 bounds the nodes per layer, so a very thick layer gets
        // coarser slices than the quarter depth.
        int slices = std::clamp(static_cast<int>(std::ceil(m.thickness / (0.25 * depth))), 2, 24);
        double dx = m.thickness / slices;
        double c = m.density * m.specificHeat * dx;
        for (int s = 0; s < slices; ++s) {
            capacity_.back() += c / 2;
            link_.push_back(m.conductivity / dx);
            capacity_.push_back(c / 2);
        }
        totalResistance += m.thickness / m.conductivity;
    }
    if (pendingResistance > 0) {
        link_.push_back(1.0 / pendingResistance);
        capacity_.push_back(0.0);
    }
    conductance_ = 1.0 / totalResistance;

    // Inner nodes 1 .. N-1 are the state; the surface temperatures are inputs.
    std::size_t n = capacity_.size() - 2;
    std::size_t size = n + 4;
    Matrix m(size, size);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t node = i + 1;
        double c = capacity_[node];
        double left = link_[node - 1], right = link_[node];
        m(i, i) = -(left + right) / c * timeStep;
        if (i > 0)
            m(i, i - 1) = left / c * timeStep;
        else
            m(i, n) = left / c * timeStep; // outside surface input
        if (i + 1 < n)
            m(i, i + 1) = right / c * timeStep;
        else
            m(i, n + 1) = right / c * timeStep; // inside surface input
    }
    // Inputs ramp linearly: u' = v, v' = 0.
    m(n, n + 2) = timeStep;
    m(n + 1, n + 3) = timeStep;
    Matrix e = exponential(m);
    phi_ = Matrix(n, n);
    gammaStart_ = Matrix(n, 2);
    gammaEnd_ = Matrix(n, 2);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            phi_(i, j) = e(i, j);
        for (std::size_t j = 0; j < 2; ++j) {
            // The slope is (end - start) / dt, so the end temperature gets the whole ramp response
            // and the start temperature the rest of the constant response. Across phi_,
            // gammaStart_ and gammaEnd_ a row sums to 1, apart from rounding: a wall at one
            // temperature stays there.
            double ramp = e(i, n + 2 + j) / timeStep; // response to the input's slope x dt
            gammaEnd_(i, j) = ramp;
            gammaStart_(i, j) = e(i, n + j) - ramp;
        }
    }
}

ConductionModel::ConductionModel(const ResponseFactors& factors)
    : ConductionModel(std::make_shared<const ResponseFactors>(factors))
{
}

ConductionModel::ConductionModel(std::shared_ptr<const ResponseFactors> shared)
    : factors_(std::move(shared)), useFactors_(true)
{
    const ResponseFactors& factors = *factors_;
    const std::size_t n = factors.x.size();
    if (n == 0 || factors.y.size() != n || factors.z.size() != n)
        throw std::invalid_argument("response factors must be three series of one length");
    for (std::size_t j = 0; j < n; ++j)
        if (!std::isfinite(factors.x[j]) || !std::isfinite(factors.y[j]) || !std::isfinite(factors.z[j]))
            throw std::invalid_argument("response factors must be finite");
    // A steady temperature is a train of equal overlapping pulses, so the terms add up to the
    // steady conductance: 0.1, 0.3 and 0.1 give 0.5 W/(m2 K).
    for (double y : factors.y)
        conductance_ += y;
    if (!(conductance_ > 0))
        throw std::invalid_argument("response factors must conduct heat");
}

// With response factors: the flux of the coming hour's end from the surface
// temperatures of that end (term 0) and of the hours before (state.outside,
// state.inside one hour back, then pairs in state.nodes).
namespace {
double pastSum(const std::vector<double>& a, const std::vector<double>& b, const ConductionModel::State& state)
{
    double q = 0;
    if (a.size() > 1)
        q += a[1] * state.outside - b[1] * state.inside;
    for (std::size_t j = 2; j < a.size(); ++j)
        q += a[j] * state.nodes[2 * (j - 2)] - b[j] * state.nodes[2 * (j - 2) + 1];
    return q;
}
} // namespace

ConductionModel::State ConductionModel::steadyState(double outside, double inside) const
{
    State s;
    s.outside = outside;
    s.inside = inside;
    if (useFactors_) {
        for (std::size_t j = 2; j < factors_->x.size(); ++j) {
            s.nodes.push_back(outside);
            s.nodes.push_back(inside);
        }
        return s;
    }
    double total = 0;
    for (double k : link_)
        total += 1.0 / k;
    // Temperature changes in proportion to the resistance passed: from 0 outside to 20 inside,
    // across links of 1 and 3 m2 K/W, the node between them is at 5.
    double r = 0;
    for (std::size_t node = 1; node + 1 < capacity_.size(); ++node) {
        r += 1.0 / link_[node - 1];
        s.nodes.push_back(outside + (inside - outside) * r / total);
    }
    return s;
}

// The part of the end-of-step inner temperatures already settled at the step's start; fluxes and
// advance add the gammaEnd_ share of the end surface temperatures.
std::vector<double> ConductionModel::history(const State& state) const
{
    std::vector<double> y = phi_ * state.nodes;
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] += gammaStart_(i, 0) * state.outside + gammaStart_(i, 1) * state.inside;
    return y;
}

void ConductionModel::fluxes(const State& state, Flux& fromOutside, Flux& toInside) const
{
    if (useFactors_) {
        const ResponseFactors& f = *factors_;
        fromOutside = {f.x[0], -f.y[0], pastSum(f.x, f.y, state)};
        toInside = {f.y[0], -f.z[0], pastSum(f.y, f.z, state)};
        return;
    }
    std::size_t n = state.nodes.size();
    double c0 = capacity_.front(), cN = capacity_.back();
    double k0 = link_.front(), kN = link_.back();
    if (n == 0) {
        fromOutside = {k0 + c0 / timeStep_, -k0, -c0 * state.outside / timeStep_};
        toInside = {k0, -k0 - cN / timeStep_, cN * state.inside / timeStep_};
        return;
    }
    // Each flux is the conduction over the surface's link, corrected for the heating of its own
    // half slice. Outside it is k0 (To - T1) + c0 (To - previous To) / dt, sorted below into the
    // To, Ti and constant parts.
    std::vector<double> y = history(state);
    // First and last inner node at the end of the step: y + gammaEnd (To, Ti).
    fromOutside.coefOutside = k0 * (1.0 - gammaEnd_(0, 0)) + c0 / timeStep_;
    fromOutside.coefInside = -k0 * gammaEnd_(0, 1);
    fromOutside.constant = -k0 * y[0] - c0 * state.outside / timeStep_;
    toInside.coefOutside = kN * gammaEnd_(n - 1, 0);
    toInside.coefInside = kN * (gammaEnd_(n - 1, 1) - 1.0) - cN / timeStep_;
    toInside.constant = kN * y[n - 1] + cN * state.inside / timeStep_;
}

void ConductionModel::advance(State& state, double outside, double inside) const
{
    if (useFactors_) {
        Flux in, out;
        // This must come before the shift below, because pastSum takes state.outside and
        // state.inside to be one hour old. What enters outside and does not leave inside is
        // stored.
        fluxes(state, in, out);
        state.stored += (in.at(outside, inside) - out.at(outside, inside)) * constants::kSecondsPerHour;
        if (!state.nodes.empty()) {
            // Moves the pairs one hour back and drops the oldest, so a b c d becomes a b in the
            // last two places. Copying from the back keeps the overlapping values intact.
            std::copy_backward(state.nodes.begin(), state.nodes.end() - 2, state.nodes.end());
            state.nodes[0] = state.outside;
            state.nodes[1] = state.inside;
        }
        state.outside = outside;
        state.inside = inside;
        return;
    }
    if (!state.nodes.empty()) {
        // history needs the surface temperatures of the step's start, so they are overwritten only
        // afterwards.
        std::vector<double> y = history(state);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] += gammaEnd_(i, 0) * outside + gammaEnd_(i, 1) * inside;
        state.nodes = std::move(y);
    }
    state.outside = outside;
    state.inside = inside;
}

double ConductionModel::storedHeat(const State& state) const
{
    // This sum starts at zero in steadyState, not at 0 C, so only changes in it compare with the
    // layer model's value.
    if (useFactors_)
        return state.stored;
    double q = capacity_.front() * state.outside + capacity_.back() * state.inside;
    for (std::size_t i = 0; i < state.nodes.size(); ++i)
        q += capacity_[i + 1] * state.nodes[i];
    return q;
}

} // namespace zefsim::engine
