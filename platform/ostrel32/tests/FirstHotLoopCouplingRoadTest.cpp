// The reference office with a further chilled-water loop, CHW 2 (the fan
// coils' conference unit), coupled to the first HW loop while it meets
// another feature: its absorbers heated by the first loop's boilers beside
// its chillers heating that loop, beside a demand limit on the building's
// meter or beside its ice store discharging into the first chilled-water
// loop; its chillers heating the first HW loop beside a further hot store
// discharging into it; its hot side charging a hot store for the first HW
// loop beside a demand limit. Read by READ_BDL, translated from the
// simulation data file and run for a year in Boston.
#include <algorithm>
#include <cstdio>
#include <exception>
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

// The conference zone on CHW 2 and on HW 2 (kSecondHotLoop).
const std::pair<std::string, std::string> kConferenceOnBoth{"   SPACE        = \"Conference\" ..",
    "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\" .."};

// A chiller of CHW 2 on the first condenser water (whose own tower its
// plant's chillers then share), `keywords` after its name.
std::string secondChiller(const std::string& name, const std::string& keywords)
{
    return "\"" + name + "\" = CHILLER\n" + keywords +
        "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n";
}
// An absorber heated by the first HW loop.
const std::string kAbsorber = "   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW Loop\"\n";
const std::string kSmall = "   CAPACITY     = 0.01\n";
// CHW 2 with its pump and its chillers: when `absorber`, one heated by the
// first HW loop (Chiller 3, 0.01 MBtu/h, loaded first), then Chiller 2 with
// `keywords` after its name.
std::string secondLoop(const std::string& keywords, bool absorber)
{
    return "\"CHW 2 Pump\" = PUMP\n   HEAD         = 60 ..\n"
           "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW\n   LOOP-PUMP    = \"CHW 2 Pump\" ..\n" +
        (absorber ? secondChiller("Chiller 3", kAbsorber + kSmall) : "") + secondChiller("Chiller 2", keywords);
}
const std::string kPlain = "   TYPE         = ELEC-HERM-REC\n";
const std::string kHeatsFirst = "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n";
// An ice store CHW 2 charges, discharging into the first chilled-water loop.
const std::string kIceIntoFirst =
    "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n"
    "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n"
    "   TANK-UA      = 20\n   CHRG-LOOP    = \"CHW 2\"\n   DCHRG-LOOP   = \"CHW Loop\" ..\n";
// An ice store on CHW 2 alone.
const std::string kOwnIce = "\"Ice 2\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n"
                            "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n"
                            "   TANK-UA      = 20\n   CHRG-LOOP    = \"CHW 2\"\n   DCHRG-LOOP   = \"CHW 2\" ..\n";
// A hot store HW 2 charges, discharging into the first HW loop.
const std::string kHotIntoFirst =
    "\"Hot Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-WATER\n"
    "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.1\n   DISCHARGE-RATE = 0.1\n"
    "   TANK-UA      = 20\n   CHRG-LOOP    = \"HW 2\"\n   DCHRG-LOOP   = \"HW Loop\" ..\n";
// A hot store CHW 2's hot side (HW 2) charges in the working day's hours,
// discharging into the first HW loop in the others.
const std::string kRecoveredIntoFirst =
    "\"Hot Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-WATER\n"
    "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.1\n   DISCHARGE-RATE = 0.1\n   TANK-UA      = 20\n"
    "   CHARGE-SCH   = \"Occ Sch\"\n   DISCHARGE-SCH = \"Off Sch\"\n"
    "   CHRG-LOOP    = \"HW 2\"\n   DCHRG-LOOP   = \"HW Loop\" ..\n";
const std::pair<std::string, std::string> kOffHours{"\"Occ Sch\" = SCHEDULE",
    "\"Off WD\" = DAY-SCHEDULE-QV\n   TYPE   = FRACTION\n"
    "   VALUES = ( 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,\n              0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1 ) ..\n"
    "\"Off Week\" = WEEK-SCHEDULE-QV\n   TYPE          = FRACTION\n"
    "   DAY-SCHEDULES = ( \"Off WD\", \"Off WD\", \"Off WD\", \"Off WD\", \"Off WD\",\n"
    "                     \"Off WD\", \"Off WD\", \"Off WD\", \"Off WD\", \"Off WD\" ) ..\n"
    "\"Off Sch\" = SCHEDULE\n   TYPE = FRACTION\n   THRU DEC 31 \"Off Week\" ..\n"
    "\"Occ Sch\" = SCHEDULE"};
// Boiler 1 at 0.005 MBtu/h, less than the absorber asks.
const std::pair<std::string, std::string> kShortBoiler{kBoiler,
    "\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   CAPACITY     = 0.005\n   HW-LOOP      = \"HW Loop\" .."};

