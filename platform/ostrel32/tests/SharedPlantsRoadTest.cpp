// The reference office with a second chilled-water loop sharing state with
// the first loop's plant hour by hour: its chiller rejecting to the first
// condenser water's ground field, or charging an ice store that discharges
// into the first loop; read by READ_BDL, translated from the simulation
// data file and run for a year in Boston.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/LoopPlants.h"
#include "engine/Plant.h"
#include "engine/StdPlantStorage.h"
#include "engine/StdSystems.h"
#include "engine/Storage.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

// A second chilled-water loop with its pump and its own chiller on `condenser`.
std::string secondChilled(const std::string& condenser)
{
    return "\"CHW 2 Pump\" = PUMP\n   HEAD         = 60 ..\n"
           "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW\n"
           "   LOOP-PUMP    = \"CHW 2 Pump\" ..\n"
           "\"Chiller 2\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n   EIR-FT       = \"Rising EIR\"\n"
           "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"" +
        condenser + "\" ..\n";
}
// The first condenser water's sink: a field of 4 bores 300 ft deep in place of Tower 1.
const std::string kField = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
                           "   NUMBER-OF-BORES = 4\n   CIRCULATION-LOOP = \"CW Loop\" ..\n";
// Both chillers' input rising with their condenser water, 0.5 % a degree F
// (1 at 80 F): the unit curve would leave their power blind to it.
const std::pair<std::string, std::string> kRisingEir{kChiller,
    "\"Rising EIR\" = CURVE-FIT\n   TYPE         = BI-QUADRATIC\n   COEFFICIENTS = ( 0.6, 0, 0, 0.005, 0, 0 ) ..\n"
    "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n   EIR-FT       = \"Rising EIR\"\n"
    "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\" .."};
// CW 2 with its pump and an open tower.
const std::string kSecondCondenser = "\"CW 2 Pump\" = PUMP\n   HEAD         = 50 ..\n"
                                     "\"CW 2\" = CIRCULATION-LOOP\n   TYPE         = CW\n"
                                     "   LOOP-PUMP    = \"CW 2 Pump\" ..\n"
                                     "\"Tower 2\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n"
                                     "   CW-LOOP      = \"CW 2\" ..\n";

// CHW 2 on the first condenser water with an absorber heated by the first
// HW loop (0.01 MBtu/h) loaded ahead of Chiller 2.
std::string secondWithAbsorber()
{
    std::string second = secondChilled("CW Loop");
    second.insert(second.find("\"Chiller 2\" = CHILLER"),
        "\"Chiller 3\" = CHILLER\n   TYPE         = ABSOR-1\n   CAPACITY     = 0.01\n   HW-LOOP      = \"HW Loop\"\n"
        "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n");
    return second;
}

// Boiler 1 at 0.005 MBtu/h, less than that absorber asks.
std::string shortBoiler()
{
    return std::string(kBoiler).substr(0, std::string(kBoiler).size() - 3) + "\n   CAPACITY     = 0.005 ..";
}

std::unique_ptr<OfficeRun> officeYear(const Edits& edits)
{
    return talvane::road::officeYear("reference-shared-plants", "shared.inp", edits);
}

// The mean of `v` over the hours `on` is positive in.
double meanWhile(const std::vector<double>& v, const std::vector<double>& on)
{
    double s = 0;
    int n = 0;
    for (std::size_t h = 0; h < v.size() && h < on.size(); ++h)
        if (on[h] > 0) {
            s += v[h];
            ++n;
        }
    return n > 0 ? s / n : 0.0;
}

// One hour of the first condenser water's field shared with a further
// plant: it takes what both plants rejected, the further plant's share is
// its rejected heat, and that plant ran on the field's water of the last
// pass (settled).
void expectFieldHour(const PlantResults& first, const PlantResults& further, std::size_t h)
{
    const double both = first.condenserHeat[h] + further.condenserRejected[h];
    ASSERT_NEAR(first.groundHeat[h], both, 1e-6 * (1 + both)) << h;
    ASSERT_NEAR(first.otherCondenserHeat[h], further.condenserRejected[h], 1e-6 * (1 + both)) << h;
    if (further.condenserRejected[h] > 0) {
        ASSERT_NEAR(further.condenserWater[h], first.condenserWater[h], 0.05) << h;
    }
}

// A HOT-COLD-WATER tank's two plants' copies over the year, hour by hour:
// each copy's books close, within a day (it turns only at its start) one
// copy alone holds, takes or gives anything, and what each side gave in
// the summer and the winter.
struct TwoWayTankYear
{
    double coldBefore = 0, hotBefore = 0, summerCold = 0, winterHeat = 0;
    int turns = 0, side = -1; // the side last active, 1 cold
    std::size_t day = 0;

    void hour(const StorageResults& cs, const StorageResults& hs, std::size_t h)
    {
        ASSERT_NEAR(cs.stored[h], coldBefore + (cs.charged[h] - cs.discharged[h] - cs.loss[h]) * 3600.0,
            1e-6 * (1 + coldBefore))
            << h;
        ASSERT_NEAR(
            hs.stored[h], hotBefore + (hs.charged[h] - hs.discharged[h] - hs.loss[h]) * 3600.0, 1e-6 * (1 + hotBefore))
            << h;
        coldBefore = cs.stored[h];
        hotBefore = hs.stored[h];
        const bool coldActive = cs.charged[h] + cs.discharged[h] + cs.stored[h] > 0;
        const bool hotActive = hs.charged[h] + hs.discharged[h] + hs.stored[h] > 0;
        ASSERT_FALSE(coldActive && hotActive) << h;
        if (coldActive || hotActive) {
            const int now = coldActive ? 1 : 0;
            ASSERT_TRUE(side < 0 || h / 24 != day || side == now) << h << ": it turned within a day";
            turns += side >= 0 && side != now ? 1 : 0;
            side = now;
            day = h / 24;
        }
        const bool summer = h >= 120 * 24 && h < 304 * 24; // May to October
        const bool winter = h < 59 * 24 || h >= 334 * 24; // January, February, December
        summerCold += summer ? cs.discharged[h] : 0.0;
        winterHeat += winter ? hs.discharged[h] : 0.0;
    }

    // After the year: the tank turned, and served each side in its season;
    // its year on one line, for the notes.
    void expectBothSeasons(const std::string& layout, const StorageResults& cs, const StorageResults& hs) const
    {
        EXPECT_GT(turns, 0);
        EXPECT_GT(summerCold, 0.0);
        EXPECT_GT(winterHeat, 0.0);
        std::printf("two-way tank, %s: %d turns; chilled side charged %.0f, discharged %.0f, lost %.0f kWh (summer "
                    "%.0f); hot side charged %.0f, discharged %.0f, lost %.0f kWh (winter %.0f)\n",
            layout.c_str(), turns, cs.annualCharged / 1000, cs.annualDischarged / 1000, cs.annualLoss / 1000,
            summerCold / 1000, hs.annualCharged / 1000, hs.annualDischarged / 1000, hs.annualLoss / 1000,
            winterHeat / 1000);
    }
};

// A THERMAL-STORAGE `name` of `kind` charged from the loop `charge` and
// discharged into the loop `discharge`; `rates` its keywords between.
std::string storeAcross(const std::string& name, const char* kind, const char* rates, const std::string& charge,
    const std::string& discharge)
{
    return "\"" + name + "\" = THERMAL-STORAGE\n   TYPE         = " + kind + "\n" + rates + "   CHRG-LOOP    = \"" +
        charge + "\"\n   DCHRG-LOOP   = \"" + discharge + "\" ..\n";
}

// The store of `m` across its two plants: held by the charging plant (the
// further loop's when `byFurther`), none on the other, discharging away.
void storeHeldBy(const HvacModel& m, bool byFurther, const ThermalStorage*& held)
{
    ASSERT_EQ(m.loopPlants.size(), 1u);
    const CentralPlant& holder = byFurther ? m.loopPlants[0].plant : m.plant;
    EXPECT_TRUE((byFurther ? m.plant : m.loopPlants[0].plant).stores.empty());
    ASSERT_EQ(holder.stores.size(), 1u);
    EXPECT_TRUE(holder.stores[0].dischargesAway);
    held = &holder.stores[0];
}

// The series of a plant's chilled or hot side a store across the plants is
// checked on, and the first loop's coils' demand on that side.
struct Side
{
    std::vector<double> PlantResults::*demand;
    std::vector<double> PlantResults::*delivered;
    std::vector<double> PlantResults::*unmet;
    std::vector<double> PlantResults::*pipes; // the pipes' gain or loss
    std::vector<double> HvacRunResults::*firstCoils;
};
const Side kChilledSide{&PlantResults::coolingDemand, &PlantResults::coolingDelivered, &PlantResults::coolingUnmet,
    &PlantResults::loopGain, &HvacRunResults::chilledWaterDemand};
const Side kHotSide{&PlantResults::heatingDemand, &PlantResults::heatingDelivered, &PlantResults::heatingUnmet,
    &PlantResults::loopLoss, &HvacRunResults::hotWaterDemand};

// A year with a store across the two plants (`r`) and the same without it
// (`r0`): the charging plant (the further loop's when `byFurther`), the
// other, each without the store, the other loop's coils and the store.
struct AcrossPlants
{
    AcrossPlants(const HvacRunResults& r, const HvacRunResults& r0, bool byFurther, const Side& side)
        : charging(byFurther ? r.loopPlants.at(0).plant : r.plant),
          charging0(byFurther ? r0.loopPlants.at(0).plant : r0.plant),
          other(byFurther ? r.plant : r.loopPlants.at(0).plant),
          other0(byFurther ? r0.plant : r0.loopPlants.at(0).plant),
          coils(byFurther ? r.*side.firstCoils : r.loopPlants.at(0).demand), store(charging.stores.at(0))
    {
    }
    const PlantResults& charging;
    const PlantResults& charging0;
    const PlantResults& other;
    const PlantResults& other0;
    const std::vector<double>& coils;
    const StorageResults& store;
};

// Every hour the other loop's coils get the store's discharge plus what its
// plant was asked, which that plant delivered or left unmet; the charging
// loop's own load is met as without the store; the store's books close.
void expectStoreAcross(const AcrossPlants& a, const Side& side)
{
    const StorageResults& s = a.store;
    const std::vector<double>& demand = a.other.*side.demand;
    const std::vector<double>& delivered = a.charging.*side.delivered;
    const std::vector<double>& delivered0 = a.charging0.*side.delivered;
    double before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = a.coils[h] + (a.other.*side.pipes)[h];
        ASSERT_NEAR(demand[h] + s.discharged[h], asked, 1e-6 * (1 + asked)) << h;
        ASSERT_NEAR((a.other.*side.delivered)[h] + (a.other.*side.unmet)[h], demand[h], 1e-6 * (1 + asked)) << h;
        ASSERT_NEAR(delivered[h], delivered0[h], 1e-6 * (1 + delivered0[h])) << h;
        ASSERT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * 3600.0, 1e-6 * (1 + before))
            << h;
        before = s.stored[h];
    }
}

// `edits` with a LOAD-MANAGEMENT limit on the building's meter half the
// peak of `chillers` below the peak `plain` gives it.
Edits withLimit(Edits edits, const OfficeRun& plain, const std::vector<double>& chillers)
{
    const std::vector<double> before = limitWeighs(plain);
    const double limit = *std::ranges::max_element(before) - 0.5 * *std::ranges::max_element(chillers);
    char kw[64];
    std::snprintf(kw, sizeof kw, "%.3f", limit / 1000.0);
    edits.back().second =
        "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND   = " + std::string(kw) + " ..\n" + edits.back().second;
    return edits;
}

// A store discharging into a further chilled-water loop, every hour: the
// loop's coils and gains are what its plant delivered, left unmet and the
// store gave (to the passes' 0.5 W); the store's charge moves by what it took
// and gave and lost.
void expectStoreIntoLoop(const StorageResults& store, const LoopPlantResults& lr)
{
    double before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double coils = lr.demand[h] + lr.plant.loopGain[h];
        ASSERT_NEAR(lr.plant.coolingDelivered[h] + lr.plant.coolingUnmet[h] + store.discharged[h], coils,
            0.5 + 1e-6 * (1 + coils))
            << h;
        ASSERT_NEAR(store.stored[h], before + (store.charged[h] - store.discharged[h] - store.loss[h]) * 3600.0,
            1e-6 * (1 + before))
            << h;
        before = store.stored[h];
    }
}

