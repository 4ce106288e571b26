// The reference office with a thermal store whose loops are two plants':
// the first loops' and a further chilled- or hot-water loop's of the
// conference unit. Each layout goes to the plants that charge it and take
// its discharge; a year in Boston shows every plant's loops met hour by hour
// and each copy's books closing.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/EnergyMeters.h"
#include "engine/HvacRun.h"
#include "engine/LoopPlants.h"
#include "engine/Plant.h"
#include "engine/StdSystems.h"
#include "engine/Storage.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

// A THERMAL-STORAGE `name` of `kind` with `loops` (its CHRG-LOOP,
// DCHRG-LOOP and FREEZE-LOOP; empty: not given).
std::string tank(const char* name, const char* kind, const std::vector<const char*>& loops)
{
    std::string t = "\"" + std::string(name) + "\" = THERMAL-STORAGE\n   TYPE         = " + kind +
        "\n   TANK-VOLUME  = 2000\n   TANK-UA      = 10\n";
    const char* keywords[] = {"   CHRG-LOOP    = \"", "   DCHRG-LOOP   = \"", "   FREEZE-LOOP  = \""};
    for (std::size_t k = 0; k < loops.size() && k < 3; ++k)
        if (*loops[k] != '\0')
            t += keywords[k] + std::string(loops[k]) + "\"\n";
    t.back() = ' ';
    return t + "..\n";
}

// A plant's side each hour: its coils, its pipes, what it was asked, gave
// and left unmet, and what stores of other plants gave it.
struct PlantSide
{
    const PlantResults* plant = nullptr;
    const std::vector<double>* coils = nullptr;
    bool cold = true;
    std::vector<double> away = std::vector<double>(8760, 0.0);
};

// The sides of every plant of the run, keyed by loop (empty: the first
// loops') and water.
std::map<std::pair<std::string, bool>, PlantSide> sidesOf(const HvacModel& m, const HvacRunResults& r)
{
    std::map<std::pair<std::string, bool>, PlantSide> sides;
    sides[{"", true}] = {&r.plant, &r.chilledWaterDemand, true};
    sides[{"", false}] = {&r.plant, &r.hotWaterDemand, false};
    for (std::size_t k = 0; k < m.loopPlants.size(); ++k) {
        const LoopPlant& l = m.loopPlants[k];
        const LoopPlantResults& lr = r.loopPlants.at(k);
        sides[{l.loop, l.chilled}] = {&lr.plant, &lr.demand, l.chilled};
        if (l.chilled && !l.hotLoop.empty())
            sides[{l.hotLoop, false}] = {&lr.plant, &lr.hotDemand, false};
    }
    return sides;
}

// A copy of the store as the layout places it: its plant's loop (empty:
// the first loops'), its water, the loop it discharges into (nullptr: its
// own plant's) and whether it is one side of a two-way tank across plants.
struct Copy
{
    const char* holder;
    bool cold;
    const char* away;
    bool across;
};

struct Layout
{
    const char* what;
    std::string loops; // the further loops
    std::string store;
    const char* conference; // the conference zone's loops
    std::vector<Copy> copies;
    const char* note; // a note on a loop with no part in it; nullptr: none
};

