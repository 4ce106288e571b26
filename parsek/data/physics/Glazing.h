// Centre-of-glass conductance and shading coefficient of a window given
// layer by layer: a rating at fixed winter conditions, 255.2 K outside and
// 293.0 K inside behind the rating films (outside 0.0348675, inside
// 0.1322751 m2-K/W). Each gap is rated at the temperatures of the glass
// surfaces around it, solved from the series of films, panes and gaps, so a
// gap sees its own share of the temperature difference, not the whole of it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace parsek {

// The number of gas coefficients a gap carries.
inline constexpr int kGapGasCoefficients = 8;

// One pane (a GLASS-LAYER or a blind) in SI, except the two solar values.
struct GlazingPane
{
    double solarTrans = 0.0; // keyword 3
    double solarReflFront = 0.0; // keyword 4
    double emissFront = 0.0; // keyword 22
    double emissBack = 0.0; // keyword 23
    double thickness = 0.0; // keyword 31, m
    double conductivity = 0.0; // keyword 32, W/m-K
};

// One gap in SI: width and the gas coefficients of keywords 32-39.
struct GlazingGap
{
    double width = 0.0; // m
    std::array<double, kGapGasCoefficients> gas{};
};

struct GlazingResult
{
    double conductance = 0.0; // W/m2-K, outer to inner glass surface
    double shadingCoefficient = 0.0;
    double shgc = 0.0;
    std::vector<double> gapResistance; // m2-K/W per gap
};

// The reference clear glass: transmittance and absorptance coefficients and
// its total resistance with films. The reference absorptance is evaluated as
// 0.077366 - 0.02718 - 0.002691 / (1 + 0.040548) = 0.0476, the absorptance
// that matches the glass's normal transmittance 0.878 with the reflectance of
// two uncoated surfaces (about 0.08); the plain sum of the coefficients
// (0.088) would leave a reflectance of 0.034.
inline constexpr double kRefTrans[4] = {-0.01325, 3.08716, -3.68232, 1.48683};
inline constexpr double kRefAbs[4] = {0.077366, -0.02718, -0.002691, 0.040548};
inline constexpr double kRefTotalResistance = 0.17047597;
inline constexpr double kGlazingOutsideFilm = 0.0348675;
inline constexpr double kGlazingInsideFilm = 0.1322751;
double referenceShgc();

// Panes alternate with gaps: gaps.size() == panes.size() - 1. std::nullopt
// when the assembly has no positive total resistance.
std::optional<GlazingResult> glazingConductance(
    std::span<const GlazingPane> panes, std::span<const GlazingGap> gaps, double solarTransmittance);

} // namespace parsek
