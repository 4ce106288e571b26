/*
 * Turns the run periods into a mask of one 0 or 1 per hour and blanks the hours marked 0 in
 * results that are already computed. The overloads for results walk their series and nested parts
 * (zones, stores, loop parts, machines) down to keepHours and dropHours, which do the work. Series
 * with a year's total beside them go through keepTotalled, which takes off the total what it
 * zeroes; the others are only zeroed. A second pass with the same mask changes nothing, since the
 * dropped hours then hold 0.
 */
#include "RunPeriodHours.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace zefsim::engine {

std::vector<char> runPeriodHours(const std::vector<RunPeriod>& periods)
{
    // The mask has kHoursPerYear entries. The loops below stop at the shorter of mask and series,
    // so values past the mask's end are kept.
    std::vector<char> in(kHoursPerYear, 0);
    for (std::size_t h = 0; h < in.size(); ++h)
        in[h] = inRunPeriods(periods, h) ? 1 : 0;
    return in;
}

// Adds up what it clears, so a caller can correct a total without summing the series again. With v
// = {5, 7, 3} and in = {1, 0, 1} it returns 7 and leaves {5, 0, 3}. An empty series returns 0.
double dropHours(std::vector<double>& v, const std::vector<char>& in)
{
    double dropped = 0;
    for (std::size_t h = 0; h < v.size() && h < in.size(); ++h)
        if (!in[h]) {
            dropped += v[h];
            v[h] = 0;
        }
    return dropped;
}

void keepHours(std::vector<double>& v, const std::vector<char>& in) { dropHours(v, in); }

namespace {

// Each series with the year's total summed from it as it ran: the hours
// dropped are taken off the total too.
void keepTotalled(std::initializer_list<std::pair<std::vector<double>*, double*>> series, const std::vector<char>& in)
{
    // Each total must still be the plain sum of its series when this runs: a total of 100 with 30
    // in the dropped hours ends at 70. One already rebuilt from the kept hours would lose the 30
    // twice.
    for (const auto& [v, total] : series)
        *total -= dropHours(*v, in);
}

// A machine's year without the hours dropped: its totals and hours at
// capacity less theirs, its peak the highest of the hours kept.
void keepMachineHours(MachineTotals& t, const std::vector<char>& in)
{
    // Comes first, because the peak below is read from hourlyDelivered once its dropped hours are
    // 0.
    keepTotalled({{&t.hourlyDelivered, &t.delivered}, {&t.hourlyElectric, &t.electric}, {&t.hourlyFuel, &t.fuel}}, in);
    // A peak cannot be corrected by subtraction, so it is searched again from 0; with no hourly
    // series it ends at 0.
    t.peak = 0;
    for (double q : t.hourlyDelivered)
        t.peak = std::max(t.peak, q);
    // Only hours whose flag is set are taken off the count, and the flag is cleared with it, so
    // count and flags stay in step.
    for (std::size_t h = 0; h < t.hourlyAtCapacity.size() && h < in.size(); ++h)
        if (!in[h] && t.hourlyAtCapacity[h]) {
            t.hourlyAtCapacity[h] = 0;
            --t.hoursAtCapacity;
        }
}

} // namespace

void keepHours(std::vector<float>& v, const std::vector<char>& in)
{
    for (std::size_t h = 0; h < v.size() && h < in.size(); ++h)
        if (!in[h])
            v[h] = 0;
}

void keepHours(HourSeries<float>& v, const std::vector<char>& in)
{
    // Stops at the first hour to drop. A mask that drops none leaves the series untouched and
    // saves the rewrite.
    bool any = false;
    for (std::size_t h = 0; h < v.size() && h < in.size() && !any; ++h)
        any = !in[h];
    if (!any)
        return;
    HourSeries<float> kept;
    kept.startWriting(v.scratch(), v.size());
    // Hours go in rising order with a flush ahead of each put, and the call after the loop passes
    // the full length to cover the last of them. v is read on each turn, so it can be replaced
    // only after the loop.
    for (std::size_t h = 0; h < v.size(); ++h) {
        kept.flushThrough(h);
        kept.put(h, h < in.size() && !in[h] ? 0.0f : v[h]);
    }
    kept.flushThrough(v.size());
    v = std::move(kept);
}

