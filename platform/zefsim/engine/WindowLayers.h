// Glazing described layer by layer: panes (uncoated or coated glass, known
// by their normal-incidence solar transmittance and front and back
// reflectance, their long-wave emissivities, thickness and conductivity)
// and the gas-filled gaps between them, up to five panes.
//
// Methods:
// - solar optics of the stack by the net-radiation method (Edwards, "Solar
//   absorption by each element in an absorber-coverglass array", Solar
//   Energy 19, 1977; Duffie & Beckman, "Solar Engineering of Thermal
//   Processes", section 5.3): the flux arriving at each layer from either
//   side by the reflectances of the sub-stacks before and after it, each
//   layer's absorptance from those fluxes; both polarisations apart;
// - angular properties of a layer: an uncoated pane (equal front and back
//   reflectance that a soda-lime pane can have) by its own Fresnel model
//   (Glazing.h); a coated one by the reference clear pane's angular curves,
//   tau(theta) = tau0 tau_c(theta) / tau_c(0) and rho(theta) = rho0 +
//   (1 - rho0)(rho_c(theta) - rho_c(0)) / (1 - rho_c(0)) (the "clear-glass"
//   approach for layers with no angular data of the LBL WINDOW program's
//   documentation, Finlayson et al., LBL-33943, 1993);
// - gaps: conduction and natural convection by the vertical-cavity
//   correlation of ISO 15099:2003 section 5.3.3.2 (Wright 1996), the gas's
//   conductivity, viscosity, density and Prandtl number linear in its
//   temperature, and long-wave exchange between the two facing surfaces
//   (parallel plates, 4 sigma Tm^3 / (1/e1 + 1/e2 - 1); the panes'
//   infrared transmittance is taken as 0);
// - the rating: centre-of-glass U-value between the standard films (ASHRAE
//   winter design, Glazing.h) at -18 C outside and 21 C inside, the layers'
//   temperatures iterated; the inward-flowing fraction of each pane's
//   absorbed solar is the resistance from the outside air to the pane's
//   middle over the whole resistance, air to air.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VenetianBlind.h"

namespace zefsim::engine {

inline constexpr int kMaxPanes = 5;

// A gap's gas, its properties linear in the gas's temperature t (C):
// conductivity k0 + k1 1e-5 t (W/(m K)), viscosity mu0 1e-5 + mu1 1e-7 t
// (Pa s), density rho0 + rho1 t (kg/m3), Prandtl number pr0 + pr1 t. The
// defaults are air.
struct GasFill
{
    double k0 = 0.0241, k1 = 7.6;
    double mu0 = 1.73, mu1 = 0.49;
    double rho0 = 1.29, rho1 = -0.0044;
    double pr0 = 0.72, pr1 = 0.0018;
};

struct PaneLayer
{
    std::string name;
    double transmittance = 0.837; // solar, normal incidence
    double frontReflectance = 0.075, backReflectance = 0.075; // solar, normal incidence; front faces outside
    double frontEmissivity = 0.84, backEmissivity = 0.84; // long-wave
    double thickness = 0.003; // m
    double conductivity = 1.0; // W/(m K)
    // A venetian blind in this place of the stack (VenetianBlind.h) in
    // place of a pane: it scatters what it does not pass straight through.
    // Its emissivities above are its long-wave absorptance and
    // transmittance together (what the gaps' exchange takes it to pass on),
    // its thickness and conductivity those of the still air between its
    // slats.
    std::optional<VenetianBlind> blind;
};

struct GapLayer
{
    std::string name;
    double width = 0.0127; // m
    GasFill gas;
};

// Panes from outside to inside with a gap between each two.
struct LayeredGlazing
{
    std::vector<PaneLayer> panes;
    std::vector<GapLayer> gaps; // panes.size() - 1
};

// Why a layered glazing cannot be simulated (no panes, more than
// kMaxPanes, gaps not one fewer than panes, a property outside its range);
// empty when it can.
std::string layeredGlazingDefect(const LayeredGlazing& g);

// Solar properties of a stack seen from one side: transmittance,
// reflectance and the absorptance of each pane (outermost first, whichever
// side the light comes from).
struct LayerStackOptics
{
    double transmittance = 0;
    double reflectance = 0;
    std::array<double, kMaxPanes> absorbed{};
    // Of the transmittance, the beam that stays beam (a stack with a blind;
    // the rest leaves diffuse).
    double beamTransmittance = 0;
};

// The stack at an angle of incidence (radians) from outside (`fromInside`:
// from inside).
LayerStackOptics layeredOpticsAt(const LayeredGlazing& g, double incidence, bool fromInside = false);
// Hemispherical (isotropic diffuse) values.
LayerStackOptics layeredOpticsDiffuse(const LayeredGlazing& g, bool fromInside = false);

// A stack that holds a blind: the flux of each gap both ways, the beam
// apart from the diffuse, each layer's beam turned diffuse a source of the
// diffuse (the two-flux form of the net-radiation method, layers that
// scatter among those that do not: ISO 15099:2003 section 6.4). The panes'
// hemispherical properties and the blind's diffuse ones are worked out once.
class ScatteringStack
{
public:
    explicit ScatteringStack(const LayeredGlazing& g);
    // The beam at an angle of incidence and a profile angle (radians).
    LayerStackOptics at(double incidence, double profile, bool fromInside = false) const;
    LayerStackOptics diffuse(bool fromInside = false) const;

private:
    struct Data;
    std::shared_ptr<const Data> d_;
};
bool holdsBlind(const LayeredGlazing& g);

// The gas's conductance across a gap (W/(m2 K)), convection included, and
// the long-wave conductance between its faces, at the temperatures (C) of
// its two faces. The cavity is taken as vertical and `kCavityHeight` high
// for its aspect ratio.
inline constexpr double kCavityHeight = 1.0; // m
struct GapConductance
{
    double convective = 0, radiative = 0;
    double nusselt = 1;
};
GapConductance gapConductance(
    const GapLayer& gap, double emissivityOut, double emissivityIn, double faceOut, double faceIn);

// The resistances (m2 K/W) of the layers between the outer face of the
// outermost pane and the inner face of the innermost, at the temperatures
// of those two faces: the whole and, for each pane, the part from the outer
// face to the pane's middle (where its absorbed solar is taken to enter).
// The panes' temperatures between are taken as the resistances share the
// difference, the gaps' conductances worked out twice over from them.
struct LayerResistances
{
    double total = 0;
    std::array<double, kMaxPanes> toPane{};
};
LayerResistances layerResistances(const LayeredGlazing& g, double outerFace, double innerFace);

// The centre-of-glass rating.
struct GlazingRating
{
    double uValue = 0; // W/(m2 K), air to air with the standard films
    double shgc = 0; // solar heat gain coefficient at normal incidence
    double transmittance = 0; // solar, normal incidence
    std::array<double, kMaxPanes> absorbed{}; // at normal incidence
    std::array<double, kMaxPanes> inwardFraction{};
};
GlazingRating rateGlazing(const LayeredGlazing& g);

// `panes` identical uncoated panes with air gaps of `gapWidth` whose
// normal-incidence solar transmittance and outer-pane absorptance are
// given: each pane's transmittance and reflectance found so that the stack
// has them. Throws std::invalid_argument when none does.
LayeredGlazing identicalPanes(int panes, double transmittance, double outerAbsorptance, double gapWidth);

} // namespace zefsim::engine