// CHW 2's chiller rejects to the field with Chiller 1 (shared), against the
// same building with it on CW 2's own tower (apart). Shared: the field takes
// both plants' heat every hour, the first condenser loop's pump and the
// field are sized for both, each plant's chillers saw the field's water of
// the settled pass, and the extra heat warms the field, so Chiller 1 runs
// on warmer water and draws more power for the same cooling.
TEST(SharedFieldRoad, AFurtherLoopsChillersRejectToTheFirstCondenserWatersField)
{
    const auto apart = officeYear(
        {kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kField + kSecondCondenser + secondChilled("CW 2")}});
    const auto shared =
        officeYear({kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kField + secondChilled("CW Loop")}});
    ASSERT_TRUE(apart->year.hvac.ok() && shared->year.hvac.ok());

    const HvacModel& m = shared->year.hvac.model;
    const HvacModel& m0 = apart->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    const LoopPlant& loop = m.loopPlants[0];
    EXPECT_TRUE(loop.rejectsToFirstField);
    EXPECT_FALSE(m0.loopPlants.at(0).rejectsToFirstField);
    ASSERT_TRUE(m.plant.groundLoop.present());
    // Sized for both: the first condenser pump carries Chiller 2's heat too;
    // CHW 2 has no condenser pump or heat rejection of its own.
    const double second = designCondenserHeat(loop.plant.chillers.at(0));
    EXPECT_NEAR(m.plant.otherCondenserDesign - m0.plant.otherCondenserDesign, second, 1e-6 * second);
    EXPECT_GT(m.plant.condenserPump.designFlow, m0.plant.condenserPump.designFlow);
    EXPECT_FALSE(loop.plant.condenserPump.designFlow > 0);

    const PlantResults& first = shared->results.plant;
    const PlantResults& further = shared->results.loopPlants.at(0).plant;
    const PlantResults& first0 = apart->results.plant;
    const PlantResults& further0 = apart->results.loopPlants.at(0).plant;
    const LoopPlantResults& lr = shared->results.loopPlants.at(0);
    // Each loop's load met as apart (the loads are the same).
    expectBalance(first, shared->results.chilledWaterDemand, true, "first loop");
    expectBalance(further, lr.demand, true, "CHW 2");
    EXPECT_NEAR(sum(further.coolingDelivered), sum(further0.coolingDelivered), 1e-6 * sum(further0.coolingDelivered));
    EXPECT_EQ(further.coolingUnmetHours, 0);
    EXPECT_EQ(first.coolingUnmetHours, first0.coolingUnmetHours);

    // The field's balance: every hour it takes what both plants' chillers
    // rejected (no tower, no recovery, no heat pump on it).
    ASSERT_EQ(further.condenserRejected.size(), 8760u);
    EXPECT_TRUE(further0.condenserRejected.empty());
    int sharedHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NO_FATAL_FAILURE(expectFieldHour(first, further, h));
        ASSERT_EQ(further.towerFanPower[h], 0.0) << h;
        if (further.condenserRejected[h] > 0)
            ++sharedHours;
    }
    EXPECT_GT(sharedHours, 500);
    EXPECT_GE(lr.fieldPasses, 2);
    EXPECT_LE(lr.fieldPasses, 12);
    EXPECT_LE(lr.fieldChange, 0.05);
    const std::string line = loopPlantFieldLine(loop, lr);
    EXPECT_NE(line.find("LOOP CHW 2: "), std::string::npos) << line;
    EXPECT_NE(line.find("SETTLED IN " + std::to_string(lr.fieldPasses) + " PASSES"), std::string::npos) << line;

    // The further heat warms the field: Chiller 1 sees warmer water and
    // draws more for its (unchanged) cooling, which the field takes too.
    const double heat = sum(first.groundHeat), heat0 = sum(first0.groundHeat);
    const double more = sum(first.chillerPower) - sum(first0.chillerPower);
    EXPECT_NEAR(heat - heat0, sum(further.condenserRejected) + more, 1e-6 * heat);
    const double water = meanWhile(first.condenserWater, first.condenserHeat);
    const double water0 = meanWhile(first0.condenserWater, first0.condenserHeat);
    const double peakWater = *std::ranges::max_element(first.condenserWater);
    const double peakWater0 = *std::ranges::max_element(first0.condenserWater);
    EXPECT_GT(water, water0);
    EXPECT_GT(peakWater, peakWater0);
    EXPECT_NEAR(sum(first.chillerCooling), sum(first0.chillerCooling), 1e-6 * sum(first0.chillerCooling));
    EXPECT_GT(more, 0.0);
    // Chiller 2 on the field's water, colder than Tower 2's in summer, draws less.
    EXPECT_LT(meanWhile(further.condenserWater, further.condenserRejected),
        meanWhile(further0.condenserWater, further0.condenserHeat));
    EXPECT_LT(sum(further.chillerPower), sum(further0.chillerPower));
    std::printf("field shared/apart: field heat %.0f/%.0f kWh, Chiller 1 water %.2f/%.2f C (peak %.2f/%.2f), "
                "Chiller 1 %.0f/%.0f kWh, Chiller 2 %.0f/%.0f kWh (water %.2f/%.2f C), Chiller 2 rejected %.0f kWh, "
                "tower 2 %.0f kWh, condenser pumps %.0f/%.0f kWh, passes %d (%.4f K)\n",
        heat / 1000, heat0 / 1000, water, water0, peakWater, peakWater0, sum(first.chillerPower) / 1000,
        sum(first0.chillerPower) / 1000, sum(further.chillerPower) / 1000, sum(further0.chillerPower) / 1000,
        meanWhile(further.condenserWater, further.condenserRejected),
        meanWhile(further0.condenserWater, further0.condenserHeat), sum(further.condenserRejected) / 1000,
        sum(further0.towerFanPower) / 1000, (sum(first.pumpPower) + sum(further.pumpPower)) / 1000,
        (sum(first0.pumpPower) + sum(further0.pumpPower)) / 1000, lr.fieldPasses, lr.fieldChange);
}

// The shared field beside a demand limit on the building's meter, set half
// Chiller 1's peak power below the building's peak: both plants' chillers
// give up cooling in the hours it binds, the held Chiller 2 ran on the
// field's water of the settled pass (the rerun keeps it), and the field takes
// every hour what both held plants' chillers rejected. Shedding rejects less
// heat, so the field's year is cooler than without the limit.
TEST(SharedFieldRoad, ADemandLimitShedsBothPlantsOnTheSharedField)
{
    const Edits shared = {kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kField + secondChilled("CW Loop")}};
    const auto plain = officeYear(shared);
    ASSERT_TRUE(plain->year.hvac.ok());
    const auto limited = officeYear(withLimit(shared, *plain, plain->results.plant.chillerPower));
    ASSERT_TRUE(limited->year.hvac.ok());
    ASSERT_TRUE(limited->year.hvac.model.plant.demandLimit.given());
    ASSERT_TRUE(limited->year.hvac.model.loopPlants.at(0).rejectsToFirstField);
    const double held = limited->year.hvac.model.plant.demandLimit.maxDemand;

    const PlantResults& first = limited->results.plant;
    const PlantResults& further = limited->results.loopPlants.at(0).plant;
    const PlantResults& further0 = plain->results.loopPlants.at(0).plant;
    const LoopPlantResults& lr = limited->results.loopPlants.at(0);
    const std::vector<double> after = limitWeighs(*limited);
    ASSERT_EQ(further.condenserRejected.size(), 8760u);
    int shedBoth = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NO_FATAL_FAILURE(expectFieldHour(first, further, h));
        if (first.coolingShed[h] > 0 || further.coolingShed[h] > 0) {
            // Held at the limit, or every chiller off.
            if (first.chillerPower[h] + further.chillerPower[h] > 1.0) {
                ASSERT_NEAR(after[h], held, 1e-6 * held) << h;
            }
            shedBoth += first.coolingShed[h] > 0 && further.coolingShed[h] > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(shedBoth, 0);
    EXPECT_GT(sum(first.coolingShed), 0.0);
    EXPECT_GT(sum(further.coolingShed), 0.0);
    EXPECT_LT(sum(further.condenserRejected), sum(further0.condenserRejected));
    EXPECT_LT(sum(first.groundHeat), sum(plain->results.plant.groundHeat));
    EXPECT_GE(lr.fieldPasses, 2);
    EXPECT_LE(lr.fieldChange, 0.05);
    std::printf("field beside a limit of %.1f kW: shed %.0f/%.0f kWh (Chiller 1/2), field heat %.0f/%.0f kWh "
                "(limited/plain), Chiller 2 rejected %.0f/%.0f kWh, passes %d (%.4f K)\n",
        held / 1000, sum(first.coolingShed) / 1000, sum(further.coolingShed) / 1000, sum(first.groundHeat) / 1000,
        sum(plain->results.plant.groundHeat) / 1000, sum(further.condenserRejected) / 1000,
        sum(further0.condenserRejected) / 1000, lr.fieldPasses, lr.fieldChange);
}

// CHW 2's chillers on the first condenser water's field: an absorber heated
// by the first HW loop (loaded first, 0.01 MBtu/h) and Chiller 2, with the
// first loop's boiler sized, and short (0.005 MBtu/h, less than the absorber
// asks). The absorbers are settled inside the field's passes: every hour the
// field takes what both plants' chillers rejected, CHW 2 ran on the field's
// water of the settled pass, its absorber took what the boiler gave it (to
// the stated 1 W), and CHW 2 rejected the heat of the cooling it did and of
// the energy put in (a short absorber rejects no heat of cooling not done).
TEST(SharedFieldRoad, AFurtherLoopsAbsorbersOnTheFirstHotWaterLoopShareTheField)
{
    const std::string second = secondWithAbsorber();
    const struct
    {
        const char* what;
        std::string boiler;
        bool short_;
    } cases[] = {{"boiler sized", kBoiler, false}, {"boiler short", shortBoiler(), true}};
    double absorbedSized = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r =
            officeYear({kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kField + second}, {kBoiler, c.boiler}});
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        ASSERT_TRUE(m.loopPlants[0].rejectsToFirstField);
        ASSERT_TRUE(m.loopPlants[0].plant.absorbersHeatedElsewhere);

        const PlantResults& first = r->results.plant;
        const PlantResults& further = r->results.loopPlants.at(0).plant;
        const LoopPlantResults& lr = r->results.loopPlants.at(0);
        expectBalance(further, lr.demand, true, "CHW 2");
        ASSERT_EQ(further.condenserRejected.size(), 8760u);
        ASSERT_EQ(first.otherAbsorberHeatGiven.size(), 8760u);
        double given = 0, absorbed = 0;
        int shortHours = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NO_FATAL_FAILURE(expectFieldHour(first, further, h));
            // The absorber took what the boiler gave it.
            ASSERT_NEAR(first.otherAbsorberHeatGiven[h], further.absorberHeatElsewhere[h], 1.0) << h;
            ASSERT_NEAR(further.absorberHeat[h], further.absorberHeatElsewhere[h], 1e-9) << h;
            // CHW 2's heat on the field: its cooling and what drove it.
            const double in = further.coolingDelivered[h] + further.chillerPower[h] + further.absorberHeat[h];
            ASSERT_NEAR(further.condenserRejected[h], in, 1e-6 * (1 + in)) << h;
            given += first.otherAbsorberHeatGiven[h];
            absorbed += further.absorberHeat[h];
            shortHours += further.coolingUnmet[h] > 1.0 ? 1 : 0;
        }
        EXPECT_GT(given, 0.0);
        EXPECT_GE(lr.fieldPasses, 2);
        EXPECT_LE(lr.fieldChange, 0.05);
        // The boiler delivered the coils' heat and the absorber's.
        double boilers = 0;
        for (const MachineTotals& b : first.boilers)
            boilers += b.delivered;
        EXPECT_NEAR(boilers, (sum(first.heatingDelivered) - sum(first.recoveredHeat)) + given, 1e-3 * boilers);
        std::printf("%s: absorber heat %.0f kWh, CHW 2 rejected %.0f kWh, unmet %d h, passes %d (%.4f K)\n", c.what,
            absorbed / 1000, sum(further.condenserRejected) / 1000, shortHours, lr.fieldPasses, lr.fieldChange);
        if (!c.short_) {
            absorbedSized = absorbed;
            EXPECT_EQ(further.coolingUnmetHours, 0);
            continue;
        }
        // Short of heat: the absorber cooled in proportion, the rest unmet on CHW 2.
        EXPECT_LT(absorbed, 0.9 * absorbedSized);
        EXPECT_GT(further.coolingUnmetHours, 0);
    }
}

// The field beside CHW 2's absorber on the first HW loop and a demand limit
// on the building's meter half Chiller 1's peak below the building's peak,
// with the first loop's boiler sized and short: the held plants rerun on the field's water with the absorber's limit,
// the boiler serves what the held absorber asks, and the passes settle both. Every hour the field takes what both held
// plants rejected, the absorber took what the boiler gave, CHW 2 ran on the settled water, and where the chillers were
// shed and still run the building sits at the limit.
TEST(SharedFieldRoad, ADemandLimitShedsThePlantsBesideTheFieldsAbsorbers)
{
    for (const std::string& boiler : {std::string(kBoiler), shortBoiler()}) {
        SCOPED_TRACE(boiler);
        const Edits shared = {
            kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kField + secondWithAbsorber()}, {kBoiler, boiler}};
        const auto plain = officeYear(shared);
        ASSERT_TRUE(plain->year.hvac.ok());
        const auto limited = officeYear(withLimit(shared, *plain, plain->results.plant.chillerPower));
        ASSERT_TRUE(limited->year.hvac.ok());
        ASSERT_TRUE(limited->year.hvac.model.plant.demandLimit.given());
        ASSERT_TRUE(limited->year.hvac.model.loopPlants.at(0).plant.absorbersHeatedElsewhere);
        const double held = limited->year.hvac.model.plant.demandLimit.maxDemand;

        const PlantResults& first = limited->results.plant;
        const PlantResults& further = limited->results.loopPlants.at(0).plant;
        const LoopPlantResults& lr = limited->results.loopPlants.at(0);
        const std::vector<double> after = limitWeighs(*limited);
        ASSERT_EQ(further.condenserRejected.size(), 8760u);
        ASSERT_EQ(first.otherAbsorberHeatGiven.size(), 8760u);
        expectBalance(further, lr.demand, true, "CHW 2");
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NO_FATAL_FAILURE(expectFieldHour(first, further, h));
            ASSERT_NEAR(first.otherAbsorberHeatGiven[h], further.absorberHeatElsewhere[h], 1.0) << h;
            if ((first.coolingShed[h] > 0 || further.coolingShed[h] > 0) &&
                first.chillerPower[h] + further.chillerPower[h] > 1.0) {
                ASSERT_NEAR(after[h], held, 1e-6 * held) << h;
            }
        }
        EXPECT_GT(sum(first.coolingShed) + sum(further.coolingShed), 0.0);
        EXPECT_LT(sum(first.groundHeat), sum(plain->results.plant.groundHeat));
        EXPECT_GE(lr.fieldPasses, 2);
        EXPECT_LE(lr.fieldChange, 0.05);
        std::printf("field and absorber beside a limit of %.1f kW: shed %.0f/%.0f kWh (first/CHW 2), absorber heat "
                    "%.0f/%.0f kWh (limited/plain), passes %d (%.4f K)\n",
            held / 1000, sum(first.coolingShed) / 1000, sum(further.coolingShed) / 1000,
            sum(further.absorberHeat) / 1000, sum(plain->results.loopPlants.at(0).plant.absorberHeat) / 1000,
            lr.fieldPasses, lr.fieldChange);
    }
}

// An ice store charged by one plant's chiller (its CHRG-LOOP) and
// discharged into the other plant's loop (its DCHRG-LOOP), both ways
// between the first loop and CHW 2, against the same building without it.
// The charging plant holds it: its chiller makes the ice at night on top of
// its own load, and by day the store takes what it can of the other loop's
// coils' load ahead of that loop's chiller, which meets the rest. Every hour
// the other loop's coils get the store's discharge plus what its plant
// delivered, the charging loop's own load is met as without the store, and
// the store's books close through the year.
TEST(SharedPlantsRoad, AStoreChargedByOnePlantDischargesIntoTheOther)
{
    const std::string plant = kSecondCondenser + secondChilled("CW 2");
    const auto without = officeYear({kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, plant + kTower}});
    ASSERT_TRUE(without->year.hvac.ok());
    for (const bool byFurther : {true, false}) {
        SCOPED_TRACE(byFurther ? "charged by CHW 2" : "charged by the first loop");
        const std::string charge = byFurther ? "CHW 2" : "CHW Loop", discharge = byFurther ? "CHW Loop" : "CHW 2";
        const std::string tank = storeAcross("Ice Tank", "ICE-ON-COIL",
            "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n   TANK-UA      = 20\n", charge,
            discharge);
        const auto with = officeYear({kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, plant + tank + kTower}});
        ASSERT_TRUE(with->year.hvac.ok()) << with->year.hvac.problems.front();

        const ThermalStorage* held = nullptr;
        ASSERT_NO_FATAL_FAILURE(storeHeldBy(with->year.hvac.model, byFurther, held));
        EXPECT_EQ(held->dischargeLoop, byFurther ? "" : "CHW 2");

        const AcrossPlants a(with->results, without->results, byFurther, kChilledSide);
        const StorageResults& ice = a.store;
        ASSERT_GT(ice.annualDischarged, 0.0);
        ASSERT_GT(ice.annualCharged, 0.0);
        ASSERT_NO_FATAL_FAILURE(expectStoreAcross(a, kChilledSide));
        double byDay = 0, byNight = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            const std::size_t clock = h % 24; // the hour ending clock + 1
            (clock >= 22 || clock < 7 ? byNight : byDay) += ice.charged[h];
            if (ice.discharged[h] > 0) {
                ASSERT_TRUE(clock >= 7 && clock < 22) << h;
            }
        }
        EXPECT_EQ(byDay, 0.0);
        EXPECT_GT(byNight, 0.0);
        // The charging chiller makes the ice (more power); the other loop's
        // chiller cools less by what the store gave, and draws less.
        EXPECT_GT(sum(a.charging.chillerPower), sum(a.charging0.chillerPower));
        EXPECT_LT(sum(a.other.chillerCooling), sum(a.other0.chillerCooling));
        EXPECT_LT(sum(a.other.chillerPower), sum(a.other0.chillerPower));
        EXPECT_EQ(a.other.coolingUnmetHours, a.other0.coolingUnmetHours);
        std::printf("store charged by %s: charged %.0f kWh, discharged %.0f kWh, lost %.0f kWh; the other loop's "
                    "chiller cooling %.0f/%.0f kWh, power %.0f/%.0f kWh; the charging chiller's power %.0f/%.0f kWh\n",
            charge.c_str(), ice.annualCharged / 1000, ice.annualDischarged / 1000, ice.annualLoss / 1000,
            sum(a.other.chillerCooling) / 1000, sum(a.other0.chillerCooling) / 1000, sum(a.other.chillerPower) / 1000,
            sum(a.other0.chillerPower) / 1000, sum(a.charging.chillerPower) / 1000,
            sum(a.charging0.chillerPower) / 1000);
    }
}

