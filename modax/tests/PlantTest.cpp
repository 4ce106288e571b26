// The plant model needs its keywords: on tables without them it is empty
// and says it could not be built.
#include "modax/Plant.h"

#include "BuildingFixture.h"
#include "common/MessageBox.h"

#include <gtest/gtest.h>

namespace {

using namespace modaxtest;
using Plant = ModaxModelTest<Building>;

TEST_F(Plant, WithoutItsKeywordsTheBuildFailsAndSaysSo)
{
    std::vector<std::string> shown;
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });
    CBDLPlant plant;
    EXPECT_EQ(shown, std::vector<std::string>{"CBDLPlant::Init() failed."});
    std::vector<CBDLCirculationLoop*> loops;
    EXPECT_EQ(plant.GetLoops(loops, -1), 0);
    EXPECT_EQ(plant.Init(), 0);
    EXPECT_STREQ(plant.GetLoopTypeAbbreviation(9), "CW");
}

} // namespace