// No total is adjusted here: a sum over these series covers the run periods alone only if it is
// made after this call.
void keepRunPeriodHours(SystemResults& r, const std::vector<char>& in)
{
    for (std::vector<double>* v : {&r.zoneLoad, &r.zoneLoadMet, &r.unmet, &r.outsideAirLoad, &r.outsideAirFraction,
             &r.fanHeat, &r.baseboard, &r.coolingCoil, &r.coolingCoilTotal, &r.heatingCoil, &r.electric, &r.fanPower,
             &r.coolingElectric, &r.heatingElectric, &r.supplementaryElectric, &r.fuel, &r.coolingFuel, &r.hotWater,
             &r.chilledWater, &r.loopHeat, &r.heatRejectionElectric, &r.pumpElectric, &r.returnHumidityRatio,
             &r.returnRelativeHumidity, &r.heatRecovered, &r.recoveryPreheat, &r.humidification, &r.domesticWater})
        keepHours(*v, in);
    for (std::vector<double>* v : {&r.evaporativeCooling, &r.evaporatedWater, &r.naturalVentilation})
        keepHours(*v, in);
    for (std::vector<double>& v : r.loopDryCoolerElectric)
        keepHours(v, in);
    for (std::vector<double>& v : r.loopPartHeat)
        keepHours(v, in);
    // Each part is a SystemResults itself, so the call recurses and ends where loopParts is empty.
    for (SystemResults& part : r.loopParts)
        keepRunPeriodHours(part, in);
}

void keepRunPeriodHours(VavResults& r, const std::vector<char>& in)
{
    // Fractions, modes and temperatures are zeroed like the energies. A supplyTemperature of 0 in
    // a dropped hour is therefore no reading, and an average has to leave those hours out by the
    // mask.
    for (std::vector<double>* v : {&r.flow, &r.outsideAirFraction, &r.heatingMode, &r.returnHumidityRatio,
             &r.returnRelativeHumidity, &r.heatRecovered, &r.recoveryPreheat, &r.supplyTemperature, &r.outsideAirLoad,
             &r.fanHeat, &r.fanPower, &r.coolingCoil, &r.coolingCoilTotal, &r.coolingShortfall, &r.preheat,
             &r.chilledWater, &r.hotWater, &r.electric, &r.coolingElectric, &r.heatingElectric,
             &r.supplementaryElectric, &r.fuel, &r.domesticWater, &r.coolingFuel})
        keepHours(*v, in);
    for (std::vector<double>* v : {&r.evaporativeCooling, &r.evaporatedWater, &r.naturalVentilation})
        keepHours(*v, in);
    for (VavZoneResults& z : r.zones)
        keepRunPeriodHours(z, in);
}

void keepRunPeriodHours(VavZoneResults& r, const std::vector<char>& in)
{
    for (std::vector<double>* v :
        {&r.load, &r.flow, &r.airCooling, &r.reheat, &r.baseboard, &r.coldDeckFraction, &r.boxFanHeat, &r.unmet})
        keepHours(*v, in);
    keepHours(r.naturalVentilation, in);
    keepHours(r.humidityRatio, in);
}

