// The coefficient of utilization of a luminaire in a room by the
// zonal-cavity method: the room reduced to a rectangle of length L and width
// W; the ceiling cavity above the luminaires replaced by an effective
// reflectance; the room cavity between the luminaires and the work plane
// measured by its room-cavity ratio; the luminaire's 27-point table
// interpolated at these, corrected for a floor reflectance other than 0.2,
// and depreciated by dirt. Single precision throughout.
#pragma once

#include <array>
#include <cstdint>

namespace parsek {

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

// The surfaces bounding a room, grouped by the way they face.
enum CavitySurface {
    kCavityWalls = 0,
    kCavityFloor = 1,
    kCavityCeiling = 2,
};

// The room: plan, heights and the space's multiplier.
struct CavityRoom
{
    float area = 0.0f; // floor area, not negative
    float length = 0.0f, width = 0.0f; // the plan
    float height = 0.0f;
    float multiplier = 1.0f; // above 1.1: that many equal square rooms share the area
    float cavityDepth = 0.0f; // the ceiling cavity of the lighting system
    float workPlaneHeight = 0.0f;
};

// The luminaire: its CU table, running fastest over the wall reflectance
// (0.1, 0.3, 0.5), then the ceiling cavity's (0.3, 0.5, 0.8), then the
// room-cavity ratio (1, 5, 10); and its maintenance.
struct CavityLuminaire
{
    std::array<float, 27> cu{};
    std::int32_t category = 1; // maintenance category 1-6
    std::int32_t atmosphere = 1; // 1-5
    float years = 0.0f; // since cleaning
};

struct CavityInput
{
    CavityRoom room;
    // false: the fixed reflectances (ceiling cavity 0.7, walls 0.5, floor
    // 0.2); true: reflectances of the bounding surfaces, from the sums of
    // area times reflectance and the areas of each group (CavitySurface).
    bool fromSurfaces = false;
    std::array<float, 3> reflectedArea{}, surfaceArea{};
    CavityLuminaire luminaire;
};

// The zonal-cavity quantities of one room and luminaire.
struct CavityResult
{
    float cu = 1.0f;
    float rcr = 0.0f, rcc = 0.7f, rw = 0.5f, rf = 0.2f;
    bool defined = true; // false: the room has no plan or no wall area
};

// The coefficient of utilization with the cavity quantities it was read at.
CavityResult zonalCavityCU(const CavityInput& input);

} // namespace parsek
