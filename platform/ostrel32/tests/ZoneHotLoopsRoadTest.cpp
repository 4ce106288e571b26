// The reference office with a second hot-water loop: each of an air
// handler's hot-water coils is served by its own loop (the system's own coils
// by the system's HW-LOOP, each zone's box by the zone's HW-LOOP, else the
// system's ZONE-HW-LOOP, else its HW-LOOP), and the plant's pipe loss on a
// further loop. Read by READ_BDL, translated and run for a year in Boston.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/LoopPlants.h"
#include "engine/StdSystems.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

const std::string kSecondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                               "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                               "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                               "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
// The floor-2 air handler's keywords (after its ZONE-HEAT-SOURCE).
const std::string kZoneSource = "   ZONE-HEAT-SOURCE = HOT-WATER\n";
// The office zone's HW-LOOP ("HW Loop"), the conference zone LIKE it.
const std::string kOfficeZoneLoop = "   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"\n";
const std::string kConference = "   SPACE        = \"Conference\" ..";

std::unique_ptr<OfficeRun> year(Edits edits)
{
    edits.insert(edits.begin(), {kTower, kSecondHot + kTower});
    return officeYear("reference-zone-hot-loops", "loops.inp", edits);
}

// Each case moves some of the floor-2 air handler's coils to HW 2: the
// system's own (its preheat coil) when its HW-LOOP names HW 2, and each
// zone's box as its zone's HW-LOOP, else the system's ZONE-HW-LOOP, else the
// system's HW-LOOP says. Hour by hour HW 2 asks exactly its own coils' water
// (the system's own: its water less its boxes'; each box's own) and the two
// loops together ask what the one loop did with every coil on it.
TEST(ZoneHotLoopsRoad, EachCoilIsServedByItsOwnLoop)
{
    struct Case
    {
        const char* name;
        Edits edits;
        bool ownOnSecond; // the system's own coils on HW 2
        std::vector<std::string> boxesOnSecond; // the zones (their spaces) whose boxes are on HW 2
    };
    const Case cases[] = {
        {"the system's HW-LOOP HW 2, its zones naming the first loop",
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW 2\"\n"}}, true, {}},
        {"the system's HW-LOOP HW 2, its zones naming none",
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW 2\"\n"},
                {kOfficeZoneLoop, "   CHW-LOOP     = \"CHW Loop\"\n"}},
            true, {"Office 2", "Conference"}},
        {"the system's ZONE-HW-LOOP HW 2 (HW-LOOP the first), its zones naming none",
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW Loop\"\n   ZONE-HW-LOOP = \"HW 2\"\n"},
                {kOfficeZoneLoop, "   CHW-LOOP     = \"CHW Loop\"\n"}},
            false, {"Office 2", "Conference"}},
        {"the system's HW-LOOP HW 2, the conference zone's too, the office zone's the first",
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW 2\"\n"},
                {kConference, "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\" .."}},
            true, {"Conference"}},
        {"the system's PHW-LOOP HW 2 (its central coil), its HW-LOOP and zones the first",
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW Loop\"\n   PHW-LOOP     = \"HW 2\"\n"}}, true, {}},
        {"the system's PHW-LOOP HW 2, its zones naming none (its HW-LOOP the first)",
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW Loop\"\n   PHW-LOOP     = \"HW 2\"\n"},
                {kOfficeZoneLoop, "   CHW-LOOP     = \"CHW Loop\"\n"}},
            true, {}},
    };
    const auto one = year({});
    ASSERT_TRUE(one->year.hvac.ok());
    const std::vector<double>& whole = one->results.hotWaterDemand;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = year(c.edits);
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        const LoopPlant& l = m.loopPlants[0];
        ASSERT_EQ(l.loop, "HW 2");
        EXPECT_EQ(l.systems, c.ownOnSecond ? std::vector<std::string>{"Floor 2 VAV"} : std::vector<std::string>{});
        // The boxes on HW 2, by their zones' spaces.
        const VavSystem& vav = m.vav.at(0);
        const bool whole2 = c.ownOnSecond && c.boxesOnSecond.size() == vav.zones.size();
        EXPECT_EQ(vav.unitWater, !whole2);
        std::vector<bool> onSecond(vav.zones.size(), whole2);
        for (const LoopPlant::Unit& u : l.units) {
            ASSERT_EQ(u.system, "Floor 2 VAV");
            ASSERT_LT(u.unit, vav.zones.size());
            onSecond[u.unit] = true;
        }
        std::vector<std::string> spaces;
        for (std::size_t b = 0; b < vav.zones.size(); ++b)
            if (onSecond[b])
                spaces.push_back(r->building.building.spaces.at(vav.zones[b].zone).name);
        std::ranges::sort(spaces);
        std::vector<std::string> expected = c.boxesOnSecond;
        std::ranges::sort(expected);
        EXPECT_EQ(spaces, expected);

        const VavResults& v = r->results.vav.at(0);
        const std::vector<double>& first = r->results.hotWaterDemand;
        const std::vector<double>& second = r->results.loopPlants.at(0).demand;
        ASSERT_GT(sum(second), 0.0);
        std::size_t checked = 8760; // an hour the system's own coil and both boxes heat
        for (std::size_t h = 0; h < 8760; ++h) {
            double boxes = 0, boxesHere = 0;
            for (std::size_t b = 0; b < vav.zones.size(); ++b) {
                const double w = whole2 ? 0.0 : v.unitHotWater.at(b).at(h);
                boxes += w;
                boxesHere += onSecond[b] ? w : 0.0;
            }
            const double own = whole2 ? v.hotWater[h] : v.hotWater[h] - boxes;
            const double expect = (c.ownOnSecond ? own : 0.0) + boxesHere;
            ASSERT_NEAR(second[h], expect, 1e-9 * (1 + expect)) << h;
            ASSERT_NEAR(first[h] + second[h], whole[h], 1e-6 * (1 + whole[h])) << h;
            if (checked == 8760 && !whole2 && v.preheat[h] > 1000 &&
                std::ranges::all_of(v.unitHotWater, [&](const std::vector<double>& u) { return u[h] > 1000; }))
                checked = h;
        }
        // By hand on one hour: the system's own share is what its central
        // coil delivered, each box's what its reheat coil and baseboards did.
        if (!whole2) {
            ASSERT_LT(checked, 8760u);
            const std::size_t h = checked;
            double boxes = 0;
            for (std::size_t b = 0; b < vav.zones.size(); ++b) {
                const double delivered = v.zones[b].reheat[h] + v.zones[b].baseboard[h];
                EXPECT_NEAR(v.unitHotWater[b][h], delivered, 1e-6 * delivered) << b;
                boxes += delivered;
            }
            EXPECT_NEAR(v.hotWater[h] - boxes, v.preheat[h], 1e-6 * v.preheat[h]);
            std::printf("%s: hour %zu, the central coil %.0f W, the boxes %.0f W; HW 2 asked %.0f W, the first loop "
                        "%.0f W\n",
                c.name, h, v.preheat[h], boxes, second[h], first[h]);
        }
        const PlantResults& p2 = r->results.loopPlants[0].plant;
        expectBalance(p2, second, false, "HW 2");
        EXPECT_EQ(p2.heatingUnmetHours, 0);
        EXPECT_GT(p2.boilers.at(0).delivered, 0.0);
    }
}

