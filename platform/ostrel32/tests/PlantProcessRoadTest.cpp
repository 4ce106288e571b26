// The reference office with process loads on its condenser-water,
// domestic hot-water, heat-recovery and water-loop heat-pump loops, and a
// refrigeration desuperheater on the heat pumps' loop: read by READ_BDL,
// translated from the simulation data file and run for a year in Boston.
// Each process's hour is worked by hand from its keywords; each loop's
// machines carry it, hour by hour.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Parsek32.h"
#include "RoadSupport.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdRefrigeration.h"
#include "engine/StdSystems.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

constexpr double kBtuPerHour = 0.29307107; // W
constexpr double kGpmHeatPerKelvin = 6.30901964e-5 * 998.2 * 4182.0; // W per gpm and K
// The same for a loop's own PROCESS-FLOW, at the water the loops are sized by.
constexpr double kLoopGpmHeatPerKelvin = 6.30901964e-5 * 998.0 * 4186.0;

// A refrigeration rack (a 30,000 Btu/h case circuit on one suction group,
// a compressor and an air-cooled condenser) whose desuperheater gives its
// heat to `loop`.
std::string rackReclaimingTo(const std::string& loop)
{
    return "\"Cond\" = CONDENSER ..\n\"Cases\" = REFG-CIRCUIT\n   CASE-LOAD    = 30000\n"
           "   SUCTION-T    = 20 ..\n\"Group\" = SUCTION-GROUP\n   REFG-CIRCUITS = ( \"Cases\" )\n"
           "   SUCTION-T    = 20 ..\n\"Comp\" = COMPRESSOR\n   SUCTION-GROUP = \"Group\"\n"
           "   CAPACITY     = 40000 ..\n\"DSH\" = DESUPERHEATER\n   EFFECTIVENESS = 0.8\n"
           "   HW-LOOP      = \"" +
        loop +
        "\" ..\n\"Rack\" = REFG-SYSTEM\n   CONDENSER    = \"Cond\"\n"
        "   DESUPERHEATER = \"DSH\"\n   SUCTION-GROUPS = ( \"Group\" ) ..\n";
}

// The reference office with `edits`, its year translated (its problems kept
// for the test); run when it translates and `run`.
std::unique_ptr<OfficeRun> officeYear(const Edits& edits, bool run = true)
{
    return talvane::road::officeYear("reference-process", "process.inp", edits, SystemsProblems::keep, run);
}

std::string problems(const StdHvac& h)
{
    std::string said;
    for (const std::string& p : h.problems)
        said += p + "\n";
    return said;
}

const std::string kDhw = "\"DHW Loop\" = CIRCULATION-LOOP\n   TYPE         = DHW\n";
const std::string kHeater = "\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS-STORAGE\n"
                            "   DHW-LOOP     = \"DHW Loop\"\n   TANK-UA      = 10 ..\n";

