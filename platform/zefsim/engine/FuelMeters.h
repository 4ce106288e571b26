// The fuels of the FUEL-METERs and the machines that burn them.
//
// A FUEL-METER's TYPE names its fuel: natural gas, LPG, fuel oil, diesel oil,
// coal or methanol. Every fuel is metered in Btu and priced in therms
// (100,000 Btu of the fuel's heat), as natural gas is. Each fuel has its own
// tree of meters: natural gas under MSTR-FUEL-METER, every other fuel
// under the FUEL-METER that MSTR-FUEL-METER names when it burns that fuel,
// else under its first FUEL-METER without a parent; a meter whose parent burns another fuel is
// refused by name. A machine naming a FUEL-METER burns that meter's fuel; one
// naming none burns the fuel of the building's MSTR-FUEL-METER on that meter
// (natural gas without one), save a DIESEL generator, which burns the
// building's diesel oil. An engine, a turbine or a direct-fired absorber
// cannot burn coal: one on a coal meter is refused by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "EnergyMeters.h"
#include "HvacRun.h"
#include "SubMeters.h"

namespace zefsim::engine {

// The fuel of a FUEL-METER's TYPE code (0, left out: natural gas); none for
// a code off the list.
std::optional<Fuel> fuelOfMeterType(int code);
// The fuel a UTILITY-RATE's TYPE code prices (NATURAL-GAS to METHANOL);
// none for electricity, steam, chilled water and the rest.
std::optional<Fuel> fuelOfUtilityType(int code);

// Sets the master of each fuel other than natural gas without one to its
// first meter without a parent (the others without one hang under it;
// natural gas keeps MSTR-FUEL-METER or none), and returns a listing line
// for each meter whose parent burns another fuel.
std::vector<std::string> otherFuelMasters(MeterTree& tree);

// A machine's FUEL-METER: `ordinal` its place among the FUEL-METERs (1 on;
// 0 none), `firstFuelMeter` the tree index of the first FUEL-METER. The fuel
// it burns (`unnamed`, the building's master fuel, for none), or none with
// `why` set when the ordinal is off the tree.
std::optional<Fuel> fuelOfMachine(
    const MeterTree& tree, int firstFuelMeter, int ordinal, std::string& why, Fuel unnamed = Fuel::naturalGas);

// The fuel of the boilers, water heaters and generators whose FUEL-METER is
// below their fuel's master, booked on that meter (HvacModel's
// ...FuelMeters), by end use: the boilers' as space heating, a water
// heater's as hot water and space heating (its coils' share), a generator's
// as miscellaneous equipment, an air-side system's (its MSTR-FUEL-METER) as
// space heating and, an engine's, space cooling.
void fuelMachinesOnMeters(MeterTree& tree, const HvacModel& model, const HvacRunResults& results);

// The tree index of a fuel's master meter, -1 none.
inline int masterOf(const MeterTree& tree, Fuel fuel) { return tree.master[std::size_t(fuel)]; }

} // namespace zefsim::engine
