// The reference office whose chillers on several chilled-water loops recover
// heat to one heat-recovery (HTREC) loop, or whose further loop's absorbers
// take their heat from the first hot-water loop's boilers through the HTREC
// loop or beside chillers heating a further hot-water loop: read by READ_BDL,
// translated from the simulation data file and run for a year in Boston.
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
#include "engine/LoopPlants.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

std::unique_ptr<OfficeRun> officeYear(const Edits& edits)
{
    return talvane::road::officeYear("reference-recovery-loops", "recovery.inp", edits);
}

// A heat-recovery loop with its pump, its water going to the first HW loop.
const std::string kRecoveryLoop = "\"HR Pump\" = PUMP\n   HEAD         = 30 ..\n"
                                  "\"HR Loop\" = CIRCULATION-LOOP\n   TYPE         = HTREC\n"
                                  "   LOOP-PUMP    = \"HR Pump\" ..\n";
// A chilled-water loop `loop` with its pump and chiller `name` (`keywords`
// after its TYPE), rejecting to the first condenser loop.
std::string chilledLoop(const std::string& loop, const std::string& name, const std::string& keywords)
{
    return "\"" + loop + " Pump\" = PUMP\n   HEAD         = 60 ..\n\"" + loop +
        "\" = CIRCULATION-LOOP\n   TYPE         = CHW\n   LOOP-PUMP    = \"" + loop + " Pump\" ..\n\"" + name +
        "\" = CHILLER\n" + keywords + "   CHW-LOOP     = \"" + loop + "\"\n   CW-LOOP      = \"CW Loop\" ..\n";
}
const std::string kRecovering = "   TYPE         = ELEC-HTREC\n   HTREC-LOOP   = \"HR Loop\"\n";
const std::string kPlain = "   TYPE         = ELEC-HERM-REC\n";
// Chiller 1 (the first loop's) as `keywords`.
std::pair<std::string, std::string> firstChiller(const std::string& keywords)
{
    return {
        "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"", keywords + "   CHW-LOOP     = \"CHW Loop\""};
}
// The floor-2 system as fan coils whose office zone is on `office` and
// conference zone on `conference` (chilled-water loops).
Edits fanCoilsOn(const std::string& office, const std::string& conference)
{
    return {{"   TYPE         = VAVS", "   TYPE         = FC"},
        {"   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"" + office + "\"\n   TERMINAL-TYPE"},
        {"   SPACE        = \"Conference\" ..",
            "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"" + conference + "\" .."}};
}

double boilersDelivered(const PlantResults& p)
{
    double d = 0;
    for (const MachineTotals& b : p.boilers)
        d += b.delivered;
    return d;
}