// Every hour the condenser water carries the CW loop's own process (0.02
// MBtu/h and 1 gpm at its 10 F design difference) and a PROCESS-LOAD
// returning 2 gpm at 95 F to its 85 F; the water heater the DHW loop's 0.01
// MBtu/h draw; the boilers the heat-recovery loop's 0.005 MBtu/h and a
// DOM-HOT-WATER draw on the HW loop (0.5 gpm heated from the mains to 120 F
// and 1 gpm recirculating at a 10 F drop). The towers reject the process
// heat with the chiller's, in hours without cooling as well.
TEST(PlantProcessRoad, ProcessLoadsOnTheCondenserDomesticAndRecoveryLoops)
{
    const std::string cw = "\"CW Loop\" = CIRCULATION-LOOP\n   TYPE         = CW\n";
    const auto r = officeYear({{cw, cw + "   PROCESS-LOAD = ( 0.02 )\n   PROCESS-FLOW = ( 1 )\n"},
        {kBoiler,
            kDhw + "   PROCESS-LOAD = ( -0.01 ) ..\n" + kHeater +
                "\"HR Loop\" = CIRCULATION-LOOP\n   TYPE         = HTREC\n   PROCESS-LOAD = ( -0.005 ) ..\n"
                "\"Cooling Process\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"CW Loop\"\n"
                "   PROCESS-FLOW = 2\n   PROCESS-T = 95 ..\n"
                "\"Sinks\" = PROCESS-LOAD\n   TYPE = DOM-HOT-WATER\n   CIRCULATION-LOOP = \"HW Loop\"\n"
                "   PROCESS-FLOW = 0.5\n   PROCESS-T = 120\n   RECIRC-FLOW = 1 ..\n" +
                kBoiler}});
    ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
    const auto base = officeYear({{kBoiler, kDhw + "   ..\n" + kHeater + kBoiler}});
    ASSERT_TRUE(base->year.hvac.ok()) << problems(base->year.hvac);
    const HvacModel& m = r->year.hvac.model;
    const std::vector<double> mains = mainsTemperature(r->year.weather);
    ASSERT_EQ(m.processCondenser.size(), 8760u);
    ASSERT_EQ(m.processHeating.size(), 8760u);
    const double condenser =
        0.02e6 * kBtuPerHour + 1 * kLoopGpmHeatPerKelvin * 10 / 1.8 + 2 * kGpmHeatPerKelvin * 10 / 1.8;
    EXPECT_NEAR(condenser, 5861.4 + 1464.1 + 2926.0, 1.0);
    for (std::size_t h : {0u, 24u + 9, 5000u}) {
        EXPECT_NEAR(m.processCondenser[h], condenser, 0.1) << h;
        EXPECT_NEAR(m.processHeating[h],
            0.005e6 * kBtuPerHour + 0.5 * kGpmHeatPerKelvin * ((120 - 32) / 1.8 - mains[h]) +
                1 * kGpmHeatPerKelvin * 10 / 1.8,
            0.1)
            << h;
        EXPECT_NEAR(
            m.waterHeaters[0].demand[h] - base->year.hvac.model.waterHeaters[0].demand[h], 0.01e6 * kBtuPerHour, 0.01)
            << h;
    }
    // The towers are sized for the process heat beside the chiller's.
    EXPECT_NEAR(m.plant.otherCondenserDesign, condenser, 0.1);

    const HvacRunResults& y = r->results;
    double coolingOff = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(y.plant.otherCondenserHeat[h], condenser, 1e-6 * condenser) << h;
        ASSERT_NEAR(y.plant.heatingDemand[h] - y.plant.loopLoss[h], y.hotWaterDemand[h] + m.processHeating[h],
            1e-6 * (1 + y.plant.heatingDemand[h]))
            << h;
        if (y.plant.coolingDemand[h] <= 0) {
            coolingOff += 1;
            ASSERT_GT(y.plant.towerFanPower[h], 0.0) << h;
        }
    }
    EXPECT_GT(coolingOff, 1000.0);
    EXPECT_EQ(y.plant.unmetHours, 0);
    // The year's water-heater balance: heat made less the tank's loss is the
    // base's draw plus the DHW loop's process.
    const DomesticWaterResults& d = y.waterHeaters[0];
    const DomesticWaterResults& db = base->results.waterHeaters[0];
    EXPECT_NEAR((sum(d.heat) - sum(d.tankLoss)) - (sum(db.heat) - sum(db.tankLoss)), 8760 * 0.01e6 * kBtuPerHour,
        1e-6 * sum(d.heat));
    EXPECT_NEAR(sum(d.unmet), 0.0, 1.0);
    // More boiler fuel and more tower fan than the office without them.
    EXPECT_GT(y.plant.annualBoilerFuel, base->results.plant.annualBoilerFuel);
    EXPECT_GT(y.plant.annualTowerFan, base->results.plant.annualTowerFan);
}

