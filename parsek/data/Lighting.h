// Lighting of a space: the light output and power of its luminaires, the
// coefficient of utilization by the zonal-cavity method, the illuminance a
// number of luminaires gives (or the number an illuminance needs), and the
// lighting type and radiant fraction each space hands to its weighting
// factors.
#pragma once

#include "data/SpaceData.h"

#include <array>

namespace parsek {

// Light output (lumens) and input power (W) of one luminaire.
struct Luminaire
{
    float lumens = 0.0f;
    float watts = 0.0f;
};

// A luminaire of n lamps of l lumens (times the lumen factor) and w watts,
// of lamp category c on ballast type b (0: none) and ballast table row r.
Luminaire luminaireOutput(float lampLumens, float lumenFactor, float lampWatts, std::int32_t category,
    std::int32_t ballast, std::int32_t row, float lamps);

// The configuration factor between two directly opposed parallel
// rectangles, X and Y their sides over their spacing.
float parallelViewFactor(float x, float y);

// Quadratic through three points at x (Neville), with the last correction
// as the error estimate.
void POLYINTERP3(const std::array<float, 3>& xa, const std::array<float, 3>& ya, float x, float& value, float& error);
// A 3 x 3 x 3 table interpolated at (x1, x2, x3): T(b + 3(c-1) + 9(a-1)) is
// the value at G1(b), G2(c), G3(a).
void TABINTERP3(const std::array<float, 3>& g1, const std::array<float, 3>& g2, const std::array<float, 3>& g3,
    const std::array<float, 27>& table, float x1, float x2, float x3, float& value, float& error);

// Luminaire dirt depreciation of a maintenance category (1-6) and
// atmosphere (1-5) after t years.
float dirtDepreciation(std::int32_t category, std::int32_t atmosphere, float years);

// The zonal-cavity quantities of one space and lighting system.
struct CavityResult
{
    float cu = 1.0f;
    float rcr = 0.0f, rcc = 0.7f, rw = 0.5f, rf = 0.2f;
    bool defined = true; // false: the space has no plan or no wall area
};

// The coefficient of utilization of lighting system k (1-5) of a space (its
// ordinal within SPACE) with the given LUMINAIRE-TYPE: mode 1 fixed
// reflectances, mode 2 reflectances from the bounding surfaces.
CavityResult CUCALC(
    ParsekContext& ctx, int mode, std::int32_t spaceOrdinal, const ComponentValues& luminaire, std::int32_t k);

// What the lighting calculation gives for one space.
struct LightingResult
{
    std::array<float, 5> illuminance{}, power{}, count{};
    float totalIlluminance = 0.0f, totalPower = 0.0f;
    bool areaMissing = false; // a method that needs AREA met a space without one
};

// The lighting of a space (its ordinal within SPACE); mode goes to CUCALC.
LightingResult LTGCALC(ParsekContext& ctx, int mode, std::int32_t spaceOrdinal);

// The lighting type (1-5) of every space (by its ordinal) and, in the
// spaces' header word 6, the radiant fraction of their lighting heat, taken
// in the order of the space list (ordinals within SPACE).
std::vector<std::int32_t> LIGHTPREP(ParsekContext& ctx, const std::vector<std::int32_t>& order);

} // namespace parsek
