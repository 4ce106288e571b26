// The SYSTEM records: each system's units, air handler or zonal units, with
// their fans, coils, outside air, heat recovery, controls and natural
// ventilation, sized from the loads part's peaks.
#include "StdHvacRead.h"

namespace zefsim::engine::hvacread {

// Whether a SYSTEM asks for natural ventilation: a VENT-METHOD other than
// NONE or any of its keywords given.
bool asksNaturalVentilation(const WordView& v)
{
    namespace S = bdl::Pos::SYSTEM;
    // A method code of 0 means VENT-METHOD was not written. The other keywords are tested even
    // when the method is NONE or absent, so that naturalVentilation can report the contradiction
    // rather than drop the user's schedules without a word.
    const int method = code(v, kSystemValue, S::VENT_METHOD);
    return (method != 0 && method != bdl::Code::VENT_METHOD_NONE) || code(v, kSystemValue, S::NATURAL_VENT_SCH) != 0 ||
        code(v, kSystemValue, S::VENT_TEMP_SCH) != 0 || code(v, kSystemValue, S::OPEN_VENT_SCH) != 0 ||
        given(v, kSystemValue, S::NATURAL_VENT_AC) || given(v, kSystemValue, S::NATURAL_VENT_KW);
}

// systemsRecords indexes the section list and reads the header view straight after this test, so
// both halves matter: enough sections for the index, and a header record to take counts and
// lengths from.
bool systemsPresent(const stdfile::StdFile& f)
{
    return f.systems.sections.size() >= stdfile::kSystemsSectionCount && f.systems.header.record;
}

// The records of a SYSTEMS section whose count and length the header gives.
std::vector<WordView> systemsRecords(
    const stdfile::StdFile& f, int section, const stdfile::Field& countField, const stdfile::Field& lengthField)
{
    if (!systemsPresent(f))
        return {};
    const WordView& h = f.systems.header.view;
    const std::int32_t n = h.i(countField), words = h.i(lengthField);
    const Section& s = f.systems.sections[std::size_t(section)];
    std::vector<WordView> out;
    // Tested while the numbers are still signed: a negative count cast to size_t would become
    // enormous, and a record length of 0 would divide by zero in the next statement.
    if (n <= 0 || words <= 0)
        return out;
    // As many whole records as the data hold, however large the count.
    const std::size_t length = std::size_t(words), count = std::min(std::size_t(n), s.data.size() / length);
    // Records lie back to back, record k starting at word k x length. With a header count of 5, a
    // length of 100 and 350 words of data, the count above comes to min(5, 3) = 3, and the 50
    // words left over are not read as a record.
    for (std::size_t k = 0; k < count; ++k)
        out.emplace_back(s.data.subspan(k * length, length));
    return out;
}
std::vector<WordView> systemRecords(const stdfile::StdFile& f)
{
    return systemsRecords(f, stdfile::kSystems, stdfile::systemsheader::NSYS, stdfile::systemsheader::NSS);
}
// Finds the year's highest and lowest dry bulb, with the pressure and humidity ratio of the
// hottest hour. The sizing of outside air, of evaporative coolers and of frost preheat rests on
// these values.
Extremes extremes(const WeatherYear& w)
{
    Extremes e;
    e.hottest = -1e9;
    e.coldest = 1e9;
    for (const WeatherHour& h : w.hours) {
        // Must come before the maximum is updated below, or the test could not succeed. Being
        // strict, it keeps the humidity and pressure of the first hour when several share the
        // highest temperature.
        if (h.dryBulb > e.hottest) {
            e.hottestPressure = h.pressure > 0 ? h.pressure : psychro::kStandardPressure;
            // The dew point is capped at the dry bulb, so an hour whose data put it higher counts
            // as saturated air and not as more than saturated.
            e.hottestHumidity =
                psychro::humidityRatio(psychro::saturationPressure(std::min(h.dewPoint, h.dryBulb)), e.hottestPressure);
        }
        e.hottest = std::max(e.hottest, h.dryBulb);
        e.coldest = std::min(e.coldest, h.dryBulb);
    }
    // With no hours the two extremes would still be the starting values of -1e9 and 1e9, which
    // would wreck every size computed from them; a default Extremes is returned instead.
    if (w.hours.empty())
        return {};
    return e;
}

namespace {

// A DX coil is rated at 400 cfm a ton of cooling (0.0537 m3/s a kW): its
// rated point then stays above the apparatus dew point whatever the unit's
// own supply flow (the coil holds its transfer units off that point).
double ratedCoilFlow(double capacity) { return capacity * 400.0 * kCfm / 3516.85; }

// The cooling EIR of a water-loop heat pump or a packaged terminal unit
// given no COOL-EIR-FT: its compressor works against its own condenser, the
// loop's water or the outdoor air, and its electric input per unit of
// cooling rises 1 % a degree F of the condenser above its rating point (the
// loop's 29.4 C, 85 F, entering water; 35 C, 95 F, outdoor air) and falls as
// much below it, to no less than 0.7 of the rated (its head pressure held up
// at a cool condenser).
Curve condenserEirCurve(const std::string& unit, double ratedCondenser)
{
    constexpr double kPerFahrenheit = 0.01;
    Curve c;
    c.name = unit + " cooling EIR of its condenser";
    c.type = 6; // BI-LINEAR-T: entering wet bulb (no effect) and condenser temperature, F
    // The constant makes the curve 1 at the rating point. For 35 C, which is 95 F, it is 1 - 0.95
    // = 0.05: at 95 F the result is 0.05 + 0.95 = 1, at 105 F it is 1.10, and at 65 F it reaches
    // the 0.7 floor. The coefficient is per degree F, so the rating temperature is converted
    // first.
    c.c = {1.0 - kPerFahrenheit * (ratedCondenser * 1.8 + 32.0), 0, 0, kPerFahrenheit, 0, 0};
    c.outputMin = 0.7;
    return c;
}

} // namespace

// A variable-speed fan's fraction of design power at a fraction of its flow
// (a cubic fit of the fan laws with motor and drive losses).
Curve variableSpeedFanCurve()
{
    Curve c;
    c.name = "variable-speed fan";
    c.type = static_cast<int>(CurveForm::cubic);
    // The coefficients run from the constant to the cubic term. At full flow they add up to
    // 0.9991, practically design power; at half flow they give 0.0013 + 0.0735 + 0.2377 - 0.0125 =
    // 0.30 of it.
    c.c = {0.0013, 0.1470, 0.9506, -0.0998, 0, 0};
    c.outputMin = 0.0;
    c.outputMax = 1.0;
    return c;
}

namespace {

// The sizing option and ratios of a system. SIZING-OPTION stands before the
// block's values as its place in its list (0: not written, the default
// COINCIDENT).
SizingOptions sizingOptions(const WordView& v)
{
    SizingOptions o;
    // The stored place is one more than the keyword's code, since 0 is kept for not written; hence
    // the + 1. Comparing for inequality makes 0, and any other place in the list, mean coincident.
    o.coincident = v.i(stdfile::systemblock::SizingOption) != C::SYS_SIZING_OPTION_NON_COINCIDENT + 1;
    // The three ratios multiply the engine's own margin, so 1 is the neutral value for one left
    // out.
    o.ratio = given(v, kSystemValue, P::SYSTEM::SIZING_RATIO).value_or(1.0);
    o.coolRatio = given(v, kSystemValue, P::SYSTEM::COOL_SIZING_RATI).value_or(1.0);
    o.heatRatio = given(v, kSystemValue, P::SYSTEM::HEAT_SIZING_RATI).value_or(1.0);
    return o;
}

} // namespace

// Reduces a heat source code to one the coil builders know, and records on the way what the plant
// must supply. STEAM, DHW-LOOP and GAS-HYDRONIC all come back as HOT-WATER, so their coils are
// first counted as plant hot water; coilsOnDomesticWater later moves the domestic ones out of that
// total. Codes outside these, electric or furnace for instance, are returned unchanged.
int HvacTranslator::plantSource(int source, const std::string& user, const char* keyword)
{
    if (source == C::HEAT_SOURCE_HOT_WATER)
        systemOnPlantWater_ = true;
    else if (source == C::HEAT_SOURCE_STEAM) {
        systemOnPlantWater_ = true;
        steamUsers_.push_back(user + " asks for (" + keyword + " STEAM)");
        return C::HEAT_SOURCE_HOT_WATER;
    } else if (source == C::HEAT_SOURCE_DHW_LOOP || source == C::HEAT_SOURCE_GAS_HYDRONIC) {
        systemOnDomesticWater_ = true;
        domesticKeywords_.emplace_back(keyword);
        (source == C::HEAT_SOURCE_DHW_LOOP ? domesticUsers_ : gasHydronicUsers_)
            .push_back(user + " asks of the domestic hot-water loop (" + keyword +
                (source == C::HEAT_SOURCE_DHW_LOOP ? " DHW-LOOP)" : " GAS-HYDRONIC)"));
        return C::HEAT_SOURCE_HOT_WATER;
    }
    return source;
}

// Builds the fan from its static pressure and efficiency, or from its power per unit of flow. The
// flow must already be sized, as it is stored as the design flow. For a variable fan the default
// curve is set first, so that a FAN-EIR-FPLR curve can replace it.
Fan HvacTranslator::supplyFan(const WordView& v, const std::string& system, double flow, bool variable)
{
    Fan fan;
    fan.name = system + " supply fan";
    fan.designFlow = flow;
    fan.pressureRise = numberOr(v, kSystemValue, P::SYSTEM::SUPPLY_STATIC, 1.25) * kInchWater;
    fan.efficiency = numberOr(v, kSystemValue, P::SYSTEM::SUPPLY_EFF, 0.53);
    // Fan power is flow x pressure rise / efficiency, solved here for the pressure rise, so a
    // given power overrides SUPPLY-STATIC. For 0.0005 kW per cfm, 0.5 W / 0.000472 m3/s is about
    // 1059 Pa, and times an efficiency of 0.53 about 561 Pa.
    if (const auto kwPerFlow = given(v, kSystemValue, P::SYSTEM::SUPPLY_KW_FLOW)) {
        // kW per cfm given: the pressure rise that draws it at this efficiency.
        fan.pressureRise = *kwPerFlow * 1000.0 / kCfm * fan.efficiency;
    }
    // Written as negated comparisons so that a value that is not a number fails them too. Fan heat
    // and fan power divide by this efficiency.
    if (!(fan.pressureRise > 0) || !(fan.efficiency > 0 && fan.efficiency <= 1))
        problem("ERROR: SYSTEM " + system + ": SUPPLY-STATIC and SUPPLY-EFF must be positive (efficiency at most 1).");
    if (variable)
        fan.partLoad = variableSpeedFanCurve();
    // If the curve is absent or cannot be read, partLoad keeps what was set above. Since the
    // keyword is read here, callers of fanByControl for this fan pass curveRead as true.
    userCurveOf(v, system, P::SYSTEM::FAN_EIR_FPLR, "FAN-EIR-FPLR", CurveInputs::ratios, fan.partLoad);
    return fan;
}

// Chooses a fan's part-load law in order of precedence: a curve the user named, then the law that
// the control keyword has in kFanLaws, with byDefault standing in for a law that brings no curve
// of its own. A control that cannot be simulated adds a problem line and leaves the fan's curve as
// it was.
void HvacTranslator::fanByControl(const WordView& v, const std::string& nm, Fan& fan, int controlAt,
    const char* control, int curveAt, const char* curve, const Curve& byDefault, bool curveRead)
{
    if (code(v, kSystemValue, curveAt) > 0) {
        // supplyFan has already read the supply fan's curve; reading it a second time would list
        // the same problem twice when the curve is bad. A hot-deck fan does not pass through
        // supplyFan, so its curve is read here.
        if (!curveRead)
            userCurveOf(v, nm, curveAt, curve, CurveInputs::ratios, fan.partLoad);
        // A curve given decides alone: the control's code is not looked at, and twoSpeed stays as
        // it was.
        return;
    }
    const int c = code(v, kSystemValue, controlAt);
    if (c == C::FAN_CONTROL_FAN_EIR_FPLR) {
        problem("ERROR: SYSTEM " + nm + ": " + control + " FAN-EIR-FPLR names no curve: give " + curve + ".");
        return;
    }
    const auto law = lookupCode(kFanLaws, c);
    if (!law) {
        problem("ERROR: SYSTEM " + nm + ": " + control + " code " + std::to_string(c) +
            " is not simulated for a fan that follows its air (CONSTANT-VOLUME, SPEED, INLET, DISCHARGE, "
            "CYCLING, TWO-SPEED, or FAN-EIR-FPLR with its curve).");
        return;
    }
    // An entry without a curve function takes the caller's default: the variable-speed curve for a
    // VAV fan or a unit that varies its air, the proportional one for the two fans of a dual-fan
    // system.
    fan.partLoad = law->curve ? law->curve() : byDefault;
    if (law->twoSpeed)
        fan.twoSpeed = true;
}

bool HvacTranslator::userCurveOf(
    const WordView& v, const std::string& system, int position, const char* keyword, CurveInputs in, Curve& target)
{
    return namedCurve(code(v, kSystemValue, position), "SYSTEM " + system, keyword, in, target);
}

// Returns true only when the target was replaced. False covers both no curve named (ordinal 0 or
// below, no message) and one that could not be used (a problem line); in both cases the target is
// untouched, so a default the caller placed there stays in force.
bool HvacTranslator::namedCurve(
    int ordinal, const std::string& owner, const char* keyword, CurveInputs in, Curve& target)
{
    if (ordinal <= 0)
        return false;
    std::string why;
    if (auto c = userCurve(file_, ordinal, in, std::string(keyword) + " of " + owner, why)) {
        target = std::move(*c);
        return true;
    }
    problem("ERROR: " + owner + ": " + keyword + ": " + why + ".");
    return false;
}

// Puts the user's performance curves and rated factors on the compressor parts the system really
// has. A null pointer says that the system has no such part, and curves named for it become notes
// instead of errors. Call it after the capacities and default curves are set: the sensible
// capacity is divided by the rated capacity, and a user curve has to overwrite the default.
void HvacTranslator::unitCurves(
    const WordView& v, const std::string& system, DxCoolingCoil* dx, HeatPumpHeatingCoil* heatPump)
{
    if (!dx) {
        // A chilled-water, evaporative or no cooling coil: the DX coil's curves have nothing to act on.
        for (const auto& [position, keyword] :
            {std::pair{P::SYSTEM::COOL_SH_FT, "COOL-SH-FT"}, std::pair{P::SYSTEM::COOL_CLOSS_FPLR, "COOL-CLOSS-FPLR"},
                std::pair{P::SYSTEM::COIL_BF_FT, "COIL-BF-FT"}, std::pair{P::SYSTEM::COIL_BF_FFLOW, "COIL-BF-FFLOW"},
                std::pair{P::SYSTEM::COIL_BF_FPLR, "COIL-BF-FPLR"}})
            if (code(v, kSystemValue, position) > 0)
                note("SYSTEM " + system + ": " + keyword +
                    " names a curve of a DX cooling coil, which this system's cooling is not: the curve is not used.");
    }
    if (dx) {
        userCurveOf(v, system, P::SYSTEM::COOL_CAP_FT, "COOL-CAP-FT", CurveInputs::temperatures, dx->capacityFT);
        userCurveOf(v, system, P::SYSTEM::COOL_EIR_FT, "COOL-EIR-FT", CurveInputs::temperatures, dx->eirFT);
        // The flag records that the part-load curve is the user's, which the curve itself does not
        // tell. It is set only when the curve was read successfully.
        if (userCurveOf(v, system, P::SYSTEM::COOL_EIR_FPLR, "COOL-EIR-FPLR", CurveInputs::ratios, dx->eirPlr))
            dx->eirPlrGiven = true;
        // These curves have no default, so an empty optional means not given. Reading into a local
        // first keeps the optional empty when the curve is missing or unusable.
        const auto optionalCurve = [&](int position, const char* keyword, CurveInputs in, std::optional<Curve>& to) {
            Curve c;
            if (userCurveOf(v, system, position, keyword, in, c))
                to = std::move(c);
        };
        optionalCurve(P::SYSTEM::COIL_BF_FT, "COIL-BF-FT", CurveInputs::temperatures, dx->bypassFT);
        optionalCurve(P::SYSTEM::COIL_BF_FFLOW, "COIL-BF-FFLOW", CurveInputs::ratios, dx->bypassFF);
        optionalCurve(P::SYSTEM::COIL_BF_FPLR, "COIL-BF-FPLR", CurveInputs::ratios, dx->bypassPlr);
        optionalCurve(P::SYSTEM::COOL_SH_FT, "COOL-SH-FT", CurveInputs::temperatures, dx->sensibleFT);
        optionalCurve(P::SYSTEM::COOL_CLOSS_FPLR, "COOL-CLOSS-FPLR", CurveInputs::ratios, dx->cyclingLoss);
        dx->cyclingLossMinimum = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::COOL_CLOSS_MIN, 0.0), 0.0, 1.0);
        if (const auto bf = given(v, kSystemValue, P::SYSTEM::COIL_BF)) {
            if (*bf >= 1.0)
                problem("ERROR: SYSTEM " + system + ": COIL-BF must be below 1.");
            else
                dx->ratedBypassFactor = *bf;
        }
        if (const auto sensible = given(v, kSystemValue, P::SYSTEM::COOL_SH_CAP)) {
            // The ratio is taken against the total capacity as it now stands: 36000 Btu/hr
            // sensible on a coil of 48000 Btu/hr gives 0.75. A capacity that was sized
            // automatically used the coil's earlier ratio and is not sized again here.
            const double shr = *sensible * kBtuPerHour / dx->ratedCapacity;
            if (shr > 1.0)
                problem("ERROR: SYSTEM " + system + ": COOL-SH-CAP is more than the cooling capacity (" +
                    std::to_string(std::lround(dx->ratedCapacity / kBtuPerHour)) + " Btu/hr).");
            else
                dx->ratedShr = shr;
        }
    }
    if (!heatPump)
        for (const auto& [position, keyword] :
            {std::pair{P::SYSTEM::HEAT_CAP_FT, "HEAT-CAP-FT"}, std::pair{P::SYSTEM::HEAT_EIR_FT, "HEAT-EIR-FT"},
                std::pair{P::SYSTEM::HEAT_EIR_FPLR, "HEAT-EIR-FPLR"}})
            if (code(v, kSystemValue, position) > 0)
                note("SYSTEM " + system + ": " + keyword +
                    " names a curve of a heat pump, which this system's HEAT-SOURCE is not: the curve is not used.");
    if (heatPump) {
        userCurveOf(v, system, P::SYSTEM::HEAT_CAP_FT, "HEAT-CAP-FT", CurveInputs::temperatures, heatPump->capacityFT);
        userCurveOf(v, system, P::SYSTEM::HEAT_EIR_FT, "HEAT-EIR-FT", CurveInputs::temperatures, heatPump->eirFT);
        if (userCurveOf(v, system, P::SYSTEM::HEAT_EIR_FPLR, "HEAT-EIR-FPLR", CurveInputs::ratios, heatPump->eirPlr))
            heatPump->eirPlrGiven = true;
    }
}

