// Supermarket refrigeration: one hour worked by hand, a store's year with
// its energy balance closed and its heat reclaim to the hot-water loop, and
// the systems it refuses by name.
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DomesticHotWater.h"
#include "engine/EnergyMeters.h"
#include "engine/Refrigeration.h"
#include "engine/Weather.h"

namespace zefsim::engine {
namespace {

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

RefrigerationSystem oneCircuit()
{
    RefrigerationSystem s;
    s.name = "RACK";
    RefrigerationCircuit c;
    c.name = "DAIRY";
    c.caseLoad = 10e3;
    c.caseFanPower = 500;
    c.defrostPower = 1200;
    c.suctionTemperature = (20.0 - 32.0) / 1.8;
    s.circuits.push_back(c);
    s.groups.push_back({"MT", {0}, (20.0 - 32.0) / 1.8});
    s.compressors.push_back({"MT-1", 0, 1, 20e3, 0.5});
    s.condenser.name = "COND";
    s.condenser.capacity = 1e12; // its temperature stays at the dry bulb
    s.desuperheater = Desuperheater{"DSH", 0, 0.5, false, {}};
    return s;
}

// At 30 C outdoors: 10 kW of cases, 0.5 kW of fans and 1.2 / 12 = 0.1 kW of
// defrost make 10.6 kW at -6.67 C suction. Lift (30 + 6.67) / (40.56 +
// 6.67) = 0.77647 of the rating's: 10.6 x 0.5 x 0.77647 = 4.1153 kW. The
// desuperheater takes 0.5 x 20 % of the 14.7153 kW rejected when the
// hot-water loop asks 5 kW, all of a 1 kW demand, nothing without one. A 1 C
// hour condenses at the 21.1 C minimum: lift 27.78 / 47.22.
TEST(Refrigeration, OneHourAsWorkedByHand)
{
    WeatherYear w;
    WeatherHour hot;
    hot.dryBulb = 30;
    WeatherHour cold;
    cold.dryBulb = 1;
    w.hours = {hot, hot, hot, cold};
    const std::vector<double> dhw = {5e3, 1e3, 0, 0};
    const RefrigerationResults r = simulateRefrigeration(oneCircuit(), w, dhw);
    const double suction = (20.0 - 32.0) / 1.8, rating = (105.0 - 32.0) / 1.8;
    const double hotPower = 10.6e3 * 0.5 * (30 - suction) / (rating - suction);
    const double coldPower = 10.6e3 * 0.5 * ((70.0 - 32.0) / 1.8 - suction) / (rating - suction);
    struct Expect
    {
        double power, reclaimed, condensing;
    } hours[] = {
        {hotPower, 0.1 * (10.6e3 + hotPower), 30},
        {hotPower, 1e3, 30},
        {hotPower, 0, 30},
        {coldPower, 0, (70.0 - 32.0) / 1.8},
    };
    for (std::size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.evaporatorLoad[h], 10.6e3, 1e-6);
        EXPECT_NEAR(r.compressorPower[h], hours[h].power, 0.05);
        EXPECT_NEAR(r.caseElectric[h], 600, 1e-9);
        EXPECT_NEAR(r.reclaimed[h], hours[h].reclaimed, 0.05);
        EXPECT_NEAR(r.condensing[h], hours[h].condensing, 1e-3);
        EXPECT_NEAR(r.condenserHeat[h], 10.6e3 + r.compressorPower[h] - r.reclaimed[h], 1e-6);
        EXPECT_NEAR(r.condenserFan[h], 0.02 * r.condenserHeat[h], 1e-9);
    }
    EXPECT_NEAR(hotPower, 4115.3, 0.1);

    // Past the compressors' capacity the cases' load is unmet and counted.
    RefrigerationSystem small = oneCircuit();
    small.compressors[0].capacity = 8e3;
    const RefrigerationResults s = simulateRefrigeration(small, w, dhw);
    EXPECT_NEAR(s.evaporatorLoad[0], 8e3, 1e-6);
    EXPECT_NEAR(s.unmet[0], 2.6e3, 1e-6);
    EXPECT_EQ(s.unmetHours, 4);
}

// A water-cooled condenser condenses at the condenser water it is given
// (25 C, 35 C; a 15 C hour at the 21.1 C minimum) and gives all its heat to
// that water. A subcooler with 20 C water under a 30 C air-cooled condenser
// cools the liquid 0.7 x 10 = 7 K: 7 % of the circuit's 10.6 kW (742 W) goes
// to the water in place of the compressors, up to its CAPACITY shared by the
// circuits it serves.
TEST(Refrigeration, CondenserWaterAsWorkedByHand)
{
    WeatherYear w;
    WeatherHour hot;
    hot.dryBulb = 30;
    w.hours = {hot, hot, hot};
    const double suction = (20.0 - 32.0) / 1.8, rating = (105.0 - 32.0) / 1.8, floor = (70.0 - 32.0) / 1.8;
    const auto power = [&](double load, double condensing) {
        return load * 0.5 * (condensing - suction) / (rating - suction);
    };
    RefrigerationSystem water = oneCircuit();
    water.condenser.waterCooled = true;
    water.desuperheater.reset();
    const std::vector<double> cw = {25, 35, 15};
    const RefrigerationResults r = simulateRefrigeration(water, w, {}, cw);
    const double condensing[] = {25, 35, floor};
    for (std::size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.condensing[h], condensing[h], 1e-6);
        EXPECT_NEAR(r.compressorPower[h], power(10.6e3, condensing[h]), 0.05);
        EXPECT_NEAR(r.toCondenserWater[h], 10.6e3 + r.compressorPower[h], 1e-6);
        EXPECT_NEAR(r.toCondenserWater[h], r.condenserHeat[h], 1e-6);
    }
    // With no water given it condenses at the usual tower water, 29.4 C.
    EXPECT_NEAR(simulateRefrigeration(water, w).condensing[0], kDefaultCondenserWater, 1e-6);

