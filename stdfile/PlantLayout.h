// Layouts of the PLANT data of the simulation data file (.STD): one section
// of component blocks per plant command, then the header record.
#pragma once

#include "bdl/BDLKeys.h"
#include "stdfile/Field.h"
#include "stdfile/ReportLayout.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace stdfile {

// One plant command: its name and number in the keyword tables, the words of
// each of its component blocks, its code in the builder's dump and the
// values its blocks carry (its value-array length).
struct PlantCommand
{
    std::string_view name;
    std::int32_t kind;
    std::int32_t length;
    std::string_view code;
    std::int32_t values;
};

// The plant commands in file order.
inline constexpr int kPlantSections = 19;
namespace plantcommand {
namespace L = bdl::ValueLength;
inline constexpr std::array<PlantCommand, kPlantSections> kAll = {{{"PUMP", 63, 155, "Jpm", L::PUMP},
    {"CIRCULATION-LOOP", 64, 718, "Jlp", L::CIRCULATION_LOOP}, {"CHILLER", 65, 315, "Jch", L::CHILLER},
    {"BOILER", 66, 65, "Jbl", L::BOILER}, {"DW-HEATER", 67, 178, "Jdw", L::DW_HEATER},
    {"HEAT-REJECTION", 68, 194, "Jtw", L::HEAT_REJECTION}, {"PLANT-PARAMETERS", 69, 75, "Jfc", L::PLANT_PARAMETERS},
    {"ELEC-GENERATOR", 70, 116, "Jgn", L::ELEC_GENERATOR}, {"THERMAL-STORAGE", 71, 198, "Jtk", L::THERMAL_STORAGE},
    {"HEAT-EXCHANGER", 72, 55, "Jhx", L::HEAT_EXCHANGER}, {"EQUIP-CTRL", 73, 514, "Jec", L::EQUIP_CTRL},
    {"LOAD-MANAGEMENT", 74, 383, "Jlm", L::LOAD_MANAGEMENT}, {"ELEC-METER", 75, 577, "Jem", L::ELEC_METER},
    {"FUEL-METER", 76, 373, "Jfm", L::FUEL_METER}, {"STEAM-METER", 77, 376, "Jsm", L::STEAM_METER},
    {"CHW-METER", 78, 376, "Jcm", L::CHW_METER}, {"MASTER-METERS", 79, 74, "Jmm", L::MASTER_METERS},
    {"METER-CONTROL", 80, 63, "Jmc", L::METER_CONTROL}, {"GROUND-LOOP-HX", 82, 8943, "Jgl", L::GROUND_LOOP_HX}}};
} // namespace plantcommand
inline constexpr const auto& kPlantCommands = plantcommand::kAll;
// Slots of the header's pointer, count and length tables.
inline constexpr int kPlantSlots = 25;

// After the plant commands' sections comes one more section: the
// refrigeration components and the process loads, one fixed-length block
// each, the commands in the order of `kAll` below and each command's
// components in definition order. Its count, pointer and length take the
// header slots after the plant commands'.
namespace refgcommand {
namespace L = bdl::ValueLength;
// The block length is that of the command with the most values (kWords).
inline constexpr int kCommands = 8;
inline constexpr std::array<PlantCommand, kCommands> kAll = {
    {{"CONDENSER", 102, 0, "", L::CONDENSER}, {"SUBCOOLER", 96, 0, "", L::SUBCOOLER},
        {"REFG-CIRCUIT", 95, 0, "", L::REFG_CIRCUIT}, {"SUCTION-GROUP", 98, 0, "", L::SUCTION_GROUP},
        {"DESUPERHEATER", 97, 0, "", L::DESUPERHEATER}, {"COMPRESSOR", 99, 0, "", L::COMPRESSOR},
        {"REFG-SYSTEM", 100, 0, "", L::REFG_SYSTEM}, {"PROCESS-LOAD", 94, 0, "", L::PROCESS_LOAD}}};
constexpr int mostValues()
{
    int n = 0;
    for (const PlantCommand& c : kAll)
        n = c.values > n ? c.values : n;
    return n;
}
} // namespace refgcommand
// The refrigeration section's place among the plant sections (0-based) and
// the plant sections in all.
inline constexpr int kRefrigerationSection = kPlantSections;
inline constexpr int kPlantDataSections = kPlantSections + 1;
static_assert(kPlantDataSections <= kPlantSlots);

