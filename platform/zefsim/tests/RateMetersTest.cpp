// A rate naming several meters prices the use through them, each hour's use
// once: a meter named twice, or below another one it names, is already in
// that meter's use.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
#include "engine/SubMeters.h"

namespace zefsim::engine {
namespace {

// MASTER (0) over SUB (1, 50 kW of its own) over LEAF (2, 10 kW), and OTHER
// (3, 20 kW, naming no parent: it reports into the master), 100 kW of
// machines on the master: the building uses 180 kW all year.
TEST(RateMeters, EachHoursUseIsPricedOnce)
{
    EnergyMeters building;
    building.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 100000.0));
    const auto own = [](double watts) {
        return std::vector<MeterLoad>{{"INTERIOR-POWER 1", watts, {}, EndUse::miscEquipment}};
    };
    MeterTree tree;
    tree.meters.push_back({"MASTER", Fuel::electricity, -1, 1.0, {}, {}});
    tree.meters.push_back({"SUB", Fuel::electricity, 0, 1.0, own(50000.0), {}});
    tree.meters.push_back({"LEAF", Fuel::electricity, 1, 1.0, own(10000.0), {}});
    tree.meters.push_back({"OTHER", Fuel::electricity, -1, 1.0, own(20000.0), {}});
    tree.master[0] = 0;
    const std::vector<MeterYear> years = bookMeters(tree, building, 2001);
    const struct
    {
        std::vector<int> meters;
        double kw; // priced each hour
    } cases[] = {
        {{0, 1}, 180.0},
        {{1, 2}, 60.0},
        {{1, 1}, 60.0},
        {{2, 3}, 30.0},
        {{3, 0}, 180.0},
        {{2, 1, 0}, 180.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.meters));
        RateOnMeter r;
        r.rate.name = "GRID";
        r.rate.energyCharge = 0.10;
        r.meters = c.meters;
        const Pricing p = priceRates({r}, building, 2001, {}, years);
        ASSERT_EQ(p.priced.size(), 1u);
        EXPECT_NEAR(p.priced[0].bill.use, c.kw * kHoursPerYear, 1e-6);
        EXPECT_NEAR(p.priced[0].bill.peakDemand, c.kw, 1e-9);
    }
}

} // namespace
} // namespace zefsim::engine
