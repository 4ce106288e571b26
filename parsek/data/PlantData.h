// The plant data builder: one block per component of each of the nineteen
// plant commands, laid out after the systems data in the same simulation
// memory, and the PLANT header with the block pointers, counts and lengths.
#pragma once

#include "control/ParsekContext.h"

#include <array>
#include <string_view>

namespace parsek {

// One plant command: its number, block length, dump code, and the number of
// its trailing values that are not copied into the block.
struct PlantCommand
{
    std::int32_t kind;
    std::int32_t length;
    std::string_view code;
    std::int32_t notCopied;
};

inline constexpr std::int32_t kPlantCommands = 19;
inline constexpr std::int32_t kPlantSlots = 25;
inline constexpr std::int32_t kPlantValuesAt = 24; // first word of the values in a block
inline constexpr std::int32_t kMeterWithParent = 75; // its block carries the parent's ordinal after its values
inline constexpr std::array<PlantCommand, kPlantCommands> PLTCMD = {
    {{63, 155, "Jpm", 9}, {64, 718, "Jlp", 144}, {65, 315, "Jch", 16}, {66, 65, "Jbl", 14}, {67, 178, "Jdw", 20},
        {68, 194, "Jtw", 9}, {69, 75, "Jfc", 5}, {70, 116, "Jgn", 6}, {71, 198, "Jtk", 4}, {72, 55, "Jhx", 0},
        {73, 514, "Jec", 167}, {74, 383, "Jlm", 7}, {75, 577, "Jem", 0}, {76, 373, "Jfm", 2}, {77, 376, "Jsm", 0},
        {78, 376, "Jcm", 0}, {79, 74, "Jmm", 0}, {80, 63, "Jmc", 0}, {82, 8943, "Jgl", 0}}};

// V, the values of a plant command's component that the block is built
// from (for the meter with a parent: its last keyword's position - 1).
std::int32_t plantValueCount(ParsekContext& ctx, const PlantCommand& command);

// The plant set-up: the plant commands and the plant report command.
void PLTSETUP(ParsekContext& ctx);

// Builds the PLANT part of the simulation data file, continuing the
// simulation memory where the systems data left it.
void PLTBUILD(ParsekContext& ctx);

} // namespace parsek