// A hot store charged by one plant's boiler and discharged into the other
// plant's HW loop, both ways between the first HW loop and HW 2 (the
// conference unit's loop), against the same building without it: every
// hour the other loop's coils get the store's discharge plus what its plant
// delivered, the charging loop's own load is met as without the store, the
// store's books close; the charging boiler burns more (the charge and the
// tank's loss) and the other boiler less.
TEST(SharedPlantsRoad, AHotStoreChargedByOnePlantHeatsTheOther)
{
    const std::string secondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                  "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
    const std::pair<std::string, std::string> conferenceOnHw2{
        "   SPACE        = \"Conference\" ..", "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\" .."};
    const auto without = officeYear({kFanCoils, conferenceOnHw2, {kTower, secondHot + kTower}});
    ASSERT_TRUE(without->year.hvac.ok());
    for (const bool byFurther : {true, false}) {
        SCOPED_TRACE(byFurther ? "charged by HW 2" : "charged by the first HW loop");
        const std::string charge = byFurther ? "HW 2" : "HW Loop", discharge = byFurther ? "HW Loop" : "HW 2";
        const std::string tank = storeAcross("Hot Tank", "HOT-WATER",
            "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.1\n   DISCHARGE-RATE = 0.1\n   TANK-UA      = 20\n", charge,
            discharge);
        const auto with = officeYear({kFanCoils, conferenceOnHw2, {kTower, secondHot + tank + kTower}});
        ASSERT_TRUE(with->year.hvac.ok()) << with->year.hvac.problems.front();
        const ThermalStorage* held = nullptr;
        ASSERT_NO_FATAL_FAILURE(storeHeldBy(with->year.hvac.model, byFurther, held));

        const AcrossPlants a(with->results, without->results, byFurther, kHotSide);
        const StorageResults& tankHours = a.store;
        ASSERT_GT(tankHours.annualDischarged, 0.0);
        ASSERT_NO_FATAL_FAILURE(expectStoreAcross(a, kHotSide));
        EXPECT_GT(sum(a.charging.boilerFuel), sum(a.charging0.boilerFuel));
        EXPECT_LT(sum(a.other.boilerFuel), sum(a.other0.boilerFuel));
        EXPECT_EQ(a.other.heatingUnmetHours, a.other0.heatingUnmetHours);
        std::printf("hot store charged by %s: charged %.0f kWh, discharged %.0f kWh, lost %.0f kWh; the other "
                    "loop's boiler fuel %.0f/%.0f kWh; the charging boiler's fuel %.0f/%.0f kWh\n",
            charge.c_str(), tankHours.annualCharged / 1000, tankHours.annualDischarged / 1000,
            tankHours.annualLoss / 1000, sum(a.other.boilerFuel) / 1000, sum(a.other0.boilerFuel) / 1000,
            sum(a.charging.boilerFuel) / 1000, sum(a.charging0.boilerFuel) / 1000);
    }
}

// A HOT-COLD-WATER tank whose chilled side is on one plant's chilled-water
// loop and hot side on another plant's HW loop: the conference unit's own
// loops CHW 2 and HW 2, and the first chilled-water loop with HW 2. Each
// plant holds a copy running its own side; the tank turns only at the start
// of a day, the same hours for both. Every hour the tank is on one plant
// only, each plant's machines plus what the tank gave meet its coils (with
// the pipes), each copy's books close, and over the Boston year it cools
// the chilled side's coils in summer and heats the hot side's in winter.
TEST(SharedPlantsRoad, AHotColdWaterTankAcrossTwoPlants)
{
    const std::string secondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                  "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
    const struct
    {
        const char* coldLoop; // "CHW Loop": the first
        const char* loops; // the conference zone's
    } cases[] = {
        {"CHW 2", "   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\""},
        {"CHW Loop", "   HW-LOOP      = \"HW 2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coldLoop);
        const bool firstCold = std::string(c.coldLoop) == "CHW Loop";
        const std::string tank = storeAcross(
            "Two-Way Tank", "HOT-COLD-WATER", "   TANK-VOLUME  = 2000\n   TANK-UA      = 10\n", c.coldLoop, "HW 2");
        const std::string plant = (firstCold ? "" : kSecondCondenser + secondChilled("CW 2")) + secondHot + tank;
        const auto run = officeYear({kFanCoils,
            {"   SPACE        = \"Conference\" ..",
                "   SPACE        = \"Conference\"\n" + std::string(c.loops) + " .."},
            kRisingEir, {kTower, plant + kTower}});
        ASSERT_TRUE(run->year.hvac.ok()) << run->year.hvac.problems.front();
        const HvacModel& m = run->year.hvac.model;
        const HvacRunResults& r = run->results;
        // The plants of its two sides, their coils and their copies of the tank.
        const auto further = [&](const char* loop) {
            const auto it = std::ranges::find_if(m.loopPlants, [&](const LoopPlant& l) { return l.loop == loop; });
            EXPECT_NE(it, m.loopPlants.end()) << loop;
            return std::size_t(it - m.loopPlants.begin());
        };
        const std::size_t hw2 = further("HW 2");
        const std::size_t chw2 = firstCold ? 0 : further("CHW 2");
        const CentralPlant& coldPlant = firstCold ? m.plant : m.loopPlants.at(chw2).plant;
        const PlantResults& cold = firstCold ? r.plant : r.loopPlants.at(chw2).plant;
        const PlantResults& hot = r.loopPlants.at(hw2).plant;
        const std::vector<double>& coldCoils = firstCold ? r.chilledWaterDemand : r.loopPlants.at(chw2).demand;
        const std::vector<double>& hotCoils = r.loopPlants.at(hw2).demand;
        ASSERT_EQ(coldPlant.stores.size(), 1u);
        ASSERT_EQ(m.loopPlants.at(hw2).plant.stores.size(), 1u);
        const ThermalStorage& coldCopy = coldPlant.stores.front();
        const ThermalStorage& hotCopy = m.loopPlants.at(hw2).plant.stores[0];
        EXPECT_TRUE(coldCopy.acrossPlants && coldCopy.coldSideHere);
        EXPECT_TRUE(hotCopy.acrossPlants && !hotCopy.coldSideHere);
        EXPECT_EQ(coldCopy.otherSideLoop, "HW 2");
        EXPECT_EQ(hotCopy.otherSideLoop, firstCold ? "" : "CHW 2");
        if (firstCold) {
            EXPECT_TRUE(m.loopPlants.size() == 1u);
        }
        const StorageResults& cs = cold.stores.at(0);
        const StorageResults& hs = hot.stores.at(0);

        TwoWayTankYear year;
        for (std::size_t h = 0; h < 8760; ++h) {
            const double coolAsked = coldCoils[h] + cold.loopGain[h];
            const double heatAsked = hotCoils[h] + hot.loopLoss[h];
            ASSERT_NEAR(cold.coolingDemand[h], coolAsked, 1e-6 * (1 + coolAsked)) << h;
            ASSERT_NEAR(hot.heatingDemand[h], heatAsked, 1e-6 * (1 + heatAsked)) << h;
            // The machines plus what the tank gave meet the coils' (with the pipes).
            ASSERT_NEAR(cold.chillerCooling[h] + cold.economiserCooling[h] + cs.discharged[h] + cold.coolingUnmet[h],
                coolAsked, 1e-6 * (1 + coolAsked))
                << h;
            ASSERT_NEAR(hot.heatingDelivered[h] + hot.heatingUnmet[h], heatAsked, 1e-6 * (1 + heatAsked)) << h;
            ASSERT_LE(hs.discharged[h], hot.heatingDelivered[h] + 1e-6) << h;
            // Each copy's books close; the tank is on one plant at a time.
            ASSERT_NO_FATAL_FAILURE(year.hour(cs, hs, h));
        }
        year.expectBothSeasons(std::string("chilled side on ") + c.coldLoop + ", hot side on HW 2", cs, hs);
        EXPECT_EQ(cold.coolingUnmetHours + hot.heatingUnmetHours, 0);
        // Each plant's listing line is its side's.
        const std::vector<std::string> lines = storageAndGenerationLines(m, r);
        for (const char* side : {"THERMAL-STORAGE Two-Way Tank, ITS CHILLED SIDE",
                 "THERMAL-STORAGE Two-Way Tank, ITS HOT SIDE (LOOP HW 2)"})
            EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& l) { return l.rfind(side, 0) == 0; }))
                << side;
    }
}

// A HOT-COLD-WATER tank whose chilled side is charged by one plant's
// chilled-water loop (CHRG-LOOP) and discharged into another's (DCHRG-LOOP),
// its hot side on HW 2 or the first HW loop (FREEZE-LOOP), both ways between
// the first loop and CHW 2. The charging plant holds the chilled side and
// gives the other loop's coils what it can ahead of that loop's chiller; the
// hot side's plant holds the hot side (the first plant may hold both); the
// side of each day comes from the loop discharged into and the hot loop.
// Every hour each plant's machines, the tank's discharge and unmet meet its
// coils (with the pipes), each copy's books close, one copy alone is active
// within a day; it cools in summer and heats in winter.
TEST(SharedPlantsRoad, AHotColdWaterTanksChilledSideChargedByOnePlantCoolsTheOther)
{
    const std::string secondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                  "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
    const std::pair<bool, bool> cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& [byFurther, hotFirst] : cases) {
        SCOPED_TRACE(byFurther ? "charged by CHW 2" : "charged by the first loop");
        SCOPED_TRACE(hotFirst ? "hot side on the first HW loop" : "hot side on HW 2");
        const std::string hotLoop = hotFirst ? "HW Loop" : "HW 2";
        const std::string charge = byFurther ? "CHW 2" : "CHW Loop", discharge = byFurther ? "CHW Loop" : "CHW 2";
        const std::string tank = "\"Two-Way Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-COLD-WATER\n"
                                 "   TANK-VOLUME  = 2000\n   TANK-UA      = 10\n   CHRG-LOOP    = \"" +
            charge + "\"\n   DCHRG-LOOP   = \"" + discharge + "\"\n   FREEZE-LOOP  = \"" + hotLoop + "\" ..\n";
        const std::string plant = kSecondCondenser + secondChilled("CW 2") + secondHot + tank;
        const auto run = officeYear({kFanCoils,
            {"   SPACE        = \"Conference\" ..",
                "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\" .."},
            kRisingEir, {kTower, plant + kTower}});
        ASSERT_TRUE(run->year.hvac.ok()) << run->year.hvac.problems.front();
        const HvacModel& m = run->year.hvac.model;
        const HvacRunResults& r = run->results;
        const auto further = [&](const char* loop) {
            const auto it = std::ranges::find_if(m.loopPlants, [&](const LoopPlant& l) { return l.loop == loop; });
            EXPECT_NE(it, m.loopPlants.end()) << loop;
            return std::size_t(it - m.loopPlants.begin());
        };
        const std::size_t chw2 = further("CHW 2"), hw2 = further("HW 2");
        // The copies: the chilled side with the charging plant, discharging
        // away; none on the plant discharged into; the hot side on its loop's.
        const CentralPlant& chargingPlant = byFurther ? m.loopPlants.at(chw2).plant : m.plant;
        const CentralPlant& otherPlant = byFurther ? m.plant : m.loopPlants.at(chw2).plant;
        const CentralPlant& hotPlant = hotFirst ? m.plant : m.loopPlants.at(hw2).plant;
        const auto copy = [](const CentralPlant& p, bool cold) {
            const auto it = std::ranges::find_if(
                p.stores, [&](const ThermalStorage& t) { return t.acrossPlants && t.coldSideHere == cold; });
            return it == p.stores.end() ? -1 : int(it - p.stores.begin());
        };
        const int coldAt = copy(chargingPlant, true), hotAt = copy(hotPlant, false);
        ASSERT_GE(coldAt, 0);
        ASSERT_GE(hotAt, 0);
        EXPECT_EQ(chargingPlant.stores.size() + hotPlant.stores.size(), &chargingPlant == &hotPlant ? 4u : 2u);
        EXPECT_EQ(copy(otherPlant, true), -1);
        const ThermalStorage& coldCopy = chargingPlant.stores.at(std::size_t(coldAt));
        const ThermalStorage& hotCopy = hotPlant.stores.at(std::size_t(hotAt));
        EXPECT_TRUE(coldCopy.acrossPlants && coldCopy.coldSideHere && coldCopy.dischargesAway);
        EXPECT_EQ(coldCopy.dischargeLoop, byFurther ? "" : "CHW 2");
        EXPECT_EQ(coldCopy.otherSideLoop, hotFirst ? "" : "HW 2");
        EXPECT_TRUE(hotCopy.acrossPlants && !hotCopy.coldSideHere && !hotCopy.dischargesAway);
        EXPECT_EQ(hotCopy.otherSideLoop, byFurther ? "" : "CHW 2");

        const PlantResults& charging = byFurther ? r.loopPlants.at(chw2).plant : r.plant;
        const PlantResults& other = byFurther ? r.plant : r.loopPlants.at(chw2).plant;
        const PlantResults& hot = hotFirst ? r.plant : r.loopPlants.at(hw2).plant;
        const std::vector<double>& chargingCoils = byFurther ? r.loopPlants.at(chw2).demand : r.chilledWaterDemand;
        const std::vector<double>& otherCoils = byFurther ? r.chilledWaterDemand : r.loopPlants.at(chw2).demand;
        const std::vector<double>& hotCoils = hotFirst ? r.hotWaterDemand : r.loopPlants.at(hw2).demand;
        const StorageResults& cs = charging.stores.at(std::size_t(coldAt));
        const StorageResults& hs = hot.stores.at(std::size_t(hotAt));
        const auto machines = [](const PlantResults& p, std::size_t h) {
            return p.chillerCooling[h] + p.economiserCooling[h] + p.coolingUnmet[h];
        };
        TwoWayTankYear year;
        for (std::size_t h = 0; h < 8760; ++h) {
            // The charging plant meets its own coils; the other plant its
            // coils less what the tank gave them.
            const double own = chargingCoils[h] + charging.loopGain[h];
            ASSERT_NEAR(charging.coolingDemand[h], own, 1e-6 * (1 + own)) << h;
            ASSERT_NEAR(machines(charging, h), own, 1e-6 * (1 + own)) << h;
            const double asked = otherCoils[h] + other.loopGain[h];
            ASSERT_NEAR(other.coolingDemand[h] + cs.discharged[h], asked, 1e-6 * (1 + asked)) << h;
            ASSERT_NEAR(machines(other, h) + cs.discharged[h], asked, 1e-6 * (1 + asked)) << h;
            const double heatAsked = hotCoils[h] + hot.loopLoss[h];
            ASSERT_NEAR(hot.heatingDelivered[h] + hot.heatingUnmet[h], heatAsked, 1e-6 * (1 + heatAsked)) << h;
            ASSERT_LE(hs.discharged[h], hot.heatingDelivered[h] + 1e-6) << h;
            ASSERT_NO_FATAL_FAILURE(year.hour(cs, hs, h));
        }
        year.expectBothSeasons(
            "chilled side charged by " + charge + " into " + discharge + ", hot side on " + hotLoop, cs, hs);
        EXPECT_GT(cs.annualCharged, 0.0);
    }
}