// Translates the exhaust-air heat recovery keywords; without RECOVER-EXHAUST YES the result is
// returned with present unset. The flows must be final, as they fix the share of exhaust air that
// meets the exchanger: 0.5 m3/s outside air with 0.2 m3/s drawn off by exhaust fans leaves 1 -
// 0.2/0.5 = 0.6, and no outside air gives 1 without dividing. The difference threshold goes from
// degrees F to kelvins, 9 F becoming 5 K. The caller sets the set point afterwards.
AirHeatRecovery HvacTranslator::heatRecovery(
    const WordView& v, const std::string& system, double outsideFlow, double exhaustFlow)
{
    AirHeatRecovery r;
    if (code(v, kSystemValue, P::SYSTEM::RECOVER_EXHAUST) != C::YES_NO_YES)
        return r;
    r.present = true;
    const int kind = code(v, kSystemValue, P::SYSTEM::ERV_RECOVER_TYPE);
    // Only the two enthalpy types pass moisture. For the others the latent effectiveness is forced
    // to 0 below, whatever was written, and a note tells the user so.
    const bool enthalpy = kind == C::ERV_RECOVER_TYPE_ENTHALPY_HX || kind == C::ERV_RECOVER_TYPE_ENTHALPY_WHEEL;
    // Effectivenesses: the value 0 cannot be told from one left out, so an
    // unset sensible one takes the dictionary's 0.76 and an unset latent one 0.
    r.sensibleEffectiveness = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::ERV_SENSIBLE_EFF, 0.76), 0.0, 1.0);
    r.latentEffectiveness =
        enthalpy ? std::clamp(numberOr(v, kSystemValue, P::SYSTEM::ERV_LATENT_EFF, 0.0), 0.0, 1.0) : 0.0;
    if (!enthalpy && numberOr(v, kSystemValue, P::SYSTEM::ERV_LATENT_EFF, 0.0) > 0)
        note(
            "SYSTEM " + system + ": ERV-LATENT-EFF on a sensible exchanger (ERV-RECOVER-TYPE): it passes no moisture.");
    using R = AirHeatRecovery;
    // For this and the following controls, a code with no entry in its table, such as one left
    // out, keeps the default that AirHeatRecovery itself carries.
    r.mode = lookupCode(kErvModes, code(v, kSystemValue, P::SYSTEM::ERV_RECOVER_MODE)).value_or(r.mode);
    r.temperature =
        lookupCode(kErvTemperatures, code(v, kSystemValue, P::SYSTEM::ERV_TEMP_CTRL)).value_or(r.temperature);
    r.capacity = lookupCode(kErvCapacities, code(v, kSystemValue, P::SYSTEM::ERV_CAP_CTRL)).value_or(r.capacity);
    r.frost = lookupCode(kErvFrosts, code(v, kSystemValue, P::SYSTEM::ERV_FROST_CTRL)).value_or(r.frost);
    r.outsidePressure = numberOr(v, kSystemValue, P::SYSTEM::ERV_OA_STATIC, 0.5) * kInchWater;
    r.exhaustPressure = numberOr(v, kSystemValue, P::SYSTEM::ERV_EXH_STATIC, 0.5) * kInchWater;
    // The zones' exhaust fans take their air out past the exchanger.
    r.exhaustRatio = outsideFlow > 0 ? std::clamp(1.0 - exhaustFlow / outsideFlow, 0.0, 1.0) : 1.0;
    // The thresholds of the difference controls: OA-EXHAUST-DT in degrees F
    // of difference (the enthalpy control takes it as cp dT).
    r.temperatureThreshold =
        std::max(0.0, numberOr(v, kSystemValue, P::SYSTEM::OA_EXHAUST_DT, 0.0)) / constants::kFahrenheitPerKelvin;
    r.run = lookupCode(kErvRuns, code(v, kSystemValue, P::SYSTEM::ERV_RUN_CTRL)).value_or(r.run);
    // A scheduled run needs its hours in hand. A missing schedule and an unreadable one are both
    // problem lines, which stop the systems part, so the exchanger does not run on an empty
    // schedule.
    if (r.run == R::Run::scheduled) {
        const int schedule = code(v, kSystemValue, P::SYSTEM::ERV_RUN_SCH);
        std::string why;
        if (schedule == 0)
            problem("ERROR: SYSTEM " + system + ": ERV-RUN-CTRL ERV-SCHEDULE names no ERV-RUN-SCH.");
        else if (auto on = fanHours(file_, schedule, runDayKinds(building_), why))
            r.schedule = std::move(*on);
        else
            problem("ERROR: SYSTEM " + system + " ERV-RUN-SCH: " + why + ".");
    }
    // A wheel's purge sector; plates and heat pipes have none.
    const double purge = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::ERV_PURGE, 0.0), 0.0, 1.0);
    if (kind == C::ERV_RECOVER_TYPE_SENSIBLE_WHEEL || kind == C::ERV_RECOVER_TYPE_ENTHALPY_WHEEL)
        r.purge = purge;
    else if (purge > 0)
        note("SYSTEM " + system +
            ": ERV-PURGE on an exchanger that is not a wheel (ERV-RECOVER-TYPE): it has no purge.");
    return r;
}