// The office with `edits`, read and translated (a failure when it does not
// translate) and run; a failure naming what stopped the run.
std::unique_ptr<OfficeRun> runYear(const Edits& edits)
{
    auto r = officeYear("reference-first-hot-loop", "coupling.inp", edits, SystemsProblems::fail, false);
    if (!r->year.hvac.ok())
        return r;
    try {
        r->results = simulateHvac(r->year.hvac.model, r->year.loads, r->year.weather);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the run stopped: " << e.what();
        r->year.hvac.problems.push_back(e.what());
    }
    return r;
}

// `edits` with a LOAD-MANAGEMENT limit on the building's meter `share` of
// the two plants' chillers' peak below the building's peak in `plain`.
Edits withLimit(Edits edits, const OfficeRun& plain, double share)
{
    std::vector<double> chillers = plain.results.plant.chillerPower;
    for (const LoopPlantResults& l : plain.results.loopPlants)
        for (std::size_t h = 0; h < chillers.size() && h < l.plant.chillerPower.size(); ++h)
            chillers[h] += l.plant.chillerPower[h];
    const std::vector<double> use = limitWeighs(plain);
    const double limit = *std::ranges::max_element(use) - share * *std::ranges::max_element(chillers);
    char kw[64];
    std::snprintf(kw, sizeof kw, "%.3f", limit / 1000.0);
    edits.push_back({kTower,
        "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND   = " + std::string(kw) + " ..\n" + std::string(kTower)});
    return edits;
}

