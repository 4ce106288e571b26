// The reference office with its two chillers on two electric sub-meters,
// each meter under a demand limit of its own: beside each other under the
// building's meter, and one inside the other. Read by READ_BDL, translated
// from the simulation data file and run for a year in Boston.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/StdPlantStorage.h"
#include "engine/StdSystems.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

std::string problems(const StdHvac& h)
{
    std::string said;
    for (const std::string& p : h.problems)
        said += p + "\n";
    return said;
}

// Chiller 1 on "Plant A" (2 kW of its own EXTERIOR-POWER on "Occ Sch"),
// Chiller 2 (loaded after it) on "Plant B"; "Plant A" under `parentOfA`;
// a METER-CONTROL on "Plant A" and one ("B Limit") on `bLimitOn`.
std::unique_ptr<OfficeRun> twoLimitedMeters(const std::string& parentOfA, const std::string& bLimitOn = "Plant B")
{
    const std::string chiller = std::string(kChiller).substr(0, std::string(kChiller).size() - 3);
    return officeYear("reference-limits", "limits.inp",
        {{"\"Gas Meter\" = FUEL-METER",
             "\"Plant B\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
             "\"Plant A\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"" +
                 parentOfA +
                 "\"\n"
                 "   EXTERIOR-POWER = 2\n   EXTERIOR-SCH = \"Occ Sch\" ..\n"
                 "\"B Limit\" = METER-CONTROL\n   ELEC-METER = \"" +
                 bLimitOn +
                 "\"\n   MAX-DEMAND = 1000 ..\n"
                 "\"A Limit\" = METER-CONTROL\n   ELEC-METER = \"Plant A\"\n   MAX-DEMAND = 1000 ..\n"
                 "\"Gas Meter\" = FUEL-METER"},
            {kChiller,
                chiller +
                    "\n   ELEC-METER   = \"Plant A\" ..\n\"Chiller 2\" = CHILLER\n"
                    "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"\n"
                    "   CW-LOOP      = \"CW Loop\"\n   ELEC-METER   = \"Plant B\" .."}},
        SystemsProblems::keep, false);
}

// Two meters' limits each weigh and shed their own meter's chillers. Beside
// each other: "A Limit" holds Chiller 1 with Plant A's own load, "B Limit"
// Chiller 2. One inside the other (Plant A under Plant B): "A Limit" as
// before, held first; "B Limit" holds both chillers with Plant A's own load,
// Chiller 1 counting toward its parent. Each limit is set to 80 % of the
// unlimited year's highest hour of what it weighs: every hour each meter is
// at or under its limit, a meter is held at its limit in the hours it sheds,
// and the plant delivers what it does not leave unmet.
TEST(DemandLimitsRoad, EachMetersLimitShedsItsOwnChillers)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "Plant A under Plant B" : "beside each other");
        const auto r = twoLimitedMeters(nested ? "Plant B" : "Building Meter");
        ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
        const HvacModel& m = r->year.hvac.model;
        ASSERT_FALSE(m.plant.demandLimit.given());
        ASSERT_EQ(m.plant.chillers.size(), 2u);
        ASSERT_EQ(m.plant.meterLimits.size(), 2u);
        ASSERT_EQ(m.meterLimitMeters.size(), 2u);
        // A meter's limit before its parent's; else in the input's order.
        const CentralPlant::MeterLimit& a = m.plant.meterLimits[nested ? 0 : 1];
        const CentralPlant::MeterLimit& b = m.plant.meterLimits[nested ? 1 : 0];
        EXPECT_EQ(a.limit.name, "A Limit");
        EXPECT_EQ(a.meter, "Plant A");
        EXPECT_EQ(b.meter, "Plant B");
        EXPECT_EQ(a.chillers, (std::vector<char>{1, 0}));
        EXPECT_EQ(b.chillers, nested ? (std::vector<char>{1, 1}) : (std::vector<char>{0, 1}));
        const std::vector<double>& ownA = m.meterLimitMeters[nested ? 0 : 1].ownLoads;
        const std::vector<double>& ownB = m.meterLimitMeters[nested ? 1 : 0].ownLoads;
        ASSERT_EQ(ownA.size(), 8760u);
        EXPECT_NEAR(ownA[24 + 9], 0.9 * 2e3, 1e-3); // Thursday 2 January, 9-10 h
        EXPECT_NEAR(ownB[24 + 9], nested ? 0.9 * 2e3 : 0.0, 1e-3); // its sub-meter's own load with its own

        HvacModel free = m;
        free.plant.meterLimits.clear();
        const HvacRunResults unlimited = simulateHvac(free, r->year.loads, r->year.weather);
        const auto weighed = [&](const HvacRunResults& y, const CentralPlant::MeterLimit& l,
                                 const std::vector<double>& own, std::size_t h) {
            double w = own[h];
            for (std::size_t k = 0; k < 2; ++k)
                w += l.chillers[k] ? y.plant.chillerElectric[k].cooling[h] : 0.0;
            return w;
        };
        double peakA = 0, peakB = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            peakA = std::max(peakA, weighed(unlimited, a, ownA, h));
            peakB = std::max(peakB, weighed(unlimited, b, ownB, h));
        }
        ASSERT_GT(peakA, 2.5e3); // above the 2 kW the limit cannot shed
        ASSERT_GT(peakB, nested ? 2.5e3 : 0.0);
        HvacModel limited = m;
        limited.plant.meterLimits[nested ? 0 : 1].limit.maxDemand = 0.8 * peakA;
        limited.plant.meterLimits[nested ? 1 : 0].limit.maxDemand = 0.8 * peakB;
        const HvacRunResults y = simulateHvac(limited, r->year.loads, r->year.weather);
        int shedHours = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_LE(weighed(y, a, ownA, h), 0.8 * peakA + 1e-3) << h;
            ASSERT_LE(weighed(y, b, ownB, h), 0.8 * peakB + 1e-3) << h;
            ASSERT_NEAR(y.plant.coolingDelivered[h] + y.plant.coolingUnmet[h], y.plant.coolingDemand[h],
                1e-6 * (1 + y.plant.coolingDemand[h]))
                << h;
            if (y.plant.coolingShed[h] > 0)
                ++shedHours;
        }
        EXPECT_GT(shedHours, 0);
        // Beside each other each limit sheds some of its own. Nested, what
        // "A Limit" takes off Chiller 1 Chiller 2 takes on where it can,
        // and "B Limit" sheds. The listing names each with its meter.
        ASSERT_EQ(y.plant.meterLimitShed.size(), 2u);
        EXPECT_GT(y.plant.meterLimitShed[nested ? 1 : 0], 0.0);
        EXPECT_GE(y.plant.meterLimitShed[nested ? 0 : 1], nested ? 0.0 : 1e-3);
        EXPECT_NEAR(y.plant.meterLimitShed[0] + y.plant.meterLimitShed[1], sum(y.plant.coolingShed),
            1e-6 * sum(y.plant.coolingShed));
        const std::vector<std::string> lines = storageAndGenerationLines(limited, y);
        EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& l) {
            return l.starts_with("METER-CONTROL A Limit: ") && l.ends_with(" ON ELEC-METER Plant A");
        }));
        EXPECT_LT(y.plant.chillers[0].delivered, unlimited.plant.chillers[0].delivered);
    }
}

