// The systems, plant and utility rates of the processor's simulation data
// file (.STD), decoded by the file's one reader (stdfile/), as the
// engine's HVAC model: each SYSTEM with its zones (a ZONE's SPACE is a space
// of the loads part), fans, coils, outside air and economiser; the boilers,
// chillers, cooling tower and pumps of the plant; the utility rates with
// their block charges and ratchets, each on the meter of its fuel.
//
// The file holds the processor's internal English units; the model is SI.
// A value the user left to the simulation (sizes, flows, capacities) is sized
// from the loads part's peak zone loads of the same run:
//   supply flow = sizing ratio x peak sensible cooling / (rho cp (zone - supply)),
//   at least what carries the peak heating at a 22 K supply-air rise;
//   cooling capacity = sizing ratio x (peak zone cooling + outside air at the
//   year's hottest hour + fan heat) / rated sensible heat ratio;
//   heating capacity = sizing ratio x (peak zone heating + outside air at the
//   year's coldest hour);
//   the sizing ratio being the engine's 1.15 margin times SIZING-RATIO and
//   COOL-SIZING-RATI or HEAT-SIZING-RATI, and a system of several zones
//   taking its zones' coincident peak (Sizing.h);
//   plant machines = 1.15 x the capacities of the water coils on
//   their loop; the tower rejects the chillers' heat, the pumps carry the
//   loop's capacity at its design temperature difference.
// A value the input left unset (a marker, written as 0) takes the engine's
// default: supply fan 1.25 in. of water at 0.53 efficiency, 15 % outside air,
// DX cooling EIR 0.3, furnace HIR 1.25, boiler HIR 1.25, chiller EIR 0.2,
// tower fan 0.011 W per W rejected, pump heads 75 ft chilled water, 60 ft
// condenser and hot water.
//
// Whatever the engine does not simulate becomes a problem line naming it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Building.h"
#include "EconomicsLifeCycle.h"
#include "EconomicsReports.h"
#include "HvacRun.h"
#include "Loads.h"
#include "LoadsReports.h"
#include "PlantOnMeters.h"
#include "SubMeters.h"
#include "Weather.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

// The system types this engine simulates beyond the ideal system SUM.
bool simulatedSystemType(int code);

// A listing line for each SYSTEM whose type the engine cannot simulate.
std::vector<std::string> unsupportedSystemLines(const stdfile::StdFile& file);

// True when the file has a SYSTEM other than the ideal system SUM, or a SUM
// system whose zones' windows open (SumSystem.h): the run then simulates
// the systems part after the loads.
bool hasSimulatedSystems(const stdfile::StdFile& file);

// The loads part's space (1-based ordinal in the building's spaces) of the
// zone of a 0-based index in the zone records of the SYSTEMS part; 0 when it
// names none. The zone block carries its SPACE's ordinal in SPACE command
// order, which the loads header's table turns into the space's place in the
// spaces data; a zone without a SPACE meets the space of its own name.
int zoneSpaceOrdinal(const stdfile::StdFile& file, std::size_t zoneIndex, const std::vector<Space>& spaces);

// The controls of a zone's system that the loads part's thermostat follows.
struct ZoneSystemControl
{
    std::string system; // the SYSTEM's name
    int systemType = 0; // its TYPE code
    int fanSchedule = 0; // FAN-SCHEDULE's ordinal (0: none, the fans run every hour)
    bool nightCycle = false; // NIGHT-CYCLE-CTRL CYCLE-ON-ANY
};
// For each zone record of the SYSTEMS part (0-based), its system's controls;
// none for a zone no system serves.
std::vector<std::optional<ZoneSystemControl>> zoneSystemControls(const stdfile::StdFile& file);

struct StdHvac
{
    HvacModel model;
    std::vector<RateOnMeter> rates;
    std::vector<std::string> problems; // each a listing line; any one stops the systems part
    std::vector<std::string> notes; // data read but not used by this engine's method
    std::vector<std::string> unpricedRates; // listing lines of the rates the data do not price (left out)
    std::vector<ComponentCost> componentCosts; // COMPONENT-COST, for the life-cycle costs
    MeterTree meterTree; // ELEC-METER and FUEL-METER with their own loads, under MASTER-METERS
    PlantMeters plantMeters; // the plant machines' own ELEC-METERs
    bool economics = false; // the file holds economics data (a UTILITY-RATE): the life-cycle costs are reported
    bool ok() const { return problems.empty(); }
};

StdHvac hvacFromStd(
    const stdfile::StdFile& file, const Building& building, const LoadsResults& loads, const WeatherYear& weather);

// The electricity of the building's lights and equipment, hour by hour, on
// the meters (lights and task lights as area and task lighting, the rest as
// miscellaneous equipment, the fuel of gas and process sources as
// miscellaneous equipment on the fuel meter): what the loads part's heat
// balance took, on the same schedules, holidays included.
void meterInternalGains(EnergyMeters& meters, const LoadsResults& loads);

// The generators' output on electric meters below the master, for bookMeters.
std::vector<MeterGeneration> generationOnSubMeters(const StdHvac& hvac, const HvacRunResults& results);
// The generators as the standby rates see them: rated output, shortfall
// and the meters they are bought through, at the master meter's multiplier.
std::vector<StandbyGenerator> standbyGenerators(const StdHvac& hvac, const HvacRunResults& results);

// The systems part of a run: the model from the file, the year of systems
// and plant, the internal gains on the meters, the rates priced, the result
// files (".srp", ".sin", ".erp" and the key-object file ".NHK") added to the
// set and the summary written to the listing. Returns the lines that stop
// the run (empty when it ran). beforeDay is asked before each day of the
// systems and plant and before the utility costs; when it asks to stop,
// *stopped is set and nothing is added. zoneHumidity, when given, receives
// by space the zone's air after its system's coils (HvacRunResults::
// zoneHumidityRatio) for the hourly loads file.
std::vector<std::string> addStdHvacRun(const stdfile::StdFile& file, const Building& building,
    const LoadsResults& loads, const WeatherYear& weather, const std::string& base, ResultFileSet& files,
    Listing& listing, const HvacDayCheck& beforeDay = {}, bool* stopped = nullptr,
    std::vector<HourSeries<float>>* zoneHumidity = nullptr);

} // namespace zefsim::engine
