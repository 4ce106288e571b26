// The reference office with its chiller an absorber (ABSOR-1) on the first
// plant's own condenser water (its tower, or a ground field in its place),
// the boiler sized or too small to give the absorber all the heat it asks:
// what the condenser water takes is what the chillers actually did.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/Plant.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

const std::string kField = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
                           "   NUMBER-OF-BORES = 4\n   CIRCULATION-LOOP = \"CW Loop\" ..\n";

std::unique_ptr<OfficeRun> absorberYear(bool field, bool boilerShort)
{
    const std::string boiler = std::string(kBoiler);
    Edits edits{{"   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"",
        "   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\""}};
    if (boilerShort)
        edits.push_back({boiler, boiler.substr(0, boiler.size() - 3) + "\n   CAPACITY     = 0.03 .."});
    if (field)
        edits.push_back({kTower, kField});
    return officeYear("reference-absorber-rejection", "absorber.inp", edits);
}

// Every hour the condenser water takes the chillers' cooling, heat input and
// electric input as they ran: an absorber short of heat cools less and
// rejects less by the cooling and the heat it did not have. The tower's fan
// (or the field, which takes it all) follows. Against the sized boiler, the
// short one's year rejects less by exactly the cooling and the heat lost.
TEST(AbsorberRejectionRoad, AnAbsorberShortOfHeatRejectsOnlyWhatItUsed)
{
    const struct
    {
        const char* what;
        bool field;
    } sinks[] = {{"tower", false}, {"ground field", true}};
    for (const auto& sink : sinks) {
        SCOPED_TRACE(sink.what);
        const auto sized = absorberYear(sink.field, false);
        const auto cut = absorberYear(sink.field, true);
        ASSERT_TRUE(sized->year.hvac.ok() && cut->year.hvac.ok());
        const PlantResults& s = sized->results.plant;
        const PlantResults& p = cut->results.plant;
        ASSERT_EQ(cut->year.hvac.model.plant.chillers.size(), 1u);
        ASSERT_EQ(cut->year.hvac.model.plant.chillers[0].drive, ChillerDrive::hotWaterAbsorption);
        ASSERT_EQ(p.condenserHeat.size(), 8760u);
        std::size_t shortHours = 0;
        double lostCooling = 0, lostHeat = 0, lessRejected = 0;
        for (const PlantResults* r : {&s, &p})
            for (std::size_t h = 0; h < 8760; ++h) {
                const double used = r->chillerCooling[h] + r->absorberHeat[h] + r->chillerPower[h];
                ASSERT_NEAR(r->condenserHeat[h], used, 1.0) << h;
                if (sink.field) {
                    ASSERT_NEAR(r->groundHeat[h], r->condenserHeat[h], 1.0) << h;
                }
            }
        for (std::size_t h = 0; h < 8760; ++h) {
            // The same load and the same machine: only the heat it got differs.
            ASSERT_LE(p.absorberHeat[h], s.absorberHeat[h] + 1e-6) << h;
            if (p.absorberHeat[h] < s.absorberHeat[h] - 1.0) {
                ++shortHours;
                EXPECT_LT(p.condenserHeat[h], s.condenserHeat[h]) << h;
            }
            lostCooling += s.chillerCooling[h] - p.chillerCooling[h];
            lostHeat += s.absorberHeat[h] - p.absorberHeat[h];
            lessRejected += s.condenserHeat[h] - p.condenserHeat[h];
        }
        EXPECT_GT(shortHours, 100u);
        EXPECT_EQ(s.coolingUnmetHours, 0);
        EXPECT_GT(p.coolingUnmetHours, 0);
        EXPECT_GT(lostHeat, 0.0);
        EXPECT_NEAR(lessRejected, lostCooling + lostHeat, 1e-6 * sum(s.condenserHeat));
        if (sink.field)
            EXPECT_LT(sum(p.groundHeat), sum(s.groundHeat) - 0.9 * (lostCooling + lostHeat));
        else
            EXPECT_LT(sum(p.towerFanPower), sum(s.towerFanPower));
    }
}

} // namespace
} // namespace zefsim::engine
