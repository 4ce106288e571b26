#include "Hvac.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "LoopParts.h"
#include "PhysicalConstants.h"
#include "Psychrometrics.h"
#include "RunCalendar.h"
#include "SumSystem.h"
#include "UnitAirFlow.h"
#include "WaterLoops.h"

namespace zefsim::engine {

std::string systemTypeName(int code)
{
    static const char* const names[] = {"SUM", "SZRH", "MZS", "DDS", "SZCI", "UVT", "UHT", "FPH", "FC", "*SYS-10", "IU",
        "*SYS-12", "VAVS", "RHFS", "HP", "HVSYS", "RESYS", "CBVAV", "PSZ", "PMZS", "PVAVS", "PTAC", "PIU", "FNSYS1",
        "PTGSD", "EVAP-COOL", "RESVVT", "PVVT", "RESYS2", "*SYS-30", "*SYS-31", "*SYS-32"};
    if (code >= 1 && code <= 32)
        return names[code - 1];
    return "type " + std::to_string(code);
}

namespace {

// The heat a unit can give at an outdoor temperature.
double heatingCapacity(const HvacSystem& s, double outdoor)
{
    if (!s.heatPumpHeating)
        return s.heatingCoil.capacity;
    if (s.gasEngine.present)
        return gasEngineHeatingCapacity(s.heatPump, s.gasEngine, outdoor);
    return operateHeatPumpHeating(s.heatPump, 1e12, outdoor).delivered;
}

} // namespace

SystemResults simulateSystem(const HvacSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay)
{
    if (system.type == static_cast<int>(SystemType::SUM))
        return simulateSumZone(system, loads, weather, beforeDay);
    const std::string who = "system " + system.name;
    constexpr SystemType kSingleZone[] = {SystemType::PSZ, SystemType::PTAC, SystemType::RESYS, SystemType::RESYS2,
        SystemType::FC, SystemType::HP, SystemType::UVT, SystemType::UHT, SystemType::FPH, SystemType::HVSYS,
        SystemType::PTGSD, SystemType::IU, SystemType::FNSYS1, SystemType::EVAP_COOL};
    if (std::ranges::find(kSingleZone, static_cast<SystemType>(system.type)) == std::end(kSingleZone))
        throw std::invalid_argument(who + ": system type " + systemTypeName(system.type) + " cannot be simulated yet");
    if (system.zone >= loads.spaces.size())
        throw std::invalid_argument(who + ": its zone is not among the simulated spaces");
    if (system.supplyFlow <= 0 || system.outsideAirFraction < 0 || system.outsideAirFraction > 1)
        throw std::invalid_argument(who + ": supply flow and an outside-air fraction of 0 to 1 must be given");
    // A variable air; with a cycling fan it cycles at its minimum air where
    // the load is less than that air gives at its supply's limit.
    const bool variable = system.minimumFlowFraction < 1.0 && system.hasFan;
    if (variable && !(system.minimumFlowFraction > 0))
        throw std::invalid_argument(who + ": a variable-air unit's minimum flow must be above 0");
    if (!system.demandOutsideAir.valid())
        throw std::invalid_argument(who + ": its demand-controlled outside air must not be negative");
    const SpaceResults& zone = loads.spaces[system.zone];
    const std::size_t hours = zone.coolingLoad.size();
    if (hours == 0 || zone.heatingLoad.size() != hours || zone.airTemperature.size() != hours ||
        weather.hours.size() < hours)
        throw std::invalid_argument(who + ": the zone's loads and the weather do not cover the same hours");
    const bool chilledWater = system.chilledWaterCapacity > 0;
    const bool evaporative = system.evaporative != HvacSystem::Evaporative::none;
    // An evaporative-cooling unit has its cooler alone; the others may have one ahead of their coil.
    const bool coolingCoil = system.cools && system.type != static_cast<int>(SystemType::EVAP_COOL) &&
        (chilledWater || system.coolingCoil.ratedCapacity > 0);
    const CoilRating rating = !coolingCoil || chilledWater ? CoilRating{} : rateCoil(system.coolingCoil);
    const EvaporativeCooler cooler{system.evaporative, system.indirectEffectiveness, system.directEffectiveness,
        system.evaporativeLimit, system.evaporativeAirShare, system.evaporativeWithCoil,
        system.evaporativeReturnSecondary};

    SystemResults r;
    r.name = system.name;
    // The air the unit supplied the hour before: the zone's air is it with
    // the zone's latent gain added, so that the coil removes the moisture
    // the loads part passes.
    double suppliedW = system.returnHumidityRatio;
    for (auto* v : {&r.zoneLoad, &r.zoneLoadMet, &r.unmet, &r.outsideAirLoad, &r.outsideAirFraction, &r.fanHeat,
             &r.baseboard, &r.coolingCoil, &r.coolingCoilTotal, &r.heatingCoil, &r.electric, &r.fanPower,
             &r.coolingElectric, &r.heatingElectric, &r.supplementaryElectric, &r.fuel, &r.hotWater, &r.chilledWater,
             &r.loopHeat, &r.heatRejectionElectric, &r.pumpElectric, &r.returnHumidityRatio, &r.heatRecovered,
             &r.coolingFuel, &r.humidification, &r.returnRelativeHumidity, &r.recoveryPreheat, &r.domesticWater,
             &r.evaporativeCooling, &r.evaporatedWater})
        v->assign(hours, 0.0);
    r.naturalVentilation.assign(hours, 0.0);
    if (system.baseboardWater)
        r.unitBaseboardWater.assign(1, std::vector<double>(hours, 0.0));
    if (system.preheatWater)
        r.unitPreheatWater.assign(1, std::vector<double>(hours, 0.0));
    if (variable) {
        r.supplyFlowFraction.assign(hours, 0.0);
        r.supplyTemperature.assign(hours, 0.0);
    }

    for (std::size_t step = 0; step < hours; ++step) {
        const std::size_t h = steppedHour(weather, step, hours);
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        const WeatherHour& wh = weather.hours[h];
        const double tz = zone.airTemperature[h];
        if (!system.controls.fansRun(h, zone.coolingLoad[h] > 0 || zone.heatingLoad[h] > 0)) {
            // Off by its fan schedule: the zone's load (none where the zone
            // floats) is unmet; nothing runs.
            r.zoneLoad[h] = zone.coolingLoad[h] - zone.heatingLoad[h];
            r.unmet[h] = r.zoneLoad[h];
            r.returnHumidityRatio[h] = suppliedW;
            if (std::abs(r.unmet[h]) > 10.0)
                ++r.unmetHours;
            continue;
        }
        // What the compressor's outdoor side sees.
        const bool loopWater = system.waterLoop && system.loopWater && h < system.loopWater->size();
        const double condenserCooling = loopWater ? (*system.loopWater)[h]
            : system.waterLoop                    ? kLoopCoolingTemperature
                                                  : wh.dryBulb;
        const double condenserHeating = loopWater ? (*system.loopWater)[h]
            : system.waterLoop                    ? kLoopHeatingTemperature
                                                  : wh.dryBulb;
        r.zoneLoad[h] = zone.coolingLoad[h] - zone.heatingLoad[h];
        // The baseboards first; the unit sees the zone's load with their heat.
        const HeatingCoilResult bb =
            operateBaseboard(system.baseboard, r.zoneLoad[h], wh.dryBulb, zone.airTemperature[h], h);
        r.baseboard[h] = bb.delivered;
        r.electric[h] += bb.electric;
        r.heatingElectric[h] += bb.electric;
        r.fuel[h] += bb.fuel;
        r.hotWater[h] += bb.hotWater;
        r.domesticWater[h] += bb.domesticWater;
        if (system.baseboardWater)
            r.unitBaseboardWater[0][h] += std::max(0.0, bb.hotWater - bb.domesticWater);
        const double load = r.zoneLoad[h] + bb.delivered;

        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double wo =
            psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
        // The zone's moisture balance: the supply air (kg/s of it flowing,
        // `supplied`) and the outdoor air let in (infiltration and `vented`
        // by the windows) mix with the gains' moisture and leave as much air.
        const auto zoneMoisture = [&](double supplied, double vented) {
            if (h >= zone.latentGain.size())
                return system.returnHumidityRatio;
            const double infiltration = h < zone.infiltrationAir.size() ? double(zone.infiltrationAir[h]) : 0.0;
            const double water = std::max(0.0, double(zone.latentGain[h])) / constants::kMoistureLatentHeat;
            double in = supplied * suppliedW + (infiltration + vented) * wo + water;
            double out = supplied + infiltration + vented;
            // Air through openings from spaces no system serves brings theirs
            // (the loads part's of the hour); another system's zone its air
            // of the hour as its system left it (OtherSystemsAir.h), or where
            // that is not known it is taken as this zone's own air (nothing
            // carried).
            for (const SpaceResults::OpeningAir& o : zone.openingAir) {
                if (!(h < o.air.size() && o.air[h] > 0 && o.otherSpace < loads.spaces.size()))
                    continue;
                double other = std::numeric_limits<double>::quiet_NaN();
                if (!(system.servedSpaces && o.otherSpace < system.servedSpaces->size() &&
                        (*system.servedSpaces)[o.otherSpace])) {
                    if (h < loads.spaces[o.otherSpace].humidityRatio.size())
                        other = double(loads.spaces[o.otherSpace].humidityRatio[h]);
                } else if (system.otherSystemsAir)
                    other = system.otherSystemsAir->at(o.otherSpace, h);
                if (std::isnan(other))
                    continue;
                in += o.air[h] * other;
                out += o.air[h];
            }
            if (!(out > 0))
                return system.returnHumidityRatio;
            return std::min(psychro::saturationHumidityRatio(tz, pressure), in / out);
        };
        // The unit's air at a fraction x of its design flow: the minimum
        // outside air is kept (its share of the supply rises as the air
        // falls, to all of it at most); the zone's air takes the supply's.
        struct Air
        {
            double flow, fMin, supplyMass, wr, massFlow, capacityRate;
            FanResult fan;
        };
        const auto airAt = [&](double x) {
            Air a;
            a.flow = x * system.supplyFlow;
            a.fMin = system.demandOutsideAir.present ? std::min(1.0, system.demandOutsideAir.at(h) / a.flow)
                : system.outsideAirOfHourlyFlow      ? system.outsideAirFraction
                                                     : std::min(1.0, system.outsideAirFraction / x);
            a.supplyMass = a.flow / psychro::specificVolume(tz, suppliedW);
            a.wr = zoneMoisture(a.supplyMass, 0.0);
            const AirState mixed{(1 - a.fMin) * tz + a.fMin * wh.dryBulb, (1 - a.fMin) * a.wr + a.fMin * wo};
            a.massFlow = a.flow / psychro::specificVolume(mixed.t, mixed.w);
            a.capacityRate = a.massFlow * (psychro::kCpAir + psychro::kCpVapour * mixed.w);
            a.fan = system.hasFan ? operateFan(system.supplyFan, x) : FanResult{};
            return a;
        };
        // A variable air follows the load (UnitAirFlow.h), its heat capacity
        // that of the hour's mixed air (a few passes settle it).
        double x = 1.0;
        if (variable) {
            x = system.minimumFlowFraction;
            for (int pass = 0; pass < 4 && load != 0; ++pass)
                x = unitFlowFraction(load, tz, airAt(x).capacityRate / x, system.minimumFlowFraction,
                    system.coolingSupplyTemperature, system.heatingSupplyTemperature);
        }
        Air air = airAt(x);
        // The windows, tried ahead of the unit's cooling: open, they carry
        // the zone's cooling and a constant fan's heat and minimum outside
        // air (a cycling fan stays off; a variable air at its minimum); the
        // unit's cooling is locked out.
        const VentHour ventAt{h, tz, wh.dryBulb, wo, pressure, wh.windSpeed};
        VentResult vent;
        if (system.naturalVentilation.present() && load > 0) {
            const Air tried = variable ? airAt(system.minimumFlowFraction) : air;
            const double unitShare =
                system.fanCycles ? 0.0 : tried.fan.heatToAir + tried.capacityRate * tried.fMin * (wh.dryBulb - tz);
            vent = ventilate(system.naturalVentilation, ventAt, load + unitShare, system.cools);
            if (vent.open && variable) {
                x = system.minimumFlowFraction;
                air = tried;
            }
        }
        const double fMin = air.fMin;
        const double supplyMass = air.supplyMass;
        double wr = air.wr;
        r.returnHumidityRatio[h] = wr;
        r.returnRelativeHumidity[h] = psychro::relativeHumidity(tz, wr, pressure);
        const double massFlow = air.massFlow;
        const double capacityRate = air.capacityRate;
        const FanResult fan = air.fan;
        // The economiser: as much outside air as meets the cooling load with
        // the fan's heat, f cr (tz - to) = load + fan heat.
        double f = fMin;
        const bool economise = system.enthalpyEconomiser ? psychro::enthalpy(wh.dryBulb, wo) < psychro::enthalpy(tz, wr)
                                                         : wh.dryBulb <= system.economiserLimit;
        if (system.economiser && load > 0 && wh.dryBulb < tz && economise && !vent.open)
            f = std::clamp((load + fan.heatToAir) / (capacityRate * (tz - wh.dryBulb)), fMin, 1.0);
        // The exchanger on the outside air, against the zone's air going out.
        RecoveryHour ervHour;
        ervHour.hour = h;
        ervHour.zoneLoad = load;
        ervHour.minimumAir = f <= fMin;
        ervHour.fanEfficiency = system.supplyFan.efficiency;
        ervHour.returnT = tz;
        ervHour.outsideFraction = f;
        ervHour.mixedAirTarget = tz - (load + fan.heatToAir) / capacityRate; // the supply the load asks, less fan heat
        ervHour.mixedAirTargetGiven = true;
        const RecoveryResult erv = recoverHeat(system.heatRecovery, {wh.dryBulb, wo}, {tz, wr}, f * air.flow, ervHour);
        const AirState mixed{(1 - f) * tz + f * erv.leaving.t, (1 - f) * wr + f * erv.leaving.w};
        const AirState entering{mixed.t + fan.heatToAir / capacityRate, mixed.w};
        const double outsideAir = capacityRate * f * (erv.leaving.t - tz);
        // The evaporative cooler's full output; its indirect stage's secondary
        // air is the outside air, or the zone's air returning.
        const AirState secondary = system.evaporativeReturnSecondary ? AirState{tz, wr} : AirState{wh.dryBulb, wo};
        const EvaporativeOutput evaporator = evaporative
            ? evaporativeCapacity(cooler, entering, secondary, capacityRate, pressure, wh.dryBulb)
            : EvaporativeOutput{};
        // A cycling fan (and its outside air) runs the share of the hour the
        // coil needs at full output: x S = load + x (outside air + fan heat).
        double on = 1.0;
        if (system.fanCycles) {
            const double coil = !coolingCoil ? 0.0
                : chilledWater
                ? system.chilledWaterCapacity *
                    chilledCoilShare(system.chilledWaterCapacity, system.chilledWaterCapacity, 0.0, entering.t,
                        capacityRate, system.chilledWaterSecondary.get(), wh.dryBulb, h)
                : operateCoil(system.coolingCoil, rating, entering, massFlow, condenserCooling, 1e12, pressure)
                      .sensibleCapacity;
            const double cooling =
                system.evaporativeWithCoil ? coil + evaporator.total() : std::max(coil, evaporator.total());
            double full = load > 0 ? cooling - outsideAir - fan.heatToAir
                                   : heatingCapacity(system, condenserHeating) + outsideAir + fan.heatToAir;
            // A variable air gives at its minimum at most what its supply's
            // limit gives the zone (UnitAirFlow.h): it cycles there; above
            // its minimum the air follows the load the whole hour.
            if (variable && load != 0) {
                const double limit =
                    load > 0 ? tz - system.coolingSupplyTemperature : system.heatingSupplyTemperature - tz;
                full = std::min(full, capacityRate * limit);
            }
            on = load == 0 ? 0.0 : full > 0 ? std::min(1.0, std::abs(load) / full) : 1.0;
            // The economiser, or a variable air above its minimum, runs the fan the whole hour.
            if (f > fMin || (variable && x > system.minimumFlowFraction))
                on = 1.0;
            if (vent.open)
                on = 0.0;
        }
        r.outsideAirFraction[h] = f;
        r.fanHeat[h] = on * fan.heatToAir;
        r.electric[h] += on * fan.power;
        r.fanPower[h] = on * (fan.power + system.exhaustFanPower);
        r.electric[h] += on * system.exhaustFanPower;
        r.fanPower[h] += on * erv.fanPower;
        r.electric[h] += on * erv.fanPower;
        r.heatRecovered[h] = on * capacityRate * f * (erv.leaving.t - wh.dryBulb - erv.outsidePreheat);
        if (erv.preheatRise() > 0) {
            // Frost preheat, from the unit's heating source.
            const bool ownCoil =
                !system.heatPumpHeating && !system.gasEngine.present && system.heatingCoil.capacity > 0;
            r.recoveryPreheat[h] = on * capacityRate * f * erv.preheatRise();
            const HeatingCoilResult p = frostPreheat(ownCoil ? &system.heatingCoil : nullptr, r.recoveryPreheat[h]);
            r.electric[h] += p.electric;
            r.heatingElectric[h] += p.electric;
            r.fuel[h] += p.fuel;
            r.hotWater[h] += p.hotWater;
            r.domesticWater[h] += p.domesticWater;
            if (system.preheatWater)
                r.unitPreheatWater[0][h] += p.hotWater - p.domesticWater;
        }
        r.outsideAirLoad[h] = on * outsideAir;
        const double need = load + r.outsideAirLoad[h] + r.fanHeat[h];

        double netCoil = 0; // cooling positive
        double leavingW = entering.w; // of the air supplied, over the hour
        if (vent.open && !(need > 0))
            vent = VentResult{}; // nothing to carry: the windows stay shut
        if (vent.open)
            vent = throttle(system.naturalVentilation, ventAt, vent, need);
        // The evaporative cooler first (EvaporativeCooler.h), the coil what
        // it leaves; neither while the windows carry the cooling.
        const EvaporativeRun evaporated = vent.open
            ? EvaporativeRun{0.0, 0.0, entering}
            : runEvaporativeCooler(cooler, evaporator, need, coolingCoil, entering, capacityRate, massFlow);
        const AirState coilEntering = evaporated.leaving;
        const double coilNeed = need - evaporated.cooling;
        r.evaporativeCooling[h] = evaporated.cooling;
        r.evaporatedWater[h] = evaporated.water * 3600.0;
        leavingW = coilEntering.w;
        netCoil = evaporated.cooling;
        r.coolingCoil[h] = r.evaporativeCooling[h];
        if (vent.open) {
            // The windows carry the cooling; the unit's is locked out.
            r.naturalVentilation[h] = vent.cooling;
            r.electric[h] += vent.fanPower;
            r.fanPower[h] += vent.fanPower;
            const double supplied = system.fanCycles ? 0.0 : on * supplyMass;
            wr = zoneMoisture(supplied, vent.massFlow);
            r.returnHumidityRatio[h] = wr;
            r.returnRelativeHumidity[h] = psychro::relativeHumidity(tz, wr, pressure);
            leavingW = (1 - f) * wr + f * erv.leaving.w;
        } else if (coilNeed > 0 && !coolingCoil) {
            // A heating-only unit, or an evaporative cooler short of the load: the rest is unmet.
        } else if (coilNeed > 0 && chilledWater && h < system.twoPipeHot.size() && system.twoPipeHot[h]) {
            // The two-pipe loop carries hot water this hour: the cooling is unmet.
        } else if (coilNeed > 0 && chilledWater) {
            // The coil brings its air down by what the load asks, saturated at
            // most; the moisture it must lose is condensed.
            const double leavingT = coilEntering.t - coilNeed / capacityRate;
            const double dried = std::min(coilEntering.w, psychro::saturationHumidityRatio(leavingT, pressure));
            const double total = coilNeed + massFlow * constants::kMoistureLatentHeat * (coilEntering.w - dried);
            const double share = chilledCoilShare(system.chilledWaterCapacity, total, coilNeed, coilEntering.t,
                capacityRate, system.chilledWaterSecondary.get(), wh.dryBulb, h);
            leavingW = coilEntering.w - share * (coilEntering.w - dried);
            r.coolingCoil[h] += coilNeed * share;
            r.coolingCoilTotal[h] = total * share;
            r.chilledWater[h] = total * share;
            netCoil += coilNeed * share;
        } else if (coilNeed > 0 && system.waterLoop && h < system.loopOff.size() && (system.loopOff[h] & 1)) {
            // Its water loop does not run this hour: the cooling is unmet.
        } else if (coilNeed > 0) {
            const CoolingCoilResult c =
                operateCoil(system.coolingCoil, rating, coilEntering, massFlow, condenserCooling, coilNeed, pressure);
            r.coolingCoil[h] += c.sensible;
            r.coolingCoilTotal[h] = c.total;
            if (system.gasEngine.present) // the engine does the compressor's work
                r.coolingFuel[h] = c.power / system.gasEngine.shaftEfficiency;
            else {
                r.electric[h] += c.power;
                r.coolingElectric[h] = c.power;
            }
            leavingW = coilEntering.w + c.partLoadRatio * (c.leaving.w - coilEntering.w);
            if (system.waterLoop)
                r.loopHeat[h] = c.total + c.power;
            netCoil += c.sensible;
        } else if (need < 0 && system.waterLoop && (system.gasEngine.present || system.heatPumpHeating) &&
            h < system.loopOff.size() && (system.loopOff[h] & 2)) {
            // Its water loop does not run this hour: the heating is unmet.
        } else if (need < 0 && system.gasEngine.present) {
            // The compressor meets what its heat and the engine's recovered
            // heat can (the recovered heat in proportion to the engine's fuel);
            // resistance heat the rest.
            const GasEngineHeatingResult c =
                operateGasEngineHeating(system.heatPump, system.gasEngine, -need, condenserHeating);
            if (system.waterLoop) // the compressor's heat less its work comes from the loop
                r.loopHeat[h] = -(c.compressorHeat - c.shaftWork);
            r.heatingCoil[h] = c.delivered;
            r.fuel[h] += c.fuel;
            r.electric[h] += c.supplementary;
            r.supplementaryElectric[h] = c.supplementary;
            netCoil = -r.heatingCoil[h];
        } else if (need < 0 && system.heatPumpHeating) {
            const HeatPumpHeatingResult c = operateHeatPumpHeating(system.heatPump, -need, condenserHeating);
            if (system.waterLoop) // the compressor's heat less its power comes from the loop
                r.loopHeat[h] = -(c.delivered - c.supplementary - c.compressorPower);
            r.heatingCoil[h] = c.delivered;
            r.electric[h] += c.compressorPower + c.supplementary;
            r.heatingElectric[h] += c.compressorPower;
            r.supplementaryElectric[h] = c.supplementary;
            netCoil = -c.delivered;
        } else if (need < 0 && system.heatingCoil.source == HeatingSource::hotWater && h < system.twoPipeHot.size() &&
            !system.twoPipeHot[h]) {
            // The two-pipe loop carries chilled water this hour: the heating is unmet.
        } else if (need < 0 && system.heatingCoil.capacity > 0) { // a unit without heat leaves it unmet
            const HeatingCoilResult c = operateHeatingCoil(system.heatingCoil, -need, {entering.t, wh.dryBulb, h});
            r.heatingCoil[h] = c.delivered;
            r.electric[h] += c.electric;
            r.heatingElectric[h] += c.electric;
            r.fuel[h] += c.fuel;
            r.hotWater[h] += c.hotWater;
            r.domesticWater[h] += c.domesticWater;
            netCoil = -c.delivered;
        }
        if (system.humidifier.present && on > 0) {
            // The zone's air next hour is this supply with the zone's moisture gain added.
            const double gain = h < zone.latentGain.size() ? std::max(0.0, double(zone.latentGain[h])) /
                    (air.flow / psychro::specificVolume(tz, leavingW) * constants::kMoistureLatentHeat)
                                                           : 0.0;
            const double wanted = psychro::humidityRatioFromRh(
                                      tz, std::clamp(system.humidifier.minRelativeHumidity, 0.0, 1.0), pressure) -
                gain;
            if (wanted > leavingW) {
                const HvacSystem::Humidifier& u = system.humidifier;
                const double steam =
                    std::min(u.capacity, on * massFlow * (wanted - leavingW) * constants::kMoistureLatentHeat);
                leavingW += steam / (on * massFlow * constants::kMoistureLatentHeat);
                r.humidification[h] = steam;
                const double drawn = u.efficiency > 0 ? steam / u.efficiency : steam;
                if (u.source == HeatingSource::hotWater)
                    r.hotWater[h] += steam;
                else if (u.source == HeatingSource::furnace)
                    r.fuel[h] += drawn;
                else {
                    r.electric[h] += drawn;
                    r.heatingElectric[h] += drawn;
                }
            }
        }
        if (on > 0)
            suppliedW = leavingW;
        if (variable) {
            // The supply's net heat to the zone: the coils' less the outside
            // air and the fan's heat. A cycling fan: the hour's mean air, its
            // temperature while it runs (the zone's while it is off).
            r.supplyFlowFraction[h] = on * x;
            r.supplyTemperature[h] =
                on > 0 ? tz - (netCoil - r.outsideAirLoad[h] - r.fanHeat[h]) / (on * capacityRate) : tz;
        }
        // The coil's shortfall is the zone's: the outside air and the fan's heat are always there.
        r.unmet[h] = need - netCoil - r.naturalVentilation[h];
        r.zoneLoadMet[h] = r.zoneLoad[h] - r.unmet[h];
        const double capacity = need > 0
            ? (chilledWater ? system.chilledWaterCapacity : system.coolingCoil.ratedCapacity)
            : heatingCapacity(system, condenserHeating);
        if (std::abs(r.unmet[h]) > std::max(10.0, 0.01 * capacity))
            ++r.unmetHours;
        r.annualElectric += r.electric[h];
        r.annualFuel += r.fuel[h];
        r.annualHotWater += r.hotWater[h];
    }
    // The zone's air for the other systems' zones it meets through an
    // opening: known in the hours the unit ran.
    if (system.otherSystemsAir && system.otherSystemsAir->kept(system.zone))
        for (std::size_t h = 0; h < hours; ++h)
            system.otherSystemsAir->record(system.zone, h,
                r.returnRelativeHumidity[h] > 0 ? r.returnHumidityRatio[h] : std::numeric_limits<double>::quiet_NaN());
    return r;
}

HourSeries<float> zoneAirAfterCoils(const SystemResults& unit, const SpaceResults& space)
{
    const std::size_t hours = unit.returnHumidityRatio.size();
    HourSeries<float> w;
    w.startWriting(space.humidityRatio.scratch(), hours);
    for (std::size_t h = 0; h < hours; ++h) {
        w.flushThrough(h); // the hours before this one are done
        if (h < unit.returnRelativeHumidity.size() && unit.returnRelativeHumidity[h] > 0)
            w.put(h, float(unit.returnHumidityRatio[h]));
        else if (h < space.humidityRatio.size())
            w.put(h, space.humidityRatio[h]);
    }
    w.flushThrough(hours);
    return w;
}

namespace {

// The hourly series a zonal system's results add up over its units.
using Series = std::vector<double> SystemResults::*;
constexpr Series kSeries[] = {&SystemResults::zoneLoad, &SystemResults::zoneLoadMet, &SystemResults::unmet,
    &SystemResults::outsideAirLoad, &SystemResults::fanHeat, &SystemResults::baseboard, &SystemResults::coolingCoil,
    &SystemResults::coolingCoilTotal, &SystemResults::heatingCoil, &SystemResults::electric, &SystemResults::fanPower,
    &SystemResults::coolingElectric, &SystemResults::heatingElectric, &SystemResults::supplementaryElectric,
    &SystemResults::fuel, &SystemResults::hotWater, &SystemResults::chilledWater, &SystemResults::loopHeat,
    &SystemResults::heatRejectionElectric, &SystemResults::pumpElectric, &SystemResults::heatRecovered,
    &SystemResults::coolingFuel, &SystemResults::humidification, &SystemResults::recoveryPreheat,
    &SystemResults::domesticWater, &SystemResults::evaporativeCooling, &SystemResults::evaporatedWater,
    &SystemResults::naturalVentilation};

} // namespace

void shareMakeUpToUnits(SystemResults& r, std::size_t h, double makeUp)
{
    if (r.unitLoopHeat.empty() || !(makeUp > 0))
        return;
    double drawn = 0;
    for (const std::vector<double>& q : r.unitLoopHeat)
        drawn += h < q.size() ? std::max(0.0, -q[h]) : 0.0;
    if (!(drawn > 0))
        return;
    for (std::size_t i = 0; i < r.unitLoopHeat.size() && i < r.unitHotWater.size(); ++i) {
        const std::vector<double>& q = r.unitLoopHeat[i];
        std::vector<double>& hot = r.unitHotWater[i];
        if (h < q.size() && q[h] < 0) {
            if (hot.size() <= h)
                hot.resize(q.size(), 0.0);
            hot[h] += makeUp * -q[h] / drawn;
        }
    }
}

void addSystemHours(SystemResults& to, const SystemResults& from)
{
    for (Series v : kSeries) {
        if ((to.*v).size() < (from.*v).size())
            (to.*v).resize((from.*v).size(), 0.0);
        for (std::size_t h = 0; h < (from.*v).size(); ++h)
            (to.*v)[h] += (from.*v)[h];
    }
    to.unmetHours += from.unmetHours;
    to.annualElectric += from.annualElectric;
    to.annualFuel += from.annualFuel;
    to.annualHotWater += from.annualHotWater;
}

SystemResults simulateZonalSystem(const ZonalSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay)
{
    // Units on several WLHP loops: each loop's units run as a system on
    // their own loop (LoopParts.h), the system's results their sum.
    if (!system.unitLoopPart.empty() && !system.loopParts.empty()) {
        std::vector<ZonalSystem> parts = loopPartSystems(system, &loads);
        std::vector<SystemResults> results(parts.size());
        for (std::size_t p = 0; p < parts.size(); ++p)
            if (!parts[p].units.empty())
                results[p] = simulateZonalSystem(parts[p], loads, weather, beforeDay);
        return joinLoopParts(system, std::move(results));
    }
    if (system.units.empty())
        throw std::invalid_argument("system " + system.name + ": it serves no zone");
    SystemResults r;
    r.name = system.name;
    // Night cycling starts every unit when any zone of the system asks.
    std::vector<unsigned char> asks = system.nightAsks;
    for (const HvacSystem& unit : system.units)
        if (system.nightAsks.empty() && unit.controls.nightCycle && unit.zone < loads.spaces.size()) {
            const SpaceResults& z = loads.spaces[unit.zone];
            asks.resize(std::max(asks.size(), z.coolingLoad.size()), 0);
            for (std::size_t h = 0; h < z.coolingLoad.size() && h < z.heatingLoad.size(); ++h)
                asks[h] |= z.coolingLoad[h] > 0 || z.heatingLoad[h] > 0 ? 1 : 0;
        }
    // A two-pipe loop's water each hour: hot while the zones' heating
    // together exceeds their cooling.
    std::vector<unsigned char> hot;
    if (system.twoPipe) {
        std::vector<double> net;
        for (const HvacSystem& unit : system.units)
            if (unit.zone < loads.spaces.size()) {
                const SpaceResults& z = loads.spaces[unit.zone];
                net.resize(std::max(net.size(), z.coolingLoad.size()), 0.0);
                for (std::size_t h = 0; h < z.coolingLoad.size() && h < z.heatingLoad.size(); ++h)
                    net[h] += z.coolingLoad[h] - z.heatingLoad[h];
            }
        hot.resize(net.size());
        for (std::size_t h = 0; h < net.size(); ++h)
            hot[h] = net[h] < 0 ? 1 : 0;
    }
    // The water loop's hours off, for its units.
    // The water loop's hours off (both sides) and those its units stop at its limits.
    std::vector<unsigned char> loopOff(std::max(system.loopHours.size(), system.loopStopped.size()));
    for (std::size_t h = 0; h < loopOff.size(); ++h)
        loopOff[h] = h < system.loopHours.size() && !system.loopHours[h] ? 3
            : h < system.loopStopped.size()                              ? system.loopStopped[h]
                                                                         : 0;
    for (std::size_t i = 0; i < system.units.size(); ++i) {
        const HvacSystem& original = system.units[i];
        const std::vector<unsigned char>& off = loopOff;
        const bool nightAsks = !asks.empty() && original.controls.nightCycle;
        const bool loopHours = original.waterLoop && (!off.empty() || system.loopWater);
        HvacSystem withAsks;
        if (nightAsks || system.twoPipe || loopHours) {
            withAsks = original;
            if (nightAsks)
                withAsks.controls.systemAsks = asks;
            if (system.twoPipe)
                withAsks.twoPipeHot = hot;
            if (loopHours) {
                withAsks.loopOff = off;
                withAsks.loopWater = system.loopWater;
            }
        }
        const HvacSystem& unit = nightAsks || system.twoPipe || loopHours ? withAsks : original;
        const SystemResults u = simulateSystem(unit, loads, weather, beforeDay);
        HourSeries<float> unitW = zoneAirAfterCoils(u, loads.spaces[unit.zone]);
        if (system.unitWater) {
            r.unitChilledWater.push_back(u.chilledWater);
            std::vector<double>& hot = r.unitHotWater.emplace_back(u.hotWater);
            for (std::size_t h = 0; h < hot.size() && h < u.domesticWater.size(); ++h)
                hot[h] = std::max(0.0, hot[h] - u.domesticWater[h]);
            // Its baseboards' water apart when they are on another loop.
            if (unit.baseboardWater) {
                std::vector<double>& bb = r.unitBaseboardWater.emplace_back(hot.size(), 0.0);
                if (!u.unitBaseboardWater.empty())
                    for (std::size_t h = 0; h < hot.size() && h < u.unitBaseboardWater[0].size(); ++h) {
                        bb[h] = std::min(hot[h], u.unitBaseboardWater[0][h]);
                        hot[h] -= bb[h];
                    }
            }
            // And its frost preheat's, when on another loop.
            if (unit.preheatWater) {
                std::vector<double>& pw = r.unitPreheatWater.emplace_back(hot.size(), 0.0);
                if (!u.unitPreheatWater.empty())
                    for (std::size_t h = 0; h < hot.size() && h < u.unitPreheatWater[0].size(); ++h) {
                        pw[h] = std::min(hot[h], u.unitPreheatWater[0][h]);
                        hot[h] -= pw[h];
                    }
            }
            if (std::ranges::any_of(system.units, [](const HvacSystem& w) { return w.waterLoop; }))
                r.unitLoopHeat.push_back(u.loopHeat);
        }
        if (!r.zoneLoad.empty() && u.zoneLoad.size() != r.zoneLoad.size())
            throw std::invalid_argument("system " + system.name + ": its zones' loads do not cover the same hours");
        if (r.zoneLoad.empty()) {
            auto chilled = std::move(r.unitChilledWater);
            auto hot = std::move(r.unitHotWater);
            auto baseboards = std::move(r.unitBaseboardWater);
            auto preheats = std::move(r.unitPreheatWater);
            auto loop = std::move(r.unitLoopHeat);
            r = u;
            r.name = system.name;
            r.unitChilledWater = std::move(chilled);
            r.unitHotWater = std::move(hot);
            r.unitBaseboardWater = std::move(baseboards);
            r.unitPreheatWater = std::move(preheats);
            r.unitLoopHeat = std::move(loop);
            r.outsideAirFraction.clear(); // a unit's own
            r.supplyFlowFraction.clear();
            r.supplyTemperature.clear();
            r.unitHumidityRatio.push_back(std::move(unitW));
            continue;
        }
        for (Series v : kSeries)
            for (std::size_t h = 0; h < (r.*v).size(); ++h)
                (r.*v)[h] += (u.*v)[h];
        r.unitHumidityRatio.push_back(std::move(unitW));
        r.unmetHours += u.unmetHours;
        r.annualElectric += u.annualElectric;
        r.annualFuel += u.annualFuel;
        r.annualHotWater += u.annualHotWater;
    }
    // The water loop: its net heat rejected by the fluid cooler, or made up
    // by hot water, or both taken by its ground field (one field for all the
    // systems on the loop, run over their summed heat: WaterLoopFields.h);
    // its pump runs while any unit's fan does.
    // A floating loop's cooler and boiler are the loop's (WaterLoops.h).
    const bool field = system.groundLoop.present() || system.loopBand;
    for (std::size_t h = 0; h < r.loopHeat.size() && h < system.loopProcess.size(); ++h)
        r.loopHeat[h] += system.loopProcess[h];
    for (std::size_t h = 0; h < r.loopHeat.size(); ++h) {
        const bool loopRuns = h >= system.loopHours.size() || system.loopHours[h];
        const bool process = h < system.loopProcess.size() && system.loopProcess[h] != 0;
        // A process's heat runs the pump in any hour.
        if (system.loopPumpPower > 0 && ((loopRuns && (r.fanPower[h] > 0 || system.loopHeldOn)) || process)) {
            r.pumpElectric[h] = system.loopPumpPower;
            r.electric[h] += system.loopPumpPower;
            r.annualElectric += system.loopPumpPower;
        }
        const double net = r.loopHeat[h];
        if (field)
            continue;
        if (net > 0) {
            std::vector<double> dryFans;
            r.heatRejectionElectric[h] = system.loopDryCooler || !system.moreLoopDryCoolers.empty()
                ? loopCoolerElectric(system, net, kLoopCoolingTemperature,
                      h < weather.hours.size() ? weather.hours[h].dryBulb : kLoopCoolingTemperature, nullptr, &dryFans)
                : system.loopCoolerEir * net;
            addLoopDryCoolerFans(r, dryFans, h, 1.0);
            r.electric[h] += r.heatRejectionElectric[h];
            r.annualElectric += r.heatRejectionElectric[h];
        } else if (net < 0) {
            r.hotWater[h] -= net;
            r.annualHotWater -= net;
            shareMakeUpToUnits(r, h, -net);
        }
    }
    return r;
}

} // namespace zefsim::engine
