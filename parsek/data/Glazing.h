// Glazing of a window given layer by layer, as the window-layer checks and the
// plant checks read it from the work array: the keyword positions of the
// window-layer command, the layers of a window, and GLAZUVAL, which hands
// their values to the computation of data/physics/Glazing.h.
#pragma once

#include "control/ParsekContext.h"
#include "data/physics/Glazing.h"

#include <vector>

namespace parsek {

// Window-layer keyword positions the glazing data use.
namespace layerkw {
inline constexpr int kType = 1;
inline constexpr int kSolarTrans = 3;
inline constexpr int kSolarReflFront = 4;
inline constexpr int kVisibleTrans = 12;
inline constexpr int kIrTrans = 21;
inline constexpr int kEmissFront = 22;
inline constexpr int kEmissBack = 23;
inline constexpr int kThickness = 31; // pane thickness, slat thickness or gap width
inline constexpr int kConductivity = 32; // pane conductivity, or the gap's first gas coefficient
inline constexpr int kGasFirst = 32; // 32-39: the gap's gas coefficients
inline constexpr int kGasCount = kGapGasCoefficients;
} // namespace layerkw

// The unit factor of a keyword of a command (1 with METRIC input, else the
// factor of its unit class; 1 for a keyword without a class).
float keywordUnitFactor(const ParsekContext& ctx, std::int32_t kind, int position);
// The keyword record whose values cover the position (0 when none).
std::int32_t keywordRowAt(const ParsekContext& ctx, std::int32_t kind, int position);

// The set WINDOW-LAYERS entries of a window (WINDOW keywords 64-72 at
// base + 64..72) as the value-array origins of their layers (layer keyword k
// at origin + k), in list order; unset entries are left out.
std::vector<std::int32_t> windowLayerOrigins(ParsekContext& ctx, std::int32_t windowBase);

// GLAZUVAL: conductance and shading coefficient of the window's layers (the
// set entries in order). False when they give no positive resistance; the
// outputs are then 0.
bool GLAZUVAL(ParsekContext& ctx, std::int32_t windowBase, float& conductance, float solarTransmittance,
    float& shadingCoefficient);

} // namespace parsek