void keepRunPeriodHours(PlantResults& r, const std::vector<char>& in)
{
    // Each series stands beside the annual figure summed from it. One moved to the plain list
    // below would leave its annual figure holding the dropped hours.
    keepTotalled(
        {{&r.coolingDelivered, &r.annualCooling}, {&r.heatingDelivered, &r.annualHeating},
            {&r.chillerPower, &r.annualChillerPower}, {&r.towerFanPower, &r.annualTowerFan},
            {&r.boilerFuel, &r.annualBoilerFuel}, {&r.boilerElectric, &r.annualBoilerElectric},
            {&r.pumpPower, &r.annualPumps}, {&r.chillerFuel, &r.annualChillerFuel},
            {&r.boilerHeatingElectric, &r.annualBoilerHeatingElectric},
            {&r.chillerBoilerElectric, &r.annualChillerBoilerElectric},
            {&r.purchasedCooling, &r.annualPurchasedCooling}, {&r.purchasedHeating, &r.annualPurchasedHeating}},
        in);
    for (std::vector<double>* v :
        {&r.coolingDemand, &r.coolingUnmet, &r.condenserHeat, &r.condenserWater, &r.heatingDemand, &r.heatingUnmet,
            &r.absorberHeat, &r.chillerCooling, &r.coolingShed, &r.recoveredHeat, &r.heatPumpHeating, &r.heatPumpPower,
            &r.economiserCooling, &r.loopGain, &r.loopLoss, &r.groundHeat, &r.otherCondenserHeat})
        keepHours(*v, in);
    // What another plant gave or was given (empty unless the input couples two plants).
    keepHours(r.otherPlantHeatUsed, in);
    keepHours(r.otherAbsorberHeatGiven, in);
    keepHours(r.absorberHeatElsewhere, in);
    keepHours(r.recoveryLoopHeat, in);
    for (StorageResults& s : r.stores)
        keepRunPeriodHours(s, in);
    for (auto* each : {&r.boilerFuelHeating, &r.boilerFuelCooling, &r.chillerFuelEach})
        for (std::vector<double>& v : *each)
            keepHours(v, in);
    // Stops at the shorter list, so a total without an hourly series is left as it is.
    for (std::size_t l = 0; l < r.meterLimitShed.size() && l < r.meterLimitShedHourly.size(); ++l)
        keepTotalled({{&r.meterLimitShedHourly[l], &r.meterLimitShed[l]}}, in);
    for (auto* machines : {&r.chillers, &r.boilers})
        for (MachineTotals& t : *machines)
            keepMachineHours(t, in);
    // Comes after the zeroing, so that it works on r with the dropped hours already cleared.
    countUnmetHours(r);
}

void keepRunPeriodHours(StorageResults& r, const std::vector<char>& in)
{
    keepTotalled({{&r.charged, &r.annualCharged}, {&r.discharged, &r.annualDischarged}, {&r.loss, &r.annualLoss}}, in);
    // No annual figure is paired with stored, so it is zeroed without a correction.
    keepHours(r.stored, in);
}

void keepRunPeriodHours(DomesticWaterResults& r, const std::vector<char>& in)
{
    for (std::vector<double>* v : {&r.heat, &r.tankLoss, &r.unmet, &r.fuel, &r.coilFuel, &r.electric, &r.pumpElectric})
        keepHours(*v, in);
}

void keepRunPeriodHours(RefrigerationResults& r, const std::vector<char>& in)
{
    keepTotalled({{&r.evaporatorLoad, &r.annualEvaporator}, {&r.unmet, &r.annualUnmet},
                     {&r.compressorPower, &r.annualCompressor}, {&r.caseElectric, &r.annualCaseElectric},
                     {&r.condenserFan, &r.annualCondenserFan}, {&r.condenserHeat, &r.annualCondenser},
                     {&r.reclaimed, &r.annualReclaimed}, {&r.subcooled, &r.annualSubcooled}},
        in);
    keepHours(r.condensing, in);
    keepHours(r.toCondenserWater, in);
}

void keepRunPeriodHours(GeneratorResults& r, const std::vector<char>& in)
{
    keepTotalled({{&r.electric, &r.annualElectric}, {&r.fuel, &r.annualFuel}, {&r.recoveredHeat, &r.annualRecovered},
                     {&r.condenserHeat, &r.annualCondenserHeat}},
        in);
    // Zeroed only, as no annual figure here is paired with it.
    keepHours(r.planeOfArray, in);
}

} // namespace zefsim::engine
