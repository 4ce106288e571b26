// The reference office with an ice store on its chilled-water loop, a
// photovoltaic array on its roof, equipment control, a demand limit and
// plant parameters: read by READ_BDL, translated from the simulation data
// file and run for a year in Boston.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "Parsek32.h"
#include "RoadSupport.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/Loads.h"
#include "engine/PlantReports.h"
#include "engine/StdBuilding.h"
#include "engine/StdPlantStorage.h"
#include "engine/StdSystems.h"
#include "engine/SubMeters.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

namespace fs = std::filesystem;
using namespace talvane::road;

struct Office : OfficeInput
{
    Office() : OfficeInput("reference-storage") { }
};

// The reference office with `plant` written after its cooling tower and
// `schedules` after its own.
std::unique_ptr<Office> officeWith(const std::string& plant, const std::string& schedules = "")
{
    auto o = std::make_unique<Office>();
    std::string text = copyReference(o->dir.path());
    const std::string equip = "THRU DEC 31 \"Equip Week\" ..";
    const auto after = text.find(equip);
    EXPECT_NE(after, std::string::npos);
    text.insert(after + equip.size(), "\n" + schedules);
    const std::string tower =
        "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..";
    const auto at = text.find(tower);
    EXPECT_NE(at, std::string::npos);
    text.insert(at + tower.size(), "\n" + plant);
    readInto(*o, "plant.inp", text);
    return o;
}

// The office's year (as `systemsYear`), its systems translated: a failure
// when the building or its systems do not translate.
void translatedYear(const Office& o, SystemsYear& y)
{
    ASSERT_NO_FATAL_FAILURE(systemsYear(o.dir.path(), o.file, o.building, y));
    ASSERT_TRUE(y.hvac.ok());
}

// The bills of the year `r` of the office translated into `y`: the internal
// gains metered, the meters booked (with the generators' output on
// sub-meters when `onSubMeters`) and the rates priced.
Pricing billsOf(const Office& o, const SystemsYear& y, HvacRunResults& r, bool onSubMeters = false)
{
    const Building& b = o.building.building;
    meterInternalGains(r.meters, y.loads);
    const std::vector<MeterYear> meters = bookMeters(y.hvac.meterTree, r.meters, b.year, b.holidays, {},
        onSubMeters ? generationOnSubMeters(y.hvac, r) : std::vector<MeterGeneration>{});
    return priceRates(y.hvac.rates, r.meters, b.year, b.holidays, meters);
}

// The roof's photovoltaic array: 600 ft2 at 18 %, `more` keywords after its own.
std::string roofPv(const std::string& more = "")
{
    return "\"Roof PV\" = ELEC-GENERATOR\n   TYPE         = PHOTOVOLTAIC\n   PV-AREA      = 600\n"
           "   PV-EFF       = 0.18\n   EXTERIOR-WALL = \"Office 2 Roof\"" +
        more + " ..\n";
}

// A UTILITY-RATE `name` of `type` on the meter `meter` charging `charge` a kWh.
std::string rateOn(const std::string& name, const std::string& type, const std::string& meter, const char* charge)
{
    return "\"" + name + "\" = UTILITY-RATE\n   TYPE         = " + type + "\n   ELEC-METERS  = ( \"" + meter +
        "\" )\n   ENERGY-CHG   = " + charge + " ..\n";
}

const std::string kFullPlant = R"("Ice Tank" = THERMAL-STORAGE
   TYPE         = ICE-ON-COIL
   CAPACITY     = 0.6
   CHARGE-RATE  = 0.06
   DISCHARGE-RATE = 0.08
   TANK-UA      = 20 ..
)" + roofPv() +
    R"("Chiller Staging" = EQUIP-CTRL
   EQUIPMENT    = ( "Chiller 1" )
   LOAD-RANGES  = ( 10 ) ..
"Plant Params" = PLANT-PARAMETERS
   PUMP-AUX-KW  = 0.5
   PIPE-LOSS-FRAC = 0.02 ..
"Demand Limit" = LOAD-MANAGEMENT
   MAX-DEMAND   = 500 ..
)";