// Chillers of two plants recovering to one HTREC loop, against the run
// where only the plant that runs first recovers to it: the fan coils'
// conference unit on CHW 2 (whose Chiller 2 recovers), the office unit on the
// first loop (Chiller 1) or on CHW 3 (Chiller 3). The plant run first (CHW 2)
// gives the first HW loop exactly what it gives alone, hour by hour; the
// second recovers against what it leaves: every hour the heat of both is all
// taken and no more than the loop asks, the loop balances and the boilers
// deliver less by what the second recovered. The HTREC loop's pump stays the
// central plant's, sized for both plants' chillers, and carries both. The
// same two chillers on the first loop (both units there): in the hours the
// split's recovery meets the whole demand, nearly always the one plant's
// does too, and their heat over those hours agrees within 1 % (the one
// plant loads its first chiller first, whose condenser heat at that load
// may fall short of the demand where two lighter-loaded chillers' did not).
TEST(HeatRecoveryLoopsRoad, PlantsRecoveringToOneHeatRecoveryLoopShareItsDemandInOrder)
{
    const std::string toHotWater = "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n";
    const struct
    {
        const char* what;
        bool central; // the second plant: the central one (Chiller 1), else CHW 3's (Chiller 3)
        const std::string& keywords; // the recovering chillers'
    } cases[] = {
        {"first loop and CHW 2", true, kRecovering},
        {"CHW 2 and CHW 3", false, kRecovering},
        // Straight to the first HW loop's water: the same order, no HTREC pump.
        {"CHW 2 and CHW 3 on the HW loop", false, toHotWater},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool central = c.central, throughLoop = &c.keywords == &kRecovering;
        // `second`: the second plant's chiller recovers too (else it is plain).
        const auto edits = [&](bool second) {
            Edits e = fanCoilsOn(central ? "CHW Loop" : "CHW 3", "CHW 2");
            e.push_back({kBoiler, kRecoveryLoop + kBoiler});
            e.push_back({kTower,
                chilledLoop("CHW 2", "Chiller 2", c.keywords) +
                    (central ? "" : chilledLoop("CHW 3", "Chiller 3", second ? c.keywords : kPlain)) + kTower});
            if (central && second)
                e.push_back(firstChiller(c.keywords));
            return e;
        };
        const auto r = officeYear(edits(true));
        const auto alone = officeYear(edits(false));
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        ASSERT_TRUE(alone->year.hvac.ok()) << alone->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_GE(m.loopPlants.size(), 1u);
        ASSERT_EQ(m.loopPlants[0].loop, "CHW 2");
        ASSERT_EQ(m.loopPlants.size(), central ? 1u : 2u);
        for (const LoopPlant& l : m.loopPlants) {
            EXPECT_TRUE(l.heatsFirstLoop) << l.loop;
            EXPECT_EQ(l.sharesRecoveryLoop, throughLoop) << l.loop;
            EXPECT_TRUE(l.plant.heatRecoveryPump.name.empty()) << l.loop;
        }
        if (throughLoop) {
            // The pump stays the central plant's, sized for both plants'
            // chillers (alone, CHW 2's chiller had it).
            const Pump& pump = m.plant.heatRecoveryPump;
            const Pump& alonePump = alone->year.hvac.model.loopPlants[0].plant.heatRecoveryPump;
            ASSERT_FALSE(pump.name.empty());
            ASSERT_FALSE(alonePump.name.empty());
            EXPECT_GT(pump.designFlow, alonePump.designFlow);
            EXPECT_NEAR(pump.head, alonePump.head, 1e-9);
        }

        const PlantResults& p1 = r->results.plant;
        const PlantResults& first = r->results.loopPlants[0].plant;
        const PlantResults& firstAlone = alone->results.loopPlants[0].plant;
        const PlantResults& second = central ? p1 : r->results.loopPlants[1].plant;
        expectBalance(p1, r->results.hotWaterDemand, false, "first HW loop");
        for (std::size_t k = 0; k < m.loopPlants.size(); ++k)
            expectBalance(
                r->results.loopPlants[k].plant, r->results.loopPlants[k].demand, true, m.loopPlants[k].loop.c_str());
        EXPECT_EQ(p1.heatingUnmetHours, 0);
        double fromSecond = 0, asked = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            // The plant run first takes what its chillers give, as alone.
            ASSERT_NEAR(
                first.heatingDelivered[h], firstAlone.heatingDelivered[h], 1e-9 * (1 + firstAlone.heatingDelivered[h]))
                << h;
            // The second recovers against the rest: never past the loop's demand.
            const double gave = central ? p1.recoveredHeat[h] : second.heatingDelivered[h];
            const double further = first.heatingDelivered[h] + (central ? 0.0 : gave);
            ASSERT_NEAR(p1.otherPlantHeatUsed[h], further, 1e-6 * (1 + further)) << h;
            ASSERT_LE(first.heatingDelivered[h] + gave, p1.heatingDemand[h] + 1e-6 * (1 + p1.heatingDemand[h])) << h;
            // The heat through the HTREC loop (its pump's flow) is the plant's own.
            ASSERT_NEAR(first.recoveryLoopHeat[h], throughLoop ? first.heatingDelivered[h] : 0.0,
                1e-6 * (1 + first.heatingDelivered[h]))
                << h;
            fromSecond += gave;
            asked += p1.heatingDemand[h];
        }
        EXPECT_GT(fromSecond, 0.0);
        EXPECT_NEAR(boilersDelivered(alone->results.plant) - boilersDelivered(p1), fromSecond, 1e-6 * fromSecond);
        EXPECT_LT(sum(p1.boilerFuel), sum(alone->results.plant.boilerFuel));

        // The same two chillers on the first loop, both units there.
        Edits oneEdits = fanCoilsOn("CHW Loop", "CHW Loop");
        oneEdits.push_back({kBoiler, kRecoveryLoop + kBoiler});
        oneEdits.push_back({kChiller,
            std::string(kChiller) + "\n\"Chiller 2\" = CHILLER\n" + c.keywords +
                "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\" .."});
        oneEdits.push_back(firstChiller(c.keywords));
        const auto one = officeYear(oneEdits);
        ASSERT_TRUE(one->year.hvac.ok()) << one->year.hvac.problems.front();
        const double together = sum(one->results.plant.recoveredHeat);
        const PlantResults& o = one->results.plant;
        int limited = 0, bothLimited = 0;
        double splitLimited = 0, oneLimited = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            const double total =
                first.heatingDelivered[h] + (central ? p1.recoveredHeat[h] : second.heatingDelivered[h]);
            if (p1.heatingDemand[h] > 0 && total >= p1.heatingDemand[h] * (1 - 1e-9)) {
                ++limited;
                splitLimited += total;
                oneLimited += o.recoveredHeat[h];
                bothLimited += o.recoveredHeat[h] >= o.heatingDemand[h] * (1 - 1e-9) ? 1 : 0;
            }
        }
        ASSERT_GT(limited, 0);
        EXPECT_NEAR(oneLimited, splitLimited, 0.01 * splitLimited);
        EXPECT_GT(bothLimited, limited * 9 / 10);
        std::printf(
            "%-22s recovered: first %8.0f second %8.0f (alone %8.0f, one plant %8.0f) of %8.0f asked; "
            "boilers' fuel %8.0f (alone %8.0f, one plant %8.0f); pumps %7.0f + %7.0f (alone %7.0f + %7.0f) kWh\n",
            c.what, sum(first.heatingDelivered) / 1e3, fromSecond / 1e3, sum(firstAlone.heatingDelivered) / 1e3,
            together / 1e3, asked / 1e3, sum(p1.boilerFuel) / 1e3, sum(alone->results.plant.boilerFuel) / 1e3,
            sum(one->results.plant.boilerFuel) / 1e3, sum(p1.pumpPower) / 1e3, sum(first.pumpPower) / 1e3,
            sum(alone->results.plant.pumpPower) / 1e3, sum(firstAlone.pumpPower) / 1e3);
    }
}

