// The ECONOMICS records and the meters they price: utility rates with their
// block charges and ratchets, component costs, the ELEC- and FUEL-METERs
// with their own loads, and the fuel each machine burns.
#include "StdHvacRead.h"

namespace zefsim::engine::hvacread {

namespace {

// The economics data's schedule of a 1-based ordinal over the year: a week
// (day kinds Sunday..Saturday and holiday) for each of its THRU ranges, in
// force through the range's date; none, with `why` set, when it is missing
// or its dates do not run forward through the year.
std::optional<RateSchedule> yearSchedule(const Section& days, const Section& schedules, int ordinal, std::string& why)
{
    const stdfile::ScheduleData data = stdfile::splitSchedules(schedules);
    std::size_t range = 0;
    for (std::size_t k = 0; k < data.headers.size(); ++k) {
        const int n = data.headers[k].i(stdfile::scheduleheader::Ranges);
        if (int(k) + 1 != ordinal) {
            range += std::size_t(std::max(n, 0));
            continue;
        }
        const std::string nm = data.headers[k].text(stdfile::scheduleheader::Name);
        RateSchedule year;
        int previous = 0;
        for (int r = 0; r < n; ++r, ++range) {
            if (range >= data.ranges.size()) {
                why = "SCHEDULE " + nm + ": its THRU ranges are missing from the data";
                return std::nullopt;
            }
            const WordView& rr = data.ranges[range];
            Schedule s;
            for (int kind = 0; kind < 8; ++kind) {
                const int at = rr.i(stdfile::schedulerange::DayOffsets, kind);
                if (at < 0 || std::size_t(at) + 24 > days.data.size()) {
                    why = "SCHEDULE " + nm + ": a day schedule is missing from the data";
                    return std::nullopt;
                }
                for (int h = 0; h < 24; ++h)
                    s.days[std::size_t(kind)][std::size_t(h)] = std::bit_cast<float>(days.data[std::size_t(at + h)]);
            }
            // THRU month and day; the last range runs to the year's end.
            const int month = rr.i(stdfile::schedulerange::Month), day = rr.i(stdfile::schedulerange::Day);
            int last = 365;
            if (r + 1 < n) {
                if (month < 1 || month > 12 || day < 1 || day > talvane::common::calendar::kMonthDays[month - 1]) {
                    why = "SCHEDULE " + nm + ": THRU range " + std::to_string(r + 1) + " has no valid date";
                    return std::nullopt;
                }
                last = day;
                for (int m = 0; m + 1 < month; ++m)
                    last += talvane::common::calendar::kMonthDays[m];
            }
            if (last <= previous) {
                why = "SCHEDULE " + nm + ": its THRU dates do not run forward through the year";
                return std::nullopt;
            }
            year.weeks.push_back({last, s});
            previous = last;
        }
        if (n < 1)
            why = "SCHEDULE " + nm + " has no THRU range";
        return n < 1 ? std::nullopt : std::optional<RateSchedule>(std::move(year));
    }
    why = "schedule " + std::to_string(ordinal) + " is not in the data";
    return std::nullopt;
}

std::optional<RateSchedule> economicsSchedule(const stdfile::EconomicsData& e, int ordinal, std::string& why)
{
    if (e.schedules.size() < 2) {
        why = "the economics data hold no schedules";
        return std::nullopt;
    }
    return yearSchedule(e.schedules[0], e.schedules[1], ordinal, why);
}

} // namespace

void HvacTranslator::rates()
{
    const stdfile::EconomicsData& e = file_.economics;
    if (!e.present || e.blocks.size() < 3)
        return;
    const auto ratchets = records(e.blocks[0]);
    const auto charges = records(e.blocks[1]);
    const int stride = e.header.view.i(stdfile::economicsheader::Stride) > 0
        ? e.header.view.i(stdfile::economicsheader::Stride)
        : stdfile::economicsheader::kBlockChargeStride;
    namespace UR = P::UTILITY_RATE;
    namespace BC = P::BLOCK_CHARGE;
    namespace RA = P::RATCHET;
    // A rate the data do not price is left out with a line naming why; the
    // energy results stand.
    bool fault = false;
    const auto unpriced = [&](std::string line) {
        fault = true;
        out_.unpricedRates.push_back(std::move(line));
    };
    auto ratchetOf = [&](int ordinal, const std::string& user) -> std::optional<Ratchet> {
        if (ordinal < 1 || std::size_t(ordinal) > ratchets.size()) {
            unpriced("ERROR: " + user + " names RATCHET " + std::to_string(ordinal) + ", which the data do not hold.");
            return std::nullopt;
        }
        const WordView& v = ratchets[std::size_t(ordinal - 1)];
        Ratchet r;
        r.name = name(v);
        if (const int sch = code(v, kEconomicsValue, RA::RATCHET_SCH); sch != 0) {
            std::string why;
            r.schedule = economicsSchedule(e, sch, why);
            if (!r.schedule) {
                unpriced("ERROR: RATCHET " + r.name + " RATCHET-SCH: " + why + ".");
                return std::nullopt;
            }
        }
        r.flag = numberOr(v, kEconomicsValue, RA::SCH_FLAG, 1.0);
        r.fraction = numberOr(v, kEconomicsValue, RA::FRACTION, 0.8);
        r.months = int(std::lround(numberOr(v, kEconomicsValue, RA::MONTHS, 12.0)));
        r.cost = numberOr(v, kEconomicsValue, RA::RATCHET_COST, 0.0);
        return r;
    };
    for (const WordView& v : records(e.blocks[2])) {
        fault = false;
        RateOnMeter rm;
        UtilityRate& r = rm.rate;
        r.name = name(v);
        const std::string user = "UTILITY-RATE " + r.name;
        r.type = code(v, kEconomicsValue, UR::TYPE);
        if (r.type == C::UTILITY_TYPE_ELECTRICITY)
            rm.fuel = Fuel::electricity;
        else if (r.type == C::UTILITY_TYPE_ELEC_BUYBACK)
            rm.buyback = true; // on the electricity exported
        else if (const auto f = fuelOfUtilityType(r.type))
            rm.fuel = *f;
        else if (r.type == C::UTILITY_TYPE_STEAM)
            rm.district = DistrictUtility::steam;
        else if (r.type == C::UTILITY_TYPE_CHILLED_WATER)
            rm.district = DistrictUtility::chilledWater;
        else if (r.type == C::UTILITY_TYPE_OTHER_FUEL) {
            // No FUEL-METER is of OTHER-FUEL: the rate prices the FUEL-METERS
            // it names (read below), whatever their fuel.
            rm.fuel = Fuel::naturalGas;
            rm.otherFuel = true;
        } else if (r.type == C::UTILITY_TYPE_ELEC_STANDBY) {
            rm.standby = true; // on its meters' generators (EconomicsReports.h)
        } else {
            unpriced("ERROR: " + user + ": its TYPE (code " + std::to_string(r.type) +
                ") prices a meter this engine does not keep (ELECTRICITY, NATURAL-GAS, LPG, FUEL-OIL, DIESEL-OIL, "
                "COAL, METHANOL, OTHER-FUEL, STEAM, CHILLED-WATER, ELEC-BUYBACK and ELEC-STANDBY only).");
            continue;
        }
        for (int m = 0; m < 12; ++m) {
            r.monthCharges[std::size_t(m)] = std::max(0.0, numberOr(v, kEconomicsValue, UR::MONTH_CHGS + m, 0.0));
            r.minimumMonthlyCharges[std::size_t(m)] =
                std::max(0.0, numberOr(v, kEconomicsValue, UR::MIN_MON_RATE_CHG + m, 0.0));
        }
        r.useMinimumCharge = code(v, kEconomicsValue, UR::USE_MIN_CHG) == C::YES_NO_YES;
        r.energyCharge = std::max(0.0, numberOr(v, kEconomicsValue, UR::ENERGY_CHG, 0.0));
        r.demandCharge = std::max(0.0, numberOr(v, kEconomicsValue, UR::DEMAND_CHG, 0.0));
        r.taxRate = std::max(0.0, numberOr(v, kEconomicsValue, UR::TAX_RATE, 0.0));
        r.surcharge = std::max(0.0, numberOr(v, kEconomicsValue, UR::SURCHARGE, 0.0));
        {
            // The meters it prices: ELEC-METER ordinals are the first meters
            // of the run's tree, FUEL-METER ordinals follow them.
            constexpr int kMeterList = 25;
            const bool electric = rm.fuel == Fuel::electricity && !rm.otherFuel; // buyback and standby too
            const int first = electric ? UR::ELEC_METERS : UR::FUEL_METERS;
            const auto& ps = file_.plant.sections;
            const std::size_t elecMeters = ps.size() > 12 ? records(ps[12]).size() : 0;
            for (int k = first; k < first + kMeterList; ++k) {
                const int o = code(v, kEconomicsValue, k);
                if (o <= 0)
                    break;
                rm.meters.push_back(int(electric ? 0 : elecMeters) + o - 1);
            }
            if (rm.otherFuel && rm.meters.empty())
                unpriced("ERROR: " + user +
                    ": its TYPE OTHER-FUEL prices the FUEL-METERS it names (no FUEL-METER is of OTHER-FUEL), and it "
                    "names none.");
        }
        if (code(v, kEconomicsValue, UR::RATE_LIMITATION) == C::YES_NO_YES)
            unpriced("ERROR: " + user + ": RATE-LIMITATION YES is not priced by this engine (the data give no limit).");
        // The rate's ratchets in its two lists (RATCHETS, RATCHETS-2) and its
        // block charges: each list of references ends at its first unset entry.
        constexpr int kRatchetList = 15, kBlockChargeList = 20;
        for (const int first : {UR::RATCHETS, UR::RATCHETS_2})
            for (int k = first; k < first + kRatchetList; ++k) {
                const int o = code(v, kEconomicsValue, k);
                if (o <= 0)
                    break;
                if (auto ra = ratchetOf(o, user))
                    r.ratchets.push_back(std::move(*ra));
            }
        for (int k = UR::BLOCK_CHARGES; k < UR::BLOCK_CHARGES + kBlockChargeList; ++k) {
            const int o = code(v, kEconomicsValue, k);
            if (o <= 0)
                break;
            if (std::size_t(o) > charges.size()) {
                unpriced(
                    "ERROR: " + user + " names BLOCK-CHARGE " + std::to_string(o) + ", which the data do not hold.");
                continue;
            }
            const WordView& b = charges[std::size_t(o - 1)];
            BlockCharge bc;
            bc.name = name(b);
            if (const int sch = code(b, kEconomicsValue, BC::BLOCK_SCH); sch != 0) {
                std::string why;
                bc.schedule = economicsSchedule(e, sch, why);
                if (!bc.schedule) {
                    unpriced("ERROR: BLOCK-CHARGE " + bc.name + " BLOCK-SCH: " + why + ".");
                    continue;
                }
            }
            bc.flag = numberOr(b, kEconomicsValue, BC::SCH_FLAG, 1.0);
            bc.seasonLinked = code(b, kEconomicsValue, BC::TOU_SEASON_LINK) > 0 ||
                code(b, kEconomicsValue, BC::TOU_SEASON_LINK + 1) > 0;
            bc.cumulative = code(b, kEconomicsValue, BC::BLOCKS_ARE) == C::BLOCKS_ARE_CUMULATIVE;
            for (int k2 = BC::RATCHETS; k2 < BC::TOU_SEASON_LINK; ++k2)
                if (const int ro = code(b, kEconomicsValue, k2); ro > 0)
                    if (auto ra = ratchetOf(ro, "BLOCK-CHARGE " + bc.name)) {
                        bc.ratchets.push_back(r.ratchets.size());
                        ra->cost = 0; // sets this charge's billing demand; its cost is the rate's
                        r.ratchets.push_back(std::move(*ra));
                    }
            for (int run = 0; run < 5; ++run) {
                // A run that starts past the record's end (a damaged stride)
                // holds nothing, as the runs after it.
                const std::int64_t runAt = BC::BLOCK1_TYPE + std::int64_t(run) * stride;
                if (runAt + kEconomicsValue > std::int64_t(b.words().size()))
                    break;
                const int typeAt = int(runAt);
                const int t = code(b, kEconomicsValue, typeAt);
                BlockRun br;
                for (int s = 0; s < 10; ++s) {
                    const auto size = given(b, kEconomicsValue, typeAt + 1 + s);
                    if (!size)
                        break;
                    br.sizes.push_back(*size);
                    br.costs.push_back(numberOr(b, kEconomicsValue, typeAt + 11 + s, 0.0));
                    br.limits.push_back(numberOr(b, kEconomicsValue, typeAt + 21 + s, 0.0));
                }
                if (br.sizes.empty())
                    continue;
                br.type = t == C::BLOCK_TYPE_DEMAND      ? BlockType::demand
                    : t == C::BLOCK_TYPE_KWH_KW          ? BlockType::kwhPerKw
                    : t == C::BLOCK_TYPE_KWH_KW_LIMITSUM ? BlockType::kwhPerKwLimitSum
                                                         : BlockType::energy;
                bc.runs.push_back(std::move(br));
            }
            r.blockCharges.push_back(std::move(bc));
        }
        if (fault)
            out_.unpricedRates.push_back("ERROR: " + user + " is not priced: its cost is not reported.");
        else
            out_.rates.push_back(std::move(rm));
    }
}

// The COMPONENT-COSTs of the economics data (its fifth block), in
// definition order; a figure below 0 is named and the life-cycle costs are
// not reported.
void HvacTranslator::componentCosts()
{
    const stdfile::EconomicsData& e = file_.economics;
    out_.economics = e.present;
    if (!e.present || e.blocks.size() < 5)
        return;
    namespace CC = P::COMPONENT_COST;
    for (const WordView& v : records(e.blocks[4])) {
        ComponentCost c;
        c.name = name(v);
        c.firstCost = numberOr(v, kEconomicsValue, CC::FIRST_COST, 0.0);
        c.laborCost = numberOr(v, kEconomicsValue, CC::LABOR_COST, 0.0);
        c.unitCost = numberOr(v, kEconomicsValue, CC::UNIT_COST, 0.0);
        c.quantity = numberOr(v, kEconomicsValue, CC::QUANTITY, 1.0);
        c.life = numberOr(v, kEconomicsValue, CC::LIFE, 20.0);
        c.maintenance = numberOr(v, kEconomicsValue, CC::MAINTENANCE_COST, 0.0);
        c.replaceCost = numberOr(v, kEconomicsValue, CC::REPLACE_COST, 0.0);
        out_.componentCosts.push_back(std::move(c));
    }
}

void HvacTranslator::fuelMasters()
{
    for (std::string& p : otherFuelMasters(out_.meterTree))
        problem(std::move(p));
}

void HvacTranslator::machinesOnFuelMeters()
{
    const auto& ps = file_.plant.sections;
    if (!file_.plant.present || ps.size() < 14)
        return;
    enum { kChillers = 2, kBoilers = 3, kHeaters = 4, kGenerators = 7, kElec = 12 };
    const MeterTree& tree = out_.meterTree;
    HvacModel& model = out_.model;
    const int firstFuel = int(records(ps[kElec]).size());
    // A machine naming no FUEL-METER burns the building's master fuel. An
    // engine, a turbine or a direct-fired absorber (`fluid`) needs a gas or a
    // liquid: on coal it is refused, naming the meter it would burn from.
    const auto burns = [&](const WordView& v, int at, const std::string& user,
                           bool fluid = false) -> std::optional<Fuel> {
        std::string why;
        const int ordinal = code(v, kPlantValue, at);
        auto f = fuelOfMachine(tree, firstFuel, ordinal, why, model.buildingFuel);
        if (!f)
            problem("ERROR: " + user + ": " + why + ".");
        else if (fluid && *f == Fuel::coal) {
            problem("ERROR: " + user + ": it cannot burn COAL, the fuel of " +
                (ordinal == 0 ? "the building's MSTR-FUEL-METER (it names no FUEL-METER)" : "its FUEL-METER") +
                "; name a FUEL-METER of a gas or liquid fuel.");
            f.reset();
        }
        return f;
    };
    const auto sameName = [](const auto& list, const std::string& nm) {
        return std::ranges::find_if(list, [&](const auto& x) { return x.name == nm; }) - list.begin();
    };
    const auto meterOf = [&](const WordView& v, int at) {
        const int o = code(v, kPlantValue, at);
        return o > 0 ? firstFuel + o - 1 : -1;
    };
    // Each boiler burns its FUEL-METER's fuel, booked on that meter. Boilers
    // on one fuel and one meter keep one series; otherwise each boiler's fuel
    // is kept apart (HvacModel::boilerFuels).
    std::vector<Fuel> boilerFuels(model.plant.boilers.size(), model.buildingFuel);
    std::vector<int> boilerMeters(model.plant.boilers.size(), -1);
    std::optional<Fuel> boilers;
    std::optional<int> boilerMeter;
    bool apart = false;
    for (const WordView& b : records(ps[kBoilers])) {
        const std::string nm = name(b), user = "BOILER " + nm;
        const auto at = std::size_t(sameName(model.plant.boilers, nm));
        if (at >= model.plant.boilers.size() || model.plant.boilers[at].electric())
            continue;
        const auto f = burns(b, P::BOILER::FUEL_METER, user);
        if (!f)
            continue;
        const int meter = meterOf(b, P::BOILER::FUEL_METER);
        boilerFuels[at] = *f;
        boilerMeters[at] = meter;
        if (!boilers) {
            boilers = f;
            boilerMeter = meter;
        } else if (*boilers != *f || *boilerMeter != meter)
            apart = true;
    }
    model.boilerFuel = boilers.value_or(model.buildingFuel);
    model.boilerFuelMeter = apart ? -1 : boilerMeter.value_or(-1);
    // The chillers' fuel: a gas-fired or engine chiller's own (its
    // FUEL-METER's), the boilers' for the absorbers on the hot water. One
    // fuel on the master keeps one series; otherwise each machine's is kept
    // apart (HvacModel::chillerFuels).
    std::vector<Fuel> chillerFuels(model.plant.chillers.size(), model.buildingFuel);
    std::vector<int> chillerMeters(model.plant.chillers.size(), -1);
    std::optional<Fuel> chillers;
    for (const WordView& c : records(ps[kChillers])) {
        const std::string nm = name(c), user = "CHILLER " + nm;
        const auto at = std::size_t(sameName(model.plant.chillers, nm));
        if (at >= model.plant.chillers.size())
            continue;
        const ChillerDrive drive = model.plant.chillers[at].drive;
        std::optional<Fuel> f;
        if (drive == ChillerDrive::hotWaterAbsorption && boilers)
            f = model.boilerFuel;
        else if (drive == ChillerDrive::directFiredAbsorption || drive == ChillerDrive::engine) {
            f = burns(c, P::CHILLER::FUEL_METER, user, true);
            if (f) {
                chillerFuels[at] = *f;
                chillerMeters[at] = meterOf(c, P::CHILLER::FUEL_METER);
                if (chillerMeters[at] >= 0 && masterOf(tree, *f) != chillerMeters[at])
                    apart = true;
            }
        }
        if (!f)
            continue;
        if (!chillers)
            chillers = f;
        else if (*chillers != *f)
            apart = true;
    }
    model.chillerFuel = chillers.value_or(model.buildingFuel);
    if (apart) {
        model.boilerFuels = std::move(boilerFuels);
        model.boilerFuelMeters = std::move(boilerMeters);
        model.chillerFuels = std::move(chillerFuels);
        model.chillerFuelMeters = std::move(chillerMeters);
        model.plant.fuelEach = true;
    }
    model.waterHeaterFuels.assign(model.waterHeaters.size(), model.buildingFuel);
    model.waterHeaterFuelMeters.assign(model.waterHeaters.size(), -1);
    for (const WordView& v : records(ps[kHeaters])) {
        const std::string nm = name(v);
        const auto at = std::size_t(sameName(model.waterHeaters, nm));
        if (at >= model.waterHeaters.size() || !burnsFuel(model.waterHeaters[at].kind))
            continue;
        if (const auto f = burns(v, P::DW_HEATER::FUEL_METER, "DW-HEATER " + nm)) {
            model.waterHeaterFuels[at] = *f;
            model.waterHeaterFuelMeters[at] = meterOf(v, P::DW_HEATER::FUEL_METER);
        }
    }
    // An air-side system's furnaces and engines burn its MSTR-FUEL-METER's
    // fuel.
    for (const WordView& v : systemRecords(file_)) {
        const int o = code(v, kSystemValue, P::SYSTEM::MSTR_FUEL_METER);
        if (o == 0)
            continue;
        std::string why;
        if (const auto f = fuelOfMachine(tree, firstFuel, o, why))
            model.systemFuels.push_back({name(v), *f, firstFuel + o - 1});
        else
            problem("ERROR: SYSTEM " + name(v) + ": its MSTR-FUEL-METER is not a FUEL-METER of the data.");
    }
    // A generator's fuel: its FUEL-METER's; without one, the building's
    // master fuel for a gas engine or turbine and the building's diesel oil
    // for a diesel.
    model.generatorFuels.assign(model.generators.size(), model.buildingFuel);
    model.generatorFuelMeters.assign(model.generators.size(), -1);
    if (ps.size() <= std::size_t(kGenerators))
        return;
    for (const WordView& v : records(ps[kGenerators])) {
        const std::string nm = name(v), user = "ELEC-GENERATOR " + nm;
        const auto at = std::size_t(sameName(model.generators, nm));
        if (at >= model.generators.size() || model.generators[at].kind == GeneratorKind::photovoltaic)
            continue;
        const bool diesel = model.generators[at].kind == GeneratorKind::diesel;
        if (code(v, kPlantValue, P::ELEC_GENERATOR::FUEL_METER) == 0 && diesel) {
            if (masterOf(tree, Fuel::dieselOil) < 0)
                problem("ERROR: " + user +
                    ": a DIESEL generator names no FUEL-METER and the building has no FUEL-METER of TYPE "
                    "DIESEL-OIL to burn from.");
            model.generatorFuels[at] = Fuel::dieselOil;
            continue;
        }
        if (const auto f = burns(v, P::ELEC_GENERATOR::FUEL_METER, user, true)) {
            model.generatorFuels[at] = *f;
            model.generatorFuelMeters[at] = meterOf(v, P::ELEC_GENERATOR::FUEL_METER);
        }
    }
}

// The meters: ELEC-METERs and FUEL-METERs with their own loads under
// MASTER-METERS (each fuel's master; a meter without a parent is on it).
// The data keep each meter's parent (its ordinal among the meters of its
// command; 0 none) and multiplier.
// A METER-CONTROL's MAX-DEMAND becomes the plant's demand limit.
void HvacTranslator::meters()
{
    const auto& ps = file_.plant.sections;
    if (!file_.plant.present || ps.size() < 18)
        return;
    enum { kElec = 12, kFuel = 13, kSteam = 14, kChw = 15, kMaster = 16, kControl = 17 };
    namespace EM = P::ELEC_METER;
    namespace FM = P::FUEL_METER;
    const auto elec = records(ps[kElec]);
    const auto fuel = records(ps[kFuel]);
    MeterTree& tree = out_.meterTree;
    const Section& days = file_.loads.sections[std::size_t(stdfile::kDayData)];
    const Section& schedules = file_.loads.sections[std::size_t(stdfile::kScheduleData)];
    const auto load = [&](Meter& m, const std::string& user, const std::string& what, double watts, int sch, int use) {
        if (!(watts > 0))
            return;
        MeterLoad l;
        l.what = what;
        l.watts = watts;
        if (sch == 0) {
            problem("ERROR: " + user + ": its " + what + " has no schedule.");
            return;
        }
        std::string why;
        l.schedule = yearSchedule(days, schedules, sch, why);
        if (!l.schedule) {
            problem("ERROR: " + user + ": the schedule of its " + what + ": " + why + ".");
            return;
        }
        if (const auto u = lookupCode(kEndUseCodes, use))
            l.use = *u;
        else {
            l.use = EndUse::miscEquipment;
            out_.notes.push_back(user + ": its " + what + " has no end use: booked as MISC-EQUIPMENT.");
        }
        m.loads.push_back(std::move(l));
    };
    for (const WordView& v : elec) {
        Meter m;
        m.name = name(v);
        m.fuel = Fuel::electricity;
        const std::string user = "ELEC-METER " + m.name;
        m.multiplier = numberOr(v, kPlantValue, EM::METER_MULTIPLIER, 1.0);
        if (const int parent = code(v, kPlantValue, EM::ELEC_METER); parent >= 1 && std::size_t(parent) <= elec.size())
            m.parent = parent - 1;
        load(m, user, "EXTERIOR-POWER", numberOr(v, kPlantValue, EM::EXTERIOR_POWER, 0.0) * 1000.0,
            code(v, kPlantValue, EM::EXTERIOR_SCH),
            code(v, kPlantValue, EM::EXTERIOR_EU) == 0 ? bdl::Code::END_USE_EXT_USAGE
                                                       : code(v, kPlantValue, EM::EXTERIOR_EU));
        for (int k = 0; k < 10; ++k)
            load(m, user, "INTERIOR-POWER " + std::to_string(k + 1),
                numberOr(v, kPlantValue, EM::INTERIOR_POWER + k, 0.0) * 1000.0,
                code(v, kPlantValue, EM::INTERIOR_SCH + k), code(v, kPlantValue, EM::INTERIOR_EU + k));
        tree.meters.push_back(std::move(m));
    }
    for (const WordView& v : fuel) {
        Meter m;
        m.name = name(v);
        const std::string user = "FUEL-METER " + m.name;
        if (const auto f = fuelOfMeterType(code(v, kPlantValue, FM::TYPE)))
            m.fuel = *f;
        else
            problem("ERROR: " + user + ": its TYPE (code " + std::to_string(code(v, kPlantValue, FM::TYPE)) +
                ") is not a fuel of the list (NATURAL-GAS, LPG, FUEL-OIL, DIESEL-OIL, COAL, METHANOL).");
        m.multiplier = numberOr(v, kPlantValue, FM::METER_MULTIPLIER, 1.0);
        if (const int parent = code(v, kPlantValue, FM::FUEL_METER); parent >= 1 && std::size_t(parent) <= fuel.size())
            m.parent = int(elec.size()) + parent - 1;
        for (int k = 0; k < 10; ++k)
            load(m, user, "INTERIOR-POWER " + std::to_string(k + 1),
                numberOr(v, kPlantValue, FM::INTERIOR_POWER + k, 0.0) * 1e6 * kBtuPerHour,
                code(v, kPlantValue, FM::INTERIOR_SCH + k), code(v, kPlantValue, FM::INTERIOR_EU + k));
        tree.meters.push_back(std::move(m));
    }
    if (const auto master = records(ps[kMaster]); !master.empty()) {
        namespace MM = P::MASTER_METERS;
        if (const int e = code(master[0], kPlantValue, MM::MSTR_ELEC_METER); e >= 1 && std::size_t(e) <= elec.size())
            tree.master[0] = e - 1;
        if (const int f = code(master[0], kPlantValue, MM::MSTR_FUEL_METER); f >= 1 && std::size_t(f) <= fuel.size()) {
            const Fuel burnt = tree.meters[elec.size() + std::size_t(f) - 1].fuel;
            tree.master[std::size_t(burnt)] = int(elec.size()) + f - 1;
            out_.model.buildingFuel = burnt;
        }
    }
    fuelMasters();
    // Demand limiting: the plant's demand limit, as LOAD-MANAGEMENT's (cold
    // storage first, then chiller load shed), while CONTROL-SCH is above 0
    // (every hour without one). Several limits (LOAD-MANAGEMENT's and
    // METER-CONTROLs') on one meter hold together, the lowest of each hour's
    // active ones held. On the master meter (or the only one) a limit weighs
    // the whole building's electricity; one below the master limits that
    // sub-meter's demand (DemandLimitMeter.h); limits on several meters each
    // hold their own meter's.
    const auto onMaster = [&](int meter) { return meter < 1 || meter - 1 == tree.master[0] || elec.size() <= 1; };
    DemandLimit& limit = out_.model.plant.demandLimit;
    namespace MC = P::METER_CONTROL;
    // Each meter's limits held together, the meters in the order first named.
    std::vector<MeterDemandLimit> byMeter;
    if (limit.given())
        byMeter.push_back({onMaster(limit.meter) ? 0 : limit.meter, limit, limit.command + " " + limit.name});
    for (const WordView& v : records(ps[kControl])) {
        const auto kw = given(v, kPlantValue, MC::MAX_DEMAND);
        if (!kw)
            continue;
        const std::string user = "METER-CONTROL " + name(v);
        const int meter = onMaster(code(v, kPlantValue, MC::ELEC_METER)) ? 0 : code(v, kPlantValue, MC::ELEC_METER);
        if (!(*kw > 0)) {
            problem("ERROR: " + user + ": its MAX-DEMAND must be above 0.");
            continue;
        }
        DemandLimit d;
        d.name = name(v);
        d.command = "METER-CONTROL";
        d.maxDemand = *kw * 1000.0;
        if (const int sch = code(v, kPlantValue, MC::CONTROL_SCH); sch != 0) {
            auto hours = loadsSchedule(file_, loads_, sch, user + " CONTROL-SCH", out_.problems);
            if (!hours)
                continue;
            d.active = std::move(*hours);
        }
        const auto same = std::ranges::find_if(byMeter, [&](const MeterDemandLimit& m) { return m.meter == meter; });
        if (same == byMeter.end())
            byMeter.push_back({meter, std::move(d), user});
        else
            same->limit.holdWith(d, kHoursPerYear);
    }
    if (byMeter.size() == 1) {
        // One meter's: the plant's limit (DemandLimitMeter.h below the master).
        limit = std::move(byMeter[0].limit);
        limitMeter_ = byMeter[0].meter;
        limitUser_ = byMeter[0].user;
    } else if (byMeter.size() > 1) {
        // Several meters': each holds its own (demandLimitsOnMeters).
        limit = DemandLimit{};
        limitMeter_ = 0;
        meterLimits_ = std::move(byMeter);
    }
}

} // namespace zefsim::engine::hvacread
