// Default daylighting of a space from the plan, over the BDL model: whether
// the space can have it (its SHAPE and HEIGHT), the engine library's daylit
// areas, and the space's geometry computed again afterwards.
#pragma once

#include "talvane/geometry/GeoData.h"

#include <functional>
#include <string>

class CZEF2BaseClass;

namespace talvane::planview {

// What the plan's "Default Daylighting..." reaches in the program; empty
// members (the view alone, in tests) refuse with a message.
struct PlanDaylightingHooks
{
    // The reason the space cannot have its daylighting defaulted; empty
    // when it can.
    std::function<std::string(int reference)> refusal;
    // The daylit areas and their floor area (negative on failure).
    std::function<float(int reference, geometry::DaylitAreas& areas)> calc;
    // After success: the project is modified and the space's geometry is
    // computed again.
    std::function<void(int reference)> done;
};
PlanDaylightingHooks& PlanDaylighting();

// The hooks over the BDL model and the engine library (the engine is asked
// for at each use; without one the calculation fails with -2).
PlanDaylightingHooks BDLPlanDaylighting(std::function<CZEF2BaseClass*()> engine, std::function<void()> markModified);

// The reason the SPACE cannot have its daylighting defaulted: SHAPE unset or
// NO-SHAPE, HEIGHT unset or not above 0; empty when it can.
std::string BDLSpaceDaylightingRefusal(int reference);

}