// An absorber on CHW 2 whose HTREC-LOOP is the HTREC loop takes its heat
// where that loop's make-up comes from, the first HW loop's boilers, as one
// naming the HW loop does (and as the first loop's absorbers naming the
// HTREC loop do): the year is the same hour by hour, the boilers giving it
// every hour the heat it took.
TEST(HeatRecoveryLoopsRoad, AnAbsorberOnTheHeatRecoveryLoopIsHeatedByTheFirstLoopsBoilers)
{
    const std::pair<std::string, std::string> floorOnSecond{
        "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"};
    const auto run = [&](const std::string& heatLoop) {
        return officeYear({floorOnSecond,
            {kTower,
                kRecoveryLoop + chilledLoop("CHW 2", "Chiller 2", "   TYPE         = ABSOR-1\n" + heatLoop) + kTower}});
    };
    const auto r = run("   HTREC-LOOP   = \"HR Loop\"\n");
    const auto hw = run("   HW-LOOP      = \"HW Loop\"\n");
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    ASSERT_TRUE(hw->year.hvac.ok()) << hw->year.hvac.problems.front();
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    EXPECT_TRUE(m.loopPlants[0].plant.absorbersHeatedElsewhere);
    EXPECT_NEAR(m.plant.otherAbsorberDesign, hw->year.hvac.model.plant.otherAbsorberDesign, 1e-9);
    const PlantResults& p1 = r->results.plant;
    const PlantResults& p2 = r->results.loopPlants[0].plant;
    const PlantResults& h1 = hw->results.plant;
    const PlantResults& h2 = hw->results.loopPlants[0].plant;
    expectBalance(p2, r->results.loopPlants[0].demand, true, "CHW 2");
    expectBalance(p1, r->results.hotWaterDemand, false, "first HW loop");
    double given = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(p1.otherAbsorberHeatGiven[h], p2.absorberHeat[h], 1e-6 * (1 + p2.absorberHeat[h])) << h;
        ASSERT_NEAR(p2.absorberHeat[h], h2.absorberHeat[h], 1e-9 * (1 + h2.absorberHeat[h])) << h;
        ASSERT_NEAR(p2.coolingDelivered[h], h2.coolingDelivered[h], 1e-9 * (1 + h2.coolingDelivered[h])) << h;
        ASSERT_NEAR(p1.boilerFuel[h] + p1.chillerFuel[h], h1.boilerFuel[h] + h1.chillerFuel[h],
            1e-9 * (1 + h1.boilerFuel[h] + h1.chillerFuel[h]))
            << h;
        given += p1.otherAbsorberHeatGiven[h];
    }
    EXPECT_GT(given, 0.0);
    EXPECT_EQ(p2.unmetHours, 0);
    EXPECT_EQ(p1.heatingUnmetHours, 0);
    std::printf("absorber on the HTREC loop: heat %8.0f, cooling %8.0f, first boilers' fuel %8.0f (%8.0f for it) kWh\n",
        given / 1e3, p2.annualCooling / 1e3, (sum(p1.boilerFuel) + sum(p1.chillerFuel)) / 1e3,
        sum(p1.chillerFuel) / 1e3);
}