// A store across the two plants that is hot but charged by a chilled-water
// loop without hot water is named.
TEST(SharedPlantsRoad, AStoreAcrossThePlantsItCannotRunIsNamed)
{
    const std::string plant = kSecondCondenser + secondChilled("CW 2");
    const struct
    {
        const char* tank;
        const char* problem;
    } cases[] = {
        {"\"Hot Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-WATER\n   CAPACITY     = 0.6\n"
         "   CHRG-LOOP    = \"CHW 2\"\n   DCHRG-LOOP   = \"HW Loop\" ..\n",
            "THERMAL-STORAGE Hot Tank: its CHRG-LOOP CHW 2 is a loop without hot water, which cannot charge a hot "
            "store."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tank);
        const auto r = talvane::road::officeYear("reference-shared-refused", "refused.inp",
            {kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, plant + c.tank + kTower}}, SystemsProblems::keep,
            false);
        ASSERT_TRUE(r->building.ok());
        const StdHvac& h = r->year.hvac;
        ASSERT_FALSE(h.ok());
        EXPECT_TRUE(std::ranges::any_of(h.problems, [&](const std::string& p) {
            return p.find(c.problem) != std::string::npos;
        })) << h.problems.front();
    }
}

// A store charged by CHW 2's chiller and discharged into the first loop
// beside a demand limit on the building's meter, set half the two
// chillers' peak power below the building's peak: the held rerun of CHW 2's
// plant still discharges the store into the first loop's load, so every
// hour the first loop's coils get the store's discharge plus what its plant
// was asked, the store's books close, and where chillers give up cooling the
// building is held at the limit.
TEST(SharedPlantsRoad, AStoreAcrossThePlantsBesideADemandLimit)
{
    const std::string tank = "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n"
                             "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n"
                             "   TANK-UA      = 20\n   CHRG-LOOP    = \"CHW 2\"\n   DCHRG-LOOP   = \"CHW Loop\" ..\n";
    const Edits edits = {
        kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kSecondCondenser + secondChilled("CW 2") + tank + kTower}};
    const auto plain = officeYear(edits);
    ASSERT_TRUE(plain->year.hvac.ok());
    std::vector<double> chillers = plain->results.plant.chillerPower;
    for (std::size_t h = 0; h < chillers.size(); ++h)
        chillers[h] += plain->results.loopPlants.at(0).plant.chillerPower.at(h);
    const auto limited = officeYear(withLimit(edits, *plain, chillers));
    ASSERT_TRUE(limited->year.hvac.ok());
    ASSERT_TRUE(limited->year.hvac.model.plant.demandLimit.given());
    const double held = limited->year.hvac.model.plant.demandLimit.maxDemand;

    const HvacRunResults& r = limited->results;
    const PlantResults& first = r.plant;
    const PlantResults& further = r.loopPlants.at(0).plant;
    const StorageResults& ice = further.stores.at(0);
    ASSERT_GT(ice.annualDischarged, 0.0);
    const std::vector<double> unlimited = limitWeighs(*plain);
    const PlantResults& unheld = plain->results.loopPlants.at(0).plant;
    double before = 0;
    int shed = 0, exact = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = r.chilledWaterDemand[h] + first.loopGain[h];
        ASSERT_NEAR(first.coolingDemand[h] + ice.discharged[h], asked, 1e-6 * (1 + asked)) << h;
        ASSERT_NEAR(
            ice.stored[h], before + (ice.charged[h] - ice.discharged[h] - ice.loss[h]) * 3600.0, 1e-6 * (1 + before))
            << h;
        before = ice.stored[h];
        // Each loop's chillers keep the hour's share of their power
        // without the limit (the plain run: the limit's own unlimited pass).
        const double u1 = plain->results.plant.chillerPower[h], u2 = unheld.chillerPower[h];
        const double excess = unlimited[h] - held;
        if (!(excess > 0) || !(u1 + u2 > 0)) {
            ASSERT_EQ(first.coolingShed[h] + further.coolingShed[h], 0.0) << h;
            continue;
        }
        ++shed;
        const double share = std::max(0.0, 1.0 - excess / (u1 + u2));
        ASSERT_NEAR(first.chillerPower[h], share * u1, 1e-6 * held) << h;
        // CHW 2's chiller keeps its share unless that is below its
        // minimum unloading power.
        ASSERT_LE(further.chillerPower[h], u2 + 1e-6 * held) << h;
        exact += std::abs(further.chillerPower[h] - share * u2) <= 1e-6 * held ? 1 : 0;
    }
    EXPECT_GT(shed, 0);
    EXPECT_GT(exact, shed * 9 / 10) << shed;
    EXPECT_GT(sum(further.coolingShed), 0.0);
    EXPECT_NEAR(ice.annualDischarged, plain->results.loopPlants.at(0).plant.stores.at(0).annualDischarged,
        0.05 * ice.annualDischarged);
    std::printf("store across the plants beside a limit of %.1f kW: shed %.0f/%.0f kWh (Chiller 1/2), discharged "
                "%.0f/%.0f kWh (limited/plain)\n",
        held / 1000, sum(first.coolingShed) / 1000, sum(further.coolingShed) / 1000, ice.annualDischarged / 1000,
        plain->results.loopPlants.at(0).plant.stores.at(0).annualDischarged / 1000);
}

// Every hour the store of the first loop gave CHW 2's coils what CHW 2's
// plant was not asked, and the store's books close.
void expectIntoSecond(const HvacRunResults& r)
{
    const StorageResults& ice = r.plant.stores.at(0);
    const LoopPlantResults& lr = r.loopPlants.at(0);
    ASSERT_GT(ice.annualDischarged, 0.0);
    double before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = lr.demand[h] + lr.plant.loopGain[h];
        ASSERT_NEAR(lr.plant.coolingDemand[h] + ice.discharged[h], asked, 1e-6 * (1 + asked)) << h;
        ASSERT_NEAR(
            ice.stored[h], before + (ice.charged[h] - ice.discharged[h] - ice.loss[h]) * 3600.0, 1e-6 * (1 + before))
            << h;
        before = ice.stored[h];
    }
}

bool listed(const std::vector<std::string>& lines, const std::string& start)
{
    return std::ranges::any_of(lines, [&](const std::string& l) { return l.starts_with(start); });
}

// An ice store charged by the first loop's chiller and discharged into CHW
// 2 beside a demand limit. On the building's meter (set half the two
// chillers' peak power below the building's peak) the limit weighs CHW 2's
// chiller with the first loop's: CHW 2's plant runs ahead on its coils less
// the store's discharge of the pass before, both plants are shed together,
// and the passes settle the discharge; every hour CHW 2's plant was asked
// what the store left of its coils, the building is held at the limit where
// the chillers can give up the excess, and the year's shed is listed per
// loop. On a sub-meter holding Chiller 1 alone (half its peak), CHW 2 runs
// after the first plant on what the store left, as without a limit.
TEST(SharedPlantsRoad, AFirstLoopsStoreIntoAFurtherLoopBesideADemandLimit)
{
    const std::string tank = storeAcross("Ice Tank", "ICE-ON-COIL",
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.01\n   TANK-UA      = 20\n", "CHW Loop",
        "CHW 2");
    const Edits edits = {
        kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, kSecondCondenser + secondChilled("CW 2") + tank + kTower}};
    {
        SCOPED_TRACE("on the building's meter");
        const auto plain = officeYear(edits);
        ASSERT_TRUE(plain->year.hvac.ok());
        ASSERT_EQ(plain->results.loopPlants.at(0).awayPasses, 0); // no limit: CHW 2 simply runs after
        std::vector<double> chillers = plain->results.plant.chillerPower;
        for (std::size_t h = 0; h < chillers.size(); ++h)
            chillers[h] += plain->results.loopPlants.at(0).plant.chillerPower.at(h);
        const auto limited = officeYear(withLimit(edits, *plain, chillers));
        ASSERT_TRUE(limited->year.hvac.ok());
        const HvacModel& m = limited->year.hvac.model;
        ASSERT_TRUE(m.plant.demandLimit.given());
        ASSERT_TRUE(m.plant.stores.at(0).dischargesAway);
        const double held = m.plant.demandLimit.maxDemand;
        const HvacRunResults& r = limited->results;
        ASSERT_NO_FATAL_FAILURE(expectIntoSecond(r));
        const PlantResults& first = r.plant;
        const PlantResults& further = r.loopPlants.at(0).plant;
        const LoopPlantResults& lr = r.loopPlants.at(0);
        // The coils' load is reported, not what the store left of it.
        EXPECT_EQ(lr.demand, plain->results.loopPlants.at(0).demand);
        EXPECT_GE(lr.awayPasses, 2);
        EXPECT_LE(lr.awayChange, 0.5);
        // Where the building passes the limit in an hour the chillers shed,
        // each chiller running is at its least (its minimum unloading).
        const std::vector<double> after = limitWeighs(*limited);
        const auto least = [&](const PlantResults& p) {
            double l = 1e300;
            for (std::size_t h = 0; h < 8760; ++h)
                if (first.coolingShed[h] + further.coolingShed[h] > 0 && p.chillerPower[h] > 0)
                    l = std::min(l, p.chillerPower[h]);
            return l;
        };
        const double least1 = least(first), least2 = least(further);
        int shed = 0, over = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            if (!(first.coolingShed[h] + further.coolingShed[h] > 0))
                continue;
            ++shed;
            if (after[h] > held * (1 + 1e-6)) {
                ++over;
                ASSERT_TRUE(first.chillerPower[h] == 0 || first.chillerPower[h] <= least1 + 1e-6) << h;
                ASSERT_TRUE(further.chillerPower[h] == 0 || further.chillerPower[h] <= least2 + 1e-6) << h;
            }
        }
        EXPECT_GT(sum(first.coolingShed), 0.0);
        EXPECT_GT(sum(further.coolingShed), 0.0);
        EXPECT_LT(over, shed / 10) << shed;
        const std::vector<std::string> lines = storageAndGenerationLines(m, r);
        char line[96];
        std::snprintf(line, sizeof line, "  LOOP CHW 2: %.0f KWH OF COOLING SHED", sum(further.coolingShed) / 1000);
        EXPECT_TRUE(listed(lines, line)) << line;
        std::snprintf(line, sizeof line, "  INTO LOOP CHW 2: SETTLED WITH ITS PLANT IN %d PASSES", lr.awayPasses);
        EXPECT_TRUE(listed(lines, line)) << line;
        std::printf("first loop's store into CHW 2 beside a limit of %.1f kW: shed %.0f/%.0f kWh (Chiller 1/2), "
                    "discharged %.0f/%.0f kWh (limited/plain), %d passes (%.3f W), %d shed hours, %d over\n",
            held / 1000, sum(first.coolingShed) / 1000, sum(further.coolingShed) / 1000,
            first.stores.at(0).annualDischarged / 1000, plain->results.plant.stores.at(0).annualDischarged / 1000,
            lr.awayPasses, lr.awayChange, shed, over);
    }
    {
        SCOPED_TRACE("on a sub-meter");
        Edits onMeter = edits;
        onMeter.push_back({"\"Gas Meter\" = FUEL-METER",
            "\"Plant A\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
            "\"A Limit\" = METER-CONTROL\n   ELEC-METER = \"Plant A\"\n   MAX-DEMAND = 1000 ..\n"
            "\"Gas Meter\" = FUEL-METER"});
        onMeter.push_back({"   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\" ..",
            "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\"\n   ELEC-METER   = \"Plant A\" .."});
        const auto run = talvane::road::officeYear(
            "reference-shared-submeter", "submeter.inp", onMeter, SystemsProblems::fail, false);
        ASSERT_TRUE(run->year.hvac.ok());
        HvacModel m = run->year.hvac.model;
        ASSERT_TRUE(m.plant.demandLimit.given());
        ASSERT_FALSE(m.demandLimitMeter.meters.empty());
        const HvacRunResults plain = simulateHvac(m, run->year.loads, run->year.weather);
        const double peak = *std::ranges::max_element(plain.plant.chillerPower);
        m.plant.demandLimit.maxDemand = 0.5 * peak;
        const HvacRunResults r = simulateHvac(m, run->year.loads, run->year.weather);
        ASSERT_NO_FATAL_FAILURE(expectIntoSecond(r));
        for (std::size_t h = 0; h < 8760; ++h)
            ASSERT_LE(r.plant.chillerPower[h], 0.5 * peak + 1e-3) << h;
        EXPECT_GT(sum(r.plant.coolingShed), 0.0);
        // CHW 2's chiller is not on the meter: nothing of it is shed, and it
        // runs after the first plant.
        EXPECT_EQ(sum(r.loopPlants.at(0).plant.coolingShed), 0.0);
        EXPECT_EQ(r.loopPlants.at(0).awayPasses, 0);
    }
}

