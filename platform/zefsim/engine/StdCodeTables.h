// The code words of the simulation data's SYSTEMS, PLANT and ECONOMICS
// keywords as the engine's values: one table a keyword, each row a code
// word and what it stands for (CodeTable.h). What a code that a table does
// not list gets (a default, a note or a problem line) is its reader's.
#pragma once

#include <optional>

#include "AirHeatRecovery.h"
#include "CodeTable.h"
#include "Coils.h"
#include "DomesticHotWater.h"
#include "EnergyMeters.h"
#include "EvaporativeCooler.h"
#include "Fans.h"
#include "Hvac.h"
#include "Plant.h"
#include "bdl/BDLKeys.h"

namespace zefsim::engine::hvacread {

namespace C = bdl::Code;

// A variable-speed fan's (or pump's) fraction of design power at a fraction
// of its flow.
Curve variableSpeedFanCurve();

// The meters' end-use codes (END-USE) as the engine's end uses.
inline constexpr CodeTo<EndUse> kEndUseCodes[] = {
    {C::END_USE_EXT_USAGE, EndUse::exterior},
    {C::END_USE_REFRIG_DISPLAY, EndUse::refrigeration},
    {C::END_USE_DOMEST_HOT_WTR, EndUse::domesticHotWater},
    {C::END_USE_VENT_FANS, EndUse::fans},
    {C::END_USE_MISC_EQUIPMENT, EndUse::miscEquipment},
    {C::END_USE_TASK_LIGHTING, EndUse::taskLighting},
    {C::END_USE_AREA_LIGHTING, EndUse::areaLighting},
    {C::END_USE_SPACE_HEATING, EndUse::spaceHeating},
    {C::END_USE_SPACE_COOLING, EndUse::spaceCooling},
    {C::END_USE_HEAT_REJECTION, EndUse::heatRejection},
    {C::END_USE_PUMPS_AUX, EndUse::pumps},
    {C::END_USE_HP_SUPPLEMENT, EndUse::heatPumpSupplemental},
};

// The water a CIRCULATION-LOOP carries, by its TYPE code: the chilled water
// (CHW, PIPE2), the hot water (HW, PIPE2-HEAT, STEAM), the condenser water
// (CW), the chillers' recovered heat (HTREC), the water-loop heat pumps'
// (WLHP) and the domestic hot water (DHW).
enum class LoopWater { chilled, hot, condenser, heatRecovery, waterLoopHeatPump, domestic };
inline constexpr CodeTo<LoopWater> kLoopWaters[] = {
    {C::LOOP_TYPE_CHW, LoopWater::chilled},
    {C::LOOP_TYPE_PIPE2, LoopWater::chilled},
    {C::LOOP_TYPE_HW, LoopWater::hot},
    {C::LOOP_TYPE_PIPE2_HEAT, LoopWater::hot},
    {C::LOOP_TYPE_STEAM, LoopWater::hot},
    {C::LOOP_TYPE_CW, LoopWater::condenser},
    {C::LOOP_TYPE_HTREC, LoopWater::heatRecovery},
    {C::LOOP_TYPE_WLHP, LoopWater::waterLoopHeatPump},
    {C::LOOP_TYPE_DHW, LoopWater::domestic},
};
inline std::optional<LoopWater> loopWater(int type) { return lookupCode(kLoopWaters, type); }
inline bool chilledLoopType(int type) { return loopWater(type) == LoopWater::chilled; }
inline bool hotLoopType(int type) { return loopWater(type) == LoopWater::hot; }

// How the systems this engine simulates are read, by their TYPE code: the
// ideal system SUM; a packaged unit serving one zone; an air handler of the
// VAV family with a box (or a deck's share) in each zone; a zonal system
// with a unit in each zone. A type not listed is not simulated.
enum class SystemReading { sum, singleZone, airHandler, zonal };
inline constexpr CodeTo<SystemReading, SystemType> kSystemReadings[] = {
    {SystemType::SUM, SystemReading::sum},
    {SystemType::PSZ, SystemReading::singleZone},
    {SystemType::PTAC, SystemReading::singleZone},
    {SystemType::RESYS, SystemReading::singleZone},
    {SystemType::RESYS2, SystemReading::singleZone},
    {SystemType::VAVS, SystemReading::airHandler},
    {SystemType::PIU, SystemReading::airHandler},
    {SystemType::PVAVS, SystemReading::airHandler},
    {SystemType::SZRH, SystemReading::airHandler},
    {SystemType::RHFS, SystemReading::airHandler},
    {SystemType::SZCI, SystemReading::airHandler},
    {SystemType::MZS, SystemReading::airHandler},
    {SystemType::DDS, SystemReading::airHandler},
    {SystemType::PMZS, SystemReading::airHandler},
    {SystemType::CBVAV, SystemReading::airHandler},
    {SystemType::PVVT, SystemReading::airHandler},
    {SystemType::RESVVT, SystemReading::airHandler},
    {SystemType::FC, SystemReading::zonal},
    {SystemType::HP, SystemReading::zonal},
    {SystemType::UVT, SystemReading::zonal},
    {SystemType::UHT, SystemReading::zonal},
    {SystemType::FPH, SystemReading::zonal},
    {SystemType::HVSYS, SystemReading::zonal},
    {SystemType::PTGSD, SystemReading::zonal},
    {SystemType::IU, SystemReading::zonal},
    {SystemType::FNSYS1, SystemReading::zonal},
    {SystemType::EVAP_COOL, SystemReading::zonal},
};
inline std::optional<SystemReading> systemReading(int type) { return lookupCode(kSystemReadings, type); }

// How a fan that follows its air draws at part flow, by its FAN-CONTROL
// (HFAN-CONTROL) code: its curve (none: the system's default, as when the
// keyword is left out, which the data cannot tell from CONSTANT-VOLUME) and
// whether it runs at two speeds.
struct FanLaw
{
    Curve (*curve)();
    bool twoSpeed = false;
};
inline constexpr CodeTo<FanLaw> kFanLaws[] = {
    {0, {nullptr, false}},
    {C::FAN_CONTROL_DEFAULT_FAN_CTRL, {nullptr, false}},
    {C::FAN_CONTROL_CYCLING, {proportionalFanCurve, false}},
    {C::FAN_CONTROL_SPEED, {variableSpeedFanCurve, false}},
    {C::FAN_CONTROL_INLET, {inletVaneFanCurve, false}},
    {C::FAN_CONTROL_DISCHARGE, {dischargeDamperFanCurve, false}},
    {C::FAN_CONTROL_TWO_SPEED, {proportionalFanCurve, true}},
};

// The exchanger's controls by their code words (ERV-RECOVER-MODE,
// ERV-TEMP-CTRL, ERV-CAP-CTRL, ERV-FROST-CTRL, ERV-RUN-CTRL); a code not
// listed keeps the control's default.
inline constexpr CodeTo<AirHeatRecovery::Mode> kErvModes[] = {
    {C::ERV_RECOVER_MODE_OA_HEATING, AirHeatRecovery::Mode::heatOnly},
    {C::ERV_RECOVER_MODE_OA_COOLING, AirHeatRecovery::Mode::coolOnly},
};
inline constexpr CodeTo<AirHeatRecovery::Temperature> kErvTemperatures[] = {
    // At the cooling supply temperature, set by the caller.
    {C::ERV_TEMP_CTRL_FIXED_SETPT, AirHeatRecovery::Temperature::fixedSetpoint},
    {C::ERV_TEMP_CTRL_MIXED_AIR_RESET, AirHeatRecovery::Temperature::mixedAirReset},
};
inline constexpr CodeTo<AirHeatRecovery::Capacity> kErvCapacities[] = {
    {C::ERV_CAP_CTRL_TRIM_ECONOMIZER, AirHeatRecovery::Capacity::trimEconomiser},
    {C::ERV_CAP_CTRL_BYPASS_EXHAUST, AirHeatRecovery::Capacity::bypassExhaust},
    {C::ERV_CAP_CTRL_MODULATE_HX, AirHeatRecovery::Capacity::modulate},
};
inline constexpr CodeTo<AirHeatRecovery::Frost> kErvFrosts[] = {
    {C::ERV_FROST_CTRL_PREHEAT_OA, AirHeatRecovery::Frost::preheatOutside},
    {C::ERV_FROST_CTRL_PREHEAT_EXHAUST, AirHeatRecovery::Frost::preheatExhaust},
    {C::ERV_FROST_CTRL_USE_CAP_CTRL, AirHeatRecovery::Frost::capacityControl},
};
inline constexpr CodeTo<AirHeatRecovery::Run> kErvRuns[] = {
    {C::ERV_RUN_CTRL_OA_EXHAUST_DT, AirHeatRecovery::Run::temperatureDifference},
    {C::ERV_RUN_CTRL_OA_EXHAUST_DH, AirHeatRecovery::Run::enthalpyDifference},
    {C::ERV_RUN_CTRL_ERV_SCHEDULE, AirHeatRecovery::Run::scheduled},
};

// A coil's heat by its HEAT-SOURCE (ZONE-HEAT-SOURCE, BASEBOARD-SOURCE) code
// (after plantSource); a code not listed leaves the coil's default.
inline constexpr CodeTo<HeatingSource> kHeatingSources[] = {
    {C::HEAT_SOURCE_ELECTRIC, HeatingSource::electric},
    {C::HEAT_SOURCE_FURNACE, HeatingSource::furnace},
    {C::HEAT_SOURCE_HOT_WATER, HeatingSource::hotWater},
};

// An evaporative cooler's stages by its EVAP-CL-TYPE code.
inline constexpr CodeTo<EvaporativeStages> kEvaporativeStages[] = {
    {C::EVAP_CL_TYPE_INDIRECT, EvaporativeStages::indirect},
    {C::EVAP_CL_TYPE_INDIRECT_DIRECT, EvaporativeStages::indirectDirect},
    {C::EVAP_CL_TYPE_DIRECT, EvaporativeStages::direct},
};

// What a chiller's TYPE code makes of it: its drive, the defaults of its
// ratios of electric and heat input, and, with a heat loop named, where its
// heat is recovered and whether it pumps heat. A type not listed is an
// electric chiller recovering nothing.
struct ChillerKind
{
    ChillerDrive drive = ChillerDrive::electric;
    double eir = 0.2, hir = 0;
    HeatRecovery recovery = HeatRecovery::none;
    bool heatPump = false;
};
inline constexpr CodeTo<ChillerKind> kChillerKinds[] = {
    {C::CHILLER_TYPE_ABSOR_1, {ChillerDrive::hotWaterAbsorption, 0.005, 1.5, HeatRecovery::none, false}},
    {C::CHILLER_TYPE_ABSOR_2, {ChillerDrive::hotWaterAbsorption, 0.005, 0.9, HeatRecovery::none, false}},
    {C::CHILLER_TYPE_GAS_ABSOR, {ChillerDrive::directFiredAbsorption, 0.01, 1.0, HeatRecovery::none, false}},
    {C::CHILLER_TYPE_ENGINE, {ChillerDrive::engine, 0.01, 0.9, HeatRecovery::engine, false}},
    {C::CHILLER_TYPE_ELEC_HTREC, {ChillerDrive::electric, 0.2, 0, HeatRecovery::condenser, false}},
    {C::CHILLER_TYPE_HEAT_PUMP, {ChillerDrive::electric, 0.2, 0, HeatRecovery::condenser, true}},
    {C::CHILLER_TYPE_LOOP_TO_LOOP_HP, {ChillerDrive::electric, 0.2, 0, HeatRecovery::condenser, true}},
};
inline ChillerKind chillerKind(int type) { return lookupCode(kChillerKinds, type).value_or(ChillerKind{}); }

// A boiler's kind by its TYPE code; HW-BOILER, the type not listed, is the
// boiler's default kind.
inline constexpr CodeTo<BoilerKind> kBoilerKinds[] = {
    {C::BOILER_TYPE_HW_BOILER_W_DRAFT, BoilerKind::hotWaterForcedDraft},
    {C::BOILER_TYPE_ELEC_HW_BOILER, BoilerKind::electricHotWater},
    {C::BOILER_TYPE_STM_BOILER, BoilerKind::steam},
    {C::BOILER_TYPE_STM_BOILER_W_DRAFT, BoilerKind::steamForcedDraft},
    {C::BOILER_TYPE_ELEC_STM_BOILER, BoilerKind::electricSteam},
};

// A heat-rejection unit's kind by its TYPE code and its fans' control by
// its CAPACITY-CTRL code; a code not listed is an open tower, one-speed fan.
inline constexpr CodeTo<HeatRejectionKind> kHeatRejectionKinds[] = {
    {C::HEAT_REJECTION_TYPE_OPEN_TWR_AND_HX, HeatRejectionKind::openTowerWithExchanger},
    {C::HEAT_REJECTION_TYPE_FLUID_COOLER, HeatRejectionKind::fluidCooler},
    {C::HEAT_REJECTION_TYPE_DRYCOOLER, HeatRejectionKind::dryCooler},
};
inline constexpr CodeTo<TowerControl> kTowerControls[] = {
    {C::CAPACITY_CTRL_FLUID_BYPASS, TowerControl::fluidBypass},
    {C::CAPACITY_CTRL_TWO_SPEED_FAN, TowerControl::twoSpeedFan},
    {C::CAPACITY_CTRL_VARIABLE_SPEED_FAN, TowerControl::variableSpeedFan},
    {C::CAPACITY_CTRL_DISCHARGE_DAMPER, TowerControl::dischargeDamper},
};

// A pump's control by its CAP-CTRL code (0: left out, the default).
inline constexpr CodeTo<PumpControl> kPumpControls[] = {
    {0, PumpControl::oneSpeed},
    {C::PUMP_CAP_CTRL_ONE_SPEED_PUMP, PumpControl::oneSpeed},
    {C::PUMP_CAP_CTRL_TWO_SPEED_PUMP, PumpControl::twoSpeed},
    {C::PUMP_CAP_CTRL_VAR_SPEED_PUMP, PumpControl::variableSpeed},
};

// A water heater's kind by its TYPE code (0: the data leave it out, the
// command's default); a code not listed fails the heater.
inline constexpr CodeTo<WaterHeaterKind> kWaterHeaterKinds[] = {
    {0, WaterHeaterKind::gas},
    {C::DW_HEATER_TYPE_ELEC, WaterHeaterKind::electric},
    {C::DW_HEATER_TYPE_GAS, WaterHeaterKind::gas},
    {C::DW_HEATER_TYPE_HEAT_PUMP, WaterHeaterKind::heatPump},
    {C::DW_HEATER_TYPE_ELEC_STORAGE, WaterHeaterKind::electricStorage},
    {C::DW_HEATER_TYPE_GAS_STORAGE, WaterHeaterKind::gasStorage},
};

} // namespace zefsim::engine::hvacread
