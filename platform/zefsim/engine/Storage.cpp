/*
 * Works out what a thermal store can give, take and lose in one hour, and which side a two-way
 * tank is on. Nothing here keeps state: the energy held (J) and the hour come in as arguments, and
 * J over 3600 s gives the hour's average W. twoWaySides steps through the hours and asks
 * twoWaySideAhead for a side at each day's start.
 */
#include "Storage.h"

#include <algorithm>
#include <cmath>

namespace zefsim::engine {
namespace {

constexpr double kSecondsPerHour = 3600.0;

constexpr double fromFahrenheit(double f) { return (f - 32.0) / 1.8; }

bool defaultChargeHour(std::size_t hour)
{
    // Index 22 is the hour ending 23 and index 6 the hour ending 7, so indexes 22, 23 and 0 to 6
    // charge.
    const std::size_t ending = hour % 24 + 1; // 1-24
    return ending >= 23 || ending <= 7;
}

bool scheduled(const std::vector<double>& schedule, std::size_t hour)
{
    // Hours past the end of a short schedule are off; they do not fall back to the default hours.
    return hour < schedule.size() && schedule[hour] > 0;
}

} // namespace

double ThermalStorage::storeTemperature() const
{
    switch (kind) {
    case StorageKind::coldWater:
    case StorageKind::hotColdWater:
        return fromFahrenheit(42.0);
    case StorageKind::hotWater:
        return 60.0;
    case StorageKind::phaseChange:
        return fromFahrenheit(47.0);
    case StorageKind::brine:
        return fromFahrenheit(28.0);
    default:
        return 0.0;
    }
}

double ThermalStorage::chargeTemperature() const
{
    switch (kind) {
    case StorageKind::coldWater:
    case StorageKind::hotColdWater:
    case StorageKind::phaseChange:
        return fromFahrenheit(40.0);
    case StorageKind::hotWater:
        return 60.0;
    case StorageKind::iceHarvester:
        return fromFahrenheit(16.0);
    case StorageKind::iceOnCoil:
        return fromFahrenheit(20.0);
    default:
        return fromFahrenheit(22.0);
    }
}

bool ThermalStorage::chargeAt(std::size_t hour) const
{
    return chargeSchedule.empty() ? defaultChargeHour(hour) : scheduled(chargeSchedule, hour);
}

bool ThermalStorage::dischargeAt(std::size_t hour) const
{
    // Each default depends on its own schedule alone, so giving just one can leave an hour both
    // charging and discharging.
    return dischargeSchedule.empty() ? !defaultChargeHour(hour) : scheduled(dischargeSchedule, hour);
}

double storageLoss(const ThermalStorage& store, double stored, std::size_t hour)
{
    const double around = hour < store.ambientTemperature.size() ? store.ambientTemperature[hour] : store.ambient;
    const double difference = store.cold() ? around - store.storeTemperature() : store.storeTemperature() - around;
    // The inner max keeps clamp's upper bound from falling below 0. A 60 C store at 21 C with 50
    // W/K loses 1950 W, but only 1000 W if it holds 3.6 MJ.
    return std::clamp(store.tankUA * difference, 0.0, std::max(0.0, stored) / kSecondsPerHour);
}

std::optional<StorageKind> twoWaySideAhead(
    std::span<const double> cooling, std::span<const double> heating, std::size_t hour, std::size_t hours, bool wraps)
{
    double cold = 0, hot = 0;
    for (std::size_t next = hour; next < hour + 24; ++next) {
        // Without wrapping, indexes past the data add nothing, so the last day looks less than 24
        // hours ahead.
        const std::size_t i = wraps && hours > 0 ? next % hours : next;
        cold += i < cooling.size() ? std::max(0.0, cooling[i]) : 0.0;
        hot += i < heating.size() ? std::max(0.0, heating[i]) : 0.0;
    }
    if (cold == hot)
        return std::nullopt;
    return hot > cold ? StorageKind::hotWater : StorageKind::coldWater;
}

std::vector<char> twoWaySides(
    std::span<const double> cooling, std::span<const double> heating, std::size_t firstHour, std::size_t hours)
{
    std::vector<char> sides(hours, 1);
    const bool wraps = firstHour > 0 && firstHour < hours;
    char side = 1;
    for (std::size_t step = 0; step < hours; ++step) {
        const std::size_t h = wraps ? (firstHour + step) % hours : step;
        // Step 0 also chooses, since a run may start mid-day; a tie keeps the side before it.
        if (h % 24 == 0 || step == 0)
            if (const auto ahead = twoWaySideAhead(cooling, heating, h, hours, wraps))
                side = *ahead == StorageKind::coldWater ? 1 : 0;
        sides[h] = side;
    }
    return sides;
}

double dischargeAvailable(const ThermalStorage& store, double stored)
{
    return std::max(0.0, std::min(store.dischargeRate, stored / kSecondsPerHour));
}

double chargeRoom(const ThermalStorage& store, double stored)
{
    // 7.2 MJ of room limits charging to 2000 W; an overfull store takes 0.
    return std::max(0.0, std::min(store.chargeRate, (store.capacity - stored) / kSecondsPerHour));
}

} // namespace zefsim::engine