// An ice store charged by the first loop's chiller and discharged into CHW
// 2, whose chiller gives the first plant something back: its recovered
// heat to the first HW loop, its absorber's ask of the first HW loop's
// boiler, or its condenser heat on the first condenser water's field. CHW
// 2's plant runs ahead of the first on its coils less the store's discharge
// of the pass before, and the passes settle the discharge. Every hour CHW
// 2's plant was asked what the store left of its coils, and the first plant
// took what CHW 2's plant gave as it last ran; against the same building
// without the store, CHW 2's chiller cools less and so gives less.
TEST(SharedPlantsRoad, AFirstLoopsStoreIntoAFurtherLoopThatGivesTheFirstPlant)
{
    const std::string tank = storeAcross("Ice Tank", "ICE-ON-COIL",
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.01\n   TANK-UA      = 20\n", "CHW Loop",
        "CHW 2");
    const std::string herm = "   TYPE         = ELEC-HERM-REC\n   EIR-FT       = \"Rising EIR\"\n";
    const auto on = [&](const std::string& type, const std::string& condenser) {
        std::string loop = secondChilled(condenser);
        replaceOnce(loop, herm, type);
        return loop;
    };
    using Gift = std::vector<double> PlantResults::*;
    const struct
    {
        const char* what;
        std::string plant; // in place of Tower 1, with `tail` after the store
        std::string tail;
        bool LoopPlant::*flag;
        Gift gave; // of CHW 2's plant
        Gift took; // of the first plant
    } cases[] = {
        {"its recovered heat to the first HW loop",
            kSecondCondenser + on("   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n", "CW 2"), kTower,
            &LoopPlant::heatsFirstLoop, &PlantResults::heatingDelivered, &PlantResults::otherPlantHeatUsed},
        {"its absorber on the first HW loop",
            kSecondCondenser + on("   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW Loop\"\n", "CW 2"), kTower,
            nullptr, &PlantResults::absorberHeatElsewhere, &PlantResults::otherAbsorberHeatGiven},
        {"its heat on the first condenser water's field", kField + on(herm, "CW Loop"), "",
            &LoopPlant::rejectsToFirstField, &PlantResults::condenserRejected, &PlantResults::otherCondenserHeat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto without = officeYear({kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, c.plant + c.tail}});
        const auto with = officeYear({kFanCoils, kConferenceOnSecond, kRisingEir, {kTower, c.plant + tank + c.tail}});
        ASSERT_TRUE(without->year.hvac.ok() && with->year.hvac.ok());
        const HvacModel& m = with->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        EXPECT_TRUE(c.flag ? m.loopPlants[0].*c.flag : m.loopPlants[0].plant.absorbersHeatedElsewhere);
        ASSERT_EQ(m.plant.stores.size(), 1u);
        EXPECT_EQ(m.plant.stores[0].dischargeLoop, "CHW 2");

        const HvacRunResults& r = with->results;
        ASSERT_NO_FATAL_FAILURE(expectIntoSecond(r));
        const LoopPlantResults& lr = r.loopPlants.at(0);
        EXPECT_GE(lr.awayPasses, 2);
        EXPECT_LE(lr.awayChange, 0.5);
        EXPECT_EQ(lr.demand, without->results.loopPlants.at(0).demand);
        const std::vector<double>& gave = lr.plant.*c.gave;
        const std::vector<double>& took = r.plant.*c.took;
        ASSERT_EQ(gave.size(), 8760u);
        ASSERT_EQ(took.size(), 8760u);
        for (std::size_t h = 0; h < 8760; ++h)
            ASSERT_NEAR(took[h], gave[h], 1e-6 * (1 + gave[h])) << h;
        const PlantResults& further0 = without->results.loopPlants.at(0).plant;
        EXPECT_LT(sum(lr.plant.chillerCooling), sum(further0.chillerCooling));
        EXPECT_LT(sum(gave), sum(further0.*c.gave));
        EXPECT_EQ(lr.plant.coolingUnmetHours, further0.coolingUnmetHours);
        std::printf("first loop's store into CHW 2 (%s): discharged %.0f kWh; CHW 2 cooled %.0f/%.0f kWh and gave "
                    "%.0f/%.0f kWh (with/without the store); %d passes (%.3f W)\n",
            c.what, r.plant.stores.at(0).annualDischarged / 1000, sum(lr.plant.chillerCooling) / 1000,
            sum(further0.chillerCooling) / 1000, sum(gave) / 1000, sum(further0.*c.gave) / 1000, lr.awayPasses,
            lr.awayChange);
    }
}

// The lobby as a fan-coil unit on the first loops (their coils' load beside the further loops').
const std::pair<std::string, std::string> kLobbyOnFirstLoops{
    "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ", "\"Lobby PSZ\" = SYSTEM\n   TYPE         = FC"};

// A hot store charged by CHW 2's heat-recovery chiller, whose hot side is
// HW 2 (the conference fan-coil unit's hot coil), and discharged into
// another further HW loop, HW 3 (the office zone's unit, its own boiler), or
// into HW 2 itself, against the same building without it. Into HW 3: CHW 2's
// plant holds the store and gives HW 3's coils what it can ahead of Boiler
// 3, which runs after on the rest; every hour HW 3's coils get the store's
// discharge plus what its plant was asked, HW 2's load and the first HW
// loop's (the lobby's unit) are met as without, the store's books close and
// Boiler 3 burns less. Either way the chiller
// recovers more heat (into the store; its plant's boiler makes up the rest
// of the charge). A store of the first HW loop discharges into HW 2 the same
// way, held by the first plant.
TEST(SharedPlantsRoad, AFurtherChilledLoopsHotSideChargesAStoreForAnotherHotLoop)
{
    std::string second = secondChilled("CW 2");
    replaceOnce(second, "   TYPE         = ELEC-HERM-REC\n   EIR-FT       = \"Rising EIR\"\n",
        "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW 2\"\n");
    std::string third = kSecondHotLoop;
    for (const char* n : {"HW 2 Pump", "HW 2 Pump", "HW 2", "Boiler 2", "HW 2"})
        replaceOnce(third, n, std::string(n).replace(std::string(n).find('2'), 1, "3"));
    const std::string plant = kSecondHotLoop + third + kSecondCondenser + second;
    const Edits base = {kFanCoils, kLobbyOnFirstLoops,
        {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"",
            "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW 3\""},
        {"   SPACE        = \"Conference\" ..",
            "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW 2\" .."}};
    const auto run = [&](const std::string& tank) {
        Edits e = base;
        e.push_back({kTower, plant + tank + kTower});
        return officeYear(e);
    };
    const auto without = run("");
    ASSERT_TRUE(without->year.hvac.ok()) << without->year.hvac.problems.front();
    const HvacModel& m0 = without->year.hvac.model;
    ASSERT_EQ(m0.loopPlants.size(), 2u);
    const std::size_t chw2 = m0.loopPlants[0].loop == "CHW 2" ? 0 : 1, hw3 = 1 - chw2;
    ASSERT_EQ(m0.loopPlants[chw2].hotLoop, "HW 2");
    ASSERT_EQ(m0.loopPlants[hw3].loop, "HW 3");
    for (const char* into : {"HW 3", "HW 2"}) {
        SCOPED_TRACE(into);
        const bool across = std::string(into) == "HW 3";
        const auto with = run(storeAcross("Hot Tank", "HOT-WATER",
            "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.1\n   DISCHARGE-RATE = 0.1\n   TANK-UA      = 20\n", "CHW 2",
            into));
        ASSERT_TRUE(with->year.hvac.ok()) << with->year.hvac.problems.front();
        const HvacModel& m = with->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 2u);
        EXPECT_TRUE(m.plant.stores.empty());
        EXPECT_TRUE(m.loopPlants[hw3].plant.stores.empty());
        ASSERT_EQ(m.loopPlants[chw2].plant.stores.size(), 1u);
        EXPECT_EQ(m.loopPlants[chw2].plant.stores[0].dischargesAway, across);
        EXPECT_EQ(m.loopPlants[chw2].plant.stores[0].dischargeLoop, across ? "HW 3" : "");

        const HvacRunResults& r = with->results;
        const PlantResults& charging = r.loopPlants[chw2].plant;
        const PlantResults& charging0 = without->results.loopPlants[chw2].plant;
        const StorageResults& s = charging.stores.at(0);
        ASSERT_GT(s.annualDischarged, 0.0);
        ASSERT_GT(s.annualCharged, 0.0);
        EXPECT_GT(sum(charging.recoveredHeat), sum(charging0.recoveredHeat));
        double before = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NEAR(
                s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * 3600.0, 1e-6 * (1 + before))
                << h;
            before = s.stored[h];
        }
        if (!across)
            continue;
        const PlantResults& towards = r.loopPlants[hw3].plant;
        const PlantResults& towards0 = without->results.loopPlants[hw3].plant;
        EXPECT_LT(sum(towards.boilerFuel), sum(towards0.boilerFuel));
        const LoopPlantResults& lr = r.loopPlants[hw3];
        EXPECT_EQ(lr.demand, without->results.loopPlants[hw3].demand);
        for (std::size_t h = 0; h < 8760; ++h) {
            const double asked = lr.demand[h] + lr.plant.loopLoss[h];
            ASSERT_NEAR(lr.plant.heatingDemand[h] + s.discharged[h], asked, 1e-6 * (1 + asked)) << h;
            ASSERT_NEAR(
                charging.heatingDelivered[h], charging0.heatingDelivered[h], 1e-6 * (1 + charging0.heatingDelivered[h]))
                << h;
            // The first HW loop's plant is asked what it was without.
            ASSERT_NEAR(r.plant.heatingDemand[h], without->results.plant.heatingDemand[h],
                1e-6 * (1 + r.plant.heatingDemand[h]))
                << h;
        }
        std::printf("hot store charged by CHW 2's hot side into HW 3: charged %.0f, discharged %.0f, lost %.0f kWh; "
                    "recovered %.0f/%.0f kWh; Boiler 3 fuel %.0f/%.0f kWh; Boiler 2 fuel %.0f/%.0f kWh\n",
            s.annualCharged / 1000, s.annualDischarged / 1000, s.annualLoss / 1000, sum(charging.recoveredHeat) / 1000,
            sum(charging0.recoveredHeat) / 1000, sum(towards.boilerFuel) / 1000, sum(towards0.boilerFuel) / 1000,
            sum(charging.boilerFuel) / 1000, sum(charging0.boilerFuel) / 1000);
    }
    // Charged by the first HW loop's boiler into HW 2, CHW 2's hot side: the
    // first plant holds it, CHW 2's plant runs after on what it left of HW
    // 2's coils, its cooling as without. With an ice store of the first CHW
    // loop into CHW 2 as well, CHW 2's plant runs after on what each left
    // of its side's coils.
    for (const bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "the first loops' hot and ice stores into HW 2 and CHW 2" : "the first HW loop into HW 2");
        const std::string hotTank = storeAcross("Hot Tank", "HOT-WATER",
            "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.1\n   DISCHARGE-RATE = 0.1\n   TANK-UA      = 20\n", "HW Loop",
            "HW 2");
        const std::string iceTank = storeAcross("Ice Tank", "ICE-ON-COIL",
            "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.01\n   TANK-UA      = 20\n",
            "CHW Loop", "CHW 2");
        const auto with = run(ice ? hotTank + iceTank : hotTank);
        ASSERT_TRUE(with->year.hvac.ok()) << with->year.hvac.problems.front();
        const HvacModel& m = with->year.hvac.model;
        ASSERT_EQ(m.plant.stores.size(), ice ? 2u : 1u);
        EXPECT_TRUE(m.plant.stores[0].dischargesAway);
        EXPECT_EQ(m.plant.stores[0].dischargeLoop, "HW 2");
        EXPECT_TRUE(m.loopPlants.at(chw2).plant.stores.empty());
        const HvacRunResults& r = with->results;
        const StorageResults& s = r.plant.stores.at(0);
        ASSERT_GT(s.annualDischarged, 0.0);
        const LoopPlantResults& lr = r.loopPlants.at(chw2);
        const LoopPlantResults& lr0 = without->results.loopPlants.at(chw2);
        EXPECT_EQ(lr.hotDemand, lr0.hotDemand);
        EXPECT_EQ(lr.demand, lr0.demand);
        const std::vector<double> none(8760, 0.0);
        if (ice) {
            EXPECT_EQ(m.plant.stores[1].dischargeLoop, "CHW 2");
            ASSERT_GT(r.plant.stores.at(1).annualDischarged, 0.0);
        }
        const std::vector<double>& cold = ice ? r.plant.stores.at(1).discharged : none;
        for (std::size_t h = 0; h < 8760; ++h) {
            const double asked = lr.hotDemand[h] + lr.plant.loopLoss[h];
            ASSERT_NEAR(lr.plant.heatingDemand[h] + s.discharged[h], asked, 1e-6 * (1 + asked)) << h;
            const double cooled = lr.demand[h] + lr.plant.loopGain[h];
            ASSERT_NEAR(lr.plant.coolingDemand[h] + cold[h], cooled, 1e-6 * (1 + cooled)) << h;
            if (!ice) {
                ASSERT_NEAR(lr.plant.coolingDelivered[h], lr0.plant.coolingDelivered[h],
                    1e-6 * (1 + lr0.plant.coolingDelivered[h]))
                    << h;
            }
        }
        EXPECT_LT(sum(lr.plant.boilerFuel), sum(lr0.plant.boilerFuel));
        EXPECT_GT(sum(r.plant.boilerFuel), sum(without->results.plant.boilerFuel));
        if (ice) {
            EXPECT_LT(sum(lr.plant.chillerCooling), sum(lr0.plant.chillerCooling));
            double before = 0;
            const StorageResults& is = r.plant.stores[1];
            for (std::size_t h = 0; h < 8760; ++h) {
                ASSERT_NEAR(is.stored[h], before + (is.charged[h] - is.discharged[h] - is.loss[h]) * 3600.0,
                    1e-6 * (1 + before))
                    << h;
                before = is.stored[h];
            }
            std::printf("hot and ice stores of the first loops into CHW 2's plant: discharged %.0f/%.0f kWh; Chiller 2 "
                        "cooled %.0f/%.0f kWh; Boiler 2 fuel %.0f/%.0f kWh\n",
                s.annualDischarged / 1000, is.annualDischarged / 1000, sum(lr.plant.chillerCooling) / 1000,
                sum(lr0.plant.chillerCooling) / 1000, sum(lr.plant.boilerFuel) / 1000,
                sum(lr0.plant.boilerFuel) / 1000);
        }
    }
    // Beside a demand limit on the building's meter (half Chiller 2's peak
    // below the building's peak) CHW 2's plant is shed, held it recovers and
    // charges differently, and HW 3's plant runs again on what the held
    // store left until the passes settle it: every hour HW 3's plant was
    // asked what the store left of its coils (to the passes' half watt) and
    // the store's books close.
    Edits limited = base;
    limited.push_back({kTower,
        plant +
            storeAcross("Hot Tank", "HOT-WATER",
                "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.1\n   DISCHARGE-RATE = 0.1\n   TANK-UA      = 20\n",
                "CHW 2", "HW 3") +
            kTower});
    const auto held = officeYear(withLimit(limited, *without, without->results.loopPlants[chw2].plant.chillerPower));
    ASSERT_TRUE(held->year.hvac.ok()) << held->year.hvac.problems.front();
    ASSERT_TRUE(held->year.hvac.model.plant.demandLimit.given());
    const HvacRunResults& r = held->results;
    const StorageResults& s = r.loopPlants[chw2].plant.stores.at(0);
    const LoopPlantResults& lr = r.loopPlants[hw3];
    EXPECT_GT(sum(r.loopPlants[chw2].plant.coolingShed), 0.0);
    EXPECT_GE(lr.awayPasses, 1);
    EXPECT_LE(lr.awayChange, 0.5);
    double before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = lr.demand[h] + lr.plant.loopLoss[h];
        ASSERT_NEAR(
            lr.plant.heatingDelivered[h] + lr.plant.heatingUnmet[h] + s.discharged[h], asked, 0.5 + 1e-6 * (1 + asked))
            << h;
        ASSERT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * 3600.0, 1e-6 * (1 + before))
            << h;
        before = s.stored[h];
    }
    std::printf("hot store CHW 2 -> HW 3 beside a limit: Chiller 2 shed %.0f kWh, discharged %.0f kWh, %d passes "
                "(%.3f W)\n",
        sum(r.loopPlants[chw2].plant.coolingShed) / 1000, s.annualDischarged / 1000, lr.awayPasses, lr.awayChange);
}

