#include "StdSystems.h"
#include "StdRecords.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <numeric>

#include "CodeTable.h"
#include "DemandLimitMeter.h"
#include "DemandVentilation.h"
#include "FuelMeters.h"
#include "HvacReports.h"
#include "LoopPlants.h"
#include "LoopProcess.h"
#include "PhysicalConstants.h"
#include "ResultFileWriter.h"
#include "RunCalendar.h"
#include "Sizing.h"
#include "StdPlantStorage.h"
#include "StdRefrigeration.h"
#include "StdUnits.h"
#include "StdWaterLoops.h"
#include "TwoPlantTanks.h"
#include "UserCurves.h"
#include "common/Calendar.h"

namespace zefsim::engine {

using stdfile::Section;
using stdfile::WordView;

namespace {

void sizePlant(CentralPlant& plant, double chilledWaterCoils, double hotWaterCoils, double towerEir);

// Internal English units to SI.
using namespace stdunits;
constexpr double kMegaBtuPerHour = 1e6 * kBtuPerHour; // W
constexpr double kBtuPerHourFahrenheit = 0.5275280; // W/K
constexpr double kGpm = 6.30901964e-5; // m3/s
constexpr double kInchWater = 249.0889; // Pa

constexpr double kRhoCp = constants::kStandardAirDensity * constants::kAirSpecificHeat; // J/(m3 K), air
constexpr double kWaterRhoCp = constants::kSizingWaterDensity * constants::kSizingWaterSpecificHeat; // J/(m3 K)
constexpr double kSizingRatio = kEngineSizingMargin; // the plant's sizes: margin over the coils'

// The word before value 1 of a record (value k at that word + k), from the
// records' layouts.
constexpr int firstValueBase(int word, int position) { return word - position; }
constexpr int kSystemValue =
    firstValueBase(stdfile::systemblock::kFirstValueWord, stdfile::systemblock::kFirstValuePosition);
constexpr int kZoneValue = firstValueBase(stdfile::zoneblock::kFirstValueWord, stdfile::zoneblock::kFirstValuePosition);
constexpr int kPlantValue =
    firstValueBase(stdfile::plantblock::kFirstValueWord, stdfile::plantblock::kFirstValuePosition);
constexpr int kEconomicsValue =
    firstValueBase(stdfile::economicsblock::kFirstValueWord, stdfile::economicsblock::kFirstValuePosition);
constexpr int kSystemZoneCountWord = stdfile::systemblock::Zones.word;

// The value at a position, or none when unset: the data file writes an unset
// value as 0 (or keeps a marker word).
std::optional<double> number(const WordView& v, int first, int position)
{
    const std::int32_t w = v.word(first + position);
    if (w == 0 || bdlkey::isMarkerWord(w))
        return std::nullopt;
    return double(std::bit_cast<float>(w));
}
double numberOr(const WordView& v, int first, int position, double fallback)
{
    return number(v, first, position).value_or(fallback);
}
// A code or a reference ordinal (0 when unset).
int code(const WordView& v, int first, int position)
{
    const std::int32_t w = v.word(first + position);
    return bdlkey::isMarkerWord(w) ? 0 : w;
}
// A zone's HW-LOOP (its loop's ordinal, 0 when none): the one zone value
// that stands before the block's value run.
int zoneHwLoop(const WordView& zone)
{
    const std::int32_t w = zone.word(stdfile::zoneblock::HwLoop.word);
    return bdlkey::isMarkerWord(w) || w < 0 ? 0 : w;
}
// A positive number given by the user, else none.
std::optional<double> given(const WordView& v, int first, int position)
{
    const auto x = number(v, first, position);
    if (x && *x > 0)
        return x;
    return std::nullopt;
}

// Whether a SYSTEM asks for natural ventilation: a VENT-METHOD other than
// NONE or any of its keywords given.
bool asksNaturalVentilation(const WordView& v)
{
    namespace S = bdl::Pos::SYSTEM;
    const int method = code(v, kSystemValue, S::VENT_METHOD);
    return (method != 0 && method != bdl::Code::VENT_METHOD_NONE) || code(v, kSystemValue, S::NATURAL_VENT_SCH) != 0 ||
        code(v, kSystemValue, S::VENT_TEMP_SCH) != 0 || code(v, kSystemValue, S::OPEN_VENT_SCH) != 0 ||
        given(v, kSystemValue, S::NATURAL_VENT_AC) || given(v, kSystemValue, S::NATURAL_VENT_KW);
}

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
    if (n <= 0 || words <= 0)
        return out;
    // As many whole records as the data hold, however large the count.
    const std::size_t length = std::size_t(words), count = std::min(std::size_t(n), s.data.size() / length);
    for (std::size_t k = 0; k < count; ++k)
        out.emplace_back(s.data.subspan(k * length, length));
    return out;
}
std::vector<WordView> systemRecords(const stdfile::StdFile& f)
{
    return systemsRecords(f, stdfile::kSystems, stdfile::systemsheader::NSYS, stdfile::systemsheader::NSS);
}
std::vector<WordView> zoneRecords(const stdfile::StdFile& f)
{
    return systemsRecords(f, stdfile::kZones, stdfile::systemsheader::NZONE, stdfile::systemsheader::NCZD);
}

// The zones of each system, in slot order, as indices into the zone records:
// a system's zone-assignment blocks follow all system blocks, one NZD-word
// block per zone whose first word is the zone block's address.
std::vector<std::vector<std::size_t>> systemZones(const stdfile::StdFile& f)
{
    const WordView& h = f.systems.header.view;
    const int nsys = h.i(stdfile::systemsheader::NSYS), nss = h.i(stdfile::systemsheader::NSS);
    const std::int64_t nzd = h.i(stdfile::systemsheader::NZD), iz = h.i(stdfile::systemsheader::IZ);
    const std::int64_t ncz = h.i(stdfile::systemsheader::NCZD), nzone = h.i(stdfile::systemsheader::NZONE);
    const Section& s = f.systems.sections[stdfile::kSystems];
    const auto systems = systemRecords(f);
    std::vector<std::vector<std::size_t>> out(systems.size());
    std::uint64_t at = std::uint64_t(std::max(nsys, 0)) * std::uint64_t(std::max(nss, 0));
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const int zones = systems[k].word(kSystemZoneCountWord);
        for (int z = 0; z < zones && nzd > 0 && at < s.data.size(); ++z, at += std::uint64_t(nzd)) {
            const std::int64_t address = s.data[std::size_t(at)];
            if (ncz > 0 && address >= iz && (address - iz) % ncz == 0 && (address - iz) / ncz < nzone)
                out[k].push_back(std::size_t((address - iz) / ncz));
        }
    }
    return out;
}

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

// The meters' end-use codes (END-USE) as the engine's end uses.
constexpr CodeTo<EndUse> kEndUseCodes[] = {
    {bdl::Code::END_USE_EXT_USAGE, EndUse::exterior},
    {bdl::Code::END_USE_REFRIG_DISPLAY, EndUse::refrigeration},
    {bdl::Code::END_USE_DOMEST_HOT_WTR, EndUse::domesticHotWater},
    {bdl::Code::END_USE_VENT_FANS, EndUse::fans},
    {bdl::Code::END_USE_MISC_EQUIPMENT, EndUse::miscEquipment},
    {bdl::Code::END_USE_TASK_LIGHTING, EndUse::taskLighting},
    {bdl::Code::END_USE_AREA_LIGHTING, EndUse::areaLighting},
    {bdl::Code::END_USE_SPACE_HEATING, EndUse::spaceHeating},
    {bdl::Code::END_USE_SPACE_COOLING, EndUse::spaceCooling},
    {bdl::Code::END_USE_HEAT_REJECTION, EndUse::heatRejection},
    {bdl::Code::END_USE_PUMPS_AUX, EndUse::pumps},
    {bdl::Code::END_USE_HP_SUPPLEMENT, EndUse::heatPumpSupplemental},
};

namespace P = bdl::Pos;
namespace C = bdl::Code;

// Hourly outdoor extremes of the weather year.
struct Extremes
{
    double hottest = 35.0, coldest = -18.0;
};
Extremes extremes(const WeatherYear& w)
{
    Extremes e{-1e9, 1e9};
    for (const WeatherHour& h : w.hours) {
        e.hottest = std::max(e.hottest, h.dryBulb);
        e.coldest = std::min(e.coldest, h.dryBulb);
    }
    if (w.hours.empty())
        return {};
    return e;
}

// A DX coil is rated at 400 cfm a ton of cooling (0.0537 m3/s a kW): its
// rated point then stays above the apparatus dew point whatever the unit's
// own supply flow (the coil holds its transfer units off that point).
double ratedCoilFlow(double capacity) { return capacity * 400.0 * kCfm / 3516.85; }

// A variable-speed fan's fraction of design power at a fraction of its flow
// (a cubic fit of the fan laws with motor and drive losses).
Curve variableSpeedFanCurve()
{
    Curve c;
    c.name = "variable-speed fan";
    c.type = static_cast<int>(CurveForm::cubic);
    c.c = {0.0013, 0.1470, 0.9506, -0.0998, 0, 0};
    c.outputMin = 0.0;
    c.outputMax = 1.0;
    return c;
}

// The sizing option and ratios of a system. SIZING-OPTION stands before the
// block's values as its place in its list (0: not written, the default
// COINCIDENT).
SizingOptions sizingOptions(const WordView& v)
{
    SizingOptions o;
    o.coincident = v.i(stdfile::systemblock::SizingOption) != C::SYS_SIZING_OPTION_NON_COINCIDENT + 1;
    o.ratio = given(v, kSystemValue, P::SYSTEM::SIZING_RATIO).value_or(1.0);
    o.coolRatio = given(v, kSystemValue, P::SYSTEM::COOL_SIZING_RATI).value_or(1.0);
    o.heatRatio = given(v, kSystemValue, P::SYSTEM::HEAT_SIZING_RATI).value_or(1.0);
    return o;
}

// The water a CIRCULATION-LOOP carries, by its TYPE code: the chilled
// water (CHW, PIPE2), the hot water (HW, PIPE2-HEAT,
// STEAM), the condenser water (CW), the chillers' recovered heat (HTREC),
// the water-loop heat pumps' (WLHP) and the domestic hot water (DHW).
enum class LoopWater { chilled, hot, condenser, heatRecovery, waterLoopHeatPump, domestic };
constexpr CodeTo<LoopWater> kLoopWaters[] = {
    {C::LOOP_TYPE_CHW, LoopWater::chilled},
    {C::LOOP_TYPE_PIPE2, LoopWater::chilled},
    {C::LOOP_TYPE_HW, LoopWater::hot},
    {C::LOOP_TYPE_PIPE2_HEAT, LoopWater::hot},
    {C::LOOP_TYPE_STEAM, LoopWater::hot},
    {C::LOOP_TYPE_CW, LoopWater::condenser},
    {C::LOOP_TYPE_HTREC, LoopWater::heatRecovery},
    {C::LOOP_TYPE_WLHP, LoopWater::waterLoopHeatPump},
    {C::LOOP_TYPE_DHW, LoopWater::domestic},
};
std::optional<LoopWater> loopWater(int type) { return lookupCode(kLoopWaters, type); }
bool chilledLoopType(int type) { return loopWater(type) == LoopWater::chilled; }
bool hotLoopType(int type) { return loopWater(type) == LoopWater::hot; }

// How the systems this engine simulates are read, by their TYPE code: the
// ideal system SUM; a packaged unit serving one zone; an air handler of the
// VAV family with a box (or a deck's share) in each zone; a zonal system
// with a unit in each zone. A type not listed is not simulated.
enum class SystemReading { sum, singleZone, airHandler, zonal };
constexpr CodeTo<SystemReading, SystemType> kSystemReadings[] = {
    {SystemType::SUM, SystemReading::sum},
    {SystemType::PSZ, SystemReading::singleZone},
    {SystemType::PTAC, SystemReading::singleZone},
    {SystemType::RESYS, SystemReading::singleZone},
    {SystemType::RESYS2, SystemReading::singleZone},
    {SystemType::VAVS, SystemReading::airHandler},
    {SystemType::PIU, SystemReading::airHandler},
    {SystemType::PVAVS, SystemReading::airHandler},
    {SystemType::SZRH, SystemReading::airHandler},
    {SystemType::RHFS, SystemReading::airHandler},
    {SystemType::SZCI, SystemReading::airHandler},
    {SystemType::MZS, SystemReading::airHandler},
    {SystemType::DDS, SystemReading::airHandler},
    {SystemType::PMZS, SystemReading::airHandler},
    {SystemType::CBVAV, SystemReading::airHandler},
    {SystemType::PVVT, SystemReading::airHandler},
    {SystemType::RESVVT, SystemReading::airHandler},
    {SystemType::FC, SystemReading::zonal},
    {SystemType::HP, SystemReading::zonal},
    {SystemType::UVT, SystemReading::zonal},
    {SystemType::UHT, SystemReading::zonal},
    {SystemType::FPH, SystemReading::zonal},
    {SystemType::HVSYS, SystemReading::zonal},
    {SystemType::PTGSD, SystemReading::zonal},
    {SystemType::IU, SystemReading::zonal},
    {SystemType::FNSYS1, SystemReading::zonal},
    {SystemType::EVAP_COOL, SystemReading::zonal},
};
std::optional<SystemReading> systemReading(int type) { return lookupCode(kSystemReadings, type); }

