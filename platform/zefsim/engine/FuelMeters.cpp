/*
 * Maps type codes to fuels, settles which meter heads each fuel's tree, and books the fuel burnt
 * by plant, water heaters, air-side systems and generators on the meters below those heads. The
 * functions share the MeterTree, where parents, masters and machine entries are tree indices or
 * lists kept by meter. otherFuelMasters has to come before fuelMachinesOnMeters, which compares
 * each meter with its fuel's master to decide whether to book on it. Problems in the data come
 * back as text or an empty optional rather than as exceptions.
 */
#include "FuelMeters.h"

#include "bdl/BDLKeys.h"

#include <algorithm>

namespace zefsim::engine {

namespace C = bdl::Code;

std::optional<Fuel> fuelOfMeterType(int code)
{
    switch (code) {
    case 0:
    case C::FUEL_METER_TYPE_NATURAL_GAS:
        return Fuel::naturalGas;
    case C::FUEL_METER_TYPE_LPG:
        return Fuel::lpg;
    case C::FUEL_METER_TYPE_FUEL_OIL:
        return Fuel::fuelOil;
    case C::FUEL_METER_TYPE_DIESEL_OIL:
        return Fuel::dieselOil;
    case C::FUEL_METER_TYPE_COAL:
        return Fuel::coal;
    case C::FUEL_METER_TYPE_METHANOL:
        return Fuel::methanol;
    default:
        return std::nullopt;
    }
}

// Has no case for 0, unlike fuelOfMeterType: a code left out is not taken as natural gas here.
std::optional<Fuel> fuelOfUtilityType(int code)
{
    switch (code) {
    case C::UTILITY_TYPE_NATURAL_GAS:
        return Fuel::naturalGas;
    case C::UTILITY_TYPE_LPG:
        return Fuel::lpg;
    case C::UTILITY_TYPE_FUEL_OIL:
        return Fuel::fuelOil;
    case C::UTILITY_TYPE_DIESEL_OIL:
        return Fuel::dieselOil;
    case C::UTILITY_TYPE_COAL:
        return Fuel::coal;
    case C::UTILITY_TYPE_METHANOL:
        return Fuel::methanol;
    default:
        return std::nullopt;
    }
}

std::vector<std::string> otherFuelMasters(MeterTree& tree)
{
    std::vector<std::string> problems;
    const int n = int(tree.meters.size());
    for (int i = 0; i < n; ++i) {
        Meter& m = tree.meters[std::size_t(i)];
        if (m.fuel == Fuel::electricity || m.parent < 0)
            continue;
        // The range test comes first, so a parent index past the end is never used to read a
        // meter; the message below makes the same distinction.
        if (m.parent >= n || tree.meters[std::size_t(m.parent)].fuel != m.fuel) {
            problems.push_back(std::string("ERROR: FUEL-METER ") + m.name + ": its FUEL-METER (its parent) " +
                (m.parent < n ? "burns " + std::string(fuelName(tree.meters[std::size_t(m.parent)].fuel))
                              : "is not a meter") +
                ", not its own TYPE " + fuelName(m.fuel) + ".");
            // Detaching the meter lets the loop below consider it as a master of its own fuel, so
            // this pass must finish before masters are chosen.
            m.parent = -1;
        }
    }
    // Starts at LPG, so electricity and natural gas keep the masters they came with. A master
    // already set is kept, and a fuel with no parentless meter stays without one.
    for (int f = int(Fuel::lpg); f < kFuels; ++f) {
        if (tree.master[std::size_t(f)] >= 0)
            continue;
        for (int i = 0; i < n; ++i)
            if (tree.meters[std::size_t(i)].fuel == Fuel(f) && tree.meters[std::size_t(i)].parent < 0) {
                tree.master[std::size_t(f)] = i;
                break;
            }
    }
    return problems;
}

std::optional<Fuel> fuelOfMachine(
    const MeterTree& tree, int firstFuelMeter, int ordinal, std::string& why, Fuel unnamed)
{
    if (ordinal == 0)
        return unnamed;
    // Ordinals count from 1: with the first FUEL-METER at index 3, ordinal 2 is index 4. The sum
    // is taken in long long so that a huge ordinal cannot overflow before the range check.
    const long long at = (long long)firstFuelMeter + ordinal - 1;
    if (ordinal < 0 || firstFuelMeter < 0 || at >= (long long)tree.meters.size() ||
        tree.meters[std::size_t(at)].fuel == Fuel::electricity) {
        why = "its FUEL-METER is not a FUEL-METER of the data";
        return std::nullopt;
    }
    return tree.meters[std::size_t(at)].fuel;
}

void fuelMachinesOnMeters(MeterTree& tree, const HvacModel& model, const HvacRunResults& results)
{
    // Books one hourly series on a meter, quietly skipping an index off the tree, an electric
    // meter and the master of the meter's fuel. The callers can therefore pass -1 or a master
    // without checking first. The series is taken by value, so the results stay intact unless a
    // caller moves its own copy in.
    const auto put = [&](int meter, const std::string& what, EndUse use, std::vector<double> watts) {
        if (meter < 0 || std::size_t(meter) >= tree.meters.size())
            return;
        const Meter& m = tree.meters[std::size_t(meter)];
        if (m.fuel == Fuel::electricity || masterOf(tree, m.fuel) == meter)
            return;
        tree.meters[std::size_t(meter)].machines.push_back({what, use, std::move(watts)});
    };
    const PlantResults& p = results.plant;
    // Booking machine by machine needs result series that match the meter lists in number, and a
    // named machine for each entry, because the loops index all of them with the same k. Otherwise
    // the boilers' fuel goes on one meter as a single entry.
    if (!model.boilerFuels.empty() && p.boilerFuelHeating.size() == model.boilerFuelMeters.size() &&
        p.chillerFuelEach.size() == model.chillerFuelMeters.size() &&
        model.boilerFuelMeters.size() <= model.plant.boilers.size() &&
        model.chillerFuelMeters.size() <= model.plant.chillers.size()) {
        // Each machine on its own meter.
        for (std::size_t k = 0; k < model.boilerFuelMeters.size(); ++k) {
            const std::string what = "BOILER " + model.plant.boilers[k].name;
            put(model.boilerFuelMeters[k], what, EndUse::spaceHeating, p.boilerFuelHeating[k]);
            put(model.boilerFuelMeters[k], what, EndUse::spaceCooling, p.boilerFuelCooling[k]);
        }
        for (std::size_t k = 0; k < model.chillerFuelMeters.size(); ++k)
            put(model.chillerFuelMeters[k], "CHILLER " + model.plant.chillers[k].name, EndUse::spaceCooling,
                p.chillerFuelEach[k]);
    } else {
        put(model.boilerFuelMeter, "the boilers", EndUse::spaceHeating, p.boilerFuel);
    }
    for (std::size_t k = 0;
         k < model.waterHeaterFuelMeters.size() && k < results.waterHeaters.size() && k < model.waterHeaters.size();
         ++k) {
        const DomesticWaterResults& w = results.waterHeaters[k];
        std::vector<double> hotWater(w.fuel);
        // Takes the coils' share out of the heater's fuel so that it is not counted under both end
        // uses: 5000 W with 2000 W for coils books 3000 W as hot water and 2000 W as space
        // heating. Hours past the end of coilFuel keep their whole fuel.
        for (std::size_t h = 0; h < hotWater.size() && h < w.coilFuel.size(); ++h)
            hotWater[h] = std::max(0.0, hotWater[h] - w.coilFuel[h]);
        const std::string what = "DW-HEATER " + model.waterHeaters[k].name;
        put(model.waterHeaterFuelMeters[k], what, EndUse::domesticHotWater, std::move(hotWater));
        put(model.waterHeaterFuelMeters[k], what, EndUse::spaceHeating, w.coilFuel);
    }
    // Generic in its second parameter because the three kinds of system have separate result
    // lists, of which only fuel and coolingFuel are read here. Systems are matched by name, and
    // each matching entry is booked.
    const auto system = [&](const std::string& name, const auto& s) {
        for (const HvacModel::SystemFuel& f : model.systemFuels)
            if (f.system == name) {
                put(f.meter, "SYSTEM " + name, EndUse::spaceHeating, s.fuel);
                put(f.meter, "SYSTEM " + name, EndUse::spaceCooling, s.coolingFuel);
            }
    };
    for (std::size_t k = 0; k < model.singleZone.size() && k < results.singleZone.size(); ++k)
        system(model.singleZone[k].name, results.singleZone[k]);
    for (std::size_t k = 0; k < model.vav.size() && k < results.vav.size(); ++k)
        system(model.vav[k].name, results.vav[k]);
    for (std::size_t k = 0; k < model.zonal.size() && k < results.zonal.size(); ++k)
        system(model.zonal[k].name, results.zonal[k]);
    // The shortest of the three lists ends the loop, so no generator is booked without a meter, a
    // name and results.
    for (std::size_t k = 0;
         k < model.generatorFuelMeters.size() && k < results.generators.size() && k < model.generators.size(); ++k)
        put(model.generatorFuelMeters[k], "ELEC-GENERATOR " + model.generators[k].name, EndUse::miscEquipment,
            results.generators[k].fuel);
}

} // namespace zefsim::engine
