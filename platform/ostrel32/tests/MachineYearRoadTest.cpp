// The reference office run for January and July alone, a zone on further
// loops: each chiller's and boiler's year in the plant
// reports is that of the hours simulated, on the first plant and the further
// one alike.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/RunPeriodHours.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

double peak(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// The edit giving the loop whose pump is `pump` a PROCESS-LOAD of `load` (MBtu/h) in every hour.
std::pair<std::string, std::string> withProcess(const std::string& pump, const char* load)
{
    const std::string at = "   LOOP-PUMP    = \"" + pump + "\"";
    return {at + " ..", at + "\n   PROCESS-LOAD = ( " + load + " ) .."};
}

// The edit running the office for January and July alone.
const std::pair<std::string, std::string> kJanuaryAndJuly{"RUN-PERIOD JAN 1 2025 THRU DEC 31 2025",
    "RUN-PERIOD JAN 1 2025 THRU JAN 31 2025 ..\nRUN-PERIOD JUL 1 2025 THRU JUL 31 2025"};

// Every loop has a process load in every hour, so that the machines run in
// the months between the run periods as well: 0.6 kW on the first loops,
// 1.8 kW on the further CHW 2 and HW 2, more than their Chiller 2 and Boiler
// 2 (1.5 kW each) give, so that those run at capacity and leave load unmet in
// every hour. The floor-2 system is fan coils, the office unit on the first
// loops, the conference unit on the further ones.
TEST(MachineYearRoad, EachMachinesYearCountsTheRunPeriodsOnly)
{
    std::string second = kSecondChilled;
    replaceOnce(
        second, "   CW-LOOP      = \"CW Loop\" ..", "   CW-LOOP      = \"CW Loop\"\n   CAPACITY     = 0.005 ..");
    std::string hot = kSecondHotLoop;
    replaceOnce(hot, "   HW-LOOP      = \"HW 2\" ..", "   HW-LOOP      = \"HW 2\"\n   CAPACITY     = 0.005 ..");
    const auto r = officeYear("reference-machine-year", "machines.inp",
        {kFanCoils, {kTower, hot + second + kTower},
            {"   SPACE        = \"Conference\" ..",
                "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\" .."},
            withProcess("HW Pump", "-0.002"), withProcess("CHW Pump", "0.002"), withProcess("HW 2 Pump", "-0.006"),
            withProcess("CHW 2 Pump", "0.006"), kJanuaryAndJuly});
    ASSERT_TRUE(r->year.hvac.ok());
    ASSERT_EQ(r->year.loads.runPeriods.size(), 2u);
    const std::vector<char> in = runPeriodHours(r->year.loads.runPeriods);
    ASSERT_EQ(std::count(in.begin(), in.end(), 1), 62 * 24);
    const std::vector<LoopPlant>& loops = r->year.hvac.model.loopPlants;
    ASSERT_EQ(loops.size(), 2u);
    ASSERT_EQ(r->results.loopPlants.size(), 2u);
    const auto furtherPlant = [&](const std::string& loop) -> const PlantResults& {
        return r->results.loopPlants[loops[0].loop == loop ? 0 : 1].plant;
    };

    const struct
    {
        const char* name;
        const PlantResults& p;
        std::size_t chillers, boilers;
        bool short_; // its machines too small for its process load
    } plants[] = {{"first", r->results.plant, 1, 1, false}, {"CHW 2", furtherPlant("CHW 2"), 1, 0, true},
        {"HW 2", furtherPlant("HW 2"), 0, 1, true}};
    for (const auto& [name, p, chillers, boilers, short_] : plants) {
        SCOPED_TRACE(name);
        ASSERT_EQ(p.chillers.size(), chillers);
        ASSERT_EQ(p.boilers.size(), boilers);
        // The plant's hourly series are zero outside the run periods: each
        // machine's year is the sum of its hours inside them.
        const auto near = [](double a, double b, const char* what) {
            EXPECT_NEAR(a, b, 1e-9 * std::abs(b) + 1e-6) << what;
        };
        // The hours at capacity and the hours a loop's load was not met are
        // hours of the run periods with load left unmet.
        const auto expectShortHours = [&](const MachineTotals& machine, const std::vector<double>& unmet,
                                          int unmetHours) {
            int shortHours = 0;
            for (std::size_t h = 0; h < unmet.size() && h < in.size(); ++h)
                shortHours += in[h] && unmet[h] > 0 ? 1 : 0;
            EXPECT_LE(machine.hoursAtCapacity, shortHours);
            EXPECT_LE(unmetHours, shortHours);
            if (short_) {
                EXPECT_EQ(machine.hoursAtCapacity, 62 * 24);
                EXPECT_EQ(unmetHours, 62 * 24);
            }
        };
        for (const MachineTotals& chiller : p.chillers) {
            std::printf("%-6s chiller %7.0f kWh %6.0f kWh el %5.1f kW peak %4d h full; unmet %d h\n", name,
                chiller.delivered / 1e3, chiller.electric / 1e3, chiller.peak / 1e3, chiller.hoursAtCapacity,
                p.coolingUnmetHours);
            ASSERT_GT(chiller.delivered, 0.0);
            near(chiller.delivered, sum(p.chillerCooling), "chiller's cooling");
            near(chiller.electric, sum(p.chillerPower), "chiller's electricity");
            near(chiller.peak, peak(p.chillerCooling), "chiller's peak");
            expectShortHours(chiller, p.coolingUnmet, p.coolingUnmetHours);
        }
        for (const MachineTotals& boiler : p.boilers) {
            std::printf("%-6s boiler  %7.0f kWh %6.0f kWh fuel %5.1f kW peak %4d h full; unmet %d h\n", name,
                boiler.delivered / 1e3, boiler.fuel / 1e3, boiler.peak / 1e3, boiler.hoursAtCapacity,
                p.heatingUnmetHours);
            ASSERT_GT(boiler.delivered, 0.0);
            near(boiler.delivered, sum(p.heatingDelivered), "boiler's heat");
            near(boiler.fuel, sum(p.boilerFuel) + sum(p.chillerFuel), "boiler's fuel");
            near(boiler.electric, sum(p.boilerElectric) + sum(p.boilerHeatingElectric) + sum(p.chillerBoilerElectric),
                "boiler's electricity");
            near(boiler.peak, peak(p.heatingDelivered), "boiler's peak");
            expectShortHours(boiler, p.heatingUnmet, p.heatingUnmetHours);
        }
        EXPECT_LE(p.unmetHours, p.coolingUnmetHours + p.heatingUnmetHours);
    }
}

// Limits on two sub-meters, Plant A with Chiller 1 on it and Plant B with
// Chiller 2, set below what the chillers draw for the chilled-water loop's
// process load (1.5 kW) alone: they shed in every hour, and what the listing
// gives as their year's shed is the run periods' (each hour's the plant's
// shed cooling, the two limits' together).
TEST(MachineYearRoad, TheMeterLimitsShedCountsTheRunPeriodsOnly)
{
    const std::string chiller = std::string(kChiller).substr(0, std::string(kChiller).size() - 3);
    const auto r = officeYear("reference-limit-year", "limit.inp",
        {{"\"Gas Meter\" = FUEL-METER",
             "\"Plant A\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
             "\"Plant B\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
             "\"A Limit\" = METER-CONTROL\n   ELEC-METER = \"Plant A\"\n   MAX-DEMAND = 1000 ..\n"
             "\"B Limit\" = METER-CONTROL\n   ELEC-METER = \"Plant B\"\n   MAX-DEMAND = 1000 ..\n"
             "\"Gas Meter\" = FUEL-METER"},
            {kChiller,
                chiller +
                    "\n   ELEC-METER   = \"Plant A\" ..\n\"Chiller 2\" = CHILLER\n"
                    "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"\n"
                    "   CW-LOOP      = \"CW Loop\"\n   ELEC-METER   = \"Plant B\" .."},
            withProcess("CHW Pump", "0.005"), kJanuaryAndJuly},
        SystemsProblems::keep, false);
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    HvacModel limited = r->year.hvac.model;
    ASSERT_EQ(limited.plant.meterLimits.size(), 2u);
    for (CentralPlant::MeterLimit& l : limited.plant.meterLimits)
        l.limit.maxDemand = 100.0;
    const HvacRunResults y = simulateHvac(limited, r->year.loads, r->year.weather);
    const std::vector<char> in = runPeriodHours(r->year.loads.runPeriods);
    int shedHours = 0;
    for (std::size_t h = 0; h < y.plant.coolingShed.size(); ++h)
        shedHours += y.plant.coolingShed[h] > 0 ? 1 : 0;
    EXPECT_EQ(shedHours, std::count(in.begin(), in.end(), 1));
    ASSERT_EQ(y.plant.meterLimitShed.size(), 2u);
    const double shed = sum(y.plant.coolingShed);
    EXPECT_NEAR(y.plant.meterLimitShed[0] + y.plant.meterLimitShed[1], shed, 1e-9 * shed);
}

} // namespace
} // namespace zefsim::engine
