// The PLANT records: chillers, boilers, heat-rejection units, pumps and
// circulation loops, ground loops, water heaters and bought steam and
// chilled water, with the machines left to the simulation sized.
#include "StdHvacRead.h"

namespace zefsim::engine::hvacread {

void HvacTranslator::storageAndControls(const std::vector<WordView>& chillerRecords)
{
    CentralPlant& plant = out_.model.plant;
    // EQUIP-CTRL names the chillers by their place among the CHILLER records,
    // the water economiser and any record the plant did not take included.
    std::vector<std::string> chillers;
    for (const WordView& c : chillerRecords)
        chillers.push_back(name(c));
    chillerRecordNames_ = chillers;
    std::vector<std::string> boilers;
    for (const Boiler& b : plant.boilers)
        boilers.push_back(b.name);
    StdPlantStorage s = plantStorageFromStd(file_, building_, loads_, weather_, chillers, boilers);
    for (std::string& l : s.problems)
        problem(std::move(l));
    for (std::string& l : s.notes)
        note(std::move(l));
    plant.stores = std::move(s.stores);
    plant.chillerControl = std::move(s.chillerControl);
    plant.demandLimit = std::move(s.demandLimit);
    plant.auxiliaryPower = s.pumpAuxiliary;
    plant.pipeLossFraction = s.pipeLossFraction;
    plantSizingRatio_ = s.sizingRatio;
    out_.model.generators = std::move(s.generators);
    // The towers and the condenser pump are sized for the engines' jacket
    // heat at full load beside the chillers'.
    for (const ElecGenerator& g : out_.model.generators)
        if (g.cooledByCondenserWater)
            plant.otherCondenserDesign += kJacketShare * g.capacity * g.heatInputRatio;
}

// The equipment control's machines from their CHILLER records' places to the
// chillers' places in the plant's list (once sizing has put the chillers that
// only heat last).
void HvacTranslator::equipmentControlToPlant()
{
    CentralPlant& plant = out_.model.plant;
    const std::vector<std::string>& chillers = chillerRecordNames_;
    for (LoadRange& range : plant.chillerControl.ranges) {
        std::vector<std::size_t> machines;
        for (std::size_t record : range.machines) {
            const std::string& named = chillers[record];
            const auto it = std::ranges::find_if(plant.chillers, [&](const Chiller& c) { return c.name == named; });
            if (it != plant.chillers.end())
                machines.push_back(std::size_t(it - plant.chillers.begin()));
            else if (named == plant.economiser.name && !named.empty())
                note("EQUIP-CTRL " + plant.chillerControl.name + ": its EQUIPMENT " + named +
                    " is the WATER-ECONOMIZER, which takes the load ahead of the chillers whenever the tower's water "
                    "is cold enough; it is left out of the staging.");
        }
        range.machines = std::move(machines);
    }
    // A range left with no chiller (it named only the economiser) is
    // dropped: its loads go to the next range's chillers, not to none.
    std::erase_if(plant.chillerControl.ranges, [](const LoadRange& r) { return r.machines.empty(); });
}

bool HvacTranslator::typeInDictionary(
    const WordView& v, const char* command, int position, std::initializer_list<int> types)
{
    const int type = code(v, kPlantValue, position);
    if (type == 0 || std::ranges::find(types, type) != types.end())
        return true;
    problem("ERROR: " + std::string(command) + " " + name(v) + ": its TYPE (code " + std::to_string(type) +
        ") is none of the dictionary's " + command + " types.");
    return false;
}

// A chiller of the data with its type's defaults.
Chiller HvacTranslator::chillerOf(const WordView& c)
{
    Chiller ch;
    ch.name = name(c);
    ch.referenceCapacity = given(c, kPlantValue, P::CHILLER::CAPACITY).value_or(0) * kMegaBtuPerHour;
    ch.minimumUnloadRatio = std::clamp(numberOr(c, kPlantValue, P::CHILLER::MIN_RATIO, 0.1), 0.0, 1.0);
    const ChillerKind kind = chillerKind(code(c, kPlantValue, P::CHILLER::TYPE));
    ch.drive = kind.drive;
    const double eirDefault = kind.eir, hirDefault = kind.hir;
    const double eir = numberOr(c, kPlantValue, P::CHILLER::ELEC_INPUT_RATIO, eirDefault);
    if (ch.drive == ChillerDrive::electric) {
        ch.referenceCop = eir > 0 ? 1.0 / eir : 5.0;
    } else {
        ch.electricInputRatio = std::max(0.0, eir);
        const double hir = numberOr(c, kPlantValue, P::CHILLER::HEAT_INPUT_RATIO, hirDefault);
        ch.heatInputRatio = hir > 0 ? hir : hirDefault;
    }
    // The user's curves in place of the unit ones: the capacity and the
    // input by leaving chilled water and entering condenser water (F, as the
    // coefficients expect), the input by part-load ratio. The input is the
    // compressor's power of an electric chiller (EIR-) and the heat or fuel
    // of a heat-driven one (HIR-), whose EIR- curves shape the electricity of
    // its solution pumps and controls.
    const std::string component = "CHILLER " + ch.name;
    plantCurveOf(c, component, P::CHILLER::CAPACITY_FT, "CAPACITY-FT", CurveInputs::temperatures, ch.capacityFT);
    const auto inputCurves = [&](bool heat, Curve& byTemperatures, Curve& byPartLoad, bool& partLoadGiven) {
        const bool temperaturesGiven = plantCurveOf(c, component, heat ? P::CHILLER::HIR_FT : P::CHILLER::EIR_FT,
            heat ? "HIR-FT" : "EIR-FT", CurveInputs::temperatures, byTemperatures);
        partLoadGiven = plantCurveOf(c, component, heat ? P::CHILLER::HIR_FPLR : P::CHILLER::EIR_FPLR,
            heat ? "HIR-FPLR" : "EIR-FPLR", CurveInputs::ratios, byPartLoad);
        return temperaturesGiven;
    };
    const bool electric = ch.drive == ChillerDrive::electric;
    ch.eirFTGiven = inputCurves(!electric, ch.eirFT, ch.eirPlr, ch.eirPlrGiven);
    if (!electric)
        inputCurves(false, ch.electricFT, ch.electricPlr, ch.electricPlrGiven);
    else
        for (const auto& [position, keyword] :
            {std::pair{P::CHILLER::HIR_FT, "HIR-FT"}, std::pair{P::CHILLER::HIR_FPLR, "HIR-FPLR"}})
            if (code(c, kPlantValue, position) > 0)
                problem("ERROR: " + component + ": " + keyword +
                    " does not apply to an electric chiller: it takes no heat (its curves are EIR-FT and EIR-FPLR).");
    return ch;
}

bool HvacTranslator::plantCurveOf(
    const WordView& v, const std::string& component, int position, const char* keyword, CurveInputs in, Curve& target)
{
    return namedCurve(code(v, kPlantValue, position), component, keyword, in, target);
}

// A boiler of the data with its type's defaults. The data give a boiler's
// CAPACITY as a negative number (heat delivered).
Boiler HvacTranslator::boilerOf(const WordView& b)
{
    Boiler bo;
    bo.name = name(b);
    if (const auto q = number(b, kPlantValue, P::BOILER::CAPACITY))
        bo.capacity = std::abs(*q) * kMegaBtuPerHour;
    bo.kind = lookupCode(kBoilerKinds, code(b, kPlantValue, P::BOILER::TYPE)).value_or(bo.kind);
    const double eir = numberOr(b, kPlantValue, P::BOILER::ELEC_INPUT_RATIO, bo.electric() ? 1.02 : 0.01);
    if (bo.electric()) {
        bo.efficiency = eir > 0 ? 1.0 / eir : 1.0 / 1.02;
    } else {
        const double hir = numberOr(b, kPlantValue, P::BOILER::HEAT_INPUT_RATIO, 1.25);
        bo.efficiency = hir > 0 ? 1.0 / hir : 0.8;
        bo.electricInputRatio = std::max(0.0, eir);
    }
    // The input (fuel, or an electric boiler's electricity) by part-load ratio.
    if (plantCurveOf(b, "BOILER " + bo.name, P::BOILER::HIR_FPLR, "HIR-FPLR", CurveInputs::ratios, bo.hirPlr))
        bo.hirPlrGiven = true;
    return bo;
}

void HvacTranslator::plant()
{
    const auto& ps = file_.plant.sections;
    if (!file_.plant.present || ps.size() < 14) {
        waterHeaters({});
        return;
    }
    enum { kPumps = 0, kLoops = 1, kChillers = 2, kBoilers = 3, kHeaters = 4, kTowers = 5 };
    const auto pumps = records(ps[kPumps]);
    const auto loops = records(ps[kLoops]);
    CentralPlant& plant = out_.model.plant;
    plantLoops(loops, pumps);
    const auto exchangers = records(ps[9]);
    std::vector<bool> exchangerUsed(exchangers.size(), false);
    chillerLoops(records(ps[kChillers]), loops, exchangers, exchangerUsed);
    for (const WordView& b : records(ps[kBoilers])) {
        plant.boilers.push_back(boilerOf(b));
        boilerLoops_.push_back(code(b, kPlantValue, P::BOILER::HW_LOOP));
    }
    storageAndControls(records(ps[kChillers]));
    const auto towers = records(ps[kTowers]);
    // Several units are staged on the one condenser water in the order given.
    plant.moreTowers.resize(towers.size() > 1 ? towers.size() - 1 : 0);
    moreTowerEirs_.assign(plant.moreTowers.size(), towerEir_);
    for (std::size_t k = 0; k < towers.size(); ++k) {
        const WordView& t = towers[k];
        CoolingTower& tower = k == 0 ? plant.tower : plant.moreTowers[k - 1];
        double& eir = k == 0 ? towerEir_ : moreTowerEirs_[k - 1];
        tower.name = name(t);
        unitCondenserLoops_[tower.name] = code(t, kPlantValue, P::HEAT_REJECTION::CW_LOOP);
        for (const int hx :
            {code(t, kPlantValue, P::HEAT_REJECTION::CW_HX), code(t, kPlantValue, P::HEAT_REJECTION::DRY_HX)}) {
            if (hx < 1 || std::size_t(hx) > exchangers.size())
                continue;
            exchangerUsed[std::size_t(hx - 1)] = true;
            if (const auto a = number(exchangers[std::size_t(hx - 1)], kPlantValue, P::HEAT_EXCHANGER::HX_APPROACH))
                tower.exchangerApproach = *a / constants::kFahrenheitPerKelvin;
        }

        tower.kind = lookupCode(kHeatRejectionKinds, code(t, kPlantValue, P::HEAT_REJECTION::TYPE))
                         .value_or(HeatRejectionKind::openTower);
        tower.control = lookupCode(kTowerControls, code(t, kPlantValue, P::HEAT_REJECTION::CAPACITY_CTRL))
                            .value_or(TowerControl::oneSpeedFan);
        tower.designHeat = given(t, kPlantValue, P::HEAT_REJECTION::CAPACITY).value_or(0) * kMegaBtuPerHour;
        if (const auto a = given(t, kPlantValue, P::HEAT_REJECTION::DESIGN_APPROACH))
            tower.designApproach = *a / constants::kFahrenheitPerKelvin;
        eir = numberOr(t, kPlantValue, P::HEAT_REJECTION::ELEC_INPUT_RATIO, eir);
    }
    // The units cooling a WLHP loop are its heat pumps' cooler: their fans
    // draw at their ratios, the loop's heat shared by their capacities.
    const std::vector<WaterLoopCooler> loopCoolers = waterLoopCoolers(file_);
    for (auto& [ordinal, w] : waterLoops_)
        if (const auto eir = waterLoopCoolerEir(loopCoolers, ordinal))
            w.coolerEir = *eir;
    dryCoolersAhead(towers, exchangers);
    waterLoopCoolersApart(towers);
    if (ps.size() > 18)
        groundLoops(records(ps[18]), loops, pumps, !towers.empty());
    for (std::size_t k = 0; k < exchangers.size(); ++k)
        if (!exchangerUsed[k])
            problem("ERROR: HEAT-EXCHANGER " + name(exchangers[k]) +
                ": no HEAT-REJECTION (CW-HX, DRY-HX) and no WATER-ECONOMIZER chiller uses it.");
    StdRefrigeration refrigeration = std::move(refrigeration_);
    for (std::string& p : refrigeration.problems)
        problem(std::move(p));
    out_.model.refrigeration = std::move(refrigeration.systems);
    for (const RefrigerationSystem& s : out_.model.refrigeration)
        plant.otherCondenserDesign += condenserWaterDesign(s, kHoursPerYear);
    // The process loads on the plant's loops: the machines are sized for
    // their peaks with the coils'.
    const auto peak = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::ranges::max_element(v); };
    // The first CW loop's process loads are the central plant's; a further
    // CW loop's go with its units (splitLoopPlants), else to the first's.
    for (auto& [ordinal, heat] : refrigeration.processCondenserLoop) {
        if (condenserPumps_.contains(ordinal)) {
            furtherCondenserProcess_[ordinal] = std::move(heat);
            continue;
        }
        std::vector<double>& to = refrigeration.processCondenser;
        if (to.empty()) {
            to = std::move(heat);
            continue;
        }
        to.resize(std::max(to.size(), heat.size()), 0.0);
        for (std::size_t h = 0; h < heat.size(); ++h)
            to[h] += heat[h];
    }
    chilledWaterCoils_ += peak(refrigeration.processCooling);
    hotWaterCoils_ += peak(refrigeration.processHeating);
    plant.otherCondenserDesign += peak(refrigeration.processCondenser);
    if (peak(refrigeration.processCooling) > 0 && plant.chillers.empty())
        problem("ERROR: PROCESS-LOAD: a process load on the chilled-water loop has no CHILLER to serve it.");
    if (peak(refrigeration.processHeating) > 0 && plant.boilers.empty())
        problem("ERROR: PROCESS-LOAD: a process load on the hot-water loop has no BOILER to serve it.");
    out_.model.processHeating = std::move(refrigeration.processHeating);
    out_.model.processCooling = std::move(refrigeration.processCooling);
    out_.model.processCondenser = std::move(refrigeration.processCondenser);
    processHotWater_ = std::move(refrigeration.processHotWater);
    for (auto& [ordinal, heat] : refrigeration.processWaterLoop)
        if (ordinal >= 1 && std::size_t(ordinal) <= loops.size())
            waterLoopProcess_.emplace_back(name(loops[std::size_t(ordinal - 1)]), std::move(heat));
    waterHeaters(records(ps[kHeaters]));
}