TEST(PlantStorageRoad, IceStorePhotovoltaicsAndControlsRunAYear)
{
    const auto o = officeWith(kFullPlant);
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(translatedYear(*o, y));
    const LoadsResults& loads = y.loads;
    const StdHvac& h = y.hvac;

    const CentralPlant& plant = h.model.plant;
    ASSERT_EQ(plant.stores.size(), 1u);
    const ThermalStorage& ice = plant.stores[0];
    EXPECT_EQ(ice.name, "Ice Tank");
    EXPECT_EQ(ice.kind, StorageKind::iceOnCoil);
    EXPECT_NEAR(ice.capacity, 0.6e6 * 1055.05585, 1e3);
    EXPECT_NEAR(ice.chargeRate, 0.06e6 * 1055.05585 / 3600, 0.1);
    EXPECT_NEAR(ice.dischargeRate, 0.08e6 * 1055.05585 / 3600, 0.1);
    EXPECT_NEAR(ice.tankUA, 20 * 0.527528, 1e-3);
    ASSERT_EQ(h.model.generators.size(), 1u);
    const ElecGenerator& pv = h.model.generators[0];
    EXPECT_EQ(pv.kind, GeneratorKind::photovoltaic);
    EXPECT_NEAR(pv.pvArea, 600 * 0.09290304, 1e-3);
    EXPECT_NEAR(pv.pvEfficiency, 0.18, 1e-6);
    EXPECT_NEAR(pv.tilt, 0, 1e-6); // the flat roof
    ASSERT_EQ(plant.chillerControl.ranges.size(), 1u);
    EXPECT_EQ(plant.chillerControl.ranges[0].machines, std::vector<std::size_t>{0});
    // The data cannot say which command an EQUIPMENT ordinal is of: the listing says how it was read.
    EXPECT_TRUE(std::ranges::any_of(h.notes, [](const std::string& n) {
        return n.find("EQUIP-CTRL Chiller Staging: its EQUIPMENT are taken as the plant's CHILLERs") !=
            std::string::npos;
    }));
    EXPECT_NEAR(plant.auxiliaryPower, 500, 1e-6);
    EXPECT_NEAR(plant.pipeLossFraction, 0.02, 1e-6);
    EXPECT_NEAR(plant.demandLimit.maxDemand, 500e3, 1e-3);

    const HvacRunResults r = simulateHvac(h.model, loads, y.weather);
    ASSERT_EQ(r.plant.stores.size(), 1u);
    const StorageResults& s = r.plant.stores[0];
    EXPECT_GT(s.annualCharged, 0);
    EXPECT_GT(s.annualDischarged, 0);
    // The store's books close over the year.
    EXPECT_NEAR(s.annualCharged - s.annualDischarged - s.annualLoss, s.stored.back() / 3600.0, 1e-6 * s.annualCharged);
    // Charged at night, given by day.
    double nightCharge = 0, dayCharge = 0;
    for (std::size_t hr = 0; hr < s.charged.size(); ++hr)
        ((hr % 24 + 1 >= 23 || hr % 24 + 1 <= 7) ? nightCharge : dayCharge) += s.charged[hr];
    EXPECT_EQ(dayCharge, 0.0);
    EXPECT_GT(nightCharge, 0.0);
    // Every hour the loop gets what the chillers and the store give.
    for (std::size_t hr = 0; hr < r.plant.coolingDelivered.size(); ++hr)
        ASSERT_NEAR(r.plant.coolingDelivered[hr] + r.plant.coolingUnmet[hr], r.plant.coolingDemand[hr], 1e-6) << hr;

    ASSERT_EQ(r.generators.size(), 1u);
    const double made = r.generators[0].annualElectric;
    // A flat 56 m2 array at 18 % in Boston: some 1,300 kWh/m2 a year on the
    // horizontal, 10-15 MWh.
    EXPECT_GT(made, 9e6);
    EXPECT_LT(made, 16e6);
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    double use = 0;
    for (int u = 0; u < kEndUses; ++u)
        use += sum(r.meters.hourly(Fuel::electricity, static_cast<EndUse>(u)));
    for (const GainElectricity& g : loads.gainElectricity)
        use += g.lights + g.taskLights + g.equipment;
    EXPECT_NEAR(sum(r.netElectric.purchased) - sum(r.netElectric.exported), use - made, 1e-6 * use);

    const std::vector<std::string> lines = storageAndGenerationLines(h.model, r);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("THERMAL-STORAGE Ice Tank: CHARGED", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("ELEC-GENERATOR Roof PV: GENERATED", 0), 0u) << lines[2];
}

