// The engine's in-memory model of the air-side systems, and the hourly
// simulation of a system over the zone loads of the loads simulation. The
// processor's simulation data file fills the model; tests build it directly.
//
// Here the single-zone packaged systems (PSZ, PTAC, RESYS, RESYS2), heating
// with a furnace, electric or hot-water coil or an air-source heat pump, and
// the zonal systems below, a unit in each zone; the systems of one air
// handler serving several zones (VAV, reheat, multizone, dual-duct,
// changeover and induction-unit systems) are in VavSystem.h. A system type
// not simulated fails the run with a message naming the system and its type,
// never a silent zero.
//
// A unit runs its constant-volume supply fan every hour its fan schedule
// allows (SystemControls.h: off, nothing runs), or (a cycling fan)
// the share of the hour its coil needs at full output (blow-through: the
// fan's heat enters the air ahead of the coils), mixes a fixed fraction of
// outside air into the return air, and cools with a DX coil or heats with its
// heating coil the mixed air to the supply temperature that meets the zone's
// sensible load. The zone's sensible load is the loads simulation's ideal
// thermostat load at its air temperature; the zone's air is the air the unit
// supplied the hour before with the zone's latent gain added (the fixed
// returnHumidityRatio to start, and where the loads give no latent gains),
// so that its cooling coil removes the moisture the zone's gains add.
//
// With a dry-bulb economiser the unit takes more outside air than its
// minimum, up to all of its supply, while the zone asks for cooling and the
// outside air is cooler than the zone and not above the economiser limit (an
// enthalpy economiser: and of lower enthalpy than the zone's air): as much as
// meets the zone's load with the outside air alone.
//
// Natural ventilation (NaturalVentilation.h): where the zone's windows may
// open and the air they let in alone meets the hour's cooling (with a
// constant fan's heat and minimum outside air), they carry it and the
// unit's cooling is locked out (a cycling fan stays off); a unit that cannot
// cool opens them for what they give. The air let in enters the zone's
// moisture balance; a whole-house fan's power is on the fans.
//
// Baseboards in the zone (Coils.h) heat it first; the unit meets the rest.
// A zone's exhaust fan runs with the unit's fan (its heat leaves with the
// air); the unit's outside air is at least what makes up the exhaust.
//
// The zonal systems run such a unit in each of their zones: packaged
// terminal units (PTGSD) as the packaged single-zone ones, fan coils (FC)
// and induction units (IU, each zone's share of the primary air's fan)
// with chilled-water and hot-water coils, and water-loop heat pumps (HP)
// whose compressors reject their heat to, and take it from, a water loop held
// between 15.6 C and 29.4 C (the units see 29.4 C while cooling, 15.6 C
// while heating). The loop's net heat each hour is rejected by a fluid cooler
// whose fan draws a fixed share of the heat, or made up by the plant's
// hot water; its pump runs while the units' fans do. The heating-only systems run a unit that does not cool in each
// zone: unit ventilators (UVT, with their outside air), unit heaters (UHT,
// recirculating), floor panels (FPH, no fan, no air) and heating-and-
// ventilating units (HVSYS) and fan-only systems (FNSYS1, heating with their
// zones' heat); their zones' cooling is left unmet. Evaporative-cooling
// units (EVAP-COOL) cool with an evaporative cooler, its sensible cooling at
// most what brings the air to the cooler's leaving temperature; the other
// units may have one ahead of their coil (EvaporativeCooler.h).
//
// Each hour, with loads positive as cooling:
//   coil net cooling (cooling sensible - heating) + natural ventilation
//       = zone load met + baseboard heat + outside-air sensible load + fan heat,
//   zone load met + unmet = zone load.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AirHeatRecovery.h"
#include "Coils.h"
#include "DemandVentilation.h"
#include "EvaporativeCooler.h"
#include "Fans.h"
#include "GasHeatPump.h"
#include "HeatExchangers.h"
#include "Loads.h"
#include "NaturalVentilation.h"
#include "OtherSystemsAir.h"
#include "PlantLoops.h"
#include "SystemControls.h"
#include "Weather.h"