namespace {

// A loop's reset from its data: the set point at `setpoint` (else
// `setpointDefault`, F), the mild value at `mildKeyword` (else `mildOffset`
// from the set point, F), and the outdoor temperatures of the design and the
// mild condition (C).
SupplyReset resetOf(const WordView& loop, int control, int setpoint, double setpointDefault, int mildKeyword,
    double mildOffset, double outdoorDesign, double outdoorMild)
{
    SupplyReset r;
    const double design = numberOr(loop, kPlantValue, setpoint, setpointDefault);
    r.design = celsius(design);
    r.mild = celsius(numberOr(loop, kPlantValue, mildKeyword, design + mildOffset));
    r.outdoorDesign = outdoorDesign;
    r.outdoorMild = outdoorMild;
    r.control = control == C::SETPT_CTRL_OA_RESET ? SupplyControl::outdoorReset
        : control == C::SETPT_CTRL_LOAD_RESET     ? SupplyControl::loadReset
                                                  : SupplyControl::fixed;
    return r;
}

// A loop's users run in the hours of both `into` and `hours` (held on
// when either is).
void joinLoopHours(LoopOperation& into, const LoopOperation& hours)
{
    into.heldOn = into.heldOn || hours.heldOn;
    if (hours.available.empty())
        return;
    if (into.available.empty()) {
        into.available = hours.available;
        return;
    }
    for (std::size_t h = 0; h < into.available.size() && h < hours.available.size(); ++h)
        into.available[h] = into.available[h] && hours.available[h] ? 1 : 0;
}

// A PUMP record's CAP-CTRL onto `pump` (a variable-speed pump with its
// curve and MIN-SPEED); false, the pump left as it was, when the code is not
// one of the list.
bool pumpControlOf(const WordView& p, Pump& pump)
{
    const auto control = lookupCode(kPumpControls, code(p, kPlantValue, P::PUMP::CAP_CTRL));
    if (!control)
        return false;
    pump.control = *control;
    if (pump.control == PumpControl::variableSpeed) {
        pump.partLoad = variableSpeedFanCurve();
        pump.minimumSpeed = std::clamp(numberOr(p, kPlantValue, P::PUMP::MIN_SPEED, 0.3), 0.0, 1.0);
    }
    return true;
}

} // namespace