class HvacTranslator
{
public:
    HvacTranslator(const stdfile::StdFile& f, const Building& b, const LoadsResults& l, const WeatherYear& w)
        : file_(f), building_(b), loads_(l), weather_(w), outdoor_(extremes(w))
    {
    }
    StdHvac run();

private:
    // Each line once: a zonal system's units read the same keywords.
    void problem(std::string line)
    {
        if (std::ranges::find(out_.problems, line) == out_.problems.end())
            out_.problems.push_back(std::move(line));
    }
    void note(std::string line)
    {
        if (std::ranges::find(out_.notes, line) == out_.notes.end())
            out_.notes.push_back(std::move(line));
    }
    struct ZoneSizing
    {
        std::size_t space = 0;
        double coolSet = 24.0, heatSet = 21.0; // C
        double peakCooling = 0, peakHeating = 0; // W
        std::optional<double> assignedFlow; // m3/s
        std::optional<double> minFlowRatio;
        Baseboard baseboard;
        double exhaustFlow = 0, exhaustFanPower = 0; // m3/s, W
        ZoneVentilationRates ventilation; // OA-FLOW/PER, OA-FLOW/AREA
        std::string name; // of the ZONE
    };
    std::optional<ZoneSizing> zone(std::size_t index, const std::string& system, const WordView& sys);
    // MIN-OA-METHOD DCV-ZONE-SENSORS or DCV-RETURN-SENSOR asked of the system.
    bool demandControlled(const WordView& v) const;
    // The demand-controlled minimum outside air of the system serving
    // `zones` (DemandVentilation.h); not present, with a problem line, where
    // its zones give no OA-FLOW/PER or OA-FLOW/AREA.
    DemandAir demandAir(const WordView& v, const std::string& nm, int type, const std::vector<ZoneSizing>& zones,
        double design, double exhaust);
    // The people's schedules' hours, one array for each schedule alike.
    std::vector<std::pair<Schedule, std::shared_ptr<const std::vector<float>>>> peopleHours_;
    // A steam coil is a hot-water coil on the plant's boilers (the steam
    // boilers among them); a coil on the DHW loop or a gas hydronic heater is
    // a hot-water coil whose system the water heaters serve. Its user is kept
    // to name it when the plant lacks its machine. The source the coil is
    // built with.
    int plantSource(int source, const std::string& user, const char* keyword);
    std::vector<std::string> steamUsers_, domesticUsers_, gasHydronicUsers_;
    bool systemOnPlantWater_ = false, systemOnDomesticWater_ = false; // the system being read
    // The keywords of the system being read whose coils are on the DHW loop
    // (HEAT-SOURCE, ZONE-HEAT-SOURCE, BASEBOARD-SOURCE).
    std::vector<std::string> domesticKeywords_;
    // Marks the hot-water coils of the system just read that its DHW-loop
    // keywords name, moving their capacity from the plant's to the heaters'.
    void coilsOnDomesticWater(const std::string& system);
    void toDomesticWater(HeatingCoil& c, const char* keyword);
    double domesticCoils_ = 0; // W, the coils on the DHW loop
    Fan supplyFan(const WordView& v, const std::string& system, double flow, bool variable);
    // A fan that follows its air runs by its own curve (`curveAt`, read
    // into it unless `curveRead`), else by its control (`controlAt`): left
    // to the default (the data cannot tell it from CONSTANT-VOLUME) by
    // `byDefault`; cycling in proportion to the air.
    void fanByControl(const WordView& v, const std::string& nm, Fan& fan, int controlAt, const char* control,
        int curveAt, const char* curve, const Curve& byDefault, bool curveRead);
    // The user's curve a system keyword names, into `target`; true when one is named and read
    // (a problem line naming the system and keyword when the data do not hold it).
    bool userCurveOf(
        const WordView& v, const std::string& system, int position, const char* keyword, CurveInputs in, Curve& target);
    // The curve of the data's CURVE-FITs at `ordinal` (0: none named) that
    // `owner`'s keyword names, read as userCurveOf says.
    bool namedCurve(int ordinal, const std::string& owner, const char* keyword, CurveInputs in, Curve& target);
    // The cooling and heating curves a unit's keywords name (and a problem line for those its coil model has not).
    void unitCurves(const WordView& v, const std::string& system, DxCoolingCoil* dx, HeatPumpHeatingCoil* heatPump);
    // The exchanger RECOVER-EXHAUST asks for (none when NO), the exhaust fans
    // taking `exhaustFlow` of the `outsideFlow` out past it.
    AirHeatRecovery heatRecovery(const WordView& v, const std::string& system, double outsideFlow, double exhaustFlow);
    HeatingCoil heatingCoil(int source, const std::string& coilName, double capacity, const WordView& v);
    void singleZone(const WordView& v, const std::string& nm, int type, const std::vector<std::size_t>& zones);
    // The unit of one zone: a packaged single-zone system's, or one of a zonal system's.
    std::optional<HvacSystem> unit(
        const WordView& v, const std::string& nm, int type, std::size_t zoneIndex, bool zonal);
    void zonal(const WordView& v, const std::string& nm, int type, const std::vector<std::size_t>& zones);
    // A SUM system whose zones' windows open: a unit of the ideal system in each zone (SumSystem.h).
    void sumWithWindows(const WordView& v, const std::string& nm, const std::vector<std::size_t>& zones);
    // A unit's variable air: its fan's curve by FAN-CONTROL, its minimum flow
    // (the zone's MIN-FLOW-RATIO, else the system's) and its supply temperatures.
    void variableAir(const WordView& v, const std::string& nm, int type, HvacSystem& s,
        std::optional<double> zoneMinimum, double coolingSupply, double heatingSupply);
    // Whether a CHW-LOOP value (the loop's place among the CIRCULATION-LOOPs) names a two-pipe loop.
    bool twoPipeLoop(int ordinal) const;
    void vav(const WordView& v, const std::string& nm, int type, const std::vector<std::size_t>& zones);
    // A system's fan schedule, night cycling and supply-temperature controls
    // (an air handler's cold supply; warmAir: its warm supply too).
    SystemControls controls(const WordView& v, const std::string& nm, bool airHandler, bool warmAir);
    // The natural ventilation of a unit's zone (the space at `space`), as
    // VENT-METHOD and its keywords ask (NaturalVentilation.h).
    NaturalVentilation naturalVentilation(const WordView& v, const std::string& nm, std::size_t space);
    // The window schedules of the system last read, shared by its units (none: it has none).
    std::string ventSystem_;
    std::shared_ptr<const VentSchedules> ventSchedules_;
    // Whether a plant component's TYPE (at `position`; 0 when the data leave
    // it out, the command's default) is one of the dictionary's list; a
    // problem line naming it when not (a damaged data file).
    bool typeInDictionary(const WordView& v, const char* command, int position, std::initializer_list<int> types);
    void plant();
    // The plant's storage, generators, equipment control, load management
    // and plant parameters (StdPlantStorage.h).
    // The chillers are the CHILLER records, in their data order.
    void storageAndControls(const std::vector<WordView>& chillerRecords);
    void equipmentControlToPlant();
    // The loops' pumps, supply temperatures and resets, and pipe losses
    // (PlantLoops.h); a problem line for what a loop asks that is not run.
    void plantLoops(const std::vector<WordView>& loops, const std::vector<WordView>& pumps);
    void secondaryChilledWater();
    void secondaryHotWater();
    using SecondarySupplies = std::map<int, std::shared_ptr<SecondarySupply>>;
    int oneLoopOf(const std::string& system, int own, const std::vector<int>& zones, const SecondarySupplies& supplies,
        const char* keyword, bool there);
    // A system of water-loop heat pumps takes its WLHP loop's hours, pump
    // and, floating, band.
    void waterLoopOfSystem(ZonalSystem& z, Pump& pump);
    // A chilled- or hot-water loop's operation, schedules and process load
    // onto `out`; `designDt` its design difference (K).
    // `kind` names the loop's water in the messages (default: chilled or hot).
    // A secondary loop's hours go to `secondaryHours`.
    // A CW, HTREC, WLHP or DHW loop's own process load, to its water's users.
    void otherLoopProcess(const WordView& loop, int ordinal, const std::string& user, int type, double designDt);
    // `pumpOnly`: its hours are its PUMP-SCHEDULE's (a WLHP loop, whose
    // COOLING- and HEATING-SCHEDULE are its cooler's and boiler's).
    void loopOperation(const WordView& loop, const std::string& user, bool chilled, bool secondary, double designDt,
        LoopOperation& out, const char* kind = nullptr, LoopOperation* secondaryHours = nullptr, bool pumpOnly = false);
    // The chillers' heat recovery and heat pumping, and the water economiser.
    void chillerLoops(const std::vector<WordView>& chillers, const std::vector<WordView>& loops,
        const std::vector<WordView>& exchangers, std::vector<bool>& exchangerUsed);
    void dryCoolersAhead(const std::vector<WordView>& towers, const std::vector<WordView>& exchangers);
    std::string fieldPump_; // the condenser water's ground-field pump
    // A ground-loop heat exchanger on the condenser water.
    void groundLoops(const std::vector<WordView>& fields, const std::vector<WordView>& loops,
        const std::vector<WordView>& pumps, bool towersGiven);
    // The user's curve a plant component's keyword names, as userCurveOf
    // does for a system; `component` is "CHILLER name" or the like.
    bool plantCurveOf(const WordView& v, const std::string& component, int position, const char* keyword,
        CurveInputs in, Curve& target);
    Chiller chillerOf(const WordView& c);
    Boiler boilerOf(const WordView& b);
    void waterHeaters(const std::vector<WordView>& heaters);
    void rates();
    void purchasedLoops();
    void componentCosts();
    void meters();
    // The master meter of each fuel other than natural gas: its first
    // FUEL-METER without a parent; a meter whose parent burns another fuel
    // is named (FuelMeters.cpp).
    void fuelMasters();
    // The fuel meters the boilers, water heaters, chillers and generators
    // name (their FUEL-METER): the fuel each burns (FuelMeters.cpp).
    void machinesOnFuelMeters();

    const stdfile::StdFile& file_;
    const Building& building_;
    const LoadsResults& loads_;
    const WeatherYear& weather_;
    Extremes outdoor_;
    std::vector<WordView> zoneRecords_;
    // The refrigeration systems, read before the systems: cases in a zone
    // take heat from its air, which the zone's sizing counts.
    StdRefrigeration refrigeration_;
    StdHvac out_;
    double chilledWaterCoils_ = 0, hotWaterCoils_ = 0; // W, sum of the water coils' capacities
    static constexpr double kUsualTowerEir = 0.011; // a unit's fan power per unit of heat rejected, not given
    double towerEir_ = kUsualTowerEir; // the tower's fan power per unit of heat rejected
    std::vector<double> processHotWater_; // W the DOM-HOT-WATER process loads draw, hourly
    double plantSizingRatio_ = 1.0; // PLANT-PARAMETERS SIZING-RATIO
    std::vector<std::string> chillerRecordNames_; // the CHILLER records' names, in their order
    SystemSizingResult unitSizing_; // the last unit's sizing
    std::vector<double> moreTowerEirs_; // the same of the further heat-rejection units
    SupplyReset hotWaterReset_{SupplyControl::fixed, 82.2, 82.2, 0, 0, {}}; // the hot-water loop's
    double hotWaterDeltaT_ = 11.1; // K, the hot-water loop's design difference
    std::optional<SupplyReset> recoveryLoopReset_; // an HTREC loop's
    LoopOperation recoveryOperation_; // an HTREC loop's hours
    LoopOperation domesticOperation_; // the DHW loop's hours
    double recoveryLoopDeltaT_ = 5.56; // K
    std::optional<Pump> domesticWaterPump_; // the DHW loop's pump (each WLHP loop's: waterLoops_)
    double domesticSecondaryHead_ = 0, recoverySecondaryHead_ = 0; // m, SECONDARY loops' pumps in series
    std::string waterLoopName_; // the first WLHP loop's name
    // Each WLHP loop by its ordinal: its hours, pump and, floating, its band
    // (null: fixed temperatures); a SECONDARY loop's primary (0: a primary).
    struct WaterLoopInput
    {
        std::string name;
        int primary = 0;
        LoopOperation operation;
        std::optional<Pump> pump;
        std::shared_ptr<WaterLoopBand> band;
        std::optional<double> coolerEir; // its HEAT-REJECTION's ELEC-INPUT-RATIO (none: the first unit's)
        // A primary's band over every hour, for a SECONDARY loop's own
        // schedules to float it (its problems reported only then).
        std::shared_ptr<WaterLoopBand> everyHourBand;
        std::vector<std::string> bandProblems;
        bool secondariesJoined = false;
        // A dry cooler ahead of its cooler (its unit's DRY-HX) and its fan's ratio.
        std::shared_ptr<CoolingTower> dryCooler;
        double dryCoolerEir = 0;
        // Further units' dry coolers, staged after it in the units' order,
        // each with its fan's ratio.
        std::vector<std::pair<std::shared_ptr<CoolingTower>, double>> moreDryCoolers;
        double coolT = 32.2; // C, DESIGN-COOL-T: a field beside its cooler holds its water below it
    };
    std::map<int, WaterLoopInput> waterLoops_;
    // The SECONDARY chilled-water loops with a supply of their own, by their
    // ordinal (the others carry their primary's).
    std::map<int, std::shared_ptr<SecondarySupply>> chilledSecondaries_;
    // The SECONDARY hot-water loops with a supply of their own, and each
    // primary hot-water loop's reset, by their ordinal.
    std::map<int, std::shared_ptr<SecondarySupply>> hotSecondaries_;
    std::map<int, SupplyReset> hotPrimaryResets_;
    std::map<std::string, int> systemWaterLoops_; // each system's CW-LOOP ordinal (0: none)
    // An HP system's units' zones' CW-LOOP ordinals (0: none), by the unit's place.
    std::map<std::string, std::vector<int>> unitZoneWaterLoops_;
    // Puts an HP system's units on their zones' WLHP loops where these name
    // another loop than the system's (ZonalSystem::loopParts).
    void unitsOnZonesWaterLoops(ZonalSystem& z);
    // The WLHP loop a system's unit is on: its zone's CW-LOOP where that
    // names one (an HP system), else the system's (0: none).
    int unitWaterLoop(const ZonalSystem& z, std::size_t unit) const;
    int fieldWaterLoop_ = 0; // the WLHP loop a GROUND-LOOP-HX serves (0: none)
    // A SECONDARY condenser-, heat-recovery or DHW loop's hours: its
    // consumers hang on it, so they join its primary's.
    std::vector<std::pair<int, LoopOperation>> secondaryHours_;
    // The WLHP loop (ordinal) a system of water-loop heat pumps is on.
    int waterLoopOf(const ZonalSystem& z) const;
    // W the process loads add to a WLHP loop's water each hour, by loop name.
    std::vector<std::pair<std::string, std::vector<double>>> waterLoopProcess_;
    int limitMeter_ = 0; // a demand limit's ELEC-METER below the master (its ordinal); 0 none
    std::string limitUser_; // that limit, for messages
    std::vector<MeterDemandLimit> meterLimits_; // limits on two or more meters, each meter's held together
    bool domesticRecirculation_ = false; // the DHW loop recirculates: its pump runs every hour
    double chilledProcessPeak_ = 0, hotProcessPeak_ = 0; // W, the loops' process loads at their peak hour
    // The further primary chilled- and hot-water loops (LoopPlants.h), with
    // their CIRCULATION-LOOP ordinals; the CHW-LOOP of each of the plant's
    // chillers and the HW-LOOP of each boiler, in the plant's order; and each
    // system's loops (its own, then its zones') and its coils' capacities.
    std::vector<LoopPlant> loopPlants_;
    std::vector<int> loopPlantOrdinals_;
    std::vector<int> chillerLoops_, boilerLoops_;
    std::vector<int> chillerCondenserLoops_; // the CW-LOOP of each of the plant's chillers
    std::vector<int> chillerHeatLoops_; // the HTREC-LOOP (else HW-LOOP) of each: where its heat goes or comes from
    std::vector<int> economiserLoops_; // the CHW-LOOP of each WATER-ECONOMIZER
    std::vector<WaterEconomiser> economisers_; // each WATER-ECONOMIZER as read, before piping
    // The central plant's stores and its chillers' EQUIP-CTRL that name a
    // further loop (a store by its CHRG-, DCHRG- or FREEZE-LOOP, a control
    // by its chillers) go to that loop's plant; the others stay.
    void storesAndControlToLoops();
    void idleStores();
    std::map<int, Pump> condenserPumps_; // the pumps of the CW loops after the first, by their ordinal
    std::map<int, LoopOperation> condenserOperations_; // the hours of the CW loops after the first given them
    struct SystemLoops
    {
        std::string name;
        std::vector<int> chilled, hot; // loop ordinals named, 0 left out
        double chilledCoils = 0, hotCoils = 0; // W
        // A zonal system's: its index in the model's zonal systems (-1: not
        // one), and each zone's unit's coils, W, by the zone's position.
        int zonal = -1;
        std::vector<double> unitChilledCoils, unitHotCoils;
        // An air handler's (VAV family): its index in the model's VAV systems
        // (-1: not one) and each zone's box there (-1: none), by the zone's
        // position; unitHotCoils then holds each zone's box and baseboards.
        int vav = -1;
        std::vector<int> vavBoxes;
        // Each zone's record, and its hot-water baseboards, W (0 on the DHW
        // loop), by the zone's position.
        std::vector<std::size_t> zones;
        std::vector<double> zoneBaseboards;
        // The system's PHW-LOOP and BBRD-LOOP, and each zone's BBRD-LOOP (0: none).
        int preheatLoop = 0, baseboardLoop = 0;
        std::vector<int> zoneBaseboardLoops;
        int single = -1; // a single-zone system's index in the model's single-zone systems (-1: not one)
        // A system without a central preheat coil (single-zone, zonal,
        // dual-deck): the units (a zonal system's; else 0) whose heat
        // recovery has a frost preheat on the plant's hot water, and that
        // preheat's design heat, W, all of them.
        std::vector<std::size_t> frostPreheats;
        double frostPreheatDesign = 0;
    };
    // The preheat coils of the system just read (SystemLoops::frostPreheats);
    // whether it has a preheat coil on the plant's hot water at all.
    bool preheatCoils(SystemLoops& sys);
    // The design heat of a frost preheat: the exchanger at the weather's
    // coldest hour against 21 C exhaust, `outsideFlow` m3/s through it.
    double frostPreheatDesign(const AirHeatRecovery& r, double outsideFlow) const;
    // Where a system's hot-water coils are: the further hot-water loop (its
    // place in loopPlants_, -1 the first loop) of the system's own coils and
    // of each zone's, by the zone's position; `split` when a zone's is not
    // the system's own (its boxes or units then served one by one).
    // `baseboards`: each zone's hot-water baseboards' loop where it is not
    // their zone's other coils' (-2: with them), served apart.
    struct HotPlaces
    {
        int own = -1;
        std::vector<int> zones;
        bool split = false;
        std::vector<int> baseboards;
        // Its frost preheats' loop where they are not with the system's own
        // coils (-2: with them; SystemLoops::frostPreheats), served apart.
        int preheat = -2;
    };
    std::vector<HotPlaces> hotPlaces();
    // The hot-water coils, W, further hot-water loop `k` serves, its systems and units listed on it.
    double hotCoilsOn(std::size_t k, const std::vector<HotPlaces>& places);
    // The unit (box, zonal unit; 0 for a single-zone system) whose results keep zone `p`'s baseboards' water.
    int baseboardUnit(const SystemLoops& sys, std::size_t p) const;
    std::map<std::size_t, double> zoneBaseboardWater_; // W, each zone's hot-water baseboards, by its record
    std::vector<double> unitChilledCoils_, unitHotCoils_; // of the zonal system being read
    std::vector<int> vavBoxes_; // of the VAV system being read: each zone's box (-1: none)
    // The CW-LOOP ordinal of each heat-rejection unit (and of the dry cooler
    // ahead of one: its unit's), by name.
    std::map<std::string, int> unitCondenserLoops_;
    // Moves the central plant's heat-rejection units on condenser loop `cw`
    // to `to`; their fans' electric input ratios, `to.tower`'s first (none
    // when no unit is on that loop).
    std::vector<double> takeHeatRejection(int cw, CentralPlant& to);
    // Takes the units cooling a WLHP loop out of the condenser water's
    // staging: each is its loop's heat pumps' cooler only.
    void waterLoopCoolersApart(const std::vector<WordView>& towers);
    // W each hour the process loads of the CW loops after the first add to
    // their water, by the loop's (primary's) ordinal: rejected by that loop's
    // own units when a further chilled-water loop's chillers take them.
    std::map<int, std::vector<double>> furtherCondenserProcess_;
    // Those no further plant took: on the first condenser water's units.
    void condenserProcessLeft();
    std::vector<SystemLoops> systemLoops_;
    // The primary loop `ordinal` is or serves (a SECONDARY loop's PRIMARY-LOOP); 0 when none.
    int primaryLoop(int ordinal) const;
    // The further loop plant of primary loop `ordinal`; null for the first of its kind and the others.
    LoopPlant* loopPlantOf(int ordinal);
    // Moves the further loops' machines and systems to their own plants and sizes them.
    void splitLoopPlants();
};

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