namespace zefsim::engine {

struct CoolingTower; // Plant.h

// SYSTEM TYPE codes of the systems data.
enum class SystemType {
    SUM = 1,
    SZRH = 2,
    MZS = 3,
    DDS = 4,
    SZCI = 5,
    UVT = 6,
    UHT = 7,
    FPH = 8,
    FC = 9,
    IU = 11,
    VAVS = 13,
    RHFS = 14,
    HP = 15,
    HVSYS = 16,
    RESYS = 17,
    CBVAV = 18,
    PSZ = 19,
    PMZS = 20,
    PVAVS = 21,
    PTAC = 22,
    PIU = 23,
    FNSYS1 = 24,
    PTGSD = 25,
    EVAP_COOL = 26,
    RESVVT = 27,
    PVVT = 28,
    RESYS2 = 29,
};

// Keyword of a system type code ("PSZ", "EVAP-COOL", ...), or "type N" for an unknown code.
std::string systemTypeName(int code);

struct HvacSystem
{
    std::string name;
    int type = static_cast<int>(SystemType::PSZ); // SYSTEM TYPE code
    bool heatPumpHeating = false; // HEAT-SOURCE HEAT-PUMP: heats with heatPump, not heatingCoil
    // HEAT-SOURCE GAS-HEAT-PUMP: the compressor (heating and cooling) is
    // driven by a gas engine (GasHeatPump.h). On a water-loop unit its
    // compressor's heat comes from the loop, the recovered heat from its fuel.
    using GasEngine = GasEngineDrive;
    GasEngine gasEngine;
    bool fanCycles = false; // the fan and its outside air run only while a coil runs
    std::size_t zone = 0; // index of its space in the loads results
    double floorArea = 0; // m2 served (for the system summary)
    double supplyFlow = 0; // m3/s at the supply fan
    double outsideAirFraction = 0.2; // of the supply flow: the minimum
    bool economiser = false; // dry-bulb economiser
    bool enthalpyEconomiser = false; // by the enthalpy: while the outside air's is below the zone air's
    double economiserLimit = 18.3; // C: no economiser above this outside dry bulb
    double returnHumidityRatio = 0.0093; // kg/kg: 24 C, 50 %
    Fan supplyFan;
    DxCoolingCoil coolingCoil;
    HeatingCoil heatingCoil; // capacity 0: the unit does not heat (its zone's heating is unmet)
    HeatPumpHeatingCoil heatPump;
    Baseboard baseboard; // in the zone
    // Its zone's hot-water baseboards are on another loop than its other
    // coils: its results keep their plant hot water apart
    // (SystemResults::unitBaseboardWater; a zonal system's units', each
    // then outside its unitHotWater).
    bool baseboardWater = false;
    // Its heat recovery's hot-water frost preheat (its preheat coil) is on
    // another loop than its other coils (PHW-LOOP): its results keep that
    // plant water apart (SystemResults::unitPreheatWater, as baseboardWater).
    bool preheatWater = false;
    double chilledWaterCapacity = 0; // W, total: cools with a chilled-water coil, not coolingCoil
    // The coil on a SECONDARY chilled-water loop with a supply of its own
    // (PlantLoops.h chilledCoilShare); null: on its primary's water.
    std::shared_ptr<const SecondarySupply> chilledWaterSecondary;
    bool waterLoop = false; // a water-loop heat pump: its condenser is the loop, not the outside air
    bool cools = true; // false: a heating-only unit (its zone's cooling is unmet)
    // A unit on a two-pipe loop: each hour's water, 1 hot (its chilled-water
    // coil cannot cool), 0 chilled (its hot-water coil cannot heat); empty:
    // both always there.
    std::vector<unsigned char> twoPipeHot;
    // The spaces the run's systems serve, by index (null: none known): the
    // air through an opening from such a space that is not this system's
    // zone brings that zone's air as its system left it (otherSystemsAir),
    // or where that is not known is taken as this zone's own air (no
    // moisture carried); never the loads part's figure for a served space,
    // its air without any system.
    std::shared_ptr<const std::vector<unsigned char>> servedSpaces;
    // The zone air of the other systems' zones (OtherSystemsAir.h; null:
    // none known): where known, the air through an opening from such a zone
    // brings it; the unit records its own zone's there.
    std::shared_ptr<OtherSystemsAir> otherSystemsAir;
    // An evaporative cooler (EvaporativeCooler.h; EVAP-COOL in place of the
    // cooling coil, on the other units ahead of their coil). Its water pump
    // is not modelled.
    using Evaporative = EvaporativeStages;
    Evaporative evaporative = Evaporative::none;
    double indirectEffectiveness = 0.6, directEffectiveness = 0.85;
    double evaporativeLimit = 93.3; // C outdoor dry bulb, above which it is off
    double evaporativeAirShare = 1.0; // of the supply air through the cooler (EVAP-CL-AIR)
    bool evaporativeWithCoil = false; // run together with the coil (TOGETHER), else the one or the other
    bool evaporativeReturnSecondary = false; // the indirect stage's secondary air is the return air
    // W, the sensible cooling the cooler gives at full output in the year's
    // hottest hour on the unit's design air (its reported capacity).
    double evaporativeDesignCooling = 0;
    bool hasFan = true; // false: no fan (floor panels)
    double exhaustFanPower = 0; // W, the zone's exhaust fan, running with the unit's fan (its heat leaves)
    SystemControls controls; // fan schedule and night cycling: off, the unit and its zone's equipment stop
    AirHeatRecovery heatRecovery; // on the outside air, against the zone's air going out
    // A steam humidifier in the supply air: while the fan runs, it adds the
    // water that brings the zone's air (the supply with the zone's moisture
    // gain added) up to the minimum relative humidity at the zone's
    // temperature, at most its capacity; the steam's energy, m dw hfg (hfg at
    // 0 C, the latent heat the loads part's moisture uses), is drawn from
    // its source at its efficiency. Isothermal: it adds no sensible heat.
    struct Humidifier
    {
        bool present = false;
        double minRelativeHumidity = 0.3; // of the zone's air, 0-1
        HeatingSource source = HeatingSource::electric; // electric, furnace (gas) or hot water
        double efficiency = 1.0; // steam energy / energy drawn (electric, gas)
        double capacity = 1e12; // W of steam energy
    } humidifier;
    // The zone's windows opened for cooling (NaturalVentilation.h): the
    // unit's cooling is locked out while they are open.
    NaturalVentilation naturalVentilation;
    // A water-loop heat pump: 1 in the hours its loop does not run (its
    // compressor cannot: its cooling and heat-pump heating are unmet); empty:
    // the loop runs every hour. Bit 1: it cannot reject heat to the loop (its
    // cooling is unmet), bit 2: it cannot draw heat (its heat-pump heating).
    std::vector<unsigned char> loopOff;
    // A water-loop heat pump: the loop's water each hour (C), which its
    // compressor sees cooling and heating; null: the loop's fixed temperatures.
    std::shared_ptr<const std::vector<double>> loopWater;
    // Variable air (FAN-CONTROL SPEED, INLET, DISCHARGE or TWO-SPEED,
    // UnitAirFlow.h): while its fan runs the unit's air follows the zone's
    // load between this fraction of its design flow and all of it, its fan
    // drawing by its curve at the flow; 1: a constant air. With a cycling
    // fan (INDOOR-FAN-MODE INTERMITTENT) the fan is off in the deadband, and
    // where the load is less than the minimum air gives at its supply's
    // limit the unit cycles at the minimum air for the share of the hour
    // the load asks (its fan at the minimum's power, its outside air only
    // while it runs).
    double minimumFlowFraction = 1.0;
    double coolingSupplyTemperature = 12.8; // C, held while the air rises in cooling
    double heatingSupplyTemperature = 40.6; // C, reached at the minimum air before the air rises in heating
    // MIN-OA-METHOD FRAC-OF-HOURLY-FLOW: the minimum outside air is
    // outsideAirFraction of the hour's air (else of the design air, held as
    // the air falls).
    bool outsideAirOfHourlyFlow = false;
    // MIN-OA-METHOD DCV-ZONE-SENSORS or DCV-RETURN-SENSOR (DemandVentilation.h):
    // the minimum outside air each hour, held as a flow whatever the unit's
    // air; not present: no demand control.
    DemandAir demandOutsideAir;
};

struct WaterLoopBand;

// A system of one unit in each of its zones (FC, IU, HP, PTGSD, EVAP-COOL; the
// heating-only UVT, UHT, FPH, HVSYS and FNSYS1).
struct ZonalSystem
{
    std::string name;
    int type = static_cast<int>(SystemType::FC);
    double floorArea = 0; // m2 served
    std::vector<HvacSystem> units; // one a zone
    double loopCoolerEir = 0.011; // HP: the fluid cooler's fan, W per W rejected
    // HP: a dry cooler (its unit's DRY-HX) ahead of the loop's cooler: it
    // takes what it can at the outdoor dry bulb, the cooler the rest
    // (WaterLoops.h loopCoolerElectric); null: none.
    std::shared_ptr<const CoolingTower> loopDryCooler;
    // HP: further dry coolers on the loop (other units' DRY-HX), staged in
    // order after loopDryCooler: each takes what the ones before it left.
    std::vector<std::shared_ptr<const CoolingTower>> moreLoopDryCoolers;
    // HP: a ground field beside the loop's cooler (a HEAT-REJECTION on the
    // loop) takes what it can without its water leaving above this (C, the
    // loop's DESIGN-COOL-T), the cooler the rest; 0: the field takes all.
    double loopFieldCoolerAbove = 0;
    double loopPumpPower = 0; // W, HP: the loop's pump, running every hour a unit's fan runs
    // HP: the WLHP CIRCULATION-LOOP's name (empty: none in the input), its
    // pump's design flow (m3/s) and head (m), for the plant reports.
    std::string loopName;
    double loopFlow = 0, loopHead = 0;
    // HP: a ground field (GROUND-LOOP-HX on the WLHP loop) takes the loop's
    // net heat in place of the fluid cooler and gives what the hot water
    // would make up; the units still see the loop's fixed temperatures.
    GroundLoop groundLoop;
    // FC on a two-pipe loop (a CHW-LOOP of TYPE PIPE2): one pipe pair carries
    // chilled or hot water. Each hour it carries what the system's zones ask
    // for together (hot while their heating exceeds their cooling); a unit
    // asking for the other has that load unmet (its electric heat still runs).
    bool twoPipe = false;
    // HP: the hours its WLHP loop runs (its LOOP-OPERATION and PUMP-SCHEDULE;
    // empty: every hour) and whether it is held on. Outside them the
    // water-loop units do not cool or heat by their compressors and the
    // loop's pump is off; held on, the pump runs in every hour the loop runs.
    std::vector<unsigned char> loopHours;
    bool loopHeldOn = false;
    // HP: the loop floats between its band's limits, its cooler and boiler
    // on their own hours (WaterLoops.h); null: the fixed temperatures, each
    // hour's net heat rejected or made up at once.
    std::shared_ptr<const WaterLoopBand> loopBand;
    // HP: the water its units see each hour and the hours they stop at the
    // loop's limits (as HvacSystem::loopOff), set by the loop's run.
    std::shared_ptr<const std::vector<double>> loopWater;
    std::vector<unsigned char> loopStopped;
    // Its zones' units are served by loops of a kind one by one (LoopPlant::
    // units): its results keep each unit's chilled and plant hot water.
    bool unitWater = false;
    // HP: W each hour process loads add to its WLHP loop's water (negative:
    // take from it), in its loop's net heat; empty: none (LoopProcess.h).
    std::vector<double> loopProcess;
    // HP whose zones name several WLHP loops (a zone's CW-LOOP, else the
    // system's): each unit's loop by the unit's place (0: the system's,
    // k: loopParts[k - 1]); empty: every unit on the system's loop. Every
    // loop then runs its own units as a system on that loop (LoopParts.h):
    // its own water, cooler, boiler, field and process on their heat alone,
    // its pump in its own hours while one of its units' fans runs.
    struct LoopPart
    {
        std::string name;
        double coolerEir = 0.011;
        double pumpPower = 0; // W
        double flow = 0, head = 0; // m3/s, m
        std::vector<unsigned char> hours; // empty: every hour
        bool heldOn = false;
        // The loop's own water, as the system's fields of the same names
        // (LoopParts.h runs each loop's units as a system on that loop).
        std::shared_ptr<const WaterLoopBand> band;
        GroundLoop groundLoop;
        double fieldCoolerAbove = 0;
        std::shared_ptr<const CoolingTower> dryCooler;
        std::vector<std::shared_ptr<const CoolingTower>> moreDryCoolers;
        std::vector<double> process;
    };
    std::vector<int> unitLoopPart;
    std::vector<LoopPart> loopParts;
    // One loop's units of a system split over loops (LoopParts.h): the whole
    // system's night-cycle asks (any of its zones), which start these units
    // too; empty: its own units'.
    std::vector<unsigned char> nightAsks;
};

// The water loop of the heat pumps: the temperatures its units see.
inline constexpr double kLoopCoolingTemperature = 29.4; // C
inline constexpr double kLoopHeatingTemperature = 15.6; // C

struct SystemResults
{
    std::string name;
    // Hourly, W (cooling positive unless named heating).
    std::vector<double> zoneLoad; // asked by the zone: cooling - heating
    std::vector<double> zoneLoadMet;
    std::vector<double> unmet;
    std::vector<double> outsideAirLoad; // sensible, cooling positive
    std::vector<double> outsideAirFraction; // of the supply flow, while the fan runs
    std::vector<double> fanHeat;
    std::vector<double> baseboard; // delivered by the zone's baseboards
    std::vector<double> coolingCoil; // sensible removed
    std::vector<double> coolingCoilTotal; // sensible and latent removed
    std::vector<double> heatingCoil; // delivered
    std::vector<double> electric; // fan, compressor and condenser, electric heat, furnace auxiliaries, baseboards
    std::vector<double> fanPower; // of the electric: the supply fan (and the exhaust, exchanger and whole-house fans)
    std::vector<double> coolingElectric; // of the electric: compressor and condenser
    std::vector<double> heatingElectric; // of the electric: electric heat, heat-pump compressor, furnace auxiliaries,
                                         // electric baseboards
    std::vector<double> supplementaryElectric; // of the electric: a heat pump's resistance heat
    std::vector<double> fuel;
    std::vector<double> coolingFuel; // a gas engine's fuel while cooling (not in fuel, which is the heating's)
    std::vector<double> hotWater; // asked of the plant and (domesticWater) of the DHW loop
    std::vector<double> domesticWater; // of hotWater: asked of the domestic hot-water loop's heaters
    std::vector<double> chilledWater; // asked of the plant
    std::vector<double> loopHeat; // put into the heat pumps' water loop (negative: taken from it)
    std::vector<double> heatRejectionElectric; // the loop's fluid cooler
    // Of heatRejectionElectric: each loop dry cooler's fan (as loopDryCooler,
    // then moreLoopDryCoolers), for its unit's meter; empty: none.
    std::vector<std::vector<double>> loopDryCoolerElectric;
    std::vector<double> pumpElectric; // the loop's pump
    std::vector<double> returnHumidityRatio; // kg/kg, the zone's air (a zonal system: its first unit's)
    std::vector<double> returnRelativeHumidity; // 0-1, of the zone's air at its temperature (as the humidity ratio)
    std::vector<double> heatRecovered; // W, sensible, the exchanger gave the outside air (negative: took from it)
    std::vector<double> recoveryPreheat; // W, the exchanger's frost preheat (its draw is in electric, fuel or hotWater)
    std::vector<double> humidification; // W, the humidifier's steam energy (its draw is in electric, fuel or hotWater)
    std::vector<double>
        naturalVentilation; // W, the zone's cooling met by its opened windows (their fan is in fanPower)
    // A zonal system: each unit's zone air (kg/kg) hour by hour, as its units
    // (in the loads' scratch file where theirs are).
    std::vector<HourSeries<float>> unitHumidityRatio;
    // W, sensible, of coolingCoil: the evaporative cooler's; and the water
    // (kg/h) it turns to vapour in the air.
    std::vector<double> evaporativeCooling, evaporatedWater;
    // A variable-air unit's supply air each hour: its fraction of the design
    // flow over the hour (a cycling fan's: the air while it runs times the
    // share of the hour it runs) and its temperature (C) while the fan runs
    // (the zone's while it is off) (empty: a constant air).
    std::vector<double> supplyFlowFraction, supplyTemperature;
    // ZonalSystem::loopParts: each loop's net heat, W hourly (0: the
    // system's loop, k: loopParts[k - 1]); its sum is loopHeat.
    std::vector<std::vector<double>> loopPartHeat;
    // ZonalSystem::loopParts: each loop's units' results as a system of their
    // own on that loop (as loopPartHeat; LoopParts.h); their sum is this.
    std::vector<SystemResults> loopParts;
    // A zonal system with ZonalSystem::unitWater: each unit's chilled water
    // and its hot water asked of the plant (not of the DHW loop), W hourly.
    std::vector<std::vector<double>> unitChilledWater, unitHotWater;
    // With HvacSystem::baseboardWater: the zone's hot-water baseboards' plant
    // water, W hourly (one series; a zonal system's, each unit's).
    std::vector<std::vector<double>> unitBaseboardWater;
    // With HvacSystem::preheatWater: the frost preheat's plant water, W
    // hourly (as unitBaseboardWater).
    std::vector<std::vector<double>> unitPreheatWater;
    // With unitWater, a water-loop heat-pump system's: each unit's loop heat
    // (as loopHeat), W hourly, which shares out its loop's make-up.
    std::vector<std::vector<double>> unitLoopHeat;
    int unmetHours = 0; // hours whose unmet load exceeds 1 % of the coil's capacity or 10 W
    double annualElectric = 0, annualFuel = 0, annualHotWater = 0; // Wh
};

// Throws std::invalid_argument naming the system when its type cannot be
// simulated yet or its data are incomplete.
// beforeDay, when given, is called with the day's index (0-based) before
// each day's first hour; it may throw to end the year early.
SystemResults simulateSystem(const HvacSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay = {});

// The zone's air (kg/kg) hour by hour after a unit's coils: the unit's
// figure while its fan runs, the loads part's (the space's own) otherwise.
// Written a week at a time into the scratch file the space's loads humidity
// is in (in memory where that is).
HourSeries<float> zoneAirAfterCoils(const SystemResults& unit, const SpaceResults& space);

// The units of a zonal system, their hours added up; the loop's net heat
// rejected (fluid cooler, on the electric) or made up (hot water asked of
// the plant). Throws std::invalid_argument naming the system or unit.
SystemResults simulateZonalSystem(const ZonalSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay = {});

// A water-loop heat-pump system's units each served by their own zone's
// hot-water loop (SystemResults::unitLoopHeat): the `makeUp` W its loop's
// hot water gives it in hour `h`, added to the units' hot water
// (unitHotWater) as each draws heat from the loop in the hour; in an hour
// none draws (a process's draw alone) it stays the system's own.
void shareMakeUpToUnits(SystemResults& r, std::size_t h, double makeUp);

// Adds a zonal system's hourly series, unmet hours and annual sums of
// `from` into `to` (its units' or its loops' results).
void addSystemHours(SystemResults& to, const SystemResults& from);

} // namespace zefsim::engine