// An ice store charged by CHW 2's chiller (the conference unit's loop) and
// discharged into CHW 3 (the office zone's unit, Chiller 3), against the
// same building without it: CHW 2's plant holds the store, CHW 3's plant runs
// after on what it left. Every hour CHW 3's coils get the store's discharge
// plus what its plant was asked, CHW 2's own load is met as without, the
// first loop's plant (the lobby's unit) is asked what it was without (the
// store is none of its business), and the store's books close.
TEST(SharedPlantsRoad, AFurtherLoopsIceStoreCoolsAnotherFurtherLoop)
{
    std::string third = secondChilled("CW 2");
    for (const char* n : {"CHW 2 Pump", "CHW 2 Pump", "CHW 2", "Chiller 2", "CHW 2"})
        replaceOnce(third, n, std::string(n).replace(std::string(n).find('2'), 1, "3"));
    const std::string plant = kSecondCondenser + secondChilled("CW 2") + third;
    const auto edits = [&](const std::string& tank) -> Edits {
        return {kFanCoils, kLobbyOnFirstLoops, kConferenceOnSecond, kRisingEir,
            {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"",
                "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 3\""},
            {kTower, plant + tank + kTower}};
    };
    const std::string tank = storeAcross("Ice Tank", "ICE-ON-COIL",
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n   TANK-UA      = 20\n", "CHW 2",
        "CHW 3");
    const auto without = officeYear(edits(""));
    const auto with = officeYear(edits(tank));
    ASSERT_TRUE(without->year.hvac.ok() && with->year.hvac.ok()) << with->year.hvac.problems.front();
    const HvacModel& m = with->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 2u);
    const std::size_t chw2 = m.loopPlants[0].loop == "CHW 2" ? 0 : 1, chw3 = 1 - chw2;
    ASSERT_EQ(m.loopPlants[chw3].loop, "CHW 3");
    EXPECT_TRUE(m.plant.stores.empty());
    EXPECT_TRUE(m.loopPlants[chw3].plant.stores.empty());
    ASSERT_EQ(m.loopPlants[chw2].plant.stores.size(), 1u);
    EXPECT_TRUE(m.loopPlants[chw2].plant.stores[0].dischargesAway);
    EXPECT_EQ(m.loopPlants[chw2].plant.stores[0].dischargeLoop, "CHW 3");

    const HvacRunResults& r = with->results;
    const HvacRunResults& r0 = without->results;
    const PlantResults& charging = r.loopPlants[chw2].plant;
    const StorageResults& ice = charging.stores.at(0);
    ASSERT_GT(ice.annualDischarged, 0.0);
    const LoopPlantResults& lr = r.loopPlants[chw3];
    EXPECT_EQ(lr.demand, r0.loopPlants[chw3].demand);
    double before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = lr.demand[h] + lr.plant.loopGain[h];
        ASSERT_NEAR(lr.plant.coolingDemand[h] + ice.discharged[h], asked, 1e-6 * (1 + asked)) << h;
        ASSERT_NEAR(charging.coolingDelivered[h], r0.loopPlants[chw2].plant.coolingDelivered[h],
            1e-6 * (1 + charging.coolingDelivered[h]))
            << h;
        ASSERT_NEAR(r.plant.coolingDemand[h], r0.plant.coolingDemand[h], 1e-6 * (1 + r0.plant.coolingDemand[h])) << h;
        ASSERT_NEAR(
            ice.stored[h], before + (ice.charged[h] - ice.discharged[h] - ice.loss[h]) * 3600.0, 1e-6 * (1 + before))
            << h;
        before = ice.stored[h];
    }
    EXPECT_LT(sum(lr.plant.chillerCooling), sum(r0.loopPlants[chw3].plant.chillerCooling));
    EXPECT_GT(sum(charging.chillerPower), sum(r0.loopPlants[chw2].plant.chillerPower));
    std::printf("ice store charged by CHW 2 into CHW 3: charged %.0f, discharged %.0f kWh; Chiller 3 cooled "
                "%.0f/%.0f kWh; Chiller 2 power %.0f/%.0f kWh\n",
        ice.annualCharged / 1000, ice.annualDischarged / 1000, sum(lr.plant.chillerCooling) / 1000,
        sum(r0.loopPlants[chw3].plant.chillerCooling) / 1000, sum(charging.chillerPower) / 1000,
        sum(r0.loopPlants[chw2].plant.chillerPower) / 1000);

    // Beside a demand limit on the building's meter both plants are shed
    // together. Held, Chiller 2 charges the store less, so its discharge
    // moves with the limit (a limit low enough to hold it at night as well:
    // three tenths of one half the two further chillers' peak below the
    // building's peak), and CHW 3's plant runs again on its coils less the
    // held store's discharge until the passes settle it. Every hour CHW 3's
    // plant was asked what the store left of its coils (to the passes' half
    // watt), the store's books close, and the passes are listed under it.
    std::vector<double> chillers = charging.chillerPower;
    for (std::size_t h = 0; h < chillers.size(); ++h)
        chillers[h] += lr.plant.chillerPower.at(h);
    const auto limited = officeYear(withLimit(edits(tank), *with, chillers));
    ASSERT_TRUE(limited->year.hvac.ok()) << limited->year.hvac.problems.front();
    HvacModel lm = limited->year.hvac.model;
    ASSERT_TRUE(lm.plant.demandLimit.given());
    lm.plant.demandLimit.maxDemand *= 0.3;
    const HvacRunResults rl = simulateHvac(lm, limited->year.loads, limited->year.weather);
    const PlantResults& heldCharging = rl.loopPlants[chw2].plant;
    const StorageResults& heldIce = heldCharging.stores.at(0);
    const LoopPlantResults& heldInto = rl.loopPlants[chw3];
    EXPECT_EQ(heldInto.demand, r0.loopPlants[chw3].demand);
    EXPECT_LT(heldIce.annualDischarged, 0.9 * ice.annualDischarged);
    EXPECT_GE(heldInto.awayPasses, 2);
    EXPECT_LE(heldInto.awayChange, 0.5);
    before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = heldInto.demand[h] + heldInto.plant.loopGain[h];
        ASSERT_NEAR(heldInto.plant.coolingDelivered[h] + heldInto.plant.coolingUnmet[h] + heldIce.discharged[h], asked,
            0.5 + 1e-6 * (1 + asked))
            << h;
        ASSERT_NEAR(heldIce.stored[h], before + (heldIce.charged[h] - heldIce.discharged[h] - heldIce.loss[h]) * 3600.0,
            1e-6 * (1 + before))
            << h;
        before = heldIce.stored[h];
    }
    EXPECT_GT(sum(heldCharging.coolingShed), 0.0);
    EXPECT_GT(sum(heldInto.plant.coolingShed), 0.0);
    char line[96];
    std::snprintf(line, sizeof line, "  INTO LOOP CHW 3: SETTLED WITH ITS PLANT IN %d PASSES", heldInto.awayPasses);
    EXPECT_TRUE(listed(storageAndGenerationLines(lm, rl), line)) << line;
    std::printf("beside a limit: shed %.0f/%.0f kWh (Chiller 2/3); discharged %.0f/%.0f kWh (limited/plain); %d "
                "passes (%.3f W)\n",
        sum(heldCharging.coolingShed) / 1000, sum(heldInto.plant.coolingShed) / 1000, heldIce.annualDischarged / 1000,
        ice.annualDischarged / 1000, heldInto.awayPasses, heldInto.awayChange);

    // With Chiller 2 on the first condenser water's ground field (run again
    // in the field's passes on its water, so charging the store differently)
    // the same passes settle the store with the field: every hour CHW 3's
    // plant was asked what the store left of its coils (to the half watt).
    Edits fe = edits(tank);
    fe.back() = {kTower, kField + kSecondCondenser + secondChilled("CW Loop") + third + tank};
    const auto field = officeYear(fe);
    ASSERT_TRUE(field->year.hvac.ok()) << field->year.hvac.problems.front();
    ASSERT_TRUE(field->year.hvac.model.loopPlants[chw2].rejectsToFirstField);
    ASSERT_EQ(field->year.hvac.model.loopPlants[chw3].loop, "CHW 3");
    const HvacRunResults& rf = field->results;
    const StorageResults& fieldIce = rf.loopPlants[chw2].plant.stores.at(0);
    const LoopPlantResults& fieldInto = rf.loopPlants[chw3];
    ASSERT_GT(fieldIce.annualDischarged, 0.0);
    EXPECT_GT(sum(rf.loopPlants[chw2].plant.condenserRejected), 0.0);
    EXPECT_GE(fieldInto.awayPasses, 1);
    EXPECT_LE(fieldInto.awayChange, 0.5);
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = fieldInto.demand[h] + fieldInto.plant.loopGain[h];
        ASSERT_NEAR(fieldInto.plant.coolingDelivered[h] + fieldInto.plant.coolingUnmet[h] + fieldIce.discharged[h],
            asked, 0.5 + 1e-6 * (1 + asked))
            << h;
    }
    std::printf("on the first CW loop's field: discharged %.0f kWh; %d passes (%.3f W); field passes %d\n",
        fieldIce.annualDischarged / 1000, fieldInto.awayPasses, fieldInto.awayChange, rf.loopPlants[chw2].fieldPasses);
}

// Chained ice stores: Ice A charged by CHW 2's chiller (the conference unit)
// into CHW 4 (the lobby's unit), whose chiller charges Ice B into CHW 3 (the
// office zone's unit), against the order the loops are given in. The plants
// run in the chain's order: every hour each loop discharged into was asked
// what its store left of its coils, each store's books close, and the
// office zone's chiller cools less than without. Stores in a ring (each
// charged by the loop the last discharges into: two, and three round all the
// loops) have no order: their loops run first on their coils, then the
// passes settle them, and every hour each loop discharged into was asked
// what the store into it left of its coils (to the passes' half watt); each
// store's books close every hour and over the year, the passes are listed
// under each store, and the office zone's chiller cools less than without;
// the same beside a demand limit on the building's meter that holds the
// chillers while they charge.
TEST(SharedPlantsRoad, ChainedStoresBetweenFurtherLoopsRunInTheChainsOrder)
{
    const auto renamed = [](char n) {
        std::string loop = secondChilled("CW 2");
        for (const char* name : {"CHW 2 Pump", "CHW 2 Pump", "CHW 2", "Chiller 2", "CHW 2"})
            replaceOnce(loop, name, std::string(name).replace(std::string(name).find('2'), 1, 1, n));
        return loop;
    };
    const std::string plant = kSecondCondenser + secondChilled("CW 2") + renamed('3') + renamed('4');
    const char* rates =
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.04\n   TANK-UA      = 20\n";
    const auto edits = [&](const std::string& tanks) -> Edits {
        return {kFanCoils, kLobbyOnFirstLoops, kConferenceOnSecond, kRisingEir,
            {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"",
                "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 3\""},
            {"   SPACE        = \"Lobby\" ..", "   SPACE        = \"Lobby\"\n   CHW-LOOP     = \"CHW 4\" .."},
            {kTower, plant + tanks + kTower}};
    };
    const auto run = [&](const std::string& tanks) { return officeYear(edits(tanks)); };
    const auto without = run("");
    const auto with = run(storeAcross("Ice A", "ICE-ON-COIL", rates, "CHW 2", "CHW 4") +
        storeAcross("Ice B", "ICE-ON-COIL", rates, "CHW 4", "CHW 3"));
    ASSERT_TRUE(without->year.hvac.ok() && with->year.hvac.ok()) << with->year.hvac.problems.front();
    const HvacModel& m = with->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 3u);
    const auto index = [&](const char* loop) {
        return std::size_t(std::ranges::find_if(m.loopPlants, [&](const LoopPlant& l) { return l.loop == loop; }) -
            m.loopPlants.begin());
    };
    const std::size_t chw2 = index("CHW 2"), chw3 = index("CHW 3"), chw4 = index("CHW 4");
    ASSERT_LT(std::max({chw2, chw3, chw4}), 3u);
    const HvacRunResults& r0 = without->results;
    // Every hour loop `into` was asked what the store of `giver`'s plant
    // left of its coils (to `slack` W), and the store's books close.
    const auto intoBalanced = [&](const HvacModel& hm, const HvacRunResults& hr, std::size_t giver, std::size_t into,
                                  double slack) {
        SCOPED_TRACE(hm.loopPlants[into].loop);
        ASSERT_EQ(hm.loopPlants[giver].plant.stores.size(), 1u);
        EXPECT_EQ(hm.loopPlants[giver].plant.stores[0].dischargeLoop, hm.loopPlants[into].loop);
        const StorageResults& ice = hr.loopPlants[giver].plant.stores.at(0);
        ASSERT_GT(ice.annualDischarged, 0.0);
        const LoopPlantResults& lr = hr.loopPlants[into];
        EXPECT_EQ(lr.demand, r0.loopPlants[into].demand);
        double before = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            const double asked = lr.demand[h] + lr.plant.loopGain[h];
            ASSERT_NEAR(lr.plant.coolingDelivered[h] + lr.plant.coolingUnmet[h] + ice.discharged[h], asked,
                slack + 1e-6 * (1 + asked))
                << h;
            ASSERT_NEAR(ice.stored[h], before + (ice.charged[h] - ice.discharged[h] - ice.loss[h]) * 3600.0,
                1e-6 * (1 + before))
                << h;
            before = ice.stored[h];
        }
        EXPECT_NEAR(ice.annualCharged, sum(ice.charged), 1e-6 * ice.annualCharged);
        EXPECT_NEAR(ice.annualDischarged, sum(ice.discharged), 1e-6 * ice.annualDischarged);
        EXPECT_NEAR(ice.stored.back(), (ice.annualCharged - ice.annualDischarged - ice.annualLoss) * 3600.0,
            1e-6 * (1 + ice.annualCharged * 3600.0));
    };
    const HvacRunResults& r = with->results;
    for (const auto& [giver, into] : {std::pair{chw2, chw4}, std::pair{chw4, chw3}})
        intoBalanced(m, r, giver, into, 0.0);
    EXPECT_LT(sum(r.loopPlants[chw3].plant.chillerCooling), sum(r0.loopPlants[chw3].plant.chillerCooling));
    std::printf("chained ice stores: A discharged %.0f kWh into CHW 4, B %.0f kWh into CHW 3; Chiller 3 cooled "
                "%.0f/%.0f kWh\n",
        r.loopPlants[chw2].plant.stores[0].annualDischarged / 1000,
        r.loopPlants[chw4].plant.stores[0].annualDischarged / 1000, sum(r.loopPlants[chw3].plant.chillerCooling) / 1000,
        sum(r0.loopPlants[chw3].plant.chillerCooling) / 1000);

    const struct
    {
        const char* what;
        std::vector<std::array<const char*, 3>> stores; // name, the loop charging it, the loop it discharges into
    } rings[] = {
        {"a ring of two", {{"Ice B", "CHW 3", "CHW 2"}, {"Ice A", "CHW 2", "CHW 3"}}},
        {"a ring of three", {{"Ice A", "CHW 2", "CHW 4"}, {"Ice B", "CHW 4", "CHW 3"}, {"Ice C", "CHW 3", "CHW 2"}}},
    };
    for (const auto& ring : rings) {
        SCOPED_TRACE(ring.what);
        std::string tanks;
        for (const auto& [name, charge, into] : ring.stores)
            tanks += storeAcross(name, "ICE-ON-COIL", rates, charge, into);
        const auto year = run(tanks);
        ASSERT_TRUE(year->year.hvac.ok()) << year->year.hvac.problems.front();
        ASSERT_EQ(year->year.hvac.model.loopPlants.size(), 3u);
        EXPECT_LT(
            sum(year->results.loopPlants[chw3].plant.chillerCooling), sum(r0.loopPlants[chw3].plant.chillerCooling));
        // Beside a demand limit on the building's meter low enough to hold
        // the chillers while they charge (one half of the building's peak
        // less one half the three further chillers' peak), the held stores
        // give less, and the passes settle the ring all the same.
        std::vector<double> chillers(8760, 0.0);
        for (const LoopPlantResults& lr : year->results.loopPlants)
            for (std::size_t h = 0; h < 8760; ++h)
                chillers[h] += lr.plant.chillerPower.at(h);
        const auto limited = officeYear(withLimit(edits(tanks), *year, chillers));
        ASSERT_TRUE(limited->year.hvac.ok()) << limited->year.hvac.problems.front();
        HvacModel lm = limited->year.hvac.model;
        ASSERT_TRUE(lm.plant.demandLimit.given());
        lm.plant.demandLimit.maxDemand *= 0.5;
        const HvacRunResults rl = simulateHvac(lm, limited->year.loads, limited->year.weather);
        double shed = 0;
        for (const LoopPlantResults& lr : rl.loopPlants)
            shed += sum(lr.plant.coolingShed);
        EXPECT_GT(shed, 0.0);
        const struct
        {
            const char* what;
            const HvacModel& model;
            const HvacRunResults& r;
        } runs[] = {{"plain", year->year.hvac.model, year->results}, {"beside a limit", lm, rl}};
        double gave[2] = {0, 0};
        for (const auto& [what, rm, rr] : runs) {
            SCOPED_TRACE(what);
            const std::vector<std::string> lines = storageAndGenerationLines(rm, rr);
            for (const auto& [name, charge, into] : ring.stores) {
                SCOPED_TRACE(name);
                ASSERT_EQ(rm.loopPlants[index(charge)].loop, charge);
                intoBalanced(rm, rr, index(charge), index(into), 0.5);
                const LoopPlantResults& lr = rr.loopPlants[index(into)];
                EXPECT_GE(lr.awayPasses, 2);
                EXPECT_LE(lr.awayChange, 0.5);
                char line[96];
                std::snprintf(
                    line, sizeof line, "  INTO LOOP %s: SETTLED WITH ITS PLANT IN %d PASSES", into, lr.awayPasses);
                EXPECT_TRUE(listed(lines, line)) << line;
                gave[&rr == &rl] += rr.loopPlants[index(charge)].plant.stores.at(0).annualDischarged;
                std::printf("%s, %s: %s discharged %.0f kWh into %s; %d passes (%.3f W)\n", ring.what, what, name,
                    rr.loopPlants[index(charge)].plant.stores.at(0).annualDischarged / 1000, into, lr.awayPasses,
                    lr.awayChange);
            }
        }
        EXPECT_LT(gave[1], gave[0]);
    }
}

