// Thermal storage on the plant's loops: a tank of chilled water, ice, a
// phase-change material or brine charged by the chillers, or of hot water
// charged by the boilers. A HOT-COLD-WATER tank is on both loops, holding
// chilled water or hot water at a time: it turns to the side the coils ask
// more of over the day ahead, when it is empty in any hour and at the start
// of each day when it still holds a charge, which the turn loses (its
// capacity the same either way; see simulatePlant).
//
// The store holds energy (J of cooling or of heat). In its charge hours the
// machines fill it with what they have to spare after the loop's load, up to
// its charge rate and its room; in its discharge hours it gives the loop up
// to its discharge rate and what it holds, before the machines (storage
// first) or for what they cannot meet (machines first). Every hour it loses
// UA x (the difference between its surroundings and its store temperature),
// which the next charge makes up. Chillers charging run at the store's
// charging temperature (their curves at that leaving water: an ice maker
// has less capacity and a higher input ratio than on the chilled-water loop).
//
// Charging temperatures, typical values of ASHRAE Handbook, HVAC
// Applications, "Thermal Storage": chilled water 4.4 C (40 F) into a 5.6 C
// (42 F) store; ice harvester -8.9 C (16 F), ice on coil -6.7 C (20 F),
// internal-melt ice and brine -5.6 C (22 F), all into 0 C stores (brine -2.2 C,
// 28 F);
// a phase-change material of 8.3 C (47 F) charged at 4.4 C; hot water
// stored at 60 C.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zefsim::engine {

enum class StorageKind {
    coldWater,
    hotColdWater,
    hotWater,
    iceHarvester,
    iceOnCoil,
    iceInternalMelt,
    phaseChange,
    brine,
};

enum class StoragePriority {
    storageFirst, // the store meets the load before the machines
    machinesFirst, // the store meets what the machines cannot
};

struct ThermalStorage
{
    std::string name;
    StorageKind kind = StorageKind::iceOnCoil;
    double capacity = 0; // J held when full
    double chargeRate = 0; // W, most taken in an hour
    double dischargeRate = 0; // W, most given in an hour
    double tankUA = 0; // W/K
    double ambient = 21.0; // C around the tank
    std::vector<double> ambientTemperature; // C each hour (a tank outdoors); empty: `ambient`
    double initialFraction = 0; // of the capacity held at the start of the run
    // Hourly, > 0 allowed; empty: charge in the hours ending 23 to 7 (22:00
    // to 07:00) and discharge in every other hour.
    std::vector<double> chargeSchedule, dischargeSchedule;
    StoragePriority priority = StoragePriority::storageFirst;
    // A store charged by this plant's machines and discharged into another
    // plant's loop of its kind (its CHRG-LOOP and DCHRG-LOOP on two plants):
    // `dischargeLoop` names that loop (empty with `dischargesAway`: the first
    // loop), and `awayLoad` is its load each hour, W, given by the run. In its discharge hours the store gives that
    // load what it can ahead of that plant's machines (storage first: that plant runs on what it leaves), never this
    // plant's own load.
    bool dischargesAway = false;
    std::string dischargeLoop;
    std::vector<double> awayLoad;
    // A HOT-COLD-WATER tank whose chilled side is on one plant's loop and hot
    // side on another plant's (`acrossPlants`): each plant holds a copy and
    // runs only its own side (`coldSideHere`); `sides` is the tank's side each
    // hour, 1 cold and 0 hot, the same for both, given by the run
    // (twoWaySides). In the other side's hours the tank is the other plant's
    // and holds nothing here; its charge is lost in the turn. `otherSideLoop`
    // names the other side's loop (empty: a first loop).
    bool acrossPlants = false;
    std::vector<char> sides;
    bool coldSideHere = true;
    std::string otherSideLoop;

    // A HOT-COLD-WATER tank is cold but for its hot side's copy across two
    // plants (the plant's run turns each copy to its side hour by hour).
    bool cold() const { return kind == StorageKind::hotColdWater ? coldSideHere : kind != StorageKind::hotWater; }
    double storeTemperature() const; // C
    double chargeTemperature() const; // C leaving the machines while charging
    bool chargeAt(std::size_t hour) const;
    bool dischargeAt(std::size_t hour) const;
};

// The hour's loss, W: UA times the difference between the surroundings and
// the store, at most what the store holds (a cold store outdoors on a
// colder day gains nothing from its surroundings: no loss).
double storageLoss(const ThermalStorage& store, double stored, std::size_t hour = 0);
// The side a HOT-COLD-WATER tank takes for the day ahead of `hour` (that
// hour and the 23 after it; with `wraps`, past the last of `hours` into the
// first, a run going on across the year's end): cold when the chilled water
// asks more, hot when the hot water does, none when they ask the same.
std::optional<StorageKind> twoWaySideAhead(
    std::span<const double> cooling, std::span<const double> heating, std::size_t hour, std::size_t hours, bool wraps);
// The side, each hour of the year (1 cold, 0 hot), of a tank that turns
// only at the start of a day to the side the day asks more of (cold until
// a day first asks for heat), the hours stepped from `firstHour` through the
// year's end as the run steps them.
std::vector<char> twoWaySides(
    std::span<const double> cooling, std::span<const double> heating, std::size_t firstHour, std::size_t hours);
// What the store can give this hour, W.
double dischargeAvailable(const ThermalStorage& store, double stored);
// What the store can take this hour, W.
double chargeRoom(const ThermalStorage& store, double stored);

} // namespace zefsim::engine