// Builds a heating coil of a given capacity and, for hot water, adds that capacity to the running
// total the plant is sized from. Because of that side effect it must be called once per real coil;
// calling it again for the same coil would enlarge the plant.
HeatingCoil HvacTranslator::heatingCoil(int source, const std::string& coilName, double capacity, const WordView& v)
{
    HeatingCoil c;
    c.name = coilName;
    c.capacity = capacity;
    // An unlisted code would keep the coil's default source, so callers check the code first and
    // report the ones they do not accept.
    c.source = lookupCode(kHeatingSources, source).value_or(c.source);
    if (c.source == HeatingSource::furnace) {
        // The heat input ratio is fuel in per heat out, the inverse of efficiency: 1.25 gives 0.8.
        // A ratio that is not positive falls back to 0.8 rather than dividing by zero.
        const double hir = numberOr(v, kSystemValue, P::SYSTEM::FURNACE_HIR, 1.0 / 0.8);
        c.efficiency = hir > 0 ? 1.0 / hir : 0.8;
        c.auxiliaryPower = std::max(0.0, numberOr(v, kSystemValue, P::SYSTEM::FURNACE_AUX, 0.0)) * kBtuPerHour;
        if (userCurveOf(v, name(v), P::SYSTEM::FURNACE_HIR_FPLR, "FURNACE-HIR-FPLR", CurveInputs::ratios, c.hirPlr))
            c.hirPlrGiven = true;
    } else if (c.source == HeatingSource::hotWater)
        hotWaterCoils_ += capacity;
    return c;
}

void HvacTranslator::singleZone(
    const WordView& v, const std::string& nm, int type, const std::vector<std::size_t>& zones)
{
    // Checked before unit is called, because unit takes a single zone index and zones.front()
    // needs a list that is not empty.
    if (zones.size() != 1) {
        problem("ERROR: SYSTEM " + nm + " of TYPE " + systemTypeName(type) + " serves " + std::to_string(zones.size()) +
            " zones: a single-zone system serves exactly one.");
        return;
    }
    // The unit and its sizing record are added together or not at all. unit leaves the record in
    // unitSizing_, which its next call overwrites, so it has to be copied at once.
    if (auto s = unit(v, nm, type, zones.front(), false)) {
        out_.model.singleZone.push_back(std::move(*s));
        out_.model.sizing.push_back(unitSizing_);
    }
}

// Builds one unit for each zone by the same unit method that serves single-zone systems, then adds
// the units' sizes into one record for the whole system. Zones that give no unit are skipped; a
// system left without units is a problem.
void HvacTranslator::zonal(const WordView& v, const std::string& nm, int type, const std::vector<std::size_t>& zones)
{
    ZonalSystem s;
    s.name = nm;
    s.type = type;
    // The units' sizes add up; each unit is sized from its own zone's peaks.
    SystemSizingResult sum;
    sum.system = nm;
    sum.options = sizingOptions(v);
    std::vector<std::size_t> spaces;
    for (std::size_t zi : zones) {
        // The totals are running sums over the systems read so far, so the rise across the call is
        // what this zone's unit asks of the plant. If a unit takes the hot-water total from 40 to
        // 46 kW, its entry is 6 kW.
        const double chilledBefore = chilledWaterCoils_, hotBefore = hotWaterCoils_;
        auto u = unit(v, nm, type, zi, true);
        // Added even when no unit came back, so that the entries stay in step with the zones in
        // their order.
        unitChilledCoils_.push_back(chilledWaterCoils_ - chilledBefore);
        unitHotCoils_.push_back(hotWaterCoils_ - hotBefore);
        if (u) {
            // Added only for units that were built, so these entries line up with the system's
            // units and not with its zone list. A loop ordinal of 0 stands for a zone that has no
            // record.
            if (type == int(SystemType::HP))
                unitZoneWaterLoops_[nm].push_back(
                    zi < zoneRecords_.size() ? code(zoneRecords_[zi], kZoneValue, P::ZONE::CW_LOOP) : 0);
            s.floorArea += u->floorArea;
            spaces.push_back(u->zone);
            s.units.push_back(std::move(*u));
            sum.nonCoincidentCooling += unitSizing_.nonCoincidentCooling;
            sum.nonCoincidentHeating += unitSizing_.nonCoincidentHeating;
            sum.supplyFlow += unitSizing_.supplyFlow;
            sum.coolingCapacity += unitSizing_.coolingCapacity;
            sum.heatingCapacity += unitSizing_.heatingCapacity;
            sum.flowGiven = unitSizing_.flowGiven;
            sum.coolingGiven = unitSizing_.coolingGiven;
            sum.heatingGiven = unitSizing_.heatingGiven;
        }
    }
    // Each unit serves its own zone: the system's sizes are the sums of its
    // zones' own peaks whatever the option.
    sum.options.coincident = false;
    sum.peaks = {sum.nonCoincidentCooling, sum.nonCoincidentHeating};
    if (s.units.empty()) {
        problem("ERROR: SYSTEM " + nm + " of TYPE " + systemTypeName(type) + " serves no zone of the data.");
        return;
    }
    // Fan coils whose water comes on a two-pipe loop (the system's or a
    // zone's CHW-LOOP or HW-LOOP of TYPE PIPE2) change over between its two waters.
    if (type == int(SystemType::FC)) {
        // A single two-pipe loop, named by the system or by one of its zones, makes the whole
        // system change over.
        bool twoPipe = twoPipeLoop(code(v, kSystemValue, P::SYSTEM::CHW_LOOP)) ||
            twoPipeLoop(code(v, kSystemValue, P::SYSTEM::HW_LOOP));
        for (std::size_t zi : zones)
            twoPipe = twoPipe ||
                (zi < zoneRecords_.size() &&
                    (twoPipeLoop(code(zoneRecords_[zi], kZoneValue, P::ZONE::CHW_LOOP)) ||
                        twoPipeLoop(zoneHwLoop(zoneRecords_[zi]))));
        s.twoPipe = twoPipe;
    }
    out_.model.zonal.push_back(std::move(s));
    out_.model.sizing.push_back(sum);
}

// Represents an ideal SUM system whose windows open as zonal units with no fan, no supply flow and
// no outside air, so that natural ventilation is what they bring to their zones. No sizing record
// is added, as nothing is sized.
void HvacTranslator::sumWithWindows(const WordView& v, const std::string& nm, const std::vector<std::size_t>& zones)
{
    ZonalSystem s;
    s.name = nm;
    s.type = int(SystemType::SUM);
    for (std::size_t zi : zones) {
        const auto z = zone(zi, nm, v);
        if (!z)
            continue;
        HvacSystem u;
        u.name = nm + " (" + building_.spaces[z->space].name + ")";
        u.type = s.type;
        u.zone = z->space;
        u.floorArea = building_.spaces[z->space].floorArea;
        u.hasFan = false;
        u.supplyFlow = 0;
        u.outsideAirFraction = 0;
        u.naturalVentilation = naturalVentilation(v, nm, z->space);
        s.floorArea += u.floorArea;
        s.units.push_back(std::move(u));
    }
    if (s.units.empty()) {
        problem("ERROR: SYSTEM " + nm + " of TYPE SUM serves no zone of the data.");
        return;
    }
    out_.model.zonal.push_back(std::move(s));
}

// The ordinal counts circulation loops from 1, so 0, meaning no loop named, is false, as is an
// ordinal beyond the records or a file without plant data.
bool HvacTranslator::twoPipeLoop(int ordinal) const
{
    const auto& ps = file_.plant.sections;
    if (ordinal < 1 || !file_.plant.present || ps.size() < 2)
        return false;
    const auto loops = records(ps[1]);
    return std::size_t(ordinal) <= loops.size() &&
        code(loops[std::size_t(ordinal - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE) == C::LOOP_TYPE_PIPE2;
}

// The evaporative cooler the keywords give (EVAP-CL-TYPE NONE: none, but on
// an evaporative-cooling system, whose cooler is then a direct one).
static EvaporativeCooler evaporativeCoolerOf(const WordView& v, bool evaporativeSystem)
{
    using S = EvaporativeStages;
    // Values left out take defaults here: effectiveness 0.6 indirect and 0.85 direct, and the full
    // air share. The limit's default of 200 F is 93.3 C, beyond any outdoor temperature. Shares
    // and effectivenesses are clamped to 0 to 1, so an input outside that range is limited without
    // a message.
    EvaporativeCooler e;
    e.stages = lookupCode(kEvaporativeStages, code(v, kSystemValue, P::SYSTEM::EVAP_CL_TYPE))
                   .value_or(evaporativeSystem ? S::direct : S::none);
    e.indirectEffectiveness = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::INDIR_EFF, 0.6), 0.0, 1.0);
    e.directEffectiveness = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::DIRECT_EFF, 0.85), 0.0, 1.0);
    e.limit = celsius(numberOr(v, kSystemValue, P::SYSTEM::EVAP_CL_LIMIT_T, 200.0));
    e.airShare = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::EVAP_CL_AIR, 1.0), 0.0, 1.0);
    e.withCoil = code(v, kSystemValue, P::SYSTEM::EVAP_CL_PLUS_M_SUP) == C::EVAP_CL_PLUS_M_SUP_TOGETHER;
    e.returnSecondary = code(v, kSystemValue, P::SYSTEM::EVAP_CL_PLUS_REC_RA) == C::YES_NO_YES;
    return e;
}

double HvacTranslator::frostPreheatDesign(const AirHeatRecovery& r, double outsideFlow) const
{
    // The full exchange whenever the fans run: the most the core can frost.
    AirHeatRecovery design = r;
    // Works on the copy: run and temperature controls that would hold the exchanger back in this
    // hour are replaced, while the frost method and the effectivenesses stay the system's own.
    design.run = AirHeatRecovery::Run::whenFansOn;
    design.temperature = AirHeatRecovery::Temperature::floating;
    RecoveryHour hour;
    hour.zoneLoad = -1.0; // heating
    const RecoveryResult e = recoverHeat(design, {outdoor_.coldest, 0.0005}, {21.0, 0.006}, outsideFlow, hour);
    return kRhoCp * outsideFlow * e.preheatRise();
}

