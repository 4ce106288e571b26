// The plant data builder: one block per component of each of the nineteen
// plant commands, laid out after the systems data in the same simulation
// memory, and the PLANT header with the block pointers, counts and lengths.
#pragma once

#include "control/ParsekContext.h"

#include <array>
#include <string_view>

namespace parsek {

// One plant command: its number, block length and dump code.
struct PlantCommand
{
    std::int32_t kind;
    std::int32_t length;
    std::string_view code;
};

inline constexpr std::int32_t kPlantCommands = 19;
inline constexpr std::int32_t kPlantSlots = 25;
inline constexpr std::int32_t kPlantValuesAt = 24; // first word of the values in a block
inline constexpr std::int32_t kMeterWithParent = 75; // its block carries the parent's ordinal after its values
inline constexpr std::array<PlantCommand, kPlantCommands> PLTCMD = {{{63, 155, "Jpm"}, {64, 718, "Jlp"},
    {65, 315, "Jch"}, {66, 65, "Jbl"}, {67, 178, "Jdw"}, {68, 194, "Jtw"}, {69, 75, "Jfc"}, {70, 116, "Jgn"},
    {71, 198, "Jtk"}, {72, 55, "Jhx"}, {73, 514, "Jec"}, {74, 383, "Jlm"}, {75, 577, "Jem"}, {76, 373, "Jfm"},
    {77, 376, "Jsm"}, {78, 376, "Jcm"}, {79, 74, "Jmm"}, {80, 63, "Jmc"}, {82, 8943, "Jgl"}}};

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

// Builds the PLANT part of the simulation data file, continuing the
// simulation memory where the systems data left it.
void PLTBUILD(ParsekContext& ctx);

} // namespace parsek