void HvacTranslator::plantLoops(const std::vector<WordView>& loops, const std::vector<WordView>& pumps)
{
    namespace L = P::CIRCULATION_LOOP;
    CentralPlant& mainPlant = out_.model.plant;
    // The primary chilled- and hot-water loops: the first of a kind is the
    // central plant's, each further one a plant of its own.
    bool chilledSeen = false, hotSeen = false;
    for (std::size_t k = 0; k < loops.size(); ++k) {
        const WordView& loop = loops[k];
        if (code(loop, kPlantValue, L::SUBTYPE) == C::LOOP_SUBTYPE_SECONDARY)
            continue;
        const int type = code(loop, kPlantValue, L::TYPE);
        const bool chilled = chilledLoopType(type);
        const bool hot = hotLoopType(type);
        if (!chilled && !hot)
            continue;
        bool& seen = chilled ? chilledSeen : hotSeen;
        if (seen) {
            LoopPlant& l = loopPlants_.emplace_back();
            l.loop = name(loop);
            l.chilled = chilled;
            loopPlantOrdinals_.push_back(int(k + 1));
        }
        seen = true;
    }
    for (std::size_t ordinal = 1; ordinal <= loops.size(); ++ordinal) {
        const WordView& loop = loops[ordinal - 1];
        const std::string user = "CIRCULATION-LOOP " + name(loop);
        const int type = code(loop, kPlantValue, L::TYPE);
        const bool secondary = code(loop, kPlantValue, L::SUBTYPE) == C::LOOP_SUBTYPE_SECONDARY;
        if (secondary) {
            // Served by its primary loop, which must be a primary loop of its TYPE.
            const int primary = code(loop, kPlantValue, L::PRIMARY_LOOP);
            if (primary < 1 || std::size_t(primary) > loops.size() ||
                code(loops[std::size_t(primary - 1)], kPlantValue, L::TYPE) != type ||
                code(loops[std::size_t(primary - 1)], kPlantValue, L::SUBTYPE) == C::LOOP_SUBTYPE_SECONDARY) {
                problem(
                    "ERROR: " + user + ": a SECONDARY loop needs its PRIMARY-LOOP, a PRIMARY loop of the same TYPE.");
                continue;
            }
        }
        const bool chilledLoop = chilledLoopType(type);
        const bool hotLoop = hotLoopType(type);
        // A further primary loop (or a secondary loop of one) sets its own plant.
        LoopPlant* own = chilledLoop || hotLoop ? loopPlantOf(primaryLoop(int(ordinal))) : nullptr;
        CentralPlant& plant = own ? own->plant : mainPlant;
        const double designDt = numberOr(loop, kPlantValue, L::LOOP_DESIGN_DT, 0.0) / constants::kFahrenheitPerKelvin;
        if (chilledLoop || hotLoop) {
            // The central plant's process peaks are its own loops'.
            const double chilledPeak = chilledProcessPeak_, hotPeak = hotProcessPeak_;
            loopOperation(loop, user, chilledLoop, secondary, designDt > 0 ? designDt : (chilledLoop ? 5.56 : 11.1),
                chilledLoop ? plant.chilledWaterOperation : plant.hotWaterOperation, nullptr,
                chilledLoop ? &plant.chilledWaterSecondaryOperation : &plant.hotWaterSecondaryOperation);
            if (own) {
                chilledProcessPeak_ = chilledPeak;
                hotProcessPeak_ = hotPeak;
            }
        } else {
            otherLoopProcess(loop, int(ordinal), user, type,
                designDt > 0 ? designDt : (type == C::LOOP_TYPE_DHW ? 70.0 : 10.0) / constants::kFahrenheitPerKelvin);
            // The loop runs while it has a demand (SNAP and SUBHOUR-DEMAND are
            // that, hour by hour). The condenser water runs with the cooling:
            // its COOLING-SCHEDULE and PUMP-SCHEDULE give its hours.
            const int operation = code(loop, kPlantValue, L::LOOP_OPERATION);
            const bool ownOperation = operation == C::LOOP_OPERATION_STANDBY ||
                operation == C::LOOP_OPERATION_SCHEDULED || code(loop, kPlantValue, L::PUMP_SCHEDULE) != 0 ||
                code(loop, kPlantValue, L::COOLING_SCHEDULE) != 0 || code(loop, kPlantValue, L::HEATING_SCHEDULE) != 0;
            if (ownOperation && type == C::LOOP_TYPE_CW && !secondary)
                // The first CW loop's hours are the central plant's; a further
                // one's are kept for the chillers that name it.
                loopOperation(loop, user, true, false, 5.56,
                    mainPlant.condenserLoop.empty() || mainPlant.condenserLoop == name(loop)
                        ? mainPlant.condenserWaterOperation
                        : condenserOperations_[int(ordinal)],
                    "condenser");
            else if (ownOperation && type == C::LOOP_TYPE_HTREC && !secondary)
                loopOperation(loop, user, false, false, 5.56, recoveryOperation_, "heat-recovery");
            else if (type == C::LOOP_TYPE_WLHP) {
                // Each WLHP loop: its pump's hours; a primary's cooler's and
                // boiler's hours float it (StdWaterLoops.h), a secondary's
                // water is its primary's.
                WaterLoopInput& w = waterLoops_[int(ordinal)];
                w.name = name(loop);
                w.primary = secondary ? code(loop, kPlantValue, L::PRIMARY_LOOP) : 0;
                w.coolT = celsius(numberOr(loop, kPlantValue, L::DESIGN_COOL_T, 90.0));
                if (ownOperation)
                    loopOperation(loop, user, true, false, 5.56, w.operation, "water-loop heat-pump", nullptr, true);
                std::vector<std::string> problems;
                // A secondary's band gives only its hours (its water is its primary's).
                w.band = waterLoopBandFromStd(file_, loop, runDayKinds(building_), problems);
                if (!secondary && !w.band && problems.empty())
                    w.everyHourBand = waterLoopBandFromStd(file_, loop, runDayKinds(building_), w.bandProblems, true);
                for (std::string& p : problems)
                    problem(std::move(p));
            } else if (ownOperation && type == C::LOOP_TYPE_DHW && !secondary)
                loopOperation(loop, user, false, false, 11.1, domesticOperation_, "domestic hot");
            else if (ownOperation && secondary &&
                (type == C::LOOP_TYPE_CW || type == C::LOOP_TYPE_HTREC || type == C::LOOP_TYPE_DHW)) {
                LoopOperation hours;
                loopOperation(loop, user, type == C::LOOP_TYPE_CW, false, type == C::LOOP_TYPE_DHW ? 11.1 : 5.56, hours,
                    type == C::LOOP_TYPE_CW          ? "condenser"
                        : type == C::LOOP_TYPE_HTREC ? "heat-recovery"
                                                     : "domestic hot");
                secondaryHours_.emplace_back(type, std::move(hours));
            }
        }
        const double loss = (std::max(0.0, numberOr(loop, kPlantValue, L::SUPPLY_LOSS_DT, 0.0)) +
                                std::max(0.0, numberOr(loop, kPlantValue, L::RETURN_LOSS_DT, 0.0))) /
            constants::kFahrenheitPerKelvin;
        const int coolControl = code(loop, kPlantValue, L::COOL_SETPT_CTRL);
        const int heatControl = code(loop, kPlantValue, L::HEAT_SETPT_CTRL);
        // A scheduled supply: the hour's value of the loop's TEMPERATURE
        // schedule, its set point (or default) where the schedule does not reach.
        const auto scheduled = [&](SupplyReset& r, int control, int schedule, const char* keywords) {
            if (control != C::SETPT_CTRL_SCHEDULED)
                return;
            std::string why;
            if (auto t = supplyTemperatures(file_, C::SUPPLY_CONTROL_SCHEDULED, code(loop, kPlantValue, schedule),
                    weather_, runDayKinds(building_), why)) {
                r.control = SupplyControl::scheduled;
                r.hourly = std::move(*t);
            } else {
                problem("ERROR: " + user + " " + keywords + ": " + why + ".");
            }
        };
        // A loop's own hot-water reset: from its set point at 20 F outdoors
        // or full load down to MIN-RESET-T (30 F cooler) at 60 F or no load.
        const auto hotReset = [&] {
            SupplyReset reset =
                resetOf(loop, heatControl, L::HEAT_SETPT_T, 180.0, L::MIN_RESET_T, -30.0, celsius(20.0), celsius(60.0));
            scheduled(reset, heatControl, L::HEAT_RESET_SCH, "HEAT-SETPT-CTRL SCHEDULED");
            return reset;
        };
        if (secondary && chilledLoop &&
            (number(loop, kPlantValue, L::COOL_SETPT_T) || (coolControl != 0 && coolControl != C::SETPT_CTRL_FIXED))) {
            // Its own supply, held by mixing its return into its primary's
            // (the primary's reset is read below, or was).
            auto s = std::make_shared<SecondarySupply>();
            s->own =
                resetOf(loop, coolControl, L::COOL_SETPT_T, 44.0, L::MAX_RESET_T, 10.0, celsius(80.0), celsius(60.0));
            scheduled(s->own, coolControl, L::COOL_RESET_SCH, "COOL-SETPT-CTRL SCHEDULED");
            chilledSecondaries_[int(ordinal)] = std::move(s);
        } else if (secondary && hotLoop &&
            (number(loop, kPlantValue, L::HEAT_SETPT_T) || (heatControl != 0 && heatControl != C::SETPT_CTRL_FIXED))) {
            auto s = std::make_shared<SecondarySupply>();
            s->chilled = false;
            s->own = hotReset();
            hotSecondaries_[int(ordinal)] = std::move(s);
        }
        Pump* target = nullptr;
        std::optional<Pump> other; // a loop whose pump the central plant does not hold
        const auto water = loopWater(type);
        if (!water) {
            if (type != 0)
                problem("ERROR: " + user + ": its TYPE (code " + std::to_string(type) +
                    ") is not one of the list (CHW, PIPE2, HTREC, HW, PIPE2-HEAT, STEAM, WLHP, DHW, CW).");
            continue;
        }
        switch (*water) {
        case LoopWater::chilled:
            target = secondary ? &plant.chilledWaterSecondaryPump : &plant.chilledWaterPump;
            if (!secondary) {
                // Chilled water reset from its set point at 80 F outdoors or full
                // load up to MAX-RESET-T (10 F warmer) at 60 F or no load.
                plant.chilledWaterReset = resetOf(
                    loop, coolControl, L::COOL_SETPT_T, 44.0, L::MAX_RESET_T, 10.0, celsius(80.0), celsius(60.0));
                scheduled(plant.chilledWaterReset, coolControl, L::COOL_RESET_SCH, "COOL-SETPT-CTRL SCHEDULED");
                plant.chilledWaterSupply = plant.chilledWaterReset.design;
                plant.chilledWaterLossDeltaT = loss;
            }
            break;
        case LoopWater::hot:
            target = secondary ? &plant.hotWaterSecondaryPump : &plant.hotWaterPump;
            if (!secondary) {
                // Hot water reset (the central plant's: a further loop's
                // boilers do not follow it; its secondaries' coils do).
                SupplyReset reset = hotReset();
                if (!own) {
                    hotWaterReset_ = reset;
                    hotWaterDeltaT_ = designDt > 0 ? designDt : 11.1;
                }
                hotPrimaryResets_[int(ordinal)] = std::move(reset);
                plant.hotWaterLossDeltaT = loss;
            }
            break;
        case LoopWater::condenser:
            // The first CW loop is the central plant's condenser water; a
            // further one's pump is kept for the chillers that name it.
            target = plant.condenserLoop.empty() || plant.condenserLoop == name(loop) ? &plant.condenserPump
                                                                                      : &condenserPumps_[int(ordinal)];
            break;
        case LoopWater::heatRecovery:
            if (secondary) { // it carries its primary's water; its pump adds its head (below)
                target = &other.emplace();
                break;
            }
            target = &plant.heatRecoveryPump;
            // A heat-recovery loop's water, 105 F unless its set point is given.
            recoveryLoopReset_ =
                resetOf(loop, heatControl, L::HEAT_SETPT_T, 105.0, L::MIN_RESET_T, -30.0, celsius(20.0), celsius(60.0));
            scheduled(*recoveryLoopReset_, heatControl, L::HEAT_RESET_SCH, "HEAT-SETPT-CTRL SCHEDULED");
            recoveryLoopDeltaT_ = designDt > 0 ? designDt : 5.56;
            break;
        case LoopWater::waterLoopHeatPump:
            target = &other.emplace();
            if (waterLoopName_.empty() && !secondary)
                waterLoopName_ = name(loop);
            break;
        case LoopWater::domestic:
            target = &other.emplace();
            // A secondary loop recirculating makes the loop recirculate; it does not undo its primary's.
            domesticRecirculation_ =
                (secondary && domesticRecirculation_) || number(loop, kPlantValue, L::LOOP_RECIRC_FLOW).has_value();
            break;
        }
        // The loops' names for the plant reports: the first loop of each kind.
        if (type == C::LOOP_TYPE_CHW || type == C::LOOP_TYPE_HW || type == C::LOOP_TYPE_CW) {
            std::string& named = type == C::LOOP_TYPE_CHW ? plant.chilledWaterLoop
                : type == C::LOOP_TYPE_HW                 ? plant.hotWaterLoop
                                                          : plant.condenserLoop;
            if (named.empty())
                named = name(loop);
        }
        const int pumpOrdinal = code(loop, kPlantValue, L::LOOP_PUMP);
        if (pumpOrdinal < 1 || std::size_t(pumpOrdinal) > pumps.size())
            continue;
        const WordView& p = pumps[std::size_t(pumpOrdinal - 1)];
        target->name = name(p);
        if (const auto head = given(p, kPlantValue, P::PUMP::HEAD))
            target->head = *head * kFoot;
        if (const auto eff = given(p, kPlantValue, P::PUMP::MOTOR_EFF))
            target->motorEfficiency = std::min(*eff, 1.0);
        if (const auto f = given(p, kPlantValue, P::PUMP::FLOW))
            target->designFlow = *f * kGpm;
        if (!pumpControlOf(p, *target))
            problem("ERROR: PUMP " + name(p) + ": its CAP-CTRL (code " +
                std::to_string(code(p, kPlantValue, P::PUMP::CAP_CTRL)) +
                ") is not one this engine simulates (ONE-SPEED-PUMP, TWO-SPEED-PUMP, VAR-SPEED-PUMP).");
        // A SECONDARY heat-recovery or DHW loop's pump works in series with
        // its primary's on the same water: its head adds to the primary's.
        const double seriesHead = target->head > 0 ? target->head : 60.0 * kFoot;
        if (type == C::LOOP_TYPE_WLHP) {
            waterLoops_[int(ordinal)].pump = *target;
        } else if (type == C::LOOP_TYPE_DHW && secondary)
            domesticSecondaryHead_ += seriesHead;
        else if (type == C::LOOP_TYPE_DHW)
            domesticWaterPump_ = *target;
        else if (type == C::LOOP_TYPE_HTREC && secondary)
            recoverySecondaryHead_ += seriesHead;
    }
    // A SECONDARY condenser-, heat-recovery or DHW loop on hours of its own:
    // the chillers' condenser water, their recovered heat or the draw reach
    // their users through it, so they run only in its hours and its
    // primary's (held on when either is).
    for (const auto& [type, hours] : secondaryHours_) {
        LoopOperation& primary = type == C::LOOP_TYPE_CW ? mainPlant.condenserWaterOperation
            : type == C::LOOP_TYPE_HTREC                 ? recoveryOperation_
                                                         : domesticOperation_;
        joinLoopHours(primary, hours);
    }
    // A SECONDARY chilled-water loop's water is mixed from its primary's supply.
    for (auto& [ordinal, s] : chilledSecondaries_) {
        const LoopPlant* own = loopPlantOf(primaryLoop(ordinal));
        s->primary = (own ? own->plant : mainPlant).chilledWaterReset;
    }
    // A SECONDARY hot-water loop's, likewise.
    for (auto& [ordinal, s] : hotSecondaries_)
        if (const auto at = hotPrimaryResets_.find(primaryLoop(ordinal)); at != hotPrimaryResets_.end())
            s->primary = at->second;
        else
            s->primary = s->own;
}

// The loop an air handler's or single-zone unit's coil takes: the system's
// own `own` (0: none), else the one its zones name (`zones`, 0: none); 0 when
// none. When the coil is `there` and its zones name several loops, one of
// them a SECONDARY loop with a supply of its own (`supplies`), the run fails
// naming the system and its `keyword`.
int HvacTranslator::oneLoopOf(const std::string& system, int own, const std::vector<int>& zones,
    const SecondarySupplies& supplies, const char* keyword, bool there)
{
    int loop = own;
    for (int o : zones)
        if (loop == 0)
            loop = o;
        else if (there && o != 0 && o != loop && (supplies.contains(o) || supplies.contains(loop))) {
            problem("ERROR: SYSTEM " + system + ": its zones' " + keyword +
                "s name several loops, one a SECONDARY loop with a supply of its own; this engine gives an air "
                "handler's or single-zone unit's coil one loop's water.");
            break;
        }
    return loop;
}

namespace {

std::shared_ptr<const SecondarySupply> supplyOf(
    const std::map<int, std::shared_ptr<SecondarySupply>>& supplies, int ordinal)
{
    const auto at = supplies.find(ordinal);
    return at != supplies.end() ? at->second : nullptr;
}

} // namespace