// The reference office with a photovoltaic array on its roof and a second,
// flat electric rate on its building meter beside its own (blocks, demand and
// a ratchet). The array's output comes off the meter the rates price hour by
// hour: the flat rate's bill falls by the energy credited (made less
// exported) times its charge, and the office's own rate falls too.
TEST(PlantStorageRoad, RoofPhotovoltaicsComeOffTheBill)
{
    const auto o = officeWith(roofPv() + rateOn("Flat Rate", "ELECTRICITY", "Building Meter", "0.11"));
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(translatedYear(*o, y));
    const StdHvac& h = y.hvac;
    ASSERT_EQ(h.model.generators.size(), 1u);
    const auto flat = std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Flat Rate"; });
    const auto own = std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Electric Rate"; });
    ASSERT_NE(flat, h.rates.end());
    ASSERT_NE(own, h.rates.end());
    ASSERT_NEAR(flat->rate.energyCharge, 0.11, 1e-9);

    struct Year
    {
        FuelSummary electric;
        SourceEnergy source;
        double flatBill = 0, ownBill = 0;
    };
    const auto year = [&](const HvacModel& model) {
        HvacRunResults r = simulateHvac(model, y.loads, y.weather);
        const Pricing p = billsOf(*o, y, r);
        EXPECT_TRUE(p.complete);
        Year out{r.meters.summary(Fuel::electricity), sourceEnergy(r.meters, 0.0)};
        for (const PricedRate& pr : p.priced)
            (pr.rate->name == "Flat Rate" ? out.flatBill : out.ownBill) += pr.bill.total;
        return out;
    };
    const Year with = year(h.model);
    HvacModel bare = h.model;
    bare.generators.clear();
    const Year without = year(bare);

    EXPECT_EQ(without.electric.generated, 0.0);
    EXPECT_NEAR(without.electric.purchased, without.electric.annualTotal, 1e-6 * without.electric.annualTotal);
    // The array makes 10-16 MWh; the use by end use does not change.
    EXPECT_GT(with.electric.generated, 9e3);
    EXPECT_LT(with.electric.generated, 16e3);
    EXPECT_NEAR(with.electric.annualTotal, without.electric.annualTotal, 1e-9 * without.electric.annualTotal);
    const double credited = with.electric.generated - with.electric.exported;
    EXPECT_GT(credited, 0.0);
    EXPECT_NEAR(with.electric.purchased, without.electric.purchased - credited, 1e-6 * without.electric.purchased);
    EXPECT_NEAR(without.flatBill - with.flatBill, credited * 0.11, 1e-6 * without.flatBill);
    EXPECT_LT(with.ownBill, without.ownBill);
    EXPECT_LE(with.electric.purchasedPeak, without.electric.purchasedPeak);
    // Source energy: the credited electricity counts 1 in place of the grid's 2.80.
    EXPECT_NEAR(without.source.electricSource - with.source.electricSource, credited * 1.80 * 3412.141633,
        1e-6 * without.source.electricSource);
    EXPECT_NEAR(with.source.site, without.source.site, 1e-9 * without.source.site);
    // The year's figures, for the record (--gtest_output).
    RecordProperty("generated_kwh", std::to_string(with.electric.generated));
    RecordProperty("exported_kwh", std::to_string(with.electric.exported));
    RecordProperty(
        "bought_kwh", std::to_string(with.electric.purchased) + " of " + std::to_string(without.electric.purchased));
    RecordProperty("flat_bill", std::to_string(with.flatBill) + " of " + std::to_string(without.flatBill));
    RecordProperty("own_bill", std::to_string(with.ownBill) + " of " + std::to_string(without.ownBill));
    RecordProperty("bought_peak_kw",
        std::to_string(with.electric.purchasedPeak) + " of " + std::to_string(without.electric.purchasedPeak));
}

// A schedule at 1 all year.
const char* const kOnSchedule = R"("On Day" = DAY-SCHEDULE-QV
   TYPE = FRACTION
   VALUES = ( 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 ) ..
"On Week" = WEEK-SCHEDULE-QV
   TYPE = FRACTION
   DAY-SCHEDULES = ( "On Day", "On Day", "On Day", "On Day", "On Day",
      "On Day", "On Day", "On Day", "On Day", "On Day" ) ..
"On Sch" = SCHEDULE TYPE = FRACTION
   THRU DEC 31 "On Week" ..
)";