// Tells whether a system draws plant hot water for preheating. For units and dual-deck systems it
// also lists which units preheat against frost and adds up their design load; for other air
// handlers the answer comes from the central coil alone and the list stays empty. It reads
// finished systems by the indices in sys, where a negative index means the system is not of that
// kind.
bool HvacTranslator::preheatCoils(SystemLoops& sys)
{
    const auto plantWater = [](const HeatingCoil& c) {
        // A coil served by the domestic loop does not count, so coilsOnDomesticWater has to have
        // marked it before this is asked.
        return c.source == HeatingSource::hotWater && !c.domesticWater && c.capacity > 0;
    };
    const auto frost = [](const AirHeatRecovery& r) {
        return r.present &&
            (r.frost == AirHeatRecovery::Frost::preheatOutside || r.frost == AirHeatRecovery::Frost::preheatExhaust);
    };
    // A unit's frost preheat draws on its heating coil (AirHeatRecovery.h).
    const auto unitPreheat = [&](const HvacSystem& u) {
        // A unit heated by a compressor, electric or gas-engine driven, has no working water coil
        // to preheat with, whatever its coil field holds.
        return frost(u.heatRecovery) && !u.heatPumpHeating && !u.gasEngine.present && plantWater(u.heatingCoil);
    };
    if (sys.single >= 0 && std::size_t(sys.single) < out_.model.singleZone.size()) {
        const HvacSystem& u = out_.model.singleZone[std::size_t(sys.single)];
        if (unitPreheat(u)) {
            sys.frostPreheats = {0};
            sys.frostPreheatDesign = frostPreheatDesign(u.heatRecovery, u.outsideAirFraction * u.supplyFlow);
        }
    } else if (sys.zonal >= 0 && std::size_t(sys.zonal) < out_.model.zonal.size()) {
        const ZonalSystem& z = out_.model.zonal[std::size_t(sys.zonal)];
        for (std::size_t i = 0; i < z.units.size(); ++i)
            if (unitPreheat(z.units[i])) {
                // The index is the unit's place in the zonal system. The design loads are added
                // up, since the units preheat on the same system's water.
                sys.frostPreheats.push_back(i);
                sys.frostPreheatDesign +=
                    frostPreheatDesign(z.units[i].heatRecovery, z.units[i].outsideAirFraction * z.units[i].supplyFlow);
            }
    } else if (sys.vav >= 0 && std::size_t(sys.vav) < out_.model.vav.size()) {
        const VavSystem& s = out_.model.vav[std::size_t(sys.vav)];
        // An air handler's central coil is its preheat coil; a dual-deck
        // system's is its hot deck, heating the supply as the other coils do.
        if (!dualDeck(s.type))
            return plantWater(s.preheat);
        if (frost(s.heatRecovery) && !s.heatPumpHeating && plantWater(s.preheat)) {
            sys.frostPreheats = {0};
            sys.frostPreheatDesign = frostPreheatDesign(s.heatRecovery, s.minOutsideAirFlow);
        }
    }
    return !sys.frostPreheats.empty();
}

// Builds the complete unit for one zone, for single-zone and zonal systems alike, or nothing when
// the zone cannot be read. The steps depend on each other: supply flow, then outside air, recovery
// and fan, then cooling from the outside air and fan heat, then heating, whose heat pump takes its
// size from the cooling coil, and last the user's curves. Besides its result it leaves the sizing
// record in unitSizing_ and adds water coils to the plant totals.
std::optional<HvacSystem> HvacTranslator::unit(
    const WordView& v, const std::string& nm, int type, std::size_t zoneIndex, bool zonal)
{
    const auto z = zone(zoneIndex, nm, v);
    if (!z)
        return std::nullopt;
    HvacSystem s;
    s.name = zonal ? nm + " (" + building_.spaces[z->space].name + ")" : nm;
    s.type = type;
    s.zone = z->space;
    s.floorArea = building_.spaces[z->space].floorArea;
    const SizingOptions sizing = sizingOptions(v);
    // A reference to the member, so everything written to sized below is what singleZone and zonal
    // read after the return. It is reset first so that nothing of the previous unit remains.
    SystemSizingResult& sized = unitSizing_ = SystemSizingResult{};
    sized.system = s.name;
    sized.options = sizing;
    sized.peaks = {z->peakCooling, z->peakHeating};
    sized.nonCoincidentCooling = z->peakCooling;
    sized.nonCoincidentHeating = z->peakHeating;
    const double supplyT = celsius(numberOr(v, kSystemValue, P::SYSTEM::MIN_SUPPLY_T, 55.0));
    const double heatSupplyT = celsius(numberOr(v, kSystemValue, P::SYSTEM::MAX_SUPPLY_T, 105.0));
    sized.flowGiven = true;
    // SUPPLY-FLOW is the whole system's air. A zonal unit must not take it, or each zone would
    // receive the full system flow; it uses its zone's assigned flow or is sized.
    if (const auto f = given(v, kSystemValue, P::SYSTEM::SUPPLY_FLOW); f && !zonal)
        s.supplyFlow = *f * kCfm;
    else if (z->assignedFlow)
        s.supplyFlow = *z->assignedFlow;
    else {
        sized.flowGiven = false;
        // The larger of the cooling and heating flows. With both peaks at 5000 W, set points 24
        // and 21 C, supply at 12.8 and 40.6 C, ratio 1.15 and rho cp 1200, cooling needs 5750 /
        // (1200 x 11.2) = 0.43 m3/s and heating 0.24, so 0.43 is used. The 5 K floor prevents
        // division by a zero or negative difference, and the last term keeps a zone without loads
        // above zero flow, as later lines divide by it.
        s.supplyFlow = std::max({sizing.cooling() * z->peakCooling / (kRhoCp * std::max(5.0, z->coolSet - supplyT)),
            sizing.heating() * z->peakHeating / (kRhoCp * std::max(5.0, heatSupplyT - z->heatSet)),
            kEngineSizingMargin * 0.01});
    }
    sized.supplyFlow = s.supplyFlow;
    s.outsideAirFraction = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::MIN_OUTSIDE_AIR, 0.15), 0.0, 1.0);
    s.economiser = code(v, kSystemValue, P::SYSTEM::OA_CONTROL) != C::OA_CONTROL_FIXED;
    s.enthalpyEconomiser = code(v, kSystemValue, P::SYSTEM::OA_CONTROL) == C::OA_CONTROL_OA_ENTHALPY;
    s.economiserLimit = celsius(numberOr(v, kSystemValue, P::SYSTEM::DRYBULB_LIMIT, 70.0));
    s.baseboard = z->baseboard;
    s.exhaustFanPower = z->exhaustFanPower;
    // An exhaust of 0.2 m3/s from a supply of 0.8 needs an outside share of 0.25, which replaces
    // the default 0.15. It must come before the heat recovery and coil sizing, which use the
    // raised share.
    if (z->exhaustFlow > 0) // the outside air makes up the exhaust
        s.outsideAirFraction = std::max(s.outsideAirFraction, std::min(1.0, z->exhaustFlow / s.supplyFlow));
    s.heatRecovery = heatRecovery(v, nm, s.outsideAirFraction * s.supplyFlow, z->exhaustFlow);
    s.heatRecovery.setpoint = supplyT;
    const int fanControl = code(v, kSystemValue, P::SYSTEM::FAN_CONTROL);
    s.fanCycles = fanControl == C::FAN_CONTROL_CYCLING ||
        code(v, kSystemValue, P::SYSTEM::INDOOR_FAN_MODE) == C::INDOOR_FAN_MODE_INTERMITTENT;
    // Built as a constant-volume fan; variableAir below gives it a part-load law when the control
    // varies the air. That call needs the fan already built, because it edits it.
    s.supplyFan = supplyFan(v, nm, s.supplyFlow, false);
    // A fan control that varies the unit's air (UnitAirFlow.h).
    if (fanControl == C::FAN_CONTROL_SPEED || fanControl == C::FAN_CONTROL_INLET ||
        fanControl == C::FAN_CONTROL_DISCHARGE || fanControl == C::FAN_CONTROL_TWO_SPEED ||
        fanControl == C::FAN_CONTROL_FAN_EIR_FPLR)
        variableAir(v, nm, type, s, z->minFlowRatio, supplyT, heatSupplyT);
    s.controls = controls(v, nm, false, false);
    s.naturalVentilation = naturalVentilation(v, nm, z->space);
    const double fanHeat = s.supplyFan.designFlow > 0 && s.supplyFan.efficiency > 0
        ? s.supplyFlow * s.supplyFan.pressureRise / s.supplyFan.efficiency
        : 0.0;
    // The outside air's heat capacity rate in W/K, used for both coils. Multiplied by a
    // temperature difference it gives the load of bringing that air to the set point.
    const double oa = s.outsideAirFraction * s.supplyFlow * kRhoCp;

    DxCoolingCoil& cc = s.coolingCoil;
    cc.name = nm + " cooling coil";
    // Remembered separately because the capacity is floored and may be zeroed further down, after
    // which it no longer shows where it came from.
    sized.coolingGiven = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY).has_value();
    if (const auto q = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY))
        cc.ratedCapacity = *q * kBtuPerHour;
    else
        cc.ratedCapacity = sizing.cooling() *
            (z->peakCooling + oa * std::max(0.0, outdoor_.hottest - z->coolSet) + fanHeat) / cc.ratedShr;
    // A zone without cooling load would give a coil of zero size. At least 1 W keeps the ratio
    // that unitCurves takes against this capacity defined.
    cc.ratedCapacity = std::max(cc.ratedCapacity, 1.0);
    cc.ratedAirFlow = ratedCoilFlow(cc.ratedCapacity);
    cc.ratedEir = numberOr(v, kSystemValue, P::SYSTEM::COOLING_EIR, 0.3);
    if (type == int(SystemType::FC) || type == int(SystemType::IU)) { // the chilled-water coil in the zone
        // A positive chilled-water capacity marks the coil as a water coil: unitCurves is then
        // given no DX coil, and the capacity joins the total the chillers are sized from.
        s.chilledWaterCapacity = cc.ratedCapacity;
        chilledWaterCoils_ += cc.ratedCapacity;
    }
    s.waterLoop = type == int(SystemType::HP);
    if (const EvaporativeCooler e = evaporativeCoolerOf(v, type == int(SystemType::EVAP_COOL));
        e.stages != EvaporativeStages::none) {
        s.evaporative = e.stages;
        s.indirectEffectiveness = e.indirectEffectiveness;
        s.directEffectiveness = e.directEffectiveness;
        s.evaporativeLimit = e.limit;
        s.evaporativeAirShare = e.airShare;
        s.evaporativeWithCoil = e.withCoil;
        s.evaporativeReturnSecondary = e.returnSecondary;
        if (type == int(SystemType::EVAP_COOL)) {
            // An evaporative system has no compressor. The zero also makes the unitCurves call
            // below treat it as having no DX coil.
            cc.ratedCapacity = 0;
            // Its design: the year's hottest hour, the unit's outside air
            // mixed with its zone's air at the cooling set point.
            const double designT = outdoor_.hottest, designW = outdoor_.hottestHumidity;
            const double designP = outdoor_.hottestPressure, oaShare = std::clamp(s.outsideAirFraction, 0.0, 1.0);
            const AirState entering{(1.0 - oaShare) * z->coolSet + oaShare * designT, designW};
            const AirState secondary = e.returnSecondary ? AirState{z->coolSet, designW} : AirState{designT, designW};
            // Volume flow over specific volume is the mass flow of dry air in kg/s; times the
            // specific heat of moist air it becomes the W/K that evaporativeCapacity works with.
            // The pressure is the hottest hour's own, so a high site gets its thinner air.
            const double rate = s.supplyFlow / psychro::specificVolume(entering.t, designW, designP) *
                (psychro::kCpAir + psychro::kCpVapour * designW);
            s.evaporativeDesignCooling = evaporativeCapacity(e, entering, secondary, rate, designP, designT).total();
        }
        note("SYSTEM " + nm + ": the evaporative cooler's water pump draws no power in this engine.");
    }
    const auto heatingOnly = {SystemType::UVT, SystemType::UHT, SystemType::FPH, SystemType::HVSYS, SystemType::FNSYS1};
    if (std::ranges::find(heatingOnly, static_cast<SystemType>(type)) != heatingOnly.end()) {
        // These types have no cooling coil. The capacity is zeroed so that neither the sizing
        // record nor unitCurves sees the coil sized above.
        s.cools = false;
        cc.ratedCapacity = 0;
        if (type == int(SystemType::UHT) || type == int(SystemType::FPH))
            s.outsideAirFraction = 0; // recirculating unit heaters; panels move no air
        if (type == int(SystemType::FPH)) {
            s.hasFan = false;
            // Replaced with an empty fan so that a panel carries none of the design flow or
            // pressure rise computed earlier.
            s.supplyFan = Fan{};
            s.supplyFan.name = nm + " (no fan)";
        }
        note("SYSTEM " + nm + " of TYPE " + systemTypeName(type) +
            (s.evaporative != HvacSystem::Evaporative::none
                    ? ": a heating-only system; its zones' cooling is its evaporative cooler's alone."
                    : ": a heating-only system; its zones' cooling is "
                      "left unmet."));
    }

    const int source = plantSource(code(v, kSystemValue, P::SYSTEM::HEAT_SOURCE), "SYSTEM " + nm, "HEAT-SOURCE");
    double heating = 0;
    // A capacity may be written as a negative number, so its size is taken. Zero is treated as
    // left out and leads to sizing: a peak of 6000 W plus 77 W/K of outside air over 36 K is 8772
    // W, times 1.15 about 10.1 kW.
    if (const auto q = number(v, kSystemValue, P::SYSTEM::HEATING_CAPACITY); q && *q != 0) {
        heating = std::abs(*q) * kBtuPerHour;
        sized.heatingGiven = true;
    } else
        heating = sizing.heating() * (z->peakHeating + oa * std::max(0.0, z->heatSet - outdoor_.coldest));
    heating = std::max(heating, 1.0);
    sized.coolingCapacity = s.cools ? cc.ratedCapacity : 0.0;
    sized.heatingCapacity = heating;
    const bool gasEngine = source == C::HEAT_SOURCE_GAS_HEAT_PUMP;
    if (source == C::HEAT_SOURCE_HEAT_PUMP || gasEngine) {
        s.heatPumpHeating = true;
        s.gasEngine.present = gasEngine;
        s.heatPump.name = nm + (gasEngine ? " gas heat pump" : " heat pump");
        // A unit without a cooling coil sizes its compressor to its heating.
        s.heatPump.ratedCapacity = s.cools ? cc.ratedCapacity : heating;
        // The electric input ratio is the inverse of the COP, so the default of one third gives 3;
        // a ratio that is not positive falls back to the same 3. The heating capacity found above
        // becomes the supplementary heat, while the compressor keeps its own rating.
        const double eir = numberOr(v, kSystemValue, P::SYSTEM::HEATING_EIR, 1.0 / 3.0);
        s.heatPump.ratedCop = eir > 0 ? 1.0 / eir : 3.0;
        s.heatPump.supplementaryCapacity = heating;
        if (s.waterLoop) // the loop's heat made up by the plant's hot water, at most the compressor's
            hotWaterCoils_ += s.heatPump.ratedCapacity;
    } else if (source == C::HEAT_SOURCE_ELECTRIC || source == C::HEAT_SOURCE_FURNACE ||
        source == C::HEAT_SOURCE_HOT_WATER) {
        s.heatingCoil = heatingCoil(source, nm + " heating coil", heating, v);
    } else if (source == C::HEAT_SOURCE_NONE) {
        // A coil of zero capacity gives the unit a named heating coil like any other while
        // delivering nothing. Being electric, it adds nothing to the plant's hot water.
        s.heatingCoil = heatingCoil(C::HEAT_SOURCE_ELECTRIC, nm + " (no heating)", 0.0, v);
        if (s.baseboard.heater.capacity <= 0)
            note("SYSTEM " + nm + ": HEAT-SOURCE NONE: its zone's heating is left unmet.");
    } else {
        problem("ERROR: SYSTEM " + nm + ": HEAT-SOURCE code " + std::to_string(source) +
            " is not one a packaged unit has (ELECTRIC, FURNACE, HOT-WATER, HEAT-PUMP, GAS-HEAT-PUMP, STEAM, DHW-LOOP "
            "or NONE).");
    }
    // Must precede unitCurves, which overwrites this default with the user's curve when one is
    // given.
    if (type == int(SystemType::HP) || type == int(SystemType::PTGSD)) // COOL-EIR-FT, when given, takes its place
        cc.eirFT = condenserEirCurve(nm, s.waterLoop ? kLoopCoolingTemperature : cc.ratedOutdoorDryBulb);
    unitCurves(v, nm, cc.ratedCapacity > 0 && s.chilledWaterCapacity <= 0 ? &cc : nullptr,
        s.heatPumpHeating ? &s.heatPump : nullptr);
    if (s.minimumFlowFraction < 1 && !s.hasFan)
        problem("ERROR: SYSTEM " + nm + " of TYPE " + systemTypeName(type) +
            ": FAN-CONTROL varies a fan's air, and this system's units have no fan (give CONSTANT-VOLUME or leave "
            "it out).");
    // The minimum passed is the keyword's own share, not the share raised for exhaust, because the
    // exhaust goes in as a separate figure. It is capped at the supply flow, more than which the
    // unit cannot take in.
    if (demandControlled(v)) {
        // The unit's zone's sensor (the return air of one zone is that zone's air).
        if (s.outsideAirFraction > 0 && s.hasFan)
            s.demandOutsideAir = demandAir(v, nm, type, {*z},
                std::clamp(numberOr(v, kSystemValue, P::SYSTEM::MIN_OUTSIDE_AIR, 0.15), 0.0, 1.0) * s.supplyFlow,
                std::min(z->exhaustFlow, s.supplyFlow));
        else
            note("SYSTEM " + nm + " of TYPE " + systemTypeName(type) +
                ": MIN-OA-METHOD: the unit takes no outside air; there is none to control.");
    }
    return s;
}