// A HOT-COLD-WATER tank whose hot side is charged by one plant's HW loop
// (CHRG-LOOP) and discharged into another's (DCHRG-LOOP), both ways between
// the first HW loop and HW 2, its chilled side on CHW 2 or the first
// chilled-water loop (FREEZE-LOOP). The charging plant holds the hot side and
// gives the other HW loop's coils what it can ahead of that loop's boilers;
// the chilled side's plant holds the chilled side (the first plant may hold
// both); the side of each day comes from the chilled loop and the HW loop
// discharged into. Every hour each plant's machines, the tank's discharge and
// unmet meet its coils (with the pipes), each copy's books close, one copy
// alone is active within a day; it cools in summer and heats in winter.
TEST(SharedPlantsRoad, AHotColdWaterTanksHotSideChargedByOnePlantHeatsTheOther)
{
    const std::string secondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                  "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
    const std::pair<bool, bool> cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& [byFurther, coldFirst] : cases) {
        SCOPED_TRACE(byFurther ? "charged by HW 2" : "charged by the first HW loop");
        SCOPED_TRACE(coldFirst ? "chilled side on the first loop" : "chilled side on CHW 2");
        const std::string coldLoop = coldFirst ? "CHW Loop" : "CHW 2";
        const std::string charge = byFurther ? "HW 2" : "HW Loop", discharge = byFurther ? "HW Loop" : "HW 2";
        const std::string tank = "\"Two-Way Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-COLD-WATER\n"
                                 "   TANK-VOLUME  = 2000\n   TANK-UA      = 10\n   CHRG-LOOP    = \"" +
            charge + "\"\n   DCHRG-LOOP   = \"" + discharge + "\"\n   FREEZE-LOOP  = \"" + coldLoop + "\" ..\n";
        const std::string plant = (coldFirst ? "" : kSecondCondenser + secondChilled("CW 2")) + secondHot + tank;
        const std::string conference =
            coldFirst ? "   HW-LOOP      = \"HW 2\" .." : "   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\" ..";
        const auto run = officeYear(
            {kFanCoils, {"   SPACE        = \"Conference\" ..", "   SPACE        = \"Conference\"\n" + conference},
                kRisingEir, {kTower, plant + kTower}});
        ASSERT_TRUE(run->year.hvac.ok()) << run->year.hvac.problems.front();
        const HvacModel& m = run->year.hvac.model;
        const HvacRunResults& r = run->results;
        const auto further = [&](const char* loop) {
            const auto it = std::ranges::find_if(m.loopPlants, [&](const LoopPlant& l) { return l.loop == loop; });
            EXPECT_NE(it, m.loopPlants.end()) << loop;
            return std::size_t(it - m.loopPlants.begin());
        };
        const std::size_t hw2 = further("HW 2"), chw2 = coldFirst ? 0 : further("CHW 2");
        // The copies: the hot side with the charging plant, discharging away;
        // no hot copy on the plant discharged into; the chilled side on its
        // loop's plant.
        const CentralPlant& chargingPlant = byFurther ? m.loopPlants.at(hw2).plant : m.plant;
        const CentralPlant& otherPlant = byFurther ? m.plant : m.loopPlants.at(hw2).plant;
        const CentralPlant& coldPlant = coldFirst ? m.plant : m.loopPlants.at(chw2).plant;
        const auto copy = [](const CentralPlant& p, bool cold) {
            const auto it = std::ranges::find_if(
                p.stores, [&](const ThermalStorage& t) { return t.acrossPlants && t.coldSideHere == cold; });
            return it == p.stores.end() ? -1 : int(it - p.stores.begin());
        };
        const int hotAt = copy(chargingPlant, false), coldAt = copy(coldPlant, true);
        ASSERT_GE(hotAt, 0);
        ASSERT_GE(coldAt, 0);
        EXPECT_EQ(copy(otherPlant, false), -1);
        const ThermalStorage& hotCopy = chargingPlant.stores.at(std::size_t(hotAt));
        const ThermalStorage& coldCopy = coldPlant.stores.at(std::size_t(coldAt));
        // The hot copy is hot to the run; the chilled one cold.
        EXPECT_TRUE(hotCopy.acrossPlants && !hotCopy.coldSideHere && hotCopy.dischargesAway && !hotCopy.cold());
        EXPECT_EQ(hotCopy.dischargeLoop, byFurther ? "" : "HW 2");
        EXPECT_EQ(hotCopy.otherSideLoop, coldFirst ? "" : "CHW 2");
        EXPECT_TRUE(coldCopy.acrossPlants && coldCopy.coldSideHere && !coldCopy.dischargesAway && coldCopy.cold());
        EXPECT_EQ(coldCopy.otherSideLoop, byFurther ? "" : "HW 2");

        const PlantResults& charging = byFurther ? r.loopPlants.at(hw2).plant : r.plant;
        const PlantResults& other = byFurther ? r.plant : r.loopPlants.at(hw2).plant;
        const PlantResults& cold = coldFirst ? r.plant : r.loopPlants.at(chw2).plant;
        const std::vector<double>& chargingCoils = byFurther ? r.loopPlants.at(hw2).demand : r.hotWaterDemand;
        const std::vector<double>& otherCoils = byFurther ? r.hotWaterDemand : r.loopPlants.at(hw2).demand;
        const std::vector<double>& coldCoils = coldFirst ? r.chilledWaterDemand : r.loopPlants.at(chw2).demand;
        const StorageResults& hs = charging.stores.at(std::size_t(hotAt));
        const StorageResults& cs = cold.stores.at(std::size_t(coldAt));
        TwoWayTankYear year;
        for (std::size_t h = 0; h < 8760; ++h) {
            // The charging plant meets its own coils (the charge on top); the
            // other plant its coils less what the tank gave them.
            const double own = chargingCoils[h] + charging.loopLoss[h];
            ASSERT_NEAR(charging.heatingDemand[h], own, 1e-6 * (1 + own)) << h;
            ASSERT_NEAR(charging.heatingDelivered[h] + charging.heatingUnmet[h], own, 1e-6 * (1 + own)) << h;
            const double asked = otherCoils[h] + other.loopLoss[h];
            if (std::getenv("DBG") && h < 14)
                std::printf("DBG %zu coils %g loss %g demand %g deliv %g unmet %g dis %g chg %g | charging demand %g "
                            "deliv %g coils %g\n",
                    h, otherCoils[h], other.loopLoss[h], other.heatingDemand[h], other.heatingDelivered[h],
                    other.heatingUnmet[h], hs.discharged[h], hs.charged[h], charging.heatingDemand[h],
                    charging.heatingDelivered[h], chargingCoils[h]);
            ASSERT_NEAR(other.heatingDemand[h] + hs.discharged[h], asked, 1e-6 * (1 + asked)) << h;
            ASSERT_NEAR(other.heatingDelivered[h] + hs.discharged[h] + other.heatingUnmet[h], asked, 1e-6 * (1 + asked))
                << h;
            const double coolAsked = coldCoils[h] + cold.loopGain[h];
            ASSERT_NEAR(cold.coolingDemand[h], coolAsked, 1e-6 * (1 + coolAsked)) << h;
            ASSERT_NEAR(cold.chillerCooling[h] + cold.economiserCooling[h] + cs.discharged[h] + cold.coolingUnmet[h],
                coolAsked, 1e-6 * (1 + coolAsked))
                << h;
            ASSERT_NO_FATAL_FAILURE(year.hour(cs, hs, h));
        }
        year.expectBothSeasons(
            "hot side charged by " + charge + " into " + discharge + ", chilled side on " + coldLoop, cs, hs);
        EXPECT_GT(hs.annualCharged, 0.0);
    }
}

// An ice store charged by CHW 2's chiller (the conference unit) and
// discharged into CHW 3 (the office zone's unit) where one of the two loops
// gives the first plant heat (its chiller's hot side on the first HW loop)
// or asks it for heat (an absorber on the first HW loop). The first plant
// runs on both loops as they ran, the passes settle the store with them:
// every hour CHW 3's plant and the store together met CHW 3's coils (to the
// passes' half watt), the store's books close, the first plant took exactly
// what the further loops gave or asked, and CHW 3's machines cool less than
// without the store. With both loops' chillers heating the first HW loop and
// CHW 3 given first, CHW 2 (run before the loop it discharges into) heats
// again after CHW 3 on what CHW 3 left of the first loop's load.
TEST(SharedPlantsRoad, AStoreBetweenFurtherLoopsCoupledToTheFirstPlant)
{
    const std::string herm = "   TYPE         = ELEC-HERM-REC\n   EIR-FT       = \"Rising EIR\"\n";
    const std::string recovery = "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n";
    const std::string absorber = "   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW Loop\"\n";
    const auto chilled = [&](char n, const std::string& type) {
        std::string loop = secondChilled("CW 2");
        for (const char* name : {"CHW 2 Pump", "CHW 2 Pump", "CHW 2", "Chiller 2", "CHW 2"})
            replaceOnce(loop, name, std::string(name).replace(std::string(name).find('2'), 1, 1, n));
        replaceOnce(loop, herm, type);
        return loop;
    };
    const std::string tank = storeAcross("Ice Tank", "ICE-ON-COIL",
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.005\n   TANK-UA      = 20\n", "CHW 2",
        "CHW 3");
    const struct
    {
        const char* what;
        std::string second, third; // CHW 2's and CHW 3's chiller
        bool thirdFirst;
    } cases[] = {
        {"CHW 3's recovered heat to the first HW loop", herm, recovery, false},
        {"CHW 2's recovered heat to the first HW loop", recovery, herm, false},
        {"CHW 3's absorber on the first HW loop", herm, absorber, false},
        {"both loops' recovered heat, CHW 3 first", recovery, recovery, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plant = kSecondCondenser +
            (c.thirdFirst ? chilled('3', c.third) + chilled('2', c.second)
                          : chilled('2', c.second) + chilled('3', c.third));
        const auto edits = [&](const std::string& tanks) -> Edits {
            return {kFanCoils, kLobbyOnFirstLoops, kConferenceOnSecond, kRisingEir,
                {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"",
                    "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 3\""},
                {kTower, plant + tanks + kTower}};
        };
        const auto without = officeYear(edits(""));
        const auto with = officeYear(edits(tank));
        ASSERT_TRUE(without->year.hvac.ok() && with->year.hvac.ok()) << with->year.hvac.problems.front();
        const HvacModel& m = with->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 2u);
        const std::size_t chw2 = m.loopPlants[0].loop == "CHW 2" ? 0 : 1, chw3 = 1 - chw2;
        ASSERT_EQ(m.loopPlants[chw3].loop, "CHW 3");
        EXPECT_EQ(chw3 < chw2, c.thirdFirst);
        ASSERT_EQ(m.loopPlants[chw2].plant.stores.size(), 1u);
        EXPECT_EQ(m.loopPlants[chw2].plant.stores[0].dischargeLoop, "CHW 3");
        EXPECT_TRUE(std::ranges::any_of(
            m.loopPlants, [](const LoopPlant& l) { return l.heatsFirstLoop || l.plant.absorbersHeatedElsewhere; }));

        const HvacRunResults& r = with->results;
        const HvacRunResults& r0 = without->results;
        const StorageResults& ice = r.loopPlants[chw2].plant.stores.at(0);
        ASSERT_GT(ice.annualDischarged, 0.0);
        const LoopPlantResults& lr = r.loopPlants[chw3];
        EXPECT_EQ(lr.demand, r0.loopPlants[chw3].demand);
        EXPECT_GE(lr.awayPasses, 1);
        EXPECT_LE(lr.awayChange, 0.5);
        std::vector<double> gave, asked;
        for (std::size_t k = 0; k < m.loopPlants.size(); ++k) {
            const std::vector<double>& its = r.loopPlants[k].plant.heatingDelivered;
            if (m.loopPlants[k].heatsFirstLoop) {
                gave.resize(its.size(), 0.0);
                for (std::size_t h = 0; h < its.size(); ++h)
                    gave[h] += its[h];
            }
            if (m.loopPlants[k].plant.absorbersHeatedElsewhere)
                asked = r.loopPlants[k].plant.absorberHeatElsewhere;
        }
        const std::vector<double>& took = gave.empty() ? r.plant.otherAbsorberHeatGiven : r.plant.otherPlantHeatUsed;
        const std::vector<double>& gift = gave.empty() ? asked : gave;
        ASSERT_EQ(gift.size(), 8760u);
        ASSERT_EQ(took.size(), 8760u);
        EXPECT_GT(sum(gift), 0.0);
        double before = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            const double coils = lr.demand[h] + lr.plant.loopGain[h];
            ASSERT_NEAR(lr.plant.coolingDelivered[h] + lr.plant.coolingUnmet[h] + ice.discharged[h], coils,
                0.5 + 1e-6 * (1 + coils))
                << h;
            ASSERT_NEAR(ice.stored[h], before + (ice.charged[h] - ice.discharged[h] - ice.loss[h]) * 3600.0,
                1e-6 * (1 + before))
                << h;
            before = ice.stored[h];
            ASSERT_NEAR(took[h], gift[h], 1e-6 * (1 + gift[h])) << h;
        }
        EXPECT_LT(sum(lr.plant.chillerCooling), sum(r0.loopPlants[chw3].plant.chillerCooling));
        std::printf("ice store CHW 2 into CHW 3 (%s): discharged %.0f kWh; CHW 3 cooled %.0f/%.0f kWh (with/without); "
                    "first HW loop gave/took %.1f kWh; %d passes (%.3f W)\n",
            c.what, ice.annualDischarged / 1000, sum(lr.plant.chillerCooling) / 1000,
            sum(r0.loopPlants[chw3].plant.chillerCooling) / 1000, sum(gift) / 1000, lr.awayPasses, lr.awayChange);
    }
}