// The same array on a sub-meter ("Case Meter", 20 kW all year under the
// master): a rate on that meter bills, hour by hour, 20 kW less the array's
// output, never below 0, where before it billed the meter's gross use.
TEST(PlantStorageRoad, PhotovoltaicsOnASubMeterComeOffThatMetersBill)
{
    const auto o = officeWith(R"("Case Meter" = ELEC-METER
   TYPE           = BUILDING
   ELEC-METER     = "Building Meter"
   INTERIOR-POWER = ( 20 )
   INTERIOR-SCH   = ( "On Sch" )
   INTERIOR-EU    = ( EXT-USAGE ) ..
)" + roofPv("\n   ELEC-METER   = \"Case Meter\"") +
            rateOn("Case Rate", "ELECTRICITY", "Case Meter", "0.11"),
        kOnSchedule);
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(translatedYear(*o, y));
    const StdHvac& h = y.hvac;
    ASSERT_EQ(h.model.generators.size(), 1u);
    const int meter = h.model.generators[0].meter;
    ASSERT_GE(meter, 0);
    ASSERT_LT(std::size_t(meter), h.meterTree.meters.size());
    EXPECT_EQ(h.meterTree.meters[std::size_t(meter)].name, "Case Meter");

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const Pricing p = billsOf(*o, y, r, true);
    const auto rate = std::ranges::find_if(p.priced, [](const PricedRate& pr) { return pr.rate->name == "Case Rate"; });
    ASSERT_NE(rate, p.priced.end());
    ASSERT_EQ(r.generators.size(), 1u);
    double bought = 0;
    for (int hr = 0; hr < kHoursPerYear; ++hr)
        bought += std::max(0.0, 20e3 - r.generators[0].electric[std::size_t(hr)]);
    EXPECT_LT(bought, 20e3 * kHoursPerYear);
    EXPECT_NEAR(rate->bill.total, 0.11 * bought / 1000.0, 1e-6 * rate->bill.total);
    RecordProperty("case_meter_bill", std::to_string(rate->bill.total));
}

// The array on a sub-meter of 2 kW all year with a buyback rate on that
// meter and one on the building meter: the first credits what the array
// leaves over the sub-meter's 2 kW each hour (by hand from the array's
// output), the second the building's export to the grid, which is never
// more (the rest of the building uses the sub-meter's surplus first).
TEST(PlantStorageRoad, BuybackOnASubMeterCreditsThatMetersExport)
{
    const auto o = officeWith(R"("Case Meter" = ELEC-METER
   TYPE           = BUILDING
   ELEC-METER     = "Building Meter"
   INTERIOR-POWER = ( 2 )
   INTERIOR-SCH   = ( "On Sch" )
   INTERIOR-EU    = ( EXT-USAGE ) ..
)" + roofPv("\n   ELEC-METER   = \"Case Meter\"") +
            rateOn("Case Buyback", "ELEC-BUYBACK", "Case Meter", "0.04") +
            rateOn("Grid Buyback", "ELEC-BUYBACK", "Building Meter", "0.04"),
        kOnSchedule);
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(translatedYear(*o, y));
    const StdHvac& h = y.hvac;
    EXPECT_TRUE(h.unpricedRates.empty()) << h.unpricedRates.front();
    ASSERT_EQ(h.model.generators.size(), 1u);
    const int meter = h.model.generators[0].meter;
    const auto named =
        std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Case Buyback"; });
    ASSERT_NE(named, h.rates.end());
    EXPECT_EQ(named->meters, std::vector<int>{meter});

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const Pricing p = billsOf(*o, y, r, true);
    EXPECT_TRUE(p.complete);
    const auto billOf = [&](const char* name) {
        const auto it = std::ranges::find_if(p.priced, [&](const PricedRate& pr) { return pr.rate->name == name; });
        return it == p.priced.end() ? 1.0 : it->bill.total;
    };
    ASSERT_EQ(r.generators.size(), 1u);
    double fromCase = 0;
    for (int hr = 0; hr < kHoursPerYear; ++hr)
        fromCase += std::max(0.0, r.generators[0].electric[std::size_t(hr)] - 2e3) / 1000.0;
    const std::vector<double> exported = r.meters.exported();
    const double toGrid = std::accumulate(exported.begin(), exported.end(), 0.0) / 1000.0;
    EXPECT_GT(fromCase, 0.0);
    EXPECT_LE(toGrid, fromCase + 1e-9);
    EXPECT_NEAR(billOf("Case Buyback"), -0.04 * fromCase, 1e-6 * fromCase);
    EXPECT_NEAR(billOf("Grid Buyback"), -0.04 * toGrid, 1e-6 * fromCase);
    RecordProperty(
        "exported_kwh", std::to_string(fromCase) + " from the case meter, " + std::to_string(toGrid) + " to the grid");
}