// The chilled-water coils on a SECONDARY loop with a supply of its own take
// its water: a system's coils on its CHW-LOOP, else its zones' (a zonal
// system's units each on its zone's); an air handler or single-zone unit
// whose zones name several loops, one of them such a secondary, fails the
// run naming it.
void HvacTranslator::secondaryChilledWater()
{
    if (chilledSecondaries_.empty())
        return;
    for (const SystemLoops& sys : systemLoops_) {
        const int own = sys.chilled.empty() ? 0 : sys.chilled[0];
        std::vector<int> zones;
        for (std::size_t p = 1; p < sys.chilled.size(); ++p)
            zones.push_back(own != 0 ? own : sys.chilled[p]);
        if (sys.zonal >= 0 && std::size_t(sys.zonal) < out_.model.zonal.size()) {
            std::vector<HvacSystem>& units = out_.model.zonal[std::size_t(sys.zonal)].units;
            for (std::size_t p = 0; p < units.size(); ++p)
                units[p].chilledWaterSecondary = supplyOf(chilledSecondaries_, p < zones.size() ? zones[p] : own);
            continue;
        }
        const int loop = oneLoopOf(sys.name, own, zones, chilledSecondaries_, "CHW-LOOP", true);
        if (sys.vav >= 0 && std::size_t(sys.vav) < out_.model.vav.size())
            out_.model.vav[std::size_t(sys.vav)].chilledWaterSecondary = supplyOf(chilledSecondaries_, loop);
        else if (sys.single >= 0 && std::size_t(sys.single) < out_.model.singleZone.size())
            out_.model.singleZone[std::size_t(sys.single)].chilledWaterSecondary = supplyOf(chilledSecondaries_, loop);
    }
}

// The hot-water coils on a SECONDARY loop with a supply of its own take its
// water, each by its loop (as hotPlaces places them): the system's own coil
// (an air handler's central coil on its PHW-LOOP when it names one) on its
// HW-LOOP, else the one loop its zones name; each zone's box reheat or
// unit's heating coil on the zone's HW-LOOP, else the system's ZONE-HW-LOOP,
// else the system's; its baseboards on its BBRD-LOOP, else the system's,
// else with the zone's coils. An air handler's or single-zone unit's own
// hot-water coil with no HW-LOOP, whose zones name several loops, one of
// them such a secondary, fails the run naming the system.
void HvacTranslator::secondaryHotWater()
{
    if (hotSecondaries_.empty())
        return;
    const auto water = [&](HeatingCoil& c, int ordinal) {
        if (c.source == HeatingSource::hotWater && !c.domesticWater)
            c.secondary = supplyOf(hotSecondaries_, ordinal);
    };
    const auto hotCoil = [](const HeatingCoil& c) {
        return c.source == HeatingSource::hotWater && !c.domesticWater && c.capacity > 0;
    };
    for (const SystemLoops& sys : systemLoops_) {
        const int hwLoop = !sys.hot.empty() ? sys.hot[0] : 0;
        const int zoneHwLoop = sys.hot.size() > 1 && sys.hot[1] != 0 ? sys.hot[1] : hwLoop;
        std::vector<int> zones; // each zone's loop ordinal (0: none named)
        for (std::size_t p = 2; p < sys.hot.size(); ++p)
            zones.push_back(sys.hot[p] != 0 ? sys.hot[p] : zoneHwLoop);
        VavSystem* vav = sys.vav >= 0 && std::size_t(sys.vav) < out_.model.vav.size()
            ? &out_.model.vav[std::size_t(sys.vav)]
            : nullptr;
        ZonalSystem* zonal = sys.zonal >= 0 && std::size_t(sys.zonal) < out_.model.zonal.size()
            ? &out_.model.zonal[std::size_t(sys.zonal)]
            : nullptr;
        HvacSystem* single = sys.single >= 0 && std::size_t(sys.single) < out_.model.singleZone.size()
            ? &out_.model.singleZone[std::size_t(sys.single)]
            : nullptr;
        const bool ownCoil = (vav && hotCoil(vav->preheat)) || (single && hotCoil(single->heatingCoil));
        // A zone naming none is where the system's coils are: on its HW-LOOP,
        // else the one loop its zones name (several: the first loop's water).
        int zonesOwn = hwLoop;
        for (std::size_t p = 0; hwLoop == 0 && p < zones.size(); ++p)
            if (zones[p] != 0 && zonesOwn != 0 && zones[p] != zonesOwn) {
                zonesOwn = 0;
                break;
            } else if (zones[p] != 0)
                zonesOwn = zones[p];
        const int own = vav && !dualDeck(vav->type) && sys.preheatLoop != 0 ? sys.preheatLoop
            : hwLoop != 0                                                   ? hwLoop
                          : oneLoopOf(sys.name, 0, zones, hotSecondaries_, "HW-LOOP", ownCoil);
        for (int& o : zones)
            o = o != 0 ? o : zonesOwn;
        const auto baseboardLoop = [&](std::size_t p) {
            const int o = p < sys.zoneBaseboardLoops.size() && sys.zoneBaseboardLoops[p] != 0
                ? sys.zoneBaseboardLoops[p]
                : sys.baseboardLoop;
            return o != 0 ? o : p < zones.size() ? zones[p] : own;
        };
        if (vav) {
            water(vav->preheat, own);
            for (std::size_t p = 0; p < sys.vavBoxes.size() && p < zones.size(); ++p)
                if (const int box = sys.vavBoxes[p]; box >= 0 && std::size_t(box) < vav->zones.size()) {
                    water(vav->zones[std::size_t(box)].reheat, zones[p]);
                    water(vav->zones[std::size_t(box)].baseboard.heater, baseboardLoop(p));
                }
        } else if (zonal) {
            for (std::size_t p = 0; p < zonal->units.size(); ++p) {
                water(zonal->units[p].heatingCoil, p < zones.size() ? zones[p] : own);
                water(zonal->units[p].baseboard.heater, baseboardLoop(p));
            }
        } else if (single) {
            water(single->heatingCoil, own);
            water(single->baseboard.heater, baseboardLoop(0));
        }
    }
}

// A condenser-water, heat-recovery, water-loop heat-pump or domestic
// hot-water loop's own process load: PROCESS-LOAD (MBtu/h; heat added to the
// loop's water positive, taken from it negative) and PROCESS-FLOW (gpm
// through the loop at its design difference: warmed by it on a CW or WLHP
// loop, which the process uses as its heat sink, cooled by it on a DHW or
// HTREC loop, whose hot water it draws), each hour times PROCESS-SCH. A CW
// loop's goes to the towers beside the chillers' heat, a DHW loop's to the
// water heaters' demand, an HTREC loop's to the plant's hot water (the
// recovering chillers' heat first, then the boilers), a WLHP loop's into the
// loop's net heat (its fluid cooler or its hot water).
void HvacTranslator::otherLoopProcess(
    const WordView& loop, int ordinal, const std::string& user, int type, double designDt)
{
    namespace L = P::CIRCULATION_LOOP;
    double load = 0, flow = 0;
    bool any = false;
    for (int k = 0; k < 5; ++k) {
        any = any || number(loop, kPlantValue, L::PROCESS_FLOW + k) || number(loop, kPlantValue, L::PROCESS_LOAD + k);
        load += numberOr(loop, kPlantValue, L::PROCESS_LOAD + k, 0.0) * kMegaBtuPerHour;
        flow += std::max(0.0, numberOr(loop, kPlantValue, L::PROCESS_FLOW + k, 0.0)) * kGpm;
    }
    if (!any)
        return;
    const bool sink = type == C::LOOP_TYPE_CW || type == C::LOOP_TYPE_WLHP;
    if ((type == C::LOOP_TYPE_CW && load < 0) ||
        ((type == C::LOOP_TYPE_DHW || type == C::LOOP_TYPE_HTREC) && load > 0)) {
        problem("ERROR: " + user + ": its PROCESS-LOAD " + (load < 0 ? "takes heat from" : "adds heat to") +
            " the loop's water; a " +
            (sink ? "condenser-water loop's process load is heat added to its water (positive)."
                  : "hot-water loop's process load is heat taken from its water (negative)."));
        return;
    }
    // The heat the process puts into the water (negative: takes from it).
    const double heat = sink ? load + flow * kWaterRhoCp * designDt : load - flow * kWaterRhoCp * designDt;
    std::vector<double> hourly(kHoursPerYear, heat);
    if (code(loop, kPlantValue, L::PROCESS_SCH) != 0) {
        std::string why;
        const auto fraction =
            zefsim::engine::yearSchedule(file_, code(loop, kPlantValue, L::PROCESS_SCH), runDayKinds(building_), why);
        if (!fraction) {
            problem("ERROR: " + user + " PROCESS-SCH: " + why + ".");
            return;
        }
        for (std::size_t h = 0; h < hourly.size(); ++h) {
            if (fraction->at(h) < 0) {
                problem("ERROR: " + user + " PROCESS-SCH: SCHEDULE " + fraction->name + " has a negative value.");
                return;
            }
            hourly[h] *= fraction->at(h);
        }
    }
    std::vector<double>& to = type == C::LOOP_TYPE_CW ? refrigeration_.processCondenserLoop[ordinal]
        : type == C::LOOP_TYPE_WLHP                   ? refrigeration_.processWaterLoop[ordinal]
        : type == C::LOOP_TYPE_DHW                    ? refrigeration_.processHotWater
                                                      : refrigeration_.processHeating;
    to.resize(std::max(to.size(), hourly.size()), 0.0);
    for (std::size_t h = 0; h < hourly.size(); ++h)
        to[h] += sink ? hourly[h] : -hourly[h];
}

// A loop's operation: LOOP-OPERATION (STANDBY and SCHEDULED hold the loop on;
// DEMAND, SNAP and SUBHOUR-DEMAND run it while it has a load, hour by hour),
// the hours its COOLING- (chilled water) or HEATING-SCHEDULE and its
// PUMP-SCHEDULE allow it (value above 0), and its process load: PROCESS-LOAD
// (MBtu/h; heat added to the loop's water positive, a chilled-water loop's
// load, and taken from it negative, a hot-water loop's) and PROCESS-FLOW (gpm
// through the loop at its design difference), each hour times PROCESS-SCH
// (every hour in full without it).
void HvacTranslator::loopOperation(const WordView& loop, const std::string& user, bool chilled, bool secondary,
    double designDt, LoopOperation& out, const char* kind, LoopOperation* secondaryHours, bool pumpOnly)
{
    const std::string water = kind ? kind : chilled ? "chilled" : "hot";
    namespace L = P::CIRCULATION_LOOP;
    std::string why;
    bool bad = false;
    const auto yearOf = [&](int keyword, const char* name) -> std::optional<YearSchedule> {
        const int ordinal = code(loop, kPlantValue, keyword);
        if (ordinal == 0)
            return std::nullopt;
        auto y = zefsim::engine::yearSchedule(file_, ordinal, runDayKinds(building_), why);
        if (!y) {
            problem("ERROR: " + user + " " + name + ": " + why + ".");
            bad = true;
        }
        return y;
    };
    // The process load.
    double load = 0, flow = 0;
    for (int k = 0; k < 5; ++k) {
        load += numberOr(loop, kPlantValue, L::PROCESS_LOAD + k, 0.0) * kMegaBtuPerHour;
        flow += std::max(0.0, numberOr(loop, kPlantValue, L::PROCESS_FLOW + k, 0.0)) * kGpm;
    }
    if (chilled ? load < 0 : load > 0) {
        problem("ERROR: " + user + ": its PROCESS-LOAD " + (chilled ? "takes heat from" : "adds heat to") +
            " the loop's water (" + (chilled ? "negative" : "positive") + "); a " + (chilled ? "chilled" : "hot") +
            "-water loop's process load is heat " +
            (chilled ? "added to its water (positive)." : "taken from its water (negative)."));
        bad = true;
    }
    const double process = std::abs(load) + flow * kWaterRhoCp * designDt;
    if (process > 0) {
        const auto fraction = yearOf(L::PROCESS_SCH, "PROCESS-SCH");
        std::vector<double> hourly(kHoursPerYear, process);
        if (fraction)
            for (std::size_t h = 0; h < hourly.size(); ++h) {
                const double f = fraction->at(h);
                if (f < 0) {
                    problem("ERROR: " + user + " PROCESS-SCH: SCHEDULE " + fraction->name + " has a negative value.");
                    bad = true;
                    break;
                }
                hourly[h] *= f;
            }
        if (out.process.empty())
            out.process.assign(kHoursPerYear, 0.0);
        for (std::size_t h = 0; h < hourly.size(); ++h)
            out.process[h] += hourly[h];
        (chilled ? chilledProcessPeak_ : hotProcessPeak_) = *std::ranges::max_element(out.process);
    }
    // When it runs.
    const int operation = code(loop, kPlantValue, L::LOOP_OPERATION);
    const int own = chilled ? L::COOLING_SCHEDULE : L::HEATING_SCHEDULE;
    const char* ownName = chilled ? "COOLING-SCHEDULE" : "HEATING-SCHEDULE";
    if (!pumpOnly && code(loop, kPlantValue, chilled ? L::HEATING_SCHEDULE : L::COOLING_SCHEDULE) != 0) {
        problem("ERROR: " + user + ": " + (chilled ? "HEATING-SCHEDULE" : "COOLING-SCHEDULE") + " is not one a " +
            water + "-water loop has (its " + ownName + " is).");
        bad = true;
    }
    const bool held = operation == C::LOOP_OPERATION_STANDBY || operation == C::LOOP_OPERATION_SCHEDULED;
    const bool scheduledHours =
        (!pumpOnly && code(loop, kPlantValue, own) != 0) || code(loop, kPlantValue, L::PUMP_SCHEDULE) != 0;
    if (!held && !scheduledHours)
        return;
    if (operation == C::LOOP_OPERATION_SCHEDULED && !scheduledHours) {
        problem("ERROR: " + user + ": LOOP-OPERATION SCHEDULED needs its " + (pumpOnly ? "" : ownName) +
            (pumpOnly ? "" : " or ") + "PUMP-SCHEDULE.");
        return;
    }
    const auto ownHours = pumpOnly ? std::nullopt : yearOf(own, ownName);
    const auto pumpHours = yearOf(L::PUMP_SCHEDULE, "PUMP-SCHEDULE");
    if (bad)
        return;
    // A secondary loop's hours are its own; its process load is its primary's.
    LoopOperation& hours = secondary && secondaryHours ? *secondaryHours : out;
    hours.heldOn = held;
    if (ownHours || pumpHours) {
        hours.available.assign(kHoursPerYear, 1);
        for (std::size_t h = 0; h < hours.available.size(); ++h)
            hours.available[h] = (!ownHours || ownHours->at(h) > 0) && (!pumpHours || pumpHours->at(h) > 0) ? 1 : 0;
    }
}

