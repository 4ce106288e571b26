// Each plant machine's own electricity, hour by hour, adding up to the
// plant's sums, and the machines booked on the meters their ELEC-METER and
// AUX-METER name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/PlantOnMeters.h"
#include "engine/SubMeters.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

WeatherYear mildHours(std::size_t n) { return fixtures::weatherHours(std::vector<double>(n, 25.0), 15.0); }

// An electric chiller, a heat-pump chiller, an absorber on the boilers'
// heat, a gas boiler with auxiliaries ahead of an electric one, and two
// small towers (the second runs whenever much heat is rejected): hours of
// cooling alone, heating alone, both, the absorber's heat past the gas
// boiler, and none.
CentralPlant mixedPlant()
{
    CentralPlant p;
    p.chillers.push_back(fixtures::plainChiller("CH-1", 100e3, 5));
    Chiller hp = fixtures::plainChiller("HP-1", 60e3, 4, HeatRecovery::condenser);
    hp.heatPump = true;
    p.chillers.push_back(hp);
    Chiller a = fixtures::plainChiller("ABS-1", 80e3, 1);
    a.drive = ChillerDrive::hotWaterAbsorption;
    a.heatInputRatio = 1.5;
    a.electricInputRatio = 0.01;
    p.chillers.push_back(a);
    Boiler gas{"B-1", 50e3, 0.8};
    gas.auxiliaryPower = 400;
    gas.electricInputRatio = 0.01;
    Boiler electric{"B-2", 300e3, 0.98};
    electric.kind = BoilerKind::electricHotWater;
    p.boilers = {gas, electric};
    p.tower = {"CT-1", 60e3, 4.0, 3000.0, 29.44, 18.0};
    CoolingTower second = p.tower;
    second.name = "CT-2";
    p.moreTowers = {second};
    return p;
}

TEST(PlantOnMeters, EachMachinesElectricityAddsUpToThePlantsSums)
{
    const std::vector<double> cooling = {150e3, 0.0, 220e3, 240e3, 0.0};
    const std::vector<double> heating = {0.0, 90e3, 40e3, 120e3, 0.0};
    const CentralPlant sums = mixedPlant();
    CentralPlant each = sums;
    each.electricEach = true;
    const PlantResults s = simulatePlant(sums, cooling, heating, mildHours(5));
    const PlantResults r = simulatePlant(each, cooling, heating, mildHours(5));
    // Off, nothing is kept; on, the plant's own results do not change.
    EXPECT_TRUE(s.chillerElectric.empty());
    EXPECT_TRUE(s.boilerElectricEach.empty());
    EXPECT_TRUE(s.towerElectric.empty());
    EXPECT_EQ(r.chillerPower, s.chillerPower);
    EXPECT_EQ(r.towerFanPower, s.towerFanPower);
    EXPECT_EQ(r.boilerElectric, s.boilerElectric);
    EXPECT_EQ(r.chillerBoilerElectric, s.chillerBoilerElectric);
    ASSERT_EQ(r.chillerElectric.size(), 3u);
    ASSERT_EQ(r.boilerElectricEach.size(), 2u);
    ASSERT_EQ(r.towerElectric.size(), 2u);
    double absorberAux = 0, heatPumpHeating = 0, secondTower = 0, boilerForAbsorber = 0;
    for (std::size_t h = 0; h < cooling.size(); ++h) {
        double chill = 0, heat = 0, aux = 0, boilerHeat = 0, boilerCool = 0, fans = 0;
        for (const MachineElectric& c : r.chillerElectric) {
            chill += c.cooling[h];
            heat += c.heating[h];
            EXPECT_EQ(c.pumps[h], 0.0);
        }
        for (const MachineElectric& b : r.boilerElectricEach) {
            aux += b.pumps[h];
            boilerHeat += b.heating[h];
            boilerCool += b.cooling[h];
        }
        for (const MachineElectric& t : r.towerElectric)
            fans += t.heatRejection[h];
        EXPECT_NEAR(chill, r.chillerPower[h], 1e-9) << h;
        EXPECT_NEAR(heat, r.heatPumpPower[h], 1e-9) << h;
        EXPECT_NEAR(aux, r.boilerElectric[h], 1e-9) << h;
        EXPECT_NEAR(boilerHeat, r.boilerHeatingElectric[h], 1e-9) << h;
        EXPECT_NEAR(boilerCool, r.chillerBoilerElectric[h], 1e-9) << h;
        EXPECT_NEAR(fans, r.towerFanPower[h], 1e-9) << h;
        // The electric boiler has no auxiliaries; the gas one no electric heat.
        EXPECT_EQ(r.boilerElectricEach[1].pumps[h], 0.0);
        EXPECT_EQ(r.boilerElectricEach[0].heating[h] + r.boilerElectricEach[0].cooling[h], 0.0);
        absorberAux += r.chillerElectric[2].cooling[h];
        heatPumpHeating += r.chillerElectric[1].heating[h];
        secondTower += r.towerElectric[1].heatRejection[h];
        boilerForAbsorber += r.boilerElectricEach[1].cooling[h];
    }
    // The case reaches every kind of each machine's electricity.
    EXPECT_GT(absorberAux, 0);
    EXPECT_GT(heatPumpHeating, 0);
    EXPECT_GT(secondTower, 0);
    EXPECT_GT(boilerForAbsorber, 0);
    // Nothing is lost in an hour without load.
    EXPECT_EQ(r.chillerElectric[0].cooling[4], 0.0);
}