    struct Case
    {
        const char* what;
        double capacity; // W, 0: no limit
        int circuits; // on the one subcooler
        double subcooled; // W, all the circuits'
    } cases[] = {
        {"no limit", 0, 1, 742},
        {"its capacity", 500, 1, 500},
        {"two circuits share it", 1000, 2, 1000},
        {"two circuits, no limit", 0, 2, 2 * 742},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefrigerationSystem s = oneCircuit();
        s.desuperheater.reset();
        s.subcoolers.push_back({"SUB", 0.7, 0, c.capacity});
        s.circuits[0].subcooler = 0;
        s.compressors[0].capacity = 30e3;
        if (c.circuits == 2) {
            s.circuits.push_back(s.circuits[0]);
            s.circuits[1].name = "MEAT";
            s.groups[0].circuits.push_back(1);
        }
        const double load = 10.6e3 * c.circuits;
        const RefrigerationResults f = simulateRefrigeration(s, w, {}, std::vector<double>{20, 20, 20});
        EXPECT_NEAR(f.subcooled[0], c.subcooled, 1e-3);
        EXPECT_NEAR(f.toCondenserWater[0], f.subcooled[0], 1e-9); // the condenser itself is air-cooled
        EXPECT_NEAR(f.condensing[0], 30, 1e-6);
        EXPECT_NEAR(f.compressorPower[0], power(load - c.subcooled, 30), 0.05);
        EXPECT_NEAR(f.evaporatorLoad[0] + f.compressorPower[0], f.condenserHeat[0] + f.subcooled[0], 1e-6);
        EXPECT_NEAR(f.unmet[0], 0, 1e-6);
    }
}