// A DRY-HX on a unit other than an OPEN-TWR&HX (where it is the exchanger
// between the tower and the condenser water) is a dry cooler the water
// passes first: it is staged ahead of the units, rejecting to the dry bulb
// what it can before the wet unit takes the rest, and alone in cold weather.
// Its capacity is its HEAT-EXCHANGER's CAPACITY (else sized as a unit), its
// approach to the dry bulb at design the exchanger's HX-APPROACH (else the
// unit's DESIGN-APPROACH); its fans draw at the unit's ELEC-INPUT-RATIO.
void HvacTranslator::dryCoolersAhead(const std::vector<WordView>& towers, const std::vector<WordView>& exchangers)
{
    CentralPlant& plant = out_.model.plant;
    std::vector<CoolingTower> order, dry;
    std::vector<double> eirs, dryEirs;
    for (std::size_t k = 0; k < towers.size(); ++k) {
        const CoolingTower& unit = k == 0 ? plant.tower : plant.moreTowers[k - 1];
        const double eir = k == 0 ? towerEir_ : moreTowerEirs_[k - 1];
        order.push_back(unit);
        eirs.push_back(eir);
        const int hx = code(towers[k], kPlantValue, P::HEAT_REJECTION::DRY_HX);
        if (hx < 1 || std::size_t(hx) > exchangers.size() ||
            code(towers[k], kPlantValue, P::HEAT_REJECTION::TYPE) == C::HEAT_REJECTION_TYPE_OPEN_TWR_AND_HX)
            continue;
        const WordView& x = exchangers[std::size_t(hx - 1)];
        CoolingTower d;
        d.name = name(x);
        unitCondenserLoops_[d.name] = code(towers[k], kPlantValue, P::HEAT_REJECTION::CW_LOOP);
        d.kind = HeatRejectionKind::dryCooler;
        d.control = unit.control;
        d.setpoint = unit.setpoint;
        d.minimumLeaving = unit.minimumLeaving;
        d.designHeat = given(x, kPlantValue, P::HEAT_EXCHANGER::CAPACITY).value_or(0) * kMegaBtuPerHour;
        d.designApproach = unit.designApproach;
        if (const auto a = given(x, kPlantValue, P::HEAT_EXCHANGER::HX_APPROACH))
            d.designApproach = *a / constants::kFahrenheitPerKelvin;
        dry.push_back(d);
        dryEirs.push_back(eir);
    }
    if (dry.empty())
        return;
    order.insert(order.begin(), dry.begin(), dry.end());
    eirs.insert(eirs.begin(), dryEirs.begin(), dryEirs.end());
    plant.tower = order.front();
    towerEir_ = eirs.front();
    plant.moreTowers.assign(order.begin() + 1, order.end());
    moreTowerEirs_.assign(eirs.begin() + 1, eirs.end());
}

// The WLHP loop a system of water-loop heat pumps is on: the one its
// CW-LOOP names, else the first. A primary loop with SECONDARY loops none of
// the systems names hands its systems to its first secondary loop (they
// hang on it, as coils on a chilled-water loop's secondary).
int HvacTranslator::waterLoopOf(const ZonalSystem& z) const
{
    const auto named = systemWaterLoops_.find(z.name);
    int ordinal = named != systemWaterLoops_.end() && waterLoops_.contains(named->second) ? named->second : 0;
    if (ordinal == 0)
        for (const auto& [k, w] : waterLoops_)
            if (w.primary == 0 && w.name == waterLoopName_) {
                ordinal = k;
                break;
            }
    if (ordinal == 0 || waterLoops_.at(ordinal).primary != 0)
        return ordinal;
    for (const auto& [k, w] : waterLoops_) {
        if (w.primary != ordinal)
            continue;
        const bool anyNames = std::ranges::any_of(systemWaterLoops_, [&](const auto& s) {
            const auto it = waterLoops_.find(s.second);
            return it != waterLoops_.end() && it->second.primary == ordinal;
        });
        return anyNames ? ordinal : k;
    }
    return ordinal;
}

// An HP system whose zones name other WLHP loops (their CW-LOOP) than the
// system's: each zone's unit rejects its heat to and draws it from its own
// zone's loop, each loop with its own pump (sized on its own units), hours,
// water (fixed, floating on its band or its ground field's), coolers and
// process loads, as a system whose units are all on that loop.
void HvacTranslator::unitsOnZonesWaterLoops(ZonalSystem& z)
{
    const auto named = unitZoneWaterLoops_.find(z.name);
    if (named == unitZoneWaterLoops_.end() || z.type != int(SystemType::HP))
        return;
    const int own = waterLoopOf(z);
    std::vector<int> further; // in their zones' order
    std::vector<int> unitPart(z.units.size(), 0);
    for (std::size_t i = 0; i < z.units.size() && i < named->second.size(); ++i) {
        const int o = named->second[i];
        if (o == 0 || o == own || !waterLoops_.contains(o) || !z.units[i].waterLoop)
            continue;
        auto it = std::ranges::find(further, o);
        if (it == further.end())
            it = further.insert(further.end(), o);
        unitPart[i] = int(it - further.begin()) + 1;
    }
    if (further.empty())
        return;
    for (std::size_t k = 0; k < further.size(); ++k) {
        ZonalSystem part;
        part.name = z.name + " on " + waterLoops_.at(further[k]).name;
        part.loopCoolerEir = towerEir_;
        Pump pump;
        pump.name = waterLoops_.at(further[k]).name + " loop pump";
        pump.head = 60.0 * kFoot;
        for (std::size_t i = 0; i < z.units.size(); ++i)
            if (unitPart[i] == int(k + 1))
                pump.designFlow += z.units[i].coolingCoil.ratedCapacity * (1.0 + z.units[i].coolingCoil.ratedEir) /
                    (kWaterRhoCp * 5.56);
        systemWaterLoops_[part.name] = further[k];
        part.groundLoop = z.groundLoop; // kept only when the field is on this loop
        waterLoopOfSystem(part, pump);
        systemWaterLoops_.erase(part.name);
        ZonalSystem::LoopPart& l = z.loopParts.emplace_back();
        l.name = part.loopName;
        l.coolerEir = part.loopCoolerEir;
        l.pumpPower = pump.designFlow > 0 ? pump.designPower() : 0.0;
        l.flow = pump.designFlow;
        l.head = pump.head;
        l.hours = std::move(part.loopHours);
        l.heldOn = part.loopHeldOn;
        l.band = std::move(part.loopBand);
        l.groundLoop = std::move(part.groundLoop);
        l.fieldCoolerAbove = part.loopFieldCoolerAbove;
        l.dryCooler = std::move(part.loopDryCooler);
        l.moreDryCoolers = std::move(part.moreLoopDryCoolers);
    }
    z.unitLoopPart = std::move(unitPart);
}

int HvacTranslator::unitWaterLoop(const ZonalSystem& z, std::size_t unit) const
{
    const int own = waterLoopOf(z);
    const auto named = unitZoneWaterLoops_.find(z.name);
    if (z.type != int(SystemType::HP) || named == unitZoneWaterLoops_.end() || unit >= named->second.size())
        return own;
    const int o = named->second[unit];
    return o != 0 && waterLoops_.contains(o) ? o : own;
}