// A block of the refrigeration section: name, the command number and the
// component's ordinal within its command (what references to it hold), then
// its values from position 1 on (value k at word k + 23); a command with
// fewer values leaves the rest 0. References are ordinals within the
// referenced command, 0 when unset.
namespace refgblock {
inline constexpr TextField Name = textField("name", 1, 8);
inline constexpr IntField Command = intField("command", 9);
inline constexpr IntField Ordinal = intField("ordinal", 10);
inline constexpr IntField Spare = intField("spare", 11, 13);
inline constexpr int kFirstValueWord = 24, kFirstValuePosition = 1;
inline constexpr int kWords = 23 + refgcommand::mostValues() + 2; // two spare words at the end
// The fields of a block of `command`, in word order.
constexpr ValueRun values(const PlantCommand& command)
{
    return valueRun("values", kFirstValueWord, command.values, command.name, kFirstValuePosition);
}
constexpr std::array<Field, 6> fields(const PlantCommand& command)
{
    const Field v = values(command);
    return {Name, Command, Ordinal, Spare, v, intField("spare", lastWord(v) + 1, kWords - lastWord(v))};
}
// The command of a block's command number, or none.
constexpr const PlantCommand* commandOf(std::int32_t number)
{
    for (const PlantCommand& c : refgcommand::kAll)
        if (c.kind == number)
            return &c;
    return nullptr;
}
static_assert([] {
    for (const PlantCommand& c : refgcommand::kAll)
        if (lastWord(fields(c)[4]) >= kWords || !coversEveryWord(fields(c), kWords))
            return false;
    return true;
}());
} // namespace refgblock

// The PLANT header record.
namespace plantheader {
inline constexpr PointerField LASTW = pointerField("LASTW", 1);
inline constexpr PointerField IATT = pointerField("IATT", 2);
inline constexpr IntField IREPRT = intField("IREPRT", 3, reportarray::kWords);
inline constexpr PointerField PLTPTR = pointerField("PLTPTR 0-24", 40, kPlantSlots);
inline constexpr IntField PLTCNT = intField("PLTCNT 1-25", 65, kPlantSlots);
inline constexpr IntField PLTLEN = intField("PLTLEN 1-25", 90, kPlantSlots);
inline constexpr Field kAll[] = {LASTW, IATT, IREPRT, PLTPTR, PLTCNT, PLTLEN};
inline constexpr int kWords = 114;
static_assert(coversEveryWord(kAll, kWords));
} // namespace plantheader

// A plant component block (the block length of its command): its name, then
// its values from position 1 on (value k at word k + 23) through its
// command's value-array length; the rest of the block is spare. An
// ELEC-METER or FUEL-METER block carries the ordinal of its parent meter in
// the word of its last keyword (ELEC-METER, FUEL-METER).
namespace plantblock {
inline constexpr TextField Name = textField("name", 1, 8);
inline constexpr IntField Spare = intField("spare", 9, 15);
inline constexpr int kFirstValueWord = 24, kFirstValuePosition = 1;
// The values of a block of `command`.
constexpr ValueRun values(const PlantCommand& command)
{
    return valueRun("values", kFirstValueWord, command.values, command.name, kFirstValuePosition);
}
// The word of a meter block (ELEC-METER, FUEL-METER) that names its parent
// meter: the place of its last keyword, which holds the parent's ordinal
// among the meters of its own command; 0 there is no parent (the meter is on
// its fuel's master meter). 0 for the blocks of other commands.
constexpr int meterParentWord(const PlantCommand& command)
{
    if (command.kind == bdl::Cmd::ELEC_METER)
        return kFirstValueWord + bdl::Pos::ELEC_METER::ELEC_METER - kFirstValuePosition;
    if (command.kind == bdl::Cmd::FUEL_METER)
        return kFirstValueWord + bdl::Pos::FUEL_METER::FUEL_METER - kFirstValuePosition;
    return 0;
}
// The fields of a block of `command`, in word order.
constexpr std::array<Field, 4> fields(const PlantCommand& command)
{
    const Field v = values(command);
    return {Name, Spare, v, intField("spare", lastWord(v) + 1, command.length - lastWord(v))};
}
// Every block holds its command's values.
static_assert([] {
    for (const PlantCommand& c : kPlantCommands)
        if (lastWord(values(c)) >= c.length || !coversEveryWord(fields(c), c.length))
            return false;
    return true;
}());
} // namespace plantblock

} // namespace stdfile
