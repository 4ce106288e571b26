// Weighting factors of the spaces: every SPACE gets, in its weighting-factor
// component, the 31 transfer-function coefficients that turn each kind of
// heat gain into a cooling load and relate the air temperature to the heat
// extraction: the standard factors by floor weight (light, medium, heavy
// construction or an interpolation), or custom factors fitted from the
// space's own surfaces. The step also orders the spaces for the loads
// program, writes the weighting-factor section and the WALL-PARAMETERS
// section of the loads data, and lists the factors (report LV-K).
#pragma once

#include "data/LoadsBuilder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace parsek {

inline constexpr int kWfBlockWords = 31;
using WfBlock = std::array<float, kWfBlockWords>;

// Block words (1-based) where each group starts.
inline constexpr int kWfAirWord = 1, kWfSolarWord = 7, kWfLightingWord = 12, kWfTaskWord = 17, kWfPeopleWord = 22,
                     kWfConductionWord = 27;

inline constexpr int kMaxSpaces = 4096;
inline constexpr float kFallbackFloorWeight = 70.0f; // lb/ft2, medium construction

// The time constant T(FW), hours, of the standard-factor interpolation.
double wfTimeConstant(double fw);

// The standard factors for a floor weight (lb/ft2) and lighting type 1-4.
// Floor weights within 0.1 of 30, 70 or 130 take the tables of light,
// medium or heavy construction; others are computed from the time constant,
// with the weight clamped to [0.1, 250] in place.
WfBlock WFSTD(float& fw, int lightingType);

// The order of the spaces for the loads program: sunspaces first, then by
// increasing zone-type ordinal, input order within each group. zoneTypes[i]
// and sunspace[i] describe space i + 1; the result lists space ordinals.
std::vector<std::int32_t> spaceOrder(const std::vector<std::int32_t>& zoneTypes, const std::vector<bool>& sunspace);

// The weighting factors of every space (runState 0 keeps the factors a space
// already holds). Called by the loads data builder when no abort-level
// diagnostic was counted; fills b.ISPLST.
void WFBUILD(ParsekContext& ctx, LoadsBuild& b, int runState);

// The weighting-factor section: 35 words per weighting-factor component.
SectionData WFLDL(ParsekContext& ctx, LoadsBuild& b);

// The WALL-PARAMETERS section: n + 5 words per component.
SectionData WPLDATA(ParsekContext& ctx, LoadsBuild& b);

// The weighting-factor summary listing (report LV-K).
void WFLIST(ParsekContext& ctx, const LoadsBuild& b);

// The 32-character name of a component, blank when it has none.
std::array<Word, 8> componentNameWords(ParsekContext& ctx, std::int32_t component);

} // namespace parsek
