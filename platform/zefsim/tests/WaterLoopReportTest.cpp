// The water-loop heat pumps' loop report read back through the results
// reader: two HP systems on one loop are one loop, their net heat summed
// hour by hour before it is split into heat rejected and heat made up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"

#include "engine/HvacRun.h"
#include "engine/LoadsReports.h"
#include "engine/PlantReports.h"

namespace zefsim::engine {
namespace {

// The plant reports of `model` and `results` written to a result file in
// `dir`; word `n` of report `report` for `component`, read back through the
// results reader.
struct WrittenReports
{
    talvane::testing::TempDir dir;
    std::string base;
    WrittenReports(const char* name, const HvacModel& model, const HvacRunResults& results)
        : dir(name), base((dir.path() / "run").string())
    {
        zefsim::ReportFileWriter srp(kEngineVersion);
        addPlantReports(srp, model, results, 0.0);
        EXPECT_TRUE(srp.write(base + ".srp"));
    }
    double word(int report, int n, const char* component) const
    {
        const std::string folder = std::string(TALVANE_PROGRAM_DIR) + "/";
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), report * 1000 + n, &v, 1, component, nullptr), 1)
            << n;
        return double(v);
    }
};

// Hours of net heat into the loop (W): system A +30, -10, +5 kW; system B
// -20, -40, +5 kW. The loop: +10, -50, +10 kW: 20 kWh rejected, 50 kWh
// made up, peaks 10 and 50 kW. Summing each system's own split would give
// 40 and 70 kWh: heat one system rejects the other takes from the loop.
TEST(WaterLoopReport, ReadsBackTheLoopOfTheHeatPumps)
{
    HvacModel model;
    HvacRunResults results;
    for (const auto& [name, heat] : {std::pair{"HP A", std::vector<double>{30e3, -10e3, 5e3}},
             std::pair{"HP B", std::vector<double>{-20e3, -40e3, 5e3}}}) {
        ZonalSystem& z = model.zonal.emplace_back();
        z.name = name;
        z.type = static_cast<int>(SystemType::HP);
        z.loopName = "WLHP Loop";
        z.loopFlow = 0.004;
        z.loopHead = 18.0;
        SystemResults& r = results.zonal.emplace_back();
        r.name = name;
        r.loopHeat = heat;
    }
    model.zonal.emplace_back().name = "FC"; // a system on no water loop
    results.zonal.emplace_back().name = "FC";

    const WrittenReports srp("water-loop", model, results);
    const auto word = [&](int n) { return srp.word(2320, n, "WLHP Loop"); };
    // Capacities kW, flow m3/s, head m, energy kWh (each hour is 1 h), peak kW.
    const double expected[] = {-50, 10, 0.008, 18, 20, 50, 50, 0, 0};
    for (int n = 1; n <= 9; ++n)
        EXPECT_NEAR(word(n), expected[n - 1], 1e-4) << n;
    EXPECT_GT(word(10), 4.0); // water's specific heat, kJ/kg K
    EXPECT_LT(word(10), 4.3);
}

// A further plant's HW loop whose boiler serves its coils (10 and 20 kW) and
// one of its absorbers (0 and 40 kW) while another absorber takes the first
// HW loop's heat (30 and 0 kW): its loop's load is 10 + 20 + 40 = 70 kWh,
// peak 60 kW; the heat the first loop gave is not its.
TEST(WaterLoopReport, AFurtherHotLoopsLoadLeavesOutTheAbsorbersHeatedElsewhere)
{
    HvacModel model;
    HvacRunResults results;
    LoopPlant& l = model.loopPlants.emplace_back();
    l.plant.boilers = {Boiler{"Boiler 2", 100e3, 0.8}};
    l.plant.hotWaterLoop = "HW 2";
    l.plant.absorbersHeatedElsewhere = true;
    PlantResults& r = results.loopPlants.emplace_back().plant;
    r.boilers.resize(1);
    r.heatingDemand = {10e3, 20e3};
    r.absorberHeat = {30e3, 40e3};
    r.absorberHeatElsewhere = {30e3, 0.0};

    const WrittenReports srp("hot-loop", model, results);
    const auto word = [&](int n) { return srp.word(kLoopReport, n, "HW 2"); };
    EXPECT_NEAR(word(6), 70.0, 1e-4);
    EXPECT_NEAR(word(7), 60.0, 1e-4);
}

} // namespace
} // namespace zefsim::engine