// The electric chiller's input goes to its ELEC-METER and the absorber's
// (its solution pumps and controls) to its AUX-METER; a boiler's three end
// uses and a tower's fan to theirs; a machine on the master (-1) adds
// nothing; the booked meter's year holds it with its end use, the master's
// total is unchanged.
TEST(PlantOnMeters, MachinesAreBookedOnTheMetersTheyNameWithTheirEndUses)
{
    HvacModel model;
    model.plant = mixedPlant();
    model.plant.electricEach = true;
    HvacRunResults results;
    const std::vector<double> cooling = {150e3, 0.0, 220e3, 240e3};
    const std::vector<double> heating = {0.0, 90e3, 40e3, 120e3};
    results.plant = simulatePlant(model.plant, cooling, heating, mildHours(4));

    MeterTree tree;
    for (const char* name : {"Master", "Chillers", "Aux", "Boilers"}) {
        Meter m;
        m.name = name;
        tree.meters.push_back(m);
    }
    tree.master[0] = 0;
    PlantMeters meters;
    meters.chillers = {1, 1, 1};
    meters.chillerAux = {2, 2, 2};
    meters.boilers = {-1, 3};
    meters.towers = {3, -1};
    EXPECT_TRUE(meters.any());
    plantOnMeters(tree, meters, model, results);

    const auto booked = [&](int meter) {
        std::vector<std::string> out;
        for (const MeterMachine& m : tree.meters[std::size_t(meter)].machines)
            out.push_back(m.what + " " + std::to_string(int(m.use)));
        return out;
    };
    const auto use = [](EndUse u) { return " " + std::to_string(int(u)); };
    EXPECT_TRUE(tree.meters[0].machines.empty());
    EXPECT_EQ(booked(1),
        (std::vector<std::string>{"CHILLER CH-1" + use(EndUse::spaceCooling),
            "CHILLER HP-1" + use(EndUse::spaceCooling), "CHILLER HP-1" + use(EndUse::spaceHeating)}));
    EXPECT_EQ(booked(2), std::vector<std::string>{"CHILLER ABS-1" + use(EndUse::spaceCooling)});
    EXPECT_EQ(booked(3),
        (std::vector<std::string>{"BOILER B-2" + use(EndUse::spaceHeating), "BOILER B-2" + use(EndUse::spaceCooling),
            "HEAT-REJECTION CT-1" + use(EndUse::heatRejection)}));

    // On the meters: the master keeps the building's total, end use by end use.
    EnergyMeters building;
    building.add(Fuel::electricity, EndUse::spaceCooling, results.plant.chillerPower);
    building.add(Fuel::electricity, EndUse::spaceCooling, results.plant.chillerBoilerElectric);
    building.add(Fuel::electricity, EndUse::spaceHeating, results.plant.heatPumpPower);
    building.add(Fuel::electricity, EndUse::spaceHeating, results.plant.boilerHeatingElectric);
    building.add(Fuel::electricity, EndUse::pumps, results.plant.boilerElectric);
    building.add(Fuel::electricity, EndUse::heatRejection, results.plant.towerFanPower);
    const EnergyMeters before = building;
    const std::vector<MeterYear> years = bookMeters(tree, building, 2001);
    ASSERT_EQ(years.size(), 4u);
    for (int e = 0; e < kEndUses; ++e) {
        double total = 0;
        for (double w : before.hourly(Fuel::electricity, EndUse(e)))
            total += w;
        EXPECT_NEAR(years[0].total[std::size_t(e)], total, 1e-6) << e;
    }
    double absorber = 0, cooling2 = 0;
    for (std::size_t h = 0; h < cooling.size(); ++h) {
        absorber += results.plant.chillerElectric[2].cooling[h];
        cooling2 += results.plant.boilerElectricEach[1].cooling[h];
    }
    EXPECT_GT(absorber, 0);
    EXPECT_NEAR(years[2].total[std::size_t(EndUse::spaceCooling)], absorber, 1e-9);
    EXPECT_NEAR(years[3].own[std::size_t(EndUse::spaceCooling)], cooling2, 1e-9);
    EXPECT_NEAR(years[3].hourly[0],
        results.plant.boilerElectricEach[1].heating[0] + results.plant.boilerElectricEach[1].cooling[0] +
            results.plant.towerElectric[0].heatRejection[0],
        1e-9);

    // No meter named: nothing is asked of the plant.
    EXPECT_FALSE((PlantMeters{{-1}, {-1}, {-1, -1}, {}, {-1}}).any());
}

} // namespace
} // namespace zefsim::engine