bool HvacTranslator::demandControlled(const WordView& v) const
{
    const int method = code(v, kSystemValue, P::SYSTEM::MIN_OA_METHOD);
    return method == C::MIN_OA_METHOD_DCV_ZONE_SENSORS || method == C::MIN_OA_METHOD_DCV_RETURN_SENSOR;
}

// Gathers what demand-controlled ventilation needs: each zone's outside air per person and per
// floor area with the people's hourly schedule, then the design and exhaust flows. At least one
// zone must state a rate, as otherwise the demand would be zero without the user having asked for
// that; an empty result is returned with the problem.
DemandAir HvacTranslator::demandAir(const WordView& v, const std::string& nm, int type,
    const std::vector<ZoneSizing>& zones, double design, double exhaust)
{
    const char* method = code(v, kSystemValue, P::SYSTEM::MIN_OA_METHOD) == C::MIN_OA_METHOD_DCV_ZONE_SENSORS
        ? "DCV-ZONE-SENSORS"
        : "DCV-RETURN-SENSOR";
    if (std::ranges::none_of(zones, [](const ZoneSizing& z) { return z.ventilation.any(); })) {
        problem("ERROR: SYSTEM " + nm + " of TYPE " + systemTypeName(type) + ": MIN-OA-METHOD " + method + ": " +
            (zones.size() == 1 ? "ZONE " + zones.front().name + " gives no" : std::string("none of its zones gives")) +
            " OA-FLOW/PER or OA-FLOW/AREA: the outside air its people and floor ask for is not known.");
        return {};
    }
    std::vector<int> kinds;
    // Expands a people schedule into hourly values once and shares it. peopleHours_ is a member,
    // so zones and later systems on an equal schedule reuse the same array. The day kinds are
    // likewise worked out at the first miss and not before.
    const auto hoursOf = [&](const Schedule& schedule) {
        for (const auto& [known, hours] : peopleHours_)
            if (known.days == schedule.days && known.later == schedule.later)
                return hours;
        if (kinds.empty())
            kinds = runDayKinds(building_);
        peopleHours_.emplace_back(schedule, std::make_shared<const std::vector<float>>(scheduleHours(schedule, kinds)));
        return peopleHours_.back().second;
    };
    DemandAir air;
    for (const ZoneSizing& z : zones)
        addZone(air, building_.spaces[z.space], z.ventilation, hoursOf);
    air.design = design;
    air.exhaust = exhaust;
    return air;
}

// Turns a constant-volume unit into one whose air follows its load: the fan's law, the least flow
// it runs at and the supply temperatures its flow is worked out from. If the minimum flow is out
// of range, a problem is listed and the unit's minimum and temperatures are left unset.
void HvacTranslator::variableAir(const WordView& v, const std::string& nm, int type, HvacSystem& s,
    std::optional<double> zoneMinimum, double coolingSupply, double heatingSupply)
{
    const std::string user = "SYSTEM " + nm + " of TYPE " + systemTypeName(type);
    fanByControl(v, nm, s.supplyFan, P::SYSTEM::FAN_CONTROL, "FAN-CONTROL", P::SYSTEM::FAN_EIR_FPLR, "FAN-EIR-FPLR",
        variableSpeedFanCurve(), true);
    // The zone's MIN-FLOW-RATIO, else the system's; a two-speed fan runs at
    // its low speed (half the design air) at least while it runs.
    double least = zoneMinimum.value_or(numberOr(v, kSystemValue, P::SYSTEM::MIN_FLOW_RATIO, 0.3));
    // Zero is refused because the fan must move some air while it runs. The negated form also
    // refuses a value that is not a number.
    if (!(least > 0 && least <= 1)) {
        problem("ERROR: " + user +
            ": MIN-FLOW-RATIO must be above 0 (at most 1) on a unit whose FAN-CONTROL varies its air: it moves some "
            "air while its fan runs (a fan that stops is FAN-CONTROL CYCLING).");
        return;
    }
    // Has to follow fanByControl, which sets the flag. A minimum of 0.3 becomes 0.5 on a two-speed
    // fan, while one of 0.6 is kept.
    if (s.supplyFan.twoSpeed)
        least = std::max(least, 0.5);
    s.minimumFlowFraction = least;
    // The fan and the unit carry the same fraction; change them together, or the fan's power and
    // the unit's air would follow different minimums.
    s.supplyFan.minimumFlowFraction = least;
    s.coolingSupplyTemperature = coolingSupply;
    s.heatingSupplyTemperature = heatingSupply;
    s.outsideAirOfHourlyFlow = code(v, kSystemValue, P::SYSTEM::MIN_OA_METHOD) == C::MIN_OA_METHOD_FRAC_OF_HOURLY_FLOW;
}