// The floor-2 system as water-loop heat pumps. Its WLHP loop carries 0.01
// MBtu/h of its own process heat and a PROCESS-LOAD taking 0.005 MBtu/h: each
// hour the loop's net heat is the heat pumps' plus 0.005 MBtu/h, rejected by
// the fluid cooler (its fan at the cooler's ratio) or made up by hot water.
// Outside the loop's own hours the process still runs its pump and puts its
// heat in. A refrigeration rack's desuperheater on the loop gives it heat
// only in hours its hot water makes some up, and the plant's hot water less
// by it.
TEST(PlantProcessRoad, ProcessAndReclaimedHeatOnTheHeatPumpsLoop)
{
    const std::string vav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string loop = "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n";
    const std::string rack = rackReclaimingTo("WLHP Loop");
    const auto withLoop = [&](const std::string& process, const std::string& more) {
        return officeYear({{vav, "   TYPE         = HP\n"}, {kBoiler, loop + process + "   ..\n" + more + kBoiler}});
    };
    const auto base = withLoop("", "");
    const auto r = withLoop("   PROCESS-LOAD = ( 0.01 )\n",
        "\"Drain\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"WLHP Loop\"\n   PROCESS-LOAD = -0.005 "
        "..\n");
    const auto reclaim = withLoop("", rack);
    for (const auto* o : {base.get(), r.get(), reclaim.get()})
        ASSERT_TRUE(o->year.hvac.ok()) << problems(o->year.hvac);
    const ZonalSystem& z = r->year.hvac.model.zonal[0];
    ASSERT_EQ(z.loopProcess.size(), 8760u);
    const double process = 0.005e6 * kBtuPerHour;
    const SystemResults& s = r->results.zonal[0];
    const SystemResults& b = base->results.zonal[0];
    int rejectedHours = 0, madeUpHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(z.loopProcess[h], process, 0.01) << h;
        const double net = b.loopHeat[h] + process;
        ASSERT_NEAR(s.loopHeat[h], net, 1e-6 * (1 + std::abs(b.loopHeat[h]) + process)) << h;
        ASSERT_NEAR(s.heatRejectionElectric[h], z.loopCoolerEir * std::max(0.0, net),
            1e-6 * (1 + std::abs(b.loopHeat[h]) + process))
            << h;
        ASSERT_NEAR(s.hotWater[h] - b.hotWater[h], std::max(0.0, -net) - std::max(0.0, -b.loopHeat[h]),
            1e-6 * (1 + std::abs(b.loopHeat[h]) + process))
            << h;
        ASSERT_EQ(s.pumpElectric[h], z.loopPumpPower) << h; // the process keeps the loop's pump on
        rejectedHours += net > 0;
        madeUpHours += net < 0;
    }
    EXPECT_GT(rejectedHours, 0);
    EXPECT_GT(madeUpHours, 0);

    // The loop on "Occ Sch" (PUMP-SCHEDULE): outside its hours the heat pumps
    // stop, while the process still runs the pump and puts its heat in.
    const auto hours = withLoop("   LOOP-OPERATION = SCHEDULED\n   PUMP-SCHEDULE = \"Occ Sch\"\n"
                                "   PROCESS-LOAD = ( 0.01 )\n",
        "\"Drain\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"WLHP Loop\"\n   PROCESS-LOAD = -0.005 "
        "..\n");
    ASSERT_TRUE(hours->year.hvac.ok()) << problems(hours->year.hvac);
    const ZonalSystem& zh = hours->year.hvac.model.zonal[0];
    ASSERT_EQ(zh.loopHours.size(), 8760u);
    const SystemResults& sh = hours->results.zonal[0];
    int off = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        if (zh.loopHours[h])
            continue;
        ++off;
        ASSERT_NEAR(sh.loopHeat[h], process, 1e-6 * process) << h;
        ASSERT_EQ(sh.pumpElectric[h], zh.loopPumpPower) << h;
        ASSERT_NEAR(sh.heatRejectionElectric[h], zh.loopCoolerEir * process, 1e-6 * process) << h;
    }
    EXPECT_GT(off, 0);

    // The desuperheater on the loop.
    const HvacRunResults& y = reclaim->results;
    ASSERT_EQ(reclaim->year.hvac.model.refrigeration.size(), 1u);
    EXPECT_EQ(reclaim->year.hvac.model.refrigeration[0].desuperheater->toWaterLoop, "WLHP Loop");
    const RefrigerationResults& f = y.refrigeration[0];
    const SystemResults& hp = y.zonal[0];
    int reclaimedHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double makeUp = std::max(0.0, -hp.loopHeat[h]);
        ASSERT_LE(f.reclaimed[h], makeUp + 1e-6) << h;
        ASSERT_NEAR(y.plant.heatingDemand[h] - y.plant.loopLoss[h], std::max(0.0, y.hotWaterDemand[h] - f.reclaimed[h]),
            1e-6 * (1 + y.hotWaterDemand[h]))
            << h;
        reclaimedHours += f.reclaimed[h] > 0;
    }
    EXPECT_GT(reclaimedHours, 0);
    EXPECT_NEAR(f.annualReclaimed, sum(f.reclaimed), 1e-6 * f.annualReclaimed);
    EXPECT_LT(y.plant.annualBoilerFuel, base->results.plant.annualBoilerFuel);
}

// A rack's desuperheater on an HTREC loop gives the plant's hot water its
// heat ahead of the boilers, as on the HW loop: each hour the plant's heating
// demand plus the reclaimed heat is the coils', and the reclaim never passes
// the coils' demand.
TEST(PlantProcessRoad, ADesuperheaterOnARecoveryLoopHeatsThePlantsHotWater)
{
    const std::string rack = rackReclaimingTo("HR Loop");
    const auto r =
        officeYear({{kBoiler, "\"HR Loop\" = CIRCULATION-LOOP\n   TYPE         = HTREC ..\n" + rack + kBoiler}});
    ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
    ASSERT_EQ(r->year.hvac.model.refrigeration.size(), 1u);
    ASSERT_TRUE(r->year.hvac.model.refrigeration[0].desuperheater->toHotWaterLoop);
    const HvacRunResults& y = r->results;
    const RefrigerationResults& f = y.refrigeration[0];
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_LE(f.reclaimed[h], y.hotWaterDemand[h] + 1e-6) << h;
        ASSERT_NEAR(y.plant.heatingDemand[h] - y.plant.loopLoss[h] + f.reclaimed[h], y.hotWaterDemand[h],
            1e-6 * (1 + y.hotWaterDemand[h]))
            << h;
    }
    EXPECT_GT(f.annualReclaimed, 0.0);
}