// CHW 3 (the office zone's unit) discharged into by two ice stores: one
// charged by CHW 2's chiller and one by the first chilled-water loop's
// chiller. The further store is asked CHW 3's coils' load first, the first
// loop's what it left; CHW 3's plant meets the rest, after the first plant
// (sequential) or ahead of it with the passes where CHW 3's chiller heats
// the first HW loop. Every hour CHW 3's machines, its unmet load and both
// stores' discharge met its coils (to the passes' half watt), neither store
// gave more than the coils asked, both stores' books close, and CHW 3's
// chiller cools less than with CHW 2's store alone.
TEST(SharedPlantsRoad, AFurtherLoopDischargedIntoByAFurtherAndAFirstLoopsStore)
{
    const std::string herm = "   TYPE         = ELEC-HERM-REC\n   EIR-FT       = \"Rising EIR\"\n";
    const std::string recovery = "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n";
    const auto chilled = [&](char n, const std::string& type) {
        std::string loop = secondChilled("CW 2");
        for (const char* name : {"CHW 2 Pump", "CHW 2 Pump", "CHW 2", "Chiller 2", "CHW 2"})
            replaceOnce(loop, name, std::string(name).replace(std::string(name).find('2'), 1, 1, n));
        replaceOnce(loop, herm, type);
        return loop;
    };
    const char* rates =
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.005\n   TANK-UA      = 20\n";
    const std::string further = storeAcross("Ice Tank", "ICE-ON-COIL", rates, "CHW 2", "CHW 3");
    const std::string first = storeAcross("First Ice", "ICE-ON-COIL", rates, "CHW Loop", "CHW 3");
    const struct
    {
        const char* what;
        std::string third; // CHW 3's chiller
        bool ahead;
    } cases[] = {
        {"after the first plant", herm, false},
        {"ahead, CHW 3 heating the first HW loop", recovery, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plant = kSecondCondenser + chilled('2', herm) + chilled('3', c.third);
        const auto edits = [&](const std::string& tanks) -> Edits {
            return {kFanCoils, kLobbyOnFirstLoops, kConferenceOnSecond, kRisingEir,
                {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"",
                    "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 3\""},
                {kTower, plant + tanks + kTower}};
        };
        const auto alone = officeYear(edits(further));
        const auto both = officeYear(edits(further + first));
        ASSERT_TRUE(alone->year.hvac.ok() && both->year.hvac.ok()) << both->year.hvac.problems.front();
        const HvacModel& m = both->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 2u);
        const std::size_t chw2 = m.loopPlants[0].loop == "CHW 2" ? 0 : 1, chw3 = 1 - chw2;
        ASSERT_EQ(m.loopPlants[chw3].loop, "CHW 3");
        ASSERT_EQ(m.plant.stores.size(), 1u);
        EXPECT_EQ(m.plant.stores[0].dischargeLoop, "CHW 3");
        ASSERT_EQ(m.loopPlants[chw2].plant.stores.size(), 1u);
        EXPECT_EQ(m.loopPlants[chw2].plant.stores[0].dischargeLoop, "CHW 3");
        EXPECT_EQ(m.loopPlants[chw3].heatsFirstLoop, c.ahead);

        const HvacRunResults& r = both->results;
        const StorageResults& away = r.loopPlants[chw2].plant.stores.at(0);
        const StorageResults& mine = r.plant.stores.at(0);
        ASSERT_GT(away.annualDischarged, 0.0);
        ASSERT_GT(mine.annualDischarged, 0.0);
        const LoopPlantResults& lr = r.loopPlants[chw3];
        EXPECT_EQ(lr.demand, alone->results.loopPlants[chw3].demand);
        if (c.ahead) {
            EXPECT_GE(lr.awayPasses, 2);
            EXPECT_LE(lr.awayChange, 0.5);
        }
        const double pipes = 1.0 + std::clamp(m.loopPlants[chw3].plant.pipeLossFraction, 0.0, 1.0);
        double before[2] = {0, 0};
        for (std::size_t h = 0; h < 8760; ++h) {
            const double coils = lr.demand[h] + lr.plant.loopGain[h];
            ASSERT_NEAR(
                lr.plant.coolingDelivered[h] + lr.plant.coolingUnmet[h] + away.discharged[h] + mine.discharged[h],
                coils, 0.5 + 1e-6 * (1 + coils))
                << h;
            ASSERT_LE((away.discharged[h] + mine.discharged[h]) / pipes, lr.demand[h] + 0.5 + 1e-6 * lr.demand[h]) << h;
            int i = 0;
            for (const StorageResults* s : {&away, &mine}) {
                ASSERT_NEAR(s->stored[h], before[i] + (s->charged[h] - s->discharged[h] - s->loss[h]) * 3600.0,
                    1e-6 * (1 + before[i]))
                    << h;
                before[i++] = s->stored[h];
            }
        }
        EXPECT_LT(sum(lr.plant.chillerCooling), sum(alone->results.loopPlants[chw3].plant.chillerCooling));
        std::printf("CHW 3 (%s): CHW 2's store gave %.0f kWh, the first loop's %.0f kWh; Chiller 3 cooled %.0f/%.0f "
                    "kWh (both/CHW 2's alone); %d passes (%.3f W)\n",
            c.what, away.annualDischarged / 1000, mine.annualDischarged / 1000, sum(lr.plant.chillerCooling) / 1000,
            sum(alone->results.loopPlants[chw3].plant.chillerCooling) / 1000, lr.awayPasses, lr.awayChange);
    }

    // A first-loop store into CHW 2, the loop charging CHW 3's store: CHW 2
    // runs ahead of the first plant on its coils less the first store's
    // discharge of the pass before, CHW 3 after it on what CHW 2's store
    // left, the passes settling both stores. Every hour CHW 2 and CHW 3 were
    // asked what the store into each left of its coils (to the passes' half
    // watt), both stores' books close, the passes are listed under each, and
    // CHW 2's chiller cools less than without the first loop's store.
    const std::string plant = kSecondCondenser + chilled('2', herm) + chilled('3', herm);
    const auto edits = [&](const std::string& tanks) -> Edits {
        return {kFanCoils, kLobbyOnFirstLoops, kConferenceOnSecond, kRisingEir,
            {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"",
                "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 3\""},
            {kTower, plant + tanks + kTower}};
    };
    const auto alone = officeYear(edits(further));
    const auto charging =
        officeYear(edits(further + storeAcross("First Ice", "ICE-ON-COIL", rates, "CHW Loop", "CHW 2")));
    ASSERT_TRUE(alone->year.hvac.ok() && charging->year.hvac.ok()) << charging->year.hvac.problems.front();
    const HvacModel& m = charging->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 2u);
    const std::size_t chw2 = m.loopPlants[0].loop == "CHW 2" ? 0 : 1, chw3 = 1 - chw2;
    ASSERT_EQ(m.loopPlants[chw3].loop, "CHW 3");
    ASSERT_EQ(m.plant.stores.size(), 1u);
    ASSERT_EQ(m.loopPlants[chw2].plant.stores.size(), 1u);
    const HvacRunResults& r = charging->results;
    const std::vector<std::string> lines = storageAndGenerationLines(m, r);
    // (The first store's discharge is off CHW 2's coils from the second
    // pass; CHW 2's store's may settle in the first.)
    const struct
    {
        const StorageResults& store;
        std::size_t into;
        int passes;
    } stores[] = {{r.plant.stores.at(0), chw2, 2}, {r.loopPlants[chw2].plant.stores.at(0), chw3, 1}};
    for (const auto& [store, into, passes] : stores) {
        const LoopPlantResults& lr = r.loopPlants[into];
        SCOPED_TRACE(m.loopPlants[into].loop);
        ASSERT_GT(store.annualDischarged, 0.0);
        EXPECT_EQ(lr.demand, alone->results.loopPlants[into].demand);
        EXPECT_GE(lr.awayPasses, passes);
        EXPECT_LE(lr.awayChange, 0.5);
        expectStoreIntoLoop(store, lr);
        char line[96];
        std::snprintf(line, sizeof line, "  INTO LOOP %s: SETTLED WITH ITS PLANT IN %d PASSES",
            m.loopPlants[into].loop.c_str(), lr.awayPasses);
        EXPECT_TRUE(listed(lines, line)) << line;
    }
    EXPECT_LT(sum(r.loopPlants[chw2].plant.chillerCooling), sum(alone->results.loopPlants[chw2].plant.chillerCooling));
    std::printf("first loop's store into CHW 2, CHW 2's into CHW 3: discharged %.0f/%.0f kWh; Chiller 2 cooled "
                "%.0f/%.0f kWh (with/without); %d/%d passes\n",
        r.plant.stores[0].annualDischarged / 1000, r.loopPlants[chw2].plant.stores[0].annualDischarged / 1000,
        sum(r.loopPlants[chw2].plant.chillerCooling) / 1000,
        sum(alone->results.loopPlants[chw2].plant.chillerCooling) / 1000, r.loopPlants[chw2].awayPasses,
        r.loopPlants[chw3].awayPasses);
}

// The chained ice stores (Ice A: CHW 2 into CHW 4; Ice B: CHW 4 into CHW 3)
// beside a demand limit on the building's meter low enough to hold the
// chillers while they charge (three tenths of one half the three further
// chillers' peak below the building's peak), and with CHW 4's chiller, the
// middle of the chain, on the first condenser water's field. The passes
// settle every store of the chain: every hour each loop discharged into was
// asked what its store left of its coils (to the passes' half watt) and
// each store's books close.
TEST(SharedPlantsRoad, ChainedStoresSettleBesideALimitAndTheField)
{
    const auto renamed = [](char n, const std::string& condenser) {
        std::string loop = secondChilled(condenser);
        for (const char* name : {"CHW 2 Pump", "CHW 2 Pump", "CHW 2", "Chiller 2", "CHW 2"})
            replaceOnce(loop, name, std::string(name).replace(std::string(name).find('2'), 1, 1, n));
        return loop;
    };
    const char* rates =
        "   CAPACITY     = 0.6\n   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.04\n   TANK-UA      = 20\n";
    const std::string tanks = storeAcross("Ice A", "ICE-ON-COIL", rates, "CHW 2", "CHW 4") +
        storeAcross("Ice B", "ICE-ON-COIL", rates, "CHW 4", "CHW 3");
    const auto edits = [&](const std::string& plant, const std::string& tail) -> Edits {
        return {kFanCoils, kLobbyOnFirstLoops, kConferenceOnSecond, kRisingEir,
            {"   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"",
                "   SPACE        = \"Office 2\"\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 3\""},
            {"   SPACE        = \"Lobby\" ..", "   SPACE        = \"Lobby\"\n   CHW-LOOP     = \"CHW 4\" .."},
            {kTower, plant + tanks + tail}};
    };
    const Edits plain =
        edits(kSecondCondenser + secondChilled("CW 2") + renamed('3', "CW 2") + renamed('4', "CW 2"), kTower);
    const auto with = officeYear(plain);
    ASSERT_TRUE(with->year.hvac.ok()) << with->year.hvac.problems.front();
    const HvacModel& m = with->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 3u);
    const auto index = [&](const HvacModel& hm, const char* loop) {
        return std::size_t(std::ranges::find_if(hm.loopPlants, [&](const LoopPlant& l) { return l.loop == loop; }) -
            hm.loopPlants.begin());
    };
    std::vector<double> chillers(8760, 0.0);
    for (const LoopPlantResults& lr : with->results.loopPlants)
        for (std::size_t h = 0; h < 8760; ++h)
            chillers[h] += lr.plant.chillerPower.at(h);
    const auto limited = officeYear(withLimit(plain, *with, chillers));
    ASSERT_TRUE(limited->year.hvac.ok()) << limited->year.hvac.problems.front();
    HvacModel lm = limited->year.hvac.model;
    ASSERT_TRUE(lm.plant.demandLimit.given());
    lm.plant.demandLimit.maxDemand *= 0.3;
    const HvacRunResults rl = simulateHvac(lm, limited->year.loads, limited->year.weather);

    const auto field = officeYear(
        edits(kField + kSecondCondenser + secondChilled("CW 2") + renamed('3', "CW 2") + renamed('4', "CW Loop"), ""));
    ASSERT_TRUE(field->year.hvac.ok()) << field->year.hvac.problems.front();
    EXPECT_TRUE(field->year.hvac.model.loopPlants[index(field->year.hvac.model, "CHW 4")].rejectsToFirstField);

    const struct
    {
        const char* what;
        const HvacModel& model;
        const HvacRunResults& r;
    } cases[] = {{"beside the limit", lm, rl}, {"CHW 4 on the first field", field->year.hvac.model, field->results}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t chw2 = index(c.model, "CHW 2"), chw3 = index(c.model, "CHW 3"),
                          chw4 = index(c.model, "CHW 4");
        ASSERT_LT(std::max({chw2, chw3, chw4}), 3u);
        for (const auto& [giver, into] : {std::pair{chw2, chw4}, std::pair{chw4, chw3}}) {
            SCOPED_TRACE(c.model.loopPlants[into].loop);
            const StorageResults& ice = c.r.loopPlants[giver].plant.stores.at(0);
            ASSERT_GT(ice.annualDischarged, 0.0);
            const LoopPlantResults& lr = c.r.loopPlants[into];
            EXPECT_EQ(lr.demand, with->results.loopPlants[index(m, c.model.loopPlants[into].loop.c_str())].demand);
            EXPECT_GE(lr.awayPasses, 1);
            EXPECT_LE(lr.awayChange, 0.5);
            expectStoreIntoLoop(ice, lr);
            std::printf("chained (%s): into %s discharged %.0f kWh; %d passes (%.3f W)\n", c.what,
                c.model.loopPlants[into].loop.c_str(), ice.annualDischarged / 1000, lr.awayPasses, lr.awayChange);
        }
    }
    double shed = 0;
    for (const LoopPlantResults& lr : rl.loopPlants)
        shed += sum(lr.plant.coolingShed);
    EXPECT_GT(shed, 0.0);
    EXPECT_GT(sum(field->results.loopPlants[index(field->year.hvac.model, "CHW 4")].plant.condenserRejected), 0.0);
}

} // namespace
} // namespace zefsim::engine
