#include "Storage.h"

#include <algorithm>
#include <cmath>

namespace zefsim::engine {
namespace {

constexpr double kSecondsPerHour = 3600.0;

constexpr double fromFahrenheit(double f) { return (f - 32.0) / 1.8; }

bool defaultChargeHour(std::size_t hour)
{
    const std::size_t ending = hour % 24 + 1; // 1-24
    return ending >= 23 || ending <= 7;
}

bool scheduled(const std::vector<double>& schedule, std::size_t hour)
{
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
    return dischargeSchedule.empty() ? !defaultChargeHour(hour) : scheduled(dischargeSchedule, hour);
}

double storageLoss(const ThermalStorage& store, double stored, std::size_t hour)
{
    const double around = hour < store.ambientTemperature.size() ? store.ambientTemperature[hour] : store.ambient;
    const double difference = store.cold() ? around - store.storeTemperature() : store.storeTemperature() - around;
    return std::clamp(store.tankUA * difference, 0.0, std::max(0.0, stored) / kSecondsPerHour);
}

double dischargeAvailable(const ThermalStorage& store, double stored)
{
    return std::max(0.0, std::min(store.dischargeRate, stored / kSecondsPerHour));
}

double chargeRoom(const ThermalStorage& store, double stored)
{
    return std::max(0.0, std::min(store.chargeRate, (store.capacity - stored) / kSecondsPerHour));
}

} // namespace zefsim::engine
