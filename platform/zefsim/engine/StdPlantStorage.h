// The plant's storage, generators and controls of the simulation data file
// (.STD): THERMAL-STORAGE, ELEC-GENERATOR, EQUIP-CTRL, LOAD-MANAGEMENT and
// PLANT-PARAMETERS, as the engine's models.
//
// Units from the data: storage CAPACITY in MBtu (a tank given only by its
// TANK-VOLUME in gallons holds 10 K (18 F) of water, or, for ice, 0.9 of
// its volume frozen at 334 kJ/kg), rates in MBtu/h, TANK-UA in Btu/h-F,
// generator CAPACITY in kW, PV-AREA in ft2, MAX-DEMAND in kW, LOAD-RANGES in
// MBtu/h. A rate the data leave unset is the capacity over 8 hours, and a
// tank's UA unset is 0.1 Btu/h-F per gallon. A tank stands in a 21 C plant
// room, or outdoors when the input gives it a TANK-SHADE. Schedules are the SCHEDULEs of
// the loads data expanded over the run's days by their day kinds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Building.h"
#include "CentralPlant.h"
#include "Generators.h"
#include "HvacRun.h"
#include "Loads.h"
#include "Weather.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

struct StdPlantStorage
{
    std::vector<ThermalStorage> stores;
    EquipmentControl chillerControl, boilerControl;
    DemandLimit demandLimit;
    std::vector<ElecGenerator> generators;
    double pumpAuxiliary = 0; // W, PLANT-PARAMETERS PUMP-AUX-KW
    double pipeLossFraction = 0; // PIPE-LOSS-FRAC
    double sizingRatio = 1.0; // SIZING-RATIO on the plant's sized machines
    std::vector<std::string> problems; // listing lines; any one stops the run
    std::vector<std::string> notes; // how data were read where the file leaves a choice
};

// `chillers` and `boilers` are the plant's machines in their data order
// (EQUIP-CTRL names them by their place among the plant's components).
StdPlantStorage plantStorageFromStd(const stdfile::StdFile& file, const Building& building, const LoadsResults& loads,
    const WeatherYear& weather, const std::vector<std::string>& chillers, const std::vector<std::string>& boilers);

// A SCHEDULE of the loads data (its ordinal there) over the run's hours, or
// none with a problem line naming `user`.
std::optional<std::vector<double>> loadsSchedule(const stdfile::StdFile& file, const LoadsResults& loads, int ordinal,
    const std::string& user, std::vector<std::string>& problems);

// The listing lines of the stores, the generators and the demand limit of a
// run: each store's charge, discharge and loss, each generator's output,
// the electricity bought and exported after it, the cooling shed, kWh.
std::vector<std::string> storageAndGenerationLines(const HvacModel& model, const HvacRunResults& results);

} // namespace zefsim::engine