// Reads the fan schedule, night cycling and the supply temperature resets. airHandler says that
// the system has a cooling supply temperature to control, warmAir that it has a warm one; a
// control the system cannot use becomes a note. A schedule that cannot be read is a problem, and
// its hours stay empty.
SystemControls HvacTranslator::controls(const WordView& v, const std::string& nm, bool airHandler, bool warmAir)
{
    SystemControls c;
    const std::string user = "SYSTEM " + nm;
    std::string why;
    if (const int fans = code(v, kSystemValue, P::SYSTEM::FAN_SCHEDULE); fans != 0) {
        if (auto on = fanHours(file_, fans, runDayKinds(building_), why))
            c.fanSchedule = std::move(*on);
        else
            problem("ERROR: " + user + " FAN-SCHEDULE: " + why + ".");
    }
    // Whatever is not STAY-OFF counts as night cycling, including a code left out if that differs
    // from STAY-OFF.
    c.nightCycle = code(v, kSystemValue, P::SYSTEM::NIGHT_CYCLE_CTRL) != C::NIGHT_CYCLE_CTRL_STAY_OFF;
    // Fills the year's supply temperatures for RESET and SCHEDULED. For other controls it returns
    // at once and the vector stays empty, which leaves the fixed temperature in force.
    // COOL-CONTROL WARMEST is handled in vav, HEAT-CONTROL WARMEST just below.
    const auto supply = [&](const std::string& keyword, int control, int schedule, const char* scheduleKeyword,
                            std::vector<double>& out) {
        if (control != C::SUPPLY_CONTROL_RESET && control != C::SUPPLY_CONTROL_SCHEDULED)
            return;
        if (auto t = supplyTemperatures(
                file_, control, code(v, kSystemValue, schedule), weather_, runDayKinds(building_), why))
            out = std::move(*t);
        else
            problem("ERROR: " + user + " " + keyword + (control == C::SUPPLY_CONTROL_RESET ? " RESET" : " SCHEDULED") +
                ": " + scheduleKeyword + ": " + why + ".");
    };
    const int cool = code(v, kSystemValue, P::SYSTEM::COOL_CONTROL);
    const int heat = code(v, kSystemValue, P::SYSTEM::HEAT_CONTROL);
    if (airHandler)
        supply("COOL-CONTROL", cool, P::SYSTEM::COOL_RESET_SCH, "COOL-RESET-SCH", c.coolingSupply);
    else if (cool != 0 && cool != C::SUPPLY_CONTROL_CONSTANT)
        note(user +
            ": COOL-CONTROL: a unit serving one zone supplies the air that meets its zone's load; "
            "it has no supply temperature to reset.");
    if (warmAir) {
        supply("HEAT-CONTROL", heat, P::SYSTEM::HEAT_RESET_SCH, "HEAT-RESET-SCH", c.heatingSupply);
        c.heatingToZones = heat == C::SUPPLY_CONTROL_WARMEST;
        c.heatingResetLimit = celsius(numberOr(v, kSystemValue, P::SYSTEM::HEAT_MIN_RESET_T, 70.0));
    } else if (heat != 0 && heat != C::SUPPLY_CONTROL_CONSTANT) {
        note(user +
            ": HEAT-CONTROL: the system has no warm supply air to reset (its zones are heated by their "
            "own coils or boxes).");
    }
    return c;
}

// Reads one zone's natural ventilation. It is called for every zone of a system, so the system's
// schedules are read for the first zone, kept in ventSchedules_ and shared with the others. An
// input error returns an empty NaturalVentilation along with its problem line.
NaturalVentilation HvacTranslator::naturalVentilation(const WordView& v, const std::string& nm, std::size_t space)
{
    NaturalVentilation n;
    if (!asksNaturalVentilation(v))
        return n;
    const std::string user = "SYSTEM " + nm;
    const int method = code(v, kSystemValue, P::SYSTEM::VENT_METHOD);
    if (method == 0 || method == C::VENT_METHOD_NONE) {
        problem("ERROR: " + user +
            ": VENT-METHOD is NONE but natural ventilation keywords (NATURAL-VENT-SCH, VENT-TEMP-SCH, OPEN-VENT-SCH, "
            "NATURAL-VENT-AC, NATURAL-VENT-KW) are given: choose VENT-METHOD AIR-CHANGE or S-G, or remove them.");
        return n;
    }
    if (method != C::VENT_METHOD_AIR_CHANGE && method != C::VENT_METHOD_S_G) {
        problem("ERROR: " + user + ": VENT-METHOD code " + std::to_string(method) + " is not AIR-CHANGE or S-G.");
        return n;
    }
    const Space& sp = building_.spaces[space];
    // The space stands for several alike: 200 m3 with a multiplier of 3 ventilates as 600 m3. A
    // multiplier that is not positive counts as 1, so it cannot remove the volume or the windows.
    const double multiplier = sp.multiplier > 0 ? sp.multiplier : 1.0;
    bool bad = false;
    // Lists the error and goes on, so one run names the further errors too. The bad flag is what
    // later keeps the half-read result from being used.
    const auto fail = [&](const std::string& what) {
        problem("ERROR: " + user + " " + what);
        bad = true;
    };
    if (method == C::VENT_METHOD_AIR_CHANGE) {
        n.airChanges = numberOr(v, kSystemValue, P::SYSTEM::NATURAL_VENT_AC, 0.0);
        if (!(n.airChanges > 0))
            fail("NATURAL-VENT-AC: VENT-METHOD AIR-CHANGE needs the air changes an hour through the open windows "
                 "(above 0).");
        n.volume = sp.volume * multiplier;
        if (!(n.volume > 0))
            fail("VENT-METHOD AIR-CHANGE: its zone's space " + sp.name + " has no volume.");
    } else {
        for (const Window& w : sp.windows)
            n.windowArea += w.area * multiplier;
        if (!(n.windowArea > 0))
            fail("VENT-METHOD S-G: its zone's space " + sp.name + " has no windows to open.");
        if (given(v, kSystemValue, P::SYSTEM::NATURAL_VENT_AC))
            note(user + ": VENT-METHOD S-G: the flow is the stack-and-wind model's; NATURAL-VENT-AC is not used.");
    }
    n.fanPower = std::max(0.0, numberOr(v, kSystemValue, P::SYSTEM::NATURAL_VENT_KW, 0.0)) * 1000.0;
    std::string why;
    // A schedule keyword's year, of one of the TYPEs it may be.
    const auto yearOf = [&](int keyword, const char* name, std::initializer_list<int> types,
                            const char* typeNames) -> std::optional<YearSchedule> {
        const int ordinal = code(v, kSystemValue, keyword);
        if (ordinal == 0)
            return std::nullopt;
        auto y = zefsim::engine::yearSchedule(file_, ordinal, building_.year, building_.holidays, why);
        if (!y) {
            fail(std::string(name) + ": " + why + ".");
            return std::nullopt;
        }
        if (std::ranges::find(types, y->type) == types.end()) {
            fail(std::string(name) + ": SCHEDULE " + y->name + " is not of TYPE " + typeNames + ".");
            return std::nullopt;
        }
        return y;
    };
    const std::size_t hours = std::size_t(kHoursPerYear);
    // Relies on the zones of one system being read one after another: another system's name in
    // between makes the schedules be read afresh.
    const bool read = ventSystem_ == nm; // a zonal system's next unit: its schedules as read for the first
    ventSystem_ = nm;
    if (read) {
        // Schedules were asked for but none are stored, so the first zone's reading failed. Its
        // problem lines are already listed, and returning quietly avoids repeating them for each
        // further zone.
        if (!ventSchedules_ &&
            (code(v, kSystemValue, P::SYSTEM::NATURAL_VENT_SCH) != 0 ||
                code(v, kSystemValue, P::SYSTEM::VENT_TEMP_SCH) != 0 ||
                code(v, kSystemValue, P::SYSTEM::OPEN_VENT_SCH) != 0))
            return NaturalVentilation{}; // they could not be read: named for the first unit
        n.schedules = ventSchedules_;
        if (bad)
            return NaturalVentilation{};
        n.method = method == C::VENT_METHOD_AIR_CHANGE ? NaturalVentilation::Method::airChange
                                                       : NaturalVentilation::Method::shermanGrimsrud;
        return n;
    }
    // Drops the previous system's schedules before reading, so that an early return on an error
    // cannot leave them for this system's later zones.
    ventSchedules_.reset();
    VentSchedules sch;
    if (auto y = yearOf(P::SYSTEM::NATURAL_VENT_SCH, "NATURAL-VENT-SCH",
            {C::SCHEDULE_TYPE_ON_OFF, C::SCHEDULE_TYPE_ON_OFF_FLAG, C::SCHEDULE_TYPE_FLAG, C::SCHEDULE_TYPE_FRACTION,
                C::SCHEDULE_TYPE_MULTIPLIER},
            "ON/OFF, ON/OFF/FLAG, FLAG, FRACTION or MULTIPLIER")) {
        sch.available.resize(hours);
        // Any value above 0 makes the windows available for the hour, so a fraction of 0.2 counts
        // the same as 1; zero and negative flags keep them shut.
        for (std::size_t h = 0; h < hours; ++h)
            sch.available[h] = y->at(h) > 0 ? 1 : 0;
    }
    if (auto y = yearOf(P::SYSTEM::VENT_TEMP_SCH, "VENT-TEMP-SCH", {C::SCHEDULE_TYPE_TEMPERATURE}, "TEMPERATURE")) {
        sch.openAbove.resize(hours);
        for (std::size_t h = 0; h < hours; ++h)
            sch.openAbove[h] = float(celsius(y->at(h)));
    }
    if (auto y = yearOf(P::SYSTEM::OPEN_VENT_SCH, "OPEN-VENT-SCH",
            {C::SCHEDULE_TYPE_FRACTION, C::SCHEDULE_TYPE_MULTIPLIER}, "FRACTION or MULTIPLIER")) {
        sch.openFraction.resize(hours);
        for (std::size_t h = 0; h < hours; ++h) {
            const double x = y->at(h);
            // Stops at the first bad hour, so that a schedule wrong all year gives one line and
            // not thousands. The day in the message counts from 1: hour 50 lies on day 50/24 + 1 =
            // 3.
            if (!(x >= 0 && x <= 1)) {
                fail("OPEN-VENT-SCH: SCHEDULE " + y->name + " has a value of " + std::to_string(x) + " on day " +
                    std::to_string(h / 24 + 1) + ": the open share of the windows is 0 to 1.");
                break;
            }
            sch.openFraction[h] = float(x);
        }
    }
    if (bad)
        return NaturalVentilation{};
    // Stored only when at least one schedule was given. Otherwise the pointer stays null, which
    // for later zones, with no schedule keyword given, is not taken as a failed reading.
    if (!sch.available.empty() || !sch.openAbove.empty() || !sch.openFraction.empty())
        ventSchedules_ = n.schedules = std::make_shared<const VentSchedules>(std::move(sch));
    n.method = method == C::VENT_METHOD_AIR_CHANGE ? NaturalVentilation::Method::airChange
                                                   : NaturalVentilation::Method::shermanGrimsrud;
    return n;
}