// Each layout runs: its copies are where it places them, every hour each
// plant's side was asked its coils and pipes less what stores of other
// plants gave it, and met that with its machines and its own stores or left
// it unmet, every plant's chillers and boilers on the meters once; each
// copy's books close hour by hour and over the year; a two-way tank is on
// one side at a time, turning only at a day's start.
TEST(TwoPlantStoresRoad, EachLayoutAcrossTwoPlantsRuns)
{
    const char* onChw2 = "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\" ..";
    const char* onBoth = "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\" ..";
    const Layout layouts[] = {
        // Its chilled side charged by CHW 2 into the first loop, no hot loop
        // named: the hot side is the first plant's (CHW 2 has no hot water).
        {"two-way, chilled side CHW 2 into the first, no hot loop", kSecondChilled,
            tank("Store", "HOT-COLD-WATER", {"CHW 2", "CHW Loop"}), onChw2,
            {{"CHW 2", true, "", true}, {"", false, nullptr, true}}, nullptr},
        // The reverse: the first plant charges both sides.
        {"two-way, chilled side the first into CHW 2, no hot loop", kSecondChilled,
            tank("Store", "HOT-COLD-WATER", {"CHW Loop", "CHW 2"}), onChw2,
            {{"", true, "CHW 2", true}, {"", false, nullptr, true}}, nullptr},
        // Its hot side charged by the first HW loop (CHRG-LOOP) with HW 2
        // as its FREEZE-LOOP: the first loop charges and serves it.
        {"two-way, hot side the first beside HW 2, chilled side CHW 2", kSecondChilled + kSecondHotLoop,
            tank("Store", "HOT-COLD-WATER", {"HW Loop", "CHW 2", "HW 2"}), onBoth,
            {{"CHW 2", true, nullptr, true}, {"", false, nullptr, true}},
            "THERMAL-STORAGE Store: its FREEZE-LOOP HW 2 is another plant's loop beside the CHRG-LOOP HW Loop"},
        // Ice charged and discharged on the first loop, CHW 2 its FREEZE-LOOP.
        {"ice on the first loop, CHW 2 its FREEZE-LOOP", kSecondChilled,
            tank("Store", "ICE-ON-COIL", {"CHW Loop", "CHW Loop", "CHW 2"}), onChw2, {{"", true, nullptr, false}},
            "THERMAL-STORAGE Store: its FREEZE-LOOP CHW 2 is another plant's loop beside the CHRG-LOOP CHW Loop"},
        // Ice charged by CHW 2 with no DCHRG-LOOP, the first loop its FREEZE-LOOP.
        {"ice on CHW 2, the first loop its FREEZE-LOOP", kSecondChilled,
            tank("Store", "ICE-ON-COIL", {"CHW 2", "", "CHW Loop"}), onChw2, {{"CHW 2", true, nullptr, false}},
            "THERMAL-STORAGE Store: its FREEZE-LOOP CHW Loop is another plant's loop beside the CHRG-LOOP CHW 2"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const auto year = [&](const char* folder, const std::string& store) {
            return officeYear(folder, "stores.inp",
                {kFanCoils, {"   SPACE        = \"Conference\" ..", layout.conference},
                    {kTower, layout.loops + store + kTower}});
        };
        const auto without = year("two-plant-stores-without", "");
        ASSERT_TRUE(without->year.hvac.ok());
        const auto run = year("two-plant-stores", layout.store);
        ASSERT_TRUE(run->year.hvac.ok()) << run->year.hvac.problems.front();
        const HvacModel& m = run->year.hvac.model;
        const HvacRunResults& r = run->results;
        if (layout.note)
            expectNamed(run->year.hvac.notes, layout.note, "notes");

        // The copies, each with its plant's results.
        struct Held
        {
            const ThermalStorage* store;
            const StorageResults* hours;
            std::string holder;
        };
        std::vector<Held> held;
        const auto gather = [&](const CentralPlant& p, const PlantResults& pr, const std::string& loop) {
            for (std::size_t t = 0; t < p.stores.size(); ++t)
                if (p.stores[t].name == "Store")
                    held.push_back({&p.stores[t], &pr.stores.at(t), loop});
        };
        gather(m.plant, r.plant, "");
        for (std::size_t k = 0; k < m.loopPlants.size(); ++k)
            gather(m.loopPlants[k].plant, r.loopPlants.at(k).plant, m.loopPlants[k].loop);
        ASSERT_EQ(held.size(), layout.copies.size());
        for (const Copy& c : layout.copies) {
            const auto it = std::ranges::find_if(held, [&](const Held& h) {
                return h.holder == c.holder && h.store->cold() == c.cold && h.store->acrossPlants == c.across;
            });
            ASSERT_NE(it, held.end()) << c.holder << (c.cold ? " chilled" : " hot");
            EXPECT_EQ(it->store->dischargesAway, c.away != nullptr) << c.holder;
            EXPECT_EQ(it->store->dischargeLoop, c.away ? c.away : "") << c.holder;
        }

        std::map<std::pair<std::string, bool>, PlantSide> sides = sidesOf(m, r);
        for (const Held& h : held)
            if (h.store->dischargesAway)
                for (std::size_t t = 0; t < 8760; ++t)
                    sides.at({h.store->dischargeLoop, h.store->cold()}).away[t] += h.hours->discharged[t];
        for (const auto& [key, s] : sides) {
            SCOPED_TRACE((key.first.empty() ? std::string("the first loops") : key.first) +
                (key.second ? ", chilled" : ", hot"));
            const PlantResults& p = *s.plant;
            const std::vector<double>& demand = s.cold ? p.coolingDemand : p.heatingDemand;
            const std::vector<double>& delivered = s.cold ? p.coolingDelivered : p.heatingDelivered;
            const std::vector<double>& unmet = s.cold ? p.coolingUnmet : p.heatingUnmet;
            const std::vector<double>& pipes = s.cold ? p.loopGain : p.loopLoss;
            for (std::size_t t = 0; t < 8760; ++t) {
                const double asked = (*s.coils)[t] + pipes[t];
                ASSERT_NEAR(demand[t] + s.away[t], asked, 1e-6 * (1 + asked)) << t;
                ASSERT_NEAR(delivered[t] + unmet[t], demand[t], 1e-6 * (1 + asked)) << t;
            }
        }
        // Each plant's chillers and boilers, charging the store too, are on
        // the meters once: what the store moves of their power and fuel
        // moves the meters as much.
        const auto machines = [](const HvacRunResults& y) {
            std::pair<double, double> power{sum(y.plant.chillerPower), sum(y.plant.boilerFuel)};
            for (const LoopPlantResults& l : y.loopPlants) {
                power.first += sum(l.plant.chillerPower);
                power.second += sum(l.plant.boilerFuel);
            }
            return power;
        };
        const auto onMeters = [](const HvacRunResults& y) {
            return std::pair{sum(y.meters.hourly(Fuel::electricity, EndUse::spaceCooling)),
                sum(y.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating))};
        };
        const auto [power, fuel] = machines(r);
        const auto [power0, fuel0] = machines(without->results);
        const auto [metered, meteredFuel] = onMeters(r);
        const auto [metered0, meteredFuel0] = onMeters(without->results);
        EXPECT_NEAR(metered - metered0, power - power0, 1e-6 * power);
        EXPECT_NEAR(meteredFuel - meteredFuel0, fuel - fuel0, 1e-6 * fuel);
        EXPECT_NE(power, power0);
        int side = -1; // the side last active (1 cold) and its day
        std::size_t day = 0;
        for (const Held& h : held) {
            const StorageResults& s = *h.hours;
            EXPECT_GT(s.annualCharged, 0.0) << h.holder;
            EXPECT_GT(s.annualDischarged, 0.0) << h.holder;
            double before = 0;
            for (std::size_t t = 0; t < 8760; ++t) {
                ASSERT_NEAR(
                    s.stored[t], before + (s.charged[t] - s.discharged[t] - s.loss[t]) * 3600.0, 1e-6 * (1 + before))
                    << t;
                before = s.stored[t];
            }
            const double books = (s.annualCharged - s.annualDischarged - s.annualLoss) * 3600.0;
            EXPECT_NEAR(books, s.stored.back(), 1e-6 * (1 + s.annualCharged * 3600.0)) << h.holder;
        }
        for (std::size_t t = 0; t < 8760 && held.size() == 2; ++t) {
            const auto active = [&](const Held& h) {
                return h.hours->charged[t] + h.hours->discharged[t] + h.hours->stored[t] > 0;
            };
            ASSERT_FALSE(active(held[0]) && active(held[1])) << t;
            for (const Held& h : held)
                if (active(h)) {
                    const int now = h.store->cold() ? 1 : 0;
                    ASSERT_TRUE(side < 0 || side == now || t / 24 != day) << t << ": it turned within a day";
                    side = now;
                    day = t / 24;
                }
        }
        for (const Held& h : held)
            std::printf("%s: %s side on %s charged %.0f, discharged %.0f, lost %.0f kWh\n", layout.what,
                h.store->cold() ? "chilled" : "hot", h.holder.empty() ? "the first loops" : h.holder.c_str(),
                h.hours->annualCharged / 1000, h.hours->annualDischarged / 1000, h.hours->annualLoss / 1000);
    }
}

} // namespace
} // namespace zefsim::engine
