// What the readers of the simulation data's SYSTEMS, ZONES, PLANT and
// ECONOMICS sections share: the words of a record's values, the records
// themselves, and the one translator whose parts (StdSystemsRead.cpp,
// StdZonesRead.cpp, StdPlantRead.cpp, StdLoopPlantsRead.cpp,
// StdEconomicsRead.cpp) read them into the engine's HVAC model; StdSystems.cpp
// runs it (StdSystems.h). Private to the engine.
#pragma once

#include "StdRecords.h"
#include "StdSystems.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <numeric>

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
#include "StdCodeTables.h"
#include "StdPlantStorage.h"
#include "StdRefrigeration.h"
#include "StdUnits.h"
#include "StdWaterLoops.h"
#include "TwoPlantTanks.h"
#include "UserCurves.h"
#include "common/Calendar.h"

namespace zefsim::engine::hvacread {

using stdfile::Section;
using stdfile::WordView;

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
inline std::optional<double> number(const WordView& v, int first, int position)
{
    const std::int32_t w = v.word(first + position);
    if (w == 0 || bdlkey::isMarkerWord(w))
        return std::nullopt;
    return double(std::bit_cast<float>(w));
}
inline double numberOr(const WordView& v, int first, int position, double fallback)
{
    return number(v, first, position).value_or(fallback);
}
// A code or a reference ordinal (0 when unset).
inline int code(const WordView& v, int first, int position)
{
    const std::int32_t w = v.word(first + position);
    return bdlkey::isMarkerWord(w) ? 0 : w;
}
// A zone's HW-LOOP (its loop's ordinal, 0 when none): the one zone value
// that stands before the block's value run.
inline int zoneHwLoop(const WordView& zone)
{
    const std::int32_t w = zone.word(stdfile::zoneblock::HwLoop.word);
    return bdlkey::isMarkerWord(w) || w < 0 ? 0 : w;
}
// A positive number given by the user, else none.
inline std::optional<double> given(const WordView& v, int first, int position)
{
    const auto x = number(v, first, position);
    if (x && *x > 0)
        return x;
    return std::nullopt;
}

namespace P = bdl::Pos;
namespace C = bdl::Code;

// Hourly outdoor extremes of the weather year.
struct Extremes
{
    double hottest = 35.0, coldest = -18.0;
    // The hottest hour's humidity ratio (kg/kg) and pressure (Pa).
    double hottestHumidity = 0.0145, hottestPressure = psychro::kStandardPressure;
};

// Whether a SYSTEM asks for natural ventilation: a VENT-METHOD other than
// NONE or any of its keywords given.
bool asksNaturalVentilation(const WordView& v);
// Whether the file holds the SYSTEMS part.
bool systemsPresent(const stdfile::StdFile& f);
// The records of a SYSTEMS section whose count and length the header gives.
std::vector<WordView> systemsRecords(
    const stdfile::StdFile& f, int section, const stdfile::Field& countField, const stdfile::Field& lengthField);
std::vector<WordView> systemRecords(const stdfile::StdFile& f);
std::vector<WordView> zoneRecords(const stdfile::StdFile& f);
// The zones of each system, in slot order, as indices into the zone records.
std::vector<std::vector<std::size_t>> systemZones(const stdfile::StdFile& f);
Extremes extremes(const WeatherYear& w);
// Sizes the plant machines left to the simulation on the coils' capacities;
// `towerEir` is the tower's fan power per unit of heat rejected.
void sizePlant(CentralPlant& plant, double chilledWaterCoils, double hotWaterCoils, double towerEir);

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

} // namespace zefsim::engine::hvacread