// The ice store beside a heat-recovery chiller on the hot-water loop and a
// water economiser, staged by an EQUIP-CTRL that names the economiser among
// its machines. EQUIPMENT names CHILLER records by their place in the data:
// "Chiller 1" 1, "HR Chiller" 2, "WSE" 3; the economiser runs ahead of the
// chillers whenever it can, so it is left out of the staging (and the
// listing says so). A year: each hour both loops get what the economiser,
// the store, the chillers, the recovered heat and the boiler give, and the
// store's books close.
TEST(PlantStorageRoad, IceStoreBesideHeatRecoveryAndAnEconomiserRunsAYear)
{
    const auto o = officeWith(R"("HR Chiller" = CHILLER
   TYPE         = ELEC-HTREC
   CHW-LOOP     = "CHW Loop"
   CW-LOOP      = "CW Loop"
   HW-LOOP      = "HW Loop" ..
"WSE HX" = HEAT-EXCHANGER
   TYPE         = PLATE-FRAME
   EFFECTIVENESS = 0.7 ..
"WSE" = CHILLER
   TYPE         = WATER-ECONOMIZER
   CHW-LOOP     = "CHW Loop"
   CW-LOOP      = "CW Loop" ..
"Ice Tank" = THERMAL-STORAGE
   TYPE         = ICE-ON-COIL
   CAPACITY     = 0.6
   CHARGE-RATE  = 0.06
   DISCHARGE-RATE = 0.08
   TANK-UA      = 20 ..
"Chiller Staging" = EQUIP-CTRL
   EQUIPMENT    = ( "HR Chiller", "Chiller 1", "WSE" )
   LOAD-RANGES  = ( 0.05, 10, 20 ) ..
)");
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(translatedYear(*o, y));
    const StdHvac& h = y.hvac;

    const CentralPlant& plant = h.model.plant;
    ASSERT_EQ(plant.chillers.size(), 2u);
    EXPECT_EQ(plant.chillers[0].name, "Chiller 1");
    EXPECT_EQ(plant.chillers[1].name, "HR Chiller");
    EXPECT_EQ(plant.chillers[1].recovery, HeatRecovery::condenser);
    EXPECT_TRUE(plant.economiser.present());
    ASSERT_EQ(plant.stores.size(), 1u);
    ASSERT_EQ(plant.chillerControl.ranges.size(), 3u);
    EXPECT_EQ(plant.chillerControl.ranges[0].machines, std::vector<std::size_t>{1});
    EXPECT_EQ(plant.chillerControl.ranges[1].machines, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(plant.chillerControl.ranges[2].machines, (std::vector<std::size_t>{1, 0}));
    EXPECT_TRUE(std::ranges::any_of(h.notes, [](const std::string& n) {
        return n.find("EQUIP-CTRL Chiller Staging: its EQUIPMENT WSE is the WATER-ECONOMIZER") != std::string::npos;
    }));

    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const PlantResults& p = r.plant;
    const StorageResults& s = p.stores[0];
    double before = s.stored.empty() ? 0.0 : s.stored[0] - (s.charged[0] - s.discharged[0] - s.loss[0]) * 3600.0;
    double recovered = 0, economised = 0;
    for (std::size_t hr = 0; hr < p.coolingDemand.size(); ++hr) {
        ASSERT_NEAR(p.coolingDelivered[hr] + p.coolingUnmet[hr], p.coolingDemand[hr], 1e-6) << hr;
        ASSERT_NEAR(p.heatingDelivered[hr] + p.heatingUnmet[hr], p.heatingDemand[hr], 1e-6) << hr;
        ASSERT_NEAR(p.coolingDelivered[hr], p.economiserCooling[hr] + p.chillerCooling[hr] + s.discharged[hr], 1e-6)
            << hr;
        ASSERT_LE(p.recoveredHeat[hr], p.heatingDemand[hr] + 1e-6) << hr;
        ASSERT_NEAR(s.stored[hr], before + (s.charged[hr] - s.discharged[hr] - s.loss[hr]) * 3600.0, 1e-3) << hr;
        before = s.stored[hr];
        recovered += p.recoveredHeat[hr];
        economised += p.economiserCooling[hr];
    }
    EXPECT_GT(s.annualCharged, 0);
    EXPECT_GT(s.annualDischarged, 0);
    EXPECT_GT(recovered, 0);
    EXPECT_GT(economised, 0);
    EXPECT_EQ(p.unmetHours, 0);
}

// The store's CHARGE-SCH and DISCHARGE-SCH are the input's schedules, hour
// by hour over the run's days: the office's occupancy (0.9 from 8 to 12 on a
// weekday, nothing at the weekend) and a night schedule of its own.
TEST(PlantStorageRoad, StorageSchedulesAreTheInputsSchedules)
{
    const auto o = officeWith(R"("Ice Tank" = THERMAL-STORAGE
   TYPE         = ICE-ON-COIL
   CAPACITY     = 0.6
   CHARGE-SCH   = "Night Sch"
   DISCHARGE-SCH = "Occ Sch" ..
)",
        R"("Night WD" = DAY-SCHEDULE-QV
   TYPE   = FRACTION
   VALUES = ( 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1 ) ..
"Night Week" = WEEK-SCHEDULE-QV
   TYPE          = FRACTION
   DAY-SCHEDULES = ( "Night WD", "Night WD", "Night WD", "Night WD",
                     "Night WD", "Night WD", "Night WD", "Night WD",
                     "Night WD", "Night WD" ) ..
"Night Sch" = SCHEDULE
   TYPE = FRACTION
   THRU DEC 31 "Night Week" ..
)");
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_EQ(h.model.plant.stores.size(), 1u);
    const ThermalStorage& s = h.model.plant.stores[0];
    ASSERT_EQ(s.chargeSchedule.size(), 8760u);
    ASSERT_EQ(s.dischargeSchedule.size(), 8760u);
    // Thursday 2 January: hours ending 1-6 and 23-24 charge; the office's
    // occupancy gives 0.9 in the hour ending 9 and nothing at 3.
    const std::size_t thu = 24;
    EXPECT_EQ(s.chargeSchedule[thu + 0], 1.0);
    EXPECT_EQ(s.chargeSchedule[thu + 6], 0.0);
    EXPECT_EQ(s.chargeSchedule[thu + 23], 1.0);
    EXPECT_NEAR(s.dischargeSchedule[thu + 8], 0.9, 1e-6);
    EXPECT_EQ(s.dischargeSchedule[thu + 2], 0.0);
    // Saturday 4 January: the occupancy's weekend day, nothing all day.
    for (std::size_t hr = 3 * 24; hr < 4 * 24; ++hr)
        EXPECT_EQ(s.dischargeSchedule[hr], 0.0) << hr;
}

