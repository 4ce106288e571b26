/*
 * Translates the plant part of a BDL standard file into a StdPlantStorage, converting its units to
 * SI, and writes the report lines on stores, generators and demand limits after a run.
 * plantStorageFromStd builds a Translator, whose run reads the plant sections by index and hands
 * their records to one method per command. These methods share out_: what passes the checks is
 * added to it, and what fails leaves a line in its problems while the translation goes on.
 * Schedules, given as ordinals, are spread into hourly values by loadsSchedule.
 * storageAndGenerationLines works apart from this, on the model and the run's results alone.
 */
#include "StdPlantStorage.h"
#include "StdRecords.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "PhysicalConstants.h"
#include "common/Calendar.h"

namespace zefsim::engine {
namespace {

using stdfile::Section;
using stdfile::WordView;
namespace P = bdl::Pos;
namespace C = bdl::Code;

// The keyword positions of a plant record start at kFirstValuePosition, its value words at
// kFirstValueWord. Adding this difference to a position gives the index of its word in the record.
constexpr int kPlantValue = stdfile::plantblock::kFirstValueWord - stdfile::plantblock::kFirstValuePosition;
constexpr double kBtu = 1055.05585; // J
constexpr double kBtuPerHour = kBtu / 3600.0; // W
constexpr double kMegaBtu = 1e6 * kBtu; // J
constexpr double kMegaBtuPerHour = 1e6 * kBtuPerHour; // W
// A Btu/h per degree Fahrenheit is 1.8 times as much per kelvin: 0.29307 W x 1.8 = 0.5275 W/K.
constexpr double kBtuPerHourFahrenheit = 0.5275280; // W/K
constexpr double kGallon = 3.785412e-3; // m3
constexpr double kSquareFoot = 0.09290304; // m2
constexpr double kDefaultHours = 8.0; // a rate left unset: the capacity over this many hours
constexpr double kPlantRoom = 21.0; // C around a tank

// Indexes into the sections of the plant part. run returns early unless the sections reach
// kLoadManagement (11), so the lower indexes are in range once it goes on; kElecMeters (12) lies
// past that test and needs its own size check where it is used.
enum {
    kLoops = 1,
    kTowers = 5,
    kElecMeters = 12,
    kParameters = 6,
    kGenerators = 7,
    kStorage = 8,
    kEquipCtrl = 10,
    kLoadManagement = 11
};

// Reads a value word as a float. A word of 0, a marker word and an infinite or NaN value come back
// as no value, which lets callers supply a default with value_or. Since 0.0 has the bit pattern 0,
// a plain zero cannot be told from a value left out.
std::optional<double> number(const WordView& v, int position)
{
    const std::int32_t w = v.word(kPlantValue + position);
    if (w == 0 || bdlkey::isMarkerWord(w))
        return std::nullopt;
    const double x = double(std::bit_cast<float>(w));
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}
// For quantities that mean something only above zero: a negative number is treated like one not
// given, so callers need no sign test of their own.
std::optional<double> given(const WordView& v, int position)
{
    const auto x = number(v, position);
    return x && *x > 0 ? x : std::nullopt;
}
// Reads a value word as an integer: a code from a keyword's list or an ordinal counted from 1. 0
// stands for not given, markers included. A negative word passes through, so a caller that indexes
// with the result must check its lower end as well.
int code(const WordView& v, int position)
{
    const std::int32_t w = v.word(kPlantValue + position);
    return bdlkey::isMarkerWord(w) ? 0 : w;
}

// Holds the state of one translation. The inputs are kept by reference and must outlive the
// object. The methods build their store, generator, control or limit in a local variable and move
// it into out_ as the last step, so a return after a problem leaves no half-filled item behind.
class Translator
{
public:
    Translator(
        const stdfile::StdFile& file, const Building& building, const LoadsResults& loads, const WeatherYear& weather)
        : file_(file), building_(building), loads_(loads), weather_(weather)
    {
    }
    StdPlantStorage run(const std::vector<std::string>& chillers, const std::vector<std::string>& boilers);

private:
    void problem(std::string line) { out_.problems.push_back(std::move(line)); }
    // A SCHEDULE of the loads data over the run's hours, or none (a problem
    // line naming the user).
    std::optional<std::vector<double>> schedule(int ordinal, const std::string& user);
    void parameters(const WordView& v);
    void storage(const WordView& v);
    void generator(const WordView& v);
    // Takes over the generator that generator() has begun, with its name already set, and adds it
    // to out_ itself once it passes.
    void fuelFiredGenerator(const WordView& v, ElecGenerator g, int type);
    // False means a problem line has been written and the caller must drop the generator.
    bool generatorMeter(const WordView& v, ElecGenerator& g);
    // Its GEN-SCHEDULE, when it has one; false when that cannot be read (named).
    bool generatorSchedule(const WordView& v, const std::string& user, ElecGenerator& g);
    void equipmentControl(const WordView& v, const std::vector<std::string>& chillers);
    void loadManagement(const WordView& v);