TEST(Refrigeration, SystemsItCannotRunAreNamed)
{
    WeatherYear w;
    w.hours.assign(2, WeatherHour{});
    struct Case
    {
        const char* what;
        void (*spoil)(RefrigerationSystem&);
        const char* named;
    } cases[] = {
        {"circuit on no group", [](RefrigerationSystem& s) { s.groups[0].circuits.clear(); }, "REFG-CIRCUIT DAIRY"},
        {"circuit on two groups",
            [](RefrigerationSystem& s) {
                s.groups.push_back({"LT", {0}, -30});
            },
            "REFG-CIRCUIT DAIRY"},
        {"compressor of no group", [](RefrigerationSystem& s) { s.compressors[0].group = 3; }, "COMPRESSOR MT-1"},
        {"group with no compressor", [](RefrigerationSystem& s) { s.compressors.clear(); }, "SUCTION-GROUP MT"},
        {"subcooler missing", [](RefrigerationSystem& s) { s.circuits[0].subcooler = 0; }, "REFG-CIRCUIT DAIRY"},
        {"negative case load", [](RefrigerationSystem& s) { s.circuits[0].caseLoad = -1; }, "REFG-CIRCUIT DAIRY"},
    };
    for (const Case& c : cases) {
        RefrigerationSystem s = oneCircuit();
        c.spoil(s);
        try {
            simulateRefrigeration(s, w);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// A small supermarket in Boston: dairy, meat and produce cases (the produce
// under night covers) on a medium-temperature group at -6.7 C, frozen food
// and ice cream on a low-temperature group at -28.9 C, the meat case's
// liquid subcooled by the condenser-water loop, a desuperheater giving the
// domestic hot-water loop what it can and a gas storage heater the rest.
TEST(Refrigeration, SupermarketYearClosesItsBalance)
{
    const WeatherYear w = readEpw(TALVANE_WEATHER_DIR "/USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw");
    const std::size_t hours = w.hours.size();
    std::vector<double> covers(hours), dhw(hours);
    for (std::size_t h = 0; h < hours; ++h) {
        const std::size_t ending = h % 24 + 1;
        const bool open = ending >= 8 && ending <= 21;
        covers[h] = open ? 1.0 : 0.7;
        dhw[h] = open ? 8e3 : 1e3;
    }
    const double mt = (20.0 - 32.0) / 1.8, lt = (-20.0 - 32.0) / 1.8;
    RefrigerationSystem s;
    s.name = "STORE";
    s.circuits = {
        {"DAIRY", 15e3, {}, mt, 600, 0, -1, {}},
        {"MEAT", 12e3, {}, mt, 500, 1500, 0, {}},
        {"PRODUCE", 8e3, covers, mt + 2, 400, 0, -1, {}},
        {"FROZEN", 10e3, {}, lt, 500, 6000, -1, {}},
        {"ICE-CREAM", 5e3, {}, lt, 300, 3000, -1, {}},
    };
    s.subcoolers = {{"SUB", 0.7, 18.3, 0}};
    s.groups = {{"MT", {0, 1, 2}, mt}, {"LT", {3, 4}, lt}};
    s.compressors = {{"MT-A", 0, 2, 20e3, 0.45}, {"LT-A", 1, 2, 10e3, 0.8}};
    s.condenser.name = "COND";
    s.desuperheater = Desuperheater{"DSH", 0, 0.5, false, {}};
    const RefrigerationResults r = simulateRefrigeration(s, w, dhw);

    // Every hour and over the year: what the cases give up plus the
    // compressors' work leaves by the condenser, the desuperheater and the
    // subcooler.
    for (std::size_t h = 0; h < hours; ++h)
        ASSERT_NEAR(
            r.evaporatorLoad[h] + r.compressorPower[h], r.condenserHeat[h] + r.reclaimed[h] + r.subcooled[h], 1e-6)
            << h;
    EXPECT_NEAR(r.annualEvaporator + r.annualCompressor, r.annualCondenser + r.annualReclaimed + r.annualSubcooled,
        1e-6 * r.annualEvaporator);
    EXPECT_EQ(r.unmetHours, 0);
    EXPECT_GT(r.annualSubcooled, 0);
    RecordProperty("cases_kwh", std::to_string(r.annualEvaporator / 1000));
    RecordProperty("compressors_kwh", std::to_string(r.annualCompressor / 1000));
    RecordProperty("case_fans_defrost_kwh", std::to_string(r.annualCaseElectric / 1000));
    RecordProperty("condenser_fan_kwh", std::to_string(r.annualCondenserFan / 1000));
    RecordProperty("reclaimed_kwh", std::to_string(r.annualReclaimed / 1000));
    RecordProperty("subcooled_kwh", std::to_string(r.annualSubcooled / 1000));
    RecordProperty("dhw_kwh", std::to_string(sum(dhw) / 1000));
    // Seasonal coefficient of performance of a supermarket rack: 2 to 4.
    const double cop = r.annualEvaporator / r.annualCompressor;
    EXPECT_GT(cop, 2.0);
    EXPECT_LT(cop, 4.0);
    // The low-temperature group works harder per unit of its load; July's
    // condensing costs more than January's.
    const double mtLoad = 15e3 + 12e3 + 8e3, ltLoad = 15e3;
    EXPECT_GT(r.groupPower[1][0] / ltLoad, 1.5 * r.groupPower[0][0] / mtLoad);
    const auto month = [&](std::size_t first) {
        double e = 0;
        for (std::size_t h = first; h < first + 31 * 24; ++h)
            e += r.compressorPower[h];
        return e;
    };
    EXPECT_GT(month(181 * 24), 1.05 * month(0));

    // The hot-water loop: reclaim first, the heater the rest; met every hour.
    DomesticWaterHeater heater;
    heater.name = "DHW";
    heater.kind = WaterHeaterKind::gasStorage;
    heater.capacity = 12e3;
    heater.tankUA = 3;
    heater.demand.resize(hours);
    for (std::size_t h = 0; h < hours; ++h) {
        ASSERT_LE(r.reclaimed[h], dhw[h] + 1e-9) << h;
        heater.demand[h] = dhw[h] - r.reclaimed[h];
    }
    const DomesticWaterResults d = simulateWaterHeater(heater);
    EXPECT_NEAR(sum(d.heat) - sum(d.tankLoss) + r.annualReclaimed, sum(dhw), 1e-6 * sum(dhw));
    EXPECT_NEAR(sum(d.unmet), 0, 1e-6);
    EXPECT_GT(r.annualReclaimed, 0.05 * sum(dhw));

    // On the meters: each machine's energy on one end use; the totals add up.
    EnergyMeters meters;
    std::vector<double> refrigeration(hours);
    for (std::size_t h = 0; h < hours; ++h)
        refrigeration[h] = r.compressorPower[h] + r.caseElectric[h];
    meters.add(Fuel::electricity, EndUse::refrigeration, refrigeration);
    meters.add(Fuel::electricity, EndUse::heatRejection, r.condenserFan);
    meters.add(Fuel::naturalGas, EndUse::domesticHotWater, d.fuel);
    const FuelSummary elec = meters.summary(Fuel::electricity);
    const auto refr = std::size_t(EndUse::refrigeration), rej = std::size_t(EndUse::heatRejection);
    EXPECT_NEAR(elec.annual[refr] * 1000, r.annualCompressor + r.annualCaseElectric, 1e-3 * r.annualCompressor);
    EXPECT_NEAR(elec.annual[rej] * 1000, r.annualCondenserFan, 1e-3 * r.annualCondenserFan);
    EXPECT_NEAR(elec.annualTotal, elec.annual[refr] + elec.annual[rej], 1e-9 * elec.annualTotal);
}

} // namespace
} // namespace zefsim::engine