std::optional<HvacTranslator::ZoneSizing> HvacTranslator::zone(
    std::size_t index, const std::string& system, const WordView& sys)
{
    if (index >= zoneRecords_.size()) {
        problem("ERROR: SYSTEM " + system + ": a zone of the system is missing from the zone data.");
        return std::nullopt;
    }
    const WordView& v = zoneRecords_[index];
    const std::string user = "ZONE " + name(v) + " (SYSTEM " + system + ")";
    const int ordinal = zoneSpaceOrdinal(file_, index, building_.spaces);
    if (ordinal < 1 || std::size_t(ordinal) > loads_.spaces.size() || std::size_t(ordinal) > building_.spaces.size()) {
        problem("ERROR: " + user + " names no SPACE of the simulation data.");
        return std::nullopt;
    }
    ZoneSizing z;
    z.space = std::size_t(ordinal - 1);
    z.name = name(v);
    // cfm a person, cfm a square foot.
    z.ventilation.perPerson = std::max(0.0, numberOr(v, kZoneValue, P::ZONE::OA_FLOW_PER, 0.0)) * kCfm;
    z.ventilation.perArea = std::max(0.0, numberOr(v, kZoneValue, P::ZONE::OA_FLOW_AREA, 0.0)) * kCfm / kSquareFoot;
    const SpaceResults& s = loads_.spaces[z.space];
    z.peakCooling = std::max(s.peakCooling, s.sizingCooling);
    z.peakHeating = std::max(s.peakHeating, s.sizingHeating);
    // Refrigerated cases in the zone cool its air by their case load on
    // their schedule: the cooling peak less what they surely take at any
    // hour, the heating peak with the most they take.
    for (const RefrigerationSystem& r : refrigeration_.systems)
        for (const RefrigerationCircuit& c : r.circuits) {
            if (c.zoneSpace != z.space)
                continue;
            double least = c.caseLoad, most = c.caseLoad;
            if (!c.schedule.empty()) {
                const auto [lo, hi] = std::ranges::minmax(c.schedule);
                // Hours past the schedule's end take nothing.
                least = c.schedule.size() < std::size_t(kHoursPerYear) ? 0.0 : c.caseLoad * lo;
                most = c.caseLoad * hi;
            }
            z.peakCooling = std::max(0.0, z.peakCooling - std::max(0.0, least));
            z.peakHeating += std::max(0.0, most);
        }
    if (const auto t = number(v, kZoneValue, P::ZONE::DESIGN_COOL_T))
        z.coolSet = celsius(*t);
    if (const auto t = number(v, kZoneValue, P::ZONE::DESIGN_HEAT_T))
        z.heatSet = celsius(*t);
    if (const auto f = given(v, kZoneValue, P::ZONE::ASSIGNED_FLOW))
        z.assignedFlow = *f * kCfm;
    if (const auto r = given(v, kZoneValue, P::ZONE::MIN_FLOW_RATIO))
        z.minFlowRatio = *r;
    if (const auto flow = given(v, kZoneValue, P::ZONE::EXHAUST_FLOW)) {
        z.exhaustFlow = *flow * kCfm;
        const double rise = numberOr(v, kZoneValue, P::ZONE::EXHAUST_STATIC, 0.5) * kInchWater;
        const double efficiency = numberOr(v, kZoneValue, P::ZONE::EXHAUST_EFF, 0.5);
        if (!(rise >= 0) || !(efficiency > 0 && efficiency <= 1))
            problem(
                "ERROR: " + user + ": EXHAUST-STATIC must not be negative and EXHAUST-EFF must be above 0, at most 1.");
        else
            z.exhaustFanPower = z.exhaustFlow * rise / efficiency;
    }
    if (const auto rating = number(v, kZoneValue, P::ZONE::BASEBOARD_RATING); rating && *rating != 0) {
        // Heating capacities may be given negative (heat out of the system).
        const double capacity = std::abs(*rating) * kBtuPerHour;
        const int source = plantSource(
            code(sys, kSystemValue, P::SYSTEM::BASEBOARD_SOURCE), user + "'s baseboards", "BASEBOARD-SOURCE");
        Baseboard& b = z.baseboard;
        b.outdoorReset = code(v, kZoneValue, P::ZONE::BASEBOARD_CTRL) == C::BASEBOARD_CTRL_OUTDOOR_RESET;
        b.fullOutputOutdoor = outdoor_.coldest;
        b.zeroOutputOutdoor = z.heatSet;
        const std::string heater = "baseboards of " + building_.spaces[z.space].name;
        if (source == C::BASEBOARD_SOURCE_NONE)
            note(user + ": BASEBOARD-RATING with the system's BASEBOARD-SOURCE NONE: the baseboards give no heat.");
        else if (source == C::BASEBOARD_SOURCE_ELECTRIC || source == C::BASEBOARD_SOURCE_HOT_WATER ||
            source == C::BASEBOARD_SOURCE_FURNACE) {
            b.heater = heatingCoil(source, heater, capacity, sys);
            if (b.heater.source == HeatingSource::hotWater)
                zoneBaseboardWater_[index] = b.heater.capacity;
        } else
            problem("ERROR: SYSTEM " + system + ": BASEBOARD-SOURCE code " + std::to_string(source) +
                " is not one of the list (ELECTRIC, HOT-WATER, FURNACE, STEAM, DHW-LOOP, GAS-HYDRONIC, NONE).");
    }
    return z;
}

Fan HvacTranslator::supplyFan(const WordView& v, const std::string& system, double flow, bool variable)
{
    Fan fan;
    fan.name = system + " supply fan";
    fan.designFlow = flow;
    fan.pressureRise = numberOr(v, kSystemValue, P::SYSTEM::SUPPLY_STATIC, 1.25) * kInchWater;
    fan.efficiency = numberOr(v, kSystemValue, P::SYSTEM::SUPPLY_EFF, 0.53);
    if (const auto kwPerFlow = given(v, kSystemValue, P::SYSTEM::SUPPLY_KW_FLOW)) {
        // kW per cfm given: the pressure rise that draws it at this efficiency.
        fan.pressureRise = *kwPerFlow * 1000.0 / kCfm * fan.efficiency;
    }
    if (!(fan.pressureRise > 0) || !(fan.efficiency > 0 && fan.efficiency <= 1))
        problem("ERROR: SYSTEM " + system + ": SUPPLY-STATIC and SUPPLY-EFF must be positive (efficiency at most 1).");
    if (variable)
        fan.partLoad = variableSpeedFanCurve();
    userCurveOf(v, system, P::SYSTEM::FAN_EIR_FPLR, "FAN-EIR-FPLR", CurveInputs::ratios, fan.partLoad);
    return fan;
}

// How a fan that follows its air draws at part flow, by its FAN-CONTROL
// (HFAN-CONTROL) code: its curve (none: the system's default, as when the
// keyword is left out, which the data cannot tell from CONSTANT-VOLUME) and
// whether it runs at two speeds.
struct FanLaw
{
    Curve (*curve)();
    bool twoSpeed = false;
};
constexpr CodeTo<FanLaw> kFanLaws[] = {
    {0, {nullptr, false}},
    {C::FAN_CONTROL_DEFAULT_FAN_CTRL, {nullptr, false}},
    {C::FAN_CONTROL_CYCLING, {proportionalFanCurve, false}},
    {C::FAN_CONTROL_SPEED, {variableSpeedFanCurve, false}},
    {C::FAN_CONTROL_INLET, {inletVaneFanCurve, false}},
    {C::FAN_CONTROL_DISCHARGE, {dischargeDamperFanCurve, false}},
    {C::FAN_CONTROL_TWO_SPEED, {proportionalFanCurve, true}},
};

