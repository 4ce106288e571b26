// The systems, plant and meters of a building over the year: every air-side
// system over the loads results, the central plant over what the systems'
// water coils ask of it, and each machine's energy on the meter of its fuel
// and end use:
//   supply fans -> ventilation fans; DX compressors and chillers -> space
//   cooling; electric heat, furnaces and boilers -> space heating (electric
//   or natural gas); cooling-tower and fluid-cooler fans -> heat rejection; pumps and boiler
//   auxiliaries -> pumps and auxiliary; heat-pump resistance heat ->
//   supplemental heat-pump heat; water heaters -> domestic hot water;
//   refrigeration compressors, case fans and defrost -> refrigeration;
//   refrigeration condenser fans -> heat rejection (a water-cooled
//   condenser's and the subcoolers' heat goes to the plant's towers).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "CentralPlant.h"
#include "DomesticHotWater.h"
#include "EnergyMeters.h"
#include "Generators.h"
#include "Hvac.h"
#include "LoopPlants.h"
#include "Refrigeration.h"
#include "Sizing.h"
#include "VavSystem.h"
#include "WaterLoopFields.h"
#include "WaterLoops.h"

namespace zefsim::engine {

struct HvacModel
{
    std::vector<HvacSystem> singleZone; // PSZ
    std::vector<VavSystem> vav; // VAVS, PVAVS, SZRH, RHFS, MZS, DDS, PMZS, CBVAV, PVVT, RESVVT
    std::vector<ZonalSystem> zonal; // FC, HP, PTGSD, UVT, UHT, FPH, HVSYS
    CentralPlant plant; // serves the water coils (empty: no water coils may ask)
    std::vector<DomesticWaterHeater> waterHeaters;
    std::vector<ElecGenerator> generators; // on-site, following the building's electric load
    std::vector<PlainWaterLoop> plainWaterLoops; // WLHP loops no heat-pump system is on, carrying process heat
    // The whole-year passes that may settle what two plants share (the
    // first condenser water's ground field, a store discharging into another
    // plant's loop) before the run fails naming what did not settle.
    int settlingPasses = 12;
    // The fuel each burner burns (its FUEL-METER's TYPE): the boilers' one,
    // each water heater's and each generator's, in their lists' order (a
    // list shorter than its machines: natural gas for the rest).
    Fuel boilerFuel = Fuel::naturalGas;
    Fuel chillerFuel = Fuel::naturalGas; // gas-fired and engine chillers', and the boilers' for absorbers
    std::vector<Fuel> waterHeaterFuels, generatorFuels;
    // The FUEL-METER each names, by its index in the meter tree (-1 none):
    // one below its fuel's master books the machine's fuel there.
    int boilerFuelMeter = -1;
    std::vector<int> waterHeaterFuelMeters, generatorFuelMeters;
    // The air-side systems whose MSTR-FUEL-METER names a meter (their
    // furnaces' and engines' fuel), by system name; the others burn the
    // building's fuel on its master.
    struct SystemFuel
    {
        std::string system;
        Fuel fuel = Fuel::naturalGas;
        int meter = -1; // index in the meter tree
    };
    std::vector<SystemFuel> systemFuels;
    // The fuel of the building's MSTR-FUEL-METER (natural gas without one):
    // what a burner naming no FUEL-METER burns, on that master.
    Fuel buildingFuel = Fuel::naturalGas;
    Fuel systemFuel(const std::string& system) const
    {
        for (const SystemFuel& f : systemFuels)
            if (f.system == system)
                return f.fuel;
        return buildingFuel;
    }
    std::vector<SystemSizingResult> sizing; // what each system was sized to (by the data file's translation)
    // Systems with hot-water coils the water heaters serve (HEAT-SOURCE,
    // ZONE-HEAT-SOURCE or BASEBOARD-SOURCE DHW-LOOP or GAS-HYDRONIC), by
    // name. Each such coil is marked HeatingCoil::domesticWater and asks the
    // heaters; a system's other hot-water coils ask the plant.
    std::vector<std::string> domesticHeatedSystems;
    // Each desuperheater gives the water heaters' demand (or, on the plant's
    // hot-water loop, the plant's) its reclaimed heat first; the heaters (the
    // boilers) make the rest. Refrigeration runs ahead of the plant.
    // Cases in a zone take their load from its space before the systems run.
    std::vector<RefrigerationSystem> refrigeration;
    // W the process loads ask of the plant's hot, chilled and condenser
    // water each hour (empty: none), with the coils' demand.
    std::vector<double> processHeating, processCooling, processCondenser;
    // The further primary chilled- and hot-water loops, each a plant of its
    // own serving its systems' coils (their demand is not the plant's).
    std::vector<LoopPlant> loopPlants;
    // The air handlers' boxes and zonal systems' units on the first hot-water
    // loop whose system's own coils are on a further one (a box or unit on no
    // loop's list is served with its system's own coils).
    std::vector<LoopPlant::Unit> firstLoopHotUnits;
    // The zone air of zones that meet a zone of another system through an
    // opening (OtherSystemsAir.h), shared with the systems; null when no
    // such opening (markServedSpaces).
    std::shared_ptr<OtherSystemsAir> otherSystemsAir;
    // The central plant's boilers and chillers each on a fuel and FUEL-METER
    // of its own (CentralPlant::fuelEach; in the plant's order, meters as
    // above): boilers burning two fuels or on several meters, fuel-fired
    // chillers on a fuel other than the absorbers' boilers' or on a meter of
    // their own. A boiler's fuel for absorbers is space cooling. Empty: the
    // boilers burn boilerFuel on boilerFuelMeter and the chillers chillerFuel.
    std::vector<Fuel> boilerFuels, chillerFuels;
    std::vector<int> boilerFuelMeters, chillerFuelMeters;
    // A demand limit on an electric sub-meter (DemandLimitMeter.h): that
    // meter and those below it (tree indices) and their own loads, W each
    // hour. Empty: a limit, if any, holds the building's meter.
    struct SubMeterLimit
    {
        std::vector<int> meters;
        std::vector<double> ownLoads;
        // Limits on meters with no chiller on them or below them: nothing to
        // shed, so the run holds nothing (the plant runs as without them) and
        // the listing names the hours each meter passed its limit
        // (unheldLimitLines). `meter`: its tree index.
        struct Unheld
        {
            DemandLimit limit;
            int meter = -1;
        };
        std::vector<Unheld> unheld;
    };
    SubMeterLimit demandLimitMeter;
    // Beside each of CentralPlant::meterLimits, its meter as
    // demandLimitMeter (empty `meters`: the building's meter).
    std::vector<SubMeterLimit> meterLimitMeters;
};

// Gives every system of the model the spaces the model's systems serve
// (HvacSystem::servedSpaces, VavSystem::servedSpaces), where a space of the
// loads has an opening to another space; otherwise leaves them unset. Where
// an opening joins zones of two systems (or two units), gives the model and
// every system the zone air they share (otherSystemsAir), which the run
// settles over passes of those systems before its results' year.
void markServedSpaces(HvacModel& model, const LoadsResults& loads);

struct HvacRunResults
{
    std::vector<SystemResults> singleZone;
    std::vector<VavResults> vav;
    std::vector<SystemResults> zonal;
    PlantResults plant;
    std::vector<DomesticWaterResults> waterHeaters;
    EnergyMeters meters;
    std::vector<double> chilledWaterDemand, hotWaterDemand; // W, what the coils asked of the plant
    std::vector<double> domesticCoilDemand; // W, what the coils asked of the water heaters
    bool stopped = false; // a stop request ended the year early: the results are incomplete
    std::vector<std::string> cautions; // each curve clamped in the year, named once
    std::vector<GeneratorResults> generators; // as HvacModel::generators
    // The building's electricity (the meters' and the internal gains') less
    // the generators' output, hour by hour: bought and exported.
    NetElectric netElectric;
    std::vector<RefrigerationResults> refrigeration; // as HvacModel::refrigeration
    // By space (as the loads results): the zone's air (kg/kg) hour by hour
    // after the coils of the system serving it; empty where none does.
    std::vector<HourSeries<float>> zoneHumidityRatio;
    std::vector<LoopPlantResults> loopPlants; // as HvacModel::loopPlants
    std::vector<WaterLoopFieldResults> waterLoopFields; // each WLHP loop's ground field
    std::vector<WaterLoopResults> waterLoops; // each WLHP loop run as one (floating, or on its field)
    std::vector<PlainWaterLoopHours> plainWaterLoops; // as HvacModel::plainWaterLoops
};

// The passes of the systems part of a run, in their order.
enum class HvacPass {
    systems,
    plant,
    utilityCosts,
};
// Called before each day of a pass (0-based); returning true asks the run to
// stop. The systems run one after another; the day of the systems pass is
// the share of their work done, so that the pass goes once through the year
// whatever the number of systems. Systems whose zones meet through openings
// first run their passes until those zones' air settles: each pass is
// reported the same way, once through the year, before the results' year.
using HvacDayCheck = std::function<bool(HvacPass pass, std::size_t day)>;

// Throws std::invalid_argument naming the system or equipment at fault.
HvacRunResults simulateHvac(
    const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather, const HvacDayCheck& beforeDay = {});

} // namespace zefsim::engine