// A 40 kW gas engine whose jacket water goes to the hot-water loop
// (JAC-LOOP) and to the condenser water (CW-LOOP): every hour the hot water
// takes what it asks of the jacket's 30 % of the fuel and the towers reject
// the rest, so jacket = used + to the towers, hour by hour and over the
// year; the towers get heat only in hours the boilers do not fire. The
// towers reject more than beside the engine on its jacket loop alone, less
// than beside one whose whole jacket goes to them.
TEST(PlantProcessRoad, AnEngineOnAJacketLoopAndTheCondenserWater)
{
    const auto withEngine = [&](const std::string& loops) {
        return officeYear({{kTower,
            std::string(kTower) + "\n\"Gen\" = ELEC-GENERATOR\n   TYPE         = GAS-ENGINE\n   CAPACITY     = 40\n" +
                loops + " .."}});
    };
    const auto both = withEngine("   JAC-LOOP     = \"HW Loop\"\n   CW-LOOP      = \"CW Loop\"");
    const auto jacket = withEngine("   JAC-LOOP     = \"HW Loop\"");
    const auto cooled = withEngine("   CW-LOOP      = \"CW Loop\"");
    for (const auto* o : {both.get(), jacket.get(), cooled.get()})
        ASSERT_TRUE(o->year.hvac.ok()) << problems(o->year.hvac);
    const ElecGenerator& g = both->year.hvac.model.generators.at(0);
    ASSERT_TRUE(g.recoversJacket && g.cooledByCondenserWater);
    const HvacRunResults& r = both->results;
    const GeneratorResults& gr = r.generators.at(0);
    double used = 0, toTowers = 0, partHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double heat = 0.30 * gr.fuel[h];
        ASSERT_NEAR(gr.recoveredHeat[h], heat, 1e-6 * (1 + heat)) << h;
        ASSERT_NEAR(r.plant.generatorHeatUsed[h] + gr.condenserHeat[h], heat, 1e-6 * (1 + heat)) << h;
        ASSERT_NEAR(r.plant.otherCondenserHeat[h], gr.condenserHeat[h], 1e-6 * (1 + heat)) << h;
        // Heat left for the towers only when the hot water wanted no more:
        // the boilers did not fire.
        if (gr.condenserHeat[h] > 1e-6 * heat) {
            ASSERT_EQ(r.plant.boilerFuel[h], 0.0) << h;
        }
        used += r.plant.generatorHeatUsed[h];
        toTowers += gr.condenserHeat[h];
        partHours += gr.condenserHeat[h] > 0 && r.plant.generatorHeatUsed[h] > 0;
    }
    EXPECT_GT(used, 0.0);
    EXPECT_GT(toTowers, 0.0);
    EXPECT_GT(partHours, 0.0);
    EXPECT_NEAR(used + toTowers, 0.30 * gr.annualFuel, 1e-6 * gr.annualFuel);
    EXPECT_NEAR(gr.annualCondenserHeat, toTowers, 1e-6 * toTowers);
    EXPECT_GT(sum(r.plant.otherCondenserHeat), sum(jacket->results.plant.otherCondenserHeat));
    EXPECT_LT(sum(r.plant.otherCondenserHeat), sum(cooled->results.plant.otherCondenserHeat));
}

