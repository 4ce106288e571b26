/*
 * Passes a zone's heating and cooling loads straight on as coil loads, with no air system between
 * them. The zone's results and the weather are checked to cover the same hours, then each hour is
 * worked out by itself, with nothing carried over but the yearly electricity. Natural ventilation,
 * where the system has it, takes its part of the cooling first and the coil gets the rest.
 */
#include "SumSystem.h"

#include <algorithm>
#include <stdexcept>

#include "Psychrometrics.h"

namespace zefsim::engine {

SystemResults simulateSumZone(const HvacSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay)
{
    const std::string who = "system " + system.name;
    if (system.zone >= loads.spaces.size())
        throw std::invalid_argument(who + ": its zone is not among the simulated spaces");
    const SpaceResults& zone = loads.spaces[system.zone];
    const std::size_t hours = zone.coolingLoad.size();
    if (hours == 0 || zone.heatingLoad.size() != hours || zone.airTemperature.size() != hours ||
        weather.hours.size() < hours)
        throw std::invalid_argument(who + ": the zone's loads and the weather do not cover the same hours");

    SystemResults r;
    r.name = system.name;
    // Every series gets the full length at 0, so those this system never sets, such as `unmet`,
    // still read as zero for each hour.
    for (auto* v : {&r.zoneLoad, &r.zoneLoadMet, &r.unmet, &r.outsideAirLoad, &r.outsideAirFraction, &r.fanHeat,
             &r.baseboard, &r.coolingCoil, &r.coolingCoilTotal, &r.heatingCoil, &r.electric, &r.fanPower,
             &r.coolingElectric, &r.heatingElectric, &r.supplementaryElectric, &r.fuel, &r.hotWater, &r.chilledWater,
             &r.loopHeat, &r.heatRejectionElectric, &r.pumpElectric, &r.returnHumidityRatio, &r.heatRecovered,
             &r.coolingFuel, &r.humidification, &r.returnRelativeHumidity, &r.recoveryPreheat, &r.domesticWater,
             &r.evaporativeCooling, &r.evaporatedWater, &r.naturalVentilation})
        v->assign(hours, 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        // Runs ahead of hours 0, 24, 48 and so on, before that day's loads are read through the
        // `zone` reference. An empty callback is skipped.
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        const double cooling = zone.coolingLoad[h], heating = zone.heatingLoad[h];
        // Signed: cooling is positive and heating negative. The met load is set equal to it, as no
        // capacity limits it here.
        r.zoneLoad[h] = cooling - heating;
        r.zoneLoadMet[h] = r.zoneLoad[h];
        r.heatingCoil[h] = heating;
        // The zone's air is the loads part's: no humidity of the system's own
        // (relative humidity 0 marks it so for the reports).
        if (h < zone.humidityRatio.size())
            r.returnHumidityRatio[h] = zone.humidityRatio[h];
        double vented = 0;
        if (system.naturalVentilation.present() && cooling > 0) {
            const WeatherHour& wh = weather.hours[h];
            const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
            // Capping the dew point at the dry bulb keeps the outside air from being wetter than
            // saturated.
            const double wo =
                psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
            const VentResult vent = ventilate(system.naturalVentilation,
                {h, zone.airTemperature[h], wh.dryBulb, wo, pressure, wh.windSpeed}, cooling, false);
            if (vent.open) {
                // Ventilation can't take off more than the load, so the coil never goes negative:
                // of 800 W cooling, a possible 1000 W counts as 800 and leaves the coil 0, while
                // 300 W leaves it 500. The fan's power counts in full either way.
                vented = std::clamp(vent.cooling, 0.0, cooling);
                r.fanPower[h] = vent.fanPower;
                r.electric[h] = vent.fanPower;
            }
        }
        r.naturalVentilation[h] = vented;
        r.coolingCoil[h] = cooling - vented;
        // Total equals sensible, as no moisture is removed at the coil.
        r.coolingCoilTotal[h] = r.coolingCoil[h];
        r.annualElectric += r.electric[h];
    }
    return r;
}

} // namespace zefsim::engine
