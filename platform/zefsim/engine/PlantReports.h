// The plant and building reports of the systems report file (".srp") that the
// HVAC summary and the parametric reports read, each one instance per
// component named by its title (SI units; the readers convert):
// - 2001 building source energy, table 1: word 1 the site energy (Btu),
//   2 the electricity's and 3 the fuel's source energy (Btu), 4 the source
//   energy (Btu), 5 the source energy per floor area (Btu/ft2; 0 without a
//   floor area);
// - 2104 building peak loads, table 1: word 1 the building's peak cooling
//   coil load (kW, sensible and latent, all systems in the hour), 2 its hour
//   of the year (1-8760, 0 none), 3 spare, 4 the same peak in kBtu/h;
// - 2315 boilers (key type 2064), table 1: words 3-7 the capacity (kW,
//   negative: heating), the design hot-water flow (m3/s), the electric and
//   the heat input ratios (electricity and fuel per unit of output at full
//   load), the auxiliary power (kW); 8 the year's heat delivered, 9 its fuel
//   and 10 its electricity (kWh), 11 its peak delivery (kW), 12 the hours it
//   ran at capacity with load left over;
// - 2317 circulation loops (key type 2062), table 1: word 1 the heating and
//   2 the cooling capacity of the machines on it (kW, heating negative), 3
//   the design flow (m3/s), 4 the pump head (m), 5 the year's cooling and
//   6 heating load on it (kWh; a condenser loop's cooling load is the heat
//   it rejects), 7 the peak load (kW), 8 the hours its load was not met,
//   9 its volume (m3; 0, not modelled), 10 the fluid's specific heat (kJ/kg K);
// - 2320 water-loop heat-pump loops (key type 2062), table 1, the words of
//   2317 for the WLHP loop of the HP systems: 1 the most heat the loop was
//   made up with in an hour and 2 the most it rejected (kW, heating
//   negative: the fluid cooler and the hot water are sized by the run to
//   what they give), 3 the pump's design flow (m3/s), 4 its head (m), 5 the
//   year's heat rejected and 6 heat made up (kWh), 7 the peak of either
//   (kW), 8 the hours not met (0: the loop is held at its temperatures),
//   9 its volume (m3; 0, not modelled), 10 the fluid's specific heat;
// - 2318 electric chillers and 2319 absorption and engine chillers (key
//   type 2063), table 1: word 3 the capacity (kW), 4 the design
//   chilled-water flow (m3/s); 2318: 5 the EIR, 6 the auxiliary power (kW),
//   7 the year's cooling and 8 electricity (kWh), 9 the peak cooling (kW), 10
//   the hours at capacity; 2319: 5 the EIR, 6 the heat input ratio, 7 the
//   auxiliary power (kW), 8 the year's cooling, 9 electricity and 10 heat or
//   fuel (kWh), 11 the peak cooling (kW), 12 the hours at capacity;
// - 2401 pumps (key type 2061), table 1: word 1 the number of pumps
//   (integer), 2 the design flow (m3/s), 3 the head (m), 4 the head set
//   point (m; 0, none), 5 the design power (kW), 6 the pump's and 7 the
//   motor's efficiency; cooling towers (key type 2066), table 2: word 1 the
//   design heat rejected (kW), 2 the design water flow (m3/s), 3 the cells
//   (integer), 4 the fan power and 5 the spray power per cell (kW), 6 the
//   auxiliary power (kW), 7 the year's heat rejected and 8 fan electricity
//   (kWh).
// Chilled-water flows are at a 5.56 K rise, hot-water flows at 11.1 K, the
// tower's at the design heat over 5.56 K. The reports walk every machine
// the plant holds; a plant with no chiller writes no chilled-water or
// condenser loop, chiller, tower or their pumps.
//
// Site-to-source factors (ENERGY STAR Portfolio Manager technical
// reference "Source Energy", US national averages of its 2018 revision):
// electricity 2.80, natural gas 1.05. The input gives none.
#pragma once

#include <span>
#include <vector>

#include "HvacRun.h"
#include "ResultFileWriterFwd.h"

namespace zefsim::engine {

inline constexpr int kWaterLoopReport = 2320;
inline constexpr int kSourceEnergyReport = 2001, kPeakLoadsReport = 2104, kBoilerReport = 2315, kLoopReport = 2317,
                     kElectricChillerReport = 2318, kHeatDrivenChillerReport = 2319, kPumpTowerReport = 2401;
inline constexpr double kElectricSourceFactor = 2.80, kGasSourceFactor = 1.05;
// The other fuels' site-to-source factors (ENERGY STAR Portfolio Manager,
// "Source Energy" technical reference: propane, fuel oil and diesel 1.01,
// coal 1.00; methanol, a liquid fuel delivered as they are, 1.01), in the
// order of Fuel from LPG on.
inline constexpr double kOtherFuelSourceFactors[] = {1.01, 1.01, 1.01, 1.00, 1.01};

struct SourceEnergy
{
    double site = 0, electricSource = 0, fuelSource = 0, source = 0; // Btu
    double perArea = 0; // Btu/ft2
};
// `floorArea` m2 (0: no intensity). The fuel is natural gas and the other
// fuels (bought steam and chilled water are not counted). The electricity's
// source energy is what is bought times its factor plus on-site generation
// used in the building times 1.
SourceEnergy sourceEnergy(const EnergyMeters& meters, double floorArea);

struct PeakCooling
{
    double watts = 0;
    int hour = 0; // 1-8760, 0 none
};
// The highest hourly cooling coil load of all systems together.
PeakCooling peakCoolingLoad(const HvacRunResults& results);

// Adds the reports above to a systems report file; `floorArea` m2.
void addPlantReports(
    zefsim::ReportFileWriter& writer, const HvacModel& model, const HvacRunResults& results, double floorArea);
// The components the plant reports name, as key objects of the run's
// key-object file (key id 0: the model keeps no TYPE ordinal of them).
void addPlantKeyObjects(zefsim::KeyObjectFileWriter& writer, const HvacModel& model);

} // namespace zefsim::engine
