// The systems part of a run: the translator reads the systems, zones, plant
// and economics data in turn (Std*Read.cpp) into the HVAC model, which the
// run then simulates, prices and reports.
#include "StdSystems.h"
#include "StdHvacRead.h"

namespace zefsim::engine::hvacread {

// Builds the model in one pass whose order matters: the per-system loop adds up coil heat and loop
// references in members, the plant steps then read those sums, and the meters come last because
// the demand limits need them. Faults in the data become problem lines while reading goes on, so
// one run can list several. The result is moved out at the end, so a translator serves for a
// single call.
StdHvac HvacTranslator::run()
{
    for (std::string& l : unsupportedSystemLines(file_))
        problem(std::move(l));
    // Held as a member because the system loop below looks zones up in it by index.
    zoneRecords_ = zoneRecords(file_);
    // Ordinals here are 1-based and the space lookup takes a 0-based index. The test on zone > 0
    // keeps an unset zone from turning into a huge unsigned index, and gives 0, meaning no space,
    // instead.
    refrigeration_ = refrigerationFromStd(file_, loads_, weather_,
        [&](int zone) { return zone > 0 ? zoneSpaceOrdinal(file_, std::size_t(zone - 1), building_.spaces) : 0; });
    const auto systems = systemRecords(file_);
    // Parallel to systems: zones[k] holds the indexes into zoneRecords_ of the zones of
    // systems[k].
    const auto zones = systemZones(file_);
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const WordView& v = systems[k];
        const int type = v.i(stdfile::systemblock::Type);
        const std::string nm = name(v);
        // These flags and the keyword list describe the system being read. Left standing from the
        // one before, they would send this system's coils to the domestic water heaters at the
        // test below.
        systemOnPlantWater_ = systemOnDomesticWater_ = false;
        domesticKeywords_.clear();
        systemWaterLoops_[nm] = code(v, kSystemValue, P::SYSTEM::CW_LOOP); // a WLHP loop for its heat pumps
        // The system's own loops come first in these lists: one chilled entry and two hot ones.
        // The zones' entries are appended behind them, so the zone at position n of loopsOf.zones
        // has chilled[1 + n] and hot[2 + n].
        SystemLoops loopsOf{nm, {code(v, kSystemValue, P::SYSTEM::CHW_LOOP)},
            {code(v, kSystemValue, P::SYSTEM::HW_LOOP), code(v, kSystemValue, P::SYSTEM::ZONE_HW_LOOP)}};
        // A zone index past the records is skipped in all the zone lists at once, which keeps them
        // the same length and in the same order.
        for (std::size_t zi : zones[k])
            if (zi < zoneRecords_.size()) {
                loopsOf.chilled.push_back(code(zoneRecords_[zi], kZoneValue, P::ZONE::CHW_LOOP));
                loopsOf.hot.push_back(zoneHwLoop(zoneRecords_[zi]));
                loopsOf.zones.push_back(zi);
                loopsOf.zoneBaseboardLoops.push_back(code(zoneRecords_[zi], kZoneValue, P::ZONE::BBRD_LOOP));
            }
        loopsOf.preheatLoop = code(v, kSystemValue, P::SYSTEM::PHW_LOOP);
        loopsOf.baseboardLoop = code(v, kSystemValue, P::SYSTEM::BBRD_LOOP);
        // The coil members are running sums over the systems, so this system's share is found as a
        // difference: a sum of 300 before and 420 after its reading gives it 120.
        const double chilledBefore = chilledWaterCoils_, hotBefore = hotWaterCoils_;
        // The sizes before reading tell afterwards which list the system was added to, and where.
        // With 3 zonal systems before and 4 after, the new one is at index 3, the old size.
        const std::size_t zonalBefore = out_.model.zonal.size(), vavBefore = out_.model.vav.size();
        const std::size_t singleBefore = out_.model.singleZone.size();
        // Scratch lists for one system. They may have been moved from in the last turn of the
        // loop, and clearing them gives a known empty state as well as dropping old entries.
        unitChilledCoils_.clear();
        unitHotCoils_.clear();
        vavBoxes_.clear();
        // A type not listed is named as unsupported (unsupportedSystemLines).
        if (const auto reading = systemReading(type))
            switch (*reading) {
            case SystemReading::sum:
                // A SUM system runs no hours of its own (its zones are reported at
                // their set temperatures by the loads part) unless its zones'
                // windows open for cooling (SumSystem.h).
                if (asksNaturalVentilation(v))
                    sumWithWindows(v, nm, zones[k]);
                break;
            case SystemReading::singleZone:
                singleZone(v, nm, type, zones[k]);
                break;
            case SystemReading::airHandler:
                vav(v, nm, type, zones[k]);
                break;
            case SystemReading::zonal:
                zonal(v, nm, type, zones[k]);
                break;
            }
        if (systemOnDomesticWater_) // its coils on the DHW loop are the water heaters' to serve
            coilsOnDomesticWater(nm);
        // One value is pushed for each entry of loopsOf.zones, with 0 where a zone has no water
        // baseboard, so the lists stay parallel. Baseboards that the domestic hot water serves
        // also count as 0 here, or their heat would be put on a circulation loop as well.
        for (std::size_t zi : loopsOf.zones) {
            const auto b = zoneBaseboardWater_.find(zi);
            const bool domestic = std::ranges::find(domesticKeywords_, "BASEBOARD-SOURCE") != domesticKeywords_.end();
            loopsOf.zoneBaseboards.push_back(b != zoneBaseboardWater_.end() && !domestic ? b->second : 0.0);
        }
        // Taken before the frost preheat's design heat joins the running sum further down, so
        // hotCoils does not pick that heat up through the difference.
        loopsOf.chilledCoils = chilledWaterCoils_ - chilledBefore;
        loopsOf.hotCoils = hotWaterCoils_ - hotBefore;
        // A zonal system's units on their own coils (a water-loop heat
        // pump's also with its share of its loop's make-up).
        if (out_.model.singleZone.size() > singleBefore)
            loopsOf.single = int(singleBefore);
        // The per-unit coil lists go with the zonal systems, or else with an air handler whose
        // boxes and hot coils match one to one. When the counts differ the lists are not handed
        // over and loopsOf.vav keeps its default.
        if (out_.model.zonal.size() > zonalBefore) {
            loopsOf.zonal = int(zonalBefore);
            loopsOf.unitChilledCoils = std::move(unitChilledCoils_);
            loopsOf.unitHotCoils = std::move(unitHotCoils_);
        } else if (out_.model.vav.size() > vavBefore && vavBoxes_.size() == unitHotCoils_.size()) {
            loopsOf.vav = int(vavBefore);
            loopsOf.unitHotCoils = std::move(unitHotCoils_);
            loopsOf.vavBoxes = std::move(vavBoxes_);
        }
        // Called whether or not a PHW-LOOP is named, since the next statement needs the frost
        // preheat's design heat. The returned flag matters just for the note on a loop that serves
        // no coil.
        const bool preheats = preheatCoils(loopsOf);
        // The hot-water frost preheats' design heat sizes the plant's hot
        // water (the first loop's boilers, unless a further loop takes them).
        hotWaterCoils_ += loopsOf.frostPreheatDesign;
        // An ordinal of 0 means that no PHW-LOOP was given, and nothing is checked.
        if (loopsOf.preheatLoop != 0) {
            const auto loops = records(file_.plant.sections[1]);
            const int o = loopsOf.preheatLoop;
            // The ordinal comes from the data and is tested before it is used as an index. With 4
            // loops, ordinal 4 reads loops[3], while 5 or a negative number counts as unknown and
            // leads to the error line.
            const bool known = o > 0 && std::size_t(o) <= loops.size();
            const std::string loop = known ? name(loops[std::size_t(o - 1)]) : std::to_string(o);
            const int kind = known ? code(loops[std::size_t(o - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE) : 0;
            // A preheat coil takes hot water: a HW, two-pipe or steam loop's.
            if (!known ||
                !(kind == C::LOOP_TYPE_HW || kind == C::LOOP_TYPE_PIPE2 || kind == C::LOOP_TYPE_PIPE2_HEAT ||
                    kind == C::LOOP_TYPE_STEAM))
                problem("ERROR: SYSTEM " + nm + ": its PHW-LOOP names " + (known ? loop : "no CIRCULATION-LOOP") +
                    (known ? ", which is not a HW, PIPE2, PIPE2-HEAT or STEAM loop" : " of the data") +
                    "; a preheat coil takes hot water.");
            else if (!preheats)
                note("SYSTEM " + nm + ": its PHW-LOOP " + loop +
                    " serves no coil of it (it has no preheat coil on the plant's hot water: no hot-water central "
                    "coil, no hot-water frost preheat of its heat recovery); passed over.");
        }
        // Moved last, after the PHW-LOOP check has read it. The entries stand in the order of the
        // systems.
        systemLoops_.push_back(std::move(loopsOf));
    }
    // The plant follows the whole system loop because the coil sums and systemLoops_ are complete
    // only then.
    plant();
    secondaryChilledWater();
    secondaryHotWater();
    for (ZonalSystem& z : out_.model.zonal) {
        z.loopCoolerEir = towerEir_; // the heat pumps' fluid cooler draws as the tower's fan
        unitsOnZonesWaterLoops(z);
        // The loop's pump: the units' rejected heat at 5.6 K (10 F) against 60 ft of water.
        Pump loop;
        // A starting pump with the default head. The data's pump may replace its head and motor
        // below, which is why the pump power is worked out after that step and not here.
        loop.name = z.name + " loop pump";
        loop.head = 60.0 * kFoot;
        // Rejected heat is the cooling capacity plus the compressor's electricity: a unit of 10
        // 000 W at an EIR of 0.25 rejects 12 500 W, which is divided by kWaterRhoCp * 5.56 for its
        // flow. A unit beyond the end of unitLoopPart counts as part 0, this loop; units with
        // another part number are left out of this pump's flow.
        for (std::size_t i = 0; i < z.units.size(); ++i)
            if (z.units[i].waterLoop && (i >= z.unitLoopPart.size() || z.unitLoopPart[i] == 0))
                loop.designFlow += z.units[i].coolingCoil.ratedCapacity * (1.0 + z.units[i].coolingCoil.ratedEir) /
                    (kWaterRhoCp * 5.56);
        // Its WLHP loop's hours, pump of the data (head and motor) and band.
        if (std::ranges::any_of(z.units, [](const HvacSystem& u) { return u.waterLoop; }))
            waterLoopOfSystem(z, loop);
        // With no unit on the loop the design flow is 0, and the power is set to 0 without asking
        // the pump for it.
        z.loopPumpPower = loop.designFlow > 0 ? loop.designPower() : 0.0;
        if (loop.designFlow > 0) {
            // A name found earlier for this system is kept; waterLoopName_ is the fallback.
            if (z.loopName.empty())
                z.loopName = waterLoopName_;
            z.loopFlow = loop.designFlow;
            z.loopHead = loop.head;
        }
    }
    // A WLHP loop no heat-pump system is on carries its process heat alone:
    // its cooler's ratio, and its pump (of the data, else 60 ft) moving the
    // heat's peak at 5.6 K (10 F).
    for (auto& [loopName, heat] : waterLoopProcessToSystems(waterLoopProcess_, out_.model.zonal)) {
        PlainWaterLoop& plain = out_.model.plainWaterLoops.emplace_back();
        plain.name = loopName;
        // The towers' ratio is the default and stands unless the loop's own entry, found by name
        // below, gives one.
        plain.coolerEir = towerEir_;
        Pump pump;
        pump.name = loopName + " loop pump";
        pump.head = 60.0 * kFoot;
        for (const auto& [ordinal, w] : waterLoops_) {
            if (w.name != loopName)
                continue;
            if (w.coolerEir)
                plain.coolerEir = *w.coolerEir;
            if (w.pump) {
                // A head that is not positive counts as not given and leaves the 60 ft, while the
                // motor efficiency is taken over whenever the data name a pump.
                pump.head = w.pump->head > 0 ? w.pump->head : pump.head;
                pump.motorEfficiency = w.pump->motorEfficiency;
            }
        }
        // The heat is signed, negative where the process takes heat from the loop, and the pump
        // must move the larger of the two. Hours of -40 000 W and 25 000 W give a peak of 40 000
        // W.
        double peak = 0;
        for (double q : heat)
            peak = std::max(peak, std::abs(q));
        pump.designFlow = peak / (kWaterRhoCp * 5.56);
        plain.pumpPower = pump.designFlow > 0 ? pump.designPower() : 0.0;
        // Moved only now, because the peak above is read from the same series.
        plain.heat = std::move(heat);
    }
    checkWaterLoopDesuperheaters(out_.model, out_.problems);
    purchasedLoops();
    splitLoopPlants();
    condenserProcessLeft();
    // The machines are sized on the coils and the loops' process loads at their peaks.
    sizePlant(out_.model.plant, (chilledWaterCoils_ + chilledProcessPeak_) * plantSizingRatio_,
        (hotWaterCoils_ + hotProcessPeak_) * plantSizingRatio_, towerEir_);
    // Heads in series add up. A head of 0 stands for no heat-recovery pump, and the secondary head
    // is then not applied.
    if (out_.model.plant.heatRecoveryPump.head > 0) // a SECONDARY heat-recovery loop's pump in series
        out_.model.plant.heatRecoveryPump.head += recoverySecondaryHead_;
    // Fan power is the tower's ratio times its design heat: 0.01 on 2 000 000 W is 20 000 W. The
    // two lists pair by index and the loop ends with the shorter.
    for (std::size_t k = 0; k < out_.model.plant.moreTowers.size() && k < moreTowerEirs_.size(); ++k)
        out_.model.plant.moreTowers[k].fanPower = moreTowerEirs_[k] * out_.model.plant.moreTowers[k].designHeat;
    idleStores();
    equipmentControlToPlant();
    // From here on the finished plant is checked against the loads found. Chilled water may come
    // from a chiller, a water economiser or purchased cooling, and one of them is enough.
    if (chilledWaterCoils_ > 0 && out_.model.plant.chillers.empty() && !out_.model.plant.economiser.present() &&
        !out_.model.plant.purchasedCooling)
        problem("ERROR: the chilled-water coils of the systems have no CHILLER to serve them.");
    // Steam users are checked apart from the hot-water coils because a hot-water boiler cannot
    // serve them. The message names the first user as the example.
    if (!steamUsers_.empty() && !out_.model.plant.purchasedHeating &&
        std::ranges::none_of(out_.model.plant.boilers, [](const Boiler& b) { return b.steam(); }))
        problem("ERROR: PLANT: the steam that " + steamUsers_.front() +
            " needs a steam BOILER (STM-BOILER, STM-BOILER-W/DRAFT, ELEC-STM-BOILER).");
    // A heat-pump chiller counts as a source of hot water, so a plant without boilers passes when
    // it has one.
    if (hotWaterCoils_ > 0 && out_.model.plant.boilers.empty() && !out_.model.plant.purchasedHeating &&
        std::ranges::none_of(out_.model.plant.chillers, [](const Chiller& c) { return c.heatPump; }))
        problem("ERROR: the hot-water coils of the systems have no BOILER to serve them.");
    if (out_.model.plant.boilers.empty())
        for (const Chiller& c : out_.model.plant.chillers)
            if (c.drive == ChillerDrive::hotWaterAbsorption)
                problem("ERROR: CHILLER " + c.name +
                    " is an absorption chiller on the hot-water loop's heat, "
                    "but there is no BOILER to give it.");
    rates();
    componentCosts();
    meters();
    machinesOnFuelMeters();
    // Needs the meter tree, which meters() has to have built, and the model's machines as they
    // finally stand.
    out_.plantMeters = plantMetersFromStd(file_, out_.model, out_.meterTree.master[0], out_.problems);
    out_.model.plant.electricEach = out_.plantMeters.central();
    // Loop plants and their meters pair by index, and a loop plant without a counterpart keeps its
    // setting.
    for (std::size_t k = 0; k < out_.model.loopPlants.size() && k < out_.plantMeters.loops.size(); ++k)
        out_.model.loopPlants[k].plant.electricEach = out_.plantMeters.loops[k].any();
    // Meter 0 means no limit was asked for here. Both limit steps read the meter tree and the
    // plant's meters, so they come after these are filled.
    if (limitMeter_ != 0)
        demandLimitOnSubMeter(out_.model, out_.meterTree, out_.plantMeters, limitMeter_, limitUser_,
            runDayKinds(building_), out_.problems, out_.notes);
    if (!meterLimits_.empty())
        demandLimitsOnMeters(out_.model, out_.meterTree, out_.plantMeters, std::move(meterLimits_),
            runDayKinds(building_), out_.problems, out_.notes);
    return std::move(out_);
}

namespace {

// Takes Wh and gives whole kWh, right-aligned in 12 places so the table columns line up: 1 234 567
// Wh becomes 1235 after eight blanks. Callers holding kWh multiply by 1000 first, and those
// holding Btu convert to Wh.
std::string kwh(double wh)
{
    char b[32];
    std::snprintf(b, sizeof b, "%12.0f", wh / 1000.0);
    return b;
}

} // namespace

} // namespace zefsim::engine::hvacread

namespace zefsim::engine {

using namespace hvacread;

// Asks the same systemReading that run() switches on, so a type cannot be accepted here and then
// have no reading there.
bool simulatedSystemType(int code) { return systemReading(code).has_value(); }

// Gives one error line for each system whose type has no reading, and an empty list when they can
// all run. The supported types quoted in the message are gathered by trying codes 1 to 32, so a
// type code above 32 would need this bound raised to be named.
std::vector<std::string> unsupportedSystemLines(const stdfile::StdFile& file)
{
    std::string simulated;
    for (int code = 1; code <= 32; ++code)
        if (simulatedSystemType(code))
            simulated += (simulated.empty() ? "" : ", ") + systemTypeName(code);
    std::vector<std::string> out;
    for (const WordView& v : systemRecords(file)) {
        const int type = v.i(stdfile::systemblock::Type);
        if (!simulatedSystemType(type))
            out.push_back("ERROR: SYSTEM " + name(v) + " of TYPE " + systemTypeName(type) +
                ": no such system type runs in this engine (" + simulated + " do).");
    }
    return out;
}

// False for data without systems, and for data whose systems are all SUM ones without window
// ventilation.
bool hasSimulatedSystems(const stdfile::StdFile& file)
{
    // A SUM system runs hours of its own only for its zones' windows.
    return std::ranges::any_of(systemRecords(file), [](const WordView& v) {
        return v.i(stdfile::systemblock::Type) != int(SystemType::SUM) || asksNaturalVentilation(v);
    });
}

// The result may still carry problems; the caller has to ask ok() before simulating it.
StdHvac hvacFromStd(
    const stdfile::StdFile& file, const Building& building, const LoadsResults& loads, const WeatherYear& weather)
{
    StdHvac hvac = HvacTranslator(file, building, loads, weather).run();
    markServedSpaces(hvac.model, loads);
    return hvac;
}

// Puts the spaces' hourly lights, task lights, equipment and fuel on the run's meters. This must
// happen before the meters are booked and priced, or the bills would miss them. A series shorter
// than a year gives shorter vectors, and hours past the year's end are cut off.
void meterInternalGains(EnergyMeters& meters, const LoadsResults& loads)
{
    const std::size_t hours = std::min<std::size_t>(loads.gainElectricity.size(), kHoursPerYear);
    std::vector<double> lights(hours), task(hours), equipment(hours), fuel(hours);
    for (std::size_t h = 0; h < hours; ++h) {
        lights[h] = loads.gainElectricity[h].lights;
        task[h] = loads.gainElectricity[h].taskLights;
        equipment[h] = loads.gainElectricity[h].equipment;
        fuel[h] = loads.gainElectricity[h].fuel;
    }
    meters.add(Fuel::electricity, EndUse::areaLighting, lights);
    meters.add(Fuel::electricity, EndUse::taskLighting, task);
    meters.add(Fuel::electricity, EndUse::miscEquipment, equipment);
    meters.add(Fuel::naturalGas, EndUse::miscEquipment, fuel);
}

// Lists the generators that sit on a meter other than the electric master. A negative meter, one
// outside the tree and the master itself are passed over.
std::vector<MeterGeneration> generationOnSubMeters(const StdHvac& hvac, const HvacRunResults& results)
{
    std::vector<MeterGeneration> on;
    for (std::size_t k = 0; k < hvac.model.generators.size() && k < results.generators.size(); ++k)
        if (const int meter = hvac.model.generators[k].meter; meter >= 0 &&
            std::size_t(meter) < hvac.meterTree.meters.size() &&
            meter != hvac.meterTree.master[std::size_t(Fuel::electricity)])
            on.push_back({meter, results.generators[k].electric});
    return on;
}

// Gathers what a standby rate needs of each generator: its rating, its hourly shortfall and the
// meters it stands behind, nearest first and the master last. A generator on meter 5, whose parent
// is 3 under master 0, gets 5, 3, 0; one directly on the master gets just 0. The bound on the walk
// ends it even if parents point in a circle.
std::vector<StandbyGenerator> standbyGenerators(const StdHvac& hvac, const HvacRunResults& results)
{
    const MeterTree& tree = hvac.meterTree;
    const int master = tree.master[std::size_t(Fuel::electricity)];
    // The master's multiplier scales both the rating and the shortfall: at 2, a 100 kW generator
    // counts as 200 kW. Without a usable master it is 1.
    const double k =
        master >= 0 && std::size_t(master) < tree.meters.size() ? tree.meters[std::size_t(master)].multiplier : 1.0;
    std::vector<StandbyGenerator> out;
    for (std::size_t g = 0; g < hvac.model.generators.size() && g < results.generators.size(); ++g) {
        const ElecGenerator& gen = hvac.model.generators[g];
        StandbyGenerator s{gen.name, ratedOutput(gen) * k, shortfall(gen, results.generators[g]), {}};
        for (double& w : s.shortfall)
            w *= k;
        // Its meter and those above it (a parent out of the tree is the
        // master; the walk stops at the tree's size whatever the data).
        for (int i = gen.meter;
             i >= 0 && i != master && std::size_t(i) < tree.meters.size() && s.meters.size() < tree.meters.size();
             i = tree.meters[std::size_t(i)].parent)
            s.meters.push_back(i);
        if (master >= 0)
            s.meters.push_back(master);
        out.push_back(std::move(s));
    }
    return out;
}

// Translates, simulates, meters, prices and lists in that order. The returned lines are the
// errors. An empty return means either success or a run stopped by beforeDay, and only *stopped,
// when given, tells the two apart; it is set to true on a stop and otherwise left as it was, so
// the caller must initialise it.
std::vector<std::string> addStdHvacRun(const stdfile::StdFile& file, const Building& building,
    const LoadsResults& loads, const WeatherYear& weather, const std::string& base, ResultFileSet& files,
    Listing& listing, const HvacDayCheck& beforeDay, bool* stopped, std::vector<HourSeries<float>>* zoneHumidity)
{
    StdHvac hvac = hvacFromStd(file, building, loads, weather);
    if (!hvac.ok())
        return hvac.problems;
    // The run's reports take the systems' hours, not their zones': each
    // zone keeps its last hour only.
    for (VavSystem& s : hvac.model.vav)
        s.zoneHours = false;
    // Declared outside the try block because the listing below still reads them.
    HvacRunResults results;
    Pricing pricing;
    std::vector<MeterYear> meterYears;
    try {
        results = simulateHvac(hvac.model, loads, weather, beforeDay);
        // The callback is asked once more between the simulation and the pricing, so a stop can
        // still take effect there. It may be empty and is tested before the call.
        if (results.stopped || (beforeDay && beforeDay(HvacPass::utilityCosts, 0))) {
            if (stopped)
                *stopped = true;
            return {};
        }
        meterInternalGains(results.meters, loads);
        // A copy, which the next three steps load with the machines' electricity and fuel. The
        // tree in hvac stays as translated and is still read for the generators below.
        MeterTree meterTree = hvac.meterTree;
        refrigerationOnMeters(meterTree, hvac.model, results);
        fuelMachinesOnMeters(meterTree, hvac.model, results);
        plantOnMeters(meterTree, hvac.plantMeters, hvac.model, results);
        meterYears = bookMeters(
            meterTree, results.meters, runDayKinds(building), loads.runPeriods, generationOnSubMeters(hvac, results));
        // Has to follow bookMeters, and precede the result files, which are made from results.
        if (!hvac.model.generators.empty()) // with the meters' own loads and multipliers
            results.netElectric = {results.meters.purchased(), results.meters.exported()};
        pricing = priceRates(hvac.rates, results.meters, runDayKinds(building), loads.runPeriods, meterYears,
            standbyGenerators(hvac, results));
        if (hvac.economics) {
            // The life-cycle costs need every rate's bill: with one left out
            // they are not reported (the listing names the rate).
            double bills = 0;
            // Adds the bills of the rates that could be priced. The sum is used only if no rate
            // was left out, since a partial sum would understate the energy cost.
            for (const PricedRate& p : pricing.priced)
                bills += p.bill.total;
            if (pricing.complete && hvac.unpricedRates.empty())
                pricing.lifeCycle = lifeCycle(hvac.componentCosts, bills, LifeCycleTerms{});
            else
                pricing.listing.push_back(
                    "WARNING  the life-cycle costs are not reported: a utility rate is not priced");
        }
        // Filled while the result files are made, so its text can be taken only after that call.
        KeyObjectFileWriter keys;
        double floorArea = 0;
        for (const Space& space : building.spaces)
            floorArea += space.floorArea * space.multiplier;
        addHvacResultFiles(files, base, hvac.model, results, pricing, keys, building.year, floorArea);
        files.add(base + ".NHK", keys.text());
        // Moved out at the end, once the result files have been made from results.
        if (zoneHumidity)
            *zoneHumidity = std::move(results.zoneHumidityRatio);
    } catch (const std::exception& e) {
        // A model the data make that a machine refuses (a coil rated past its
        // dew point, a name the key file cannot hold): named, nothing written.
        return {std::string("ERROR: the systems cannot be simulated: ") + e.what()};
    }

    // The listing is first touched here, so a run that failed or was stopped above leaves no
    // half-written page.
    listing.reportPage("SYSTEMS AND PLANT SUMMARY", "");
    // Indexed by end use, so the names must keep the order of EndUse and number kEndUses. Each
    // must be at most 36 characters: the padding below is 36 minus the length, unsigned, and a
    // longer name would wrap it to a huge count.
    static const char* const uses[kEndUses] = {"AREA LIGHTS", "TASK LIGHTS", "MISC EQUIP", "SPACE HEAT", "SPACE COOL",
        "HEAT REJECT", "PUMPS & AUX", "VENT FANS", "REFRIG DISP", "HP SUPP", "DOMEST HOT WTR", "EXT USAGE"};
    // The summaries hold electricity in kWh and fuels in Btu. Hence the two factors to Wh below:
    // 1000 for the one, kBtuPerHour for the other, by which 3412 Btu print as 1 kWh.
    const FuelSummary elec = results.meters.summary(Fuel::electricity);
    const FuelSummary gas = results.meters.summary(Fuel::naturalGas);
    listing.line("ANNUAL SITE ENERGY BY END USE          ELECTRICITY (KWH)        NATURAL GAS (KWH)");
    for (int u = 0; u < kEndUses; ++u)
        listing.line("  " + std::string(uses[u]) + std::string(36 - std::string(uses[u]).size(), ' ') +
            kwh(elec.annual[std::size_t(u)] * 1000.0) + "        " + kwh(gas.annual[std::size_t(u)] * kBtuPerHour));
    listing.line("  TOTAL" + std::string(31, ' ') + kwh(elec.annualTotal * 1000.0) + "        " +
        kwh(gas.annualTotal * kBtuPerHour));
    // Each other fuel the run burnt, in the same table.
    double otherFuels = 0; // Btu
    // Relies on the remaining fuels standing from lpg to the end of the enumeration. A fuel
    // without use gets no table. The sum is kept for the site energy intensity further down.
    for (int f = static_cast<int>(Fuel::lpg); f < kFuels; ++f) {
        const FuelSummary other = results.meters.summary(Fuel(f));
        if (!(other.annualTotal > 0))
            continue;
        otherFuels += other.annualTotal;
        const std::string head = std::string("ANNUAL SITE ENERGY BY END USE          ") + fuelName(Fuel(f)) + " (KWH)";
        listing.line(head);
        for (int u = 0; u < kEndUses; ++u)
            listing.line("  " + std::string(uses[u]) + std::string(36 - std::string(uses[u]).size(), ' ') +
                kwh(other.annual[std::size_t(u)] * kBtuPerHour));
        listing.line("  TOTAL" + std::string(31, ' ') + kwh(other.annualTotal * kBtuPerHour));
    }
    char line[160];
    std::snprintf(line, sizeof line, "PEAK ELECTRIC DEMAND %.2f KW", elec.peakTotal);
    listing.line(line);
    if (!hvac.model.plant.chillers.empty() || !hvac.model.plant.boilers.empty() ||
        hvac.model.plant.economiser.present() || hvac.model.plant.purchasedCooling || hvac.model.plant.purchasedHeating)
        listing.line(plantUnmetLine(results.plant));
    // Results pair with the loop plants by index. The hot-water and field lines appear just for
    // plants that have such a loop or reject to the first field.
    for (std::size_t k = 0; k < hvac.model.loopPlants.size() && k < results.loopPlants.size(); ++k) {
        listing.line(loopPlantUnmetLine(hvac.model.loopPlants[k], results.loopPlants[k]));
        if (!hvac.model.loopPlants[k].hotLoop.empty())
            listing.line(loopPlantHotUnmetLine(hvac.model.loopPlants[k], results.loopPlants[k]));
        if (hvac.model.loopPlants[k].rejectsToFirstField)
            listing.line(loopPlantFieldLine(hvac.model.loopPlants[k], results.loopPlants[k]));
    }
    for (const WaterLoopFieldResults& f : results.waterLoopFields)
        listing.line(waterLoopFieldLine(f));
    for (const WaterLoopResults& l : results.waterLoops)
        if (l.floating)
            listing.line(waterLoopLine(l));
    for (const PlainWaterLoopHours& l : results.plainWaterLoops)
        listing.line(plainWaterLoopLine(l));
    for (const auto& [u, what] :
        {std::pair{DistrictUtility::steam, "STEAM"}, std::pair{DistrictUtility::chilledWater, "CHILLED WATER"}}) {
        const auto& bought = results.meters.district(u);
        // Whether the line appears depends on the plants being set to purchase, not on the amount,
        // so a utility that was connected but never drawn on is listed with 0.
        bool anyBought =
            u == DistrictUtility::steam ? hvac.model.plant.purchasedHeating : hvac.model.plant.purchasedCooling;
        for (const LoopPlant& l : hvac.model.loopPlants)
            anyBought =
                anyBought || (u == DistrictUtility::steam ? l.plant.purchasedHeating : l.plant.purchasedCooling);
        if (anyBought) {
            std::snprintf(line, sizeof line, "PURCHASED %s: %s KWH", what,
                kwh(std::accumulate(bought.begin(), bought.end(), 0.0)).c_str());
            listing.line(line);
        }
    }
    for (const std::string& l : storageAndGenerationLines(hvac.model, results))
        listing.line(l);
    for (const std::string& l : unheldLimitLines(hvac.model, meterYears))
        listing.line(l);
    if (!results.waterHeaters.empty())
        listing.line(waterHeaterUnmetLine(results.waterHeaters));
    for (const std::string& l : refrigerationLines(hvac.model, results))
        listing.line(l);
    double area = 0;
    for (const Space& s : building.spaces)
        area += s.floorArea * s.multiplier; // each space stands for its alike rooms
    if (area > 0) {
        // Everything is brought to Wh and then to kWh. With 50 000 kWh of electricity and 341 214
        // 000 Btu of fuel, about 100 000 kWh, the site uses 150 000 kWh; over 1000 m2 that is
        // 150.0 kWh/m2, or 47.5 kBtu/ft2. The test on area avoids a division by zero.
        const double site = (elec.annualTotal * 1000.0 + (gas.annualTotal + otherFuels) * kBtuPerHour) / 1000.0; // kWh
        std::snprintf(line, sizeof line, "SITE ENERGY INTENSITY %.1f KWH/M2 (%.1f KBTU/FT2) OVER %.1f M2", site / area,
            site / area * 3.412142 / 10.7639104, area);
        listing.line(line);
    }
    for (const MeterYear& m : meterYears) {
        // The booked totals are in Wh, as kwh() expects, for electricity and fuels alike.
        double total = 0;
        for (double e : m.total)
            total += e;
        if (m.fuel == Fuel::electricity || m.fuel == Fuel::naturalGas)
            std::snprintf(line, sizeof line, "%s %s: ANNUAL USE %s KWH",
                m.fuel == Fuel::electricity ? "ELEC-METER" : "FUEL-METER", m.name.c_str(), kwh(total).c_str());
        else
            std::snprintf(line, sizeof line, "FUEL-METER %s (%s): ANNUAL USE %s KWH", m.name.c_str(), fuelName(m.fuel),
                kwh(total).c_str());
        listing.line(line);
    }
    for (const std::string& l : hvac.unpricedRates)
        listing.line(l);
    for (const std::string& l : pricing.listing)
        listing.line(l);
    for (const PricedRate& p : pricing.priced) {
        // A buyback rate's bill reports exported energy, and a standby rate's the contracted
        // demand and backup energy. The bills hold use in kWh, hence the factor 1000 before kwh().
        if (p.rate->type == kElecBuybackType)
            std::snprintf(line, sizeof line, "UTILITY-RATE %s: ANNUAL BILL %.2f (A CREDIT FOR %s KWH EXPORTED)",
                p.rate->name.c_str(), p.bill.total, kwh(p.bill.use * 1000.0).c_str());
        else if (p.rate->type == kElecStandbyType) {
            // The standby demand contracted is taken as the generators' rating.
            std::snprintf(line, sizeof line, "ANNUAL BILL %.2f (STANDBY FOR %.2f KW CONTRACTED, ", p.bill.total,
                p.bill.peakDemand);
            // Joined as a string because the full sentence could outgrow the 160-character buffer,
            // which here holds only the middle part. The continue then keeps that part from being
            // printed again by the common call below.
            listing.line("UTILITY-RATE " + p.rate->name + ": " + line +
                "THE RATED OUTPUT OF THE ELEC-GENERATORS ON ITS METERS; " + kwh(p.bill.use * 1000.0) +
                " KWH BACKUP ENERGY)");
            continue;
        } else
            std::snprintf(line, sizeof line, "UTILITY-RATE %s: ANNUAL BILL %.2f", p.rate->name.c_str(), p.bill.total);
        listing.line(line);
    }
    for (const SystemSizingResult& z : hvac.model.sizing)
        for (const std::string& l : sizingLines(z))
            listing.line(l);
    // Set only when every rate was priced and the data have economics. The discount rate is a
    // fraction, so 0.05 prints as 5.0 %.
    if (const auto& lc = pricing.lifeCycle) {
        std::snprintf(line, sizeof line,
            "LIFE-CYCLE COST %.2f OVER %d YEARS AT %.1f %% (INITIAL %.2f, MAINTENANCE %.2f, REPLACEMENTS %.2f, "
            "ENERGY %.2f)",
            lc->total, lc->terms.studyYears, lc->terms.discountRate * 100.0, lc->initial, lc->maintenance,
            lc->replacements, lc->energy);
        listing.line(line);
    }
    for (const std::string& c : results.cautions)
        listing.line(c);
    for (const std::string& n : hvac.notes)
        listing.line("NOTE: " + n);
    return {};
}

} // namespace zefsim::engine