// A zone's hot-water baseboards on their own loop: the zone's BBRD-LOOP,
// else the system's, else the zone's HW-LOOP (a single-zone unit's heating
// coil on the system's HW-LOOP). Hour by hour HW 2 asks exactly the water of
// the coils on it (the baseboards', the boxes' reheat, the system's own) and
// the two loops together ask what the run with every coil on one loop did.
TEST(ZoneHotLoopsRoad, BaseboardsAreServedByTheirOwnLoop)
{
    const std::string baseboards = kZoneSource + "   BASEBOARD-SOURCE = HOT-WATER\n";
    const std::string rated = "   TERMINAL-TYPE = SVAV ..";
    const std::string rating = "   BASEBOARD-RATING = -20000\n";
    const Edits vavBaseboards{{kZoneSource, baseboards}, {rated, rating + rated}};
    const std::string psz = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..";
    const std::string pszOnSecond = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = HOT-WATER\n"
                                    "   BASEBOARD-SOURCE = HOT-WATER\n   HW-LOOP      = \"HW 2\" ..";
    const std::string zone = "   SPACE        = \"Office 1\"\n";
    enum class Kind { vav, psz, fc };
    struct Case
    {
        const char* name;
        Kind kind;
        Edits edits, oneLoop; // oneLoop: the same coils all on one loop
        bool ownOnSecond, unitsOnSecond, baseboardsOnSecond;
    };
    const Case cases[] = {
        {"an air handler, the zones' BBRD-LOOP HW 2, their HW-LOOP the first", Kind::vav,
            {{kZoneSource, baseboards}, {rated, "   BBRD-LOOP    = \"HW 2\"\n" + rating + rated}}, vavBaseboards, false,
            false, true},
        {"an air handler, the system's BBRD-LOOP HW 2", Kind::vav,
            {{kZoneSource, baseboards + "   BBRD-LOOP    = \"HW 2\"\n"}, {rated, rating + rated}}, vavBaseboards, false,
            false, true},
        // The system naming no HW-LOOP: its own coils on its zones' HW 2.
        {"an air handler, the zones' HW-LOOP HW 2, their BBRD-LOOP the first", Kind::vav,
            {{kZoneSource, baseboards},
                {kOfficeZoneLoop, "   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW Loop\"\n"},
                {rated, "   BBRD-LOOP    = \"HW Loop\"\n" + rating + rated}},
            vavBaseboards, true, true, false},
        {"a single-zone unit on HW 2, its zone's HW-LOOP the first", Kind::psz,
            {{psz, pszOnSecond}, {zone, zone + "   HW-LOOP      = \"HW Loop\"\n" + rating}},
            {{psz, pszOnSecond}, {zone, zone + rating}}, true, false, false},
        {"fan coils, the zones' BBRD-LOOP HW 2", Kind::fc,
            {{"   TYPE         = VAVS", "   TYPE         = FC"}, {kZoneSource, baseboards},
                {rated, "   BBRD-LOOP    = \"HW 2\"\n" + rating + rated}},
            {{"   TYPE         = VAVS", "   TYPE         = FC"}, {kZoneSource, baseboards}, {rated, rating + rated}},
            false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = year(c.edits), one = year(c.oneLoop);
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        ASSERT_TRUE(one->year.hvac.ok()) << one->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        const LoopPlant& l = m.loopPlants[0];
        EXPECT_EQ(
            std::ranges::any_of(l.units, [](const LoopPlant::Unit& u) { return u.baseboards; }), c.baseboardsOnSecond);
        // The system's hours: its plant water, each unit's (box's) and each zone's baseboards'.
        const std::vector<double>* hotWater = nullptr;
        const std::vector<double>* domestic = nullptr;
        const std::vector<std::vector<double>>* units = nullptr;
        const std::vector<std::vector<double>>* bb = nullptr;
        std::vector<double> delivered(8760, 0.0); // the baseboards' heat
        if (c.kind == Kind::vav) {
            const VavResults& v = r->results.vav.at(0);
            hotWater = &v.hotWater, domestic = &v.domesticWater, units = &v.unitHotWater, bb = &v.unitBaseboardWater;
            for (const VavZoneResults& z : v.zones)
                for (std::size_t h = 0; h < 8760; ++h)
                    delivered[h] += z.baseboard.at(h);
        } else {
            const auto& all = c.kind == Kind::psz ? r->results.singleZone : r->results.zonal;
            const auto s = std::ranges::find_if(all, [&](const SystemResults& x) {
                return x.name == (c.kind == Kind::psz ? "Office 1 PSZ" : "Floor 2 VAV");
            });
            ASSERT_NE(s, all.end());
            hotWater = &s->hotWater, domestic = &s->domesticWater, units = &s->unitHotWater,
            bb = &s->unitBaseboardWater;
            delivered = s->baseboard;
        }
        ASSERT_FALSE(bb->empty());
        const std::vector<double>& first = r->results.hotWaterDemand;
        const std::vector<double>& second = r->results.loopPlants.at(0).demand;
        const std::vector<double>& oneFirst = one->results.hotWaterDemand;
        const std::vector<double>& oneSecond = one->results.loopPlants.at(0).demand;
        ASSERT_GT(sum(second), 0.0);
        std::size_t checked = 8760; // an hour the baseboards and the other coils heat
        for (std::size_t h = 0; h < 8760; ++h) {
            double inUnits = 0, inBaseboards = 0;
            for (const std::vector<double>& u : *units)
                inUnits += u.at(h);
            for (const std::vector<double>& b : *bb)
                inBaseboards += b.at(h);
            const double own = (*hotWater)[h] - (h < domestic->size() ? (*domestic)[h] : 0.0) - inUnits - inBaseboards;
            const double expect = (c.ownOnSecond ? own : 0.0) + (c.unitsOnSecond ? inUnits : 0.0) +
                (c.baseboardsOnSecond ? inBaseboards : 0.0);
            ASSERT_NEAR(second[h], expect, 1e-6 * (1 + expect)) << h;
            const double whole = oneFirst[h] + oneSecond[h];
            ASSERT_NEAR(first[h] + second[h], whole, 1e-6 * (1 + whole)) << h;
            // The baseboards' water is the heat they gave (hot-water baseboards lose none).
            ASSERT_NEAR(inBaseboards, delivered[h], 1e-6 * (1 + delivered[h])) << h;
            if (checked == 8760 && inBaseboards > 1000 && own + inUnits > 1000)
                checked = h;
        }
        ASSERT_LT(checked, 8760u);
        std::printf("%s: hour %zu, the baseboards %.0f W; HW 2 asked %.0f W, the first loop %.0f W (one loop: "
                    "%.0f W)\n",
            c.name, checked, delivered[checked], second[checked], first[checked],
            oneFirst[checked] + oneSecond[checked]);
        const PlantResults& p2 = r->results.loopPlants[0].plant;
        expectBalance(p2, second, false, "HW 2");
        EXPECT_GT(p2.boilers.at(0).delivered, 0.0);
    }
}

// A system without a central preheat coil (a single-zone unit, fan coils, a
// dual-deck air handler) whose PHW-LOOP names another loop than its other
// coils': its heat recovery's hot-water frost preheat is served by the
// PHW-LOOP, hour by hour exactly that preheat's water, the rest of the
// system's water by its other loop, the two adding to the run with no
// PHW-LOOP. Without such a preheat the PHW-LOOP serves no coil: the run
// goes on, a note names the system and the loop, and the loop asks nothing.
TEST(ZoneHotLoopsRoad, APreheatLoopServesTheFrostPreheat)
{
    const std::string psz = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..";
    const std::string pszHot = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = HOT-WATER\n";
    // Heat recovery whose frost control preheats with the system's heating source.
    const std::string ervOutside = "   MIN-OUTSIDE-AIR = 0.3\n   RECOVER-EXHAUST = YES\n   ERV-SENSIBLE-EFF = 0.9\n"
                                   "   ERV-FROST-CTRL = PREHEAT-OA\n";
    const std::string ervExhaust = "   MIN-OUTSIDE-AIR = 0.3\n   RECOVER-EXHAUST = YES\n   ERV-SENSIBLE-EFF = 0.9\n"
                                   "   ERV-FROST-CTRL = PREHEAT-EXHAUST\n";
    const std::string onFirst = "   HW-LOOP      = \"HW Loop\"\n", onSecond = "   HW-LOOP      = \"HW 2\"\n";
    const std::string preheatSecond = "   PHW-LOOP     = \"HW 2\"\n", preheatFirst = "   PHW-LOOP     = \"HW Loop\"\n";
    const std::pair<std::string, std::string> fc{"   TYPE         = VAVS", "   TYPE         = FC"};
    const std::pair<std::string, std::string> dds{"   TYPE         = VAVS", "   TYPE         = DDS"};
    enum class Kind { psz, fc, dds };
    struct Case
    {
        const char* name;
        Kind kind;
        Edits edits, oneLoop; // oneLoop: the same system naming no PHW-LOOP
        bool preheat; // a hot-water frost preheat, on the PHW-LOOP
        bool preheatOnSecond; // the PHW-LOOP is HW 2 (else the first loop, the other coils on HW 2)
    };
    const Case cases[] = {
        {"a single-zone unit, PHW-LOOP HW 2, HW-LOOP the first", Kind::psz,
            {{psz, pszHot + onFirst + ervOutside + preheatSecond + " .."}},
            {{psz, pszHot + onFirst + ervOutside + " .."}}, true, true},
        {"a single-zone unit, PHW-LOOP the first, HW-LOOP HW 2", Kind::psz,
            {{psz, pszHot + onSecond + ervOutside + preheatFirst + " .."}},
            {{psz, pszHot + onSecond + ervOutside + " .."}}, true, false},
        {"fan coils, PHW-LOOP HW 2, their zones' HW-LOOP the first", Kind::fc,
            {fc, {kZoneSource, kZoneSource + ervExhaust + preheatSecond}},
            {fc, {kZoneSource, kZoneSource + ervExhaust}}, true, true},
        {"a dual-deck air handler, PHW-LOOP HW 2, its zones' HW-LOOP the first", Kind::dds,
            {dds, {kZoneSource, kZoneSource + ervOutside + preheatSecond}},
            {dds, {kZoneSource, kZoneSource + ervOutside}}, true, true},
        {"a single-zone unit without heat recovery", Kind::psz, {{psz, pszHot + onFirst + preheatSecond + " .."}},
            {{psz, pszHot + onFirst + " .."}}, false, true},
        {"fan coils without heat recovery", Kind::fc, {fc, {kZoneSource, kZoneSource + preheatSecond}}, {fc}, false,
            true},
        {"a dual-deck air handler without heat recovery", Kind::dds, {dds, {kZoneSource, kZoneSource + preheatSecond}},
            {dds}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = year(c.edits), one = year(c.oneLoop);
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        ASSERT_TRUE(one->year.hvac.ok()) << one->year.hvac.problems.front();
        const std::string system = c.kind == Kind::psz ? "Office 1 PSZ" : "Floor 2 VAV";
        const std::string note = "SYSTEM " + system + ": its PHW-LOOP HW 2 serves no coil of it";
        EXPECT_EQ(std::ranges::any_of(r->year.hvac.notes, [&](const std::string& n) { return n.starts_with(note); }),
            !c.preheat);
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        const LoopPlant& l = m.loopPlants[0];
        EXPECT_EQ(std::ranges::any_of(l.units, [](const LoopPlant::Unit& u) { return u.preheat; }),
            c.preheat && c.preheatOnSecond);
        // The system's plant water, its frost preheat's heat and the water kept apart for it.
        const std::vector<double>* hotWater = nullptr;
        const std::vector<double>* domestic = nullptr;
        const std::vector<double>* preheat = nullptr;
        const std::vector<std::vector<double>>* apart = nullptr;
        if (c.kind == Kind::dds) {
            const VavResults& v = r->results.vav.at(0);
            hotWater = &v.hotWater, domestic = &v.domesticWater, preheat = &v.recoveryPreheat,
            apart = &v.unitPreheatWater;
        } else {
            const auto& all = c.kind == Kind::psz ? r->results.singleZone : r->results.zonal;
            const auto s = std::ranges::find_if(all, [&](const SystemResults& x) { return x.name == system; });
            ASSERT_NE(s, all.end());
            hotWater = &s->hotWater, domestic = &s->domesticWater, preheat = &s->recoveryPreheat,
            apart = &s->unitPreheatWater;
        }
        EXPECT_EQ(apart->empty(), !c.preheat);
        const std::vector<double>& first = r->results.hotWaterDemand;
        const std::vector<double>& second = r->results.loopPlants.at(0).demand;
        const std::vector<double>& oneFirst = one->results.hotWaterDemand;
        const std::vector<double>& oneSecond = one->results.loopPlants.at(0).demand;
        std::size_t checked = 8760; // an hour the frost preheat and the other coils heat
        for (std::size_t h = 0; h < 8760; ++h) {
            const double plant = (*hotWater)[h] - (h < domestic->size() ? (*domestic)[h] : 0.0);
            // A hot-water frost preheat's water is its heat.
            const double frost = c.preheat ? (*preheat)[h] : 0.0;
            double kept = 0;
            for (const std::vector<double>& p : *apart)
                kept += p.at(h);
            ASSERT_NEAR(kept, frost, 1e-6 * (1 + frost)) << h;
            const double expect = !c.preheat ? 0.0 : c.preheatOnSecond ? frost : plant - frost;
            ASSERT_NEAR(second[h], expect, 1e-6 * (1 + expect)) << h;
            const double whole = oneFirst[h] + oneSecond[h];
            ASSERT_NEAR(first[h] + second[h], whole, 1e-6 * (1 + whole)) << h;
            if (checked == 8760 && frost > 100 && plant - frost > 100)
                checked = h;
        }
        const PlantResults& p2 = r->results.loopPlants[0].plant;
        if (!c.preheat) {
            EXPECT_EQ(sum(second), 0.0);
            EXPECT_EQ(first, oneFirst);
            continue;
        }
        ASSERT_LT(checked, 8760u);
        std::printf("%s: hour %zu, the frost preheat %.0f W, the other coils %.0f W; HW 2 asked %.0f W, the first "
                    "loop %.0f W (one loop: %.0f W)\n",
            c.name, checked, (*preheat)[checked], (*hotWater)[checked] - (*preheat)[checked], second[checked],
            first[checked], oneFirst[checked] + oneSecond[checked]);
        expectBalance(p2, second, false, "HW 2");
        EXPECT_EQ(p2.heatingUnmetHours, 0);
        EXPECT_GT(p2.boilers.at(0).delivered, 0.0);
    }
}

// A PHW-LOOP naming a chilled-water loop stops the run naming the system and the keyword.
TEST(ZoneHotLoopsRoad, APreheatLoopMustCarryHotWater)
{
    const std::string psz = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..";
    const Edits e{{kTower, kSecondHot + kTower},
        {psz, "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ\n   PHW-LOOP     = \"CHW Loop\" .."}};
    const auto r = officeYear("reference-zone-hot-loops", "loops.inp", e, SystemsProblems::keep, false);
    expectNamed(r->year.hvac.problems, "ERROR: SYSTEM Office 1 PSZ: its PHW-LOOP names CHW Loop, which is not a HW",
        "PHW-LOOP a CHW loop");
}

// Fan coils whose system names CHW 2 and whose conference zone names HW 2:
// the units are served one by one for their hot water, the conference unit
// by HW 2 and the office unit by the first HW loop, while every unit's
// chilled water stays on the system's CHW 2 (a unit on no loop's list goes
// with its system's coils, not to the first loop).
TEST(ZoneHotLoopsRoad, UnitsSplitByTheirHotWaterKeepTheirSystemsChilledLoop)
{
    const std::string secondChilled = "\"CHW 2 Pump\" = PUMP\n   HEAD         = 60 ..\n"
                                      "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW\n"
                                      "   LOOP-PUMP    = \"CHW 2 Pump\" ..\n"
                                      "\"Chiller 2\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n"
                                      "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n";
    const auto r = year({{"   TYPE         = VAVS", "   TYPE         = FC"}, {kTower, secondChilled + kTower},
        {kZoneSource, kZoneSource + "   CHW-LOOP     = \"CHW 2\"\n"},
        {kConference, "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\" .."}});
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 2u);
    ASSERT_TRUE(m.zonal.at(0).unitWater);
    std::size_t chw = 0, hw = 1;
    if (!m.loopPlants[0].chilled)
        std::swap(chw, hw);
    ASSERT_EQ(m.loopPlants[chw].loop, "CHW 2");
    EXPECT_EQ(m.loopPlants[chw].systems, std::vector<std::string>{"Floor 2 VAV"});
    EXPECT_EQ(m.loopPlants[hw].units.size(), 1u);
    const SystemResults& fc = r->results.zonal.at(0);
    const std::vector<double>& chilled = r->results.loopPlants.at(chw).demand;
    const std::vector<double>& hot = r->results.loopPlants.at(hw).demand;
    const std::size_t conference = m.loopPlants[hw].units.at(0).unit;
    ASSERT_GT(sum(fc.chilledWater), 0.0);
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(chilled[h], fc.chilledWater[h], 1e-9 * (1 + fc.chilledWater[h])) << h;
        ASSERT_NEAR(hot[h], fc.unitHotWater.at(conference)[h], 1e-9 * (1 + hot[h])) << h;
    }
    EXPECT_EQ(sum(r->results.chilledWaterDemand), 0.0);
    EXPECT_GT(sum(r->results.hotWaterDemand), 0.0);
}