// Builds an air handler with a box for each zone: VAV, reheat, dual-deck and changeover systems.
// The boxes are sized first from their zones' own peaks, then the fan from their sum or the
// coincident peak, then the outside air, and last the central coils, which need all three. Water
// coils are added to the plant totals on the way.
void HvacTranslator::vav(const WordView& v, const std::string& nm, int type, const std::vector<std::size_t>& zones)
{
    VavSystem s;
    s.name = nm;
    s.type = type;
    s.supplyTemperature = celsius(numberOr(v, kSystemValue, P::SYSTEM::COOL_SET_T, 55.0));
    const bool decks = dualDeck(type);
    if (code(v, kSystemValue, P::SYSTEM::COOL_CONTROL) == C::SUPPLY_CONTROL_WARMEST) {
        s.warmestReset = true;
        s.maxResetTemperature = celsius(numberOr(v, kSystemValue, P::SYSTEM::COOL_MAX_RESET_T, 65.0));
    }
    // These types hold their boxes at full flow: the minimum fraction becomes 1 below, the fan
    // gets no variable curve, and it is sized to the boxes' sum even with the coincident option.
    const bool constantVolume =
        type == int(SystemType::SZRH) || type == int(SystemType::RHFS) || type == int(SystemType::SZCI) || decks;
    if (decks)
        s.hotDeckTemperature = celsius(numberOr(v, kSystemValue, P::SYSTEM::HEAT_SET_T, 95.0));
    // Changeover units send either cool or warm air to all their zones, so their boxes must also
    // be able to carry the heating peak, and the fan keeps a constant flow.
    const bool changeover =
        type == int(SystemType::CBVAV) || type == int(SystemType::PVVT) || type == int(SystemType::RESVVT);
    s.changeover = s.constantFan = changeover;
    if (changeover)
        s.heatingSupplyTemperature = celsius(numberOr(v, kSystemValue, P::SYSTEM::MAX_SUPPLY_T, 105.0));
    s.controls = controls(v, nm, true, decks || changeover);
    s.evaporativeCooler = evaporativeCoolerOf(v, false);
    if (s.evaporativeCooler.stages != EvaporativeStages::none)
        note("SYSTEM " + nm + ": the evaporative cooler's water pump draws no power in this engine.");
    const double systemMinRatio = numberOr(v, kSystemValue, P::SYSTEM::MIN_FLOW_RATIO, 0.3);
    const int zoneSource =
        plantSource(code(v, kSystemValue, P::SYSTEM::ZONE_HEAT_SOURCE), "SYSTEM " + nm, "ZONE-HEAT-SOURCE");
    const bool dualFan = decks && code(v, kSystemValue, P::SYSTEM::DDS_TYPE) == C::DDS_TYPE_DUAL_FAN;
    if (decks && zoneSource != C::HEAT_SOURCE_NONE && zoneSource != 0)
        note("SYSTEM " + nm + " of TYPE " + systemTypeName(type) +
            ": its zones are heated by the hot deck, which reaches any supply temperature between the decks; "
            "ZONE-HEAT-SOURCE adds no reheat.");
    // coolSet and heatSet start at 24 and 21 C and are replaced zone by zone, so the last zone
    // read gives the set points used in sizing the fan and the central coils.
    double totalFlow = 0, minFlow = 0, peakCooling = 0, peakHeating = 0, coolSet = 24.0, heatSet = 21.0;
    double exhaustFlow = 0;
    const SizingOptions sizing = sizingOptions(v);
    std::vector<std::size_t> spaces;
    std::vector<ZoneSizing> served; // with demand-controlled ventilation
    for (std::size_t zi : zones) {
        const double hotBefore = hotWaterCoils_;
        const auto z = zone(zi, nm, v);
        if (!z) {
            // A zone that could not be read still takes its place in both lists, with -1 for no
            // box, so that they stay in step with the system's zones. The hot-water total is noted
            // before zone is called, so whatever that call adds is counted as this zone's.
            unitHotCoils_.push_back(hotWaterCoils_ - hotBefore);
            vavBoxes_.push_back(-1);
            continue;
        }
        spaces.push_back(z->space);
        if (demandControlled(v))
            served.push_back(*z);
        VavZone box;
        box.zone = z->space;
        box.baseboard = z->baseboard;
        box.naturalVentilation = naturalVentilation(v, nm, z->space);
        s.exhaustFanPower += z->exhaustFanPower;
        exhaustFlow += z->exhaustFlow;
        const int terminal = code(zoneRecords_[zi], kZoneValue, P::ZONE::TERMINAL_TYPE);
        const bool induction = type == int(SystemType::PIU) || terminal == C::TERMINAL_TYPE_SERIES_PIU ||
            terminal == C::TERMINAL_TYPE_PARALLEL_PIU;
        box.seriesFan = terminal == C::TERMINAL_TYPE_SERIES_PIU;
        s.floorArea += building_.spaces[z->space].floorArea;
        const double dt = std::max(5.0, z->coolSet - s.supplyTemperature);
        // Still without the sizing ratio, so that the heating comparisons below are made on the
        // same footing; the ratio comes in once, with the box's maximum flow. 5000 W over 11.2 K
        // gives 0.372 m3/s, and times 1.15 0.43.
        double sized = z->peakCooling / (kRhoCp * dt);
        if (decks) // the hot deck alone carries the peak heating
            sized = std::max(sized, z->peakHeating / (kRhoCp * std::max(5.0, s.hotDeckTemperature - z->heatSet)));
        if (changeover) // and a changeover unit's warm air
            sized = std::max(sized, z->peakHeating / (kRhoCp * std::max(5.0, s.heatingSupplyTemperature - z->heatSet)));
        box.maxFlow = z->assignedFlow.value_or(sizing.cooling() * std::max(sized, 0.01));
        box.minFlowFraction = constantVolume ? 1.0 : std::clamp(z->minFlowRatio.value_or(systemMinRatio), 0.0, 1.0);
        // The coil carries the zone's heating and also warms the minimum air from the supply
        // temperature to the set point. With 3000 W, a box of 0.43 m3/s at 0.3 minimum and 8.2 K
        // to lift, the air adds about 1270 W, and times 1.15 the coil is about 4.9 kW.
        const double reheat = sizing.heating() *
            (z->peakHeating +
                box.minFlowFraction * box.maxFlow * kRhoCp * std::max(0.0, z->heatSet - s.supplyTemperature));
        if (decks)
            ; // no reheat: the decks mix
        else if (zoneSource == C::HEAT_SOURCE_HOT_WATER || zoneSource == C::HEAT_SOURCE_ELECTRIC ||
            zoneSource == C::HEAT_SOURCE_FURNACE) // a gas duct furnace in each box: the system's FURNACE-* keywords
            box.reheat = heatingCoil(zoneSource, nm + " box of " + building_.spaces[z->space].name, reheat, v);
        else if (zoneSource != C::HEAT_SOURCE_NONE)
            problem("ERROR: SYSTEM " + nm + ": ZONE-HEAT-SOURCE code " + std::to_string(zoneSource) +
                " is not one a VAV or reheat box has (HOT-WATER, ELECTRIC, FURNACE, STEAM, DHW-LOOP, GAS-HYDRONIC or "
                "NONE).");
        if (box.reheat.capacity > 0 && !constantVolume && box.minFlowFraction < 1.0 &&
            code(zoneRecords_[zi], kZoneValue, P::ZONE::THERMOSTAT_TYPE) == C::THERMOSTAT_TYPE_REVERSE_ACTION) {
            // The damper opens in heating once the air leaves the coil REHEAT-DELTA-T above
            // the supply (by default at 32.2 C, 90 F, a common discharge limit of such boxes).
            box.reverseAction = true;
            auto rise = given(zoneRecords_[zi], kZoneValue, P::ZONE::REHEAT_DELTA_T);
            if (!rise)
                rise = given(v, kSystemValue, P::SYSTEM::REHEAT_DELTA_T);
            // A rise given in degrees F is a difference, hence 1.8 without the 32: 36 F is 20 K.
            // By default, from a supply of 12.8 C, it is 19.4 K.
            box.maxReheatRise = rise ? *rise / 1.8 : std::max(5.0, 32.2 - s.supplyTemperature);
            // The coil brings the flow that carries the zone's peak heating to that rise.
            const double lift = z->heatSet - s.supplyTemperature;
            // Part of the rise just lifts the air to the set point and the rest heats the zone.
            // For 3000 W, a rise of 19.4 K and a lift of 8.2 K, the flow is 3000 / (1200 x 11.2) =
            // 0.22 m3/s, held between the box's minimum and maximum. If the rise does not exceed
            // the lift, more air would bring the zone no heat, so the minimum flow is taken.
            const double flowAtPeak = box.maxReheatRise > lift
                ? std::clamp(z->peakHeating / (kRhoCp * (box.maxReheatRise - lift)), box.minFlowFraction * box.maxFlow,
                      box.maxFlow)
                : box.minFlowFraction * box.maxFlow;
            // The coil is only ever enlarged. In the same example 0.22 m3/s at 19.4 K and ratio
            // 1.15 needs about 6 kW, more than the 4.9 kW sized for the minimum flow.
            box.reheat.capacity =
                std::max(box.reheat.capacity, sizing.heating() * flowAtPeak * kRhoCp * box.maxReheatRise);
        }
        if (induction && !decks) // the induction unit's fan: 0.35 W a cfm of the box's flow
            box.boxFanPower = 0.35 * box.maxFlow / kCfm;
        totalFlow += box.maxFlow;
        minFlow += box.minFlowFraction * box.maxFlow;
        peakCooling += z->peakCooling;
        peakHeating += z->peakHeating;
        coolSet = z->coolSet;
        heatSet = z->heatSet;
        s.zones.push_back(std::move(box));
        unitHotCoils_.push_back(hotWaterCoils_ - hotBefore);
        // Taken after the box was added, so this is its own index. Skipped zones make it differ
        // from the zone's place in the system, which is why the list is kept.
        vavBoxes_.push_back(int(s.zones.size()) - 1);
    }
    if (s.zones.empty())
        return;
    SystemSizingResult sized;
    sized.system = nm;
    sized.options = sizing;
    sized.nonCoincidentCooling = peakCooling;
    sized.nonCoincidentHeating = peakHeating;
    sized.peaks = groupPeaks(loads_, spaces, sizing.coincident);
    if (!sizing.coincident) // the zones' own peaks, design days included
        sized.peaks = {peakCooling, peakHeating};
    peakCooling = sized.peaks.cooling;
    peakHeating = sized.peaks.heating;
    // The fan's flow: the boxes' sum, or for a variable-volume fan sized to
    // the coincident peak, what carries that peak (at least the boxes'
    // minimum flows and the smallest flow a box is sized to). A
    // constant-volume fan carries every box's full flow.
    double fanFlow = totalFlow;
    const bool variableFan = !constantVolume && !changeover;
    // A flow assigned to one of the zones is the user's own figure, so the fan then carries the
    // boxes' sum. Otherwise a coincident peak of 20 kW over 11.2 K at ratio 1.15 gives 1.71 m3/s
    // where the boxes add up to 2.0. The inner min keeps the lower bound from exceeding the upper,
    // which std::clamp requires.
    if (variableFan && sizing.coincident && !std::ranges::any_of(zones, [&](std::size_t zi) {
            return zi < zoneRecords_.size() && given(zoneRecords_[zi], kZoneValue, P::ZONE::ASSIGNED_FLOW);
        }))
        fanFlow = std::clamp(sizing.cooling() * peakCooling / (kRhoCp * std::max(5.0, coolSet - s.supplyTemperature)),
            std::min(totalFlow, std::max(minFlow, kEngineSizingMargin * 0.01)), totalFlow); // never none
    sized.flowGiven = false;
    if (const auto f = given(v, kSystemValue, P::SYSTEM::SUPPLY_FLOW)) {
        // The system's flow given: the boxes share it by their sized flows.
        const double scale = *f * kCfm / totalFlow;
        // With 1.5 m3/s given against boxes adding up to 2.0, each box is scaled by 0.75. The
        // minimum fractions do not change, so the sum of minimum flows scales alike.
        for (VavZone& box : s.zones)
            box.maxFlow *= scale;
        minFlow *= scale;
        totalFlow = fanFlow = *f * kCfm;
        sized.flowGiven = true;
    }
    sized.supplyFlow = fanFlow;
    const double oaFraction = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::MIN_OUTSIDE_AIR, 0.15), 0.0, 1.0);
    // The system's minimum share or the exhaust, whichever is larger, but not more than the fan
    // moves. The recovery and both central coils below use this flow.
    s.minOutsideAirFlow = std::min(std::max(oaFraction * fanFlow, exhaustFlow), fanFlow); // makes up the exhaust
    // The share follows the fan's flow hour by hour, so it is kept as a ratio, taken after the
    // exhaust make-up. Demand control instead gets the minimum without the exhaust, which is
    // passed separately.
    if (const int method = code(v, kSystemValue, P::SYSTEM::MIN_OA_METHOD);
        method == C::MIN_OA_METHOD_FRAC_OF_HOURLY_FLOW && fanFlow > 0)
        s.minOutsideAirShare = s.minOutsideAirFlow / fanFlow;
    else if (demandControlled(v)) // the zones' sensors or the return air's: the zones' sum either way
        s.demandOutsideAir =
            demandAir(v, nm, type, served, std::min(oaFraction * fanFlow, fanFlow), std::min(exhaustFlow, fanFlow));
    s.economiser = code(v, kSystemValue, P::SYSTEM::OA_CONTROL) != C::OA_CONTROL_FIXED;
    s.enthalpyEconomiser = code(v, kSystemValue, P::SYSTEM::OA_CONTROL) == C::OA_CONTROL_OA_ENTHALPY;
    s.economiserLimit = celsius(numberOr(v, kSystemValue, P::SYSTEM::DRYBULB_LIMIT, 70.0));
    s.heatRecovery = heatRecovery(v, nm, s.minOutsideAirFlow, exhaustFlow);
    s.heatRecovery.setpoint = s.supplyTemperature;
    // A VAV system's fan follows its flow (the data cannot tell a constant-volume
    // fan, code 0, from a value left out); a reheat system's runs at full flow.
    s.supplyFan = supplyFan(v, nm, fanFlow, variableFan);
    // A VAV supply fan and each deck's fan of a dual-fan system follow their air.
    const auto fanByControl = [&](Fan& fan, int controlAt, const char* control, int curveAt, const char* curve,
                                  const Curve& byDefault) {
        // this-> is needed because the lambda's own name hides the method. The last argument is
        // true for the supply fan alone, whose curve supplyFan has read; the hot-deck fan's curve
        // is still to be read.
        this->fanByControl(v, nm, fan, controlAt, control, curveAt, curve, byDefault, &fan == &s.supplyFan);
    };
    if (dualFan) {
        // The hot deck's own fan, sized like the supply fan to every box's full flow unless given.
        Fan& hot = s.hotDeckFan;
        hot.name = nm + " hot-deck fan";
        const auto hotFlow = given(v, kSystemValue, P::SYSTEM::HSUPPLY_FLOW);
        hot.designFlow = hotFlow ? *hotFlow * kCfm : fanFlow;
        hot.pressureRise = numberOr(v, kSystemValue, P::SYSTEM::HSUPPLY_STATIC, 1.25) * kInchWater;
        hot.efficiency = numberOr(v, kSystemValue, P::SYSTEM::HSUPPLY_EFF, 0.53);
        if (!(hot.pressureRise > 0) || !(hot.efficiency > 0 && hot.efficiency <= 1))
            problem(
                "ERROR: SYSTEM " + nm + ": HSUPPLY-STATIC and HSUPPLY-EFF must be positive (efficiency at most 1).");
        // The two fans of a dual-fan system share the air between the decks, so both take the
        // proportional law where their control names none of its own.
        const Curve proportional = proportionalFanCurve();
        fanByControl(
            s.supplyFan, P::SYSTEM::FAN_CONTROL, "FAN-CONTROL", P::SYSTEM::FAN_EIR_FPLR, "FAN-EIR-FPLR", proportional);
        fanByControl(
            hot, P::SYSTEM::HFAN_CONTROL, "HFAN-CONTROL", P::SYSTEM::HFAN_EIR_FPLR, "HFAN-EIR-FPLR", proportional);
    } else if (variableFan)
        fanByControl(s.supplyFan, P::SYSTEM::FAN_CONTROL, "FAN-CONTROL", P::SYSTEM::FAN_EIR_FPLR, "FAN-EIR-FPLR",
            variableSpeedFanCurve());
    const double fanHeat = s.supplyFan.efficiency > 0 ? fanFlow * s.supplyFan.pressureRise / s.supplyFan.efficiency : 0;
    const double oa = s.minOutsideAirFlow * kRhoCp;
    double cooling = 0;
    sized.coolingGiven = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY).has_value();
    // A given capacity is used as it stands; otherwise the sensible load is divided by a sensible
    // heat ratio of 0.75 to get the total. Sensible loads of 30 kW at ratio 1.15 give 46 kW.
    if (const auto q = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY))
        cooling = *q * kBtuPerHour;
    else
        cooling = sizing.cooling() * (peakCooling + oa * std::max(0.0, outdoor_.hottest - coolSet) + fanHeat) / 0.75;
    sized.coolingCapacity = cooling;
    const bool packaged = type == int(SystemType::PVAVS) || type == int(SystemType::PMZS) || changeover;
    // Packaged types cool with their own DX coil; the rest have a chilled-water coil, whose
    // capacity joins the total the chillers are sized from.
    if (packaged) {
        s.dxCoil.name = nm + " cooling coil";
        s.dxCoil.ratedCapacity = cooling;
        s.dxCoil.ratedAirFlow = ratedCoilFlow(cooling);
        s.dxCoil.ratedEir = numberOr(v, kSystemValue, P::SYSTEM::COOLING_EIR, 0.3);
    } else {
        s.chilledWaterCapacity = cooling;
        chilledWaterCoils_ += cooling;
    }
    // The central coil warms the mixed air to the supply temperature when the
    // minimum air with its outside air comes colder; a hot deck heats, at
    // most, all of the air from the coldest mixture to the hot-deck temperature.
    const int source = plantSource(code(v, kSystemValue, P::SYSTEM::HEAT_SOURCE), "SYSTEM " + nm, "HEAT-SOURCE");
    // The temperature of the mixed air in the coldest hour. With 0.3 of 2.0 m3/s from outside at
    // -15 C and return air at 21 C, it is 21 - 0.15 x 36 = 15.6 C.
    const double coldestMixed =
        heatSet - (totalFlow > 0 ? s.minOutsideAirFlow / totalFlow : 0.0) * std::max(0.0, heatSet - outdoor_.coldest);
    // A hot deck at 35 C heating 2.0 m3/s from 15.6 C needs 46.6 kW, and times 1.15 53.5 kW, or
    // the zones' peak if that is larger. Other systems warm their minimum air to the supply
    // temperature: 0.6 m3/s to 12.8 C with 0.3 from outside gives 1200 x (-4.92 + 10.8) = 7.1 kW,
    // times 1.15 8.1 kW. The first term is negative because return air is warmer than the supply;
    // where it outweighs the second, the coil needs nothing.
    double heating = decks || changeover ? sizing.heating() *
            std::max(kRhoCp * totalFlow * ((decks ? s.hotDeckTemperature : s.heatingSupplyTemperature) - coldestMixed),
                peakHeating)
                                         : sizing.heating() *
            std::max(0.0,
                kRhoCp *
                    (minFlow * (s.supplyTemperature - heatSet) + s.minOutsideAirFlow * (heatSet - outdoor_.coldest)));
    // As in unit, a negative entry counts by its size and zero means left out.
    if (const auto q = number(v, kSystemValue, P::SYSTEM::HEATING_CAPACITY); q && *q != 0) {
        heating = std::abs(*q) * kBtuPerHour;
        sized.heatingGiven = true;
    }
    sized.heatingCapacity = heating;
    out_.model.sizing.push_back(sized);
    if (source == C::HEAT_SOURCE_HOT_WATER || source == C::HEAT_SOURCE_ELECTRIC || source == C::HEAT_SOURCE_FURNACE)
        s.preheat = heatingCoil(source, nm + (decks ? " hot deck coil" : " preheat coil"), std::max(heating, 1.0), v);
    else if (source == C::HEAT_SOURCE_HEAT_PUMP || source == C::HEAT_SOURCE_GAS_HEAT_PUMP) {
        // The packaged unit's compressor heats, with resistance heat for what
        // it cannot give; a central heat pump of the rated cooling's size on a
        // system of water coils. A gas engine drives it (and a packaged
        // unit's compressor while cooling) with GAS-HEAT-PUMP.
        s.heatPumpHeating = true;
        s.gasEngine.present = source == C::HEAT_SOURCE_GAS_HEAT_PUMP;
        s.heatPump.name = nm + (s.gasEngine.present ? " gas heat pump" : " heat pump");
        // One compressor serves both seasons, so it takes the rated cooling; the heating capacity
        // becomes the supplementary heat.
        s.heatPump.ratedCapacity = packaged ? s.dxCoil.ratedCapacity : cooling;
        const double eir = numberOr(v, kSystemValue, P::SYSTEM::HEATING_EIR, 1.0 / 3.0);
        s.heatPump.ratedCop = eir > 0 ? 1.0 / eir : 3.0;
        s.heatPump.supplementaryCapacity = std::max(heating, 1.0);
    } else if (source != C::HEAT_SOURCE_NONE && source != C::HEAT_SOURCE_ELECTRIC && source != C::HEAT_SOURCE_FURNACE &&
        source != C::HEAT_SOURCE_HOT_WATER)
        problem("ERROR: SYSTEM " + nm + ": HEAT-SOURCE code " + std::to_string(source) +
            " is not one a central coil has (HOT-WATER, ELECTRIC, FURNACE, HEAT-PUMP, GAS-HEAT-PUMP, STEAM, DHW-LOOP "
            "or NONE).");
    // Called once the capacities are final, because COOL-SH-CAP is divided by the coil's rated
    // capacity.
    unitCurves(v, nm, packaged ? &s.dxCoil : nullptr, s.heatPumpHeating ? &s.heatPump : nullptr);
    out_.model.vav.push_back(std::move(s));
}

