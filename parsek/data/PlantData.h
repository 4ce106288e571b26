// The plant data builder: one block per component of each of the nineteen
// plant commands, laid out after the systems data in the same simulation
// memory, then one block per refrigeration component and process load, and
// the PLANT header with the block pointers, counts and lengths.
#pragma once

#include "control/ParsekContext.h"
#include "stdfile/PlantLayout.h"

#include <array>
#include <string_view>

namespace parsek {

// The plant commands in file order, their block lengths and dump codes are
// the layout's (stdfile/PlantLayout.h).
using PlantCommand = stdfile::PlantCommand;
inline constexpr std::int32_t kPlantCommands = stdfile::kPlantSections;
inline constexpr std::int32_t kPlantSlots = stdfile::kPlantSlots;
inline constexpr std::int32_t kPlantValuesAt = stdfile::plantblock::kFirstValueWord;
inline constexpr std::int32_t kMeterWithParent = 75; // its block carries the parent's ordinal after its values
inline constexpr const auto& PLTCMD = stdfile::kPlantCommands;

// V, the values of a plant command's component that its block carries from
// word 24 on: every value its keywords cover (the keyword tables keep no
// trailing area of values the simulation does not take); for the meter
// with a parent, the values before its last keyword, whose place takes the
// parent's ordinal.
std::int32_t plantValueCount(ParsekContext& ctx, const PlantCommand& command);

// Words a block of the command needs: 23 + V, one more for the meter with a
// parent. The keyword tables must keep it within the block length.
std::int32_t plantBlockNeed(ParsekContext& ctx, const PlantCommand& command);

// The plant set-up: the plant commands and the plant report command.
void PLTSETUP(ParsekContext& ctx);

struct SystemsState;
// Writes the refrigeration section (the refrigeration components and the
// process loads) after the plant commands' sections and fills its header
// slots.
void refrigerationSection(ParsekContext& ctx, SystemsState& s);

// Builds the PLANT part of the simulation data file, continuing the
// simulation memory where the systems data left it.
void PLTBUILD(ParsekContext& ctx);

} // namespace parsek