// Two heat-recovery chillers: the first (small, loaded first) recovers
// straight to the hot-water loop (its HW-LOOP), the second to an HTREC loop
// that runs on "Occ Sch" (LOOP-OPERATION SCHEDULED). Within the HTREC loop's
// hours the plant recovers what it recovers with that loop on demand; outside
// them it recovers less, but not nothing: the first chiller still recovers
// to the hot water. The boilers make what was not recovered, at their 0.8
// efficiency, and each hour's hot water balances.
TEST(PlantProcessRoad, ARecoveryLoopOnItsOwnHoursBesideAChillerRecoveringToTheHotWater)
{
    const auto withLoop = [&](const std::string& operation) {
        return officeYear({{kChiller,
            "\"HR Pump\" = PUMP\n   HEAD         = 30 ..\n\"HR Loop\" = CIRCULATION-LOOP\n"
            "   TYPE         = HTREC\n   LOOP-PUMP    = \"HR Pump\"\n" +
                operation +
                "   ..\n\"Chiller 0\" = CHILLER\n   TYPE         = ELEC-HTREC\n   CAPACITY     = 0.01\n"
                "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\"\n   HW-LOOP      = \"HW Loop\" ..\n"
                "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HTREC\n   HTREC-LOOP   = \"HR Loop\"\n"
                "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\" .."}});
    };
    const auto onDemand = withLoop("");
    const auto scheduled = withLoop("   LOOP-OPERATION = SCHEDULED\n   HEATING-SCHEDULE = \"Occ Sch\"\n");
    for (const auto* o : {onDemand.get(), scheduled.get()})
        ASSERT_TRUE(o->year.hvac.ok()) << problems(o->year.hvac);
    const CentralPlant& plant = scheduled->year.hvac.model.plant;
    ASSERT_EQ(plant.chillers.size(), 2u);
    EXPECT_TRUE(plant.chillers[0].recoversToHotWater);
    EXPECT_FALSE(plant.chillers[1].recoversToHotWater);
    const LoopOperation& hours = plant.heatRecoveryOperation;
    ASSERT_EQ(hours.available.size(), 8760u);
    const PlantResults& d = onDemand->results.plant;
    const PlantResults& s = scheduled->results.plant;
    double lost = 0, offRecovered = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(s.heatingDelivered[h] + s.heatingUnmet[h], s.heatingDemand[h], 1e-6 * (1 + s.heatingDemand[h]));
        if (hours.availableAt(h)) {
            ASSERT_NEAR(s.recoveredHeat[h], d.recoveredHeat[h], 1e-6 * (1 + d.recoveredHeat[h])) << h;
            continue;
        }
        ASSERT_LE(s.recoveredHeat[h], d.recoveredHeat[h] + 1e-6) << h;
        lost += d.recoveredHeat[h] - s.recoveredHeat[h];
        offRecovered += s.recoveredHeat[h];
    }
    EXPECT_GT(lost, 0.0);
    EXPECT_GT(offRecovered, 0.0); // the first chiller recovers outside the loop's hours
    EXPECT_NEAR(s.annualBoilerFuel - d.annualBoilerFuel, lost / 0.8, 1e-3 * lost);
}

// The condenser-water loop on "Occ Sch" (LOOP-OPERATION SCHEDULED, its
// PUMP-SCHEDULE) with 0.02 MBtu/h of process heat on it: outside its hours
// the chiller stays off and the chilled-water load goes unmet, while the
// towers and the condenser pump still reject the process heat, every hour.
TEST(PlantProcessRoad, ACondenserLoopOnItsOwnHoursStillRejectsOtherHeat)
{
    const std::string cw = "\"CW Loop\" = CIRCULATION-LOOP\n   TYPE         = CW\n";
    const auto r = officeYear(
        {{cw, cw + "   LOOP-OPERATION = SCHEDULED\n   PUMP-SCHEDULE = \"Occ Sch\"\n   PROCESS-LOAD = ( 0.02 )\n"}});
    ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
    const CentralPlant& plant = r->year.hvac.model.plant;
    ASSERT_EQ(plant.condenserWaterOperation.available.size(), 8760u);
    const double process = 0.02e6 * kBtuPerHour;
    const PlantResults& p = r->results.plant;
    int offHours = 0, offWithLoad = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(p.otherCondenserHeat[h], process, 1e-6 * process) << h;
        ASSERT_GT(p.towerFanPower[h], 0.0) << h;
        if (plant.condenserWaterOperation.availableAt(h))
            continue;
        ++offHours;
        ASSERT_EQ(p.chillerPower[h], 0.0) << h;
        ASSERT_GT(p.pumpPower[h], 0.0) << h; // the condenser pump for the process heat
        if (p.coolingDemand[h] > 0) {
            ++offWithLoad;
            ASSERT_NEAR(p.coolingUnmet[h], p.coolingDemand[h], 1e-6 * p.coolingDemand[h]) << h;
        }
    }
    EXPECT_GT(offHours, 0);
    EXPECT_GT(offWithLoad, 0);
}