// A limit on the building's meter beside one on Plant A: Plant A's is held
// first and sheds Chiller 1; the building's weighs both chillers with the
// rest of the building (the plants' pumps, towers and boilers left out, as
// a building limit leaves them) and sheds both. Limits at 80 % of Plant A's
// and 95 % of the building's unlimited highest hour: every hour each is
// held, unless the rest of the building alone passes the building's.
TEST(DemandLimitsRoad, ABuildingLimitBesideASubMetersHoldsBoth)
{
    const auto r = twoLimitedMeters("Building Meter", "Building Meter");
    ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.plant.meterLimits.size(), 2u);
    const CentralPlant::MeterLimit& a = m.plant.meterLimits[0];
    const CentralPlant::MeterLimit& b = m.plant.meterLimits[1];
    EXPECT_EQ(a.limit.name, "A Limit");
    EXPECT_EQ(b.limit.name, "B Limit");
    EXPECT_EQ(a.chillers, (std::vector<char>{1, 0}));
    EXPECT_EQ(b.chillers, (std::vector<char>{1, 1}));
    EXPECT_TRUE(m.meterLimitMeters[1].meters.empty()); // the building's meter
    const std::vector<double>& ownA = m.meterLimitMeters[0].ownLoads;
    const auto building = [&](const HvacRunResults& y) {
        std::vector<double> w = electricityUse(y, r->year.loads);
        const PlantResults& p = y.plant;
        for (const std::vector<double>* v : {&p.pumpPower, &p.towerFanPower, &p.boilerElectric,
                 &p.boilerHeatingElectric, &p.chillerBoilerElectric, &p.heatPumpPower})
            for (std::size_t h = 0; h < v->size() && h < w.size(); ++h)
                w[h] -= (*v)[h];
        return w;
    };
    HvacModel free = m;
    free.plant.meterLimits.clear();
    const HvacRunResults unlimited = simulateHvac(free, r->year.loads, r->year.weather);
    const std::vector<double> before = building(unlimited);
    double peakA = 0;
    for (std::size_t h = 0; h < 8760; ++h)
        peakA = std::max(peakA, ownA[h] + unlimited.plant.chillerElectric[0].cooling[h]);
    const double peak = *std::ranges::max_element(before);
    HvacModel limited = m;
    limited.plant.meterLimits[0].limit.maxDemand = 0.8 * peakA;
    limited.plant.meterLimits[1].limit.maxDemand = 0.95 * peak;
    const HvacRunResults y = simulateHvac(limited, r->year.loads, r->year.weather);
    const std::vector<double> after = building(y);
    int held = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_LE(ownA[h] + y.plant.chillerElectric[0].cooling[h], 0.8 * peakA + 1e-3) << h;
        const double rest = before[h] - unlimited.plant.chillerPower[h];
        ASSERT_LE(after[h], std::max(0.95 * peak, rest) + 1e-3 * peak) << h;
        if (after[h] > 0.95 * peak - 1e-3 * peak && y.plant.chillerPower[h] > 0)
            ++held;
    }
    EXPECT_GT(held, 0);
    EXPECT_GT(y.plant.meterLimitShed[1], 0.0);
}

} // namespace
} // namespace zefsim::engine