// The floor-2 VAV on CHW 2 and HW 2, the first loops serving nothing else:
// CHW 2's recovering Chiller 3 (0.01 MBtu/h, loaded first) heats HW 2 and its
// absorbers (ABSOR-1: Chiller 2, then Chiller 4) take the heat of the loops
// `heatLoops` name, in that order (Chiller 2 with `firstKeywords` too), and
// the edits `more`.
std::unique_ptr<OfficeRun> absorbersBesideSecondHotLoop(
    const std::vector<std::string>& heatLoops, const std::string& firstKeywords = "", const Edits& more = {})
{
    std::string absorbers;
    for (std::size_t i = 0; i < heatLoops.size(); ++i)
        absorbers += "\"Chiller " + std::to_string(i == 0 ? 2 : i + 3) +
            "\" = CHILLER\n   TYPE         = ABSOR-1\n   HW-LOOP      = \"" + heatLoops[i] + "\"\n" +
            (i == 0 ? firstKeywords : "") + "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n";
    Edits edits = more;
    edits.push_back({kTower,
        kSecondHotLoop +
            chilledLoop("CHW 2", "Chiller 3",
                "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW 2\"\n   CAPACITY     = 0.01\n") +
            absorbers + kTower});
    return officeYear(floorOnSecondLoops(std::move(edits)));
}