// Moves a coil's capacity from the plant's hot-water total to the domestic loop's, when
// plantSource recorded that the keyword asked for that loop. The two totals change by the same
// amount, so no capacity is lost or counted twice. A coil already marked is passed over, as
// subtracting it again would make the plant too small.
void HvacTranslator::toDomesticWater(HeatingCoil& c, const char* keyword)
{
    if (c.source != HeatingSource::hotWater || c.domesticWater ||
        std::ranges::find(domesticKeywords_, keyword) == domesticKeywords_.end())
        return;
    c.domesticWater = true;
    domesticCoils_ += c.capacity;
    hotWaterCoils_ -= c.capacity;
}

// Sends the coils of the system just read to the domestic loop, keyword by keyword, so a system
// can have its reheat there and its central coil on the plant. It has to run after the system is
// in the model and before the next one is added.
void HvacTranslator::coilsOnDomesticWater(const std::string& system)
{
    // The system just read is the last of its kind.
    const auto unit = [&](HvacSystem& u) {
        toDomesticWater(u.heatingCoil, "HEAT-SOURCE");
        toDomesticWater(u.baseboard.heater, "BASEBOARD-SOURCE");
    };
    // The name is compared because the system may have been refused and not added; the last entry
    // would then be an earlier system, whose coils must not be touched.
    if (!out_.model.singleZone.empty() && out_.model.singleZone.back().name == system)
        unit(out_.model.singleZone.back());
    else if (!out_.model.vav.empty() && out_.model.vav.back().name == system) {
        VavSystem& s = out_.model.vav.back();
        toDomesticWater(s.preheat, "HEAT-SOURCE");
        for (VavZone& z : s.zones) {
            toDomesticWater(z.reheat, "ZONE-HEAT-SOURCE");
            toDomesticWater(z.baseboard.heater, "BASEBOARD-SOURCE");
        }
    } else if (!out_.model.zonal.empty() && out_.model.zonal.back().name == system)
        for (HvacSystem& u : out_.model.zonal.back().units)
            unit(u);
    else
        return;
    // Reached only when the system was found in the model, so a refused one is not listed.
    out_.model.domesticHeatedSystems.push_back(system);
}

} // namespace zefsim::engine::hvacread
