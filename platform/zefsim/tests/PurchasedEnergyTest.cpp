// Steam and chilled water bought from a utility to serve the plant's loops:
// what the machines leave is bought, it lands on its own meter, and its rate
// prices it in therms.
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
#include "engine/PhysicalConstants.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

WeatherYear mildWeather(std::size_t hours) { return fixtures::weatherHours(std::vector<double>(hours, 20.0), 10.0); }

// Hours of 0, 60 and 150 kW of heat and of cooling. A 100 kW boiler at 80 %
// gives up to 100 kW; 50 kW of the last hour is bought. With no machine on
// a side, all of it is bought. Nothing is ever unmet.
TEST(PurchasedEnergy, TheUtilityTakesWhatTheMachinesLeave)
{
    const std::vector<double> demand = {0, 60e3, 150e3};
    struct Case
    {
        const char* what;
        bool boiler, chiller;
        std::vector<double> heatBought, coolBought;
    } cases[] = {
        {"no machines", false, false, {0, 60e3, 150e3}, {0, 60e3, 150e3}},
        {"a 100 kW boiler", true, false, {0, 0, 50e3}, {0, 60e3, 150e3}},
        {"a 100 kW chiller", false, true, {0, 60e3, 150e3}, {0, 0, 150e3 - 100e3 * 0.955}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CentralPlant p;
        p.purchasedHeating = p.purchasedCooling = true;
        if (c.boiler) {
            Boiler b;
            b.name = "BLR";
            b.capacity = 100e3;
            p.boilers.push_back(b);
        }
        if (c.chiller) {
            Chiller ch = fixtures::plainChiller("CH", 100e3, 5);
            ch.capacityFT = fixtures::curveOf(8, {0.5, 0.02, 0, -0.005, 0, 0}); // 0.955 at 44 F / 85 F
            p.chillers.push_back(ch);
            p.chilledWaterSupply = (44.0 - 32.0) / 1.8;
            p.tower.name = "TWR";
            p.tower.designHeat = 10e6;
            p.tower.setpoint = (85.0 - 32.0) / 1.8;
        }
        const PlantResults r = simulatePlant(p, demand, demand, mildWeather(3));
        for (std::size_t h = 0; h < demand.size(); ++h) {
            EXPECT_NEAR(r.purchasedHeating[h], c.heatBought[h], 1e-3) << h;
            EXPECT_NEAR(r.purchasedCooling[h], c.coolBought[h], 1) << h;
            EXPECT_NEAR(r.heatingDelivered[h], demand[h], 1e-3) << h;
            EXPECT_NEAR(r.coolingDelivered[h], demand[h], 1e-3) << h;
            EXPECT_NEAR(r.heatingUnmet[h] + r.coolingUnmet[h], 0, 1e-3) << h;
        }
        EXPECT_EQ(r.unmetHours, 0);
        EXPECT_NEAR(r.annualPurchasedHeating, std::accumulate(c.heatBought.begin(), c.heatBought.end(), 0.0), 1e-3);
        // The boiler burns only for its own share.
        EXPECT_NEAR(r.annualBoilerFuel, c.boiler ? (60e3 + 100e3) / 0.8 : 0.0, 1e-3);
    }
}

// Without a purchase a side with no machine is still refused.
TEST(PurchasedEnergy, ASideWithNoMachineAndNoPurchaseIsRefused)
{
    CentralPlant p;
    p.purchasedCooling = true;
    EXPECT_THROW(
        simulatePlant(p, std::vector<double>{1e3}, std::vector<double>{1e3}, mildWeather(1)), std::invalid_argument);
    p.purchasedHeating = true;
    EXPECT_NO_THROW(simulatePlant(p, std::vector<double>{1e3}, std::vector<double>{1e3}, mildWeather(1)));
}

// 8760 hours of 10 kW of steam: 87,600 kWh = 298.9 MBtu = 2,989.0 therms;
// at $1.20 a therm and $50 a month, the bill is 3,586.8 + 600. The chilled
// water has no rate: a warning names it and the steam's bill stands.
TEST(PurchasedEnergy, ItsRatePricesTheBoughtEnergyInTherms)
{
    EnergyMeters m;
    EXPECT_THROW(m.addDistrict(DistrictUtility::steam, std::vector<double>{-1.0}), std::invalid_argument);
    m.addDistrict(DistrictUtility::steam, std::vector<double>(kHoursPerYear, 10e3));
    m.addDistrict(DistrictUtility::chilledWater, std::vector<double>(kHoursPerYear, 5e3));
    // The fuels' meters do not see it.
    EXPECT_EQ(m.summary(Fuel::naturalGas).annualTotal, 0.0);
    EXPECT_EQ(m.summary(Fuel::electricity).annualTotal, 0.0);

    RateOnMeter steam;
    steam.rate.name = "STEAM-RATE";
    steam.rate.type = 9;
    steam.rate.energyCharge = 1.2;
    steam.rate.monthCharges.fill(50);
    steam.district = DistrictUtility::steam;
    const Pricing p = priceRates({steam}, m, 2025);
    ASSERT_EQ(p.priced.size(), 1u);
    const double therms = 87'600e3 * constants::kBtuPerWh / 1e5;
    EXPECT_NEAR(p.priced[0].bill.use, therms, 1e-3 * therms);
    EXPECT_NEAR(p.priced[0].bill.total, therms * 1.2 + 600, 0.01);
    ASSERT_EQ(p.listing.size(), 1u);
    EXPECT_NE(p.listing[0].find("purchased chilled water has use and no utility rate"), std::string::npos)
        << p.listing[0];
}

} // namespace
} // namespace zefsim::engine