// Each layout of CHW 2 coupled to the first HW loop runs, every hour's
// books closing between the two plants: the first loop's boilers gave the
// further absorbers what they took (to the settling's 1 W), the first HW
// loop took all the heat CHW 2's chillers gave it, each loop's coils got
// what their plant (and a store discharging into them) delivered or left
// unmet. Each layout also shows what it couples: a short boiler leaves
// CHW 2's absorber short (cooling unmet), a limit sheds CHW 2's chiller
// (and moves the discharge of a hot store its recovered heat charges), a
// store discharges, a recovering chiller gives the first loop heat.
TEST(FirstHotLoopCouplingRoad, EachCouplingSettlesAndKeepsEveryHoursBalances)
{
    const struct
    {
        const char* what;
        Edits edits;
        bool short_ = false;
        double limit = 0; // the share of the chillers' peak a limit takes off the building's peak (0: none)
    } layouts[] = {
        // Beside an ice store on CHW 2's own loop, the absorber loaded first.
        {"absorber and a chiller heating the first HW loop beside its own ice, its boiler short",
            {kFanCoils, kConferenceOnSecond, {kTower, secondLoop(kHeatsFirst, true) + kOwnIce + kTower}, kShortBoiler},
            true},
        {"absorber beside a limit on the building's meter, its boiler short",
            {kFanCoils, kConferenceOnSecond, {kTower, secondLoop(kPlain, true) + kTower}, kShortBoiler}, true, 0.5},
        {"absorber beside its ice store into the first loop",
            {kFanCoils, kConferenceOnSecond, {kTower, secondLoop(kPlain, true) + kIceIntoFirst + kTower}}},
        {"absorber beside its ice store into the first loop, its boiler short",
            {kFanCoils, kConferenceOnSecond, {kTower, secondLoop(kPlain, true) + kIceIntoFirst + kTower}, kShortBoiler},
            true},
        {"a chiller heating the first HW loop beside HW 2's hot store into it",
            {kFanCoils, kConferenceOnBoth,
                {kTower, kSecondHotLoop + secondLoop(kHeatsFirst, false) + kHotIntoFirst + kTower}}},
        {"CHW 2's hot side charging a hot store into the first HW loop beside a limit",
            {kOffHours, kFanCoils, kConferenceOnBoth,
                {kTower,
                    "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                    "   LOOP-PUMP    = \"HW 2 Pump\" ..\n\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n"
                    "   CAPACITY     = 0.002\n   HW-LOOP      = \"HW 2\" ..\n" +
                        secondLoop("   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW 2\"\n", false) +
                        kRecoveredIntoFirst + kTower}},
            false, 0.9},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.what);
        std::unique_ptr<OfficeRun> r = runYear(l.edits), plain;
        if (r->year.hvac.ok() && l.limit > 0) {
            plain = std::move(r);
            r = runYear(withLimit(l.edits, *plain, l.limit));
        }
        if (!r->year.hvac.ok())
            continue; // named above
        EXPECT_EQ(r->year.hvac.model.plant.demandLimit.given(), l.limit > 0);
        const HvacModel& m = r->year.hvac.model;
        const HvacRunResults& res = r->results;
        const PlantResults& first = res.plant;
        const auto chw2 = std::ranges::find(m.loopPlants, std::string("CHW 2"), &LoopPlant::loop);
        ASSERT_NE(chw2, m.loopPlants.end());
        const LoopPlantResults& lr = res.loopPlants.at(std::size_t(chw2 - m.loopPlants.begin()));
        const PlantResults& further = lr.plant;
        ASSERT_NO_FATAL_FAILURE(expectBalance(further, lr.demand, true, "CHW 2"));

        // What the first HW loop's boilers gave the absorbers, what the
        // further chillers gave it, and the stores' discharge into it.
        std::vector<double> absorbers(8760, 0.0), heat(8760, 0.0), hotStores(8760, 0.0);
        for (std::size_t k = 0; k < m.loopPlants.size(); ++k) {
            const PlantResults& p = res.loopPlants.at(k).plant;
            for (std::size_t h = 0; h < 8760; ++h) {
                absorbers[h] += m.loopPlants[k].plant.absorbersHeatedElsewhere ? p.absorberHeatElsewhere.at(h) : 0.0;
                heat[h] += m.loopPlants[k].heatsFirstLoop ? p.heatingDelivered.at(h) : 0.0;
            }
            for (std::size_t t = 0; t < m.loopPlants[k].plant.stores.size(); ++t) {
                const ThermalStorage& s = m.loopPlants[k].plant.stores[t];
                if (s.dischargesAway && s.dischargeLoop.empty() && !s.cold())
                    for (std::size_t h = 0; h < 8760; ++h)
                        hotStores[h] += p.stores.at(t).discharged.at(h);
            }
        }
        const bool absorber = chw2->plant.absorbersHeatedElsewhere;
        const bool heatsFirst = chw2->heatsFirstLoop;
        if (absorber) {
            ASSERT_EQ(first.otherAbsorberHeatGiven.size(), 8760u);
        }
        if (heatsFirst) {
            ASSERT_EQ(first.otherPlantHeatUsed.size(), 8760u);
        }
        for (std::size_t h = 0; h < 8760; ++h) {
            if (absorber) {
                ASSERT_NEAR(first.otherAbsorberHeatGiven[h], absorbers[h], 1.0) << h;
            }
            if (heatsFirst) {
                ASSERT_NEAR(first.otherPlantHeatUsed[h], heat[h], 1e-6 * (1 + heat[h])) << h;
            }
            // The first loop's coils: its plant's demand and the further
            // stores' discharge (beside a limit, as the held plants gave it, to
            // the settling's 0.5 W).
            const double hot = res.hotWaterDemand[h] + first.loopLoss[h];
            ASSERT_NEAR(first.heatingDemand[h] + hotStores[h], hot, 1e-6 * (1 + hot) + (l.limit > 0 ? 0.5 : 0.0)) << h;
            ASSERT_NEAR(first.heatingDelivered[h] + first.heatingUnmet[h], first.heatingDemand[h], 1e-6 * (1 + hot))
                << h;
        }
        double iceDischarged = 0;
        const std::vector<ThermalStorage>& stores = chw2->plant.stores;
        if (!stores.empty() && stores[0].cold() && stores[0].dischargesAway && stores[0].dischargeLoop.empty()) {
            const StorageResults& ice = further.stores.at(0);
            iceDischarged = ice.annualDischarged;
            for (std::size_t h = 0; h < 8760; ++h) {
                const double asked = res.chilledWaterDemand[h] + first.loopGain[h];
                ASSERT_NEAR(first.coolingDemand[h] + ice.discharged[h], asked, 1e-6 * (1 + asked)) << h;
            }
            EXPECT_GT(iceDischarged, 0.0);
        }
        if (absorber) {
            EXPECT_GT(sum(absorbers), 0.0);
        }
        if (heatsFirst) {
            EXPECT_GT(sum(heat), 0.0);
        }
        if (l.short_) {
            EXPECT_GT(further.coolingUnmetHours, 0);
        }
        if (l.limit > 0) {
            EXPECT_GT(sum(further.coolingShed), 0.0);
        }
        // The limit moved the hot store's discharge (shed, the recovering
        // chiller charged it less).
        if (l.limit > 0 && sum(hotStores) > 0) {
            const StorageResults& unheld =
                plain->results.loopPlants.at(std::size_t(chw2 - m.loopPlants.begin())).plant.stores.at(0);
            EXPECT_LT(sum(hotStores), unheld.annualDischarged);
        }
        std::printf("%s: absorber heat %.0f kWh, heat to the first HW loop %.0f kWh, ice %.0f kWh, hot store %.0f "
                    "kWh, CHW 2 unmet %d h, shed %.0f kWh\n",
            l.what, sum(absorbers) / 1000, sum(heat) / 1000, iceDischarged / 1000, sum(hotStores) / 1000,
            further.coolingUnmetHours, sum(further.coolingShed) / 1000);
    }
}

} // namespace
} // namespace zefsim::engine