// CHW 2's absorber (Chiller 2) takes the first HW loop's heat while its
// recovering Chiller 3 (loaded first, 0.01 MBtu/h) heats HW 2, whose Boiler 2 serves the floor's coils:
// the floor-2 VAV on CHW 2 and HW 2, the first loops serving nothing else.
// Against both chillers naming HW 2 (the absorber then heated by Boiler 2):
// CHW 2 cools the same and the absorber takes the same heat hour by hour;
// Chiller 3 recovers the same; here Boiler 2 serves only the coils (sized for
// them alone) and the first loop's Boiler 1 gives the absorber every hour
// the heat it took, so Boiler 2 delivers less by exactly that heat.
TEST(HeatRecoveryLoopsRoad, AFurtherLoopsAbsorbersTakeTheFirstLoopsHeatBesideItsOwnHotLoop)
{
    const auto r = absorbersBesideSecondHotLoop({"HW Loop"});
    const auto own = absorbersBesideSecondHotLoop({"HW 2"});
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    ASSERT_TRUE(own->year.hvac.ok()) << own->year.hvac.problems.front();
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    const LoopPlant& l = m.loopPlants[0];
    EXPECT_EQ(l.hotLoop, "HW 2");
    EXPECT_TRUE(l.plant.absorbersHeatedElsewhere);
    ASSERT_EQ(l.plant.boilers.size(), 1u);
    ASSERT_EQ(own->year.hvac.model.loopPlants.at(0).plant.boilers.size(), 1u);
    // Boiler 2 sized for the coils alone, Boiler 1 for the absorber.
    const double absorberDesign = m.plant.otherAbsorberDesign;
    EXPECT_GT(absorberDesign, 0.0);
    EXPECT_LT(l.plant.boilers[0].capacity, own->year.hvac.model.loopPlants[0].plant.boilers[0].capacity);
    ASSERT_EQ(m.plant.boilers.size(), 1u);
    EXPECT_GE(m.plant.boilers[0].capacity, absorberDesign);

    const PlantResults& p1 = r->results.plant;
    const PlantResults& p2 = r->results.loopPlants[0].plant;
    const PlantResults& o2 = own->results.loopPlants[0].plant;
    const LoopPlantResults& lr = r->results.loopPlants[0];
    double given = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(
            p2.coolingDelivered[h] + p2.coolingUnmet[h], lr.demand[h] + p2.loopGain[h], 1e-6 * (1 + lr.demand[h]))
            << h;
        ASSERT_NEAR(
            p2.heatingDelivered[h] + p2.heatingUnmet[h], lr.hotDemand[h] + p2.loopLoss[h], 1e-6 * (1 + lr.hotDemand[h]))
            << h;
        ASSERT_NEAR(p1.otherAbsorberHeatGiven[h], p2.absorberHeat[h], 1e-6 * (1 + p2.absorberHeat[h])) << h;
        ASSERT_NEAR(p2.absorberHeat[h], o2.absorberHeat[h], 1e-6 * (1 + o2.absorberHeat[h])) << h;
        ASSERT_NEAR(p2.coolingDelivered[h], o2.coolingDelivered[h], 1e-6 * (1 + o2.coolingDelivered[h])) << h;
        ASSERT_NEAR(p2.recoveredHeat[h], o2.recoveredHeat[h], 1e-6 * (1 + o2.recoveredHeat[h])) << h;
        ASSERT_NEAR(p2.heatingDelivered[h], o2.heatingDelivered[h], 1e-6 * (1 + o2.heatingDelivered[h])) << h;
        given += p1.otherAbsorberHeatGiven[h];
    }
    EXPECT_GT(given, 0.0);
    EXPECT_GT(sum(p2.recoveredHeat), 0.0);
    EXPECT_EQ(p2.unmetHours, 0);
    EXPECT_EQ(p1.unmetHours, 0);
    EXPECT_NEAR(boilersDelivered(o2) - boilersDelivered(p2), given, 1e-6 * given);
    EXPECT_NEAR(boilersDelivered(p1), given, 1e-6 * given);
    // Its own boilers burn nothing for it: the absorber's fuel is the first loop's.
    EXPECT_EQ(sum(p2.chillerFuel), 0.0);
    EXPECT_GT(sum(p1.chillerFuel), 0.0);
    std::printf("absorber on the first HW loop beside HW 2: heat %8.0f; Boiler 1 fuel %8.0f, Boiler 2 fuel %8.0f "
                "(both on HW 2: Boiler 2 %8.0f); recovered %8.0f kWh\n",
        given / 1e3, (sum(p1.boilerFuel) + sum(p1.chillerFuel)) / 1e3, (sum(p2.boilerFuel) + sum(p2.chillerFuel)) / 1e3,
        (sum(o2.boilerFuel) + sum(o2.chillerFuel)) / 1e3, sum(p2.recoveredHeat) / 1e3);
}