// The office with the plant's sub-meter "Plant" (under the building's meter,
// with 2 kW of its own EXTERIOR-POWER on "Occ Sch") held by a METER-CONTROL,
// the chiller on it and `more` after the chiller; translated, not run.
std::unique_ptr<OfficeRun> chillerOnALimitedSubMeter(const std::string& more = "")
{
    const std::string chiller = std::string(kChiller).substr(0, std::string(kChiller).size() - 3);
    return officeYear({{"\"Gas Meter\" = FUEL-METER",
                           "\"Plant\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\"\n"
                           "   EXTERIOR-POWER = 2\n   EXTERIOR-SCH = \"Occ Sch\" ..\n"
                           "\"Plant Limit\" = METER-CONTROL\n   ELEC-METER = \"Plant\"\n   MAX-DEMAND = 1000 ..\n"
                           "\"Gas Meter\" = FUEL-METER"},
                          {kChiller, chiller + "\n   ELEC-METER   = \"Plant\" .." + more}},
        false);
}

// The year of `r`'s systems with no demand limit (`limit` 0) or with its
// limit's MAX-DEMAND at `limit` (W).
HvacRunResults yearLimitedTo(const OfficeRun& r, double limit)
{
    HvacModel m = r.year.hvac.model;
    if (limit > 0)
        m.plant.demandLimit.maxDemand = limit;
    else
        m.plant.demandLimit = DemandLimit{};
    return simulateHvac(m, r.year.loads, r.year.weather);
}

// A METER-CONTROL on the plant's sub-meter ("Plant", under the building's
// meter, with 2 kW of its own EXTERIOR-POWER on "Occ Sch" and the chiller on
// it) holds that meter's demand: each hour the chiller's power plus its own
// load stays at or under the limit (80 % of the unlimited year's highest of
// the two together), the chiller load shed where it would pass it and
// nothing shed where it would not; the rest of the building does not count.
TEST(PlantProcessRoad, ADemandLimitOnASubMeterShedsTheChillersOnIt)
{
    const auto r = chillerOnALimitedSubMeter();
    ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
    const HvacModel& m = r->year.hvac.model;
    ASSERT_FALSE(m.demandLimitMeter.meters.empty());
    const std::vector<double>& own = m.demandLimitMeter.ownLoads;
    ASSERT_EQ(own.size(), 8760u);
    // Thursday 2 January, 9-10 h (occupancy 0.9) and 2-3 h (0).
    EXPECT_NEAR(own[24 + 9], 0.9 * 2e3, 1e-3);
    EXPECT_NEAR(own[24 + 2], 0.0, 1e-9);
    const HvacRunResults unlimited = yearLimitedTo(*r, 0);
    double peak = 0;
    for (std::size_t h = 0; h < 8760; ++h)
        peak = std::max(peak, unlimited.plant.chillerPower[h] + own[h]);
    ASSERT_GT(peak, 4e3);
    const double limit = 0.8 * peak;
    const HvacRunResults y = yearLimitedTo(*r, limit);
    int shedHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_LE(y.plant.chillerPower[h] + own[h], limit + 1e-3) << h;
        if (unlimited.plant.chillerPower[h] + own[h] <= limit) {
            ASSERT_EQ(y.plant.coolingShed[h], 0.0) << h;
            continue;
        }
        ++shedHours;
        ASSERT_GT(y.plant.coolingShed[h], 0.0) << h;
        ASSERT_NEAR(y.plant.chillerPower[h] + own[h], limit, 1e-3 * peak) << h;
    }
    EXPECT_GT(shedHours, 0);
}

// The same limit beside a second chiller on the building's meter, loaded
// after the first: the limit holds the first chiller's power with the
// sub-meter's own load each hour; the second is not held, and takes on
// cooling the first gives up.
TEST(PlantProcessRoad, ADemandLimitOnASubMeterLeavesTheOtherChillers)
{
    const auto r = chillerOnALimitedSubMeter("\n\"Chiller 2\" = CHILLER\n"
                                             "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"\n"
                                             "   CW-LOOP      = \"CW Loop\" ..");
    ASSERT_TRUE(r->year.hvac.ok()) << problems(r->year.hvac);
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.plant.chillers.size(), 2u);
    EXPECT_EQ(m.plant.demandLimitChillers, (std::vector<char>{1, 0}));
    ASSERT_TRUE(m.plant.electricEach);
    const std::vector<double>& own = m.demandLimitMeter.ownLoads;
    const HvacRunResults unlimited = yearLimitedTo(*r, 0);
    double peak = 0;
    for (std::size_t h = 0; h < 8760; ++h)
        peak = std::max(peak, unlimited.plant.chillerElectric[0].cooling[h] + own[h]);
    ASSERT_GT(peak, 2.5e3); // above the own 2 kW, which the limit cannot shed
    const double limit = 0.8 * peak;
    const HvacRunResults y = yearLimitedTo(*r, limit);
    double second = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_LE(y.plant.chillerElectric[0].cooling[h] + own[h], limit + 1e-3) << h;
        ASSERT_NEAR(y.plant.coolingDelivered[h] + y.plant.coolingUnmet[h], y.plant.coolingDemand[h],
            1e-6 * (1 + y.plant.coolingDemand[h]))
            << h;
        second += y.plant.chillerElectric[1].cooling[h] - unlimited.plant.chillerElectric[1].cooling[h];
    }
    EXPECT_LT(y.plant.chillers[0].delivered, unlimited.plant.chillers[0].delivered);
    EXPECT_GT(y.plant.chillers[1].delivered, unlimited.plant.chillers[1].delivered);
    EXPECT_GT(second, 0.0);
}