// Its loop's hours (a secondary loop's joined with its primary's), the
// loop's pump of the data (head and motor; a secondary loop's own, else its
// primary's) and, when the primary floats, its band: the loop's water is 3
// gallons a ton of the rated cooling of every unit on it (StdWaterLoops.h).
void HvacTranslator::waterLoopOfSystem(ZonalSystem& z, Pump& pump)
{
    const int ordinal = waterLoopOf(z);
    if (ordinal == 0)
        return;
    const WaterLoopInput& w = waterLoops_.at(ordinal);
    const int primaryOrdinal = w.primary != 0 && waterLoops_.contains(w.primary) ? w.primary : ordinal;
    WaterLoopInput& primary = waterLoops_.at(primaryOrdinal);
    LoopOperation hours = primary.operation;
    if (primaryOrdinal != ordinal)
        joinLoopHours(hours, w.operation);
    z.loopHours = std::move(hours.available);
    z.loopHeldOn = hours.heldOn;
    z.loopName = primary.name;
    if (const std::optional<double>& eir = w.coolerEir ? w.coolerEir : primary.coolerEir)
        z.loopCoolerEir = *eir;
    if (const std::optional<Pump>& data = w.pump ? w.pump : primary.pump) {
        pump.head = data->head > 0 ? data->head : pump.head;
        pump.motorEfficiency = data->motorEfficiency;
    }
    // A ground field serves the systems of its own loop only.
    const auto primaryOf = [&](int k) {
        const auto it = waterLoops_.find(k);
        return it != waterLoops_.end() && it->second.primary != 0 ? it->second.primary : k;
    };
    if (z.groundLoop.present() && fieldWaterLoop_ != 0 && primaryOf(fieldWaterLoop_) != primaryOrdinal)
        z.groundLoop = GroundLoop{};
    // The loop's dry coolers. Those whose HEAT-EXCHANGER leaves the size to
    // the engine share equally the heat its units reject at their rating
    // beyond what the sized ones take (the whole of it for a lone one).
    if (const WaterLoopInput& d = w.dryCooler ? w : primary; d.dryCooler) {
        std::vector<std::pair<std::shared_ptr<CoolingTower>, double>> dry{{d.dryCooler, d.dryCoolerEir}};
        dry.insert(dry.end(), d.moreDryCoolers.begin(), d.moreDryCoolers.end());
        const auto unsized = std::ranges::count_if(dry, [](const auto& c) { return !(c.first->designHeat > 0); });
        if (unsized > 0) {
            double rated = 0;
            for (const ZonalSystem& s : out_.model.zonal)
                for (std::size_t i = 0; i < s.units.size(); ++i)
                    if (const HvacSystem& u = s.units[i];
                        u.waterLoop && (unitWaterLoop(s, i) == ordinal || unitWaterLoop(s, i) == primaryOrdinal))
                        rated += u.coolingCoil.ratedCapacity * (1.0 + u.coolingCoil.ratedEir);
            double sized = 0;
            for (const auto& [c, eir] : dry)
                sized += c->designHeat > 0 ? c->designHeat : 0.0;
            const double each = std::max(0.0, rated - sized) / double(unsized);
            for (const auto& [c, eir] : dry)
                if (!(c->designHeat > 0)) {
                    c->designHeat = each;
                    c->fanPower = eir * each;
                }
        }
        z.loopDryCooler = d.dryCooler;
        z.moreLoopDryCoolers.clear();
        for (std::size_t k = 1; k < dry.size(); ++k)
            z.moreLoopDryCoolers.push_back(dry[k].first);
    }
    // A SECONDARY loop's own COOLING- and HEATING-SCHEDULE: its water is its
    // primary's, so the primary's cooler (boiler) runs in the hours both
    // loops' schedules allow, and the water floats outside them.
    if (!primary.secondariesJoined) {
        primary.secondariesJoined = true;
        for (auto& [k, secondary] : waterLoops_) {
            if (secondary.primary != primaryOrdinal || !secondary.band)
                continue;
            if (!primary.band) {
                for (std::string& p : primary.bandProblems)
                    problem(std::move(p));
                primary.band = primary.everyHourBand;
                if (!primary.band)
                    break;
            }
            const auto both = [](std::vector<unsigned char>& hours, const std::vector<unsigned char>& own) {
                if (own.empty())
                    return;
                if (hours.empty()) {
                    hours = own;
                    return;
                }
                for (std::size_t h = 0; h < hours.size(); ++h)
                    hours[h] = hours[h] && (h >= own.size() || own[h]);
            };
            both(primary.band->coolerHours, secondary.band->coolerHours);
            both(primary.band->boilerHours, secondary.band->boilerHours);
        }
    }
    // A field beside the loop's cooler (a HEAT-REJECTION on the loop) takes
    // what it can below the loop's DESIGN-COOL-T, the cooler the rest.
    // With COOLING-/HEATING-SCHEDULE the field runs first in its hours and
    // the cooler takes the rest (WaterLoops.h floatFieldLoop).
    if (z.groundLoop.present() && primary.coolerEir)
        z.loopFieldCoolerAbove = primary.coolT;
    if (!primary.band)
        return;
    if (!(primary.band->mass > 0)) {
        double capacity = 0;
        for (const ZonalSystem& s : out_.model.zonal)
            for (std::size_t i = 0; i < s.units.size(); ++i)
                if (s.units[i].waterLoop && primaryOf(unitWaterLoop(s, i)) == primaryOrdinal)
                    capacity += s.units[i].coolingCoil.ratedCapacity;
        primary.band->mass = std::max(capacity, 1000.0) * kLoopWaterPerWatt;
        primary.band->loopHours = z.loopHours;
    }
    z.loopBand = primary.band;
}

