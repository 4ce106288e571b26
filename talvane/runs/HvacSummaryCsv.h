// The HVAC equipment summary written beside a run's result files (run base +
// " - HVAC Summary.csv"): a building summary of capacities, fans and pumps,
// then one section per kind of equipment, from the model's components and
// the run's systems report.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace talvane::runs {

struct FanSummary
{
    float flow = 0, power = 0, deltaT = 0, staticPressure = 0, totalEfficiency = 0, mechanicalEfficiency = 0;
    bool present = false;
};

struct HVACSystemSummary
{
    std::string name, typeText;
    float floorArea = 0, coolingCapacity = 0, coolingEIR = 0, heatingCapacity = 0, heatingEIR = 0,
          heatPumpSupplement = 0, baseboardHeating = 0, zoneReheat = 0, outsideAirRatio = 0;
    FanSummary supply, ret, hotDeck;
    float dxCapacity = 0, furnaceCapacity = 0, heatPumpCapacity = 0, heatPumpSupplementCapacity = 0,
          otherAirSideCapacity = 0;
};
struct CirculationLoopSummary
{
    std::string name, typeText, attachedText;
    float heatingCapacity = 0, coolingCapacity = 0, flow = 0, head = 0, volume = 0, fluidHeatCapacity = 0;
};
struct ChillerSummary
{
    std::string name, typeText, loopName;
    float capacity = 0, flow = 0, eir = 0, auxiliary = 0;
};
struct BoilerSummary
{
    std::string name, typeText, loopName;
    float capacity = 0, flow = 0, eir = 0, hir = 0, auxiliary = 0;
};
struct CoolingTowerSummary
{
    std::string name, typeText, loopName;
    float capacity = 0, flow = 0, cells = 0, fanPowerPerCell = 0, sprayPowerPerCell = 0, auxiliary = 0;
};
struct PumpSummary
{
    std::string name, attachedType, attachedName;
    int summaryClass = -1; // -1 or 0-13
    float count = 0, flow = 0, head = 0, headSetpoint = 0, power = 0, mechanicalEfficiency = 0, motorEfficiency = 0;
};

struct HvacSummaryRecords
{
    std::vector<HVACSystemSummary> systems;
    std::vector<CirculationLoopSummary> loops;
    std::vector<ChillerSummary> chillers;
    std::vector<BoilerSummary> boilers;
    std::vector<CoolingTowerSummary> towers;
    std::vector<PumpSummary> pumps;
    float purchasedChilledWater = 0, purchasedSteam = 0; // Btu/h
    // What could not be summarised (a component whose results the run does
    // not hold): written into the file as well as reported.
    std::vector<std::string> passedOver;
};

// The file's text (building summary, the sections of the kinds that have
// records, the passed-over notes, the trailer).
std::string HvacSummaryText(
    const HvacSummaryRecords& records, const std::string& versionText, const std::string& runBase, long long runTime);

// The records of the model in force and the run's results through the
// result catalogue in catalogueFolder; typeName gives the component type
// name of a BDL command (a pump's attached component).
HvacSummaryRecords CollectHvacSummary(
    const std::string& catalogueFolder, const std::string& runBase, const std::function<std::string(int)>& typeName);

// Collects and writes run base + " - HVAC Summary.csv" (atomically); every
// record passed over and a file that cannot be written go to report.
bool WriteHVACSummaryCsv(const std::string& catalogueFolder, const std::string& runBase, long long runTime,
    const std::string& versionText, const std::function<std::string(int)>& typeName,
    const std::function<void(const std::string&)>& report);

} // namespace talvane::runs