// A WLHP loop no heat-pump system is on, carrying 0.01 MBtu/h of its own
// process heat and a PROCESS-LOAD drawing 0.02 MBtu/h by "Occ Sch", is a
// plain loop: each hour its heat is the process's (as the heat pumps' loop
// would carry it), rejected by its cooler at the cooler's ratio or made up
// by the plant's hot water, its pump on while it carries any. A rack's
// desuperheater on it gives it heat only in hours its hot water makes some
// up, and the plant's hot water less by it.
TEST(PlantProcessRoad, AWaterLoopWithoutHeatPumpsCarriesItsProcessHeat)
{
    const std::string vav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string loop = "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n   PROCESS-LOAD = ( 0.01 ) ..\n"
                             "\"Drain\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"WLHP Loop\"\n"
                             "   PROCESS-LOAD = -0.02\n   PROCESS-SCH  = \"Occ Sch\" ..\n";
    const std::string rack = rackReclaimingTo("WLHP Loop");
    const auto base = officeYear({});
    const auto plain = officeYear({{kBoiler, loop + kBoiler}});
    const auto heatPumps = officeYear({{vav, "   TYPE         = HP\n"}, {kBoiler, loop + kBoiler}});
    const auto reclaim = officeYear({{kBoiler, loop + rack + kBoiler}});
    for (const auto* o : {base.get(), plain.get(), heatPumps.get(), reclaim.get()})
        ASSERT_TRUE(o->year.hvac.ok()) << problems(o->year.hvac);
    const HvacModel& m = plain->year.hvac.model;
    ASSERT_EQ(m.plainWaterLoops.size(), 1u);
    const PlainWaterLoop& l = m.plainWaterLoops[0];
    EXPECT_EQ(l.name, "WLHP Loop");
    EXPECT_GT(l.pumpPower, 0.0);
    EXPECT_TRUE(heatPumps->year.hvac.model.plainWaterLoops.empty());
    const std::vector<double>& carried = heatPumps->year.hvac.model.zonal.at(0).loopProcess;
    ASSERT_EQ(l.heat.size(), 8760u);
    ASSERT_EQ(carried, l.heat); // the process's heat, as the heat pumps' loop takes it
    const HvacRunResults& y = plain->results;
    ASSERT_EQ(y.plainWaterLoops.size(), 1u);
    const PlainWaterLoopHours& p = y.plainWaterLoops[0];
    const double own = 0.01e6 * kBtuPerHour, drain = 0.02e6 * kBtuPerHour;
    int rejected = 0, madeUp = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        // Between the loop's own heat alone and less the whole drain.
        ASSERT_LE(l.heat[h], own + 0.01) << h; // W: the data hold the loads as floats
        ASSERT_GE(l.heat[h], own - drain - 0.01) << h;
        // The loop's heat in is its cooler's out, or its hot water's in.
        ASSERT_NEAR(p.cooler[h] - p.hotWater[h], l.heat[h], 1e-9) << h;
        ASSERT_GE(std::min(p.cooler[h], p.hotWater[h]), 0.0) << h;
        ASSERT_NEAR(p.coolerElectric[h], l.coolerEir * p.cooler[h], 1e-9) << h;
        ASSERT_EQ(p.pumpElectric[h], l.heat[h] != 0 ? l.pumpPower : 0.0) << h;
        // What the loop's hot water makes up is asked of the plant.
        ASSERT_NEAR(y.hotWaterDemand[h] - base->results.hotWaterDemand[h], p.hotWater[h], 1e-6 * (1 + p.hotWater[h]))
            << h;
        rejected += p.cooler[h] > 0;
        madeUp += p.hotWater[h] > 0;
    }
    EXPECT_GT(rejected, 0);
    EXPECT_GT(madeUp, 0);
    const double fan = sum(y.meters.hourly(Fuel::electricity, EndUse::heatRejection)) -
        sum(base->results.meters.hourly(Fuel::electricity, EndUse::heatRejection));
    EXPECT_NEAR(fan, sum(p.coolerElectric), 1e-6 * sum(p.coolerElectric));
    EXPECT_GT(y.plant.annualBoilerFuel, base->results.plant.annualBoilerFuel);

    // The desuperheater on the plain loop.
    const HvacRunResults& r = reclaim->results;
    const RefrigerationResults& f = r.refrigeration.at(0);
    int reclaimedHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_LE(f.reclaimed[h], r.plainWaterLoops.at(0).hotWater[h] + 1e-6) << h;
        ASSERT_NEAR(r.plant.heatingDemand[h] - r.plant.loopLoss[h], std::max(0.0, r.hotWaterDemand[h] - f.reclaimed[h]),
            1e-6 * (1 + r.hotWaterDemand[h]))
            << h;
        reclaimedHours += f.reclaimed[h] > 0;
    }
    EXPECT_GT(reclaimedHours, 0);
}