    const stdfile::StdFile& file_;
    const Building& building_;
    const LoadsResults& loads_;
    const WeatherYear& weather_;
    // Filled as the sections are read, then moved out by run, so a Translator serves for one run.
    StdPlantStorage out_;
};

std::optional<std::vector<double>> Translator::schedule(int ordinal, const std::string& user)
{
    return loadsSchedule(file_, loads_, ordinal, user, out_.problems);
}

} // namespace

// Gives 24 values for each day in loads.dayKinds, in order from the first day, or no value and one
// problem line. It stands outside the unnamed namespace, so other source files can call it too.
std::optional<std::vector<double>> loadsSchedule(const stdfile::StdFile& file, const LoadsResults& loads, int ordinal,
    const std::string& user, std::vector<std::string>& problems)
{
    const auto problem = [&](std::string line) { problems.push_back(std::move(line)); };
    const auto& ls = file.loads.sections;
    if (ls.size() <= std::size_t(stdfile::kScheduleData)) {
        problem("ERROR: " + user + ": the data hold no schedules.");
        return std::nullopt;
    }
    // Day schedules lie in one block of words, which the THRU ranges point into by offset. The
    // headers and ranges of the schedules come from a section of their own, split here.
    const Section& days = ls[stdfile::kDayData];
    const stdfile::ScheduleData data = stdfile::splitSchedules(ls[stdfile::kScheduleData]);
    // Ordinals count from 1, so 0 or a negative number is refused before it is used as an index
    // below.
    if (ordinal < 1 || std::size_t(ordinal) > data.headers.size()) {
        problem("ERROR: " + user + " names schedule " + std::to_string(ordinal) + ", which the data do not hold.");
        return std::nullopt;
    }
    // The ranges of all schedules lie in one list, in header order, so the first range of a
    // schedule is the sum of the counts before it. With counts 2, 1 and 3, schedule 3 starts at
    // index 3. A negative count adds nothing and cannot move the start backwards.
    std::size_t range = 0;
    for (int k = 0; k + 1 < ordinal; ++k)
        range += std::size_t(std::max(0, data.headers[std::size_t(k)].i(stdfile::scheduleheader::Ranges)));
    const WordView& head = data.headers[std::size_t(ordinal - 1)];
    const std::string nm = head.text(stdfile::scheduleheader::Name);
    const int n = head.i(stdfile::scheduleheader::Ranges);
    // Each THRU range holds its week from the day after the range before
    // through its own date; the last runs to the year's end. A day takes
    // its range's day schedule of the day's kind (holidays included).
    const int dayCount = int(loads.dayKinds.size());
    // A sound schedule overwrites these zeros for the whole run, because its last range extends to
    // dayCount whatever date it carries.
    std::vector<double> hourly(std::size_t(dayCount) * 24, 0.0);
    // The ranges counted in the header must all lie inside the list. Testing n >= 1 first also
    // keeps a negative n from being converted to a huge unsigned number.
    bool sound = n >= 1 && range + std::size_t(n) <= data.ranges.size();
    int day = 0; // the first day not yet given
    for (int r = 0; r < n && sound && day < dayCount; ++r) {
        const WordView& rr = data.ranges[range + std::size_t(r)];
        // Month and day are clamped first, as the month is the index into kMonthDays: month 0 is
        // read as 1, and a day past the month's end as its last day.
        const int month = std::clamp(rr.i(stdfile::schedulerange::Month), 1, 12);
        // The end of the range as an exclusive day index. A range through day 31 of the year,
        // starting from day 0, fills indexes 0 to 30 and the next one starts at 31. A date that
        // does not lie past the previous range's end fills no days.
        const int last = r + 1 == n
            ? dayCount
            : std::clamp(talvane::common::calendar::dayOfYear(month,
                             std::clamp(rr.i(stdfile::schedulerange::Day), 1,
                                 talvane::common::calendar::kMonthDays[std::size_t(month - 1)])),
                  1, dayCount);
        for (; day < last; ++day) {
            const int kind = std::clamp(loads.dayKinds[std::size_t(day)], 0, kHolidayKind);
            // The offset of the 24 hourly words for this kind of day. It is checked before the
            // copy: in a block of 48 words, offset 24 is the last that fits, and 25 would read
            // past the end.
            const std::int32_t at = rr.i(stdfile::schedulerange::DayOffsets, kind);
            if (at < 0 || std::size_t(at) + 24 > days.data.size()) {
                // The break leaves the loop over days; the cleared flag then also ends the loop
                // over ranges and leads to the problem line, so no partly filled schedule is
                // returned.
                sound = false;
                break;
            }
            // The block stores its words as integers holding float bits, so they are reinterpreted
            // rather than converted.
            for (int h = 0; h < 24; ++h)
                hourly[std::size_t(day) * 24 + std::size_t(h)] = std::bit_cast<float>(days.data[std::size_t(at + h)]);
        }
    }
    if (!sound) {
        problem("ERROR: SCHEDULE " + nm + ": its THRU ranges or day schedules are missing from the data.");
        return std::nullopt;
    }
    return hourly;
}

namespace {

// Overrides a field of out_ when the record gives a value above zero; otherwise the field keeps
// what StdPlantStorage starts with. The pump auxiliary goes from kW to W, the loss fraction is
// capped at 1, and the sizing ratio is held between 0.1 and 10.
void Translator::parameters(const WordView& v)
{
    namespace K = P::PLANT_PARAMETERS;
    if (const auto kw = number(v, K::PUMP_AUX_KW); kw && *kw > 0)
        out_.pumpAuxiliary = *kw * 1000.0;
    if (const auto f = number(v, K::PIPE_LOSS_FRAC); f && *f > 0)
        out_.pipeLossFraction = std::min(*f, 1.0);
    if (const auto r = given(v, K::SIZING_RATIO))
        out_.sizingRatio = std::clamp(*r, 0.1, 10.0);
}

// Reads one store. The kind is settled first because the capacity taken from a volume depends on
// it, and the capacity before the rates because their defaults are derived from it. A store with
// an unknown TYPE, no capacity or an unreadable schedule is left out, with a problem line.
void Translator::storage(const WordView& v)
{
    namespace K = P::THERMAL_STORAGE;
    ThermalStorage s;
    s.name = name(v);
    const std::string user = "THERMAL-STORAGE " + s.name;
    switch (const int type = code(v, K::TYPE)) {
    case C::THERMAL_STORAGE_TYPE_COLD_WATER:
        s.kind = StorageKind::coldWater;
        break;
    case C::THERMAL_STORAGE_TYPE_HOT_WATER:
        s.kind = StorageKind::hotWater;
        break;
    case C::THERMAL_STORAGE_TYPE_ICE_HARVESTER:
        s.kind = StorageKind::iceHarvester;
        break;
    case C::THERMAL_STORAGE_TYPE_ICE_ON_COIL:
        s.kind = StorageKind::iceOnCoil;
        break;
    case C::THERMAL_STORAGE_TYPE_ICE_INTERNAL_MELT:
        s.kind = StorageKind::iceInternalMelt;
        break;
    case C::THERMAL_STORAGE_TYPE_PCM:
        s.kind = StorageKind::phaseChange;
        break;
    case C::THERMAL_STORAGE_TYPE_BRINE:
        s.kind = StorageKind::brine;
        break;
    case C::THERMAL_STORAGE_TYPE_HOT_COLD_WATER:
        s.kind = StorageKind::hotColdWater;
        break;
    default:
        problem("ERROR: " + user + ": its TYPE (code " + std::to_string(type) + ") is not one of the list.");
        return;
    }
    const auto volume = given(v, K::TANK_VOLUME);
    // A CAPACITY given outright wins over the volume. The volume is read beforehand in either
    // case, since the default heat loss further down needs it too.
    if (const auto q = given(v, K::CAPACITY))
        s.capacity = *q * kMegaBtu;
    else if (volume) {
        // For 1000 gallons this is 3.785 m3. The cases below then give 3.785 x 1000 x 4186 x 10 =
        // 158 MJ for cold water, twice that for hot water, and 3.785 x 917 x 0.9 x 334e3 = 1.04 GJ
        // for the ice kinds.
        const double m3 = *volume * kGallon;
        switch (s.kind) {
        case StorageKind::coldWater:
        case StorageKind::hotColdWater: // its cold side, the smaller
            s.capacity = m3 * 1000.0 * 4186.0 * 10.0;
            break;
        case StorageKind::hotWater:
            s.capacity = m3 * 1000.0 * 4186.0 * 20.0;
            break;
        case StorageKind::iceHarvester:
        case StorageKind::iceOnCoil:
        case StorageKind::iceInternalMelt:
            s.capacity = m3 * 917.0 * 0.9 * 334e3;
            break;
        // Phase-change and brine stores take no capacity from a volume; they need CAPACITY itself.
        default:
            break;
        }
    }
    // Written as a negated comparison so that a NaN would be refused along with zero and negative
    // values.
    if (!(s.capacity > 0)) {
        problem("ERROR: " + user + ": no CAPACITY (or, for water and ice, TANK-VOLUME) to size the store by.");
        return;
    }
    s.chargeRate = given(v, K::CHARGE_RATE).value_or(0) * kMegaBtuPerHour;
    // Joules over seconds give watts: a store of 288 MJ without a rate gets 288e6 / (8 x 3600) =
    // 10 kW. The discharge rate is handled in the same way.
    if (!(s.chargeRate > 0))
        s.chargeRate = s.capacity / (kDefaultHours * 3600.0);
    s.dischargeRate = given(v, K::DISCHARGE_RATE).value_or(0) * kMegaBtuPerHour;
    if (!(s.dischargeRate > 0))
        s.dischargeRate = s.capacity / (kDefaultHours * 3600.0);
    // The fallback is 0.1 Btu/h per degree Fahrenheit for each gallon: 1000 gallons give 100, or
    // 52.8 W/K. A store sized by CAPACITY with neither TANK-UA nor TANK-VOLUME therefore gets a UA
    // of 0 and loses no heat through it.
    if (const auto ua = number(v, K::TANK_UA); ua && *ua >= 0)
        s.tankUA = *ua * kBtuPerHourFahrenheit;
    else
        s.tankUA = 0.1 * volume.value_or(0) * kBtuPerHourFahrenheit;
    // The fixed room temperature is set for indoor and outdoor tanks alike; the hourly series
    // below is filled just for a tank with a TANK-SHADE.
    s.ambient = kPlantRoom;
    if (code(v, K::TANK_SHADE) != 0) {
        // A tank the input stands outdoors (a shade for it): the outdoor air around it.
        s.ambientTemperature.reserve(weather_.hours.size());
        for (const WeatherHour& wh : weather_.hours)
            s.ambientTemperature.push_back(wh.dryBulb);
    }
    // No schedule leaves the vector as it was. One that is named but cannot be read drops the
    // whole store, so it does not run as if it had no schedule.
    if (const int k = code(v, K::CHARGE_SCH); k != 0) {
        auto h = schedule(k, user + " CHARGE-SCH");
        if (!h)
            return;
        s.chargeSchedule = std::move(*h);
    }
    if (const int k = code(v, K::DISCHARGE_SCH); k != 0) {
        auto h = schedule(k, user + " DISCHARGE-SCH");
        if (!h)
            return;
        s.dischargeSchedule = std::move(*h);
    }
    out_.stores.push_back(std::move(s));
}

// A gas engine or turbine, or a diesel engine, burns the fuel of its
// FUEL-METER (StdSystems.cpp), booked to MISC-EQUIPMENT on that fuel's
// meters; its electricity is netted against the building's use as a
// photovoltaic array's is. An engine cooled by a condenser-water loop gives
// the plant's towers its jacket heat.
void Translator::fuelFiredGenerator(const WordView& v, ElecGenerator g, int type)
{
    namespace K = P::ELEC_GENERATOR;
    const std::string user = "ELEC-GENERATOR " + g.name;
    // generator() sends everything but PHOTOVOLTAIC here, so unknown types and a missing one (code
    // 0) are caught at this point.
    if (type != C::ELEC_GENERATOR_TYPE_GAS_ENGINE && type != C::ELEC_GENERATOR_TYPE_GAS_TURBINE &&
        type != C::ELEC_GENERATOR_TYPE_DIESEL) {
        problem("ERROR: " + user + ": its TYPE (code " + std::to_string(type) + ") is not one of the list.");
        return;
    }
    g.kind = type == C::ELEC_GENERATOR_TYPE_GAS_TURBINE ? GeneratorKind::gasTurbine
        : type == C::ELEC_GENERATOR_TYPE_DIESEL         ? GeneratorKind::diesel
                                                        : GeneratorKind::gasEngine;
    // CW-LOOP is optional, but once named it must hold up: an existing loop, of type CW, on a
    // generator with jacket water, in a plant with at least one HEAT-REJECTION. Each failed test
    // refuses the generator.
    if (const int loop = code(v, K::CW_LOOP); loop != 0) {
        const auto cw = records(file_.plant.sections[kLoops]);
        if (loop < 0 || std::size_t(loop) > cw.size()) {
            problem("ERROR: " + user + ": its CW-LOOP names no CIRCULATION-LOOP of the data.");
            return;
        }
        const WordView& l = cw[std::size_t(loop - 1)];
        if (code(l, P::CIRCULATION_LOOP::TYPE) != C::LOOP_TYPE_CW) {
            problem("ERROR: " + user + ": its CW-LOOP " + name(l) + " is not a condenser-water (CW) loop.");
            return;
        }
        if (g.kind == GeneratorKind::gasTurbine) {
            problem("ERROR: " + user + ": a gas turbine has no jacket water for its CW-LOOP " + name(l) + " to cool.");
            return;
        }
        if (file_.plant.sections.size() <= std::size_t(kTowers) || records(file_.plant.sections[kTowers]).empty()) {
            problem("ERROR: " + user + ": its CW-LOOP " + name(l) + " has no HEAT-REJECTION to reject its heat.");
            return;
        }
        g.cooledByCondenserWater = true;
    }
    // Heat recovered to a loop: the jacket water's by JAC-LOOP, the
    // exhaust's by EXH-LOOP or STEAM-LOOP (an exhaust-heat boiler), given to
    // the plant's hot-water side, which takes its hot-water, two-pipe,
    // steam and heat-recovery loops as one.
    const auto loops = records(file_.plant.sections[kLoops]);
    // The three keywords share the same checks. EXH-LOOP and STEAM-LOOP both set recoversExhaust,
    // so naming both has the same effect as naming one. Which loop was named is not kept.
    for (const auto& [at, keyword] : {std::pair{K::EXH_LOOP, "EXH-LOOP"}, std::pair{K::JAC_LOOP, "JAC-LOOP"},
             std::pair{K::STEAM_LOOP, "STEAM-LOOP"}}) {
        const int loop = code(v, at);
        if (loop == 0)
            continue;
        if (loop < 0 || std::size_t(loop) > loops.size()) {
            problem("ERROR: " + user + ": its " + keyword + " names no CIRCULATION-LOOP of the data.");
            return;
        }
        const int loopType = code(loops[std::size_t(loop - 1)], P::CIRCULATION_LOOP::TYPE);
        if (loopType != C::LOOP_TYPE_HW && loopType != C::LOOP_TYPE_PIPE2 && loopType != C::LOOP_TYPE_PIPE2_HEAT &&
            loopType != C::LOOP_TYPE_STEAM && loopType != C::LOOP_TYPE_HTREC) {
            problem("ERROR: " + user + ": its " + keyword + " " + name(loops[std::size_t(loop - 1)]) +
                " is not a hot-water, steam or heat-recovery loop (HW, PIPE2, PIPE2-HEAT, STEAM, HTREC).");
            return;
        }
        if (at == K::JAC_LOOP) {
            // A turbine's JAC-LOOP gives a note and the generator stays, whereas its CW-LOOP above
            // is an error.
            if (g.kind == GeneratorKind::gasTurbine)
                out_.notes.push_back(user + ": a gas turbine has no jacket water; its JAC-LOOP recovers nothing.");
            else
                g.recoversJacket = true;
        } else
            g.recoversExhaust = true;
    }
    const auto kw = given(v, K::CAPACITY);
    if (!kw || !(*kw > 0)) {
        problem("ERROR: " + user + ": a fuel-fired generator needs a CAPACITY above 0.");
        return;
    }
    g.capacity = *kw * 1000.0;
    // Left out, the ratio is 3.2. A negative entry is not replaced by the default; it reaches the
    // test below and is refused.
    g.heatInputRatio = number(v, K::HEAT_INPUT_RATIO).value_or(3.2);
    g.minimumRatio = std::clamp(number(v, K::MIN_RATIO).value_or(0.25), 0.0, 1.0);
    if (!(g.heatInputRatio > 0)) {
        problem("ERROR: " + user + ": its HEAT-INPUT-RATIO must be above 0.");
        return;
    }
    if (!generatorSchedule(v, user, g))
        return;
    if (!generatorMeter(v, g))
        return;
    // Written after the last check, so the listing does not speak of the fuel of a generator that
    // was refused.
    out_.notes.push_back(user + ": its fuel is booked to MISC-EQUIPMENT on its fuel's meter.");
    out_.generators.push_back(std::move(g));
}

// The ELEC-METER a generator serves: its place among the electric meters,
// or -1 (the master meter) when it names none.
bool Translator::generatorSchedule(const WordView& v, const std::string& user, ElecGenerator& g)
{
    // A generator without a GEN-SCHEDULE is no failure: its schedule stays as it came.
    if (const int k = code(v, P::ELEC_GENERATOR::GEN_SCHEDULE); k != 0) {
        auto h = schedule(k, user + " GEN-SCHEDULE");
        if (!h)
            return false;
        g.schedule = std::move(*h);
    }
    return true;
}

// The data count meters from 1, g.meter from 0, so ELEC-METER 2 is stored as 1. A generator that
// names no meter keeps the value it came with.
bool Translator::generatorMeter(const WordView& v, ElecGenerator& g)
{
    const int meter = code(v, P::ELEC_GENERATOR::ELEC_METER);
    if (meter == 0)
        return true;
    const auto& ps = file_.plant.sections;
    // run does not vouch for the meter section. When the data lack it, the count is 0 and a named
    // meter is reported instead of being looked up out of range.
    const std::size_t count = ps.size() > std::size_t(kElecMeters) ? records(ps[kElecMeters]).size() : 0;
    if (meter < 0 || std::size_t(meter) > count) {
        problem("ERROR: ELEC-GENERATOR " + g.name + ": its ELEC-METER is not an ELEC-METER of the data.");
        return false;
    }
    g.meter = meter - 1;
    return true;
}

// Sorts generators by TYPE: photovoltaic arrays are completed here, the others are passed on. An
// array needs an area, an efficiency above 0 and a wall that also exists as a surface of the
// building.
void Translator::generator(const WordView& v)
{
    namespace K = P::ELEC_GENERATOR;
    ElecGenerator g;
    g.name = name(v);
    const std::string user = "ELEC-GENERATOR " + g.name;
    const int type = code(v, K::TYPE);
    if (type != C::ELEC_GENERATOR_TYPE_PHOTOVOLTAIC) {
        fuelFiredGenerator(v, std::move(g), type);
        return;
    }
    g.kind = GeneratorKind::photovoltaic;
    // 0.15 stands in for a PV-EFF left out. A negative one is clamped to 0 and then refused by the
    // test below, and one above 1 counts as 1.
    g.pvEfficiency = std::clamp(number(v, K::PV_EFF).value_or(0.15), 0.0, 1.0);
    g.pvArea = given(v, K::PV_AREA).value_or(0) * kSquareFoot;
    // CAPACITY is optional for an array, unlike for a fuel-fired generator; 0 records that none
    // was given.
    g.capacity = given(v, K::CAPACITY).value_or(0) * 1000.0;
    if (!(g.pvArea > 0) || !(g.pvEfficiency > 0)) {
        problem("ERROR: " + user + ": a PHOTOVOLTAIC generator needs a PV-AREA and a PV-EFF.");
        return;
    }
    if (!generatorSchedule(v, user, g))
        return;
    // The array lies on its EXTERIOR-WALL: that surface's tilt and azimuth.
    const int wall = code(v, K::EXTERIOR_WALL);
    const auto& ls = file_.loads.sections;
    if (wall < 1 || ls.size() <= std::size_t(stdfile::kExteriorWalls) ||
        std::size_t(wall) > ls[stdfile::kExteriorWalls].items.size()) {
        problem("ERROR: " + user + ": it names no EXTERIOR-WALL of the loads data for its array to lie on.");
        return;
    }
    // The wall ordinal belongs to the loads data, not to building_, so the wall's name is the link
    // between the two. The building's surfaces are searched for it space by space.
    const std::string wallName =
        ls[stdfile::kExteriorWalls].item(std::size_t(wall - 1)).text(stdfile::exteriorwall::Name);
    const Surface* found = nullptr;
    for (const Space& sp : building_.spaces)
        for (const Surface& su : sp.surfaces)
            if (su.name == wallName)
                found = &su;
    if (!found) {
        problem("ERROR: " + user + ": its EXTERIOR-WALL " + wallName + " is not a surface the loads part took.");
        return;
    }
    g.tilt = found->tilt;
    g.azimuth = found->azimuth;
    if (!generatorMeter(v, g))
        return;
    out_.generators.push_back(std::move(g));
}

// EQUIP-CTRL: its EQUIPMENT are the chillers it stages, in order; its
// LOAD-RANGES the upper ends (MBtu/h) of the ranges: range k is served by the
// first k + 1 of its machines; in the hours its EQUIP-SCHEDULE is off, every
// chiller in the plant's order.
void Translator::equipmentControl(const WordView& v, const std::vector<std::string>& chillers)
{
    namespace K = P::EQUIP_CTRL;
    // With EQUIPMENT 2, 1 and LOAD-RANGES 1, 3 the result is two ranges: up to 293 kW served by
    // machine {1}, and up to 879 kW by machines {1, 0}, both counted from 0 in the plant's chiller
    // order.
    EquipmentControl ctrl;
    ctrl.name = name(v);
    const std::string user = "EQUIP-CTRL " + ctrl.name;
    if (const int k = code(v, K::EQUIP_SCHEDULE); k != 0) {
        auto h = schedule(k, user + " EQUIP-SCHEDULE");
        if (!h)
            return;
        ctrl.schedule = std::move(*h);
    }
    std::vector<std::size_t> machines;
    // Up to ten slots are read and the first empty one ends the list, so an entry after a gap is
    // not seen. The same holds for LOAD-RANGES below.
    for (int k = 0; k < 10; ++k) {
        const int o = code(v, K::EQUIPMENT + k);
        if (o == 0)
            break;
        if (o < 1 || std::size_t(o) > chillers.size()) {
            problem("ERROR: " + user + ": its EQUIPMENT " + std::to_string(k + 1) + " is not a CHILLER of the plant.");
            return;
        }
        machines.push_back(std::size_t(o - 1));
    }
    for (int k = 0; k < 10; ++k) {
        const auto upTo = given(v, K::LOAD_RANGES + k);
        if (!upTo)
            break;
        // Range k needs k + 1 machines; this test keeps the copy of the machine list below within
        // bounds. Fewer ranges than machines are accepted, and the machines left over then appear
        // in no range.
        if (std::size_t(k) >= machines.size()) {
            problem("ERROR: " + user + ": more LOAD-RANGES than EQUIPMENT to serve them.");
            return;
        }
        LoadRange r;
        r.upTo = *upTo * kMegaBtuPerHour;
        r.machines.assign(machines.begin(), machines.begin() + k + 1);
        // Upper ends must rise strictly. Two equal ones would leave the later range without any
        // load to serve.
        if (!ctrl.ranges.empty() && !(r.upTo > ctrl.ranges.back().upTo)) {
            problem("ERROR: " + user + ": its LOAD-RANGES do not rise.");
            return;
        }
        ctrl.ranges.push_back(std::move(r));
    }
    if (machines.empty() || ctrl.ranges.empty()) {
        problem("ERROR: " + user + ": it gives no EQUIPMENT or no LOAD-RANGES.");
        return;
    }
    // The data give each EQUIPMENT as its ordinal within its own command,
    // not which command: the listing says how they were read.
    out_.notes.push_back(user + ": its EQUIPMENT are taken as the plant's CHILLERs in their order.");
    out_.chillerControl = std::move(ctrl);
}

void Translator::loadManagement(const WordView& v)
{
    namespace K = P::LOAD_MANAGEMENT;
    DemandLimit d;
    d.name = name(v);
    const std::string user = "LOAD-MANAGEMENT " + d.name;
    const auto kw = given(v, K::MAX_DEMAND);
    if (!kw) {
        problem("ERROR: " + user + ": no MAX-DEMAND to limit the demand to.");
        return;
    }
    d.maxDemand = *kw * 1000.0;
    // Kept as the ordinal of the data, counted from 1 with 0 for none, unlike a generator's meter,
    // which is shifted to count from 0.
    d.meter = code(v, K::ELEC_METER);
    // A limit whose LM-SCHEDULE cannot be read is dropped rather than applied in all hours.
    if (const int k = code(v, K::LM_SCHEDULE); k != 0) {
        auto h = schedule(k, user + " LM-SCHEDULE");
        if (!h)
            return;
        d.active = std::move(*h);
    }
    out_.demandLimit = std::move(d);
}

// Without a plant part, or with too few sections to index up to LOAD-MANAGEMENT, the result goes
// back as it started and no problem is written. The explicit move is needed because out_ is a
// member, which a plain return would copy.
StdPlantStorage Translator::run(const std::vector<std::string>& chillers, const std::vector<std::string>& /*boilers*/)
{
    const auto& ps = file_.plant.sections;
    if (!file_.plant.present || ps.size() <= std::size_t(kLoadManagement))
        return std::move(out_);
    // Reports surplus components but still returns them all. Each is then read in turn, so of two
    // sound EQUIP-CTRL or LOAD-MANAGEMENT records the later one replaces the earlier in out_.
    const auto one = [&](int k, const char* command) {
        const auto v = records(ps[std::size_t(k)]);
        if (v.size() > 1)
            problem("ERROR: " + std::to_string(v.size()) + " " + command + " components; this engine takes one.");
        return v;
    };
    for (const WordView& v : one(kParameters, "PLANT-PARAMETERS"))
        parameters(v);
    for (const WordView& v : records(ps[kStorage]))
        storage(v);
    for (const WordView& v : records(ps[kGenerators]))
        generator(v);
    for (const WordView& v : one(kEquipCtrl, "EQUIP-CTRL"))
        equipmentControl(v, chillers);
    for (const WordView& v : one(kLoadManagement, "LOAD-MANAGEMENT"))
        loadManagement(v);
    return std::move(out_);
}

} // namespace

// Builds the listing from model and results, which are matched by index. The loops stop at the
// shorter of the two lists, so a model entry without results gives no line. Energies are divided
// by 1000 to print watt-hours as kWh.
std::vector<std::string> storageAndGenerationLines(const HvacModel& model, const HvacRunResults& results)
{
    // A HOT-COLD-WATER tank across two plants: each plant's line is its side's.
    const auto sideOf = [](const ThermalStorage& t) {
        return !t.acrossPlants ? "" : t.coldSideHere ? ", ITS CHILLED SIDE" : ", ITS HOT SIDE";
    };
    std::vector<std::string> out;
    // One buffer serves for all formatted lines. snprintf stops at its size, so a very long name
    // shortens the line instead of overrunning it, and the text is copied into out before the next
    // use.
    char line[256];
    // Sums an hourly series whose entries are watts over one hour, that is watt-hours: 8760
    // entries of 500 make 4380 kWh.
    const auto kwh = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / 1000.0;
    };
    for (std::size_t k = 0; k < model.plant.stores.size() && k < results.plant.stores.size(); ++k) {
        const StorageResults& s = results.plant.stores[k];
        std::snprintf(line, sizeof line, "THERMAL-STORAGE %s%s: CHARGED %.0f KWH, DISCHARGED %.0f KWH, LOST %.0f KWH",
            model.plant.stores[k].name.c_str(), sideOf(model.plant.stores[k]), s.annualCharged / 1000.0,
            s.annualDischarged / 1000.0, s.annualLoss / 1000.0);
        out.emplace_back(line);
        // Discharging into a further loop whose plant the first depends on:
        // the passes that settled the two (StoresAway).
        const ThermalStorage& t = model.plant.stores[k];
        for (std::size_t l = 0; l < model.loopPlants.size() && l < results.loopPlants.size(); ++l)
            if (t.dischargesAway && t.dischargeLoop == model.loopPlants[l].loop &&
                results.loopPlants[l].awayPasses > 0) {
                std::snprintf(line, sizeof line,
                    "  INTO LOOP %s: SETTLED WITH ITS PLANT IN %d PASSES (LAST CHANGE %.1f W)",
                    model.loopPlants[l].loop.c_str(), results.loopPlants[l].awayPasses,
                    results.loopPlants[l].awayChange);
                out.emplace_back(line);
            }
    }
    // The stores of the further loops' plants.
    for (std::size_t l = 0; l < model.loopPlants.size() && l < results.loopPlants.size(); ++l)
        for (std::size_t k = 0;
             k < model.loopPlants[l].plant.stores.size() && k < results.loopPlants[l].plant.stores.size(); ++k) {
            const StorageResults& s = results.loopPlants[l].plant.stores[k];
            std::snprintf(line, sizeof line,
                "THERMAL-STORAGE %s%s (LOOP %s): CHARGED %.0f KWH, DISCHARGED %.0f KWH, LOST %.0f KWH",
                model.loopPlants[l].plant.stores[k].name.c_str(), sideOf(model.loopPlants[l].plant.stores[k]),
                model.loopPlants[l].loop.c_str(), s.annualCharged / 1000.0, s.annualDischarged / 1000.0,
                s.annualLoss / 1000.0);
            out.emplace_back(line);
            // Into another further loop beside a limit: the passes that settled the two.
            const ThermalStorage& t = model.loopPlants[l].plant.stores[k];
            // A store may discharge into the chilled or the hot loop of another plant, so both
            // names are compared. The test for an empty dischargeLoop is needed because an empty
            // name would match a plant whose hotLoop is empty too. The store's own plant is
            // skipped by j != l.
            for (std::size_t j = 0; j < model.loopPlants.size() && j < results.loopPlants.size(); ++j)
                if (j != l && t.dischargesAway && !t.dischargeLoop.empty() && results.loopPlants[j].awayPasses > 0 &&
                    (t.dischargeLoop == model.loopPlants[j].loop || t.dischargeLoop == model.loopPlants[j].hotLoop)) {
                    std::snprintf(line, sizeof line,
                        "  INTO LOOP %s: SETTLED WITH ITS PLANT IN %d PASSES (LAST CHANGE %.1f W)",
                        t.dischargeLoop.c_str(), results.loopPlants[j].awayPasses, results.loopPlants[j].awayChange);
                    out.emplace_back(line);
                }
        }
    // The figure on this line is the main plant's share. Further loops add lines of their own
    // below, and just when they shed something.
    if (model.plant.demandLimit.given()) {
        std::snprintf(line, sizeof line, "%s %s: %.0f KWH OF COOLING SHED TO HOLD %.1f KW",
            model.plant.demandLimit.command.c_str(), model.plant.demandLimit.name.c_str(),
            kwh(results.plant.coolingShed), model.plant.demandLimit.maxDemand / 1000.0);
        out.emplace_back(line);
        for (const std::string& other : model.plant.demandLimit.others)
            out.push_back("  HELD TOGETHER WITH " + other + " (THE LOWER ACTIVE LIMIT OF EACH HOUR)");
        // The further loops' chillers give up their share of it as well.
        for (std::size_t l = 0; l < model.loopPlants.size() && l < results.loopPlants.size(); ++l)
            if (const double shed = kwh(results.loopPlants[l].plant.coolingShed); shed > 0) {
                std::snprintf(
                    line, sizeof line, "  LOOP %s: %.0f KWH OF COOLING SHED", model.loopPlants[l].loop.c_str(), shed);
                out.emplace_back(line);
            }
    }
    // Limits on several meters, each with what it shed of its meter's chillers.
    for (std::size_t l = 0; l < model.plant.meterLimits.size() && l < results.plant.meterLimitShed.size(); ++l) {
        const CentralPlant::MeterLimit& m = model.plant.meterLimits[l];
        // meterLimitShed holds one total per limit, not an hourly series, so it is divided
        // directly instead of going through kwh.
        std::snprintf(line, sizeof line, "%s %s: %.0f KWH OF COOLING SHED TO HOLD %.1f KW ON ELEC-METER %s",
            m.limit.command.c_str(), m.limit.name.c_str(), results.plant.meterLimitShed[l] / 1000.0,
            m.limit.maxDemand / 1000.0, m.meter.c_str());
        out.emplace_back(line);
        for (const std::string& other : m.limit.others)
            out.push_back("  HELD TOGETHER WITH " + other + " (THE LOWER ACTIVE LIMIT OF EACH HOUR)");
    }
    for (std::size_t k = 0; k < model.generators.size() && k < results.generators.size(); ++k) {
        if (model.generators[k].kind == GeneratorKind::photovoltaic)
            std::snprintf(line, sizeof line, "ELEC-GENERATOR %s: GENERATED %.0f KWH", model.generators[k].name.c_str(),
                results.generators[k].annualElectric / 1000.0);
        else {
            // The list of fuels may be shorter than that of the generators; one without an entry
            // is printed as natural gas.
            const Fuel f = k < model.generatorFuels.size() ? model.generatorFuels[k] : Fuel::naturalGas;
            std::snprintf(line, sizeof line, "ELEC-GENERATOR %s: GENERATED %.0f KWH FROM %.0f KWH OF %s",
                model.generators[k].name.c_str(), results.generators[k].annualElectric / 1000.0,
                results.generators[k].annualFuel / 1000.0, f == Fuel::naturalGas ? "GAS" : fuelName(f));
        }
        out.emplace_back(line);
    }
    // This balance covers the building as a whole, so it appears once, as soon as the model has a
    // generator of whatever kind.
    if (!model.generators.empty()) {
        std::snprintf(line, sizeof line, "ELECTRICITY AFTER ON-SITE GENERATION: BOUGHT %.0f KWH, EXPORTED %.0f KWH",
            kwh(results.netElectric.purchased), kwh(results.netElectric.exported));
        out.emplace_back(line);
    }
    // Asks the model, not the results: with a generator set up to recover heat the line appears
    // even if both figures are 0.
    if (std::ranges::any_of(
            model.generators, [](const ElecGenerator& g) { return g.recoversJacket || g.recoversExhaust; })) {
        std::snprintf(line, sizeof line, "GENERATORS' RECOVERED HEAT: %.0f KWH TO THE HOT WATER, %.0f KWH REJECTED",
            kwh(results.plant.generatorHeatUsed), kwh(results.plant.generatorHeatRejected));
        out.emplace_back(line);
    }
    if (std::ranges::any_of(model.generators, [](const ElecGenerator& g) { return g.cooledByCondenserWater; })) {
        double jacket = 0;
        // The sum runs over all generators' results, while the condition above needs just one that
        // is cooled by condenser water.
        for (const GeneratorResults& g : results.generators)
            jacket += g.annualCondenserHeat / 1000.0;
        std::snprintf(line, sizeof line, "GENERATORS' JACKET HEAT TO THE CONDENSER WATER: %.0f KWH", jacket);
        out.emplace_back(line);
    }
    return out;
}

// The way in for callers. The Translator is a temporary that refers to the arguments during this
// call; the result is moved out and holds its own schedules and names.
StdPlantStorage plantStorageFromStd(const stdfile::StdFile& file, const Building& building, const LoadsResults& loads,
    const WeatherYear& weather, const std::vector<std::string>& chillers, const std::vector<std::string>& boilers)
{
    return Translator(file, building, loads, weather).run(chillers, boilers);
}

} // namespace zefsim::engine