// CHW 2's absorbers heated from two HW loops at once: Chiller 2 by the first
// HW loop's Boiler 1, Chiller 4 by HW 2's Boiler 2 (beside Chiller 3
// recovering to HW 2). Against both naming HW 2: CHW 2 cools the same, the
// two absorbers take the same heat and Chiller 3 recovers the same, hour by
// hour; every hour Boiler 1 gives exactly what Chiller 2 took, and Boiler 2
// delivers its coils' heat (as in the run on HW 2) and Chiller 4's, not
// Chiller 2's; each boiler is sized for its own absorber. Every machine
// bears load: Chiller 2 (loaded before Chiller 4) is small.
TEST(HeatRecoveryLoopsRoad, AFurtherLoopsAbsorbersAreHeatedByTwoHotLoopsAtOnce)
{
    // Chiller 2 small enough (0.01 MBtu/h) that Chiller 4 carries much of the load.
    const std::string small = "   CAPACITY     = 0.01\n";
    const auto r = absorbersBesideSecondHotLoop({"HW Loop", "HW 2"}, small);
    const auto own = absorbersBesideSecondHotLoop({"HW 2", "HW 2"}, small);
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    ASSERT_TRUE(own->year.hvac.ok()) << own->year.hvac.problems.front();
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    ASSERT_EQ(own->year.hvac.model.loopPlants.size(), 1u);
    const CentralPlant& q = m.loopPlants[0].plant;
    const CentralPlant& o = own->year.hvac.model.loopPlants[0].plant;
    const auto at = [](const CentralPlant& p, const char* name) {
        return std::size_t(std::ranges::find(p.chillers, std::string(name), &Chiller::name) - p.chillers.begin());
    };
    const std::size_t a2 = at(q, "Chiller 2"), a4 = at(q, "Chiller 4");
    ASSERT_LT(std::max(a2, a4), q.chillers.size());
    ASSERT_EQ(at(o, "Chiller 2"), a2);
    ASSERT_EQ(at(o, "Chiller 4"), a4);
    EXPECT_TRUE(heatedElsewhere(q, q.chillers[a2]));
    EXPECT_FALSE(heatedElsewhere(q, q.chillers[a4]));
    EXPECT_FALSE(o.absorbersHeatedElsewhere);
    // Sizing: Boiler 1 for Chiller 2's design heat alone, Boiler 2 for the
    // coils and Chiller 4, smaller than for both absorbers by what Boiler 1 took.
    const Chiller& c2 = q.chillers[a2];
    EXPECT_NEAR(m.plant.otherAbsorberDesign, c2.referenceCapacity * c2.heatInputRatio, 1e-6);
    ASSERT_EQ(m.plant.boilers.size(), 1u);
    ASSERT_EQ(q.boilers.size(), 1u);
    ASSERT_EQ(o.boilers.size(), 1u);
    EXPECT_GE(m.plant.boilers[0].capacity, m.plant.otherAbsorberDesign);
    EXPECT_NEAR(
        o.boilers[0].capacity - q.boilers[0].capacity, m.plant.boilers[0].capacity, 1e-9 * o.boilers[0].capacity);

    const PlantResults& p1 = r->results.plant;
    const PlantResults& p2 = r->results.loopPlants[0].plant;
    const PlantResults& o2 = own->results.loopPlants[0].plant;
    const LoopPlantResults& lr = r->results.loopPlants[0];
    ASSERT_EQ(p2.absorberHeatElsewhere.size(), 8760u);
    ASSERT_EQ(p1.otherAbsorberHeatGiven.size(), 8760u);
    double given = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(
            p2.coolingDelivered[h] + p2.coolingUnmet[h], lr.demand[h] + p2.loopGain[h], 1e-6 * (1 + lr.demand[h]))
            << h;
        ASSERT_NEAR(p1.otherAbsorberHeatGiven[h], p2.absorberHeatElsewhere[h], 1e-6 * (1 + p2.absorberHeat[h])) << h;
        ASSERT_LE(p2.absorberHeatElsewhere[h], p2.absorberHeat[h] + 1e-6) << h;
        ASSERT_NEAR(p2.absorberHeat[h], o2.absorberHeat[h], 1e-6 * (1 + o2.absorberHeat[h])) << h;
        ASSERT_NEAR(p2.coolingDelivered[h], o2.coolingDelivered[h], 1e-6 * (1 + o2.coolingDelivered[h])) << h;
        ASSERT_NEAR(p2.recoveredHeat[h], o2.recoveredHeat[h], 1e-6 * (1 + o2.recoveredHeat[h])) << h;
        ASSERT_NEAR(p2.heatingDelivered[h], o2.heatingDelivered[h], 1e-6 * (1 + o2.heatingDelivered[h])) << h;
        given += p1.otherAbsorberHeatGiven[h];
    }
    // Both absorbers ran, each on its own loop's boilers.
    const double heat2 = p2.chillers[a2].fuel, heat4 = p2.chillers[a4].fuel;
    EXPECT_GT(heat2, 0.0);
    EXPECT_GT(heat4, 0.0);
    EXPECT_NEAR(heat2, o2.chillers[a2].fuel, 1e-6 * heat2);
    EXPECT_NEAR(heat4, o2.chillers[a4].fuel, 1e-6 * heat4);
    EXPECT_NEAR(given, heat2, 1e-6 * heat2);
    EXPECT_NEAR(boilersDelivered(p1), heat2, 1e-6 * heat2);
    EXPECT_NEAR(boilersDelivered(p2), boilersDelivered(o2) - heat2, 1e-6 * boilersDelivered(o2));
    EXPECT_EQ(p2.unmetHours, 0);
    EXPECT_EQ(p1.unmetHours, 0);
    EXPECT_EQ(p2.heatingUnmetHours, 0);
    // Boiler 2's gas for Chiller 4 is cooling's; Boiler 1's is all Chiller 2's.
    EXPECT_GT(sum(p2.chillerFuel), 0.0);
    EXPECT_LT(sum(p2.chillerFuel), sum(o2.chillerFuel));
    EXPECT_NEAR(sum(p1.boilerFuel), 0.0, 1e-6 * sum(p1.chillerFuel));
    std::printf("absorbers on two HW loops: Chiller 2 %8.0f kWh from Boiler 1 (fuel %8.0f), Chiller 4 %8.0f kWh "
                "from Boiler 2 (fuel %8.0f; both on HW 2: %8.0f)\n",
        heat2 / 1e3, (sum(p1.boilerFuel) + sum(p1.chillerFuel)) / 1e3, heat4 / 1e3,
        (sum(p2.boilerFuel) + sum(p2.chillerFuel)) / 1e3, (sum(o2.boilerFuel) + sum(o2.chillerFuel)) / 1e3);

    // Boiler 1 short (0.005 MBtu/h): Chiller 2 cools in proportion to the heat
    // it got, the rest unmet on CHW 2, while Chiller 4 takes Boiler 2's heat as
    // before; every hour Boiler 1 gives exactly what Chiller 2 took.
    const auto held = absorbersBesideSecondHotLoop({"HW Loop", "HW 2"}, small,
        {{kBoiler,
            "\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   CAPACITY     = 0.005\n"
            "   HW-LOOP      = \"HW Loop\" .."}});
    ASSERT_TRUE(held->year.hvac.ok()) << held->year.hvac.problems.front();
    const PlantResults& s1 = held->results.plant;
    const PlantResults& s2 = held->results.loopPlants.at(0).plant;
    const LoopPlantResults& sl = held->results.loopPlants[0];
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(
            s2.coolingDelivered[h] + s2.coolingUnmet[h], sl.demand[h] + s2.loopGain[h], 1e-6 * (1 + sl.demand[h]))
            << h;
        ASSERT_NEAR(s1.otherAbsorberHeatGiven[h], s2.absorberHeatElsewhere[h], 1e-6 * (1 + s2.absorberHeat[h])) << h;
        ASSERT_LE(s2.absorberHeatElsewhere[h], p2.absorberHeatElsewhere[h] + 1e-6 * (1 + p2.absorberHeat[h])) << h;
        ASSERT_NEAR(s2.heatingDelivered[h], p2.heatingDelivered[h], 1e-6 * (1 + p2.heatingDelivered[h])) << h;
    }
    EXPECT_LT(s2.chillers[a2].fuel, 0.9 * heat2);
    EXPECT_NEAR(s2.chillers[a4].fuel, heat4, 1e-6 * heat4);
    EXPECT_NEAR(boilersDelivered(s2), boilersDelivered(p2), 1e-6 * boilersDelivered(p2));
    EXPECT_GT(s2.unmetHours, 0);
    EXPECT_LT(sum(s2.coolingDelivered), sum(p2.coolingDelivered));
}

