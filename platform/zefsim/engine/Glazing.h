// Solar optics of uncoated glazing: angular transmittance, reflectance and
// absorptance of a pane and of a stack of identical panes, from the glass's
// normal-incidence solar transmittance and reflectance.
//
// Physics (Duffie & Beckman, "Solar Engineering of Thermal Processes",
// sections 5.1-5.3; Rubin, "Optical properties of soda lime silica glasses",
// 1985): Fresnel reflection at each face for the two polarisations,
// refraction by Snell's law, Bouguer's law for absorption along the
// refracted path, and the multiple reflections inside and between panes
// summed in closed form. The polarisations are treated apart and averaged.
#pragma once

#include "WindowLayers.h"

namespace zefsim::engine {

// Optical constants of one pane derived from its normal properties.
struct PaneOptics
{
    double refractiveIndex = 1.526;
    double absorptionDepth = 0; // extinction coefficient x thickness (K L), at normal incidence
};

// Derives the pane's refractive index and K L from its normal solar
// transmittance and reflectance (both faces alike). Throws
// std::invalid_argument when no uncoated pane has those properties.
PaneOptics paneOpticsFromNormal(double transmittance, double reflectance);

// Properties of one polarisation or of the average.
struct Optical
{
    double transmittance = 0;
    double reflectance = 0;
    double absorptance = 0;
};

// One pane at an angle of incidence (radians, 0 normal): average of the
// two polarisations.
Optical paneAt(const PaneOptics& pane, double incidence);
// The two polarisations (s, p) of a pane at an angle of incidence.
void panePolarised(const PaneOptics& pane, double incidence, Optical out[2]);

// A stack of `panes` identical panes (1 or 2) at an angle of incidence:
// transmittance, front reflectance, and the absorptance of each pane
// (absorbed[0] outermost; a layered glazing fills up to kMaxPanes).
struct StackOptics
{
    double transmittance = 0;
    double reflectance = 0;
    double absorbed[kMaxPanes] = {};
};
StackOptics stackAt(const PaneOptics& pane, int panes, double incidence);
// Hemispherical (diffuse) values: each quantity integrated over the
// hemisphere weighted by cos(theta) sin(theta) (isotropic radiance).
StackOptics stackDiffuse(const PaneOptics& pane, int panes);

// The glazing's solar properties tabulated for the simulation: values at
// every whole degree of incidence, interpolated, and the diffuse values.
class GlazingTable
{
public:
    GlazingTable() = default;
    GlazingTable(const PaneOptics& pane, int panes);
    // A glazing given layer by layer (WindowLayers.h).
    explicit GlazingTable(const LayeredGlazing& layers);
    StackOptics at(double cosIncidence) const;
    const StackOptics& diffuse() const { return diffuse_; }
    // Diffuse light falling on it from inside (absorbed[0] still the
    // outermost pane); set for a layered glazing only.
    const StackOptics& diffuseFromInside() const { return diffuseBack_; }
    // This single pane's table with its transmittance and absorptance times
    // `factor`, the absorbed part shared evenly by the pane's two faces.
    GlazingTable scaledPane(double factor) const;

private:
    StackOptics table_[91];
    StackOptics diffuse_, diffuseBack_;
};

// The reference glass of the shading coefficient: clear glass 3 mm (1/8
// in) thick, solar transmittance 0.86 and reflectance 0.08 at normal
// incidence (ASHRAE Handbook of Fundamentals, fenestration: the shading
// coefficient is a glazing's solar heat gain over that of this glass).
inline constexpr double kReferenceGlassTransmittance = 0.86, kReferenceGlassReflectance = 0.08;
// The films a glazing's U-value is rated with (ASHRAE winter design: wind
// 6.7 m/s outside, still air inside), W/(m2 K).
inline constexpr double kRatedOutsideFilm = 34.0, kRatedInsideFilm = 8.29;

// A glass known only by its shading coefficient: the reference glass's
// angular optics (by the same Fresnel model as every pane) with its
// transmitted and absorbed parts times the coefficient.
GlazingTable shadingCoefficientGlazing(double shadingCoefficient);
// The pane resistance (m2 K/W, face to face) that gives a U-value (air to
// air) between the rated films; at least that of 3 mm of glass.
double shadingCoefficientGlassResistance(double uValue);

} // namespace zefsim::engine