// What the engine cannot run, or what makes no sense, fails naming the
// component and keyword.
TEST(PlantProcessRoad, AProcessOrDesuperheaterOnTheWrongLoopIsNamed)
{
    const std::string loop = "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n";
    const std::string rackOn = "\"Cond\" = CONDENSER ..\n\"Cases\" = REFG-CIRCUIT\n   CASE-LOAD    = 30000\n"
                               "   SUCTION-T    = 20 ..\n\"Group\" = SUCTION-GROUP\n   REFG-CIRCUITS = ( \"Cases\" )\n"
                               "   SUCTION-T    = 20 ..\n"
                               "\"DSH\" = DESUPERHEATER\n   HW-LOOP      = ";
    const std::string rackEnd = " ..\n\"Rack\" = REFG-SYSTEM\n   CONDENSER    = \"Cond\"\n"
                                "   DESUPERHEATER = \"DSH\"\n   SUCTION-GROUPS = ( \"Group\" ) ..\n";
    const struct
    {
        std::string plant;
        const char* named;
        const char* remedy = ""; // what to give instead, for a mistaken input
    } cases[] = {
        {"\"Sinks\" = PROCESS-LOAD\n   TYPE = DOM-HOT-WATER\n   CIRCULATION-LOOP = \"CW Loop\" ..\n",
            "PROCESS-LOAD Sinks: a DOM-HOT-WATER load draws hot water",
            "name one of those or leave it out for the DHW loop; a heat load on that loop is a TYPE PROCESS."},
        {"\"Glycol\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"CHW Loop\"\n"
         "   PROCESS-LOAD = 0.01\n   RECIRC-FLOW = 2 ..\n",
            "PROCESS-LOAD Glycol: RECIRC-FLOW circulates hot water", "or leave RECIRC-FLOW out."},
        {"\"Wash\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"CW Loop\"\n"
         "   PROCESS-FLOW = 2\n   PROCESS-T = 70 ..\n",
            "PROCESS-LOAD Wash: its PROCESS-FLOW returns to the condenser-water (CW) loop at a PROCESS-T not above",
            "give a PROCESS-T above the loop's DESIGN-COOL-T, or put a process warmed by the condenser heat on a "
            "heat-recovery (HTREC) loop."},
        {"\"Wash\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"HW Loop\"\n   PROCESS-LOAD = -0.01 ..\n",
            "PROCESS-LOAD Wash: PROCESS-LOAD, PROCESS-FLOW and RECIRC-FLOW must not be negative"},
        {rackOn + "\"CHW Loop\"" + rackEnd, "DESUPERHEATER DSH: its HW-LOOP only cools",
            "leave HW-LOOP out for the domestic hot water, or leave the DESUPERHEATER out and the condenser rejects "
            "the superheat."},
        {loop + rackOn + "\"WLHP Loop\"" + rackEnd,
            "DESUPERHEATER DSH: its HW-LOOP WLHP Loop is a water-loop heat-pump (WLHP) loop no heat-pump system"},
        {kDhw + "   PROCESS-LOAD = ( 0.01 ) ..\n" + kHeater,
            "CIRCULATION-LOOP DHW Loop: its PROCESS-LOAD adds heat to the loop's water"},
    };
    for (const auto& c : cases) {
        const auto r = officeYear({{kBoiler, c.plant + kBoiler}}, false);
        ASSERT_FALSE(r->year.hvac.ok()) << c.named;
        EXPECT_NE(problems(r->year.hvac).find(c.named), std::string::npos) << c.named << "\n" << problems(r->year.hvac);
        EXPECT_NE(problems(r->year.hvac).find(c.remedy), std::string::npos) << c.remedy << "\n"
                                                                            << problems(r->year.hvac);
    }
}

} // namespace
} // namespace zefsim::engine