// The plant's PIPE-LOSS-FRAC on a further loop: its coils' water asked of
// its machines grows by the fraction every hour, and so does the heat or
// cooling they give over the year (besides the loop's own standing loss or
// gain), their energy growing with it.
TEST(ZoneHotLoopsRoad, AFurtherLoopCarriesThePlantsPipeLoss)
{
    const std::string secondChilled = "\"CHW 2 Pump\" = PUMP\n   HEAD         = 60 ..\n"
                                      "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW\n"
                                      "   LOOP-PUMP    = \"CHW 2 Pump\" ..\n"
                                      "\"Chiller 2\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n"
                                      "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n";
    const std::string params = "\n\"Plant Params\" = PLANT-PARAMETERS\n   PIPE-LOSS-FRAC = 0.1 ..\n";
    struct Case
    {
        const char* name;
        std::string loops;
        Edits edits;
        bool chilled;
    };
    const Case cases[] = {
        {"HW 2", kSecondHot,
            {{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW 2\"\n"},
                {kOfficeZoneLoop, "   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW Loop\"\n"}},
            false},
        {"CHW 2", secondChilled, {{kZoneSource, kZoneSource + "   CHW-LOOP     = \"CHW 2\"\n"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](const std::string& more) {
            Edits e{{kTower, c.loops + kTower + more}};
            e.insert(e.end(), c.edits.begin(), c.edits.end());
            return officeYear("reference-zone-hot-loops", "loops.inp", e);
        };
        const auto plain = run(""), lossy = run(params);
        ASSERT_TRUE(plain->year.hvac.ok() && lossy->year.hvac.ok());
        const HvacModel& m = lossy->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        EXPECT_EQ(m.loopPlants[0].loop, c.name);
        EXPECT_EQ(m.loopPlants[0].systems, std::vector<std::string>{"Floor 2 VAV"});
        EXPECT_NEAR(m.loopPlants[0].plant.pipeLossFraction, 0.1, 1e-6);
        EXPECT_EQ(plain->year.hvac.model.loopPlants.at(0).plant.pipeLossFraction, 0.0);
        const std::vector<double>& demand = lossy->results.loopPlants.at(0).demand;
        ASSERT_EQ(demand, plain->results.loopPlants.at(0).demand); // the coils ask the same
        const PlantResults& a = plain->results.loopPlants[0].plant;
        const PlantResults& b = lossy->results.loopPlants[0].plant;
        const std::vector<double>& gaveA = c.chilled ? a.coolingDelivered : a.heatingDelivered;
        const std::vector<double>& gaveB = c.chilled ? b.coolingDelivered : b.heatingDelivered;
        const std::vector<double>& unmetB = c.chilled ? b.coolingUnmet : b.heatingUnmet;
        const std::vector<double>& standing = c.chilled ? b.loopGain : b.loopLoss;
        for (std::size_t h = 0; h < 8760; ++h) {
            const double asked = 1.1 * demand[h] + standing[h];
            ASSERT_NEAR(gaveB[h] + unmetB[h], asked, 1e-6 * (1 + asked)) << h;
        }
        EXPECT_EQ(c.chilled ? b.unmetHours : b.heatingUnmetHours, 0);
        EXPECT_NEAR(sum(gaveB) - sum(gaveA), 0.1 * sum(demand), 1e-6 * sum(demand));
        EXPECT_GT(c.chilled ? b.annualChillerPower : b.annualBoilerFuel,
            c.chilled ? a.annualChillerPower : a.annualBoilerFuel);
        std::printf("%s, PIPE-LOSS-FRAC 0.1: its coils %.0f kWh, its machines gave %.0f kWh (%.0f without), "
                    "%s %.0f kWh (%.0f without)\n",
            c.name, sum(demand) / 1e3, sum(gaveB) / 1e3, sum(gaveA) / 1e3, c.chilled ? "chiller power" : "boiler fuel",
            (c.chilled ? b.annualChillerPower : b.annualBoilerFuel) / 1e3,
            (c.chilled ? a.annualChillerPower : a.annualBoilerFuel) / 1e3);
    }
}

// A single-zone unit's heat recovery preheating its outside air against
// frost from the plant's hot water, every other hot-water coil on HW 2: the
// loop the preheat is on is sized with its design heat (at the weather's
// coldest hour), so the preheat leaves it no unmet hour. On the first loop
// (PHW-LOOP naming it, the unit's coils on HW 2) that loop serves nothing
// else, its boiler sized for the preheat alone; with no PHW-LOOP it rides on
// HW 2 with the unit's coils, HW 2's boiler larger by just as much.
TEST(ZoneHotLoopsRoad, TheLoopOfAFrostPreheatIsSizedForIt)
{
    const std::string psz = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..";
    const std::string unit = "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = HOT-WATER\n"
                             "   HW-LOOP      = \"HW 2\"\n   MIN-OUTSIDE-AIR = 0.3\n   RECOVER-EXHAUST = YES\n"
                             "   ERV-SENSIBLE-EFF = 0.9\n   ERV-FROST-CTRL = PREHEAT-OA\n";
    // The floor-2 air handler and its boxes on HW 2.
    const Edits floorOnSecond{{kZoneSource, kZoneSource + "   HW-LOOP      = \"HW 2\"\n"},
        {kOfficeZoneLoop, "   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW Loop\"\n"}};
    const struct
    {
        const char* name;
        std::string system;
        bool onFirst; // the preheat on the first loop
    } cases[] = {
        {"PHW-LOOP the first loop", unit + "   PHW-LOOP     = \"HW Loop\" ..", true},
        {"with the unit's coils on HW 2", unit + " ..", false},
    };
    double preheatBoiler = 0, secondBoiler[2] = {0, 0}; // W
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        Edits edits = floorOnSecond;
        edits.push_back({psz, c.system});
        const auto r = year(edits);
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        ASSERT_EQ(m.plant.boilers.size(), 1u);
        ASSERT_EQ(m.loopPlants[0].plant.boilers.size(), 1u);
        secondBoiler[i] = m.loopPlants[0].plant.boilers[0].capacity;
        const PlantResults& first = r->results.plant;
        const PlantResults& second = r->results.loopPlants[0].plant;
        EXPECT_GT(sum((c.onFirst ? first : second).heatingDemand), 0.0);
        if (c.onFirst) {
            preheatBoiler = m.plant.boilers[0].capacity;
            EXPECT_GT(preheatBoiler, 0.0);
        }
        EXPECT_EQ(first.heatingUnmetHours, 0);
        EXPECT_EQ(second.heatingUnmetHours, 0);
    }
    EXPECT_NEAR(secondBoiler[1] - secondBoiler[0], preheatBoiler, 1e-6 * secondBoiler[1]);
}

} // namespace
} // namespace zefsim::engine
