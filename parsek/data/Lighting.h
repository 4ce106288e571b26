// Lighting of a space: the light output and power of its luminaires, the
// coefficient of utilization by the zonal-cavity method, the illuminance a
// number of luminaires gives (or the number an illuminance needs), and the
// lighting type and radiant fraction each space hands to its weighting
// factors.
#pragma once

#include "data/SpaceData.h"
#include "data/physics/ZonalCavity.h"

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

// The coefficient of utilization of lighting system k (1-5) of a space (its
// ordinal within SPACE) with the given LUMINAIRE-TYPE: mode 1 fixed
// reflectances, mode 2 reflectances from the bounding surfaces. The room, the
// surfaces' reflectances and the luminaire are read here; zonalCavityCU
// computes.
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