void HvacTranslator::fanByControl(const WordView& v, const std::string& nm, Fan& fan, int controlAt,
    const char* control, int curveAt, const char* curve, const Curve& byDefault, bool curveRead)
{
    if (code(v, kSystemValue, curveAt) > 0) {
        if (!curveRead)
            userCurveOf(v, nm, curveAt, curve, CurveInputs::ratios, fan.partLoad);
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
    fan.partLoad = law->curve ? law->curve() : byDefault;
    if (law->twoSpeed)
        fan.twoSpeed = true;
}

bool HvacTranslator::userCurveOf(
    const WordView& v, const std::string& system, int position, const char* keyword, CurveInputs in, Curve& target)
{
    return namedCurve(code(v, kSystemValue, position), "SYSTEM " + system, keyword, in, target);
}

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
        if (userCurveOf(v, system, P::SYSTEM::COOL_EIR_FPLR, "COOL-EIR-FPLR", CurveInputs::ratios, dx->eirPlr))
            dx->eirPlrGiven = true;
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

// The exchanger's controls by their code words (ERV-RECOVER-MODE,
// ERV-TEMP-CTRL, ERV-CAP-CTRL, ERV-FROST-CTRL, ERV-RUN-CTRL); a code not
// listed keeps the control's default.
constexpr CodeTo<AirHeatRecovery::Mode> kErvModes[] = {
    {C::ERV_RECOVER_MODE_OA_HEATING, AirHeatRecovery::Mode::heatOnly},
    {C::ERV_RECOVER_MODE_OA_COOLING, AirHeatRecovery::Mode::coolOnly},
};
constexpr CodeTo<AirHeatRecovery::Temperature> kErvTemperatures[] = {
    // At the cooling supply temperature, set by the caller.
    {C::ERV_TEMP_CTRL_FIXED_SETPT, AirHeatRecovery::Temperature::fixedSetpoint},
    {C::ERV_TEMP_CTRL_MIXED_AIR_RESET, AirHeatRecovery::Temperature::mixedAirReset},
};
constexpr CodeTo<AirHeatRecovery::Capacity> kErvCapacities[] = {
    {C::ERV_CAP_CTRL_TRIM_ECONOMIZER, AirHeatRecovery::Capacity::trimEconomiser},
    {C::ERV_CAP_CTRL_BYPASS_EXHAUST, AirHeatRecovery::Capacity::bypassExhaust},
    {C::ERV_CAP_CTRL_MODULATE_HX, AirHeatRecovery::Capacity::modulate},
};
constexpr CodeTo<AirHeatRecovery::Frost> kErvFrosts[] = {
    {C::ERV_FROST_CTRL_PREHEAT_OA, AirHeatRecovery::Frost::preheatOutside},
    {C::ERV_FROST_CTRL_PREHEAT_EXHAUST, AirHeatRecovery::Frost::preheatExhaust},
    {C::ERV_FROST_CTRL_USE_CAP_CTRL, AirHeatRecovery::Frost::capacityControl},
};
constexpr CodeTo<AirHeatRecovery::Run> kErvRuns[] = {
    {C::ERV_RUN_CTRL_OA_EXHAUST_DT, AirHeatRecovery::Run::temperatureDifference},
    {C::ERV_RUN_CTRL_OA_EXHAUST_DH, AirHeatRecovery::Run::enthalpyDifference},
    {C::ERV_RUN_CTRL_ERV_SCHEDULE, AirHeatRecovery::Run::scheduled},
};

AirHeatRecovery HvacTranslator::heatRecovery(
    const WordView& v, const std::string& system, double outsideFlow, double exhaustFlow)
{
    AirHeatRecovery r;
    if (code(v, kSystemValue, P::SYSTEM::RECOVER_EXHAUST) != C::YES_NO_YES)
        return r;
    r.present = true;
    const int kind = code(v, kSystemValue, P::SYSTEM::ERV_RECOVER_TYPE);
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

// A coil's heat by its HEAT-SOURCE (ZONE-HEAT-SOURCE, BASEBOARD-SOURCE) code
// (after plantSource); a code not listed leaves the coil's default.
constexpr CodeTo<HeatingSource> kHeatingSources[] = {
    {C::HEAT_SOURCE_ELECTRIC, HeatingSource::electric},
    {C::HEAT_SOURCE_FURNACE, HeatingSource::furnace},
    {C::HEAT_SOURCE_HOT_WATER, HeatingSource::hotWater},
};

HeatingCoil HvacTranslator::heatingCoil(int source, const std::string& coilName, double capacity, const WordView& v)
{
    HeatingCoil c;
    c.name = coilName;
    c.capacity = capacity;
    c.source = lookupCode(kHeatingSources, source).value_or(c.source);
    if (c.source == HeatingSource::furnace) {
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
    if (zones.size() != 1) {
        problem("ERROR: SYSTEM " + nm + " of TYPE " + systemTypeName(type) + " serves " + std::to_string(zones.size()) +
            " zones: a single-zone system serves exactly one.");
        return;
    }
    if (auto s = unit(v, nm, type, zones.front(), false)) {
        out_.model.singleZone.push_back(std::move(*s));
        out_.model.sizing.push_back(unitSizing_);
    }
}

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
        const double chilledBefore = chilledWaterCoils_, hotBefore = hotWaterCoils_;
        auto u = unit(v, nm, type, zi, true);
        unitChilledCoils_.push_back(chilledWaterCoils_ - chilledBefore);
        unitHotCoils_.push_back(hotWaterCoils_ - hotBefore);
        if (u) {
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

bool HvacTranslator::twoPipeLoop(int ordinal) const
{
    const auto& ps = file_.plant.sections;
    if (ordinal < 1 || !file_.plant.present || ps.size() < 2)
        return false;
    const auto loops = records(ps[1]);
    return std::size_t(ordinal) <= loops.size() &&
        code(loops[std::size_t(ordinal - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE) == C::LOOP_TYPE_PIPE2;
}

// An evaporative cooler's stages by its EVAP-CL-TYPE code.
constexpr CodeTo<EvaporativeStages> kEvaporativeStages[] = {
    {C::EVAP_CL_TYPE_INDIRECT, EvaporativeStages::indirect},
    {C::EVAP_CL_TYPE_INDIRECT_DIRECT, EvaporativeStages::indirectDirect},
    {C::EVAP_CL_TYPE_DIRECT, EvaporativeStages::direct},
};

// The evaporative cooler the keywords give (EVAP-CL-TYPE NONE: none, but on
// an evaporative-cooling system, whose cooler is then a direct one).
static EvaporativeCooler evaporativeCoolerOf(const WordView& v, bool evaporativeSystem)
{
    using S = EvaporativeStages;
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

int HvacTranslator::primaryLoop(int ordinal) const
{
    const auto& ps = file_.plant.sections;
    if (ordinal < 1 || !file_.plant.present || ps.size() < 2)
        return 0;
    const auto loops = records(ps[1]);
    if (std::size_t(ordinal) > loops.size())
        return 0;
    const WordView& loop = loops[std::size_t(ordinal - 1)];
    if (code(loop, kPlantValue, P::CIRCULATION_LOOP::SUBTYPE) != C::LOOP_SUBTYPE_SECONDARY)
        return ordinal;
    const int primary = code(loop, kPlantValue, P::CIRCULATION_LOOP::PRIMARY_LOOP);
    return primary >= 1 && std::size_t(primary) <= loops.size() &&
            code(loops[std::size_t(primary - 1)], kPlantValue, P::CIRCULATION_LOOP::SUBTYPE) !=
                C::LOOP_SUBTYPE_SECONDARY
        ? primary
        : 0;
}

LoopPlant* HvacTranslator::loopPlantOf(int ordinal)
{
    for (std::size_t k = 0; k < loopPlantOrdinals_.size(); ++k)
        if (ordinal != 0 && loopPlantOrdinals_[k] == ordinal)
            return &loopPlants_[k];
    return nullptr;
}

// A system's hot-water coils each on its own loop: the system's own coils
// (preheat, central heating, a heat-pump loop's make-up) on its HW-LOOP; each
// zone's (its box's reheat, its baseboards, its unit's heating) on the zone's
// HW-LOOP, else the system's ZONE-HW-LOOP, else its HW-LOOP. A system naming
// no HW-LOOP has its own coils on the one loop its zones name, else (none,
// or several) on the first loop, and a zone naming none is where the system's
// own coils are. An air handler's boxes and a zonal system's units are served
// one by one; a system without such (single-zone units, water-loop heat
// pumps) has its zones' baseboards on its own loop, and one whose zones'
// baseboards name another loop fails the run naming the zone.
std::vector<HvacTranslator::HotPlaces> HvacTranslator::hotPlaces()
{
    const auto place = [&](int ordinal) {
        const LoopPlant* l = ordinal != 0 ? loopPlantOf(primaryLoop(ordinal)) : nullptr;
        return l && !l->chilled ? int(l - loopPlants_.data()) : -1;
    };
    const auto loopName = [&](int at) {
        return at >= 0 ? loopPlants_[std::size_t(at)].loop : std::string("the first hot-water loop");
    };
    std::vector<HotPlaces> out;
    for (const SystemLoops& sys : systemLoops_) {
        HotPlaces& h = out.emplace_back();
        const int hwLoop = !sys.hot.empty() ? sys.hot[0] : 0;
        const int zoneHwLoop = sys.hot.size() > 1 && sys.hot[1] != 0 ? sys.hot[1] : hwLoop;
        std::vector<int> named; // each zone's loop ordinal (0: none named)
        for (std::size_t p = 2; p < sys.hot.size(); ++p)
            named.push_back(sys.hot[p] != 0 ? sys.hot[p] : zoneHwLoop);
        if (hwLoop != 0)
            h.own = place(hwLoop);
        else {
            std::vector<int> places;
            for (int o : named)
                if (o != 0 && std::ranges::find(places, place(o)) == places.end())
                    places.push_back(place(o));
            h.own = places.size() == 1 ? places.front() : -1;
        }
        for (int o : named)
            h.zones.push_back(o != 0 ? place(o) : h.own);
        const bool boxes = sys.vav >= 0 && std::size_t(sys.vav) < out_.model.vav.size();
        const bool units = sys.zonal >= 0 && std::size_t(sys.zonal) < out_.model.zonal.size();
        const bool single = sys.single >= 0 && std::size_t(sys.single) < out_.model.singleZone.size();
        // An air handler's central heating coil is its preheat coil: on its
        // PHW-LOOP when it names one (its boxes keep their zones' loops, else
        // the system's HW-LOOP). A system without one (single-zone, zonal, a
        // dual-deck system, whose hot deck heats with its other coils) has
        // its heat recovery's hot-water frost preheat on its PHW-LOOP, its
        // water kept apart; one without such a preheat was noted when read.
        if (sys.preheatLoop != 0 && place(sys.preheatLoop) != h.own) {
            if (boxes && !dualDeck(out_.model.vav[std::size_t(sys.vav)].type))
                h.own = place(sys.preheatLoop);
            else if (!sys.frostPreheats.empty()) {
                h.preheat = place(sys.preheatLoop);
                if (boxes)
                    out_.model.vav[std::size_t(sys.vav)].preheatWater = true;
                else if (units) {
                    ZonalSystem& z = out_.model.zonal[std::size_t(sys.zonal)];
                    z.unitWater = true;
                    for (std::size_t u : sys.frostPreheats)
                        z.units.at(u).preheatWater = true;
                } else if (single)
                    out_.model.singleZone[std::size_t(sys.single)].preheatWater = true;
                // On the first loop while the system's own coils are on a further one: the central plant's.
                if (h.preheat < 0)
                    for (std::size_t u : sys.frostPreheats)
                        out_.model.firstLoopHotUnits.push_back({sys.name, u, false, true});
            }
        }
        // Each zone's hot-water baseboards on its BBRD-LOOP (else the
        // system's), else on the zone's loop; served apart where that is not
        // the loop of the zone's box or unit (a system without such: of the
        // system's own coils).
        h.baseboards.assign(h.zones.size(), -2);
        bool apart = false;
        for (std::size_t p = 0; p < h.zones.size() && p < sys.zoneBaseboardLoops.size() && p < sys.zones.size() &&
             p < sys.zoneBaseboards.size();
             ++p) {
            const int o = sys.zoneBaseboardLoops[p] != 0 ? sys.zoneBaseboardLoops[p] : sys.baseboardLoop;
            const int at = o != 0 ? place(o) : h.zones[p];
            if (sys.zoneBaseboards[p] > 0 && at != (boxes || units ? h.zones[p] : h.own)) {
                h.baseboards[p] = at;
                apart = true;
            }
        }
        h.split = (boxes || units) && std::ranges::any_of(h.zones, [&](int z) { return z != h.own; });
        if (h.split) {
            (boxes ? out_.model.vav[std::size_t(sys.vav)].unitWater
                   : out_.model.zonal[std::size_t(sys.zonal)].unitWater) = true;
            // A box or unit on the first loop while the system's own coils are
            // on a further one is served by the central plant.
            for (std::size_t p = 0; p < h.zones.size(); ++p) {
                const int unit = boxes ? (p < sys.vavBoxes.size() ? sys.vavBoxes[p] : -1) : int(p);
                if (h.zones[p] < 0 && h.own >= 0 && unit >= 0)
                    out_.model.firstLoopHotUnits.push_back({sys.name, std::size_t(unit)});
            }
        }
        if (!apart)
            continue;
        if (!boxes && !units && !single) {
            for (std::size_t p = 0; p < h.baseboards.size(); ++p)
                if (h.baseboards[p] != -2) {
                    problem("ERROR: ZONE " + name(zoneRecords_[sys.zones[p]]) + " (SYSTEM " + sys.name +
                        "): its hot-water baseboards are on " + loopName(h.baseboards[p]) +
                        " (its BBRD-LOOP, else the system's, else the zone's HW-LOOP) and the system's coils on " +
                        loopName(h.own) + "; this engine serves such a system's baseboards from one loop.");
                    break;
                }
            h.baseboards.assign(h.zones.size(), -2);
            continue;
        }
        // The baseboards' water kept apart; those on the first loop go to the central plant.
        if (boxes) {
            out_.model.vav[std::size_t(sys.vav)].unitWater = true;
            out_.model.vav[std::size_t(sys.vav)].baseboardWater = true;
        } else if (units) {
            ZonalSystem& z = out_.model.zonal[std::size_t(sys.zonal)];
            z.unitWater = true;
            for (HvacSystem& u : z.units)
                u.baseboardWater = true;
        } else
            out_.model.singleZone[std::size_t(sys.single)].baseboardWater = true;
        for (std::size_t p = 0; p < h.baseboards.size(); ++p) {
            const int unit = baseboardUnit(sys, p);
            if (h.baseboards[p] == -1 && unit >= 0)
                out_.model.firstLoopHotUnits.push_back({sys.name, std::size_t(unit), true});
        }
    }
    return out;
}

double HvacTranslator::frostPreheatDesign(const AirHeatRecovery& r, double outsideFlow) const
{
    // The full exchange whenever the fans run: the most the core can frost.
    AirHeatRecovery design = r;
    design.run = AirHeatRecovery::Run::whenFansOn;
    design.temperature = AirHeatRecovery::Temperature::floating;
    RecoveryHour hour;
    hour.zoneLoad = -1.0; // heating
    const RecoveryResult e = recoverHeat(design, {outdoor_.coldest, 0.0005}, {21.0, 0.006}, outsideFlow, hour);
    return kRhoCp * outsideFlow * e.preheatRise();
}

bool HvacTranslator::preheatCoils(SystemLoops& sys)
{
    const auto plantWater = [](const HeatingCoil& c) {
        return c.source == HeatingSource::hotWater && !c.domesticWater && c.capacity > 0;
    };
    const auto frost = [](const AirHeatRecovery& r) {
        return r.present &&
            (r.frost == AirHeatRecovery::Frost::preheatOutside || r.frost == AirHeatRecovery::Frost::preheatExhaust);
    };
    // A unit's frost preheat draws on its heating coil (AirHeatRecovery.h).
    const auto unitPreheat = [&](const HvacSystem& u) {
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

int HvacTranslator::baseboardUnit(const SystemLoops& sys, std::size_t p) const
{
    if (sys.vav >= 0)
        return p < sys.vavBoxes.size() ? sys.vavBoxes[p] : -1;
    return sys.zonal >= 0 ? int(p) : 0;
}

double HvacTranslator::hotCoilsOn(std::size_t k, const std::vector<HotPlaces>& places)
{
    LoopPlant& l = loopPlants_[k];
    double coils = 0;
    for (std::size_t s = 0; s < systemLoops_.size() && s < places.size(); ++s) {
        const SystemLoops& sys = systemLoops_[s];
        const HotPlaces& h = places[s];
        // Baseboards served apart: at their own capacities, out of their box's or unit's (or the system's).
        double apartCoils = 0;
        std::vector<double> apartOf(h.zones.size(), 0.0);
        for (std::size_t p = 0; p < h.baseboards.size() && p < sys.zoneBaseboards.size(); ++p) {
            if (h.baseboards[p] == -2)
                continue;
            apartOf[p] = sys.zoneBaseboards[p];
            apartCoils += apartOf[p];
            const int unit = baseboardUnit(sys, p);
            if (h.baseboards[p] == int(k) && unit >= 0) {
                l.units.push_back({sys.name, std::size_t(unit), true});
                coils += sys.zoneBaseboards[p];
            }
        }
        // Frost preheats served apart: at their design heat (counted in the
        // plant's hot-water coils when read, given back by the first loop).
        if (h.preheat == int(k)) {
            for (std::size_t u : sys.frostPreheats)
                l.units.push_back({sys.name, u, false, true});
            coils += sys.frostPreheatDesign;
        }
        if (!h.split) {
            if (h.own == int(k)) {
                l.systems.push_back(sys.name);
                coils += std::max(0.0, sys.hotCoils - apartCoils);
                // Its frost preheats with its own coils: their design heat too.
                if (h.preheat == -2)
                    coils += sys.frostPreheatDesign;
            }
            continue;
        }
        // An air handler's boxes (reheat and baseboards) at their own
        // capacities; a zonal system's units at their share of the system's
        // coils read zone by zone. What no box or unit holds is the system's own.
        const bool boxes = sys.vav >= 0;
        const double unitsCoils = std::accumulate(sys.unitHotCoils.begin(), sys.unitHotCoils.end(), 0.0);
        for (std::size_t p = 0; p < h.zones.size() && p < sys.unitHotCoils.size(); ++p) {
            const int unit = boxes ? (p < sys.vavBoxes.size() ? sys.vavBoxes[p] : -1) : int(p);
            if (h.zones[p] != int(k) || unit < 0)
                continue;
            l.units.push_back({sys.name, std::size_t(unit)});
            if (boxes)
                coils += std::max(0.0, sys.unitHotCoils[p] - apartOf[p]);
            else if (unitsCoils > 0)
                coils += std::max(0.0, sys.unitHotCoils[p] / unitsCoils * sys.hotCoils - apartOf[p]);
        }
        if (h.own == int(k)) {
            l.systems.push_back(sys.name);
            coils += std::max(0.0, sys.hotCoils - unitsCoils);
        }
    }
    return coils;
}

// Each further primary chilled- or hot-water loop takes the chillers whose
// CHW-LOOP and the boilers whose HW-LOOP name it (or one of its secondary
// loops), and the systems whose loop of its kind it is: the system's own
// CHW-LOOP, else its zones'; the hot-water coils each by its own loop
// (hotPlaces). Machines and systems naming no loop of the kind serve the
// first. Its machines left to the
// simulation are sized on its systems' coils and its process load; a
// chilled-water loop's chillers reject to heat-rejection units of their own
// (the first unit's kind and control) and condenser pump, sized to them.
void HvacTranslator::splitLoopPlants()
{
    if (loopPlants_.empty())
        return;
    CentralPlant& plant = out_.model.plant;
    const auto moveMachines = [&](auto& machines, std::vector<int>& loopsOf, auto LoopPlantMember, bool chilled) {
        for (std::size_t i = 0; i < machines.size();) {
            LoopPlant* l = i < loopsOf.size() ? loopPlantOf(primaryLoop(loopsOf[i])) : nullptr;
            if (!l || l->chilled != chilled) {
                ++i;
                continue;
            }
            (l->plant.*LoopPlantMember).push_back(std::move(machines[i]));
            machines.erase(machines.begin() + std::ptrdiff_t(i));
            loopsOf.erase(loopsOf.begin() + std::ptrdiff_t(i));
        }
    };
    // The condenser loop each further loop's chillers name (the first named).
    std::vector<int> condenserOf(loopPlants_.size(), 0);
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size(); ++i)
        for (std::size_t k = 0; k < loopPlants_.size(); ++k)
            if (loopPlants_[k].chilled && primaryLoop(chillerLoops_[i]) == loopPlantOrdinals_[k] &&
                condenserOf[k] == 0 && i < chillerCondenserLoops_.size())
                condenserOf[k] = chillerCondenserLoops_[i];
    // A further chilled-water loop whose chillers recover heat, heat or
    // take the boilers' heat runs with the further hot-water loop they name
    // (their HTREC-LOOP, else HW-LOOP) as one plant: its hot side is that
    // loop's. Nothing couples a further loop's plant to the central one.
    std::vector<int> pairOf(loopPlants_.size(), -1);
    std::vector<bool> paired(loopPlants_.size(), false), heatsFirst(loopPlants_.size(), false);
    // The further loops whose absorbers take the first hot-water loop's heat (one of them, by name).
    std::vector<std::string> absorbsFirst(loopPlants_.size());
    const auto firstHotWaterLoop = [&](int ordinal) {
        namespace L = P::CIRCULATION_LOOP;
        const int primary = primaryLoop(ordinal);
        const auto loops = records(file_.plant.sections[1]);
        if (primary < 1 || std::size_t(primary) > loops.size() || loopPlantOf(primary))
            return false;
        const int type = code(loops[std::size_t(primary - 1)], kPlantValue, L::TYPE);
        return hotLoopType(type);
    };
    // The heat-recovery (HTREC) loop, whose water goes to the first HW loop.
    const auto recoveryLoop = [&](int ordinal) {
        const int primary = primaryLoop(ordinal);
        const auto loops = records(file_.plant.sections[1]);
        if (primary < 1 || std::size_t(primary) > loops.size() || loopPlantOf(primary))
            return false;
        return code(loops[std::size_t(primary - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE) == C::LOOP_TYPE_HTREC;
    };
    // The further loops whose chillers recover to the HTREC loop, and
    // whether the first loops' chillers do too.
    std::vector<bool> onRecoveryLoop(loopPlants_.size(), false);
    bool centralOnRecoveryLoop = false;
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size() && i < chillerHeatLoops_.size(); ++i)
        if (!loopPlantOf(primaryLoop(chillerLoops_[i])) && chillerHeatLoops_[i] != 0 &&
            recoveryLoop(chillerHeatLoops_[i]))
            centralOnRecoveryLoop = true;
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size(); ++i) {
        const Chiller& c = plant.chillers[i];
        LoopPlant* l = loopPlantOf(primaryLoop(chillerLoops_[i]));
        if (!l || !l->chilled ||
            !(c.recovery != HeatRecovery::none || c.heatPump || c.drive == ChillerDrive::hotWaterAbsorption))
            continue;
        const std::size_t k = std::size_t(l - loopPlants_.data());
        const int heat = i < chillerHeatLoops_.size() ? chillerHeatLoops_[i] : 0;
        const LoopPlant* h = heat != 0 ? loopPlantOf(primaryLoop(heat)) : nullptr;
        // One recovering or heating for the first hot-water loop gives it its
        // heat: the central plant takes it ahead of its boilers.
        if (!h && heat != 0 && c.drive != ChillerDrive::hotWaterAbsorption &&
            (firstHotWaterLoop(heat) || recoveryLoop(heat))) {
            heatsFirst[k] = true;
            // Through the HTREC loop's water, on its pump.
            if (recoveryLoop(heat))
                onRecoveryLoop[k] = true;
            continue;
        }
        // An absorber on the first hot-water loop takes its heat from the
        // central plant's boilers, with the central plant's own absorbers; so
        // does one on the HTREC loop, whose make-up is the first loop's (the
        // first loops' absorbers naming it are heated so too).
        if (!h && heat != 0 && c.drive == ChillerDrive::hotWaterAbsorption &&
            (firstHotWaterLoop(heat) || recoveryLoop(heat))) {
            absorbsFirst[k] = c.name;
            continue;
        }
        if (!h || h->chilled) {
            problem("ERROR: CHILLER " + c.name + ": on the further chilled-water loop " + l->loop +
                ", a chiller that recovers heat, heats or takes the boilers' heat needs a further HW loop of its own "
                "(its HW-LOOP, or the HW loop it serves as PRIMARY-LOOP); this engine does not couple a further "
                "loop's plant to the first loops' (name the first chilled-water loop, or a further HW loop; one "
                "that recovers heat, heats or absorbs may name the first HW loop or the HTREC loop).");
            continue;
        }
        const int j = int(h - loopPlants_.data());
        const bool taken = std::ranges::any_of(pairOf, [&](int o) { return o == j; }) && pairOf[k] != j;
        if ((pairOf[k] >= 0 && pairOf[k] != j) || taken) {
            problem("ERROR: CHILLER " + c.name + ": its heat loop " + h->loop +
                " pairs a further chilled-water and a further hot-water loop that another pair already uses; this "
                "engine runs one further chilled-water loop with one further hot-water loop.");
            continue;
        }
        pairOf[k] = j;
        paired[std::size_t(j)] = true;
        // Heated by the further HW loop's boilers, beside any of the loop's
        // absorbers the first HW loop heats.
        if (c.drive == ChillerDrive::hotWaterAbsorption)
            plant.chillers[i].heatedByOwnBoilers = true;
    }
    std::vector<double> loadOf(loopPlants_.size(), 0.0); // W, each loop's coils and process peak
    std::vector<double> towerEirOf(loopPlants_.size(), towerEir_);
    std::vector<std::vector<double>> towerEirsOf(loopPlants_.size());
    // The condenser loops the central plant's own chillers name.
    std::vector<int> centralCondensers;
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size(); ++i)
        if (!loopPlantOf(primaryLoop(chillerLoops_[i])) && i < chillerCondenserLoops_.size())
            centralCondensers.push_back(chillerCondenserLoops_[i]);
    moveMachines(plant.chillers, chillerLoops_, &CentralPlant::chillers, true);
    moveMachines(plant.boilers, boilerLoops_, &CentralPlant::boilers, false);
    const std::vector<HotPlaces> hot = hotPlaces();
    std::vector<bool> economiserTaken(economisers_.size(), false);
    for (std::size_t k = 0; k < loopPlants_.size(); ++k) {
        LoopPlant& l = loopPlants_[k];
        const std::string user = "CIRCULATION-LOOP " + l.loop;
        // The water economisers naming a further loop are that loop's plant's,
        // piped in parallel on its chilled water (its chillers' condenser
        // water cooling them); the others stay the central plant's.
        if (l.chilled)
            for (std::size_t e = 0; e < economiserLoops_.size() && e < economisers_.size(); ++e) {
                const int o = economiserLoops_[e];
                if (o == 0 || primaryLoop(o) != loopPlantOrdinals_[k])
                    continue;
                if (l.plant.economiser.name.empty())
                    l.plant.economiser = economisers_[e];
                else
                    pipeInParallel(l.plant.economiser, economisers_[e]);
                economiserTaken[e] = true;
            }
        // A hot-water loop's coils each by its own loop (hotCoilsOn); a
        // chilled-water loop's by the system's loop.
        double coils = l.chilled ? 0.0 : hotCoilsOn(k, hot);
        for (const SystemLoops& sys : systemLoops_) {
            if (!l.chilled)
                break;
            // The system's own loop when it names one, else its zones'.
            const std::vector<int>& all = sys.chilled;
            const auto zonesStart = all.begin() + std::ptrdiff_t(std::min<std::size_t>(1, all.size()));
            std::vector<int> named(all.begin(), zonesStart);
            const bool byZone = std::ranges::all_of(named, [](int o) { return o == 0; });
            if (byZone)
                named.assign(zonesStart, all.end());
            bool ours = false, others = false;
            for (int o : named) {
                if (o == 0)
                    continue;
                const int primary = primaryLoop(o);
                (primary == loopPlantOrdinals_[k] ? ours : others) = true;
            }
            if (!ours)
                continue;
            if (others) {
                // A zonal system whose zones name the loops: each zone's unit on
                // its own zone's loop.
                if (!byZone || sys.zonal < 0 || std::size_t(sys.zonal) >= out_.model.zonal.size()) {
                    problem("ERROR: SYSTEM " + sys.name + ": its CHW-LOOP values name " + l.loop +
                        " and another loop of its kind; this engine serves a system's chilled water from one loop "
                        "unless the system is a zonal one whose zones name the loops, or an air handler whose zones "
                        "name the hot-water loops of their boxes (an air handler's own coils are the system's).");
                    continue;
                }
                // Each zone's coils are as much of the system's as its share
                // of the coils read zone by zone (the rest is the system's own).
                const std::vector<double>& unitCoils = sys.unitChilledCoils;
                const double unitsCoils = std::accumulate(unitCoils.begin(), unitCoils.end(), 0.0);
                for (std::size_t p = 0; p < named.size() && p < unitCoils.size(); ++p)
                    if (named[p] != 0 && primaryLoop(named[p]) == loopPlantOrdinals_[k]) {
                        l.units.push_back({sys.name, p});
                        if (unitsCoils > 0)
                            coils += unitCoils[p] / unitsCoils * sys.chilledCoils;
                    }
                out_.model.zonal[std::size_t(sys.zonal)].unitWater = true;
                continue;
            }
            l.systems.push_back(sys.name);
            coils += sys.chilledCoils;
        }
        (l.chilled ? chilledWaterCoils_ : hotWaterCoils_) -= coils;
        const LoopOperation& operation = l.chilled ? l.plant.chilledWaterOperation : l.plant.hotWaterOperation;
        const double process = operation.process.empty() ? 0.0 : *std::ranges::max_element(operation.process);
        loadOf[k] = coils + process;
        // A hot loop run with a chilled one may be heated by its chillers alone.
        if ((coils > 0 || process > 0) && (l.chilled ? l.plant.chillers.empty() : l.plant.boilers.empty()) &&
            !(l.chilled ? l.plant.purchasedCooling : l.plant.purchasedHeating) && !paired[k]) {
            problem("ERROR: " + user + ": its " + (l.chilled ? "chilled" : "hot") + "-water load has no " +
                (l.chilled ? "CHILLER whose CHW-LOOP" : "BOILER whose HW-LOOP") + " names it.");
            continue;
        }
        std::vector<double> loopTowerEirs;
        if (l.chilled && !l.plant.chillers.empty()) {
            // The heat-rejection units on its chillers' own condenser loop when
            // that is a further one the central plant's chillers do not name;
            // else a copy of the first unit, sized to them.
            const int cw = condenserOf[k];
            if (cw != 0 && condenserPumps_.contains(cw) &&
                std::ranges::find(centralCondensers, cw) == centralCondensers.end())
                loopTowerEirs = takeHeatRejection(cw, l.plant);
            if (!loopTowerEirs.empty()) {
                towerEirOf[k] = loopTowerEirs.front();
                towerEirsOf[k] = loopTowerEirs;
                // Its CW loop's process loads go to its units, sized for them.
                if (const auto p = furtherCondenserProcess_.find(cw); p != furtherCondenserProcess_.end()) {
                    if (!p->second.empty())
                        l.plant.otherCondenserDesign += *std::ranges::max_element(p->second);
                    l.plant.otherCondenserHeat = std::move(p->second);
                    furtherCondenserProcess_.erase(p);
                }
            } else {
                l.plant.tower = plant.tower;
                l.plant.tower.name = l.loop + " heat rejection";
                l.plant.tower.designHeat = 0;
                l.plant.moreTowers.clear();
            }
            // Its chillers' own CW loop's pump when they name a further one, else
            // a copy of the first condenser loop's, sized to them.
            if (const auto own = condenserPumps_.find(condenserOf[k]);
                own != condenserPumps_.end() && !own->second.name.empty()) {
                l.plant.condenserPump = own->second;
            } else {
                l.plant.condenserPump = plant.condenserPump;
                l.plant.condenserPump.name = l.loop + " condenser-water pump";
                l.plant.condenserPump.designFlow = 0;
            }
            // The hours of its chillers' own CW loop when that is a further one
            // (none given: on demand), else the first's.
            if (condenserPumps_.contains(condenserOf[k])) {
                const auto hours = condenserOperations_.find(condenserOf[k]);
                l.plant.condenserWaterOperation = hours != condenserOperations_.end() ? hours->second : LoopOperation{};
            } else
                l.plant.condenserWaterOperation = plant.condenserWaterOperation;
            // A ground field on the first condenser water: its chillers
            // reject to that field with the central plant's (the run settles
            // the two plants' years on it).
            if (plant.groundLoop.present() && loopTowerEirs.empty())
                l.rejectsToFirstField = true;
        }
    }
    // The central plant keeps the economisers no further loop took, piped
    // as they were read.
    if (std::ranges::any_of(economiserTaken, [](bool t) { return t; })) {
        plant.economiser = WaterEconomiser{};
        for (std::size_t e = 0; e < economisers_.size(); ++e)
            if (!economiserTaken[e]) {
                if (plant.economiser.name.empty())
                    plant.economiser = economisers_[e];
                else
                    pipeInParallel(plant.economiser, economisers_[e]);
            }
    }
    // A loop heating the first hot-water loop and also paired with a
    // further one would give its heat to two loops.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k)
        if (heatsFirst[k] && pairOf[k] >= 0)
            problem("ERROR: CIRCULATION-LOOP " + loopPlants_[k].loop +
                ": its chillers recover heat or heat for both the first HW loop and the further HW loop " +
                loopPlants_[std::size_t(pairOf[k])].loop + "; this engine gives a loop's chillers' heat to one loop.");
        else if (heatsFirst[k]) {
            lendFirstHotSide(loopPlants_[k], plant);
            if (!onRecoveryLoop[k])
                continue;
            // The HTREC loop's pump carries this plant's recovered heat: with
            // this plant's chillers alone on it, it is this plant's (sized to
            // them, its secondary's head in series); with the first loops' or
            // another further loop's chillers on it too, it stays the central
            // plant's, which runs last and carries every plant's share.
            if (centralOnRecoveryLoop || std::ranges::count(onRecoveryLoop, true) > 1) {
                loopPlants_[k].sharesRecoveryLoop = true;
                continue;
            }
            if (plant.heatRecoveryPump.name.empty())
                continue;
            Pump& pump = loopPlants_[k].plant.heatRecoveryPump;
            pump = plant.heatRecoveryPump;
            if (pump.head > 0)
                pump.head += recoverySecondaryHead_;
            plant.heatRecoveryPump = Pump{};
        }
    // A loop's absorbers on the first HW loop (or the HTREC loop) are heated
    // by the first HW loop's boilers, those on the further HW loop it runs
    // with by that loop's (heatedByOwnBoilers), hour by hour.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k) {
        if (absorbsFirst[k].empty())
            continue;
        if (plant.boilers.empty())
            problem("ERROR: CHILLER " + absorbsFirst[k] +
                " is an absorption chiller on the hot-water loop's heat, but there is no BOILER to give it.");
        else
            loopPlants_[k].plant.absorbersHeatedElsewhere = true;
    }
    // Each pair as one plant: the hot loop's side joins the chilled loop's.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k)
        if (pairOf[k] >= 0)
            joinHotLoop(loopPlants_[k], std::move(loopPlants_[std::size_t(pairOf[k])]));
    // The absorbers a pair's own hot loop heats need that loop's boilers.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k)
        if (pairOf[k] >= 0 && loopPlants_[k].plant.boilers.empty())
            for (const Chiller& c : loopPlants_[k].plant.chillers)
                if (c.drive == ChillerDrive::hotWaterAbsorption && !heatedElsewhere(loopPlants_[k].plant, c))
                    problem("ERROR: CHILLER " + c.name + " is an absorption chiller on the further HW loop " +
                        loopPlants_[k].hotLoop + "'s heat, but that loop has no BOILER to give it.");
    for (std::size_t k = 0; k < loopPlants_.size(); ++k) {
        if (paired[k])
            continue;
        LoopPlant& l = loopPlants_[k];
        // PIPE-LOSS-FRAC is the plant's: every loop's pipes lose that share of its coils' load.
        l.plant.pipeLossFraction = plant.pipeLossFraction;
        const double hot = l.chilled ? (pairOf[k] >= 0 ? loadOf[std::size_t(pairOf[k])] : 0.0) : loadOf[k];
        sizePlant(l.plant, l.chilled ? loadOf[k] * plantSizingRatio_ : 0.0, hot * plantSizingRatio_, towerEirOf[k]);
        for (std::size_t t = 0; t < l.plant.moreTowers.size() && t + 1 < towerEirsOf[k].size(); ++t)
            l.plant.moreTowers[t].fanPower = towerEirsOf[k][t + 1] * l.plant.moreTowers[t].designHeat;
        // On the first condenser water's field: the first condenser loop's
        // pump and field carry its chillers' heat, sized for it.
        if (l.rejectsToFirstField) {
            for (const Chiller& c : l.plant.chillers)
                plant.otherCondenserDesign += c.chills ? designCondenserHeat(c) : 0.0;
            l.plant.condenserPump = Pump{};
            l.plant.tower.designHeat = 0;
            l.plant.tower.fanPower = 0;
        }
        // Its pumps sized without a name of the data take its loop's (the reports key them by name).
        const std::string& hotName = l.hotLoop.empty() ? l.loop : l.hotLoop;
        if (l.plant.chilledWaterPump.name == "chilled-water pump")
            l.plant.chilledWaterPump.name = l.loop + " chilled-water pump";
        if (l.plant.hotWaterPump.name == "hot-water pump")
            l.plant.hotWaterPump.name = hotName + " hot-water pump";
    }
    // The central boilers are sized for the further absorbers they heat, the
    // central heat-recovery loop's pump for the further chillers sharing it.
    for (const LoopPlant& l : loopPlants_) {
        for (const Chiller& c : l.plant.chillers)
            if (heatedElsewhere(l.plant, c))
                plant.otherAbsorberDesign += c.referenceCapacity * c.heatInputRatio;
        if (l.sharesRecoveryLoop)
            for (const Chiller& c : l.plant.chillers)
                if (c.recovery != HeatRecovery::none)
                    plant.otherRecoveryDesign += designCondenserHeat(c);
    }
    // The hot loops run with a chilled one are its plant's.
    for (std::size_t k = loopPlants_.size(); k-- > 0;)
        if (paired[k]) {
            loopPlants_.erase(loopPlants_.begin() + std::ptrdiff_t(k));
            loopPlantOrdinals_.erase(loopPlantOrdinals_.begin() + std::ptrdiff_t(k));
        }
    out_.model.loopPlants = loopPlants_;
    storesAndControlToLoops();
}

// A store on a loop whose machines serve no coil (each sized to nothing):
// none of them can charge it and no load asks it, so it stays idle. A cold
// store's chillers; a hot store's boilers, on a plant with no chiller to
// recover heat from.
void HvacTranslator::idleStores()
{
    const auto idle = [&](const CentralPlant& p, const std::string& loop) {
        const bool cold =
            std::ranges::any_of(p.chillers, [](const Chiller& c) { return c.chills && c.referenceCapacity <= 0; }) &&
            std::ranges::none_of(p.chillers, [](const Chiller& c) { return c.chills && c.referenceCapacity > 0; });
        const bool hot = p.chillers.empty() && !p.boilers.empty() &&
            std::ranges::all_of(p.boilers, [](const Boiler& b) { return b.capacity <= 0; });
        const std::string where = loop.empty() ? std::string("its loop") : "loop " + loop;
        for (const ThermalStorage& t : p.stores)
            if (t.cold() ? cold : hot)
                out_.notes.push_back("THERMAL-STORAGE " + t.name + ": the " + (t.cold() ? "chillers" : "boilers") +
                    " of " + where + " serve no coil and are sized to nothing: it stays idle.");
    };
    idle(out_.model.plant, "");
    for (const LoopPlant& l : out_.model.loopPlants)
        idle(l.plant, l.loop);
}

void HvacTranslator::storesAndControlToLoops()
{
    CentralPlant& plant = out_.model.plant;
    std::vector<LoopPlant>& loopPlants = out_.model.loopPlants;
    if (loopPlants.empty())
        return;
    // The loop plant a loop ordinal belongs to (its own, or the one its hot side joined).
    const auto plantOf = [&](int ordinal) -> LoopPlant* {
        const int primary = primaryLoop(ordinal);
        if (primary == 0)
            return nullptr;
        const auto& ps = file_.plant.sections;
        const std::string loopName = name(records(ps[1])[std::size_t(primary - 1)]);
        for (LoopPlant& l : loopPlants)
            if (l.loop == loopName || l.hotLoop == loopName)
                return &l;
        return nullptr;
    };
    const auto& ps = file_.plant.sections;
    enum { kStorage = 8 };
    if (!plant.stores.empty() && ps.size() > std::size_t(kStorage)) {
        namespace S = P::THERMAL_STORAGE;
        for (const WordView& v : records(ps[kStorage])) {
            const std::string store = name(v);
            // The loops it names, each on the first loops' plant or a
            // further one's: on several plants, placeStore says which holds it.
            std::vector<StoreLoop> loops;
            bool further = false;
            for (const auto& [at, keyword] : {std::pair{S::CHRG_LOOP, StoreLoop::Keyword::charge},
                     std::pair{S::DCHRG_LOOP, StoreLoop::Keyword::discharge},
                     std::pair{S::FREEZE_LOOP, StoreLoop::Keyword::freeze}}) {
                const int o = code(v, kPlantValue, at);
                if (o == 0)
                    continue;
                StoreLoop l;
                l.keyword = keyword;
                if (const int primary = primaryLoop(o); primary != 0) {
                    const WordView loop = records(ps[1])[std::size_t(primary - 1)];
                    const int type = code(loop, kPlantValue, P::CIRCULATION_LOOP::TYPE);
                    l.loop = name(loop);
                    l.chilled = chilledLoopType(type);
                    l.hot = hotLoopType(type);
                }
                if (const LoopPlant* on = plantOf(o)) {
                    l.plant = int(on - loopPlants.data());
                    further = true;
                }
                loops.push_back(std::move(l));
            }
            const auto it =
                std::ranges::find_if(plant.stores, [&](const ThermalStorage& t) { return t.name == store; });
            if (!further || it == plant.stores.end())
                continue;
            StorePlacement placed = placeStore(*it, loops, loopPlants);
            out_.notes.insert(out_.notes.end(), placed.notes.begin(), placed.notes.end());
            if (!placed.problem.empty()) {
                problem(placed.problem);
                continue;
            }
            // Kept by the first loops' plant in its place; else moved.
            if (placed.copies.size() == 1 && placed.copies.front().plant < 0) {
                *it = std::move(placed.copies.front().store);
                continue;
            }
            plant.stores.erase(it);
            for (StorePlacement::Copy& c : placed.copies)
                (c.plant < 0 ? plant : loopPlants[std::size_t(c.plant)].plant).stores.push_back(std::move(c.store));
        }
    }
    // The chillers' EQUIP-CTRL goes with the chillers it names (by record
    // place). One naming the chillers of several loops' plants is split: each
    // plant stages its own chillers in the control's order on its own load
    // (stagingPart), in the control's hours. The dictionary ties an EQUIP-CTRL
    // to no loop, and a loop's load can only be met by that loop's chillers.
    if (plant.chillerControl.given()) {
        const auto recordIn = [&](const CentralPlant& p, std::size_t record) {
            const std::string& n = record < chillerRecordNames_.size() ? chillerRecordNames_[record] : "";
            return !n.empty() && std::ranges::any_of(p.chillers, [&](const Chiller& c) { return c.name == n; });
        };
        const auto onLoops = [&](std::size_t record) {
            return std::ranges::any_of(loopPlants, [&](const LoopPlant& l) { return recordIn(l.plant, record); });
        };
        const EquipmentControl staging = std::move(plant.chillerControl);
        // The central plant keeps the records of no further loop (its chillers,
        // and an economiser named there, which its listing names).
        plant.chillerControl = stagingPart(staging, [&](std::size_t record) { return !onLoops(record); });
        for (LoopPlant& l : loopPlants) {
            EquipmentControl part = stagingPart(staging, [&](std::size_t record) { return recordIn(l.plant, record); });
            if (!part.given())
                continue;
            // Its machines are its plant's chillers in their order there.
            for (LoadRange& range : part.ranges) {
                std::vector<std::size_t> machines;
                for (std::size_t record : range.machines) {
                    const std::string& n = chillerRecordNames_[record];
                    const auto it =
                        std::ranges::find_if(l.plant.chillers, [&](const Chiller& c) { return c.name == n; });
                    machines.push_back(std::size_t(it - l.plant.chillers.begin()));
                }
                range.machines = std::move(machines);
            }
            l.plant.chillerControl = std::move(part);
        }
    }
}

std::vector<double> HvacTranslator::takeHeatRejection(int cw, CentralPlant& to)
{
    CentralPlant& plant = out_.model.plant;
    std::vector<CoolingTower> units, kept, taken;
    std::vector<double> eirs, keptEirs, takenEirs;
    if (!plant.tower.name.empty()) {
        units.push_back(plant.tower);
        eirs.push_back(towerEir_);
    }
    for (std::size_t k = 0; k < plant.moreTowers.size(); ++k) {
        units.push_back(plant.moreTowers[k]);
        eirs.push_back(k < moreTowerEirs_.size() ? moreTowerEirs_[k] : towerEir_);
    }
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto loop = unitCondenserLoops_.find(units[k].name);
        const bool ours = loop != unitCondenserLoops_.end() && loop->second == cw;
        (ours ? taken : kept).push_back(units[k]);
        (ours ? takenEirs : keptEirs).push_back(eirs[k]);
    }
    if (taken.empty())
        return {};
    to.tower = taken.front();
    to.moreTowers.assign(taken.begin() + 1, taken.end());
    // The central plant keeps the others (none: it is given the usual unit
    // when its chillers need one).
    plant.tower = kept.empty() ? CoolingTower{} : kept.front();
    plant.moreTowers.assign(kept.begin() + std::ptrdiff_t(kept.empty() ? 0 : 1), kept.end());
    if (!keptEirs.empty())
        towerEir_ = keptEirs.front();
    moreTowerEirs_.assign(keptEirs.begin() + std::ptrdiff_t(keptEirs.empty() ? 0 : 1), keptEirs.end());
    return takenEirs;
}

void HvacTranslator::condenserProcessLeft()
{
    if (furtherCondenserProcess_.empty())
        return;
    std::vector<double>& to = out_.model.processCondenser;
    const auto peak = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::ranges::max_element(v); };
    const double before = peak(to);
    for (const auto& [ordinal, heat] : furtherCondenserProcess_) {
        to.resize(std::max(to.size(), heat.size()), 0.0);
        for (std::size_t h = 0; h < heat.size(); ++h)
            to[h] += heat[h];
    }
    furtherCondenserProcess_.clear();
    out_.model.plant.otherCondenserDesign += peak(to) - before;
}

void HvacTranslator::waterLoopCoolersApart(const std::vector<WordView>& towers)
{
    CentralPlant& plant = out_.model.plant;
    const bool any = !plant.tower.name.empty();
    // A dry cooler ahead of a unit cooling a WLHP loop (dryCoolersAhead put
    // it ahead in the order) runs ahead of the loop's cooler, at its unit's
    // ratio; further units' dry coolers are staged after it, in order.
    for (auto& [ordinal, loop] : waterLoops_) {
        CentralPlant aside;
        const std::vector<double> eirs = takeHeatRejection(ordinal, aside);
        std::vector<CoolingTower> units{aside.tower};
        units.insert(units.end(), aside.moreTowers.begin(), aside.moreTowers.end());
        for (std::size_t k = 0; k < units.size() && !units[k].name.empty(); ++k) {
            if (units[k].kind != HeatRejectionKind::dryCooler)
                continue;
            auto dry = std::make_shared<CoolingTower>(units[k]);
            const double eir = k < eirs.size() ? eirs[k] : kUsualTowerEir;
            dry->fanPower = eir * dry->designHeat; // none yet: sized later
            if (loop.dryCooler) {
                loop.moreDryCoolers.emplace_back(std::move(dry), eir);
                continue;
            }
            loop.dryCooler = std::move(dry);
            loop.dryCoolerEir = eir;
        }
    }
    // None left: the chillers get the usual unit, drawing at the usual ratio.
    if (any && plant.tower.name.empty())
        towerEir_ = kUsualTowerEir;
}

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
    SystemSizingResult& sized = unitSizing_ = SystemSizingResult{};
    sized.system = s.name;
    sized.options = sizing;
    sized.peaks = {z->peakCooling, z->peakHeating};
    sized.nonCoincidentCooling = z->peakCooling;
    sized.nonCoincidentHeating = z->peakHeating;
    const double supplyT = celsius(numberOr(v, kSystemValue, P::SYSTEM::MIN_SUPPLY_T, 55.0));
    const double heatSupplyT = celsius(numberOr(v, kSystemValue, P::SYSTEM::MAX_SUPPLY_T, 105.0));
    sized.flowGiven = true;
    if (const auto f = given(v, kSystemValue, P::SYSTEM::SUPPLY_FLOW); f && !zonal)
        s.supplyFlow = *f * kCfm;
    else if (z->assignedFlow)
        s.supplyFlow = *z->assignedFlow;
    else {
        sized.flowGiven = false;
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
    if (z->exhaustFlow > 0) // the outside air makes up the exhaust
        s.outsideAirFraction = std::max(s.outsideAirFraction, std::min(1.0, z->exhaustFlow / s.supplyFlow));
    s.heatRecovery = heatRecovery(v, nm, s.outsideAirFraction * s.supplyFlow, z->exhaustFlow);
    s.heatRecovery.setpoint = supplyT;
    const int fanControl = code(v, kSystemValue, P::SYSTEM::FAN_CONTROL);
    s.fanCycles = fanControl == C::FAN_CONTROL_CYCLING ||
        code(v, kSystemValue, P::SYSTEM::INDOOR_FAN_MODE) == C::INDOOR_FAN_MODE_INTERMITTENT;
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
    const double oa = s.outsideAirFraction * s.supplyFlow * kRhoCp;

    DxCoolingCoil& cc = s.coolingCoil;
    cc.name = nm + " cooling coil";
    sized.coolingGiven = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY).has_value();
    if (const auto q = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY))
        cc.ratedCapacity = *q * kBtuPerHour;
    else
        cc.ratedCapacity = sizing.cooling() *
            (z->peakCooling + oa * std::max(0.0, outdoor_.hottest - z->coolSet) + fanHeat) / cc.ratedShr;
    cc.ratedCapacity = std::max(cc.ratedCapacity, 1.0);
    cc.ratedAirFlow = ratedCoilFlow(cc.ratedCapacity);
    cc.ratedEir = numberOr(v, kSystemValue, P::SYSTEM::COOLING_EIR, 0.3);
    if (type == int(SystemType::FC) || type == int(SystemType::IU)) { // the chilled-water coil in the zone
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
        if (type == int(SystemType::EVAP_COOL))
            cc.ratedCapacity = 0;
        note("SYSTEM " + nm + ": the evaporative cooler's water pump draws no power in this engine.");
    }
    const auto heatingOnly = {SystemType::UVT, SystemType::UHT, SystemType::FPH, SystemType::HVSYS, SystemType::FNSYS1};
    if (std::ranges::find(heatingOnly, static_cast<SystemType>(type)) != heatingOnly.end()) {
        s.cools = false;
        cc.ratedCapacity = 0;
        if (type == int(SystemType::UHT) || type == int(SystemType::FPH))
            s.outsideAirFraction = 0; // recirculating unit heaters; panels move no air
        if (type == int(SystemType::FPH)) {
            s.hasFan = false;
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
        const double eir = numberOr(v, kSystemValue, P::SYSTEM::HEATING_EIR, 1.0 / 3.0);
        s.heatPump.ratedCop = eir > 0 ? 1.0 / eir : 3.0;
        s.heatPump.supplementaryCapacity = heating;
        if (s.waterLoop) // the loop's heat made up by the plant's hot water, at most the compressor's
            hotWaterCoils_ += s.heatPump.ratedCapacity;
    } else if (source == C::HEAT_SOURCE_ELECTRIC || source == C::HEAT_SOURCE_FURNACE ||
        source == C::HEAT_SOURCE_HOT_WATER) {
        s.heatingCoil = heatingCoil(source, nm + " heating coil", heating, v);
    } else if (source == C::HEAT_SOURCE_NONE) {
        s.heatingCoil = heatingCoil(C::HEAT_SOURCE_ELECTRIC, nm + " (no heating)", 0.0, v);
        if (s.baseboard.heater.capacity <= 0)
            note("SYSTEM " + nm + ": HEAT-SOURCE NONE: its zone's heating is left unmet.");
    } else {
        problem("ERROR: SYSTEM " + nm + ": HEAT-SOURCE code " + std::to_string(source) +
            " is not one a packaged unit has (ELECTRIC, FURNACE, HOT-WATER, HEAT-PUMP, GAS-HEAT-PUMP, STEAM, DHW-LOOP "
            "or NONE).");
    }
    unitCurves(v, nm, cc.ratedCapacity > 0 && s.chilledWaterCapacity <= 0 ? &cc : nullptr,
        s.heatPumpHeating ? &s.heatPump : nullptr);
    if (s.minimumFlowFraction < 1 && !s.hasFan)
        problem("ERROR: SYSTEM " + nm + " of TYPE " + systemTypeName(type) +
            ": FAN-CONTROL varies a fan's air, and this system's units have no fan (give CONSTANT-VOLUME or leave "
            "it out).");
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

void HvacTranslator::variableAir(const WordView& v, const std::string& nm, int type, HvacSystem& s,
    std::optional<double> zoneMinimum, double coolingSupply, double heatingSupply)
{
    const std::string user = "SYSTEM " + nm + " of TYPE " + systemTypeName(type);
    fanByControl(v, nm, s.supplyFan, P::SYSTEM::FAN_CONTROL, "FAN-CONTROL", P::SYSTEM::FAN_EIR_FPLR, "FAN-EIR-FPLR",
        variableSpeedFanCurve(), true);
    // The zone's MIN-FLOW-RATIO, else the system's; a two-speed fan runs at
    // its low speed (half the design air) at least while it runs.
    double least = zoneMinimum.value_or(numberOr(v, kSystemValue, P::SYSTEM::MIN_FLOW_RATIO, 0.3));
    if (!(least > 0 && least <= 1)) {
        problem("ERROR: " + user +
            ": MIN-FLOW-RATIO must be above 0 (at most 1) on a unit whose FAN-CONTROL varies its air: it moves some "
            "air while its fan runs (a fan that stops is FAN-CONTROL CYCLING).");
        return;
    }
    if (s.supplyFan.twoSpeed)
        least = std::max(least, 0.5);
    s.minimumFlowFraction = least;
    s.supplyFan.minimumFlowFraction = least;
    s.coolingSupplyTemperature = coolingSupply;
    s.heatingSupplyTemperature = heatingSupply;
    s.outsideAirOfHourlyFlow = code(v, kSystemValue, P::SYSTEM::MIN_OA_METHOD) == C::MIN_OA_METHOD_FRAC_OF_HOURLY_FLOW;
}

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
    c.nightCycle = code(v, kSystemValue, P::SYSTEM::NIGHT_CYCLE_CTRL) != C::NIGHT_CYCLE_CTRL_STAY_OFF;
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
    const double multiplier = sp.multiplier > 0 ? sp.multiplier : 1.0;
    bool bad = false;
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
    const bool read = ventSystem_ == nm; // a zonal system's next unit: its schedules as read for the first
    ventSystem_ = nm;
    if (read) {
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
    ventSchedules_.reset();
    VentSchedules sch;
    if (auto y = yearOf(P::SYSTEM::NATURAL_VENT_SCH, "NATURAL-VENT-SCH",
            {C::SCHEDULE_TYPE_ON_OFF, C::SCHEDULE_TYPE_ON_OFF_FLAG, C::SCHEDULE_TYPE_FLAG, C::SCHEDULE_TYPE_FRACTION,
                C::SCHEDULE_TYPE_MULTIPLIER},
            "ON/OFF, ON/OFF/FLAG, FLAG, FRACTION or MULTIPLIER")) {
        sch.available.resize(hours);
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
    if (!sch.available.empty() || !sch.openAbove.empty() || !sch.openFraction.empty())
        ventSchedules_ = n.schedules = std::make_shared<const VentSchedules>(std::move(sch));
    n.method = method == C::VENT_METHOD_AIR_CHANGE ? NaturalVentilation::Method::airChange
                                                   : NaturalVentilation::Method::shermanGrimsrud;
    return n;
}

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
    const bool constantVolume =
        type == int(SystemType::SZRH) || type == int(SystemType::RHFS) || type == int(SystemType::SZCI) || decks;
    if (decks)
        s.hotDeckTemperature = celsius(numberOr(v, kSystemValue, P::SYSTEM::HEAT_SET_T, 95.0));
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
    double totalFlow = 0, minFlow = 0, peakCooling = 0, peakHeating = 0, coolSet = 24.0, heatSet = 21.0;
    double exhaustFlow = 0;
    const SizingOptions sizing = sizingOptions(v);
    std::vector<std::size_t> spaces;
    std::vector<ZoneSizing> served; // with demand-controlled ventilation
    for (std::size_t zi : zones) {
        const double hotBefore = hotWaterCoils_;
        const auto z = zone(zi, nm, v);
        if (!z) {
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
        double sized = z->peakCooling / (kRhoCp * dt);
        if (decks) // the hot deck alone carries the peak heating
            sized = std::max(sized, z->peakHeating / (kRhoCp * std::max(5.0, s.hotDeckTemperature - z->heatSet)));
        if (changeover) // and a changeover unit's warm air
            sized = std::max(sized, z->peakHeating / (kRhoCp * std::max(5.0, s.heatingSupplyTemperature - z->heatSet)));
        box.maxFlow = z->assignedFlow.value_or(sizing.cooling() * std::max(sized, 0.01));
        box.minFlowFraction = constantVolume ? 1.0 : std::clamp(z->minFlowRatio.value_or(systemMinRatio), 0.0, 1.0);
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
            box.maxReheatRise = rise ? *rise / 1.8 : std::max(5.0, 32.2 - s.supplyTemperature);
            // The coil brings the flow that carries the zone's peak heating to that rise.
            const double lift = z->heatSet - s.supplyTemperature;
            const double flowAtPeak = box.maxReheatRise > lift
                ? std::clamp(z->peakHeating / (kRhoCp * (box.maxReheatRise - lift)), box.minFlowFraction * box.maxFlow,
                      box.maxFlow)
                : box.minFlowFraction * box.maxFlow;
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
    if (variableFan && sizing.coincident && !std::ranges::any_of(zones, [&](std::size_t zi) {
            return zi < zoneRecords_.size() && given(zoneRecords_[zi], kZoneValue, P::ZONE::ASSIGNED_FLOW);
        }))
        fanFlow = std::clamp(sizing.cooling() * peakCooling / (kRhoCp * std::max(5.0, coolSet - s.supplyTemperature)),
            std::min(totalFlow, std::max(minFlow, kEngineSizingMargin * 0.01)), totalFlow); // never none
    sized.flowGiven = false;
    if (const auto f = given(v, kSystemValue, P::SYSTEM::SUPPLY_FLOW)) {
        // The system's flow given: the boxes share it by their sized flows.
        const double scale = *f * kCfm / totalFlow;
        for (VavZone& box : s.zones)
            box.maxFlow *= scale;
        minFlow *= scale;
        totalFlow = fanFlow = *f * kCfm;
        sized.flowGiven = true;
    }
    sized.supplyFlow = fanFlow;
    const double oaFraction = std::clamp(numberOr(v, kSystemValue, P::SYSTEM::MIN_OUTSIDE_AIR, 0.15), 0.0, 1.0);
    s.minOutsideAirFlow = std::min(std::max(oaFraction * fanFlow, exhaustFlow), fanFlow); // makes up the exhaust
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
    if (const auto q = given(v, kSystemValue, P::SYSTEM::COOLING_CAPACITY))
        cooling = *q * kBtuPerHour;
    else
        cooling = sizing.cooling() * (peakCooling + oa * std::max(0.0, outdoor_.hottest - coolSet) + fanHeat) / 0.75;
    sized.coolingCapacity = cooling;
    const bool packaged = type == int(SystemType::PVAVS) || type == int(SystemType::PMZS) || changeover;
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
    const double coldestMixed =
        heatSet - (totalFlow > 0 ? s.minOutsideAirFlow / totalFlow : 0.0) * std::max(0.0, heatSet - outdoor_.coldest);
    double heating = decks || changeover ? sizing.heating() *
            std::max(kRhoCp * totalFlow * ((decks ? s.hotDeckTemperature : s.heatingSupplyTemperature) - coldestMixed),
                peakHeating)
                                         : sizing.heating() *
            std::max(0.0,
                kRhoCp *
                    (minFlow * (s.supplyTemperature - heatSet) + s.minOutsideAirFlow * (heatSet - outdoor_.coldest)));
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
        s.heatPump.ratedCapacity = packaged ? s.dxCoil.ratedCapacity : cooling;
        const double eir = numberOr(v, kSystemValue, P::SYSTEM::HEATING_EIR, 1.0 / 3.0);
        s.heatPump.ratedCop = eir > 0 ? 1.0 / eir : 3.0;
        s.heatPump.supplementaryCapacity = std::max(heating, 1.0);
    } else if (source != C::HEAT_SOURCE_NONE && source != C::HEAT_SOURCE_ELECTRIC && source != C::HEAT_SOURCE_FURNACE &&
        source != C::HEAT_SOURCE_HOT_WATER)
        problem("ERROR: SYSTEM " + nm + ": HEAT-SOURCE code " + std::to_string(source) +
            " is not one a central coil has (HOT-WATER, ELECTRIC, FURNACE, HEAT-PUMP, GAS-HEAT-PUMP, STEAM, DHW-LOOP "
            "or NONE).");
    unitCurves(v, nm, packaged ? &s.dxCoil : nullptr, s.heatPumpHeating ? &s.heatPump : nullptr);
    out_.model.vav.push_back(std::move(s));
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

// What a chiller's TYPE code makes of it: its drive, the defaults of its
// ratios of electric and heat input, and, with a heat loop named, where its
// heat is recovered and whether it pumps heat. A type not listed is an
// electric chiller recovering nothing.
struct ChillerKind
{
    ChillerDrive drive = ChillerDrive::electric;
    double eir = 0.2, hir = 0;
    HeatRecovery recovery = HeatRecovery::none;
    bool heatPump = false;
};
constexpr CodeTo<ChillerKind> kChillerKinds[] = {
    {C::CHILLER_TYPE_ABSOR_1, {ChillerDrive::hotWaterAbsorption, 0.005, 1.5, HeatRecovery::none, false}},
    {C::CHILLER_TYPE_ABSOR_2, {ChillerDrive::hotWaterAbsorption, 0.005, 0.9, HeatRecovery::none, false}},
    {C::CHILLER_TYPE_GAS_ABSOR, {ChillerDrive::directFiredAbsorption, 0.01, 1.0, HeatRecovery::none, false}},
    {C::CHILLER_TYPE_ENGINE, {ChillerDrive::engine, 0.01, 0.9, HeatRecovery::engine, false}},
    {C::CHILLER_TYPE_ELEC_HTREC, {ChillerDrive::electric, 0.2, 0, HeatRecovery::condenser, false}},
    {C::CHILLER_TYPE_HEAT_PUMP, {ChillerDrive::electric, 0.2, 0, HeatRecovery::condenser, true}},
    {C::CHILLER_TYPE_LOOP_TO_LOOP_HP, {ChillerDrive::electric, 0.2, 0, HeatRecovery::condenser, true}},
};
ChillerKind chillerKind(int type) { return lookupCode(kChillerKinds, type).value_or(ChillerKind{}); }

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

// A boiler's kind by its TYPE code; HW-BOILER, the type not listed, is the
// boiler's default kind.
constexpr CodeTo<BoilerKind> kBoilerKinds[] = {
    {C::BOILER_TYPE_HW_BOILER_W_DRAFT, BoilerKind::hotWaterForcedDraft},
    {C::BOILER_TYPE_ELEC_HW_BOILER, BoilerKind::electricHotWater},
    {C::BOILER_TYPE_STM_BOILER, BoilerKind::steam},
    {C::BOILER_TYPE_STM_BOILER_W_DRAFT, BoilerKind::steamForcedDraft},
    {C::BOILER_TYPE_ELEC_STM_BOILER, BoilerKind::electricSteam},
};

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

// A heat-rejection unit's kind by its TYPE code and its fans' control by
// its CAPACITY-CTRL code; a code not listed is an open tower, one-speed fan.
constexpr CodeTo<HeatRejectionKind> kHeatRejectionKinds[] = {
    {C::HEAT_REJECTION_TYPE_OPEN_TWR_AND_HX, HeatRejectionKind::openTowerWithExchanger},
    {C::HEAT_REJECTION_TYPE_FLUID_COOLER, HeatRejectionKind::fluidCooler},
    {C::HEAT_REJECTION_TYPE_DRYCOOLER, HeatRejectionKind::dryCooler},
};
constexpr CodeTo<TowerControl> kTowerControls[] = {
    {C::CAPACITY_CTRL_FLUID_BYPASS, TowerControl::fluidBypass},
    {C::CAPACITY_CTRL_TWO_SPEED_FAN, TowerControl::twoSpeedFan},
    {C::CAPACITY_CTRL_VARIABLE_SPEED_FAN, TowerControl::variableSpeedFan},
    {C::CAPACITY_CTRL_DISCHARGE_DAMPER, TowerControl::dischargeDamper},
};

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

} // namespace

namespace {

// A pump's control by its CAP-CTRL code (0: left out, the default).
constexpr CodeTo<PumpControl> kPumpControls[] = {
    {0, PumpControl::oneSpeed},
    {C::PUMP_CAP_CTRL_ONE_SPEED_PUMP, PumpControl::oneSpeed},
    {C::PUMP_CAP_CTRL_TWO_SPEED_PUMP, PumpControl::twoSpeed},
    {C::PUMP_CAP_CTRL_VAR_SPEED_PUMP, PumpControl::variableSpeed},
};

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

// A water heater's kind by its TYPE code (0: the data leave it out, the
// command's default); a code not listed fails the heater.
constexpr CodeTo<WaterHeaterKind> kWaterHeaterKinds[] = {
    {0, WaterHeaterKind::gas},
    {C::DW_HEATER_TYPE_ELEC, WaterHeaterKind::electric},
    {C::DW_HEATER_TYPE_GAS, WaterHeaterKind::gas},
    {C::DW_HEATER_TYPE_HEAT_PUMP, WaterHeaterKind::heatPump},
    {C::DW_HEATER_TYPE_ELEC_STORAGE, WaterHeaterKind::electricStorage},
    {C::DW_HEATER_TYPE_GAS_STORAGE, WaterHeaterKind::gasStorage},
};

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
            pumpControlOf(p, w.pump);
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

// The meters: ELEC-METERs and FUEL-METERs with their own loads under
// MASTER-METERS (each fuel's master; a meter without a parent is on it).
// The data keep each meter's parent (its ordinal among the meters of its
// command; 0 none) and multiplier.
// A METER-CONTROL's MAX-DEMAND becomes the plant's demand limit.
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

void HvacTranslator::toDomesticWater(HeatingCoil& c, const char* keyword)
{
    if (c.source != HeatingSource::hotWater || c.domesticWater ||
        std::ranges::find(domesticKeywords_, keyword) == domesticKeywords_.end())
        return;
    c.domesticWater = true;
    domesticCoils_ += c.capacity;
    hotWaterCoils_ -= c.capacity;
}

void HvacTranslator::coilsOnDomesticWater(const std::string& system)
{
    // The system just read is the last of its kind.
    const auto unit = [&](HvacSystem& u) {
        toDomesticWater(u.heatingCoil, "HEAT-SOURCE");
        toDomesticWater(u.baseboard.heater, "BASEBOARD-SOURCE");
    };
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
    out_.model.domesticHeatedSystems.push_back(system);
}

StdHvac HvacTranslator::run()
{
    for (std::string& l : unsupportedSystemLines(file_))
        problem(std::move(l));
    zoneRecords_ = zoneRecords(file_);
    refrigeration_ = refrigerationFromStd(file_, loads_, weather_,
        [&](int zone) { return zone > 0 ? zoneSpaceOrdinal(file_, std::size_t(zone - 1), building_.spaces) : 0; });
    const auto systems = systemRecords(file_);
    const auto zones = systemZones(file_);
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const WordView& v = systems[k];
        const int type = v.i(stdfile::systemblock::Type);
        const std::string nm = name(v);
        systemOnPlantWater_ = systemOnDomesticWater_ = false;
        domesticKeywords_.clear();
        systemWaterLoops_[nm] = code(v, kSystemValue, P::SYSTEM::CW_LOOP); // a WLHP loop for its heat pumps
        SystemLoops loopsOf{nm, {code(v, kSystemValue, P::SYSTEM::CHW_LOOP)},
            {code(v, kSystemValue, P::SYSTEM::HW_LOOP), code(v, kSystemValue, P::SYSTEM::ZONE_HW_LOOP)}};
        for (std::size_t zi : zones[k])
            if (zi < zoneRecords_.size()) {
                loopsOf.chilled.push_back(code(zoneRecords_[zi], kZoneValue, P::ZONE::CHW_LOOP));
                loopsOf.hot.push_back(zoneHwLoop(zoneRecords_[zi]));
                loopsOf.zones.push_back(zi);
                loopsOf.zoneBaseboardLoops.push_back(code(zoneRecords_[zi], kZoneValue, P::ZONE::BBRD_LOOP));
            }
        loopsOf.preheatLoop = code(v, kSystemValue, P::SYSTEM::PHW_LOOP);
        loopsOf.baseboardLoop = code(v, kSystemValue, P::SYSTEM::BBRD_LOOP);
        const double chilledBefore = chilledWaterCoils_, hotBefore = hotWaterCoils_;
        const std::size_t zonalBefore = out_.model.zonal.size(), vavBefore = out_.model.vav.size();
        const std::size_t singleBefore = out_.model.singleZone.size();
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
        for (std::size_t zi : loopsOf.zones) {
            const auto b = zoneBaseboardWater_.find(zi);
            const bool domestic = std::ranges::find(domesticKeywords_, "BASEBOARD-SOURCE") != domesticKeywords_.end();
            loopsOf.zoneBaseboards.push_back(b != zoneBaseboardWater_.end() && !domestic ? b->second : 0.0);
        }
        loopsOf.chilledCoils = chilledWaterCoils_ - chilledBefore;
        loopsOf.hotCoils = hotWaterCoils_ - hotBefore;
        // A zonal system's units on their own coils (a water-loop heat
        // pump's also with its share of its loop's make-up).
        if (out_.model.singleZone.size() > singleBefore)
            loopsOf.single = int(singleBefore);
        if (out_.model.zonal.size() > zonalBefore) {
            loopsOf.zonal = int(zonalBefore);
            loopsOf.unitChilledCoils = std::move(unitChilledCoils_);
            loopsOf.unitHotCoils = std::move(unitHotCoils_);
        } else if (out_.model.vav.size() > vavBefore && vavBoxes_.size() == unitHotCoils_.size()) {
            loopsOf.vav = int(vavBefore);
            loopsOf.unitHotCoils = std::move(unitHotCoils_);
            loopsOf.vavBoxes = std::move(vavBoxes_);
        }
        const bool preheats = preheatCoils(loopsOf);
        // The hot-water frost preheats' design heat sizes the plant's hot
        // water (the first loop's boilers, unless a further loop takes them).
        hotWaterCoils_ += loopsOf.frostPreheatDesign;
        if (loopsOf.preheatLoop != 0) {
            const auto loops = records(file_.plant.sections[1]);
            const int o = loopsOf.preheatLoop;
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
        systemLoops_.push_back(std::move(loopsOf));
    }
    plant();
    secondaryChilledWater();
    secondaryHotWater();
    for (ZonalSystem& z : out_.model.zonal) {
        z.loopCoolerEir = towerEir_; // the heat pumps' fluid cooler draws as the tower's fan
        unitsOnZonesWaterLoops(z);
        // The loop's pump: the units' rejected heat at 5.6 K (10 F) against 60 ft of water.
        Pump loop;
        loop.name = z.name + " loop pump";
        loop.head = 60.0 * kFoot;
        for (std::size_t i = 0; i < z.units.size(); ++i)
            if (z.units[i].waterLoop && (i >= z.unitLoopPart.size() || z.unitLoopPart[i] == 0))
                loop.designFlow += z.units[i].coolingCoil.ratedCapacity * (1.0 + z.units[i].coolingCoil.ratedEir) /
                    (kWaterRhoCp * 5.56);
        // Its WLHP loop's hours, pump of the data (head and motor) and band.
        if (std::ranges::any_of(z.units, [](const HvacSystem& u) { return u.waterLoop; }))
            waterLoopOfSystem(z, loop);
        z.loopPumpPower = loop.designFlow > 0 ? loop.designPower() : 0.0;
        if (loop.designFlow > 0) {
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
                pump.head = w.pump->head > 0 ? w.pump->head : pump.head;
                pump.motorEfficiency = w.pump->motorEfficiency;
            }
        }
        double peak = 0;
        for (double q : heat)
            peak = std::max(peak, std::abs(q));
        pump.designFlow = peak / (kWaterRhoCp * 5.56);
        plain.pumpPower = pump.designFlow > 0 ? pump.designPower() : 0.0;
        plain.heat = std::move(heat);
    }
    checkWaterLoopDesuperheaters(out_.model, out_.problems);
    purchasedLoops();
    splitLoopPlants();
    condenserProcessLeft();
    // The machines are sized on the coils and the loops' process loads at their peaks.
    sizePlant(out_.model.plant, (chilledWaterCoils_ + chilledProcessPeak_) * plantSizingRatio_,
        (hotWaterCoils_ + hotProcessPeak_) * plantSizingRatio_, towerEir_);
    if (out_.model.plant.heatRecoveryPump.head > 0) // a SECONDARY heat-recovery loop's pump in series
        out_.model.plant.heatRecoveryPump.head += recoverySecondaryHead_;
    for (std::size_t k = 0; k < out_.model.plant.moreTowers.size() && k < moreTowerEirs_.size(); ++k)
        out_.model.plant.moreTowers[k].fanPower = moreTowerEirs_[k] * out_.model.plant.moreTowers[k].designHeat;
    idleStores();
    equipmentControlToPlant();
    if (chilledWaterCoils_ > 0 && out_.model.plant.chillers.empty() && !out_.model.plant.economiser.present() &&
        !out_.model.plant.purchasedCooling)
        problem("ERROR: the chilled-water coils of the systems have no CHILLER to serve them.");
    if (!steamUsers_.empty() && !out_.model.plant.purchasedHeating &&
        std::ranges::none_of(out_.model.plant.boilers, [](const Boiler& b) { return b.steam(); }))
        problem("ERROR: PLANT: the steam that " + steamUsers_.front() +
            " needs a steam BOILER (STM-BOILER, STM-BOILER-W/DRAFT, ELEC-STM-BOILER).");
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
    out_.plantMeters = plantMetersFromStd(file_, out_.model, out_.meterTree.master[0], out_.problems);
    out_.model.plant.electricEach = out_.plantMeters.central();
    for (std::size_t k = 0; k < out_.model.loopPlants.size() && k < out_.plantMeters.loops.size(); ++k)
        out_.model.loopPlants[k].plant.electricEach = out_.plantMeters.loops[k].any();
    if (limitMeter_ != 0)
        demandLimitOnSubMeter(out_.model, out_.meterTree, out_.plantMeters, limitMeter_, limitUser_,
            runDayKinds(building_), out_.problems, out_.notes);
    if (!meterLimits_.empty())
        demandLimitsOnMeters(out_.model, out_.meterTree, out_.plantMeters, std::move(meterLimits_),
            runDayKinds(building_), out_.problems, out_.notes);
    return std::move(out_);
}

std::string kwh(double wh)
{
    char b[32];
    std::snprintf(b, sizeof b, "%12.0f", wh / 1000.0);
    return b;
}

} // namespace

bool simulatedSystemType(int code) { return systemReading(code).has_value(); }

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

bool hasSimulatedSystems(const stdfile::StdFile& file)
{
    // A SUM system runs hours of its own only for its zones' windows.
    return std::ranges::any_of(systemRecords(file), [](const WordView& v) {
        return v.i(stdfile::systemblock::Type) != int(SystemType::SUM) || asksNaturalVentilation(v);
    });
}

std::vector<std::optional<ZoneSystemControl>> zoneSystemControls(const stdfile::StdFile& file)
{
    std::vector<std::optional<ZoneSystemControl>> out;
    if (!systemsPresent(file))
        return out;
    out.resize(zoneRecords(file).size());
    const auto systems = systemRecords(file);
    const auto zones = systemZones(file);
    for (std::size_t k = 0; k < systems.size() && k < zones.size(); ++k) {
        ZoneSystemControl c;
        c.system = name(systems[k]);
        c.systemType = systems[k].i(stdfile::systemblock::Type);
        c.fanSchedule = code(systems[k], kSystemValue, P::SYSTEM::FAN_SCHEDULE);
        c.nightCycle = code(systems[k], kSystemValue, P::SYSTEM::NIGHT_CYCLE_CTRL) != C::NIGHT_CYCLE_CTRL_STAY_OFF;
        for (std::size_t z : zones[k])
            if (z < out.size())
                out[z] = c;
    }
    return out;
}

int zoneSpaceOrdinal(const stdfile::StdFile& file, std::size_t zoneIndex, const std::vector<Space>& spaces)
{
    // The one zone record, taken at its place: callers ask zone by zone, and
    // the list of every zone record made at each call grew with the square
    // of the building.
    if (!systemsPresent(file))
        return 0;
    const WordView& h = file.systems.header.view;
    const int count = h.i(stdfile::systemsheader::NZONE), words = h.i(stdfile::systemsheader::NCZD);
    const Section& records = file.systems.sections[stdfile::kZones];
    if (words <= 0 || count <= 0 || zoneIndex >= std::size_t(count) ||
        (zoneIndex + 1) * std::size_t(words) > records.data.size())
        return 0;
    const WordView zone(records.data.subspan(zoneIndex * std::size_t(words), std::size_t(words)));
    const WordView& lh = file.loads.header.view;
    const std::int64_t nsp = lh.i(stdfile::loadsheader::NSP);
    const int command = zone.word(stdfile::zoneblock::Space.word); // ordinal in SPACE command order
    if (command >= 1 && command <= nsp) {
        const std::int64_t word = stdfile::kLoadsHeaderFixedWords + nsp + command;
        return word <= std::int64_t(lh.words().size()) ? lh.word(int(word)) : 0;
    }
    if (command != 0)
        return 0;
    const std::string name = zone.text(stdfile::zoneblock::Name);
    for (std::size_t k = 0; k < spaces.size(); ++k)
        if (spaces[k].name == name)
            return int(k) + 1;
    return 0;
}

StdHvac hvacFromStd(
    const stdfile::StdFile& file, const Building& building, const LoadsResults& loads, const WeatherYear& weather)
{
    StdHvac hvac = HvacTranslator(file, building, loads, weather).run();
    markServedSpaces(hvac.model, loads);
    return hvac;
}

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

std::vector<StandbyGenerator> standbyGenerators(const StdHvac& hvac, const HvacRunResults& results)
{
    const MeterTree& tree = hvac.meterTree;
    const int master = tree.master[std::size_t(Fuel::electricity)];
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
    HvacRunResults results;
    Pricing pricing;
    std::vector<MeterYear> meterYears;
    try {
        results = simulateHvac(hvac.model, loads, weather, beforeDay);
        if (results.stopped || (beforeDay && beforeDay(HvacPass::utilityCosts, 0))) {
            if (stopped)
                *stopped = true;
            return {};
        }
        meterInternalGains(results.meters, loads);
        MeterTree meterTree = hvac.meterTree;
        refrigerationOnMeters(meterTree, hvac.model, results);
        fuelMachinesOnMeters(meterTree, hvac.model, results);
        plantOnMeters(meterTree, hvac.plantMeters, hvac.model, results);
        meterYears = bookMeters(
            meterTree, results.meters, runDayKinds(building), loads.runPeriods, generationOnSubMeters(hvac, results));
        if (!hvac.model.generators.empty()) // with the meters' own loads and multipliers
            results.netElectric = {results.meters.purchased(), results.meters.exported()};
        pricing = priceRates(hvac.rates, results.meters, runDayKinds(building), loads.runPeriods, meterYears,
            standbyGenerators(hvac, results));
        if (hvac.economics) {
            // The life-cycle costs need every rate's bill: with one left out
            // they are not reported (the listing names the rate).
            double bills = 0;
            for (const PricedRate& p : pricing.priced)
                bills += p.bill.total;
            if (pricing.complete && hvac.unpricedRates.empty())
                pricing.lifeCycle = lifeCycle(hvac.componentCosts, bills, LifeCycleTerms{});
            else
                pricing.listing.push_back(
                    "WARNING  the life-cycle costs are not reported: a utility rate is not priced");
        }
        KeyObjectFileWriter keys;
        double floorArea = 0;
        for (const Space& space : building.spaces)
            floorArea += space.floorArea * space.multiplier;
        addHvacResultFiles(files, base, hvac.model, results, pricing, keys, building.year, floorArea);
        files.add(base + ".NHK", keys.text());
        if (zoneHumidity)
            *zoneHumidity = std::move(results.zoneHumidityRatio);
    } catch (const std::exception& e) {
        // A model the data make that a machine refuses (a coil rated past its
        // dew point, a name the key file cannot hold): named, nothing written.
        return {std::string("ERROR: the systems cannot be simulated: ") + e.what()};
    }

    listing.reportPage("SYSTEMS AND PLANT SUMMARY", "");
    static const char* const uses[kEndUses] = {"AREA LIGHTS", "TASK LIGHTS", "MISC EQUIP", "SPACE HEAT", "SPACE COOL",
        "HEAT REJECT", "PUMPS & AUX", "VENT FANS", "REFRIG DISP", "HP SUPP", "DOMEST HOT WTR", "EXT USAGE"};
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
        const double site = (elec.annualTotal * 1000.0 + (gas.annualTotal + otherFuels) * kBtuPerHour) / 1000.0; // kWh
        std::snprintf(line, sizeof line, "SITE ENERGY INTENSITY %.1f KWH/M2 (%.1f KBTU/FT2) OVER %.1f M2", site / area,
            site / area * 3.412142 / 10.7639104, area);
        listing.line(line);
    }
    for (const MeterYear& m : meterYears) {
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
        if (p.rate->type == kElecBuybackType)
            std::snprintf(line, sizeof line, "UTILITY-RATE %s: ANNUAL BILL %.2f (A CREDIT FOR %s KWH EXPORTED)",
                p.rate->name.c_str(), p.bill.total, kwh(p.bill.use * 1000.0).c_str());
        else if (p.rate->type == kElecStandbyType) {
            // The standby demand contracted is taken as the generators' rating.
            std::snprintf(line, sizeof line, "ANNUAL BILL %.2f (STANDBY FOR %.2f KW CONTRACTED, ", p.bill.total,
                p.bill.peakDemand);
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