// A demand limit on the building's meter sheds CHW 2's recovering chiller
// (Chiller 2, its HW-LOOP the first HW loop; the fan coils' conference unit
// on CHW 2) with the first loop's: held, it still recovers against the first
// HW loop's demand, and every hour the first loop takes exactly what the
// held chiller recovered (no more than without the limit), its balance
// closing.
TEST(HeatRecoveryLoopsRoad, UnderADemandLimitAFurtherLoopGivesTheHeatItRecoveredWhileHeld)
{
    Edits edits = fanCoilsOn("CHW Loop", "CHW 2");
    edits.push_back({kTower,
        chilledLoop("CHW 2", "Chiller 2", "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n") + kTower});
    const auto plain = officeYear(edits);
    ASSERT_TRUE(plain->year.hvac.ok()) << plain->year.hvac.problems.front();
    const std::vector<double> use = electricityUse(plain->results, plain->year.loads);
    const double chillers = *std::ranges::max_element(plain->results.plant.chillerPower);
    ASSERT_GT(chillers, 0.0);
    char kw[64];
    std::snprintf(kw, sizeof kw, "%.3f", (*std::ranges::max_element(use) - 0.5 * chillers) / 1000.0);
    edits.back().second =
        chilledLoop("CHW 2", "Chiller 2", "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n") +
        "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND   = " + kw + " ..\n" + kTower;
    const auto limited = officeYear(edits);
    ASSERT_TRUE(limited->year.hvac.ok()) << limited->year.hvac.problems.front();
    ASSERT_TRUE(limited->year.hvac.model.plant.demandLimit.given());
    const PlantResults& p1 = limited->results.plant;
    const PlantResults& p2 = limited->results.loopPlants.at(0).plant;
    const PlantResults& u2 = plain->results.loopPlants.at(0).plant;
    expectBalance(p1, limited->results.hotWaterDemand, false, "first HW loop");
    ASSERT_EQ(p1.otherPlantHeatUsed.size(), 8760u);
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(p1.otherPlantHeatUsed[h], p2.heatingDelivered[h], 1e-6 * (1 + p2.heatingDelivered[h])) << h;
        ASSERT_LE(p2.recoveredHeat[h], u2.recoveredHeat[h] + 1e-6 * (1 + u2.recoveredHeat[h])) << h;
    }
    EXPECT_GT(sum(p2.coolingShed), 0.0);
    EXPECT_GT(sum(p2.recoveredHeat), 0.0);
    std::printf("under a demand limit: CHW 2 recovered %8.0f (unlimited %8.0f), shed %8.0f kWh\n",
        sum(p2.recoveredHeat) / 1e3, sum(u2.recoveredHeat) / 1e3, sum(p2.coolingShed) / 1e3);
}

} // namespace
} // namespace zefsim::engine