// The roof array with a buyback rate on the building meter: the rate is a
// credit of its energy charge times the electricity exported each hour (a
// month by hand from the hourly export), beside the purchase rates' bills.
TEST(PlantStorageRoad, BuybackRateCreditsTheExport)
{
    const auto o = officeWith(roofPv() + rateOn("Buyback", "ELEC-BUYBACK", "Building Meter", "0.04"));
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(translatedYear(*o, y));
    const StdHvac& h = y.hvac;
    EXPECT_TRUE(h.unpricedRates.empty()) << h.unpricedRates.front();
    const auto buyback = std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Buyback"; });
    ASSERT_NE(buyback, h.rates.end());
    EXPECT_TRUE(buyback->buyback);

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const Pricing p = billsOf(*o, y, r);
    EXPECT_TRUE(p.complete);
    const std::vector<double> exported = r.meters.exported();
    const double year = std::accumulate(exported.begin(), exported.end(), 0.0) / 1000.0; // kWh
    EXPECT_GT(year, 0.0);
    double purchases = 0, credit = 0;
    for (const PricedRate& pr : p.priced)
        (pr.rate->name == "Buyback" ? credit : purchases) += pr.bill.total;
    EXPECT_NEAR(credit, -0.04 * year, 1e-6 * year);
    EXPECT_GT(purchases, 0.0);
    // June by hand: its hours' export times the charge.
    const int june = (31 + 28 + 31 + 30 + 31) * 24;
    const double juneKwh = std::accumulate(exported.begin() + june, exported.begin() + june + 30 * 24, 0.0) / 1000.0;
    const auto bb = std::ranges::find_if(p.priced, [](const PricedRate& pr) { return pr.rate->name == "Buyback"; });
    ASSERT_NE(bb, p.priced.end());
    EXPECT_NEAR(bb->bill.months[5].total, -0.04 * juneKwh, 1e-6 * juneKwh);
    RecordProperty("exported_kwh", std::to_string(year));
    RecordProperty("credit", std::to_string(credit) + " against " + std::to_string(purchases));

    // The run through the program lists the credit beside the bills.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((o->dir.path().string() + "/").c_str(), "", "plant.inp",
        (o->dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(o->dir.path() / "plant.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    const std::string head = "UTILITY-RATE Buyback: ANNUAL BILL ";
    const auto at = listing.find(head);
    ASSERT_NE(at, std::string::npos) << listing;
    double bill = 0, kwh = 0;
    ASSERT_EQ(std::sscanf(listing.c_str() + at + head.size(), "%lf (A CREDIT FOR %lf KWH EXPORTED)", &bill, &kwh), 2)
        << listing.substr(at, 100);
    EXPECT_GT(kwh, 0.0);
    EXPECT_NEAR(bill, -0.04 * kwh, 0.04 * 0.5 + 0.005); // the kWh listed whole, the bill to the cent
}

// The rates of a kind the engine keeps no meter for stay unpriced, named;
// a buyback rate is taken, a standby one, and an OTHER-FUEL one naming a
// FUEL-METER (that meter, after the ELEC-METERs in the tree).
TEST(PlantStorageRoad, RatesOfAMeterNotKeptAreNamed)
{
    const struct
    {
        const char* type;
        bool priced;
    } cases[] = {{"ELEC-BUYBACK", true}, {"OTHER-FUEL", false}, {"ELEC-STANDBY", true},
        {"OTHER-FUEL\n   FUEL-METERS = ( \"Gas Meter\" )", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto o =
            officeWith(std::string("\"Odd Rate\" = UTILITY-RATE\n   TYPE = ") + c.type + "\n   ENERGY-CHG = 0.05 ..\n");
        ASSERT_TRUE(o->building.ok()) << o->building.problems.front();
        const StdHvac h =
            hvacFromStd(o->file, o->building.building, flatLoads(o->building.building), weatherIn(o->dir.path()));
        ASSERT_TRUE(h.ok()) << h.problems.front();
        const bool listed =
            std::ranges::any_of(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Odd Rate"; });
        EXPECT_EQ(listed, c.priced);
        if (const auto other = std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.otherFuel; });
            other != h.rates.end()) {
            ASSERT_EQ(other->meters.size(), 1u);
            EXPECT_EQ(h.meterTree.meters[std::size_t(other->meters[0])].name, "Gas Meter");
        }
        if (c.priced)
            continue;
        ASSERT_FALSE(h.unpricedRates.empty());
        EXPECT_NE(h.unpricedRates.front().find("UTILITY-RATE Odd Rate: its TYPE"), std::string::npos)
            << h.unpricedRates.front();
    }
}

// What the engine does not run fails the run naming the component.
TEST(PlantStorageRoad, WhatTheEngineDoesNotRunIsNamed)
{
    const struct
    {
        const char* plant;
        const char* named;
    } cases[] = {
        {"\"Gen\" = ELEC-GENERATOR\n   TYPE = DIESEL\n   CAPACITY = 50 ..\n",
            "ELEC-GENERATOR Gen: a DIESEL generator names no FUEL-METER and the building has no FUEL-METER of TYPE "
            "DIESEL-OIL"},
        {"\"Tank\" = THERMAL-STORAGE\n   TYPE = PCM ..\n", "THERMAL-STORAGE Tank: no CAPACITY"},
        {"\"PV\" = ELEC-GENERATOR\n   TYPE = PHOTOVOLTAIC\n   PV-AREA = 100 ..\n",
            "ELEC-GENERATOR PV: it names no EXTERIOR-WALL"},
    };
    for (const auto& c : cases) {
        const auto o = officeWith(c.plant);
        ASSERT_TRUE(o->building.ok()) << o->building.problems.front();
        const LoadsResults loads = flatLoads(o->building.building);
        const StdHvac h = hvacFromStd(o->file, o->building.building, loads, weatherIn(o->dir.path()));
        ASSERT_FALSE(h.ok()) << c.plant;
        expectNamed(h.problems, c.named, c.plant);
    }
}

} // namespace
} // namespace zefsim::engine