void HvacTranslator::groundLoops(const std::vector<WordView>& fields, const std::vector<WordView>& loops,
    const std::vector<WordView>& pumps, bool towersGiven)
{
    namespace G = P::GROUND_LOOP_HX;
    CentralPlant& plant = out_.model.plant;
    for (const WordView& g : fields) {
        const std::string user = "GROUND-LOOP-HX " + name(g);
        const int type = code(g, kPlantValue, G::TYPE);
        if (!typeInDictionary(g, "GROUND-LOOP-HX", G::TYPE,
                {C::GROUND_LOOP_HX_TYPE_VERTICAL_WELL, C::GROUND_LOOP_HX_TYPE_HORIZONTAL, C::GROUND_LOOP_HX_TYPE_POND,
                    C::GROUND_LOOP_HX_TYPE_SURFACE_WATER}))
            continue;
        const int loop = code(g, kPlantValue, G::CIRCULATION_LOOP);
        const int loopType = loop >= 1 && std::size_t(loop) <= loops.size()
            ? code(loops[std::size_t(loop - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE)
            : 0;
        if (loopType != C::LOOP_TYPE_CW && loopType != C::LOOP_TYPE_WLHP) {
            problem("ERROR: " + user +
                ": its CIRCULATION-LOOP must be the condenser water (a CW loop) or the water-loop heat pumps' "
                "(a WLHP loop); this engine runs a ground loop there only.");
            continue;
        }
        GroundLoop* target = &plant.groundLoop;
        if (loopType == C::LOOP_TYPE_WLHP) {
            // The systems of water-loop heat pumps on that loop: the first
            // holds the field, the others take the same (below).
            std::vector<ZonalSystem*> heatPumps;
            for (ZonalSystem& z : out_.model.zonal)
                if (std::ranges::any_of(z.units, [](const HvacSystem& u) { return u.waterLoop; }))
                    heatPumps.push_back(&z);
            if (heatPumps.empty()) {
                problem("ERROR: " + user +
                    ": a ground loop on the WLHP loop needs a system of water-loop heat pumps (HP); the data give "
                    "none.");
                continue;
            }
            target = &heatPumps.front()->groundLoop;
            fieldWaterLoop_ = loop;
        }

        // Beside HEAT-REJECTION units on the condenser water (a hybrid
        // field) the towers take what the field cannot.
        if (towersGiven && target == &plant.groundLoop)
            plant.groundLoopWithTowers = true;
        // A further field on the loop runs in parallel with the first.
        GroundLoop& f = target->present() ? target->parallel.emplace_back() : *target;
        f.name = name(g);
        const auto length = given(g, kPlantValue, G::LENGTH);
        if (!length) {
            problem("ERROR: " + user + ": its LENGTH (of each bore) must be given.");
            continue;
        }
        // A pond's or a lake's coil: LENGTH of pipe in each of NUMBER-OF-BORES coils.
        f.kind = type == C::GROUND_LOOP_HX_TYPE_POND       ? GroundLoopKind::pond
            : type == C::GROUND_LOOP_HX_TYPE_SURFACE_WATER ? GroundLoopKind::surfaceWater
                                                           : GroundLoopKind::bores;
        f.boreLength = *length * kFoot;
        int bores = code(g, kPlantValue, G::NUMBER_OF_BORES);
        if (bores < 1 || bores > 10000) // the data may hold it as a number
            bores = int(std::lround(numberOr(g, kPlantValue, G::NUMBER_OF_BORES, 1.0)));
        f.bores = std::clamp(bores, 1, 10000);
        f.conductivity = numberOr(g, kPlantValue, G::SOIL_CONDUCT, 1.0) * 1.730735; // Btu/h-ft-F to W/(m K)
        f.groundTemperature = celsius(numberOr(g, kPlantValue, G::GROUND_T, 55.0));
        // Its pump moves the condenser water through the field (the WLHP loop's pump moves its own).
        if (const int pump = code(g, kPlantValue, G::HX_PUMP);
            target == &plant.groundLoop && pump >= 1 && std::size_t(pump) <= pumps.size()) {
            const WordView& p = pumps[std::size_t(pump - 1)];
            if (&f != target && !fieldPump_.empty() && fieldPump_ != name(p)) {
                problem("ERROR: " + user + ": its HX-PUMP " + name(p) + " beside " + fieldPump_ +
                    " of the loop's first field; the fields share one pump (give it on one field).");
                continue;
            }
            fieldPump_ = name(p);
            plant.condenserPump.name = name(p);
            if (const auto head = given(p, kPlantValue, P::PUMP::HEAD))
                plant.condenserPump.head = *head * kFoot;
            if (const auto flow = given(p, kPlantValue, P::PUMP::FLOW))
                plant.condenserPump.designFlow = *flow * kGpm;
        }
    }
    // Every system of water-loop heat pumps on the WLHP loop puts its loop's
    // net heat into the field (none to a fluid cooler or the hot water).
    ZonalSystem* first = nullptr;
    for (ZonalSystem& z : out_.model.zonal) {
        if (!std::ranges::any_of(z.units, [](const HvacSystem& u) { return u.waterLoop; }))
            continue;
        if (!first)
            first = &z;
        else if (first->groundLoop.present())
            z.groundLoop = first->groundLoop;
    }
}

void HvacTranslator::chillerLoops(const std::vector<WordView>& chillers, const std::vector<WordView>& loops,
    const std::vector<WordView>& exchangers, std::vector<bool>& exchangerUsed)
{
    namespace CH = P::CHILLER;
    CentralPlant& plant = out_.model.plant;
    const auto towers = records(file_.plant.sections[5]);
    bool recoversToHotWater = false;
    for (const WordView& c : chillers) {
        if (!typeInDictionary(c, "CHILLER", CH::TYPE,
                {C::CHILLER_TYPE_ELEC_OPEN_CENT, C::CHILLER_TYPE_ELEC_OPEN_REC, C::CHILLER_TYPE_ELEC_HERM_CENT,
                    C::CHILLER_TYPE_ELEC_HERM_REC, C::CHILLER_TYPE_ELEC_SCREW, C::CHILLER_TYPE_ELEC_HTREC,
                    C::CHILLER_TYPE_HEAT_PUMP, C::CHILLER_TYPE_ABSOR_1, C::CHILLER_TYPE_ABSOR_2,
                    C::CHILLER_TYPE_GAS_ABSOR, C::CHILLER_TYPE_ENGINE, C::CHILLER_TYPE_LOOP_TO_LOOP_HP,
                    C::CHILLER_TYPE_WATER_ECONOMIZER}))
            continue;
        const int type = code(c, kPlantValue, CH::TYPE);
        if (type == C::CHILLER_TYPE_WATER_ECONOMIZER) {
            economiserLoops_.push_back(code(c, kPlantValue, CH::CHW_LOOP));
            // The plate exchanger between the tower's water and the chilled
            // water: the first HEAT-EXCHANGER no tower uses gives its data.
            // A further economiser is piped in parallel with the first on the
            // chilled water, the flow shared by capacity: the pair is one
            // exchanger of their summed capacity (left to sizing when either
            // is) and their capacity-weighted effectiveness and approach.
            const bool further = !plant.economiser.name.empty();
            WaterEconomiser added;
            WaterEconomiser& e = further ? added : plant.economiser;
            e.name = name(c);
            e.capacity = given(c, kPlantValue, CH::CAPACITY).value_or(0) * kMegaBtuPerHour;
            e.approach = 3.0 / constants::kFahrenheitPerKelvin;
            for (std::size_t k = 0; k < exchangers.size(); ++k) {
                const WordView& hx = exchangers[k];
                const bool towerUses = std::ranges::any_of(towers, [&](const WordView& t) {
                    return code(t, kPlantValue, P::HEAT_REJECTION::CW_HX) == int(k + 1) ||
                        code(t, kPlantValue, P::HEAT_REJECTION::DRY_HX) == int(k + 1);
                });
                if (towerUses || exchangerUsed[k])
                    continue;
                exchangerUsed[k] = true;
                e.effectiveness =
                    std::clamp(numberOr(hx, kPlantValue, P::HEAT_EXCHANGER::EFFECTIVENESS, 0.8), 0.0, 1.0);
                e.approach =
                    numberOr(hx, kPlantValue, P::HEAT_EXCHANGER::HX_APPROACH, 3.0) / constants::kFahrenheitPerKelvin;
                if (!(e.capacity > 0))
                    e.capacity = given(hx, kPlantValue, P::HEAT_EXCHANGER::CAPACITY).value_or(0) * kMegaBtuPerHour;
                break;
            }
            economisers_.push_back(further ? added : plant.economiser);
            if (further)
                pipeInParallel(plant.economiser, added);
            continue;
        }
        Chiller ch = chillerOf(c);
        const int htrec = code(c, kPlantValue, CH::HTREC_LOOP), hw = code(c, kPlantValue, CH::HW_LOOP);
        const int heatLoop = htrec != 0 ? htrec : hw;
        if (heatLoop != 0) {
            const ChillerKind kind = chillerKind(type);
            ch.recovery = kind.recovery;
            ch.heatPump = kind.heatPump;
            if (heatLoop < 1 || std::size_t(heatLoop) > loops.size()) {
                problem(
                    "ERROR: CHILLER " + ch.name + ": its HTREC-LOOP or HW-LOOP names no CIRCULATION-LOOP of the data.");
                continue;
            }
            const int loopType = code(loops[std::size_t(heatLoop - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE);
            if (ch.recovery != HeatRecovery::none && loopType != C::LOOP_TYPE_HTREC) {
                if (loopType != C::LOOP_TYPE_HW && loopType != C::LOOP_TYPE_PIPE2_HEAT &&
                    loopType != C::LOOP_TYPE_PIPE2) {
                    problem("ERROR: CHILLER " + ch.name +
                        ": its heat goes to a loop that is not a hot-water or heat-recovery loop (HW, PIPE2, HTREC).");
                    continue;
                }
                recoversToHotWater = true;
                ch.recoversToHotWater = true;
            }
        }
        if (type == C::CHILLER_TYPE_LOOP_TO_LOOP_HP) {
            const int cold = code(c, kPlantValue, CH::CHW_LOOP);
            const int coldType = cold >= 1 && std::size_t(cold) <= loops.size()
                ? code(loops[std::size_t(cold - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE)
                : C::LOOP_TYPE_CHW;
            ch.chills = chilledLoopType(coldType);
            if (!ch.chills && !ch.heatPump) {
                problem("ERROR: CHILLER " + ch.name +
                    ": a LOOP-TO-LOOP-HP that neither chills the chilled water nor heats a HW-LOOP does nothing "
                    "this engine simulates.");
                continue;
            }
        }
        plant.chillers.push_back(std::move(ch));
        chillerLoops_.push_back(code(c, kPlantValue, CH::CHW_LOOP));
        chillerCondenserLoops_.push_back(code(c, kPlantValue, CH::CW_LOOP));
        chillerHeatLoops_.push_back(heatLoop);
    }
    // The recovering chillers heat the heat-recovery loop's water, or else the
    // hot-water loop's return; each set on its own loop's hours.
    if (recoveryLoopReset_) {
        plant.heatRecoveryReset = *recoveryLoopReset_;
        plant.heatRecoveryDeltaT = recoveryLoopDeltaT_;
        plant.heatRecoveryOperation = recoveryOperation_;
    }
    if (recoversToHotWater) {
        plant.hotWaterRecoveryReset = hotWaterReset_;
        plant.hotWaterRecoveryDeltaT = hotWaterDeltaT_;
        if (!recoveryLoopReset_) { // as the recovery water, for the plant reports
            plant.heatRecoveryReset = hotWaterReset_;
            plant.heatRecoveryDeltaT = hotWaterDeltaT_;
        }
    }
}

// The domestic water heaters of the data, with their type's defaults, each
// serving its share of the spaces' hot-water sources (the hot water they
// draw, hour by hour, as the loads part took it): an equal share while any
// capacity is left to the simulation, else in proportion to the capacities.
// A capacity left to the simulation is the sizing ratio times the heater's
// share of the peak hour's draw plus its tank's loss at the year's coldest
// surroundings. A storage heater's TANK-UA left unset is 0.16 Btu/h-F per
// gallon of its TANK-VOLUME (50 gallons when unset); an instantaneous one
// has no tank.
void HvacTranslator::waterHeaters(const std::vector<WordView>& heaters)
{
    namespace D = P::DW_HEATER;
    std::vector<double> demand(kHoursPerYear, 0.0);
    for (std::size_t h = 0; h < std::min<std::size_t>(loads_.gainElectricity.size(), kHoursPerYear); ++h)
        demand[h] = loads_.gainElectricity[h].hotWater;
    for (std::size_t h = 0; h < std::min<std::size_t>(processHotWater_.size(), kHoursPerYear); ++h)
        demand[h] += processHotWater_[h];
    const double peak = *std::ranges::max_element(demand);
    if (heaters.empty()) {
        if (peak > 0)
            problem("ERROR: the spaces' HOT-WATER sources or the DOM-HOT-WATER PROCESS-LOADs draw domestic hot "
                    "water, but no DW-HEATER heats it.");
        for (const auto* users : {&domesticUsers_, &gasHydronicUsers_})
            if (!users->empty())
                problem("ERROR: PLANT: the heat that " + users->front() + " needs a DW-HEATER to heat it.");
        return;
    }
    std::vector<DomesticWaterHeater>& out = out_.model.waterHeaters;
    bool allSized = true;
    for (const WordView& v : heaters) {
        DomesticWaterHeater w;
        w.name = name(v);
        const std::string user = "DW-HEATER " + w.name;
        const int type = code(v, kPlantValue, D::TYPE);
        if (const auto kind = lookupCode(kWaterHeaterKinds, type))
            w.kind = *kind;
        else {
            problem("ERROR: " + user + ": its TYPE (code " + std::to_string(type) +
                ") is not one of the list (ELEC, GAS, HEAT-PUMP, ELEC-STORAGE, GAS-STORAGE).");
            continue;
        }
        if (const int curve = code(v, kPlantValue, D::HIR_FPLR); curve != 0) {
            // The CURVE-FIT of that ordinal among the systems data's curve fits.
            const auto fits = systemsPresent(file_)
                ? records(file_.systems.sections[stdfile::kCurveFits], stdfile::curvefit::kWords)
                : std::vector<WordView>{};
            const int type = curve >= 1 && std::size_t(curve) <= fits.size()
                ? fits[std::size_t(curve - 1)].i(stdfile::curvefit::Type)
                : 0;
            if (type < 1 || type > stdfile::curvefit::kLastType) {
                problem("ERROR: " + user + ": its HIR-FPLR names no CURVE-FIT of the data with a TYPE.");
                continue;
            }
            const WordView& f = fits[std::size_t(curve - 1)];
            w.hirPlr.name = user + " HIR-FPLR";
            w.hirPlr.type = type;
            for (int k = 0; k < 6; ++k)
                w.hirPlr.c[std::size_t(k)] = f.r(stdfile::curvefit::Coefficients, k);
            for (auto [limit, field] : {std::pair{&w.hirPlr.outputMin, stdfile::curvefit::OutputMin},
                     std::pair{&w.hirPlr.outputMax, stdfile::curvefit::OutputMax}})
                if (const double x = f.r(field); x != 0 && x > -998)
                    *limit = x;
            w.hirPlrGiven = true;
        }
        // Its pump: DHW-PUMP, else the DHW loop's; sized on the capacity
        // heating the water through the loop's 70 F (38.9 K) rise.
        if (const int pump = code(v, kPlantValue, D::DHW_PUMP); pump != 0) {
            const auto pumps = records(file_.plant.sections[0]);
            if (pump < 1 || std::size_t(pump) > pumps.size()) {
                problem("ERROR: " + user + ": its DHW-PUMP names no PUMP of the data.");
                continue;
            }
            const WordView& p = pumps[std::size_t(pump - 1)];
            w.pump.name = name(p);
            w.pump.head = given(p, kPlantValue, P::PUMP::HEAD).value_or(60.0) * kFoot;
            if (const auto eff = given(p, kPlantValue, P::PUMP::MOTOR_EFF))
                w.pump.motorEfficiency = std::min(*eff, 1.0);
            w.pump.designFlow = given(p, kPlantValue, P::PUMP::FLOW).value_or(0) * kGpm;
            pumpControlOf(p, w.pump); // a code not of the list leaves it at one speed
        } else if (domesticWaterPump_) {
            w.pump = *domesticWaterPump_;
            if (!(w.pump.head > 0))
                w.pump.head = 60.0 * kFoot;
        }
        if (w.pump.head > 0)
            w.pump.head += domesticSecondaryHead_; // the secondary loop's pump in series
        w.recirculates = domesticRecirculation_;
        w.operation = domesticOperation_;
        const bool fuel = burnsFuel(w.kind);
        const bool storage = w.kind == WaterHeaterKind::electricStorage || w.kind == WaterHeaterKind::gasStorage;
        if (fuel)
            w.heatInputRatio = given(v, kPlantValue, D::HEAT_INPUT_RATIO).value_or(1.25);
        const double eirDefault = fuel ? 0.0 : w.kind == WaterHeaterKind::heatPump ? 0.4 : 1.0;
        w.electricInputRatio = std::max(0.0, numberOr(v, kPlantValue, D::ELEC_INPUT_RATIO, eirDefault));
        if (!fuel && !(w.electricInputRatio > 0))
            w.electricInputRatio = eirDefault;
        if (const auto ua = number(v, kPlantValue, D::TANK_UA); ua && *ua >= 0)
            w.tankUA = *ua * kBtuPerHourFahrenheit;
        else if (storage)
            w.tankUA = 0.16 * given(v, kPlantValue, D::TANK_VOLUME).value_or(50.0) * kBtuPerHourFahrenheit;
        w.supplyTemperature = celsius(numberOr(v, kPlantValue, D::AQUASTAT_SETPT_T, 140.0));
        if (code(v, kPlantValue, D::LOCATION) == C::DW_HEATER_LOCATION_ZONE) {
            const int zone = code(v, kPlantValue, D::ZONE_NAME);
            const int space = zone > 0 ? zoneSpaceOrdinal(file_, std::size_t(zone - 1), building_.spaces) : 0;
            if (space < 1 || std::size_t(space) > loads_.spaces.size()) {
                problem("ERROR: " + user + ": LOCATION = ZONE names no ZONE whose space the loads part took.");
                continue;
            }
            w.ambientTemperature = loads_.spaces[std::size_t(space - 1)].airTemperature.toVector();
            w.zoneSpace = std::size_t(space - 1);
            w.ambientTemperature.resize(kHoursPerYear, w.roomTemperature);
        } else {
            w.ambientTemperature.assign(kHoursPerYear, w.roomTemperature);
            for (std::size_t h = 0; h < std::min(weather_.hours.size(), w.ambientTemperature.size()); ++h)
                w.ambientTemperature[h] = weather_.hours[h].dryBulb;
        }
        if (const auto q = given(v, kPlantValue, D::CAPACITY))
            w.capacity = *q * kMegaBtuPerHour;
        else
            allSized = false;
        out.push_back(std::move(w));
    }
    if (out.empty())
        return;
    if (!gasHydronicUsers_.empty() && std::ranges::none_of(out, [](const auto& w) { return burnsFuel(w.kind); }))
        problem(
            "ERROR: PLANT: the heat that " + gasHydronicUsers_.front() + " needs a gas DW-HEATER (GAS, GAS-STORAGE).");
    for (DomesticWaterHeater& w : out)
        if (!(w.capacity > 0)) {
            const double coldest = *std::ranges::min_element(w.ambientTemperature);
            const double loss = w.tankUA * std::max(0.0, w.supplyTemperature - coldest);
            w.capacity = kSizingRatio * ((peak + domesticCoils_) / double(out.size()) + loss);
            if (!(w.capacity > 0))
                w.capacity = 1.0; // nothing drawn and no tank: a heater that never runs
        }
    for (DomesticWaterHeater& w : out)
        if (!w.pump.name.empty() && !(w.pump.designFlow > 0))
            w.pump.designFlow = w.capacity / (kWaterRhoCp * 38.9);
    double total = 0;
    for (const DomesticWaterHeater& w : out)
        total += w.capacity;
    for (DomesticWaterHeater& w : out) {
        const double share = allSized ? w.capacity / total : 1.0 / double(out.size());
        w.coilShare = domesticCoils_ > 0 ? share : 0.0;
        w.demand.resize(kHoursPerYear);
        for (std::size_t h = 0; h < kHoursPerYear; ++h)
            w.demand[h] = demand[h] * share;
    }
}

namespace {

// Shares out a demand among the machines whose capacity the data leave to
// the simulation (what the given ones do not cover, with the sizing margin);
// the machines' total capacity.
template <class Machine> double sizeMachines(std::vector<Machine>& machines, double Machine::*capacity, double demand)
{
    double given = 0;
    std::size_t unsized = 0;
    for (const Machine& m : machines) {
        given += m.*capacity > 0 ? m.*capacity : 0;
        unsized += m.*capacity > 0 ? 0 : 1;
    }
    double total = 0;
    for (Machine& m : machines) {
        if (!(m.*capacity > 0))
            m.*capacity = kSizingRatio * std::max(0.0, demand - given) / double(unsized);
        total += m.*capacity;
    }
    return total;
}

} // namespace

// Sizes the plant machines left to the simulation on the coils' capacities;
// `towerEir` is the tower's fan power per unit of heat rejected.
void sizePlant(CentralPlant& plant, double chilledWaterCoils, double hotWaterCoils, double towerEir)
{
    // Heat pumps that only heat are sized on the hot-water coils and go last.
    std::vector<Chiller> heatersOnly;
    for (auto it = plant.chillers.begin(); it != plant.chillers.end();)
        if (it->chills) {
            ++it;
        } else {
            heatersOnly.push_back(std::move(*it));
            it = plant.chillers.erase(it);
        }
    const double chillerCapacity = sizeMachines(plant.chillers, &Chiller::referenceCapacity, chilledWaterCoils);
    for (Chiller& c : heatersOnly) {
        if (!(c.referenceCapacity > 0))
            c.referenceCapacity =
                kSizingRatio * hotWaterCoils / double(heatersOnly.size()) / (1.0 + 1.0 / std::max(c.referenceCop, 0.1));
        plant.chillers.push_back(std::move(c));
    }
    double heatRejected = 0, absorberHeat = plant.otherAbsorberDesign;
    for (const Chiller& c : plant.chillers) {
        heatRejected += c.chills ? designCondenserHeat(c) : 0.0;
        // Absorbers heated by another plant's boilers ask none of this one's.
        if (c.drive == ChillerDrive::hotWaterAbsorption && !heatedElsewhere(plant, c))
            absorberHeat += c.referenceCapacity * c.heatInputRatio;
    }
    if (plant.economiser.present() || !plant.economiser.name.empty()) {
        // The economiser sized as the chillers; its exchanger on the chilled
        // water's design flow (5.6 K, 10 F).
        if (!plant.economiser.present())
            plant.economiser.capacity = plant.chillers.empty() ? kSizingRatio * chilledWaterCoils : chillerCapacity;
        plant.economiser.chilledWaterFlow = std::max(chillerCapacity, plant.economiser.capacity) / (kWaterRhoCp * 5.56);
        heatRejected = std::max(heatRejected, plant.economiser.capacity);
    }
    heatRejected += plant.otherCondenserDesign;
    if (!plant.chillers.empty() || plant.economiser.present() || plant.otherCondenserDesign > 0) {
        // Units left to the simulation share what the given ones do not reject.
        double givenHeat = 0;
        std::size_t unsized = plant.tower.designHeat > 0 ? 0 : 1;
        for (const CoolingTower& t : plant.moreTowers) {
            givenHeat += t.designHeat > 0 ? t.designHeat : 0;
            unsized += t.designHeat > 0 ? 0 : 1;
        }
        givenHeat += plant.tower.designHeat > 0 ? plant.tower.designHeat : 0;
        const double share = unsized > 0 ? std::max(heatRejected - givenHeat, 0.0) / double(unsized) : 0.0;
        const double each = share > 0 ? share : heatRejected / double(1 + plant.moreTowers.size());
        if (!(plant.tower.designHeat > 0))
            plant.tower.designHeat = plant.moreTowers.empty() ? heatRejected : each;
        for (CoolingTower& t : plant.moreTowers)
            if (!(t.designHeat > 0))
                t.designHeat = each;
        plant.tower.fanPower = towerEir * plant.tower.designHeat;
        if (plant.tower.name.empty())
            plant.tower.name = "cooling tower";
    }
    const double boilerCapacity = sizeMachines(plant.boilers, &Boiler::capacity, hotWaterCoils + absorberHeat);
    // Every loop in use has its pump (the usual heads: chilled water 75 ft,
    // condenser water 60 ft, hot water 60 ft of water), sized on the loops'
    // design temperature differences: chilled and condenser water 5.6 K
    // (10 F), hot water 11.1 K (20 F).
    const auto pumpOf = [](Pump& p, const char* what, double headFeet) {
        if (p.name.empty())
            p.name = what;
        if (!(p.head > 0))
            p.head = headFeet * kFoot;
    };
    if (!plant.chillers.empty() || plant.economiser.present()) {
        pumpOf(plant.chilledWaterPump, "chilled-water pump", 75.0);
        pumpOf(plant.condenserPump, "condenser-water pump", 60.0);
    } else if (plant.otherCondenserDesign > 0)
        pumpOf(plant.condenserPump, "condenser-water pump", 60.0);
    // A secondary loop's pump or a heat-recovery loop's, with the data's
    // pump: sized on its primary's flow or on the recovering chillers' heat.
    double recoverable = plant.otherRecoveryDesign;
    for (const Chiller& c : plant.chillers)
        if (c.recovery != HeatRecovery::none)
            recoverable += designCondenserHeat(c);
    if (!plant.chilledWaterSecondaryPump.name.empty()) {
        pumpOf(plant.chilledWaterSecondaryPump, "", 75.0);
        if (!(plant.chilledWaterSecondaryPump.designFlow > 0))
            plant.chilledWaterSecondaryPump.designFlow = chillerCapacity / (kWaterRhoCp * 5.56);
    }
    if (!plant.hotWaterSecondaryPump.name.empty()) {
        pumpOf(plant.hotWaterSecondaryPump, "", 60.0);
        if (!(plant.hotWaterSecondaryPump.designFlow > 0))
            plant.hotWaterSecondaryPump.designFlow = boilerCapacity / (kWaterRhoCp * 11.1);
    }
    if (!plant.heatRecoveryPump.name.empty()) {
        pumpOf(plant.heatRecoveryPump, "", 60.0);
        if (!(plant.heatRecoveryPump.designFlow > 0))
            plant.heatRecoveryPump.designFlow = recoverable / (kWaterRhoCp * 5.56);
        if (!(plant.heatRecoveryPump.designFlow > 0))
            plant.heatRecoveryPump = Pump{}; // nothing recovers: the loop does not run
    }
    // Steam mains return their condensate by gravity: a plant of steam
    // boilers only has no hot-water pump unless the data give one.
    const bool steamOnly =
        !plant.boilers.empty() && std::ranges::all_of(plant.boilers, [](const Boiler& b) { return b.steam(); });
    if (!plant.boilers.empty() && !(steamOnly && plant.hotWaterPump.name.empty()))
        pumpOf(plant.hotWaterPump, "hot-water pump", 60.0);
    if (plant.chilledWaterPump.designFlow <= 0 && !plant.chilledWaterPump.name.empty())
        plant.chilledWaterPump.designFlow = chillerCapacity / (kWaterRhoCp * 5.56);
    if (plant.condenserPump.designFlow <= 0 && !plant.condenserPump.name.empty())
        plant.condenserPump.designFlow = heatRejected / (kWaterRhoCp * 5.56);
    if (plant.hotWaterPump.designFlow <= 0 && !plant.hotWaterPump.name.empty())
        plant.hotWaterPump.designFlow = boilerCapacity / (kWaterRhoCp * 11.1);
}

// Steam or chilled water bought from a utility: a STEAM-METER or CHW-METER
// that names a CIRCULATION-LOOP serves that loop's side of the plant (what
// its machines leave). A steam meter serves a HW or STEAM loop, a chilled-
// water meter a CHW loop; one meter of each.
void HvacTranslator::purchasedLoops()
{
    const auto& ps = file_.plant.sections;
    if (!file_.plant.present || ps.size() < 18)
        return;
    enum { kLoops = 1, kSteam = 14, kChw = 15 };
    const auto loops = records(ps[kLoops]);
    // Each meter serves the plant of its loop (a further primary loop's own,
    // else the central plant); one meter of a kind a plant.
    for (const bool steam : {true, false}) {
        const char* command = steam ? "STEAM-METER" : "CHW-METER";
        const auto meters = records(ps[std::size_t(steam ? kSteam : kChw)]);
        std::vector<const CentralPlant*> served;
        for (const WordView& v : meters) {
            const int loop = code(v, kPlantValue, P::STEAM_METER::CIRCULATION_LOOP);
            if (loop == 0)
                continue;
            const std::string user = std::string(command) + " " + name(v);
            if (loop < 0 || std::size_t(loop) > loops.size()) {
                problem("ERROR: " + user + ": its CIRCULATION-LOOP is not a loop of the plant.");
                continue;
            }
            const WordView& l = loops[std::size_t(loop - 1)];
            const int type = code(l, kPlantValue, P::CIRCULATION_LOOP::TYPE);
            const bool fits =
                steam ? (type == C::LOOP_TYPE_HW || type == C::LOOP_TYPE_STEAM) : type == C::LOOP_TYPE_CHW;
            if (!fits) {
                problem("ERROR: " + user + ": its CIRCULATION-LOOP " + name(l) + " is not a " +
                    (steam ? "HW or STEAM" : "CHW") + " loop; this engine buys " +
                    (steam ? "steam for heating" : "chilled water for cooling") + " only.");
                continue;
            }
            LoopPlant* own = loopPlantOf(primaryLoop(loop));
            CentralPlant& plant = own ? own->plant : out_.model.plant;
            if (std::ranges::find(served, &plant) != served.end()) {
                // A meter has no capacity, share or order of its own (only its
                // loop and multiplier): nothing says how two would divide the
                // loop's purchase, so the run does not guess.
                problem("ERROR: " + user + ": a second " + command + " serving the loop " +
                    (own ? own->loop : name(l)) + "; this engine takes one a loop (a " + command +
                    " has no capacity or share to divide the loop's purchase by): leave CIRCULATION-LOOP out of all "
                    "but one, or give the other its own loop.");
                continue;
            }
            served.push_back(&plant);
            const double multiplier = numberOr(v, kPlantValue, P::STEAM_METER::METER_MULTIPLIER, 1.0);
            (steam ? plant.purchasedHeating : plant.purchasedCooling) = true;
            (steam ? plant.purchasedHeatingMultiplier : plant.purchasedCoolingMultiplier) = std::max(0.0, multiplier);
            out_.notes.push_back(user + ": the load of loop " + name(l) + " its machines leave is bought from it.");
        }
    }
}

} // namespace zefsim::engine::hvacread
