// Transient conduction through a layered construction.
//
// Each layer with mass is cut into slices; nodes sit at the slice faces and
// carry half of each neighbouring slice's heat capacity, layers without mass
// are pure resistances (a finite-volume model, e.g. Clarke, "Energy
// Simulation in Building Design", ch. 3). The model is then solved exactly
// over each time step for surface temperatures that vary linearly within the
// step: the state-space response of Seem, Klein, Beckman and Mitchell,
// "Transfer functions for efficient calculation of multidimensional
// transient heat transfer" (J. Heat Transfer 111, 1989), whose input-output
// form is the construction's conduction transfer function. The propagation
// matrices come from one matrix exponential of the augmented system (Van
// Loan, "Computing integrals involving the matrix exponential", 1978).
//
// Sign conventions: `fromOutside` is the heat flux entering the construction
// at its outside face, `toInside` the flux leaving it at its inside face
// (into the space); both W/m2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Matrix.h"

namespace zefsim::engine {

struct Material
{
    std::string name;
    double thickness = 0; // m; 0 with a resistance: a layer without mass
    double conductivity = 0; // W/(m K)
    double density = 0; // kg/m3
    double specificHeat = 0; // J/(kg K)
    double resistance = 0; // m2 K/W, for layers without mass
};

// A construction's conduction response factors (Mitalas and Stephenson): the
// fluxes at the outside face (x), through (y) and at the inside face (z),
// W/(m2 K), answering a one-hour triangular pulse of surface temperature,
// term j for the pulse j hours earlier (j = 0 first).
struct ResponseFactors
{
    std::vector<double> x, y, z;
};

class ConductionModel
{
public:
    struct State
    {
        std::vector<double> nodes; // inner node temperatures, C
        double outside = 0, inside = 0; // surface temperatures at the end of the last step
        double stored = 0; // response factors: heat taken in since the steady start, J/m2
    };
    // The end-of-step flux as a linear function of the end-of-step surface
    // temperatures: q = coefOutside x To + coefInside x Ti + constant.
    struct Flux
    {
        double coefOutside = 0, coefInside = 0, constant = 0;
        double at(double to, double ti) const { return coefOutside * to + coefInside * ti + constant; }
    };

    ConductionModel() = default;
    // Layers from outside to inside. Throws std::invalid_argument for a
    // layer without thickness and resistance, or negative properties.
    explicit ConductionModel(const std::vector<Material>& layers, double timeStep = 3600.0);
    // From response factors of one-hour pulses: the state keeps the surface
    // temperatures of the earlier hours. Throws std::invalid_argument when
    // the series are empty, of unequal length or not finite.
    explicit ConductionModel(const ResponseFactors& factors);
    // The same, sharing the factors with other models (surfaces of one construction).
    explicit ConductionModel(std::shared_ptr<const ResponseFactors> factors);

    // Surface-to-surface steady conductance (W/m2 K).
    double conductance() const { return conductance_; }
    std::size_t nodeCount() const { return capacity_.size(); }

    // The state of steady conduction between the two surface temperatures.
    State steadyState(double outside, double inside) const;
    // The fluxes at the end of the coming step as functions of its end
    // surface temperatures, given the state at its start.
    void fluxes(const State& state, Flux& fromOutside, Flux& toInside) const;
    // Moves the state to the end of the step.
    void advance(State& state, double outside, double inside) const;
    // Heat held in the construction (J/m2, from 0 C).
    double storedHeat(const State& state) const;

private:
    std::vector<double> history(const State& state) const;

    double timeStep_ = 3600;
    double conductance_ = 0;
    std::vector<double> capacity_; // J/(m2 K), every node (surfaces included)
    std::vector<double> link_; // W/(m2 K), between node j and j + 1
    Matrix phi_, gammaStart_, gammaEnd_; // state propagation, inputs (To, Ti) at start and end
    std::shared_ptr<const ResponseFactors> factors_; // set: the model runs on response factors
    bool useFactors_ = false;
};

} // namespace zefsim::engine
